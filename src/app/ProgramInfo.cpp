/*
 * Answers the help and version options with plain C stdio, so it needs no application object.
 * answer() goes through the arguments, prints the text for the first option it knows and returns
 * exit code 0; an empty result tells the caller to carry on starting.
 */
#include "ProgramInfo.h"

#include "Version.h"

#include <cstring>

namespace ProgramInfo {

const char *helpText()
{
    // Adjacent literals join into one static string, so the caller must not free it and each line
    // needs its own \n.
    return "Usage: vantrelo [--help | --version]\n"
           "A control panel for audio/video matrix switchers: routes inputs to outputs on a\n"
           "grid, stores and recalls scenes, runs timed patrols, presses the matrix's\n"
           "front-panel keys remotely (also by global hot keys on X11), names channels,\n"
           "defines binary command templates, sends EDID commands and watches the serial\n"
           "line. It talks to the matrix over a serial port, over TCP, or both. The user\n"
           "interface is Chinese.\n"
           "\n"
           "The program reads no other arguments; everything it remembers is in its\n"
           "settings files.\n"
           "\n"
           "  -h, --help     show this text and end\n"
           "      --version  show the version and end\n"
           "\n"
           "Files:\n"
           "  Config, ConfigVGA, Save: the settings (INI format, GBK text). They live in the\n"
           "  program's own folder when that folder is writable or already holds one of them\n"
           "  (a portable set-up); an installed program (/usr/bin) keeps them in\n"
           "  ~/.config/Vantrelo/.\n"
           "\n"
           "The serial port: a user opens a serial device such as /dev/ttyUSB0 only as a\n"
           "member of the group dialout (sudo adduser $USER dialout, then log in again).\n"
           "\n"
           "vantrelo-vmatrix(1) is a virtual matrix for trying the program without a device.\n";
}

std::optional<int> answer(int argc, const char *const *argv, std::FILE *out)
{
    // Starts after the program name. The first match wins: "--version --help" prints just the
    // version.
    for (int i = 1; i < argc; ++i) {
        // Whole arguments are compared, so "--help=x" is not recognised.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(helpText(), out);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fprintf(out, "vantrelo %s\n", VANTRELO_VERSION);
            return 0;
        }
    }
    // Also reached when there are no arguments at all.
    return std::nullopt;
}

} // namespace ProgramInfo
