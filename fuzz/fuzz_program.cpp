// An arbitrary program under an arbitrary mapper, run for many frames with random joypad input.
// Input: byte 0 picks the mapper, byte 1 the header flags, bytes 2-3 the bank counts, the rest
// fills program and character ROM (repeated to their size).
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "cartridge/cartridge.h"
#include "fuzz/fuzz_host.h"
#include "sound/mmcx.h"

namespace {
// The boards a generated cartridge picks from (a first byte of $F0 or more names its own).
constexpr std::array<uint8_t, 41> kMappers = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 15, 16, 17, 18, 19,  21,  22,  23, 24,
    25, 26, 32, 33, 34, 48, 65, 67, 68, 69, 73, 77, 80, 82, 85, 96, 153, 159, 207, 210};

std::filesystem::path WorkFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "zorbel-fuzz-program";
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
        return path;
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const uint8_t mapper = data[0] < 0xF0 ? kMappers[data[0] % kMappers.size()] : data[0];
    const uint8_t prgCount = static_cast<uint8_t>(1 + data[2] % 4);
    const uint8_t chrCount = static_cast<uint8_t>(data[3] % 3);
    std::vector<uint8_t> image = {'N',
                                  'E',
                                  'S',
                                  0x1A,
                                  prgCount,
                                  chrCount,
                                  static_cast<uint8_t>((mapper << 4) | (data[1] & 0x0B)),
                                  static_cast<uint8_t>(mapper & 0xF0),
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0};
    const size_t body = prgCount * 16384u + chrCount * 8192u;
    const uint8_t* program = data + 4;
    const size_t programSize = size - 4;
    for (size_t i = 0; i < body; ++i) image.push_back(program[i % programSize]);

    const auto path = WorkFolder() / "program.nes";
    std::filesystem::remove(WorkFolder() / "program.sav");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }
    RunCartridge(path, 30, static_cast<uint32_t>(data[1] * 7919u + size));
    return 0;
}
