#include "cartridge/serial_eeprom.h"

namespace {

// SerialEeprom::Phase.
constexpr uint8_t kIdle = 0;         // waits for a start
constexpr uint8_t kCommand = 1;      // receiving the device byte, or the X24C01's address and R
constexpr uint8_t kWordAddress = 2;  // receiving the 24C02's word address
constexpr uint8_t kData = 3;         // receiving bytes to store
constexpr uint8_t kAck = 4;          // the chip pulls SDA low through the ninth clock
constexpr uint8_t kSend = 5;         // sending a byte
constexpr uint8_t kProgramAck = 6;   // the program's acknowledge clock after a sent byte

// What follows the acknowledge of a received byte; kept in the upper half of Phase.
constexpr uint8_t kNextShift = 4;
constexpr uint8_t kPhaseMask = 0x0F;

constexpr uint8_t kDeviceType = 0xA0;  // 1010 in the device byte's upper half
constexpr uint8_t kDeviceTypeMask = 0xF0;
constexpr uint8_t kReadBit24C02 = 0x01;
constexpr uint8_t kReadBitX24C01 = 0x80;  // after the seven address bits, least first
constexpr uint8_t kPageMask = 0x03;       // four-byte pages

bool LeastFirst(const SerialEeprom& chip) {
    return chip.Chip == EepromChip::X24C01;
}

uint8_t AddressMask(const SerialEeprom& chip) {
    return chip.Chip == EepromChip::X24C01 ? 0x7F : 0xFF;
}

bool BitToSend(const SerialEeprom& chip) {
    const int bit = chip.Bits & 7;  // masked: a state file's record stays in the byte
    const int shift = LeastFirst(chip) ? bit : 7 - bit;
    return ((chip.Shift >> shift) & 1) != 0;
}

void StartSending(SerialEeprom& chip, std::span<const uint8_t> memory) {
    const size_t at = chip.Address & AddressMask(chip);
    chip.Phase = kSend;
    chip.Bits = 0;
    chip.Shift = at < memory.size() ? memory[at] : 0xFF;
    chip.Output = BitToSend(chip);
}

void Receive(SerialEeprom& chip, uint8_t phase) {
    chip.Phase = phase;
    chip.Bits = 0;
    chip.Shift = 0;
}

// The eighth clock of a received byte ended: take it and acknowledge, or let go of the bus.
void ByteReceived(SerialEeprom& chip, std::span<uint8_t> memory) {
    uint8_t next = kData;
    switch (chip.Phase) {
        case kCommand:
            if (chip.Chip == EepromChip::X24C01) {
                chip.Address = chip.Shift & AddressMask(chip);
                chip.Reading = (chip.Shift & kReadBitX24C01) != 0;
            } else {
                if ((chip.Shift & kDeviceTypeMask) != kDeviceType) {
                    chip.Phase = kIdle;  // another device: no acknowledge
                    return;
                }
                chip.Reading = (chip.Shift & kReadBit24C02) != 0;
                if (!chip.Reading) next = kWordAddress;
            }
            if (chip.Reading) next = kSend;
            break;
        case kWordAddress: chip.Address = chip.Shift; break;
        default: {  // kData
            const size_t at = chip.Address & AddressMask(chip);
            if (at < memory.size()) memory[at] = chip.Shift;
            chip.Address = static_cast<uint8_t>((chip.Address & ~kPageMask) |
                                                ((chip.Address + 1) & kPageMask));
            break;
        }
    }
    chip.Phase = static_cast<uint8_t>(kAck | next << kNextShift);
    chip.Output = false;
}

void ClockFalls(SerialEeprom& chip, std::span<uint8_t> memory) {
    switch (chip.Phase & kPhaseMask) {
        case kCommand:
        case kWordAddress:
        case kData:
            if (chip.Bits == 8) ByteReceived(chip, memory);
            break;
        case kAck: {
            chip.Output = true;
            const uint8_t next = chip.Phase >> kNextShift;
            if (next == kSend) {
                StartSending(chip, memory);
            } else {
                Receive(chip, next);
            }
            break;
        }
        case kSend:
            if (++chip.Bits == 8) {
                chip.Address = static_cast<uint8_t>((chip.Address + 1) & AddressMask(chip));
                chip.Phase = kProgramAck;
                chip.Output = true;
            } else {
                chip.Output = BitToSend(chip);
            }
            break;
        case kProgramAck:
            if (chip.MasterAcked) {
                StartSending(chip, memory);
            } else {
                chip.Phase = kIdle;  // no acknowledge: the read is over
            }
            break;
        default: break;
    }
}

void ClockRises(SerialEeprom& chip) {
    const bool line = EepromDataLine(chip);
    switch (chip.Phase) {
        case kCommand:
        case kWordAddress:
        case kData:
            if (chip.Bits < 8) {
                if (LeastFirst(chip)) {
                    chip.Shift = static_cast<uint8_t>(chip.Shift | line << chip.Bits);
                } else {
                    chip.Shift = static_cast<uint8_t>(chip.Shift << 1 | line);
                }
                ++chip.Bits;
            }
            break;
        case kProgramAck: chip.MasterAcked = !line; break;
        default: break;
    }
}

}  // namespace

void DriveEeprom(SerialEeprom& chip, std::span<uint8_t> memory, bool scl, bool sda) {
    const bool falls = chip.Scl && !scl;
    const bool rises = !chip.Scl && scl;
    if (falls) {
        chip.Scl = false;
        ClockFalls(chip, memory);
    }
    if (sda != chip.Sda) {
        const bool before = EepromDataLine(chip);
        chip.Sda = sda;
        const bool after = EepromDataLine(chip);
        if (chip.Scl && before != after) {
            if (after) {
                chip.Phase = kIdle;  // stop
            } else {
                Receive(chip, kCommand);  // start (or a repeated start)
            }
            chip.Output = true;
        }
    }
    if (rises) {
        chip.Scl = true;
        ClockRises(chip);
    }
}
