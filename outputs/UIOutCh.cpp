#include "UIOutCh.h"

UIOutCh::UIOutCh(QWidget *parent) : QWidget(parent) {}

void UIOutCh::updateUI()
{
    ++updateCount;
}

void UIOutCh::updateDelayTexts()
{
    ++delayTextCount;
}
