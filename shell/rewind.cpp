#include "shell/rewind.h"

bool RewindRing::Allocate() {
    if (Allocated()) return false;
    storage_ = std::make_unique_for_overwrite<uint8_t[]>(capacity_ * kMachineStateSize);
    Clear();
    return true;
}

void RewindRing::Release() {
    storage_.reset();
    Clear();
}

std::span<uint8_t, kMachineStateSize> RewindRing::Slot(size_t index) {
    return std::span<uint8_t, kMachineStateSize>(storage_.get() + index * kMachineStateSize,
                                                 kMachineStateSize);
}

void RewindRing::Push(const Machine& machine) {
    if (!Allocated()) return;
    if (!identityKnown_) {
        identity_ = ImageIdentity(machine);
        identityKnown_ = true;
    }
    SaveMachineState(machine, Slot(next_), identity_);
    next_ = (next_ + 1) % capacity_;
    if (count_ < capacity_) ++count_;
}

std::span<const uint8_t, kMachineStateSize> RewindRing::Newest() const {
    const size_t index = (next_ + capacity_ - 1) % capacity_;
    return std::span<const uint8_t, kMachineStateSize>(storage_.get() + index * kMachineStateSize,
                                                       kMachineStateSize);
}

void RewindRing::DropNewest() {
    if (count_ == 0) return;
    next_ = (next_ + capacity_ - 1) % capacity_;
    --count_;
}
