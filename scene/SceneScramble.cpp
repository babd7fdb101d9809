/*
 * XORs in place; data() first detaches bytes shared with other copies.
 */
#include "SceneScramble.h"

void scrambleSceneBytes(QByteArray &bytes)
{
    char *p = bytes.data();
    const int n = bytes.size();
    for (int i = 0; i < n; ++i)
        p[i] = char(uint8_t(p[i]) ^ uint8_t(i & 0xFF));
}
