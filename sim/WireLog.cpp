/*
 * Appends each report as one line of text, opening and closing the file every time, and silently
 * drops the report when no file is named or it cannot be opened.
 */
#include "WireLog.h"

#include <cstdio>
#include <cstdlib>

namespace sim {

void logReport(char direction, std::chrono::milliseconds sinceAttach, const Report &report)
{
    const char *path = std::getenv("TESSALY_SIM_WIRELOG");
    if (!path || !*path)
        return;
    std::FILE *f = std::fopen(path, "a");
    if (!f)
        return;
    std::fprintf(f, "%c %lld", direction, static_cast<long long>(sinceAttach.count()));
    for (uint8_t b : report)
        std::fprintf(f, " %02x", b);
    std::fputc('\n', f);
    std::fclose(f);
}

} // namespace sim
