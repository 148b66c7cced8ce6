#include "platform/archive_image.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <utility>

#include "cartridge/cartridge.h"
#include "cartridge/file_io.h"
#include "platform/file_names.h"

namespace {

constexpr size_t kReadBlock = 10240;
constexpr size_t kChunk = 65536;

// The first bytes of the file, fewer when it is shorter or cannot be read.
std::string FileStart(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char start[6] = {};
    in.read(start, sizeof start);
    return std::string(start, static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
}

bool IsGzip(const std::string& start) {
    return start.starts_with("\x1F\x8B");
}

// libarchive does not check a gzip file's CRC-32 and length: compare them with what was read.
bool GzipTrailerMatches(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    uint8_t trailer[8] = {};
    if (!in.seekg(-8, std::ios::end) || !in.read(reinterpret_cast<char*>(trailer), 8)) {
        return false;
    }
    const auto little32 = [&](int at) {
        return static_cast<uint32_t>(trailer[at]) | static_cast<uint32_t>(trailer[at + 1]) << 8 |
               static_cast<uint32_t>(trailer[at + 2]) << 16 |
               static_cast<uint32_t>(trailer[at + 3]) << 24;
    };
    const uLong crc = crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size()));
    return little32(0) == static_cast<uint32_t>(crc) &&
           little32(4) == static_cast<uint32_t>(bytes.size());
}

bool EndsWithNes(std::string_view name) {
    return name.size() >= 4 && LowerAscii(name.substr(name.size() - 4)) == ".nes";
}

bool IsTarName(const std::filesystem::path& path) {
    const std::string ext = LowerExtension(path);
    return ext == ".tgz" || (ext == ".gz" && LowerExtension(path.stem()) == ".tar");
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

class ArchiveReader {
public:
    explicit ArchiveReader(const std::filesystem::path& path)
        : name_(path.string()), archive_(archive_read_new()) {
        if (!archive_) Fail("Cannot open \"" + name_ + "\": out of memory");
        archive_read_support_filter_all(archive_.get());
        // A .gz is one compressed file, read as it is: with every format on offer, a file of
        // zeros would pass for an empty tar. Raw is kept away from the other archives, or a
        // damaged .zip would pass as one plain file holding no image.
        if (!IsGzip(FileStart(path))) {
            archive_read_support_format_all(archive_.get());
        } else if (IsTarName(path)) {
            archive_read_support_format_tar(archive_.get());
        } else {
            archive_read_support_format_raw(archive_.get());
        }
        if (archive_read_open_filename(archive_.get(), name_.c_str(), kReadBlock) != ARCHIVE_OK) {
            Damaged();
        }
    }

    // The next member, or nullptr at the end.
    archive_entry* Next() {
        archive_entry* entry = nullptr;
        const int result = archive_read_next_header(archive_.get(), &entry);
        if (result == ARCHIVE_EOF) return nullptr;
        // A warning here is a name that does not convert to our character set: still usable.
        if (result < ARCHIVE_WARN) Damaged();
        return entry;
    }

    bool IsPlainFile() const { return archive_format(archive_.get()) == ARCHIVE_FORMAT_RAW; }

    // The current member's data, stopping one byte past the limit whatever its header says.
    std::vector<uint8_t> ReadData(const std::string& memberName) {
        std::vector<uint8_t> bytes;
        for (;;) {
            const size_t want = std::min(kChunk, kMaxArchiveImageSize + 1 - bytes.size());
            if (want == 0) TooLarge(memberName);
            const size_t at = bytes.size();
            bytes.resize(at + want);
            const la_ssize_t got = archive_read_data(archive_.get(), bytes.data() + at, want);
            if (got < 0) Damaged();
            bytes.resize(at + static_cast<size_t>(got));
            if (got == 0) return bytes;
        }
    }

    [[noreturn]] void TooLarge(const std::string& memberName) const {
        Fail("The image \"" + memberName + "\" in \"" + name_ + "\" is larger than " +
             std::to_string(kMaxArchiveImageSize >> 20) + " MiB.");
    }

    [[noreturn]] void Damaged(const char* reason = nullptr) const {
        if (reason == nullptr) reason = archive_error_string(archive_.get());
        Fail("The archive \"" + name_ + "\" is damaged" +
             (reason != nullptr ? std::string(": ") + reason : std::string()) + ".");
    }

    [[noreturn]] static void Fail(const std::string& message) { throw CartridgeFileError(message); }

    const std::string& Name() const { return name_; }

private:
    std::string name_;
    ArchivePtr archive_;
};

std::string WithoutGz(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    if (LowerExtension(path) == ".gz") name.resize(name.size() - 3);
    return name;
}

}  // namespace

bool IsArchive(const std::filesystem::path& path) {
    const std::string ext = LowerExtension(path);
    if (ext == ".zip" || ext == ".7z" || ext == ".gz") return true;
    const std::string start = FileStart(path);
    return start.starts_with("PK\x03\x04") || start.starts_with("7z\xBC\xAF\x27\x1C") ||
           IsGzip(start);
}

std::string SafeImageName(std::string_view memberName) {
    const size_t slash = memberName.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? memberName : memberName.substr(slash + 1));
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '_';
    }
    if (name.empty() || name == "." || name == "..") return "cartridge.nes";
    return name;
}

ArchiveImage ExtractArchiveImage(const std::filesystem::path& path) {
    {
        // A file that cannot be opened or read is reported as such, as a plain image would be.
        InputFile file(path);
        uint8_t start[1];
        file.Read(start, sizeof start);
    }
    // First pass: the names. Members are read in archive order, so the chosen one is found again
    // by its position in a second pass.
    std::vector<std::pair<std::string, size_t>> candidates;
    {
        ArchiveReader reader(path);
        size_t position = 0;
        for (archive_entry* entry; (entry = reader.Next()) != nullptr; ++position) {
            if (reader.IsPlainFile()) {
                ArchiveImage image;
                image.memberName = WithoutGz(path);
                image.romFileName = SafeImageName(image.memberName);
                image.bytes = reader.ReadData(image.memberName);
                if (!GzipTrailerMatches(path, image.bytes)) {
                    reader.Damaged("its checksum does not match its contents");
                }
                return image;
            }
            // A name that does not convert to the current character set is taken as UTF-8.
            const char* name = archive_entry_pathname(entry);
            if (name == nullptr) name = archive_entry_pathname_utf8(entry);
            if (name != nullptr && archive_entry_filetype(entry) == AE_IFREG && EndsWithNes(name)) {
                candidates.emplace_back(name, position);
            }
        }
        if (candidates.empty()) {
            ArchiveReader::Fail("The archive \"" + reader.Name() + "\" holds no .nes image.");
        }
    }
    const auto& [memberName, wanted] = *std::min_element(candidates.begin(), candidates.end());

    ArchiveReader reader(path);
    archive_entry* entry = nullptr;
    for (size_t position = 0; position <= wanted; ++position) {
        entry = reader.Next();
        if (entry == nullptr) reader.Damaged();  // shorter than on the first pass
    }
    if (archive_entry_size_is_set(entry) &&
        static_cast<uint64_t>(archive_entry_size(entry)) > kMaxArchiveImageSize) {
        reader.TooLarge(memberName);
    }
    ArchiveImage image;
    image.memberName = memberName;
    image.romFileName = SafeImageName(memberName);
    image.bytes = reader.ReadData(memberName);
    return image;
}
