#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "model/MacState.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

// What the lock and the unlock dialog share: a mode chosen before each run,
// hidden six-character entries that Return confirms like OK, Cancel ending
// the run with 0, and messages passed to the main window's box.
class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    // Called with the run's result in the hold of gMac.modelMutex that changed
    // the model, so the frames it queues are ahead of anything the change sync
    // could queue for the same change.
    using Committed = std::function<void(int result)>;

    // Asked as valid entries are confirmed, before the model changes; false
    // ends the run with nothing changed (the command can no longer run).
    using Confirm = std::function<bool()>;

    explicit PasswordDialog(QWidget *parent);
    void setCommitted(Committed committed);
    // Runs the dialog modally, asking `confirm` before a change; its result.
    int run(const Confirm &confirm);

signals:
    void sendSignals_ShowMsg(int type, QString title, QString msg);

protected:
    void setUpEntries(QGroupBox *gbCon, std::initializer_list<QLineEdit *> entries, QPushButton *cancel,
                      QPushButton *ok);
    // True once per language switch; the fixed texts then need setting again.
    bool languageChanged();
    // The model changed for `result`.
    void commit(int result) const REQUIRES(gMac.modelMutex);
    // False when the run's confirmation refused: the run has then ended.
    bool confirmed();

    int32_t mode = 0;

private slots:
    virtual void on_BtnOK_clicked() = 0;
    void on_BtnCannel_clicked();
    void lePW_returnPress();

private:
    int32_t lastLanguage = 255;
    Committed committed;
    Confirm confirm;
};
