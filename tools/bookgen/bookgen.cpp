// bookgen: writes the reference book's data pages ("<prefix>spc.txt", prefix the
// type's short name) from data/reference/book.txt and data/period_figures.txt into a
// folder: bookgen <book.txt> <period_figures.txt> <out dir>.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "aircraft/aircraft_types.h"
#include "frontend/reference_book.h"
#include "tools/bookgen/book_pages.h"

namespace {

// Reads the whole file in binary, so carriage returns reach the parsers, which treat them as
// blanks. If the file cannot be opened, the text is left as it was.
bool BookgenRead(const char* path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

}  // namespace

// Returns 2 for a wrong argument count and 1 for a failed read, load, parse or write.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bookgen <book.txt> <period_figures.txt> <out dir>\n");
        return 2;
    }
    std::string bookText, figureText, error;
    if (!BookgenRead(argv[1], &bookText) || !BookgenRead(argv[2], &figureText)) {
        std::fprintf(stderr, "bookgen: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    if (LoadBuiltInPlaneCatalogue(&error) != 0) {
        std::fprintf(stderr, "bookgen: %s\n", error.c_str());
        return 1;
    }
    std::map<int, BookFacts> book;
    std::map<int, BookFigures> figures;
    // The second parser runs only if the first succeeds, so the message printed belongs to the one
    // that failed.
    if (!ParseBookFacts(bookText, &book, &error) || !ParseBookFigures(figureText, &figures, &error)) {
        std::fprintf(stderr, "bookgen: %s\n", error.c_str());
        return 1;
    }
    // The book decides which pages are written, in order of type number: a type with figures but
    // no facts gets no page, and one with facts alone is composed with a null figures pointer.
    for (const auto& [type, facts] : book) {
        const uint32_t caps = GetPlaneCapabilities(type);
        const bool plain = (caps & (kCapGreatWar | kCapGroundVehicle)) != 0;
        auto fig = figures.find(type);
        const std::string page = ComposeSpecPage(facts, fig == figures.end() ? nullptr : &fig->second, plain);
        const std::string path = std::string(argv[3]) + "/" + ReferencePagePrefix(type) + "spc.txt";
        std::ofstream out(path, std::ios::binary);
        out << page;
        // A failed open is caught here too, since writing to an unopened stream leaves it failed.
        // Pages already written stay in the folder.
        if (!out) {
            std::fprintf(stderr, "bookgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
