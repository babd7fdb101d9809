// A widget's kept painting is copied only where drawing it again would leave
// the same pixels: each thing its picture depends on, changed, draws it anew,
// and what it then shows is what the plain widget shows.

#include <QComboBox>
#include <QGroupBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QStyleFactory>
#include <QtTest>

#include <functional>

#include "ImageTestUtil.h"
#include "common/AppStyle.h"
#include "common/KeptComboBox.h"
#include "common/KeptGroupBox.h"
#include "common/KeptPushButton.h"
#include "common/KeptSlider.h"
#include "eq/EqLook.h"

namespace {

// The program's style, counting the controls it draws.
class CountingStyle : public QProxyStyle
{
public:
    // The proxy takes ownership of the base style. The default argument is evaluated at each call,
    // so every CountingStyle built without a base has an AppStyle of its own.
    explicit CountingStyle(QStyle *base = new AppStyle)
        : QProxyStyle(base)
    {
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        ++drawn;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        ++drawn;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because the drawing overrides are const. One painting may add more than one, since a
    // control can be drawn in several parts, so only a change in the count has a meaning, not its
    // size.
    mutable int drawn = 0;
};

// A slider whose handle shows hover and press.
constexpr char kHandleStatesSheet[] =
    "QSlider::groove:vertical{background:#666666;width:5px;border-radius:2px;}"
    "QSlider::handle:vertical{background:#aaaaaa;height:10px;margin:0px -6px;border-radius:3px;}"
    "QSlider::handle:vertical:hover{background:#CBAF87;}"
    "QSlider::handle:vertical:pressed{background:#E96A87;}";

// A page with one frame, combo box, slider or button on it, kept or plain.
struct Fixture {
    // Builds the same page for both variants, so that a kept and a plain fixture of one kind can
    // be compared pixel by pixel. Here x only places the window on the screen and does not affect
    // the picture. Any kind other than frame, combo or button gives a slider.
    Fixture(const QString &kind, bool kept, int x)
    {
        page.setAutoFillBackground(true);
        QPalette background = page.palette();
        background.setColor(QPalette::Window, QColor("#1D2125"));
        page.setPalette(background);
        page.setGeometry(x, 0, 140, 90);
        if (kind == "frame") {
            auto *box = kept ? new KeptGroupBox(&page) : new QGroupBox(&page);
            box->setTitle("Band");
            box->setGeometry(10, 10, 70, 50);
            widget = box;
        } else if (kind == "combo") {
            auto *combo = kept ? new KeptComboBox(&page) : new QComboBox(&page);
            combo->addItems({"PK", "HS", "LS"});
            combo->setGeometry(10, 10, 60, 22);
            widget = combo;
        } else if (kind == "button") {
            auto *button = kept ? new KeptPushButton(&page) : new QPushButton(&page);
            button->setText("CH-1");
            button->setGeometry(10, 10, 60, 24);
            widget = button;
        } else {
            auto *slider = kept ? new KeptSlider(&page) : new QSlider(&page);
            slider->setRange(0, 100);
            slider->setValue(50);
            slider->setGeometry(10, 10, 33, 70);
            widget = slider;
        }
        widget->setStyle(&style);
        // Focus only where a case gives it; each shot is taken in an active window.
        widget->setFocusPolicy(Qt::NoFocus);
        page.show();
    }

    // A press case leaves the mouse button down so that the pressed look can be painted. It is
    // released here, while the widget still exists, so that the next data row does not start with
    // a button held.
    ~Fixture()
    {
        if (pressed)
            QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Rendering sends paint events to the page and its child whether or not anything is due for an
    // update, so each call is one more painting of the widget. Activating the page first keeps the
    // active and inactive looks from differing between the two fixtures.
    QImage shot()
    {
        QApplication::setActiveWindow(&page);
        QImage image(page.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        page.render(&image);
        return image;
    }

    // Before the page: the widget uses it until the page is gone.
    CountingStyle style;
    QWidget page;
    // The page is its parent and deletes it, so the fixture must not.
    QWidget *widget = nullptr;
    bool pressed = false;
};

using Change = std::function<void(Fixture &)>;

} // namespace

// Needed to hold a Change in a test data column and fetch it again. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestKeptPainting : public QObject
{
    Q_OBJECT

    CountingStyle otherStyle{QStyleFactory::create("Windows")};

private slots:
    void initTestCase() { QApplication::setStyle(new AppStyle); }

    // Each row names a kind of widget, the sheet set before the first shot, and one change to make
    // afterwards. The change must be visible in the picture, or the row fails, so a kind is left
    // out where a change would not show. The lambdas run after this function has returned, so they
    // capture by value or through the test object.
    void eachInputDrawsAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<Change>("change");
        // Grows both sides while staying inside the 140 by 90 page: the slider goes from 33 by 70
        // to 40 by 73 and, placed at 10, 10, ends at 50, 83.
        const Change resize = [](Fixture &f) { f.widget->resize(f.widget->width() + 7, f.widget->height() + 3); };
        const Change font = [](Fixture &f) {
            QFont font = f.widget->font();
            font.setPointSize(font.pointSize() + 4);
            f.widget->setFont(font);
        };
        // The kinds do not all draw with the same colour roles, so several change at once; it is
        // enough that one of them shows.
        const Change palette = [](Fixture &f) {
            QPalette palette = f.widget->palette();
            palette.setColor(QPalette::WindowText, Qt::yellow);
            palette.setColor(QPalette::ButtonText, Qt::yellow);
            palette.setColor(QPalette::Button, QColor("#405060"));
            f.widget->setPalette(palette);
        };
        const Change disable = [](Fixture &f) { f.widget->setEnabled(false); };
        const Change ownSheet = [](Fixture &f) {
            f.widget->setStyleSheet("border:1px solid #aaaaaa;border-radius:3px;");
        };
        // Nothing is set on the widget itself here; the rules reach it from its parent. A type
        // selector also matches subclasses, so the kept widgets take the same rules as the plain
        // ones.
        const Change pageSheet = [](Fixture &f) {
            f.page.setStyleSheet("QGroupBox, QComboBox, QPushButton{border:1px solid #CBAF87;border-radius:2px;}"
                                 "QSlider::groove{background:#CBAF87;width:5px;}");
        };
        // The style belongs to the test object and so outlives both fixtures, which matters
        // because setStyle does not take ownership.
        const Change style = [this](Fixture &f) { f.widget->setStyle(&otherStyle); };
        // Only the page behind the widget changes, and by a single step of blue, 0x25 to 0x26. A
        // copy that still held the old background would be one step off wherever the page shows
        // through, which the exact comparison catches.
        const Change background = [](Fixture &f) {
            QPalette palette = f.page.palette();
            palette.setColor(QPalette::Window, QColor("#1D2126"));
            f.page.setPalette(palette);
        };
        const Change direction = [](Fixture &f) { f.widget->setLayoutDirection(Qt::RightToLeft); };
        const Change hover = [](Fixture &f) { QTest::mouseMove(f.widget, f.widget->rect().center()); };
        // The fixture starts with no focus policy, so one is given first. The page is activated
        // before the call because a widget gains focus only in the active window.
        const Change focus = [](Fixture &f) {
            f.widget->setFocusPolicy(Qt::StrongFocus);
            QApplication::setActiveWindow(&f.page);
            f.widget->setFocus(Qt::TabFocusReason);
        };
        for (const char *kind : {"frame", "combo", "slider", "button"}) {
            // Fills in the row's name and kind, such as "frame, size", and returns the row so that
            // the caller can append the sheet and the change in column order.
            const auto row = [kind](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(QString("%1, %2").arg(kind, what))) << QString(kind);
            };
            row("size") << QString() << resize;
            row("palette") << QString() << palette;
            row("disabled") << QString() << disable;
            row("own sheet") << QString() << ownSheet;
            row("page's sheet") << QString() << pageSheet;
            row("style") << QString() << style;
            row("background") << QString() << background;
            // A slider draws no text, so a new font would leave its picture as it was and the row
            // would fail as a change that does not show.
            if (QString(kind) != "slider")
                row("font") << QString() << font;
            if (QString(kind) == "frame" || QString(kind) == "combo")
                row("direction") << QString() << direction;
        }
        const Change title = [](Fixture &f) { static_cast<QGroupBox *>(f.widget)->setTitle("Gain"); };
        const Change checkable = [](Fixture &f) { static_cast<QGroupBox *>(f.widget)->setCheckable(true); };
        // Adding items to an empty combo box selects the first, so this moves the shown text from
        // PK to LS.
        const Change item = [](Fixture &f) { static_cast<QComboBox *>(f.widget)->setCurrentIndex(2); };
        QTest::newRow("frame, title") << QString("frame") << QString() << title;
        QTest::newRow("frame, checkable") << QString("frame") << QString() << checkable;
        QTest::newRow("combo, item") << QString("combo") << QString() << item;
        // The sheet has a rule for the focused state so that gaining focus alters the picture; the
        // hover rows use their sheets in the same way.
        QTest::newRow("combo, focus")
            << QString("combo") << QString("QComboBox:focus{border:1px solid #CBAF87;border-radius:2px;}") << focus;
        // The band editors' own looks.
        QTest::newRow("editor frame, size") << QString("frame") << QString(kEditorFrameStyle) << resize;
        QTest::newRow("editor frame, disabled") << QString("frame") << QString(kEditorFrameStyle) << disable;
        QTest::newRow("type box, item") << QString("combo") << QString(kTypeComboStyle) << item;
        const Change value = [](Fixture &f) { static_cast<QSlider *>(f.widget)->setValue(80); };
        // The value stays 50, but its place moves from half of the range to a sixth of it, so the
        // handle shifts without a change of value.
        const Change range = [](Fixture &f) { static_cast<QSlider *>(f.widget)->setRange(0, 300); };
        const Change inverted = [](Fixture &f) { static_cast<QSlider *>(f.widget)->setInvertedAppearance(true); };
        const Change ticks = [](Fixture &f) { static_cast<QSlider *>(f.widget)->setTickPosition(QSlider::TicksBothSides); };
        // The press lands in the middle of the slider, where the handle sits at value 50 of 0 to
        // 100, so the handle itself takes the pressed look. The flag tells the fixture to release
        // the button at its end.
        const Change press = [](Fixture &f) {
            QTest::mousePress(f.widget, Qt::LeftButton, {}, f.widget->rect().center());
            f.pressed = true;
        };
        QTest::newRow("slider, value") << QString("slider") << QString() << value;
        QTest::newRow("slider, range") << QString("slider") << QString() << range;
        QTest::newRow("slider, inverted") << QString("slider") << QString() << inverted;
        QTest::newRow("slider, ticks") << QString("slider") << QString() << ticks;
        QTest::newRow("slider, hover") << QString("slider") << QString(kHandleStatesSheet) << hover;
        QTest::newRow("slider, press") << QString("slider") << QString(kHandleStatesSheet) << press;
        QTest::newRow("gain slider, value") << QString("slider") << gainSliderStyle(-4, -4) << value;
        QTest::newRow("gain slider, size") << QString("slider") << gainSliderStyle(-4, -4) << resize;
        const auto button = [](Fixture &f) { return static_cast<QPushButton *>(f.widget); };
        const Change text = [button](Fixture &f) { button(f)->setText("CH-2"); };
        const Change icon = [button](Fixture &f) {
            QPixmap pixmap(8, 8);
            pixmap.fill(Qt::red);
            button(f)->setIcon(QIcon(pixmap));
        };
        // Sets the pressed look directly, without a mouse event, so unlike the slider's press it
        // needs no release.
        const Change down = [button](Fixture &f) { button(f)->setDown(true); };
        // The order matters: a button that is not checkable ignores setChecked.
        const Change checked = [button](Fixture &f) {
            button(f)->setCheckable(true);
            button(f)->setChecked(true);
        };
        const Change flat = [button](Fixture &f) { button(f)->setFlat(true); };
        const Change isDefault = [button](Fixture &f) { button(f)->setDefault(true); };
        QTest::newRow("button, text") << QString("button") << QString() << text;
        QTest::newRow("button, icon") << QString("button") << QString() << icon;
        QTest::newRow("button, down") << QString("button") << QString() << down;
        QTest::newRow("button, checked") << QString("button") << QString() << checked;
        QTest::newRow("button, flat") << QString("button") << QString() << flat;
        QTest::newRow("button, default") << QString("button") << QString() << isDefault;
        QTest::newRow("button, hover")
            << QString("button") << QString("QPushButton:hover{border:1px solid #CBAF87;border-radius:2px;}") << hover;
        QTest::newRow("button, focus")
            << QString("button") << QString("QPushButton:focus{border:1px solid #CBAF87;border-radius:2px;}") << focus;
        QTest::newRow("channel button, text") << QString("button") << QString(kChannelOffStyle) << text;
        QTest::newRow("combo, hover")
            << QString("combo") << QString("QComboBox:hover{border:1px solid #CBAF87;border-radius:2px;}") << hover;
    }

    // Runs one row on a kept and a plain widget side by side. It first proves that the kept one
    // has begun to copy its painting, then makes the same change to both and requires equal
    // pixels. The plain widget is the reference throughout, so no stored images are needed.
    void eachInputDrawsAgain()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sheet);
        QFETCH(Change, change);
        // The pages are 140 wide and start at 0 and 300, so neither covers the other and the mouse
        // can be over only one of them.
        Fixture kept(kind, true, 0), plain(kind, false, 300);
        kept.widget->setStyleSheet(sheet);
        plain.widget->setStyleSheet(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(&kept.page));
        QVERIFY(QTest::qWaitForWindowExposed(&plain.page));
        const QImage before = plain.shot();
        // A look is kept once it is painted a second time.
        QCOMPARE(kept.shot(), before);
        QCOMPARE(kept.shot(), before);
        // Counted on the kept fixture's own style, so drawing by the plain widget cannot disturb
        // it. The next shot must add nothing; without this check, a widget that never copied would
        // pass the rest of the test.
        const int drawn = kept.style.drawn;
        QCOMPARE(kept.shot(), before);
        QVERIFY2(kept.style.drawn == drawn, "the second painting was drawn, not copied");

        // Each fixture is changed and shot before the other is touched. The mouse position, the
        // focus and the active window are shared by the whole program, so changing both first
        // would take the hover or focus away from the kept widget before its shot.
        change(kept);
        const QImage keptAfter = kept.shot();
        change(plain);
        const QImage after = plain.shot();
        // Guards the comparison below: if the change left the plain widget's page as it was, a
        // stale copy would match too and the row would prove nothing.
        QVERIFY2(after != before, "the change does not show");
        // Only the pixels are judged after the change, not the count, so drawing more often than
        // needed passes here while an outdated picture fails.
        QVERIFY2(keptAfter == after, qPrintable(firstDifference(keptAfter, after)));
    }
};

QTEST_MAIN(TestKeptPainting)
#include "tst_keptpainting.moc"
