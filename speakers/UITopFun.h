#pragma once

#include <QIcon>
#include <QWidget>

class AssistSourceDialog;
class DialogACK;
class DialogEffCall;
class DialogEffSave;
class DialogMixCh;
class DialogOutLink;
class DialogOutSpeakType;
class InputSourceDialog;

namespace Ui {
class UITopFun;
}

// The older column of master controls: master volume and mute, preset recall
// and store (relayed to the owner), left/right link, encryption (relayed) and
// the output lock. It owns the dialogs its buttons open and a few it keeps
// hidden for its owner.
class UITopFun : public QWidget {
    Q_OBJECT

public:
    explicit UITopFun(QWidget *parent);
    ~UITopFun() override;

    void updateUI();

signals:
    void sendSignalsUpdateChByUITopFun();
    void sendUITopFun_Signals_Encrypt();
    void callEff(int group);
    void saveEff(int group);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_hsMainVol_valueChanged(int value);
    void on_btnMainVol_clicked();
    void on_btnEffectCall_clicked();
    void on_btnEffectSave_clicked();
    void on_btnLink_clicked();
    void on_btnLock_clicked();
    void on_btnReset_clicked();
    void recDialogOutLinkRes();
    void recDialogOutSpeakType_Signals_Fun_SpeakTypeChange();
    void recCallEff(int group);
    void recSaveEff(int group);
    void updateMainSource();
    void updateMixSource();

private:
    void setLockState(bool on);
    void setLinkState(bool on);
    void showLock(bool locked);
    bool ask(const char *question);

    Ui::UITopFun *ui;
    QIcon iconSoundOn;
    QIcon iconMuted;
    QIcon iconHover;
    InputSourceDialog *inputSourceDialog;
    AssistSourceDialog *assistSourceDialog;
    DialogEffCall *effCallDialog;
    DialogEffSave *effSaveDialog;
    DialogMixCh *mixDialog;
    DialogACK *ackDialog;
    DialogOutSpeakType *speakTypeDialog;
    DialogOutLink *outLinkDialog;
};
