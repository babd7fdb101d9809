#pragma once

#include <QDialog>

#include <cstdint>

namespace Ui {
class DialogACK;
}

// A yes/no question run modally: exec() gives 1 for OK, 0 for Cancel, the
// close button or Escape.
class DialogACK : public QDialog {
    Q_OBJECT

public:
    explicit DialogACK(QWidget *parent);
    ~DialogACK() override;

    // Texts come already translated; the fixed captions follow the language.
    void setMsg(int type, const QString &title, const QString &msg);

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

private:
    void relabel();

    Ui::DialogACK *ui;
    int32_t lastLanguage = 255;
};
