#include "platform/sdl_joystick.h"

#include <SDL2/SDL.h>

#include <algorithm>

uint64_t JoystickStates(const JoystickReading& reading) {
    uint64_t states = 0;
    if (reading.Y < -kAxisThreshold) states |= 1u << 0;
    if (reading.Y > kAxisThreshold) states |= 1u << 1;
    if (reading.X < -kAxisThreshold) states |= 1u << 2;
    if (reading.X > kAxisThreshold) states |= 1u << 3;
    states |= static_cast<uint64_t>(reading.Buttons) << 4;
    return states;
}

namespace {
// The subsystem is started on first use only, so a program that never enables a joystick
// never touches SDL.
bool JoystickSubsystemReady() {
    static const bool ready = [] {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
        // We poll; nothing reads SDL's event queue, so keep joystick events out of it.
        SDL_JoystickEventState(SDL_IGNORE);
        return true;
    }();
    return ready;
}
}  // namespace

SdlJoystick::~SdlJoystick() {
    Close();
}

void SdlJoystick::Close() {
    if (handle_ != nullptr) SDL_JoystickClose(static_cast<SDL_Joystick*>(handle_));
    handle_ = nullptr;
    instanceId_ = -1;
}

bool SdlJoystick::Read(int deviceIndex, JoystickReading& reading) {
    if (!JoystickSubsystemReady()) return false;
    SDL_JoystickUpdate();  // also notices devices plugged in or pulled out
    if (deviceIndex < 0 || deviceIndex >= SDL_NumJoysticks()) {
        Close();
        return false;
    }
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    auto* joystick = static_cast<SDL_Joystick*>(handle_);
    if (joystick == nullptr || id != instanceId_ || !SDL_JoystickGetAttached(joystick)) {
        Close();
        if (id < 0 || id == failedId_) return false;
        joystick = SDL_JoystickOpen(deviceIndex);
        if (joystick == nullptr) {
            failedId_ = id;
            return false;
        }
        handle_ = joystick;
        instanceId_ = id;
    }
    const int axes = SDL_JoystickNumAxes(joystick);
    reading.X = axes > 0 ? SDL_JoystickGetAxis(joystick, 0) : 0;
    reading.Y = axes > 1 ? SDL_JoystickGetAxis(joystick, 1) : 0;
    reading.Buttons = 0;
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), kJoystickButtons);
    for (int n = 0; n < buttons; ++n) {
        if (SDL_JoystickGetButton(joystick, n) != 0) reading.Buttons |= 1u << n;
    }
    return true;
}
