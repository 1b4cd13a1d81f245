/*
 * Narrows the download list to the rows that fit the chosen filter. Setting another filter makes
 * the proxy ask again about its rows, and each answer depends on the row's status alone.
 */
#include "downloads/downloadfiltermodel.h"

#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/links/linkgrouping.h"
#include "core/net/request.h"
#include "core/system/native.h"
#include "downloads/downloadformat.h"
#include "downloads/downloadlistmodel.h"
#include "downloads/downloadmanager.h"
#include "downloads/downloadspagestate.h"
#include "state/prefs.h"
#include "ui/dialogservice.h"
#include "ui/toastcontroller.h"

namespace velmora {

void DownloadFilterModel::setFilter(int filter)
{
    if (filter == filter_)
        return;
    // Stored before the invalidation, which runs filterAcceptsRow against the new value.
    filter_ = filter;
    invalidateRowsFilter();
}

bool DownloadFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const bool completed = index.data(DownloadListModel::StatusRole).toInt() == DownloadListModel::Completed;
    switch (filter_) {
    // Active means anything not completed, so a paused or failed download stays listed here.
    case DownloadsPageState::Active: return !completed;
    case DownloadsPageState::Done: return completed;
    // Any other filter value hides nothing.
    default: return true;
    }
}

} // namespace velmora
