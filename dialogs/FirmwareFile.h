#pragma once

#include <QByteArray>
#include <QString>

// A firmware file: the eight header bytes 57 4D 43 55 08 00 50 00 ("WMCU...")
// followed by the image. The upgrade dialog and the system page share the
// check and the size cap.

constexpr int kFirmwareHeaderLen = 8;
// Far above any image the boot loader takes; stops a wrong file from being read whole.
constexpr qint64 kFirmwareFileCap = 16 * 1024 * 1024;

enum class FirmwareFileResult {
    Loaded,      // the image is in `image`
    CannotOpen,
    TooLarge,
    BadHeader,   // shorter than the header, or a header byte differs
    NoImage,     // the header and nothing after it
};

struct FirmwareFile {
    FirmwareFileResult result = FirmwareFileResult::CannotOpen;
    qint64 fileSize = 0;
    QByteArray image;  // empty unless Loaded
};

// Checks the header of the file's bytes and strips it.
FirmwareFileResult firmwareImageOf(const QByteArray &fileBytes, QByteArray &image);
FirmwareFile readFirmwareFile(const QString &path);
