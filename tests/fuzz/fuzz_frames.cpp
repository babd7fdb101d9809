// Arbitrary bytes from the USB line through the frame parser and the reply
// dispatch, with a whole-device read running so that preset replies also reach
// the scene buffers and the read's bookkeeping.

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "../LinkTestUtil.h"
#include "link/Frame.h"
#include "link/WholeDeviceRead.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    static QTemporaryDir dir;
    gMac.completeFilePath = QDir(dir.path()).filePath("whole.qfxa");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    resetLink();
    {
        MutexLock lock(gMac.modelMutex);
        startWholeDeviceRead();
    }
    for (size_t i = 0; i < size; ++i)
        parseRxByte(data[i]);
    return 0;
}
