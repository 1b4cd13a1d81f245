/*
 * Holds the state behind an option list and works out its rows from it. The setters store options,
 * selection and filter text and emit the one shared signal, on which QML reads the derived values
 * again. A click does not alter the selection here: choose() returns the new value, and the owner
 * has to hand it back through setSelected.
 */
#include "ui/optionitem.h"

#include "core/json/coercion.h"

#include <QJSValue>

namespace velmora {

OptionListState::OptionListState(QObject *parent) : QObject(parent) { }

void OptionListState::setMulti(bool multi)
{
    if (multi == multi_)
        return;
    multi_ = multi;
    emit changed();
}

void OptionListState::setOptions(const QVariantList &options)
{
    QList<OptionItem> items;
    items.reserve(options.size());
    for (const QVariant &o : options)
        items.append(OptionItem::from(o));
    options_ = std::move(items);
    emit changed();
}

void OptionListState::setSelected(const QVariant &selected)
{
    QVariant v = selected;
    // A value from JavaScript can arrive wrapped in a QJSValue; unwrapping turns an array into the
    // QVariantList that selectedList() tests for.
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    selected_ = v;
    emit changed();
}

void OptionListState::setQuery(const QString &query)
{
    if (query == query_)
        return;
    query_ = query;
    emit changed();
}

bool OptionListState::showsAllRow() const
{
    return ecmaTrim(query_).isEmpty();
}

QList<OptionItem> OptionListState::shownItems() const
{
    // A filter of blanks alone counts as empty, the same test as in showsAllRow(), so the full
    // list and the first row appear together.
    const QString q = ecmaTrim(query_);
    if (q.isEmpty())
        return options_;
    QList<OptionItem> result;
    for (const OptionItem &item : options_) {
        if (item.label().contains(q, Qt::CaseSensitive))
            result.append(item);
    }
    return result;
}

QVariantList OptionListState::shown() const
{
    return toVariantList(shownItems());
}

QList<qint64> OptionListState::selectedList() const
{
    QList<qint64> list;
    if (selected_.typeId() == QMetaType::QVariantList) {
        for (const QVariant &v : selected_.toList())
            list.append(v.toLongLong());
    } else if (selected_.isValid() && !selected_.isNull()) {
        list.append(selected_.toLongLong());
    }
    return list;
}

bool OptionListState::isTicked(qint64 value) const
{
    const QList<qint64> list = selectedList();
    // The first row is ticked when nothing is chosen or the selection starts with 0.
    if (value == 0)
        return list.isEmpty() || list.first() == 0;
    return list.contains(value);
}

QVariant OptionListState::choose(qint64 value) const
{
    if (!multi_)
        return QVariant::fromValue(value);
    QVariantList next;
    // Choosing the first row in multiple mode clears the selection.
    if (value == 0)
        return next;
    const QList<qint64> list = selectedList();
    // Toggles the value and keeps the order of the rest: with 3 and 5 selected, choosing 5 gives
    // 3, and choosing 7 gives 3, 5, 7.
    for (qint64 v : list) {
        if (v != value)
            next.append(v);
    }
    if (!list.contains(value))
        next.append(value);
    return next;
}

} // namespace velmora
