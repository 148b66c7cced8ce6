// The sample channel (DMC): output unit, one-byte sample buffer, memory reader, interrupt.
#include "console_apu/sound_unit.h"

using namespace sound_bits;

namespace {

// The first put cycle at or after `cycle`.
uint64_t PutCycleFrom(uint64_t cycle) {
    return SoundUnit::IsGetCycle(cycle) ? cycle + 1 : cycle;
}

}  // namespace

void SoundUnit::RunSampleChannelTo(uint64_t cycle) {
    while (State.SampleClockCycle <= cycle) {
        if (State.SampleSilent && !State.SampleBufferFull) {
            // Silent with nothing to play: until a fetch or a register write, the clocks only
            // count the output cycle's bits, so jump over them all at once.
            const uint64_t period = Timing.SamplePeriods[State.SampleRate];
            const uint64_t clocks = (cycle - State.SampleClockCycle) / period + 1;
            State.SampleClockCycle += clocks * period;
            const uint64_t bitsLeft = State.SampleBitsLeft - 1 + kSampleBits - clocks % kSampleBits;
            State.SampleBitsLeft = uint8_t(bitsLeft % kSampleBits + 1);
            return;
        }
        ClockSampleOutput();
    }
}

void SoundUnit::ClockSampleOutput() {
    if (!State.SampleSilent) {
        const uint8_t before = State.SampleLevel;
        if (State.SampleShift & 1) {
            if (State.SampleLevel <= kSampleLevelMask - 2) State.SampleLevel += 2;
        } else if (State.SampleLevel >= 2) {
            State.SampleLevel -= 2;
        }
        if (State.SampleLevel != before) NoteLevel(State.SampleClockCycle);
    }
    State.SampleShift >>= 1;
    const uint64_t clock = State.SampleClockCycle;
    State.SampleClockCycle += Timing.SamplePeriods[State.SampleRate];
    if (--State.SampleBitsLeft != 0) return;
    // A new output cycle: it plays the buffer's byte, or is silent if the buffer is empty.
    State.SampleBitsLeft = kSampleBits;
    State.SampleSilent = !State.SampleBufferFull;
    if (State.SampleSilent) return;
    State.SampleShift = State.SampleBuffer;
    State.SampleBufferFull = false;
    if (State.SampleBytesLeft != 0) {
        // The refill is due on a put cycle.
        State.SampleFetchPending = true;
        State.SampleFetchIsLoad = false;
        State.SampleFetchCycle = PutCycleFrom(clock);
    }
}

void SoundUnit::DmcFetchDone(uint8_t value) {
    if (!State.SampleFetchPending) return;
    State.SampleFetchPending = false;
    State.SampleFetchCycle = kNoCycle;
    State.SampleBuffer = value;
    State.SampleBufferFull = true;
    State.SampleAddress =
        State.SampleAddress == 0xFFFF ? kSampleWrapTo : uint16_t(State.SampleAddress + 1);
    if (--State.SampleBytesLeft != 0) return;
    if (State.SampleLoop) {
        RestartSample();
    } else if (State.SampleIrqEnabled) {
        State.SampleIrq = true;
    }
}

void SoundUnit::WriteSampleControl(uint8_t value) {
    State.SampleIrqEnabled = (value & kSampleIrqEnable) != 0;
    State.SampleLoop = (value & kSampleLoop) != 0;
    State.SampleRate = value & kSampleRate;  // the running period finishes first
    if (!State.SampleIrqEnabled) State.SampleIrq = false;
}

void SoundUnit::SetSampleEnable(bool enabled) {
    if (!enabled) {
        // The stop lands with the write and ends a due fetch before the console's DMA halts the
        // processor for it. The console's stop lands a little later, and its DMA unit misbehaves
        // when a sample is stopped at particular cycles (a fetch that has begun halting the
        // processor takes cycles without reading; a sample ending around a start or a refill
        // drops a fetch or makes an extra one from the same address, which plays). The cycles
        // of those cases are not modelled: the sources at hand give them only in outline.
        State.SampleBytesLeft = 0;
        State.SampleFetchPending = false;
        State.SampleFetchCycle = kNoCycle;
        return;
    }
    if (State.SampleBytesLeft != 0) return;  // a sample still playing goes on as it was
    RestartSample();
    if (!State.SampleBufferFull) {
        // The load is due on the get cycle of the second APU cycle after the write's.
        State.SampleFetchPending = true;
        State.SampleFetchIsLoad = true;
        State.SampleFetchCycle = (State.Cycle & ~uint64_t{1}) + kLoadFetchDelay;
    }
}

void SoundUnit::RestartSample() {
    State.SampleAddress =
        uint16_t(kSampleBase + (State.Registers[kSampleAddressIndex] << kSampleAddressShift));
    State.SampleBytesLeft =
        uint16_t((State.Registers[kSampleLengthIndex] << kSampleLengthShift) + 1);
}

uint64_t SoundUnit::NextSampleFetchCycle() const {
    if (State.SampleFetchPending) {
        return State.SampleFetchCycle > State.Cycle ? State.SampleFetchCycle : State.Cycle;
    }
    if (!State.SampleBufferFull || State.SampleBytesLeft == 0) return kNoCycle;
    // The buffer empties at the clock that ends the output cycle; the refill follows.
    const uint64_t period = Timing.SamplePeriods[State.SampleRate];
    return PutCycleFrom(State.SampleClockCycle + (State.SampleBitsLeft - 1) * period);
}
