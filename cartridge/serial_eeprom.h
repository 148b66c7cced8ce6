// The serial EEPROMs of Bandai's boards, driven line by line through a clock (SCL) and a data
// line (SDA) as the board's register moves them:
//   24C02 (256 bytes, mapper 16): the two-wire protocol. A start (SDA falls while SCL is high),
//     the device byte 1010 xxx R (most significant bit first), then for a write the word address
//     and data bytes, for a read the bytes from the address counter; the chip acknowledges each
//     byte it takes by pulling SDA low through the ninth clock, and a read goes on while the
//     program acknowledges; a stop (SDA rises while SCL is high) ends it. A write to the word
//     address then a repeated start with the read bit reads from that address.
//   X24C01 (128 bytes, mapper 159): no device byte. The start is followed by the seven-bit word
//     address and the read bit, and every byte goes least significant bit first.
// Written bytes go on within a page of four (the low two address bits wrap); reads go on
// through the whole chip. Bytes are stored as each is acknowledged (the chip stores its page at
// the stop; no program tells the two apart).
//
// The protocol's state is a plain record (kept in a board's state, so save states hold it);
// the bytes are the board's memory (Machine::BoardPrgRam), which the battery file keeps.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

enum class EepromChip : uint8_t { C24C02, X24C01 };

struct SerialEeprom {
    EepromChip Chip = EepromChip::C24C02;
    uint8_t Phase = 0;         // see kEeprom* in serial_eeprom.cpp
    uint8_t Shift = 0;         // the byte being received or sent
    uint8_t Bits = 0;          // bits of it clocked so far
    uint8_t Address = 0;       // the address counter
    bool Reading = false;      // the command asked for a read
    bool MasterAcked = false;  // the program pulled SDA low in its acknowledge clock
    bool Scl = false;          // the lines as the board last drove them
    bool Sda = true;
    bool Output = true;  // the chip's own drive of SDA: false pulls it low
};
static_assert(std::is_trivially_copyable_v<SerialEeprom>);

// The board drives the lines to `scl` and `sda` (true = released/high). A change of both at
// once counts as a clock fall before the data change, and a data change before a clock rise
// (what a program that moves both lines in one write means).
void DriveEeprom(SerialEeprom& chip, std::span<uint8_t> memory, bool scl, bool sda);

// SDA as it stands: low when either side pulls it down.
inline bool EepromDataLine(const SerialEeprom& chip) {
    return chip.Sda && chip.Output;
}
