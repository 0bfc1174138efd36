// A program that loses a block of its own: the test command's leak detection must report it,
// whatever the suppression file lets pass of the outside libraries.
#include <cstdio>

int main() {
    int* lost = new int[64];
    lost[0] = 1;
    std::printf("lost %d block\n", lost[0]);
    lost = nullptr;
    return 0;
}
