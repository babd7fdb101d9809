#pragma once

#include <QWidget>

namespace Ui {
class UIOutDelay;
}

// A vertical delay slider for the current output beside its delay in ms, cm and inch.
class UIOutDelay : public QWidget {
    Q_OBJECT

public:
    explicit UIOutDelay(QWidget *parent = nullptr);
    ~UIOutDelay() override;

signals:
    void sendDataChange();

private slots:
    void on_vsDelay_valueChanged(int index);

private:
    void showDelay(int delay);

    Ui::UIOutDelay *ui;
};
