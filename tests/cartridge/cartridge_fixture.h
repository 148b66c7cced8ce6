// Shared pieces of the cartridge tests: a temporary working folder, iNES images built in memory,
// and readers of the page tables.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cartridge/mapper.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_machine.h"

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Program ROM where every 8 KB unit is filled with its own number, character ROM where every
// 1 KB unit is, so a window's content tells its bank.
inline std::vector<uint8_t> NumberedRom(size_t size, size_t unit) {
    std::vector<uint8_t> rom(size + 1, 0);
    for (size_t i = 0; i < size; ++i) rom[i] = static_cast<uint8_t>(i / unit);
    return rom;
}

// An iNES image: header bytes 4-8 as given, then numbered program and character ROM.
inline std::vector<uint8_t> MakeImage(int prgCount, int chrCount, uint8_t flags6 = 0,
                                      uint8_t byte7 = 0, uint8_t byte8 = 0) {
    std::vector<uint8_t> image = {'N',
                                  'E',
                                  'S',
                                  0x1A,
                                  static_cast<uint8_t>(prgCount),
                                  static_cast<uint8_t>(chrCount),
                                  flags6,
                                  byte7,
                                  byte8,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0};
    auto prg = NumberedRom(static_cast<size_t>(prgCount) * 0x4000, 0x2000);
    auto chr = NumberedRom(static_cast<size_t>(chrCount) * 0x2000, 0x400);
    image.insert(image.end(), prg.begin(), prg.end() - 1);
    image.insert(image.end(), chr.begin(), chr.end() - 1);
    return image;
}

// Puts a loaded cartridge into the machine without a file, as LoadCartridge leaves it.
inline void InstallCartridge(Machine& m, int prgCount, int chrCount, int flags6 = 0) {
    m.PrgCount = prgCount;
    m.ChrCount = chrCount;
    m.RomFlags = flags6;
    SetMirroring(m, flags6 & 1);
    m.PrgRom = NumberedRom(static_cast<size_t>(prgCount) * 0x4000, 0x2000);
    m.ChrRom = NumberedRom(static_cast<size_t>(chrCount) * 0x2000, 0x400);
}

// The 8 KB program unit that processor window 4-7 shows, -1 when it is not a whole unit of
// PrgRom.
inline int PrgUnit(const Machine& m, int window) {
    const uint8_t* page = m.CpuPages[window];
    const size_t size = static_cast<size_t>(m.PrgCount) * 0x4000;
    if (page < m.PrgRom.data() || page >= m.PrgRom.data() + size) return -1;
    const size_t offset = static_cast<size_t>(page - m.PrgRom.data());
    return offset % 0x2000 == 0 ? static_cast<int>(offset / 0x2000) : -1;
}

// The 1 KB character unit that pattern window 0-7 shows; -1 when it is not a whole unit of
// ChrRom, -2 when it is the matching 1 KB of character RAM in VideoRam.
inline int ChrUnit(const Machine& m, int window) {
    const uint8_t* page = m.PpuPages[window];
    if (page == m.VideoRam + window * 0x400) return -2;
    const size_t size = static_cast<size_t>(m.ChrCount) * 0x2000;
    if (page < m.ChrRom.data() || page >= m.ChrRom.data() + size) return -1;
    const size_t offset = static_cast<size_t>(page - m.ChrRom.data());
    return offset % 0x400 == 0 ? static_cast<int>(offset / 0x400) : -1;
}

using PrgUnits = std::array<int, 4>;
using ChrUnits = std::array<int, 8>;

inline PrgUnits PrgWindows(const Machine& m) {
    return {PrgUnit(m, 4), PrgUnit(m, 5), PrgUnit(m, 6), PrgUnit(m, 7)};
}
inline ChrUnits ChrWindows(const Machine& m) {
    ChrUnits units;
    for (int w = 0; w < 8; ++w) units[w] = ChrUnit(m, w);
    return units;
}

// Character windows as 1 KB units of a 4 KB or 8 KB bank, for readable expectations.
inline ChrUnits Chr8k(int bank) {
    ChrUnits units;
    for (int w = 0; w < 8; ++w) units[w] = bank * 8 + w;
    return units;
}
inline constexpr ChrUnits kChrRam = {-2, -2, -2, -2, -2, -2, -2, -2};

// One mapper case: a cartridge, the set-up, writes to the ROM range, and the windows after.
struct MapperCase {
    const char* name;
    int mapper;
    int prgCount;
    int chrCount;
    std::vector<Write> writes;
    PrgUnits prg;
    ChrUnits chr;
    int mirroring = 0;
    int mirrorMask = 1024;
    int flags6 = 0;
};

inline void RunMapperCase(const MapperCase& c) {
    SCOPED_TRACE(c.name);
    TestMachine t;
    InstallCartridge(t.machine, c.prgCount, c.chrCount, c.flags6);
    ASSERT_TRUE(SetupMapper(t.machine, c.mapper));
    WriteAll(t.machine, c.writes);
    EXPECT_EQ(PrgWindows(t.machine), c.prg);
    EXPECT_EQ(ChrWindows(t.machine), c.chr);
    EXPECT_EQ(t.machine.Mirroring, c.mirroring);
    EXPECT_EQ(t.machine.MirrorMask, c.mirrorMask);
}

// Character windows 0-7 as consecutive 1 KB units from `first`, with some replaced.
inline ChrUnits ChrFrom(int first, std::initializer_list<std::pair<int, int>> changes = {}) {
    ChrUnits units;
    for (int w = 0; w < 8; ++w) units[w] = first + w;
    for (auto [window, unit] : changes) units[window] = unit;
    return units;
}
