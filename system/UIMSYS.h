#pragma once

#include <QByteArray>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "control/DeviceControl.h"
#include "dialogs/MsgCountdown.h"

class DialogACK;
class DialogInputStr;

namespace Ui {
class UIMSYS;
}

// The system page: versions, six presets to recall, store or delete, the four
// scene-file commands, the firmware upgrade, the language and the noise-gate
// threshold, with its own message box and progress bar. Its commands go to
// the controller it is given (a page made without one has its own); its owner
// calls updateLanguage when it shows the page.
class UIMSYS : public QWidget {
    Q_OBJECT

public:
    // The name of the system locale, "language_TERRITORY"; replaceable for tests.
    static std::function<QString()> systemLocaleName;
    // The file dialog: a path, or empty when the user cancelled; replaceable for tests.
    using FileChooser = std::function<QString(QWidget *parent, bool save, const QString &caption,
                                              const QString &filter)>;
    static FileChooser chooseFile;

    explicit UIMSYS(QWidget *parent, DeviceControl *control = nullptr);
    ~UIMSYS() override;

    void updateLanguage();
    bool isIdle() const;
    void showMsg(int type, const QString &title, const QString &text, MsgStay stay = MsgStay::Reading);
    // The bar that follows a batch.
    void setProgress(int percent);
    void updateLanguageButtons();
    void upgradeFinished();
    void appendProgramInfo(bool clear, const QString &text);
    void updatePresetNames();
    void updateModeButtons();
    void updateNoise();

signals:
    void sendUIMSYS_Signals_Fun_UpdateLanguage();
    void sendUIMSYS_Signals_Fun_MenuOPT(int ch);
    void sendUIMSYS_Signals_Fun_EFFFILEOPT(int ch);
    void sendUIMSYS_Signals_Fun_UpdateOPT(int ch);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void timeoutSlot();
    void on_btnLanAtuo_clicked();
    void on_btnLanCh_clicked();
    void on_btnLanEn_clicked();
    void on_btnEffCall_clicked();
    void on_btnEffSave_clicked();
    void on_btnEffDelete_clicked();
    void recInputStr(QString Str);
    void on_BtnLoad_clicked();
    void on_BtnMCU_clicked();
    void on_btnAdvFun_2_clicked();
    void on_btnAdvFun_3_clicked();
    void on_btnAdvFun_4_clicked();
    void leNoise_returnPress();
    void leNoise_textChanged(QString edit);

private:
    enum PresetMode { kRecall = 0, kStore = 1, kDelete = 2 };

    void listenTo(DeviceControl *control);
    void showOutcome(int type, const QString &text, MsgStay stay);
    DeviceControl::ChooseFile sceneChooser();
    void setLanguage(int language, int automatic);
    void relabel();
    void effOptWithId(int group);
    void askPresetName(int group);
    void markPreset(int group);
    void sceneFileOpt(int funId);
    void loadSingleScene();
    void loadCompleteScene();
    void saveSingleScene();
    void saveCompleteScene();
    void stepNoise(bool up);

    Ui::UIMSYS *ui;
    DialogACK *ackDialog;
    std::unique_ptr<MsgCountdown> messages;
    DeviceControl *control;
    bool ownsControl = false;
    DialogInputStr *inputDialog;
    QTimer *timer;
    QByteArray firmwareImage;
    bool isFirmwareLoaded = false;
    int curPreset = 0;
    int presetMode = kRecall;
    int lastLanguage = 255;
};
