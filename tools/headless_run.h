// One headless run: the window's start sequence without the window, the run loop for the
// requested frames, then the snapshot, the discharge and the report.
#pragma once

#include "tools/headless_options.h"

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFileError = 3;

// Returns kExitOk or kExitRefused (the reason already on standard error). File errors are
// thrown as exceptions whose message names the file.
int RunHeadless(const HeadlessOptions& options);
