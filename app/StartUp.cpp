#include "StartUp.h"

#include "MainWindow.h"
#include "common/AppFont.h"
#include "common/AppStyle.h"
#include "common/NoDefaultButtons.h"
#include "base/Setting.h"
#include "model/MacState.h"

#include <QApplication>
#include <QSharedMemory>

namespace {

constexpr char kProductName[] = "Tessaly";
constexpr char kInstanceKey[] = "Tessaly";
constexpr char kInstanceKeyVariable[] = "TESSALY_INSTANCE_KEY";
constexpr unsigned kLanguageBound = 2;
constexpr unsigned kLanguageAutoBound = 1;
constexpr uint16_t kEnglish = 1;
constexpr uint16_t kGerman = 2;

} // namespace

uint16_t boundedSetting(const QString &text, unsigned bound)
{
    bool isNumber = false;
    const unsigned value = text.toUInt(&isNumber, 10);
    return isNumber && value <= bound ? uint16_t(value) : 0;
}

void readStartupSettings()
{
    gMac.var.language = boundedSetting(Setting::value(SETTINGS_LANGUAGE), kLanguageBound);
    gMac.var.languageAuto = boundedSetting(Setting::value(SETTINGS_LANGUAGEAUTO), kLanguageAutoBound);
    if (gMac.var.language != kEnglish && gMac.var.language != kGerman)
        gMac.var.language = kEnglish;
    for (int i = 0; i < kNoteCount; ++i)
        gMac.var.noteArr[i] = Setting::value(Setting::noteKey(i + 1));
    gMac.var.noteCar = Setting::value(SETTINGS_NOTECAR);
}

bool claimSingleInstance()
{
    const QByteArray testKey = qgetenv(kInstanceKeyVariable);
    const QString key = testKey.isEmpty() ? QString(kInstanceKey) : QString::fromLocal8Bit(testKey);
    // Lives until the process ends, so the segment stays attached as long as the copy runs.
    static QSharedMemory guard(key);
    // On Linux a segment outlives a copy that crashed; attaching and detaching
    // the last user frees it. A live copy stays attached, so its segment stays.
    if (guard.attach())
        guard.detach();
    return guard.create(1, QSharedMemory::ReadWrite);
}

void useHighDpi()
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

void setProgramLook()
{
#ifndef Q_OS_WIN
    // The parts the style sheets leave alone look the same on every system.
    if (!dynamic_cast<AppStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
#endif
    const QFont font = appFont(gMac.fontPixelSize);
    if (QApplication::font() != font)
        QApplication::setFont(font);
    NoDefaultButtons::install();
}

std::unique_ptr<MainWindow> buildMainWindow()
{
    setProgramLook();
    auto window = std::make_unique<MainWindow>();
    window->setWindowTitle(kProductName);
    return window;
}
