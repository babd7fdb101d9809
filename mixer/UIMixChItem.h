#pragma once

#include <QWidget>

namespace Ui {
class UIMixChItem;
}

// One cell of the mixing dialog: the level (0 to 100) of mixLevel entry `id`
// of output `ch`, with lower and raise buttons, a slider and a value field.
class UIMixChItem : public QWidget {
    Q_OBJECT

public:
    explicit UIMixChItem(QWidget *parent);
    ~UIMixChItem() override;

    void setChannel(int ch, int id);
    void updateUI();
    void setSelected(bool selected);
    int level() const;
    void setLevel(int level);

signals:
    void sendOpt(int ch, int id);

private slots:
    void on_btnSUB_clicked();
    void on_btnINC_clicked();
    void on_hsVal_valueChanged(int value);
    void on_groupBox_clicked();
    void on_hsVal_sliderPressed();

private:
    // Return and leaving the field after typing commit the typed level.
    void commitTyped();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    // Stores `level` and shows it on the slider and in the field.
    void showAndStore(int level);

    Ui::UIMixChItem *ui;
    int ch = 0;
    int id = 0;
};
