/*
 * Builds a MIME package and a desktop entry as text and writes both below the user's data folder.
 * DesktopDataHome finds that folder, and RegisterShellFileTypes composes the texts and stores
 * them. kMissionMimeType appears in both files and is what links the *.msn pattern to the program,
 * so the two must agree.
 */
#include "editor/shell_registration.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A value of the desktop entry: reserved characters escaped.
std::string EntryValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// An argument of the Exec key: quoted, with the characters the quoting reserves escaped
// (and the percent sign doubled, as field codes start with it), so that a folder's name can
// never become part of the command.
std::string ExecArgument(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        // The path /opt/a$b becomes "/opt/a\$b" here and "/opt/a\\$b" after EntryValue; a single
        // backslash ends up as four.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    // The value's escaping goes on last because a reader of the entry undoes it first, before it
    // takes the quoting apart.
    return EntryValue(out);
}

bool WriteText(const std::filesystem::path& path, const std::string& text, std::string* error) {
    std::error_code ec;
    // A failure here is not reported at once: the file below then cannot be opened, and the
    // stream's state carries the error to the result.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer before the state is tested, so a late write error such as a full
    // disk still gives false.
    out.close();
    if (out) return true;
    if (error) *error = "Cannot write " + path.string();
    return false;
}

}  // namespace

std::string MissionDesktopEntry(const std::string& program, const std::string& folder) {
    // A line break would end the key's line and turn the rest of the path into a line of its own.
    for (const std::string* s : {&program, &folder})
        if (s->find_first_of("\r\n") != std::string::npos) return std::string();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Skyrend Mission Editor\n"
           "Comment=Edit the missions of SKYREN3D\n"
           "Exec=" + ExecArgument(program) + " %F\n"
           "Path=" + EntryValue(folder) + "\n"
           "MimeType=" + std::string(kMissionMimeType) + ";\n"
           "Terminal=false\n"
           "Categories=Game;\n";
}

std::string MissionMimePackage() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" + std::string(kMissionMimeType) + "\">\n"
           "    <comment>MSN Document</comment>\n"
           "    <glob pattern=\"*.msn\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

bool RegisterShellFileTypes(const std::string& dataHome, const std::string& program, const std::string& folder,
                            std::string* error) {
    if (dataHome.empty()) {
        if (error) *error = "No folder for the desktop's data (neither XDG_DATA_HOME nor HOME is set)";
        return false;
    }
    // Composed before anything is written, so a refused path leaves no MIME package behind.
    const std::string entry = MissionDesktopEntry(program, folder);
    if (entry.empty()) {
        if (error) *error = "The program's path cannot be written into a desktop entry";
        return false;
    }
    const std::filesystem::path home(dataHome);
    // The first failure stops the chain and supplies the error text; a package already written
    // stays when the entry fails.
    return WriteText(home / "mime" / "packages" / "talwick-msn.xml", MissionMimePackage(), error) &&
           WriteText(home / "applications" / "talwick.desktop", entry, error);
}

std::string DesktopDataHome() {
    // A relative XDG_DATA_HOME is passed over: "data" with HOME=/home/user gives
    // /home/user/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0') return std::string(home) + "/.local/share";
    return std::string();
}
