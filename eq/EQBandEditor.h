#pragma once

#include <QIcon>
#include <QWidget>

#include "BandEditing.h"
#include "model/MacData.h"
#include "model/MacState.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// What the output and the input band editor share: the three typed fields
// with their commit on Return or focus loss, the gain slider and its
// icons, the wheel/key steps and the report signal. The two differ in the
// record they edit, the rounding of a typed gain, who owns the keys, and
// their selection looks.
class EQBandEditor : public QWidget {
    Q_OBJECT

public:
    void setId(int id);
    // Called by a page's destructor: the band editors in `page` drop the texts
    // typed but not committed, so the focus moving on while the page is torn
    // down commits nothing into the half-destroyed page.
    static void dropPendingEdits(QWidget *page);

signals:
    // type 0: band eqCh wants to become current; 1, 2, 3: its frequency, Q or gain changed.
    void sendEQItem_singals_Update(int type, int eqCh);

protected slots:
    void on_sbG_valueChanged(int value);
    void leF_returnPress();
    void leQ_returnPress();
    void leG_returnPress();
    void leF_textChanged(QString edit);
    void leQ_textChanged(QString edit);
    void leG_textChanged(QString edit);

protected:
    static constexpr int kFieldFreq = 1;
    static constexpr int kFieldQ = 2;
    static constexpr int kFieldGain = 3;

    // The band and what its editing depends on, read in one hold of the lock.
    struct View {
        EqBand band;
        bool graphic;
        int gainMin, gainSpan, gainMax, gainRange;
        int curBand;
        int keyOwner;
        int field;
        int bandCount;
    };

    explicit EQBandEditor(QWidget *parent, const char *pressIcon, const char *normalIcon);
    // Sets up the form's fields once setupUi has built them.
    void bindFields(int sliderHandleTop, int sliderHandleBottom = 1);

    virtual View read() const = 0;
    virtual EqBand &band() REQUIRES(gMac.modelMutex) = 0;
    // The type whose Q table the band uses.
    virtual int qType() const = 0;
    virtual TypedEntry gainEntry() const = 0;
    // Called by every edit path that claims the keys for the band editors.
    virtual void takeKeys() {}
    virtual void showGainText() = 0;
    virtual void showGain() = 0;
    virtual void handleKey(QObject *watched, int key) = 0;
    virtual void handlePress(QObject *watched) = 0;
    // Whether Up should step the band's Q index up (to a lower Q).
    virtual bool qStepsUp(bool up) const = 0;
    // Up and Down step the field they are pressed in; false for other keys.
    bool stepByArrow(QObject *watched, int key, bool graphic);
    // Commits an edited field whose focus left it.
    virtual void handleFocusOut(QObject *watched);

    bool eventFilter(QObject *watched, QEvent *event) override;

    void showFreq();
    void showQText(int type);
    void showGainSlider();
    void showResetIcon();
    void showIcon(const QIcon &icon);
    void stepFreq(bool up);
    void stepQ(bool higherIndex);
    void stepGain(bool up);
    void announceIfNotCurrent();

    int id = 0;
    QLabel *lbId = nullptr;
    QLineEdit *leF = nullptr;
    QLineEdit *leQ = nullptr;
    QLineEdit *leG = nullptr;
    QSlider *sbG = nullptr;
    QPushButton *btnRG = nullptr;
    QIcon iconPress;
    QIcon iconNormal;
    bool fEdited = false;
    bool qEdited = false;
    bool gEdited = false;

private:
    const QIcon *shownIcon = nullptr;
};
