// filmlist FILM: prints a film's head and then its records, one line each.
// Exit status: 0 read to its end, 1 not a film or not readable, 2 a record could not be read.
#include <cstdio>
#include <string>

#include "tools/filmlist/film_listing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: filmlist FILM\n");
        return 1;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::string out;
    const int status = ListFilm(file, &out);
    std::fclose(file);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}
