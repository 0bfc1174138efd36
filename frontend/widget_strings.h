// The texts of the room widgets' menus and messages. The widgets register them when the
// first one is made.
#pragma once

void RegisterWidgetStrings();
