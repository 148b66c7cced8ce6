// The A12 filter of the scanline counters that count rises of the pattern address line A12
// (the MMC3 family, the RAMBO-1): a rise counts only after A12 stayed low over falling edges
// of M2, one at the end of each processor cycle (every third picture dot). The chips want
// three. The picture unit here keeps the name-table address on the bus at dot 0 where the 2C02
// puts the next pattern address, so with the background at $1000 A12 is low for the nine dots
// 337-4, and three edges would clock the counter a second time on each line. Asking for a
// fourth rejects those nine dots; the other low stretches of rendering are 4 dots or at least
// 12. (A program holding A12 low through $2006 for exactly three cycles would clock the chips
// and not these boards.)
#pragma once

#include <cstdint>

#include "console/console_board.h"

inline constexpr uint64_t kA12FilterFalls = 4;
inline constexpr uint64_t kDotsPerM2Cycle = 3;

// Follows the A12 line moving at picture dot `dot` (`high`: it rose); true when it rose after
// staying low long enough to clock the counter.
inline bool A12RisePassesFilter(ConsoleBoardState& s, bool high, uint64_t dot) {
    if (!high) {
        s.A12High = false;
        s.A12LowSince = dot;
        return false;
    }
    if (s.A12High) return false;
    s.A12High = true;
    return dot / kDotsPerM2Cycle - s.A12LowSince / kDotsPerM2Cycle >= kA12FilterFalls;
}
