// The rewind history: the machine's state at each drawn frame of the last half minute, in one
// block allocated once, the oldest state overwritten by the newest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "cartridge/machine_state_file.h"

class Machine;

// Half a minute of drawn frames (one frame in three is drawn at the console's 60 frames a
// second): 600 states of kMachineStateSize bytes, about 15.5 MiB.
inline constexpr size_t kRewindStates = 30 * 20;
inline constexpr size_t kRewindBytesLimit = size_t{32} << 20;
static_assert(kRewindStates * kMachineStateSize <= kRewindBytesLimit,
              "the rewind history is kept under 32 MiB");

class RewindRing {
public:
    explicit RewindRing(size_t capacity = kRewindStates) : capacity_(capacity) {}

    // Takes the storage for every state at once (nothing when already held), or gives it back.
    // The storage is not filled: the system provides its pages as the states first reach them,
    // so taking it is no stall. True when it was taken now.
    bool Allocate();
    void Release();
    bool Allocated() const { return storage_ != nullptr; }
    // Forgets every state and keeps the storage; call it when another cartridge starts.
    void Clear() {
        count_ = 0;
        identityKnown_ = false;
    }

    // Records the machine's state as the newest; the oldest goes when the ring is full.
    // Allocates nothing. Does nothing without storage. The image is the one of the first push
    // since the last Clear.
    void Push(const Machine& machine);
    size_t Size() const { return count_; }
    size_t Capacity() const { return capacity_; }
    size_t StorageBytes() const { return Allocated() ? capacity_ * kMachineStateSize : 0; }
    // The newest state; the ring must not be empty.
    std::span<const uint8_t, kMachineStateSize> Newest() const;
    void DropNewest();

private:
    std::span<uint8_t, kMachineStateSize> Slot(size_t index);

    size_t capacity_;
    std::unique_ptr<uint8_t[]> storage_;
    size_t next_ = 0;   // where the next push goes
    size_t count_ = 0;  // states held, at most capacity_
    // The image's identity, hashed once per cartridge rather than at every push.
    uint64_t identity_ = 0;
    bool identityKnown_ = false;
};
