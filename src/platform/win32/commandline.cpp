// Command lines by the rules CommandLineToArgvW reads them with. Plain C++
// without <windows.h>, so that it also builds (and is fuzzed) elsewhere.
#include "win32api.h"

namespace velmora::win32 {

std::wstring quoteArgument(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == argument.size()) {
            // Backslashes before the closing quote are doubled.
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
            out.push_back(L'"');
        } else {
            out.append(backslashes, L'\\');
            out.push_back(argument[i]);
        }
    }
    out.push_back(L'"');
    return out;
}

namespace {

// The value inside a quoted part: its quotes escaped, the backslashes before
// them doubled, and the trailing ones doubled when a quote follows the value.
std::wstring escapeInQuotes(const std::wstring &value, bool quoteFollows)
{
    std::wstring out;
    size_t backslashes = 0;
    for (const wchar_t c : value) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out.push_back(c);
        backslashes = 0;
    }
    out.append(quoteFollows ? backslashes * 2 : backslashes, L'\\');
    return out;
}

std::wstring trimmed(const std::wstring &text)
{
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::wstring fillArguments(const std::wstring &argumentText, const std::wstring &value)
{
    const std::wstring text = trimmed(argumentText);
    std::wstring out;
    bool quoted = false; // within a quoted part, as CommandLineToArgvW reads the text
    size_t backslashes = 0; // the run of backslashes just written from the text
    bool filled = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'%' && i + 1 < text.size() && text[i + 1] == L'1') {
            ++i;
            filled = true;
            // Backslashes of the text right before the value join it: what
            // follows the value decides how they are read.
            out.resize(out.size() - backslashes);
            const std::wstring joined = std::wstring(backslashes, L'\\') + value;
            if (quoted)
                out += escapeInQuotes(joined, i + 1 < text.size() && text[i + 1] == L'"');
            else
                out += quoteArgument(joined);
            backslashes = 0;
            continue;
        }
        out.push_back(c);
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"' && backslashes % 2 == 0)
            quoted = !quoted;
        backslashes = 0;
    }
    if (filled)
        return out;
    return out.empty() ? quoteArgument(value) : out + L" " + quoteArgument(value);
}

std::wstring buildCommandLine(const std::wstring &executable, const std::vector<std::wstring> &arguments)
{
    std::wstring line = L"\"" + executable + L"\"";
    for (const std::wstring &argument : arguments)
        line += L" " + quoteArgument(argument);
    return line;
}

} // namespace velmora::win32
