// The console model's boards (cartridge/console_boards.h), driven through their hooks as the
// console drives them: MMC1's serial port timing and modes, MMC3's banks, A12 filter and how far
// it asks the picture unit to run, the cycle counters of mappers 16, 18, 19 and 21, AxROM's
// one-screen mirroring. (MMC3's counter rules are the mmc3_test_2 cartridges' in the console's
// table test.)
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cartridge/console_boards.h"
#include "tests/cartridge/cartridge_fixture.h"

namespace {

constexpr uint64_t kNever = UINT64_MAX;

// A cartridge in a machine and the board the console model would get for it.
struct BoardRig {
    BoardRig(int mapper, int prgCount, int chrCount) {
        InstallCartridge(t.machine, prgCount, chrCount);
        t.machine.MapperNumber = mapper;
        EXPECT_TRUE(SetupMapper(t.machine, mapper));
        board = ConsoleBoardFor(t.machine);
    }
    Machine& machine() { return t.machine; }
    const ConsoleBoardState& state() const { return board.State; }

    // A processor write at `cycle`, as the console makes it: the board is run up to the cycle,
    // then it hears the write ($4020-$5FFF through WriteExpansion).
    void Write(uint16_t address, uint8_t value, uint64_t cycle) {
        RunTo(cycle);
        if (address < 0x6000) {
            board.WriteExpansion(board, address, value);
        } else if (board.Write != nullptr) {
            board.Write(board, t.machine, address, value, cycle);
        } else {
            t.machine.Mapper.MapperWrite(t.machine, address, value);
        }
    }
    void RunTo(uint64_t cycle) {
        if (board.RunTo != nullptr) board.RunTo(board, cycle);
    }
    uint64_t NextEvent() const { return board.NextEventCycle(board); }

    // The interrupt rises in the catch-up to `cycle` and not before, and the board names that
    // cycle as its next event.
    void ExpectInterruptAt(uint64_t cycle) {
        SCOPED_TRACE(cycle);
        EXPECT_EQ(NextEvent(), cycle);
        RunTo(cycle - 1);
        EXPECT_FALSE(board.State.Irq);
        RunTo(cycle);
        EXPECT_TRUE(board.State.Irq);
    }

    TestMachine t;
    ConsoleBoard board;
};

// --- MMC1 ---------------------------------------------------------------------------------------

// Five writes of one bit each, two cycles apart, from `cycle` on.
void SerialWrite(BoardRig& r, uint16_t address, uint8_t value, uint64_t& cycle) {
    for (int bit = 0; bit < 5; ++bit) {
        r.Write(address, static_cast<uint8_t>((value >> bit) & 1), cycle);
        cycle += 2;
    }
}

TEST(ConsoleMmc1, OnlyTheFirstOfTwoWritesOnConsecutiveCyclesCounts) {
    BoardRig r(1, 16, 16);
    // PRG register = 0b00101, with a second write one cycle after the third (as INC or ROR
    // write back the old value, then the new one).
    r.Write(0xE000, 1, 10);
    r.Write(0xE000, 0, 12);
    r.Write(0xE000, 1, 14);
    r.Write(0xE000, 0, 15);  // ignored
    r.Write(0xE000, 0, 17);
    r.Write(0xE000, 0, 19);
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{10, 11, 30, 31}));  // 16 KB bank 5, last fixed

    // A read-modify-write on a ROM byte with bit 7 set: the reset counts, the value written
    // back a cycle later does not start a new five.
    r.Write(0xE000, 1, 30);
    r.Write(0xFFFF, 0xFF, 40);
    r.Write(0xFFFF, 0x00, 41);
    EXPECT_EQ(r.machine().Mapper.Mmc1ShiftCount, 0);
    uint64_t cycle = 50;
    SerialWrite(r, 0xE000, 2, cycle);
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{4, 5, 30, 31}));
}

struct Mmc1Case {
    const char* name;
    uint8_t control, chr0, chr1, prg;
    PrgUnits prgUnits;
    ChrUnits chrUnits;
};

// The registers written in the order PRG, CHR 0, CHR 1, control: a mode written last still
// rearranges the banks at once.
TEST(ConsoleMmc1, ControlModesApplyAtOnce) {
    const Mmc1Case cases[] = {
        {"32K, 8K", 0x00, 6, 9, 5, {8, 9, 10, 11}, Chr8k(3)},
        {"first fixed, 4K",
         0x18,
         6,
         9,
         5,
         {0, 1, 10, 11},
         ChrFrom(24, {{4, 36}, {5, 37}, {6, 38}, {7, 39}})},
        {"last fixed, 4K",
         0x1C,
         6,
         9,
         5,
         {10, 11, 30, 31},
         ChrFrom(24, {{4, 36}, {5, 37}, {6, 38}, {7, 39}})},
    };
    for (const Mmc1Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardRig r(1, 16, 16);
        uint64_t cycle = 10;
        SerialWrite(r, 0xE000, c.prg, cycle);
        SerialWrite(r, 0xA000, c.chr0, cycle);
        SerialWrite(r, 0xC000, c.chr1, cycle);
        SerialWrite(r, 0x8000, c.control, cycle);
        EXPECT_EQ(PrgWindows(r.machine()), c.prgUnits);
        EXPECT_EQ(ChrWindows(r.machine()), c.chrUnits);
    }
}

TEST(ConsoleMmc1, MirroringFollowsTheControlRegister) {
    struct Case {
        uint8_t mode;
        int oneScreen;
        int mirroring;  // the header's bit when both pages show: 1 vertical, 0 horizontal
    };
    for (const Case& c : {Case{0, 0, -1}, Case{1, 1, -1}, Case{2, -1, 1}, Case{3, -1, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        BoardRig r(1, 16, 16);
        uint64_t cycle = 10;
        SerialWrite(r, 0x8000, static_cast<uint8_t>(0x0C | c.mode), cycle);
        EXPECT_EQ(r.machine().Mapper.Mmc1Regs[0] & 3, c.mode);
        EXPECT_EQ(r.state().OneScreen, c.oneScreen);
        if (c.mirroring >= 0) {
            EXPECT_EQ(r.machine().Mirroring, c.mirroring);
        }
    }
}

TEST(ConsoleMmc1, HalfOf512KProgramRomFollowsCharacterBit4) {
    BoardRig r(1, 32, 0);  // SUROM: 512 KB of program ROM, character RAM
    uint64_t cycle = 10;
    SerialWrite(r, 0x8000, 0x0C, cycle);
    SerialWrite(r, 0xE000, 2, cycle);
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{4, 5, 30, 31}));
    SerialWrite(r, 0xA000, 0x10, cycle);
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{36, 37, 62, 63}));
    EXPECT_EQ(ChrWindows(r.machine()), kChrRam);
    SerialWrite(r, 0x8000, 0x08, cycle);  // first bank of the half fixed at $8000
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{32, 33, 36, 37}));
}

// --- MMC3 ---------------------------------------------------------------------------------------

TEST(ConsoleMmc3, BankModesApplyAtOnceToAllRegisters) {
    BoardRig r(4, 16, 32);
    const uint8_t values[8] = {0x10, 0x20, 0x40, 0x41, 0x42, 0x43, 5, 6};
    for (uint8_t reg = 0; reg < 8; ++reg) {
        r.Write(0x8000, reg, 10);
        r.Write(0x8001, values[reg], 12);
    }
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{5, 6, 30, 31}));
    EXPECT_EQ(ChrWindows(r.machine()), (ChrUnits{16, 17, 32, 33, 64, 65, 66, 67}));
    r.Write(0x8000, 0xC0, 20);  // program mode 1 and character inversion, nothing else written
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{30, 6, 5, 31}));
    EXPECT_EQ(ChrWindows(r.machine()), (ChrUnits{64, 65, 66, 67, 16, 17, 32, 33}));
    // Mirrors: $9FFF is $8001 (R0 is still selected), $8002 is $8000.
    r.Write(0x9FFF, 0x21, 30);
    r.Write(0x8002, 0x01, 31);  // R1 selected, both modes off again
    r.Write(0x9FFF, 0x22, 32);
    EXPECT_EQ(ChrWindows(r.machine()), (ChrUnits{32, 33, 34, 35, 64, 65, 66, 67}));

    r.Write(0xA000, 0, 40);
    EXPECT_EQ(r.machine().Mirroring, 1);  // vertical
    r.Write(0xA000, 1, 41);
    EXPECT_EQ(r.machine().Mirroring, 0);  // horizontal
}

// A12 rises after a low stretch of `lowDots` from dot `start`; true when the counter clocked.
bool RiseClocks(uint64_t start, uint64_t lowDots) {
    BoardRig r(4, 16, 32);
    r.Write(0xC000, 9, 10);
    r.Write(0xC001, 0, 11);  // the next clock reloads 9
    r.board.A12Changed(r.board, true, start - 20);
    r.board.A12Changed(r.board, false, start);
    r.board.A12Changed(r.board, true, start + lowDots);
    return r.state().Mmc3Counter == 8;  // the first rise reloaded 9, this one counted down
}

TEST(ConsoleMmc3, RiseClocksOnlyAfterALongEnoughLowStretch) {
    // Rendering's short lows (4 dots between pattern fetches, 9 across a line's end with the
    // background at $1000) never clock it, whatever the phase against the processor's cycles;
    // 12 dots (an 8x16 sprite slot from the other table) always do.
    for (uint64_t start = 3000; start < 3003; ++start) {
        SCOPED_TRACE(start);
        EXPECT_FALSE(RiseClocks(start, 4));
        EXPECT_FALSE(RiseClocks(start, 9));
        EXPECT_TRUE(RiseClocks(start, 12));
        EXPECT_TRUE(RiseClocks(start, 24));  // $2006 writes eight cycles apart
    }
}

// --- MMC3: how far the picture unit must run ---------------------------------------------------

struct A12Change {
    uint64_t dot;
    bool high;
};

// The A12 changes of rendering over `frames` frames, from the fetch order: per line 32 tiles
// (name, attribute, two pattern bytes at dots 1-256), 8 sprite slots (two name-table fetches,
// two pattern bytes at 257-320), two tiles more (321-336), two name-table fetches (337-340);
// lines 0-239 and the pre-render line 261, one dot shorter in odd frames. `slotHigh(line,
// slot)`: the slot's patterns from $1000. Rendering is off from line 100 to line 120 dot
// `resumeDot` (the program turns it on there).
template <class SlotHigh>
std::vector<A12Change> RenderingA12(bool backgroundHigh, SlotHigh slotHigh, int resumeDot,
                                    int frames) {
    std::vector<A12Change> changes;
    bool a12 = false;
    const uint64_t offFrom = 1000 + 100 * 341;
    const uint64_t offTo = 1000 + 120 * 341 + static_cast<uint64_t>(resumeDot);
    const auto fetch = [&](uint64_t dot, bool high) {
        if (dot >= offFrom && dot < offTo) return;
        if (high != a12) changes.push_back({dot, high});
        a12 = high;
    };
    uint64_t frameStart = 1000;
    for (int frame = 0; frame < frames; ++frame) {
        for (int line = 0; line < 262; ++line) {
            if (line >= 240 && line < 261) continue;
            const uint64_t base = frameStart + static_cast<uint64_t>(line) * 341;
            for (int dot = 1; dot <= 256; dot += 8) {
                fetch(base + dot, false);
                fetch(base + dot + 2, false);
                fetch(base + dot + 4, backgroundHigh);
                fetch(base + dot + 6, backgroundHigh);
            }
            for (int slot = 0; slot < 8; ++slot) {
                const uint64_t at = base + 257 + 8 * slot;
                fetch(at, false);
                fetch(at + 2, false);
                fetch(at + 4, slotHigh(line, slot));
                fetch(at + 6, slotHigh(line, slot));
            }
            for (int dot = 321; dot <= 336; dot += 8) {
                fetch(base + dot, false);
                fetch(base + dot + 2, false);
                fetch(base + dot + 4, backgroundHigh);
                fetch(base + dot + 6, backgroundHigh);
            }
            fetch(base + 337, false);
            fetch(base + 339, false);
        }
        frameStart += 262 * 341 - (frame & 1);
    }
    return changes;
}

// Before every change (as `now`) and for several latches: the dot NextPictureDot asks for is
// never past the dot after the rise that raises the interrupt. The interrupt is acknowledged
// and enabled again as it rises.
template <class SlotHigh>
void ExpectNoLateInterrupt(bool backgroundHigh, bool tall, SlotHigh slotHigh, int resumeDot) {
    const std::vector<A12Change> changes = RenderingA12(backgroundHigh, slotHigh, resumeDot, 2);
    for (const uint8_t latch : std::vector<uint8_t>{0, 1, 2, 3, 7, 40, 200}) {
        SCOPED_TRACE(static_cast<int>(latch));
        BoardRig r(4, 16, 32);
        r.Write(0xC000, latch, 1);
        r.Write(0xC001, 0, 2);
        r.Write(0xE001, 0, 3);
        struct Asked {
            uint64_t now, dot;
        };
        std::vector<Asked> pending;
        int interrupts = 0;
        for (const A12Change& change : changes) {
            pending.push_back({change.dot, r.board.NextPictureDot(r.board, change.dot, tall)});
            r.board.A12Changed(r.board, change.high, change.dot);
            if (!r.state().Irq) continue;
            for (const Asked& a : pending) ASSERT_LE(a.dot, change.dot + 1) << "from dot " << a.now;
            pending.clear();
            ++interrupts;
            r.Write(0xE000, 0, 4);
            r.Write(0xE001, 0, 5);
        }
        EXPECT_GT(interrupts, 1);
    }
}

TEST(ConsoleMmc3, PictureUnitIsRunFarEnoughForEveryRenderingSetUp) {
    const auto sprites1000 = [](int, int) { return true; };
    const auto sprites0000 = [](int, int) { return false; };
    const auto tallMixed = [](int line, int slot) { return (slot + line) % 3 != 0; };
    const auto tallAlternating = [](int, int slot) { return slot % 2 == 0; };
    for (int resumeDot : {10, 300, 316}) {
        SCOPED_TRACE(resumeDot);
        {
            SCOPED_TRACE("background $0000, sprites $1000");
            ExpectNoLateInterrupt(false, false, sprites1000, resumeDot);
        }
        {
            SCOPED_TRACE("background $1000, sprites $0000");
            ExpectNoLateInterrupt(true, false, sprites0000, resumeDot);
        }
        {
            SCOPED_TRACE("8x16 sprites from both tables");
            ExpectNoLateInterrupt(false, true, tallMixed, resumeDot);
        }
        {
            SCOPED_TRACE("8x16 sprites alternating, background $1000");
            ExpectNoLateInterrupt(true, true, tallAlternating, resumeDot);
        }
    }
}

TEST(ConsoleMmc3, NoPictureEventWhileTheInterruptCannotRise) {
    BoardRig r(4, 16, 32);
    EXPECT_EQ(r.board.NextPictureDot(r.board, 500, false), kNever);  // disabled
    r.Write(0xC000, 0, 10);
    r.Write(0xE001, 0, 11);
    EXPECT_EQ(r.board.NextPictureDot(r.board, 500, false), 501u);  // the next clock raises it
    r.board.A12Changed(r.board, true, 600);
    ASSERT_TRUE(r.state().Irq);
    EXPECT_EQ(r.board.NextPictureDot(r.board, 700, false), kNever);  // already raised
}

// --- Mapper 16: Bandai FCG-1/2 ($6000) and LZ93D50 ($8000) ---------------------------------------

TEST(ConsoleBandai, LatchedCounterOfTheLz93d50) {
    BoardRig r(16, 8, 16);
    r.Write(0x800B, 0x34, 100);
    r.Write(0x800C, 0x12, 101);
    EXPECT_EQ(r.NextEvent(), kNever);  // not counting yet
    r.Write(0x800A, 1, 200);           // counting, from the latch
    r.ExpectInterruptAt(200 + 0x1234);
    r.Write(0x800A, 1, 5000);  // acknowledged, reloaded
    EXPECT_FALSE(r.state().Irq);
    r.ExpectInterruptAt(5000 + 0x1234);
    r.Write(0x800A, 0, 9000);  // paused
    EXPECT_FALSE(r.state().Irq);
    EXPECT_EQ(r.NextEvent(), kNever);
    r.RunTo(100000);
    EXPECT_EQ(r.state().CycleCounter, 0x1234u);
}

TEST(ConsoleBandai, DirectCounterOfTheFcgGoesRoundFromZero) {
    BoardRig r(16, 8, 16);
    EXPECT_TRUE(r.state().RegistersAt6000);
    r.Write(0x800B, 0x99, 10);  // the LZ93D50's latch: not the FCG's counter
    r.Write(0x600B, 0x10, 11);
    r.Write(0x600C, 0x00, 12);
    r.Write(0x600A, 1, 20);  // counting; the FCG has no latch to copy
    r.ExpectInterruptAt(20 + 0x10);
    r.Write(0x600A, 1, 40);  // acknowledged; the counter went on below zero
    EXPECT_EQ(r.state().CycleCounter, 0x10000u - 4);
    r.ExpectInterruptAt(40 + 0x10000 - 4);
}

TEST(ConsoleBandai, BanksAndMirroring) {
    BoardRig r(16, 8, 16);
    r.Write(0x8008, 3, 10);
    r.Write(0x6003, 9, 11);
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{6, 7, 14, 15}));
    EXPECT_EQ(ChrUnit(r.machine(), 3), 9);
    r.Write(0x8009, 3, 12);
    EXPECT_EQ(r.state().OneScreen, 1);
    r.Write(0x6009, 0, 13);
    EXPECT_EQ(r.state().OneScreen, -1);
    EXPECT_EQ(r.machine().Mirroring, 1);  // vertical
}

// --- Mapper 18: Jaleco SS88006 -------------------------------------------------------------------

TEST(ConsoleJaleco, CounterWidths) {
    struct Case {
        uint8_t control;
        uint64_t ticks;      // to the interrupt from $1232
        uint32_t afterWrap;  // the counter as the interrupt rises
    };
    const Case cases[] = {
        {0x01, 0x1233, 0xFFFF}, {0x03, 0x233, 0x1FFF}, {0x05, 0x33, 0x12FF},
        {0x07, 0x33, 0x12FF},   {0x09, 0x3, 0x123F},   {0x0F, 0x3, 0x123F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.control));
        BoardRig r(18, 8, 16);
        const uint8_t nibbles[4] = {2, 3, 2, 1};
        for (uint16_t i = 0; i < 4; ++i) r.Write(static_cast<uint16_t>(0xE000 + i), nibbles[i], 10);
        r.Write(0xF000, 0, 20);  // counter = $1232
        r.Write(0xF001, c.control, 30);
        r.ExpectInterruptAt(30 + c.ticks);
        EXPECT_EQ(r.state().CycleCounter, c.afterWrap);
        r.Write(0xF001, c.control, 100000);  // acknowledged; the counting bits went on
        EXPECT_FALSE(r.state().Irq);
        EXPECT_LE(r.NextEvent(), 100000 + (c.afterWrap & 0xFFFF) + 1);
    }
}

TEST(ConsoleJaleco, HalfByteBanksAndMirroring) {
    BoardRig r(18, 16, 32);
    r.Write(0x8002, 0x5, 10);  // $A000: bank $15
    r.Write(0x8003, 0x1, 11);
    r.Write(0x9000, 0x3, 12);  // $C000: bank 3
    r.Write(0xD002, 0xA, 13);  // character window 7: bank $AA
    r.Write(0xD003, 0xA, 14);
    r.Write(0xB000, 0x2, 15);  // window 2: bank 2
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{0, 0x15, 3, 31}));
    EXPECT_EQ(ChrUnit(r.machine(), 7), 0xAA);
    EXPECT_EQ(ChrUnit(r.machine(), 2), 2);
    r.Write(0xF002, 0, 16);
    EXPECT_EQ(r.machine().Mirroring, 0);  // horizontal
    r.Write(0xF002, 2, 17);
    EXPECT_EQ(r.state().OneScreen, 0);
}

// --- Mapper 19: Namco 163 ------------------------------------------------------------------------

TEST(ConsoleNamco, CounterCountsUpToItsTopAndStops) {
    BoardRig r(19, 8, 16);
    r.Write(0x5000, 0xF0, 10);
    r.Write(0x5800, 0xFF, 11);  // $7FF0, counting
    r.ExpectInterruptAt(11 + 0xF);
    r.RunTo(1000000);
    EXPECT_EQ(r.board.ReadExpansion(r.board, 0x5000, 0x12), 0xFF);
    EXPECT_EQ(r.board.ReadExpansion(r.board, 0x5800, 0x12), 0xFF);
    EXPECT_EQ(r.board.ReadExpansion(r.board, 0x4800, 0x12), 0x12);  // not a counter register
    EXPECT_EQ(r.NextEvent(), kNever);
    r.Write(0x5000, 0x00, 1000010);  // acknowledged: $7F00
    EXPECT_FALSE(r.state().Irq);
    r.ExpectInterruptAt(1000010 + 0xFF);
    r.Write(0x5800, 0x00, 1000500);  // $0000, stopped
    EXPECT_EQ(r.NextEvent(), kNever);
    EXPECT_EQ(r.board.ReadExpansion(r.board, 0x5800, 0), 0x00);
}

// --- Mapper 21: VRC4a / VRC4c --------------------------------------------------------------------

// The IRQ registers of either wiring: latch low, latch high, control, acknowledge.
struct Vrc4Wiring {
    const char* name;
    uint16_t reg[4];
};
const Vrc4Wiring kWirings[] = {{"VRC4a", {0xF000, 0xF002, 0xF004, 0xF006}},
                               {"VRC4c", {0xF000, 0xF040, 0xF080, 0xF0C0}}};

TEST(ConsoleVrc4, CycleModeCountsEveryCycleAndReloads) {
    for (const Vrc4Wiring& w : kWirings) {
        SCOPED_TRACE(w.name);
        BoardRig r(21, 8, 16);
        r.Write(w.reg[0], 0x0, 10);
        r.Write(w.reg[1], 0xF, 11);    // latch $F0
        r.Write(w.reg[2], 0x07, 50);   // cycle mode, enabled, enabled again after acknowledge
        r.ExpectInterruptAt(50 + 16);  // $F0 -> $FF, then the wrap
        r.Write(w.reg[3], 0, 70);      // acknowledged, still counting from $F4
        EXPECT_FALSE(r.state().Irq);
        r.ExpectInterruptAt(70 + 12);
        r.Write(w.reg[2], 0x06, 100);  // without A: the acknowledge stops it
        r.Write(w.reg[3], 0, 101);
        EXPECT_EQ(r.NextEvent(), kNever);
    }
}

TEST(ConsoleVrc4, ScanlineModePrescalesBy114114And113) {
    BoardRig r(21, 8, 16);
    r.Write(0xF000, 0xD, 10);
    r.Write(0xF002, 0xF, 11);  // latch $FD: three clocks to the wrap
    r.Write(0xF004, 0x02, 100);
    r.ExpectInterruptAt(100 + 114 + 114 + 113);
    // From the reload ($FD) on, the same three clocks, continuing the prescaler's phase.
    r.Write(0xF006, 0, 100 + 341);  // acknowledged; A clear: stopped
    EXPECT_EQ(r.NextEvent(), kNever);
    r.Write(0xF004, 0x03, 2000);  // counting again, reloaded, prescaler reset
    r.ExpectInterruptAt(2000 + 341);
    r.Write(0xF006, 0, 2341);
    r.ExpectInterruptAt(2000 + 2 * 341);
}

TEST(ConsoleVrc4, BanksOfBothWirings) {
    struct Case {
        const char* name;
        uint16_t swap, chrLow, chrHigh;
    };
    for (const Case& c :
         {Case{"VRC4a", 0x9004, 0xE004, 0xE006}, Case{"VRC4c", 0x9080, 0xE080, 0xE0C0}}) {
        SCOPED_TRACE(c.name);
        BoardRig r(21, 16, 64);
        r.Write(0x8000, 3, 10);
        r.Write(0xA000, 5, 11);
        EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{3, 5, 30, 31}));
        r.Write(c.swap, 2, 12);
        EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{30, 5, 3, 31}));
        r.Write(c.chrLow, 0x7, 13);
        r.Write(c.chrHigh, 0x1C, 14);               // five high bits: bank $1C7
        EXPECT_EQ(ChrUnit(r.machine(), 7), 0x1C7);  // of 512 KB, all nine bits count
        r.Write(0x9000, 3, 15);
        EXPECT_EQ(r.state().OneScreen, 1);
        r.Write(0x9000, 1, 16);
        EXPECT_EQ(r.state().OneScreen, -1);
        EXPECT_EQ(r.machine().Mirroring, 0);  // horizontal
    }
}

// --- NextEventCycle against stepping one cycle at a time ----------------------------------------

// After each write sequence, catching up one cycle at a time raises the interrupt exactly at the
// cycle the board names (and no board names a cycle after it).
TEST(ConsoleCounters, NextEventIsTheFirstCycleThatSeesTheInterrupt) {
    struct Setup {
        const char* name;
        int mapper;
        std::vector<Write> writes;  // at cycles 10, 11, ...
    };
    const Setup setups[] = {
        {"16", 16, {{0x800B, 0x05}, {0x800C, 0x01}, {0x800A, 1}}},
        {"16 from zero", 16, {{0x600A, 1}}},
        {"18 4-bit", 18, {{0xE000, 7}, {0xF000, 0}, {0xF001, 0x09}}},
        {"18 8-bit", 18, {{0xE000, 7}, {0xE001, 2}, {0xF000, 0}, {0xF001, 0x05}}},
        {"19", 19, {{0x5000, 0x40}, {0x5800, 0xFF}}},
        {"21 cycle", 21, {{0xF000, 0xA}, {0xF002, 0xF}, {0xF004, 0x07}}},
        {"21 scanline", 21, {{0xF000, 0x0}, {0xF002, 0xF}, {0xF004, 0x03}}},
        {"21 scanline latch 0", 21, {{0xF004, 0x03}}},
    };
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.name);
        BoardRig r(s.mapper, 8, 16);
        uint64_t cycle = 10;
        for (const Write& w : s.writes) r.Write(w.address, w.value, cycle++);
        for (int round = 0; round < 3; ++round) {
            const uint64_t named = r.NextEvent();
            ASSERT_NE(named, kNever);
            while (!r.state().Irq && cycle < named + 10) r.RunTo(++cycle);
            EXPECT_EQ(cycle, named);
            // Acknowledge and go round again where the board allows it.
            if (s.mapper == 16) r.Write(0x800A, 1, ++cycle);
            if (s.mapper == 18) r.Write(0xF001, s.writes.back().value, ++cycle);
            if (s.mapper == 19) r.Write(0x5000, 0x80, ++cycle);
            if (s.mapper == 21) r.Write(0xF006, 0, ++cycle);
        }
    }
}

// --- AxROM
// -----------------------------------------------------------------------------------------

TEST(ConsoleAxrom, BankRegisterBit4PicksTheScreen) {
    BoardRig r(7, 8, 0);
    EXPECT_EQ(r.state().OneScreen, 0);
    r.Write(0x8000, 0x13, 10);
    EXPECT_EQ(r.state().OneScreen, 1);
    EXPECT_EQ(PrgWindows(r.machine()), (PrgUnits{12, 13, 14, 15}));
    r.Write(0x8000, 0x01, 11);
    EXPECT_EQ(r.state().OneScreen, 0);
}

}  // namespace
