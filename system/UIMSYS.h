#pragma once

#include <QByteArray>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "dialogs/BatchReport.h"

class DialogACK;
class DialogInputStr;
class MsgCountdown;
class SceneCommands;

namespace Ui {
class UIMSYS;
}

// The system page: versions, six presets to recall, store or delete, the four
// scene-file commands, the firmware upgrade, the language and the noise-gate
// threshold, with its own message box and progress bar. Its owner calls
// updateLanguage when it shows the page, forwards the transfer progress and
// the unit's replies, and resets the page's busy state when the amplifier is lost.
class UIMSYS : public QWidget {
    Q_OBJECT

public:
    // The name of the system locale, "language_TERRITORY"; replaceable for tests.
    static std::function<QString()> systemLocaleName;
    // The file dialog: a path, or empty when the user cancelled; replaceable for tests.
    using FileChooser = std::function<QString(QWidget *parent, bool save, const QString &caption,
                                              const QString &filter)>;
    static FileChooser chooseFile;

    explicit UIMSYS(QWidget *parent);
    ~UIMSYS() override;

    void updateLanguage();
    bool isIdle() const;
    void showMsg(int type, const QString &title, const QString &text);
    void startProgress();
    void setProgress(int percent);
    // Ends a transfer that will report no more progress (the link was lost),
    // saying what a cut store or load left.
    void resetProgress();
    // An answered frame, as the link reports it.
    void noteReply(ushort frameType, ushort userId, ushort dataType, ushort channelId, ushort dataId);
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

    void markTransfer();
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
    std::unique_ptr<SceneCommands> scenes;
    BatchReport batch{[this](int type, const QString &title, const QString &text) { showMsg(type, title, text); }};
    DialogInputStr *inputDialog;
    QTimer *timer;
    QByteArray firmwareImage;
    bool isFirmwareLoaded = false;
    int curPreset = 0;
    int presetMode = kRecall;
    int lastLanguage = 255;
};
