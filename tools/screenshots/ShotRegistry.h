#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// One screen of the screenshot program: a file name and how to build the
// widget with the model in the state to show. The model is reset to the
// program's start (resetModelToStart) and the language set before each build. Screens are built in the
// program's look (setProgramLook); the main window as the program builds it
// (buildMainWindow).
struct Shot {
    QString name;
    std::function<std::unique_ptr<QWidget>()> build;
    // What the user does once the screen shows, e.g. open a list; none where empty.
    std::function<void(QWidget &)> act = {};
};

std::vector<Shot> &registeredShots();

// Each area's ShotsAREA.cpp adds its screens with one ShotRegistration at namespace scope.
struct ShotRegistration {
    ShotRegistration(std::initializer_list<Shot> shots)
    {
        registeredShots().insert(registeredShots().end(), shots);
    }
};

// Builds the screen on the model's defaults in the language (1 English,
// 2 German), shows it and lets its timers and deferred layouts run, so it
// shows what a user would see.
std::unique_ptr<QWidget> showShot(const Shot &shot, uint16_t language);

// The screen's picture with the pop-ups and its own dialogs open over it (a
// combo's list and a message box are windows of their own).
QPixmap shotPicture(QWidget &widget);

// Every text of the language table in the current language, the preset list
// of a partial store or scene load at its longest: every key langText is
// called with has a row (tests/tst_langtable), so these are every text a
// message box can be given, and more.
QStringList everyTableText();
// The longest of them: the longest a message box is given.
QString longestTableText();

// Lets pending events and timers run for ms milliseconds.
void settleShot(int ms);
// The same until `done` holds, for at most ms. Both sleep while no event
// comes: a spinning wait takes the processor from the link and the simulated
// unit that a screen waits for.
void settleShotUntil(const std::function<bool()> &done, int ms);
