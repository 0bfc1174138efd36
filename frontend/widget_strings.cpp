/*
 * Keeps the default texts under their numeric ids and adds them to the platform's string table
 * once per process.
 */
#include "frontend/widget_strings.h"

#include <mutex>

#include "platform/base/string_table.h"

namespace {

const platform::StringResource kWidgetStrings[] = {
    {5422, "Toggle Text Window Size"},
    {5423, "Upload..."},
    {5424, "Capture..."},
    {5425, "Capture off"},
    {5426, "Save selection..."},
    {5523, "Reset Column Widths"},
    {5840, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"},
    {5843, "Error uploading file - too large (2K max)"},
};

}  // namespace

void RegisterWidgetStrings() {
    static std::once_flag once;
    // Repeat calls do nothing; a concurrent first call waits here until registration has finished.
    std::call_once(once, [] { platform::RegisterDefaultStrings(kWidgetStrings); });
}
