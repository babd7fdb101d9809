#pragma once

#include <QWidget>

#include <array>

#include "OutputLook.h"

class CurrentMark;
class QPushButton;

namespace Ui {
class UIGroupLinkABC;
}

// The pop-up list of link groups (none, A to E) that a strip shows above its
// group button, the channel's group marked as a list marks its current entry;
// it only reports the choice.
class UIGroupLinkABC : public QWidget {
    Q_OBJECT

public:
    explicit UIGroupLinkABC(QWidget *parent);
    ~UIGroupLinkABC() override;

    // Sets the six labels for the current language, whether it changed or not.
    void updateLanguage();
    // Marks the channel's current group, 0 to 5; any other value marks none.
    void markGroup(int group);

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
    CurrentMark *mark;
};
