// Shows the error reporter's reports in the error picture dialogs: non-fatal reports in
// dialog 186, fatal ones in 188, possible-fatal ones in 189, each closing by itself after
// the report's time-out when it has one; the system's prompts (a folder it cannot use) and
// the missions' messages (a mission that cannot be read or imported) in message boxes. The front end installs this once at start-up.
#pragma once

#include <functional>

#include "core/report_display.h"

// closeDisplay (may be empty) runs before a fatal dialog: it gives the screen back from
// the full-screen display so that the dialog can be seen.
void InstallErrorDialogs(std::function<void()> closeDisplay = {});

// The display itself: runs the dialog of the request modally and returns the id of the
// control that ended it (1 for OK, 1135 for "go on", 1 when the dialog could not run).
int ShowErrorDialog(const ReportRequest& request);
