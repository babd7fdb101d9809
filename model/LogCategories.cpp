#include "LogCategories.h"

Q_LOGGING_CATEGORY(lcModel, "tessaly.model")
Q_LOGGING_CATEGORY(lcLink, "tessaly.link")
Q_LOGGING_CATEGORY(lcScene, "tessaly.scene")
Q_LOGGING_CATEGORY(lcWindow, "tessaly.window")
Q_LOGGING_CATEGORY(lcDialogs, "tessaly.dialogs")
Q_LOGGING_CATEGORY(lcEq, "tessaly.eq")
Q_LOGGING_CATEGORY(lcOutputs, "tessaly.outputs")
Q_LOGGING_CATEGORY(lcInputs, "tessaly.inputs")
Q_LOGGING_CATEGORY(lcPages, "tessaly.pages")
