/*
 * Converts between JSON trees and QVariant trees, each direction by recursion over one switch on
 * the value's type. Containers are rebuilt entry by entry and scalars are mapped to the matching
 * Qt or JSON type. A type without a case of its own ends as an invalid QVariant one way and as
 * null the other.
 */
#include "core/json/jsonvariant.h"

#include <QJSValue>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace velmora {

QVariant jsonToVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(fromStd(it.key()), jsonToVariant(it.value()));
        return map;
    }
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const Json &v : value)
            list.append(jsonToVariant(v));
        return list;
    }
    case Json::value_t::string: return fromStd(value.get<std::string>());
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return qint64(value.get<std::int64_t>());
    // nlohmann's parser gives non-negative integers this type, so a parsed 5 arrives as quint64
    // and a parsed -5 as qint64.
    case Json::value_t::number_unsigned: return quint64(value.get<std::uint64_t>());
    case Json::value_t::number_float: return value.get<double>();
    default: return {};
    }
}

Json variantToJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        Json out = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[toStd(it.key())] = variantToJson(it.value());
        return out;
    }
    case QMetaType::QVariantHash: {
        Json out = Json::object();
        const QVariantHash map = value.toHash();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[toStd(it.key())] = variantToJson(it.value());
        return out;
    }
    // toList() turns a QStringList into a list of variants, so both types share this loop.
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json out = Json::array();
        for (const QVariant &v : value.toList())
            out.push_back(variantToJson(v));
        return out;
    }
    case QMetaType::QString: return toStd(value.toString());
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        constexpr double exact = 9007199254740992.0; // 2^53
        // 3.0 becomes the integer 3, while 2.5 stays a double. Up to 2^53 a double holds whole
        // numbers exactly. Infinity fails the range test and NaN the equality, and -0.0 stays a
        // double because an integer would lose its sign.
        if (std::trunc(d) == d && std::fabs(d) <= exact && !(d == 0 && std::signbit(d)))
            return qint64(d);
        return d;
    }
    default:
        // QJSValue has no constant type id to use as a case label, so it is compared here.
        if (value.metaType() == QMetaType::fromType<QJSValue>())
            return variantToJson(value.value<QJSValue>().toVariant());
        return nullptr;
    }
}

} // namespace velmora
