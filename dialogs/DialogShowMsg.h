#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class UIDialogTitleBar;

// A short message with an icon for its type; its owner shows it and hides it
// again when its countdown runs out (see MsgCountdown).
class DialogShowMsg : public QDialog {
    Q_OBJECT

public:
    explicit DialogShowMsg(QWidget *parent);

    // Texts come already translated.
    void setMsg(int type, const QString &title, const QString &msg);

private:
    UIDialogTitleBar *titleBar;
    QGroupBox *gbCon;
    QLabel *lbMsg;
    QLabel *lbImg;
};
