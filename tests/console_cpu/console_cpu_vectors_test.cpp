// Runs the single-instruction vectors of the console model's processor: each line a start state
// on a flat 64 KB bus, one Step(), and the expected registers, memory and every bus cycle.
// The folder is $ZORBEL_CONSOLE_VECTORS if set, else the shared console-cpu-vectors folder.
// The opcodes whose results differ from chip to chip (unstable/) are counted, not required.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console_cpu/console_cpu.h"

namespace {

namespace fs = std::filesystem;

struct BusCycle {
    uint16_t address;
    uint8_t value;
    bool write;
    bool operator==(const BusCycle&) const = default;
};

// Flat memory, lines never asserted; records every cycle.
class FlatBus {
public:
    std::array<uint8_t, 0x10000> Memory{};
    std::array<BusCycle, 16> Cycles{};
    size_t CycleCount = 0;

    uint8_t Read(uint16_t address) {
        Record({address, Memory[address], false});
        return Memory[address];
    }
    void Write(uint16_t address, uint8_t value) {
        Record({address, value, true});
        Memory[address] = value;
    }
    bool NmiLine() const { return false; }
    bool IrqLine() const { return false; }
    bool ReadWasHeld() const { return false; }

private:
    void Record(BusCycle cycle) {
        if (CycleCount < Cycles.size()) Cycles[CycleCount] = cycle;
        ++CycleCount;
    }
};

struct Registers {
    uint16_t PC = 0;
    uint8_t S = 0, A = 0, X = 0, Y = 0, P = 0;
};

struct VectorCase {
    std::string_view index;
    Registers before, after;
    std::vector<std::pair<uint16_t, uint8_t>> memBefore, memAfter;
    std::vector<BusCycle> cycles;
};

// Splits a line at spaces, one word at a time.
class Words {
public:
    explicit Words(std::string_view line) : rest_(line) {}
    bool Next(std::string_view& word) {
        const size_t start = rest_.find_first_not_of(' ');
        if (start == std::string_view::npos) return false;
        rest_.remove_prefix(start);
        const size_t end = std::min(rest_.find(' '), rest_.size());
        word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return true;
    }

private:
    std::string_view rest_;
};

template <class T>
bool ParseHex(std::string_view text, T& out) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size() ||
        value > std::numeric_limits<T>::max())
        return false;
    out = static_cast<T>(value);
    return true;
}

bool ParseRegisters(Words& words, Registers& r) {
    std::string_view pc, s, a, x, y, p;
    return words.Next(pc) && words.Next(s) && words.Next(a) && words.Next(x) && words.Next(y) &&
           words.Next(p) && ParseHex(pc, r.PC) && ParseHex(s, r.S) && ParseHex(a, r.A) &&
           ParseHex(x, r.X) && ParseHex(y, r.Y) && ParseHex(p, r.P);
}

bool ParseBar(Words& words) {
    std::string_view bar;
    return words.Next(bar) && bar == "|";
}

// "addr:val" words up to the next '|'.
bool ParseMemory(Words& words, std::vector<std::pair<uint16_t, uint8_t>>& out) {
    std::string_view word;
    while (words.Next(word) && word != "|") {
        const size_t colon = word.find(':');
        uint16_t address = 0;
        uint8_t value = 0;
        if (colon == std::string_view::npos || !ParseHex(word.substr(0, colon), address) ||
            !ParseHex(word.substr(colon + 1), value))
            return false;
        out.emplace_back(address, value);
    }
    return true;
}

// "addr:val:r" or "addr:val:w" words to the end of the line.
bool ParseCycles(Words& words, std::vector<BusCycle>& out) {
    std::string_view word;
    while (words.Next(word)) {
        BusCycle cycle{};
        if (word.size() != 9 || word[4] != ':' || word[7] != ':' ||
            !ParseHex(word.substr(0, 4), cycle.address) ||
            !ParseHex(word.substr(5, 2), cycle.value))
            return false;
        if (word[8] != 'r' && word[8] != 'w') return false;
        cycle.write = word[8] == 'w';
        out.push_back(cycle);
    }
    return !out.empty();
}

bool ParseCase(std::string_view line, VectorCase& c) {
    c.memBefore.clear();
    c.memAfter.clear();
    c.cycles.clear();
    Words words(line);
    std::string_view opcode;
    return words.Next(opcode) && words.Next(c.index) && ParseRegisters(words, c.before) &&
           ParseBar(words) && ParseMemory(words, c.memBefore) && ParseRegisters(words, c.after) &&
           ParseBar(words) && ParseMemory(words, c.memAfter) && ParseCycles(words, c.cycles);
}

std::string Hex(unsigned value, int width) {
    std::ostringstream out;
    out << std::hex;
    out.width(width);
    out.fill('0');
    out << value;
    return out.str();
}

std::string Describe(const BusCycle& cycle) {
    return Hex(cycle.address, 4) + ":" + Hex(cycle.value, 2) + (cycle.write ? ":w" : ":r");
}

// Runs one case; returns an empty string when it passes, else what differs. Leaves the memory
// all zero again for the next case.
std::string RunCase(FlatBus& bus, ConsoleCpu<FlatBus>& cpu, const VectorCase& c) {
    for (auto [address, value] : c.memBefore) bus.Memory[address] = value;
    bus.CycleCount = 0;
    cpu.State = ConsoleCpuState{};
    cpu.State.PC = c.before.PC;
    cpu.State.S = c.before.S;
    cpu.State.A = c.before.A;
    cpu.State.X = c.before.X;
    cpu.State.Y = c.before.Y;
    cpu.State.P = c.before.P;
    cpu.Step();

    std::string diff;
    const ConsoleCpuState& s = cpu.State;
    const auto check = [&](const char* name, unsigned got, unsigned want, int width) {
        if (got != want)
            diff += std::string(" ") + name + "=" + Hex(got, width) + " want " + Hex(want, width);
    };
    check("PC", s.PC, c.after.PC, 4);
    check("S", s.S, c.after.S, 2);
    check("A", s.A, c.after.A, 2);
    check("X", s.X, c.after.X, 2);
    check("Y", s.Y, c.after.Y, 2);
    check("P", s.P, c.after.P, 2);
    for (auto [address, value] : c.memAfter) {
        if (bus.Memory[address] != value)
            diff += " [" + Hex(address, 4) + "]=" + Hex(bus.Memory[address], 2) + " want " +
                    Hex(value, 2);
    }
    const size_t recorded = std::min(bus.CycleCount, bus.Cycles.size());
    if (bus.CycleCount != c.cycles.size() ||
        !std::equal(c.cycles.begin(), c.cycles.end(), bus.Cycles.begin())) {
        diff += " cycles:";
        for (size_t i = 0; i < recorded; ++i) diff += " " + Describe(bus.Cycles[i]);
        diff += " want:";
        for (const BusCycle& cycle : c.cycles) diff += " " + Describe(cycle);
    }

    if (bus.CycleCount > bus.Cycles.size()) {
        bus.Memory.fill(0);
    } else {
        for (auto [address, value] : c.memBefore) bus.Memory[address] = 0;
        for (size_t i = 0; i < recorded; ++i)
            if (bus.Cycles[i].write) bus.Memory[bus.Cycles[i].address] = 0;
    }
    return diff;
}

struct Tally {
    int passed = 0;
    int failed = 0;
    std::vector<std::string> firstFailures;  // a few, to show what is wrong
};

void RunFile(const fs::path& file, FlatBus& bus, ConsoleCpu<FlatBus>& cpu, Tally& tally) {
    constexpr size_t kFailuresShown = 12;
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string_view rest(text);
    VectorCase c;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::string diff = ParseCase(line, c) ? RunCase(bus, cpu, c) : " unreadable line";
        if (diff.empty()) {
            ++tally.passed;
            continue;
        }
        ++tally.failed;
        if (tally.firstFailures.size() < kFailuresShown)
            tally.firstFailures.push_back(file.filename().string() + " case " +
                                          std::string(c.index) + ":" + diff);
    }
}

fs::path VectorFolder() {
    const char* chosen = std::getenv("ZORBEL_CONSOLE_VECTORS");
    if (chosen != nullptr && *chosen != '\0') return chosen;
    return fs::path(ZORBEL_SHARED_DIR) / "console-cpu-vectors";
}

std::vector<fs::path> VectorFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".txt" &&
            entry.path().filename() != "README.txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

Tally RunFolder(const fs::path& folder) {
    auto bus = std::make_unique<FlatBus>();
    ConsoleCpu<FlatBus> cpu(*bus);
    Tally tally;
    for (const fs::path& file : VectorFiles(folder)) RunFile(file, *bus, cpu, tally);
    return tally;
}

std::string Report(const Tally& tally) {
    std::string text;
    for (const std::string& failure : tally.firstFailures) text += "  " + failure + "\n";
    return text;
}

TEST(ConsoleCpuVectors, EveryOpcodeMatchesItsCyclesRegistersAndMemory) {
    const fs::path folder = VectorFolder();
    ASSERT_TRUE(fs::is_directory(folder)) << folder << " is missing";
    ASSERT_FALSE(VectorFiles(folder).empty()) << "no vector files in " << folder;
    const Tally tally = RunFolder(folder);
    std::printf("console cpu vectors: %d passed, %d failed\n", tally.passed, tally.failed);
    RecordProperty("passed", tally.passed);
    RecordProperty("failed", tally.failed);
    EXPECT_GT(tally.passed, 0);
    EXPECT_EQ(tally.failed, 0) << Report(tally);
}

// Chip-dependent opcodes: their figure is reported, a mismatch is not a failure.
TEST(ConsoleCpuVectors, UnstableOpcodesAreCounted) {
    const fs::path folder = VectorFolder() / "unstable";
    ASSERT_TRUE(fs::is_directory(folder)) << folder << " is missing";
    const Tally tally = RunFolder(folder);
    std::printf("console cpu vectors, unstable: %d passed, %d failed\n", tally.passed,
                tally.failed);
    if (tally.failed != 0) std::printf("%s", Report(tally).c_str());
    RecordProperty("passed", tally.passed);
    RecordProperty("failed", tally.failed);
    EXPECT_GT(tally.passed + tally.failed, 0);
}

}  // namespace
