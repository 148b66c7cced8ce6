#include "platform/snapshot_file.h"

#include <cctype>
#include <string>

#include "platform/bmp_writer.h"
#include "platform/png_writer.h"

void WriteSnapshot(const std::filesystem::path& path, const uint8_t (&picture)[240][256],
                   const std::array<uint32_t, 256>& colorTable) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") {
        WritePng(path, picture, colorTable);
    } else {
        WriteBmp(path, picture, colorTable);
    }
}
