#include "platform/input_component.h"

// TODO(input): keyboard state, key table evaluation and SDL joysticks.
void InputComponent::Update() { states_ = 0; }

namespace Keyboard {
void SetKey(int, bool) {}
void ClearAll() {}
void SetActive(bool) {}
bool IsDown(int) { return false; }
}  // namespace Keyboard
