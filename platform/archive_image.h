// Cartridge images inside archives (.zip, .7z, .gz and whatever else libarchive reads): tells an
// archive from a plain image and takes the image out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// No image is that large; the limit stops an archive that decompresses without end.
inline constexpr size_t kMaxArchiveImageSize = size_t{8} << 20;

struct ArchiveImage {
    std::vector<uint8_t> bytes;
    std::string memberName;   // as the archive names it, folders included
    std::string romFileName;  // plain file name for the log and the battery file
};

// True for a .zip, .7z or .gz name (any case) or a file starting like one of them. A file that
// cannot be read counts by its name alone.
bool IsArchive(const std::filesystem::path& path);

// The first member whose name ends in ".nes" (any case), in name order; from a plain .gz, the
// whole decompressed file, named after the archive without ".gz". Throws CartridgeFileError
// naming the archive when it cannot be read, is damaged, holds no .nes image, or the image
// exceeds kMaxArchiveImageSize.
ArchiveImage ExtractArchiveImage(const std::filesystem::path& path);

// A member name made safe as a file name in the current folder: folders are dropped (either
// slash), control characters become '_', and a name left empty, "." or ".." becomes
// "cartridge.nes".
std::string SafeImageName(std::string_view memberName);
