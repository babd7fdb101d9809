#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// One screen of the screenshot program: a file name and how to build the
// widget with the model in the state to show. The model is reset to its
// defaults and the language set before each build.
struct Shot {
    QString name;
    std::function<std::unique_ptr<QWidget>()> build;
};

std::vector<Shot> &registeredShots();

// Each area's ShotsAREA.cpp adds its screens with one ShotRegistration at namespace scope.
struct ShotRegistration {
    ShotRegistration(std::initializer_list<Shot> shots)
    {
        registeredShots().insert(registeredShots().end(), shots);
    }
};
