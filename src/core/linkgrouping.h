#pragma once

#include "core/json.h"
#include "core/linkenums.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace velmora {

// "subtitled", "dubbed", "original": the stored form.
QString valueName(SubdubGroup group);
// "SubdubGroup.subtitled": the printed form.
QString toString(SubdubGroup group);
// The group stored under a value name, or null for any other text.
std::optional<SubdubGroup> subdubGroupNamed(QStringView name);

// The Persian heading of each group.
const std::map<SubdubGroup, QString> &subdubLabels();
const QString &subdubLabel(SubdubGroup group);

// The fields of one link of a row that the grouping and the links panel read,
// filled from the service's JSON with the lenient readers. The content models
// give the same fields; these views keep the grouping independent of them.
struct LinkItemView
{
    std::optional<QString> name;
    std::optional<QString> link;
    std::optional<QString> subtitleLink;
    std::optional<QString> playLink;
    std::optional<QString> playSubtitleLink;
    std::optional<QString> screenshot;
    std::optional<QString> filesize;
    std::optional<bool> hasAccess;
    std::optional<bool> hasAccessPlay;
    std::optional<bool> isLogin;
    std::optional<bool> isLoginPlay;

    static LinkItemView fromJson(const Json &object);
};

struct LinkRowView
{
    std::optional<QString> name;
    std::optional<QString> quality;
    std::optional<QString> subdub;
    std::optional<QString> mediumSize;
    std::vector<LinkItemView> links;

    static LinkRowView fromJson(const Json &object);
};

// The link rows of a post detail ("Links", then "linkRow").
std::vector<LinkRowView> linkRowsOf(const Json &detail);
// Whether a post detail is a series ("postType" exactly "serial").
bool isSerialPost(const Json &detail);

// Finds one link of a post again.
struct LinkLocator
{
    std::optional<QString> seasonKey;
    SubdubGroup group = SubdubGroup::original;
    std::optional<QString> episodeName;
    QString quality;

    // {"seasonKey"?, "group", "episodeName"?, "quality"}.
    Json toJson() const;
    // A stored locator; null when the value is not an object or one of its
    // texts holds another type (a locator of the wrong shape reads as absent).
    static std::optional<LinkLocator> fromJson(const Json &value);

    friend bool operator==(const LinkLocator &, const LinkLocator &) = default;
};

// A film or episode entry: the link and its quality (never absent).
struct LinkEntry
{
    LinkItemView link;
    QString quality;
};

// A section entry: the link, its trimmed name and its quality.
struct SectionEntry
{
    LinkItemView link;
    QString name;
    QString quality;
};

struct MovieGroup
{
    SubdubGroup group = SubdubGroup::original;
    QString label;
    QList<LinkEntry> links;
};

struct SeasonSection
{
    QString key;
    SubdubGroup group = SubdubGroup::original;
    QString quality;
    QString subdub;
    QString size;
    QList<SectionEntry> links;
};

struct SectionSeason
{
    QString key;
    QString label;
    QList<SeasonSection> sections;
};

struct Episode
{
    QString name;
    QList<LinkEntry> links;
};

struct Season
{
    QString key;
    std::map<SubdubGroup, QList<Episode>> episodes;
};

// The season identity of a row's name.
struct SeasonIdentity
{
    QString key;
    QString label;
    qint64 order = 0;
};

// Folds the Persian digits U+06F0..U+06F9 to ASCII; nothing else changes.
QString latinDigits(const QString &text);
// The first run of ASCII or Persian digits as a number; null without digits
// and for a run too long for a 64-bit integer.
std::optional<qint64> firstNumber(const std::optional<QString> &text);
std::optional<qint64> firstNumber(QStringView text);

SubdubGroup subdubGroupOf(const std::optional<QString> &text);
// The screenshot text without its "Encoder:" label, or the empty text.
QString encoderOf(const LinkItemView &link);
// The picture height a quality text names, or 0.
int resolutionOf(const QString &quality);
std::optional<qint64> seasonNumber(const QString &normalisedName);
SeasonIdentity seasonOf(const std::optional<QString> &name);

QList<MovieGroup> buildMovieGroups(const std::vector<LinkRowView> &rows);
QList<SectionSeason> buildSeasonSections(const std::vector<LinkRowView> &rows);
QList<Season> buildSeasons(const std::vector<LinkRowView> &rows);

// The current link that a locator names, or null when it is gone.
std::optional<LinkItemView> findLinkByLocator(bool isSerial, const std::vector<LinkRowView> &rows,
                                              const LinkLocator &locator);
// The same over a post detail's JSON.
std::optional<LinkItemView> findLinkByLocator(const Json &detail, const LinkLocator &locator);

} // namespace velmora
