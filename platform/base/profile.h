// Private profile files ("INI" files) with the Win32 behaviour the game relies on.
//
// - A file name without a folder is a file in the Windows folder (files.h,
//   GetWindowsDirectory), as Win32 does; other names are documented names.
// - Section and key names compare without regard to case (ASCII letters).
// - A missing file, section or key reads as absent: the caller's default comes back.
// - Names and values are trimmed of blanks and tabs; a value in matching double or single
//   quotes loses the quotes. A line starting with ';' is a comment. A section line without
//   its ']' names the section with the rest of the line.
// - Every write goes to disk at once: the whole file is written to a temporary file next
//   to it and renamed over it, so a failed write leaves the old file as it was. Lines the
//   writer does not touch (comments, unknown lines) are kept. Files are written with CR LF;
//   CR LF and LF are both read. Writing into the Windows folder creates that folder.
// - A write that cannot reach the disk returns false.
//
// Text is Windows-1252 bytes, passed through unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Value of the key as a number: optional blanks, an optional sign and the leading decimal
// digits ("12abc" is 12, "abc" is 0, wrapping at 32 bits like Win32). A missing key or an
// empty value gives the default.
int32_t GetPrivateProfileInt(const std::string& section, const std::string& key, int32_t defaultValue,
                             const std::string& fileName);

// Value of the key, or the default when the key is missing.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);

// Sets a key (creating the section and file as needed). A null value (std::nullopt)
// deletes the key; a null key deletes the whole section. Returns false when the file
// cannot be written.
bool WritePrivateProfileString(const std::string& section, const std::optional<std::string>& key,
                               const std::optional<std::string>& value, const std::string& fileName);

// The application's profile, as CWinApp offers it: the four calls bound to one file
// (for the game "SKYREN3D.INI" in the Windows folder).
class CWinAppProfile {
public:
    explicit CWinAppProfile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& GetProfileName() const { return fileName_; }

    int32_t GetProfileInt(const std::string& section, const std::string& key, int32_t defaultValue) const;
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue = std::string()) const;
    // Writes the value as signed decimal text.
    bool WriteProfileInt(const std::string& section, const std::string& key, int32_t value) const;
    // A null value deletes the key, a null key the section.
    bool WriteProfileString(const std::string& section, const std::optional<std::string>& key,
                            const std::optional<std::string>& value) const;

private:
    std::string fileName_;
};
