#pragma once

#include "core/boot/seams.h"
#include "core/query/pagedlist.h"
#include "core/query/querybuilder.h"
#include "pages/browse/browse.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The recent searches page: the texts shown, read once, and what each chip
// and "حذف همه" do to the stored history.
class SearchHistoryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList items READ items NOTIFY itemsChanged)

public:
    explicit SearchHistoryState(QObject *parent = nullptr);

    QStringList items() const { return items_; }

    // "حذف همه": the store key goes, the page shows the empty state.
    Q_INVOKABLE void clear();
    // The remove half of a chip: only that exact text goes.
    Q_INVOKABLE void remove(const QString &text);
    // A chip's tap: the text moves to the front of the history; returns the
    // search's location ("/search?s=…").
    Q_INVOKABLE QString open(const QString &text);

signals:
    void itemsChanged();

private:
    QStringList items_;
};

} // namespace velmora
