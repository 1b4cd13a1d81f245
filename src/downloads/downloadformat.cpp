#include "downloads/downloadformat.h"
#include "ui/rtl.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr qint64 mib = qint64(1) << 20;
constexpr qint64 gib = qint64(1) << 30;

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString whole(double value)
{
    // std::round takes halves away from zero.
    return QString::number(qint64(std::round(value)));
}

// Sizes and speeds are left-to-right runs inside the right-to-left row: each
// is isolated, so that a number after one ("7.2 MB/s · 2 دقیقه") keeps its
// place instead of joining the Latin run.
QString isolated(const QString &ltr)
{
    return ltrIsolated(ltr);
}

} // namespace

QString ltrRun(const QString &text)
{
    // A left-to-right embedding (LRE ... PDF) between marks. Qt 6.4: the
    // text layout keeps an embedding whole in a line of either direction,
    // where it does not yet know the isolates (LRI ... PDI).
    return QStringLiteral("\u200E\u202A") + text + QStringLiteral("\u202C\u200E");
}

QString formatBytes(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("0 MB");
    if (bytes >= gib)
        return fixed(double(bytes) / double(gib), 2) + QStringLiteral(" GB");
    return fixed(double(bytes) / double(mib), 1) + QStringLiteral(" MB");
}

QString formatSpeed(qint64 bytesPerSecond)
{
    if (bytesPerSecond < 1)
        return {};
    if (bytesPerSecond >= mib)
        return fixed(double(bytesPerSecond) / double(mib), 1) + QStringLiteral(" MB/s");
    return whole(double(bytesPerSecond) / 1024.0) + QStringLiteral(" KB/s");
}

QString formatEta(const DownloadItem &item)
{
    if (item.speed <= 0 || item.total <= 0)
        return {};
    // A count past the size (a server that sent more) leaves nothing to wait for.
    const double left = double(std::max<qint64>(0, item.total - item.downloaded));
    const double seconds = std::round(left / double(item.speed));
    if (seconds < 60)
        return whole(seconds) + QStringLiteral(" ثانیه");
    if (seconds >= 3600)
        return fixed(seconds / 3600.0, 1) + QStringLiteral(" ساعت");
    return whole(seconds / 60.0) + QStringLiteral(" دقیقه");
}

QString downloadStatusLabel(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::Queued: return QStringLiteral("در صف");
    case DownloadStatus::Downloading: return QStringLiteral("در حال دانلود");
    case DownloadStatus::Paused: return QStringLiteral("متوقف");
    case DownloadStatus::Completed: return QStringLiteral("تمام شد");
    case DownloadStatus::Failed: return QStringLiteral("خطا");
    }
    return {};
}

QString downloadStatusText(const DownloadItem &item)
{
    switch (item.status) {
    case DownloadStatus::Completed: return isolated(formatBytes(item.total));
    case DownloadStatus::Failed:
        if (item.error == DownloadException::expired)
            return QStringLiteral(
                "لینک منقضی شده؛ با ادامه، لینک تازه گرفته می‌شود");
        return item.error.value_or(QStringLiteral("خطا"));
    default: break;
    }
    const QString size = item.total < 1
        ? isolated(formatBytes(item.downloaded))
        : isolated(formatBytes(item.downloaded)) + QStringLiteral(" از ") + isolated(formatBytes(item.total));
    QStringList parts{size};
    if (item.status == DownloadStatus::Downloading)
        parts << isolated(formatSpeed(item.speed)) << formatEta(item);
    else
        parts << downloadStatusLabel(item.status);
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

double downloadProgress(const DownloadItem &item)
{
    if (item.total < 1)
        return 0;
    return std::clamp(double(item.downloaded) / double(item.total), 0.0, 1.0);
}

std::optional<int> downloadPercent(const DownloadItem &item)
{
    if (item.status == DownloadStatus::Completed || item.total <= 0)
        return std::nullopt;
    // In whole numbers: 29 of 100 bytes is 29 %, which the bar's value times
    // 100 in floating point (28.999…) would round down to 28.
    const __int128 done = std::clamp<qint64>(item.downloaded, 0, item.total);
    return int(done * 100 / item.total);
}

} // namespace velmora
