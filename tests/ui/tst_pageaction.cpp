/*
 * Exercises runPageAction, which sends a request for a page, guards it with a busy flag and passes
 * the answer to a handler or the failure to a toast. Form plays the page and Gate plays the
 * server: a request waits in Gate until the test emits opened, so the test can look at the state,
 * or destroy the page, in between. Coroutines here run at once up to their first wait, which is
 * why flags and counters can be checked right after a call. Opening must follow sending, since a
 * signal emitted with nobody waiting is lost.
 */
#include "ui/pageaction.h"

#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "support/pagetestutil.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmora;
using velmora::testing::lastToast;

namespace {

// A page state with one action.
class Form : public QObject
{
    Q_OBJECT

public:
    // Public so that its member pointer can be handed to runPageAction and the tests can read it
    // directly.
    bool busy_ = false;

signals:
    void changed();
};

// Holds a request until the test opens it, then answers or fails.
class Gate : public QObject
{
    Q_OBJECT

public:
    Json answer = Json{{"ok", true}};
    // 0: answer; 1: an HTTP error carrying the server's message; 2: a
    // network error without one.
    int failure = 0;
    // Raised before the wait, so it counts requests sent, not requests answered.
    int sent = 0;

    // The failure and answer fields are read only after the gate opens, so a test may change them
    // while the request is waiting. One emission resumes every request waiting at that moment.
    QCoro::Task<Json> request()
    {
        ++sent;
        co_await qCoro(this, &Gate::opened);
        if (failure == 1)
            throw HttpError(500, QStringLiteral("سرور پاسخ نداد"));
        if (failure == 2)
            throw NetworkError(QStringLiteral("connection refused"));
        co_return answer;
    }

signals:
    void opened();
};

struct Handled
{
    // The defaults of this record are chosen to expose a handler that never ran: calls stays 0,
    // and busyWhenHandled stays true where a test expects false.
    int calls = 0;
    bool withState = false;
    bool busyWhenHandled = true;
    Json answer;
};

} // namespace

class TestPageAction : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void busyWhileRunning();
    void failureToasts_data();
    void failureToasts();
    void stateGoneBeforeTheAnswer_data();
    void stateGoneBeforeTheAnswer();
    void dismissedSendEndsQuietly();
    void awaitingHandlerKeepsBusyToItsEnd();
    void awaitingHandlerOutlivesTheState();
    void withoutBusyFlagEveryCallSends();

private:
    // Runs the action as a page does (spawned), and tells when it has ended.
    void start(Form *form, Gate *gate, Handled *handled, PageActionOptions options = {});

    // Shared with the running coroutine, which keeps its own copy, so the flag stays valid even if
    // a test stops early.
    std::shared_ptr<bool> ended;
};

void TestPageAction::init()
{
    toast().clear();
    // Drops the previous test's flag, so a wait can't succeed on an old true.
    ended.reset();
}

void TestPageAction::start(Form *form, Gate *gate, Handled *handled, PageActionOptions options)
{
    auto flag = std::make_shared<bool>(false);
    ended = flag;
    // Everything is passed as a parameter and nothing is captured. Parameters are copied into the
    // coroutine's frame, whereas captures live in this local lambda object, which is gone once
    // start returns while the request still waits.
    auto run = [](Form *form, QPointer<Gate> gate, Handled *handled, PageActionOptions options,
                  std::shared_ptr<bool> flag) -> QCoro::Task<> {
        auto action = runPageAction(
            form, &Form::busy_, &Form::changed, [gate] { return gate->request(); },
            [handled](Form *self, const Json &answer) {
                ++handled->calls;
                handled->withState = self != nullptr;
                handled->busyWhenHandled = self && self->busy_;
                handled->answer = answer;
            },
            std::move(options));
        // The flag is set only when the action ends normally. An exception escaping from it would
        // leave the flag false and let the test's wait time out.
        co_await std::move(action);
        *flag = true;
    };
    spawn(run(form, gate, handled, std::move(options), flag));
}

void TestPageAction::busyWhileRunning()
{
    Form form;
    Gate gate;
    Handled handled;
    QSignalSpy changes(&form, &Form::changed);
    start(&form, &gate, &handled);
    // No event loop has run yet: the flag, one change signal and the sent request must all be
    // there when the call returns.
    QVERIFY(form.busy_);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(gate.sent, 1);

    // A second press while the first runs sends nothing.
    Handled second;
    auto again = runPageAction(
        &form, &Form::busy_, &Form::changed, [&gate] { return gate.request(); },
        [&second](Form *, const Json &) { ++second.calls; });
    // The gate is still shut, so this wait can end only because the second call returns without
    // sending.
    velmora::waitFor(std::move(again));
    QCOMPARE(gate.sent, 1);
    QCOMPARE(changes.count(), 1);

    gate.answer = Json{{"message", "ثبت شد"}};
    emit gate.opened();
    QTRY_VERIFY(*ended);
    QCOMPARE(handled.calls, 1);
    QVERIFY(handled.withState);
    // The handler runs with the flag already cleared, so it may close the view.
    QVERIFY(!handled.busyWhenHandled);
    QCOMPARE(handled.answer.dump(), (Json{{"message", "ثبت شد"}}).dump());
    QVERIFY(!form.busy_);
    // One signal for setting the flag and one for clearing it; the rejected press added none.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(second.calls, 0);
    QVERIFY(toast().items().isEmpty());
}

// The text is picked in order: the server's message if there is one and serverMessage allows it,
// then the page's failureText, then the default. The raw text of a NetworkError, "connection
// refused", is never the one expected.
void TestPageAction::failureToasts_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("failureText"); // null: the default
    QTest::addColumn<bool>("serverMessage");
    QTest::addColumn<QString>("shown");
    QTest::newRow("server's message") << 1 << QString() << true << "سرور پاسخ نداد";
    QTest::newRow("no message: the default") << 2 << QString() << true << defaultErrorText;
    QTest::newRow("server's message before the page's") << 1 << "خطا در اعمال کد" << true << "سرور پاسخ نداد";
    QTest::newRow("no message: the page's") << 2 << "خطا در اعمال کد" << true << "خطا در اعمال کد";
    QTest::newRow("the page's whatever was said") << 1 << "ثبت رای ممکن نشد" << false << "ثبت رای ممکن نشد";
}

void TestPageAction::failureToasts()
{
    QFETCH(int, failure);
    QFETCH(QString, failureText);
    QFETCH(bool, serverMessage);
    QFETCH(QString, shown);
    Form form;
    Gate gate;
    gate.failure = failure;
    Handled handled;
    PageActionOptions options;
    // A null column leaves the option untouched, which is what tests its default; assigning the
    // null string would test something else.
    if (!failureText.isNull())
        options.failureText = failureText;
    options.serverMessage = serverMessage;
    start(&form, &gate, &handled, options);
    emit gate.opened();
    QTRY_VERIFY(*ended);
    QCOMPARE(lastToast(), shown);
    // One failure gives one toast, and the handler isn't called for it.
    QCOMPARE(toast().items().size(), 1);
    QCOMPARE(handled.calls, 0);
    QVERIFY(!form.busy_);
}

// WhenGone answers two separate questions: whether a late answer still reaches the handler, and
// whether a late failure is still toasted. Drop says no to both, AnswerAndToast yes to both, and
// the other two say yes to one. With AnswerAndToast, failure 0 gives one handler call and no
// toast; failure 1 gives the reverse.
void TestPageAction::stateGoneBeforeTheAnswer_data()
{
    QTest::addColumn<int>("whenGone"); // a WhenGone
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<bool>("toasted");
    QTest::newRow("drop: answer") << int(WhenGone::Drop) << 0 << false << false;
    QTest::newRow("drop: failure") << int(WhenGone::Drop) << 1 << false << false;
    QTest::newRow("toast: answer") << int(WhenGone::Toast) << 0 << false << false;
    QTest::newRow("toast: failure") << int(WhenGone::Toast) << 1 << false << true;
    QTest::newRow("answer: answer") << int(WhenGone::Answer) << 0 << true << false;
    QTest::newRow("answer: failure") << int(WhenGone::Answer) << 1 << false << false;
    QTest::newRow("both: answer") << int(WhenGone::AnswerAndToast) << 0 << true << false;
    QTest::newRow("both: failure") << int(WhenGone::AnswerAndToast) << 1 << false << true;
}

// The page closes while its request is on the way.
void TestPageAction::stateGoneBeforeTheAnswer()
{
    QFETCH(int, whenGone);
    QFETCH(int, failure);
    QFETCH(bool, handled);
    QFETCH(bool, toasted);
    auto form = std::make_unique<Form>();
    Gate gate;
    gate.failure = failure;
    Handled seen;
    start(form.get(), &gate, &seen, {.whenGone = WhenGone(whenGone)});
    // The page is destroyed between sending and opening. The gate lives on, so the action resumes
    // and must not touch the old form.
    form.reset();
    emit gate.opened();
    QTRY_VERIFY(*ended);
    QCOMPARE(seen.calls, handled ? 1 : 0);
    // A handler that runs for a closed page is told so.
    QVERIFY(!seen.withState);
    QCOMPARE(toast().items().size(), toasted ? 1 : 0);
}

// A send function may return an optional, where an empty one means the user backed out. The action
// then clears the busy flag and ends with neither handler call nor toast, as it is neither an
// answer nor a failure.
void TestPageAction::dismissedSendEndsQuietly()
{
    Form form;
    Gate gate;
    int handled = 0;
    bool dismissed = true;
    auto run = [&]() -> QCoro::Task<> {
        auto action = runPageAction(
            &form, &Form::busy_, &Form::changed,
            [&gate, &dismissed]() -> QCoro::Task<std::optional<Json>> {
                co_await qCoro(&gate, &Gate::opened);
                if (dismissed)
                    co_return std::nullopt;
                co_return Json::object();
            },
            [&handled](Form *, const Json &) { ++handled; });
        co_await std::move(action);
    };
    auto first = run();
    QVERIFY(form.busy_);
    emit gate.opened();
    velmora::waitFor(std::move(first));
    QCOMPARE(handled, 0);
    QVERIFY(!form.busy_);
    QVERIFY(toast().items().isEmpty());

    // The same path with a value: even an empty JSON object is an answer and reaches the handler.
    dismissed = false;
    auto second = run();
    emit gate.opened();
    velmora::waitFor(std::move(second));
    QCOMPARE(handled, 1);
    QVERIFY(!form.busy_);
}

// When the handler is itself a coroutine, the busy flag stays set until it has finished, and an
// exception from it takes the same route as one from the request.
void TestPageAction::awaitingHandlerKeepsBusyToItsEnd()
{
    Form form;
    Gate gate;
    Gate reload;
    // The reload fails without a server message, so the toast must show the page's failureText.
    reload.failure = 2;
    bool resumed = false;
    auto run = [&]() -> QCoro::Task<> {
        auto action = runPageAction(
            &form, &Form::busy_, &Form::changed, [&gate] { return gate.request(); },
            [&reload, &resumed](QPointer<Form> self, const Json &) -> QCoro::Task<> {
                // Reloading the list after the service took the form.
                auto reloading = reload.request();
                co_await std::move(reloading);
                // Not reached here: the exception leaves the handler at the await above, which is
                // why resumed is expected to stay false.
                resumed = self != nullptr;
            },
            {.failureText = QStringLiteral("بارگیری دوباره ممکن نشد")});
        co_await std::move(action);
    };
    auto task = run();
    emit gate.opened();
    // The counter shows that the handler has started and now waits on its own request.
    QTRY_COMPARE(reload.sent, 1);
    // Still busy while the handler awaits: a second press sends nothing.
    QVERIFY(form.busy_);
    QVERIFY(toast().items().isEmpty());
    // A failure of the handler's own request is toasted like the action's.
    emit reload.opened();
    velmora::waitFor(std::move(task));
    QVERIFY(!resumed);
    QVERIFY(!form.busy_);
    QCOMPARE(lastToast(), QStringLiteral("بارگیری دوباره ممکن نشد"));
}

// The page may also vanish while the handler waits. The handler receives a QPointer, which turns
// null when the form is destroyed, so it must be tested again after every await.
void TestPageAction::awaitingHandlerOutlivesTheState()
{
    auto form = std::make_unique<Form>();
    Gate gate;
    Gate opening;
    int calls = 0;
    // Starts true, so a false at the end can only have been written by the handler after its wait.
    bool stateAfterAwait = true;
    auto run = [&]() -> QCoro::Task<> {
        auto action = runPageAction(
            form.get(), &Form::busy_, &Form::changed, [&gate] { return gate.request(); },
            [&](QPointer<Form> self, const Json &) -> QCoro::Task<> {
                ++calls;
                auto waiting = opening.request();
                co_await std::move(waiting);
                stateAfterAwait = self != nullptr;
            },
            {.whenGone = WhenGone::AnswerAndToast});
        co_await std::move(action);
    };
    auto task = run();
    emit gate.opened();
    QTRY_COMPARE(opening.sent, 1);
    // The dialog closes while the handler opens the payment page.
    form.reset();
    emit opening.opened();
    velmora::waitFor(std::move(task));
    QCOMPARE(calls, 1);
    QVERIFY(!stateAfterAwait);
    QVERIFY(toast().items().isEmpty());
}

// The overload without flag and signal doesn't block repeats, which suits pages where several
// items are acted on independently. Handling and toasts work as in the other form, but changed is
// never emitted.
void TestPageAction::withoutBusyFlagEveryCallSends()
{
    Form form;
    Gate gate;
    QSignalSpy changes(&form, &Form::changed);
    QList<Json> answers;
    auto run = [&]() -> QCoro::Task<> {
        auto action = runPageAction(
            &form, [&gate] { return gate.request(); },
            [&answers](Form *self, const Json &answer) {
                // A failing QVERIFY returns from this lambda only, so the answer isn't recorded
                // and the count below falls short as well.
                QVERIFY(self);
                answers.append(answer);
            });
        co_await std::move(action);
    };
    // Two items on their way at once: both are sent and both answers handled.
    auto first = run();
    auto second = run();
    QCOMPARE(gate.sent, 2);
    QVERIFY(!form.busy_);
    // Both requests wait on the same signal, so this single emission answers the two of them.
    emit gate.opened();
    velmora::waitFor(std::move(first));
    velmora::waitFor(std::move(second));
    QCOMPARE(answers.size(), 2);
    QCOMPARE(changes.count(), 0);
    QVERIFY(toast().items().isEmpty());

    // Failures toast as the busy form's do.
    gate.failure = 1;
    auto failing = run();
    emit gate.opened();
    velmora::waitFor(std::move(failing));
    // Still two: the failed third call must not reach the handler.
    QCOMPARE(answers.size(), 2);
    QCOMPARE(lastToast(), QStringLiteral("سرور پاسخ نداد"));
}

QTEST_GUILESS_MAIN(TestPageAction)
#include "tst_pageaction.moc"
