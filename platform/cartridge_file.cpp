#include "platform/cartridge_file.h"

#include "cartridge/cartridge.h"
#include "platform/archive_image.h"

bool LoadCartridgeFile(Machine& machine, const std::filesystem::path& path) {
    if (!IsArchive(path)) return LoadCartridge(machine, path);
    const ArchiveImage image = ExtractArchiveImage(path);
    return LoadCartridgeImage(machine, image.bytes, image.romFileName, path.filename().string());
}
