/*
 * Builds the style sheet and the label of a link group from its row in kLinkGroups. The index is
 * not checked, so callers must pass 0 to 5.
 */
#include "OutputLook.h"

#include "model/MacState.h"

QString linkGroupStyleSheet(int g)
{
    const LinkGroupLook &look = kLinkGroups[g];
    return QString("background-color:%1;color:%2;border-radius:0px;border-color:#888888;"
                   "border-width:1px;border-style: solid;")
        .arg(look.background, look.text);
}

QString linkGroupLabel(int g)
{
    const LinkGroupLook &look = kLinkGroups[g];
    switch (gMac.var.language) {
    case 1: return QString::fromLatin1(look.en);
    case 2: return QString::fromLatin1(look.de);
    default: return QString::fromUtf16(look.zh);
    }
}
