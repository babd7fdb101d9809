#include "DialogShowMsg.h"

#include "common/SharpPixmap.h"
#include "DialogLook.h"
#include "UIDialogTitleBar.h"
#include "base/LangTable.h"
#include "model/MacState.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <initializer_list>

namespace {

constexpr int kTitleBarHeight = 30;
// The text's place in the panel and the least room it has: a short message
// keeps the box at its smallest size.
constexpr QRect kMsgRect(100, 30, 201, 91);
// Beyond the least room, a text first takes this width, then the screen's.
constexpr int kWideMsgWidth = 381;
constexpr int kMsgRightMargin = 20;
constexpr int kMsgBottomMargin = 30;
constexpr QSize kImgSize(54, 51);
constexpr int kImgLeft = 20;
constexpr QSize kOkSize(93, 28);
constexpr int kOkGap = 10;
// Kept clear of the screen's edges, so a window manager's frame fits too.
constexpr int kScreenMargin = 40;
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

DialogShowMsg::DialogShowMsg(QWidget *parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName("DialogShowMsg");
    titleBar = new UIDialogTitleBar(this);
    titleBar->setObjectName("titleBar");
    gbCon = new QGroupBox(this);
    gbCon->setObjectName("gbCon");
    lbMsg = new QLabel(gbCon);
    lbMsg->setObjectName("lbMsg");
    lbMsg->setAlignment(Qt::AlignCenter);
    lbImg = new QLabel(gbCon);
    lbImg->setObjectName("lbImg");
    lbImg->setAlignment(Qt::AlignCenter);
    btnOK = new QPushButton(gbCon);
    btnOK->setObjectName("btnOK");
    btnOK->hide();
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    setWindowTitle("Dialog");

    setStyleSheet(kDialogStyleSheet);
    gbCon->setStyleSheet(kPanelStyleSheet);
    lbImg->setStyleSheet(kClearStyleSheet);
    lbMsg->setStyleSheet(kClearStyleSheet);
    btnOK->setStyleSheet(buttonStyleSheet);
    lbMsg->setWordWrap(true);
    lbMsg->setTextFormat(Qt::PlainText);
    titleBar->setTitle(langText("提示"));
    titleBar->hideBtnApp(true);
    fitToText(false);
    setDialogFrame(this, titleBar);
}

void DialogShowMsg::setMsg(int type, const QString &title, const QString &msg, bool withOk)
{
    if (gMac.var.language != lastLanguage) {
        lastLanguage = gMac.var.language;
        btnOK->setText(langText("确认"));
    }
    lbImg->setPixmap(sharpPixmap(msgIconPath(type)));
    titleBar->setTitle(title);
    lbMsg->setText(msg);
    fitToText(withOk);
}

// The most room the text may take: the screen's available area less the box's own parts.
QSize DialogShowMsg::textRoom() const
{
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : this;
    const QScreen *screen = anchor->screen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(kWideMsgWidth, kMsgRect.height());
    const int fixedWidth = kMsgRect.left() + kMsgRightMargin + kScreenMargin;
    const int fixedHeight = kTitleBarHeight + kMsgRect.top() + kMsgBottomMargin + kOkSize.height() + kOkGap + kScreenMargin;
    return QSize(qMax(kMsgRect.width(), area.width() - fixedWidth), qMax(kMsgRect.height(), area.height() - fixedHeight));
}

void DialogShowMsg::fitToText(bool withOk)
{
    const QFontMetrics metrics = lbMsg->fontMetrics();
    const QSize room = textRoom();
    const QString &text = lbMsg->text();
    // The narrowest of the least width, the wide one and the screen's in which the text fits whole.
    QSize size = room;
    for (const int width : {kMsgRect.width(), kWideMsgWidth, room.width()}) {
        const int w = qMin(width, room.width());
        const int limit = width == kMsgRect.width() ? kMsgRect.height() : room.height();
        const QRect needed = metrics.boundingRect(QRect(0, 0, w, limit), kTextFlags, text);
        if (needed.width() <= w && needed.height() <= limit) {
            size = QSize(w, qMax(kMsgRect.height(), needed.height()));
            break;
        }
    }
    const QRect msgRect(kMsgRect.topLeft(), size);
    const int okRow = withOk ? kOkGap + kOkSize.height() : 0;
    const QSize panel(msgRect.right() + 1 + kMsgRightMargin, msgRect.bottom() + 1 + okRow + kMsgBottomMargin);
    lbMsg->setGeometry(msgRect);
    lbImg->setGeometry(QRect(QPoint(kImgLeft, msgRect.center().y() - kImgSize.height() / 2), kImgSize));
    btnOK->setGeometry(QRect(QPoint(panel.width() - kMsgRightMargin - kOkSize.width(), msgRect.bottom() + 1 + kOkGap), kOkSize));
    btnOK->setVisible(withOk);
    titleBar->setGeometry(0, 0, panel.width(), kTitleBarHeight);
    gbCon->setGeometry(QRect(QPoint(0, kTitleBarHeight), panel));
    const QPoint centre = geometry().center();
    // The panel's last row is the box's last: its fixed size ends one pixel above it, as it always has.
    setFixedSize(panel.width(), kTitleBarHeight + panel.height() - 1);
    if (isVisible())
        move(pos() + centre - geometry().center());
}
