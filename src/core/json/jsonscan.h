#pragma once

// Finding values in JSON text by their place, without a tree of the whole
// text: a long list is checked once (Json::accept), then each of its
// values is parsed on its own. Every function here takes text already known
// to be valid JSON; on other text they stay within the text but find
// nothing in particular.

#include "core/base/json.h"

#include <QByteArray>

namespace velmora::jsonscan {

// Past the blanks JSON allows (space, tab, line feed, carriage return) from `at`.
qsizetype skipSpace(const QByteArray &text, qsizetype at);
// Past the value that starts at `at` (a string, a number or word, a list or
// an object with everything inside it).
qsizetype skipValue(const QByteArray &text, qsizetype at);
// The value between from and to, parsed; discarded when it is not JSON.
Json parseSpan(const QByteArray &text, qsizetype from, qsizetype to);

// Each entry of the object or list that starts at `at`, in the order of the
// text: each(keyFrom, keyTo, from, to) with the key's place (empty for a
// list's values) and the value's. Nothing when `at` starts neither.
template <class Each>
void eachEntry(const QByteArray &text, qsizetype at, Each each)
{
    if (at < 0 || at >= text.size() || (text[at] != '[' && text[at] != '{'))
        return;
    const bool object = text[at] == '{';
    const char close = object ? '}' : ']';
    at = skipSpace(text, at + 1);
    while (at < text.size() && text[at] != close) {
        qsizetype keyFrom = at;
        qsizetype keyTo = at;
        if (object) {
            keyTo = skipValue(text, at);
            at = skipSpace(text, keyTo);
            at = skipSpace(text, at + 1); // past ':'
        }
        const qsizetype end = skipValue(text, at);
        each(keyFrom, keyTo, at, end);
        at = skipSpace(text, end);
        if (at < text.size() && text[at] == ',')
            at = skipSpace(text, at + 1);
    }
}

// The values alone: each(from, to).
template <class Each>
void eachMember(const QByteArray &text, qsizetype at, Each each)
{
    eachEntry(text, at, [&each](qsizetype, qsizetype, qsizetype from, qsizetype to) { each(from, to); });
}

} // namespace velmora::jsonscan
