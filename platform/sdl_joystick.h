// A thin layer over SDL2's joystick and game controller APIs. The joystick number is the SDL
// device index; the device found at that index is reopened whenever it changes, so a pad may
// come and go. A device SDL knows as a game controller is read by its standard layout, any
// other by its raw axes and buttons.
#pragma once

#include <cstdint>
#include <string>

struct JoystickReading {
    int32_t X = 0;         // first axis, -32768..32767, negative = left
    int32_t Y = 0;         // second axis, negative = up
    uint32_t Buttons = 0;  // bit n = button n + 1
};

inline constexpr int32_t kAxisThreshold = 16384;  // half of the axis range
inline constexpr int kJoystickButtons = 32;

// The input states a reading drives: 0 up, 1 down, 2 left, 3 right (an axis beyond half its
// range), and 3 + n for button n.
uint64_t JoystickStates(const JoystickReading& reading);

// A game controller in SDL's standard layout, by position: the south face button is the one
// nearest the player, east the one to its right.
struct ControllerReading {
    bool South = false;
    bool East = false;
    bool Back = false;
    bool Start = false;
    bool DpadUp = false;
    bool DpadDown = false;
    bool DpadLeft = false;
    bool DpadRight = false;
    int32_t LeftX = 0;  // left stick, -32768..32767, negative = left
    int32_t LeftY = 0;  // negative = up
};

// The first eight input states: directions from the D-pad or the left stick beyond half its
// range, then south = A (state 4), east = B, Back = Select, Start = Start (state 7).
uint64_t ControllerStates(const ControllerReading& reading);

// The name of the pad at `deviceIndex` (its controller name when SDL knows it as one), or empty
// when there is none or SDL's joystick support is unavailable.
std::string JoystickName(int deviceIndex);

class SdlJoystick {
public:
    SdlJoystick() = default;
    ~SdlJoystick();
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    // Polls the device at `deviceIndex` into input states (ControllerStates or JoystickStates).
    // False when there is none, it cannot be opened, or the joystick subsystem is unavailable;
    // `states` is then left untouched.
    bool Read(int deviceIndex, uint64_t& states);
    void Close();

private:
    bool Open(int deviceIndex, int32_t id);

    void* joystick_ = nullptr;    // SDL_Joystick*; the controller's own when it is one
    void* controller_ = nullptr;  // SDL_GameController*, or null for a plain joystick
    int32_t instanceId_ = -1;
    int32_t failedId_ = -1;  // the device that refused to open; not retried every frame
};
