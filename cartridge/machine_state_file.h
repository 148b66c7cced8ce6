// State files: the whole emulated machine as bytes, to save and later go on from exactly there.
//
// In the band model a state is taken at the vertical-blank line end: inside Host::PumpMessages
// (LineTick at line 240), or once the run loop has returned from a stop there. The line's
// interrupt is not yet delivered then; a load delivers it for the loaded machine (see
// LoadMachineState), so the run goes on exactly as it would have from the moment of the save.
// In the console model a state is taken between two instructions, in the message pump right
// after the frame's vertical blank began, or once the run has returned from there.
//
// Layout, all numbers little-endian, kMachineStateSize bytes in the band model:
//   header   "ZORBELST", format version (u32), image identity (u64, see ImageIdentity), the
//            model that wrote the state (u8, MachineModelKind), the size of the model's own
//            state (u32, 0 in the band model)
//   payload  processor record, picture registers and latches, line counters, joypads, sound
//            registers, mirroring, mapper registers, the input block (joypads 3 and 4, the
//            Zapper's aim (i16 x, i16 y, -1 off the screen) and trigger, the Arkanoid knob and
//            button, then the controller ports' registers: InputPortsState), page tables as
//            (memory kind u8, byte offset u32) per window, then work RAM, save RAM, video RAM
//            and sprite RAM; in the
//            console model then the model's own state (MachineModel::SaveState, its chips'
//            blocks in the host's byte order, its console's region first, u8 ConsoleRegion)
//   trailer  checksum (u64) of everything before it
// The band model's processor record, picture registers and line counters are written in both
// models; a console-model state leaves them out when it is loaded (the model keeps its own).
// Version 2 is version 3 without the input block; version 1 is version 2's band-model layout
// without the model byte and the size (a 20-byte header). Both still load (version 1 into the
// band model only), with no input beyond joypads 1 and 2 and the ports' registers cleared.
// Not stored: the settings, the window, the frame picture and the image itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/machine_model.h"
#include "machine/region.h"

class Machine;

inline constexpr uint32_t kMachineStateVersion = 3;
// Where the model byte lies, after the magic, the version and the identity; the model state's
// size follows it.
inline constexpr size_t kMachineStateModelOffset = 8 + 4 + 8;
inline constexpr size_t kMachineStateHeaderSize = kMachineStateModelOffset + 1 + 4;
// The input block: joypads 3 and 4 (2), the Zapper (2 + 2 + 1), the Arkanoid controller (1 + 1),
// the ports' registers (8 + 2 + 2).
inline constexpr size_t kMachineStateInputSize = 2 + 5 + 2 + 12;
// Processor record 21, picture registers 13, line counters 16, joypads 4, sound registers 24 + 16,
// mirroring 8, mapper registers 18, then the input block.
inline constexpr size_t kMachineStateFieldsSize =
    21 + 13 + 16 + 4 + 24 + 16 + 8 + 18 + kMachineStateInputSize;
inline constexpr size_t kMachineStatePagesSize = 16 * 5;
inline constexpr size_t kMachineStateMemorySize = 2048 + 8192 + 16384 + 256;
// Where the page tables start: eight processor windows, then eight pattern windows, each a
// memory kind byte and a little-endian byte offset.
inline constexpr size_t kMachineStatePagesOffset =
    kMachineStateHeaderSize + kMachineStateFieldsSize;
// Where the memories start: work RAM, save RAM, video RAM, sprite RAM.
inline constexpr size_t kMachineStateMemoryOffset =
    kMachineStatePagesOffset + kMachineStatePagesSize;
// A band-model state; a console-model state holds the model's own state besides.
inline constexpr size_t kMachineStateSize = kMachineStateMemoryOffset + kMachineStateMemorySize + 8;
// The most a model's own state may take: far more than the console model's chips hold, little
// enough that a state file reader never takes more than this beside kMachineStateSize.
// The chips' blocks and the board's own memories (at most 512 KiB each, see the board table).
inline constexpr size_t kModelStateLimit = 32 * 1024 + 2 * 512 * 1024;
inline constexpr size_t kMachineStateSizeLimit = kMachineStateSize + kModelStateLimit;

// What a page-table entry points into.
enum class StateMemory : uint8_t {
    None,
    PrgRom,
    ChrRom,
    WorkRam,
    SaveRam,
    VideoRam,
    BoardPrgRam,  // a board's own memories (their contents are in the console model's state)
    BoardChrRam,
};

struct StateLoadResult {
    enum class Status {
        Loaded,
        OtherCartridge,
        OtherModel,
        OtherRegion,  // a console-model state of another console (NTSC, PAL, Dendy)
        Damaged,
        UnsupportedVersion,
        Truncated
    };
    Status status = Status::Loaded;
    std::string reason;  // for the user, one line; empty when loaded
    explicit operator bool() const { return status == Status::Loaded; }
};

// 64-bit identity of the loaded image: its program and character ROM, their sizes and the
// mapper number.
uint64_t ImageIdentity(const Machine& machine);

// The model the machine runs (not the one its next start uses: Machine::ModelKind).
MachineModelKind RunningModel(const Machine& machine);
// Bytes of the model's own state: 0 in the band model.
size_t ModelStateSize(const Machine& machine);
// Bytes of a state of the machine as it runs: kMachineStateSize plus its model's own state.
size_t MachineStateSize(const Machine& machine);

// Writes the state into `out`, which holds exactly MachineStateSize(machine) bytes (anything
// else is a fault of the caller: the program stops). Allocates nothing, so a rewind ring can
// reuse its storage frame after frame.
void SaveMachineState(const Machine& machine, std::span<uint8_t> out);
std::vector<uint8_t> SaveMachineState(const Machine& machine);
// The same with the image's identity (ImageIdentity) given: a rewind ring saves a state every
// drawn frame and need not hash the whole image each time.
void SaveMachineState(const Machine& machine, std::span<uint8_t> out, uint64_t identity);
// The same without the checksum (its eight bytes are zero): for a history that keeps many
// states in memory and checksums only the one it hands to LoadMachineState (SealMachineState
// with the identity).
void SaveUnsealedMachineState(const Machine& machine, std::span<uint8_t> out, uint64_t identity);

// An unsealed state as consecutive parts, without copying the memories: the header, fields and
// page tables written into `head`, then the machine's memories where they stand, then the
// model's own state written into `model` (ModelStateSize bytes; empty in the band model), then
// the zero checksum. A history compares them with the state it holds and copies only what
// changed. The parts point into `head`, `model` and the machine, and stay valid while all
// three do, unchanged.
struct MachineStatePart {
    const uint8_t* bytes;
    size_t size;
};
inline constexpr size_t kMachineStateParts = 7;
std::array<MachineStatePart, kMachineStateParts> MachineStateParts(
    const Machine& machine, std::span<uint8_t, kMachineStateMemoryOffset> head,
    std::span<uint8_t> model, uint64_t identity);

// The model a state says it was written in (version 1: the band model); nothing when the bytes
// do not begin with a state header of a known version. For a front end that picks the model
// before the cartridge starts; LoadMachineState checks the rest.
std::optional<MachineModelKind> StateModel(std::span<const uint8_t> state);
// The console a console-model state was saved as; nothing for a band-model state or bytes that
// hold no console-model state.
std::optional<ConsoleRegion> StateRegion(std::span<const uint8_t> state);

// Checks everything (size, magic, version, checksum, identity against the loaded image, the
// model against the running one, every value's range, every page entry's memory and offset,
// the model's own state) before changing anything; a refused state leaves the machine
// untouched. A loaded state silences the MIDI notes still sounding. Band model: inside the
// message pump the run loop goes on with the loaded machine (LineTick answers with the loaded
// machine's interrupt); outside a run loop the line end is completed at once, so the next
// CpuRun starts where the saved run went on. Console model: the run goes on from the loaded
// state at its next instruction, in the pump or at the next RunMachine. Allocates nothing when
// the state is taken.
StateLoadResult LoadMachineState(Machine& machine, std::span<const uint8_t> state);
// The same for a front end that goes back and forth between states of the same run (run-ahead):
// with the image's identity known it hashes no image, with `keepSound` the notes sounding go on,
// and with `unsealed` the state is one SaveUnsealedMachineState wrote into this process's memory
// for this machine: its checksum (zero) is not checked.
struct StateLoadOptions {
    std::optional<uint64_t> identity;
    bool keepSound = false;
    bool unsealed = false;
};
StateLoadResult LoadMachineState(Machine& machine, std::span<const uint8_t> state,
                                 const StateLoadOptions& options);

// Fills in the magic, the identity of the machine's image and the checksum around a state,
// leaving the version and the model fields as they stand: for tools and tests that craft
// states (a state of either version).
void SealMachineState(const Machine& machine, std::span<uint8_t> state);
void SealMachineState(std::span<uint8_t> state, uint64_t identity);

// State files. Both throw CartridgeFileError (cartridge/cartridge.h) naming the file when it
// cannot be read or written; writing replaces the file as a whole or leaves the old one.
void WriteStateFile(const std::filesystem::path& path, std::span<const uint8_t> state);
// Reads at most one byte more than the largest state (kMachineStateSizeLimit), so that an
// overlong file is seen as such.
std::vector<uint8_t> ReadStateFile(const std::filesystem::path& path);
