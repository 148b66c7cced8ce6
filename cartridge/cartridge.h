// Loading an iNES image into the machine, preparing it to run, and discharging it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

class Machine;

// A file could not be opened, read or written. what() is the message for the error box and
// names the file, e.g. Cannot open "x.nes": No such file or directory.
class CartridgeFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// False when the image is refused (the reason is in the log). File errors throw
// CartridgeFileError.
bool LoadCartridge(Machine& machine, const std::filesystem::path& path);
// The same for an image already in memory. romFileName becomes RomFileName (the battery file is
// named after it, in the current folder), so it must be a plain file name. A non-empty
// archiveName adds a log line naming the archive the image came from.
bool LoadCartridgeImage(Machine& machine, std::span<const uint8_t> image,
                        const std::string& romFileName, const std::string& archiveName = {});
// RAM windows, battery file, mapper set-up. False when the mapper is not supported; the images
// are then released and nothing of the cartridge stays mapped.
bool PrepareCartridge(Machine& machine);
// Saves battery RAM, clears the memories and page tables, releases the images. A failed save
// throws CartridgeFileError, keeps the previous battery file and leaves everything else as it was.
void DischargeCartridge(Machine& machine);
// The battery file of an image: its name up to and including the first full stop, then "sav".
std::string BatteryFileName(const std::string& romFileName);
