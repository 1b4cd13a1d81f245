/*
 * Keeps a page's copy of the stored search texts in step with the store: the copy is taken at
 * construction and replaced by what each clearing or removal returns.
 */
#include "pages/browse/searchhistorystate.h"

#include "core/base/tasks.h"
#include "core/json/optionitem.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"
#include "core/query/watchhistory.h"
#include "ui/furniture.h"

namespace velmora {

SearchHistoryState::SearchHistoryState(QObject *parent) : QObject(parent), items_(SearchHistory::items()) { }

void SearchHistoryState::clear()
{
    items_ = SearchHistory::clear();
    emit itemsChanged();
}

void SearchHistoryState::remove(const QString &text)
{
    items_ = SearchHistory::remove(text);
    emit itemsChanged();
}

QString SearchHistoryState::open(const QString &text)
{
    // items_ keeps its old order here, and no itemsChanged follows.
    SearchHistory::add(text);
    return SearchQuery{}.copyWith({.s = text.trimmed()}).toLocation();
}

} // namespace velmora
