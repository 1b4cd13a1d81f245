#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace velmora::demo {

using Json = nlohmann::ordered_json;

// A Qt text as the answers' JSON holds it.
inline std::string s(const QString &text)
{
    return text.toStdString();
}

// One title of the sample catalogue.
struct Title
{
    int id = 0;
    QString title; // Persian
    QString latinName; // Latin
    QString year;
    int genreId = 0;
    QString genre;
    QString country;
    QString plot;
    QString imdbScore;
    QString quality;
    QString dubInfo;
    bool subtitle = false;
    bool dubbed = false;
    std::vector<int> seasons; // episodes per season; empty for a film
    int hue = 0; // the poster's colour

    bool isSerial() const { return !seasons.empty(); }
};

struct Genre
{
    int id;
    QString name;
};

// The titles of the catalogue: a few written ones, then generated ones so
// that lists can be scrolled through page after page.
inline constexpr int generatedTitleCount = 995;
const std::vector<Title> &titles();
const std::vector<Genre> &genres();
const Title *findTitle(qint64 id);

// The title as lists deliver it, and as its own page does. URLs start at base.
Json summaryJson(const Title &title, const QString &base);
// Who asks for a title's page: the links' flags and the saved mark depend on it.
struct Viewer
{
    bool signedIn = false;
    bool vip = false;
    bool inWatchList = false;
};
Json detailJson(const Title &title, const QString &base, const Viewer &viewer = {});

// The clips the titles play, served under "/media/" (made at build time).
inline const QStringList mediaFiles{QStringLiteral("film.mkv"),           QStringLiteral("film-subtitled.mp4"),
                                    QStringLiteral("film-subtitled.srt"), QStringLiteral("episode-1.mkv"),
                                    QStringLiteral("episode-2.mkv"),      QStringLiteral("reel-1.mp4"),
                                    QStringLiteral("reel-2.mp4")};

// A poster for the title, drawn on first use: PNG bytes.
QByteArray posterPng(const Title &title);
QString posterPath(const Title &title);

} // namespace velmora::demo
