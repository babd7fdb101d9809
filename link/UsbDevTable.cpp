/*
 * Zero-initialised storage for the device table, its count and selected index.
 */
#include "UsbDevTable.h"

UsbDevInfo usbDevTable[kUsbDevTableSize] = {};
int32_t usbDevCount = 0;
int32_t usbDevIndex = 0;
