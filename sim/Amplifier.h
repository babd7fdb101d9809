#pragma once

#include "Frame.h"
#include "UnitState.h"

// The amplifier's side of the protocol: one good frame in, one reply out.

namespace sim {

// What the unit does once the reply is on its way.
enum class AfterReply { Nothing, Reboot, StartBootLoader };
// Which processing time the request costs.
enum class Work { Command, Erase };

struct Answer {
    Frame reply;
    Work work = Work::Command;
    AfterReply after = AfterReply::Nothing;
};

Answer answerFrame(UnitState &unit, const Frame &request);
// The unit will not carry the request out: an error answer, nothing changed.
Answer refuseFrame(const Frame &request);

// The 8 stored bytes of a system block command, or nullptr for any other command.
Block *systemBlock(UnitState &unit, uint8_t command);
const Block *systemBlock(const UnitState &unit, uint8_t command);

bool isLocked(const UnitState &unit);
std::array<uint8_t, kPasswordLen> lockPassword(const UnitState &unit);

} // namespace sim
