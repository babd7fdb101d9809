#pragma once

#include <cstdint>
#include <cwchar>

constexpr int kUsbDevTableSize = 10;
constexpr int kUsbTextLen = 256;
constexpr unsigned short kAmplifierVendorId = 0x0483;
constexpr unsigned short kAmplifierProductId = 0x5750;

// One amplifier found by the last search, copied from the HID enumeration.
struct UsbDevInfo {
    char path[kUsbTextLen];
    uint16_t vendorId;
    uint16_t productId;
    wchar_t serialNumber[kUsbTextLen];
    uint16_t releaseNumber;
    wchar_t manufacturer[kUsbTextLen];
    wchar_t product[kUsbTextLen];
    uint16_t usagePage;
    uint16_t usage;
    int32_t interfaceNumber;
};

// Filled by the receiving thread, read by the GUI; all three under gMac.modelMutex.
extern UsbDevInfo usbDevTable[kUsbDevTableSize];
extern int32_t usbDevCount;
extern int32_t usbDevIndex;
