#pragma once

#include <array>

// One key of the on-screen keypad: its control name, caption, panel code and place.
struct KeypadKey
{
    const char *objectName;
    const char *caption;
    const char *panelCode; // the button's hint
    int row; // 1..7
    int column; // 1..4
    bool panelModeOnly; // disabled while simulated-key mode is on
};

namespace KeypadKeys {
constexpr int Count = 22;
constexpr int Columns = 4;
constexpr int Rows = 7;
// The 22 keys in the order of their rows.
const std::array<KeypadKey, Count> &all();
} // namespace KeypadKeys
