#pragma once

#include "core/json/models.h"
#include "core/links/linkgrouping.h"
#include "pages/title/linkactions.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// How a film row names itself: the quality (or "لینک"), the resolution in it
// and what is left of it.
struct RowFace
{
    QString name;
    std::optional<QString> resolution;
    QString extra;
};
RowFace rowFaceOf(const QString &quality);

// The main button of a film row, chosen by the download flags alone.
enum class MainButtonKind { download, login, unavailable, subscribe };
MainButtonKind mainButtonOf(const LinkItem &link, bool freeMode);

// The film entry the resume target names: the first group of its group (else
// the first group), then the entry of its quality (else the group's first);
// {-1, -1} when there is none.
std::pair<int, int> movieResumeEntry(const QList<MovieGroup> &groups, const LinkLocator &target);

// The index of the season shown: the first with the key, else the last, -1
// without seasons.
int selectedSeasonIndex(const QList<SectionSeason> &seasons, const std::optional<QString> &key);
// The largest number of episodes of any section of the season.
int episodeCountOf(const SectionSeason &season);

// The playlist of one section starting at the named episode: the entries
// that may be played and have an address, and the start index; absent when
// the episode is missing or not in the playlist.
struct EpisodePlaylist
{
    QList<SectionEntry> entries;
    int index = 0;
};
std::optional<EpisodePlaylist> episodePlaylist(const SeasonSection &section, const QString &episodeName);

// The section the resume target's episode is played from: among the sections
// of its group, the first with the episode in its quality, else the first
// with the episode; -1 when none has it.
int seriesResumeSection(const SectionSeason &season, const LinkLocator &target);

LinkLocator episodeLocatorOf(const SectionSeason &season, const SeasonSection &section, const SectionEntry &entry);
QString episodeLabelOf(const SectionSeason &season, const SectionEntry &entry);

// The links section of a title page: the film view's groups and rows, or the
// series view's seasons, section cards and episode tiles, with what their
// taps do. The groups and seasons are made once from the first post.
class LinksState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the title page")
    Q_PROPERTY(bool isSerial READ isSerial CONSTANT)
    Q_PROPERTY(bool empty READ empty CONSTANT)
    // Film: [{label, accent ("blue"/"red"), count, rows: [{name, resolution,
    // extra, filesize, encoder, button, playable}]}]; button is "download",
    // "login", "unavailable" or "subscribe".
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    // Series: [{key, label, episodes}], the selected one, and its cards:
    // [{key, title, group ("subtitled"/"dubbed"/"original"), language, size,
    // count, expanded, tiles: [{name, size, seen, locked, playable}]}].
    Q_PROPERTY(QVariantList seasons READ seasons CONSTANT)
    Q_PROPERTY(int selectedSeason READ selectedSeason NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)

public:
    explicit LinksState(PostDetail post, std::optional<LinkLocator> locator = std::nullopt, QObject *parent = nullptr);

    bool isSerial() const { return serial_; }
    bool empty() const;
    QVariantList groups() const;
    QVariantList seasons() const;
    int selectedSeason() const;
    QVariantList sections() const;

    const QList<MovieGroup> &movieGroups() const { return groups_; }
    const QList<SectionSeason> &seasonList() const { return seasons_; }
    const QSet<QString> &seen() const { return seen_; }
    QStringList expanded() const { return QStringList(expanded_.begin(), expanded_.end()); }

    // A newer post of the same title: the titles shown follow it, the links
    // stay those of the first.
    void setPost(PostDetail post) { post_ = std::move(post); }

    // Film rows.
    Q_INVOKABLE void tapMain(int group, int row);
    Q_INVOKABLE void playOnline(int group, int row);
    void chooseFilm(LinkMode mode, int group, int row);
    void playFilm(int group, int row);

    // Series.
    Q_INVOKABLE void selectSeason(int index);
    Q_INVOKABLE void toggleSection(int section);
    Q_INVOKABLE void tapEpisode(int section, int entry);
    Q_INVOKABLE void playEpisode(int section, int entry);
    Q_INVOKABLE void downloadAll(int section);
    Q_INVOKABLE void copyAll(int section);
    void chooseEpisode(LinkMode mode, int section, int entry);
    void playFromSection(int section, const QString &episodeName);
    void refreshSeen();

    // Plays the resume target once; the view calls it after its first frame.
    Q_INVOKABLE void resumeOnce();

signals:
    void changed();

private:
    const SectionSeason *season() const;
    const SeasonSection *section(int index) const;
    QString chooserTitle() const;

    PostDetail post_;
    std::optional<LinkLocator> locator_;
    bool serial_ = false;
    QList<MovieGroup> groups_;
    QList<SectionSeason> seasons_;
    std::optional<QString> seasonKey_;
    QSet<QString> seen_;
    QSet<QString> expanded_;
    bool resumed_ = false;
};

} // namespace velmora
