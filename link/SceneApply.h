#pragma once

// Bring the scene that a reader has just loaded into the working copy and send
// it to the amplifier. Callers hold gMac.modelMutex.

// The preset of a single-preset file becomes the live settings (UserID 0).
void applySingleScene();
// Group 0 of a whole-device file becomes the live settings, group g preset g.
void applyCompleteScene();
