/*
 * Checks how the client starts and how it shuts down: late loading of libmpv, window preparation,
 * work held back until a frame is drawn, boot into a session against a fake local service, and the
 * ordered closing steps. Each test gets a new temporary folder with its own log and storage from
 * init(), and cleanup() takes them away again. The storage handle, log and application version are
 * global, as are the boot and close handler instances, so tests that need an untouched handler
 * make their own. Asynchronous calls are coroutines, driven to their end by waitFor or left to the
 * event loop while a QTRY check polls.
 */
#include "app/appboot.h"
#include "app/closehandler.h"
#include "app/firstframe.h"
#include "app/startoptions.h"
#include "app/startup.h"
#include "app/windowrules.h"
#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/links/mediaactions.h"
#include "core/store/storage.h"
#include "core/system/presence.h"
#include "downloads/downloadmanager.h"
#include "player/mpvlibrary.h"
#include "state/notificationsstore.h"
#include "state/session.h"
#include "support/waits.h"
#include "ui/rtl.h"

#include "routes.h"
#include "support/fakeservice.h"

#include <velmora/settings.h>

#include <mpv/client.h>

#include <QCloseEvent>
#include <QCoroTimer>
#include <QFile>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <limits>

// Static QML modules are registered through their plugin class, which the linker may drop when
// nothing names it. The boot test loads its root component from the App module.
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)

using namespace velmora;
using velmora::testing::FakeService;
using namespace std::chrono_literals;

namespace {

// The timer lives in the coroutine frame, so it survives the suspension and goes away with the
// task. The wait needs a running event loop to end.
QCoro::Task<> after(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

// Steps that record their names; "slow" steps wait a little, "failing" ones throw.
std::vector<CloseHandler::Step> recordingSteps(QStringList *record, const QString &failing = {})
{
    std::vector<CloseHandler::Step> steps;
    for (const QString &name : {"hide", "player", "downloads", "presence", "store", "destroy"}) {
        // Not a coroutine itself, since it has no co_await or co_return: a failing step throws out
        // of the call, before there is a task to await. The name is recorded before the throw, so
        // a failing step still shows in the record. Name and failing are copied because the steps
        // outlive the loop; record is a bare pointer and must outlive the steps.
        steps.push_back({name, [record, name, failing]() -> QCoro::Task<> {
                             record->append(name);
                             if (name == failing)
                                 throw std::runtime_error("step broke");
                             return after(20ms);
                         }});
    }
    return steps;
}

QString logText()
{
    QFile file(AppLog::filePath());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void libmpvWaitsForThePlayer();
    void minimumSize_data();
    void minimumSize();
    void background_data();
    void background();
    void downloadFolder();
    void addDownloadsHookAddsInOrder();
    void windowIsPrepared();
    void restWaitsForTheFirstFrame();
    void restGoesOnWithoutAFrame();
    void updateDialogFromTheSettingsPage();
    void twoCloseRequestsRunOneShutdown();
    void failingStepDoesNotStopTheShutdown();
    void closeEventOnlyStartsTheShutdown();
    void standardShutdownOrder();
    void installerThatDoesNotStartKeepsTheAppRunning();
    void bootsIntoASessionAgainstTheDemoService();
    void servicePortOption_data();
    void servicePortOption();
    void startClickTypesIntoTheField();

private:
    // Held by pointer so that cleanup() can remove the folder at a chosen moment, after the
    // storage and log that use it are closed.
    std::unique_ptr<QTemporaryDir> dir;
};

// The folder comes first, since log and storage both put their files in it. Storage::open is a
// coroutine and is waited for, so a test can use storage from its first line.
void TestStartup::init()
{
    dir = std::make_unique<QTemporaryDir>();
    AppLog::init(dir->path());
    storage = velmora::waitFor(Storage::open(dir->path(), this));
}

// Reverse of init(): storage and log let go of their files before dir.reset() deletes the folder.
// Storage has this object as its parent, which lives through all tests, so without the explicit
// delete each test would leave its storage behind.
void TestStartup::cleanup()
{
    resetPresence();
    delete storage.data();
    AppLog::reset();
    dir.reset();
}

namespace {
// Whether a library whose file name begins with the text is mapped into this process.
bool mapped(const QByteArray &library)
{
    // Linux lists one mapping per line here, with the file's path at the end. Anonymous mappings
    // have no slash and are skipped. Matching only the beginning of the file name lets a version
    // suffix through: "/usr/lib/libmpv.so.2" is cut to "libmpv.so.2", which begins with
    // "libmpv.so".
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash >= 0 && line.mid(slash + 1).startsWith(library))
            return true;
    }
    return false;
}
} // namespace

// Declared first because QtTest runs the slots in their declared order and all share one process:
// a library loaded by an earlier test would still be mapped here and fail the checks for its
// absence.
void TestStartup::libmpvWaitsForThePlayer()
{
    // Start-up names libmpv as the player's back-end and makes the
    // controller, but the library and everything beneath it stay out of the
    // process until the player first calls into it.
    startup::initMediaLibrary();
    startup::createPlayerController();
    QVERIFY(!mapped("libmpv.so"));
    QVERIFY(!mapped("libavcodec.so"));
    QVERIFY(openMpvLibrary());
    QVERIFY(mapped("libmpv.so"));
    // The upper 16 bits of the number are the major version, the lower 16 the minor one: 2.1 is
    // 0x20001, and shifted right by 16 gives 2. Only the major has to agree between the loaded
    // library and the header. The call comes after openMpvLibrary() because it goes into the
    // library.
    QVERIFY(mpv_client_api_version() >> 16 == MPV_CLIENT_API_VERSION >> 16);
}

void TestStartup::minimumSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QSize>("minimum");
    // Each side is judged by itself: the smaller of the window's side and 960 or 600. In "mixed"
    // the width 1000 is cut to 960 while the height 500 stays. NaN and infinity fall back to the
    // full 960 by 600.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("smaller keeps its size") << 800.0 << 500.0 << QSize(800, 500);
    QTest::newRow("larger gets 960 by 600") << 1280.0 << 720.0 << QSize(960, 600);
    QTest::newRow("mixed") << 1000.0 << 500.0 << QSize(960, 500);
    QTest::newRow("exact") << 960.0 << 600.0 << QSize(960, 600);
    QTest::newRow("not numbers") << nan << std::numeric_limits<double>::infinity() << QSize(960, 600);
}

void TestStartup::minimumSize()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QSize, minimum);
    QCOMPARE(minimumSizeFor(width, height), minimum);
}

void TestStartup::background_data()
{
    // The values are raw JSON text, hence the quotes inside the quotes. Only the exact string
    // "light" gives the light colour; another case, another JSON type or no entry at all gives the
    // dark one.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("nothing stored") << false << QByteArray() << darkChromeColor;
    QTest::newRow("light") << true << QByteArray("\"light\"") << lightChromeColor;
    QTest::newRow("dark") << true << QByteArray("\"dark\"") << darkChromeColor;
    QTest::newRow("other case") << true << QByteArray("\"Light\"") << darkChromeColor;
    QTest::newRow("not a text") << true << QByteArray("1") << darkChromeColor;
    QTest::newRow("list") << true << QByteArray("[\"light\"]") << darkChromeColor;
}

void TestStartup::background()
{
    QFETCH(bool, stored);
    QFETCH(QByteArray, value);
    QFETCH(QRgb, colour);
    // The "nothing stored" row relies on init() having opened storage in an empty folder, so that
    // the key is absent rather than empty.
    if (stored)
        storage->set("theme", Json::parse(value.toStdString()));
    QCOMPARE(backgroundFor(storedTheme()).rgba(), colour);
}

void TestStartup::downloadFolder()
{
    // The application's name is appended to whichever base is used. With no system download folder
    // the support folder is the base, and as that already ends in the name, the name appears
    // twice.
    QCOMPARE(startup::defaultDownloadFolder("/home/u/Downloads", "/home/u/.local/share/Velmora"),
             QStringLiteral("/home/u/Downloads/Velmora"));
    QCOMPARE(startup::defaultDownloadFolder(QString(), "/home/u/.local/share/Velmora"),
             QStringLiteral("/home/u/.local/share/Velmora/Velmora"));
}

void TestStartup::addDownloadsHookAddsInOrder()
{
    // Accepts connections but sends no reply, so no download can complete while the test looks at
    // the list.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/f.mp4").arg(silent.serverPort());
    velmora::waitFor(startup::initDownloadManager(dir->filePath("support"), dir->filePath("files")));
    startup::fillAddDownloadsHook();
    QVERIFY(MediaActions::onAddDownloads);
    QList<AddDownload> batch;
    for (const char *id : {"a", "b", "c", "bad"}) {
        AddDownload r;
        r.id = id;
        // The ftp address is what makes the last entry fail. It stands at the end to show that
        // entries added before a failure stay in the list.
        r.url = r.id == u"bad" ? QStringLiteral("ftp://x/f.mp4") : url;
        r.fileName = "Film";
        batch << r;
    }
    // The failing fourth reaches the caller; the three before it were added, in order.
    bool failed = false;
    try {
        velmora::waitFor(MediaActions::onAddDownloads(batch));
    } catch (const ArgumentError &) {
        // Only the expected exception type is caught; another one would escape and end the test
        // differently.
        failed = true;
    }
    QVERIFY(failed);
    QStringList order;
    for (const auto &item : DownloadManager::instance()->items())
        order << item->id + u' ' + item->fileName;
    // The list runs from newest to oldest, so adding a, b, c reads c, b, a. The numbers prove the
    // order of adding: all three ask for "Film", the first gets the plain name, the second "(2)"
    // and the third "(3)".
    QCOMPARE(order, (QStringList{"c Film (3).mp4", "b Film (2).mp4", "a Film.mp4"}));
    velmora::waitFor(startup::shutdownDownloads());
    QVERIFY(QFile::exists(dir->filePath("support/downloads.json")));
    // The hook is static and would otherwise stay filled for the tests that follow.
    MediaActions::onAddDownloads = nullptr;
}

void TestStartup::restWaitsForTheFirstFrame()
{
    QQuickWindow window;
    window.resize(320, 200);
    prepareWindow(&window, "dark");
    std::atomic<int> frames{0};
    // With a threaded render loop frameSwapped comes from the render thread. The direct connection
    // counts there at once, without waiting for this thread's event loop, which is why the counter
    // is atomic.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; }, Qt::DirectConnection);
    int runs = 0;
    int framesBefore = -1;
    startup::afterFirstFrame(&window, [&] {
        ++runs;
        framesBefore = frames;
    });
    showWindow(&window);
    // Showing the window must not run the callback on the spot; it comes later, through the event
    // loop.
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
    QVERIFY(framesBefore >= 1);
    // Later frames do not run it again.
    const int seen = frames;
    window.update();
    QTRY_VERIFY(frames > seen);
    // Lets a second run that might be queued arrive before the final count.
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
}

void TestStartup::restGoesOnWithoutAFrame()
{
    const auto saved = startup::FirstFrameTiming::limit;
    startup::FirstFrameTiming::limit = std::chrono::milliseconds(50);
    QQuickWindow window; // never shown, so never drawn
    int runs = 0;
    startup::afterFirstFrame(&window, [&] { ++runs; });
    // Restored before the first check, because a failing check returns from the function and would
    // leave the 50 ms limit in force for later tests.
    startup::FirstFrameTiming::limit = saved;
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
    QVERIFY(velmora::testing::waitPast(std::chrono::milliseconds(200))); // past any second run of the limit
    QCOMPARE(runs, 1);
}

void TestStartup::updateDialogFromTheSettingsPage()
{
    appVersion = "1.5.0";
    AppSettings settings;
    settings.platform = "windows";
    settings.optionalUpdateUrl = "https://site/download";
    settings.appRouts.insert("app-setting", "https://h/wp-json/wp/v2/app-setting");
    auto request = startup::updateDialogRequest(settings);
    // The feed address is the app-setting route with its last part replaced by the platform and
    // "-update". Without that route, as in the bare settings below, there is no feed.
    QCOMPARE(request.feed, QStringLiteral("https://h/wp-json/wp/v2/windows-update"));
    QCOMPARE(request.sitePage, QStringLiteral("https://site/download"));
    QVERIFY(!request.required);

    AppSettings bare;
    request = startup::updateDialogRequest(bare);
    QVERIFY(!request.feed);
    QVERIFY(!request.sitePage);
}

void TestStartup::windowIsPrepared()
{
    QQuickWindow window;
    // Below 960 by 600 on both sides, so the minimum size has to equal the window's own size. The
    // maximized state is set on purpose, to show that prepareWindow() takes it off.
    window.resize(800, 500);
    window.setWindowStates(Qt::WindowMaximized);
    prepareWindow(&window, "light");
    QVERIFY(window.flags() & Qt::FramelessWindowHint);
    QVERIFY(!(window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)));
    QCOMPARE(window.minimumSize(), QSize(800, 500));
    QCOMPARE(window.size(), QSize(800, 500));
    QCOMPARE(window.color().rgba(), lightChromeColor);
    QCOMPARE(window.title(), QStringLiteral("Velmora"));
    QVERIFY(!window.isVisible());
    showWindow(&window);
    QVERIFY(window.isVisible());
}

void TestStartup::twoCloseRequestsRunOneShutdown()
{
    QStringList record;
    CloseHandler handler;
    handler.setSteps(recordingSteps(&record));
    // A QCoro task starts running when it is called, so the first step has already recorded "hide"
    // and is in its 20 ms wait when this line returns.
    auto first = handler.onWindowClose();
    QVERIFY(handler.closing());
    // A second request while the first waits in a step returns at once.
    velmora::waitFor(handler.onWindowClose());
    // Still one entry: a second shutdown would have recorded "hide" again. The request after the
    // end, below, must add nothing either.
    QCOMPARE(record, QStringList{"hide"});
    velmora::waitFor(std::move(first));
    velmora::waitFor(handler.onWindowClose());
    QCOMPARE(record, (QStringList{"hide", "player", "downloads", "presence", "store", "destroy"}));
}

void TestStartup::failingStepDoesNotStopTheShutdown()
{
    QStringList record;
    CloseHandler handler;
    handler.setSteps(recordingSteps(&record, "downloads"));
    velmora::waitFor(handler.onWindowClose());
    // The steps after the failing third one still run, and the log names both the step and the
    // exception's text.
    QCOMPARE(record, (QStringList{"hide", "player", "downloads", "presence", "store", "destroy"}));
    QVERIFY(logText().contains("shutdown step downloads failed: step broke"));
}

void TestStartup::closeEventOnlyStartsTheShutdown()
{
    QStringList record;
    CloseHandler handler;
    handler.setSteps(recordingSteps(&record));
    QQuickWindow window;
    handler.watch(&window);
    window.show();
    // The way the caption button asks, and the way the window manager asks.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible()); // hiding is the handler's first step, not the toolkit's
    QVERIFY(handler.closing());
    QTRY_COMPARE(record.size(), 6);
    // Sent after all six steps have finished. A repeated shutdown would record its first step well
    // within the 50 ms wait.
    QCloseEvent again;
    QCoreApplication::sendEvent(&window, &again);
    QTest::qWait(50);
    QCOMPARE(record.size(), 6);
}

void TestStartup::standardShutdownOrder()
{
    // The last step destroys the window, so the test doesn't own it; the QPointer turns null once
    // that has happened.
    QPointer<QQuickWindow> window = new QQuickWindow;
    window->show();
    CloseHandler handler;
    handler.setSteps(startup::shutdownSteps(window));
    QStringList names;
    // Building the list runs none of the steps, so a second list can be made just to read the
    // names.
    for (const auto &step : startup::shutdownSteps(window))
        names << step.name;
    QCOMPARE(names,
             (QStringList{"hide window", "close player", "shut downloads down", "report closed", "write store",
                          "destroy window"}));
    storage->set("theme", "light");
    bool hiddenFirst = false;
    // Connected after show(), so it sees the hiding. Storage still has the unsaved theme at that
    // moment only if the window is hidden before the store is written.
    connect(window, &QWindow::visibleChanged, this, [&] { hiddenFirst = storage->isDirty(); });

    // The last step ends the event loop, as it ends the application.
    QTimer::singleShot(0, &handler, [&handler] { spawn(handler.onWindowClose()); });
    // If a step hangs, the loop ends after 5 seconds with code 2 and the comparison with 0 fails,
    // instead of the test waiting without end.
    QTimer watchdog;
    connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    watchdog.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    // A deleteLater() posted as the loop ends may still be pending after exec() returns. It is
    // delivered by hand so that the window is gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QVERIFY(hiddenFirst);
    QVERIFY(!storage->isDirty());
    QFile file(storage->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(R"({"theme":"light"})"));
}

void TestStartup::installerThatDoesNotStartKeepsTheAppRunning()
{
    bool failed = false;
    try {
        velmora::waitFor(startup::installUpdate(dir->filePath("missing-installer.exe")));
    } catch (const AppError &) {
        failed = true;
    }
    QVERIFY(failed);
    // The shared handler is asked here, not a local one: a failed installer start must not have
    // begun the application's shutdown.
    QVERIFY(!CloseHandler::instance().closing());
}

void TestStartup::bootsIntoASessionAgainstTheDemoService()
{
    // Declared before the view and the inbox, so it is destroyed after them and can answer for as
    // long as they exist.
    FakeService service;
    QVERIFY(service.listen());
    service.setSigningKey(QByteArray(settings::signingKey));
    demo::installRoutes(service, service.url());
    // Has to be stored before boot->run(), which reaches the fake service through these addresses.
    storage->set("apiService",
                 Json{{"apiUrl", service.url().toStdString()}, {"apiServiceUrl", service.url("/api").toStdString()}});

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setSource(QUrl(QStringLiteral("qrc:/Velmora/App/VelmoraApp.qml")));
    QCOMPARE(view.status(), QQuickView::Ready);
    std::atomic<int> frames{0};
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&frames] { ++frames; }, Qt::DirectConnection);
    // What waits for the shell's first frame runs once, after a frame drawn
    // once the boot is ready, never while the boot screen draws.
    AppBoot *boot = AppBoot::instance();
    int afterShell = 0;
    int framesAtReady = -1;
    int framesAtRun = -1;
    QObject::connect(boot, &AppBoot::changed, &view, [&] {
        // changed may be emitted again while the phase stays Ready; the test for a negative value
        // keeps the count from the first time.
        if (boot->phase() == AppBoot::Phase::Ready && framesAtReady < 0)
            framesAtReady = frames;
    });
    startup::afterShellFrame(&view, [&] {
        ++afterShell;
        framesAtRun = frames;
    });
    view.show();
    QTRY_VERIFY(frames > 0);
    // Frames of the boot screen have been drawn by now, yet the callback has not run, since the
    // boot itself has not been started.
    QCOMPARE(afterShell, 0);

    velmora::waitFor(boot->run());
    QCOMPARE(boot->phase(), AppBoot::Phase::Ready);
    QTRY_COMPARE(afterShell, 1);
    QVERIFY2(framesAtRun > framesAtReady, qPrintable(QStringLiteral("%1 %2").arg(framesAtRun).arg(framesAtReady)));
    Session *session = boot->session();
    QVERIFY(session);
    QCOMPARE(session->appName(), QStringLiteral("Velmora"));
    QVERIFY(!session->isLoggedIn());
    // A fixed count, to be raised or lowered together with the route keys; the next check compares
    // the settings the client received with the same list.
    QCOMPARE(demo::routeKeys().size(), 59); // every key the client knows
    QCOMPARE(session->settings().appRouts.size(), demo::routeKeys().size());
    QTRY_COMPARE(service.requestCount("/wp-json/velmora/v1/user-status"), 1);
    QVERIFY(storage->hasKey("apiService"));

    // The boot screen gave way to the shell, with the service's name.
    QTRY_VERIFY(view.rootObject()->findChild<QQuickItem *>("appShell"));
    QVERIFY(!view.rootObject()->findChild<QQuickItem *>("bootScreen"));
    auto *name = view.rootObject()->findChild<QQuickItem *>("homeName");
    QVERIFY(name);
    QTRY_COMPARE(name->property("text").toString(), rtlText(QStringLiteral("ولمورا")));
    auto *account = view.rootObject()->findChild<QQuickItem *>("accountLabel");
    QVERIFY(account);
    QCOMPARE(account->property("text").toString(), rtlText(QStringLiteral("ورود")));

    QVERIFY(velmora::waitFor(session->signIn(demo::demoToken)));
    QCOMPARE(session->userName(), QStringLiteral("کاربر نمایشی"));
    QTRY_COMPARE(account->property("text").toString(), rtlText(QStringLiteral("کاربر نمایشی")));

    // The signed-in user's inbox comes from the demo service too.
    NotificationsStore inbox(session->link());
    velmora::waitFor(inbox.refresh());
    QVERIFY(inbox.loaded());
    QVERIFY(!inbox.items().empty());
    QVERIFY(inbox.unreadCount() > 0);

    // A second start does nothing once booted.
    velmora::waitFor(boot->run());
    QCOMPARE(boot->session(), session);
    // Gathers what the fake service noted during the whole test, so it stands last.
    QVERIFY2(service.problems().isEmpty(), qPrintable(service.problems().join('\n')));
}

void TestStartup::servicePortOption_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("port"); // 0: no option
    QTest::newRow("a port") << QByteArray("45123") << 45123;
    QTest::newRow("unset") << QByteArray() << 0;
    QTest::newRow("not a number") << QByteArray("8080x") << 0;
    // An empty value, trailing letters, zero and numbers above 65535, the highest port, all count
    // as no option.
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("too large") << QByteArray("65536") << 0;
}

void TestStartup::servicePortOption()
{
    QFETCH(QByteArray, value);
    QFETCH(int, port);
    qputenv("VELMORA_START_SERVICE_PORT", value);
    const startup::StartOptions options = startup::startOptions();
    // Removed before the check, so that a failing row cannot leave the variable set for later rows
    // and tests.
    qunsetenv("VELMORA_START_SERVICE_PORT");
    QCOMPARE(options.servicePort.value_or(0), port);
}

void TestStartup::startClickTypesIntoTheField()
{
    // What a "name=text" start click does: click the field, then key presses
    // of each character reach it (Latin, digits and Persian alike).
    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nItem { width: 300; height: 80\n"
                      "  TextInput { objectName: \"field\"; anchors.fill: parent } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, root.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *field = startup::findShownItem(&view, QStringLiteral("field"));
    QVERIFY(field);
    startup::clickItem(&view, field);
    // Key presses go to the item with the focus, so typing has to wait until the click has given
    // it to the field.
    QTRY_VERIFY(field->hasActiveFocus());
    startup::typeText(&view, QStringLiteral("ab 09س"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("ab 09س"));
    root.release(); // the view owns it now
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
