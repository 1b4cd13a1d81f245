// The names a download's files get from a title and the links: the base
// name, the extension and the subtitle's path beside the video. Each
// promise is checked on its own terms, not by running the code again.
#include "fuzzsupport.h"

#include "downloads/downloaditem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

using namespace velmora;

namespace {

// Characters that may not appear in a made name: controls, what Windows
// forbids, and what shows nothing of its own (bidirectional controls,
// format characters, separators, the ignorables). The zero-width
// non-joiner is Persian spelling and is checked apart.
bool unsafe(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    if (c < 0x80 && QStringView(u"<>:\"/\\|?*").contains(QChar(char16_t(c))))
        return true;
    if (c == 0x200C)
        return false;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Format || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
        return true;
    // Blanks other than the plain one.
    if (category == QChar::Separator_Space && c != u' ')
        return true;
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F)
        || c == 0x2800 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 || (c >= 0xE0000 && c <= 0xE0FFF)
        || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xFFF0 && c <= 0xFFF8);
}

bool reservedOnWindows(const QString &name)
{
    QString stem = name.section(u'.', 0, 0);
    while (stem.endsWith(u' '))
        stem.chop(1);
    const QString upper = stem.toUpper();
    static const QStringList plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (plain.contains(upper))
        return true;
    if (upper.size() == 4 && (upper.startsWith(u"COM") || upper.startsWith(u"LPT"))) {
        const QChar n = upper.at(3);
        return (n >= u'0' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
    }
    return false;
}

void checkName(const QString &name)
{
    if (name.isEmpty())
        fuzzing::fail("an empty name");
    if (name.size() > 150 || downloadnames::nameBytes(name) > 255 - 18)
        fuzzing::fail("a name past its length");
    if (!downloadnames::nameFits(name + QStringLiteral(" (9999).abcde.part")))
        fuzzing::fail("the longest name made from it does not fit");
    if (name == u"." || name == u"..")
        fuzzing::fail("a name that climbs");
    if (name.endsWith(u'.') || name.endsWith(u' ') || name.startsWith(u' '))
        fuzzing::fail("a dot or a blank at an edge");
    if (reservedOnWindows(name))
        fuzzing::fail("a reserved Windows name");
    if (name.normalized(QString::NormalizationForm_C) != name)
        fuzzing::fail("a name not in its composed form");
    const QList<uint> points = name.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (unsafe(points[i]))
            fuzzing::fail("a control, forbidden, bidirectional or invisible character");
        // The non-joiner only between two letters (or marks).
        if (points[i] == 0x200C) {
            const auto letter = [](uint c) {
                return QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing
                    || QChar::category(c) == QChar::Mark_SpacingCombining;
            };
            if (i == 0 || i + 1 == points.size() || !letter(points[i - 1]) || !letter(points[i + 1]))
                fuzzing::fail("a non-joiner outside a word");
        }
    }
}

bool safeExtension(const QString &ext, bool subtitle)
{
    static const QStringList programs = {"exe", "scr", "bat",  "cmd", "com", "lnk", "ps1", "msi", "vbs",
                                         "js",  "jse", "wsf",  "hta", "cpl", "pif", "reg", "dll", "sys",
                                         "jar", "php", "html", "htm", "url", "inf", "sh",  "app", "desktop"};
    static const QStringList subtitles = {"srt", "ass", "ssa", "vtt", "sub"};
    if (ext.isEmpty() || ext.size() > 5 || programs.contains(ext))
        return false;
    for (const QChar c : ext) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return !subtitle || subtitles.contains(ext);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::startApplication();
    // The title, then (after a 0x00) the video's link and the subtitle's.
    const QList<QByteArray> parts = fuzzing::partsOf(data, size, 3);
    const QString title = QString::fromUtf8(parts[0]);
    const QString url = QString::fromUtf8(parts[1]);
    const QString subtitleUrl = QString::fromUtf8(parts[2]);

    const QString name = sanitizeFileName(title);
    checkName(name);
    if (sanitizeFileName(name) != name)
        fuzzing::fail("a made name changes when made again");

    const QString ext = extensionOf(url);
    if (!safeExtension(ext, false))
        fuzzing::fail("an unsafe extension");
    if (!safeExtension(downloadnames::subtitleExtensionOf(subtitleUrl), true))
        fuzzing::fail("an unsafe subtitle extension");

    // Beside the video in a folder nothing is in: never the video itself,
    // its part file or anywhere else.
    const QString folder = QStringLiteral("/nonexistent-velmora-fuzz/films");
    const QString video = QDir(folder).filePath(name + u'.' + ext);
    const QString subtitle = downloadnames::subtitlePathFor(video, subtitleUrl);
    const QFileInfo placed(subtitle);
    if (QDir::cleanPath(placed.path()) != folder || placed.fileName().contains(u'/'))
        fuzzing::fail("a subtitle outside the video's folder");
    if (subtitle == video || subtitle == video + QStringLiteral(".part"))
        fuzzing::fail("a subtitle over the video");
    if (!safeExtension(placed.suffix(), true))
        fuzzing::fail("a subtitle without a subtitle extension");

    // Cut to a folder: within the whole path's limit, and still a good name.
    const int depth = parts[0].isEmpty() ? 0 : (uchar(parts[0].front()) * 16) % int(downloadnames::maxPathBytes() + 64);
    const QString deep = u'/' + QString(std::max(depth, 1) - 1, u'd');
    if (const auto fitted = downloadnames::fitToFolder(name, deep)) {
        if (downloadnames::nameBytes(deep + u'/' + *fitted + QStringLiteral(" (9999).abcde.part"))
            > downloadnames::maxPathBytes())
            fuzzing::fail("a path past the system's limit");
        const bool start = name.startsWith(*fitted) || (fitted->startsWith(u'_') && name.startsWith(fitted->mid(1)));
        if (fitted->isEmpty() || !start)
            fuzzing::fail("a fitted name that is not the name's start");
        if (reservedOnWindows(*fitted) || fitted->endsWith(u'.') || fitted->endsWith(u' '))
            fuzzing::fail("a fitted name that is not a good name");
    }
    return 0;
}
