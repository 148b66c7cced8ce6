// The picture unit's registers, power-up and reset, and the ports' open bus.
#include "console_ppu/picture_unit.h"

#include <algorithm>
#include <cstring>

#include "console_ppu/picture_unit_bits.h"
#include "console_ppu/picture_unit_pipeline.h"

using namespace picture_bits;

namespace {

// The palette one console was measured to hold at power; the hardware leaves it unspecified.
constexpr uint8_t kPowerUpPalette[32] = {
    0x09, 0x01, 0x00, 0x01, 0x00, 0x02, 0x02, 0x0D, 0x08, 0x10, 0x08, 0x24, 0x00, 0x00, 0x04, 0x2C,
    0x09, 0x01, 0x34, 0x03, 0x00, 0x04, 0x00, 0x14, 0x08, 0x3A, 0x00, 0x02, 0x00, 0x20, 0x2C, 0x08};

constexpr uint8_t kAllBits = 0xFF;
constexpr uint8_t kPaletteBits = 0x3F;  // palette RAM is 6 bits wide; the top two are open bus
constexpr uint16_t kVramAddressBits = 0x7FFF;  // v is 15 bits

}  // namespace

void PictureUnit::PowerOn() {
    State = PictureUnitState{};
    Rewired();
    std::memcpy(State.Palette, kPowerUpPalette, sizeof State.Palette);
    std::memset(State.SecondaryOam, 0xFF, sizeof State.SecondaryOam);
    State.EvalPhase = kEvalDone;
    Reset();
}

void PictureUnit::Reset() {
    // The reset line clears these and keeps clearing the write-only registers until the end of
    // vertical blank, so writes to them are lost until then. v, OAMADDR and the flags survive.
    State.Control = 0;
    State.Mask = 0;
    State.W = false;
    State.T = 0;
    State.FineX = 0;
    State.ReadBuffer = 0;
    State.OddFrame = false;
    State.ResetSignal = true;
    State.VblankSuppressed = false;
    // The unit comes out of reset at the top of the picture.
    State.Line = 0;
    State.Dot = 0;
    StartFrame();
}

void PictureUnit::StartFrame() {
    State.EmphasisOfSlot[0] = SlotKey(State.Mask);
    State.EmphasisOfSlot[1] = State.EmphasisOfSlot[2] = State.EmphasisOfSlot[3] = 0;
    State.SlotCount = 1;
    State.CurrentSlot = 0;
}

void PictureUnit::Rewired() {
    const bool separate = TallSpritePages != nullptr && TallBackgroundPages != nullptr &&
                          (State.Control & kControlTallSprites);
    spritePages_ = separate ? TallSpritePages : PatternPages;
    backgroundPages_ = separate ? TallBackgroundPages : PatternPages;
    const BackgroundSource* b = Background;
    const bool active = b != nullptr && b->TileRam != nullptr &&
                        (b->ExtendedAttributes || (b->SplitControl & kSplitOn));
    substitute_ = active ? b : nullptr;
}

bool PictureUnit::NmiOutput() const {
    return (State.Status & kStatusVblank) && (State.Control & kControlNmi);
}

bool PictureUnit::RenderingActive() const {
    return (State.Mask & kMaskRendering) &&
           (State.Line < kVisibleLines || State.Line == Timing.PreRenderLine);
}

uint64_t PictureUnit::NextVblankDot() const {
    const int frameDots = kDotsPerLine * Timing.Lines();
    const int setPosition = Timing.VblankLine * kDotsPerLine + 1;
    const int position = State.Line * kDotsPerLine + State.Dot;
    if (position <= setPosition)
        return State.Dots + static_cast<uint64_t>(setPosition - position) + 1;
    int rest = frameDots - position;
    // The odd frame's skipped dot, if the pre-render line's dot 339 is still ahead.
    const bool skip = Timing.ShortOddFrame && State.OddFrame && (State.Mask & kMaskRendering) &&
                      position <= Timing.PreRenderLine * kDotsPerLine + 339;
    if (skip) --rest;
    return State.Dots + static_cast<uint64_t>(rest + setPosition) + 1;
}

// Open bus ---------------------------------------------------------------------------------------

uint8_t PictureUnit::DecayedLatch() {
    uint8_t latch = State.IoLatch;
    for (int bit = 0; latch >> bit; ++bit) {
        if (((latch >> bit) & 1) && State.Dots - State.IoLatchRefreshed[bit] >= kOpenBusDecayDots) {
            latch = static_cast<uint8_t>(latch & ~(1u << bit));
        }
    }
    State.IoLatch = latch;
    return latch;
}

void PictureUnit::RefreshLatch(uint8_t bits, uint8_t value) {
    DecayedLatch();
    State.IoLatch = static_cast<uint8_t>((State.IoLatch & ~bits) | (value & bits));
    for (int bit = 0; bit < 8; ++bit) {
        if ((bits >> bit) & 1) State.IoLatchRefreshed[bit] = State.Dots;
    }
}

// Registers --------------------------------------------------------------------------------------

uint8_t PictureUnit::ReadRegister(uint16_t address) {
    switch (address & 7) {
        case 2: {
            uint8_t value = static_cast<uint8_t>((State.Status & kStatusFlags) |
                                                 (DecayedLatch() & ~kStatusFlags));
            // A read one dot before the flag would be set sees it clear and keeps it from being
            // set this frame (so no NMI either).
            if (State.Line == Timing.VblankLine && State.Dot == 1) State.VblankSuppressed = true;
            State.Status &= static_cast<uint8_t>(~kStatusVblank);
            State.W = false;
            RefreshLatch(kStatusFlags, value);
            return value;
        }
        case 4: {
            uint8_t value;
            if (RenderingActive() && (State.Line != Timing.PreRenderLine || State.Dot > 256)) {
                // While rendering, the port shows the byte on the OAM bus: $FF while secondary
                // OAM is cleared, the evaluated and fetched bytes after.
                value = State.OamLatch;
            } else {
                value = Oam[State.OamAddress];
                if ((State.OamAddress & 3) == 2) value &= kAttributeStored;
            }
            RefreshLatch(kAllBits, value);
            return value;
        }
        case 7: return ReadData();
        default: return DecayedLatch();  // write-only registers read the open bus
    }
}

void PictureUnit::WriteRegister(uint16_t address, uint8_t value) {
    RefreshLatch(kAllBits, value);
    switch (address & 7) {
        case 0:
            if (State.ResetSignal) return;
            State.Control = value;
            State.T = static_cast<uint16_t>((State.T & ~(kNameTableX | kNameTableY)) |
                                            (value & kControlNameTable) << 10);
            if (TallSpritePages != nullptr) Rewired();
            return;
        case 1:
            if (State.ResetSignal) return;
            SwitchRendering(value);
            WriteMask(value);
            return;
        case 2: return;
        case 3: State.OamAddress = value; return;
        case 4:
            if (RenderingActive()) {
                // Writes while rendering do not reach OAM; they bump the sprite index (the high six
                // bits of OAMADDR) only.
                State.OamAddress = static_cast<uint8_t>(State.OamAddress + 4);
                return;
            }
            Oam[State.OamAddress] = (State.OamAddress & 3) == 2
                                        ? static_cast<uint8_t>(value & kAttributeStored)
                                        : value;
            ++State.OamAddress;
            return;
        case 5:
            if (State.ResetSignal) return;
            if (!State.W) {
                State.T = static_cast<uint16_t>((State.T & ~kCoarseX) | (value >> 3));
                State.FineX = value & 7;
            } else {
                State.T = static_cast<uint16_t>((State.T & ~(kCoarseY | kFineY)) |
                                                (value & 0xF8) << 2 | (value & 7) << 12);
            }
            State.W = !State.W;
            return;
        case 6:
            if (State.ResetSignal) return;
            if (!State.W) {
                State.T = static_cast<uint16_t>((State.T & 0x00FF) | (value & 0x3F) << 8);
            } else {
                State.T = static_cast<uint16_t>((State.T & 0xFF00) | value);
                State.V = State.T;
                if (!RenderingActive()) SetBus(State.V & kAddressMask, State.Dots);
            }
            State.W = !State.W;
            return;
        case 7: WriteData(value); return;
        default: return;
    }
}

void PictureUnit::WriteMask(uint8_t value) {
    const uint8_t key = SlotKey(value);
    State.Mask = value;
    if (State.EmphasisOfSlot[State.CurrentSlot] == key) return;
    ChooseSlot(key);
    RestampUnsentPixels();
}

void PictureUnit::ChooseSlot(uint8_t key) {
    for (uint8_t slot = 0; slot < State.SlotCount; ++slot) {
        if (State.EmphasisOfSlot[slot] == key) {
            State.CurrentSlot = slot;
            return;
        }
    }
    if (State.SlotCount < 4) {
        State.CurrentSlot = State.SlotCount++;
    } else {
        State.CurrentSlot = 3;  // all four in use: the last one takes the new key
    }
    State.EmphasisOfSlot[State.CurrentSlot] = key;
}

// The pixels composed before this dot but still in the output stage come out with the new
// greyscale and emphasis: pixel x is composed at dot x + 1 and leaves at dot x + 4, so a change
// at dot d reaches pixels d - 4 to d - 2 (drawn so far up to d - 2).
void PictureUnit::RestampUnsentPixels() {
    if (!Picture || State.Line >= kVisibleLines) return;
    const int from = std::max(State.Dot - 1 - kOutputDelay, 0);
    const int to = std::min(State.Dot - 2, kPictureWidth - 1);
    uint8_t* row = Picture[State.Line];
    const auto slot = static_cast<uint8_t>(State.CurrentSlot << 6);
    for (int x = from; x <= to; ++x) row[x] = static_cast<uint8_t>((row[x] & kColourIndex) | slot);
}

uint8_t PictureUnit::ReadPalette(uint16_t address) const {
    const uint8_t value = State.Palette[picture_pipeline::PaletteIndex(address)];
    return static_cast<uint8_t>(value & picture_pipeline::ColourMask(State.Mask));  // reads too
}

// After a $2007 access: v steps by 1 or 32, or, while rendering, takes the coarse X and Y
// increments that the fetches use (both at once). Outside rendering the bus shows the access's
// address, then v's new one (an A12 watcher sees both).
void PictureUnit::StepAddressAfterData(uint16_t address) {
    if (RenderingActive()) {
        IncrementCoarseX();
        IncrementY();
        return;
    }
    SetBus(address, State.Dots);
    State.V = static_cast<uint16_t>((State.V + ((State.Control & kControlIncrement32) ? 32 : 1)) &
                                    kVramAddressBits);
    SetBus(State.V & kAddressMask, State.Dots);
}

uint8_t PictureUnit::ReadData() {
    const uint16_t address = State.V & kAddressMask;
    uint8_t value;
    if (address >= kPaletteBase) {
        // Palette reads answer at once; the buffer takes the name table byte underneath.
        value = static_cast<uint8_t>((ReadPalette(address) & kPaletteBits) |
                                     (DecayedLatch() & ~kPaletteBits));
        RefreshLatch(kPaletteBits, value);
        State.ReadBuffer = ReadMemory(static_cast<uint16_t>(address & 0x2FFF));
    } else {
        value = State.ReadBuffer;
        State.ReadBuffer = ReadMemory(address);
        RefreshLatch(kAllBits, value);
        // The processor's reads through $2007 flip the boards' latches as fetches do.
        if (LatchTileRead != nullptr && address < kNameTableBase) WatchLatchTile(address);
    }
    StepAddressAfterData(address);
    return value;
}

void PictureUnit::WriteData(uint8_t value) {
    const uint16_t address = State.V & kAddressMask;
    if (address < kNameTableBase) {
        const int window = address >> 10;
        const bool writable =
            PatternWritableMask != nullptr ? (*PatternWritableMask >> window) & 1 : PatternWritable;
        if (writable) PatternPages[window][address & 0x3FF] = value;
    } else if (address < kPaletteBase) {
        const int page = (address >> 10) & 3;
        if (!((NameTablesReadOnly >> page) & 1)) NameTablePages[page][address & 0x3FF] = value;
    } else {
        State.Palette[picture_pipeline::PaletteIndex(address)] =
            static_cast<uint8_t>(value & kPaletteBits);
    }
    StepAddressAfterData(address);
}

uint8_t PictureUnit::PeekMemory(uint16_t address) const {
    address &= kAddressMask;
    if (address >= kPaletteBase) return ReadPalette(address);
    return ReadMemory(address);
}
