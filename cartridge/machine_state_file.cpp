#include "cartridge/machine_state_file.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "cartridge/board_table.h"
#include "cartridge/cartridge.h"
#include "cartridge/file_io.h"
#include "console/console_model.h"
#include "machine/machine.h"
#include "sound/sound_ports.h"

namespace {

constexpr uint8_t kMagic[8] = {'Z', 'O', 'R', 'B', 'E', 'L', 'S', 'T'};
constexpr size_t kVersionOffset = sizeof kMagic;
constexpr size_t kIdentityOffset = kVersionOffset + 4;
// Version 1 had no model fields: its payload follows the identity.
constexpr size_t kVersion1HeaderSize = kMachineStateModelOffset;
// The payload (fields, page tables, memories) behind the header; versions 1 and 2 lack the
// input block at the fields' end.
constexpr size_t kPagesInPayload = kMachineStatePagesOffset - kMachineStateHeaderSize;
constexpr size_t kMemoryInPayload = kMachineStateMemoryOffset - kMachineStateHeaderSize;
constexpr size_t kPayloadSize = kMemoryInPayload + kMachineStateMemorySize;
// The first version whose fields end with the input block.
constexpr uint32_t kInputVersion = 3;
constexpr size_t kPrgWindow = 0x2000;  // bytes one CpuPages entry shows
constexpr size_t kChrWindow = 0x400;   // bytes one PpuPages entry shows
// Far beyond anything a line holds, low enough that a crafted count cannot stall a frame.
constexpr int32_t kCycleBound = 4096;

// The field list and the sizes in the header must agree; a mismatch is a build fault, caught
// by the first save.
void LayoutCheck(bool holds) {
    if (!holds) std::abort();
}

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t value) {
    value *= kMultiplier;
    return value ^ (value >> 32);
}

uint64_t Word(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// A multiply-xorshift hash over little-endian 64-bit words, in four lanes so that the
// multiplications overlap. Every step is a bijection of the value it updates, so a change
// confined to one word always changes the result. Fast enough for the rewind ring to hash the
// image and the state every frame.
uint64_t Hash64(std::span<const uint8_t> bytes, uint64_t seed = 0x5A4F5242454C5354ull) {
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    uint64_t lanes[4] = {seed, seed ^ 1, seed ^ 2, seed ^ 3};
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int lane = 0; lane < 4; ++lane) {
            lanes[lane] = Mix(lanes[lane] ^ Word(data + i + 8 * lane));
        }
    }
    uint64_t hash = lanes[0];
    for (int lane = 1; lane < 4; ++lane) hash = Mix(hash ^ lanes[lane]);
    for (; i + 8 <= size; i += 8) hash = Mix(hash ^ Word(data + i));
    for (; i < size; ++i) hash = Mix(hash ^ data[i]);
    return Mix(hash ^ size);
}

uint64_t GetU64(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16 |
                                 static_cast<uint32_t>(at[3]) << 24);
}

class Writer {
public:
    explicit Writer(uint8_t* at) : at_(at) {}
    void U8(uint8_t value) { *at_++ = value; }
    void Flag(bool value) { *at_++ = value ? 1 : 0; }
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    void U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value) {
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
    }
    void Bytes(std::span<const uint8_t> bytes) {
        std::memcpy(at_, bytes.data(), bytes.size());
        at_ += bytes.size();
    }
    const uint8_t* At() const { return at_; }

private:
    uint8_t* at_;
};

// Reads in the same order the writer wrote; remembers the first value no machine can hold.
class Reader {
public:
    explicit Reader(const uint8_t* at) : at_(at) {}
    void U8(uint8_t& value) { value = *at_++; }
    void Flag(bool& value) {
        const uint8_t byte = *at_++;
        if (byte > 1) Bad("flag");
        value = byte != 0;
    }
    void U16(uint16_t& value) {
        value = static_cast<uint16_t>(at_[0] | at_[1] << 8);
        at_ += 2;
    }
    void I16(int16_t& value) {
        uint16_t raw;
        U16(raw);
        value = static_cast<int16_t>(raw);
    }
    void U32(uint32_t& value) {
        value = GetU32(at_);
        at_ += 4;
    }
    void I32(int32_t& value) {
        uint32_t raw;
        U32(raw);
        value = static_cast<int32_t>(raw);
    }
    void Bytes(std::span<uint8_t> bytes) {
        std::memcpy(bytes.data(), at_, bytes.size());
        at_ += bytes.size();
    }
    void Bad(const char* what) {
        if (problem == nullptr) problem = what;
    }
    const uint8_t* At() const { return at_; }
    const char* problem = nullptr;

private:
    const uint8_t* at_;
};

// The payload's fields before the page tables, as read from a state, not yet checked.
struct SavedFields {
    CpuState Cpu{};
    uint16_t VramAddress = 0;
    uint8_t PpuControl = 0, PpuMask = 0, PpuStatus = 0, SpriteAddress = 0;
    bool DummyRead = false, ScrollToggle = false, ScrollChanged = false;
    uint8_t ScrollX = 0, ScrollY = 0, PendingScrollX = 0, PendingScrollY = 0;
    int32_t CurrentLine = 0, Sprite0Line = 0, FrameSkip = 0, BandStart = 0;
    uint8_t Pad1State = 0, Pad2State = 0, Pad1Bit = 0, Pad2Bit = 0;
    uint8_t IoRegs[24] = {};
    int32_t ChannelLength[4] = {};
    int32_t Mirroring = 0, MirrorMask = 0;
    MapperState Mapper;
    // The input block (version 3 on); an older state leaves the defaults: no input beyond
    // joypads 1 and 2, the ports' registers cleared.
    InputFrame Input;
    InputPortsState DevicePorts;
};

// The fields in file order, for the writer over a Machine and the reader into SavedFields (to
// check them) and then into the Machine. `withInput`: the input block at their end (version 3
// on).
template <class Io, class M>
void VisitFields(Io& io, M& m, bool withInput) {
    auto& cpu = m.Cpu;
    io.U8(cpu.A);
    io.U8(cpu.P);
    io.U8(cpu.X);
    io.U8(cpu.Y);
    io.U8(cpu.S);
    io.U16(cpu.PC);
    io.I32(cpu.LineBudget);
    io.I32(cpu.CyclesLeft);
    io.U8(cpu.PendingEvent);
    io.Flag(cpu.DeliverPending);
    io.I32(cpu.SavedCyclesLeft);

    io.U16(m.VramAddress);
    io.U8(m.PpuControl);
    io.U8(m.PpuMask);
    io.U8(m.PpuStatus);
    io.U8(m.SpriteAddress);
    io.Flag(m.DummyRead);
    io.Flag(m.ScrollToggle);
    io.Flag(m.ScrollChanged);
    io.U8(m.ScrollX);
    io.U8(m.ScrollY);
    io.U8(m.PendingScrollX);
    io.U8(m.PendingScrollY);

    io.I32(m.CurrentLine);
    io.I32(m.Sprite0Line);
    io.I32(m.FrameSkip);
    io.I32(m.BandStart);

    io.U8(m.Pad1State);
    io.U8(m.Pad2State);
    io.U8(m.Pad1Bit);
    io.U8(m.Pad2Bit);

    io.Bytes(m.IoRegs);
    for (auto& length : m.ChannelLength) io.I32(length);

    io.I32(m.Mirroring);
    io.I32(m.MirrorMask);

    auto& mapper = m.Mapper;
    io.I32(mapper.LastPrgBank);
    io.Bytes(mapper.Mmc1Regs);
    io.U8(mapper.Mmc1Shift);
    io.U8(mapper.Mmc1ShiftCount);
    io.U8(mapper.Mmc3Select);
    io.U16(mapper.Mmc3ChrXor);
    io.Bytes(mapper.Mapper18Banks);
    if (!withInput) return;

    // The input block: the frame's input beyond joypads 1 and 2 (those are Pad1State and
    // Pad2State above), then the ports' registers while other devices are plugged in. Run-ahead
    // and rewind go back to a state and must read the same aim, knob and joypads 3 and 4.
    auto& input = m.Input;
    io.U8(input.Pads[2]);
    io.U8(input.Pads[3]);
    io.I16(input.ZapperX);
    io.I16(input.ZapperY);
    io.Flag(input.ZapperTrigger);
    io.U8(input.ArkanoidPosition);
    io.Flag(input.ArkanoidFire);
    auto& ports = m.DevicePorts;
    for (auto& serial : ports.Serial) io.U32(serial);
    io.Bytes(ports.Expansion);
    io.Bytes(ports.Knob);
}

// Ranges the fields both models use keep; nullptr when all hold. Values outside them could
// index past a memory or stall the run.
const char* CheckSharedFields(const SavedFields& f) {
    if (f.FrameSkip < 0 || f.FrameSkip > 2) return "frame skip";
    if (f.Mirroring < 0 || f.Mirroring > 1 || (f.MirrorMask & ~0xC00) != 0) return "mirroring";
    const MapperState& mapper = f.Mapper;
    if (mapper.Mmc1ShiftCount >= 5 || mapper.Mmc1Shift >= 32 ||
        std::any_of(std::begin(mapper.Mmc1Regs), std::end(mapper.Mmc1Regs),
                    [](uint8_t reg) { return reg >= 32; })) {
        return "MMC1 registers";
    }
    if (mapper.Mmc3ChrXor != 0 && mapper.Mmc3ChrXor != 0x1000) return "MMC3 registers";
    // On the picture or kAimOffScreen.
    if (f.Input.ZapperX < kAimOffScreen || f.Input.ZapperX >= kPictureWidth ||
        f.Input.ZapperY < kAimOffScreen || f.Input.ZapperY >= kPictureHeight) {
        return "Zapper aim";
    }
    return nullptr;
}

// Ranges the band model's own values keep at the vertical-blank line end.
const char* CheckBandFields(const SavedFields& f) {
    const CpuState& cpu = f.Cpu;
    if (cpu.LineBudget < 1 || cpu.LineBudget > kCycleBound ||
        std::abs(cpu.CyclesLeft) > kCycleBound || std::abs(cpu.SavedCyclesLeft) > kCycleBound) {
        return "cycle counts";
    }
    if (cpu.PendingEvent > leNMI) return "pending interrupt";
    if (f.CurrentLine != kVblankLine) return "line counter";
    if (f.Sprite0Line < 0 || f.Sprite0Line > 255 + 8) return "sprite 0 line";
    if (f.FrameSkip < 0 || f.FrameSkip > 2) return "frame skip";
    if (f.BandStart < 0 || f.BandStart > kLastPictureLine + 1) return "band start";
    if (f.ScrollY > 239 || f.PendingScrollY > 239) return "vertical scroll";
    if (f.Pad1Bit > 7 || f.Pad2Bit > 7) return "joypad bit";
    return CheckSharedFields(f);
}

// A console-model state into the machine: only what the console model reads of the machine
// (the joypads' buttons, the sound registers the MIDI translation keeps, the frame skip, the
// mirroring and the mapper). The band model's processor record, picture registers and line
// counters stay as they are: the console model keeps its own, in its state.
void ApplySharedFields(const SavedFields& f, Machine& m) {
    m.FrameSkip = f.FrameSkip;
    m.Pad1State = f.Pad1State;
    m.Pad2State = f.Pad2State;
    std::copy(std::begin(f.IoRegs), std::end(f.IoRegs), m.IoRegs);
    std::copy(std::begin(f.ChannelLength), std::end(f.ChannelLength), m.ChannelLength);
    m.Mirroring = f.Mirroring;
    m.MirrorMask = f.MirrorMask;
    // The write handler is not in a state: it belongs to the loaded image's mapper.
    const MapperWriteProc handler = m.Mapper.MapperWrite;
    m.Mapper = f.Mapper;
    m.Mapper.MapperWrite = handler;
}

// The memory a page-table entry of that kind points into.
template <class M>
auto MemoryOf(M& machine, StateMemory kind) {
    using Byte = std::conditional_t<std::is_const_v<M>, const uint8_t, uint8_t>;
    switch (kind) {
        case StateMemory::PrgRom: return std::span<Byte>(machine.PrgRom);
        case StateMemory::ChrRom: return std::span<Byte>(machine.ChrRom);
        case StateMemory::WorkRam: return std::span<Byte>(machine.WorkRam);
        case StateMemory::SaveRam: return std::span<Byte>(machine.SaveRam);
        case StateMemory::VideoRam: return std::span<Byte>(machine.VideoRam);
        case StateMemory::BoardPrgRam: return std::span<Byte>(machine.BoardPrgRam);
        case StateMemory::BoardChrRam: return std::span<Byte>(machine.BoardChrRam);
        default: return std::span<Byte>();
    }
}

constexpr StateMemory kPageMemories[] = {
    StateMemory::PrgRom,   StateMemory::ChrRom,      StateMemory::WorkRam,    StateMemory::SaveRam,
    StateMemory::VideoRam, StateMemory::BoardPrgRam, StateMemory::BoardChrRam};

void WritePage(Writer& w, const Machine& machine, const uint8_t* page) {
    page = machine.Cheats.OriginalPage(page);  // a state holds the ROM, not a cheat's copy
    const auto at = reinterpret_cast<uintptr_t>(page);
    for (StateMemory kind : kPageMemories) {
        const auto memory = MemoryOf(machine, kind);
        const auto first = reinterpret_cast<uintptr_t>(memory.data());
        if (page != nullptr && at >= first && at - first < memory.size()) {
            w.U8(static_cast<uint8_t>(kind));
            w.U32(static_cast<uint32_t>(at - first));
            return;
        }
    }
    w.U8(static_cast<uint8_t>(StateMemory::None));
    w.U32(0);
}

// The pointer an entry stands for, or false when it points outside its memory: the whole
// window (or the whole memory, when it is smaller than a window) must lie inside.
bool ResolvePage(Machine& machine, const uint8_t* entry, size_t window, bool required,
                 uint8_t*& page) {
    const uint8_t kind = entry[0];
    const uint32_t offset = GetU32(entry + 1);
    page = nullptr;
    if (kind == static_cast<uint8_t>(StateMemory::None)) return !required && offset == 0;
    if (kind > static_cast<uint8_t>(StateMemory::BoardChrRam)) return false;
    const auto memory = MemoryOf(machine, static_cast<StateMemory>(kind));
    const size_t span = std::min(window, memory.size());
    if (memory.empty() || offset > memory.size() - span) return false;
    page = memory.data() + offset;
    return true;
}

StateLoadResult Refusal(StateLoadResult::Status status, std::string reason) {
    return {status, std::move(reason)};
}

StateLoadResult Damaged(const char* what) {
    return Refusal(StateLoadResult::Status::Damaged,
                   std::string("State file is damaged (") + what + ")");
}

}  // namespace

uint64_t ImageIdentity(const Machine& machine) {
    uint8_t shape[24];
    Writer w(shape);
    w.U64(machine.PrgRom.size());
    w.U64(machine.ChrRom.size());
    w.U64(static_cast<uint64_t>(machine.MapperNumber));
    // A flash chip's contents change as the game saves into it: they do not name the cartridge.
    const BoardKind* board = FindBoard(machine);
    const bool flash = board != nullptr && board->FlashPrgRom;
    const uint64_t prg = Hash64(flash ? std::span<const uint8_t>() : machine.PrgRom);
    return Hash64(shape, Hash64(machine.ChrRom, prg));
}

MachineModelKind RunningModel(const Machine& machine) {
    return machine.Model ? MachineModelKind::Console : MachineModelKind::Bands;
}

size_t ModelStateSize(const Machine& machine) {
    return machine.Model ? machine.Model->StateSize() : 0;
}

size_t MachineStateSize(const Machine& machine) {
    return kMachineStateSize + ModelStateSize(machine);
}

void SealMachineState(std::span<uint8_t> state, uint64_t identity) {
    if (state.size() < kMachineStateModelOffset + 8) return;
    Writer w(state.data());
    w.Bytes(kMagic);
    Writer(state.data() + kIdentityOffset).U64(identity);
    Writer(state.data() + state.size() - 8).U64(Hash64(state.first(state.size() - 8)));
}

void SealMachineState(const Machine& machine, std::span<uint8_t> state) {
    SealMachineState(state, ImageIdentity(machine));
}

void SaveMachineState(const Machine& machine, std::span<uint8_t> out) {
    SaveMachineState(machine, out, ImageIdentity(machine));
}

void SaveMachineState(const Machine& machine, std::span<uint8_t> out, uint64_t identity) {
    SaveUnsealedMachineState(machine, out, identity);
    SealMachineState(out, identity);
}

std::array<MachineStatePart, kMachineStateParts> MachineStateParts(
    const Machine& machine, std::span<uint8_t, kMachineStateMemoryOffset> head,
    std::span<uint8_t> model, uint64_t identity) {
    const size_t modelSize = ModelStateSize(machine);
    LayoutCheck(model.size() == modelSize);
    Writer w(head.data());
    w.Bytes(kMagic);
    w.U32(kMachineStateVersion);
    w.U64(identity);
    w.U8(static_cast<uint8_t>(RunningModel(machine)));
    w.U32(static_cast<uint32_t>(modelSize));
    LayoutCheck(w.At() == head.data() + kMachineStateHeaderSize);
    VisitFields(w, machine, true);
    LayoutCheck(w.At() == head.data() + kMachineStatePagesOffset);
    for (const uint8_t* page : machine.CpuPages) WritePage(w, machine, page);
    for (const uint8_t* page : machine.PpuPages) WritePage(w, machine, page);
    LayoutCheck(w.At() == head.data() + kMachineStateMemoryOffset);
    if (machine.Model) machine.Model->SaveState(model);
    static constexpr uint8_t kNoChecksum[8] = {};
    return {{
        {head.data(), head.size()},
        {machine.WorkRam, sizeof machine.WorkRam},
        {machine.SaveRam, sizeof machine.SaveRam},
        {machine.VideoRam, sizeof machine.VideoRam},
        {machine.SpriteRam, sizeof machine.SpriteRam},
        {model.data(), model.size()},
        {kNoChecksum, sizeof kNoChecksum},
    }};
}

void SaveUnsealedMachineState(const Machine& machine, std::span<uint8_t> out, uint64_t identity) {
    LayoutCheck(out.size() == MachineStateSize(machine));
    // The model's state goes straight to its place, ahead of the checksum.
    const auto model =
        out.subspan(out.size() - 8 - ModelStateSize(machine)).first(ModelStateSize(machine));
    uint8_t* at = out.data();
    for (const MachineStatePart& part :
         MachineStateParts(machine, out.first<kMachineStateMemoryOffset>(), model, identity)) {
        if (part.bytes != at) std::memcpy(at, part.bytes, part.size);
        at += part.size;
    }
    LayoutCheck(at == out.data() + out.size());
}

std::vector<uint8_t> SaveMachineState(const Machine& machine) {
    std::vector<uint8_t> state(MachineStateSize(machine));
    SaveMachineState(machine, state);
    return state;
}

namespace {

// What a state's header says, once its size, magic, version and model fields hold.
struct StateHeader {
    size_t headerSize = 0;
    bool input = true;  // the fields end with the input block
    MachineModelKind model = MachineModelKind::Bands;
    size_t modelSize = 0;
    size_t PagesInPayload() const { return kPagesInPayload - (input ? 0 : kMachineStateInputSize); }
    size_t PayloadSize() const { return kPayloadSize - (input ? 0 : kMachineStateInputSize); }
};

StateLoadResult ReadHeader(std::span<const uint8_t> state, StateHeader& header) {
    using Status = StateLoadResult::Status;
    // The most telling refusal first.
    if (!state.empty() &&
        std::memcmp(state.data(), kMagic, std::min(state.size(), sizeof kMagic)) != 0) {
        return Damaged("not a Zorbel state");
    }
    if (state.size() < kIdentityOffset) {
        return Refusal(Status::Truncated, "State file is truncated");
    }
    const uint32_t version = GetU32(state.data() + kVersionOffset);
    if (version < 1 || version > kMachineStateVersion) {
        return Refusal(Status::UnsupportedVersion,
                       "State file version " + std::to_string(version) + " is not supported");
    }
    header.headerSize = version == 1 ? kVersion1HeaderSize : kMachineStateHeaderSize;
    header.input = version >= kInputVersion;
    if (state.size() < header.headerSize) {
        return Refusal(Status::Truncated, "State file is truncated");
    }
    if (version == 1) return {};
    const uint8_t model = state[kMachineStateModelOffset];
    header.modelSize = GetU32(state.data() + kMachineStateModelOffset + 1);
    if (model > static_cast<uint8_t>(MachineModelKind::Console)) return Damaged("model");
    header.model = static_cast<MachineModelKind>(model);
    if (header.model == MachineModelKind::Bands ? header.modelSize != 0
                                                : header.modelSize > kModelStateLimit) {
        return Damaged("model state size");
    }
    return {};
}

}  // namespace

std::optional<MachineModelKind> StateModel(std::span<const uint8_t> state) {
    StateHeader header;
    if (!ReadHeader(state, header)) return std::nullopt;
    return header.model;
}

std::optional<ConsoleRegion> StateRegion(std::span<const uint8_t> state) {
    StateHeader header;
    if (!ReadHeader(state, header) || header.model != MachineModelKind::Console)
        return std::nullopt;
    // The model's state ends 8 bytes (the checksum) before the state does.
    if (header.modelSize == 0 ||
        state.size() < header.headerSize + header.PayloadSize() + header.modelSize + 8) {
        return std::nullopt;
    }
    const uint8_t region =
        state[header.headerSize + header.PayloadSize() + kConsoleStateRegionOffset];
    if (region > static_cast<uint8_t>(ConsoleRegion::Dendy)) return std::nullopt;
    return static_cast<ConsoleRegion>(region);
}

StateLoadResult LoadMachineState(Machine& machine, std::span<const uint8_t> state) {
    return LoadMachineState(machine, state, StateLoadOptions{});
}

StateLoadResult LoadMachineState(Machine& machine, std::span<const uint8_t> state,
                                 const StateLoadOptions& options) {
    using Status = StateLoadResult::Status;
    // The header, most telling refusal first; nothing changes until every check has passed.
    StateHeader header;
    if (StateLoadResult refused = ReadHeader(state, header); !refused) return refused;
    const size_t size = header.headerSize + header.PayloadSize() + header.modelSize + 8;
    if (state.size() < size) return Refusal(Status::Truncated, "State file is truncated");
    if (state.size() > size) return Damaged("longer than a state");
    const size_t checksumOffset = size - 8;
    if (!options.unsealed &&
        Hash64(state.first(checksumOffset)) != GetU64(state.data() + checksumOffset)) {
        return Damaged("checksum mismatch");
    }
    if (GetU64(state.data() + kIdentityOffset) !=
        (options.identity ? *options.identity : ImageIdentity(machine))) {
        return Refusal(Status::OtherCartridge, "State is for another cartridge");
    }
    const bool console = header.model == MachineModelKind::Console;
    if (header.model != RunningModel(machine)) {
        return Refusal(Status::OtherModel, console ? "State was saved in the console model"
                                                   : "State was saved in the band model");
    }
    if (header.modelSize != ModelStateSize(machine)) {
        // The model's own state is its chips' blocks byte for byte: another size is another
        // program's layout.
        return Refusal(Status::UnsupportedVersion,
                       "State was saved by another version of the console model");
    }
    // A console-model state holds its console's region near its start; another region's frame
    // and timing do not fit the running machine.
    const std::span<const uint8_t> modelState =
        state.subspan(checksumOffset - header.modelSize, header.modelSize);
    if (console && modelState.size() > kConsoleStateRegionOffset) {
        const uint8_t region = modelState[kConsoleStateRegionOffset];
        if (region != static_cast<uint8_t>(machine.Region) &&
            region <= static_cast<uint8_t>(ConsoleRegion::Dendy)) {
            return Refusal(Status::OtherRegion, std::string("State was saved in the ") +
                                                    RegionName(static_cast<ConsoleRegion>(region)) +
                                                    " region");
        }
    }

    const uint8_t* const payload = state.data() + header.headerSize;
    SavedFields fields;
    Reader r(payload);
    VisitFields(r, fields, header.input);
    LayoutCheck(r.At() == payload + header.PagesInPayload());
    if (r.problem != nullptr) return Damaged(r.problem);
    if (const char* problem = console ? CheckSharedFields(fields) : CheckBandFields(fields)) {
        return Damaged(problem);
    }
    uint8_t* cpuPages[8];
    uint8_t* ppuPages[8];
    const uint8_t* entry = payload + header.PagesInPayload();
    for (int k = 0; k < 8; ++k, entry += 5) {
        // The run reads $8000-$FFFF through windows 4-7 without looking for a null.
        if (!ResolvePage(machine, entry, kPrgWindow, k >= 4, cpuPages[k])) {
            return Damaged("program page table");
        }
    }
    for (int k = 0; k < 8; ++k, entry += 5) {
        if (!ResolvePage(machine, entry, kChrWindow, true, ppuPages[k])) {
            return Damaged("pattern page table");
        }
    }
    // The model checks its own state last; nothing after this refuses.
    if (console && !machine.Model->CheckState(modelState)) return Damaged("console model state");
    // Of the same size and in range, but laid out by another version of the chips' blocks.
    if (console && !machine.Model->MatchesLayout(modelState)) {
        return Refusal(Status::UnsupportedVersion,
                       "State was saved by another version of the console model");
    }

    // Checked: the same fields again, now into the machine. The mapper's write handler is not
    // among them; it belongs to the loaded image's mapper, which the identity matched.
    if (console) {
        ApplySharedFields(fields, machine);
    } else {
        Reader apply(payload);
        VisitFields(apply, machine, header.input);
    }
    // The frame's input as the state holds it: the ports read it from Input until the next
    // frame's end samples new input. Joypads 1 and 2 are Pad1State and Pad2State.
    machine.Input = fields.Input;
    machine.Input.Pads[0] = machine.Pad1State;
    machine.Input.Pads[1] = machine.Pad2State;
    machine.DevicePorts = fields.DevicePorts;
    for (int k = 0; k < 8; ++k) machine.CpuPages[k] = machine.Cheats.Page(k, cpuPages[k]);
    std::copy(std::begin(ppuPages), std::end(ppuPages), machine.PpuPages);
    const uint8_t* memory = payload + header.PagesInPayload() + kMachineStatePagesSize;
    for (auto block :
         {std::span<uint8_t>(machine.WorkRam), std::span<uint8_t>(machine.SaveRam),
          std::span<uint8_t>(machine.VideoRam), std::span<uint8_t>(machine.SpriteRam)}) {
        std::memcpy(block.data(), memory, block.size());
        memory += block.size();
    }
    machine.BackgroundColors.Valid = false;
    ++machine.MemoryEpoch;

    // The notes the synthesiser still plays belong to the abandoned run.
    if (!options.keepSound) SoundAllNotesOff(machine);

    if (console) {
        // Taken once the machine holds the loaded mirroring and mapper registers, from which the
        // model wires its name tables.
        machine.Model->LoadState(modelState);
        return {};
    }
    // The state was taken at the vertical-blank line end, before the line's interrupt. Inside
    // the message pump, the run loop finishes that line end itself once LineTick returns: the
    // new run generation makes LineTick drop the interrupt it decided for the old machine and
    // answer the loaded machine's instead, and the loop then reloads its registers from the
    // record and re-enters its code window (MemoryEpoch has moved). Outside a run loop, the
    // line end is finished here, as EndOfLine would: the cycle count reloaded, the interrupt
    // delivered, so the next CpuRun starts with the loaded run's next instruction.
    if (machine.InMessagePump) {
        machine.StateLineEvent = machine.VblankLineEvent();
        machine.StateRunGeneration = ++machine.RunGeneration;
    } else {
        machine.Cpu.CyclesLeft = machine.Cpu.LineBudget;
        const LineEvent event = machine.VblankLineEvent();
        if (event != leNone) CpuInterrupt(machine.Cpu, machine, event);
    }
    return {};
}

void WriteStateFile(const std::filesystem::path& path, std::span<const uint8_t> state) {
    ReplaceFile(path, state.data(), state.size());
}

std::vector<uint8_t> ReadStateFile(const std::filesystem::path& path) {
    InputFile file(path);
    std::vector<uint8_t> state(kMachineStateSizeLimit + 1);
    state.resize(file.Read(state.data(), state.size()));
    return state;
}
