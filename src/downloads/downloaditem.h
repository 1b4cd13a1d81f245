#pragma once

#include "core/base/errors.h"
#include "core/base/json.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QByteArray>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

// The status of a download, in declaration order. QML wants enumerators with
// a capital; they are stored and printed by their lower-case names
// ("downloading", "DownloadStatus.downloading").
namespace downloadenums {
Q_NAMESPACE
enum class DownloadStatus { Queued, Downloading, Paused, Completed, Failed };
Q_ENUM_NS(DownloadStatus)
} // namespace downloadenums
using downloadenums::DownloadStatus;

QString valueName(DownloadStatus status); // "queued"
QString toString(DownloadStatus status); // "DownloadStatus.queued"
// The status whose name is the text; absent for any other text.
std::optional<DownloadStatus> statusNamed(const QString &name);

// One byte range of a file. `end` is inclusive, or -1 for an open end (the
// server gave no size); `done` counts the bytes written from `start`.
struct Segment
{
    qint64 start = 0;
    qint64 end = -1;
    qint64 done = 0;

    // An open end never counts as incomplete.
    bool complete() const { return end < 0 || start + done > end; }
    friend bool operator==(const Segment &, const Segment &) = default;
};

// One download. The manager's list owns it; the list model and the item's
// job share the same object.
struct DownloadItem
{
    QString id;
    QString url;
    std::optional<QString> subtitleUrl;
    std::optional<QString> subtitlePath;
    QString fileName;
    QString filePath;
    QString title;
    std::optional<QString> label;
    std::optional<QString> thumbnail;
    qint64 postId = 0;
    Json meta = Json::object();
    qint64 total = 0;
    qint64 downloaded = 0;
    DownloadStatus status = DownloadStatus::Queued;
    std::optional<QString> error;
    bool resumable = false;
    QList<Segment> segments;
    qint64 createdAt = 0;
    // What identifies the file's version on the server (its strong ETag, else
    // its Last-Modified), learned when the transfer is planned; a range asked
    // for later carries it, so bytes of another version are never spliced in.
    // Stored only when known.
    std::optional<QString> validator;
    // Smoothed bytes per second, set by the running job; never stored.
    qint64 speed = 0;

    // The file a transfer writes until it is finished.
    QString partPath() const { return filePath + QStringLiteral(".part"); }

    // The stored form: the 18 stored fields in declaration order, then the
    // validator when there is one.
    Json toJson() const;
    // Reads a stored item leniently: a value of the wrong type reads as its default.
    static DownloadItem fromJson(const Json &object);

    // toJson() as encoded text, made again only when a stored field changed
    // since the last call (`remade` says whether it was): saving a long list
    // encodes only the items that changed. For the thread that owns the item.
    QByteArray storedJson(bool *remade = nullptr) const;
    // Whether the stored fields (everything but `speed`) are the same.
    bool sameStored(const DownloadItem &other) const;

private:
    struct Encoded;
    mutable std::shared_ptr<const Encoded> encoded_;
};

Segment segmentFromJson(const Json &object);
Json toJson(const Segment &segment);

// The user's download choices. The limits are applied whenever a record is
// made from outside values (clamped()).
struct DownloadSettings
{
    Q_GADGET
    QML_VALUE_TYPE(downloadSettings)
    Q_PROPERTY(QString folder MEMBER folder)
    Q_PROPERTY(int maxActive MEMBER maxActive)
    Q_PROPERTY(int connections MEMBER connections)
    Q_PROPERTY(bool notify MEMBER notify)

public:
    QString folder;
    int maxActive = 2; // 1..5
    int connections = 4; // 1..16
    bool notify = true;

    DownloadSettings clamped() const;
    Json toJson() const;
    // A blank or missing folder gives the default; a missing or null notify
    // gives true, anything else is read leniently as a boolean.
    static DownloadSettings fromJson(const Json &object, const QString &defaultFolder);
    friend bool operator==(const DownloadSettings &, const DownloadSettings &) = default;
};

// A failed transfer, with the message the user is shown. "expired" marks a
// link that the server no longer honours.
class DownloadException : public AppError
{
public:
    explicit DownloadException(QString message);
    static const QString expired;
};

// A transfer that was stopped (pause, removal, shutdown, or a sibling
// connection's failure). A run that ends with it is a stop, not a failure.
class Cancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// The time constants of the downloads, in one place; tests shrink them.
struct DownloadTiming
{
    static std::chrono::milliseconds tick; // 500 ms: progress and speed
    static std::chrono::milliseconds saveEvery; // 5 s: a running job saves the list at most this often
    static std::chrono::milliseconds saveDelay; // 300 ms: the debounced save after a change
    static std::chrono::milliseconds removeDelay; // 800 ms: before a removed item's part file goes
    static std::chrono::milliseconds connectTimeout; // 20 s: until the request is sent
    static std::chrono::milliseconds headTimeout; // 30 s: from the sent request to the answer's head
    static std::chrono::milliseconds idleTimeout; // 30 s: a body that brings no bytes
    static std::chrono::milliseconds backoffUnit; // 1 s: waits are 2^n of it
    static std::chrono::milliseconds subtitleTimeout; // 60 s: the whole subtitle request
    static void reset();
};

// File names and extensions, safe for Windows wherever the files are made.
namespace downloadnames {

// Characters that Windows forbids (and DEL) become "_", characters that show nothing
// but can reorder or hide the rest (bidirectional controls, zero-width and
// format characters, line separators) go, other blanks become plain ones,
// white space is trimmed, dots and blanks at the end go, a reserved device
// name gets a leading "_", and the result is cut (between whole characters)
// to a length that leaves room for a number, an extension and ".part": 150
// UTF-16 units and, in the file system's encoding, 255 bytes in all. An
// empty result is "download". No result holds a path separator or is "." or
// "..". Characters Unicode ignores by default (fillers, variation
// selectors, the grapheme joiner) go too, and the name is in its composed
// form (NFC), so that titles that look the same give the same name. A name
// it made is given back unchanged.
QString sanitizeFileName(const QString &name);
// The name cut (as sanitizeFileName cuts) to at most maxLength UTF-16 units
// and maxBytes as nameBytes() counts them.
QString fitBaseName(const QString &base, qsizetype maxLength, qsizetype maxBytes);
// The longest whole path the file system takes, as nameBytes() counts: on
// Windows what the "\\?\" form allows, elsewhere the system's PATH_MAX.
qsizetype maxPathBytes();
// The name cut so that the folder, the name and the longest ending a
// download adds (" (9999).abcde.part") stay within maxPathBytes(); absent
// when the folder leaves no room for a name.
std::optional<QString> fitToFolder(const QString &base, const QString &folder);
// The URL's extension (the last piece of its path, without query and
// fragment) when it is one of a video, audio, subtitle or archive file,
// lower-cased; else "mp4". A program or script extension is never given.
QString extensionOf(const QString &url);
// The URL's extension when it is one of a subtitle file (srt, ass, ssa, vtt,
// sub), else "srt".
QString subtitleExtensionOf(const QString &url);
// The length of a file name as the file system counts it: UTF-16 units on
// Windows, bytes of its encoding elsewhere.
qsizetype nameBytes(const QString &name);
// Whether a file name can be made as it is: at most 255 units and carried
// unchanged by the file system's encoding.
bool nameFits(const QString &name);
// The same without the fallback: absent when there is no usable extension.
std::optional<QString> usableExtensionOf(const QString &url);
// Whether two paths name the same file: without regard to case where the
// file system does so (Windows).
bool samePath(const QString &a, const QString &b);
// What two names that look the same share: their composed form (NFC),
// case-folded where the file system ignores case.
QString lookalikeKey(const QString &name);
// The subtitle's path beside the finished file: its name with a subtitle
// extension (srt, ass, ssa, vtt, sub; else srt), numbered " (2)" and on
// while that name is the file itself, its ".part" or is already there.
QString subtitlePathFor(const QString &filePath, const QString &subtitleUrl);
// Whether names are compared without regard to case; tests may switch it.
extern bool caseInsensitive;
// Only http and https URLs with a host are downloaded.
bool isDownloadUrl(const QString &url);

} // namespace downloadnames

using downloadnames::extensionOf;
using downloadnames::sanitizeFileName;

} // namespace velmora
