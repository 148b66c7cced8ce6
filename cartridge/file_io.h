// Byte-file access for images and battery files: read-only input, and replacement of a file by
// a complete new one. Every failure throws CartridgeFileError naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

class InputFile {
public:
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to `size` bytes; fewer only at the end of the file.
    size_t Read(void* data, size_t size);

private:
    std::string name_;
    std::FILE* file_ = nullptr;
};

// True when something of that name exists; a failure to look other than "not found" throws.
bool FileExists(const std::filesystem::path& path);

// Writes `data` to a temporary file in the target's folder and renames it over the target, so
// the old file survives any failure.
void ReplaceFile(const std::filesystem::path& path, const uint8_t* data, size_t size);
