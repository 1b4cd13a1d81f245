/*
 * Turns player data from outside into values the views can show. Subtitle styles go to and from
 * JSON, libmpv's track list is split by type into three lists, and language codes, track titles
 * and numbers become display text. trackLabel builds on languageName, and fractionText on
 * decimalText. Nothing here keeps state between calls.
 */
#include "player/playertypes.h"

#include "core/json/coercion.h"

#include <QLocale>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>

namespace velmora {

SubtitleStyle::SubtitleStyle(double scale, QString color, bool box) : scale_(scale), color_(std::move(color)), box_(box)
{ }

Json SubtitleStyle::toJson() const
{
    return Json{{"scale", scale_}, {"color", toStd(color_)}, {"box", box_}};
}

SubtitleStyle SubtitleStyle::fromJson(const Json &map)
{
    SubtitleStyle style;
    if (!obj(map))
        return style;
    if (const auto scale = number(field(map, "scale")))
        style.scale_ = *scale;
    if (const auto color = str(field(map, "color")))
        style.color_ = *color;
    // Assigned without a test, unlike the two fields above, because boolean gives a plain value
    // rather than an optional.
    style.box_ = boolean(field(map, "box"));
    return style;
}

SubtitleStyle SubtitleStyle::copyWith(std::optional<double> scale, std::optional<QString> color,
                                      std::optional<bool> box) const
{
    return SubtitleStyle(scale.value_or(scale_), color.value_or(color_), box.value_or(box_));
}

namespace {

std::optional<QString> optionalText(const QVariant &value)
{
    // A missing key arrives as an invalid QVariant and fails this test too, so absent and non-text
    // values both become nullopt.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

PlayerTracks PlayerTracks::fromTrackList(const QVariant &trackList)
{
    PlayerTracks tracks;
    for (const QVariant &entry : trackList.toList()) {
        const QVariantMap map = entry.toMap();
        const QVariant id = map.value(QStringLiteral("id"));
        if (!id.isValid())
            continue;
        // The id is kept as text, so a numeric 1 becomes "1" and can share a field with "auto" and
        // "no".
        PlayerTrack track{id.toString(), optionalText(map.value(QStringLiteral("title"))),
                          optionalText(map.value(QStringLiteral("lang")))};
        // Appending leaves the two pseudo-tracks in front; an entry of another type is dropped.
        const QString type = map.value(QStringLiteral("type")).toString();
        if (type == u"video")
            tracks.video.append(track);
        else if (type == u"audio")
            tracks.audio.append(track);
        else if (type == u"sub")
            tracks.subtitle.append(track);
    }
    return tracks;
}

QString languageName(const QString &code)
{
    // A tag with a region or script ("fa-IR") is named by its language.
    const QString base = code.trimmed().section(u'-', 0, 0).section(u'_', 0, 0);
    const QLocale::Language language = QLocale::codeToLanguage(base, QLocale::AnyLanguageCode);
    // The locale data names these after their default country ("American
    // English"); a track's language has none.
    switch (language) {
    // An unknown code is shown whole, region included, not just the base that was looked up.
    case QLocale::AnyLanguage:
    case QLocale::C: return code.trimmed().toUpper();
    case QLocale::Persian: return QStringLiteral("فارسی");
    case QLocale::English: return QStringLiteral("English");
    default: break;
    }
    const QString name = QLocale(language).nativeLanguageName();
    return name.isEmpty() ? code.trimmed().toUpper() : name;
}

QString trackLabel(const std::optional<QString> &title, const std::optional<QString> &language, int index)
{
    QStringList parts;
    if (title && !title->isEmpty())
        parts.append(*title);
    if (language && !language->trimmed().isEmpty()) {
        const QString name = languageName(*language);
        // A title "English" with the language "eng" gives "English" once.
        if (!parts.contains(name))
            parts.append(name);
    }
    if (parts.isEmpty())
        return QStringLiteral("شماره ") + QString::number(index + 1);
    return parts.join(QStringLiteral(" · "));
}

QString decimalText(double value)
{
    // Negative zero equals 0 as well, so it never reaches to_chars, which would write "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // and fixed rules out an exponent.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString fractionText(double value)
{
    QString text = decimalText(value + 0.0);
    if (text == u"-0")
        text = QStringLiteral("0");
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace velmora
