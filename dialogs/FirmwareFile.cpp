/*
 * Reads a firmware file from disk, checks its eight-byte header and hands back the bytes after it.
 * readFirmwareFile deals with opening and size, then leaves the content to firmwareImageOf. The
 * outcome travels in the result field, and the image is filled only on Loaded.
 */
#include "FirmwareFile.h"

#include <QFile>

namespace {
constexpr char kHeader[kFirmwareHeaderLen] = {'W', 'M', 'C', 'U', 0x08, 0x00, 'P', 0x00};
}

FirmwareFileResult firmwareImageOf(const QByteArray &fileBytes, QByteArray &image)
{
    image.clear();
    if (fileBytes.size() < kFirmwareHeaderLen || !fileBytes.startsWith(QByteArray(kHeader, kFirmwareHeaderLen)))
        return FirmwareFileResult::BadHeader;
    if (fileBytes.size() == kFirmwareHeaderLen)
        return FirmwareFileResult::NoImage;
    image = fileBytes.mid(kFirmwareHeaderLen);
    return FirmwareFileResult::Loaded;
}

FirmwareFile readFirmwareFile(const QString &path)
{
    FirmwareFile file;
    QFile in(path);
    // The result starts as CannotOpen, so a failed open needs no assignment.
    if (!in.open(QIODevice::ReadOnly))
        return file;
    file.fileSize = in.size();
    if (file.fileSize > kFirmwareFileCap) {
        file.result = FirmwareFileResult::TooLarge;
        return file;
    }
    // Read at most one byte past the cap, in case the file grows meanwhile.
    const QByteArray bytes = in.read(kFirmwareFileCap + 1);
    if (bytes.size() > kFirmwareFileCap) {
        file.result = FirmwareFileResult::TooLarge;
        return file;
    }
    file.fileSize = bytes.size();
    file.result = firmwareImageOf(bytes, file.image);
    return file;
}
