/*
 * Checks how link data parsed from JSON turns into download requests, play items, access verdicts,
 * clipboard lists and chooser options. Fixtures go through the same fromJson parsers and a locator
 * built by hand, then the result is compared with exact strings, so ids, position keys and file
 * names are pinned character by character. Two of the tests are table-driven: a _data slot fills
 * rows and the slot of the same name runs once for each row. The class has no fields, so no test
 * depends on another having run first.
 */
#include "pages/title/linkrequests.h"

#include "core/json/coercion.h"

#include <QImage>
#include <QTest>

using namespace velmora;

namespace {

PostDetail detailOf(const Json &json)
{
    return PostDetail::fromJson(makeRef(json));
}

LinkItem linkOf(const Json &json)
{
    return LinkItem::fromJson(json);
}

// Season key and episode name are what set an episode apart from a film here; an empty name is a
// legal input and has its own rows below.
LinkLocator episode(const QString &season, const QString &name, SubdubGroup group, const QString &quality)
{
    LinkLocator l;
    l.seasonKey = season;
    l.episodeName = name;
    l.group = group;
    l.quality = quality;
    return l;
}

// Leaves seasonKey and episodeName at their defaults, and the expected ids and keys then carry no
// season or episode part.
LinkLocator film(SubdubGroup group, const QString &quality)
{
    LinkLocator l;
    l.group = group;
    l.quality = quality;
    return l;
}

} // namespace

// QTest stores table cells as QVariant, so custom column types must be registered as metatypes.
// The macro has to stand at global scope, outside the anonymous namespace, with the qualified type
// name.
Q_DECLARE_METATYPE(velmora::LinkLocator)
Q_DECLARE_METATYPE(velmora::LinkMode)
Q_DECLARE_METATYPE(velmora::LinkAccess)

class TestLinkRequests : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a test with its table by name: downloads_data feeds downloads and guard_data
    // feeds guard. Renaming one of a pair without the other leaves the test with no data to fetch.
    void padTwo();
    void downloads_data();
    void downloads();
    void playItems();
    void guard_data();
    void guard();
    void copying();
    void chooser();
};

// The bodies hold JSON fixtures in raw strings, which moc cannot read.
#ifndef Q_MOC_RUN
void TestLinkRequests::padTwo()
{
    // The qualifier is required: inside this member function the plain name would find the test
    // slot itself, not the function under test.
    QCOMPARE(velmora::padTwo(5), QStringLiteral("05"));
    QCOMPARE(velmora::padTwo(12), QStringLiteral("12"));
    // Two is a minimum width, not a limit: longer numbers pass through uncut.
    QCOMPARE(velmora::padTwo(123), QStringLiteral("123"));
    QCOMPARE(velmora::padTwo(0), QStringLiteral("00"));
}

void TestLinkRequests::downloads_data()
{
    // Each row below must stream its cells in this column order and with these exact types, or
    // QTest aborts the run.
    QTest::addColumn<QByteArray>("post");
    QTest::addColumn<LinkLocator>("locator");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("positionKey");

    const QByteArray serial = R"({"ID":4521,"postType":"serial","movie_name":"Dark"})";
    // The id is built as dl, post id, group and quality joined by underscores, while the position
    // key is the post id alone.
    QTest::newRow("film") << QByteArray(R"({"ID":4521,"movie_name":"Heat"})") << film(SubdubGroup::original, "1080p")
                          << QString() << "dl_4521_original_1080p"
                          << "Heat [1080p - زبان اصلی]"
                          << "4521";
    // The digits in "#2" and "قسمت 5" are padded to S02E05, and the label is not used although one
    // is given. The id drops the blank inside the episode name; the position key keeps it.
    QTest::newRow("episode with numbers")
        << serial << episode("#2", "قسمت 5", SubdubGroup::dubbed, "720p") << "فصل 2 · قسمت 5"
        << "dl_4521_#2_قسمت5_dubbed_720p"
        << "Dark - S02E05 [720p - دوبله فارسی]"
        << "4521:#2:قسمت 5";
    // Persian digits are read as numbers for the file name only. The id and the position key hold
    // them as written, so "فصل ۲" and "#2" give different keys for the same season number.
    QTest::newRow("Persian digits count, keys keep the name")
        << serial << episode("فصل ۲", "قسمت ۵", SubdubGroup::subtitled, "480p") << QString()
        << "dl_4521_فصل۲_قسمت۵_subtitled_480p"
        << "Dark - S02E05 [480p - زیرنویس چسبیده]"
        << "4521:فصل ۲:قسمت ۵";
    // With no number to build SxxExx from, the label takes its place. The empty quality vanishes
    // along with its separator, both in the id and in the brackets.
    QTest::newRow("season without digits takes the label")
        << serial << episode("ویژه", "قسمت آخر", SubdubGroup::original, "") << "فصل ویژه · قسمت آخر"
        << "dl_4521_ویژه_قسمتآخر_original"
        << "Dark - فصل ویژه · قسمت آخر [زبان اصلی]"
        << "4521:ویژه:قسمت آخر";
    QTest::newRow("no label: the episode name") << serial << episode("ویژه", "قسمت آخر", SubdubGroup::original, "")
                                                << QString() << "dl_4521_ویژه_قسمتآخر_original"
                                                << "Dark - قسمت آخر [زبان اصلی]"
                                                << "4521:ویژه:قسمت آخر";
    // short_title is preferred to movie_name, so the name is Up and not x. Blanks in the quality
    // are removed for the id but stay in the file name.
    QTest::newRow("blanks in the quality")
        << QByteArray(R"({"ID":7,"short_title":"Up","movie_name":"x"})") << film(SubdubGroup::original, "1080p x265")
        << QString() << "dl_7_original_1080px265"
        << "Up [1080p x265 - زبان اصلی]"
        << "7";
    // A missing ID becomes 0 in both the id and the position key. The leading word "دانلود" is cut
    // from the title because a blank follows it.
    QTest::newRow("no id, the title's prefix") << QByteArray(R"({"post_title":"دانلود سریال X"})")
                                               << film(SubdubGroup::dubbed, "") << QString() << "dl_0_dubbed"
                                               << "سریال X [دوبله فارسی]"
                                               << "0";
    QTest::newRow("prefix glued to the word stays")
        << QByteArray(R"({"ID":1,"post_title":"دانلودX"})") << film(SubdubGroup::original, "720p") << QString()
        << "dl_1_original_720p"
        << "دانلودX [720p - زبان اصلی]"
        << "1";
    // The empty name adds no part to the id or the key, so all unnamed episodes of one season
    // share a watch position. The file name keeps the two blanks around the missing name.
    QTest::newRow("unnamed episode shares its season's key")
        << serial << episode("#1", "", SubdubGroup::original, "720p") << QString() << "dl_4521_#1_original_720p"
        << "Dark -  [720p - زبان اصلی]"
        << "4521:#1";
}

void TestLinkRequests::downloads()
{
    QFETCH(QByteArray, post);
    QFETCH(LinkLocator, locator);
    QFETCH(QString, label);
    QFETCH(QString, id);
    QFETCH(QString, fileName);
    QFETCH(QString, positionKey);

    const PostDetail detail = detailOf(Json::parse(post.toStdString()));
    const LinkItem link = linkOf(Json{{"link", "https://d.example/a.mkv"},
                                      {"subtitleLink", "https://d.example/a.srt"},
                                      {"playLink", "https://s.example/a.m3u8"}});
    // A null QString in the table stands for "no label"; an empty but non-null one would be passed
    // on as a real label.
    const AddDownload d =
        downloadRequest(detail, link, locator, label.isNull() ? std::nullopt : std::optional<QString>(label));
    QCOMPARE(d.id, id);
    QCOMPARE(d.fileName, fileName);
    // The fixture also has a playLink, so this proves that a download takes link even when a
    // stream address exists.
    QCOMPARE(d.url, QStringLiteral("https://d.example/a.mkv"));
    QCOMPARE(d.subtitleUrl.value_or(QString()), QStringLiteral("https://d.example/a.srt"));
    QCOMPARE(d.postId, detail.id());
    QCOMPARE(d.positionKey().value_or(QString()), positionKey);
    // The locator read back from the request must equal the one passed in, empty season, name or
    // quality included.
    QCOMPARE(d.locator().value(), locator);
    // Pins the number of meta entries, so adding or removing one means changing this line too.
    QCOMPARE(d.meta.size(), size_t(3));
    QCOMPARE(d.title, downloadName(detail));
    // The names the downloads page picks from by the title language setting.
    const Json &names = d.meta["names"];
    const Post shown = detail.post();
    QCOMPARE(QString::fromStdString(names.value("postTitle", std::string())), shown.postTitle());
    // Optional names must be left out of the object when the post lacks them, not written as empty
    // strings.
    QCOMPARE(names.contains("movieName"), shown.movieName().has_value());
    QCOMPARE(names.contains("shortTitle"), shown.shortTitle().has_value());
}

void TestLinkRequests::playItems()
{
    // The stream with the download's subtitle when the stream has none.
    const LinkItem streamOnly = linkOf(Json{{"link", "https://d.example/a.mkv"},
                                            {"subtitleLink", "https://d.example/a.srt"},
                                            {"playLink", "https://s.example/a.m3u8"}});
    const PlayItem a =
        toPlayItem(4521, streamOnly, episode("#2", "قسمت 5", SubdubGroup::dubbed, "720p"), "فصل 2 · قسمت 5");
    QCOMPARE(a.url, QStringLiteral("https://s.example/a.m3u8"));
    QCOMPARE(a.subtitleUrl.value_or(QString()), QStringLiteral("https://d.example/a.srt"));
    QCOMPARE(a.positionKey, QStringLiteral("4521:#2:قسمت 5"));
    // The seen key joins season and episode with "|" and has no post id, unlike the position key,
    // which starts with the id and uses colons.
    QCOMPARE(a.seenKey.value_or(QString()), QStringLiteral("#2|قسمت 5"));
    QCOMPARE(a.label.value_or(QString()), QStringLiteral("فصل 2 · قسمت 5"));

    // A film: the download address, no seen key; every quality shares the key.
    const LinkItem download =
        linkOf(Json{{"link", "https://d.example/b.mkv"}, {"playSubtitleLink", "https://s.example/b.vtt"}});
    const PlayItem b = toPlayItem(4521, download, film(SubdubGroup::original, "1080p"));
    QCOMPARE(b.url, QStringLiteral("https://d.example/b.mkv"));
    QCOMPARE(b.subtitleUrl.value_or(QString()), QStringLiteral("https://s.example/b.vtt"));
    QCOMPARE(b.positionKey, QStringLiteral("4521"));
    QVERIFY(!b.seenKey);
    QVERIFY(!b.label);
    // Group and quality differ from the item above, yet the key is the same, so a position carries
    // over between versions of a film.
    QCOMPARE(toPlayItem(4521, download, film(SubdubGroup::dubbed, "480p")).positionKey, QStringLiteral("4521"));

    // An unnamed episode: the season key and "|" alone.
    const PlayItem c = toPlayItem(1, download, episode("#1", "", SubdubGroup::original, ""));
    QCOMPARE(c.seenKey.value_or(QString()), QStringLiteral("#1|"));
    QCOMPARE(episodeLabelOf("فصل 2", "قسمت 5"), QStringLiteral("فصل 2 · قسمت 5"));
}

void TestLinkRequests::guard_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<LinkMode>("mode");
    QTest::addColumn<LinkAccess>("access");

    QTest::newRow("no flags at all") << QByteArray("{}") << LinkMode::download << LinkAccess::login;
    // Sign-in is tested before access: with both flags false the answer is login, not vip.
    QTest::newRow("both false: sign-in first")
        << QByteArray(R"({"isLogin":false,"hasAccess":false})") << LinkMode::download << LinkAccess::login;
    QTest::newRow("signed in, no access")
        << QByteArray(R"({"isLogin":true,"hasAccess":false})") << LinkMode::download << LinkAccess::vip;
    QTest::newRow("open") << QByteArray(R"({"isLogin":true,"hasAccess":true})") << LinkMode::download << LinkAccess::ok;
    QTest::newRow("play falls back to the download flags")
        << QByteArray(R"({"isLogin":true,"hasAccess":true})") << LinkMode::play << LinkAccess::ok;
    // Each play flag falls back on its own: isLoginPlay is absent, so isLogin counts as true,
    // while the present hasAccessPlay overrides hasAccess and gives vip.
    QTest::newRow("a present play flag wins, even false")
        << QByteArray(R"({"isLogin":true,"hasAccess":true,"hasAccessPlay":false})") << LinkMode::play
        << LinkAccess::vip;
    QTest::newRow("play sign-in flag wins")
        << QByteArray(R"({"isLogin":false,"hasAccess":true,"isLoginPlay":true})") << LinkMode::play << LinkAccess::ok;
    QTest::newRow("play flags ignored for downloads")
        << QByteArray(R"({"isLogin":false,"isLoginPlay":true,"hasAccessPlay":true})") << LinkMode::download
        << LinkAccess::login;
}

void TestLinkRequests::guard()
{
    QFETCH(QByteArray, flags);
    QFETCH(LinkMode, mode);
    QFETCH(LinkAccess, access);
    QCOMPARE(accessOf(linkOf(Json::parse(flags.toStdString())), mode), access);
}

void TestLinkRequests::copying()
{
    // The second link is dropped for lack of access and the third for having no address; the other
    // two keep their order.
    const std::vector<LinkItem> links{
        linkOf(Json{{"isLogin", true}, {"hasAccess", true}, {"link", "https://d.example/1"}}),
        linkOf(Json{{"isLogin", true}, {"hasAccess", false}, {"link", "https://d.example/2"}}),
        linkOf(Json{{"isLogin", true}, {"hasAccess", true}}),
        linkOf(Json{{"isLogin", true}, {"hasAccess", true}, {"link", "https://d.example/4"}}),
    };
    QCOMPARE(copyableLinks(links), (QStringList{"https://d.example/1", "https://d.example/4"}));
    QCOMPARE(copiedText(1), QStringLiteral("لینک کپی شد"));
    // A single item gets wording without a number; larger counts are put in front.
    QCOMPARE(copiedText(8), QStringLiteral("8 لینک کپی شد"));
    QCOMPARE(addedText(1), QStringLiteral("به دانلودها اضافه شد"));
    QCOMPARE(addedText(2), QStringLiteral("2 فایل به دانلودها اضافه شد"));

    // Play mode falls back to the download address when there is no playLink, and the result is
    // empty only when neither is present.
    QCOMPARE(chosenUrl(links[0], LinkMode::play).value_or(QString()), QStringLiteral("https://d.example/1"));
    const LinkItem both = linkOf(Json{{"link", "https://d.example/x"}, {"playLink", "https://s.example/x"}});
    QCOMPARE(chosenUrl(both, LinkMode::play).value_or(QString()), QStringLiteral("https://s.example/x"));
    QCOMPARE(chosenUrl(both, LinkMode::download).value_or(QString()), QStringLiteral("https://d.example/x"));
    QVERIFY(!chosenUrl(linkOf(Json::object()), LinkMode::play));
}

void TestLinkRequests::chooser()
{
    // Folds order and state into one list: "vlc-" is a disabled option and "vlc+" an enabled one.
    const auto keys = [](const QList<ChooserOption> &options) {
        QStringList out;
        for (const ChooserOption &o : options)
            out << o.key + (o.disabled ? "-" : "+");
        return out;
    };
    // These predicates replace the lookup of installed programs, so the result does not depend on
    // the machine running the test.
    const auto none = [](const KnownApp &) { return false; };
    const auto some = [](const KnownApp &app) { return app.id == u"mpc-hc" || app.id == u"vlc"; };

    // Players that are not found stay listed but disabled, except mpc-hc, which appears only when
    // found, as the next check shows.
    QCOMPARE(keys(chooserOptions(LinkMode::play, none)),
             (QStringList{"internal+", "vlc-", "potplayer-", "kmplayer-", "copy+"}));
    QCOMPARE(keys(chooserOptions(LinkMode::play, some)),
             (QStringList{"internal+", "vlc+", "potplayer-", "mpc-hc+", "kmplayer-", "copy+"}));
    QCOMPARE(keys(chooserOptions(LinkMode::download, none)), (QStringList{"internal+", "idm-", "browser+", "copy+"}));

    const auto play = chooserOptions(LinkMode::play, some);
    // The indexes below rely on the order checked above: 0 is internal, 1 is vlc, 2 is potplayer.
    QVERIFY(play[0].featured);
    QCOMPARE(play[0].name, QStringLiteral("پلیر داخلی"));
    QCOMPARE(play[1].note, QStringLiteral("نصب شده"));
    QCOMPARE(play[1].image, QStringLiteral("assets/img/vlc.png"));
    QCOMPARE(play[2].note, QStringLiteral("نصب نیست"));
    QCOMPARE(play[2].glyph, 62437);
    const auto download = chooserOptions(LinkMode::download, none);
    QCOMPARE(download[0].name, QStringLiteral("دانلود منیجر داخلی"));
    QCOMPARE(download[1].glyph, 62087);
    QCOMPARE(download[2].glyph, 62266);
    QCOMPARE(download[3].glyph, 62034);

    // Every picture named is one the program carries.
    for (const ChooserOption &o : chooserOptions(LinkMode::play, some) + chooserOptions(LinkMode::download, some))
        if (!o.image.isEmpty())
            QVERIFY2(!QImage(QStringLiteral(":/Velmora/Ui/") + o.image).isNull(), qPrintable(o.image));
}
#endif

// Runs on QCoreApplication, so no display is needed; QImage can load pictures without a GUI
// application.
QTEST_GUILESS_MAIN(TestLinkRequests)
#include "tst_linkrequests.moc"
