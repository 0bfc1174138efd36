// The default (English) texts of the system object, the user object and the error
// reporter. Language catalogues override them by id.
#include <mutex>

#include "core/message_format.h"
#include "platform/base/string_table.h"

namespace {

// Two placeholder styles live side by side: %1 texts such as 5240 go through FormatString1, while
// %s and %d texts go through FormatPrintf, so an edited text must keep its style. The order and
// type of the placeholders matter too: CErrorReporter::HeaderText fills 5914 with a string and
// then three integers, giving a line like "Linux Version 6.1 Build 0".
constexpr platform::StringResource kCoreStrings[] = {
    {5219, "The directory %1 is invalid"},
    {5240, "Fatal Error #%1\n"},
    {5241, "Non-Fatal Error #%1\n"},
    {5811, "The file %s was not found. Please insert\nthe Skyrend III CD and press RETRY."},
    {5899, "Processor : Intel 486\n"},
    {5900, "Processor : Intel Pentium\n"},
    {5901, "Processor : Unknown\n"},
    {5902, "Processor : Intel 386\n"},
    {5903, "Sound Driver : "},
    {5904, "Display Driver : "},
    {5905, "Unknown"},
    {5906, "Midi Driver : "},
    {5907, "Skyrend III Error Log\n"},
    {5908, "Unknown Application Error!"},
    {5909, "Non-Fatal Error : %s"},
    {5910, "Unknown Fatal Application Error!"},
    {5911, "Fatal Error : %s"},
    {5912, "Possible Fatal Error : %s"},
    {5913, "Skyrend III Version %s\n"},
    {5914, "%s Version %d.%d Build %d\n"},
    {6041, "Directory Initialization Failed!\nExiting Skyrend."},
    {6103, "Screen Resolution: %d x %d\n"},
    {6104, "Flight Window Resolution: %d x %d\n"},
    {6105, "View Optimized For: %s\n"},
    {6106, "Views Cached: %d\n"},
    {6107, "View modes enabled: %s\n"},
    {6108, "Display Card Type: "},
    {6111, "Normal"},
    {6112, "Combat"},
    {6113, "Full screen"},
    {6124, "3.10"},
    {6125, "310"},
    {6128, "Skyrend III"},
    {6129, "You must re-start Skyrend for this language change to take effect"},
    {6130, "Language change failed."},
};

}  // namespace

void RegisterCoreStrings() {
    static std::once_flag once;
    // The reporter's OpenLog and its public report methods each call this before looking up a
    // text, so repeat calls must cost little; call_once also makes concurrent first callers wait
    // until the table is registered.
    std::call_once(once, [] { platform::RegisterDefaultStrings(kCoreStrings); });
}
