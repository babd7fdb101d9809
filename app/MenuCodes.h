#pragma once

// The commands that the title bar and the top panel send to the main window.
enum MenuCode : int {
    kMenuEncrypt = 100,
    kMenuFactoryReset = 101,
    kMenuShutDownDelay = 102,
    kMenuFirmwareUpdate = 103,
    kMenuLanguage = 104,
    kMenuChinese = 105,
    kMenuEnglish = 106,
    kMenuGerman = 107,
    kMenuAbout = 108,
    kMenuDeviceLock = 109,
    kMenuNoiseGate = 110,
    kMenuChannelLink = 111,
    kMenuLoadSingle = 200,
    kMenuSaveSingle = 201,
    kMenuLoadComplete = 202,
    kMenuSaveComplete = 203,
};
