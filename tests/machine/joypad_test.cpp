#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

class JoypadTest : public ::testing::Test, public TestMachine {
protected:
    std::vector<int> ReadPad1(int count) {
        std::vector<int> bits;
        for (int i = 0; i < count; ++i) bits.push_back(machine.BusRead(0x4016));
        return bits;
    }
    void Strobe() {
        machine.BusWrite(0x4016, 1);
        machine.BusWrite(0x4016, 0);
    }
};

TEST_F(JoypadTest, ReportsButtonsInConsoleOrderAndRepeatsAfterEight) {
    machine.Pad1State = 0b1010'0110;  // B, Select, Down, Right
    Strobe();
    EXPECT_EQ(ReadPad1(10), (std::vector<int>{0, 1, 1, 0, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(machine.Pad1Bit, 2);
}

TEST_F(JoypadTest, OnlyAFallingEdgeOfBitZeroRestartsTheCounters) {
    struct Case {
        uint8_t before;
        uint8_t after;
        bool restarts;
    };
    const Case cases[] = {
        {1, 0, true}, {0x03, 0x02, true}, {0, 0, false}, {1, 1, false}, {0, 1, false},
    };
    for (const Case& c : cases) {
        machine.BusWrite(0x4016, c.before);
        machine.Pad1Bit = 3;
        machine.Pad2Bit = 5;
        machine.BusWrite(0x4016, c.after);
        EXPECT_EQ(machine.Pad1Bit, c.restarts ? 0 : 3) << int{c.before} << "->" << int{c.after};
        EXPECT_EQ(machine.Pad2Bit, c.restarts ? 0 : 5) << int{c.before} << "->" << int{c.after};
    }
    // $4017 writes never touch the joypads.
    machine.Pad1Bit = 3;
    machine.BusWrite(0x4017, 1);
    machine.BusWrite(0x4017, 0);
    EXPECT_EQ(machine.Pad1Bit, 3);
}

TEST_F(JoypadTest, ReadsKeepCyclingWhileStrobeIsHigh) {
    machine.Pad1State = 0x01;
    machine.BusWrite(0x4016, 1);
    EXPECT_EQ(ReadPad1(3), (std::vector<int>{1, 0, 0}));
}

TEST_F(JoypadTest, JoypadTwoReportsItsOwnButtonsInConsoleOrderOnFourSeventeen) {
    host.input1 = 0x18;  // button 1 and right: A and Right
    host.input2 = 0x62;  // down, buttons 2 and 3: B, Select and Down
    machine.SampleInput();
    Strobe();
    std::vector<int> pad2;
    for (int i = 0; i < 10; ++i) pad2.push_back(machine.BusRead(0x4017));
    EXPECT_EQ(pad2, (std::vector<int>{0, 1, 1, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(machine.Pad2Bit, 2);
    // Joypad 2's reads left joypad 1's counter alone; one strobe restarts both.
    EXPECT_EQ(ReadPad1(3), (std::vector<int>{1, 0, 0}));
    Strobe();
    EXPECT_EQ(machine.BusRead(0x4017), 0);
    EXPECT_EQ(machine.BusRead(0x4017), 1);
    EXPECT_EQ(ReadPad1(1), (std::vector<int>{1}));
}

TEST_F(JoypadTest, BothJoypadsAreSampledAtTheVblankLine) {
    host.input1 = 0x80;  // button 4: Start
    host.input2 = 0x01;  // up
    while (machine.CurrentLine != kVblankLine - 1) machine.LineTick();
    EXPECT_EQ(machine.Pad1State, 0);
    EXPECT_EQ(machine.Pad2State, 0);
    machine.LineTick();
    EXPECT_EQ(machine.Pad1State, 0x08);
    EXPECT_EQ(machine.Pad2State, 0x10);
}

TEST_F(JoypadTest, SamplingExchangesTheHalvesOfTheInputStates) {
    struct Case {
        uint8_t states;  // up, down, left, right, buttons 1-4 in bits 0-7
        uint8_t pad;     // A, B, Select, Start, Up, Down, Left, Right
    };
    const Case cases[] = {
        {0x18, 0x81},  // button 1 and right: A and Right
        {0x01, 0x10},  // up
        {0x80, 0x08},  // button 4: Start
        {0x00, 0x00},
    };
    for (const Case& c : cases) {
        host.input1 = c.states;
        host.input2 = c.states;
        machine.SampleInput();
        EXPECT_EQ(machine.Pad1State, c.pad) << std::hex << int{c.states};
        EXPECT_EQ(machine.Pad2State, c.pad) << std::hex << int{c.states};
    }
}

}  // namespace
