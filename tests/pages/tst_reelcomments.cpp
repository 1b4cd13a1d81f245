/*
 * Checks the comments panel of a reel: its text rules and parsing, paging, sending, liking, and
 * the place of the author's name in a real window. Panels talk to a fake service through the
 * session link; the comments route defers to a replaceable handler, so a test can change the next
 * page between requests. Most tests start a panel, let the event loop run until a count or flag
 * settles, then compare the rows and the requests received. Service, link and sign-in state are
 * set up afresh before each test or data row.
 */
#include "pages/reels/reelcommentsstate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/net/request.h"
#include "pages/reels/reelsfeed.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <functional>

// Static plugins have to be referenced by name, or the QML engine cannot find their modules when
// the last test loads its scene.
Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;
using namespace std::chrono_literals;

namespace {

// Builds one page of the service's answer with ids counting up from first: (21, 5, 5) gives ids 21
// to 25 and names page 5 as the next. Without next the field is left out, which marks the end of
// the list. Likes alternate 0, 1, 0, so both ways of showing a like count occur.
Json commentsPage(int first, int count, std::optional<int> next)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", first + i}, {"author", "a"}, {"content", "c &amp; d"}, {"likes", i % 2}});
    Json page{{"comments", list}};
    if (next)
        page["next_page"] = *next;
    return page;
}

} // namespace

class TestReelComments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void captionAndChipRules_data();
    void captionAndChipRules();
    void readsComments();
    void dateInTheClientsDigits_data();
    void dateInTheClientsDigits();
    void pagesByNextPage();
    void failedPageIsAskedAgain();
    void sendsOnce();
    void blankTextIsNotSent_data();
    void blankTextIsNotSent();
    void refusedOrFailedSendKeepsTheText_data();
    void refusedOrFailedSendKeepsTheText();
    void answerAfterThePanelIsGone_data();
    void answerAfterThePanelIsGone();
    void likeReloads();
    void likeAsGuest();
    void reloadDropsTheRunningPage();
    void headLineStartsAtTheRight();

private:
    std::unique_ptr<ReelCommentsState> makePanel();

    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    // Read through the link's callback at the time of asking, so a test can sign the user in or
    // out midway.
    bool signedIn = true;
    // Called anew for each comments request. Assigning it changes later answers without
    // registering the route again.
    std::function<FakeResponse(const FakeRequest &)> pageAnswer;
};

void TestReelComments::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
}

void TestReelComments::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    // By default a page has 20 comments and names page 2 as the next, whichever page was asked
    // for.
    pageAnswer = [](const FakeRequest &) { return FakeResponse::json(commentsPage(1, 20, 2)); };
    service->route("/r/reel-comments", [this](const FakeRequest &r) { return pageAnswer(r); });
    service->routeJson("/r/send-reel-comment", Json{{"error", false}});
    service->routeJson("/r/toggle-reel-comment-like", Json{{"error", false}});
    signedIn = true;
    link = std::make_unique<SessionLink>();
    link->route = [this](const QString &key) -> std::optional<QString> { return service->url("/r/" + key); };
    link->isLoggedIn = [this] { return signedIn; };
    // A global that outlives the test, which is why cleanup() clears it.
    authToken = QStringLiteral("tok");
    toast().clear();
}

void TestReelComments::cleanup()
{
    // Runs after each test and data row, also a failed one, so problems the service noted are
    // reported with the test that caused them.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    authToken.clear();
}

// Gives a panel for reel 7 that has asked for nothing yet; loading begins with start(). The tests
// that expect no comments request rely on this.
std::unique_ptr<ReelCommentsState> TestReelComments::makePanel()
{
    auto panel = std::make_unique<ReelCommentsState>();
    panel->setSession(link.get());
    panel->setReelId(7);
    return panel;
}

// The bodies hold JSON in braces that moc cannot read.
#ifndef Q_MOC_RUN

void TestReelComments::captionAndChipRules_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("chip");
    // The leading word goes together with all the white space after it, not just one space.
    QTest::newRow("two spaces") << "دانلود  فیلم سکوت"
                                << "فیلم سکوت";
    QTest::newRow("a tab") << "دانلود\tسریال"
                           << "سریال";
    QTest::newRow("elsewhere") << "فیلم دانلود شده"
                               << "فیلم دانلود شده";
    // The word must be followed by white space; as the beginning of a longer word it stays.
    QTest::newRow("without a space") << "دانلودها"
                                     << "دانلودها";
    // Only the first of two equal leading words is removed.
    QTest::newRow("only once") << "دانلود دانلود X"
                               << "دانلود X";
}

void TestReelComments::captionAndChipRules()
{
    QFETCH(QString, title);
    QFETCH(QString, chip);
    QCOMPARE(reelrules::chipTitle(title), chip);
    // The limit lies between 120 and 121 characters: a caption of exactly 120 has no toggle.
    QVERIFY(!reelrules::captionHasToggle(QString(120, u'ا')));
    QVERIFY(reelrules::captionHasToggle(QString(121, u'ا')));
}

void TestReelComments::readsComments()
{
    // Loose types are accepted: an id as text, an author as a number, liked as 1. A blank avatar
    // counts as none, and absent likes become 0.
    const ReelComment c = ReelComment::fromJson(
        Json{{"id", "5"}, {"author", 12}, {"avatar", " "}, {"content", "a &amp; b"}, {"date", "دیروز"}, {"liked", 1}});
    QCOMPARE(c.id, 5);
    QCOMPARE(c.author, QStringLiteral("12"));
    QVERIFY(!c.avatar);
    QCOMPARE(c.content, QStringLiteral("a &amp; b")); // no entities decoded
    QCOMPARE(c.date, QStringLiteral("دیروز"));
    QCOMPARE(c.likes, 0);
    QVERIFY(c.liked);
}

void TestReelComments::dateInTheClientsDigits_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("persian digits") << "۱۰ ساعت پیش"
                                    << "10 ساعت پیش";
    QTest::newRow("latin digits") << "2 روز پیش"
                                  << "2 روز پیش";
    QTest::newRow("no digits") << "دیروز"
                               << "دیروز";
    // The null date leaves the field out of the record; the model then shows an empty text.
    QTest::newRow("none") << QString() << "";
}

// The clip's comments show their time in the digits of the counts beside it.
void TestReelComments::dateInTheClientsDigits()
{
    QFETCH(QString, date);
    QFETCH(QString, shown);
    Json object{{"id", "5"}, {"author", 12}, {"content", "نظر"}, {"likes", 12}};
    if (!date.isNull())
        object["date"] = date.toStdString();
    ReelCommentModel model;
    std::vector<ReelComment> comments{ReelComment::fromJson(object)};
    model.append(std::move(comments));
    QCOMPARE(model.data(model.index(0), ReelCommentModel::DateRole).toString(), shown);
    // The digits are changed only in what the role returns. The stored comment keeps the date as
    // it was sent, or no value when there was none.
    QCOMPARE(model.at(0).date, date.isNull() ? std::optional<QString>() : std::optional<QString>(date));
}

void TestReelComments::pagesByNextPage()
{
    auto panel = makePanel();
    panel->start();
    // Holds before the event loop has run, so the panel shows as loading from the moment start()
    // returns.
    QVERIFY(panel->loading());
    QTRY_COMPARE(panel->count(), 20);
    QVERIFY(!panel->loading());
    // The whole body is compared, so an extra or missing field fails too.
    QCOMPARE(service->lastRequest("/r/reel-comments")->json().dump(),
             (Json{{"reel_id", 7}, {"page", 1}, {"per_page", 20}}).dump());
    // The service names the next page; the client does not count.
    pageAnswer = [](const FakeRequest &) { return FakeResponse::json(commentsPage(21, 5, 5)); };
    QVERIFY(panel->hasNextPage());
    panel->more();
    QTRY_COMPARE(panel->count(), 25);
    QCOMPARE(service->lastRequest("/r/reel-comments")->json().value("page", 0), 2);
    // Page 2 named 5 as its successor, so the next request must ask for 5 and not 3.
    QCOMPARE(panel->nextPageNumber(), 5);
    pageAnswer = [](const FakeRequest &) { return FakeResponse::json(commentsPage(26, 1, std::nullopt)); };
    panel->more();
    QTRY_COMPARE(panel->count(), 26);
    QCOMPARE(service->lastRequest("/r/reel-comments")->json().value("page", 0), 5);
    QVERIFY(!panel->hasNextPage());
    panel->more();
    // Gives a wrongly sent request time to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(service->requestCount("/r/reel-comments"), 3);
    // A like count of 0 shows no number.
    QCOMPARE(panel->comments()->data(panel->comments()->index(0), ReelCommentModel::LikesTextRole).toString(),
             QString());
    // Row 1 was built with one like, row 0 with none.
    QCOMPARE(panel->comments()->data(panel->comments()->index(1), ReelCommentModel::LikesTextRole).toString(),
             QStringLiteral("1"));
}

void TestReelComments::failedPageIsAskedAgain()
{
    pageAnswer = [](const FakeRequest &) { return FakeResponse::json(Json::object(), 500); };
    auto panel = makePanel();
    panel->start();
    // The request is awaited first, then the end of loading, so the checks below see the state
    // after the failure.
    QTRY_COMPARE(service->requestCount("/r/reel-comments"), 1);
    QTRY_VERIFY(!panel->loading());
    QCOMPARE(panel->count(), 0);
    QVERIFY(toast().items().isEmpty()); // silent
    // A failure leaves the page number where it was, so more() asks for page 1 again and no
    // comments are skipped.
    QCOMPARE(panel->nextPageNumber(), 1);
    pageAnswer = [](const FakeRequest &) { return FakeResponse::json(commentsPage(1, 2, std::nullopt)); };
    panel->more();
    QTRY_COMPARE(panel->count(), 2);
    QCOMPARE(service->lastRequest("/r/reel-comments")->json().value("page", 0), 1);
}

void TestReelComments::sendsOnce()
{
    auto panel = makePanel();
    panel->start();
    QTRY_COMPARE(panel->count(), 20);
    panel->setText(QStringLiteral("  سلام  "));
    QVERIFY(panel->canSend());
    // Enter twice quickly: one request.
    panel->send();
    // The second send() comes before the event loop can deliver the first answer, so it meets the
    // panel while it is still sending.
    QVERIFY(panel->sending());
    QVERIFY(!panel->canSend());
    panel->send();
    QTRY_VERIFY(!panel->sending());
    QCOMPARE(service->requestCount("/r/send-reel-comment"), 1);
    // Surrounding spaces are trimmed before sending.
    QCOMPARE(service->lastRequest("/r/send-reel-comment")->json().dump(),
             (Json{{"reel_id", 7}, {"content", "سلام"}}).dump());
    // The field is cleared and the list loaded again from page 1.
    QCOMPARE(panel->text(), QString());
    // Read without waiting: the reload belongs to the send, and its request has arrived by the
    // time sending() turns false.
    QCOMPARE(service->requestCount("/r/reel-comments"), 2);
    QCOMPARE(service->lastRequest("/r/reel-comments")->json().value("page", 0), 1);
    // The reloaded page replaces the 20 rows; appended, it would make 40.
    QCOMPARE(panel->count(), 20);
}

void TestReelComments::blankTextIsNotSent_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces") << "   ";
    QTest::newRow("tabs and new lines") << "\t\n ";
}

void TestReelComments::blankTextIsNotSent()
{
    QFETCH(QString, text);
    auto panel = makePanel();
    panel->setText(text);
    QVERIFY(!panel->canSend());
    // Called although canSend() is false, because send() has to refuse blank text itself and not
    // rely on a disabled button.
    panel->send();
    QVERIFY(!panel->sending());
    QTest::qWait(50);
    QCOMPARE(service->requestCount("/r/send-reel-comment"), 0);
}

void TestReelComments::refusedOrFailedSendKeepsTheText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toastText");
    QTest::newRow("refused with a message")
        << 200 << QByteArray(R"({"error":true,"message":"بسته است"})") << "بسته است";
    // A refusal without a message has its own text, while a failed request without one falls back
    // to the general error text.
    QTest::newRow("refused without one") << 200 << QByteArray(R"({"error":true})") << "ارسال نظر ممکن نشد";
    QTest::newRow("failed") << 500 << QByteArray(R"({})") << defaultErrorText;
}

void TestReelComments::refusedOrFailedSendKeepsTheText()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toastText);
    service->routeJson("/r/send-reel-comment", Json::parse(answer.toStdString()), status);
    auto panel = makePanel();
    panel->setText(QStringLiteral("متن"));
    panel->send();
    QTRY_VERIFY(!panel->sending());
    QCOMPARE(lastToast(), toastText);
    // The text stays in the field so the user can try again without retyping it.
    QCOMPARE(panel->text(), QStringLiteral("متن"));
    QCOMPARE(service->requestCount("/r/reel-comments"), 0);
}

void TestReelComments::answerAfterThePanelIsGone_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toastText"); // empty: none
    QTest::newRow("taken") << 200 << QByteArray(R"({"error":false})") << QString();
    QTest::newRow("refused") << 200 << QByteArray(R"({"error":true,"message":"بسته است"})") << "بسته است";
    QTest::newRow("failed") << 500 << QByteArray(R"({})") << defaultErrorText;
}

// The panel closes while the comment is on its way: the service's refusal or
// the failure is still told, and nothing is reloaded for the closed panel.
void TestReelComments::answerAfterThePanelIsGone()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toastText);
    service->routeJson("/r/send-reel-comment", Json::parse(answer.toStdString()), status);
    auto panel = makePanel();
    panel->setText(QStringLiteral("متن"));
    // submit() returns the task that send() would keep to itself, so the test can still wait for
    // the answer once the panel is gone.
    auto task = panel->submit();
    QVERIFY(panel->sending());
    // The request is on its way here. What follows the answer has to do without the panel, yet
    // still show the toast.
    panel.reset();
    velmora::waitFor(std::move(task));
    QCOMPARE(service->requestCount("/r/send-reel-comment"), 1);
    QCOMPARE(lastToast(), toastText);
    QCOMPARE(service->requestCount("/r/reel-comments"), 0);
}

void TestReelComments::likeReloads()
{
    auto panel = makePanel();
    panel->start();
    QTRY_COMPARE(panel->count(), 20);
    // Loads a second page first, so the check for page 1 below proves that the like starts the
    // list over and does not carry on with the next page.
    panel->more();
    QTRY_COMPARE(service->requestCount("/r/reel-comments"), 2);
    QTRY_VERIFY(!panel->loading());
    service->routeJson("/r/toggle-reel-comment-like", Json::object(), 500); // ignored
    panel->like(3);
    QTRY_COMPARE(service->requestCount("/r/reel-comments"), 3);
    // like() takes a row, the service an id: row 3 holds id 4 because the page starts at id 1.
    QCOMPARE(service->lastRequest("/r/toggle-reel-comment-like")->json().dump(), (Json{{"id", 4}}).dump());
    QCOMPARE(service->lastRequest("/r/reel-comments")->json().value("page", 0), 1);
    QTRY_COMPARE(panel->count(), 20);
    // The failed like shows no toast, and the reload still ran.
    QVERIFY(toast().items().isEmpty());
}

void TestReelComments::likeAsGuest()
{
    signedIn = false;
    auto panel = makePanel();
    QVERIFY(!panel->signedIn());
    // Reading needs no sign-in; only the like is held back, with a toast and no request.
    panel->start();
    QTRY_COMPARE(panel->count(), 20);
    panel->like(0);
    QCOMPARE(lastToast(), QStringLiteral("برای لایک ابتدا وارد شوید"));
    QTest::qWait(50);
    QCOMPARE(service->requestCount("/r/toggle-reel-comment-like"), 0);
    // Signing in shows the field without reopening the panel.
    signedIn = true;
    // The flag is a plain bool that announces nothing when it changes, so the link is told to
    // notify.
    link->notify();
    QVERIFY(panel->signedIn());
}

void TestReelComments::reloadDropsTheRunningPage()
{
    auto panel = makePanel();
    panel->start();
    QTRY_COMPARE(panel->count(), 20);
    pageAnswer = [](const FakeRequest &) {
        FakeResponse slow = FakeResponse::json(commentsPage(100, 20, 3));
        // Holds the answer back long enough for the reload to overtake it.
        slow.headDelay = 150ms;
        return slow;
    };
    panel->more();
    // The slow request must have reached the service before the handler is swapped, or it would
    // get the fast answer and there would be nothing to drop.
    QTRY_COMPARE(service->requestCount("/r/reel-comments"), 2);
    pageAnswer = [](const FakeRequest &) { return FakeResponse::json(commentsPage(1, 4, std::nullopt)); };
    // Starts over from page 1 although a page is still running. The task is kept in a variable
    // until the test ends.
    auto reloading = panel->load(true);
    QTRY_COMPARE(panel->count(), 4);
    // 300 ms outlasts the 150 ms delay, so the old answer has had time to come in. Were it
    // appended, there would be 24 rows.
    QTest::qWait(300);
    QCOMPARE(panel->count(), 4);
    QCOMPARE(panel->comments()->at(0).id, 1);
    // The dropped page named page 3 as the next; that must not leak into the new list either.
    QVERIFY(!panel->hasNextPage());
    QVERIFY(!panel->loading());
}

#endif

// The author and the date of each comment stand at the start side (the
// right) of the mirrored panel, above the text.
void TestReelComments::headLineStartsAtTheRight()
{
    // Turns any warning into a failure, so a broken binding or a missing type in the scene cannot
    // go unnoticed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    auto panel = makePanel();
    panel->start();
    QTRY_COMPARE(panel->count(), 20);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.resize(420, 700);
    QQmlComponent component(view.engine());
    component.setData(R"(
import QtQuick
import Velmora.Pages.Reels

Item {
    id: scene
    required property ReelCommentsState panel
    width: 420
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    ReelCommentsBody { anchors.fill: parent; comments: scene.panel }
}
)",
                      QUrl(QStringLiteral("scene.qml")));
    // The panel is a required property, so it has to be given at creation; set afterwards it would
    // be too late and no object would be made.
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("panel"), QVariant::fromValue(panel.get())}}));
    auto *root = qobject_cast<QQuickItem *>(made.get());
    QVERIFY2(root, qPrintable(component.errorString()));
    // Sets only the visual parent; the smart pointer still owns the item.
    root->setParentItem(view.contentItem());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A list view's rows are its content's child items, not its children.
    const auto named = [root](const QString &name) {
        QList<QQuickItem *> out;
        // A std::function because the lambda calls itself by name to go down the tree.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == name)
                out << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return out;
    };
    QList<QQuickItem *> authors;
    // The search is repeated on each poll, since the list creates its rows later and a name has no
    // width until it is laid out. The width check keeps the comparison from running on an
    // unfinished layout.
    QTRY_VERIFY(
        (authors = named(QStringLiteral("reelCommentAuthor")), !authors.isEmpty() && authors.first()->width() > 0));
    for (QQuickItem *author : std::as_const(authors)) {
        // Hidden names are skipped, since their place on screen does not matter.
        if (!author->isVisible())
            continue;
        // The head row's column: the room between the picture and the likes.
        QQuickItem *column = author->parentItem()->parentItem();
        // Both rectangles are brought into scene coordinates, as the edges of items with different
        // parents cannot be compared directly.
        const QRectF at = author->mapRectToScene(QRectF(0, 0, author->width(), author->height()));
        const QRectF room = column->mapRectToScene(QRectF(0, 0, column->width(), column->height()));
        // In the mirrored panel the start side is the right, so the right edges must meet. One
        // pixel is allowed for rounding.
        QVERIFY2(qAbs(at.right() - room.right()) <= 1,
                 qPrintable(QStringLiteral("author ends at %1, its column at %2").arg(at.right()).arg(room.right())));
    }
    // The scene goes first, while the panel its bindings read and the view that shows it are still
    // alive.
    made.reset();
}

// The window in the last test needs a GUI application, so the main without one would not do here.
QTEST_MAIN(TestReelComments)
#include "tst_reelcomments.moc"
