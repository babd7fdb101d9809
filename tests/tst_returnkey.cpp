// Return and Enter in an entry commit that entry and nothing else, on every
// dialog and page the screenshot program registers (the main window among
// them), built in the program's look: no push button beside an entry takes
// the default role and is pressed with it (in the mix dialog, a cell's switch
// beside the level typed), and the model keeps every field but the entry's
// own, which may take the value it shows. No output is linked to another, so
// an edit reaches its own output alone.
#include "tools/screenshots/ShotRegistry.h"
#include "app/StartUp.h"
#include "model/MacState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QtTest>

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr uint16_t kEnglish = 1;

const Shot *shotNamed(const QString &name)
{
    for (const Shot &shot : registeredShots()) {
        if (shot.name == name)
            return &shot;
    }
    return nullptr;
}

// Every field of the model a screen edits: the records, blocks and names.
struct ModelFields {
    std::vector<uint8_t> bytes;
    QStringList names;
};

ModelFields modelFields()
{
    MutexLock lock(gMac.modelMutex);
    const auto *data = reinterpret_cast<const uint8_t *>(&gMac.data);
    constexpr size_t kHead = offsetof(MacData, groupName);
    constexpr size_t kTail = sizeof(MacData) - offsetof(MacData, softwarePassword);
    ModelFields f;
    f.bytes.resize(kHead + kTail);
    std::memcpy(f.bytes.data(), data, kHead);
    std::memcpy(f.bytes.data() + kHead, data + offsetof(MacData, softwarePassword), kTail);
    for (const QString &name : gMac.data.groupName)
        f.names << name;
    return f;
}

// The field a changed byte belongs to; a 16-bit field is one.
QString fieldOf(size_t byte)
{
    const size_t outputs = offsetof(MacData, output);
    const size_t blocks = offsetof(MacData, inputSourceData);
    if (byte >= outputs && byte < blocks)
        return QString("output %1 byte %2").arg((byte - outputs) / sizeof(OutputChannel))
            .arg((byte - outputs) % sizeof(OutputChannel) & ~size_t(1));
    return QString("model byte %1").arg(byte & ~size_t(1));
}

// The fields that differ between two copies of the model.
QSet<QString> changedFields(const ModelFields &before, const ModelFields &after)
{
    QSet<QString> fields;
    for (size_t i = 0; i < before.bytes.size(); ++i) {
        if (before.bytes[i] != after.bytes[i])
            fields << fieldOf(i < offsetof(MacData, groupName) ? i : i + offsetof(MacData, softwarePassword) - offsetof(MacData, groupName));
    }
    for (int g = 0; g < before.names.size(); ++g) {
        if (before.names[g] != after.names[g])
            fields << QString("name of preset %1").arg(g + 1);
    }
    return fields;
}

QString pathOf(const QWidget *widget)
{
    QStringList parts;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        parts.prepend(w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
    return parts.join('/');
}

// The top-level widgets shown now: the screen and whatever it opened.
QList<QWidget *> shownWindows()
{
    QList<QWidget *> windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            windows << top;
    }
    return windows;
}

// Counts the clicks of every button of the shown windows while it lives.
class ButtonWatch {
public:
    ButtonWatch()
    {
        for (QWidget *window : shownWindows()) {
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
                connections << QObject::connect(button, &QAbstractButton::clicked, [this, button] {
                    pressed << pathOf(button);
                });
            }
        }
    }
    ~ButtonWatch()
    {
        for (const QMetaObject::Connection &c : connections)
            QObject::disconnect(c);
    }

    QStringList pressed;

private:
    QList<QMetaObject::Connection> connections;
};

} // namespace

class TestReturnKey : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules("*.debug=false");
        setProgramLook();
    }

    void returnCommitsTheEntryAlone_data();
    void returnCommitsTheEntryAlone();
};

void TestReturnKey::returnCommitsTheEntryAlone_data()
{
    QTest::addColumn<QString>("shot");
    for (const Shot &shot : registeredShots())
        QTest::newRow(qPrintable(shot.name)) << shot.name;
}

void TestReturnKey::returnCommitsTheEntryAlone()
{
    QFETCH(QString, shot);
    std::unique_ptr<QWidget> screen = showShot(*shotNamed(shot), kEnglish);
    QApplication::setActiveWindow(screen.get());
    {
        MutexLock lock(gMac.modelMutex);
        for (OutputChannel &output : gMac.data.output)
            output.linkGroup = 0;
    }
    QStringList faults;
    int entries = 0;
    QList<QPointer<QLineEdit>> edits;
    for (QWidget *window : shownWindows()) {
        for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
            if (edit->isVisibleTo(window) && edit->isEnabled() && !edit->isReadOnly())
                edits << edit;
        }
    }
    for (const QPointer<QLineEdit> &edit : edits) {
        // An entry's commit may close its dialog (a name, a password): the next entries went with it.
        if (!edit || !edit->isVisible())
            continue;
        ++entries;
        for (const auto &[key, modifiers] : {std::pair(Qt::Key_Return, Qt::NoModifier), std::pair(Qt::Key_Enter, Qt::KeypadModifier)}) {
            if (!edit || !edit->isVisible())
                break;
            const QString where = QString("%1 in %2").arg(key == Qt::Key_Return ? "Return" : "Enter", pathOf(edit));
            edit->setFocus(Qt::MouseFocusReason);
            const ModelFields before = modelFields();
            ButtonWatch watch;
            QTest::keyClick(edit, key, modifiers);
            QApplication::processEvents();
            if (!watch.pressed.isEmpty())
                faults << where + " pressed " + watch.pressed.join(", ");
            // Its own field may take the value it shows (whole dB of a value kept in tenths).
            const QSet<QString> changed = changedFields(before, modelFields());
            if (changed.size() > 1)
                faults << where + " changed " + QStringList(changed.values()).join(", ");
        }
    }
    screen.reset();
    settleShot(20);
    for (const QString &fault : faults)
        qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 keys of %2 entries reached more than their entry on %3")
                                              .arg(faults.size()).arg(entries).arg(shot)));
}

int main(int argc, char *argv[])
{
    useHighDpi();
    QApplication app(argc, argv);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    TestReturnKey test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_returnkey.moc"
