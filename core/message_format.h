// Filling the message texts of the string table.
//
// The texts may come from a language catalogue, so they are never used as a printf format:
// each conversion (%d, %i, %u, %s, %c with optional flags, width and precision digits and
// an 'l' or 'h' size) takes the next argument and shows it as what it is; a conversion
// without an argument shows nothing, "%%" is a percent sign.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

using FormatArg = std::variant<int64_t, std::string>;

std::string FormatPrintf(const std::string& format, std::initializer_list<FormatArg> args);

// Replaces every "%1" of the format with the text (the message-box form of the texts).
std::string FormatString1(const std::string& format, const std::string& text);

// The default (English) texts of the core services, registered with the string table once;
// every core operation that loads a text calls it first.
void RegisterCoreStrings();
