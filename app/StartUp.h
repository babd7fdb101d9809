#pragma once

#include <QString>

#include <memory>

class MainWindow;

// Steps of the program's start, apart from main so the tests can run them.

// The language, the automatic-language flag and the notes from the settings
// file into the model. The program always starts in English or German.
void readStartupSettings();

// Number of a stored setting: a decimal whole number not above `bound`, else 0.
uint16_t boundedSetting(const QString &text, unsigned bound);

// Holds the one-byte shared-memory segment that tells a second copy of the
// program that one runs. False when another live copy holds it. A segment
// left behind by a copy that crashed is freed first. The key is the product
// name, or TESSALY_INSTANCE_KEY where a test sets one.
bool claimSingleInstance();

// Before the application object, as the program starts: scaled with the
// screen, and pictures drawn from their @2x files where the screen has the pixels.
void useHighDpi();

// The look every widget built after it takes: the program's style (the
// platform's own on Windows), its font at the base pixel size, and push
// buttons that never take the default role (NoDefaultButtons).
void setProgramLook();

// The main window as the program shows it: built in the program's look, so
// every widget polishes with the program's font, and titled.
std::unique_ptr<MainWindow> buildMainWindow();
