#pragma once

#include <QObject>

// No push button of the program takes the default role: Qt makes every push
// button of a dialog an auto-default one, which Return or Enter in any entry
// of that dialog then presses (in the mix dialog, a cell's switch beside the
// level typed). Here every push button is made a plain one as it is polished,
// before it is first shown, so Return in an entry commits that entry and
// nothing else, in every dialog and page. A button a dialog button box makes
// the default on purpose (a file chooser's Open) keeps that role.
class NoDefaultButtons : public QObject {
public:
    // For every push button the application shows from now on; once is enough.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
