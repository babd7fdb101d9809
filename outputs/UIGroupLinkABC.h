#pragma once

#include <QWidget>

#include <array>

#include "OutputLook.h"

class QPushButton;

namespace Ui {
class UIGroupLinkABC;
}

// The pop-up list of link groups (none, A to E) that a strip shows above its
// group button; it only reports the choice.
class UIGroupLinkABC : public QWidget {
    Q_OBJECT

public:
    explicit UIGroupLinkABC(QWidget *parent);
    ~UIGroupLinkABC() override;

    // Sets the six labels for the current language, whether it changed or not.
    void updateLanguage();

signals:
    // Carries the chosen group, 0 to 5.
    void sendSignals_Update(int ch);

private slots:
    void on_btnG_0_clicked();
    void on_btnG_1_clicked();
    void on_btnG_2_clicked();
    void on_btnG_3_clicked();
    void on_btnG_4_clicked();
    void on_btnG_5_clicked();

private:
    std::array<QPushButton *, kLinkGroupCount> groupButtons() const;

    Ui::UIGroupLinkABC *ui;
};
