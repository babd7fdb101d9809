#pragma once

#include <QByteArray>

// Scene files are their JSON text with every byte XORed with the low 8 bits of
// its offset. The transform needs no key and is its own inverse.
void scrambleSceneBytes(QByteArray &bytes);
