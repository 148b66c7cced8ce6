// Runs the public test cartridges of the shared test data through the console model and reads
// their verdicts from memory, as the folder's README and manifest.tsv describe: a status byte
// at $6000 for the newer ones, text in name table 0 for the older ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "machine/memory_dump.h"
#include "tools/input_script.h"

inline std::filesystem::path TestRomFolder() {
    return std::filesystem::path(ZORBEL_SHARED_DIR) / "test-roms";
}

struct TestRom {
    std::string name;  // suite/test
    std::string path;  // relative to the folder
    std::string read;  // 6000, text, passed, code or match:RE
    int64_t frames = 0;
    std::string input;  // "-" for none
};

inline void PrintTo(const TestRom& rom, std::ostream* out) {
    *out << rom.name;
}

// Every cartridge of manifest.tsv; empty when the file is missing.
inline std::vector<TestRom> ReadTestRomManifest() {
    std::vector<TestRom> roms;
    std::ifstream in(TestRomFolder() / "manifest.tsv");
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {  // the column names
            header = false;
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (fields.size() < 5) continue;
        roms.push_back({fields[0], fields[1], fields[2], std::stoll(fields[3]), fields[4]});
    }
    return roms;
}

// Name table 0 as text, one string per row (trailing blanks cut), for each way the cartridges
// draw characters: tile = ASCII code, or that plus $40, $A0 or $E0.
inline std::vector<std::vector<std::string>> NameTableTexts(const Machine& machine) {
    static constexpr int kOffsets[] = {0x00, 0x40, 0xA0, 0xE0};
    std::vector<std::vector<std::string>> texts;
    for (const int offset : kOffsets) {
        std::vector<std::string> rows;
        for (int row = 0; row < 30; ++row) {
            std::string text;
            for (int column = 0; column < 32; ++column) {
                const int tile =
                    machine.Model->PeekPicture(static_cast<uint16_t>(0x2000 + row * 32 + column));
                const int c = (tile - offset) & 0xFF;
                text.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : ' ');
            }
            text.erase(text.find_last_not_of(' ') + 1);
            rows.push_back(text);
        }
        texts.push_back(rows);
    }
    return texts;
}

inline std::string JoinedRows(const std::vector<std::string>& rows) {
    std::string joined;
    for (const std::string& row : rows) {
        const size_t first = row.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (!joined.empty()) joined += " | ";
        joined += row.substr(first);
    }
    return joined;
}

// The verdict so far: nullopt while the cartridge has not decided; "" passed; otherwise why not.
inline std::optional<std::string> ReadVerdict(const Machine& machine, const TestRom& rom) {
    const auto peek = [&](uint16_t a) { return PeekProcessorMemory(machine, a); };
    if (rom.read == "6000") {
        if (peek(0x6001) != 0xDE || peek(0x6002) != 0xB0 || peek(0x6003) != 0x61) return {};
        const uint8_t status = peek(0x6000);
        if (status == 0x80 || status == 0x81) return {};
        if (status == 0) return std::string();
        std::string message;
        for (uint16_t a = 0x6004; a < 0x7000 && peek(a) != 0; ++a) {
            message.push_back(static_cast<char>(peek(a)));
        }
        return "status " + std::to_string(status) + ": " + message;
    }
    for (const auto& rows : NameTableTexts(machine)) {
        const std::string joined = JoinedRows(rows);
        if (rom.read == "text") {
            if (joined.find("Passed") != std::string::npos) return std::string();
            if (joined.find("Failed") != std::string::npos ||
                joined.find("Error") != std::string::npos) {
                return joined;
            }
        } else if (rom.read == "passed") {
            if (joined.find("PASSED") != std::string::npos) return std::string();
            if (joined.find("FAILED") != std::string::npos) return joined;
        } else if (rom.read == "code") {
            static const std::regex code(R"(\$([0-9A-F]{2}))");
            std::string last;
            for (std::sregex_iterator it(joined.begin(), joined.end(), code), end; it != end;
                 ++it) {
                last = (*it)[1];
            }
            if (last == "01") return std::string();
            if (!last.empty()) return joined;
        } else if (rom.read.rfind("match:", 0) == 0) {
            const std::regex expected(rom.read.substr(6));
            if (std::regex_search(joined, expected)) return std::string();
        }
    }
    return {};
}

// Stops the run at each frame's message pump once the verdict is in (or the frames are spent),
// presses reset and joypad buttons as the cartridge's input script says.
class TestRomHost : public Host {
public:
    TestRomHost(const TestRom& rom, InputScript input) : rom_(rom), input_(std::move(input)) {}
    void Attach(Machine& machine) { machine_ = &machine; }
    void PumpMessages() override {
        ++frames_;
        buttons_ = input_.ButtonsAt(frames_);
        if (rom_.read == "6000") {
            // The cartridge asks for the reset button with status $81, to be pressed at least
            // 100 ms later; some ask more than once, so the button follows the asking rather
            // than the manifest's frame.
            const bool asks = PeekProcessorMemory(*machine_, 0x6000) == 0x81 &&
                              PeekProcessorMemory(*machine_, 0x6001) == 0xDE;
            askedSince_ = asks ? (askedSince_ < 0 ? frames_ : askedSince_) : -1;
            if (asks && frames_ - askedSince_ == kResetDelayFrames) PressResetInRun(*machine_);
        } else if (input_.ResetAt(frames_)) {
            PressResetInRun(*machine_);
        }
        // Text verdicts are read a few times a second; the status byte every frame.
        if (rom_.read == "6000" || frames_ % 8 == 0) verdict_ = ReadVerdict(*machine_, rom_);
        if (verdict_ || frames_ >= rom_.frames) machine_->Running = false;
    }
    uint8_t PollInput1() override { return InputStatesFromPad(buttons_); }
    const std::optional<std::string>& Verdict() const { return verdict_; }
    int64_t Frames() const { return frames_; }

private:
    const TestRom& rom_;
    InputScript input_;
    Machine* machine_ = nullptr;
    static constexpr int64_t kResetDelayFrames = 12;  // 200 ms
    int64_t frames_ = 0;
    int64_t askedSince_ = -1;  // the frame the cartridge started asking for reset
    uint8_t buttons_ = 0;
    std::optional<std::string> verdict_;
};

// Runs one cartridge in the console model; the verdict ("" passed), or why there is none.
inline std::string RunTestRom(const TestRom& rom) {
    const std::filesystem::path image = TestRomFolder() / rom.path;
    if (!std::filesystem::exists(image)) return "missing: " + image.string();
    TestRomHost host(rom, rom.input == "-" ? InputScript() : InputScript::Parse(rom.input));
    auto machine = std::make_unique<Machine>(host);
    host.Attach(*machine);
    machine->ModelKind = MachineModelKind::Console;
    if (!BootCartridge(*machine, image)) return "refused";
    machine->Running = true;
    RunMachine(*machine);
    if (!host.Verdict()) {
        return "no verdict after " + std::to_string(host.Frames()) + " frames";
    }
    return *host.Verdict();
}
