#include "platform/midi_output.h"

#include "platform/file_names.h"
#include "platform/midi_alsa.h"
#include "platform/midi_file.h"
#include "platform/midi_fluidsynth.h"
#include "platform/midi_shared_service.h"

std::unique_ptr<MidiService> CreateMidiService(const std::string& setting) {
    const std::string name = LowerAscii(setting);
    if (name == "none") return std::make_unique<SharedMidiService>(nullptr);
    if (name == "alsa") {
        return std::make_unique<SharedMidiService>(std::make_unique<AlsaSequencerDevice>());
    }
    return std::make_unique<SharedMidiService>(std::make_unique<FluidSynthDevice>());
}

struct MidiCaptureService::Impl {
    std::function<void(uint32_t)> log;
    std::filesystem::path file;
    MidiFileWriter writer;
    MidiHandleTable handles;
    uint64_t frame = 0;
};

MidiCaptureService::MidiCaptureService(std::function<void(uint32_t)> log,
                                       std::filesystem::path file)
    : impl_(std::make_unique<Impl>()) {
    impl_->log = std::move(log);
    impl_->file = std::move(file);
}

MidiCaptureService::~MidiCaptureService() {
    // The tone generator may still hold a handle on this service.
    Retire();
}

bool MidiCaptureService::Open(MidiHandle& handle) {
    handle = impl_->handles.Open();
    return true;
}

// A recording holds only what was sent; a reset adds nothing to it.
void MidiCaptureService::Reset(MidiHandle) {}

void MidiCaptureService::ShortMsg(MidiHandle handle, uint32_t message) {
    if (!impl_->handles.IsOpen(handle)) return;
    if (impl_->log) impl_->log(message);
    if (!impl_->file.empty() && IsDeviceMessage(message)) impl_->writer.Add(impl_->frame, message);
}

void MidiCaptureService::Close(MidiHandle handle) {
    impl_->handles.Close(handle);
}

void MidiCaptureService::AdvanceFrame() {
    ++impl_->frame;
}

void MidiCaptureService::Finish() {
    if (!impl_->file.empty()) impl_->writer.Write(impl_->file, impl_->frame);
}
