/*
 * Tests the title page's state objects and helpers with Qt Test, from post JSON to the calls that
 * leave the page. A test builds a post, drives the links panel by taps, play calls or a resume,
 * and then compares what a recorder logged in place of the real navigation, toasts, choosers,
 * player and downloads. Those hooks are shared by the whole process, so they are installed before
 * each test and put back after it, and each test also gets its own storage directory. Work the
 * test can await goes through waitFor; work the state starts by itself is polled with the QTRY
 * macros. Two tests also run a local fake service and go through the real queries.
 */
#include "pages/title/linkactions.h"
#include "pages/title/linksstate.h"
#include "pages/title/titlestate.h"

#include "core/base/appinfo.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/querycache.h"
#include "core/query/watchhistory.h"
#include "core/store/storage.h"

#include "support/fakeservice.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;

namespace {

// What the links panel did outside itself.
struct Recorder
{
    // The lists grow in call order, so comparing a whole list also catches an extra or repeated
    // call, not just a missing one.
    QStringList navigations;
    QStringList toasts;
    QStringList copied;
    // One property map per chooser opened; an empty list proves that no chooser was shown.
    QList<QVariantMap> choosers;
    // Taken from the front, one per chooser. An empty list, or a nullopt entry, acts like a
    // chooser closed without a tap.
    QList<std::optional<QString>> answers; // the next chooser taps
    // Ids of the programs reported as present. Empty by default, so an outside player counts as
    // missing until a test adds it.
    QStringList installed;
    QStringList started; // "id url"
    bool startFails = false;
    QStringList opened;
    bool freeMode = false;
    QList<PlayRequest> plays;
    // One inner list per hand-over: the outer size counts calls, the inner size counts files.
    QList<QList<AddDownload>> downloads;
    bool downloadFails = false;

    // Points the process-wide hooks at this recorder. The lambdas keep the recorder's address, so
    // it must stay in place and outlive them until cleanup swaps them out.
    void install()
    {
        LinkServices &s = linkServices();
        s.navigate = [this](const QString &l) { navigations << l; };
        s.toast = [this](const QString &t) { toasts << t; };
        // The coroutine hooks take their arguments by value, so the coroutine frame owns its own
        // copy whatever the caller does with the original.
        s.copyText = [this](QString text) -> QCoro::Task<> {
            copied << text;
            co_return;
        };
        s.installed = [this](const KnownApp &app) { return installed.contains(app.id); };
        s.openInApp = [this](QString id, QString url) -> QCoro::Task<> {
            // Logged before the possible throw, so a failed start can still be checked for the id
            // and address it was given.
            started << id + QLatin1Char(' ') + url;
            if (startFails)
                throw AppError(QStringLiteral("cannot start"));
            co_return;
        };
        s.openExternal = [this](QString url) -> QCoro::Task<bool> {
            opened << url;
            co_return true;
        };
        s.chooser = [this](QVariantMap properties) -> QCoro::Task<std::optional<QString>> {
            choosers << properties;
            co_return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        };
        // Read at each call, so a test can flip the flag after a state has been built and see the
        // effect on the next question.
        s.freeMode = [this] { return freeMode; };
        MediaActions::onPlay = [this](PlayRequest r) -> QCoro::Task<> {
            plays << r;
            co_return;
        };
        MediaActions::onAddDownloads = [this](QList<AddDownload> list) -> QCoro::Task<> {
            // Recorded before the failure is thrown, so a refused hand-over still adds an entry to
            // the list.
            downloads << list;
            if (downloadFails)
                throw AppError(QStringLiteral("disk full"));
            co_return;
        };
    }
};

// The two access flags of a link. With no play flags beside them, the guard sends false/false to
// "/auth" and true/false to "/vip", and lets true/true through.
Json flags(bool login, bool access)
{
    return Json{{"isLogin", login}, {"hasAccess", access}};
}

// One link as the service would describe it. The download and stream addresses differ only in
// host, files.example against media.example, so a recorded address tells which of the two was
// used.
Json link(const QString &name, Json flagSet, const QString &file = QStringLiteral("a.mkv"))
{
    // The flags object is the base that the other fields are added to, so extra keys in it, such
    // as hasAccessPlay, stay in the link.
    Json l = std::move(flagSet);
    l["name"] = name.toStdString();
    l["link"] = ("https://files.example/" + file).toStdString();
    l["playLink"] = ("https://media.example/" + file).toStdString();
    l["filesize"] = "700 MB";
    return l;
}

// One link row. In the series tests the name is the season and the links are its episodes; the
// film tests leave the name empty and put one link in each row.
Json row(const QString &name, const QString &quality, const QString &subdub, Json links)
{
    return Json{{"name", name.toStdString()},
                {"quality", quality.toStdString()},
                {"subdub", subdub.toStdString()},
                {"links", std::move(links)}};
}

// A film post around the given rows. Its id and short title come back in expected values, such as
// position key "4521" and file name "Sample [1080p - ...]", so changing them here breaks those
// checks.
PostDetail film(Json rows, qint64 id = 4521)
{
    return PostDetail::fromJson(makeRef(Json{{"ID", id},
                                             {"postType", "movie"},
                                             {"post_title", "دانلود فیلم نمونه"},
                                             {"short_title", "Sample"},
                                             {"thumbnail", "https://img.example/p.jpg"},
                                             {"Links", Json{{"linkRow", std::move(rows)}}}}));
}

// A series post around the given rows. The expected play title and file names come from
// movie_name, "Sample Show", not from the post title.
PostDetail series(Json rows, qint64 id = 77)
{
    return PostDetail::fromJson(makeRef(Json{{"ID", id},
                                             {"postType", "serial"},
                                             {"post_title", "سریال نمونه"},
                                             {"movie_name", "Sample Show"},
                                             {"Links", Json{{"linkRow", std::move(rows)}}}}));
}

// Numbers episodes from 1 and asks flagsOf for each number, so a test can lock a single one.
// Episode 3 becomes "قسمت 3" with file e3.mkv and sits at index 2.
Json episodes(int count, const std::function<Json(int)> &flagsOf)
{
    Json list = Json::array();
    for (int e = 1; e <= count; ++e)
        list.push_back(link(QStringLiteral("قسمت %1").arg(e), flagsOf(e), QStringLiteral("e%1.mkv").arg(e)));
    return list;
}

// An index past the end gives an empty map instead of an assertion; its values then read as an
// empty string, 0 or false.
QVariantMap at(const QVariantList &list, int i)
{
    return list.value(i).toMap();
}

} // namespace

// Qt Test runs the private slots in order of declaration. init and cleanup wrap each test function
// and each row of a table, so rows can't see one another's recorded calls. A slot ending in _data
// fills the table for the slot of the same name.
class TestTitlePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void facts_data();
    void facts();
    void castAndNotes();
    void resumeTarget();
    void guard_data();
    void guard();
    void chooserRunsTheTappedOption();
    void chooserNeedsAWebAddress();
    void handOffs();
    void filmRows();
    void filmPlayAndResume();
    void seriesSeasonsAndCards();
    void seriesPlaylistSkipsUnplayable();
    void seriesTilesAndSeenMarks();
    void downloadAllAndCopyAll();
    void seriesResume();
    void mainRoadAgainstTheService();
    void titleWithoutAnIdFails();
    void trailerButtonNeedsAWebAddress_data();
    void trailerButtonNeedsAWebAddress();

private:
    // A member rather than a local of init, because the installed hooks point into it for as long
    // as the test runs.
    Recorder rec;
    // Holds the directory under the open storage. It is replaced only in the next init, after
    // cleanup has deleted the storage that used it.
    std::unique_ptr<QTemporaryDir> dir;
};

#ifndef Q_MOC_RUN
// Sets the key once for the run. The tests with a fake service hand the same key to that service,
// so both sides agree.
void TestTitlePage::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
}

void TestTitlePage::init()
{
    // Assigning a new directory also removes the one from the previous test, so no history is
    // carried over.
    dir = std::make_unique<QTemporaryDir>();
    storage = velmora::waitFor(Storage::open(dir->path(), this));
    // Assignment clears the logs and switches while rec keeps its address, which is what the hooks
    // capture.
    rec = Recorder();
    rec.install();
}

// Undoes install even when the test failed part way, since Qt Test still calls it then. It also
// covers tests that cleared a media hook themselves.
void TestTitlePage::cleanup()
{
    linkServices() = platformLinkServices();
    MediaActions::onPlay = nullptr;
    MediaActions::onAddDownloads = nullptr;
    // Deleted by hand so that the next init opens a new storage on a new directory.
    delete storage.data();
}

// Each row is the JSON of a post's fields with the expected score, vote count and remaining texts,
// in display order. An empty score stands for no score at all.
void TestTitlePage::facts_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("texts");

    // Shows each change of format at once: 18204 gains a separator and brackets, two countries are
    // joined with "، ", the duration is trimmed, the age gets a plus sign and the channel loses
    // its own.
    QTest::newRow("full") << R"({"imdb_score":"7.9","im_rate_count":"18204","year":[{"term_id":1,"name":"2020"}],
        "country":[{"term_id":2,"name":"ایران"},{"term_id":3,"name":"فرانسه"}],"im_duration":" 95 دقیقه ",
        "ageRate":"13","shbake":"+HBO"})"
                          << "7.9"
                          << "(18,204)" << QStringList{"2020", "ایران، فرانسه", "95 دقیقه", "+13", "HBO"};
    // Without a usable score the vote count is dropped too, although a count of 5 would be valid
    // by itself.
    QTest::newRow("zero score") << R"({"imdb_score":"0","im_rate_count":"5"})"
                                << ""
                                << "" << QStringList{};
    QTest::newRow("N/A") << R"({"imdb_score":"N/A"})"
                         << ""
                         << "" << QStringList{};
    // The reverse case: a count of "0" is hidden while the score stays. A channel without a plus
    // sign is kept as it is.
    QTest::newRow("no count") << R"({"imdb_score":"6.1","im_rate_count":"0","shbake":"BBC"})"
                              << "6.1"
                              << "" << QStringList{"BBC"};
    // A string or an object where a list is expected is treated as no value, and a channel that is
    // only "+" leaves no text behind.
    QTest::newRow("wrong list types") << R"({"year":"2020","country":{},"shbake":"+"})"
                                      << ""
                                      << "" << QStringList{};
}

void TestTitlePage::facts()
{
    QFETCH(QString, fields);
    const FactsLine line = factsOf(PostDetail::fromJson(makeRef(Json::parse(fields.toStdString()))));
    // The score is optional; value_or turns a missing one into the empty string the table uses.
    QTEST(line.score.value_or(QString()), "score");
    QTEST(line.count, "count");
    QTEST(line.texts, "texts");
}

void TestTitlePage::castAndNotes()
{
    // The actors come first in the input and "سارا" appears as both actor and writer agent, so the
    // expected list shows that order follows the three fields, while the role follows each entry's
    // own taxonomy.
    const PostDetail post = PostDetail::fromJson(makeRef(Json::parse(R"({
        "agents":[{"term_id":5,"name":"سارا","taxonomy":"actor"},{"term_id":6,"name":"Guest","taxonomy":"host"}],
        "director_agents":[{"term_id":7,"name":"نادر","taxonomy":"director","thumb":"https://i/n.jpg"}],
        "writer_agents":[{"term_id":8,"name":"لیلا","taxonomy":"writer"}, {"term_id":5,"name":"سارا","taxonomy":"actor"}]
    })")));
    const std::vector<CastEntry> cast = castOf(post);
    QStringList shown;
    for (const CastEntry &e : cast)
        shown << e.name + QLatin1Char('/') + e.role;
    // Directors, actors, writers, duplicates kept; an unknown role is blank.
    QCOMPARE(shown, (QStringList{"نادر/کارگردان", "سارا/بازیگر", "Guest/", "لیلا/نویسنده", "سارا/بازیگر"}));
    QCOMPARE(cast[0].thumb, QStringLiteral("https://i/n.jpg"));
    // The link carries the taxonomy, the term id and a heading of role plus name. The guest below
    // has no known role, so the heading is the name alone.
    QCOMPARE(cast[0].location, browseLink("director", 7, "کارگردان نادر", true));
    QCOMPARE(cast[2].location, browseLink("host", 6, "Guest", true));
    QVERIFY(castOf(PostDetail::fromJson(makeRef(Json::object()))).empty());

    // Text made only of spaces counts as absent, the same as nullopt, so no note is made.
    QVERIFY(notesOf(QString("  "), std::nullopt).empty());
    const std::vector<PostNote> one = notesOf(std::nullopt, QString(" 1080p "));
    QCOMPARE(one.size(), size_t(1));
    QCOMPARE(one[0].title, QStringLiteral("توضیحات کیفیت"));
    QCOMPARE(one[0].text, QStringLiteral("1080p"));
    // With both texts present the dubbing note comes first.
    QCOMPARE(notesOf(QString("d"), QString("q")).front().kind, QStringLiteral("dub"));
}

void TestTitlePage::resumeTarget()
{
    LinkLocator episode;
    episode.seasonKey = QStringLiteral("#2");
    episode.episodeName = QStringLiteral("قسمت 3");
    episode.group = SubdubGroup::dubbed;
    episode.quality = QStringLiteral("720p");
    PlayedEntry other;
    other.postId = 5;
    other.locator = LinkLocator{}.toJson();
    PlayedEntry newest;
    newest.postId = 77;
    newest.locator = episode.toJson();
    PlayedEntry older;
    older.postId = 77;
    PlayedEntry bare;
    bare.postId = 9;
    bare.locator = Json::object();

    // The order matters: an entry of another post stands first, so the match must be by id, and
    // two entries share id 77, so the first of them must win. The second has a default locator and
    // would compare unequal.
    const std::vector<PlayedEntry> played{other, newest, older, bare};
    QCOMPARE(resumeTargetOf(played, 77, true), std::optional<LinkLocator>(episode));
    // The false argument turns resuming off even though a matching entry exists.
    QCOMPARE(resumeTargetOf(played, 77, false), std::nullopt);
    QCOMPARE(resumeTargetOf(played, 123, true), std::nullopt);
    // An entry without a locator gives an empty one.
    QCOMPARE(resumeTargetOf(played, 9, true), std::optional<LinkLocator>(LinkLocator{}));
}

// Each row gives a link, the mode and the expected outcome. A refusal either navigates or shows a
// toast, never both, and an allowed link does neither.
void TestTitlePage::guard_data()
{
    QTest::addColumn<QString>("linkJson");
    QTest::addColumn<bool>("play");
    QTest::addColumn<bool>("freeMode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("navigated");
    QTest::addColumn<QString>("toasted");

    const QString unavailable = QStringLiteral("این لینک در حال حاضر در دسترس نیست");
    // Missing flags behave like false ones, which is why this row and the next expect the same
    // page.
    QTest::newRow("no flags") << "{}" << false << false << false << "/auth"
                              << "";
    QTest::newRow("both false") << R"({"isLogin":false,"hasAccess":false})" << false << false << false << "/auth"
                                << "";
    QTest::newRow("needs vip") << R"({"isLogin":true,"hasAccess":false})" << false << false << false << "/vip"
                               << "";
    // In free mode a signed-in user without access is not sent to "/vip"; a toast says the link is
    // unavailable.
    QTest::newRow("needs vip, free mode")
        << R"({"isLogin":true,"hasAccess":false})" << false << true << false << "" << unavailable;
    QTest::newRow("open") << R"({"isLogin":true,"hasAccess":true})" << false << false << true << ""
                          << "";
    // Without flags of its own, play mode is judged by the download flags.
    QTest::newRow("play falls back") << R"({"isLogin":true,"hasAccess":true})" << true << false << true << ""
                                     << "";
    // Each play flag replaces only its own counterpart. hasAccessPlay turns access off, while the
    // missing isLoginPlay still falls back to isLogin, so the result is "/vip" and not "/auth".
    QTest::newRow("play flag wins when false")
        << R"({"isLogin":true,"hasAccess":true,"hasAccessPlay":false})" << true << false << false << "/vip"
        << "";
    QTest::newRow("play flag wins when true")
        << R"({"isLogin":false,"hasAccess":false,"isLoginPlay":true,"hasAccessPlay":true})" << true << false << true
        << ""
        << "";
}

void TestTitlePage::guard()
{
    QFETCH(QString, linkJson);
    QFETCH(bool, play);
    QFETCH(bool, freeMode);
    QFETCH(QString, navigated);
    QFETCH(QString, toasted);
    rec.freeMode = freeMode;
    const LinkItem l = LinkItem::fromJson(Json::parse(linkJson.toStdString()));
    QTEST(LinkActions().guard(l, play ? LinkMode::play : LinkMode::download), "ok");
    // Compares the whole list, so a guard that also navigates elsewhere, or navigates twice,
    // fails.
    QCOMPARE(rec.navigations, navigated.isEmpty() ? QStringList{} : QStringList{navigated});
    QCOMPARE(rec.toasts, toasted.isEmpty() ? QStringList{} : QStringList{toasted});
}

void TestTitlePage::chooserRunsTheTappedOption()
{
    const LinkItem l = LinkItem::fromJson(link("x", flags(true, true)));
    int played = 0;
    int downloaded = 0;
    // Queues one answer, replacing anything left over, and waits for the run to end. The first
    // callback counts downloads, the second plays.
    const auto run = [&](LinkMode mode, std::optional<QString> answer) {
        rec.answers = {answer};
        velmora::waitFor(LinkActions().chooseAndRun(
            mode, l, {"دوبله فارسی", "", "720p"}, [&] { ++downloaded; }, [&] { ++played; }, "نمونه"));
    };

    // The built-in option calls the callback that belongs to the mode and leaves the other alone.
    run(LinkMode::play, QStringLiteral("internal"));
    QCOMPARE(played, 1);
    QCOMPARE(downloaded, 0);
    const QVariantMap props = rec.choosers.last();
    QCOMPARE(props.value("heading").toString(), QStringLiteral("پخش با"));
    QCOMPARE(props.value("title").toString(), QStringLiteral("نمونه"));
    // Empty info texts are left out.
    QCOMPARE(props.value("info").toString(), QStringLiteral("دوبله فارسی · 720p"));
    QStringList keys;
    for (const QVariant &o : props.value("options").toList())
        keys << o.toMap().value("key").toString();
    // The full option list is offered although no program is marked as installed yet; being
    // installed matters only after the tap.
    QCOMPARE(keys, (QStringList{"internal", "vlc", "potplayer", "kmplayer", "copy"}));

    run(LinkMode::download, QStringLiteral("internal"));
    QCOMPARE(downloaded, 1);
    QCOMPARE(rec.choosers.last().value("heading").toString(), QStringLiteral("دانلود با"));

    // The copy option copies the stream in play mode, the file in download mode.
    run(LinkMode::play, QStringLiteral("copy"));
    run(LinkMode::download, QStringLiteral("copy"));
    QCOMPARE(rec.copied, (QStringList{"https://media.example/a.mkv", "https://files.example/a.mkv"}));
    QCOMPARE(rec.toasts, (QStringList{"لینک کپی شد", "لینک کپی شد"}));

    // A program that is not installed cannot be chosen; one that fails to start says so.
    rec.toasts.clear();
    // The first try is silent as well: the toast list checked below holds only the message of the
    // later, failed start.
    run(LinkMode::play, QStringLiteral("vlc"));
    QVERIFY(rec.started.isEmpty());
    rec.installed = {"vlc"};
    rec.startFails = true;
    run(LinkMode::play, QStringLiteral("vlc"));
    QCOMPARE(rec.started, QStringList{"vlc https://media.example/a.mkv"});
    QCOMPARE(rec.toasts, QStringList{"اجرای برنامه ممکن نشد"});

    // The browser option hands the file address to the system and calls no callback.
    run(LinkMode::download, QStringLiteral("browser"));
    QCOMPARE(rec.opened, QStringList{"https://files.example/a.mkv"});

    // Closed without a choice: nothing runs.
    run(LinkMode::play, std::nullopt);
    // Still the counts from the two built-in runs, so copying, outside programs, the browser and
    // closing never reached the callbacks.
    QCOMPARE(played, 1);
    QCOMPARE(downloaded, 1);
}

void TestTitlePage::chooserNeedsAWebAddress()
{
    int runs = 0;
    // The flags are open so that the guard lets the link pass and only the kind of address can
    // stop it.
    Json item = flags(true, true);
    item["link"] = "file:///etc/passwd";
    item["playLink"] = "javascript:alert(1)";
    // A waiting answer makes the check stronger: had a chooser opened, it would have picked the
    // built-in option and raised the counter.
    rec.answers = {QStringLiteral("internal")};
    velmora::waitFor(LinkActions().chooseAndRun(
        LinkMode::download, LinkItem::fromJson(item), {}, [&] { ++runs; }, [&] { ++runs; }, "t"));
    QVERIFY(rec.choosers.isEmpty());
    QCOMPARE(runs, 0);

    // A link the guard refuses opens no chooser either.
    velmora::waitFor(LinkActions().chooseAndRun(
        LinkMode::play, LinkItem::fromJson(link("x", flags(false, false))), {}, [] {}, [] {}, "t"));
    QVERIFY(rec.choosers.isEmpty());
    // The guard itself sends the user to sign in before any chooser is considered.
    QCOMPARE(rec.navigations, QStringList{"/auth"});
}

void TestTitlePage::handOffs()
{
    const LinkActions actions;
    // Three entries for the hand-over; the third differs from the first only in its ftp address,
    // which is not a web address.
    AddDownload a;
    a.id = "dl_1";
    a.url = "https://f/1.mkv";
    AddDownload b = a;
    b.id = "dl_2";
    AddDownload local = a;
    local.url = "ftp://f/3.mkv";

    // An empty list must reach neither the download hook nor the toasts: the checks below count
    // two hand-overs, and the first toast belongs to the single file.
    velmora::waitFor(actions.startDownloads({}));
    velmora::waitFor(actions.startDownloads({a}));
    velmora::waitFor(actions.startDownloads({a, b, local}));
    QCOMPARE(rec.downloads.size(), 2);
    // Three were passed and two arrived. The ftp entry was dropped, and the toast counts what was
    // handed over, not what was asked for.
    QCOMPARE(rec.downloads.last().size(), 2);
    // First the hook throws, then there is no hook at all. Each gives its own toast, and neither
    // error escapes to the caller.
    rec.downloadFails = true;
    velmora::waitFor(actions.startDownloads({a}));
    MediaActions::onAddDownloads = nullptr;
    velmora::waitFor(actions.startDownloads({a}));
    QCOMPARE(rec.toasts,
             (QStringList{"به دانلودها اضافه شد", "2 فایل به دانلودها اضافه شد", "افزودن به دانلودها ممکن نشد",
                          "دانلود منیجر هنوز آماده نیست"}));

    rec.toasts.clear();
    MediaActions::onPlay = nullptr;
    actions.play(PlayRequest{});
    QCOMPARE(rec.toasts, QStringList{"پلیر داخلی هنوز آماده نیست"});

    // Copying a list: only usable links; none usable runs the guard on the first.
    rec.toasts.clear();
    const LinkItem open1 = LinkItem::fromJson(link("1", flags(true, true), "1.mkv"));
    const LinkItem open2 = LinkItem::fromJson(link("2", flags(true, true), "2.mkv"));
    const LinkItem locked = LinkItem::fromJson(link("3", flags(true, false), "3.mkv"));
    // The locked link in the middle is skipped and the other two keep their order, one address per
    // line.
    velmora::waitFor(actions.copy({open1, locked, open2}));
    QCOMPARE(rec.copied, QStringList{"https://files.example/1.mkv\nhttps://files.example/2.mkv"});
    QCOMPARE(rec.toasts, QStringList{"2 لینک کپی شد"});
    // The first link has no flags and leads to "/auth"; the second would lead to "/vip". The
    // single navigation shows that the first one decides.
    velmora::waitFor(actions.copy({LinkItem::fromJson(link("4", Json::object())), locked}));
    QCOMPARE(rec.navigations, QStringList{"/auth"});
    velmora::waitFor(actions.copy({}));
    // Still one copy: neither the refused list nor the empty one touched the clipboard.
    QCOMPARE(rec.copied.size(), 1);
}

void TestTitlePage::filmRows()
{
    // A link with full access but no usable address: an ftp file and no stream. Only the address
    // can make it unplayable.
    Json ftp = link("720P", flags(true, true));
    ftp["link"] = "ftp://x/a.mkv";
    ftp["playLink"] = nullptr;
    // Four rows become two groups by their subtitle or dubbing text: subtitled with a full and a
    // guest link, dubbed with a link that lacks access and the ftp one.
    LinksState state(film(Json::array({
        row("", "", "زیرنویس چسبیده", Json::array({link("1080p BluRay  x265", flags(true, true))})),
        row("", "", "زیرنویس چسبیده", Json::array({link("", flags(false, false))})),
        row("", "", "دوبله فارسی", Json::array({link("4K HDR", flags(true, false))})),
        row("", "720P", "دوبله فارسی", Json::array({ftp})),
    })));
    const QVariantList groups = state.groups();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(at(groups, 0).value("accent").toString(), QStringLiteral("blue"));
    QCOMPARE(at(groups, 1).value("accent").toString(), QStringLiteral("red"));
    const QVariantList sub = at(groups, 0).value("rows").toList();
    const QVariantList dub = at(groups, 1).value("rows").toList();
    // The link name is split at its resolution and the double space in the rest is reduced to one.
    QCOMPARE(at(sub, 0).value("resolution").toString(), QStringLiteral("1080p"));
    QCOMPARE(at(sub, 0).value("extra").toString(), QStringLiteral("BluRay x265"));
    QCOMPARE(at(sub, 0).value("button").toString(), QStringLiteral("download"));
    QVERIFY(at(sub, 0).value("playable").toBool());
    // An empty link name is replaced by a general word for a link.
    QCOMPARE(at(sub, 1).value("name").toString(), QStringLiteral("لینک"));
    QCOMPARE(at(sub, 1).value("button").toString(), QStringLiteral("login"));
    QVERIFY(!at(sub, 1).value("playable").toBool());
    // No resolution is recognised in this name, so the whole of it is shown and the resolution
    // stays empty.
    QCOMPARE(at(dub, 0).value("name").toString(), QStringLiteral("4K HDR"));
    QCOMPARE(at(dub, 0).value("resolution").toString(), QString());
    QCOMPARE(at(dub, 0).value("button").toString(), QStringLiteral("subscribe"));
    QVERIFY(!at(dub, 0).value("playable").toBool());
    // An address that is not a web address is not offered.
    QCOMPARE(at(dub, 1).value("resolution").toString(), QStringLiteral("720P"));
    QVERIFY(!at(dub, 1).value("playable").toBool());
    // The same row asked for a subscription a moment ago. The button is worked out again on each
    // groups() call, so the state need not be rebuilt.
    rec.freeMode = true;
    QCOMPARE(at(at(state.groups(), 1).value("rows").toList(), 0).value("button").toString(),
             QStringLiteral("unavailable"));

    // Taps of the main button by kind.
    state.tapMain(0, 1);
    state.tapMain(1, 0);
    rec.freeMode = false;
    state.tapMain(1, 0);
    QCOMPARE(rec.navigations, (QStringList{"/auth", "/vip"}));
    QCOMPARE(rec.toasts, QStringList{"این لینک در حال حاضر در دسترس نیست"});
    // A download row without an address opens no chooser.
    state.tapMain(1, 1);
    QTRY_VERIFY(rec.choosers.isEmpty());
}

void TestTitlePage::filmPlayAndResume()
{
    const Json rows = Json::array({
        row("", "", "زیرنویس چسبیده", Json::array({link("1080p", flags(true, true), "sub.mkv")})),
        row("", "", "زبان اصلی", Json::array({link("720p", flags(true, true), "o720.mkv")})),
        row("", "", "زبان اصلی", Json::array({link("1080p", flags(true, true), "o1080.mkv")})),
    });
    // The third row is the only one that matches both group and quality: the first shares the
    // quality, the second the group.
    LinkLocator target;
    target.group = SubdubGroup::original;
    target.quality = QStringLiteral("1080p");
    LinksState state(film(rows), target);
    state.resumeOnce();
    // The second call must do nothing. Each state resumes at most once, so the page may call it
    // again without starting a second playback.
    state.resumeOnce();
    QCOMPARE(rec.plays.size(), 1);
    // Refers into the recorder's list, which may move its items when the next play is appended, so
    // read it only before that.
    const PlayRequest &r = rec.plays.first();
    QCOMPARE(r.postId, 4521);
    QCOMPARE(r.items.size(), 1);
    QCOMPARE(r.index, 0);
    QVERIFY(r.history);
    QCOMPARE(r.thumbnail, std::optional<QString>("https://img.example/p.jpg"));
    QCOMPARE(r.items[0].url, QStringLiteral("https://media.example/o1080.mkv"));
    // A film's position is kept under the post id alone, and a film has no seen mark, since there
    // are no episodes to tell apart.
    QCOMPARE(r.items[0].positionKey, QStringLiteral("4521"));
    QCOMPARE(r.items[0].seenKey, std::nullopt);
    QCOMPARE(r.items[0].locator, target);
    QVERIFY(rec.choosers.isEmpty());

    // A target whose group is missing plays the first quality of the first group.
    LinkLocator missing;
    // No row is dubbed and none is 480p, so the fallback has to give up both parts of the target.
    missing.group = SubdubGroup::dubbed;
    missing.quality = QStringLiteral("480p");
    LinksState other(film(rows), missing);
    other.resumeOnce();
    QCOMPARE(rec.plays.size(), 2);
    QCOMPARE(rec.plays.last().items[0].url, QStringLiteral("https://media.example/sub.mkv"));

    // The resume still goes through the play guard.
    LinksState locked(film(Json::array({row("", "1080p", "", Json::array({link("a", flags(true, false))}))})),
                      LinkLocator{});
    locked.resumeOnce();
    QCOMPARE(rec.plays.size(), 2);
    QCOMPARE(rec.navigations, QStringList{"/vip"});

    // Without a target nothing plays.
    LinksState plain(film(rows));
    // Even the empty locator above was a target, stopped only by the guard. A state built with no
    // target does not ask the guard at all.
    plain.resumeOnce();
    QCOMPARE(rec.plays.size(), 2);
}

void TestTitlePage::seriesSeasonsAndCards()
{
    const auto open = [](int) { return flags(true, true); };
    // Season 2 has two rows and season 1 has one, so there are two tabs but three cards in all.
    LinksState state(series(Json::array({
        row("فصل 1", "1080p", "زیرنویس چسبیده", episodes(3, open)),
        row("فصل 2", "720p", "دوبله فارسی", episodes(5, open)),
        row("فصل 2", "1080p", "زیرنویس چسبیده", episodes(4, open)),
    })));
    const QVariantList seasons = state.seasons();
    QCOMPARE(seasons.size(), 2);
    // The rows of season 2 hold 5 and 4 episodes with the same names. The tab shows 5, not the sum
    // of 9.
    QCOMPARE(at(seasons, 1).value("episodes").toInt(), 5);
    // The last season is selected with every card closed; dubbed comes first.
    QCOMPARE(state.selectedSeason(), 1);
    QVariantList cards = state.sections();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(at(cards, 0).value("group").toString(), QStringLiteral("dubbed"));
    QVERIFY(!at(cards, 0).value("expanded").toBool());
    QCOMPARE(at(cards, 0).value("count").toInt(), 5);

    // The first card is opened once; the second is opened and closed again, so only the first
    // remains open.
    state.toggleSection(0);
    state.toggleSection(1);
    state.toggleSection(1);
    QCOMPARE(state.expanded().size(), 1);
    QVERIFY(at(state.sections(), 0).value("expanded").toBool());
    // Tapping the selected tab again closes every card.
    state.selectSeason(1);
    QVERIFY(state.expanded().isEmpty());
    // Season 1 has a single row, so one card shows that the sections follow the selected tab.
    state.selectSeason(0);
    QCOMPARE(state.sections().size(), 1);

    // A resume target whose season is gone selects the last season.
    LinkLocator gone;
    gone.seasonKey = QStringLiteral("no-such-season");
    gone.episodeName = QStringLiteral("قسمت 1");
    LinksState resumed(series(Json::array({row("فصل 1", "1080p", "", episodes(2, open)),
                                           row("فصل 3", "1080p", "", episodes(2, open))})),
                       gone);
    QCOMPARE(resumed.selectedSeason(), 1);

    // A series without rows must give empty lists, with no season to select.
    LinksState empty(series(Json::array()));
    QVERIFY(empty.empty());
    QVERIFY(empty.sections().isEmpty());
}

void TestTitlePage::seriesPlaylistSkipsUnplayable()
{
    // Six episodes, all open for download, but the second may not be played because its play flag
    // overrides the general one.
    LinksState state(series(Json::array({row("فصل 2", "720p", "دوبله فارسی", episodes(6, [](int e) {
                                                 Json f = flags(true, true);
                                                 if (e == 2)
                                                     f["hasAccessPlay"] = false;
                                                 return f;
                                             }))})));
    // The key is read back from the state instead of being written out, so the checks below depend
    // on how keys are combined and not on how a season key is formed.
    const QString key = state.seasonList().first().key;
    state.playFromSection(0, QStringLiteral("قسمت 4"));
    QCOMPARE(rec.plays.size(), 1);
    const PlayRequest &r = rec.plays.first();
    // Episodes 1, 3, 4, 5 and 6 remain. Episode 4 is therefore at index 2, not 3: the index must
    // be counted after the filtering.
    QCOMPARE(r.items.size(), 5);
    QCOMPARE(r.index, 2);
    QCOMPARE(r.title, QStringLiteral("Sample Show"));
    QCOMPARE(r.items[2].label, std::optional<QString>(state.seasonList().first().label + " · قسمت 4"));
    // The two keys are built differently: the position key has the post id and colons, the seen
    // mark has the season key, a bar and the episode name. Saved history depends on both forms.
    QCOMPARE(r.items[2].positionKey, "77:" + key + ":قسمت 4");
    QCOMPARE(r.items[2].seenKey, std::optional<QString>(key + "|قسمت 4"));
    QCOMPARE(r.items[2].locator.group, SubdubGroup::dubbed);

    // The unplayable episode itself is sent through the play guard only.
    state.playFromSection(0, QStringLiteral("قسمت 2"));
    QCOMPARE(rec.plays.size(), 1);
    // Episode 2 was left out of the list above, yet tapping it must still tell the user why, here
    // by way of "/vip".
    QCOMPARE(rec.navigations, QStringList{"/vip"});
    // A name that is not in the card does nothing.
    state.playFromSection(0, QStringLiteral("قسمت 9"));
    QCOMPARE(rec.plays.size(), 1);
}

void TestTitlePage::seriesTilesAndSeenMarks()
{
    // Indexes are one below the episode numbers: episode 3 is locked by its flags, episode 2 then
    // loses its name and episode 1 both its addresses.
    Json list = episodes(4, [](int e) { return flags(true, e != 3); });
    list[1]["name"] = "";
    list[0]["playLink"] = nullptr;
    list[0]["link"] = nullptr;
    LinksState state(series(Json::array({row("فصل 1", "1080p", "", list)})));
    const QString key = state.seasonList().first().key;
    // Written after the state was built, so the state has to be told to read the marks again
    // before the tiles can show it.
    WatchHistory::markSeen(77, key + "|");
    state.refreshSeen();
    const QVariantList tiles = at(state.sections(), 0).value("tiles").toList();
    // Tiles and entries are compared by index, so the loop does not depend on the order in which
    // the section keeps its episodes.
    const QList<SectionEntry> entries = state.seasonList().first().sections.first().links;
    QCOMPARE(tiles.size(), 4);
    QCOMPARE(entries.size(), 4);
    for (int i = 0; i < entries.size(); ++i) {
        const QVariantMap tile = tiles[i].toMap();
        const QString name = entries[i].name;
        // An unnamed episode is named by its place; its seen mark is the season key and "|".
        QCOMPARE(tile.value("name").toString(), name.isEmpty() ? QStringLiteral("قسمت %1").arg(i + 1) : name);
        QCOMPARE(tile.value("seen").toBool(), name.isEmpty());
        // For tiles, playable depends on the address and locked on the access. Locked episode 3
        // still counts as playable, while a film row without access does not.
        QCOMPARE(tile.value("playable").toBool(), name != u"قسمت 1");
        QCOMPARE(tile.value("locked").toBool(), name == u"قسمت 3");
    }

    // Closing the player reads the marks again.
    QSignalSpy changed(&state, &LinksState::changed);
    WatchHistory::markSeen(77, key + "|قسمت 3");
    MediaActions::notePlayerClosed();
    // Exactly one signal covers both calls: saving the mark and closing the player do not each
    // trigger a refresh.
    QCOMPARE(changed.size(), 1);
    QVERIFY(state.seen().contains(key + "|قسمت 3"));
}

void TestTitlePage::downloadAllAndCopyAll()
{
    LinksState state(series(Json::array({
        row("فصل 1", "1080p", "", episodes(10, [](int) { return flags(true, true); })),
        row("فصل 1", "720p", "دوبله فارسی", episodes(3, [](int) { return flags(false, false); })),
    })));
    const QVariantList cards = state.sections();
    // Finds the card with ten episodes by its count, so the test does not rely on card order. The
    // card with three locked episodes is then at 1 - open.
    const int open = at(cards, 0).value("count").toInt() == 10 ? 0 : 1;
    state.downloadAll(open);
    // downloadAll returns before its work is done, so the result is polled. The toast comes after
    // the hand-over and is waited for separately.
    QTRY_COMPARE(rec.downloads.size(), 1);
    QCOMPARE(rec.downloads.first().size(), 10);
    QTRY_COMPARE(rec.toasts, QStringList{"10 فایل به دانلودها اضافه شد"});
    const AddDownload &d = rec.downloads.first().first();
    // Season and episode are padded to two digits. The row had no subtitle or dubbing text, which
    // is labelled as original language.
    QCOMPARE(d.fileName, QStringLiteral("Sample Show - S01E01 [1080p - زبان اصلی]"));
    QVERIFY(d.id.startsWith(QStringLiteral("dl_77_")));

    // Every episode here is refused, so nothing is handed over and the user is sent on once, not
    // three times.
    state.downloadAll(1 - open);
    QCOMPARE(rec.downloads.size(), 1);
    QCOMPARE(rec.navigations, QStringList{"/auth"});
    state.copyAll(open);
    QTRY_COMPARE(rec.toasts.size(), 2);
    QCOMPARE(rec.toasts.last(), QStringLiteral("10 لینک کپی شد"));
    // Ten addresses, one per line, have nine line breaks between them and none at the end.
    QCOMPARE(rec.copied.first().count(QLatin1Char('\n')), 9);

    // A locked tile sends the user on; an open one opens the download chooser.
    state.tapEpisode(1 - open, 0);
    QCOMPARE(rec.navigations, (QStringList{"/auth", "/auth"}));
    rec.answers = {QStringLiteral("internal")};
    // The index starts at 0, so 4 is episode 5, as the label below confirms. Only this one file is
    // handed over, not the card.
    state.tapEpisode(open, 4);
    QTRY_COMPARE(rec.downloads.size(), 2);
    QCOMPARE(rec.downloads.last().size(), 1);
    QCOMPARE(rec.downloads.last().first().label,
             std::optional<QString>(state.seasonList().first().label + " · قسمت 5"));
    QCOMPARE(rec.choosers.last().value("heading").toString(), QStringLiteral("دانلود با"));
}

void TestTitlePage::seriesResume()
{
    const auto open = [](int) { return flags(true, true); };
    const Json rows = Json::array({
        row("فصل 1", "1080p", "زیرنویس چسبیده", episodes(4, open)),
        row("فصل 1", "720p", "زیرنویس چسبیده", episodes(4, open)),
        row("فصل 1", "1080p", "دوبله فارسی", episodes(4, open)),
    });
    // A throwaway state is built from the same rows just to learn the season key, which the target
    // needs before the real state exists.
    const QString key = LinksState(series(rows)).seasonList().first().key;
    LinkLocator target;
    target.seasonKey = key;
    target.group = SubdubGroup::subtitled;
    target.episodeName = QStringLiteral("قسمت 3");
    target.quality = QStringLiteral("720p");
    LinksState state(series(rows), target);
    state.resumeOnce();
    QCOMPARE(rec.plays.size(), 1);
    // Episode 3 sits at index 2 of the full list of four. Both subtitled rows contain that
    // episode, so the quality has to pick the 720p one.
    QCOMPARE(rec.plays.first().index, 2);
    QCOMPARE(rec.plays.first().current()->locator, target);
    QVERIFY(rec.choosers.isEmpty());
    // Resuming plays directly and leaves the cards closed.
    QVERIFY(state.expanded().isEmpty());

    // Sections of other groups are not tried.
    target.group = SubdubGroup::original;
    // A series does not fall back to another group as a film does: with no original-language
    // section, nothing plays.
    LinksState other(series(rows), target);
    other.resumeOnce();
    QCOMPARE(rec.plays.size(), 1);
}

void TestTitlePage::mainRoadAgainstTheService()
{
    FakeService service;
    QVERIFY(service.listen());
    service.setSigningKey(velmora::testing::testKey);
    // The session's lambdas read these two by reference, so changing them later in the test is how
    // signing in is simulated.
    bool signedIn = false;
    int authVersion = 0;
    SessionLink session;
    session.isLoggedIn = [&] { return signedIn; };
    session.authVersion = [&] { return authVersion; };
    session.route = [&](const QString &key) -> std::optional<QString> { return service.url("/r/" + key); };
    // A global pointer to a local object, so it has to be cleared before this function ends.
    sessionLink = &session;
    authToken.clear();

    QList<FakeRequest> requests;
    // Answers by the token: without it both link flags are false, with it both are true. The same
    // address thus gives the guest's and the member's view of the film.
    service.route("/r/post-single", [&](const FakeRequest &r) {
        requests << r;
        const bool member = r.header("Authorization") == "Bearer t";
        Json detail = film(Json::array({row("", "", "زیرنویس چسبیده",
                                            Json::array({link("1080p", flags(member, member), "film.mkv")}))}))
                          .json();
        return FakeResponse::json(Json{{"posts", Json::array({detail})}});
    });
    service.route("/r/related-posts", [&](const FakeRequest &r) {
        requests << r;
        return FakeResponse::json(Json{{"posts", Json::array({Json{{"ID", 9}, {"post_title", "دیگر"}}})}});
    });

    PlayedEntry entry;
    entry.postId = 4521;
    LinkLocator where;
    where.group = SubdubGroup::subtitled;
    where.quality = QStringLiteral("1080p");
    entry.locator = where.toJson();
    // The history entry must be saved before the title is loaded, because the resume target is
    // looked up from it.
    WatchHistory::savePlayed(entry);

    TitleState state;
    state.setSession(&session);
    state.setResume(true);
    state.setPostId(4521);
    QTRY_VERIFY(state.view());
    QTRY_COMPARE(state.related().size(), 1);
    QCOMPARE(at(state.related(), 0).value("postId").toLongLong(), 9);
    // The signed-in state is part of the key, so a guest's cached title cannot be shown to a
    // member.
    QCOMPARE(state.query()->queryKey(), QStringLiteral("post:4521:false"));
    QCOMPARE(requests.size(), 2);
    // The two requests may arrive in either order, so they are told apart by path.
    const FakeRequest first = requests[0].path.endsWith(u"post-single") ? requests[0] : requests[1];
    const FakeRequest second = requests[0].path.endsWith(u"post-single") ? requests[1] : requests[0];
    QCOMPARE(first.queryValue("id"), QStringLiteral("4521"));
    QVERIFY(first.json() == Json::object());
    QVERIFY(first.header("Authorization").isEmpty());
    QCOMPARE(second.queryValue("parent"), QStringLiteral("4521"));

    // A guest: the row asks to sign in, and the resume goes there too.
    TitleView *view = state.view();
    QCOMPARE(view->resumeTarget(), std::optional<LinkLocator>(where));
    QCOMPARE(at(at(view->links()->groups(), 0).value("rows").toList(), 0).value("button").toString(),
             QStringLiteral("login"));
    // This uses up the one resume of the guest's view. The view built after signing in has its
    // own.
    view->links()->resumeOnce();
    QCOMPARE(rec.navigations, QStringList{"/auth"});
    QVERIFY(rec.plays.isEmpty());
    // For a guest the toggle stops at a toast and the mark does not change.
    view->toggleWatchlist();
    QCOMPARE(rec.toasts, QStringList{"برای افزودن به واچ‌لیست ابتدا وارد شوید"});
    QVERIFY(!view->saved());

    // Signing in fetches the title again, with the token.
    signedIn = true;
    // Flag, token and version are all set before notify, so whoever reacts to it sees the complete
    // new session.
    authToken = QStringLiteral("t");
    ++authVersion;
    session.notify();
    // The old view may be gone by now; its pointer is only compared, never followed, until view is
    // assigned again below.
    QTRY_VERIFY(state.view() && state.view() != view);
    QCOMPARE(state.query()->queryKey(), QStringLiteral("post:4521:true"));
    // Related posts are recorded in the same list, so the title requests are picked out by path
    // before counting.
    const auto titleFetches = [&] {
        QList<FakeRequest> found;
        for (const FakeRequest &r : requests)
            if (r.path.endsWith(u"post-single"))
                found << r;
        return found;
    };
    QTest::qWait(100); // a second fetch would be on its way by now
    QCOMPARE(titleFetches().size(), 2);
    QCOMPARE(titleFetches().last().header("Authorization"), QByteArray("Bearer t"));
    view = state.view();
    LinksState *links = view->links();
    QCOMPARE(at(at(links->groups(), 0).value("rows").toList(), 0).value("button").toString(),
             QStringLiteral("download"));

    // Play through the chooser: exactly one request with the item.
    rec.answers = {QStringLiteral("internal")};
    links->playOnline(0, 0);
    QTRY_COMPARE(rec.plays.size(), 1);
    QCOMPARE(rec.plays.first().items.size(), 1);
    QCOMPARE(rec.plays.first().items.first().url, QStringLiteral("https://media.example/film.mkv"));
    QCOMPARE(rec.plays.first().postId, 4521);

    // Download through the chooser: one request with its id and file name.
    rec.answers = {QStringLiteral("internal")};
    links->tapMain(0, 0);
    QTRY_COMPARE(rec.downloads.size(), 1);
    QCOMPARE(rec.downloads.first().size(), 1);
    // The id is made of post id, group and quality, so each version of the same film has its own.
    QCOMPARE(rec.downloads.first().first().id, QStringLiteral("dl_4521_subtitled_1080p"));
    QCOMPARE(rec.downloads.first().first().fileName, QStringLiteral("Sample [1080p - زیرنویس چسبیده]"));
    QTRY_COMPARE(rec.toasts.last(), QStringLiteral("به دانلودها اضافه شد"));

    // Resuming on the new view plays the stored link at once, without a chooser.
    const int choosers = int(rec.choosers.size());
    links->resumeOnce();
    QCOMPARE(rec.plays.size(), 2);
    QCOMPARE(rec.plays.last().items.first().locator, where);
    QCOMPARE(rec.choosers.size(), choosers);

    // The watch-list toggle flips at once and ignores a second tap while it runs.
    int toggles = 0;
    bool refuse = false;
    service.route("/r/toggleto-watchlist", [&](const FakeRequest &r) {
        ++toggles;
        if (refuse)
            return FakeResponse::json(Json{{"error", true}, {"message", "نشد"}});
        return FakeResponse::json(Json{{"error", false}, {"PostId", r.queryValue("PostId").toStdString()}});
    });
    rec.toasts.clear();
    view->toggleWatchlist();
    QVERIFY(view->saved());
    // The request of the first tap is still running. Had this tap counted, the mark would be off
    // again and the service would see two requests.
    view->toggleWatchlist();
    QVERIFY(view->saved());
    // Waiting for the toast also means the first request has ended, so the next tap is not
    // ignored.
    QTRY_COMPARE(rec.toasts, QStringList{"به لیست تماشا اضافه شد"});
    QCOMPARE(toggles, 1);
    // A refusal puts the mark back and says why.
    refuse = true;
    // The title is on the list now, so this tap takes the mark off at once. The refusal then has
    // to bring it back to saved, with the service's own message as the toast.
    view->toggleWatchlist();
    QVERIFY(!view->saved());
    QTRY_COMPARE(rec.toasts.size(), 2);
    QCOMPARE(rec.toasts.last(), QStringLiteral("نشد"));
    QVERIFY(view->saved());

    // Clears what this test left in globals: the pointer to the local session, the token and the
    // cached titles, which a later test could otherwise find.
    sessionLink = nullptr;
    authToken.clear();
    QueryCache::clear();
}

// "/title/0", from a poster whose post had no id: the error view at once,
// and nothing is asked of the service.
void TestTitlePage::titleWithoutAnIdFails()
{
    // The service runs and has a route, so an empty request list at the end means that nothing was
    // sent, not that nothing could be.
    FakeService service;
    QVERIFY(service.listen());
    service.setSigningKey(velmora::testing::testKey);
    SessionLink session;
    session.route = [&](const QString &key) -> std::optional<QString> { return service.url("/r/" + key); };
    TitleState state;
    state.setSession(&session);
    // Makes the calls a QML engine makes around setting properties, so the id is set before the
    // component is complete.
    state.classBegin();
    state.setPostId(0);
    state.componentComplete();
    QTRY_COMPARE(state.query()->state(), QueryBuilder::AsyncError);
    QVERIFY(!state.view());
    // A retry must fail in the same way, again without a request.
    state.query()->refetch();
    QTRY_COMPARE(state.query()->state(), QueryBuilder::AsyncError);
    QVERIFY(service.requests().isEmpty());
}

void TestTitlePage::trailerButtonNeedsAWebAddress_data()
{
    QTest::addColumn<QString>("trailer"); // null: none
    QTest::addColumn<bool>("shown");
    QTest::newRow("https") << "https://cdn.example/t.mp4" << true;
    // The scheme is matched without regard to letter case.
    QTest::newRow("http, any case") << "HTTP://cdn.example/t.mp4" << true;
    QTest::newRow("a file") << "file:///etc/passwd" << false;
    QTest::newRow("another scheme") << "rtsp://cdn.example/t" << false;
    QTest::newRow("no address") << "trailer" << false;
    // A null string, unlike an empty one, tells the test to leave the field out.
    QTest::newRow("none") << QString() << false;
}

void TestTitlePage::trailerButtonNeedsAWebAddress()
{
    QFETCH(QString, trailer);
    QFETCH(bool, shown);
    Json post{{"ID", 5}, {"post_title", "فیلم"}};
    // Leaves the key out of the post entirely for the null row, so a missing field is tested and
    // not an empty one.
    if (!trailer.isNull())
        post["trailer"] = trailer.toStdString();
    TitleView view(PostDetail::fromJson(makeRef(post)), std::nullopt);
    QCOMPARE(view.hasTrailer(), shown);
}

#endif

// Supplies main and the application object. The moc output is included after it because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTitlePage)
#include "tst_titlepage.moc"
