/*
 * Tests the states behind the ticket pages against a FakeService that answers requests and counts
 * them. The page tests set the service's answer, build a state over link, wait until its query has
 * data, then compare rows, signals, toasts and the requests received. The rules in the tickets
 * namespace are also tested directly. init and cleanup give each test row a new service and link,
 * while the query cache, toasts and token are global and are reset by hand. Fetches run in the
 * event loop, so one has to end before the next is started.
 */
#include "pages/account/newticketstate.h"
#include "pages/account/ticketsstate.h"
#include "pages/account/ticketstate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "support/metatypes.h"
#include "support/waits.h"
#include "ui/routerscope.h"
#include "ui/toastcontroller.h"

#include "support/answeringdialogs.h"
#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;

namespace {

// The handlers are registered under this path and init builds the route addresses from it, so the
// two agree.
const QString prefix = QStringLiteral("/wp-json/velmora/v1/");

// Tickets of these ids, each titled "t<id>", or as `titles` says.
Json ticketsAnswerOf(const QList<int> &ids, const QMap<int, QString> &titles = {})
{
    // Starts as an array so that no ids still give an empty list, not a null value.
    Json items = Json::array();
    for (int id : ids)
        items.push_back(Json{{"ID", id}, {"title", titles.value(id, QStringLiteral("t%1").arg(id)).toStdString()}});
    return items;
}

} // namespace

class TestTickets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formField_data();
    void formField();
    void sendRule_data();
    void sendRule();
    void ticketLocations_data();
    void ticketLocations();
    void listRows();
    void readingATicket_data();
    void readingATicket();
    void newTicketAnswers_data();
    void newTicketAnswers();
    void newTicketOpensItsPage();
    void rowsFollowTheAnswer();
    void aNewAnswerChangesOnlyItsRows_data();
    void aNewAnswerChangesOnlyItsRows();
    void replies();

private:
    QTemporaryDir logDir;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    // Filled anew for each test, because the addresses contain the url of that test's service.
    QMap<QString, QString> routes;
};

// The requests are signed with this key and init gives the service the same one. The log goes to a
// temporary folder, where newTicketOpensItsPage looks for the line about a refused id.
void TestTickets::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
    AppLog::init(logDir.path());
}

// The service has to listen before its url is read for the routes, and the routes have to be full
// before link is made over them. The cache is cleared because it outlives a test: a list kept from
// the last one would be shown in place of a fetch.
void TestTickets::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    routes.clear();
    for (const char *key : {"user-tickets", "user-ticket", "user-send-ticket", "user-ticket-replay"})
        routes.insert(QLatin1String(key), service->url() + prefix + QLatin1String(key));
    link = velmora::testing::linkOver(routes, true);
    authToken = QStringLiteral("t");
    QueryCache::clear();
    toast().clear();
}

void TestTickets::cleanup()
{
    // Asked for while the service still exists. The link is dropped before the service it talks
    // to.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    link.reset();
    service.reset();
    authToken.clear();
}

// The expected texts are form-encoded: a blank becomes a plus, while an ampersand, an equals sign,
// a plus and a newline in the values are escaped so that they cannot be read as part of the form.
void TestTickets::formField_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("field");
    QTest::newRow("spaces and ampersand") << "a b"
                                          << "2"
                                          << "x&y"
                                          << "title=a+b&department=2&content=x%26y";
    // Blanks around the title and the newline after the message are kept; newTicketForm does not
    // trim.
    QTest::newRow("untrimmed") << " abc "
                               << "1"
                               << "msg\n"
                               << "title=+abc+&department=1&content=msg%0A";
    // Each of the four letters takes two bytes in UTF-8, hence eight escapes in the title.
    QTest::newRow("persian") << "سلام"
                             << "2"
                             << "a=b+c"
                             << "title=%D8%B3%D9%84%D8%A7%D9%85&department=2&content=a%3Db%2Bc";
}

void TestTickets::formField()
{
    QFETCH(QString, title);
    QFETCH(QString, department);
    QFETCH(QString, content);
    QFETCH(QString, field);
    QCOMPARE(tickets::newTicketForm(title, department, content), field);
}

// Title and message both need three characters after trimming: "ab" with blanks after it counts as
// two, and so does the message " ab ".
void TestTickets::sendRule_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("two letters and spaces") << "ab   "
                                            << "abc" << false;
    QTest::newRow("three letters") << "abc"
                                   << "abc" << true;
    QTest::newRow("short message") << "abc"
                                   << " ab " << false;
    // U+200C has no width but is a character like the others, so a, the non-joiner and b make
    // three.
    QTest::newRow("non-joiner counts") << QString::fromUtf8("a\u200cb") << "abc" << true;
}

void TestTickets::sendRule()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, enabled);
    QCOMPARE(tickets::canSendTicket(title, message), enabled);
    // The form must agree with the bare rule, so that the button and the submit cannot differ from
    // it.
    NewTicketState form(link.get());
    form.setTitle(title);
    form.setMessage(message);
    QCOMPARE(form.canSend(), enabled);
    // A dialog that may not send asks nothing of the service.
    if (!enabled) {
        // runSubmit checks the rule itself: it finishes without a request even when called past a
        // disabled button.
        velmora::waitFor(form.runSubmit());
        QCOMPARE(service->requestCount(prefix + "user-send-ticket"), 0);
    }
}

// An empty location means the id is refused. Latin letters, ASCII digits, a dash and an underscore
// are seen to pass.
void TestTickets::ticketLocations_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("location");
    QTest::newRow("digits") << "102"
                            << "/tickets/102";
    QTest::newRow("letters, dash, underscore") << "T-7_a"
                                               << "/tickets/T-7_a";
    QTest::newRow("empty") << ""
                           << "";
    // Put into a path as it is, this id would climb out of /tickets and name another page.
    QTest::newRow("slash") << "1/../../auth"
                           << "";
    // The question mark would end the path and turn the rest of the id into a query.
    QTest::newRow("query") << "1?create=1"
                           << "";
    QTest::newRow("blank") << "1 2"
                           << "";
    QTest::newRow("persian digits") << QString::fromUtf8("۱۲") << "";
}

void TestTickets::ticketLocations()
{
    QFETCH(QString, id);
    QFETCH(QString, location);
    // A refused id gives an empty optional, which value_or turns into the empty text the table
    // uses.
    QCOMPARE(tickets::ticketLocation(id).value_or(QString()), location);
}

// Rows are read leniently: an answer with odd types still gives one row per ticket, with empty
// texts where a value cannot be used.
void TestTickets::listRows()
{
    const QVariantList rows = tickets::listRows(Json::array({
        Json{{"ID", 7}, {"title", "پخش"}, {"created_at", " 1403/01/02 "}, {"status", "answered"}},
        Json{{"ID", "x/y"}, {"title", 5}, {"created_at", "   "}},
        Json{{"title", Json::array()}, {"status", false}},
    }));
    QCOMPARE(rows.size(), 3);
    const QVariantMap first = rows[0].toMap();
    QCOMPARE(first["id"].toString(), QStringLiteral("7"));
    QCOMPARE(first["createdAt"].toString(), QStringLiteral("1403/01/02"));
    QCOMPARE(first["status"].toString(), QStringLiteral("answered"));
    QCOMPARE(first["location"].toString(), QStringLiteral("/tickets/7"));
    // The number 5 becomes text, and a date of blanks trims to nothing. The id x/y cannot be a
    // location, so the row stays in the list with nowhere to go.
    const QVariantMap second = rows[1].toMap();
    QCOMPARE(second["title"].toString(), QStringLiteral("5"));
    QCOMPARE(second["createdAt"].toString(), QString());
    QCOMPARE(second["location"].toString(), QString());
    // A missing id, an array as title and false as status all come out as empty texts.
    const QVariantMap third = rows[2].toMap();
    QCOMPARE(third["id"].toString(), QString());
    QCOMPARE(third["title"].toString(), QString());
    QCOMPARE(third["status"].toString(), QString());
}

void TestTickets::readingATicket_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<bool>("hasInfo");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("mine"); // one letter per message: m mine, s support
    QTest::addColumn<bool>("canReply");
    // The senders are "42" as text, 1 as a number and none at all, so the rows below can show how
    // the sender is matched with the ticket's user_id.
    const Json messages = Json::array(
        {Json{{"user_id", "42"}, {"content", "a"}}, Json{{"user_id", 1}, {"content", "b"}}, Json{{"content", "c"}}});
    // The owner is the number 42 and the first sender the text "42"; they match, so the message is
    // mine and the other two are support's.
    QTest::newRow("open") << Json{{"ticket",
                                   {{"info", {{"title", "T"}, {"status", "pending"}, {"user_id", 42}}},
                                    {"messages", messages}}}}
                          << true << "T"
                          << "mss" << true;
    // Closed is the status that stops replies. The missing title falls back to the default one.
    QTest::newRow("closed") << Json{{"ticket",
                                     {{"info", {{"status", "closed"}, {"user_id", "42"}}}, {"messages", messages}}}}
                            << true << "تیکت"
                            << "mss" << false;
    QTest::newRow("unknown status") << Json{{"ticket", {{"info", {{"status", "whatever"}}}}}} << true << "تیکت"
                                    << "" << true;
    // With no owner id, the message that has no sender is the one that matches, which gives ssm.
    // An empty info object still counts as info.
    QTest::newRow("owner without id") << Json{{"ticket", {{"info", Json::object()}, {"messages", messages}}}} << true
                                      << "تیکت"
                                      << "ssm" << true;
    // Messages are shown without info, but a reply is not possible then.
    QTest::newRow("no info") << Json{{"ticket", {{"messages", messages}}}} << false << "تیکت"
                             << "ssm" << false;
    // An answer without a ticket still ends as data, not as a failed query; hasInfo is what tells
    // the page.
    QTest::newRow("no ticket") << Json{{"error", true}} << false << "تیکت"
                               << "" << false;
}

void TestTickets::readingATicket()
{
    QFETCH(Json, answer);
    QFETCH(bool, hasInfo);
    QFETCH(QString, title);
    QFETCH(QString, mine);
    QFETCH(bool, canReply);
    service->route(prefix + "user-ticket", [answer](const FakeRequest &) { return FakeResponse::json(answer); });
    TicketState state(QStringLiteral("12"), link.get());
    // Attached before the event loop runs again, so the jump made by the first answer is counted.
    QSignalSpy jumps(&state, &TicketState::jumpToEnd);
    QTRY_COMPARE(state.query()->state(), QueryBuilder::AsyncData);
    QCOMPARE(state.hasInfo(), hasInfo);
    QCOMPARE(state.title(), title);
    QCOMPARE(state.canReply(), canReply);
    QString shown;
    for (const QVariant &m : state.messages())
        shown += m.toMap()["mine"].toBool() ? u'm' : u's';
    QCOMPARE(shown, mine);
    // One jump for the first answer, also in the rows where it brings no messages.
    QCOMPARE(jumps.count(), 1);
    const FakeRequest *sent = service->lastRequest(prefix + "user-ticket");
    QVERIFY(sent);
    QCOMPARE(sent->formFields(), (QList<QPair<QString, QString>>{{"id", "12"}}));
}

// The sent column lists the ids the sent signal carried. An empty list means no signal, while a
// list with one empty text means a signal without an id.
void TestTickets::newTicketAnswers_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("toastText");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("with id") << Json{{"success", true}, {"ticket", {{"info", {{"ID", 55}}}}}} << 200 << "تیکت ارسال شد"
                             << QStringList{"55"};
    // The text "1" counts as success too. The id is read from ticket.info.ID, so the id beside it
    // is not taken, and the signal carries an empty text.
    QTest::newRow("without info") << Json{{"success", "1"}, {"ticket", {{"id", 1}}}} << 200 << "تیکت ارسال شد"
                                  << QStringList{""};
    QTest::newRow("refused with msg") << Json{{"success", false}, {"msg", "تکراری"}} << 200 << "تکراری"
                                      << QStringList{};
    // A msg of blanks is no message, so the fallback text is shown.
    QTest::newRow("refused, blank msg") << Json{{"success", "0"}, {"msg", "  "}} << 200 << "ارسال تیکت ممکن نشد"
                                        << QStringList{};
    // A bare "HTTP 500" is not shown to the user; the default error text replaces it. The row
    // below shows that a real message from the service is kept.
    QTest::newRow("http failure") << Json{{"message", "HTTP 500"}} << 500 << defaultErrorText << QStringList{};
    QTest::newRow("server message") << Json{{"message", "ابتدا وارد شوید"}} << 401 << "ابتدا وارد شوید"
                                    << QStringList{};
}

void TestTickets::newTicketAnswers()
{
    QFETCH(Json, answer);
    QFETCH(int, status);
    QFETCH(QString, toastText);
    QFETCH(QStringList, sent);
    service->route(prefix + "user-send-ticket",
                   [answer, status](const FakeRequest &) { return FakeResponse::json(answer, status); });
    NewTicketState form(link.get());
    form.setDepartment(QStringLiteral("1"));
    form.setTitle(QStringLiteral("a b"));
    form.setMessage(QStringLiteral("x&y"));
    QSignalSpy sentSpy(&form, &NewTicketState::sent);
    auto first = form.runSubmit();
    // busy is set before runSubmit first waits, which is why the second call can already see it.
    QVERIFY(form.busy());
    auto second = form.runSubmit(); // ignored while busy
    // Both tasks are waited for, so that neither is still running when busy and the request count
    // are read.
    velmora::waitFor(std::move(first));
    velmora::waitFor(std::move(second));
    QVERIFY(!form.busy());
    QCOMPARE(service->requestCount(prefix + "user-send-ticket"), 1);
    // The whole form travels as one field. formFields undoes the outer encoding only, so the inner
    // text is still encoded and the ampersand of "x&y" stays %26.
    QCOMPARE(service->lastRequest(prefix + "user-send-ticket")->formFields(),
             (QList<QPair<QString, QString>>{{"data_form", "title=a+b&department=1&content=x%26y"}}));
    QCOMPARE(lastToast(), toastText);
    // Each entry of the spy is one signal with its arguments, and the first argument is the id.
    QStringList ids;
    for (const auto &args : sentSpy)
        ids << args.at(0).toString();
    QCOMPARE(ids, sent);
    // The input stays for another try.
    QCOMPARE(form.title(), QStringLiteral("a b"));
}

void TestTickets::rowsFollowTheAnswer()
{
    Json items = Json::array({Json{{"ID", 1}, {"title", "a"}}, Json{{"ID", 2}, {"title", "b"}}});
    // The handler reads items by reference, so a change made later in the test is in the next
    // answer.
    service->route(prefix + "user-tickets", [&items](const FakeRequest &) {
        return FakeResponse::json(Json{{"items", items}});
    });
    TicketsState page(link.get());
    QSignalSpy rowsSpy(&page, &TicketsState::rowsChanged);
    QTRY_COMPARE(page.query()->state(), QueryBuilder::AsyncData);
    QCOMPARE(page.count(), 2);
    // The first fill may emit more than once, so the count is taken here and only compared later.
    const int changes = int(rowsSpy.count());

    // The same answer again: the rows stay as they are (the list keeps its
    // delegates)…
    page.query()->refetch();
    QTRY_COMPARE(service->requestCount(prefix + "user-tickets"), 2);
    // An unchanged count means something only after the second answer has been handled: the
    // request has arrived, the fetch has ended and the query has its data again.
    QTRY_VERIFY(!QueryCache::isRunning(tickets::listKey));
    QTRY_COMPARE(page.query()->state(), QueryBuilder::AsyncData);
    QCOMPARE(rowsSpy.count(), changes);

    // …and another answer brings its rows.
    items.push_back(Json{{"ID", 3}, {"title", "c"}});
    page.query()->refetch();
    QTRY_COMPARE(page.count(), 3);
    QCOMPARE(page.rows().at(2).toMap().value("title").toString(), QStringLiteral("c"));
}

// A new answer reaches the list as the rows it changed: the tickets it kept
// keep their rows (and so their delegates); never the whole list again.
void TestTickets::aNewAnswerChangesOnlyItsRows_data()
{
    using Titles = QMap<int, QString>;
    // The model starts with the ids 4, 3, 2, 1 in rows 0 to 3. A change is written as its kind
    // with the first and last row, both counted from 0.
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<Titles>("titles");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("a new ticket on top") << QList<int>{5, 4, 3, 2, 1} << Titles{} << QStringList{"insert 0-0"};
    // The ids 0 and -1 land in rows 4 and 5 and come as one insert, not two.
    QTest::newRow("two at the end") << QList<int>{4, 3, 2, 1, 0, -1} << Titles{} << QStringList{"insert 4-5"};
    // Ticket 3 stood in row 1; the tickets after it move up without a change of their own.
    QTest::newRow("one gone") << QList<int>{4, 2, 1} << Titles{} << QStringList{"remove 1-1"};
    QTest::newRow("a title changed") << QList<int>{4, 3, 2, 1} << Titles{{3, "new"}} << QStringList{"change 1-1"};
    // Between the kept tickets 4 and 2 one old row meets two new ones: row 1 turns from 3 into 7,
    // and 8 is inserted as row 2.
    QTest::newRow("one replaced, one more")
        << QList<int>{4, 7, 8, 2, 1} << Titles{} << QStringList{"change 1-1", "insert 2-2"};
    // Even an empty answer removes the four rows and does not reset the model.
    QTest::newRow("all gone") << QList<int>{} << Titles{} << QStringList{"remove 0-3"};
}

void TestTickets::aNewAnswerChangesOnlyItsRows()
{
    QFETCH(QList<int>, after);
    using Titles = QMap<int, QString>;
    // The alias keeps the comma of QMap<int, QString> out of the macro, which would read it as one
    // more argument.
    QFETCH(Titles, titles);
    QFETCH(QStringList, changes);
    Json items = ticketsAnswerOf({4, 3, 2, 1});
    service->route(prefix + "user-tickets", [&items](const FakeRequest &) {
        return FakeResponse::json(Json{{"items", items}});
    });
    TicketsState page(link.get());
    // The first fill is waited for before the signals are connected, so it is not among the
    // recorded changes.
    QTRY_COMPARE(page.count(), 4);

    QStringList seen;
    const auto range = [&seen](const char *what, int first, int last) {
        seen << QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last);
    };
    connect(&page, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { range("insert", first, last); });
    connect(&page, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex &, int first, int last) { range("remove", first, last); });
    connect(&page, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &from, const QModelIndex &to) { range("change", from.row(), to.row()); });
    // No row of the table expects a reset, so recording it makes a full rebuild fail the
    // comparison.
    connect(&page, &QAbstractItemModel::modelReset, this, [&] { seen << QStringLiteral("reset"); });

    items = ticketsAnswerOf(after, titles);
    page.query()->refetch();
    // The count alone may not change (a title changed): the rows' changes
    // are what is waited for.
    QTRY_COMPARE(seen, changes);
    QTRY_COMPARE(page.count(), int(after.size()));
    QTRY_VERIFY(!QueryCache::isRunning(tickets::listKey));
    // Compared again once the fetch is over, to catch a change that came after the expected ones.
    QCOMPARE(seen, changes);
    // The model shows the answer, row by row.
    QStringList shown;
    QStringList expected;
    for (int row = 0; row < page.rowCount(); ++row) {
        const QModelIndex at = page.index(row);
        shown << at.data(TicketsState::TicketIdRole).toString() + ':' + at.data(TicketsState::TitleRole).toString();
        // Each row is checked as id and title, such as 5:t5, or 3:new where titles replaces the
        // text.
        expected << QString::number(after[row]) + ':' + titles.value(after[row], QStringLiteral("t%1").arg(after[row]));
    }
    QCOMPARE(shown, expected);
    // The answer has no status, so the role is empty. When all tickets are gone the index is
    // invalid, and its data is empty as well.
    QCOMPARE(page.index(0).data(TicketsState::StatusRole).toString(), QString());
    // The lambdas refer to seen and range, which are destroyed before page, so no signal from page
    // may reach them after this.
    disconnect(&page, nullptr, this, nullptr);
}

void TestTickets::newTicketOpensItsPage()
{
    service->route(prefix + "user-tickets", [](const FakeRequest &) {
        return FakeResponse::json(Json{{"items", Json::array({Json{{"ID", 1}, {"title", "t"}}})}});
    });
    RouterScope::instance()->start();
    velmora::testing::AnsweringDialogs dialogs;
    // One answer for each runNewTicket below, in this order: a ticket with an id, a cancelled
    // dialog and an id that cannot be a location.
    dialogs.formAnswers = {QVariantMap{{"id", "55"}}, std::nullopt, QVariantMap{{"id", "../x"}}};
    TicketsState page(link.get());
    QTRY_COMPARE(page.query()->state(), QueryBuilder::AsyncData);
    QCOMPARE(page.rows().size(), 1);

    velmora::waitFor(page.runNewTicket());
    QCOMPARE(dialogs.forms.size(), 1);
    QCOMPARE(RouterScope::instance()->router()->current(), QUrl(QStringLiteral("/tickets/55")));
    // The list is fetched anew (the old rows stay shown while it runs, so
    // the fetch's own end is waited for: the next drop would join it).
    QTRY_COMPARE(service->requestCount(prefix + "user-tickets"), 2);
    QTRY_VERIFY(!QueryCache::isRunning(tickets::listKey));
    QTRY_COMPARE(page.query()->state(), QueryBuilder::AsyncData);

    // Cancelled: the list is dropped all the same, nothing opens.
    const int depth = RouterScope::instance()->router()->depth();
    velmora::waitFor(page.runNewTicket());
    QTRY_COMPARE(service->requestCount(prefix + "user-tickets"), 3);
    QCOMPARE(RouterScope::instance()->router()->depth(), depth);
    // That fetch is over before the next drop, which would join it otherwise.
    QTRY_VERIFY(!QueryCache::isRunning(tickets::listKey));

    // An id that cannot be a location is refused.
    velmora::waitFor(page.runNewTicket());
    QCOMPARE(RouterScope::instance()->router()->depth(), depth);
    QVERIFY(!velmora::testing::logLines(QStringLiteral("tickets: refused a ticket id")).isEmpty());
    // The first load and one fetch after each of the three dialogs make four requests, so a
    // refused id drops the list too.
    QTRY_COMPARE(service->requestCount(prefix + "user-tickets"), 4);
    QTRY_VERIFY(!QueryCache::isRunning(tickets::listKey));
    // The scope is a shared instance, so it is stopped here and not left running for the next
    // test.
    RouterScope::instance()->stop();
}

void TestTickets::replies()
{
    // The handlers hold messages and replyAnswer by reference. Posting a reply adds a message,
    // which shows in the next answer for the ticket, and the test can change replyAnswer between
    // sends.
    int messages = 1;
    Json replyAnswer = Json{{"status", "ok"}};
    service->route(prefix + "user-ticket", [&messages](const FakeRequest &) {
        Json list = Json::array();
        for (int i = 0; i < messages; ++i)
            list.push_back(Json{{"user_id", "1"}, {"content", "m"}});
        return FakeResponse::json(Json{{"ticket", {{"info", {{"status", "answered"}}}, {"messages", list}}}});
    });
    service->route(prefix + "user-ticket-replay", [&](const FakeRequest &) {
        ++messages;
        return FakeResponse::json(replyAnswer);
    });
    service->route(prefix + "user-tickets", [](const FakeRequest &) {
        return FakeResponse::json(Json{{"items", {}}});
    });
    // The list page is loaded first so that the cache holds its answer; only then can the check
    // after the reply show that it was dropped.
    TicketsState list(link.get());
    QTRY_COMPARE(list.query()->state(), QueryBuilder::AsyncData);
    QVERIFY(QueryCache::peek<Json>(tickets::listKey).has_value());

    TicketState state(QStringLiteral("9"), link.get());
    QSignalSpy jumps(&state, &TicketState::jumpToEnd);
    QTRY_COMPARE(state.messages().size(), 1);

    // Blanks send nothing.
    state.setReply(QStringLiteral("   "));
    QVERIFY(!state.canSend());
    velmora::waitFor(state.runSend());
    QCOMPARE(service->requestCount(prefix + "user-ticket-replay"), 0);

    // Two sends at once make one reply; the box empties, the list is
    // dropped and the ticket comes again with the new message.
    state.setReply(QStringLiteral("  thanks "));
    // sending is set before runSend first waits, so the checks here and the second call see a
    // reply under way.
    auto first = state.runSend();
    QVERIFY(state.sending());
    QVERIFY(!state.canSend());
    auto second = state.runSend();
    velmora::waitFor(std::move(first));
    velmora::waitFor(std::move(second));
    QCOMPARE(service->requestCount(prefix + "user-ticket-replay"), 1);
    // The reply is trimmed before it is sent: "  thanks " goes out as "thanks".
    QCOMPARE(service->lastRequest(prefix + "user-ticket-replay")->formFields(),
             (QList<QPair<QString, QString>>{{"id", "9"}, {"content", "thanks"}}));
    QCOMPARE(state.reply(), QString());
    QVERIFY(!QueryCache::peek<Json>(tickets::listKey).has_value());
    QTRY_COMPARE(state.messages().size(), 2);
    // One jump for the first load and one for the ticket that came back with the reply.
    QCOMPARE(jumps.count(), 2);

    // A refusal keeps the reply and toasts the service's text or the fallback.
    replyAnswer = Json{{"status", "error"}, {"msg", "بسته است"}};
    state.setReply(QStringLiteral("again"));
    velmora::waitFor(state.runSend());
    QCOMPARE(state.reply(), QStringLiteral("again"));
    QCOMPARE(lastToast(), QStringLiteral("بسته است"));
    // true is not accepted in place of the text "ok", and this answer has no msg, so the fallback
    // is shown. The reply is still in the box, so it need not be set again.
    replyAnswer = Json{{"status", true}};
    velmora::waitFor(state.runSend());
    QCOMPARE(lastToast(), QStringLiteral("ارسال پاسخ ممکن نشد"));
    // A refused reply also ends the sending, or the box would stay blocked.
    QVERIFY(!state.sending());
}

// Runs with a QCoreApplication, so the event loop works without a display. The moc file is
// included below because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestTickets)
#include "tst_tickets.moc"
