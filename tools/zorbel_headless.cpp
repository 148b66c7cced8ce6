// zorbel-headless: runs a cartridge for a number of frames without a window. The interface is
// the usage text in headless_options.cpp.
#include <cstdio>
#include <exception>

#include "tools/headless_options.h"
#include "tools/headless_run.h"
#include "zorbel_version.h"

int main(int argc, char** argv) {
    HeadlessOptions options;
    try {
        options = ParseHeadlessOptions(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "zorbel-headless: %s\n%s", e.what(), kHeadlessUsage);
        return kExitUsage;
    }
    if (options.version) {
        std::printf("Zorbel %s\n", kZorbelVersion);
        return kExitOk;
    }
    try {
        return RunHeadless(options);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return kExitFileError;
    }
}
