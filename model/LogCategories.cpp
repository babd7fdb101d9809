/*
 * Defines each logging category once for the whole program, since a second definition would clash
 * at link time; the string is the name that filter rules match.
 */
#include "LogCategories.h"

Q_LOGGING_CATEGORY(lcModel, "tessaly.model")
Q_LOGGING_CATEGORY(lcLink, "tessaly.link")
Q_LOGGING_CATEGORY(lcScene, "tessaly.scene")
Q_LOGGING_CATEGORY(lcCommon, "tessaly.common")
Q_LOGGING_CATEGORY(lcDialogs, "tessaly.dialogs")
Q_LOGGING_CATEGORY(lcEq, "tessaly.eq")
Q_LOGGING_CATEGORY(lcOutputs, "tessaly.outputs")
Q_LOGGING_CATEGORY(lcInputs, "tessaly.inputs")
Q_LOGGING_CATEGORY(lcMixer, "tessaly.mixer")
Q_LOGGING_CATEGORY(lcSpeakers, "tessaly.speakers")
Q_LOGGING_CATEGORY(lcSystem, "tessaly.system")
Q_LOGGING_CATEGORY(lcWindow, "tessaly.window")
