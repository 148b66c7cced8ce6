// Pads end to end through SDL's virtual devices: a device SDL knows as a game controller
// (through a mapping added here) is read by its standard layout, any other by its raw buttons
// and axes; both are named, and a pad may be pulled out and plugged in again. Skipped where SDL
// offers no virtual devices.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/input_component.h"
#include "platform/sdl_joystick.h"

namespace {

// Raw layout of the virtual pads: two axes, four buttons and one hat. The controller mapping
// puts south on button 2 and east on button 0, so the two readings differ.
constexpr int kButtonEast = 0;
constexpr int kButtonBack = 1;
constexpr int kButtonSouth = 2;
constexpr int kButtonStart = 3;
constexpr const char* kControllerLayout =
    ",a:b2,b:b0,back:b1,start:b3,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,"
    "lefty:a1,";

class VirtualPad : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            GTEST_SKIP() << "no game controller support: " << SDL_GetError();
        }
        if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real pad is plugged in";
    }
    void TearDown() override {
        Detach();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Each pad name makes its own device identity, so a mapping of one never covers another.
    void Attach(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;  // no automatic controller mapping
        desc.naxes = 2;
        desc.nbuttons = 4;
        desc.nhats = 1;
        desc.name = name;
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
        ASSERT_EQ(index_, 0);
        handle_ = SDL_JoystickOpen(index_);
        ASSERT_NE(handle_, nullptr) << SDL_GetError();
    }
    void Detach() {
        if (handle_ == nullptr) return;
        SDL_JoystickClose(handle_);
        handle_ = nullptr;
        SDL_JoystickDetachVirtual(index_);
    }
    // Makes the attached pad a game controller. The name check sum (GUID bytes 2-3) is left
    // zero, so the mapping matches the device whatever SDL makes of its name.
    void AddControllerMapping(const std::string& name) {
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index_), guid, sizeof guid);
        std::string mapping = guid;
        mapping.replace(4, 4, "0000");
        mapping += "," + name + kControllerLayout;
        if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) {
            GTEST_SKIP() << "mapping refused: " << SDL_GetError();
        }
    }
    void Set(int button, uint8_t hat, int16_t x) {
        for (int n = 0; n < 4; ++n) {
            SDL_JoystickSetVirtualButton(handle_, n, n == button ? SDL_PRESSED : SDL_RELEASED);
        }
        SDL_JoystickSetVirtualHat(handle_, 0, hat);
        SDL_JoystickSetVirtualAxis(handle_, 0, x);
    }

    int index_ = -1;
    SDL_Joystick* handle_ = nullptr;
};

struct Step {
    const char* what;
    int button;  // -1: none
    uint8_t hat;
    int16_t x;
    uint64_t states;
};

TEST_F(VirtualPad, ControllerIsReadByItsStandardLayoutAndSurvivesReplugging) {
    EXPECT_EQ(JoystickName(0), "");
    Attach("Zorbel Mapped Pad");
    AddControllerMapping("Zorbel Test Controller");
    ASSERT_TRUE(SDL_IsGameController(0));
    EXPECT_EQ(JoystickName(0), "Zorbel Test Controller");
    EXPECT_EQ(JoystickName(1), "");

    SdlJoystick pad;
    uint64_t states = 0;
    const Step steps[] = {
        {.what = "at rest", .button = -1, .hat = SDL_HAT_CENTERED, .x = 0, .states = 0},
        {.what = "south", .button = kButtonSouth, .hat = SDL_HAT_CENTERED, .x = 0, .states = 0x10},
        {.what = "east", .button = kButtonEast, .hat = SDL_HAT_CENTERED, .x = 0, .states = 0x20},
        {.what = "back", .button = kButtonBack, .hat = SDL_HAT_CENTERED, .x = 0, .states = 0x40},
        {.what = "start", .button = kButtonStart, .hat = SDL_HAT_CENTERED, .x = 0, .states = 0x80},
        {.what = "D-pad up-left", .button = -1, .hat = SDL_HAT_LEFTUP, .x = 0, .states = 0x05},
        {.what = "stick right", .button = -1, .hat = SDL_HAT_CENTERED, .x = 32767, .states = 0x08},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Set(step.button, step.hat, step.x);
        ASSERT_TRUE(pad.Read(0, states));
        EXPECT_EQ(states, step.states);
    }

    // Pulled out: nothing is read, and the states given stay as they were.
    Detach();
    states = 0x55;
    EXPECT_FALSE(pad.Read(0, states));
    EXPECT_EQ(states, 0x55u);
    EXPECT_EQ(JoystickName(0), "");

    // Plugged in again: the new device is opened and read.
    Attach("Zorbel Mapped Pad");
    Set(kButtonStart, SDL_HAT_CENTERED, 0);
    ASSERT_TRUE(pad.Read(0, states));
    EXPECT_EQ(states, 0x80u);
}

TEST_F(VirtualPad, OtherPadsKeepTheRawButtonsAndAxes) {
    Attach("Zorbel Plain Pad");
    ASSERT_FALSE(SDL_IsGameController(0));
    EXPECT_EQ(JoystickName(0), "Zorbel Plain Pad");

    SdlJoystick pad;
    uint64_t states = 0;
    const Step steps[] = {
        {.what = "button 1", .button = 0, .hat = SDL_HAT_CENTERED, .x = 0, .states = 0x10},
        {.what = "button 3", .button = 2, .hat = SDL_HAT_CENTERED, .x = 0, .states = 0x40},
        {.what = "the hat is not read", .button = -1, .hat = SDL_HAT_UP, .x = 0, .states = 0},
        {.what = "axis left", .button = -1, .hat = SDL_HAT_CENTERED, .x = -32768, .states = 0x04},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Set(step.button, step.hat, step.x);
        ASSERT_TRUE(pad.Read(0, states));
        EXPECT_EQ(states, step.states);
    }
}

// Through the input component, as the window polls it, with no key held.
TEST_F(VirtualPad, EnabledJoystickAddsThePadToTheKeyboardStates) {
    Attach("Zorbel Mapped Pad");
    AddControllerMapping("Zorbel Test Controller");
    Keyboard::SetActive(true);
    InputComponent input(0);
    input.JoystickEnabled = true;
    Set(kButtonSouth, SDL_HAT_RIGHT, 0);
    input.Update();
    EXPECT_EQ(input.FirstEightStates(), 0x18);
    Keyboard::SetActive(false);
}

}  // namespace
