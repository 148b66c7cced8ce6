// The memory as a program and a debugger see it, for tests and tools that read results from
// memory: the processor's 64 KB address space read without side effects (work RAM and its
// mirrors, save RAM, the program ROM banks mapped now; $2000-$5FFF as zero), then the picture
// unit's 16 KB (pattern tables through the mapper, name tables after mirroring, the palette
// and its mirrors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Machine;

inline constexpr size_t kDumpProcessorBytes = 0x10000;
inline constexpr size_t kDumpPictureBytes = 0x4000;

std::vector<uint8_t> MemoryDump(const Machine& machine);
// One byte of the processor's address space, as the dump shows it.
uint8_t PeekProcessorMemory(const Machine& machine, uint16_t address);
