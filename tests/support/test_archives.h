// Archives the tests make themselves with libarchive's writer: .zip, .7z, .tar.gz, and a plain
// .gz of one file.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

enum class ArchiveKind { Zip, SevenZip, Gzip, TarGzip };

struct ArchiveMember {
    std::string name;
    std::vector<uint8_t> bytes;
};

// A .gz holds exactly one member, whose name is not stored.
inline void WriteArchive(const std::filesystem::path& path, ArchiveKind kind,
                         const std::vector<ArchiveMember>& members) {
    archive* a = archive_write_new();
    switch (kind) {
        case ArchiveKind::Zip: archive_write_set_format_zip(a); break;
        case ArchiveKind::SevenZip: archive_write_set_format_7zip(a); break;
        case ArchiveKind::Gzip:
            archive_write_add_filter_gzip(a);
            archive_write_set_format_raw(a);
            break;
        case ArchiveKind::TarGzip:
            archive_write_add_filter_gzip(a);
            archive_write_set_format_pax_restricted(a);
            break;
    }
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK) << archive_error_string(a);
    for (const ArchiveMember& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size()));
        EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
        EXPECT_EQ(archive_write_data(a, member.bytes.data(), member.bytes.size()),
                  static_cast<la_ssize_t>(member.bytes.size()))
            << archive_error_string(a);
        archive_entry_free(entry);
    }
    EXPECT_EQ(archive_write_close(a), ARCHIVE_OK) << archive_error_string(a);
    archive_write_free(a);
}

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
