// Runs the real zorbel-headless in a folder of its own and collects what it leaves behind.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

inline const char* const kHeadlessBinary = ZORBEL_BIN_DIR "/tools/zorbel-headless";

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Every entry below `folder` (relative name -> contents, "<dir>" for folders).
inline std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        entries[name] = entry.is_directory() ? std::string("<dir>") : ReadText(entry.path());
    }
    return entries;
}

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `prefix` + the headless binary + `args` with `folder` as the current folder; its
// output is collected in `outputs`, a folder apart, so that `folder` sees only what the
// program itself creates.
inline ProcessResult RunIn(const fs::path& folder, const fs::path& outputs, const std::string& args,
                           const std::string& prefix = "") {
    const fs::path out = outputs / "stdout";
    const fs::path err = outputs / "stderr";
    const std::string command = "cd " + Quote(folder.string()) + " && " + prefix + " " +
                                Quote(kHeadlessBinary) + " " + args + " >" + Quote(out.string()) +
                                " 2>" + Quote(err.string());
    const int raw = std::system(command.c_str());
    ProcessResult result;
    if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
