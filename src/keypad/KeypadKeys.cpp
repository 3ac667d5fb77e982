/*
 * Holds the keypad's keys in one constant table that callers read by reference. KeypadLogic::press
 * compares the captions with literals such as "ENTER" and "V/VGA" and appends those it does not
 * know to the display, so a caption changed here must change there too.
 */
#include "KeypadKeys.h"

namespace {
// Rows 4 to 7 sit under columns 2 to 4; row 3 leaves columns 1 and 4 to the mode buttons.
const std::array<KeypadKey, KeypadKeys::Count> s_keys {{
    {"BitBtn1", "1", "*HK01", 1, 1, false},       {"BitBtn2", "2", "*HK02", 1, 2, false},
    {"BitBtn3", "3", "*HK03", 1, 3, false},       {"BitBtn4", "4", "*HK04", 1, 4, false},
    {"BitBtn5", "5", "*HK05", 2, 1, false},       {"BitBtn6", "6", "*HK06", 2, 2, false},
    {"BitBtn7", "7", "*HK07", 2, 3, false},       {"BitBtn8", "8", "*HK08", 2, 4, false},
    {"BitBtn9", "9", "*HK09", 3, 2, false},       {"BitBtn22", "0", "*HK00", 3, 3, false},
    {"BitBtn10", "10+", "*HK23", 4, 2, true},     {"BitBtn11", "20+", "*HK24", 4, 3, true},
    {"BitBtn12", "30+", "*HK25", 4, 4, true},     {"BitBtn13", "AV", "*HK20", 5, 2, false},
    {"BitBtn14", "V/VGA", "*HK21", 5, 3, false},  {"BitBtn15", "AUDIO", "*HK22", 5, 4, false},
    {"BitBtn18", "All", "*HK10", 6, 2, false},    {"BitBtn17", "MODE", "*HK12", 6, 3, true},
    {"BitBtn16", "SAVE", "*HK13", 6, 4, true},    {"BitBtn19", "BREAK", "*HK11", 7, 2, true},
    {"BitBtn20", "CANCEL", "*HK14", 7, 3, false}, {"BitBtn21", "ENTER", "*HK15", 7, 4, false},
}};
} // namespace

namespace KeypadKeys {
// The table has static storage and is built from constants, so the reference stays valid while the
// program runs.
const std::array<KeypadKey, Count> &all()
{
    return s_keys;
}
} // namespace KeypadKeys
