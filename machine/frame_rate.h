// The console's frame rate: what the window paces presentations to and what a recorded MIDI
// file counts its ticks in.
#pragma once

inline constexpr double kConsoleFramesPerSecond = 60.0988;
