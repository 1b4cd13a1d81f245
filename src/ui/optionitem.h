#pragma once

#include "core/json/optionitem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// OptionItem is a value type of QML under the name "optionItem".
struct OptionItemForeign
{
    Q_GADGET
    QML_FOREIGN(velmora::OptionItem)
    QML_VALUE_TYPE(optionItem)
};

// The rules of OptionList: which options its filter shows, which rows are
// ticked, and what a click on a row reports. Value 0 is the first row (all,
// or no choice).
class OptionListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool multi READ multi WRITE setMulti NOTIFY changed)
    Q_PROPERTY(QVariantList options READ options WRITE setOptions NOTIFY changed)
    Q_PROPERTY(QVariant selected READ selected WRITE setSelected NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool showsFilter READ showsFilter NOTIFY changed)
    Q_PROPERTY(bool showsAllRow READ showsAllRow NOTIFY changed)
    Q_PROPERTY(QVariantList shown READ shown NOTIFY changed)

public:
    // More options than this get a filter box.
    static constexpr int filterThreshold = 12;

    explicit OptionListState(QObject *parent = nullptr);

    bool multi() const { return multi_; }
    void setMulti(bool multi);
    QVariantList options() const { return toVariantList(options_); }
    void setOptions(const QVariantList &options);
    QVariant selected() const { return selected_; }
    void setSelected(const QVariant &selected);
    QString query() const { return query_; }
    void setQuery(const QString &query);

    bool showsFilter() const { return options_.size() > filterThreshold; }
    // The first row is shown only while the filter is empty.
    bool showsAllRow() const;
    // The options that pass the filter (a case-sensitive substring test of the
    // trimmed filter text), in order.
    QVariantList shown() const;
    QList<OptionItem> shownItems() const;

    // The selection read as a list of values (a single value gives one).
    QList<qint64> selectedList() const;
    Q_INVOKABLE bool isTicked(qint64 value) const;
    // What a click on the row of the value reports: the value in single mode,
    // the new list in multiple mode.
    Q_INVOKABLE QVariant choose(qint64 value) const;

signals:
    void changed();

private:
    bool multi_ = false;
    QList<OptionItem> options_;
    QVariant selected_;
    QString query_;
};

} // namespace velmora
