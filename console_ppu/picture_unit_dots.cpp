// The picture unit's time: RunTo, and the dot-by-dot path that is the reference for the faster
// ones. Idle stretches are skipped in O(1); visible lines go to the whole-line and tile-group
// paths of picture_unit_lines.cpp where the call spans them.
#include <algorithm>
#include <cstring>

#include "console_ppu/picture_unit.h"
#include "console_ppu/picture_unit_bits.h"
#include "console_ppu/picture_unit_pipeline.h"

using namespace picture_bits;

void PictureUnit::RunTo(uint64_t target) {
    while (State.Dots < target) {
        const bool rendering = (State.Mask & kMaskRendering) != 0;
        if (rendering && State.Line < kVisibleLines && substitute_ == nullptr) {
            // Whole lines, tile groups and the fetch stretches in blocks; single dots elsewhere.
            const uint64_t room = target - State.Dots;
            const int dot = State.Dot;
            if (dot == 0 && room >= kDotsPerLine) {
                RenderVisibleLine();
            } else if (dot >= 1 && dot <= 256) {
                RenderSpan(static_cast<int>(std::min<uint64_t>(room, 256) + dot));
            } else if (dot == 257 && room >= 64) {
                FetchSpriteStretch();
            } else if (dot >= 257 && dot <= 320) {
                FetchSpriteSpan(static_cast<int>(std::min<uint64_t>(room, 64) + dot));
            } else if (dot == 321 && room >= 20) {
                PrefetchStretch();
            } else {
                StepDot();
            }
        } else if (rendering &&
                   (State.Line < kVisibleLines || State.Line == Timing.PreRenderLine)) {
            // The pre-render line, and visible lines whose fetches a board substitutes.
            StepDot();
        } else {
            RunIdle(target);
        }
    }
}

// A line that fetches nothing (vertical blank, or rendering off): jump to the next dot that does
// something (the vertical-blank flag's set and clear, the line's last dot) and run that one.
void PictureUnit::RunIdle(uint64_t target) {
    const int line = State.Line;
    int stop = kDotsPerLine - 1;
    if (line == Timing.VblankLine && State.Dot <= 1) stop = 1;
    if (line == Timing.PreRenderLine && State.Dot <= 1)
        stop = State.Dot;  // dots 0 and 1 clear flags
    const uint64_t room = target - State.Dots;
    const int run =
        static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(stop - State.Dot), room));
    if (line < kVisibleLines && run > 0) {
        // Dots 1-256 show the backdrop: x = dot - 1.
        const int fromX = std::max<int>(State.Dot, 1) - 1;
        const int toX = std::min<int>(State.Dot + run, 257) - 1;
        if (toX > fromX) FillBackdrop(fromX, toX);
    }
    State.Dot = static_cast<uint16_t>(State.Dot + run);
    State.Dots += static_cast<uint64_t>(run);
    if (State.Dots < target) StepDot();
}

// Rendering off: the backdrop colour, or the palette entry v points at when v is in $3F00-$3FFF
// (the palette's own address drives the colour output then).
void PictureUnit::FillBackdrop(int fromX, int toX) {
    if (!Picture) return;
    const uint16_t v = State.V & kAddressMask;
    const int index = v >= kPaletteBase ? picture_pipeline::PaletteIndex(v) : 0;
    const uint8_t value = static_cast<uint8_t>(State.Palette[index] | State.CurrentSlot << 6);
    std::memset(&Picture[State.Line][fromX], value, static_cast<size_t>(toX - fromX));
}

void PictureUnit::StepDot() {
    const int line = State.Line;
    const int dot = State.Dot;
    const bool rendering = (State.Mask & kMaskRendering) != 0;
    if (line < kVisibleLines) {
        if (rendering) {
            VisibleDot(dot);
        } else if (dot >= 1 && dot <= 256) {
            FillBackdrop(dot - 1, dot);
        }
    } else if (line == Timing.VblankLine) {
        if (dot == 1) {
            if (!State.VblankSuppressed) State.Status |= kStatusVblank;
            State.VblankSuppressed = false;
        }
    } else if (line == Timing.PreRenderLine) {
        if (dot == 0) {
            // Sprite 0 hit and overflow read as cleared one dot before the vertical-blank flag (the
            // sprite flag timing cartridges measure it so).
            State.Status &= static_cast<uint8_t>(~(kStatusSpriteZeroHit | kStatusOverflow));
        } else if (dot == 1) {
            // The end of vertical blank clears the flag and releases the reset line.
            State.Status &= static_cast<uint8_t>(~kStatusVblank);
            State.ResetSignal = false;
            State.VblankSuppressed = false;
            // Rendering starts with OAMADDR past the first row: the chip copies the row OAMADDR
            // points into over row 0, where evaluation will start.
            if (rendering && State.OamAddress >= kOamRowBytes && Timing.OamRowCopies) {
                CopyOamRow(State.OamAddress >> kOamRowShift, 0);
            }
        }
        if (rendering) PreRenderDot(dot);
    }
    AdvanceDot();
}

void PictureUnit::AdvanceDot() {
    ++State.Dots;
    // Odd frames with rendering on skip the pre-render line's last dot (NTSC only).
    const bool skip = State.Line == Timing.PreRenderLine && State.Dot == 339 && State.OddFrame &&
                      (State.Mask & kMaskRendering) && Timing.ShortOddFrame;
    if (++State.Dot < kDotsPerLine && !skip) return;
    State.Dot = 0;
    if (++State.Line < Timing.Lines()) return;
    State.Line = 0;
    State.OddFrame = !State.OddFrame;
    ++State.FrameCount;
    StartFrame();
}

// Background fetches shared by the visible and pre-render lines (dots 1-256 and 321-340).
static inline bool ShiftsAt(int dot) {
    return (dot >= 2 && dot <= 257) || (dot >= 322 && dot <= 337);
}

void PictureUnit::VisibleDot(int dot) {
    if (dot == 0) {
        if (LineStarted != nullptr && State.Line < kVisibleLines) [[unlikely]]
            LineStarted(LineContext, State.Line, State.Dots);
        return;
    }
    if (ShiftsAt(dot)) ShiftBackground(1);
    const uint64_t at = State.Dots;
    if (dot <= 256) {
        switch ((dot - 1) & 7) {
            case 0:
                if (dot >= 9) ReloadShifters();
                FetchName<true>(at);
                break;
            case 2: FetchAttribute<true>(at); break;
            case 4: FetchPatternLow<true>(at); break;
            case 6: FetchPatternHigh<true>(at); break;
            case 7:
                IncrementCoarseX();
                if (dot == 256) IncrementY();
                break;
            default: break;
        }
        if (State.Line != Timing.PreRenderLine) {
            OutputPixel(dot - 1);
            EvaluateStep(dot);
        }
        return;
    }
    if (dot <= 320) {
        if (dot == 257) {
            ReloadShifters();
            State.V =
                static_cast<uint16_t>((State.V & ~kHorizontalBits) | (State.T & kHorizontalBits));
        }
        SpriteFetchDot(dot, State.Line != Timing.PreRenderLine);
        return;
    }
    State.OamLatch = State.SecondaryOam[0];
    if (dot <= 336) {
        switch ((dot - 1) & 7) {
            case 0:
                if (dot == 329) ReloadShifters();
                FetchName<true>(at);
                break;
            case 2: FetchAttribute<true>(at); break;
            case 4: FetchPatternLow<true>(at); break;
            case 6: FetchPatternHigh<true>(at); break;
            case 7: IncrementCoarseX(); break;
            default: break;
        }
    } else if (dot == 337 || dot == 339) {
        if (dot == 337) ReloadShifters();
        FetchName<true>(at);  // two unused name table fetches
    }
}

// Dots of 257-320 of a visible line up to `end`, one at a time without the per-dot dispatch.
void PictureUnit::FetchSpriteSpan(int end) {
    const int to = std::min(end, 321);
    for (int dot = State.Dot; dot < to; ++dot) {
        if (dot == 257) {
            ShiftBackground(1);
            ReloadShifters();
            State.V =
                static_cast<uint16_t>((State.V & ~kHorizontalBits) | (State.T & kHorizontalBits));
        }
        SpriteFetchDot(dot, true);
        ++State.Dots;
    }
    State.Dot = static_cast<uint16_t>(to);
}

void PictureUnit::PreRenderDot(int dot) {
    // The vertical copy repeats over dots 280-304; otherwise the same fetches as a visible line.
    if (dot >= 280 && dot <= 304) {
        State.V = static_cast<uint16_t>((State.V & ~kVerticalBits) | (State.T & kVerticalBits));
    }
    VisibleDot(dot);
}
