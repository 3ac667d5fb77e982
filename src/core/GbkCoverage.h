#pragma once

#include <QString>

namespace Gbk {
// The characters of `text` that GBK cannot hold, each once, in the order they first appear
// (a character outside the Basic Multilingual Plane counts as one). Empty when GBK holds all
// of it, so that encode() loses nothing.
QString charactersNotHeld(const QString &text);
} // namespace Gbk
