#include "platform/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// Where libpng's callbacks report to. Only plain data here: libpng leaves by longjmp, which
// must not skip a destructor.
struct PngSink {
    std::vector<uint8_t>* bytes;
    char message[160];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory");
}

void NoFlush(png_structp) {}

// False with sink.message set when libpng gives up.
bool EncodeRows(PngSink& sink, int width, int height, const uint8_t* pixels,
                const png_color* palette) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row) {
        png_write_row(png, pixels + static_cast<size_t>(row) * static_cast<size_t>(width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

[[noreturn]] void FailFile(const char* action, const std::filesystem::path& path, int error) {
    throw std::runtime_error(std::string("Cannot ") + action + " the picture file " +
                             path.string() + ": " + std::generic_category().message(error));
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> pixels,
                               const std::array<uint32_t, 256>& colorTable) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        throw std::invalid_argument("EncodePng: picture size does not match its pixels");
    }
    png_color palette[256];
    for (size_t i = 0; i < colorTable.size(); ++i) {
        palette[i] = {static_cast<png_byte>(colorTable[i] >> 16),
                      static_cast<png_byte>(colorTable[i] >> 8),
                      static_cast<png_byte>(colorTable[i])};
    }
    std::vector<uint8_t> bytes;
    PngSink sink{&bytes, {}};
    if (!EncodeRows(sink, width, height, pixels.data(), palette)) {
        throw std::runtime_error(std::string("Cannot encode the picture as PNG: ") + sink.message);
    }
    return bytes;
}

void WritePng(const std::filesystem::path& path, const uint8_t (&picture)[240][256],
              const std::array<uint32_t, 256>& colorTable) {
    const std::vector<uint8_t> data =
        EncodePng(256, 240, std::span(&picture[0][0], 256 * 240), colorTable);
    const std::string temp = path.string() + ".tmp" + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) FailFile("create", path, errno);
    size_t done = 0;
    int error = 0;
    while (done < data.size() && error == 0) {
        const ssize_t written = write(fd, data.data() + done, data.size() - done);
        if (written > 0) {
            done += static_cast<size_t>(written);
        } else if (written < 0 && errno != EINTR) {
            error = errno;
        } else if (written == 0) {
            error = EIO;
        }
    }
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        FailFile("write", path, error);
    }
}
