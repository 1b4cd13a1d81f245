/*
 * Holds what the links panel of a title shows and turns its taps into downloads, playback and
 * copying. The constructor filters the post's links and sorts them either into film groups or into
 * seasons with sections; the other list stays empty. The view reads them as variant maps and
 * answers with indexes, which are checked again at each tap. Actions go through LinkActions, whose
 * callbacks run after the chooser closes and therefore hold copies or a guarded pointer. Changes
 * to the selected season, the expanded sections or the seen marks are announced with changed().
 */
#include "pages/title/linksstate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/query/watchhistory.h"
#include "state/prefs.h"

#include <QRegularExpression>

namespace velmora {

RowFace rowFaceOf(const QString &quality)
{
    RowFace face;
    face.name = quality.isEmpty() ? QStringLiteral("لینک") : quality;
    static const QRegularExpression resolution(QStringLiteral("[0-9]{3,4}[pP]"));
    const QRegularExpressionMatch m = resolution.match(face.name);
    // Without a resolution the whole text stays in the name, and resolution and extra remain
    // unset.
    if (!m.hasMatch())
        return face;
    face.resolution = m.captured();
    // The match positions refer to face.name, so the cut is made in an untouched copy of it. "WEB
    // 1080p  x265" gives the resolution "1080p" and the extra "WEB x265".
    QString rest = face.name;
    rest.remove(m.capturedStart(), m.capturedLength());
    // Runs of white space become one blank, then the ends go.
    QString folded;
    bool inSpace = false;
    for (QChar c : rest) {
        if (isEcmaSpace(c.unicode())) {
            inSpace = true;
            continue;
        }
        // The blank is held back until another visible character follows and is skipped while
        // nothing has been written; that is what trims both ends.
        if (inSpace && !folded.isEmpty())
            folded.append(QLatin1Char(' '));
        inSpace = false;
        folded.append(c);
    }
    face.extra = folded;
    return face;
}

MainButtonKind mainButtonOf(const LinkItem &link, bool freeMode)
{
    // Decided by the download flags alone; free mode only changes the outcome for a link that
    // needs a subscription.
    switch (accessOf(link, LinkMode::download)) {
    case LinkAccess::ok: return MainButtonKind::download;
    case LinkAccess::login: return MainButtonKind::login;
    case LinkAccess::vip: break;
    }
    return freeMode ? MainButtonKind::unavailable : MainButtonKind::subscribe;
}

std::pair<int, int> movieResumeEntry(const QList<MovieGroup> &groups, const LinkLocator &target)
{
    if (groups.isEmpty())
        return {-1, -1};
    // If no group matches the target, the first one is used.
    int g = 0;
    for (int i = 0; i < groups.size(); ++i) {
        if (groups[i].group == target.group) {
            g = i;
            break;
        }
    }
    const QList<LinkEntry> &links = groups[g].links;
    if (links.isEmpty())
        return {-1, -1};
    // The quality must match exactly. A target of "720p" that group 1 does not have gives {1, 0},
    // the group's first link; {-1, -1} is left for a list or group that is empty.
    for (int i = 0; i < links.size(); ++i)
        if (links[i].quality == target.quality)
            return {g, i};
    return {g, 0};
}

int selectedSeasonIndex(const QList<SectionSeason> &seasons, const std::optional<QString> &key)
{
    if (key)
        for (int i = 0; i < seasons.size(); ++i)
            if (seasons[i].key == *key)
                return i;
    // An absent or unknown key selects the last season: index 2 of three. An empty list gives -1,
    // which season() turns into null.
    return int(seasons.size()) - 1;
}

int episodeCountOf(const SectionSeason &season)
{
    // The largest section counts, not the sum: sections with 10 and 8 links give 10.
    qsizetype most = 0;
    for (const SeasonSection &section : season.sections)
        most = std::max(most, section.links.size());
    return int(most);
}

std::optional<EpisodePlaylist> episodePlaylist(const SeasonSection &section, const QString &episodeName)
{
    // Where several entries share the name, the first one is the target.
    const auto target = std::find_if(section.links.begin(), section.links.end(),
                                     [&](const SectionEntry &e) { return e.name == episodeName; });
    if (target == section.links.end())
        return std::nullopt;
    EpisodePlaylist list;
    int index = -1;
    for (auto it = section.links.begin(); it != section.links.end(); ++it) {
        if (!mayPlay(it->link) || !isPlayable(it->link))
            continue;
        // The index is counted in the filtered list, before the entry is added. Of five entries
        // with the second locked, asking for the fourth gives index 2.
        if (it == target)
            index = int(list.entries.size());
        list.entries << *it;
    }
    // The target itself was left out, as it may not be played or has no address; there is then no
    // playlist, rather than one starting at another episode.
    if (index < 0)
        return std::nullopt;
    list.index = index;
    return list;
}

int seriesResumeSection(const SectionSeason &season, const LinkLocator &target)
{
    if (!target.episodeName)
        return -1;
    const auto has = [&](const SeasonSection &s, bool withQuality) {
        return std::any_of(s.links.begin(), s.links.end(), [&](const SectionEntry &e) {
            return e.name == *target.episodeName && (!withQuality || e.quality == target.quality);
        });
    };
    // The first pass wants the same quality, the second accepts any; the group must match in both.
    // If section 0 has the episode in 720p and section 1 in 1080p, a 1080p target gives 1 and a
    // 480p target gives 0.
    for (bool withQuality : {true, false})
        for (int i = 0; i < season.sections.size(); ++i)
            if (season.sections[i].group == target.group && has(season.sections[i], withQuality))
                return i;
    return -1;
}

LinkLocator episodeLocatorOf(const SectionSeason &season, const SeasonSection &section, const SectionEntry &entry)
{
    LinkLocator locator;
    locator.seasonKey = season.key;
    locator.group = section.group;
    locator.episodeName = entry.name;
    locator.quality = entry.quality;
    return locator;
}

QString episodeLabelOf(const SectionSeason &season, const SectionEntry &entry)
{
    return episodeLabelOf(season.label, entry.name);
}

namespace {

// Every address that is not a web address is taken out of the links first,
// so that none reaches the player, the download manager or the browser.
std::vector<LinkRow> webRows(std::vector<LinkRow> rows)
{
    for (LinkRow &row : rows)
        for (LinkItem &link : row.links)
            link = webLinksOnly(std::move(link));
    return rows;
}

QString buttonName(MainButtonKind kind)
{
    switch (kind) {
    case MainButtonKind::download: return QStringLiteral("download");
    case MainButtonKind::login: return QStringLiteral("login");
    case MainButtonKind::unavailable: return QStringLiteral("unavailable");
    case MainButtonKind::subscribe: break;
    }
    return QStringLiteral("subscribe");
}

// Asked anew at each call, so the panel follows the mode as it is now; an unset entry counts as
// off.
bool freeMode()
{
    const LinkServices &s = linkServices();
    return s.freeMode && s.freeMode();
}

PlayRequest playRequestOf(const PostDetail &post, const QString &title, QList<PlayItem> items, int index)
{
    PlayRequest request;
    request.postId = post.id();
    request.title = title;
    request.thumbnail = post.post().thumbnail();
    request.items = std::move(items);
    request.index = index;
    request.history = true;
    return request;
}

} // namespace

// serial_ is read from the member post_, since the parameter has been moved from by then. This
// needs post_ to be declared before serial_ in the class.
LinksState::LinksState(PostDetail post, std::optional<LinkLocator> locator, QObject *parent)
    : QObject(parent), post_(std::move(post)), locator_(std::move(locator)), serial_(post_.isSerial())
{
    // The filter runs before grouping, so the groups and sections used by all later methods hold
    // only links that passed it.
    const std::vector<LinkRow> rows = webRows(post_.linkRows());
    if (serial_) {
        seasons_ = buildSeasonSections(rows);
        // The season to resume wins over the last one. It is kept even if no season has that key;
        // selectedSeasonIndex then falls back to the last.
        if (locator_ && locator_->seasonKey)
            seasonKey_ = locator_->seasonKey;
        else if (!seasons_.isEmpty())
            seasonKey_ = seasons_.last().key;
        seen_ = WatchHistory::seen(post_.id());
        // Only serials show seen marks, so films do not connect. With this object as the receiver,
        // Qt drops the connection when it is destroyed.
        connect(MediaActions::instance(), &MediaActions::playerClosedChanged, this, &LinksState::refreshSeen);
    } else {
        groups_ = buildMovieGroups(rows);
    }
}

bool LinksState::empty() const
{
    return serial_ ? seasons_.isEmpty() : groups_.isEmpty();
}

QString LinksState::chooserTitle() const
{
    return Prefs::instance()->titleOf(post_.json());
}

QVariantList LinksState::groups() const
{
    // Read once, so that all the rows of one result agree.
    const bool free = freeMode();
    QVariantList out;
    for (const MovieGroup &g : groups_) {
        QVariantList rows;
        for (const LinkEntry &e : g.links) {
            const RowFace face = rowFaceOf(e.quality);
            // "playable" asks for the download flags and an address. The play flags are examined
            // only after a tap, by the guard in LinkActions.
            rows << QVariantMap{
                {QStringLiteral("name"), face.name},
                {QStringLiteral("resolution"), face.resolution.value_or(QString())},
                {QStringLiteral("extra"), face.extra},
                {QStringLiteral("filesize"), e.link.filesize.value_or(QString())},
                {QStringLiteral("encoder"), encoderOf(e.link)},
                {QStringLiteral("button"), buttonName(mainButtonOf(e.link, free))},
                {QStringLiteral("playable"), mayDownload(e.link) && isPlayable(e.link)},
            };
        }
        out << QVariantMap{{QStringLiteral("label"), g.label},
                           {QStringLiteral("accent"),
                            g.group == SubdubGroup::subtitled ? QStringLiteral("blue") : QStringLiteral("red")},
                           {QStringLiteral("count"), int(g.links.size())},
                           {QStringLiteral("rows"), rows}};
    }
    return out;
}

QVariantList LinksState::seasons() const
{
    QVariantList out;
    for (const SectionSeason &s : seasons_)
        out << QVariantMap{{QStringLiteral("key"), s.key},
                           {QStringLiteral("label"), s.label},
                           {QStringLiteral("episodes"), episodeCountOf(s)}};
    return out;
}

int LinksState::selectedSeason() const
{
    // Derived from the key each time instead of keeping an index, so there is no second value to
    // hold in step.
    return selectedSeasonIndex(seasons_, seasonKey_);
}

const SectionSeason *LinksState::season() const
{
    const int i = selectedSeason();
    // Points into seasons_, so it must not be kept across a change of that list.
    return i < 0 ? nullptr : &seasons_[i];
}

const SeasonSection *LinksState::section(int index) const
{
    // The index counts within the selected season, so the same number means another section after
    // selectSeason.
    const SectionSeason *s = season();
    if (!s || index < 0 || index >= s->sections.size())
        return nullptr;
    return &s->sections[index];
}

QVariantList LinksState::sections() const
{
    const SectionSeason *s = season();
    if (!s)
        return {};
    QVariantList out;
    for (const SeasonSection &section : s->sections) {
        QVariantList tiles;
        for (int n = 0; n < section.links.size(); ++n) {
            const SectionEntry &e = section.links[n];
            const bool locked = !mayDownload(e.link);
            // An unnamed third entry is shown as "قسمت 3", but its seen key is built from the
            // stored, empty name. "locked" and "playable" are independent: a locked tile can still
            // have an address.
            tiles << QVariantMap{
                {QStringLiteral("name"), e.name.isEmpty() ? QStringLiteral("قسمت ") + QString::number(n + 1) : e.name},
                {QStringLiteral("size"), e.link.filesize.value_or(QString())},
                {QStringLiteral("seen"), seen_.contains(seenKeyOf(s->key, e.name))},
                {QStringLiteral("locked"), locked},
                {QStringLiteral("playable"), isPlayable(e.link)},
            };
        }
        // An empty quality is replaced by the season's label and an empty language text by the
        // group's label, so that neither heading depends on the server sending it.
        out << QVariantMap{
            {QStringLiteral("key"), section.key},
            {QStringLiteral("title"), section.quality.isEmpty() ? s->label : section.quality},
            {QStringLiteral("group"), valueName(section.group)},
            {QStringLiteral("language"), section.subdub.isEmpty() ? subdubLabel(section.group) : section.subdub},
            {QStringLiteral("size"), section.size},
            {QStringLiteral("count"), int(section.links.size())},
            {QStringLiteral("expanded"), expanded_.contains(section.key)},
            {QStringLiteral("tiles"), tiles},
        };
    }
    return out;
}

void LinksState::tapMain(int group, int row)
{
    if (group < 0 || group >= groups_.size() || row < 0 || row >= groups_[group].links.size())
        return;
    const LinkItem &link = groups_[group].links[row].link;
    // The button kind is worked out again instead of being taken from the view, so a change of
    // free mode since the row was drawn is respected.
    switch (mainButtonOf(link, freeMode())) {
    case MainButtonKind::download: chooseFilm(LinkMode::download, group, row); break;
    case MainButtonKind::login: linkServices().navigate(QStringLiteral("/auth")); break;
    // For this kind the guard shows the notice and stays on the page.
    case MainButtonKind::unavailable: LinkActions().guard(link, LinkMode::download); break;
    case MainButtonKind::subscribe: linkServices().navigate(QStringLiteral("/vip")); break;
    }
}

void LinksState::playOnline(int group, int row)
{
    chooseFilm(LinkMode::play, group, row);
}

void LinksState::chooseFilm(LinkMode mode, int group, int row)
{
    if (group < 0 || group >= groups_.size() || row < 0 || row >= groups_[group].links.size())
        return;
    const MovieGroup &g = groups_[group];
    const LinkEntry &entry = g.links[row];
    LinkLocator locator;
    locator.group = g.group;
    locator.quality = entry.quality;
    // The callbacks run after the chooser closes, when this object may be gone. The download works
    // on its own copies of post, link and locator and needs no panel; playing goes through the
    // guarded pointer.
    QPointer<LinksState> self(this);
    const PostDetail post = post_;
    const LinkItem link = entry.link;
    LinkActions().choose(
        mode, link, {g.label, entry.quality, link.filesize.value_or(QString())},
        [post, link, locator] { spawn(LinkActions().startDownloads({downloadRequest(post, link, locator)})); },
        [self, group, row] {
            if (self)
                self->playFilm(group, row);
        },
        chooserTitle());
}

void LinksState::playFilm(int group, int row)
{
    if (group < 0 || group >= groups_.size() || row < 0 || row >= groups_[group].links.size())
        return;
    const LinkActions actions;
    const LinkEntry &entry = groups_[group].links[row];
    // The guard is repeated here because resumeOnce calls this method directly, without the
    // chooser that would have asked it.
    if (!actions.guard(entry.link, LinkMode::play) || !isPlayable(entry.link))
        return;
    LinkLocator locator;
    locator.group = groups_[group].group;
    locator.quality = entry.quality;
    actions.play(playRequestOf(post_, chooserTitle(), {toPlayItem(post_.id(), entry.link, locator)}, 0));
}

void LinksState::selectSeason(int index)
{
    if (index < 0 || index >= seasons_.size())
        return;
    // The expanded keys belong to the season being left, so they are cleared together with the
    // switch; the signal comes last, when both are in place.
    seasonKey_ = seasons_[index].key;
    expanded_.clear();
    emit changed();
}

void LinksState::toggleSection(int index)
{
    const SeasonSection *s = section(index);
    if (!s)
        return;
    // remove() returns false when the key was not in the set, so one call both closes an open
    // section and detects a closed one.
    if (!expanded_.remove(s->key))
        expanded_.insert(s->key);
    emit changed();
}

void LinksState::tapEpisode(int sectionIndex, int entry)
{
    const SeasonSection *s = section(sectionIndex);
    if (!s || entry < 0 || entry >= s->links.size())
        return;
    // A locked episode gets the guard's answer at once, without a chooser.
    if (!mayDownload(s->links[entry].link))
        LinkActions().guard(s->links[entry].link, LinkMode::download);
    else
        chooseEpisode(LinkMode::download, sectionIndex, entry);
}

void LinksState::playEpisode(int sectionIndex, int entry)
{
    chooseEpisode(LinkMode::play, sectionIndex, entry);
}

void LinksState::chooseEpisode(LinkMode mode, int sectionIndex, int entryIndex)
{
    const SectionSeason *s = season();
    // A section exists only with a selected season, so testing sec also covers the use of s below.
    const SeasonSection *sec = section(sectionIndex);
    if (!sec || entryIndex < 0 || entryIndex >= sec->links.size())
        return;
    // Entry and request are made now, as copies, so the download started after the chooser closes
    // is the one that was tapped, whatever is selected by then.
    const SectionEntry entry = sec->links[entryIndex];
    const QString label = episodeLabelOf(*s, entry);
    const AddDownload request = downloadRequest(post_, entry.link, episodeLocatorOf(*s, *sec, entry), label);
    QPointer<LinksState> self(this);
    LinkActions().choose(
        mode, entry.link,
        {label, sec->subdub.isEmpty() ? subdubLabel(sec->group) : sec->subdub, entry.quality,
         entry.link.filesize.value_or(QString())},
        [request] { spawn(LinkActions().startDownloads({request})); },
        [self, sectionIndex, name = entry.name] {
            if (self)
                self->playFromSection(sectionIndex, name);
        },
        chooserTitle());
}

void LinksState::playFromSection(int sectionIndex, const QString &episodeName)
{
    const SectionSeason *s = season();
    const SeasonSection *sec = section(sectionIndex);
    if (!sec)
        return;
    const auto target = std::find_if(sec->links.begin(), sec->links.end(),
                                     [&](const SectionEntry &e) { return e.name == episodeName; });
    if (target == sec->links.end())
        return;
    const LinkActions actions;
    // The guard comes before the playlist, so that a user without access is sent on; without it
    // the missing playlist would end the call with no reaction.
    if (!actions.guard(target->link, LinkMode::play))
        return;
    const std::optional<EpisodePlaylist> list = episodePlaylist(*sec, episodeName);
    if (!list)
        return;
    // Each item gets its own locator, and with it its own position key and seen key.
    QList<PlayItem> items;
    for (const SectionEntry &e : list->entries)
        items << toPlayItem(post_.id(), e.link, episodeLocatorOf(*s, *sec, e), episodeLabelOf(*s, e));
    // list->index fits these items because both come from the filtered playlist; the episode's
    // place in the section may differ.
    actions.play(playRequestOf(post_, chooserTitle(), std::move(items), list->index));
}

void LinksState::downloadAll(int sectionIndex)
{
    const SectionSeason *s = season();
    const SeasonSection *sec = section(sectionIndex);
    if (!sec)
        return;
    const LinkActions actions;
    QList<AddDownload> requests;
    // Locked episodes and those without a download address are passed over: ten episodes with
    // three locked give seven requests.
    for (const SectionEntry &e : sec->links)
        if (mayDownload(e.link) && e.link.link)
            requests << downloadRequest(post_, e.link, episodeLocatorOf(*s, *sec, e), episodeLabelOf(*s, e));
    // When none is left, the first link's guard gives the reaction; it does nothing if that link's
    // flags allow downloading and only the address is missing.
    if (requests.isEmpty()) {
        if (!sec->links.isEmpty())
            actions.guard(sec->links.first().link, LinkMode::download);
        return;
    }
    spawn(actions.startDownloads(std::move(requests)));
}

void LinksState::copyAll(int sectionIndex)
{
    const SeasonSection *sec = section(sectionIndex);
    if (!sec)
        return;
    std::vector<LinkItem> links;
    // Locked links are passed on as well: LinkActions::copy picks the usable ones itself and needs
    // the first link for its guard when there are none.
    for (const SectionEntry &e : sec->links)
        links.push_back(e.link);
    spawn(LinkActions().copy(std::move(links)));
}

void LinksState::refreshSeen()
{
    // The whole set is replaced before the signal, so tiles read again by the view show the new
    // marks.
    seen_ = WatchHistory::seen(post_.id());
    emit changed();
}

void LinksState::resumeOnce()
{
    if (resumed_ || !locator_)
        return;
    // Set before any attempt, so a refused or unmatched resume is not tried again on a later call.
    resumed_ = true;
    if (!serial_) {
        const auto [g, e] = movieResumeEntry(groups_, *locator_);
        if (g >= 0)
            playFilm(g, e);
        return;
    }
    if (!locator_->episodeName)
        return;
    // The constructor selected the locator's season; if another has been chosen since, the episode
    // is looked for there.
    const SectionSeason *s = season();
    if (!s)
        return;
    const int sec = seriesResumeSection(*s, *locator_);
    // Playback starts without the chooser, but playFromSection still asks the guard.
    if (sec >= 0)
        playFromSection(sec, *locator_->episodeName);
}

} // namespace velmora
