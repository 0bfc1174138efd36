// Captures a rectangle of the screen as it shows (all windows, floating ones included),
// read from the X server's root window, into a PNG file; for window tests.
#pragma once

#include <string>

// display: the X display's name (DISPLAY as it was before a sandbox cleared it).
bool CaptureScreenRect(const std::string& display, int x, int y, int width, int height, const std::string& pngPath);
