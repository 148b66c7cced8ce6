// A joypad over time for the headless runner: "FRAME:BUTTONS,..." items, each holding from its
// frame until the next one, e.g. "30:Start,32:,100:A+Right".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

// Bits of the console's joypad byte (the order in which the program reads the buttons).
enum PadButton : uint8_t {
    kPadA = 0x01,
    kPadB = 0x02,
    kPadSelect = 0x04,
    kPadStart = 0x08,
    kPadUp = 0x10,
    kPadDown = 0x20,
    kPadLeft = 0x40,
    kPadRight = 0x80,
};

class InputScriptError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class InputScript {
public:
    struct Item {
        int64_t frame;
        uint8_t buttons;     // joypad byte
        bool reset = false;  // the console's reset button is pressed at this frame
    };

    InputScript() = default;
    // Frames must rise strictly from item to item. Throws InputScriptError.
    static InputScript Parse(std::string_view text);

    // The joypad byte in force during `frame` (frames count from 0); none before the first item.
    uint8_t ButtonsAt(int64_t frame) const;
    // Whether an item presses the reset button at exactly `frame`.
    bool ResetAt(int64_t frame) const;
    const std::vector<Item>& Items() const { return items_; }

private:
    std::vector<Item> items_;
};

// The input component's state set for a joypad byte: bit 0 up, 1 down, 2 left, 3 right,
// 4-7 buttons 1-4 (A, B, Select, Start). The machine swaps the halves back when it samples.
constexpr uint8_t InputStatesFromPad(uint8_t pad) {
    return static_cast<uint8_t>((pad >> 4) | (pad << 4));
}
