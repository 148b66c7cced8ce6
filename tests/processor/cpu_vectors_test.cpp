// Runs the outside single-instruction vectors: one file per documented opcode, each line a
// start state, one instruction on a flat bus, and the expected registers and memory. Every
// case runs twice: on the record loop, and on the windowed loop that the machine uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_bus.h"

namespace {

namespace fs = std::filesystem;

struct Registers {
    uint16_t PC;
    uint8_t S, A, X, Y, P;
};

struct VectorCase {
    std::string index;
    Registers before, after;
    std::vector<std::pair<uint16_t, uint8_t>> memBefore, memAfter;
};

unsigned Hex(const std::string& text) {
    return static_cast<unsigned>(std::stoul(text, nullptr, 16));
}

bool ParseRegisters(std::istringstream& in, Registers& r) {
    std::string pc, s, a, x, y, p;
    if (!(in >> pc >> s >> a >> x >> y >> p)) return false;
    r = {static_cast<uint16_t>(Hex(pc)), static_cast<uint8_t>(Hex(s)),
         static_cast<uint8_t>(Hex(a)),   static_cast<uint8_t>(Hex(x)),
         static_cast<uint8_t>(Hex(y)),   static_cast<uint8_t>(Hex(p))};
    return true;
}

// Reads "addr:val" pairs up to the next '|' or the end of the line.
void ParseMemory(std::istringstream& in, std::vector<std::pair<uint16_t, uint8_t>>& out) {
    std::string word;
    while (in >> word && word != "|") {
        const auto colon = word.find(':');
        out.emplace_back(static_cast<uint16_t>(Hex(word.substr(0, colon))),
                         static_cast<uint8_t>(Hex(word.substr(colon + 1))));
    }
}

bool ParseCase(const std::string& line, VectorCase& c) {
    std::istringstream in(line);
    std::string op, bar;
    if (!(in >> op >> c.index) || !ParseRegisters(in, c.before) || !(in >> bar) || bar != "|")
        return false;
    ParseMemory(in, c.memBefore);
    if (!ParseRegisters(in, c.after) || !(in >> bar) || bar != "|") return false;
    ParseMemory(in, c.memAfter);
    return true;
}

std::string Hex2(unsigned v, int width = 2) {
    std::ostringstream out;
    out << std::hex;
    out.width(width);
    out.fill('0');
    out << v;
    return out.str();
}

// Returns a description of every difference, empty when the case passes.
template <class Bus>
std::string RunCase(Bus& bus, const VectorCase& c) {
    bus.Fill(0);
    for (auto [address, value] : c.memBefore) bus.At(address) = value;
    CpuState cpu{};
    cpu.PC = c.before.PC;
    cpu.S = c.before.S;
    cpu.A = c.before.A;
    cpu.X = c.before.X;
    cpu.Y = c.before.Y;
    cpu.P = c.before.P;
    cpu.LineBudget = 115;
    cpu.CyclesLeft = 1;
    const uint16_t returned = CpuRun(cpu, bus);

    std::string diff;
    auto check = [&](const char* name, unsigned got, unsigned want, int width = 2) {
        if (got != want)
            diff += std::string(" ") + name + "=" + Hex2(got, width) + " want " + Hex2(want, width);
    };
    check("PC", cpu.PC, c.after.PC, 4);
    check("returned", returned, c.after.PC, 4);
    check("S", cpu.S, c.after.S);
    check("A", cpu.A, c.after.A);
    check("X", cpu.X, c.after.X);
    check("Y", cpu.Y, c.after.Y);
    check("P", cpu.P, c.after.P);
    for (auto [address, value] : c.memAfter) {
        const std::string name = "[" + Hex2(address, 4) + "]";
        check(name.c_str(), bus.At(address), value);
    }
    return diff;
}

// One file per opcode, named by its two hex digits ("a9.txt"); the folder also holds a README.
bool IsVectorFile(const fs::path& path) {
    const std::string stem = path.stem().string();
    return path.extension() == ".txt" && stem.size() == 2 && std::isxdigit(stem[0]) &&
           std::isxdigit(stem[1]);
}

TEST(CpuVectors, EveryCasePasses) {
    const fs::path folder = fs::path(ZORBEL_SHARED_DIR) / "cpu-vectors";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no vector folder at " << folder;

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (IsVectorFile(entry.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no vector files in " << folder;

    FlatBus bus;              // LineTick answers leStop: one instruction per run
    WindowedBus windowedBus;  // the same on the windowed loop
    int cases = 0, failures = 0;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line;
        int fileCases = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            VectorCase c;
            if (!ParseCase(line, c)) {
                ADD_FAILURE() << file.filename().string() << ": unreadable line: " << line;
                continue;
            }
            ++fileCases;
            std::string diff = RunCase(bus, c);
            const std::string windowedDiff = RunCase(windowedBus, c);
            if (!windowedDiff.empty()) diff += " | windowed loop:" + windowedDiff;
            if (!diff.empty() && ++failures <= 50)
                ADD_FAILURE() << file.filename().string() << " case " << c.index << ":" << diff;
        }
        EXPECT_GT(fileCases, 0) << file.filename().string() << " holds no case";
        cases += fileCases;
    }
    EXPECT_EQ(failures, 0) << failures << " of " << cases << " cases failed";
}

}  // namespace
