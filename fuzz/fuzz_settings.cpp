// An arbitrary settings file given to the settings reader. Every setting must come out either as
// read or as its default, with at most one error report per value.
#include <QCoreApplication>
#include <QSettings>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_host.h"
#include "shell/settings.h"

namespace {
// Values LoadSettings reads: 2 general, 9 per joypad, the view, the mode, 5 recent files and
// the MIDI output.
constexpr int kValuesRead = 2 + 9 * 2 + 2 + 5 + 1;

std::filesystem::path WorkFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "zorbel-fuzz-settings";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Values Qt would decode as "@Variant(...)" are refused by LoadSettings itself (a stored
    // length could ask for any amount of memory); regressions/fuzz_settings keeps the finding.
    // QSettings keeps parsed files by path; a fresh folder for each input makes it read this one.
    static uint64_t serial = 0;
    const auto location = WorkFolder() / std::to_string(serial++);
    std::filesystem::create_directories(location / "Quillmark");
    {
        std::ofstream out(location / "Quillmark" / "Zorbel.conf", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(location.string()));

    FuzzHost host;
    auto machine = std::make_unique<Machine>(host);
    int reports = 0;
    LoadSettings(*machine, [&reports](const QString&) { ++reports; });
    if (reports > kValuesRead || machine->RecentFiles.size() > 5) std::abort();
    std::filesystem::remove_all(location);
    return 0;
}
