#pragma once

#include "core/base/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace velmora {

// Pictures by URL, kept on disk: one file per URL, named by the SHA-1 of the
// URL, holding the bytes as the server sent them. A holder of statics.
class ImageDiskCache
{
public:
    ImageDiskCache() = delete;

    // The time and size limits in one place; tests shrink them.
    struct Limits
    {
        qint64 trimAbove = 419'430'400; // 400 MiB
        qint64 trimTo = 335'544'320; // 320 MiB
        std::chrono::milliseconds fetchTimeout{30'000};
    };
    static Limits limits;

    // Remembers the folder, creates it, and starts the trim in the background.
    static QCoro::Task<> init(QString folder);
    static std::optional<QString> folder();
    // The cache file of a URL; absent before init.
    static std::optional<QString> fileFor(const QString &url);
    // The lower-case hex SHA-1 over the URL's UTF-16 units, each modulo 256.
    static QString nameFor(const QString &url);

    // Trims the folder to the limits (on the thread pool): when the files
    // directly in it add up to more than trimAbove, the oldest are deleted
    // until at most trimTo remain. Links are neither followed, counted nor
    // deleted, and nothing outside the folder is touched.
    static QCoro::Task<> prune(QString folder);
    // The trim that init started (finished when there is none).
    static QFuture<void> pruning();
    // Deletes every entry of the folder (folders with their contents, links
    // themselves but never what they point at), ignoring single failures.
    static QCoro::Task<> clear();

    // Forgets the folder, the client and the running downloads (tests).
    static void reset();
};

// The failed answer of an image download: "image " and the status.
class ImageHttpError : public HttpError
{
public:
    ImageHttpError(int statusCode, QString url);
    const QString &url() const { return url_; }

private:
    QString url_;
};

// The bytes of a picture: from the cache file when it is there and not
// empty, else from one download per URL however many ask at once (and then
// written to the cache). Throws ImageHttpError, TimeoutError, NetworkError.
QCoro::Task<QByteArray> loadImageBytes(QString url);

// Whether the bytes hold a picture to its end, as far as its format tells:
// PNG up to its IEND chunk, JPEG up to its end marker, GIF up to its trailer,
// WebP as long as its RIFF size. Other formats pass. Qt 6.4: Qt may take a
// chunked answer that breaks off for a whole one, so downloads check what
// they got.
bool isWholePicture(const QByteArray &bytes);

// The contents of a URL's cache file; empty when there is no folder, no file,
// or an empty, unreadable or broken one (a picture that does not run to its
// end, kept by an earlier version). Blocking: for worker threads.
QByteArray readCacheFile(const QString &url);

// A site-relative URL written as "https:/path" resolved against the API base.
QString normalizeImageUrl(const QString &url);

// The log line of a picture that could not be shown.
void logImageFailure(const QString &url, const QString &error);

// An image source: a picture by URL. Equal URLs are equal sources, so views
// of one URL share one decoded picture.
struct NetImage
{
    QString url;

    static const QString providerId; // "netimage"

    // "image://netimage/" and the URL in base64url: what a view loads.
    QUrl source() const;
    // The URL of a provider id, or absent for an id that is not one of ours.
    static std::optional<QString> urlOfId(const QString &id);

    friend bool operator==(const NetImage &, const NetImage &) = default;
};

inline size_t qHash(const NetImage &image, size_t seed = 0) noexcept
{
    return qHash(image.url, seed);
}

} // namespace velmora
