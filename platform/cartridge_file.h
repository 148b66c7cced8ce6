// Loads a cartridge from a file that is either an iNES image or an archive holding one.
#pragma once

#include <filesystem>

class Machine;

// As LoadCartridge for a plain image. For an archive (see IsArchive), the image is taken out
// first: the log names the archive and the member, and RomFileName (hence the battery file) is
// the member's plain name. Archive errors throw CartridgeFileError naming the archive.
bool LoadCartridgeFile(Machine& machine, const std::filesystem::path& path);
