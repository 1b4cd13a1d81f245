#pragma once

#include "core/base/json.h"
#include "core/json/models.h"
#include "core/links/linkenums.h"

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

// The link rows of a post detail ("Links", then "linkRow").
std::vector<LinkRow> linkRowsOf(const Json &detail);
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
    LinkItem link;
    QString quality;
};

// A section entry: the link, its trimmed name and its quality.
struct SectionEntry
{
    LinkItem link;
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
QString encoderOf(const LinkItem &link);
// The picture height a quality text names, or 0.
int resolutionOf(const QString &quality);
std::optional<qint64> seasonNumber(const QString &normalisedName);
SeasonIdentity seasonOf(const std::optional<QString> &name);

QList<MovieGroup> buildMovieGroups(const std::vector<LinkRow> &rows);
QList<SectionSeason> buildSeasonSections(const std::vector<LinkRow> &rows);
QList<Season> buildSeasons(const std::vector<LinkRow> &rows);

// The current link that a locator names, or null when it is gone.
std::optional<LinkItem> findLinkByLocator(bool isSerial, const std::vector<LinkRow> &rows, const LinkLocator &locator);
// The same over a post detail's JSON.
std::optional<LinkItem> findLinkByLocator(const Json &detail, const LinkLocator &locator);

} // namespace velmora
