// A film as text, for a person to read: the head on one line, then one line per record.
#pragma once

#include <cstdio>
#include <string>

#include "films/film_format.h"

// The record's fields on one line (without the line end).
std::string DescribeFilmRecord(const FilmRecord& record);

// Lists the film's head and records into out. Returns 0 for a film read to its end
// record, 1 when it is not a film, 2 when a record could not be read (the last line says
// why and where).
int ListFilm(std::FILE* file, std::string* out);
