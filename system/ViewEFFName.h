#pragma once

#include <QWidget>

namespace Ui {
class ViewEFFName;
}

// A framed name field showing "音效"; placed by no page.
class ViewEFFName : public QWidget {
    Q_OBJECT

public:
    explicit ViewEFFName(QWidget *parent);
    ~ViewEFFName() override;

private:
    Ui::ViewEFFName *ui;
};
