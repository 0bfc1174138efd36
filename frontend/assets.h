// The program's own art (bitmaps, cursors, icons): files in the assets folder, found
// beside the program ("assets" next to the executable, where the build copies it), else
// in the source tree the program was built from; $SKYREN_ASSETS_DIR overrides both.
// Bitmap resource n is the file "bitmap<n>.bmp" (an 8-bit Windows bitmap).
#pragma once

#include <memory>
#include <string>

#include "frontend/dlg_dib.h"

class CBitmap;

// The host path of the assets folder; empty when none exists.
std::string FindAssetsDir();
// The host path of bitmap resource id (it may not exist).
std::string AssetBitmapPath(unsigned id);
// Reads bitmap resource id; null when it is missing or unreadable.
std::unique_ptr<CDlgDib> LoadAssetBitmap(unsigned id);

// The art of the window layer's bitmap buttons and pictures: "#<id>" is bitmap resource
// id, any other name (letters, digits and underscores only) the file "<name>.bmp" in the
// assets folder. False when there is no such picture.
bool LoadAssetPicture(const std::string& name, CBitmap& out);
// Makes the window layer load its bitmaps with LoadAssetPicture.
void InstallAssetBitmapLoader();
// Registers each cursor file "cursor<resource>.cur" of the assets folder as cursor
// resource <resource>, with the hot spot the file gives; the number registered.
int RegisterAssetCursors();
