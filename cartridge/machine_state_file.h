// State files: the whole emulated machine as bytes, to save and later go on from exactly there.
//
// A state is taken at the vertical-blank line end: inside Host::PumpMessages (LineTick at line
// 240), or once the run loop has returned from a stop there. The line's interrupt is not yet
// delivered then; a load delivers it for the loaded machine (see LoadMachineState), so the run
// goes on exactly as it would have from the moment of the save.
//
// Layout, all numbers little-endian, kMachineStateSize bytes in all:
//   header   "ZORBELST", format version (u32), image identity (u64, see ImageIdentity)
//   payload  processor record, picture registers and latches, line counters, joypads, sound
//            registers, mirroring, mapper registers, page tables as (memory kind u8, byte
//            offset u32) per window, then work RAM, save RAM, video RAM and sprite RAM
//   trailer  checksum (u64) of everything before it
// Not stored: the settings, the window, the frame picture and the image itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

class Machine;

inline constexpr uint32_t kMachineStateVersion = 1;
inline constexpr size_t kMachineStateHeaderSize = 8 + 4 + 8;
// Processor record 21, picture registers 13, line counters 16, joypads 4, sound registers 24 + 16,
// mirroring 8, mapper registers 18.
inline constexpr size_t kMachineStateFieldsSize = 21 + 13 + 16 + 4 + 24 + 16 + 8 + 18;
inline constexpr size_t kMachineStatePagesSize = 16 * 5;
inline constexpr size_t kMachineStateMemorySize = 2048 + 8192 + 16384 + 256;
// Where the page tables start: eight processor windows, then eight pattern windows, each a
// memory kind byte and a little-endian byte offset.
inline constexpr size_t kMachineStatePagesOffset =
    kMachineStateHeaderSize + kMachineStateFieldsSize;
// Where the memories start: work RAM, save RAM, video RAM, sprite RAM.
inline constexpr size_t kMachineStateMemoryOffset =
    kMachineStatePagesOffset + kMachineStatePagesSize;
inline constexpr size_t kMachineStateSize = kMachineStateMemoryOffset + kMachineStateMemorySize + 8;

// What a page-table entry points into.
enum class StateMemory : uint8_t { None, PrgRom, ChrRom, WorkRam, SaveRam, VideoRam };

struct StateLoadResult {
    enum class Status { Loaded, OtherCartridge, Damaged, UnsupportedVersion, Truncated };
    Status status = Status::Loaded;
    std::string reason;  // for the user, one line; empty when loaded
    explicit operator bool() const { return status == Status::Loaded; }
};

// 64-bit identity of the loaded image: its program and character ROM, their sizes and the
// mapper number.
uint64_t ImageIdentity(const Machine& machine);

// Writes the state into `out`, which holds exactly kMachineStateSize bytes. Allocates nothing,
// so a rewind ring can reuse its storage frame after frame.
void SaveMachineState(const Machine& machine, std::span<uint8_t, kMachineStateSize> out);
std::vector<uint8_t> SaveMachineState(const Machine& machine);
// The same with the image's identity (ImageIdentity) given: a rewind ring saves a state every
// drawn frame and need not hash the whole image each time.
void SaveMachineState(const Machine& machine, std::span<uint8_t, kMachineStateSize> out,
                      uint64_t identity);
// The same without the checksum (its eight bytes are zero): for a history that keeps many
// states in memory and checksums only the one it hands to LoadMachineState (SealMachineState
// with the identity).
void SaveUnsealedMachineState(const Machine& machine, std::span<uint8_t, kMachineStateSize> out,
                              uint64_t identity);

// An unsealed state as consecutive parts, without copying the memories: the header, fields and
// page tables written into `head`, then the machine's memories where they stand, then the zero
// checksum. A history compares them with the state it holds and copies only what changed.
// The parts point into `head` and the machine, and stay valid while both do, unchanged.
struct MachineStatePart {
    const uint8_t* bytes;
    size_t size;
};
inline constexpr size_t kMachineStateParts = 6;
std::array<MachineStatePart, kMachineStateParts> MachineStateParts(
    const Machine& machine, std::span<uint8_t, kMachineStateMemoryOffset> head, uint64_t identity);

// Checks everything (size, magic, version, checksum, identity against the loaded image, every
// value's range, every page entry's memory and offset) before changing anything; a refused
// state leaves the machine untouched. A loaded state silences the MIDI notes still sounding.
// Inside the message pump the run loop goes on with the loaded machine (LineTick answers with
// the loaded machine's interrupt); outside a run loop the line end is completed at once, so
// the next CpuRun starts where the saved run went on.
StateLoadResult LoadMachineState(Machine& machine, std::span<const uint8_t> state);

// Fills in the magic, the version, the identity of the machine's image and the checksum around
// a state's payload: for tools and tests that craft states.
void SealMachineState(const Machine& machine, std::span<uint8_t> state);
void SealMachineState(std::span<uint8_t> state, uint64_t identity);

// State files. Both throw CartridgeFileError (cartridge/cartridge.h) naming the file when it
// cannot be read or written; writing replaces the file as a whole or leaves the old one.
void WriteStateFile(const std::filesystem::path& path, std::span<const uint8_t> state);
// Reads at most one byte more than a state holds, so that an overlong file is seen as such.
std::vector<uint8_t> ReadStateFile(const std::filesystem::path& path);
