// The one instance of each core service object, in one file so that they are built in
// this order before the program starts and destroyed in the reverse order at its end.
#include "core/error_reporter.h"
#include "core/error_state.h"
#include "core/system.h"
#include "core/user.h"

int32_t g_StartupStatus = kStatusOk;
int32_t g_StartupMessageId = 0;

LanguageTable g_InstalledLanguages;
std::string g_CdFoundDir = "N/A";
std::string g_ErrorLogName;

CSystem g_System;
CUser g_User;
CErrorReporter g_ErrorReporter;
