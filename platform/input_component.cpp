#include "platform/input_component.h"

#include <array>

#include "platform/sdl_joystick.h"

namespace {
std::array<bool, 256> heldKeys{};
bool windowActive = false;

bool IsKeyCode(int virtualKey) {
    return virtualKey > 0 && virtualKey <= 255;
}
}  // namespace

namespace Keyboard {
void SetKey(int virtualKey, bool down) {
    if (IsKeyCode(virtualKey)) heldKeys[static_cast<size_t>(virtualKey)] = down;
}

void ClearAll() {
    heldKeys.fill(false);
}

void SetActive(bool active) {
    windowActive = active;
    if (!active) ClearAll();
}

bool IsActive() {
    return windowActive;
}

bool IsDown(int virtualKey) {
    return windowActive && IsKeyCode(virtualKey) && heldKeys[static_cast<size_t>(virtualKey)];
}
}  // namespace Keyboard

InputComponent::InputComponent(int joystickNumber) : JoystickNumber(joystickNumber) {}

InputComponent::~InputComponent() = default;

void InputComponent::Update() {
    states_ = 0;
    if (!JoystickEnabled) joystick_.reset();  // let go of a pad switched off
    if (!Keyboard::IsActive()) return;
    for (int state = 0; state < kStateCount; ++state) {
        for (int32_t key : KeyTable[state]) {
            if (Keyboard::IsDown(key)) {
                states_ |= uint64_t{1} << state;
                break;
            }
        }
    }
    if (JoystickEnabled) {
        if (!joystick_) joystick_ = std::make_unique<SdlJoystick>();
        uint64_t padStates = 0;
        if (joystick_->Read(JoystickNumber, padStates)) states_ |= padStates;
    }
}
