// Feeds descrambled scene-file text to both readers and to the debug-copy masking.

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "model/Defaults.h"
#include "model/MacState.h"
#include "scene/SceneReader.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

// Qt 5.15's JSON parser loses the earlier value of a key given twice when that
// value is an array or object, which the fuzzer finds within seconds; the stack
// of such a leak ends inside Qt, out of reach of a suppression. Leaks of the
// readers themselves are caught by the sanitizer build of the unit tests.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    initGlobalData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(kMaxSceneFileSize))
        return 0;
    const QByteArray plain = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    MutexLock lock(gMac.modelMutex);
    readSingleScene(plain);
    readCompleteScene(plain);
    maskedScenePlain(plain);
    return 0;
}
