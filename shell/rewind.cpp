#include "shell/rewind.h"

void RewindRing::Allocate() {
    if (Allocated()) return;
    storage_.assign(capacity_ * kMachineStateSize, 0);
    Clear();
}

void RewindRing::Release() {
    std::vector<uint8_t>().swap(storage_);
    Clear();
}

std::span<uint8_t, kMachineStateSize> RewindRing::Slot(size_t index) {
    return std::span<uint8_t, kMachineStateSize>(storage_.data() + index * kMachineStateSize,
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
    return std::span<const uint8_t, kMachineStateSize>(storage_.data() + index * kMachineStateSize,
                                                       kMachineStateSize);
}

void RewindRing::DropNewest() {
    if (count_ == 0) return;
    next_ = (next_ + capacity_ - 1) % capacity_;
    --count_;
}
