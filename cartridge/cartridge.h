// Loading an iNES image into the machine, preparing it to run, and discharging it.
#pragma once

#include <filesystem>

class Machine;

// False when the image is refused (the reason is in the log). File errors throw
// std::runtime_error (or a subclass) with a message for the error box.
bool LoadCartridge(Machine& machine, const std::filesystem::path& path);
// RAM windows, battery file, mapper set-up. False when the mapper is not supported.
bool PrepareCartridge(Machine& machine);
// Saves battery RAM, clears the memories and page tables, releases the images.
void DischargeCartridge(Machine& machine);
