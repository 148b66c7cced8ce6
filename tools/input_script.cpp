#include "tools/input_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace {

struct ButtonName {
    std::string_view name;
    uint8_t bit;
};

constexpr ButtonName kButtonNames[] = {
    {"A", kPadA},   {"B", kPadB},       {"Select", kPadSelect}, {"Start", kPadStart},
    {"Up", kPadUp}, {"Down", kPadDown}, {"Left", kPadLeft},     {"Right", kPadRight},
};

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Buttons joined by '+'; the name Reset presses the reset button instead of a joypad button.
uint8_t ParseButtons(std::string_view text, std::string_view item, bool& reset) {
    uint8_t buttons = 0;
    if (text.empty()) return buttons;
    size_t start = 0;
    while (true) {
        const size_t plus = text.find('+', start);
        const std::string_view name = text.substr(start, plus - start);
        if (SameWord(name, "Reset")) {
            reset = true;
            if (plus == std::string_view::npos) break;
            start = plus + 1;
            continue;
        }
        const auto known =
            std::find_if(std::begin(kButtonNames), std::end(kButtonNames),
                         [&](const ButtonName& b) { return SameWord(b.name, name); });
        if (known == std::end(kButtonNames)) {
            throw InputScriptError("unknown button \"" + std::string(name) + "\" in \"" +
                                   std::string(item) + "\"");
        }
        buttons |= known->bit;
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    return buttons;
}

}  // namespace

InputScript InputScript::Parse(std::string_view text) {
    InputScript script;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma - start);
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos) {
            throw InputScriptError("expected FRAME:BUTTONS, got \"" + std::string(item) + "\"");
        }
        const std::string_view frameText = item.substr(0, colon);
        int64_t frame = -1;
        const auto [end, ec] =
            std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
        if (frameText.empty() || ec != std::errc() || end != frameText.data() + frameText.size() ||
            frame < 0) {
            throw InputScriptError("bad frame number in \"" + std::string(item) + "\"");
        }
        if (!script.items_.empty() && frame <= script.items_.back().frame) {
            throw InputScriptError("frames must rise from item to item at \"" + std::string(item) +
                                   "\"");
        }
        bool reset = false;
        const uint8_t buttons = ParseButtons(item.substr(colon + 1), item, reset);
        script.items_.push_back({frame, buttons, reset});
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return script;
}

uint8_t InputScript::ButtonsAt(int64_t frame) const {
    // The last item that has started by `frame`.
    const auto next = std::upper_bound(items_.begin(), items_.end(), frame,
                                       [](int64_t f, const Item& item) { return f < item.frame; });
    return next == items_.begin() ? 0 : std::prev(next)->buttons;
}

bool InputScript::ResetAt(int64_t frame) const {
    const auto at = std::lower_bound(items_.begin(), items_.end(), frame,
                                     [](const Item& item, int64_t f) { return item.frame < f; });
    return at != items_.end() && at->frame == frame && at->reset;
}
