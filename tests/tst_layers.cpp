#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QtTest>

#include "SourceScan.h"

// The folders from the bottom up: each may include itself and the folders
// before it, never one after it. Tests and tools sit above them all.
static const QStringList kLayers = {
    "model", "base", "scene", "link", "sim", "control",
    "common", "resources", "dialogs", "eq", "inputs", "outputs",
    "mixer", "speakers", "system", "app",
};

// The folders of the core library, QtCore only: the controller among them acts without a window.
static const QStringList kCoreLayers = {"model", "base", "scene", "link", "control"};

// The folder whose sources a form is compiled into: where its class's header is.
static QString formOwner(const QString &formPath)
{
    const QString header = QFileInfo(formPath).completeBaseName() + ".h";
    for (const QString &layer : kLayers) {
        if (QFileInfo::exists(sourcePath(layer + "/" + header)))
            return layer;
    }
    return QString();
}

class TstLayers : public QObject {
    Q_OBJECT
private slots:
    void noFolderIncludesOneAboveIt()
    {
        const QRegularExpression include("#include\\s+\"([a-z]+)/");
        const QRegularExpression formHeader("<header>([a-z]+)/");
        QList<SourceMatch> found = scanSources(include, {"*.cpp", "*.h"});
        QStringList upward;
        for (const SourceMatch &m : found) {
            const int own = kLayers.indexOf(m.file.section('/', 0, 0));
            if (own >= 0 && kLayers.indexOf(m.text) > own)
                upward << m.file + " includes " + m.text + "/";
        }
        for (const SourceMatch &m : scanSources(formHeader, {"*.ui"})) {
            const QString owner = formOwner(m.file);
            QVERIFY2(!owner.isEmpty(), qPrintable(m.file + " belongs to no folder"));
            if (kLayers.indexOf(m.text) > kLayers.indexOf(owner))
                upward << m.file + " (" + owner + ") uses a widget from " + m.text + "/";
        }
        QVERIFY2(upward.isEmpty(), qPrintable(upward.join('\n')));
        // Every folder named in an include is a known layer, so a new folder is placed on purpose.
        for (const SourceMatch &m : found) {
            const QString folder = m.file.section('/', 0, 0);
            if (folder != "tests" && folder != "tools")
                QVERIFY2(kLayers.contains(m.text), qPrintable(m.file + " includes unknown folder " + m.text));
        }
    }

    // A Qt header the core includes is a QtCore one: found under QtCore, not under QtGui or QtWidgets.
    void coreIncludesNoWidget()
    {
        const QString headers = QLibraryInfo::location(QLibraryInfo::HeadersPath);
        QVERIFY(QFileInfo::exists(headers + "/QtWidgets/QWidget"));
        QStringList widgets;
        for (const SourceMatch &m : scanSources(QRegularExpression("#include\\s+<((?:Qt\\w+/)?Q\\w+)>"), {"*.cpp", "*.h"})) {
            if (!kCoreLayers.contains(m.file.section('/', 0, 0)))
                continue;
            const QString name = m.text.section('/', -1);
            if (m.text.startsWith("QtWidgets/") || m.text.startsWith("QtGui/")
                || QFileInfo::exists(headers + "/QtWidgets/" + name) || QFileInfo::exists(headers + "/QtGui/" + name))
                widgets << m.file + " includes " + m.text;
        }
        QVERIFY2(widgets.isEmpty(), qPrintable(widgets.join('\n')));
    }

    // The modal guard fails a case that opens a modal run it did not expect; it
    // reaches every test because every test comes from tessaly_test, which links it.
    void everyTestLinksTheModalGuard()
    {
        const QList<SourceMatch> tests = scanSources(QRegularExpression("(add_test)\\s*\\("), {"CMakeLists.txt"});
        QStringList places;
        for (const SourceMatch &m : tests)
            places << m.file;
        QCOMPARE(places, QStringList{"tests/CMakeLists.txt"});
        const QList<SourceMatch> maker = scanSources(
            QRegularExpression("function\\(tessaly_test name\\)(.*?)endfunction", QRegularExpression::DotMatchesEverythingOption),
            {"CMakeLists.txt"});
        QCOMPARE(maker.size(), 1);
        QVERIFY2(maker[0].text.contains("add_test("), qPrintable(maker[0].text));
        QVERIFY2(QRegularExpression("target_link_libraries\\([^)]*tessaly_modal_guard").match(maker[0].text).hasMatch(),
                 qPrintable(maker[0].text));
    }
};

QTEST_APPLESS_MAIN(TstLayers)
#include "tst_layers.moc"
