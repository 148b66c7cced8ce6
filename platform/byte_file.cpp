#include "platform/byte_file.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

void WriteByteFile(const std::filesystem::path& path, const std::vector<uint8_t>& data,
                   std::string_view kind) {
    WriteByteFile(path, data, {}, kind);
}

void WriteByteFile(const std::filesystem::path& path, std::span<const uint8_t> head,
                   std::span<const uint8_t> body, std::string_view kind) {
    const std::string what = "the " + std::string(kind) + " file " + path.string();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("Cannot create " + what);
    for (const std::span<const uint8_t> part : {head, body}) {
        file.write(reinterpret_cast<const char*>(part.data()),
                   static_cast<std::streamsize>(part.size()));
    }
    file.close();
    if (!file) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
        throw std::runtime_error("Cannot write " + what);
    }
}
