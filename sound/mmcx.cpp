#include "sound/mmcx.h"

#include "machine/host.h"

// TODO(sound): tone generator.
int32_t ToneStart(MidiService&, void*, int32_t, int32_t) { return 1; }
void ToneStop() {}
