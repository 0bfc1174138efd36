// The program-wide error state that loaders leave for their caller.
//
// A caller sets the status to 1 and the message to 0 (ClearErrorState), calls a loader, and
// when the status is no longer 1 reports the message id: status 2 with
// CErrorReporter::FatalError, status 3 with CErrorReporter::ReportError. A loader that
// fails sets both words (SetErrorState) and returns without reporting anything. The words
// keep their values until a caller sets them again.
#pragma once

#include <cstdint>

constexpr int32_t kStatusOk = 1;
constexpr int32_t kStatusFatal = 2;
constexpr int32_t kStatusNonFatal = 3;

extern int32_t g_StartupStatus;
extern int32_t g_StartupMessageId;

inline void ClearErrorState() {
    g_StartupStatus = kStatusOk;
    g_StartupMessageId = 0;
}

inline void SetErrorState(int32_t status, int32_t messageId) {
    g_StartupStatus = status;
    g_StartupMessageId = messageId;
}
