/*
 * Translates a source code into the rows, combo index and texts the input dialogs show, and stores
 * a new choice. The lookups work from their argument and constant tables alone; storing a source
 * and raising its flag each take modelMutex.
 */
#include "SourceRows.h"

#include "common/AppFont.h"
#include "base/LangTable.h"
#include "model/MacState.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <mutex>

namespace {

constexpr int kHighLevel = 1;
constexpr int kBluetooth = 2;
constexpr int kLowLevel = 3;

// The four tables cover inputs 0 to 15 without overlap: 0 to 5, 6 to 11, 12 and 13, 14 and 15.
constexpr SourceRows kHighLevelRows{6, 0, {"高电平1", "高电平2", "高电平3", "高电平4", "高电平5", "高电平6"}};
constexpr SourceRows kLowLevelRows{6, 6, {"低电平1", "低电平2", "低电平3", "低电平4", "低电平5", "低电平6"}};
constexpr SourceRows kBluetoothRows{2, 14, {"蓝牙左", "蓝牙右"}};
constexpr SourceRows kDigitalRows{2, 12, {"数字左", "数字右"}};

} // namespace

const std::array<const char *, kSourceComboItems> kSourceComboKeys = {"光纤", "高电平", "蓝牙", "低电平", "同轴"};

const SourceRows &sourceRowsOf(int inputSource)
{
    switch (inputSource) {
    case kHighLevel: return kHighLevelRows;
    case kLowLevel: return kLowLevelRows;
    case kBluetooth: return kBluetoothRows;
    default: return kDigitalRows;
    }
}

int inputOfRow(int inputSource, int row)
{
    const SourceRows &rows = sourceRowsOf(inputSource);
    // For Bluetooth, row 1 gives 14 + 1 = 15, and row 2 gives -1.
    return row >= 0 && row < rows.count ? rows.firstInput + row : -1;
}

int sourceComboIndex(int inputSource)
{
    if (inputSource >= 0 && inputSource <= 3)
        return inputSource;
    return inputSource == 4 || inputSource == 5 ? 4 : -1;
}

void setSourceComboTexts(QComboBox *combo)
{
    for (int i = 0; i < kSourceComboItems && i < combo->count(); ++i)
        combo->setItemText(i, langText(kSourceComboKeys[size_t(i)]));
    fitEntries(combo, kComboPixelSize);
}

void showSourceInCombo(QComboBox *combo, int inputSource)
{
    const int index = sourceComboIndex(inputSource);
    if (index < 0)
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

void storeSourceChoice(int index)
{
    if (index < 0 || index >= kSourceComboItems)
        return;
    // The range check above keeps the index within 0 to 4, so the cast loses nothing.
    MutexLock lock(gMac.modelMutex);
    gMac.data.inputSourceData.inputSource = uint8_t(index);
}

void raiseSourceChanged()
{
    MutexLock lock(gMac.modelMutex);
    gMac.var.isSourceChanged = true;
}
