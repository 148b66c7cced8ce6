#include "platform/snapshot_file.h"

#include "platform/bmp_writer.h"
#include "platform/file_names.h"
#include "platform/png_writer.h"

void WriteSnapshot(const std::filesystem::path& path, const uint8_t (&picture)[240][256],
                   const std::array<uint32_t, 256>& colorTable) {
    if (LowerExtension(path) == ".png") {
        WritePng(path, picture, colorTable);
    } else {
        WriteBmp(path, picture, colorTable);
    }
}
