#include "platform/midi_shared_service.h"


int DataByteCount(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

bool IsDeviceMessage(uint32_t message) {
    const auto status = static_cast<uint8_t>(message & 0xFF);
    // System messages are not part of what the machine sends; only channel messages pass.
    if (status < 0x80 || status >= 0xF0) return false;
    const uint32_t data1 = (message >> 8) & 0xFF;
    const uint32_t data2 = (message >> 16) & 0xFF;
    if (data1 > 127) return false;
    return DataByteCount(status) == 1 || data2 <= 127;
}

MidiHandle MidiHandleTable::Open() {
    while (next_ == 0 || open_.contains(next_)) ++next_;
    const MidiHandle handle = next_++;
    open_.insert(handle);
    return handle;
}

SharedMidiService::SharedMidiService(std::unique_ptr<MidiDevice> device)
    : device_(std::move(device)) {}

SharedMidiService::~SharedMidiService() {
    // The tone generator may still hold a handle on this service.
    Retire();
}

bool SharedMidiService::Open(MidiHandle& handle) {
    handle = 0;
    if (state_ == DeviceState::NotStarted) {
        state_ = device_ && device_->Start() ? DeviceState::Started : DeviceState::Failed;
    }
    if (state_ != DeviceState::Started) return false;
    handle = handles_.Open();
    return true;
}

void SharedMidiService::Reset(MidiHandle handle) {
    if (handles_.IsOpen(handle)) device_->Silence();
}

void SharedMidiService::ShortMsg(MidiHandle handle, uint32_t message) {
    if (handles_.IsOpen(handle) && IsDeviceMessage(message)) device_->Send(message);
}

void SharedMidiService::Close(MidiHandle handle) {
    if (handles_.Close(handle) && handles_.Empty()) device_->Silence();
}
