#pragma once

#include <QWidget>

class QPainter;

// The mark of the current entry, the one look every list and chooser of the
// program has: a check at the entry's right end, gold edged in black, seen on
// the dark lists, the light ones and the gold entry under the pointer alike.
// Every entry keeps room for it, so the mark never covers a text. As a widget
// it lies over the right end of the entry it marks (a chooser's button) and
// follows that entry's size.
class CurrentMark : public QWidget {
    Q_OBJECT

public:
    // The width an entry keeps at its right end for the mark.
    static constexpr int kRoom = 20;

    // Where in `entry` the mark lies.
    static QRect placeIn(const QRect &entry);
    // Draws the mark into `entry`, over whatever the entry drew.
    static void paint(QPainter *painter, const QRect &entry);

    explicit CurrentMark(QWidget *parent);

    // Marks `entry`, one of the parent's widgets; null leaves none marked.
    void markOn(QWidget *entry);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *marked = nullptr;
};
