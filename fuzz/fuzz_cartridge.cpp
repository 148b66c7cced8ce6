// An arbitrary file given to the loader, prepared and run for a few frames, then discharged.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cartridge/cartridge.h"
#include "fuzz/fuzz_host.h"
#include "sound/mmcx.h"

namespace {
std::filesystem::path WorkFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "zorbel-fuzz-cartridge";
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);  // battery files land here
        return path;
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = WorkFolder() / "fuzz.nes";
    // Each input starts without a battery file, so a run never depends on the one before.
    std::filesystem::remove(WorkFolder() / "fuzz.sav");
    {
        std::ofstream out(image, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    RunCartridge(image, 4, static_cast<uint32_t>(size));
    return 0;
}
