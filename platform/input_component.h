// The input component: a key table of 36 input states x 3 key slots, a joystick
// switch, and Update(), which polls the keyboard state and the joystick into the state set.
// States: 0 up, 1 down, 2 left, 3 right, 4-7 buttons 1-4.
#pragma once

#include <cstdint>
#include <memory>

class SdlJoystick;

class InputComponent {
public:
    static constexpr int kStateCount = 36;
    static constexpr int kSlotCount = 3;

    explicit InputComponent(int joystickNumber);
    ~InputComponent();
    InputComponent(const InputComponent&) = delete;
    InputComponent& operator=(const InputComponent&) = delete;

    int32_t KeyTable[kStateCount][kSlotCount] = {};
    bool JoystickEnabled = false;
    int JoystickNumber = 0;

    // Polls the keyboard (and the joystick when enabled) and recomputes the states. Nothing
    // counts while our window is not the active one.
    void Update();
    // Bit n is input state n, for the first eight states.
    uint8_t FirstEightStates() const { return static_cast<uint8_t>(states_ & 0xFF); }
    uint64_t States() const { return states_; }

private:
    uint64_t states_ = 0;
    std::unique_ptr<SdlJoystick> joystick_;  // opened when the joystick is first enabled
};

// The keyboard as the window sees it: virtual-key codes held down while our window is active.
// Codes 0 and above 255 are never held.
namespace Keyboard {
void SetKey(int virtualKey, bool down);
void ClearAll();  // on focus loss
// Inactive: no key counts, and keys held so far are forgotten (their release is not seen).
void SetActive(bool active);
bool IsActive();
bool IsDown(int virtualKey);
}  // namespace Keyboard
