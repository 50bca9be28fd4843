#pragma once
// The default warning beep, with a seam so tests can count it.
#include <functional>

namespace quira {

// Sounds the warning beep (QApplication::beep), or calls the installed handler instead.
void beep();

// Installs a handler that replaces the sound (a test counts beeps); returns the previous
// one. An empty handler restores the sound.
std::function<void()> setBeepHandler(std::function<void()> handler);

}  // namespace quira
