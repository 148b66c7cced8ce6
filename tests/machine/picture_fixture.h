// Picture fixtures whose rendered pixels can be decoded back into where they came from.
#pragma once

#include <algorithm>
#include <cstdint>

#include "tests/support/test_machine.h"

// Background palette bytes are 0x20 + entry, sprite palette bytes 0x30 + entry.
constexpr uint8_t kBackgroundColor = 0x20;
constexpr uint8_t kSpriteColor = 0x30;

// What one 8-pixel background slot of a picture row shows.
struct TileSlot {
    int table;  // 0-3: name table $2000 + $400 * table
    int tile;   // tile number
    int fineY;  // pattern line
    bool operator==(const TileSlot&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TileSlot& s) {
    return out << "{table " << s.table << ", tile " << s.tile << ", line " << s.fineY << "}";
}

class PictureFixture : public TestMachine {
public:
    // Background tile k, pattern line r: low plane k, high plane r; so a slot's pixels spell the
    // tile number and the pattern line. Name table n holds tile (32 * R + C) AND $FF at row R,
    // column C, and every attribute selects sub-palette n.
    void FillDecodableBackground() {
        for (int k = 0; k < 256; ++k) {
            for (int r = 0; r < 8; ++r) {
                machine.VideoRam[16 * k + r] = static_cast<uint8_t>(k);
                machine.VideoRam[16 * k + 8 + r] = static_cast<uint8_t>(r);
            }
        }
        for (int n = 0; n < 4; ++n) {
            uint8_t* table = machine.VideoRam + 0x2000 + 0x400 * n;
            for (int i = 0; i < 960; ++i) table[i] = static_cast<uint8_t>(i);
            std::fill(table + 0x3C0, table + 0x400, static_cast<uint8_t>(0x55 * n));
        }
        FillPalettes();
    }
    void FillPalettes() {
        for (int i = 0; i < 16; ++i) {
            machine.VideoRam[0x3F00 + i] = static_cast<uint8_t>(kBackgroundColor + i);
            machine.VideoRam[0x3F10 + i] = static_cast<uint8_t>(kSpriteColor + i);
        }
    }
    TileSlot Decode(int row, int slot) const {
        const uint8_t* pixels = machine.FramePicture[row] + 8 * slot;
        int lo = 0, hi = 0, table = -1;
        for (int j = 0; j < 8; ++j) {
            const int entry = pixels[j] - kBackgroundColor;
            if (entry < 0 || entry > 15) return {-1, -1, -1};
            const int sub = entry >> 2;
            if (table >= 0 && sub != table) return {-1, -1, -1};
            table = sub;
            lo = (lo << 1) | (entry & 1);
            hi = (hi << 1) | ((entry >> 1) & 1);
        }
        return {table, lo, hi};
    }
    // The slot a background scrolled by whole tiles shows, written out independently of the
    // renderer: the picture spans a 2 x 2 arrangement of 32 x 30 tile tables.
    static TileSlot Expected(int scrollX, int scrollY, int startTable, int row, int slot) {
        const int v = scrollY + row;
        int tableRow = v / 8, column = scrollX / 8 + slot;
        int table = startTable;
        if (tableRow >= 30) tableRow -= 30, table ^= 2;
        if (column >= 32) column -= 32, table ^= 1;
        return {table, (32 * tableRow + column) & 0xFF, v % 8};
    }
    void ClearPicture(uint8_t value) {
        std::fill(&machine.FramePicture[0][0], &machine.FramePicture[0][0] + 256 * 240, value);
    }
};
