// Tests of the Windows layer, run under wine in CI (and on Windows). Registry
// fixtures live under HKCU\Software\VelmoraTest\<pid>, written by the tests
// themselves, so parallel runs never meet.
#include "nativechannel.h"
#include "win32api.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace velmora::win32;

namespace {

// Thrown by REQUIRE and by helpers to end a test at once; wmain() prints the text and counts the
// test as failed.
struct Failure
{
    std::string what;
};
// Thrown when the system does not offer what a test needs; wmain() reports it without raising the
// count of failed tests.
struct Skipped
{
    std::string why;
};

// Grows over the whole run and is never set back; wmain() compares it before and after a test to
// see whether that test failed.
int failedChecks = 0;

// Notes a failure and goes on, for conditions that later lines do not depend on. The do-while
// makes it a single statement, so it can be the body of a loop without braces. A condition with
// commas inside braces needs a pair of parentheses of its own, or the preprocessor splits it into
// several arguments.
#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::printf("    check failed at line %d: %s\n", __LINE__, #cond);                                         \
            ++failedChecks;                                                                                            \
        }                                                                                                              \
    } while (0)
// Ends the test by throwing, for conditions that later lines rely on, such as a pointer they read
// through. Use it only on the thread that runs the test: wmain() cannot catch what another thread
// throws.
#define REQUIRE(cond)                                                                                                  \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            throw Failure{std::string("line ") + std::to_string(__LINE__) + ": " + #cond};                             \
    } while (0)

// Relative to HKEY_CURRENT_USER and without a backslash at either end, so callers put one before a
// subkey: in process 1234, "kinds" becomes Software\VelmoraTest\1234\kinds.
std::wstring fixtureRoot()
{
    return L"Software\\VelmoraTest\\" + std::to_wstring(GetCurrentProcessId());
}

// A key of the fixture tree, made on first use and removed with the tree.
HKEY fixtureKey(const std::wstring &sub)
{
    HKEY key = nullptr;
    // An empty sub means the root itself; appending it would leave a backslash at the end.
    const std::wstring path = sub.empty() ? fixtureRoot() : fixtureRoot() + L"\\" + sub;
    // Creates the missing keys along the path as well and opens a key that is already there, so
    // tests can write in any order.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        throw Failure{"cannot create the fixture key"};
    // The caller owns the key and has to close it with RegCloseKey.
    return key;
}

// An empty name writes the key's default value, which is where a class keeps its open command.
void setText(const std::wstring &sub, const wchar_t *name, const std::wstring &value, DWORD type = REG_SZ)
{
    HKEY key = fixtureKey(sub);
    // The size is in bytes and includes the ending null: "1" is two characters, so 4 bytes.
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE *>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// Stores the bytes exactly as given and adds no ending null, so a test can make values that
// setText() cannot.
void setRaw(const std::wstring &sub, const wchar_t *name, DWORD type, const void *data, DWORD size)
{
    HKEY key = fixtureKey(sub);
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size);
    RegCloseKey(key);
}

// Called once, after the last test. Fixtures of earlier tests are still there while later ones
// run, so each test keeps to subkeys of its own.
void removeFixtures()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, fixtureRoot().c_str());
}

std::wstring folderOfThisProgram()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    // Cuts before the last separator, so the result has no backslash at its end and callers add
    // one.
    return p.substr(0, p.find_last_of(L"\\/"));
}

// The probe has to lie beside the test program. It returns 7 once it has written its arguments.
std::wstring probe()
{
    return folderOfThisProgram() + L"\\argsprobe.exe";
}

// Only makes a name and creates nothing. GetTempPathW ends its result with a backslash, so none is
// added, and the process id keeps parallel runs apart.
std::wstring tempFile(const std::wstring &name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"velmora-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

// The argument lines the probe wrote.
std::vector<std::string> probeOutput(const std::wstring &file)
{
    // A missing file simply yields no lines, so the result is empty and waitForFile() can call
    // this at any time.
    std::ifstream in(file.c_str(), std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        out.push_back(colon == std::string::npos ? line : line.substr(colon + 1));
    }
    return out;
}

// Looks every 50 ms, so 10000 means up to 200 tries.
bool waitForFile(const std::wstring &file, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        // The probe creates its file before it writes to it, so existence alone is too early a
        // sign; one readable line is needed as well.
        if (fileExists(file) && !probeOutput(file).empty())
            return true;
        Sleep(50);
    }
    return false;
}

// Arguments on which quoting can go wrong: blanks, tabs, an empty text, quotes, and backslashes,
// which are special to CommandLineToArgvW only in front of a quote. Shared by the quoting, filling
// and process tests. None may hold a line break, because the probe writes one argument per line.
const std::vector<std::wstring> trickyArguments = {
    L"plain",
    L"with blank",
    L"",
    L"tab\there",
    L"quote\"inside",
    L"\"quoted\"",
    L"trailing\\",
    L"trailing blank and backslash \\",
    L"back\\\\\"slashes before quote",
    L"C:\\Program Files\\x\\",
    L"\\\\server\\share",
    L"https://x.org/a b\"c?d=1&e=%20",
    L"/d",
    L"\u0641\u0627\u0631\u0633\u06cc \u06f1\u06f2",
};

// ---- tests ---------------------------------------------------------------------

void quotingRoundTrip()
{
    // The blanks in the path make the program's own name need quotes too.
    const std::wstring exe = L"C:\\Program Files\\App\\prog.exe";
    const std::wstring line = buildCommandLine(exe, trickyArguments);
    int count = 0;
    LPWSTR *args = CommandLineToArgvW(line.c_str(), &count);
    REQUIRE(args);
    // One more than the arguments, for the program's name at index 0; the loop below would read
    // past the array if the count were smaller.
    REQUIRE(count == int(trickyArguments.size()) + 1);
    CHECK(exe == args[0]);
    for (size_t i = 0; i < trickyArguments.size(); ++i)
        CHECK(trickyArguments[i] == args[i + 1]);
    // The array and its strings are one block, so this single call frees them all.
    LocalFree(args);
    CHECK(quoteArgument(L"simple") == L"simple");
    CHECK(quoteArgument(L"") == L"\"\"");
    // The blank calls for quotes. The backslash in the middle stays single, while the last one is
    // doubled, because it would otherwise escape the closing quote.
    CHECK(quoteArgument(L"a\\b c\\") == L"\"a\\b c\\\\\"");
}

// The arguments CommandLineToArgvW reads from a command line, the program's included.
std::vector<std::wstring> argumentsOf(const std::wstring &line)
{
    int count = 0;
    LPWSTR *args = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out;
    if (!args)
        return out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(args[i]);
    LocalFree(args);
    return out;
}

// Checks fillArguments() against a model that needs no quoting: the registered text is split with
// a plain word at %1, and only then is the word replaced by the value. Each of the 13 texts is
// tried with each of the 16 values.
void filledArgumentsRoundTrip()
{
    // Registered browser commands as they come, after the executable.
    const std::vector<std::wstring> texts = {
        L"\"%1\"",  L"-- \"%1\"",          L" --single-argument %1 ", L"%1",
        L"%1 %1",   L"-osint -url \"%1\"", L"\"%1\" --new-window",    L"-url=\"%1\"",
        L"-url=%1", L"\"C:\\pages\\%1\"",  L"-- \"%1\" %*",           L"  -new-tab  ",
        L"",
    };
    std::vector<std::wstring> values = trickyArguments;
    // One and two backslashes at the end, since an odd and an even number in front of a quote are
    // read differently.
    values.push_back(L"https://a.example/path\\");
    values.push_back(L"https://a.example/path\\\\");
    const std::wstring exe = L"\"C:\\Program Files\\B\\b.exe\" ";
    const std::wstring word = L"\uE000"; // a character no rule treats specially
    for (const std::wstring &text : texts) {
        // What the text means with a plain word for %1, the word then replaced by the value.
        std::wstring plain = text;
        bool placeholder = false;
        // Replaces each %1, as in "%1 %1", and goes on behind the inserted word.
        for (size_t at = plain.find(L"%1"); at != std::wstring::npos; at = plain.find(L"%1", at + word.size())) {
            plain.replace(at, 2, word);
            placeholder = true;
        }
        // A text without %1, such as "-new-tab" or the empty one, gets the value as one more
        // argument at its end.
        if (!placeholder)
            plain += L" " + word;
        for (const std::wstring &value : values) {
            // The program goes in front because CommandLineToArgvW reads the first item by rules
            // of its own; the text alone would have its first argument misread.
            std::vector<std::wstring> expected = argumentsOf(exe + plain);
            // Put in after the splitting, so quotes, blanks and backslashes in the value cannot
            // change where arguments end. The search goes on behind the value.
            for (std::wstring &argument : expected)
                for (size_t at = argument.find(word); at != std::wstring::npos;
                     at = argument.find(word, at + value.size()))
                    argument.replace(at, word.size(), value);
            // The filled text must split into the very same arguments. This also means that a %*
            // comes through unchanged.
            const std::wstring filled = fillArguments(text, value);
            const bool same = argumentsOf(exe + filled) == expected;
            CHECK(same);
            if (!same)
                std::printf("  text %s, value %s: %s\n", narrow(text).c_str(), narrow(value).c_str(),
                            narrow(filled).c_str());
        }
    }
    // The case that was seen: a trailing backslash before the text's closing quote.
    CHECK(fillArguments(L"-- \"%1\"", L"https://a.example/path\\") == L"-- \"https://a.example/path\\\\\"");
    // Blanks around the registered text are dropped, and quotes that the text already has are not
    // doubled.
    CHECK(fillArguments(L" --single-argument \"%1\" ", L"https://x.org/a") == L"--single-argument \"https://x.org/a\"");
    // The value is joined with one blank and gets no quotes, as it needs none.
    CHECK(fillArguments(L"  -new-tab  ", L"https://x.org/a") == L"-new-tab https://x.org/a");
}

void registryValueKinds()
{
    const DWORD dword = 42;
    const std::uint64_t qword = 0x1122334455667788ULL;
    const unsigned char binary[] = {1, 2, 3};
    // Three characters and no ending null. The registry stores a text just as it is given, so a
    // reader must take the length from the stored size.
    const wchar_t noNul[] = {L'a', L'b', L'c'};
    setRaw(L"kinds", L"dword", REG_DWORD, &dword, sizeof dword);
    setRaw(L"kinds", L"qword", REG_QWORD, &qword, sizeof qword);
    setRaw(L"kinds", L"binary", REG_BINARY, binary, sizeof binary);
    setRaw(L"kinds", L"nonul", REG_SZ, noNul, sizeof noNul);
    setText(L"kinds", L"text", L"\u0645\u062a\u0646");
    setText(L"kinds", L"expand", L"%SystemRoot%\\x", REG_EXPAND_SZ);
    setText(L"kinds", L"", L"default value");
    // With its ending null this takes 6002 bytes, so the reader has to fit its buffer to the
    // value.
    std::wstring longText(3000, L'x');
    setText(L"kinds", L"long", longText);
    const std::wstring key = fixtureRoot() + L"\\kinds";

    auto v = readRegistryValue(Hive::CurrentUser, key, L"dword");
    REQUIRE(v);
    CHECK(v->kind == RegistryValue::Kind::Number && v->number == 42);
    v = readRegistryValue(Hive::CurrentUser, key, L"qword");
    REQUIRE(v);
    CHECK(v->kind == RegistryValue::Kind::Number && v->number == qword);
    v = readRegistryValue(Hive::CurrentUser, key, L"binary");
    REQUIRE(v);
    // A value of an unsupported type is still found and is marked Other, which sets it apart from
    // a missing one.
    CHECK(v->kind == RegistryValue::Kind::Other);
    CHECK(readRegistryText(Hive::CurrentUser, key, L"nonul") == std::optional<std::wstring>(L"abc"));
    CHECK(readRegistryText(Hive::CurrentUser, key, L"text") == std::optional<std::wstring>(L"\u0645\u062a\u0646"));
    // The variable stays as written; reading does not expand it.
    CHECK(readRegistryText(Hive::CurrentUser, key, L"expand") == std::optional<std::wstring>(L"%SystemRoot%\\x"));
    CHECK(readRegistryText(Hive::CurrentUser, key, L"") == std::optional<std::wstring>(L"default value"));
    CHECK(readRegistryText(Hive::CurrentUser, key, L"long") == std::optional<std::wstring>(longText));
    // A number is not turned into text, so asking for text gives nothing.
    CHECK(!readRegistryText(Hive::CurrentUser, key, L"dword"));
    CHECK(!readRegistryValue(Hive::CurrentUser, key, L"missing"));
    // A missing key and a missing value look the same to the caller.
    CHECK(!readRegistryValue(Hive::CurrentUser, key + L"\\missing", L"text"));
}

void proxyValues()
{
    const DWORD one = 1;
    setRaw(L"proxy", L"ProxyEnable", REG_DWORD, &one, sizeof one);
    // The blanks at both ends are there to be trimmed by the reader.
    setText(L"proxy", L"ProxyServer", L"  http=a:1;https=b:2  ");
    setText(L"proxy", L"ProxyOverride", L"<local>;*.corp");
    auto values = readProxyValues(Hive::CurrentUser, fixtureRoot() + L"\\proxy");
    REQUIRE(values);
    CHECK(values->enable == 1);
    CHECK(values->server == L"http=a:1;https=b:2");
    CHECK(values->override == L"<local>;*.corp");

    // Values of another kind read as 0 and empty.
    setText(L"wrongkinds", L"ProxyEnable", L"1");
    // A number where a text belongs, the reverse of the line above it; neither may be converted.
    setRaw(L"wrongkinds", L"ProxyServer", REG_DWORD, &one, sizeof one);
    values = readProxyValues(Hive::CurrentUser, fixtureRoot() + L"\\wrongkinds");
    REQUIRE(values);
    CHECK(values->enable == 0);
    CHECK(values->server.empty());
    CHECK(values->override.empty());

    // The low 32 bits of 2^40 are all zero, so a value cut to 32 bits would read as 0, that is,
    // switched off.
    const std::uint64_t big = 1ULL << 40;
    setRaw(L"qword", L"ProxyEnable", REG_QWORD, &big, sizeof big);
    values = readProxyValues(Hive::CurrentUser, fixtureRoot() + L"\\qword");
    REQUIRE(values);
    CHECK(values->enable == big);

    // No key means no result at all, unlike a key with unusable values, which gives 0 and empty
    // texts.
    CHECK(!readProxyValues(Hive::CurrentUser, fixtureRoot() + L"\\absent"));
    // The real key may or may not exist in a fresh prefix; reading it must not fail badly.
    (void)readProxyValues();
}

void browserCommands()
{
    BrowserKeys keys;
    // The prefixes end with a backslash, because the scheme or the ProgId is put straight behind
    // them.
    keys.userChoice = {Hive::CurrentUser, fixtureRoot() + L"\\Assoc\\"};
    // The order is the order of precedence: a class found under the user's key hides the machine's
    // class of the same name.
    keys.classes = {{Hive::CurrentUser, fixtureRoot() + L"\\UserClasses\\"},
                    {Hive::CurrentUser, fixtureRoot() + L"\\MachineClasses\\"}};
    // Asked before any fixture is written, so missing keys must give an empty list and not an
    // error.
    CHECK(registeredBrowserCommands(keys).empty());

    setText(L"Assoc\\https\\UserChoice", L"ProgId", L"TestBrowserHTML");
    setText(L"Assoc\\http\\UserChoice", L"ProgId", L"MachineBrowserURL");
    setText(L"UserClasses\\TestBrowserHTML\\shell\\open\\command", L"", L"\"C:\\user\\b.exe\" -- \"%1\"");
    // Has the same ProgId as the user's class above and must therefore not show up in the result.
    setText(L"MachineClasses\\TestBrowserHTML\\shell\\open\\command", L"", L"\"C:\\machine\\b.exe\" \"%1\"");
    setText(L"MachineClasses\\MachineBrowserURL\\shell\\open\\command", L"", L"C:\\m\\m.exe %1");
    setText(L"MachineClasses\\https\\shell\\open\\command", L"", L"\"C:\\https\\h.exe\" %1");
    // The choice for https comes first, through the user's class; then the choice for http, found
    // only under the machine's classes; last the command of the https class itself.
    const std::vector<std::wstring> expected = {L"\"C:\\user\\b.exe\" -- \"%1\"", L"C:\\m\\m.exe %1",
                                                L"\"C:\\https\\h.exe\" %1"};
    CHECK(registeredBrowserCommands(keys) == expected);

    // A ProgId whose class is nowhere is passed over.
    setText(L"Assoc\\https\\UserChoice", L"ProgId", L"Gone");
    // The http choice and the https class remain; only the command reached through the lost ProgId
    // is gone.
    CHECK(registeredBrowserCommands(keys).size() == 2);

    // The system's own registration reads without failing (wine registers its own browser).
    const auto system = registeredBrowserCommands();
    // Only printed, as the number depends on the browsers of the machine.
    std::printf("    system browser commands: %zu\n", system.size());
}

void machineIdentity()
{
    const auto id = machineGuid();
    REQUIRE(id);
    // 32 hexadecimal digits and four hyphens, so without braces around them.
    CHECK(id->size() == 36);
    const auto version = windowsVersion();
    REQUIRE(version);
    CHECK(!version->buildNumber.empty());
    // Digits only, so the build number can be read as a number; the product name differs between
    // systems and is just printed.
    CHECK(version->buildNumber.find_first_not_of(L"0123456789") == std::wstring::npos);
    std::printf("    %s, build %s\n", narrow(version->productName).c_str(), narrow(version->buildNumber).c_str());
}

void processStart()
{
    REQUIRE(fileExists(probe()));
    const std::wstring out = tempFile(L"args.txt");
    // Removes what an earlier process with the same id may have left, so that old lines are not
    // taken for new ones.
    DeleteFileW(out.c_str());
    // The probe takes its first argument as the file to write and does not list it, so the output
    // has as many lines as there are tricky arguments.
    std::vector<std::wstring> args{out};
    args.insert(args.end(), trickyArguments.begin(), trickyArguments.end());
    const auto code = runAndWait(probe(), args, 20000);
    REQUIRE(code);
    // The probe returns 7 only after writing and closing its file, so this shows that the real
    // exit code came through.
    CHECK(*code == 7);
    const auto lines = probeOutput(out);
    REQUIRE(lines.size() == trickyArguments.size());
    for (size_t i = 0; i < lines.size(); ++i)
        CHECK(lines[i] == narrow(trickyArguments[i]));

    // Started and not waited for.
    const std::wstring detached = tempFile(L"detached.txt");
    DeleteFileW(detached.c_str());
    CHECK(startProcess(probe(), {detached, L"one", L"two words"}));
    // Nothing waits for this process, so its file is the only sign that it ran.
    REQUIRE(waitForFile(detached, 10000));
    CHECK((probeOutput(detached) == std::vector<std::string>{"one", "two words"}));

    // A ready argument text, as a registered browser command gives it.
    const std::wstring raw = tempFile(L"raw.txt");
    DeleteFileW(raw.c_str());
    // The text is handed on as it stands, so the path gets its quotes here and not from
    // startCommandLine().
    CHECK(startCommandLine(probe(), L"\"" + raw + L"\" --flag \"https://x.org/a%20b\""));
    REQUIRE(waitForFile(raw, 10000));
    CHECK((probeOutput(raw) == std::vector<std::string>{"--flag", "https://x.org/a%20b"}));

    // A registered text filled with an address that ends in a backslash.
    const std::wstring filled = tempFile(L"filled.txt");
    DeleteFileW(filled.c_str());
    // The backslash at the end of the address stands before a closing quote. If it escaped that
    // quote, --last would become part of the address.
    CHECK(startCommandLine(probe(), fillArguments(L"\"" + filled + L"\" -- \"%1\" --last", L"https://a.example/p\\")));
    REQUIRE(waitForFile(filled, 10000));
    CHECK((probeOutput(filled) == std::vector<std::string>{"--", "https://a.example/p\\", "--last"}));
    DeleteFileW(filled.c_str());

    // A program that is missing or has no name must give false, not an exception or a dialog.
    CHECK(!startProcess(folderOfThisProgram() + L"\\missing.exe", {}));
    CHECK(!startProcess(L"", {}));
    // A quote inside the program's path would end its quoted name early, so such a path has to be
    // refused.
    CHECK(!startCommandLine(L"C:\\a\" b.exe", L""));
    DeleteFileW(out.c_str());
    DeleteFileW(detached.c_str());
    DeleteFileW(raw.c_str());
}

// A verified program held from its check to its start: nobody writes,
// replaces, renames or removes it meanwhile; it is read and started as usual.
void fileHold()
{
    REQUIRE(fileExists(probe()));
    // The test works on copies, so the probe that other tests start is never locked or replaced.
    const std::wstring held = tempFile(L"held-probe.exe");
    const std::wstring other = tempFile(L"other.exe");
    DeleteFileW(held.c_str());
    REQUIRE(CopyFileW(probe().c_str(), held.c_str(), FALSE));
    REQUIRE(CopyFileW(probe().c_str(), other.c_str(), FALSE));
    void *handle = holdFile(held);
    REQUIRE(handle != nullptr);

    // Allows others every kind of sharing, so a refusal can only come from what the hold itself
    // does not share.
    HANDLE writer = CreateFileW(held.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(writer == INVALID_HANDLE_VALUE);
    // Tells the hold's refusal from other causes such as a missing file. It has to be read before
    // another system call replaces the error.
    CHECK(GetLastError() == ERROR_SHARING_VIOLATION);
    // Had the opening worked, the open handle itself would disturb the deleting and renaming
    // below.
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    CHECK(!DeleteFileW(held.c_str()));
    // Replacing by a rename is tried as well as writing, since it would swap the program without
    // ever opening it for writing.
    CHECK(!MoveFileExW(other.c_str(), held.c_str(), MOVEFILE_REPLACE_EXISTING));
    CHECK(!MoveFileW(held.c_str(), (held + L".moved").c_str()));

    // Reading has to stay possible, so that the file can be checked while it is held.
    HANDLE reader = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(reader != INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE)
        CloseHandle(reader);
    const std::wstring out = tempFile(L"held.txt");
    DeleteFileW(out.c_str());
    // Started while the handle is still open: the hold must not keep Windows from loading the
    // program.
    CHECK(startProcess(held, {out, L"held"}));
    REQUIRE(waitForFile(out, 10000));
    CHECK((probeOutput(out) == std::vector<std::string>{"held"}));

    releaseFile(handle);
    // A file that does not exist cannot be held, and the result is null.
    CHECK(!holdFile(tempFile(L"missing.exe")));
    DeleteFileW(other.c_str());
    DeleteFileW(out.c_str());
}

// The instance lock: one holder of a name at a time, free once released.
void namedLock()
{
    // "Local\" keeps the name within the login session, and the process id keeps parallel runs
    // from taking each other's lock.
    const std::wstring name = L"Local\\Velmora-test-" + std::to_wstring(GetCurrentProcessId());
    // Starts as true, so the check below shows that a successful call really sets it to false.
    bool elsewhere = true;
    void *first = takeNamedLock(name, &elsewhere);
    REQUIRE(first != nullptr);
    CHECK(!elsewhere);
    // Even the same process may not take the name twice. Null together with elsewhere being true
    // means that the name is held, as opposed to some other failure.
    void *second = takeNamedLock(name, &elsewhere);
    CHECK(second == nullptr);
    CHECK(elsewhere);
    // Another name is another lock.
    void *other = takeNamedLock(name + L"-other", &elsewhere);
    CHECK(other != nullptr);
    releaseNamedLock(other);
    releaseNamedLock(first);
    // Works only because the first holder has let go; a handle left open would keep the name
    // taken.
    void *again = takeNamedLock(name, &elsewhere);
    CHECK(again != nullptr);
    CHECK(!elsewhere);
    releaseNamedLock(again);
}

void shellAndFiles()
{
    CHECK(fileExists(probe()));
    // A folder exists but is not a file, so it does not count.
    CHECK(!fileExists(folderOfThisProgram()));
    CHECK(!fileExists(folderOfThisProgram() + L"\\missing.exe"));
    CHECK(!fileExists(L""));

    SetEnvironmentVariableW(L"VELMORA_TEST_VALUE", L"C:\\Program Files (x86)");
    CHECK(environmentValue(L"VELMORA_TEST_VALUE") == std::optional<std::wstring>(L"C:\\Program Files (x86)"));
    // A null value removes the variable, which must then read as missing and not as an empty text.
    SetEnvironmentVariableW(L"VELMORA_TEST_VALUE", nullptr);
    CHECK(!environmentValue(L"VELMORA_TEST_VALUE"));
    // Longer than MAX_PATH, so the reader has to fit its buffer to the length of the value.
    std::wstring longValue(5000, L'v');
    SetEnvironmentVariableW(L"VELMORA_TEST_LONG", longValue.c_str());
    CHECK(environmentValue(L"VELMORA_TEST_LONG") == std::optional<std::wstring>(longValue));

    // The shell opens a program file (the probe ends at once without arguments).
    CHECK(shellOpen(probe()));
    CHECK(!shellOpen(folderOfThisProgram() + L"\\missing-file.exe"));

    // Explorer is started with the folder, or with the file selected.
    CHECK(openFolder(folderOfThisProgram()));
    CHECK(revealFile(probe()));
    // A quote in the path would break the command line given to Explorer, so it is refused before
    // anything starts.
    CHECK(!openFolder(L"C:\\a\"b"));
    CHECK(!revealFile(L""));
}

void longPaths()
{
    CHECK(extendedLengthPath(L"C:\\a\\b.mkv") == L"\\\\?\\C:\\a\\b.mkv");
    CHECK(extendedLengthPath(L"C:/a/./c/../b.mkv") == L"\\\\?\\C:\\a\\b.mkv");
    CHECK(extendedLengthPath(L"C:\\") == L"\\\\?\\C:\\");
    CHECK(extendedLengthPath(L"\\\\server\\share\\f.mkv") == L"\\\\?\\UNC\\server\\share\\f.mkv");
    // A path that already has the prefix must not get a second one.
    CHECK(extendedLengthPath(L"\\\\?\\C:\\a") == L"\\\\?\\C:\\a");
    // The prefix is for full paths only. This path and the drive-relative "C:a" depend on a
    // current folder, so they come back unchanged.
    CHECK(extendedLengthPath(L"a\\b") == L"a\\b");
    CHECK(extendedLengthPath(L"C:a") == L"C:a");

    // A folder and a file name of 300 characters and more: the finished file
    // takes its name over the unfinished one.
    wchar_t temp[MAX_PATH + 1] = {};
    REQUIRE(GetTempPathW(MAX_PATH, temp) > 0);
    std::wstring folder = std::wstring(temp) + L"velmora-long-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring top = folder;
    // The top folder may be left over from an earlier process with the same id; the folders inside
    // it must be new.
    REQUIRE(CreateDirectoryW(extendedLengthPath(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // Two levels of 120 characters, because a single name may not be longer than 255.
    for (int i = 0; i < 2; ++i) {
        folder += L"\\" + std::wstring(120, wchar_t(L'a' + i));
        REQUIRE(CreateDirectoryW(extendedLengthPath(folder).c_str(), nullptr));
    }
    const std::wstring finalPath = folder + L"\\" + std::wstring(100, L'f') + L".mkv";
    const std::wstring partPath = finalPath + L".part";
    // The part below the top folder alone has 2 * 121 + 105 = 347 characters, so the plain path is
    // beyond the classic limit of 260 wherever the temp folder is.
    REQUIRE(finalPath.size() >= 260);
    const auto write = [](const std::wstring &path, const char *text) {
        HANDLE h = CreateFileW(extendedLengthPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const bool ok = WriteFile(h, text, DWORD(std::strlen(text)), &written, nullptr) && written == std::strlen(text);
        CloseHandle(h);
        return ok;
    };
    const auto read = [](const std::wstring &path) {
        std::string out;
        HANDLE h = CreateFileW(extendedLengthPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        // A missing file gives a text of its own, so that it cannot be mistaken for an empty one.
        if (h == INVALID_HANDLE_VALUE)
            return std::string("<missing>");
        char buffer[64];
        DWORD got = 0;
        // At the end of the file ReadFile succeeds with 0 bytes, so both the result and the count
        // are checked.
        while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
            out.append(buffer, got);
        CloseHandle(h);
        return out;
    };
    REQUIRE(write(partPath, "new"));
    REQUIRE(write(finalPath, "old"));
    // 0 means success and other values mean failure. The old file is in the way, so the call has
    // to replace it and not just rename.
    CHECK(replaceFile(partPath, finalPath) == 0);
    CHECK(read(finalPath) == "new");
    CHECK(read(partPath) == "<missing>");
    // The unfinished file has been moved away, so the same call must now report an error.
    CHECK(replaceFile(partPath, finalPath) != 0);

    DeleteFileW(extendedLengthPath(finalPath).c_str());
    // Goes from the innermost folder outwards, because RemoveDirectoryW removes only empty ones.
    // The path loses its last part each time until just the top is left.
    for (std::wstring f = folder; f.size() > top.size(); f = f.substr(0, f.rfind(L'\\')))
        RemoveDirectoryW(extendedLengthPath(f).c_str());
    RemoveDirectoryW(extendedLengthPath(top).c_str());
}

void dataProtection()
{
    // Holds non-ASCII bytes and a null in the middle, so treating it as a C string would lose the
    // end.
    const std::string secret = std::string("token \xd8\xaa\xd9\x88\xda\xa9\xd9\x86 ") + std::string(1, '\0') + "end";
    const auto sealed = protectForUser(secret);
    // Without protection on this system the rest has nothing to check, so the test is skipped and
    // not failed.
    if (!sealed)
        throw Skipped{"CryptProtectData refused (not supported here)"};
    // rfind with position 0 looks at the very start only, which makes it a test for a prefix.
    CHECK(sealed->rfind(protectedTag, 0) == 0);
    CHECK(sealed->find("token") == std::string::npos);
    CHECK(unprotectForUser(*sealed) == std::optional<std::string>(secret));
    // An empty secret must come back as an empty text, which differs from the missing value that
    // stands for failure.
    CHECK(unprotectForUser(*protectForUser("")) == std::optional<std::string>(""));

    std::string tampered = *sealed;
    const size_t at = tampered.size() - 10; // inside the signature at the end
    // An 'A' becomes 'B' and anything else becomes 'A', so the character is sure to change.
    tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
    CHECK(!unprotectForUser(tampered));
    CHECK(!unprotectForUser(sealed->substr(std::strlen(protectedTag)))); // untagged
    CHECK(!unprotectForUser(std::string(protectedTag) + "***"));
    // The tag with nothing behind it is refused, whereas a protected empty text is longer than the
    // tag and reads back.
    CHECK(!unprotectForUser(std::string(protectedTag)));
}

void base64()
{
    // Covers endings with two, one and no padding characters. The last entry gives its length
    // because a null byte would end the literal: the bytes 00 FF split into the 6-bit values 0, 15
    // and 60, which are "AP8", plus one "=".
    const std::vector<std::pair<std::string, std::string>> table = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff", 2), "AP8="}};
    for (const auto &[plain, encoded] : table) {
        CHECK(base64Encode(plain) == encoded);
        CHECK(base64Decode(encoded) == std::optional<std::string>(plain));
    }
    // The decoder is strict: the length must be a multiple of four, "=" may stand only at the end,
    // and a line break is not skipped.
    CHECK(!base64Decode("Zg="));
    CHECK(!base64Decode("Z=g="));
    CHECK(!base64Decode("Zm9v\n"));
}

// Runs on a thread of its own. It writes its result through the pointer, so the caller has to keep
// that bool alive until the thread has ended.
DWORD WINAPI tryMessageWindow(void *made)
{
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    *static_cast<bool *>(made) = window != nullptr;
    // Done here because only the thread that made a window can destroy it.
    if (window)
        DestroyWindow(window);
    return 0;
}

// Waits until a message-only window can be made. Under wine the desktop, with
// the parent of all message-only windows, comes from an explorer process of its
// own, and the explorer that an earlier case starts may still be making it. A
// thread that first asks for the desktop after the desktop window exists but
// before its message parent does keeps that half answer for its whole life:
// each HWND_MESSAGE window it asks for fails, however long it waits. So each
// try is made on a new thread, and the calling thread (which has made no
// window before) asks only once a try has succeeded. On Windows the first try
// does.
void waitForMessageWindows()
{
    const ULONGLONG limit = GetTickCount64() + 60000;
    for (;;) {
        bool made = false;
        const HANDLE thread = CreateThread(nullptr, 0, tryMessageWindow, &made, 0, nullptr);
        REQUIRE(thread);
        // Has to come before made is read and before it goes out of scope, as the thread writes to
        // it.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        if (made)
            return;
        // Checked after a try, so at least one try is made however slow the machine is.
        if (GetTickCount64() > limit)
            throw Failure{"no message-only window could be made within 60 s"};
        Sleep(20);
    }
}

void windowIntegration()
{
    // A null window is refused, which is the case while the main window does not exist yet.
    CHECK(!setTaskbarProgress(nullptr, ProgressState::Normal, 0.5));
    waitForMessageWindows();
    // Made on the test's own thread, and only now, after another thread has shown that it works.
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    REQUIRE(window);
    const bool progress =
        setTaskbarProgress(window, ProgressState::Normal, 0.25) && setTaskbarProgress(window, ProgressState::None, 0);
    // Whether progress can be set depends on the running shell, so the outcome is printed and not
    // checked. The same goes for the notification below.
    std::printf("    taskbar progress: %s\n", progress ? "set" : "not available here");
    DestroyWindow(window);

    const bool shown =
        showNotification(L"\u0648\u0644\u0645\u0648\u0631\u0627", L"\u062f\u0627\u0646\u0644\u0648\u062f");
    std::printf("    notification: %s\n", shown ? "shown" : "no notification area here");
    // The folder picker is modal and needs a user; it is not run here.
}

// The state the thread asked for last, read by asking for the same again.
EXECUTION_STATE executionState()
{
    // The call returns the state it replaces, but ES_CONTINUOUS alone also clears the requests, so
    // the second call puts them back. The state belongs to the thread, so this must run on the one
    // that called keepDisplayAwake().
    const EXECUTION_STATE previous = SetThreadExecutionState(ES_CONTINUOUS);
    SetThreadExecutionState(previous);
    return previous;
}

void displayAwake()
{
    REQUIRE(keepDisplayAwake(true));
    const EXECUTION_STATE awake = executionState();
    CHECK((awake & ES_CONTINUOUS) != 0);
    CHECK((awake & ES_DISPLAY_REQUIRED) != 0);
    CHECK((awake & ES_SYSTEM_REQUIRED) != 0);
    REQUIRE(keepDisplayAwake(true)); // again: no harm
    // One release ends both requests above: the calls are not counted.
    REQUIRE(keepDisplayAwake(false));
    const EXECUTION_STATE released = executionState();
    CHECK((released & ES_DISPLAY_REQUIRED) == 0);
    CHECK((released & ES_SYSTEM_REQUIRED) == 0);
}

} // namespace

void nativeChannel()
{
    using velmora::platform::NativeResult;
    using velmora::platform::NativeValue;
    // The channel asks for the window through this function; null stands for a main window that is
    // not there yet.
    Win32NativeChannel channel([] { return static_cast<void *>(nullptr); });
    // Invokes a method and returns its reply. The callback writes to local variables, so this
    // works only because the reply comes before invoke() returns.
    auto call = [&](const std::string &method, const NativeValue &argument) {
        int replies = 0;
        NativeResult result;
        channel.invoke(method, argument, [&](NativeResult r) {
            ++replies;
            result = std::move(r);
        });
        CHECK(replies == 1); // exactly once, before invoke returns
        return result;
    };
    const NativeResult unknown = call("vibrate", NativeValue::null());
    CHECK(!unknown.ok);
    // The error names the unknown method, so the caller can see what was asked for.
    CHECK(unknown.error.find("vibrate") != std::string::npos);
    CHECK(!call("setProgress", NativeValue::of(std::string("50"))).ok); // wrong argument type
    CHECK(!call("setProgress", NativeValue::of(std::int64_t(50))).ok); // no main window yet
    CHECK(!call("notify", NativeValue::of(std::int64_t(1))).ok);
    CHECK(!call("reveal", NativeValue::of(std::string())).ok);
    // A file that is gone is an ordinary answer, ok with the value false, while the empty path
    // above is an error.
    const NativeResult missing = call("reveal", NativeValue::of(std::string("C:\\no\\such\\file.mkv")));
    CHECK(missing.ok && missing.value.type == NativeValue::Type::Bool && !missing.value.boolean);
}

// Two frames of known functions, so the capture has something to skip.
__attribute__((noinline)) std::vector<void *> captureHere(unsigned skip)
{
    // Up to 64 frames, far more than the three that callStack() needs.
    std::vector<void *> frames = captureStack(skip, 64);
    asm volatile("" ::: "memory"); // keeps the call from becoming a tail call
    return frames;
}
// Adds a second known frame above captureHere(). If it were inlined there would be no such frame,
// and the comparison of the two captures would fail.
__attribute__((noinline)) std::vector<void *> captureThroughOneMore(unsigned skip)
{
    std::vector<void *> frames = captureHere(skip);
    asm volatile("" ::: "memory");
    return frames;
}

void callStack()
{
    const std::vector<void *> all = captureThroughOneMore(0);
    // captureHere(), captureThroughOneMore() and this function are on the stack, so fewer than
    // three frames means that the capture stopped early.
    REQUIRE(all.size() >= 3);
    // Skipping one frame drops the innermost caller and nothing else.
    const std::vector<void *> skipped = captureThroughOneMore(1);
    REQUIRE(skipped.size() + 1 == all.size());
    // Only this entry is compared. It lies in captureThroughOneMore(), at the same place for both
    // captures, while the next one lies in this function, where the two calls return to different
    // addresses.
    CHECK(skipped[0] == all[1]);
    // The stack is deeper than two frames, so the limit alone decides the size.
    CHECK(captureStack(0, 2).size() == 2);
    // The program's own frames name the program and an offset.
    const std::wstring own = describeAddress(all[0]);
    // The test program has to be built as win32_tests.exe for this to hold; the offset changes
    // with each build and is not compared.
    CHECK(own.rfind(L"win32_tests.exe+0x", 0) == 0);
    // An address in no module is shown bare.
    CHECK(describeAddress(reinterpret_cast<void *>(std::uintptr_t(0x10))) == L"0x10");
}

// Runs the tests one after another in the order of the table and returns 1 if one of them failed,
// otherwise 0. With an argument it runs only the test of exactly that name.
int wmain(int argc, wchar_t **argv)
{
    // A test runs only if it is listed here.
    const std::vector<std::pair<const char *, std::function<void()>>> tests = {
        {"quotingRoundTrip", quotingRoundTrip},
        {"filledArgumentsRoundTrip", filledArgumentsRoundTrip},
        {"registryValueKinds", registryValueKinds},
        {"proxyValues", proxyValues},
        {"browserCommands", browserCommands},
        {"machineIdentity", machineIdentity},
        {"processStart", processStart},
        {"shellAndFiles", shellAndFiles},
        {"fileHold", fileHold},
        {"namedLock", namedLock},
        {"longPaths", longPaths},
        {"dataProtection", dataProtection},
        {"base64", base64},
        {"windowIntegration", windowIntegration},
        {"displayAwake", displayAwake},
        {"nativeChannel", nativeChannel},
        {"callStack", callStack},
    };
    const std::string only = argc > 1 ? narrow(argv[1]) : std::string();
    int failed = 0;
    for (const auto &[name, run] : tests) {
        if (!only.empty() && only != name)
            continue;
        // The difference from this value shows failed checks of this test alone, not of those
        // before it.
        const int before = failedChecks;
        try {
            run();
            // Reached only when nothing was thrown; the checks noted on the way then decide
            // between pass and fail.
            if (failedChecks == before) {
                std::printf("PASS %s\n", name);
            } else {
                std::printf("FAIL %s\n", name);
                ++failed;
            }
        } catch (const Failure &f) {
            std::printf("FAIL %s: %s\n", name, f.what.c_str());
            ++failed;
        } catch (const Skipped &s) {
            std::printf("SKIP %s: %s\n", name, s.why.c_str());
        }
        // Writes the line out at once, so the results so far are not lost if the next test crashes
        // the program.
        std::fflush(stdout);
    }
    // Stands after the loop, where failed and skipped tests arrive too, since both exceptions are
    // caught inside it.
    removeFixtures();
    std::printf("%d failed\n", failed);
    return failed ? 1 : 0;
}
