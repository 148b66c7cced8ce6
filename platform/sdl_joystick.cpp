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

uint64_t ControllerStates(const ControllerReading& reading) {
    const bool held[8] = {
        reading.DpadUp || reading.LeftY < -kAxisThreshold,
        reading.DpadDown || reading.LeftY > kAxisThreshold,
        reading.DpadLeft || reading.LeftX < -kAxisThreshold,
        reading.DpadRight || reading.LeftX > kAxisThreshold,
        reading.South,
        reading.East,
        reading.Back,
        reading.Start,
    };
    uint64_t states = 0;
    for (int state = 0; state < 8; ++state) {
        if (held[state]) states |= uint64_t{1} << state;
    }
    return states;
}

namespace {
// The subsystem is started on first use only, so a program that never enables a joystick
// never touches SDL. The game controller subsystem brings the joystick one with it.
bool JoystickSubsystemReady() {
    static const bool ready = [] {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
        // We poll; nothing reads SDL's event queue, so keep pad events out of it.
        SDL_JoystickEventState(SDL_IGNORE);
        SDL_GameControllerEventState(SDL_IGNORE);
        return true;
    }();
    return ready;
}

ControllerReading ReadController(SDL_GameController* controller) {
    const auto button = [controller](SDL_GameControllerButton which) {
        return SDL_GameControllerGetButton(controller, which) != 0;
    };
    ControllerReading reading;
    reading.South = button(SDL_CONTROLLER_BUTTON_A);
    reading.East = button(SDL_CONTROLLER_BUTTON_B);
    reading.Back = button(SDL_CONTROLLER_BUTTON_BACK);
    reading.Start = button(SDL_CONTROLLER_BUTTON_START);
    reading.DpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    reading.DpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    reading.DpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    reading.DpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    reading.LeftX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    reading.LeftY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    return reading;
}

JoystickReading ReadJoystick(SDL_Joystick* joystick) {
    JoystickReading reading;
    const int axes = SDL_JoystickNumAxes(joystick);
    reading.X = axes > 0 ? SDL_JoystickGetAxis(joystick, 0) : 0;
    reading.Y = axes > 1 ? SDL_JoystickGetAxis(joystick, 1) : 0;
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), kJoystickButtons);
    for (int n = 0; n < buttons; ++n) {
        if (SDL_JoystickGetButton(joystick, n) != 0) reading.Buttons |= 1u << n;
    }
    return reading;
}
}  // namespace

std::string JoystickName(int deviceIndex) {
    if (!JoystickSubsystemReady()) return {};
    SDL_JoystickUpdate();  // notices devices plugged in or pulled out
    if (deviceIndex < 0 || deviceIndex >= SDL_NumJoysticks()) return {};
    const char* name = SDL_IsGameController(deviceIndex)
                           ? SDL_GameControllerNameForIndex(deviceIndex)
                           : SDL_JoystickNameForIndex(deviceIndex);
    return name != nullptr ? name : "";
}

SdlJoystick::~SdlJoystick() {
    Close();
}

void SdlJoystick::Close() {
    if (controller_ != nullptr) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    } else if (joystick_ != nullptr) {
        SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    }
    controller_ = nullptr;
    joystick_ = nullptr;
    instanceId_ = -1;
}

bool SdlJoystick::Open(int deviceIndex, int32_t id) {
    if (SDL_IsGameController(deviceIndex)) {
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (controller != nullptr) {
            controller_ = controller;
            joystick_ = SDL_GameControllerGetJoystick(controller);
        }
    } else {
        joystick_ = SDL_JoystickOpen(deviceIndex);
    }
    if (joystick_ == nullptr) {
        controller_ = nullptr;
        return false;
    }
    instanceId_ = id;
    return true;
}

bool SdlJoystick::Read(int deviceIndex, uint64_t& states) {
    if (!JoystickSubsystemReady()) return false;
    SDL_JoystickUpdate();  // also notices devices plugged in or pulled out
    if (deviceIndex < 0 || deviceIndex >= SDL_NumJoysticks()) {
        Close();
        return false;
    }
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (joystick_ == nullptr || id != instanceId_ ||
        !SDL_JoystickGetAttached(static_cast<SDL_Joystick*>(joystick_))) {
        Close();
        if (id < 0 || id == failedId_) return false;
        if (!Open(deviceIndex, id)) {
            failedId_ = id;
            return false;
        }
    }
    states = controller_ != nullptr
                 ? ControllerStates(ReadController(static_cast<SDL_GameController*>(controller_)))
                 : JoystickStates(ReadJoystick(static_cast<SDL_Joystick*>(joystick_)));
    return true;
}
