/*
 * Turns loosely typed selector entries into OptionItem values and packs such values back into a
 * variant list.
 */
#include "core/json/optionitem.h"

#include <QJSValue>

namespace velmora {

OptionItem OptionItem::from(const QVariant &item)
{
    if (item.metaType() == QMetaType::fromType<OptionItem>())
        return item.value<OptionItem>();
    QVariant v = item;
    // A QJSValue is unwrapped before toMap(), which reads the converted variant. Without a "label"
    // or "value" key that part stays empty.
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    const QVariantMap map = v.toMap();
    return OptionItem(map.value(QStringLiteral("label")).toString(), map.value(QStringLiteral("value")));
}

QVariantList toVariantList(const QList<OptionItem> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const OptionItem &item : items)
        list.append(QVariant::fromValue(item));
    return list;
}

} // namespace velmora
