#include "platform/midi_output.h"

// TODO(sound): backends.
std::unique_ptr<MidiService> CreateMidiService(const std::string&) { return nullptr; }

struct MidiCaptureService::Impl {
    std::function<void(uint32_t)> log;
};
MidiCaptureService::MidiCaptureService(std::function<void(uint32_t)> log, std::filesystem::path)
    : impl_(std::make_unique<Impl>()) {
    impl_->log = std::move(log);
}
MidiCaptureService::~MidiCaptureService() = default;
bool MidiCaptureService::Open(MidiHandle& handle) {
    handle = 1;
    return true;
}
void MidiCaptureService::Reset(MidiHandle) {}
void MidiCaptureService::ShortMsg(MidiHandle, uint32_t message) {
    if (impl_->log) impl_->log(message);
}
void MidiCaptureService::Close(MidiHandle) {}
void MidiCaptureService::AdvanceFrame() {}
void MidiCaptureService::Finish() {}
