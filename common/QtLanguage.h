#pragma once

// Qt's own words (the file chooser's "Look in", "Open", "Cancel", an entry's
// context menu) in the program's language: Qt's German translation while the
// program speaks German, Qt's English otherwise. Call it where the language
// changes and before a Qt dialog opens; it does nothing when they already agree.
void speakQtInProgramLanguage();
