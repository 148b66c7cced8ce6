// The console model's picture unit (the 2C02), run dot by dot: registers $2000-$2007, the
// background and sprite pipelines with the real fetch order, sprite evaluation, the vertical-blank
// flag and NMI output, and the ports' decaying open bus. Whole visible lines, partial lines (in
// tile groups and fetch stretches) and idle lines take faster paths that leave the same state,
// picture and A12 changes as running the dots one at a time.
#pragma once

#include <cstdint>
#include <type_traits>

struct PictureUnitState {
    // Time: dots since power-on, and the position of the next dot to execute.
    uint64_t Dots;
    uint64_t FrameCount;
    uint16_t Line;  // 0-261 (261 = pre-render)
    uint16_t Dot;   // 0-340
    bool OddFrame;

    // Loopy registers: current and temporary address, fine X scroll, write toggle.
    uint16_t V;
    uint16_t T;
    uint8_t FineX;
    bool W;

    uint8_t Control;  // $2000
    uint8_t Mask;     // $2001
    uint8_t Status;   // $2002 bits 5-7
    uint8_t OamAddress;
    uint8_t ReadBuffer;  // $2007's one-byte buffer

    // The ports' open bus: each bit decays to 0 some time after it was last refreshed.
    uint8_t IoLatch;
    uint64_t IoLatchRefreshed[8];  // Dots when each bit was last driven

    bool VblankSuppressed;  // $2002 was read one dot before the flag would be set
    bool ResetSignal;       // after reset: $2000/$2001/$2005/$2006 ignored until pre-render dot 1

    // Background pipeline.
    uint8_t NameLatch;
    uint8_t AttributeLatch;  // the 2 palette bits of the tile being fetched
    uint8_t PatternLowLatch;
    uint8_t PatternHighLatch;
    uint16_t PatternShiftLow;
    uint16_t PatternShiftHigh;
    uint16_t AttributeShiftLow;  // one palette bit per pixel, loaded 8 at a time
    uint16_t AttributeShiftHigh;
    uint16_t BusAddress;  // the last address put on the picture bus (A12 watchers see it)

    // Sprites.
    uint8_t SecondaryOam[32];
    uint8_t OamLatch;          // the OAM byte being moved, what $2004 shows while rendering
    uint8_t EvalIndex;         // next free byte of secondary OAM
    uint8_t EvalCopy;          // bytes of an in-range sprite still to copy
    uint8_t EvalPhase;         // see SpriteEvalPhase
    uint8_t EvalFound;         // sprites found for the next line
    bool SpriteZeroNext;       // the first sprite evaluated is on the next line
    uint8_t SpritePatternLow;  // the slot's pattern bytes as fetched
    uint8_t SpritePatternHigh;
    // The sprite units' output for the line, one byte per pixel: colour bits 0-3 (palette 4-7),
    // kSpriteBehind, kSpriteZero; 0 = transparent. Built as the units are loaded (dots 257-320).
    uint8_t SpriteLine[256];

    uint8_t Palette[32];

    // Output slots of this frame, each keyed by emphasis and greyscale (picture_bits::SlotKey;
    // see PictureUnit::Picture).
    uint8_t EmphasisOfSlot[4];
    uint8_t SlotCount;
    uint8_t CurrentSlot;

    bool operator==(const PictureUnitState&) const = default;
};
static_assert(std::is_trivially_copyable_v<PictureUnitState>);

// What a board puts in place of some background fetches (MMC5): a 4 KB pattern bank and a
// palette per tile from its own 1 KB of RAM, and a vertical split region whose names,
// attributes and patterns come from that RAM and a bank of their own. Plain data the picture
// unit reads; the board rewrites it when its registers change.
struct BackgroundSource {
    const uint8_t* TileRam = nullptr;   // 1 KB: per-tile bytes, or the split's name table
    const uint8_t* Patterns = nullptr;  // the character memory the 4 KB banks index
    uint32_t PatternBytes = 0;
    bool ExtendedAttributes = false;  // bits 0-5: 4 KB bank, bits 6-7: palette, per tile
    uint8_t UpperBank = 0;            // bits 6-7 of the per-tile 4 KB bank
    uint8_t SplitControl = 0;         // see kSplit* in picture_unit_bits.h
    uint8_t SplitScroll = 0;          // the split's vertical scroll at the top of the frame
    uint8_t SplitBank = 0;            // 4 KB bank of the split's patterns
};

enum SpriteEvalPhase : uint8_t {
    kEvalScan = 0,      // looking for in-range sprites, fewer than 8 found
    kEvalOverflow = 1,  // 8 found: the buggy search for a ninth
    kEvalDone = 2,      // all sprites seen: reads go on, nothing is written
};

// SpriteLine bits.
inline constexpr uint8_t kSpriteColour = 0x1F;  // 0x10 | palette << 2 | pattern bits
inline constexpr uint8_t kSpriteBehind = 0x20;
inline constexpr uint8_t kSpriteZero = 0x40;

// The frame's shape after the picture, which differs between the consoles.
struct PictureTiming {
    uint16_t VblankLine;     // dot 1 of this line raises the vertical-blank flag
    uint16_t PreRenderLine;  // the frame's last line, which clears the flags and prefetches
    bool ShortOddFrame;      // odd frames skip the pre-render line's last dot while rendering
    // OAM rows get copied over others when the row being accessed changes under the chip
    // (rendering switched on an OAM2 dot, rendering starting with OAMADDR past row 0). The 2C07
    // has these fixed.
    bool OamRowCopies;
    int Lines() const { return PreRenderLine + 1; }
};
// NTSC (2C02): 262 lines, 20 of vertical blank, the short odd frame.
inline constexpr PictureTiming kNtscPictureTiming = {241, 261, true, true};
// PAL (2C07): 312 lines, 70 of vertical blank, every frame the same length, no OAM row copies.
inline constexpr PictureTiming kPalPictureTiming = {241, 311, false, false};
// Dendy: 312 lines, 51 after the picture before the vertical blank's 20; it copies OAM rows as the
// 2C02 does.
inline constexpr PictureTiming kDendyPictureTiming = {291, 311, false, true};

class PictureUnit {
public:
    // The console's frame shape; set before PowerOn and kept for the unit's life.
    PictureTiming Timing = kNtscPictureTiming;
    // Wiring, set by the console before it runs.
    uint8_t* const* PatternPages = nullptr;  // 8 windows of 1 KB for $0000-$1FFF
    bool PatternWritable = false;            // pattern memory is RAM
    // Where set, which pattern windows are RAM instead (bit k for window k), for cartridges
    // whose boards mix character ROM and RAM or switch them.
    const uint8_t* PatternWritableMask = nullptr;
    uint8_t* NameTablePages[4] = {};  // $2000/$2400/$2800/$2C00 ($3000-$3EFF mirror them)
    // Name tables that a board shows from its character ROM (bit k for page k): writes to them
    // are lost, as the ROM ignores them.
    uint8_t NameTablesReadOnly = 0;
    uint8_t* Oam = nullptr;  // the 256 bytes of sprite memory
    // 240 rows of 256 pixels, each colour index (0-63, as the palette holds it) | slot << 6; the
    // slot's key State.EmphasisOfSlot[slot] says the emphasis and greyscale the pixel came out
    // with, which the frame's colour table applies. Null: no picture kept.
    uint8_t (*Picture)[256] = nullptr;
    // Called when the picture bus's A12 changes; `dot` is the index of the dot that put the
    // address on the bus (Dots() before it ran), or Dots() for a processor access.
    void (*A12Changed)(void* context, bool high, uint64_t dot) = nullptr;
    void* A12Context = nullptr;
    // Boards that show sprites and background from different pattern banks with 8x16 sprites
    // (MMC5): the windows each uses then. Null: PatternPages for both.
    uint8_t* const* TallSpritePages = nullptr;
    uint8_t* const* TallBackgroundPages = nullptr;
    // A board's substitute for background fetches; consulted only while it is active.
    const BackgroundSource* Background = nullptr;
    // Called at dot 0 of each visible line while rendering is on (a board's scanline counter).
    void (*LineStarted)(void* context, int line, uint64_t dot) = nullptr;
    void* LineContext = nullptr;
    // Where set, called after each read of a tile's upper plane at $0FD8-$0FDF, $0FE8-$0FEF,
    // $1FD8-$1FDF or $1FE8-$1FEF (tiles $FD and $FE), whose fetch flips the bank latches of
    // some boards; the bytes of that fetch come from the banks as they were.
    void (*LatchTileRead)(void* context, uint16_t address) = nullptr;
    void* LatchTileContext = nullptr;
    // Where set, called with the address each time the bus moves into the name tables from
    // outside them (A13 rises with A12 low: a name-table fetch after a pattern fetch, or a
    // processor access), for boards that latch address bits there (Oeka Kids). Once a tile or
    // so while rendering, never on every dot.
    void (*NameTableEntered)(void* context, uint16_t address) = nullptr;
    void* NameTableContext = nullptr;

    PictureUnitState State{};

    void PowerOn();
    void Reset();

    void RunTo(uint64_t dot);
    uint64_t Dots() const { return State.Dots; }
    int Line() const { return State.Line; }
    int LineDot() const { return State.Dot; }
    uint64_t NextVblankDot() const;

    uint8_t ReadRegister(uint16_t address);
    void WriteRegister(uint16_t address, uint8_t value);
    bool NmiOutput() const;
    uint8_t PeekMemory(uint16_t address) const;
    // Picks the pattern windows and background source for the wiring and $2000 as they stand;
    // the console calls it whenever it rewires the board, $2000 writes call it themselves.
    void Rewired();

    // Dots an open-bus bit keeps its 1 without being refreshed: about 600 ms.
    static constexpr uint64_t kOpenBusDecayDots = 3'216'294;

private:
    uint8_t* const* spritePages_ = nullptr;
    uint8_t* const* backgroundPages_ = nullptr;
    const BackgroundSource* substitute_ = nullptr;  // Background while it substitutes anything

    // Register side (picture_unit.cpp).
    uint8_t ReadData();
    void WriteData(uint8_t value);
    void StepAddressAfterData(uint16_t address);
    void WriteMask(uint8_t value);
    void ChooseSlot(uint8_t key);
    void RestampUnsentPixels();
    // OAM row copies (picture_unit_oam.cpp).
    void SwitchRendering(uint8_t mask);
    int SecondaryRowAt(int dot) const;
    void CopyOamRow(int from, int to);
    void RefreshLatch(uint8_t bits, uint8_t value);
    uint8_t DecayedLatch();
    uint8_t ReadPalette(uint16_t address) const;
    bool RenderingActive() const;
    void StartFrame();

    // Dot side (picture_unit_dots.cpp, picture_unit_lines.cpp, picture_unit_pipeline.h).
    void StepDot();
    void RunIdle(uint64_t target);
    void RenderVisibleLine();
    void RenderSpan(int end);
    void FetchSpriteStretch();
    void FetchSpriteSpan(int end);
    void PrefetchStretch();
    void ComposePixels(int fromX, int toX, const uint8_t* shown);
    void VisibleDot(int dot);
    void PreRenderDot(int dot);
    void AdvanceDot();
    void EvaluateStep(int dot);
    void EvaluateLine();
    void OutputPixel(int x);
    void FillBackdrop(int fromX, int toX);
    void SetBus(uint16_t address, uint64_t dot);
    uint8_t ReadMemory(uint16_t address) const;
    void WatchLatchTile(uint16_t address);
    // MaySubstitute: the fetch looks for a board's substitute (the dot-by-dot path, which is the
    // only one that runs while a substitute is active); the block paths never do.
    template <bool MaySubstitute = false>
    void FetchName(uint64_t dot);
    template <bool MaySubstitute = false>
    void FetchAttribute(uint64_t dot);
    template <bool MaySubstitute = false>
    void FetchPatternLow(uint64_t dot);
    template <bool MaySubstitute = false>
    uint16_t FetchPatternHighOnly(uint64_t dot);
    template <bool MaySubstitute = false>
    void FetchPatternHigh(uint64_t dot);
    template <bool kWatchLatchTiles>
    void FetchLineTiles(uint64_t base, uint8_t* background);
    void ReloadShifters();
    void ShiftBackground(int count);
    void IncrementCoarseX();
    void IncrementY();
    void SpriteFetchDot(int dot, bool loadUnits);
    uint16_t SpritePatternAddress(int slot) const;
    void LoadSpriteUnit(int slot);
    // Substituted background fetches (picture_unit_substitute.cpp).
    int FetchPosition(uint64_t dot) const;
    bool SplitTile(uint64_t dot, int& tile, int& y) const;
    void SubstituteName(uint64_t dot);
    void SubstituteAttribute(uint64_t dot);
    uint8_t SubstitutePattern(uint64_t dot, int plane);
};
