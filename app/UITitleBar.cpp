/*
 * Turns clicks, menu choices and mouse drags on the window's top strip into signals or into
 * changes to the top-level window. createMenus() builds a set of QActions from a table; a click on
 * Option or File hangs some of them in a throwaway menu, and actionsSlot() turns the one triggered
 * back into its code for sendUITitleBar_Signals_MenuOpt. No language, link or lock state is kept
 * here, so the captions follow a change only when updateLanguage() or setLinkState() is called. A
 * drag runs from press through moves to release and carries its grip point in lastGlobalPos.
 */
#include "UITitleBar.h"

#include "ScreenFit.h"
#include "WindowLook.h"
#include "common/AppFont.h"
#include "base/LangTable.h"
#include "model/MacState.h"
#include "ui_UITitleBar.h"
#include "model/LogCategories.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>

#include <iterator>

namespace {

constexpr char kProductName[] = "Tessaly";
constexpr int kTitlePixelSize = 14;
constexpr char kMaxIcon[] = ":/images/exp.png";
constexpr char kRestoreIcon[] = ":/images/res.png";
constexpr char kConnectedIcon[] = ":/images/connected.png";
constexpr char kDisconnectedIcon[] = ":/images/disconnect.png";
constexpr int kFadeMs = 800;

// The items take the width of their caption, so the widest sizes the menu;
// the menu widths by language below are only its least.
constexpr char kPopupStyleSheet[] =
    "QMenu{color:rgb(255,255,255);background-color:#C7CDD1;border:none;}"
    "QMenu::item{color:#ffffff;background-color:#12171b;height:30px;padding-left:26px;padding-right:16px;"
    "border:0px solid #C7CDD1;}"
    "QMenu::item:selected{color:#000000;background-color:#CBAF87;}QMenu::icon{padding-left:7px;}"
    "QMenu::separator{height:1px;background-color:#666666;margin-left:0px;margin-right:0px;}"
    "QMenu::indicator:unchecked{border:1px solid rgb(180,180,180);}";

// The twelve actions: code and caption, in the order a sender is compared.
struct MenuAction {
    MenuCode code;
    const char16_t *caption;
};
// Row i describes actions[i], and the loops run to kActionCount, so a row added or removed here
// needs that constant changed with it.
constexpr MenuAction kMenuActions[] = {
    {kMenuFactoryReset, u"恢复出厂"}, {kMenuFirmwareUpdate, u"固件更新"},
    {kMenuLanguage, u"语言"},         {kMenuChinese, u"中文"},
    {kMenuEnglish, u"英文"},          {kMenuGerman, u"德语"},
    {kMenuAbout, u"关于"},            {kMenuNoiseGate, u"噪声门限"},
    {kMenuLoadSingle, u"加载本地场景"}, {kMenuSaveSingle, u"保存本地场景"},
    {kMenuLoadComplete, u"加载整机场景"}, {kMenuSaveComplete, u"保存整机场景"},
};

// Menu widths by language: Chinese, English, German.
constexpr int kOptionMenuWidth[] = {140, 180, 180};
constexpr int kFileMenuWidth[] = {140, 160, 200};

// The parameter type accepts only arrays of exactly three widths. A language number of 3 or more
// falls back to the Chinese width: for the File menu, 2 gives 200 and 3 gives 140.
int widthFor(const int (&widths)[3])
{
    return widths[gMac.var.language < 3 ? gMac.var.language : 0];
}

QString caption(const char16_t *zh)
{
    return langText(QString::fromUtf16(zh));
}

} // namespace

UITitleBar::UITitleBar(QWidget *parent) : QWidget(parent), ui(new Ui::UITitleBar), menuStyleSheet(kPopupStyleSheet)
{
    // setupUi() also connects the on_<widget>_clicked slots by name, so renaming a slot or its
    // widget breaks the link without a compile error.
    ui->setupUi(this);
    QFont titleFont = appFont(kTitlePixelSize);
    titleFont.setBold(true);
    ui->lbTitle->setFont(titleFont);
    ui->lbTitle->setText(kProductName);
    for (QPushButton *button : {ui->btnApp, ui->btnMin, ui->btnMax, ui->btnClose, ui->btnConnect, ui->btnMenu}) {
        button->setAttribute(Qt::WA_TranslucentBackground);
        button->setStyleSheet(kBorderlessStyleSheet);
    }
    // Hidden, not removed: slots, setLinkState() and updateEncryptState() still use some of these
    // widgets. The casts give the list one element type, which its mix of classes would otherwise
    // lack.
    for (QWidget *hidden : {static_cast<QWidget *>(ui->btnInputSource), static_cast<QWidget *>(ui->lbMainS),
                            static_cast<QWidget *>(ui->btnConnect), static_cast<QWidget *>(ui->btnLink),
                            static_cast<QWidget *>(ui->btnEncrypt), static_cast<QWidget *>(ui->btnMenu)})
        hidden->hide();
    ui->btnApp->setIcon(QIcon(":/images/logo_title.png"));
    ui->btnConnect->setIcon(QIcon(kDisconnectedIcon));
    ui->btnMenu->setIcon(QIcon(":/images/option24.png"));
    ui->btnMin->setIcon(QIcon(":/images/nar.png"));
    ui->btnMax->setIcon(QIcon(kMaxIcon));
    ui->btnClose->setIcon(QIcon(":/images/clo.png"));
    for (QPushButton *button : {ui->btnMax, ui->btnMin, ui->btnClose})
        button->installEventFilter(this);
    for (QPushButton *button : {ui->btnOption, ui->btnFile, ui->btnLink, ui->btnEncrypt}) {
        button->setStyleSheet(kGreyButtonStyleSheet);
        button->installEventFilter(this);
    }
    createMenus();
}

UITitleBar::~UITitleBar()
{
    // Frees only the struct of pointers; the widgets, actions and menus are children of this
    // object and go with it.
    delete ui;
}

void UITitleBar::setConnectState(bool connected)
{
    ui->btnConnect->setIcon(QIcon(connected ? kConnectedIcon : kDisconnectedIcon));
}

// The caption names what the next click asks for, while the colour shows the present state: linked
// gives a gold button that offers to unlink.
void UITitleBar::setLinkState(bool on)
{
    ui->btnLink->setText(langText(on ? "取消联调" : "联调"));
    ui->btnLink->setStyleSheet(on ? kGoldButtonStyleSheet : kGreyButtonStyleSheet);
}

// An action keeps the text it was created with, so a new language needs new actions. The link and
// lock buttons are set again from gMac because their captions depend on state as well as language.
void UITitleBar::updateLanguage()
{
    createMenus();
    ui->btnOption->setText(langText("选项"));
    ui->btnFile->setText(langText("文件"));
    setLinkState(gMac.var.isChannelLinked);
    updateEncryptState();
}

void UITitleBar::updateEncryptState()
{
    const bool locked = gMac.var.isEncrypted;
    ui->btnEncrypt->setText(langText(locked ? "解密" : "加密"));
    ui->btnEncrypt->setStyleSheet(locked ? kGoldButtonStyleSheet : kGreyButtonStyleSheet);
}

void UITitleBar::createMenus()
{
    // The actions of an earlier language go with the menus built from them.
    for (QAction *&slot : actions) {
        // On the first call the slots are null and the delete does nothing. Later, deleting an
        // action also takes it out of a menu that still shows it.
        delete slot;
        slot = nullptr;
    }
    for (int i = 0; i < kActionCount; ++i) {
        actions[i] = new QAction(caption(kMenuActions[i].caption), this);
        connect(actions[i], SIGNAL(triggered()), this, SLOT(actionsSlot()));
    }
}

// Gives null for a code without a table row, such as kMenuChannelLink or kMenuEncrypt, which their
// buttons emit directly. The menus below ask only for codes that have one.
QAction *UITitleBar::action(MenuCode code) const
{
    for (int i = 0; i < kActionCount; ++i) {
        if (kMenuActions[i].code == code)
            return actions[i];
    }
    return nullptr;
}

void UITitleBar::actionsSlot()
{
    // sender() is set only while a signal is calling this slot; a plain call would match no action
    // and log -1.
    const QObject *from = sender();
    for (int i = 0; i < kActionCount; ++i) {
        if (from == actions[i]) {
            emit sendUITitleBar_Signals_MenuOpt(kMenuActions[i].code);
            // Reads actions[i] afresh instead of using `from`: a receiver that calls
            // updateLanguage() during the emit has replaced the actions by now.
            qCDebug(lcWindow).noquote() << actions[i]->text() << "opt" << kMenuActions[i].code;
            return;
        }
    }
    qCDebug(lcWindow).noquote() << "opt" << -1;
}

QMenu *UITitleBar::newMenu(int minimumWidth)
{
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu must outlive the click and is freed when it closes. The
    // actions belong to the title bar and survive it for the next menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(menuStyleSheet);
    menu->setMinimumWidth(minimumWidth);
    return menu;
}

void UITitleBar::popUnder(QMenu *menu, QWidget *button)
{
    // The point is the button's lower left corner: for a button 30 pixels high, (0, 30) in its own
    // coordinates.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void UITitleBar::on_btnOption_clicked()
{
    QMenu *menu = newMenu(widthFor(kOptionMenuWidth));
    QMenu *languages = menu->addMenu(langText("语言"));
    languages->setStyleSheet(menuStyleSheet);
    menu->addSeparator();
    // Only one other language is offered: German when English (1) is current, otherwise English,
    // so both Chinese (0) and German (2) lead to English.
    languages->addAction(action(gMac.var.language == 1 ? kMenuGerman : kMenuEnglish));
    menu->addAction(action(kMenuFirmwareUpdate));
    menu->addSeparator();
    menu->addAction(action(kMenuFactoryReset));
    menu->addSeparator();
    menu->addAction(action(kMenuAbout));
    menu->addSeparator();
    popUnder(menu, ui->btnOption);
}

void UITitleBar::on_btnFile_clicked()
{
    QMenu *menu = newMenu(widthFor(kFileMenuWidth));
    for (MenuCode code : {kMenuLoadSingle, kMenuSaveSingle, kMenuLoadComplete, kMenuSaveComplete}) {
        menu->addAction(action(code));
        menu->addSeparator();
    }
    popUnder(menu, ui->btnFile);
}

void UITitleBar::on_btnClose_clicked()
{
    qCDebug(lcWindow).noquote() << "on_btnClose_clicked";
    QWidget *top = window();
    if (!top->isWindow())
        return;
    // The fade starts once the click has been handled, and not at all if the window is gone by
    // then. close() waits for its end, about 0.8 s later. The animation has no parent, so
    // DeleteWhenStopped is what frees it.
    QTimer::singleShot(0, top, [top] {
        auto *fade = new QPropertyAnimation(top, "windowOpacity");
        fade->setDuration(kFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, top, &QWidget::close);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// The icon shows what the next click will do, so a maximized window gets the restore icon. A
// double click on the bar takes this path too.
void UITitleBar::on_btnMax_clicked()
{
    QWidget *top = window();
    if (top->isMaximized()) {
        top->showNormal();
        ui->btnMax->setIcon(QIcon(kMaxIcon));
    } else {
        top->showMaximized();
        ui->btnMax->setIcon(QIcon(kRestoreIcon));
    }
}

void UITitleBar::on_btnMin_clicked()
{
    window()->showMinimized();
}

void UITitleBar::on_btnConnect_clicked()
{
    emit send_Signals_Connect();
}

void UITitleBar::on_btnInputSource_clicked() {}

void UITitleBar::on_btnMenu_clicked() {}

// Only asks for the change; the button keeps its look until setLinkState() is called with the
// outcome.
void UITitleBar::on_btnLink_clicked()
{
    emit sendUITitleBar_Signals_MenuOpt(kMenuChannelLink);
}

void UITitleBar::on_btnEncrypt_clicked()
{
    emit sendUITitleBar_Signals_MenuOpt(kMenuEncrypt);
}

// Asks the window for its real state instead of toggling, so a change made by other means than
// btnMax is shown correctly too.
void UITitleBar::updateMaxIcon()
{
    ui->btnMax->setIcon(QIcon(window()->isMaximized() ? kRestoreIcon : kMaxIcon));
    ui->btnMax->setStyle(QApplication::style());
}

bool UITitleBar::eventFilter(QObject *watched, QEvent *event)
{
    const bool isWindowButton = watched == ui->btnMin || watched == ui->btnMax || watched == ui->btnClose;
    // btnLink and btnEncrypt are filtered as well but left out here: their gold stands for a
    // state, and a passing pointer would wipe it.
    const bool isMenuButton = watched == ui->btnOption || watched == ui->btnFile;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        if (isMenuButton)
            static_cast<QWidget *>(watched)->setStyleSheet(event->type() == QEvent::Enter ? kGoldButtonStyleSheet
                                                                                          : kGreyButtonStyleSheet);
        // Returning true ends the event here, so the three window buttons never see the pointer
        // enter or leave.
        if (isWindowButton)
            return true;
        break;
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        updateMaxIcon();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void UITitleBar::mousePressEvent(QMouseEvent *event)
{
    lastGlobalPos = event->globalPos();
    isPressed = true;
}

void UITitleBar::mouseReleaseEvent(QMouseEvent *)
{
    isPressed = false;
}

void UITitleBar::mouseDoubleClickEvent(QMouseEvent *)
{
    on_btnMax_clicked();
}

void UITitleBar::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *top = window();
    const QPoint global = event->globalPos();
    // Any mouse button sets isPressed, but only the left one drags. Other moves still refresh the
    // grip point, so a later drag does not start with a jump.
    if (!(top->isWindow() && isPressed && (event->buttons() & Qt::LeftButton))) {
        lastGlobalPos = global;
        return;
    }
    const QPoint from = top->pos();
    const QPoint to = keptOnScreen(from + global - lastGlobalPos, titleBand(this), availableAreaAt(top, global));
    top->move(to);
    // Held at the screen's edge, the bar moves again only once the mouse is back at its grip.
    lastGlobalPos += to - from;
}

void UITitleBar::wheelEvent(QWheelEvent *event)
{
    // Left unaccepted, a wheel event would pass on to the parent widget.
    event->accept();
}
