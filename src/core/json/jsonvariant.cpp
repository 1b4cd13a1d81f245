#include "core/json/jsonvariant.h"

#include <QVariantList>
#include <QVariantMap>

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
    case Json::value_t::number_unsigned: return quint64(value.get<std::uint64_t>());
    case Json::value_t::number_float: return value.get<double>();
    default: return {};
    }
}

} // namespace velmora
