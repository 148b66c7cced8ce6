#include "platform/midi_alsa_quiet.h"

#include <alsa/asoundlib.h>

namespace {
void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

QuietAlsa::QuietAlsa() {
    snd_lib_error_set_handler(DropAlsaError);
}
// Back to the library's own printing.
QuietAlsa::~QuietAlsa() {
    snd_lib_error_set_handler(nullptr);
}
