// PNG files for the tests: reference pictures and captures, read and written by the
// picture layer that the art tools link (platform_gfx_art, which testsupport links).
#pragma once

#include "platform/gfx/art/png_file.h"
