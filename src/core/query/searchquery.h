#pragma once

#include "core/json/optionitem.h"

#include "core/boot/seams.h"
#include "core/net/querycodec.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace velmora {

// The movie-type choices of the search panels, in order; fromParams accepts
// only their values.
extern const QList<OptionItem> movieTypeChoices;

// The value of one filter by its parameter name: a choice or a list of ids.
using FilterValue = std::variant<qint64, QList<qint64>>;

// The search filters, and their two-way mapping to the "/search" location.
// Immutable: changes make copies.
struct SearchQuery
{
    QString s;
    QString movieType;
    qint64 subOrDub = 0;
    qint64 sort = 0;
    qint64 imdbRate = 0;
    QList<qint64> genre;
    QList<qint64> country;
    QList<qint64> release;
    QString actor;
    QString director;

    // The fields to replace in copyWith; the others are kept.
    struct Changes
    {
        std::optional<QString> s;
        std::optional<QString> movieType;
        std::optional<qint64> subOrDub;
        std::optional<qint64> sort;
        std::optional<qint64> imdbRate;
        std::optional<QList<qint64>> genre;
        std::optional<QList<qint64>> country;
        std::optional<QList<qint64>> release;
        std::optional<QString> actor;
        std::optional<QString> director;
    };
    SearchQuery copyWith(const Changes &changes) const;

    // "subOrDub", "sort", "imdbRate" give the choice, "genre", "country",
    // "release" the ids, any other name 0.
    FilterValue valueOf(const QString &key) const;
    // A copy with one of those six filters replaced; another name, or a value
    // of the other kind, gives the query unchanged.
    SearchQuery withValue(const QString &key, const FilterValue &value) const;

    QueryItems toParams() const;
    QString toLocation() const;
    static SearchQuery fromParams(const QMap<QString, QString> &params);
    static SearchQuery fromParams(const QueryItems &params);

    int activeFilterCount() const;
    bool hasQuery() const;

    // The positive whole numbers of a comma-separated parameter, in order.
    static QList<qint64> ids(const QString &text);

    bool operator==(const SearchQuery &) const = default;
};

} // namespace velmora
