// The Zapper and the Arkanoid controller over time for the headless runner, as InputScript is
// for a joypad: comma-separated FRAME:VALUE items, each holding from its frame until the next.
//   Zapper:   "40:128x120" aims at pixel (128, 120); "+Trigger" pulls the trigger; an item with
//             nothing after the colon (or only "Trigger") points away from the screen.
//   Arkanoid: "40:200" turns the knob to 200 (0-255 across its range); "+Fire" presses the
//             button.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/input_devices.h"
#include "tools/input_script.h"

class ZapperScript {
public:
    struct Item {
        int64_t frame;
        int16_t x;
        int16_t y;
        bool trigger;
    };
    // Frames must rise strictly from item to item. Throws InputScriptError.
    static ZapperScript Parse(std::string_view text);
    // Sets the Zapper's part of `input` for `frame` (off the screen before the first item).
    void Apply(int64_t frame, InputFrame& input) const;
    bool Empty() const { return items_.empty(); }

private:
    std::vector<Item> items_;
};

class ArkanoidScript {
public:
    struct Item {
        int64_t frame;
        uint8_t position;
        bool fire;
    };
    static ArkanoidScript Parse(std::string_view text);
    // Sets the Arkanoid controller's part of `input` for `frame` (the knob in the middle and
    // the button up before the first item).
    void Apply(int64_t frame, InputFrame& input) const;
    bool Empty() const { return items_.empty(); }

private:
    std::vector<Item> items_;
};
