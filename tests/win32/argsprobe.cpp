// Writes its arguments (from CommandLineToArgvW, as UTF-8, one per line,
// each line's length first) to the file named by the first argument.
#include "win32api.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

int wmain()
{
    int count = 0;
    LPWSTR *args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count < 2)
        return 3;
    FILE *out = _wfopen(args[1], L"wb");
    if (!out)
        return 4;
    for (int i = 2; i < count; ++i) {
        const std::string utf8 = velmora::win32::narrow(args[i]);
        std::fprintf(out, "%zu:%s\n", utf8.size(), utf8.c_str());
    }
    std::fclose(out);
    LocalFree(args);
    return 7;
}
