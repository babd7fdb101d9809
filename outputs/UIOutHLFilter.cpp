#include "UIOutHLFilter.h"

UIOutHLFilter::UIOutHLFilter(QWidget *parent) : QWidget(parent) {}

void UIOutHLFilter::updateUI()
{
    ++updateCount;
}
