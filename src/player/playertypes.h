#pragma once

#include "core/base/json.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The look of the subtitles: size factor, text colour ("#RRGGBB") and a dark
// box behind the text instead of the outline and shadow. Immutable.
class SubtitleStyle
{
    Q_GADGET
    QML_VALUE_TYPE(subtitleStyle)
    Q_PROPERTY(double scale READ scale CONSTANT)
    Q_PROPERTY(QString color READ color CONSTANT)
    Q_PROPERTY(bool box READ box CONSTANT)

public:
    SubtitleStyle() = default;
    SubtitleStyle(double scale, QString color, bool box);

    double scale() const { return scale_; }
    QString color() const { return color_; }
    bool box() const { return box_; }

    // {"scale": number, "color": text, "box": boolean}.
    Json toJson() const;
    // Reads each field leniently; an absent or ill-typed field takes its
    // default (1.0, "#FFFFFF", false). A value that is not an object gives
    // the default style.
    static SubtitleStyle fromJson(const Json &map);
    // A copy with the given fields replaced.
    SubtitleStyle copyWith(std::optional<double> scale, std::optional<QString> color = std::nullopt,
                           std::optional<bool> box = std::nullopt) const;
    Q_INVOKABLE velmora::SubtitleStyle withScale(double scale) const { return copyWith(scale); }
    Q_INVOKABLE velmora::SubtitleStyle withColor(const QString &color) const { return copyWith({}, color); }
    Q_INVOKABLE velmora::SubtitleStyle withBox(bool box) const { return copyWith({}, {}, box); }

    friend bool operator==(const SubtitleStyle &, const SubtitleStyle &) = default;

private:
    double scale_ = 1.0;
    QString color_ = QStringLiteral("#FFFFFF");
    bool box_ = false;
};

// One track of the item as the player reports it ("track-list"), or one of
// the pseudo-tracks "auto" and "no".
struct PlayerTrack
{
    QString id;
    std::optional<QString> title;
    std::optional<QString> language;

    bool isPseudo() const { return id == u"auto" || id == u"no"; }
    static PlayerTrack autoTrack() { return {QStringLiteral("auto"), std::nullopt, std::nullopt}; }
    static PlayerTrack noTrack() { return {QStringLiteral("no"), std::nullopt, std::nullopt}; }

    friend bool operator==(const PlayerTrack &, const PlayerTrack &) = default;
};

// The item's video, audio and subtitle tracks, each list beginning with the
// pseudo-tracks "auto" and "no".
struct PlayerTracks
{
    QList<PlayerTrack> video{PlayerTrack::autoTrack(), PlayerTrack::noTrack()};
    QList<PlayerTrack> audio{PlayerTrack::autoTrack(), PlayerTrack::noTrack()};
    QList<PlayerTrack> subtitle{PlayerTrack::autoTrack(), PlayerTrack::noTrack()};

    // From libmpv's "track-list" node (a list of maps with "id", "type",
    // "title" and "lang"), in the player's order.
    static PlayerTracks fromTrackList(const QVariant &trackList);

    friend bool operator==(const PlayerTracks &, const PlayerTracks &) = default;
};

// A track's language code (ISO 639-1 or -2, also with a region: "fa",
// "per", "eng", "fa-IR") as its speakers write the language: "فارسی",
// "English", "Deutsch"; an unknown code in upper case ("XYZ").
QString languageName(const QString &code);

// The label of an audio or subtitle track: the title and the language's
// name, whichever are present and not empty, joined with " · " (a name that
// repeats the title is left out); else "شماره " and the number (index + 1).
QString trackLabel(const std::optional<QString> &title, const std::optional<QString> &language, int index);

// A number as decimal text with at least one fraction digit: 1.0, 0.85, -1.0.
QString fractionText(double value);
// A number in its shortest decimal form: 754.5, 0, -60.
QString decimalText(double value);

} // namespace velmora

Q_DECLARE_METATYPE(velmora::SubtitleStyle)
