#pragma once

#include <QLoggingCategory>

// The program's debug lines, one category per area. All are on by default;
// QT_LOGGING_RULES silences an area, e.g. "tessaly.link.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcModel)
Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcScene)
Q_DECLARE_LOGGING_CATEGORY(lcCommon)
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)
Q_DECLARE_LOGGING_CATEGORY(lcEq)
Q_DECLARE_LOGGING_CATEGORY(lcOutputs)
Q_DECLARE_LOGGING_CATEGORY(lcInputs)
Q_DECLARE_LOGGING_CATEGORY(lcMixer)
Q_DECLARE_LOGGING_CATEGORY(lcSpeakers)
Q_DECLARE_LOGGING_CATEGORY(lcSystem)
Q_DECLARE_LOGGING_CATEGORY(lcWindow)
