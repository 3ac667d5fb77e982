#pragma once

class QWidget;

namespace WindowPlacement {
// Puts a top-level window's frame centred on its parent window's frame (the main window).
// A window without a parent is left where it is.
void centreOnParent(QWidget *window);
} // namespace WindowPlacement
