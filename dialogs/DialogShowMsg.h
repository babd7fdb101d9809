#pragma once

#include <QDialog>

#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class UIDialogTitleBar;

// A message with an icon for its type; its owner shows it and hides it again
// when its countdown runs out (see MsgCountdown). The box grows with its text,
// within its screen, so every text is drawn whole; one that waits to be
// dismissed shows an OK button.
class DialogShowMsg : public QDialog {
    Q_OBJECT

public:
    explicit DialogShowMsg(QWidget *parent);

    // Texts come already translated.
    void setMsg(int type, const QString &title, const QString &msg, bool withOk = false);

private:
    // Sizes the text, the panel and the box for the message shown, keeping a
    // shown box's centre where it was.
    void fitToText(bool withOk);
    QSize textRoom() const;

    UIDialogTitleBar *titleBar;
    QGroupBox *gbCon;
    QLabel *lbMsg;
    QLabel *lbImg;
    QPushButton *btnOK;
    int32_t lastLanguage = 255;
};
