/*
 * Fills the placeholders of message texts in one pass from left to right, appending to a separate
 * output string, so inserted text is never itself searched for placeholders.
 */
#include "core/message_format.h"

#include <cstdlib>
#include <vector>

std::string FormatPrintf(const std::string& format, std::initializer_list<FormatArg> args) {
    std::vector<FormatArg> values(args);
    size_t next = 0;
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        // Flags, widths and sizes are skipped, not applied: "%05ld" with 42 gives "42".
        size_t j = i + 1;
        while (j < format.size() && std::string("-+ #0123456789.lh").find(format[j]) != std::string::npos) ++j;
        // The letter does not have to match the argument's type; only 'c' changes how a number is
        // shown.
        if (j >= format.size() || std::string("diusc").find(format[j]) == std::string::npos) {
            // Not a conversion we fill: keep the text as it stands.
            out.push_back(c);
            // Only the percent sign has been copied; the characters after it are scanned again as
            // ordinary text, and no argument is used up.
            continue;
        }
        if (next < values.size()) {
            const FormatArg& v = values[next++];
            if (const int64_t* n = std::get_if<int64_t>(&v)) {
                if (format[j] == 'c') out.push_back(static_cast<char>(*n));
                else out += std::to_string(*n);
            } else {
                out += std::get<std::string>(v);
            }
        }
        i = j;
    }
    return out;
}

std::string FormatString1(const std::string& format, const std::string& text) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        // Only these two characters count, so "%10" becomes the text followed by "0".
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '1') {
            out += text;
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}
