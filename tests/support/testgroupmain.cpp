// The main of a program that holds several tests (testgroup.h): runs the one
// its first argument names.

#include "testgroup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testgroup {

namespace {

std::vector<std::pair<std::string, Main>> &tests()
{
    static std::vector<std::pair<std::string, Main>> list;
    return list;
}

std::string nameOf(const char *file)
{
    std::string name(file);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool add(const char *file, Main main)
{
    tests().emplace_back(nameOf(file), main);
    return true;
}

} // namespace velmora::testgroup

int main(int argc, char *argv[])
{
    using velmora::testgroup::tests;
    if (argc >= 2) {
        for (const auto &[name, run] : tests()) {
            if (name != argv[1])
                continue;
            // The test sees the program's name and the arguments after its own.
            std::vector<char *> args{argv[0]};
            args.insert(args.end(), argv + 2, argv + argc);
            args.push_back(nullptr);
            return run(argc - 1, args.data());
        }
        std::fprintf(stderr, "%s: no test named '%s'\n", argv[0], argv[1]);
    }
    std::fprintf(stderr, "usage: %s TEST [Qt Test arguments]\ntests:", argv[0]);
    for (const auto &entry : tests())
        std::fprintf(stderr, " %s", entry.first.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}
