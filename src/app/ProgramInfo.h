#pragma once

#include <cstdio>
#include <optional>

// "--help" and "--version": answered before anything needs a display, so that they work on a
// console and the build can make the manual page from them. Any other argument is left alone
// (the program reads no command line of its own; Qt takes its options such as -platform).
namespace ProgramInfo {

// The exit code when an argument asked for one of the two texts (printed on `out`), else none.
std::optional<int> answer(int argc, const char *const *argv, std::FILE *out);

const char *helpText();

} // namespace ProgramInfo
