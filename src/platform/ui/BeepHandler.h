#pragma once

#include <functional>

// Beep() (Application.h) sounds the system's error beep. Tests put a handler of their own in
// its place (to count the beeps); an empty handler restores the system's beep.
void SetBeepHandler(std::function<void()> handler);
