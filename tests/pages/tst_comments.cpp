/*
 * Exercises the comment section of a title: the paged list and its rows, the form for a new
 * comment, and the state of one comment with its votes, replies and deletion. Each test scripts
 * answers under /r/ on a fake service, drives a state object through a session link, then checks
 * the request fields, the toast and the state left behind. One Storage stays open for the whole
 * run and holds the user's votes, so init empties it. Several tests delay an answer or destroy a
 * state early to pin down what a late answer may still do.
 */
#include "pages/title/commentformstate.h"
#include "pages/title/commentitemstate.h"
#include "pages/title/commentrows.h"
#include "pages/title/commentsstate.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/net/request.h"
#include "core/store/storage.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "support/answeringdialogs.h"
#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::AnsweringDialogs;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;

namespace {

// A null request gives an empty map, so a request that was never sent shows up as a failed
// comparison and not as a crash. If a key is repeated, the last value wins. QMap sorts its keys,
// which sentFields relies on when it compares the full key list.
QMap<QString, QString> fieldsOf(const FakeRequest *request)
{
    QMap<QString, QString> out;
    if (request) {
        for (const auto &[k, v] : request->formFields())
            out.insert(k, v);
    }
    return out;
}

// The base has 2 likes and 1 dislike, the numbers that the vote tests count from.
Json commentJson(const char *id, Json extra = Json::object())
{
    Json c{{"comment_ID", id},
           {"comment_author", "سارا"},
           {"comment_content", "متن"},
           {"votes", Json{{"like", 2}, {"dislike", 1}}}};
    // Replaces top-level keys as a whole. An extra "votes" would discard both base counts and not
    // merge with them.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        c[it.key()] = it.value();
    return c;
}

} // namespace

class TestComments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageFlags_data();
    void pageFlags();
    void resetDropsLatePages();
    void sentFields_data();
    void sentFields();
    void guestWithoutNameSendsNothing();
    void postIdsPast32Bits_data();
    void postIdsPast32Bits();
    void refusalKeepsTheForm_data();
    void refusalKeepsTheForm();
    void threeDeepTree();
    void staffBadge_data();
    void staffBadge();
    void votes_data();
    void votes();
    void voteIsStoredAndReadBack();
    void voteFailureAndTapsWhileSending();
    void answerAfterTheViewIsGone_data();
    void answerAfterTheViewIsGone();
    void deletion_data();
    void deletion();
    void statesOutliveTheirViews();
    void replyStatesKeepTheirsAndReportDeletion();
    void rowsHoldThroughAReload_data();
    void rowsHoldThroughAReload();

private:
    // Declared ahead of store: members are destroyed in reverse order, so the store is closed
    // before its directory is deleted.
    QTemporaryDir dir;
    // Made once for all tests, while service and link are made anew for each.
    std::unique_ptr<Storage> store;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    // The link's isLoggedIn reads this at every call, so a test can sign the user in after the
    // link has been handed out.
    bool loggedIn = false;
};

void TestComments::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
    // The store takes ownership of the opened Storage. The global pointer set below only borrows
    // it, so it is valid for as long as this object lives.
    store.reset(velmora::waitFor(Storage::open(dir.path())));
    storage = store.get();
}

void TestComments::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    loggedIn = false;
    link = std::make_unique<SessionLink>();
    // Any key resolves, to /r/ followed by the key. The lambda reads service when it is called, so
    // it finds the service of the current test.
    link->route = [this](const QString &key) -> std::optional<QString> { return service->url("/r/" + key); };
    link->isLoggedIn = [this] { return loggedIn; };
    // The predicate matches every key. A vote left by an earlier test would otherwise make a
    // comment with the same id look already voted on.
    store->removeWhere([](const QString &) { return true; });
    toast().clear();
}

void TestComments::cleanup()
{
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
}

// There is more only when has_more is true and next_page reads as a number. The texts "1" and "3"
// pass, while an absent, null, false or "x" next page ends the list even though has_more says
// otherwise.
void TestComments::pageFlags_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("hasMore");
    QTest::newRow("more with a next page") << QByteArray(R"({"has_more":true,"next_page":2})") << true;
    QTest::newRow("more without a next page") << QByteArray(R"({"has_more":true})") << false;
    QTest::newRow("more with a null next page") << QByteArray(R"({"has_more":true,"next_page":null})") << false;
    QTest::newRow("next page as a text") << QByteArray(R"({"has_more":"1","next_page":"3"})") << true;
    QTest::newRow("next page false") << QByteArray(R"({"has_more":true,"next_page":false})") << false;
    QTest::newRow("next page no number") << QByteArray(R"({"has_more":true,"next_page":"x"})") << false;
    QTest::newRow("last page") << QByteArray(R"({"has_more":false,"next_page":2})") << false;
}

void TestComments::pageFlags()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, hasMore);
    Json body = Json::parse(answer.toStdString());
    // The text between the two comments is skipped and not treated as an error, so three entries
    // give two items.
    body["comments"] = Json::array({commentJson("1"), "not a comment", commentJson("2")});
    body["total"] = 9;
    service->routeJson("/r/post-comments", body);
    const PageResult page = velmora::waitFor(fetchCommentsPage(link.get(), 77, 3));
    QCOMPARE(page.hasMore, hasMore);
    QCOMPARE(page.items.size(), size_t(2));
    // The total is the service's own count of 9 and is not derived from the two items on the page.
    QCOMPARE(page.total, std::optional<qint64>(9));
    const auto fields = fieldsOf(service->lastRequest("/r/post-comments"));
    QCOMPARE(fields.value("postId"), QStringLiteral("77"));
    QCOMPARE(fields.value("page"), QStringLiteral("3"));
    QCOMPARE(fields.value("order"), QStringLiteral("1"));
}

// Two requests overlap: the first answer is held back for 300 ms and carries "old", the second
// comes at once with "new". The list must end with the second, although the first arrives last.
void TestComments::resetDropsLatePages()
{
    int calls = 0;
    service->route("/r/post-comments", [&calls](const FakeRequest &) {
        ++calls;
        FakeResponse r = FakeResponse::json(
            Json{{"comments", Json::array({commentJson(calls == 1 ? "old" : "new")})}, {"has_more", false}});
        if (calls == 1)
            r.headDelay = std::chrono::milliseconds(300);
        return r;
    });
    CommentsState state;
    state.setSession(link.get());
    state.setPostId(5);
    // Waits until the first request has reached the service. Reloading any earlier could let the
    // reload be call 1 and receive the slow "old" answer itself.
    QTRY_COMPARE(calls, 1);
    state.reload(); // the slow first answer now belongs to an earlier generation
    QTRY_COMPARE(state.list()->count(), 1);
    QTest::qWait(400); // let the late answer arrive: it is dropped
    // The wait of 400 ms outlasts the 300 ms delay, so a late page that was wrongly accepted would
    // show here as a second row or as the old id.
    QCOMPARE(state.list()->count(), 1);
    QCOMPARE(fromStd(state.list()->items().front()["comment_ID"].get<std::string>()), QStringLiteral("new"));
    QCOMPARE(state.moreLabel(), QStringLiteral("نظرات بیشتر"));
}

void TestComments::sentFields_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QByteArray>("account"); // the signed-in user's record
    QTest::addColumn<QString>("replyId");
    QTest::addColumn<bool>("spoiler");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("userEmail");
    QTest::newRow("guest comment") << false << QByteArray("{}") << QString() << false << "مهمان"
                                   << "guest@example.invalid";
    QTest::newRow("guest reply, spoiler") << false << QByteArray("{}") << "41" << true << "مهمان"
                                          << "guest@example.invalid";
    QTest::newRow("signed in") << true << QByteArray(R"({"display_name":"کاربر","user_email":"u@example.invalid"})")
                               << QString() << false << "کاربر"
                               << "u@example.invalid";
    // An empty name and a null address in the account are both sent as empty text. What was typed
    // into the guest fields is not used in their place.
    QTest::newRow("signed in, account without them")
        << true << QByteArray(R"({"display_name":"","user_email":null})") << "7" << false << ""
        << "";
}

void TestComments::sentFields()
{
    QFETCH(bool, signedIn);
    QFETCH(QByteArray, account);
    QFETCH(QString, replyId);
    QFETCH(bool, spoiler);
    QFETCH(QString, userName);
    QFETCH(QString, userEmail);
    service->routeJson("/r/send-comment", Json{{"error", false}});
    // Set before the form gets its session, because guest() is checked right after.
    loggedIn = signedIn;
    CommentFormState form;
    form.setSession(link.get());
    QCOMPARE(form.guest(), !signedIn);
    // The form asks for the account through a callback. The bytes are captured by value and parsed
    // anew on each call.
    form.user = [account] { return std::optional(UserInfo::fromJson(makeRef(Json::parse(account.toStdString())))); };
    form.setPostId(12);
    form.setReplyId(replyId);
    // Text made only of blanks does not count as text, so the form refuses to send it.
    form.setText(QStringLiteral("   "));
    QVERIFY(!form.canSend());
    // Blanks around the text, the name and the address are all cut from what is sent, as the
    // checks on the fields below show.
    form.setText(QStringLiteral("  نظر من \n"));
    QVERIFY(form.canSend());
    form.setName(QStringLiteral(" مهمان "));
    form.setEmail(QStringLiteral("guest@example.invalid "));
    form.setSpoiler(spoiler);
    QSignalSpy accepted(&form, &CommentFormState::accepted);
    velmora::waitFor(form.submit());

    const auto fields = fieldsOf(service->lastRequest("/r/send-comment"));
    // The full set of keys, in sorted order: one missing or additional field fails the test. The
    // key is postID here, while the list request uses postId.
    QCOMPARE(fields.keys(), QStringList({"content", "parent", "postID", "spoiler", "userEmail", "userName"}));
    QCOMPARE(fields.value("content"), QStringLiteral("نظر من"));
    QCOMPARE(fields.value("userName"), userName);
    QCOMPARE(fields.value("userEmail"), userEmail);
    // For a comment that is no reply, parent is still sent, with an empty value.
    QCOMPARE(fields.value("parent"), replyId);
    QCOMPARE(fields.value("spoiler"), spoiler ? QStringLiteral("true") : QStringLiteral("false"));
    QCOMPARE(fields.value("postID"), QStringLiteral("12"));
    QCOMPARE(lastToast(), QStringLiteral("نظر شما ثبت شد"));
    QCOMPARE(accepted.count(), 1);
    // Success clears the text and the spoiler mark, so the next comment starts from an empty form.
    QVERIFY(form.text().isEmpty());
    QVERIFY(!form.spoiler());
    QVERIFY(!form.busy());
    QCOMPARE(form.name(), QStringLiteral(" مهمان ")); // the guest's fields stay
}

void TestComments::postIdsPast32Bits_data()
{
    QTest::addColumn<qint64>("postId");
    // 3000000000 is above 2147483647, the largest signed 32-bit value. The second id is a harsher
    // case: cut to its low 32 bits, 2^40 + 1 would become 1.
    QTest::newRow("past 32 bits") << qint64(3000000000);
    QTest::newRow("2^40 + 1") << qint64(1099511627777);
}

// QML sets the title's id as a number: one past 32 bits reaches the list's
// request and the form's send whole.
void TestComments::postIdsPast32Bits()
{
    QFETCH(qint64, postId);
    service->routeJson("/r/post-comments", Json{{"comments", Json::array()}, {"has_more", false}});
    service->routeJson("/r/send-comment", Json{{"error", false}});
    CommentsState state;
    state.setSession(link.get());
    // Goes through the property system with a double, as QML does. A double holds whole numbers
    // exactly up to 2^53, so neither id loses a digit on the way.
    QVERIFY(state.setProperty("postId", double(postId)));
    QCOMPARE(state.postId(), postId);
    QCOMPARE(state.property("postId").toDouble(), double(postId));
    // Nothing asks for a load here: with a session in place, setting the post id starts the
    // request.
    QTRY_VERIFY(service->lastRequest("/r/post-comments"));
    QCOMPARE(fieldsOf(service->lastRequest("/r/post-comments")).value("postId"), QString::number(postId));

    loggedIn = true;
    CommentFormState form;
    form.setSession(link.get());
    form.user = [] { return std::optional(UserInfo::fromJson(makeRef(Json::parse(R"({"ID":1})")))); };
    QVERIFY(form.setProperty("postId", double(postId)));
    QCOMPARE(form.postId(), postId);
    QCOMPARE(form.property("postId").toDouble(), double(postId));
    form.setText(QStringLiteral("نظر من"));
    velmora::waitFor(form.submit());
    QCOMPARE(fieldsOf(service->lastRequest("/r/send-comment")).value("postID"), QString::number(postId));
}

// A guest needs both a name and an address. The address of two blanks counts as missing, so the
// form stops with a toast before any request and keeps the text.
void TestComments::guestWithoutNameSendsNothing()
{
    CommentFormState form;
    form.setSession(link.get());
    form.setPostId(12);
    form.setText(QStringLiteral("متن"));
    form.setName(QStringLiteral("نام"));
    form.setEmail(QStringLiteral("  "));
    velmora::waitFor(form.submit());
    QCOMPARE(lastToast(), QStringLiteral("نام و ایمیل را وارد کنید"));
    QVERIFY(service->requests().isEmpty());
    QCOMPARE(form.text(), QStringLiteral("متن"));
}

// Each way a send can fail, with the toast it leads to. The service's message is shown when there
// is one, even with status 500. An error flag without a message and an answer that is no object
// both fall back to the default text. The flag also counts when it is the text "true".
void TestComments::refusalKeepsTheForm_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::newRow("refused with a message") << 200 << QByteArray(R"({"error":true,"message":"نه"})") << "نه";
    QTest::newRow("refused without one") << 200 << QByteArray(R"({"error":"true"})") << defaultErrorText;
    QTest::newRow("failed") << 500 << QByteArray(R"({"message":"خراب"})") << "خراب";
    QTest::newRow("not JSON") << 200 << QByteArray("[1]") << defaultErrorText;
}

void TestComments::refusalKeepsTheForm()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    // This local hides the toast() function, so the message is read through lastToast().
    QFETCH(QString, toast);
    service->routeJson("/r/send-comment", Json::parse(answer.toStdString()), status);
    loggedIn = true;
    CommentFormState form;
    form.setSession(link.get());
    // A signed-in user whose record is unavailable can still send, since the request below does go
    // out.
    form.user = [] { return std::optional<UserInfo>(); };
    form.setPostId(3);
    form.setText(QStringLiteral("متن"));
    form.setSpoiler(true);
    QSignalSpy accepted(&form, &CommentFormState::accepted);
    // The task is kept and not waited for yet. It has already run up to its first suspension,
    // which is why busy() is true on the next line.
    auto task = form.submit();
    QVERIFY(form.busy());
    velmora::waitFor(form.submit()); // a second send while busy: ignored
    velmora::waitFor(std::move(task));
    QCOMPARE(service->requestCount("/r/send-comment"), 1);
    QCOMPARE(lastToast(), toast);
    QCOMPARE(accepted.count(), 0);
    // Unlike after a success, the text and the spoiler mark stay, so the user does not have to
    // write the comment again.
    QCOMPARE(form.text(), QStringLiteral("متن"));
    QVERIFY(form.spoiler());
    QVERIFY(!form.busy());
}

void TestComments::threeDeepTree()
{
    // Built from the innermost reply outwards, because a Json value is copied into its parent: a
    // reply added to third afterwards would not appear in second.
    Json third = commentJson("3", Json{{"replyTo", "علی"}});
    Json second = commentJson("2", Json{{"replyTo", "سارا"}, {"replies", Json::array({third})}});
    Json top = commentJson("1", Json{{"spoile", true}, {"replies", Json::array({second})}});
    CommentItemState level0;
    level0.setComment(top);
    // The "spoile" key of the record covers the comment, and reveal() then uncovers this one
    // state.
    QVERIFY(level0.covered());
    level0.reveal();
    QVERIFY(!level0.covered());
    // Only direct replies are listed. Comment "3" is reached through comment "2".
    QCOMPARE(level0.replies().size(), 1);

    // Each reply is drawn from its parent's list of raw objects, as QML hands it on.
    CommentItemState level1;
    level1.setDepth(1);
    level1.setSource(level0.replies().front());
    QCOMPARE(level1.commentId(), QStringLiteral("2"));
    QCOMPARE(level1.replyTo(), QStringLiteral("سارا"));
    QVERIFY(!level1.covered()); // a reply of a spoiler is not covered itself
    CommentItemState level2;
    level2.setDepth(2);
    level2.setSource(level1.replies().front());
    QCOMPARE(level2.commentId(), QStringLiteral("3"));
    QCOMPARE(level2.likes(), 2);
    QVERIFY(level2.replies().isEmpty());

    // A hostile depth ends at the reader's limit.
    CommentItemState deepest;
    // The same record gave one reply at level 0. At maxCommentDepth its replies are cut off, which
    // bounds the nesting that a service's answer can cause.
    deepest.setDepth(maxCommentDepth);
    deepest.setComment(top);
    QVERIFY(deepest.replies().isEmpty());
}

void TestComments::staffBadge_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("staff");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("timeText");
    // Editors and administrators get the badge, while authors, subscribers and comments without a
    // role do not. A time gets the word for "ago" appended, and an empty time stays empty with no
    // such word on its own.
    QTest::newRow("editor") << "editor" << true << "۲ روز"
                            << "2 روز پیش";
    // The service's Persian digits come out as the client's Latin ones.
    QTest::newRow("digits") << "author" << false << "۱۰ ساعت و ۴۵ دقیقه"
                            << "10 ساعت و 45 دقیقه پیش";
    QTest::newRow("latin digits") << "author" << false << "3 هفته"
                                  << "3 هفته پیش";
    QTest::newRow("administrator") << "administrator" << true << ""
                                   << "";
    QTest::newRow("subscriber") << "subscriber" << false << ""
                                << "";
    QTest::newRow("none") << QString() << false << ""
                          << "";
}

void TestComments::staffBadge()
{
    QFETCH(QString, role);
    QFETCH(bool, staff);
    QFETCH(QString, time);
    QFETCH(QString, timeText);
    Json json = commentJson("1", Json{{"time", toStd(time)}});
    // The null string of the "none" row leaves the role key out of the record altogether, which is
    // a different case from an empty role.
    if (!role.isNull())
        json["role"] = toStd(role);
    CommentItemState item;
    item.setComment(json);
    QCOMPARE(item.staff(), staff);
    QCOMPARE(item.timeText(), timeText);
}

void TestComments::votes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("likes");
    QTest::addColumn<qint64>("dislikes");
    // The answer's counts replace the local ones: 2 likes become 5, not 3.
    QTest::newRow("counts from the answer")
        << "like" << QByteArray(R"({"votes":{"like":5,"dislike":1}})") << 5LL << 1LL;
    // Only the dislikes are in the answer, and as text. They become 9, while the likes keep the 2
    // they had.
    QTest::newRow("one count absent") << "dislike" << QByteArray(R"({"votes":{"dislike":"9"}})") << 2LL << 9LL;
    // With no counts in the answer the vote is added locally: 2 likes become 3.
    QTest::newRow("no votes: like adds one") << "like" << QByteArray(R"({"message":"ok"})") << 3LL << 1LL;
    // An empty array in place of the votes object is treated like no votes, so 1 dislike becomes
    // 2.
    QTest::newRow("no votes: dislike adds one") << "dislike" << QByteArray(R"({"votes":[]})") << 2LL << 2LL;
}

void TestComments::votes()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, answer);
    QFETCH(qint64, likes);
    QFETCH(qint64, dislikes);
    service->routeJson("/r/vote-comment", Json::parse(answer.toStdString()));
    CommentItemState item;
    item.setSession(link.get());
    item.setComment(commentJson("31"));
    velmora::waitFor(item.sendVote(action));
    const auto fields = fieldsOf(service->lastRequest("/r/vote-comment"));
    QCOMPARE(fields.value("comment"), QStringLiteral("31"));
    QCOMPARE(fields.value("action"), action);
    QCOMPARE(item.likes(), likes);
    QCOMPARE(item.dislikes(), dislikes);
    QCOMPARE(item.myVote(), action);
    // A vote that succeeds is silent. Toasts are kept for failures and repeated votes.
    QVERIFY(toast().items().isEmpty());
}

void TestComments::voteIsStoredAndReadBack()
{
    // Puts another comment's vote in the store first. Saving the new vote has to add to this map
    // and not overwrite it, as the comparison below expects both entries.
    store->set(commentVotesKey, Json{{"9", "dislike"}});
    service->routeJson("/r/vote-comment", Json::object());
    CommentItemState item;
    item.setSession(link.get());
    item.setComment(commentJson("31"));
    velmora::waitFor(item.sendVote("like"));
    QVERIFY(store->getObject(commentVotesKey) == (Json{{"9", "dislike"}, {"31", "like"}}));

    // The title opened again: the vote is read from the store and a new one only toasts.
    CommentItemState again;
    // The session is given before the comment, and the stored vote is then found by the comment's
    // id with no request made.
    again.setSession(link.get());
    again.setComment(commentJson("31"));
    QCOMPARE(again.myVote(), QStringLiteral("like"));
    velmora::waitFor(again.sendVote("dislike"));
    QCOMPARE(lastToast(), QStringLiteral("قبلا به این نظر رای داده‌اید"));
    // Still 1 after two calls: the second vote was stopped before reaching the service.
    QCOMPARE(service->requestCount("/r/vote-comment"), 1);

    // A stored value that is not a map counts as empty.
    store->set(commentVotesKey, Json("broken"));
    CommentItemState other;
    other.setSession(link.get());
    other.setComment(commentJson("32"));
    QVERIFY(other.myVote().isEmpty());
    velmora::waitFor(other.sendVote("dislike"));
    // The broken value is gone, replaced by a new map that holds this one vote.
    QVERIFY(store->getObject(commentVotesKey) == (Json{{"32", "dislike"}}));
}

void TestComments::voteFailureAndTapsWhileSending()
{
    // The delay of 100 ms keeps the first vote under way while the second is tried.
    service->route("/r/vote-comment", [](const FakeRequest &) {
        FakeResponse r = FakeResponse::json(Json{{"message", "خراب"}}, 500);
        r.headDelay = std::chrono::milliseconds(100);
        return r;
    });
    CommentItemState item;
    item.setSession(link.get());
    item.setComment(commentJson("31"));
    auto task = item.sendVote("like");
    QVERIFY(item.voting());
    velmora::waitFor(item.sendVote("dislike")); // ignored while the first is sent
    velmora::waitFor(std::move(task));
    QCOMPARE(service->requestCount("/r/vote-comment"), 1);
    // The text is the client's own, even though the answer carried a message. Sending a comment
    // differs here, where the service's message is shown.
    QCOMPARE(lastToast(), QStringLiteral("ثبت رای ممکن نشد"));
    QCOMPARE(item.likes(), 2);
    QVERIFY(item.myVote().isEmpty());
    QVERIFY(!item.voting());
    // The vote is written to the store only after the service took it, so a failed one leaves no
    // key behind.
    QVERIFY(!store->hasKey(commentVotesKey));
}

void TestComments::answerAfterTheViewIsGone_data()
{
    QTest::addColumn<bool>("vote"); // else a new comment
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("toast"); // empty: none
    QTest::addColumn<bool>("stored");
    QTest::newRow("comment taken") << false << 200 << QString() << false;
    // A failed comment says nothing once its form is gone, unlike the failed vote below.
    QTest::newRow("comment failed") << false << 500 << QString() << false;
    QTest::newRow("vote taken") << true << 200 << QString() << true;
    QTest::newRow("vote failed") << true << 500 << "ثبت رای ممکن نشد" << false;
}

// The title page closes while a comment or a vote is on its way: the form's
// answer is dropped, while a vote the service counted is still remembered
// and a failed one still told.
void TestComments::answerAfterTheViewIsGone()
{
    QFETCH(bool, vote);
    QFETCH(int, status);
    QFETCH(QString, toast);
    QFETCH(bool, stored);
    const Json answer = status == 200 ? Json{{"votes", {{"like", 5}, {"dislike", 1}}}} : Json{{"message", "خراب"}};
    service->routeJson("/r/send-comment", answer, status);
    service->routeJson("/r/vote-comment", answer, status);
    // The task lives outside both branches so that it outlasts the state that started it. Each
    // unique_ptr is destroyed at the end of its branch, before the answer is waited for, which is
    // the situation under test.
    std::optional<QCoro::Task<>> task;
    if (vote) {
        auto item = std::make_unique<CommentItemState>();
        item->setSession(link.get());
        item->setComment(commentJson("41"));
        task.emplace(item->sendVote(QStringLiteral("like")));
        // Shows that the vote is truly under way before the item is destroyed.
        QVERIFY(item->voting());
    } else {
        auto form = std::make_unique<CommentFormState>();
        form->setSession(link.get());
        // Needed for the send to start: this form has no name or address, and a guest would be
        // turned away before any request.
        loggedIn = true;
        form->user = [] { return std::optional<UserInfo>(); };
        form->setPostId(3);
        form->setText(QStringLiteral("متن"));
        task.emplace(form->submit());
        QVERIFY(form->busy());
    }
    velmora::waitFor(std::move(*task));
    // Destroying the state does not take back the request: the service receives it in all four
    // cases.
    QCOMPARE(service->requests().size(), 1);
    QCOMPARE(lastToast(), toast);
    QCOMPARE(store->hasKey(commentVotesKey), stored);
    if (stored)
        QCOMPARE(store->getObject(commentVotesKey).dump(), (Json{{"41", "like"}}).dump());
}

// The requests column tells whether the deletion reached the service at all, and reloads whether
// the list is told to load again. Only a deletion that the service accepted does the latter.
void TestComments::deletion_data()
{
    QTest::addColumn<bool>("canDelete");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("reloads");
    // The dialog would confirm, but it is never shown: a comment that may not be deleted ends the
    // call first.
    QTest::newRow("not allowed") << false << true << 200 << QByteArray("{}") << 0 << QString() << false;
    QTest::newRow("dismissed") << true << false << 200 << QByteArray("{}") << 0 << QString() << false;
    QTest::newRow("deleted") << true << true << 200 << QByteArray("{}") << 1 << "نظر حذف شد" << true;
    QTest::newRow("deleted with a message")
        << true << true << 200 << QByteArray(R"({"message":"رفت"})") << 1 << "رفت" << true;
    // Status 200 is not enough. An error flag in the body counts as a refusal, and the list is
    // left alone.
    QTest::newRow("refused") << true << true << 200 << QByteArray(R"({"error":true})") << 1 << defaultErrorText
                             << false;
    QTest::newRow("failed") << true << true << 500 << QByteArray("{}") << 1 << "خطا در حذف نظر" << false;
}

void TestComments::deletion()
{
    QFETCH(bool, canDelete);
    QFETCH(bool, confirm);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(int, requests);
    QFETCH(QString, toast);
    QFETCH(bool, reloads);
    service->routeJson("/r/delete-comment", Json::parse(answer.toStdString()), status);
    // Has to exist before removeComment is called. It answers the confirmation from confirmAnswers
    // and records each question asked.
    AnsweringDialogs dialogs;
    dialogs.confirmAnswers = {confirm};
    CommentItemState item;
    item.setSession(link.get());
    item.setComment(commentJson("31", Json{{"can_delete", canDelete}}));
    // The item does not reload anything itself. It emits listStale and leaves the reload to its
    // owner.
    QSignalSpy stale(&item, &CommentItemState::listStale);
    velmora::waitFor(item.removeComment());
    QCOMPARE(dialogs.questions.size(), canDelete ? 1 : 0);
    if (canDelete) {
        QCOMPARE(dialogs.questions.front().title, QStringLiteral("این نظر حذف شود؟"));
        QCOMPARE(dialogs.questions.front().confirmLabel, QStringLiteral("حذف"));
    }
    QCOMPARE(service->requestCount("/r/delete-comment"), requests);
    // The id travels as commentId here, while a vote sends it as comment.
    if (requests)
        QCOMPARE(fieldsOf(service->lastRequest("/r/delete-comment")).value("commentId"), QStringLiteral("31"));
    QCOMPARE(lastToast(), toast);
    QCOMPARE(stale.count(), reloads ? 1 : 0);
    QVERIFY(!item.removing());
}

void TestComments::statesOutliveTheirViews()
{
    // The first answer, then one with a new comment on top and the counts changed.
    int calls = 0;
    service->route("/r/post-comments", [&calls](const FakeRequest &) {
        ++calls;
        Json list = Json::array({commentJson("1", Json{{"spoile", true}}), commentJson("2")});
        if (calls > 1) {
            // Changed before the insertion below, while index 0 is still comment "1". After it,
            // index 0 is the new comment "0".
            list[0]["votes"] = Json{{"like", 9}, {"dislike", 1}};
            list.insert(list.begin(), commentJson("0"));
        }
        return FakeResponse::json(Json{{"comments", list}, {"has_more", false}});
    });
    CommentsState state;
    state.setSession(link.get());
    state.setPostId(5);
    QTRY_COMPARE(state.list()->count(), 2);
    // With two comments, rows -1 and 2 lie just outside the range at either end and give null.
    QVERIFY(!state.stateAt(-1));
    QVERIFY(!state.stateAt(2));
    CommentItemState *first = state.stateAt(0);
    QVERIFY(first);
    QCOMPARE(first->commentId(), QStringLiteral("1"));
    // Asked again (a view made again for the row), the same state.
    QCOMPARE(state.stateAt(0), first);
    // States are made on request: two comments are loaded, but only row 0 was asked for, so there
    // is one.
    QCOMPARE(state.stateCount(), 1);
    first->reveal();

    // After a reload the comment has moved down a row: its state follows
    // it, uncovered still, with the new answer's counts.
    state.reload();
    QTRY_COMPARE(state.list()->count(), 3);
    QCOMPARE(state.stateAt(0)->commentId(), QStringLiteral("0"));
    // The pointer itself is compared. States are matched by comment id and not by row, otherwise
    // row 0 would have handed the revealed state to comment "0".
    QCOMPARE(state.stateAt(1), first);
    QVERIFY(!first->covered());
    QCOMPARE(first->likes(), 9);

    // A deletion the service took reloads the list.
    QSignalSpy reset(state.list(), &PagedList::generationChanged);
    emit first->listStale();
    QTRY_COMPARE(reset.count(), 1);

    // Another title's comments start afresh.
    QPointer<CommentItemState> gone(first);
    state.setPostId(6);
    QTRY_VERIFY(!gone);
    QTRY_COMPARE(state.list()->count(), 3);
    // Nothing has asked for a row of the new post yet. The stateAt call below makes the first
    // state, covered again.
    QCOMPARE(state.stateCount(), 0);
    QVERIFY(state.stateAt(1)->covered());
}

void TestComments::replyStatesKeepTheirsAndReportDeletion()
{
    Json inner = commentJson("3", Json{{"spoile", true}});
    Json reply = commentJson("2", Json{{"replies", Json::array({inner})}});
    CommentItemState top;
    top.setComment(commentJson("1", Json{{"replies", Json::array({reply, commentJson("4")})}}));
    QCOMPARE(top.replyStates().size(), 2);
    auto *second = qobject_cast<CommentItemState *>(top.replyStates().front());
    QVERIFY(second);
    QCOMPARE(second->commentId(), QStringLiteral("2"));
    // Each level of replies sits one deeper than its parent: 0 for the top comment, 1 for "2" and
    // 2 for "3".
    QCOMPARE(second->depth(), 1);
    QCOMPARE(second->replyStates().size(), 1);
    auto *third = qobject_cast<CommentItemState *>(second->replyStates().front());
    QCOMPARE(third->depth(), 2);
    QVERIFY(third->covered());
    third->reveal();

    // Read again (a reload) without reply "4": the others keep their states.
    top.setComment(commentJson("1", Json{{"replies", Json::array({reply})}}));
    QCOMPARE(top.replyStates().size(), 1);
    // The same object is back, matched by its comment id, and with it the whole branch below: "3"
    // keeps its state and stays revealed.
    QCOMPARE(top.replyStates().front(), second);
    QCOMPARE(second->replyStates().front(), third);
    QVERIFY(!third->covered());

    // A deletion deep in the tree reaches the top comment, which the list hears.
    QSignalSpy stale(&top, &CommentItemState::listStale);
    // The signal climbs one level at a time, from "3" through "2" to the top. A count of exactly 1
    // shows that it is not passed on twice.
    emit third->listStale();
    QCOMPARE(stale.count(), 1);
}

void TestComments::rowsHoldThroughAReload_data()
{
    // What the reload's first page brings: a new comment on top (the thread
    // of "2" moves a row down), the thread deleted, nothing, or a failure.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("keptRow");
    // The thread is "2". It was in row 1 and is in row 2 once "0" stands on top.
    QTest::newRow("new comment on top") << 0 << QStringList{"0", "1", "2", "3"} << 2;
    // "2" is gone, so the row reported is the one it held, row 1, where "3" now stands.
    QTest::newRow("thread deleted") << 1 << QStringList{"1", "3"} << 1;
    // With no rows left there is no row to report, so -1 is given, and the same holds after a
    // failure.
    QTest::newRow("empty") << 2 << QStringList{} << -1;
    QTest::newRow("failed") << 3 << QStringList{} << -1;
}

void TestComments::rowsHoldThroughAReload()
{
    // The rows the page's list shows stay as they were while the reload of
    // a change waits for its first page, then give way to the new ones in
    // one step; the state tells where the changed thread went.
    QFETCH(int, answer);
    QFETCH(QStringList, ids);
    QFETCH(int, keptRow);
    int calls = 0;
    service->route("/r/post-comments", [&](const FakeRequest &) {
        // The first call gives the three starting rows in every case. The table's case applies
        // from the second call on.
        if (++calls == 1)
            return FakeResponse::json(
                Json{{"comments", Json::array({commentJson("1"), commentJson("2"), commentJson("3")})},
                     {"has_more", false}});
        if (answer == 3)
            return FakeResponse::json(Json{{"message", "خطا"}}, 500);
        Json list = Json::array();
        for (const QString &id : ids)
            list.push_back(commentJson(qPrintable(id)));
        return FakeResponse::json(Json{{"comments", list}, {"has_more", false}});
    });
    CommentsState state;
    state.setSession(link.get());
    // Checks the model's signals and indexes at each change and reports a broken rule as a test
    // failure. It is created before the post id is set, so it also sees the first rows arrive.
    QAbstractItemModelTester tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    state.setPostId(5);
    QTRY_COMPARE(state.rows()->count(), 3);
    // Reads a state through the model's role, the way a view would, and not through
    // CommentsState::stateAt.
    const auto stateOf = [&](int row) {
        return state.rows()->data(state.rows()->index(row), CommentRows::CommentStateRole).value<CommentItemState *>();
    };
    CommentItemState *thread = stateOf(1);
    QVERIFY(thread);
    QCOMPARE(thread->commentId(), QStringLiteral("2"));

    QSignalSpy before(&state, &CommentsState::aboutToReload);
    QSignalSpy after(&state, &CommentsState::reloaded);
    QSignalSpy removed(state.rows(), &QAbstractItemModel::rowsRemoved);
    emit thread->listStale();
    // The signal is sent before listStale returns, with the row of the changed thread, so a view
    // can note its position while the old rows still stand.
    QCOMPARE(before.count(), 1);
    QCOMPARE(before.at(0).at(0).toInt(), 1);
    // The list is empty while its first page loads; the rows are not.
    QCOMPARE(state.list()->count(), 0);
    QCOMPARE(state.rows()->count(), 3);
    QCOMPARE(stateOf(1), thread);
    // Together with the unchanged count this shows that no row was taken out and put back in the
    // meantime.
    QCOMPARE(removed.count(), 0);

    // reloaded is also emitted when the reload fails, so whoever acted on aboutToReload can count
    // on an end to it.
    QTRY_COMPARE(after.count(), 1);
    QCOMPARE(state.rows()->count(), int(ids.size()));
    QStringList shown;
    for (int row = 0; row < state.rows()->count(); ++row)
        shown << stateOf(row)->commentId();
    // Each new row must hand out the state of its own comment, in the order of the answer. For the
    // empty and the failed case both lists are empty.
    QCOMPARE(shown, ids);
    QCOMPARE(after.at(0).at(0).toInt(), keptRow);
    // An empty answer and a failure look the same in the rows and in the reported row. The list's
    // error flag is what tells them apart.
    QCOMPARE(state.list()->hasError(), answer == 3);
}

QTEST_GUILESS_MAIN(TestComments)
#include "tst_comments.moc"
