/*
 * Builds the demo's sample catalogue in memory and turns its titles into JSON answers and poster
 * images. titles() joins the hand-written entries with the generated ones once, and findTitle()
 * indexes pointers into that fixed list. summaryJson() gives the short form of a title;
 * detailJson() starts from it, replaces some fields and adds link rows whose access flags depend
 * on the Viewer. posterPng() draws from a title's id, hue and Latin name and keeps the result.
 * Generated values are computed from the title's index, not drawn at random, so ids and texts stay
 * the same from run to run.
 */
#include "catalogue.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>
#include <map>

namespace velmora::demo {

// Built on the first call and never changed, so references into it stay valid. writtenTitles()
// repeats these ids and names by hand, so a change here has to be made there too.
const std::vector<Genre> &genres()
{
    static const std::vector<Genre> list{
        {11, QStringLiteral("درام")},  {12, QStringLiteral("هیجانی")}, {13, QStringLiteral("خانوادگی")},
        {14, QStringLiteral("جنایی")}, {15, QStringLiteral("معمایی")},
    };
    return list;
}

namespace {

// The hand-written titles, each with its own story.
std::vector<Title> writtenTitles()
{
    // Values are matched to the fields of Title by position, so a field added in the middle of the
    // struct shifts all that follow. The last two are seasons and hue: {} makes a film, {4, 3} a
    // series with four episodes and then three.
    return {

        {101,
         QStringLiteral("سکوت کوهستان"),
         QStringLiteral("The Mountain's Silence"),
         QStringLiteral("2022"),
         11,
         QStringLiteral("درام"),
         QStringLiteral("ایران"),
         QStringLiteral(
             "چوپانی پیر در آخرین زمستان روستا تصمیم می‌گیرد گله را از گردنه برف گیر عبور دهد."),
         QStringLiteral("7.4"),
         QStringLiteral("1080p WEB-DL"),
         QStringLiteral("زبان اصلی"),
         true,
         false,
         {},
         205},
        {102,
         QStringLiteral("آخرین قطار"),
         QStringLiteral("The Last Train"),
         QStringLiteral("2021"),
         12,
         QStringLiteral("هیجانی"),
         QStringLiteral("فرانسه"),
         QStringLiteral(
             "مسافران قطار شبانه پاریس متوجه می‌شوند که یکی از آن‌ها مقصد دیگری دارد."),
         QStringLiteral("6.9"),
         QStringLiteral("720p BluRay"),
         QStringLiteral("دوبله فارسی"),
         true,
         true,
         {},
         2},
        {103,
         QStringLiteral("باغ انار"),
         QStringLiteral("Pomegranate Garden"),
         QStringLiteral("2019"),
         13,
         QStringLiteral("خانوادگی"),
         QStringLiteral("ایران"),
         QStringLiteral(
             "سه خواهر پس از سال‌ها برای فروش باغ پدری به شهر کودکی‌شان برمی‌گردند."),
         QStringLiteral("7.8"),
         QStringLiteral("1080p WEB-DL"),
         QStringLiteral("زبان اصلی"),
         false,
         false,
         {},
         350},
        {104,
         QStringLiteral("شب‌های تهران"),
         QStringLiteral("Tehran Nights"),
         QStringLiteral("2023"),
         14,
         QStringLiteral("جنایی"),
         QStringLiteral("ایران"),
         QStringLiteral(
             "کارآگاهی بازنشسته برای پیدا کردن دختر همسایه دوباره به خیابان‌های شهر برمی‌گردد."),
         QStringLiteral("7.1"),
         QStringLiteral("2160p WEB-DL"),
         QStringLiteral("زبان اصلی"),
         true,
         false,
         {},
         260},
        {201,
         QStringLiteral("خانه ساحلی"),
         QStringLiteral("The Beach House"),
         QStringLiteral("2020"),
         15,
         QStringLiteral("معمایی"),
         QStringLiteral("بریتانیا"),
         QStringLiteral(
             "خانواده‌ای که خانه‌ای کنار دریا به ارث برده‌اند، رازهای صاحب قبلی آن را کشف می‌کنند."),
         QStringLiteral("8.2"),
         QStringLiteral("1080p WEB-DL"),
         QStringLiteral("زیرنویس چسبیده"),
         true,
         true,
         {4, 3},
         180},
    };
}

// Generated titles, so that lists have pages to scroll through: names from
// two word lists (and a number once the pairs run out), years, genres,
// scores and languages in turns. Some have no score worth a pill.
std::vector<Title> generatedTitles(int count)
{
    static const char16_t *const firstFa[] = {u"سایه", u"راز",  u"شب",    u"فریاد", u"رویای", u"بازگشت",
                                              u"سفر",  u"آتش",  u"باران", u"قصه",   u"نبرد",  u"خاطرات",
                                              u"آوای", u"جاده", u"پرواز", u"سکوت"};
    static const char *const firstEn[] = {"Shadow",  "Secret", "Night",  "Cry",    "Dream",  "Return",
                                          "Journey", "Fire",   "Rain",   "Tale",   "Battle", "Memories",
                                          "Song",    "Road",   "Flight", "Silence"};
    static const char16_t *const secondFa[] = {u"شهر",  u"دریا",    u"کویر",  u"زمستان", u"ستاره‌ها",
                                               u"جنگل", u"کوهستان", u"پاییز", u"ماه",    u"خانه",
                                               u"رود",  u"باد"};
    static const char *const secondEn[] = {"of the City",  "of the Sea",    "of the Desert",   "of Winter",
                                           "of the Stars", "of the Forest", "of the Mountain", "of Autumn",
                                           "of the Moon",  "of Home",       "of the River",    "of the Wind"};
    static const char16_t *const countries[] = {u"ایران", u"فرانسه", u"ایتالیا", u"ژاپن", u"کره جنوبی", u"آمریکا"};
    static const char16_t *const dubInfo[] = {u"زبان اصلی", u"دوبله فارسی", u"زیرنویس چسبیده"};
    // The Persian and Latin word lists are paired by index, but the sizes are taken from the
    // Persian ones. A word added there needs its Latin partner at the same place, or the Latin
    // lookup runs past its array.
    constexpr int firsts = int(std::size(firstFa));
    constexpr int seconds = int(std::size(secondFa));

    std::vector<Title> list;
    // The count must not be negative: the cast would turn it into a huge size.
    list.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // 16 by 12 words give 192 pairs. Round 0 uses each once; from index 192 on the pairs
        // repeat with the number 2, then 3, so no two generated titles share a name.
        const int round = i / (firsts * seconds);
        // The first word changes with every title, the second after every sixteen: index 17 gives
        // "Secret of the Sea" and index 200 "Rain of the City 2".
        QString fa = QString::fromUtf16(firstFa[i % firsts]) + QLatin1Char(' ')
            + QString::fromUtf16(secondFa[(i / firsts) % seconds]);
        QString en = QString::fromLatin1(firstEn[i % firsts]) + QLatin1Char(' ')
            + QString::fromLatin1(secondEn[(i / firsts) % seconds]);
        if (round > 0) {
            fa += QStringLiteral(" %1").arg(round + 1);
            en += QStringLiteral(" %1").arg(round + 1);
        }
        const Genre &genre = genres()[size_t(i % int(genres().size()))];
        const bool serial = i % 5 == 0;
        // Start years run from 1985 to 2024, so a series always ends after it starts, even under
        // the cap of 2025. Index 5 starts in 1985 + 35 = 2020 and ends in 2020 + 1 + 1, giving
        // "2020-2022".
        const int year = 1985 + (i * 7) % 40;
        Title t;
        // Ids 1001 to 1995 stay clear of the written 101 to 104 and 201. They have to be unique,
        // because findTitle() and the poster cache go by id alone.
        t.id = 1001 + i;
        t.title = fa;
        t.latinName = en;
        t.year =
            serial ? QStringLiteral("%1-%2").arg(year).arg(std::min(2025, year + 1 + i % 4)) : QString::number(year);
        t.genreId = genre.id;
        t.genre = genre.name;
        t.country = QString::fromUtf16(countries[i % int(std::size(countries))]);
        // Needs the country set just above. Passing both texts to one arg() call fills the two
        // places in a single pass, so a percent sign in a name would not be taken for a place
        // marker.
        t.plot = QStringLiteral("داستانی از %1 که در %2 می‌گذرد.").arg(fa, t.country);
        // Scores run from 5.0 to 9.2: index 1 gives 5.0 + 13 / 10 = 6.3, index 10 gives 5.0 + 1 /
        // 10 = 5.1. Index 0 and every 37th after it get "N/A".
        t.imdbScore = i % 37 == 0 ? QStringLiteral("N/A") : QString::number(5.0 + (i * 13 % 43) / 10.0, 'f', 1);
        t.quality = i % 2 ? QStringLiteral("1080p WEB-DL") : QStringLiteral("720p BluRay");
        t.dubInfo = QString::fromUtf16(dubInfo[i % int(std::size(dubInfo))]);
        t.subtitle = i % 2 == 0;
        t.dubbed = i % 3 == 0;
        // Filling seasons is what makes isSerial() true; for the other four of every five titles
        // it stays empty.
        if (serial)
            t.seasons = {8, 6};
        // Steps of 47 degrees set neighbours in a list apart in colour, and the modulo keeps the
        // hue within 0 to 359: index 8 gives 376 - 360 = 16.
        t.hue = (i * 47) % 360;
        list.push_back(std::move(t));
    }
    return list;
}

} // namespace

// Written titles come first, then the generated ones, 1000 in all. The list is const and lives
// until the program ends, which is what lets findTitle() hand out pointers into it.
const std::vector<Title> &titles()
{
    static const std::vector<Title> list = [] {
        std::vector<Title> all = writtenTitles();
        std::vector<Title> more = generatedTitles(generatedTitleCount);
        all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        return all;
    }();
    return list;
}

// The index is built from titles() on the first call. An unknown id gives nullptr, so callers must
// check; a found pointer stays valid and is not the caller's to delete.
const Title *findTitle(qint64 id)
{
    static const std::map<qint64, const Title *> byId = [] {
        std::map<qint64, const Title *> map;
        for (const Title &t : titles())
            map.emplace(t.id, &t);
        return map;
    }();
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

// Only the path, such as "/posters/101.png"; the caller puts the base address in front.
QString posterPath(const Title &title)
{
    return QStringLiteral("/posters/%1.png").arg(title.id);
}

Json summaryJson(const Title &t, const QString &base)
{
    // The ordered JSON type keeps the keys in the order written here. "update" names the last
    // season of a series, so two seasons give season 2 as complete, and is empty for a film.
    // "in_watchlist" is fixed, as no viewer is known here.
    return Json{
        {"ID", t.id},
        {"post_title", s(t.title)},
        {"short_title", s(t.latinName)},
        {"movie_name", s(t.title)},
        {"thumbnail", s(base + posterPath(t))},
        {"update", t.isSerial() ? s(QStringLiteral("فصل %1 کامل شد").arg(t.seasons.size())) : ""},
        {"plot", s(t.plot)},
        {"genre", s(t.genre)},
        {"year", s(t.year)},
        {"imdb_score", s(t.imdbScore)},
        {"quality_info", s(t.quality)},
        {"dub_info", s(t.dubInfo)},
        {"subtitle", t.subtitle},
        {"dubbed", t.dubbed},
        {"in_watchlist", false},
    };
}

namespace {

// Who may use a link: everybody, a signed-in user, or a subscriber. The
// flags say what the asking user may do, as the service works them out.
enum class Tier { open, member, vip, unavailable };

// The tier rules downloading and playTier rules playing, so one link can be playable for a viewer
// who may not download it. The viewer changes only the four flags, not the addresses.
Json linkItem(const QString &base, const QString &name, const QString &file, const QString &subtitle, Tier tier,
              const Viewer &viewer, Tier playTier)
{
    const QString media = base + QStringLiteral("/media/");
    // Without a subtitle file both subtitle fields are an empty string, not the bare media folder
    // address.
    const std::string sub = subtitle.isEmpty() ? std::string() : s(media + subtitle);
    // Kept apart from access so that the two cases differ: for a vip link a guest gets false for
    // both login and access, while a signed-in user without a subscription gets login true and
    // access false.
    const auto signedInFor = [&](Tier t) { return t == Tier::open || viewer.signedIn; };
    // The vip flag counts only together with signedIn. An unavailable link leaves the switch and
    // is refused to everyone, subscribers included.
    const auto accessFor = [&](Tier t) {
        switch (t) {
        case Tier::open: return true;
        case Tier::member: return viewer.signedIn;
        case Tier::vip: return viewer.signedIn && viewer.vip;
        case Tier::unavailable: break;
        }
        return false;
    };
    return Json{
        {"name", s(name)},
        {"link", s(base + QStringLiteral("/files/") + file)},
        {"subtitleLink", sub},
        {"playLink", s(media + file)},
        {"playSubtitleLink", sub},
        {"screenshot", "Encoder: Velmora Studio"},
        {"filesize", "1.2 GB"},
        {"hasAccess", accessFor(tier)},
        {"hasAccessPlay", accessFor(playTier)},
        {"isLogin", signedInFor(tier)},
        {"isLoginPlay", signedInFor(playTier)},
    };
}

// Films alternate between the clip with two audio tracks and an embedded
// subtitle and the clip with a subtitle file beside it.
Json filmLink(const QString &base, const Title &t, const QString &quality, const Viewer &viewer, Tier tier,
              Tier playTier)
{
    // Title 101 gets film.mkv; title 102 gets the mp4 with its srt file.
    if (t.id % 2)
        return linkItem(base, quality, QStringLiteral("film.mkv"), {}, tier, viewer, playTier);
    return linkItem(base, quality, QStringLiteral("film-subtitled.mp4"), QStringLiteral("film-subtitled.srt"), tier,
                    viewer, playTier);
}

// Every title has links in the three languages: some open to everybody, some
// for signed-in users, some for subscribers and one not available yet, so
// that each kind of row shows for a guest and for the demo account.
Json linkRows(const Title &t, const QString &base, const Viewer &viewer)
{
    Json rows = Json::array();
    // The two kinds are shaped differently: a film row holds a single link, while a series has one
    // row per season and language, holding all its episodes. Seasons {4, 3} in three languages
    // make six rows.
    if (!t.isSerial()) {
        struct FilmRow
        {
            const char16_t *subdub;
            const char *quality;
            const char *size;
            Tier tier;
            Tier playTier;
        };
        // The third row is the mixed case: a signed-in user without a subscription may play it but
        // not download it.
        static const FilmRow filmRows[] = {
            {u"زیرنویس چسبیده", "1080p WEB-DL", "2.1 GB", Tier::open, Tier::open},
            {u"زیرنویس چسبیده", "720p WEB-DL", "1.1 GB", Tier::member, Tier::member},
            {u"دوبله فارسی", "1080p BluRay x265", "1.8 GB", Tier::vip, Tier::member},
            {u"دوبله فارسی", "480p", "600 MB", Tier::member, Tier::member},
            {u"زبان اصلی", "2160p HDR", "8.4 GB", Tier::unavailable, Tier::unavailable},
            {u"زبان اصلی", "1080p", "2.0 GB", Tier::vip, Tier::vip},
        };
        // Each film link is named by its quality; the rows have no name, so the
        // groups are headed by their language.
        for (const FilmRow &row : filmRows)
            rows.push_back(Json{
                {"quality", row.quality},
                {"subdub", s(QString::fromUtf16(row.subdub))},
                {"medium_size", row.size},
                {"links",
                 Json::array({filmLink(base, t, QString::fromLatin1(row.quality), viewer, row.tier, row.playTier)})}});
        return rows;
    }
    // One tier is enough here, since each episode passes the same one for downloading and playing.
    struct SeriesRow
    {
        const char16_t *subdub;
        const char *quality;
        Tier tier;
    };
    static const SeriesRow seriesRows[] = {
        {u"زیرنویس چسبیده", "1080p", Tier::member},
        {u"دوبله فارسی", "720p", Tier::vip},
        {u"زبان اصلی", "1080p x265", Tier::member},
    };
    for (size_t season = 0; season < t.seasons.size(); ++season) {
        for (const SeriesRow &row : seriesRows) {
            Json links = Json::array();
            for (int e = 1; e <= t.seasons[season]; ++e) {
                // The first two episodes are open to everybody; the last
                // original one is not available yet.
                Tier tier = e <= 2 ? Tier::open : row.tier;
                // Runs after the rule for the first two episodes and overrides it. With four
                // episodes the x265 row goes open, open, member, unavailable; with two, the second
                // is already unavailable. The row is found by its tier and the "x265" in its
                // label, so changing either drops the case.
                if (row.tier == Tier::member && QByteArray(row.quality).contains("x265") && e == t.seasons[season])
                    tier = Tier::unavailable;
                // Two clips stand in for all episodes: odd numbers give 2 - 1 = 1, even ones 2 - 0
                // = 2, so episode 3 plays episode-1.mkv.
                links.push_back(linkItem(base, QStringLiteral("قسمت %1").arg(e),
                                         QStringLiteral("episode-%1.mkv").arg(2 - e % 2), {}, tier, viewer, tier));
            }
            rows.push_back(Json{{"name", s(QStringLiteral("فصل %1").arg(season + 1))},
                                {"quality", row.quality},
                                {"subdub", s(QString::fromUtf16(row.subdub))},
                                {"medium_size", "450 MB"},
                                {"links", links}});
        }
    }
    return rows;
}

} // namespace

// The default Viewer is a guest, for whom only open links are accessible.
Json detailJson(const Title &t, const QString &base, const Viewer &viewer)
{
    Json d = summaryJson(t, base);
    // The detail form carries this mark under another key, "inWatchList", with the viewer's own
    // value.
    d.erase("in_watchlist");
    d["postType"] = t.isSerial() ? "serial" : "movie";
    d["Links"] = Json{{"linkRow", linkRows(t, base, viewer)}};
    d["inWatchList"] = viewer.inWatchList;
    d["userRate"] = "4.2";
    d["userRateCount"] = "124";
    d["trailer"] = s(base + QStringLiteral("/media/film-subtitled.mp4"));
    d["shbake"] = t.isSerial() ? "BBC" : "";
    d["ageRate"] = "13";
    d["im_duration"] = t.isSerial() ? "45 دقیقه" : "1 ساعت و 52 دقیقه";
    d["im_rate_count"] = "18204";
    // From here "genre" and "year", plain strings in the summary, become arrays of objects with an
    // id and a name. Code reading both forms has to expect both types.
    d["genre"] = Json::array({Json{{"term_id", t.genreId}, {"name", s(t.genre)}}});
    d["country"] = Json::array({Json{{"term_id", 300 + t.id % 7}, {"name", s(t.country)}}});
    d["year"] = Json::array({Json{{"term_id", t.year.toInt()}, {"name", s(t.year)}}});
    d["agents"] =
        Json::array({Json{{"term_id", 5000 + t.id}, {"name", "سارا رحیمی"}, {"taxonomy", "actor"}, {"thumb", ""}},
                     Json{{"term_id", 6000 + t.id}, {"name", "بهرام کاظمی"}, {"taxonomy", "actor"}, {"thumb", ""}}});
    d["director_agents"] =
        Json::array({Json{{"term_id", 7000 + t.id}, {"name", "نادر شریفی"}, {"taxonomy", "director"}}});
    d["writer_agents"] = Json::array({Json{{"term_id", 8000 + t.id}, {"name", "لیلا مرادی"}, {"taxonomy", "writer"}}});
    return d;
}

// Drawing text needs a running QGuiApplication, and the unlocked cache below means calls must come
// from one thread at a time.
QByteArray posterPng(const Title &t)
{
    // Keyed by id alone: once a poster is drawn, a later call with the same id returns it whatever
    // the title's other fields hold.
    static std::map<int, QByteArray> drawn;
    if (const auto it = drawn.find(t.id); it != drawn.end())
        return it->second;
    QImage image(300, 450, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 450);
    sky.setColorAt(0, QColor::fromHsv(t.hue, 120, 230));
    // The modulo keeps the shifted hue in the range fromHsv() accepts: 350 becomes 20.
    sky.setColorAt(1, QColor::fromHsv((t.hue + 30) % 360, 200, 60));
    p.fillRect(image.rect(), sky);
    // A sun and two ridges, different for every title.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 200, 190));
    // The centre lies between 80 and 219, so with a radius of 38 the sun is never cut by the edge.
    // Title 101 gives 80 + 3737 % 140 = 177.
    p.drawEllipse(QPointF(80 + (t.id * 37) % 140, 110), 38, 38);
    for (int layer = 0; layer < 2; ++layer) {
        QPainterPath ridge;
        ridge.moveTo(0, 450);
        // The second ridge starts 60 pixels lower and is darker, so it reads as the nearer one; it
        // has to be drawn after the first to cover it.
        const int top = 250 + layer * 60;
        // Peaks rise 0 to 60 pixels above top in steps of ten. For title 101 at x = 30 the first
        // ridge reaches 250 - 3030 % 70 = 230.
        for (int x = 0; x <= 300; x += 30)
            ridge.lineTo(x, top - ((x * (t.id + layer * 13)) % 70));
        ridge.lineTo(300, 450);
        ridge.closeSubpath();
        p.setBrush(QColor::fromHsv((t.hue + 200) % 360, 90, 70 - layer * 30, 220));
        p.drawPath(ridge);
    }
    p.setPen(QColor(255, 255, 255, 230));
    QFont font = p.font();
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(16, 360, 268, 70), Qt::AlignCenter | Qt::TextWordWrap, t.latinName);
    // Painting has to be finished before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    drawn.emplace(t.id, bytes);
    return bytes;
}

} // namespace velmora::demo
