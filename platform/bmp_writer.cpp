#include "platform/bmp_writer.h"

#include <vector>

#include "platform/byte_file.h"

namespace {
constexpr uint32_t kWidth = 256;
constexpr uint32_t kHeight = 240;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t kColorTableSize = 256 * 4;
constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + kColorTableSize;
constexpr uint32_t kPixelSize = kWidth * kHeight;  // 256-byte rows need no padding

}  // namespace

void WriteBmp(const std::filesystem::path& path, const uint8_t (&picture)[240][256],
              const std::array<uint32_t, 256>& colorTable) {
    std::vector<uint8_t> data;
    data.reserve(kPixelOffset + kPixelSize);

    data.push_back('B');
    data.push_back('M');
    Put32(data, kPixelOffset + kPixelSize);
    Put32(data, 0);  // reserved
    Put32(data, kPixelOffset);

    Put32(data, kInfoHeaderSize);
    Put32(data, kWidth);
    Put32(data, kHeight);  // positive: bottom row first
    Put16(data, 1);        // planes
    Put16(data, 8);        // bits per pixel
    Put32(data, 0);        // no compression
    Put32(data, kPixelSize);
    Put32(data, 2835);  // 72 dots per inch, both ways
    Put32(data, 2835);
    Put32(data, 256);  // colours used
    Put32(data, 0);    // all colours important

    for (uint32_t rgb : colorTable) {
        data.push_back(static_cast<uint8_t>(rgb));        // blue
        data.push_back(static_cast<uint8_t>(rgb >> 8));   // green
        data.push_back(static_cast<uint8_t>(rgb >> 16));  // red
        data.push_back(0);
    }
    for (int row = static_cast<int>(kHeight) - 1; row >= 0; --row) {
        data.insert(data.end(), picture[row], picture[row] + kWidth);
    }

    WriteByteFile(path, data, "picture");
}
