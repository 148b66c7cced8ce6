// OAM row copies. Sprite memory is one dynamic RAM of 32 rows; each row holds 8 bytes of OAM
// (OAMADDR bits 3-7 pick the row) and 1 byte of secondary OAM (its 5-bit address picks the row).
// The chip reads and rewrites a whole row on every access. While rendering, odd dots 1-255 of a
// visible or pre-render line address the row OAMADDR points into and every other dot the row of
// secondary OAM's address; with rendering off it is always OAMADDR's row. When the row selected
// changes in the middle of an access, the row that was selected is written over the new one.
#include <cstring>

#include "console_ppu/picture_unit.h"
#include "console_ppu/picture_unit_bits.h"

using namespace picture_bits;

void PictureUnit::CopyOamRow(int from, int to) {
    if (from == to) return;
    std::memcpy(Oam + to * kOamRowBytes, Oam + from * kOamRowBytes, kOamRowBytes);
    State.SecondaryOam[to] = State.SecondaryOam[from];
}

// The secondary OAM row a dot of a rendering line addresses: the byte being cleared (dots 1-64),
// the free slot evaluation writes (65-256), the byte of the slot being fetched (257-320), and
// byte 0 while the next line's tiles are prefetched and at dot 0. The pre-render line evaluates
// nothing, so its dots 1-256 stay on row 0.
int PictureUnit::SecondaryRowAt(int dot) const {
    const bool visible = State.Line < kVisibleLines;
    if (dot >= 1 && dot <= 64) return visible ? ((dot + 1) >> 1) - 1 : 0;
    if (dot >= 65 && dot <= 256) return visible ? State.EvalIndex & (kOamRows - 1) : 0;
    if (dot >= 257 && dot <= 320) {
        const int phase = (dot - 257) & 7;
        return ((dot - 257) >> 3) * 4 + (phase < 3 ? phase : 3);
    }
    return 0;
}

// A $2001 write that turns rendering on or off (the write lands on dot State.Dot). Switching on a
// dot that addresses secondary OAM moves the access from OAMADDR's row to secondary OAM's, so the
// OAMADDR row is copied over it; switching off moves it back, copying secondary OAM's row over
// OAMADDR's. Once evaluation has walked past the end of OAM (from about dot 193 on a line without
// sprites, 241 with eight) a switch does no harm, as programs that turn rendering off late in the
// line find. Outside the rendering lines, and on the 2C07, nothing is copied.
void PictureUnit::SwitchRendering(uint8_t mask) {
    const bool wasOn = (State.Mask & kMaskRendering) != 0;
    const bool on = (mask & kMaskRendering) != 0;
    if (wasOn == on || !Timing.OamRowCopies) [[likely]]
        return;
    const int line = State.Line;
    const int dot = State.Dot;
    const bool visible = line < kVisibleLines;
    if (!visible && line != Timing.PreRenderLine) return;
    if (dot >= 1 && dot <= 256 && (dot & 1)) return;  // an OAMADDR dot: the row stays
    if (visible && dot >= 65 && dot <= 256 && State.EvalPhase == kEvalDone) return;
    const int primary = State.OamAddress >> kOamRowShift;
    const int secondary = SecondaryRowAt(dot);
    if (on) {
        CopyOamRow(primary, secondary);
    } else {
        CopyOamRow(secondary, primary);
    }
}
