// The rewind history: the machine's state at each drawn frame of the last half minute, in
// either model.
//
// Only the newest state is kept whole. Each older one is kept as what changed: the blocks of
// the newer state that differ from it, with its own contents (a backward delta), in a byte ring
// allocated once for the model the game runs in. A frame changes a few of a state's 27 KB
// (work RAM, sprites, some of the name tables, the console model's chips), so a push writes a
// few hundred bytes instead of a whole state into memory that is no longer in the cache, and
// costs a small part of the frame it follows. Stepping back applies the newest delta to the
// whole state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "cartridge/machine_state_file.h"

class Machine;

// Half a minute of drawn frames (one frame in three is drawn at the console's 60 frames a
// second).
inline constexpr size_t kRewindStates = 30 * 20;
// A new state is compared with the newest in blocks of this many bytes; a delta holds runs of
// changed blocks, each behind a four-byte header (a 16-bit offset and length).
inline constexpr size_t kRewindBlock = 64;
inline constexpr size_t kRewindBytesLimit = size_t{32} << 20;
// The most one delta of a state of `stateSize` bytes takes: every block changed, each in a run
// of its own.
constexpr size_t RewindDeltaLimit(size_t stateSize) {
    return stateSize + 4 * (stateSize / kRewindBlock + kMachineStateParts);
}
class RewindRing {
public:
    // At most `capacity` states; fewer when the states of the model in use would need more
    // than kRewindBytesLimit (see Capacity).
    explicit RewindRing(size_t capacity = kRewindStates) : requested_(capacity) {}

    // Takes the storage for states of the model the machine runs (nothing when it already holds
    // storage for them), or gives it back. Storage for the other model is given back first,
    // with its states: a game runs in one model from its start on. The storage is not filled:
    // the system provides its pages as the states first reach them, so taking it is no stall.
    // True when it was taken now.
    bool Allocate(const Machine& machine);
    void Release();
    bool Allocated() const { return deltas_ != nullptr; }
    // Forgets every state and keeps the storage; call it when another cartridge starts.
    void Clear() {
        count_ = 0;
        deltaCount_ = 0;
        identityKnown_ = false;
    }

    // Records the machine's state as the newest; the oldest goes when the ring is full.
    // Allocates nothing. Does nothing without storage for the machine's model. The image is
    // the one of the first push since the last Clear.
    void Push(const Machine& machine);
    size_t Size() const { return count_; }
    // States held at most: the capacity asked for, lowered for large states so that the
    // storage stays within kRewindBytesLimit. Without storage, the capacity asked for.
    size_t Capacity() const { return Allocated() ? capacity_ : requested_; }
    // Bytes of one state of the model the storage is for (0 without storage).
    size_t StateBytes() const { return stateSize_; }
    // Bytes taken by Allocate (the most the history ever holds).
    size_t StorageBytes() const;
    // Bytes of the deltas held now, behind the newest state.
    size_t DeltaBytes() const;
    // The newest state, checksummed for LoadMachineState; the ring must not be empty.
    std::span<const uint8_t> Newest();
    // Forgets the newest state: the one before it becomes the newest.
    void DropNewest();

private:
    struct Delta {
        size_t offset;  // in deltas_
        size_t size;
    };
    size_t DeltaLimit() const { return RewindDeltaLimit(stateSize_); }
    size_t DeltaRingBytes() const { return capacity_ * DeltaLimit(); }
    size_t ModelBytes() const { return stateSize_ - kMachineStateSize; }
    // Brings newest_ up to the machine's state; the delta back to what it held goes into the
    // ring, or nowhere when the ring keeps a single state.
    void Update(const Machine& machine, bool recordDelta);
    // Where the next delta goes, once the oldest deltas in its way have given up their place.
    uint8_t* DeltaPlace();
    void DropOldestDelta();

    size_t requested_;
    size_t capacity_ = 0;   // for the storage held
    size_t stateSize_ = 0;  // bytes of one state, for the storage held
    MachineModelKind model_ = MachineModelKind::Bands;
    // The newest state whole, and the parts of the next one the machine does not hold as they
    // stand (see MachineStateParts): the header, fields and page tables, and the model's own
    // state.
    std::unique_ptr<uint8_t[]> newest_;
    uint8_t head_[kMachineStateMemoryOffset] = {};
    std::unique_ptr<uint8_t[]> modelState_;
    // Backward deltas, oldest first, in a byte ring; entries_ says where each one lies.
    std::unique_ptr<uint8_t[]> deltas_;
    std::unique_ptr<Delta[]> entries_;
    size_t oldestDelta_ = 0;  // index in entries_
    size_t deltaCount_ = 0;   // deltas held: count_ - 1, or 0
    size_t count_ = 0;        // states held, at most capacity_
    // The image's identity, hashed once per cartridge rather than at every push.
    uint64_t identity_ = 0;
    bool identityKnown_ = false;
};
