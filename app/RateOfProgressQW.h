#pragma once

#include <QWidget>

#include <cstdint>

namespace Ui {
class RateOfProgressQW;
}

// The progress of a batch of frames: a title, a bar and a percentage. The
// main window shows, fills and hides it.
class RateOfProgressQW : public QWidget {
    Q_OBJECT

public:
    explicit RateOfProgressQW(QWidget *parent);
    ~RateOfProgressQW() override;

    void setValue(int percent);
    void setText(const QString &text);
    void updateLanguage();

private:
    Ui::RateOfProgressQW *ui;
    int32_t lastLanguage = 255;
};
