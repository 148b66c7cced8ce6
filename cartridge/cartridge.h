// Loading an iNES image into the machine, preparing it to run, and discharging it.
#pragma once

#include <filesystem>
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
// RAM windows, battery file, mapper set-up. False when the mapper is not supported; the images
// are then released and nothing of the cartridge stays mapped.
bool PrepareCartridge(Machine& machine);
// Saves battery RAM, clears the memories and page tables, releases the images. A failed save
// throws CartridgeFileError, keeps the previous battery file and leaves everything else as it was.
void DischargeCartridge(Machine& machine);
// The battery file of an image: its name up to and including the first full stop, then "sav".
std::string BatteryFileName(const std::string& romFileName);
