// A thin layer over SDL2's joystick API. The joystick number is the SDL device index; the
// device found at that index is reopened whenever it changes, so a pad may come and go.
#pragma once

#include <cstdint>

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

class SdlJoystick {
public:
    SdlJoystick() = default;
    ~SdlJoystick();
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    // Polls the device at `deviceIndex`. False when there is none, it cannot be opened, or the
    // joystick subsystem is unavailable; the reading is then left untouched.
    bool Read(int deviceIndex, JoystickReading& reading);
    void Close();

private:
    void* handle_ = nullptr;  // SDL_Joystick*
    int32_t instanceId_ = -1;
    int32_t failedId_ = -1;  // the device that refused to open; not retried every frame
};
