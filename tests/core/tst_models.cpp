/*
 * Reads fixtures and short JSON snippets into the models and settings, and checks what comes out
 * when fields are absent, mistyped or oddly shaped. Numbers, texts and flags are converted where
 * that makes sense, and anything else falls back to a default or an empty optional instead of an
 * exception. The remaining tests cover the depth limits for replies and raw JSON, the comparison
 * of version texts and the choice of the update address. The tests share no state, so they can run
 * in any order.
 */
#include "core/boot/appsettings.h"
#include "core/json/models.h"
#include "support/fixtures.h"
#include "support/metatypes.h"

#include <QTest>

using namespace velmora;

namespace {

// Wraps a snippet for the models that take a JsonRef; those that take plain Json are given the
// parsed value directly.
JsonRef refOf(const char *text)
{
    return makeRef(Json::parse(text));
}

// Gives an absent value its own text, so a comparison can tell it from an empty string.
QString orNull(const std::optional<QString> &v)
{
    return v.value_or(QStringLiteral("<absent>"));
}

} // namespace

class TestModels : public QObject
{
    Q_OBJECT

private slots:
    void postFields_data();
    void postFields();
    void detailShapes();
    void linkFlags_data();
    void linkFlags();
    void userAndVip();
    void comments();
    void deepReplies();
    void deepAnswersAreRefused();
    void records();
    void settings();
    void routeMapKeepsOrderAndDropsNonTexts();
    void versions_data();
    void versions();
    void updateOffer();
};

// moc does not read raw string literals; it need not see the test bodies.
#ifndef Q_MOC_RUN

void TestModels::postFields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("dubbed");
    QTest::newRow("well formed") << QByteArray(R"({"ID":7,"post_title":"باغ انار","year":"2019","dubbed":true})")
                                 << qint64(7) << "باغ انار"
                                 << "2019" << true;
    // Conversion works both ways: the text "123" becomes a number and the number 2019 a text. The
    // text "0" counts as false although it is not empty.
    QTest::newRow("id as text") << QByteArray(R"({"ID":"123","year":2019,"dubbed":"0"})") << qint64(123) << ""
                                << "2019" << false;
    // Lists and objects are not converted, so id falls back to 0 and title to an empty text. A
    // year of false means absent, not the text "false".
    QTest::newRow("wrong types") << QByteArray(R"({"ID":[1],"post_title":{"a":1},"year":false,"dubbed":[]})")
                                 << qint64(0) << ""
                                 << "<absent>" << false;
    // The two kinds of field differ here: title is a plain text and turns empty, while year is
    // optional and an empty text makes it absent.
    QTest::newRow("empty texts") << QByteArray(R"({"post_title":null,"year":""})") << qint64(0) << ""
                                 << "<absent>" << false;
    // Valid JSON of the wrong kind at the top yields the defaults for each field instead of
    // throwing.
    QTest::newRow("not an object") << QByteArray(R"([1,2])") << qint64(0) << ""
                                   << "<absent>" << false;
}

void TestModels::postFields()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, id);
    QFETCH(QString, title);
    QFETCH(QString, year);
    QFETCH(bool, dubbed);
    const Post post = Post::fromJson(makeRef(Json::parse(json.toStdString())));
    QCOMPARE(post.id(), id);
    QCOMPARE(post.postTitle(), title);
    QCOMPARE(orNull(post.year()), year);
    QCOMPARE(post.dubbed(), dubbed);
}

void TestModels::detailShapes()
{
    const PostDetail detail = PostDetail::fromJson(makeRef(testing::fixture("post-single")));
    QVERIFY(detail.isSerial());
    QVERIFY(detail.inWatchList());
    // A summary and a detail spell and shape these differently.
    QVERIFY(detail.post().inWatchlist());
    QVERIFY(!detail.post().genre());
    // Compares addresses: post() must look at the same JSON object as the detail, not at a copy.
    QCOMPARE(&detail.post().json(), &detail.json());
    const auto genre = detail.genre();
    QCOMPARE(genre.size(), size_t(2));
    QCOMPARE(genre[0].id, 15);
    // The second genre stays in the list, with its name, although its id is 0.
    QCOMPARE(genre[1].id, 0);
    QCOMPARE(genre[1].name, QStringLiteral("x"));
    QCOMPARE(detail.year().size(), size_t(1));
    QVERIFY(detail.agents().empty());
    const auto rows = detail.linkRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].links.size(), size_t(2));
    QCOMPARE(orNull(rows[0].links[1].name), QStringLiteral("قسمت 2"));

    // Links as an object, as nothing, or as a list holding a bare number all give no rows. The
    // first snippet also shows that "Serial" with a capital is not taken for a serial.
    for (const char *text : {R"({"postType":"Serial","Links":{"x":1}})", R"({})", R"({"Links":[1]})"}) {
        const PostDetail other = PostDetail::fromJson(refOf(text));
        QVERIFY(!other.isSerial());
        QVERIFY(other.linkRows().empty());
    }
}

void TestModels::linkFlags_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected"); // -1 absent, 0 false, 1 true
    QTest::newRow("missing") << QByteArray() << -1;
    QTest::newRow("null") << QByteArray("null") << -1;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("text one") << QByteArray("\"1\"") << 1;
    QTest::newRow("text false") << QByteArray("\"false\"") << 0;
    // An empty list is present but not true, so it gives 0; only a missing key or null gives -1.
    QTest::newRow("list") << QByteArray("[]") << 0;
}

void TestModels::linkFlags()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    // The value is pasted in as raw JSON, so texts in the table carry their own quotes. An empty
    // value leaves the key out, which differs from the row that spells out null.
    const QByteArray text = value.isEmpty() ? QByteArray("{}") : "{\"hasAccess\":" + value + "}";
    const LinkItem item = LinkItem::fromJson(Json::parse(text.toStdString()));
    QCOMPARE(item.hasAccess.has_value() ? int(*item.hasAccess) : -1, expected);
    // No row sets this key, so it has to come out as false.
    QVERIFY(!item.isLoginPlay);
}

void TestModels::userAndVip()
{
    const UserInfo user = UserInfo::fromJson(makeRef(testing::fixture("userinfo")));
    QVERIFY(user.isLogin());
    QCOMPARE(user.id(), 42);
    QCOMPARE(orNull(user.displayName()), QStringLiteral("کاربر"));
    QVERIFY(user.vipInfo());
    QCOMPARE(user.vipInfo()->expirePercent(), 64.5);
    QCOMPARE(user.ticketsCount(), 3);
    QCOMPARE(user.requestsCount(), 0);
    // The wrapper of the subscription points into the user's own object.
    QCOMPARE(&user.vipInfo()->json(), &user.json()["vipInfo"]);

    // The text "false" is not a login, and a list where the subscription object belongs means no
    // subscription.
    const UserInfo empty = UserInfo::fromJson(refOf(R"({"isLogin":"false","vipInfo":[]})"));
    QVERIFY(!empty.isLogin());
    QVERIFY(!empty.vipInfo());
    QVERIFY(!empty.id());
}

void TestModels::comments()
{
    const CommentsResponse page = CommentsResponse::fromJson(testing::fixture("post-comments"));
    QCOMPARE(page.comments.size(), size_t(2));
    // A reference into page, so page has to outlive it.
    const Comment &first = page.comments[0];
    QCOMPARE(first.id, QStringLiteral("17"));
    QVERIFY(first.spoiler);
    QCOMPARE(first.like, 4);
    QCOMPARE(first.dislike, 1);
    QCOMPARE(first.replies.size(), size_t(1));
    QCOMPARE(first.replies[0].like, 0);
    QCOMPARE(orNull(first.replies[0].replyTo), QStringLiteral("مریم"));
    QCOMPARE(page.comments[1].like, 0);
    QCOMPARE(page.total, 2);
    QVERIFY(!page.nextPage);
    QVERIFY(!page.hasMore);
}

void TestModels::deepReplies()
{
    // Replies nested far deeper than any thread are cut at the depth bound.
    Json comment = Json{{"comment_ID", "leaf"}};
    // Builds from the inside out: each pass makes the tree so far the only reply of a new comment.
    // The top one ends up with maxCommentDepth + 20 levels below it.
    for (int i = 0; i < maxCommentDepth + 20; ++i)
        comment = Json{{"comment_ID", std::to_string(i)}, {"replies", Json::array({comment})}};
    const Comment top = Comment::fromJson(comment);
    int depth = 0;
    // Follows the first reply down to a comment without any. The top comment is not counted, so
    // depth is the number of reply levels kept.
    for (const Comment *c = &top; !c->replies.empty(); c = &c->replies.front())
        ++depth;
    QCOMPARE(depth, maxCommentDepth);
}

void TestModels::deepAnswersAreRefused()
{
    // Nesting like this could exhaust the stack of a recursive reader. The refusal is a discarded
    // value rather than an exception, so callers have to test is_discarded().
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    QVERIFY(parseJsonLenient(deep).is_discarded());
    // Exactly maxJsonDepth levels still pass: the bound itself is allowed.
    const QByteArray fine = QByteArray(maxJsonDepth, '[') + QByteArray(maxJsonDepth, ']');
    QVERIFY(!parseJsonLenient(fine).is_discarded());
    // Brackets inside texts do not count.
    QVERIFY(!parseJsonLenient("{\"a\":\"" + QByteArray(1000, '[') + "\\\"\"}").is_discarded());
}

void TestModels::records()
{
    const JsonRef page = makeRef(testing::fixture("posts-list"));
    const PostsResponse posts = PostsResponse::fromJson(page);
    QCOMPARE(posts.posts.size(), size_t(2));
    QCOMPARE(posts.posts[0].id(), 2); // the object's key order
    QCOMPARE(posts.posts[1].id(), 1);
    QCOMPARE(posts.total, 12);

    // The count 1.9 is cut to 1, not rounded to 2, and an empty thumbnail is treated as absent.
    const Collection c =
        Collection::fromJson(Json::parse(R"({"term_id":"9","name":"برگزیده","count":1.9,"thumbnail":""})"));
    QCOMPARE(c.id, 9);
    QCOMPARE(c.count, 1);
    QVERIFY(!c.thumbnail);

    // taxonomy is a plain text, so null becomes an empty one, while thumb is optional.
    const Agent a =
        Agent::fromJson(Json::parse(R"({"term_id":5,"name":"سارا","taxonomy":null,"thumb":"http://i/p.jpg"})"));
    QCOMPARE(a.taxonomy, QString());
    QCOMPARE(orNull(a.thumb), QStringLiteral("http://i/p.jpg"));

    // An empty message gives way to msg, so the user still gets a reason. The flag and the seconds
    // arrive as texts and are converted.
    const AuthResponse auth =
        AuthResponse::fromJson(Json::parse(R"({"error":"1","message":"","msg":"کد اشتباه است","remaining":"60"})"));
    QVERIFY(auth.error);
    QCOMPARE(orNull(auth.message), QStringLiteral("کد اشتباه است"));
    QCOMPARE(auth.remaining, 60);
    QVERIFY(!auth.token);
}

void TestModels::settings()
{
    const AppSettings s = AppSettings::fromJson(makeRef(testing::fixture("app-setting")));
    QCOMPARE(s.appName, QStringLiteral("Velmora"));
    QVERIFY(!s.appNameFa);
    QVERIFY(!s.tempDown);
    QVERIFY(s.freeMode);
    // QVERIFY leaves the test when it fails, so the lines below do not reach into an empty
    // optional.
    QVERIFY(s.announcement);
    QCOMPARE(orNull(s.announcement->id), QStringLiteral("5"));
    QCOMPARE(s.announcement->displayCount, 3);
    QCOMPARE(s.homeBlocks.size(), size_t(2));
    QCOMPARE(s.homeBlocks[0].termId(), 27);
    QCOMPARE(s.homeBlocks[1].component(), QStringLiteral("5"));
    QVERIFY(!s.homeBlocks[0].postTitle());
    // An announcement that is not an object counts as none.
    QVERIFY(!AppSettings::fromJson(refOf(R"({"announcement":"yes"})")).announcement);
}

void TestModels::routeMapKeepsOrderAndDropsNonTexts()
{
    // null, false, the list and the object are dropped, while true and 5 turn into texts. "z"
    // comes before "a", so a map sorted by key would fail here.
    const AppSettings s = AppSettings::fromJson(refOf(
        R"({"appRouts":{"z":"http://h/z","n":null,"f":false,"t":true,"num":5,"l":[1],"o":{},"a":"http://h/a"}})"));
    QStringList keys;
    for (const auto &[key, url] : s.appRouts.entries())
        keys << key + '=' + url;
    QCOMPARE(keys, (QStringList{"z=http://h/z", "t=true", "num=5", "a=http://h/a"}));
    // A map whose entries are all dropped is as empty as one that was sent as a list.
    QVERIFY(AppSettings::fromJson(refOf(R"({"appRouts":{"a":null,"b":false}})")).appRouts.isEmpty());
    QVERIFY(AppSettings::fromJson(refOf(R"({"appRouts":["http://h/a"]})")).appRouts.isEmpty());
}

void TestModels::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("greater");
    QTest::newRow("patch") << "1.2.10"
                           << "1.2.9" << true;
    // Equal versions are not greater, whichever way they are written.
    QTest::newRow("missing part is zero") << "1.2"
                                          << "1.2.0" << false;
    QTest::newRow("numeric not textual") << "1.10"
                                         << "1.9.9" << true;
    QTest::newRow("major") << "2.0"
                           << "10.0" << false;
    QTest::newRow("itself") << "1.4.2"
                            << "1.4.2" << false;
    // The second part decides, 3 against 2; the third part "0b" only must not upset the
    // comparison.
    QTest::newRow("letter suffix counts as zero") << "1.3.0b"
                                                  << "1.2.9" << true;
    QTest::newRow("blanks trimmed") << " 1 . 5 "
                                    << "1.4" << true;
    // The shorter version is filled up with zeros, so the fourth part compares 1 with 0.
    QTest::newRow("longer") << "1.2.0.1"
                            << "1.2" << true;
}

void TestModels::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, greater);
    QCOMPARE(isVersionGreater(a, b), greater);
}

void TestModels::updateOffer()
{
    // The steps build on each other: routes starts empty, gains the settings address and last of
    // all a route of its own for updates.
    RouteMap routes;
    QVERIFY(!updateEndpoint(routes));
    routes.insert("app-setting", "https://h/wp-json/wp/v2/app-setting");
    // With no update route given, the address is derived by swapping the last path segment of the
    // settings address.
    QCOMPARE(updateEndpoint(routes), QStringLiteral("https://h/wp-json/wp/v2/windows-update"));
    RouteMap odd;
    odd.insert("app-setting", "https://h/settings?x=app-setting-2");
    // Here the name sits in the query and runs on as "-2", so nothing is swapped and the address
    // comes back as it is.
    QCOMPARE(updateEndpoint(odd), QStringLiteral("https://h/settings?x=app-setting-2"));
    routes.insert("windows-update", "https://feed/u");
    // An explicit route wins over the derived one, though the settings address is still in the
    // map.
    QCOMPARE(updateEndpoint(routes), QStringLiteral("https://feed/u"));
}

#endif // Q_MOC_RUN

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
