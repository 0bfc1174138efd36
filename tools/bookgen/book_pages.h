// The reference book's pages: the facts of data/reference/book.txt and the period figures
// of data/period_figures.txt composed into each type's data page ("spc.txt").
#pragma once

#include <map>
#include <optional>
#include <string>

struct BookFacts {
    int type = -1;
    std::string title, role, crew, span, length, engines, armament, history;
};

// The period figures of one type (0 where the file gives none).
struct BookFigures {
    double top = 0, best = 0, bestAt = 0, climb = 0, ceiling = 0, takeoff = 0, takeoffAt = 0;
};

// Reads book.txt; false with a message naming the line on a bad one.
bool ParseBookFacts(const std::string& text, std::map<int, BookFacts>* out, std::string* error);
// Reads period_figures.txt; false with a message naming the line on a bad one.
bool ParseBookFigures(const std::string& text, std::map<int, BookFigures>* out, std::string* error);

// The data page of a type: section 1 (title, facts, history), then "^" the
// performance table from the period figures, then "~" the comparison page. A plain page
// (Great War aircraft and vehicles, which show section 1 alone) carries its performance in
// section 1 as well.
std::string ComposeSpecPage(const BookFacts& facts, const BookFigures* figures, bool plainPage);
