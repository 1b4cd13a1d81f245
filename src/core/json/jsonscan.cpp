/*
 * Walks JSON text by index so that a value's end can be found without building a tree. skipSpace
 * and skipValue take a position and return the next one of interest, and parseSpan parses the
 * stretch between two such positions.
 */
#include "core/json/jsonscan.h"

namespace velmora::jsonscan {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

qsizetype skipSpace(const QByteArray &text, qsizetype at)
{
    while (at < text.size() && isJsonSpace(text[at]))
        ++at;
    return at;
}

qsizetype skipValue(const QByteArray &text, qsizetype at)
{
    const qsizetype n = text.size();
    const auto pastString = [&](qsizetype i) {
        for (++i; i < n; ++i) {
            // An escaped character is stepped over, so the quote in \" does not end the string.
            if (text[i] == '\\')
                ++i;
            else if (text[i] == '"')
                return i + 1;
        }
        return n;
    };
    if (at >= n)
        return n;
    const char first = text[at];
    if (first == '"')
        return pastString(at);
    if (first != '{' && first != '[') {
        while (at < n && !isJsonSpace(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ']')
            ++at;
        return at;
    }
    // One counter serves both bracket kinds, which is enough in valid JSON. Strings are jumped
    // whole, so [{"a":"]"}] counts 1, 2, 1, 0.
    int depth = 0;
    while (at < n) {
        const char c = text[at];
        if (c == '"') {
            at = pastString(at);
            continue;
        }
        ++at;
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            break;
    }
    return at;
}

Json parseSpan(const QByteArray &text, qsizetype from, qsizetype to)
{
    return Json::parse(text.constData() + from, text.constData() + to, nullptr, false);
}

} // namespace velmora::jsonscan
