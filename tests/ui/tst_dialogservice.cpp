/*
 * Drives the dialog service through a real window holding a DialogHost and checks what each
 * awaited request is answered. A request runs in a spawned coroutine that writes into a shared
 * slot; the test then waits for the dialog by object name, clicks or types, and polls the slot
 * until it is filled. init() builds a new engine and window for each test, and cleanup() waits
 * until the service has lost its host, because the tests all reach the service through the same
 * instance().
 */
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "support/answeringdialogs.h"
#include "support/qmlwarnings.h"
#include "support/testutil.h"
#include "support/waits.h"
#include "ui/dialogservice.h"
#include "ui/rtl.h"

#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// The inline QML in init() imports Velmora.Ui; this reference makes a static build link and
// register the module's plugin.
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)

using namespace velmora;

// The dialog service with the root view's host in a real window: what the
// dialog shows and how it closes decide the awaited answer.
class TestDialogService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void confirmAnswers_data();
    void confirmAnswers();
    void formAnswers_data();
    void formAnswers();
    void formThatCannotBeMadeAnswersAtOnce();
    void dialogDestroyedWithItsWindowAnswersNo();
    void noHostAnswersNo();
    void settledOnce();
    void doubleAnswersInPlaceOfTheDialogs();

private:
    QQuickItem *item(const char *name) const;
    void click(const char *name);
    void waitForDialog(const char *name);

    QTemporaryDir dir_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow *window_ = nullptr;
};

namespace {

// A request on its way, and what it was answered.
template <typename T>
struct Asked
{
    // Empty until the request is settled. The coroutine holds a second reference, so it can still
    // write after the test has returned. For forms T is itself optional: an empty outer value
    // means no answer yet, an empty inner one a form that gave no result.
    std::shared_ptr<std::optional<T>> answer = std::make_shared<std::optional<T>>();
};

Asked<bool> askConfirm(DialogService *service, QString label, QString title, QString message)
{
    Asked<bool> asked;
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, whereas captures would die with the temporary lambda at the end of this
    // statement while the coroutine is still waiting.
    spawn([](DialogService *s, QString l, QString t, QString m,
             std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        auto pending = s->confirm(l, t, m);
        *out = co_await std::move(pending);
    }(service, label, title, message, asked.answer));
    return asked;
}

Asked<std::optional<QVariantMap>> askForm(DialogService *service, QUrl source, QVariantMap properties,
                                          bool dismissible = true)
{
    Asked<std::optional<QVariantMap>> asked;
    spawn([](DialogService *s, QUrl u, QVariantMap p, bool d,
             std::shared_ptr<std::optional<std::optional<QVariantMap>>> out) -> QCoro::Task<> {
        auto pending = s->form(u, p, d);
        *out = co_await std::move(pending);
    }(service, source, properties, dismissible, asked.answer));
    return asked;
}

QUrl formFile(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral(VELMORA_TEST_FORMS) + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

void TestDialogService::initTestCase()
{
    velmora::testing::failOnQmlWarnings();
    AppLog::init(dir_.path());
}

void TestDialogService::init()
{
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    engine_->loadData(R"(
        import QtQuick
        import QtQuick.Window
        import Velmora.Ui
        Window {
            width: 800
            height: 600
            visible: true
            Item {
                anchors.fill: parent
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                DialogHost {}
            }
        })");
    QCOMPARE(engine_->rootObjects().size(), 1);
    window_ = qobject_cast<QQuickWindow *>(engine_->rootObjects().front());
    QVERIFY(window_);
    window_->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QVERIFY(DialogService::instance()->hasHost());
}

void TestDialogService::cleanup()
{
    // The window is the engine's root object and goes with it, so the raw pointer must be cleared
    // too. The wait keeps this test's host from satisfying the hasHost() check of the next init().
    // Tests that have already reset the engine can pass through here again.
    engine_.reset();
    window_ = nullptr;
    QTRY_VERIFY(!DialogService::instance()->hasHost());
}

QQuickItem *TestDialogService::item(const char *name) const
{
    // Null both when the window is gone and when no such item exists; the second is how
    // confirmAnswers() sees that its dialog has closed.
    return window_ ? window_->contentItem()->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

void TestDialogService::waitForDialog(const char *name)
{
    QTRY_VERIFY(item(name) && item(name)->isVisible());
    // Past the opening fade.
    QTRY_COMPARE(item("dialogCard")->window(), window_);
}

void TestDialogService::click(const char *name)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, name);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
}

void TestDialogService::confirmAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    // The first column is the object name to click, apart from backdrop and escape, which
    // confirmAnswers() handles itself. Accepting is the only way to a true answer.
    QTest::newRow("confirm button") << "confirmAccept" << true;
    QTest::newRow("cancel button") << "confirmCancel" << false;
    QTest::newRow("close button") << "dialogClose" << false;
    QTest::newRow("backdrop") << "backdrop" << false;
    QTest::newRow("escape") << "escape" << false;
}

void TestDialogService::confirmAnswers()
{
    QFETCH(QString, how);
    QFETCH(bool, answer);
    const auto asked = askConfirm(DialogService::instance(), "حذف", "این نظر حذف شود؟", "برگشت ندارد");
    waitForDialog("confirmAccept");
    QCOMPARE(item("confirmAccept")->property("label").toString(), QStringLiteral("حذف"));
    QCOMPARE(item("confirmMessage")->property("text").toString(), rtlText(QStringLiteral("برگشت ندارد")));
    // Tests whether an answer is there, not its value: the dialog is open, so the request must
    // still be undecided.
    QVERIFY(!*asked.answer);
    // The point (10, 10) lies in the window's corner, which the card has to leave free for the
    // click to reach the backdrop.
    if (how == "backdrop")
        QTest::mouseClick(window_, Qt::LeftButton, {}, QPoint(10, 10));
    else if (how == "escape")
        QTest::keyClick(window_, Qt::Key_Escape);
    else
        click(how.toLatin1().constData());
    QTRY_VERIFY(asked.answer->has_value());
    QCOMPARE(**asked.answer, answer);
    // The answer may come before the dialog is gone, so its removal is polled separately.
    QTRY_VERIFY(!item("confirmAccept"));
}

void TestDialogService::formAnswers_data()
{
    QTest::addColumn<bool>("submit");
    QTest::newRow("submitted") << true;
    QTest::newRow("dismissed") << false;
}

void TestDialogService::formAnswers()
{
    QFETCH(bool, submit);
    const auto asked = askForm(DialogService::instance(), formFile("NameForm.qml"), {{"name", "مریم"}});
    waitForDialog("formSubmit");
    QCOMPARE(item("formName")->property("text").toString(), QStringLiteral("مریم"));
    if (submit)
        click("formSubmit");
    else
        QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_VERIFY(asked.answer->has_value());
    // The count of 2 was never passed in, so it has to come from the form: submitting answers with
    // the form's own map, not with the properties it was given.
    if (submit)
        QCOMPARE(**asked.answer, (QVariantMap{{"name", "مریم"}, {"count", 2}}));
    else
        QVERIFY(!**asked.answer);
}

void TestDialogService::formThatCannotBeMadeAnswersAtOnce()
{
    // Both expectations have to stand before the request is made, as initTestCase() turns on
    // failing for QML warnings.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dialog .*Missing.qml cannot be made"));
    velmora::testing::expectQmlWarning(QRegularExpression("dialog .*Missing.qml cannot be made"));
    const auto asked = askForm(DialogService::instance(), formFile("Missing.qml"), {});
    QTRY_VERIFY(asked.answer->has_value());
    QVERIFY(!**asked.answer);
}

void TestDialogService::dialogDestroyedWithItsWindowAnswersNo()
{
    const auto asked = askConfirm(DialogService::instance(), "حذف", "حذف شود؟", {});
    waitForDialog("confirmAccept");
    // Destroys the window while the dialog is open. The waiting coroutine must still be resumed,
    // with false, or its caller would wait for good.
    engine_.reset();
    window_ = nullptr;
    QTRY_VERIFY(asked.answer->has_value());
    QCOMPARE(**asked.answer, false);
}

void TestDialogService::noHostAnswersNo()
{
    engine_.reset();
    window_ = nullptr;
    QTRY_VERIFY(!DialogService::instance()->hasHost());
    const auto asked = askConfirm(DialogService::instance(), "حذف", "حذف شود؟", {});
    QTRY_VERIFY(asked.answer->has_value());
    QCOMPARE(**asked.answer, false);
    QCOMPARE(testing::logLines("dialog not shown, no dialog host: confirm").size(), 1);
}

void TestDialogService::settledOnce()
{
    // A value after the first one, and a destruction after the closing,
    // change nothing.
    DialogService *service = DialogService::instance();
    const auto asked = askConfirm(service, "حذف", "حذف شود؟", {});
    waitForDialog("confirmAccept");
    click("confirmAccept");
    QTRY_VERIFY(asked.answer->has_value());
    QCOMPARE(**asked.answer, true);

    const auto second = askConfirm(service, "حذف", "باز هم؟", {});
    waitForDialog("confirmAccept");
    click("confirmAccept");
    // Sent without waiting for the first answer, while the closing dialog still has its cancel
    // button; click() fails if the item is gone.
    click("confirmCancel");
    QTRY_VERIFY(second.answer->has_value());
    QCOMPARE(**second.answer, true);
}

void TestDialogService::doubleAnswersInPlaceOfTheDialogs()
{
    testing::AnsweringDialogs dialogs;
    // One prepared answer for two questions: the first takes the true, and the second, finding
    // none left, gets false.
    dialogs.confirmAnswers = {true};
    dialogs.formAnswers = {QVariantMap{{"title", "x"}}};
    QCOMPARE(DialogService::instance(), &dialogs);

    const auto yes = askConfirm(DialogService::instance(), "حذف", "حذف شود؟", "پیام");
    const auto no = askConfirm(DialogService::instance(), "خروج", "خارج می‌شوید؟", {});
    const auto form = askForm(DialogService::instance(), formFile("NameForm.qml"), {});
    QTRY_VERIFY(yes.answer->has_value() && no.answer->has_value() && form.answer->has_value());
    QCOMPARE(**yes.answer, true);
    QCOMPARE(**no.answer, false);
    QCOMPARE(**form.answer, (QVariantMap{{"title", "x"}}));
    QCOMPARE(dialogs.questions.size(), 2);
    QCOMPARE(dialogs.questions[1].title, QStringLiteral("خارج می‌شوید؟"));
    QCOMPARE(dialogs.forms, QList<QUrl>{formFile("NameForm.qml")});
    // Nothing was drawn.
    QVERIFY(!item("dialogCard"));
}

QTEST_MAIN(TestDialogService)
#include "tst_dialogservice.moc"
