#include "UIEQ.h"

UIEQ::UIEQ(QWidget *parent) : QWidget(parent) {}

void UIEQ::updateUI()
{
    ++updateCount;
}
