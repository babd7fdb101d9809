#pragma once

#include <QObject>

class QDialog;

// Every dialog of the program keeps inside the available area of its screen,
// as the main window does: it opens there, no larger than the area, and is
// never moved out of it. A dialog larger than the area is cut to it, and what
// lies below its title bar scrolls, its title bar's close button in view.
class DialogsOnScreen : public QObject {
public:
    // For every dialog the application shows from now on; once is enough.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
