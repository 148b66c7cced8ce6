// The input component: keyboard state, key table evaluation and the joystick mapping.
#include "platform/input_component.h"

#include <gtest/gtest.h>

#include "platform/sdl_joystick.h"

namespace {
class InputComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keyboard::SetActive(true);
        Keyboard::ClearAll();
    }
    void TearDown() override { Keyboard::SetActive(false); }
};

TEST_F(InputComponentTest, AnyOfTheThreeSlotsHoldsItsState) {
    InputComponent input(0);
    input.KeyTable[0][0] = 38;
    input.KeyTable[5][2] = 90;
    input.KeyTable[20][1] = 65;  // beyond the first eight: seen, but not by the joypad
    Keyboard::SetKey(90, true);
    Keyboard::SetKey(65, true);
    input.Update();
    EXPECT_EQ(input.FirstEightStates(), 0x20);
    EXPECT_EQ(input.States(), (uint64_t{1} << 5) | (uint64_t{1} << 20));

    Keyboard::SetKey(90, false);
    Keyboard::SetKey(38, true);
    input.Update();
    EXPECT_EQ(input.FirstEightStates(), 0x01);
}

TEST_F(InputComponentTest, CodesOutsideOneToTwoFiftyFiveNeverCount) {
    InputComponent input(0);
    input.KeyTable[0][0] = 0;
    input.KeyTable[1][0] = 256;
    input.KeyTable[2][0] = -1;
    input.KeyTable[3][0] = 255;
    for (int key : {0, 256, -1, 255}) Keyboard::SetKey(key, true);
    input.Update();
    EXPECT_EQ(input.FirstEightStates(), 0x08);
    EXPECT_FALSE(Keyboard::IsDown(0));
    EXPECT_FALSE(Keyboard::IsDown(256));
}

TEST_F(InputComponentTest, NothingCountsWhileTheWindowIsInactive) {
    InputComponent input(0);
    input.KeyTable[4][0] = 33;
    Keyboard::SetKey(33, true);
    Keyboard::SetActive(false);
    input.Update();
    EXPECT_EQ(input.States(), 0u);
    EXPECT_FALSE(Keyboard::IsDown(33));

    // A key held when the window lost focus is not stuck on its return.
    Keyboard::SetActive(true);
    input.Update();
    EXPECT_EQ(input.States(), 0u);
    Keyboard::SetKey(33, true);
    Keyboard::ClearAll();  // focus lost without deactivation
    input.Update();
    EXPECT_EQ(input.States(), 0u);
}

TEST(JoystickMappingTest, AxesBeyondHalfTheirRangeAndButtonsDriveStates) {
    struct Case {
        const char* what;
        JoystickReading reading;
        uint64_t states;
    };
    const Case cases[] = {
        {"centred", {0, 0, 0}, 0},
        {"left at half", {-16384, 0, 0}, 0},
        {"left beyond half", {-16385, 0, 0}, 1u << 2},
        {"right at half", {16384, 0, 0}, 0},
        {"right beyond half", {16385, 0, 0}, 1u << 3},
        {"full left", {-32768, 0, 0}, 1u << 2},
        {"negative Y is up", {0, -32768, 0}, 1u << 0},
        {"positive Y is down", {0, 32767, 0}, 1u << 1},
        {"diagonal down-right", {20000, 20000, 0}, (1u << 1) | (1u << 3)},
        {"button 1", {0, 0, 1u << 0}, 1u << 4},
        {"button 2", {0, 0, 1u << 1}, 1u << 5},
        {"button 3", {0, 0, 1u << 2}, 1u << 6},
        {"button 4", {0, 0, 1u << 3}, 1u << 7},
        {"button 5 beyond the joypad", {0, 0, 1u << 4}, 1u << 8},
        {"button 32, the last state", {0, 0, 1u << 31}, uint64_t{1} << 35},
        {"up-left with buttons 1 and 4", {-30000, -30000, 0b1001}, 0x95},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoystickStates(c.reading), c.states) << c.what;
    }
}

// The standard layout: D-pad or left stick for the directions, south A, east B, Back Select,
// Start Start. Other buttons of the controller never reach a state.
TEST(ControllerMappingTest, StandardLayoutDrivesTheEightStates) {
    struct Case {
        const char* what;
        ControllerReading reading;
        uint64_t states;
    };
    const Case cases[] = {
        {.what = "at rest", .reading = {}, .states = 0},
        {.what = "south is A", .reading = {.South = true}, .states = 1u << 4},
        {.what = "east is B", .reading = {.East = true}, .states = 1u << 5},
        {.what = "back is Select", .reading = {.Back = true}, .states = 1u << 6},
        {.what = "start is Start", .reading = {.Start = true}, .states = 1u << 7},
        {.what = "D-pad up", .reading = {.DpadUp = true}, .states = 1u << 0},
        {.what = "D-pad down", .reading = {.DpadDown = true}, .states = 1u << 1},
        {.what = "D-pad left", .reading = {.DpadLeft = true}, .states = 1u << 2},
        {.what = "D-pad right", .reading = {.DpadRight = true}, .states = 1u << 3},
        {.what = "stick at half", .reading = {.LeftX = 16384, .LeftY = -16384}, .states = 0},
        {.what = "stick up-right beyond half",
         .reading = {.LeftX = 16385, .LeftY = -16385},
         .states = (1u << 0) | (1u << 3)},
        {.what = "stick full down-left",
         .reading = {.LeftX = -32768, .LeftY = 32767},
         .states = (1u << 1) | (1u << 2)},
        {.what = "D-pad and stick the same way count once",
         .reading = {.DpadLeft = true, .LeftX = -32768},
         .states = 1u << 2},
        {.what = "everything held",
         .reading = {.South = true,
                     .East = true,
                     .Back = true,
                     .Start = true,
                     .DpadUp = true,
                     .DpadDown = true,
                     .DpadLeft = true,
                     .DpadRight = true},
         .states = 0xFF},
    };
    for (const Case& c : cases) EXPECT_EQ(ControllerStates(c.reading), c.states) << c.what;
}

TEST_F(InputComponentTest, EnabledJoystickWithoutADeviceLeavesTheKeyboard) {
    // No pad exists here: the missing device is tolerated, frame after frame.
    InputComponent input(0);
    input.JoystickNumber = 3;
    input.JoystickEnabled = true;
    input.KeyTable[7][0] = 13;
    Keyboard::SetKey(13, true);
    for (int frame = 0; frame < 3; ++frame) {
        input.Update();
        EXPECT_EQ(input.FirstEightStates(), 0x80);
    }
    input.JoystickEnabled = false;
    input.Update();
    EXPECT_EQ(input.FirstEightStates(), 0x80);
}
}  // namespace
