// Moving a kept film into place without ever losing a film.
#pragma once

#include <string>

// Moves the file source (documented name) to target, replacing a file already there only
// once the moved one is complete. On one file system this is one rename, which replaces
// the old file in a single step; across file systems the film is copied beside the target
// under a temporary name, renamed over it, and only then is the source removed. On any
// failure both files are as they were. False when the source is not a file or the move
// failed.
bool MoveFilmFile(const std::string& source, const std::string& target);
// The copying half of MoveFilmFile, used when the two names are on different file systems.
bool MoveFilmFileByCopy(const std::string& source, const std::string& target);
// True when both names lead to one existing file.
bool IsSameFilmFile(const std::string& a, const std::string& b);
