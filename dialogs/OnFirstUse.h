#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A dialog its owner builds the first time it is used: a dialog built with its
// owner is polished with every style change of the owner's widgets even while
// it stays hidden, which was most of the window's start-up time.
template <class Dialog>
class OnFirstUse {
public:
    // `setUp` runs once, on the new dialog (its connections, say).
    explicit OnFirstUse(QWidget *owner, std::function<void(Dialog *)> setUp = {})
        : owner(owner), setUp(std::move(setUp))
    {
    }

    Dialog *get()
    {
        if (!dialog) {
            dialog = new Dialog(owner);
            if (setUp)
                setUp(dialog);
        }
        return dialog;
    }
    Dialog *operator->() { return get(); }

private:
    QWidget *owner;
    std::function<void(Dialog *)> setUp;
    QPointer<Dialog> dialog;
};
