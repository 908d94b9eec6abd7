#pragma once

// The command that opens the poster wall, kept apart so that a menu can
// take it: an action of `window` (Ctrl+M), "Act_Wall".

#include <functional>

class QAction;
class QWidget;

QAction* AddWallCommand(QWidget* window, std::function<void()> open);
