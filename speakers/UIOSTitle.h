#pragma once

#include <QWidget>

namespace Ui {
class UIOSTitle;
}

// The caption column at the left of the channel settings rows.
class UIOSTitle : public QWidget {
    Q_OBJECT

public:
    explicit UIOSTitle(QWidget *parent = nullptr);
    ~UIOSTitle() override;

    void updateLanguage();

private:
    Ui::UIOSTitle *ui;
};
