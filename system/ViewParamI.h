#pragma once

#include <QWidget>

namespace Ui {
class ViewParamI;
}

// A single centred caption "参数"; placed by no page.
class ViewParamI : public QWidget {
    Q_OBJECT

public:
    explicit ViewParamI(QWidget *parent);
    ~ViewParamI() override;

private:
    Ui::ViewParamI *ui;
};
