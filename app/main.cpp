/*
 * Starts the program in a fixed order: scaling, application object, settings, Qt's language,
 * screen measures, then the single-instance claim, and only its winner builds a window and enters
 * the event loop. The settings come before the claim because a refused copy still shows a text
 * from langText().
 */
#include "MainWindow.h"
#include "StartUp.h"
#include "base/LangTable.h"
#include "common/QtLanguage.h"
#include "base/Setting.h"
#include "model/MacState.h"
#include "model/LogCategories.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTextStream>

namespace {

constexpr double kBaseDpi = 96.0;
constexpr uint16_t kFontPixelSize = 12;
constexpr int kDesignWidth = 1260;
constexpr int kDesignHeight = 720;

void measureScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The mean of both axes against 96 dpi: 120 and 120 give 1.25. It needs the application
    // object, without which Qt knows no screen.
    gMac.screenScale = (screen->logicalDotsPerInchX() + screen->logicalDotsPerInchY()) / 2.0 / kBaseDpi;
    qCDebug(lcWindow).noquote() << "screenScale:" << gMac.screenScale;
    gMac.fontPixelSize = kFontPixelSize;
    qCDebug(lcWindow).noquote() << "当前屏分辨率:" << screen->size().width() << "x" << screen->size().height();
    qCDebug(lcWindow).noquote() << "执行屏分辨率:" << kDesignWidth << "x" << kDesignHeight;
}

// Without a screen to show it on nobody could close the box, so it is only logged.
void refuseSecondCopy()
{
    const QString title = langText("打开程序失败");
    const QString text = langText("程序已经运行，无法重复打开！");
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal")
        QTextStream(stderr) << title << ": " << text << '\n';
    else
        QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
    QApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt takes its high-DPI attributes into account only if they are set before the application
    // object exists.
    useHighDpi();
    QApplication app(argc, argv);
    // Each line starts with its logging category, the name QT_LOGGING_RULES matches.
    qSetMessagePattern("%{if-category}%{category}: %{endif}%{message}");
    static Setting setting;
    readStartupSettings();
    speakQtInProgramLanguage();
    measureScreen();
    if (!claimSingleInstance()) {
        refuseSecondCopy();
        return -1;
    }
    // Declared after `app`, so it is destroyed first; widgets must not outlive the QApplication.
    const std::unique_ptr<MainWindow> window = buildMainWindow();
    window->showOnScreen();
    return app.exec();
}
