// A harmless stand-in for the update installer, which the demo service offers
// as its update: it records that it ran, with its arguments, and ends. It
// reads nothing and changes nothing else.

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

// A real installer weighs megabytes; this one too, so that its download
// shows progress.
volatile const unsigned char weight[6 << 20] = {1};

int main(int argc, char *argv[])
{
    if (weight[0] != 1)
        return 2;
    const char *record = std::getenv("VELMORA_INSTALLER_RECORD");
    const std::string path = record && *record ? record : VELMORA_INSTALLER_RECORD_DEFAULT;
    std::ofstream out(path, std::ios::app);
    out << "installer stand-in ran at " << std::time(nullptr) << " with:";
    for (int i = 1; i < argc; ++i)
        out << ' ' << argv[i];
    out << '\n';
    return out ? 0 : 1;
}
