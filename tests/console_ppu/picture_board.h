// A picture unit wired to its own memories: 8 KB of pattern RAM, 2 KB of name tables mirrored
// vertically, 256 bytes of OAM and a picture; helpers to run it to a line and dot.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console_ppu/picture_unit.h"

struct A12Edge {
    bool High;
    uint64_t Dot;
    bool operator==(const A12Edge&) const = default;
};

struct PictureBoard {
    static constexpr int kFrameDots = 341 * 262;

    std::array<uint8_t, 0x2000> Pattern{};
    std::array<uint8_t, 0x800> NameTables{};
    std::array<uint8_t, 256> Oam{};
    uint8_t Picture[240][256] = {};
    uint8_t* Pages[8] = {};
    std::vector<A12Edge> Edges;
    PictureUnit Unit;

    PictureBoard() {
        for (int i = 0; i < 8; ++i) Pages[i] = Pattern.data() + i * 0x400;
        Unit.PatternPages = Pages;
        Unit.PatternWritable = true;
        Unit.NameTablePages[0] = Unit.NameTablePages[2] = NameTables.data();
        Unit.NameTablePages[1] = Unit.NameTablePages[3] = NameTables.data() + 0x400;
        Unit.Oam = Oam.data();
        Unit.Picture = Picture;
        Unit.PowerOn();
    }
    PictureBoard(const PictureBoard&) = delete;
    PictureBoard& operator=(const PictureBoard&) = delete;

    void WatchA12() {
        Unit.A12Context = this;
        Unit.A12Changed = [](void* context, bool high, uint64_t dot) {
            static_cast<PictureBoard*>(context)->Edges.push_back({high, dot});
        };
    }

    // Runs until the next dot to execute is (line, dot); no movement when already there.
    void RunUntil(int line, int dot) {
        const int now = Unit.Line() * 341 + Unit.LineDot();
        int delta = line * 341 + dot - now;
        if (delta < 0) delta += kFrameDots;
        if (delta > 2) Unit.RunTo(Unit.Dots() + static_cast<uint64_t>(delta - 2));
        while (Unit.Line() != line || Unit.LineDot() != dot) Unit.RunTo(Unit.Dots() + 1);
    }

    // Past the reset window (writes to $2000/$2001/$2005/$2006 work again), into vertical blank.
    void Settle() {
        RunUntil(261, 2);
        RunUntil(241, 10);
        Unit.ReadRegister(2);
    }

    void Write(uint16_t address, uint8_t value) { Unit.WriteRegister(address, value); }
    uint8_t Read(uint16_t address) { return Unit.ReadRegister(address); }
    void SetAddress(uint16_t address) {
        Read(2);
        Write(6, static_cast<uint8_t>(address >> 8));
        Write(6, static_cast<uint8_t>(address));
    }
    void Poke(uint16_t address, uint8_t value) {
        SetAddress(address);
        Write(7, value);
    }
};
