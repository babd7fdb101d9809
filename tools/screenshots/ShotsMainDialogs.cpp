// The dialogs the main window and its top panel open.
#include "ShotRegistry.h"

#include "base/LangTable.h"
#include "dialogs/DialogAboutUs.h"
#include "dialogs/DialogDeciphering.h"
#include "dialogs/DialogEffCall.h"
#include "dialogs/DialogEffSave.h"
#include "dialogs/DialogEncryption.h"
#include "dialogs/DialogInputStr.h"
#include "dialogs/DialogNoiseT.h"
#include "dialogs/DialogShutDownDelay.h"
#include "dialogs/DialogUpgrade.h"
#include "dialogs/PresetName.h"
#include "model/MacState.h"

namespace {

// Builds the dialogs with sample data and hands each over as a plain QWidget. Where a dialog shows
// model values, its build function writes them first, then creates the dialog and calls its
// refresh method; the others get their texts directly through setters. The helper here moves
// ownership from the dialog's own pointer type to the one a Shot returns.
template <typename D>
std::unique_ptr<QWidget> widget(std::unique_ptr<D> d)
{
    return std::unique_ptr<QWidget>(std::move(d));
}

// Fills every preset slot with a name or an empty string, mixing Latin and Chinese names and
// leaving gaps, so the lists show named and unnamed slots together.
void namePresets()
{
    MutexLock lock(gMac.modelMutex);
    const QString names[] = {"", "Bass", QString::fromUtf8("低音炮"), "Club night 14", "", QString::fromUtf8("爵士乐ABCD")};
    for (int g = 0; g < kGroupSlots; ++g) {
        // The array has six names, so the test on g keeps the index inside it: slot 3 gets "Club
        // night 14", slot 6 and those after it get an empty string.
        gMac.data.groupName[g] = g < 6 ? names[g] : QString();
        // The name is held both as text and as encoded bytes; encoding it right after the text is
        // set keeps the two in step for each slot.
        encodePresetName(gMac.data.groupName[g], gMac.data.groupNameBytes[g]);
    }
    // Slot 3 is one of the named ones, "Club night 14".
    gMac.var.curGroup = 3;
}

const ShotRegistration mainDialogShots({
    {"DialogEffCall",
     [] {
         namePresets();
         auto d = std::make_unique<DialogEffCall>(nullptr);
         d->updateUI();
         return widget(std::move(d));
     }},
    {"DialogEffSave",
     [] {
         namePresets();
         auto d = std::make_unique<DialogEffSave>(nullptr);
         d->updateUI();
         return widget(std::move(d));
     }},
    {"DialogInputStr",
     [] {
         auto d = std::make_unique<DialogInputStr>(nullptr);
         d->setGroup(10);
         d->setText(QString::fromUtf8("低音炮Bass"));
         return widget(std::move(d));
     }},
    // A character the amplifier's name encoding lacks was refused.
    {"DialogInputStr-refused",
     [] {
         auto d = std::make_unique<DialogInputStr>(nullptr);
         d->setGroup(3);
         d->setText("Br");
         // This text differs from the one before only by the "ä", the character that is refused.
         d->setText(QString::fromUtf8("Bär"));
         return widget(std::move(d));
     }},
    {"DialogEncryption",
     [] {
         auto d = std::make_unique<DialogEncryption>(nullptr);
         d->setMode(0, langText("输入加密密码"), langText("请输入6位数字密码！"));
         return widget(std::move(d));
     }},
    {"DialogDeciphering",
     [] {
         auto d = std::make_unique<DialogDeciphering>(nullptr);
         d->setMode(0, langText("输入解密密码"), langText("请输入6位数字密码解密！"));
         return widget(std::move(d));
     }},
    {"DialogUpgrade",
     [] {
         auto d = std::make_unique<DialogUpgrade>(nullptr, nullptr);
         d->appendInfo(false, langText("文件路径：") + "C:/Tessaly/firmware/TSL-A10-1.0.bin");
         // Only the labels come from the language table; the path and the size are fixed sample
         // text, and no file is read for them.
         d->appendInfo(false, langText("文件大小：") + "24576" + langText("字节"));
         d->appendInfo(false, langText("开始更新程序......"));
         d->appendInfo(false, langText("程序更新中......"));
         {
             MutexLock lock(gMac.modelMutex);
             // A total of 200 with 50 frames still queued is the state after 150 frames have gone,
             // three quarters of the way.
             gMac.var.upgradeTotal = 200;
             // Starting from a new list makes the count exactly 50, whatever the queue held
             // before. The frames are empty because only their number matters here.
             gMac.sendQueue = QList<QByteArray>();
             for (int i = 0; i < 50; ++i)
                 gMac.sendQueue.append(QByteArray());
         }
         // Must run while the 50 frames are still queued and the total is set, and is called with
         // the lock released.
         d->updateProgress();
         {
             MutexLock lock(gMac.modelMutex);
             // The queue and the total go back to empty once the dialog has taken its progress, so
             // the placeholder frames do not stay behind for whatever uses the queue next.
             gMac.sendQueue.clear();
             gMac.var.upgradeTotal = 0;
         }
         return widget(std::move(d));
     }},
    {"DialogAboutUs",
     [] {
         gMac.mcuVersionText = "TSL-A10V1.0";
         auto d = std::make_unique<DialogAboutUs>(nullptr);
         d->updateUI();
         return widget(std::move(d));
     }},
    {"DialogShutDownDelay",
     [] {
         {
             MutexLock lock(gMac.modelMutex);
             // Written before the dialog exists, so both its constructor and showModel find 30 in
             // the model.
             gMac.data.masterData.shutdownDelay = 30;
         }
         auto d = std::make_unique<DialogShutDownDelay>(nullptr);
         d->showModel();
         return widget(std::move(d));
     }},
    {"DialogNoiseT",
     [] {
         {
             MutexLock lock(gMac.modelMutex);
             gMac.data.masterData.noiseGate = 85;
         }
         auto d = std::make_unique<DialogNoiseT>(nullptr);
         d->updateUI();
         return widget(std::move(d));
     }},
});

} // namespace
