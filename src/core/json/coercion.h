#pragma once

#include "core/base/json.h"

#include <optional>
#include <vector>

namespace velmora {

// Lenient readers of server JSON: a value of the wrong type reads as absent
// (null, false or an empty list) and none of them ever throws.

// A text gives itself; an integer, a floating-point number or true gives its
// text form; null, false, lists and objects give null.
std::optional<QString> str(const Json &value);
// str() when it holds a character other than white space (untrimmed), else null.
std::optional<QString> text(const Json &value);
// str() when it is not empty (blanks count), else null: the optional text fields.
std::optional<QString> nonEmpty(const Json &value);
std::optional<qint64> integer(const Json &value);
std::optional<double> number(const Json &value);
bool boolean(const Json &value);
// The object itself (no copy), or null.
const Json *obj(const Json &value);
// The objects of a list, or the object values of an object in key order.
std::vector<const Json *> objList(const Json &value);

template <class F>
auto parse(const Json &value, F &&convert) -> std::optional<decltype(convert(value))>
{
    if (const Json *o = obj(value))
        return convert(*o);
    return std::nullopt;
}

// Field access that never throws: a missing key or a non-object reads as null.
const Json &field(const Json &object, std::string_view key);

// The text form of a floating-point number: shortest round-trip digits, ".0"
// on whole values, an exponent form below 1e-6 and from 1e21 on.
QString doubleText(double value);

// Decodes the HTML character references that the site leaves in texts.
QString decodeEntities(const QString &text);

// ECMAScript white space (wider than QChar::isSpace's idea of it in places,
// and without U+200C), used by the trims of the lenient readers.
bool isEcmaSpace(char32_t c);
QString ecmaTrim(const QString &s);

} // namespace velmora
