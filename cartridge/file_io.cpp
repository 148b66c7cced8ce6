#include "cartridge/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "cartridge/cartridge.h"

namespace {

[[noreturn]] void Fail(const char* action, const std::string& name, int error) {
    throw CartridgeFileError(std::string("Cannot ") + action + " \"" + name +
                             "\": " + std::generic_category().message(error));
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path)
    : name_(path.string()), file_(std::fopen(name_.c_str(), "rb")) {
    if (file_ == nullptr) Fail("open", name_, errno);
}

InputFile::~InputFile() {
    if (file_ != nullptr) std::fclose(file_);
}

size_t InputFile::Read(void* data, size_t size) {
    const size_t got = std::fread(data, 1, size, file_);
    if (got < size && std::ferror(file_)) Fail("read", name_, errno);
    return got;
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (error) Fail("open", path.string(), error.value());
    return exists;
}

void ReplaceFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    const std::string name = path.string();
    const std::string temp = name + ".tmp" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left over from an interrupted save of this process id.
        unlink(temp.c_str());
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) Fail("save", name, errno);

    const auto abandon = [&](int error) {
        if (fd >= 0) close(fd);
        unlink(temp.c_str());
        Fail("save", name, error);
    };
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(fd, data + done, size - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        done += static_cast<size_t>(written);
    }
    if (fsync(fd) != 0) abandon(errno);
    const int closed = close(fd);
    fd = -1;
    if (closed != 0) abandon(errno);
    if (std::rename(temp.c_str(), name.c_str()) != 0) abandon(errno);
}
