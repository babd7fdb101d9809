// Renders every registered screen in English and German into PNG files:
//   tessaly_screenshots FOLDER [NAME-PREFIX]
// e.g. FOLDER/DialogACK-en.png and FOLDER/DialogACK-de.png.
#include "ShotRegistry.h"
#include "app/StartUp.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

namespace {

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
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc < 2 || argc > 3) {
        err << "usage: tessaly_screenshots FOLDER [NAME-PREFIX]\n";
        return 2;
    }
    setProgramLook();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(".")) {
        err << "cannot create " << folder.path() << '\n';
        return 1;
    }
    const QString prefix = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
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
