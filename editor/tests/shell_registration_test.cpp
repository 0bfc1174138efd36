// The mission files' registration with the desktop: the program started with "--register"
// writes the MIME type and the desktop entry under the desktop's data folder, and a path
// with the characters a desktop entry reserves still names exactly that program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/shell_registration.h"
#include "testsupport/temp_dir.h"

namespace {

// Binary mode keeps the bytes exactly as written. A file that can't be opened gives an empty
// string, so the checks on its text then fail.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline before the key ties the match to the start of a line, so a key on the text's very
// first line is not found. A missing key gives an empty string.
std::string Line(const std::string& text, const std::string& key) {
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return std::string();
    // The 2 covers the newline and the equals sign: for "Exec" the value starts 6 past the match.
    const size_t start = at + key.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

TEST(ShellRegistration, TheProgramWritesTheMimeTypeAndTheDesktopEntryOnRequest) {
    testsupport::TempDir home;
    // The variable is set for this one command, which points the program at the temporary folder.
    const std::string command = "XDG_DATA_HOME='" + home.str() + "' '" + TALWICK_PROGRAM + "' --register";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string mime = Read(home.path() / "mime" / "packages" / "talwick-msn.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-talwick-mission\">"), std::string::npos) << mime;
    EXPECT_NE(mime.find("<glob pattern=\"*.msn\"/>"), std::string::npos) << mime;
    const std::string entry = Read(home.path() / "applications" / "talwick.desktop");
    // The entry is expected to hold the absolute path with symbolic links resolved, however the
    // build spells it.
    const std::filesystem::path program = std::filesystem::canonical(TALWICK_PROGRAM);
    EXPECT_EQ(Line(entry, "Exec"), "\"" + program.string() + "\" %F");
    EXPECT_EQ(Line(entry, "Path"), program.parent_path().string());
    EXPECT_EQ(Line(entry, "MimeType"), "application/x-talwick-mission;");
}

TEST(ShellRegistration, ReservedCharactersOfAPathAreEscapedAndALineBreakRefused) {
    struct Case {
        std::string program, exec;
    };
    // Two layers of escaping add up: a quote, dollar or backtick gets two backslashes in the file,
    // and one backslash becomes four. A percent sign is doubled, since alone it would start a
    // field code like %F.
    const Case cases[] = {
        {"/games/sky ren/Talwick", "\"/games/sky ren/Talwick\" %F"},
        {"/games/a\"b/Talwick", "\"/games/a\\\\\"b/Talwick\" %F"},
        {"/games/$HOME/Talwick", "\"/games/\\\\$HOME/Talwick\" %F"},
        {"/games/`id`/Talwick", "\"/games/\\\\`id\\\\`/Talwick\" %F"},
        {"/games/100%/Talwick", "\"/games/100%%/Talwick\" %F"},
        {"/games/back\\slash/Talwick", "\"/games/back\\\\\\\\slash/Talwick\" %F"},
    };
    for (const Case& c : cases) EXPECT_EQ(Line(MissionDesktopEntry(c.program, "/games"), "Exec"), c.exec) << c.program;
    // A line break would let the path add an Exec line of its own, so the whole entry comes back
    // empty.
    EXPECT_EQ(MissionDesktopEntry("/games/a\nExec=rm/Talwick", "/games"), "");
    testsupport::TempDir home;
    std::string error;
    EXPECT_FALSE(RegisterShellFileTypes(home.str(), "/x\n/Talwick", "/x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(home.path() / "applications" / "talwick.desktop"));
}
