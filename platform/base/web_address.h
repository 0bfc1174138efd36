// Web addresses a player gives (a squadron's page): which of them may be opened, and the
// opening itself with the desktop's opener.
#pragma once

#include <string>

namespace platform {

// True for an http:// or https:// address (the scheme in any case) with a host part and
// no blanks or control characters anywhere.
bool IsWebAddress(const std::string& address);

// Opens an address that IsWebAddress accepts with the desktop's opener ("xdg-open"),
// started without a shell with the address as its one argument; false when the address is
// refused or the opener does not start.
bool OpenWebAddress(const std::string& address);

}  // namespace platform
