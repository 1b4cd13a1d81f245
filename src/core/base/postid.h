#pragma once

#include <QtGlobal>

#include <cmath>

namespace velmora {

// A title's post id: "ID" of a post, "postId" of a home block, "post_id" and
// "id" of the list routes, the number after "/title/". The service sends it
// as a JSON integer and nothing bounds it to 32 bits; the lenient reader
// integer() reads it as a 64-bit integer, so C++ keeps it as one.
using PostId = qint64;

// At the QML edge (properties, invokable arguments, signals, model roles and
// the properties of delegates) a post id is a double, `real` in QML: QML's
// int is 32 bits and would cut a larger id, while a double holds every
// integer up to 2^53 exactly and is what a JavaScript number is. The edge
// spells it `double`, not an alias: qmltyperegistrar and qmllint take a
// property's type by its spelling and know no C++ alias (Qt 6.4).
inline double toQmlPostId(PostId id)
{
    return double(id);
}

// The id QML gave, without its fraction; NaN, an infinity or a value
// beyond 64 bits (which a plain cast leaves undefined) reads as 0, "no title".
inline PostId fromQmlPostId(double id)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(id) || id >= limit || id <= -limit)
        return 0;
    return PostId(id);
}

} // namespace velmora
