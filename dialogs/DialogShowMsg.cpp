#include "DialogShowMsg.h"

#include "common/SharpPixmap.h"
#include "DialogLook.h"
#include "UIDialogTitleBar.h"
#include "base/LangTable.h"

#include <QGroupBox>
#include <QLabel>

namespace {

constexpr QSize kSize(321, 180);
constexpr QRect kTitleBarRect(0, 0, 321, 30);
constexpr QRect kPanelRect(0, 30, 321, 151);
constexpr QRect kMsgRect(100, 30, 201, 91);
constexpr QRect kImgRect(20, 50, 54, 51);

} // namespace

DialogShowMsg::DialogShowMsg(QWidget *parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName("DialogShowMsg");
    resize(kSize);
    setMinimumSize(kSize);
    setMaximumSize(kSize);

    titleBar = new UIDialogTitleBar(this);
    titleBar->setObjectName("titleBar");
    titleBar->setGeometry(kTitleBarRect);
    gbCon = new QGroupBox(this);
    gbCon->setObjectName("gbCon");
    gbCon->setGeometry(kPanelRect);
    lbMsg = new QLabel(gbCon);
    lbMsg->setObjectName("lbMsg");
    lbMsg->setGeometry(kMsgRect);
    lbMsg->setAlignment(Qt::AlignCenter);
    lbImg = new QLabel(gbCon);
    lbImg->setObjectName("lbImg");
    lbImg->setGeometry(kImgRect);
    lbImg->setAlignment(Qt::AlignCenter);
    setWindowTitle("Dialog");

    setStyleSheet(kDialogStyleSheet);
    gbCon->setStyleSheet(kPanelStyleSheet);
    lbImg->setStyleSheet(kClearStyleSheet);
    lbMsg->setStyleSheet(kClearStyleSheet);
    lbMsg->setWordWrap(true);
    titleBar->setTitle(langText("提示"));
    titleBar->hideBtnApp(true);
    setDialogFrame(this, titleBar);
}

void DialogShowMsg::setMsg(int type, const QString &title, const QString &msg)
{
    lbImg->setPixmap(sharpPixmap(msgIconPath(type)));
    titleBar->setTitle(title);
    lbMsg->setText(msg);
}
