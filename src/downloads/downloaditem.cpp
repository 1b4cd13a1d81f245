#include "downloads/downloaditem.h"

#include "core/json/coercion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <climits>

#ifndef PATH_MAX
#define PATH_MAX 4096
#endif

namespace velmora {

using namespace std::chrono_literals;

std::chrono::milliseconds DownloadTiming::tick{500};
std::chrono::milliseconds DownloadTiming::saveEvery{5000};
std::chrono::milliseconds DownloadTiming::saveDelay{300};
std::chrono::milliseconds DownloadTiming::removeDelay{800};
std::chrono::milliseconds DownloadTiming::connectTimeout{20000};
std::chrono::milliseconds DownloadTiming::headTimeout{30000};
std::chrono::milliseconds DownloadTiming::idleTimeout{30000};
std::chrono::milliseconds DownloadTiming::backoffUnit{1000};
std::chrono::milliseconds DownloadTiming::subtitleTimeout{60000};

void DownloadTiming::reset()
{
    tick = 500ms;
    saveEvery = 5000ms;
    saveDelay = 300ms;
    removeDelay = 800ms;
    connectTimeout = 20000ms;
    headTimeout = 30000ms;
    idleTimeout = 30000ms;
    backoffUnit = 1000ms;
    subtitleTimeout = 60000ms;
}

namespace {

const QString statusNames[] = {
    QStringLiteral("queued"),    QStringLiteral("downloading"), QStringLiteral("paused"),
    QStringLiteral("completed"), QStringLiteral("failed"),
};

Json optionalText(const std::optional<QString> &value)
{
    return value ? Json(toStd(*value)) : Json();
}

} // namespace

QString valueName(DownloadStatus status)
{
    return statusNames[int(status)];
}

QString toString(DownloadStatus status)
{
    return QStringLiteral("DownloadStatus.") + valueName(status);
}

std::optional<DownloadStatus> statusNamed(const QString &name)
{
    for (int i = 0; i < 5; ++i) {
        if (statusNames[i] == name)
            return DownloadStatus(i);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------

Segment segmentFromJson(const Json &object)
{
    Segment s;
    s.start = integer(field(object, "start")).value_or(0);
    s.done = integer(field(object, "done")).value_or(0);
    const Json &end = field(object, "end");
    const std::optional<double> endNumber = number(end);
    if (end.is_null() || !endNumber || *endNumber >= 9e18)
        s.end = -1;
    else
        s.end = integer(end).value_or(-1);
    return s;
}

Json toJson(const Segment &segment)
{
    return Json{{"start", segment.start}, {"end", segment.end}, {"done", segment.done}};
}

Json DownloadItem::toJson() const
{
    Json segmentList = Json::array();
    for (const Segment &s : segments)
        segmentList.push_back(velmora::toJson(s));
    Json out = Json::object();
    out["id"] = toStd(id);
    out["url"] = toStd(url);
    out["subtitleUrl"] = optionalText(subtitleUrl);
    out["subtitlePath"] = optionalText(subtitlePath);
    out["fileName"] = toStd(fileName);
    out["filePath"] = toStd(filePath);
    out["title"] = toStd(title);
    out["label"] = optionalText(label);
    out["thumbnail"] = optionalText(thumbnail);
    out["postId"] = postId;
    out["meta"] = meta.is_object() ? meta : Json::object();
    out["total"] = total;
    out["downloaded"] = downloaded;
    out["status"] = toStd(valueName(status));
    out["error"] = optionalText(error);
    out["resumable"] = resumable;
    out["segments"] = std::move(segmentList);
    out["createdAt"] = createdAt;
    if (validator)
        out["validator"] = toStd(*validator);
    return out;
}

DownloadItem DownloadItem::fromJson(const Json &o)
{
    DownloadItem item;
    item.id = str(field(o, "id")).value_or(QString());
    item.url = str(field(o, "url")).value_or(QString());
    item.subtitleUrl = text(field(o, "subtitleUrl"));
    item.subtitlePath = text(field(o, "subtitlePath"));
    item.fileName = str(field(o, "fileName")).value_or(QString());
    item.filePath = str(field(o, "filePath")).value_or(QString());
    item.title = str(field(o, "title")).value_or(QString());
    item.label = text(field(o, "label"));
    item.thumbnail = text(field(o, "thumbnail"));
    item.postId = integer(field(o, "postId")).value_or(0);
    if (const Json *meta = obj(field(o, "meta")))
        item.meta = *meta;
    item.total = integer(field(o, "total")).value_or(0);
    item.downloaded = integer(field(o, "downloaded")).value_or(0);
    const std::optional<QString> status = str(field(o, "status"));
    item.status = (status ? statusNamed(*status) : std::nullopt).value_or(DownloadStatus::Paused);
    item.error = text(field(o, "error"));
    item.resumable = boolean(field(o, "resumable"));
    for (const Json *segment : objList(field(o, "segments")))
        item.segments.append(segmentFromJson(*segment));
    item.createdAt = integer(field(o, "createdAt")).value_or(0);
    item.validator = text(field(o, "validator"));
    return item;
}

// The fields an encoded form was made from, and the form.
struct DownloadItem::Encoded
{
    DownloadItem fields;
    QByteArray json;
};

bool DownloadItem::sameStored(const DownloadItem &o) const
{
    // The fields that change while a download runs come first.
    return downloaded == o.downloaded && status == o.status && segments == o.segments && total == o.total
        && resumable == o.resumable && error == o.error && subtitlePath == o.subtitlePath && url == o.url
        && subtitleUrl == o.subtitleUrl && validator == o.validator && filePath == o.filePath && fileName == o.fileName
        && id == o.id && title == o.title && label == o.label && thumbnail == o.thumbnail && postId == o.postId
        && createdAt == o.createdAt && meta == o.meta;
}

QByteArray DownloadItem::storedJson(bool *remade) const
{
    const bool fresh = !encoded_ || !sameStored(encoded_->fields);
    if (fresh) {
        auto made = std::make_shared<Encoded>();
        made->fields = *this;
        made->fields.encoded_.reset();
        made->json = dumpJson(toJson());
        encoded_ = std::move(made);
    }
    if (remade)
        *remade = fresh;
    return encoded_->json;
}

// ---------------------------------------------------------------------------

DownloadSettings DownloadSettings::clamped() const
{
    DownloadSettings s = *this;
    s.maxActive = std::clamp(maxActive, 1, 5);
    s.connections = std::clamp(connections, 1, 16);
    return s;
}

Json DownloadSettings::toJson() const
{
    return Json{{"folder", toStd(folder)}, {"maxActive", maxActive}, {"connections", connections}, {"notify", notify}};
}

DownloadSettings DownloadSettings::fromJson(const Json &o, const QString &defaultFolder)
{
    DownloadSettings s;
    s.folder = text(field(o, "folder")).value_or(defaultFolder);
    // Read through a wide integer first so that huge stored values clamp
    // rather than wrap.
    s.maxActive = int(std::clamp<qint64>(integer(field(o, "maxActive")).value_or(2), 1, 5));
    s.connections = int(std::clamp<qint64>(integer(field(o, "connections")).value_or(4), 1, 16));
    const Json &notify = field(o, "notify");
    s.notify = notify.is_null() ? true : boolean(notify);
    return s;
}

// ---------------------------------------------------------------------------

const QString DownloadException::expired = QStringLiteral("expired");

DownloadException::DownloadException(QString message) : AppError(std::move(message))
{
    setWhat(QStringLiteral("DownloadException: ") + this->message());
}

// ---------------------------------------------------------------------------

namespace downloadnames {

#ifdef Q_OS_WIN
bool caseInsensitive = true;
#else
bool caseInsensitive = false;
#endif

namespace {

// Room left for " (9999)", "." and a five-letter extension and ".part"
// within the 255 units (UTF-16 on Windows) or bytes (in the file system's
// encoding elsewhere) of a name.
constexpr qsizetype maxBaseLength = 150;
constexpr qsizetype roomAfterBase = 7 + 1 + 5 + 5;
constexpr qsizetype maxNameBytes = 255;

bool isForbidden(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c < 0x80 && QStringView(u"<>:\"/\\|?*").contains(QChar(char16_t(c))));
}

bool isLetter(char32_t c)
{
    return c != 0
        && (QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing
            || QChar::category(c) == QChar::Mark_SpacingCombining);
}

// Characters that show nothing of their own but can reorder, hide or split
// what is shown: bidirectional controls (U+202E turns "a.exe" around),
// zero-width and other format characters, line and paragraph separators
// and the C1 controls. The zero-width non-joiner is Persian spelling
// ("می‌شود") and stays, but only between two letters.
bool isInvisible(char32_t c)
{
    if (c >= 0x80 && c <= 0x9F)
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Format || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// The code points Unicode marks as ignorable by default (no glyph of their
// own wherever they are not supported: fillers, the combining grapheme
// joiner, variation selectors, Mongolian free variation selectors and
// more), beyond the format characters above. A name holding one looks
// exactly like the name without it.
bool isDefaultIgnorable(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5
        || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0
        || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A)
        || (c >= 0xE0000 && c <= 0xE0FFF);
}

// A blank that is not a space character to Unicode: the Braille pattern
// without dots shows as one.
bool isBlank(char32_t c)
{
    return QChar::category(c) == QChar::Separator_Space || c == 0x2800;
}

QString withoutInvisible(const QString &name)
{
    const QList<uint> points = name.toUcs4();
    QString out;
    out.reserve(name.size());
    char32_t last = 0; // the last character kept
    const auto keep = [&](char32_t c) {
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        last = c;
    };
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (c == 0x200C) {
            // Kept where it separates two letters of a word; dropped at an
            // edge and beside a blank or another invisible character.
            const bool letterNext =
                i + 1 < points.size() && isLetter(points[i + 1]) && !isDefaultIgnorable(points[i + 1]);
            if (isLetter(last) && letterNext)
                keep(c);
            continue;
        }
        if (isInvisible(c) || isDefaultIgnorable(c))
            continue;
        if (isForbidden(c))
            keep(u'_');
        else if (isBlank(c))
            keep(u' '); // other blanks (no-break, thin, ideographic) become a plain one
        else
            keep(c);
    }
    return out;
}

void chopTrailingDotsAndBlanks(QString &s)
{
    while (!s.isEmpty() && (s.back() == u'.' || isEcmaSpace(s.back().unicode()) || s.back() == u'\u200C'))
        s.chop(1);
}

// Cuts the name at the last boundary between two characters as the reader
// sees them (a letter stays with its marks) where it fits both limits.
void cutToFit(QString &s, qsizetype maxLength = maxBaseLength, qsizetype maxBytes = maxNameBytes - roomAfterBase)
{
    if (s.size() <= maxLength && nameBytes(s) <= maxBytes)
        return;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    qsizetype cut = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (at > maxLength || nameBytes(s.first(at)) > maxBytes)
            break;
        cut = at;
    }
    s.truncate(cut);
}

bool isReservedDeviceName(QString stem)
{
    while (!stem.isEmpty() && stem.back() == u' ')
        stem.chop(1);
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                      QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(stem, Qt::CaseInsensitive))
        return true;
    if (stem.size() != 4)
        return false;
    const QString head = stem.left(3).toUpper();
    if (head != u"COM" && head != u"LPT")
        return false;
    const QChar n = stem.at(3);
    return (n >= u'0' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
}

// What a download may be saved as: video and audio, subtitles, archives.
// Anything else (a program, a script, a shortcut, a page) gets the video's.
const QStringList &savedExtensions()
{
    static const QStringList list = {
        // video
        QStringLiteral("mp4"),
        QStringLiteral("m4v"),
        QStringLiteral("mkv"),
        QStringLiteral("webm"),
        QStringLiteral("avi"),
        QStringLiteral("mov"),
        QStringLiteral("wmv"),
        QStringLiteral("flv"),
        QStringLiteral("ts"),
        QStringLiteral("m2ts"),
        QStringLiteral("mts"),
        QStringLiteral("mpg"),
        QStringLiteral("mpeg"),
        QStringLiteral("3gp"),
        QStringLiteral("ogv"),
        // audio
        QStringLiteral("mp3"),
        QStringLiteral("m4a"),
        QStringLiteral("aac"),
        QStringLiteral("flac"),
        QStringLiteral("ogg"),
        QStringLiteral("opus"),
        QStringLiteral("wav"),
        QStringLiteral("wma"),
        QStringLiteral("mka"),
        // subtitles
        QStringLiteral("srt"),
        QStringLiteral("ass"),
        QStringLiteral("ssa"),
        QStringLiteral("vtt"),
        QStringLiteral("sub"),
        // archives
        QStringLiteral("zip"),
        QStringLiteral("rar"),
        QStringLiteral("7z"),
        QStringLiteral("tar"),
        QStringLiteral("gz"),
        QStringLiteral("tgz"),
        QStringLiteral("bz2"),
        QStringLiteral("xz"),
    };
    return list;
}

} // namespace

qsizetype nameBytes(const QString &name)
{
#ifdef Q_OS_WIN
    return name.size();
#else
    return QFile::encodeName(name).size();
#endif
}

bool nameFits(const QString &name)
{
    if (name.size() > maxNameBytes || nameBytes(name) > maxNameBytes)
        return false;
    // A name the file system's encoding cannot carry would be changed on disk.
    return QFile::decodeName(QFile::encodeName(name)) == name;
}

QString sanitizeFileName(const QString &name)
{
    // One composed form (NFC), taken after the invisible characters went:
    // titles that differ only in how an accent or a hamza is encoded look
    // the same, and so give the same name (and then a numbered one).
    QString s = withoutInvisible(name).normalized(QString::NormalizationForm_C);
    s = ecmaTrim(s);
    chopTrailingDotsAndBlanks(s);
    cutToFit(s);
    chopTrailingDotsAndBlanks(s);
    if (s.isEmpty())
        return QStringLiteral("download");
    // "con.mp4" opens the console on Windows, whatever follows the dot. The
    // mark comes within the length: the name is cut again after it.
    if (isReservedDeviceName(s.section(u'.', 0, 0))) {
        s.prepend(u'_');
        cutToFit(s);
        chopTrailingDotsAndBlanks(s);
    }
    return s;
}

QString fitBaseName(const QString &base, qsizetype maxLength, qsizetype maxBytes)
{
    QString s = base;
    cutToFit(s, maxLength, maxBytes);
    chopTrailingDotsAndBlanks(s);
    return s;
}

qsizetype maxPathBytes()
{
#ifdef Q_OS_WIN
    // 32767 units with the "\\?\UNC\" prefix and the terminating zero.
    return 32767 - 8 - 1;
#else
    return PATH_MAX - 1;
#endif
}

std::optional<QString> fitToFolder(const QString &base, const QString &folder)
{
    const QString prefix = QDir::cleanPath(folder) + u'/';
    const qsizetype room = maxPathBytes() - nameBytes(prefix) - roomAfterBase;
    if (room < 1)
        return std::nullopt;
    const qsizetype maxBytes = std::min(room, maxNameBytes - roomAfterBase);
    QString cut = fitBaseName(base, maxBaseLength, maxBytes);
    if (!cut.isEmpty() && isReservedDeviceName(cut.section(u'.', 0, 0)))
        cut = fitBaseName(u'_' + cut, maxBaseLength, maxBytes);
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

std::optional<QString> usableExtensionOf(const QString &url)
{
    qsizetype cut = url.size();
    for (const QChar mark : {QChar(u'?'), QChar(u'#')}) {
        const qsizetype at = url.indexOf(mark);
        if (at >= 0 && at < cut)
            cut = at;
    }
    const QStringView path = QStringView(url).first(cut);
    const QStringView piece = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = piece.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QStringView ext = piece.sliced(dot + 1);
    if (ext.isEmpty() || ext.size() > 5)
        return std::nullopt;
    for (const QChar c : ext) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return std::nullopt;
    }
    return ext.toString().toLower();
}

QString extensionOf(const QString &url)
{
    const std::optional<QString> ext = usableExtensionOf(url);
    return ext && savedExtensions().contains(*ext) ? *ext : QStringLiteral("mp4");
}

QString subtitleExtensionOf(const QString &url)
{
    static const QStringList subtitles = {QStringLiteral("srt"), QStringLiteral("ass"), QStringLiteral("ssa"),
                                          QStringLiteral("vtt"), QStringLiteral("sub")};
    const std::optional<QString> ext = usableExtensionOf(url);
    return ext && subtitles.contains(*ext) ? *ext : QStringLiteral("srt");
}

QString lookalikeKey(const QString &name)
{
    const QString composed = name.normalized(QString::NormalizationForm_C);
    return caseInsensitive ? composed.toCaseFolded() : composed;
}

bool samePath(const QString &a, const QString &b)
{
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (a.compare(b, cs) == 0)
        return true;
    // Paths that differ only in their form of the same characters look the same.
    return a.normalized(QString::NormalizationForm_C).compare(b.normalized(QString::NormalizationForm_C), cs) == 0;
}

QString subtitlePathFor(const QString &filePath, const QString &subtitleUrl)
{
    const QFileInfo info(filePath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = QDir(info.path()).filePath(dot > 0 ? name.first(dot) : name);
    const QString ext = subtitleExtensionOf(subtitleUrl);
    // A free name beside the video, numbered as the video's own is: never
    // the video, its unfinished file, anything already there or a file
    // another download is making.
    const auto taken = [&filePath](const QString &path) {
        return samePath(path, filePath) || samePath(path, filePath + QStringLiteral(".part")) || QFileInfo::exists(path)
            || QFileInfo(path).isSymLink() || QFileInfo::exists(path + QStringLiteral(".part"));
    };
    QString path = stem + u'.' + ext;
    for (int n = 2; taken(path); ++n)
        path = QStringLiteral("%1 (%2).%3").arg(stem).arg(n).arg(ext);
    return path;
}

bool isDownloadUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace downloadnames

} // namespace velmora
