// A MIDI output service over one device: every handle opened on the service reaches the same
// device, so the tone generator and the sound ports play on one synthesiser.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "machine/host.h"

// The device behind a shared service: a synthesiser, a sequencer port.
class MidiDevice {
public:
    virtual ~MidiDevice() = default;
    // Brings the device up; false when it has nothing to play on.
    virtual bool Start() = 0;
    // One valid channel message (status in the lowest byte).
    virtual void Send(uint32_t message) = 0;
    // Every note on every channel stops and the sustain pedal is released.
    virtual void Silence() = 0;
};

// True for a channel message whose data bytes are all 0-127: only those reach a device.
bool IsDeviceMessage(uint32_t message);
// Number of data bytes a channel message with this status byte carries (1 or 2).
int DataByteCount(uint8_t status);

// The open handles of one service; 0 is never a handle.
class MidiHandleTable {
public:
    MidiHandle Open();
    bool IsOpen(MidiHandle handle) const { return handle != 0 && open_.contains(handle); }
    // False when the handle was not open.
    bool Close(MidiHandle handle) { return open_.erase(handle) != 0; }
    bool Empty() const { return open_.empty(); }

private:
    std::set<MidiHandle> open_;
    MidiHandle next_ = 1;
};

class SharedMidiService : public MidiService {
public:
    // A null device makes every open fail.
    explicit SharedMidiService(std::unique_ptr<MidiDevice> device);
    ~SharedMidiService() override;
    // Starts the device on the first open; a device that failed to start is not tried again.
    bool Open(MidiHandle& handle) override;
    void Reset(MidiHandle handle) override;
    void ShortMsg(MidiHandle handle, uint32_t message) override;
    // Closing the last open handle silences the device, as a device shut down would be.
    void Close(MidiHandle handle) override;

private:
    enum class DeviceState { NotStarted, Started, Failed };
    std::unique_ptr<MidiDevice> device_;
    DeviceState state_ = DeviceState::NotStarted;
    MidiHandleTable handles_;
};
