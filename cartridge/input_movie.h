// Input movies: every frame's input from power-on or from a state, in a text file of our own,
// so that a run can be played again exactly.
//
// File (UTF-8 text, one item a line, '#' starts a comment line):
//   zorbel-movie 2                     format and its version
//   cartridge 0123456789ABCDEF         the image's identity (ImageIdentity, 16 hex digits)
//   model bands                        or console: the model it was recorded in
//   ports port1=pad port2=zapper four-players=none
//                                      what was plugged in: port1 and port2 pad, zapper or
//                                      arkanoid; four-players none, fourscore or famicom
//   start power-on                     or "start state BASE64": the state it starts from
//   frames N                           how many frame lines follow
//   then one line per frame: the input in effect after that frame's message pump (the next
//   frame's), as named fields separated by spaces, or "-" for none; a field left out is the
//   device at rest (no button, the Zapper off the screen, the knob in the middle):
//     pad1=A+B+Select+Start+Up+Down+Left+Right   joypad 1's pressed buttons (any of them)
//     pad2=... pad3=... pad4=...                 joypads 2, 3 and 4's
//     zapper=XxY                                 the Zapper's aim, pixel X 0-255, Y 0-239
//     zapper=XxY+Trigger, zapper=off+Trigger     the trigger pulled, on or off the screen
//     arkanoid=POS, arkanoid=POS+Fire            the Arkanoid knob (0-255, 128 the middle)
//                                                and its button
//     reset                                      the reset button pressed at that frame's end
// The input of every device is kept, plugged in or not, so that playback gives the machine
// exactly the input it had. A movie plays only with the same ports set up (MovieMismatch).
// Version 1 has no ports line (two joypads) and only pad1, pad2 and reset; it still plays.
// A reader refuses a field it does not know, so later fields come with a new version.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/input_devices.h"
#include "machine/machine_model.h"

class Machine;

class MovieError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MovieFrame {
    InputFrame Input;  // joypads 1 and 2 as Machine::Pad1State and Pad2State
    bool Reset = false;
    bool operator==(const MovieFrame&) const = default;
};

struct InputMovie {
    uint64_t Cartridge = 0;
    MachineModelKind Model = MachineModelKind::Bands;
    InputSetup Devices;               // what was plugged into the controller ports
    std::vector<uint8_t> StartState;  // empty: from power-on
    std::vector<MovieFrame> Frames;
};

std::string MovieText(const InputMovie& movie);
// Throws MovieError naming the line and what is wrong.
InputMovie ParseMovie(std::string_view text);
// Both throw MovieError (reading) or CartridgeFileError (the file) naming the file.
void WriteMovieFile(const std::filesystem::path& path, const InputMovie& movie);
InputMovie ReadMovieFile(const std::filesystem::path& path);

// Why the movie cannot play on the machine as it runs (its cartridge, model and what is plugged
// into the controller ports), for the user; empty when it can.
std::string MovieMismatch(const InputMovie& movie, const Machine& machine);

// Records at the end of every real frame's message pump.
class MovieRecorder {
public:
    // From power-on (the cartridge has just started, `startState` empty) or from the state the
    // run went on from (a state taken where frames end: in the message pump, as the window
    // takes it, or the file a run loaded).
    void Start(const Machine& machine, std::vector<uint8_t> startState);
    bool Recording() const { return recording_; }
    // The reset button was pressed in this frame's pump (the window's Reset, a script).
    void NoteReset() { resetPressed_ = true; }
    // At the end of a real frame's pump, after everything in it that may change the input.
    void EndOfPump(const Machine& machine);
    // Stops and hands over the movie.
    InputMovie Finish();
    size_t FrameCount() const { return movie_.Frames.size(); }

private:
    InputMovie movie_;
    bool recording_ = false;
    bool resetPressed_ = false;
};

// Plays a movie at the end of every real frame's message pump.
class MoviePlayer {
public:
    // Checks the movie against the running machine (MovieMismatch, the start state) and puts
    // the machine at its start: throws MovieError with the reason when it cannot. From
    // power-on, the cartridge must have just started.
    void Start(Machine& machine, InputMovie movie);
    bool Playing() const { return playing_; }
    // The frame's input (and its reset) into the machine; false once the movie has ended (the
    // player stops then, the input stays the host's).
    bool EndOfPump(Machine& machine);
    size_t Frame() const { return next_; }
    size_t FrameCount() const { return movie_.Frames.size(); }
    void Stop() { playing_ = false; }

private:
    InputMovie movie_;
    size_t next_ = 0;
    bool playing_ = false;
};
