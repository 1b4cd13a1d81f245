#pragma once

#include "downloads/downloaditem.h"

#include <QString>

#include <optional>

namespace velmora {

// The numbers and texts of the downloads page, Latin digits with "." as the
// decimal point.

// "0 MB" below one byte, "1.00 GB" from 2^30 bytes on, else MiB with one
// decimal ("1024.0 MB").
QString formatBytes(qint64 bytes);
// The text as one left-to-right run that keeps its order inside a line of
// either direction (a file name with Persian words in brackets).
QString ltrRun(const QString &text);
// Empty below one byte a second, "1.0 MB/s" from 2^20 on, else whole KiB
// ("1024 KB/s").
QString formatSpeed(qint64 bytesPerSecond);
// The time left at the item's speed: seconds below a minute, hours with one
// decimal from an hour on, else whole minutes; empty while the speed or the
// size is unknown.
QString formatEta(const DownloadItem &item);

// "در صف", "در حال دانلود", "متوقف", "تمام شد", "خطا".
QString downloadStatusLabel(DownloadStatus status);
// The row's status line: the size for a finished file, the failure (or the
// expired-link hint), else the sizes with the speed and time left, or with
// the status label.
QString downloadStatusText(const DownloadItem &item);
// The bar's value: downloaded / total, clamped to 0..1, 0 while the size is
// unknown.
double downloadProgress(const DownloadItem &item);
// The whole percentage shown beside the status, rounded down; absent for a
// finished item and while the size is unknown.
std::optional<int> downloadPercent(const DownloadItem &item);

} // namespace velmora
