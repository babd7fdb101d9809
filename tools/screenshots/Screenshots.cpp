// Renders every registered screen in English and German into PNG files:
//   tessaly_screenshots [--log] FOLDER [NAME-PREFIX]
// e.g. FOLDER/DialogACK-en.png and FOLDER/DialogACK-de.png. It prints only
// its result and its errors; --log (or TESSALY_SHOTS_LOG=1) lets the
// program's debug lines through as well.
#include "ShotRegistry.h"
#include "app/StartUp.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>

namespace {

constexpr char kLogFlag[] = "--log";
constexpr char kLogVariable[] = "TESSALY_SHOTS_LOG";

QtMessageHandler passOn = nullptr;

// The debug lines of the program and of Qt, and the offscreen platform's notes
// of what it cannot do (raise a window, grab the keyboard), say nothing about
// the pictures.
void quietMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg || type == QtInfoMsg || text.startsWith(QLatin1String("This plugin does not support")))
        return;
    passOn(type, context, text);
}

// Quiet unless asked to log; the flag is taken out of the arguments.
void chooseLogging(QStringList &args)
{
    const bool log = args.removeAll(QString::fromLatin1(kLogFlag)) > 0 || qEnvironmentVariableIntValue(kLogVariable) != 0;
    if (!log)
        passOn = qInstallMessageHandler(quietMessage);
}

struct Language {
    uint16_t code;
    const char *suffix;
};
constexpr Language kLanguages[] = {{1, "en"}, {2, "de"}};

bool render(const Shot &shot, const Language &language, const QDir &folder)
{
    std::unique_ptr<QWidget> widget = showShot(shot, language.code);
    const QString path = folder.filePath(shot.name + "-" + language.suffix + ".png");
    const bool saved = shotPicture(*widget).save(path);
    widget.reset();
    settleShot(20);
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    useHighDpi();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    chooseLogging(args);
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (args.size() < 1 || args.size() > 2) {
        err << "usage: tessaly_screenshots [--log] FOLDER [NAME-PREFIX]\n";
        return 2;
    }
    setProgramLook();
    const QDir folder(args[0]);
    if (!folder.mkpath(".")) {
        err << "cannot create " << folder.path() << '\n';
        return 1;
    }
    const QString prefix = args.size() == 2 ? args[1] : QString();
    int written = 0;
    for (const Shot &shot : registeredShots()) {
        if (!shot.name.startsWith(prefix))
            continue;
        for (const Language &language : kLanguages) {
            if (!render(shot, language, folder)) {
                err << "cannot write " << shot.name << '\n';
                return 1;
            }
            ++written;
        }
    }
    QTextStream(stdout) << written << " screenshots in " << folder.path() << '\n';
    return 0;
}
