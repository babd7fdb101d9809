// Every screen the screenshot program registers, in English and German, looked
// at the way a reader does: every text whole, in its language, in a colour that
// stands out from what is behind it, and every slider's handle inside its slider.
#include "tools/screenshots/ShotRegistry.h"
#include "CurrentMarkCheck.h"
#include "PaintRecorder.h"
#include "TestShard.h"
#include "app/StartUp.h"
#include "base/LangTable.h"
#include "common/AppFont.h"
#include "common/TextFit.h"
#include "model/MacState.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>
#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

constexpr uint16_t kEnglish = 1;
constexpr uint16_t kGerman = 2;
// Below this contrast ratio between a text's strongest pixel and what is
// behind it, the text is lost on its ground.
constexpr double kMinContrast = 2.0;
// The scale factor the pictures are looked at, and how much larger than its
// own pixels a picture may be drawn there (rounding of its place).
constexpr int kSharpRatio = 2;
constexpr double kSharpTolerance = 1.05;
// The pixel ratios the current-entry mark of a list is looked at: the screen's
// own and the installer's 150 %, where a part's pixels are rounded.
constexpr qreal kMarkScales[] = {1, 1.5};

enum class Check { Fits, Language, Contrast, Handle, Sharp };

// A justified exception: the check that does not hold for one widget (by
// object name) of one screen, "*" for all of them, and why.
struct Exception {
    const char *shot;
    const char *widget;
    Check check;
    const char *why;
};

const Exception kExceptions[] = {
    {"*", "sbG", Check::Handle,
     "the band editor's handle image is drawn at its own height in the middle of a handle rectangle 4 px "
     "longer at each end, so the image stays inside the slider"},
    {"*", "cbType", Check::Fits,
     "the band type's two letters lose a pixel of smoothing at the field's edge where the layout gives "
     "the combo 29 px instead of 30; still read whole"},
    {"DialogEffCall", "btnEFF_2", Check::Language, "a preset named in Chinese by its user"},
    {"DialogEffCall", "btnEFF_5", Check::Language, "a preset named in Chinese by its user"},
    {"DialogEffSave", "btnEFF_2", Check::Language, "a preset named in Chinese by its user"},
    {"DialogEffSave", "btnEFF_5", Check::Language, "a preset named in Chinese by its user"},
    {"DialogInputStr", "leStr", Check::Language, "a preset name typed in Chinese"},
    {"UIMSYS", "btnEff_2", Check::Language, "a preset named in Chinese by its user"},
    {"UIMSYS", "btnEff_4", Check::Language, "a preset named in Chinese by its user"},
    {"UIMSYS", "btnEff_5", Check::Language, "a preset named in Chinese by its user"},
    {"ViewEFFName", "leName", Check::Language, "keeps its form's Chinese text in every language; no page places it"},
    {"ViewParamI", "label", Check::Language, "keeps its form's Chinese text in every language; no page places it"},
    // The overlays lie over the window on purpose; the screens without them show what is below.
    {"MainWindow-progress", "*", Check::Contrast, "texts half under the progress overlay"},
    {"UIOutCh-popup", "lbPhaseTitle", Check::Contrast, "half under the open pop-up"},
    {"UIOutCh-popup", "btnPhase", Check::Contrast, "half under the open pop-up"},
    {"UIOutCh-popup", "btnDelayType", Check::Contrast, "half under the open pop-up"},
    {"UIOutCh-popup", "leDelayVal", Check::Contrast, "half under the open pop-up"},
    {"*", "mOverlay", Check::Sharp,
     "a plain translucent panel the style keeps in its cache pixel for pixel: no edge or shape to step"},
};

// The platform style's own group-box frame, drawn from its own picture: not one of the program's.
const QImage &styleFramePicture()
{
    static const QImage frame = QImage(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png")
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return frame;
}

// A part each screen's name promises, so a picture that lost it shows the wrong thing.
struct Promise {
    const char *shot;
    const char *widget;
};

const Promise kPromises[] = {
    {"MainWindow-progress", "RateOfProgressQW"},
    {"UIOutCh-popup", "UIGroupLinkABC"},
    {"UIOutHLFilter-tools", "gbDelay"},
    {"UIOutHLFilter-tools", "gbO"},
};

bool excepted(const QString &shot, const QWidget *widget, Check check)
{
    for (const Exception &e : kExceptions) {
        if (e.check != check || (shot != QLatin1String(e.shot) && QLatin1String(e.shot) != QLatin1String("*")))
            continue;
        if (QLatin1String(e.widget) == QLatin1String("*") || widget->objectName() == QLatin1String(e.widget))
            return true;
    }
    return false;
}

// The widget's path from the screen's root: object names, or the class and
// place among its siblings where it has none. The same in both languages.
QString pathOf(const QWidget *widget, const QWidget *root)
{
    QStringList parts;
    for (const QWidget *w = widget; w && w != root; w = w->parentWidget()) {
        QString part = w->objectName();
        if (part.isEmpty()) {
            const QObjectList siblings = w->parent() ? w->parent()->children() : QObjectList();
            part = QString("%1[%2]").arg(w->metaObject()->className()).arg(siblings.indexOf(const_cast<QWidget *>(w)));
        }
        parts.prepend(part);
    }
    return parts.join('/');
}

// What of the widget its ancestors up to the root leave visible, in its own coordinates.
QRect clipOf(const QWidget *widget, const QWidget *root)
{
    QRect clip = widget->rect();
    for (const QWidget *w = widget; w != root && w->parentWidget(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        clip &= QRect(widget->mapFrom(parent, QPoint(0, 0)), parent->size());
        if (parent == root || parent->isWindow())
            break;
    }
    return clip;
}

// A widget a scroll area shows only in part is scrolled out of view: the
// reader scrolls to it, and it is looked at where it is shown whole.
bool scrolledAway(const QWidget *widget, const QWidget *root)
{
    for (const QWidget *w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(w->parentWidget())
            && w == static_cast<const QAbstractScrollArea *>(w->parentWidget())->viewport())
            return clipOf(widget, root) != widget->rect();
    }
    return false;
}

// What of the widget the widgets drawn above it hide (later siblings of it
// or of its ancestors), in its own coordinates.
QRegion hiddenPart(const QWidget *widget, const QWidget *root)
{
    QRegion hidden;
    for (const QWidget *w = widget; w != root && w->parentWidget(); w = w->parentWidget()) {
        const QObjectList siblings = w->parentWidget()->children();
        for (int i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            const auto *above = qobject_cast<const QWidget *>(siblings[i]);
            if (above && !above->isWindow() && above->isVisibleTo(root))
                hidden += QRect(widget->mapFrom(w->parentWidget(), above->pos()), above->size());
        }
        if (w->parentWidget() == root)
            break;
    }
    return hidden & widget->rect();
}

// Shown: visible, not scrolled away and not wholly hidden under another widget.
bool shown(const QWidget *widget, const QWidget *root)
{
    if (!widget->isVisibleTo(root) || scrolledAway(widget, root))
        return false;
    const QRect clip = clipOf(widget, root);
    return !clip.isEmpty() && !(QRegion(clip) - hiddenPart(widget, root)).isEmpty();
}

// One text a widget shows, the room it is drawn in (widget coordinates) and
// how it is laid out there.
struct ShownText {
    QWidget *widget;
    QString key;  // the widget's path, with the entry of a combo
    QString what;
    QString text;
    QRect room;
    int flags;
    bool rich;
};

QStyleOptionButton buttonOption(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isChecked())
        option.state |= QStyle::State_On;
    else
        option.state |= QStyle::State_Off;
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
    }
    return option;
}

QRect buttonRoom(const QAbstractButton *button)
{
    const QStyleOptionButton option = buttonOption(button);
    QRect room;
    if (qobject_cast<const QCheckBox *>(button))
        room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
    else if (qobject_cast<const QRadioButton *>(button))
        room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    else
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    if (!button->icon().isNull() && !qobject_cast<const QCheckBox *>(button)
        && !qobject_cast<const QRadioButton *>(button))
        room.setLeft(room.left() + button->iconSize().width() + 4);
    return room;
}

QRect indicatorOf(const QAbstractButton *button)
{
    const QStyleOptionButton option = buttonOption(button);
    return button->style()->subElementRect(qobject_cast<const QCheckBox *>(button) ? QStyle::SE_CheckBoxIndicator
                                                                                    : QStyle::SE_RadioButtonIndicator,
                                           &option, button);
}

QStyleOptionGroupBox groupOption(const QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    return option;
}

QStyleOptionComboBox comboOption(const QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    option.currentText = combo->currentText();
    return option;
}

QStyleOptionSlider sliderOption(const QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.maximum = slider->maximum();
    option.minimum = slider->minimum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->orientation() == Qt::Horizontal
        ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
        : !slider->invertedAppearance();
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

// Every text the screen shows, each with the room it has.
// With scrolledToo, also the texts a reader scrolls to (for what they say, not how they fit).
std::vector<ShownText> shownTexts(QWidget *root, bool scrolledToo = false)
{
    std::vector<ShownText> texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!(scrolledToo ? w->isVisibleTo(root) : shown(w, root)))
            continue;
        const QString path = pathOf(w, root);
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                continue;
            const int margin = label->margin();
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            texts.push_back({w, path, "label", label->text(), label->contentsRect().adjusted(margin, margin, -margin, -margin),
                             int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), rich});
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            texts.push_back({w, path, "button", button->text(), buttonRoom(button),
                             Qt::AlignCenter | Qt::TextShowMnemonic, false});
            if (!qobject_cast<QPushButton *>(button))
                texts.back().flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            if (box->title().isEmpty())
                continue;
            const QStyleOptionGroupBox option = groupOption(box);
            const QRect room = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            texts.push_back({w, path, "group title", box->title(), room, Qt::AlignCenter | Qt::TextShowMnemonic, false});
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            const QStyleOptionComboBox option = comboOption(combo);
            const QRect field = combo->style()
                                    ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                                    .adjusted(1, 0, -1, 0);
            for (int i = 0; i < combo->count(); ++i) {
                QRect room = field;
                if (!combo->itemIcon(i).isNull())
                    room.setLeft(room.left() + combo->iconSize().width() + 4);
                texts.push_back({w, path + "#" + QString::number(i), "combo entry", combo->itemText(i), room,
                                 Qt::AlignLeft | Qt::AlignVCenter, false});
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // A line edit scrolls its text: only its language and colour are looked at.
            texts.push_back({w, path, "line edit", edit->text(), QRect(), 0, false});
        } else if (auto *view = qobject_cast<QTextEdit *>(w)) {
            texts.push_back({w, path, "text view", view->toPlainText(), QRect(), 0, false});
        }
    }
    return texts;
}

// Where the text's ink falls when drawn in its room, in widget coordinates:
// drawn on a canvas with room around it, so ink outside the room shows too.
QRect inkRect(const ShownText &t, const QFont &font)
{
    const QFontMetrics metrics(font);
    const QRect needed = metrics.boundingRect(t.room, t.flags | Qt::TextDontClip, t.text) | t.room;
    const QPoint margin(metrics.height(), metrics.height());
    QImage canvas(needed.size() + QSize(2 * margin.x(), 2 * margin.y()), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QPoint offset = margin - needed.topLeft();
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        if (t.rich) {
            QTextDocument document;
            document.setDefaultFont(font);
            document.setDocumentMargin(0);
            document.setHtml(t.text);
            if (t.flags & Qt::TextWordWrap)
                document.setTextWidth(t.room.width());
            const QRect placed = QStyle::alignedRect(Qt::LeftToRight,
                                                     Qt::Alignment(t.flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)),
                                                     document.size().toSize(), t.room);
            painter.translate(placed.topLeft() + offset);
            document.drawContents(&painter);
        } else {
            painter.drawText(t.room.translated(offset), t.flags | Qt::TextDontClip, t.text);
        }
    }
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            if (line[x] != 0xffffffff)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink.translated(-offset);
}

bool hasHan(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

QString plainText(const ShownText &t)
{
    if (!t.rich)
        return t.text;
    QTextDocument document;
    document.setHtml(t.text);
    return document.toPlainText();
}

// The room's columns the text's ink may take: the first and last glyph of a
// line may overhang its advance by their bearings.
std::pair<int, int> acrossRoom(const ShownText &t, const QFont &font)
{
    int overhangLeft = 0;
    int overhangRight = 0;
    const QFontMetrics metrics(font);
    for (const QString &line : plainText(t).split('\n')) {
        if (line.isEmpty())
            continue;
        overhangLeft = std::max(overhangLeft, -metrics.leftBearing(line.front()));
        overhangRight = std::max(overhangRight, -metrics.rightBearing(line.back()));
    }
    return {t.room.left() - overhangLeft, t.room.right() + overhangRight};
}

double luminance(QRgb rgb)
{
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the window shows of the widget's rectangle, siblings and ancestors
// included. The window draws that part, as the screenshots do: a widget drawn
// alone can come out in other colours.
QImage seen(QWidget *widget, const QRect &rect)
{
    QWidget *window = widget->window();
    const QRect part(widget->mapTo(window, rect.topLeft()), rect.size());
    return window->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
}

// The strongest contrast between what is drawn and what is behind it, pixel by pixel.
struct Contrast {
    double ratio = 1;
    QRgb drawn = 0;
    QRgb behind = 0;
    QString text() const
    {
        return QString("%1 on %2, contrast %3")
            .arg(QColor(drawn).name(), QColor(behind).name())
            .arg(ratio, 0, 'f', 2);
    }
};

Contrast strongestContrast(const QImage &drawn, const QImage &behind)
{
    Contrast strongest;
    const int height = std::min(drawn.height(), behind.height());
    const int width = std::min(drawn.width(), behind.width());
    for (int y = 0; y < height; ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(behind.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (a[x] == b[x])
                continue;
            const double ratio = contrast(a[x], b[x]);
            if (ratio > strongest.ratio)
                strongest = {ratio, a[x], b[x]};
        }
    }
    return strongest;
}

// The caret and the selection of a focused field are no part of its text, and
// an emptied field draws neither where the text was: left in, the caret's
// light pixels or the selection's fill would count as the text's ink. A
// read-only field draws no caret; the selection comes back afterwards.
class EditMarksHidden {
public:
    explicit EditMarksHidden(QWidget *widget) : edit(qobject_cast<QLineEdit *>(widget))
    {
        if (!edit)
            return;
        const QSignalBlocker block(edit);
        selectionStart = edit->selectionStart();
        selectionLength = edit->selectedText().size();
        cursor = edit->cursorPosition();
        wasReadOnly = edit->isReadOnly();
        edit->deselect();
        edit->setReadOnly(true);
    }
    ~EditMarksHidden()
    {
        if (!edit)
            return;
        const QSignalBlocker block(edit);
        edit->setReadOnly(wasReadOnly);
        if (selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(cursor);
    }
    EditMarksHidden(const EditMarksHidden &) = delete;
    EditMarksHidden &operator=(const EditMarksHidden &) = delete;

private:
    QLineEdit *edit;
    int selectionStart = -1;
    int selectionLength = 0;
    int cursor = 0;
    bool wasReadOnly = false;
};

// Shows the widget without its text (signals blocked), to see what is behind the text.
void setShownText(QWidget *widget, const QString &key, const QString &text)
{
    const QSignalBlocker block(widget);
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(widget))
        box->setTitle(text);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setItemText(key.section('#', -1).toInt(), text);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
    else if (auto *view = qobject_cast<QTextEdit *>(widget))
        view->setPlainText(text);
}

using TextsByKey = QHash<QString, QString>;

TextsByKey textsByKey(QWidget *root)
{
    TextsByKey texts;
    for (const ShownText &t : shownTexts(root, true))
        texts.insert(t.key, plainText(t));
    return texts;
}

std::vector<QWidget *> shownWindows()
{
    std::vector<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            windows.push_back(w);
    }
    return windows;
}

const Shot *shotNamed(const QString &name)
{
    for (const Shot &shot : registeredShots()) {
        if (shot.name == name)
            return &shot;
    }
    return nullptr;
}

// The texts of every window of the screen in English, by window and key; each
// German row compares its texts with them.
std::map<QString, std::map<QString, TextsByKey>> englishTexts;

QString windowKey(const QWidget *window)
{
    return window->metaObject()->className() + QString("/") + window->objectName();
}

std::map<QString, TextsByKey> textsOfWindows()
{
    std::map<QString, TextsByKey> texts;
    for (QWidget *window : shownWindows())
        texts[windowKey(window)] = textsByKey(window);
    return texts;
}

// Every screen, for the checks that look at one language.
void addEveryScreenOnce()
{
    QTest::addColumn<QString>("shot");
    for (const Shot &shot : registeredShots())
        QTest::newRow(qPrintable(shot.name)) << shot.name;
}

void addEveryScreen()
{
    QTest::addColumn<QString>("shot");
    QTest::addColumn<int>("language");
    for (const Shot &shot : registeredShots()) {
        QTest::addRow("%s-en", qPrintable(shot.name)) << shot.name << int(kEnglish);
        QTest::addRow("%s-de", qPrintable(shot.name)) << shot.name << int(kGerman);
    }
}

// The size of what a button's icon draws: the opaque part of its picture at
// the icon size (a picture is never scaled up); a clear margin loses nothing
// when it is cut.
QSize drawnIconSize(const QAbstractButton *button)
{
    const QImage picture = button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    QRect ink;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink.size();
}

// The English texts of the language table that German says otherwise, with
// the German text; a text German also uses (a name, a unit both share) is not
// among them.
QHash<QString, QString> englishOnlyTexts()
{
    std::vector<const LangEntry *> rows;
    for (const LangEntry &row : langTable)
        rows.push_back(&row);
    for (int i = 0; i < kLangAddedRowCount; ++i)
        rows.push_back(&langTableAdded[i]);
    const auto text = [](std::u16string_view t) { return QString::fromUtf16(t.data(), int(t.size())).trimmed(); };
    QSet<QString> german;
    for (const LangEntry *row : rows)
        german.insert(text(row->de));
    QHash<QString, QString> english;
    for (const LangEntry *row : rows) {
        const QString en = text(row->en);
        if (!row->de.empty() && !german.contains(en) && !english.contains(en))
            english.insert(en, text(row->de));
    }
    return english;
}

// Shows the screen, gathers what `check` finds in each of its windows and
// closes the screen again; every fault is printed.
QStringList faultsOnScreen(const QString &shot, int language,
                           const std::function<void(QWidget *window, QStringList &faults)> &check)
{
    std::unique_ptr<QWidget> widget = showShot(*shotNamed(shot), uint16_t(language));
    QStringList faults;
    for (QWidget *window : shownWindows())
        check(window, faults);
    widget.reset();
    settleShot(20);
    for (const QString &fault : faults)
        qWarning().noquote() << fault;
    return faults;
}


// The rows a combo's list shows.
QList<QModelIndex> listRows(const QComboBox *combo)
{
    QList<QModelIndex> rows;
    for (int row = 0; row < combo->model()->rowCount(combo->rootModelIndex()); ++row)
        rows << combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex());
    return rows;
}

// Opens the combo's list, hands it to `look` and closes it again.
void withListOpen(QComboBox *combo, const std::function<void(QAbstractItemView *view)> &look)
{
    combo->showPopup();
    QApplication::processEvents();
    look(combo->view());
    combo->hidePopup();
    QApplication::processEvents();
}

// The item options the view lays its entries out with; Qt 5 keeps them to
// the view's own classes.
QStyleOptionViewItem itemOptions(const QAbstractItemView *view)
{
    struct Options : QAbstractItemView {
        static QStyleOptionViewItem of(const QAbstractItemView *view) { return (view->*&Options::viewOptions)(); }
    };
    return Options::of(view);
}

// The width the list's delegate asks for the entry with the view's own item
// options: its text in the view's font, with the margins, the check and the
// icon space the delegate lays out around it. A menu-style entry takes its
// text's size from the rectangle it is offered; a plain one measures it itself.
int askedWidth(const QAbstractItemView *view, const QModelIndex &index)
{
    QStyleOptionViewItem option = itemOptions(view);
    const QVariant entryFont = index.data(Qt::FontRole);
    const QFontMetrics metrics(entryFont.isValid() ? entryFont.value<QFont>().resolve(option.font) : option.font);
    option.rect = QRect(0, 0, metrics.horizontalAdvance(index.data().toString()), metrics.height());
    return view->itemDelegate(index)->sizeHint(option, index).width();
}

// What is wrong with how the list draws the entry's text in the part of the
// list that shows it: another text (cut to an ellipsis), none, a text that
// reaches past the entry or past what the painter lets through, or a part
// narrower than the delegate asks for the entry, which is what the frames of
// the list and of its popup leave of the popup's width.
QString entryTextFault(QAbstractItemView *view, const QModelIndex &index, const QRect &seenPart)
{
    PaintRecorder recorder(view->viewport()->size(), 1);
    view->viewport()->render(&recorder, seenPart.topLeft(), QRegion(seenPart));
    QString cut;
    const QString drawn = recorder.textIn(QRectF(seenPart), &cut);
    if (!cut.isEmpty())
        return ": cut, " + cut;
    const QString text = index.data().toString();
    if (drawn.isEmpty())
        return ": its text is not drawn";
    if (drawn != text)
        return QString(": drawn as \"%1\"").arg(drawn);
    const int asked = askedWidth(view, index);
    if (seenPart.width() < asked) {
        const int popup = view->window()->width();
        return QString(": shown %1 wide, its delegate asks %2; the list is %3 wide, %4 of that around its entries")
            .arg(seenPart.width()).arg(asked).arg(popup).arg(popup - view->viewport()->width());
    }
    return QString();
}

// The widest entry of the list made the current one: its text must end
// before the mark beside it begins, and both lie inside the list.
void widestEntryFault(QComboBox *combo, QAbstractItemView *view, const QString &where, QStringList &faults)
{
    const QList<QModelIndex> rows = listRows(combo);
    if (rows.isEmpty())
        return;
    const QFontMetrics metrics(itemOptions(view).font);
    const QModelIndex widest = *std::max_element(rows.begin(), rows.end(), [&](const QModelIndex &a, const QModelIndex &b) {
        return metrics.horizontalAdvance(a.data().toString()) < metrics.horizontalAdvance(b.data().toString());
    });
    const int current = combo->currentIndex();
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(widest.row());
    view->scrollTo(widest);
    const QRect seenPart = view->visualRect(widest) & view->viewport()->rect();
    PaintRecorder recorder(view->viewport()->size(), 1);
    view->viewport()->render(&recorder, seenPart.topLeft(), QRegion(seenPart));
    const QRect whole(0, seenPart.top(), seenPart.width(), seenPart.height());
    const QRect mark = CurrentMark::placeIn(whole);
    const QString entry = QString("%1 list's widest entry %2 \"%3\"").arg(where).arg(widest.row()).arg(widest.data().toString());
    for (const PaintRecorder::Text &text : recorder.texts) {
        if (!seenPart.contains(text.rect.center().toPoint()))
            continue;
        if (text.rect.right() > mark.left())
            faults << entry + QString(": its text ends at %1, under the current-entry mark from %2")
                                  .arg(text.rect.right()).arg(mark.left());
    }
    if (!view->viewport()->rect().contains(mark))
        faults << entry + QString(": its current-entry mark is cut by the list's edge");
    combo->setCurrentIndex(current);
}

// What is wrong with each entry of an open list: its text not drawn whole or
// given less room than it needs with its margins, or drawn in the colour of
// its ground, highlighted (as under the pointer) and plain; the current entry
// not marked as such, or another entry marked.
void listFaults(QComboBox *combo, QAbstractItemView *view, const QString &where, QStringList &faults)
{
    const QModelIndex current = view->currentIndex();
    for (const QModelIndex &index : listRows(combo)) {
        view->scrollTo(index);
        const QRect seenPart = view->visualRect(index) & view->viewport()->rect();
        const QString text = index.data().toString();
        const QString entry = QString("%1 list entry %2 \"%3\"").arg(where).arg(index.row()).arg(text);
        const QString cut = entryTextFault(view, index, seenPart);
        if (!cut.isEmpty())
            faults << entry + cut;
        for (bool highlighted : {true, false}) {
            const QSignalBlocker block(combo);
            view->setCurrentIndex(highlighted ? index : QModelIndex());
            const QImage drawn = seen(view->viewport(), seenPart);
            combo->setItemText(index.row(), QString());
            const QImage behind = seen(view->viewport(), seenPart);
            combo->setItemText(index.row(), text);
            const Contrast strongest = strongestContrast(drawn, behind);
            if (strongest.ratio < kMinContrast)
                faults << entry + QString(": %1 in the colour of its ground, %2")
                                      .arg(highlighted ? "highlighted" : "plain", strongest.text());
            const bool isCurrent = index.row() == combo->currentIndex();
            // The list draws an entry as wide as its view, and whole where the view cuts it.
            const QRect rows = view->visualRect(index);
            const QRect whole(0, rows.top() - seenPart.top(), seenPart.width(), rows.height());
            for (qreal scale : kMarkScales) {
                if (showsCurrentMark(pictureAt(view->viewport(), seenPart, scale), whole) != isCurrent)
                    faults << entry + QString(isCurrent ? ": %1 at %2 %, not marked as the current entry"
                                                        : ": %1 at %2 %, marked as the current entry it is not")
                                          .arg(highlighted ? "highlighted" : "plain").arg(scale * 100);
            }
        }
    }
    view->setCurrentIndex(current);
    widestEntryFault(combo, view, where, faults);
}

// The pixel sizes the main window's texts are given, by the class of the
// panel that owns the widget and the widget's name ("*" ends a name's
// prefix). Every other text has the program's family at whatever size its
// form gives.
struct GivenSize {
    const char *owner;
    const char *widget;
    int pixels;
};

const GivenSize kGivenSizes[] = {
    {"UITitleBar", "lbTitle", 14},
    {"UIMMainVol", "cbInputSource", 12},
    {"UIEQ", "lbID", 12}, {"UIEQ", "lbType", 12}, {"UIEQ", "lbFreq", 12}, {"UIEQ", "lbQ", 12},
    {"UIEQ", "lbG", 12}, {"UIEQ", "lbGMax", 12}, {"UIEQ", "lbZero", 12}, {"UIEQ", "lbGMin", 12},
    {"UIEQ", "lbR", 12}, {"UIEQ", "BtnEQCH_*", 12},
    {"UIEQItem", "lbId", 10}, {"UIEQItem", "leF", 10}, {"UIEQItem", "leQ", 10}, {"UIEQItem", "leG", 10},
    {"UIEQItem", "cbType", 12},
    {"UIOutChItem", "leOutVol", 10}, {"UIOutChItem", "btnLinkGroup", 10},
    {"UIOutChItem", "leDelayVal", 12}, {"UIOutChItem", "lbDelayTitle", 12}, {"UIOutChItem", "btnDelayType", 12},
    {"UIOutChItem", "lbVolTitle", 12}, {"UIOutChItem", "btnPhase", 12}, {"UIOutChItem", "lbMuteTitle", 12},
    {"UIOutChItem", "lbPhaseTitle", 12}, {"UIOutChItem", "btnLink", 12}, {"UIOutChItem", "btnCH", 15},
    {"UIOutHLFilter", "cbTypeH", 12}, {"UIOutHLFilter", "cbTypeL", 12}, {"UIOutHLFilter", "cbDBH", 12},
    {"UIOutHLFilter", "cbDBL", 12}, {"UIOutHLFilter", "btnInput", 12}, {"UIOutHLFilter", "btnMixer", 12},
};

// The entry that gives the widget its size, null where none does.
const GivenSize *givenSize(const QWidget *widget)
{
    for (const GivenSize &g : kGivenSizes) {
        const QString name(g.widget);
        if (name.endsWith('*') ? !widget->objectName().startsWith(name.chopped(1)) : widget->objectName() != name)
            continue;
        for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
            if (QLatin1String(w->metaObject()->className()) == QLatin1String(g.owner))
                return &g;
        }
    }
    return nullptr;
}

// Where a line edit draws its text; it scrolls a text wider than that.
QRect lineEditRoom(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    // QLineEdit keeps two pixels across and one down between its contents and its text.
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
        .marginsRemoved(edit->textMargins())
        .adjusted(2, 1, -2, -1);
}

// The room of the narrowest line edit of each name: a row of fields (the
// band editors' frequencies) shows its numbers at one size.
using FieldRooms = QHash<QString, QRect>;

FieldRooms narrowestFields(const QWidget *window)
{
    FieldRooms rooms;
    for (const QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        const QRect room = lineEditRoom(edit);
        const auto known = rooms.find(edit->objectName());
        if (known == rooms.end() || room.width() < known->width())
            rooms[edit->objectName()] = room;
    }
    return rooms;
}

// A text may be drawn smaller than its given size only where it would be cut at that size.
bool wholeAt(const QFont &font, const std::vector<ShownText> &texts, const FieldRooms &fields)
{
    for (ShownText t : texts) {
        if (auto *edit = qobject_cast<QLineEdit *>(t.widget)) {
            t.room = fields.value(edit->objectName());
            t.flags = int(edit->alignment());
        }
        if (t.room.isNull())
            continue;
        const QRect ink = inkRect(t, font);
        const auto [left, right] = acrossRoom(t, font);
        if (ink.left() < left || ink.right() > right)
            return false;
    }
    return true;
}

// What is wrong with the font of one widget, and the texts it shows; empty when nothing is.
QString fontFault(const QWidget *widget, const std::vector<ShownText> &texts, const FieldRooms &fields)
{
    const QFontInfo shown(widget->font());
    const QFontInfo program(appFont(gMac.fontPixelSize));
    if (shown.family() != program.family())
        return QString("in %1 %2 px, not in the program's %3").arg(shown.family()).arg(shown.pixelSize()).arg(program.family());
    const GivenSize *entry = givenSize(widget);
    const int given = entry ? entry->pixels : 0;
    if (given == 0 || shown.pixelSize() == given)
        return QString();
    QFont atGiven = widget->font();
    atGiven.setPixelSize(given);
    if (shown.pixelSize() > given || wholeAt(atGiven, texts, fields))
        return QString("at %1 px, not at its %2 px").arg(shown.pixelSize()).arg(given);
    return QString();
}

// The screen's picture as the screenshot program takes it, its pop-ups over it.
QImage picture(const Shot &shot)
{
    std::unique_ptr<QWidget> widget = showShot(shot, kGerman);
    const QImage image = shotPicture(*widget).toImage();
    widget.reset();
    settleShot(20);
    return image;
}

// Set for the run of everyScreenRendersAsAlone, and for the copy it starts.
constexpr char kAloneVariable[] = "TESSALY_SCREENS_ALONE";
constexpr char kReversedIntoVariable[] = "TESSALY_SCREENS_REVERSED_INTO";
constexpr int kReversedSetMs = 600000;

// Counts the resizes of a widget while it lives.
class ResizeCount : public QObject {
public:
    explicit ResizeCount(QWidget *widget) : widget(widget) { widget->installEventFilter(this); }
    ~ResizeCount() override { widget->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ++count;
        return false;
    }

    QWidget *widget;
    int count = 0;
};

} // namespace

class TestScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyScreenReads_data();
    void everyScreenReads();
    void everyListReads_data() { addEveryScreen(); }
    void everyListReads();
    void everyPictureSharp_data() { addEveryScreenOnce(); }
    void everyPictureSharp();
    void everyIconFitsItsButton_data() { addEveryScreen(); }
    void everyIconFitsItsButton();
    void germanScreensSayNothingInEnglish_data() { addEveryScreenOnce(); }
    void germanScreensSayNothingInEnglish();
    void everyTextClearsItsPicture_data() { addEveryScreen(); }
    void everyTextClearsItsPicture();
    void mainWindowTextsInProgramFont_data();
    void mainWindowTextsInProgramFont();
    void fittedTextsKeepTheirRoom_data() { addEveryScreenOnce(); }
    void fittedTextsKeepTheirRoom();
    void everyScreenRendersAlike_data() { addEveryScreenOnce(); }
    void everyScreenRendersAlike();
    void everyScreenRendersAsAlone();
};

void TestScreens::initTestCase()
{
    setProgramLook();
    QVERIFY(!registeredShots().empty());
    for (const Promise &p : kPromises)
        QVERIFY2(shotNamed(p.shot), p.shot);
    for (const Exception &e : kExceptions)
        QVERIFY2(QLatin1String(e.shot) == QLatin1String("*") || shotNamed(e.shot), e.shot);
}

void TestScreens::everyScreenReads_data()
{
    QTest::addColumn<QString>("shot");
    QTest::addColumn<int>("language");
    for (const Shot &shot : registeredShots()) {
        QTest::addRow("%s-en", qPrintable(shot.name)) << shot.name << int(kEnglish);
        QTest::addRow("%s-de", qPrintable(shot.name)) << shot.name << int(kGerman);
    }
}

void TestScreens::everyScreenReads()
{
    QFETCH(QString, shot);
    QFETCH(int, language);
    const Shot *screen = shotNamed(shot);
    if (language == kGerman && !englishTexts.count(shot)) {
        std::unique_ptr<QWidget> english = showShot(*screen, kEnglish);
        englishTexts[shot] = textsOfWindows();
    }
    std::unique_ptr<QWidget> widget = showShot(*screen, uint16_t(language));
    QStringList faults;

    for (const Promise &p : kPromises) {
        if (shot != QLatin1String(p.shot))
            continue;
        bool found = false;
        for (QWidget *window : shownWindows()) {
            QList<QWidget *> parts = window->findChildren<QWidget *>(p.widget);
            for (QWidget *part : window->findChildren<QWidget *>())
                if (QLatin1String(part->metaObject()->className()) == QLatin1String(p.widget))
                    parts.append(part);
            if (QLatin1String(window->metaObject()->className()) == QLatin1String(p.widget))
                parts.append(window);
            for (QWidget *part : parts)
                found = found || part->isVisible();
        }
        if (!found)
            faults << QString("%1 does not show its %2").arg(shot, p.widget);
    }

    for (QWidget *window : shownWindows()) {
        const TextsByKey *english = nullptr;
        if (language == kGerman) {
            const auto &windows = englishTexts[shot];
            const auto found = windows.find(windowKey(window));
            if (found != windows.end())
                english = &found->second;
        }
        for (const ShownText &t : shownTexts(window, true)) {
            const QString where = QString("%1 %2 \"%3\"").arg(t.what, t.key, plainText(t));
            const QString text = plainText(t);
            if (!excepted(shot, t.widget, Check::Language)) {
                if (text.contains(QStringLiteral("语言出错！")) || text.contains(QStringLiteral("找不到！")))
                    faults << where + ": the lookup found no row";
                else if (hasHan(text))
                    faults << where + ": left in Chinese";
                if (english && text.trimmed().isEmpty() && !english->value(t.key).trimmed().isEmpty())
                    faults << where + ": empty, English shows \"" + english->value(t.key) + "\"";
            }
            // How it is drawn is looked at where the reader sees it.
            if (!shown(t.widget, window))
                continue;
            if (!t.room.isNull() && !text.trimmed().isEmpty() && !excepted(shot, t.widget, Check::Fits)) {
                // Across, the text must fit its contents rectangle; down, what of the widget is seen.
                const QRect ink = inkRect(t, t.widget->font());
                const QRect seenPart = clipOf(t.widget, window);
                const auto [left, right] = acrossRoom(t, t.widget->font());
                const QRect across(QPoint(left, seenPart.top()), QPoint(right, seenPart.bottom()));
                if (!(across & seenPart).contains(ink))
                    faults << where + QString(": cut, its ink (%1,%2) %3x%4 in room (%5,%6) %7x%8, seen (%9,%10) %11x%12")
                                          .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                          .arg(t.room.x()).arg(t.room.y()).arg(t.room.width()).arg(t.room.height())
                                          .arg(seenPart.x()).arg(seenPart.y()).arg(seenPart.width()).arg(seenPart.height());
            }
            const auto *combo = qobject_cast<QComboBox *>(t.widget);
            const bool drawnNow = !combo || t.key.endsWith("#" + QString::number(combo->currentIndex()));
            if (drawnNow && !text.trimmed().isEmpty() && !excepted(shot, t.widget, Check::Contrast)) {
                const QRect rect = clipOf(t.widget, window);
                const EditMarksHidden marksHidden(t.widget);
                const QImage drawn = seen(t.widget, rect);
                setShownText(t.widget, t.key, QString());
                const QImage behind = seen(t.widget, rect);
                setShownText(t.widget, t.key, t.text);
                const Contrast strongest = strongestContrast(drawn, behind);
                if (strongest.ratio < kMinContrast)
                    faults << where + ": drawn in the colour of its ground, " + strongest.text();
            }
        }
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            if (!shown(w, window))
                continue;
            auto *choice = qobject_cast<QAbstractButton *>(w);
            if (choice && (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
                && !excepted(shot, w, Check::Contrast)) {
                const QRect indicator = indicatorOf(choice) & clipOf(w, window);
                const QImage drawn = seen(w, indicator);
                w->hide();
                const QImage behind = seen(w, indicator);
                w->show();
                const Contrast strongest = strongestContrast(drawn, behind);
                if (strongest.ratio < kMinContrast)
                    faults << QString("%1 %2: its %3 indicator is lost on its ground, %4")
                                  .arg(w->metaObject()->className(), pathOf(w, window),
                                       choice->isChecked() ? "checked" : "unchecked", strongest.text());
            }
            auto *slider = qobject_cast<QSlider *>(w);
            if (slider && !excepted(shot, w, Check::Handle)) {
                const int kept = slider->value();
                const QSignalBlocker block(slider);
                const QRect inside = slider->rect() & clipOf(slider, window);
                for (int value : {slider->minimum(), (slider->minimum() + slider->maximum()) / 2, slider->maximum()}) {
                    slider->setValue(value);
                    const QStyleOptionSlider option = sliderOption(slider);
                    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                                         QStyle::SC_SliderHandle, slider);
                    const bool horizontal = slider->orientation() == Qt::Horizontal;
                    const bool within = horizontal
                        ? handle.left() >= inside.left() && handle.right() <= inside.right()
                        : handle.top() >= inside.top() && handle.bottom() <= inside.bottom();
                    if (!within)
                        faults << QString("slider %1 at %2: handle at (%3,%4) %5x%6 outside (%7,%8) %9x%10")
                                      .arg(pathOf(slider, window)).arg(value).arg(handle.x()).arg(handle.y())
                                      .arg(handle.width()).arg(handle.height()).arg(inside.x()).arg(inside.y())
                                      .arg(inside.width()).arg(inside.height());
                }
                slider->setValue(kept);
            }
        }
    }
    if (language == kEnglish)
        englishTexts[shot] = textsOfWindows();
    widget.reset();
    settleShot(20);
    for (const QString &fault : faults)
        qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 faults on %2").arg(faults.size()).arg(shot)));
}

// Every list a combo opens shows each of its entries whole and readable, in
// the look of its own list, and marks its current entry in the one look of
// every list.
void TestScreens::everyListReads()
{
    QFETCH(QString, shot);
    QFETCH(int, language);
    const QStringList faults = faultsOnScreen(shot, language, [](QWidget *window, QStringList &faults) {
        for (QComboBox *combo : window->findChildren<QComboBox *>()) {
            if (!combo->isEnabled() || combo->count() == 0 || !shown(combo, window))
                continue;
            withListOpen(combo, [&](QAbstractItemView *view) {
                if (!view->isVisible()) {
                    faults << QString("combo %1: its list does not open").arg(pathOf(combo, window));
                    return;
                }
                listFaults(combo, view, "combo " + pathOf(combo, window), faults);
            });
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 list entries unread on %2").arg(faults.size()).arg(shot)));
}

// On a screen of twice the pixels every picture has a pixel of its own for
// each pixel it covers: one drawn from a picture of half the pixels is
// stepped at its edges. Pictures do not change with the language.
void TestScreens::everyPictureSharp()
{
    QFETCH(QString, shot);
    if (qApp->devicePixelRatio() < kSharpRatio)
        QSKIP("looks at a scale factor of 2 (QT_SCALE_FACTOR=2)");
    const QStringList faults = faultsOnScreen(shot, kEnglish, [&](QWidget *window, QStringList &faults) {
        PaintRecorder recorder(window->size(), kSharpRatio);
        window->render(&recorder);
        for (const PaintRecorder::Picture &picture : recorder.pictures) {
            if (picture.enlargedX <= kSharpTolerance && picture.enlargedY <= kSharpTolerance)
                continue;
            if (picture.image.convertToFormat(QImage::Format_ARGB32_Premultiplied) == styleFramePicture())
                continue;
            const QPoint centre = (picture.rect.center() / kSharpRatio).toPoint();
            QWidget *under = window->childAt(centre);
            if (under && excepted(shot, under, Check::Sharp))
                continue;
            faults << QString("%1: a %2x%3 picture drawn %4 x %5 times as large at (%6,%7) %8x%9")
                          .arg(under ? pathOf(under, window) : window->objectName())
                          .arg(picture.size.width()).arg(picture.size.height())
                          .arg(picture.enlargedX, 0, 'f', 2).arg(picture.enlargedY, 0, 'f', 2)
                          .arg(picture.rect.x()).arg(picture.rect.y())
                          .arg(picture.rect.width()).arg(picture.rect.height());
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 pictures enlarged on %2").arg(faults.size()).arg(shot)));
}

// A round step icon larger than its button loses its edge: what is cut off is
// not drawn anywhere.
void TestScreens::everyIconFitsItsButton()
{
    QFETCH(QString, shot);
    QFETCH(int, language);
    const QStringList faults = faultsOnScreen(shot, language, [](QWidget *window, QStringList &faults) {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->icon().isNull() || !shown(button, window))
                continue;
            const QSize icon = drawnIconSize(button);
            if (icon.width() > button->width() || icon.height() > button->height())
                faults << QString("button %1: its %2x%3 icon in %4x%5")
                              .arg(pathOf(button, window)).arg(icon.width()).arg(icon.height())
                              .arg(button->width()).arg(button->height());
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 icons cut on %2").arg(faults.size()).arg(shot)));
}

// A German screen that shows a text of the table in its English form, where
// German has a word of its own, speaks two languages (a unit named "inch" on
// one screen and "Zoll" on the next).
void TestScreens::germanScreensSayNothingInEnglish()
{
    QFETCH(QString, shot);
    static const QHash<QString, QString> english = englishOnlyTexts();
    const QStringList faults = faultsOnScreen(shot, kGerman, [](QWidget *window, QStringList &faults) {
        for (const ShownText &t : shownTexts(window, true)) {
            const QString text = plainText(t).trimmed();
            if (english.contains(text))
                faults << QString("%1 %2 \"%3\": English, German says \"%4\"").arg(t.what, t.key, text, english.value(text));
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 English texts on %2").arg(faults.size()).arg(shot)));
}

// A widget whose style sheet draws a picture behind its text (a background or
// border image: a frame with a status lamp, say) leaves one colour where the
// text's ink falls: a text written over the picture is hard to read and hides
// what the picture says.
void TestScreens::everyTextClearsItsPicture()
{
    QFETCH(QString, shot);
    QFETCH(int, language);
    const QStringList faults = faultsOnScreen(shot, language, [](QWidget *window, QStringList &faults) {
        for (const ShownText &t : shownTexts(window)) {
            const auto *combo = qobject_cast<QComboBox *>(t.widget);
            const QString sheet = t.widget->styleSheet();
            if (t.room.isNull() || plainText(t).trimmed().isEmpty()
                || !(sheet.contains("background-image") || sheet.contains("border-image"))
                || (combo && !t.key.endsWith("#" + QString::number(combo->currentIndex()))))
                continue;
            const QRect ink = inkRect(t, t.widget->font()) & clipOf(t.widget, window);
            if (ink.isEmpty())
                continue;
            setShownText(t.widget, t.key, QString());
            const QImage behind = seen(t.widget, ink);
            setShownText(t.widget, t.key, t.text);
            QSet<QRgb> colours;
            for (int y = 0; y < behind.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(behind.constScanLine(y));
                colours.unite(QSet<QRgb>(line, line + behind.width()));
            }
            if (colours.size() > 1)
                faults << QString("%1 %2 \"%3\": drawn over %4 colours in (%5,%6) %7x%8")
                              .arg(t.what, t.key, plainText(t)).arg(colours.size())
                              .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height());
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 texts over pictures on %2").arg(faults.size()).arg(shot)));
}

void TestScreens::mainWindowTextsInProgramFont_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("en") << int(kEnglish);
    QTest::newRow("de") << int(kGerman);
}

// As the installer sees it: the program starts in the platform's font, and
// the start-up that builds the window must set the program's first.
void TestScreens::mainWindowTextsInProgramFont()
{
    QFETCH(int, language);
    QApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    std::set<const GivenSize *> used;
    QStringList faults = faultsOnScreen("MainWindow-connected", language, [&](QWidget *window, QStringList &faults) {
        if (!gMac.var.isSyncDone)
            faults << "the window never finished its connect-time read";
        std::map<QWidget *, std::vector<ShownText>> byWidget;
        for (const ShownText &t : shownTexts(window)) {
            if (!plainText(t).trimmed().isEmpty())
                byWidget[t.widget].push_back(t);
        }
        const FieldRooms fields = narrowestFields(window);
        for (const auto &[widget, texts] : byWidget) {
            used.insert(givenSize(widget));
            const QString fault = fontFault(widget, texts, fields);
            if (!fault.isEmpty())
                faults << QString("%1 %2 \"%3\": %4").arg(texts.front().what, pathOf(widget, window),
                                                        plainText(texts.front()), fault);
        }
    });
    for (const GivenSize &g : kGivenSizes) {
        if (!used.count(&g)) {
            faults << QString("no shown %1 in a %2").arg(g.widget, g.owner);
            qWarning().noquote() << faults.back();
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 faults in the texts' fonts").arg(faults.size())));
}

// A text fitted to its room must not change that room: where the layout
// sizes the widget by its text, each shrink of the font shrinks the room and
// calls for another fit, and the text ends at whatever size it had when the
// picture was taken. Where it is drawn does not depend on the language, so
// German, where most texts are fitted, stands for both.
void TestScreens::fittedTextsKeepTheirRoom()
{
    QFETCH(QString, shot);
    const QStringList faults = faultsOnScreen(shot, kGerman, [](QWidget *window, QStringList &faults) {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisible() || !w->findChild<TextFit *>(QString(), Qt::FindDirectChildrenOnly))
                continue;
            ResizeCount resizes(w);
            QFont larger = w->font();
            larger.setPixelSize(QFontInfo(larger).pixelSize() + 3);
            w->setFont(larger);
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (resizes.count > 0)
                faults << QString("%1 %2 \"%3\": its room follows its font")
                              .arg(w->metaObject()->className(), pathOf(w, window), w->property("text").toString());
        }
    });
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 fitted texts on %2 size their own room").arg(faults.size()).arg(shot)));
}

// The same screen built twice is the same picture, as the screenshot program
// takes it. German, where most texts are fitted, stands for both languages.
void TestScreens::everyScreenRendersAlike()
{
    QFETCH(QString, shot);
    const auto picture = [&] {
        std::unique_ptr<QWidget> widget = showShot(*shotNamed(shot), kGerman);
        const QImage image = widget->grab().toImage();
        widget.reset();
        settleShot(20);
        return image;
    };
    const QImage first = picture();
    const QImage second = picture();
    QCOMPARE(second.size(), first.size());
    int differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x)
            differing += first.pixel(x, y) != second.pixel(x, y);
    }
    QVERIFY2(differing == 0, qPrintable(QString("%1 pixels differ between two pictures of %2").arg(differing).arg(shot)));
}

// Each screen is the same picture whatever screens were shown before it, as
// in the screenshot program's whole set: a copy of this program, started
// fresh, takes every screen in the opposite order, so what one screen leaves
// behind meets other screens there than here. German stands for both
// languages. Run on its own (tst_screens_alone): it takes every picture twice.
void TestScreens::everyScreenRendersAsAlone()
{
    if (!qEnvironmentVariableIsSet(kAloneVariable))
        QSKIP("run by tst_screens_alone");
    QTemporaryDir folder;
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(kAloneVariable);
    env.insert(kReversedIntoVariable, folder.path());
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(copy.waitForFinished(kReversedSetMs));
    QCOMPARE(copy.exitCode(), 0);
    QStringList differing;
    for (const Shot &shot : registeredShots()) {
        const QImage here = picture(shot);
        const QImage there(folder.filePath(shot.name + ".png"));
        if (there.isNull() || here.convertToFormat(QImage::Format_RGB32) != there.convertToFormat(QImage::Format_RGB32))
            differing << shot.name;
    }
    QVERIFY2(differing.isEmpty(), qPrintable("differ from the pictures taken in the opposite order: " + differing.join(", ")));
}

// Takes every screen, in German and in the opposite order of the registry, into
// `folder`, in the program's look as the tests and the screenshot program do.
int takeReversedSet(const QString &folder)
{
    setProgramLook();
    const std::vector<Shot> &shots = registeredShots();
    for (auto shot = shots.rbegin(); shot != shots.rend(); ++shot) {
        if (!picture(*shot).save(QDir(folder).filePath(shot->name + ".png")))
            return 1;
    }
    return 0;
}

// The application as the program makes it, so a scale factor of 2 shows what the installer sees there.
int main(int argc, char *argv[])
{
    useHighDpi();
    TestShard shard(TestScreens::staticMetaObject, argc, argv);
    argc = shard.argc();
    argv = shard.argv();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet(kReversedIntoVariable)) {
        QLoggingCategory::setFilterRules("*.debug=false");
        return takeReversedSet(qEnvironmentVariable(kReversedIntoVariable));
    }
    QTEST_DISABLE_KEYPAD_NAVIGATION
    TestScreens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screens.moc"
