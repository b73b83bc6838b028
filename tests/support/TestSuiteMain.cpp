// The main function of a test suite: several Qt Test classes linked into one executable (see
// TestMain.h). The first argument names the class to run; the rest go to Qt Test as usual.
//
//     kelo_app_tests TstE2eChat -o -,txt     runs the class TstE2eChat
//     kelo_app_tests --list                  names every class of the suite

#include "tests/support/TestMain.h"

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char *argv[])
{
    const auto &classes = kelo::testing::suiteClasses();
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto &entry : classes)
            std::printf("%s\n", entry.first.c_str());
        return 0;
    }
    const auto found = argc >= 2 ? classes.find(argv[1]) : classes.end();
    if (found == classes.end()) {
        std::fprintf(stderr,
            "usage: %s <test class> [Qt Test arguments]\n%s: no test class named '%s'; --list names them\n", argv[0],
            argv[0], argc >= 2 ? argv[1] : "");
        return 2;
    }
    // The class sees the program's name followed by its own arguments, as in an executable of its own.
    std::vector<char *> arguments {argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}
