// The help images of the flight screen: run-length coded pictures of the support directory
// that replace the cockpit art and the outside view while shown (F1 in flight).
//
// Help image file (little-endian): N (uint32), then N bytes of the run-length coded image,
// decoded row after row at the width of the small 3D window of its size index (400, 500 or
// 640 pixels; 300, 375 or 480 rows). Names: 0 "flgthlp0.bin", 1 "filmhlp0.bin", 2 "emap.bin",
// 3 "pmap.bin", 4 "misshlp0.bin", 5 "veh_hlp0.bin"; a name's last digit before the
// extension is its size index. A name without that digit holds size 0.
#pragma once

#include <cstdint>
#include <string>

class CDDView;

constexpr int kNoHelpImage = 6;
extern int32_t g_HelpImageIndex;  // the help image shown; kNoHelpImage none

// Reads help image n (or the named file) at the largest size no wider than the 3D window
// and stretches it over the 3D window's rectangle of the next art page, which becomes the
// current page. False, with a message line, when it cannot be opened or read.
bool ShowHelpImage(int n, const std::string& name = "");
// Hides help image n when it is shown, else shows it ("Can't display image" when it
// cannot be read).
void ToggleHelpImage(int n, const std::string& name = "");
// Copies the help image's rectangle of the current art page plainly over the 3D window of
// the 3D surface; true when no help image is shown or the copy was made.
bool ComposeHelpImage(CDDView* view);
// Follows the flight's help request (-1 none, else the image wanted): shows, changes or
// hides the image when the request changed; a request the screen could not show, or an image
// the screen hid (a layout switch), is set back to -1.
void FollowHelpImageRequest(int* requested);
// Forgets the shown image and the request followed (start of a flight).
void ResetHelpImage();
