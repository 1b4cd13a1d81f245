/*
 * Tests the downloads page at three levels: the functions that put sizes, speeds and states into
 * words, the state objects behind the page, and the QML page itself in a real window. Most tests
 * write a store file through load, let the process-wide DownloadManager read it, act on a state
 * object or the view, and then compare the manager's items, the toasts or the items in the scene.
 * Files come from the fixture's server and site answers from a FakeService made anew for each
 * test. The manager, the toasts and the play hook outlive a test, so init and cleanup must bring
 * them back to a known state. Work that ends later is polled with the QTRY macros or awaited with
 * waitFor.
 */
#include "downloads/downloadformat.h"
#include "downloads/downloadlistmodel.h"
#include "downloads/downloadmanager.h"
#include "downloads/downloadsettingsstate.h"
#include "downloads/downloadspagestate.h"

#include "core/base/tasks.h"
#include "core/net/request.h"
#include "state/prefs.h"
#include "support/waits.h"
#include "ui/fonts.h"
#include "ui/keyrules.h"
#include "ui/theme.h"
#include "ui/toastcontroller.h"

#include "downloadfixture.h"
#include "support/answeringdialogs.h"
#include "support/fakeservice.h"
#include "support/qmlwarnings.h"
#include "support/testutil.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickView>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <functional>

// The QML modules are linked in as static plugins. Nothing else refers to their plugin classes, so
// without these lines the linker may drop them and the imports in the test's QML would fail.
Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_DownloadsPlugin)

using namespace velmora;
using velmora::testing::DownloadFixture;
using velmora::testing::FakeService;

namespace {

// Expected when the service answered but the answer gives no usable link for the item.
const QString goneText = QStringLiteral("این لینک دیگر در سایت نیست یا نیاز به اشتراک دارد");
// Expected when the request itself failed, as with the HTTP 500 row of refreshExpired.
const QString failedText = QStringLiteral("گرفتن لینک تازه ممکن نشد");

// Fills just the fields that the text and percent functions are tested on. The item has no id and
// is not known to the manager, so it suits pure functions only.
DownloadItem itemOf(DownloadStatus status, qint64 downloaded, qint64 total, qint64 speed = 0,
                    std::optional<QString> error = std::nullopt)
{
    DownloadItem it;
    it.status = status;
    it.downloaded = downloaded;
    it.total = total;
    it.speed = speed;
    it.error = std::move(error);
    return it;
}

QStringList toastTexts()
{
    // The toast controller is shared by the whole process. init clears it, so the texts found here
    // come from the running test, in the order the controller holds them.
    QStringList out;
    for (const auto &t : toast().items())
        out << t.text;
    return out;
}

// Fits the 1080p original-language row in the answers built below. In refreshExpired the 720p row
// beside it has no links, so a match on the wrong quality finds nothing.
LinkLocator film1080()
{
    return LinkLocator{std::nullopt, SubdubGroup::original, std::nullopt, QStringLiteral("1080p")};
}

// The text without the marks that set its direction.
QString withoutMarks(QString text)
{
    // These are the Unicode direction controls: the left-to-right, right-to-left and Arabic letter
    // marks, the embeddings and overrides with their end mark, and the isolates with theirs. The
    // text is taken by value, so the caller's string stays as it was.
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E)
            || (u >= 0x2066 && u <= 0x2069);
    });
    return text;
}

// Every warning while a view lives; a QML warning fails the test that made it.
QStringList viewWarnings;
// Qt takes a plain function as message handler, which is why the collected warnings live in a
// variable outside PageView. Nothing is passed on to the earlier handler, so messages are not
// printed while a view lives.
void keepViewWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Printed by QQmlComponent in this bare window for the rows' and the
    // head's controls, with no QML error behind it; the client's window
    // does not print it. Every other warning fails the test.
    if (message == QLatin1String("QQmlComponent: Component is not ready"))
        return;
    // Everything above info level is kept, whether or not it comes from QML. The tests compare the
    // list with empty as their last step and print it when it is not.
    if (type != QtDebugMsg && type != QtInfoMsg)
        viewWarnings << message;
}

// The downloads page in a window of its own, laid out right to left.
struct PageView
{
    // Declared before the view so that it is destroyed after it: Root.qml stays on disk for as
    // long as the engine lives.
    QTemporaryDir dir;
    QQuickView view;
    // The handler found at construction. The destructor body puts it back before the members are
    // destroyed, so messages from tearing the view down go to that handler and not into
    // viewWarnings.
    QtMessageHandler previous = nullptr;

    PageView()
    {
        // The list is shared by all views, so it starts empty here, before the handler can add to
        // it. Two views alive at once would mix their warnings.
        viewWarnings.clear();
        previous = qInstallMessageHandler(keepViewWarnings);
        // The modules are compiled into the resources, for example under qrc:/Velmora/Downloads,
        // and the engine looks there only when it is told to.
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // The root Item in Root.qml has no size of its own and the page fills it. Without this
        // mode both would be empty and no row would be in sight.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // A default that tests replace before open, when the number of rows that fit matters to
        // them.
        view.resize(1280, 800);
    }
    ~PageView() { qInstallMessageHandler(previous); }

    // Loads the page and waits until its window is on screen, giving false at the first step that
    // fails. Window size and incubation controller have to be set before this call to apply from
    // the first object on.
    bool open()
    {
        // As the root view holds it: mirrored, right to left.
        if (!dir.isValid())
            return false;
        QFile root(dir.filePath(QStringLiteral("Root.qml")));
        if (!root.open(QIODevice::WriteOnly))
            return false;
        // The page sits inside a mirrored Item because childrenInherit hands the mirroring down
        // the tree; the page does not have to ask for it itself.
        root.write("import QtQuick\nimport Velmora.Downloads\n"
                   "Item {\n    LayoutMirroring.enabled: true\n    LayoutMirroring.childrenInherit: true\n"
                   "    DownloadsPage { anchors.fill: parent }\n}\n");
        // Closing flushes the text to disk; the engine opens the file by its name on the next
        // line.
        root.close();
        view.setSource(QUrl::fromLocalFile(root.fileName()));
        if (view.status() != QQuickView::Ready || !view.rootObject())
            return false;
        view.show();
        // The list and its rows are made over frames, and a window draws frames only once it is
        // exposed.
        return QTest::qWaitForWindowExposed(&view);
    }
    // The items of that name in the scene, in visual order of the tree
    // (a list view's rows are its content's child items, not its QObject
    // children); only the visible ones unless `all`.
    QList<QQuickItem *> named(const QString &name, bool all = false) const
    {
        // Walks the item tree depth first. isVisible also takes the parents into account, so
        // leaving out a hidden item's whole subtree loses no visible item. An item scrolled out of
        // the view can still count as visible here.
        QList<QQuickItem *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!all && !item->isVisible())
                return;
            if (item->objectName() == name)
                out << item;
            QList<QQuickItem *> children = item->childItems();
            // Child items come in the order they were added, which in a list view need not be the
            // order on screen. The sort is stable so that siblings at the same height keep their
            // order, and it works on a copy, so the scene itself is not changed.
            std::stable_sort(children.begin(), children.end(),
                             [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
            for (QQuickItem *child : children)
                walk(child);
        };
        walk(view.contentItem());
        return out;
    }
    QPoint centre(QQuickItem *item) const
    {
        // Scene coordinates are those of the window, which is what the QTest mouse functions
        // expect.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // The download whose row holds the focus; empty outside the rows.
    QString focusedRow() const
    {
        // Climbs from the focused control to the row around it. The id is read from the row's
        // parent item, which carries the downloadId property, not from the row itself.
        for (QQuickItem *up = view.activeFocusItem(); up; up = up->parentItem())
            if (up->objectName() == u"downloadRow")
                return up->parentItem()->property("downloadId").toString();
        return {};
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase once and init
// and cleanup around each test and each of its data rows. A slot ending in _data supplies the rows
// for the slot of the same name, so the two names must stay in step.
class TestDownloadsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatBytes_data();
    void formatBytes();
    void formatSpeed_data();
    void formatSpeed();
    void formatEta_data();
    void formatEta();
    void statusTextAndPercent_data();
    void statusTextAndPercent();

    void countsAndFilters();
    void emptyList();
    void filterFollowsStatusChanges();

    void playsWithStoredOrDefaultLocator();
    void playWithoutHookDoesNothing();

    void refreshExpired_data();
    void refreshExpired();
    void resumeRefreshesOnlyExpiredItems();
    void refreshForRemovedItemResumesNothing();

    void removeAsksFirst_data();
    void removeAsksFirst();

    void settingsChanges();
    void folderPick();
    void settingsPanelForOtherPages();

    void pageMakesRowsOnScreenOnly();
    void finishedRowIgnoresAClickMeantForPause();
    void rowTitleFollowsTitleLanguage();
    void tabWalksEveryRowInView();
    void headInSight_data();
    void headInSight();
    void tabInTheFirstFrames();
    void fileNameIsOneLeftToRightRun();
    void folderFailuresToasted_data();
    void folderFailuresToasted();

private:
    // Writes downloads.json with the items and loads it into the manager.
    void load(const QList<DownloadItem> &items, const DownloadSettings &settings = {});
    // Makes an item without adding it to the manager; it becomes known there only through load.
    DownloadItem stored(const QString &id, DownloadStatus status, std::optional<QString> error = std::nullopt);
    // Rows d0, d1, ... of different heights: every third from the second is
    // paused at 30 % (it shows a progress bar), the others completed.
    QList<DownloadItem> mixedRows(int count);

    // Holds the temporary folders, the file server and the answers of the native channel. It is
    // set up and torn down for every test, while the object itself stays.
    DownloadFixture fx_;
    std::unique_ptr<FakeService> service_;
    // Not owned: it points to the one instance of the process, which is filled anew by each call
    // of load.
    DownloadManager *manager_ = nullptr;
};

void TestDownloadsPage::initTestCase()
{
    velmora::testing::failOnQmlWarnings();
    // The fake service gets the same key in init, so both sides of a signed request agree.
    setSigningKey(velmora::testing::testKey);
    // The controls' style the client uses.
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    // Set on the application as well, because the mirroring in Root.qml reaches only the items
    // inside the window.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerFonts();
    Theme::instance()->apply(true);
}

void TestDownloadsPage::init()
{
    // The fixture comes first: load takes its server addresses, its folder and its store path from
    // here.
    fx_.setUp();
    service_ = std::make_unique<FakeService>();
    QVERIFY(service_->listen());
    service_->setSigningKey(velmora::testing::testKey);
    manager_ = DownloadManager::instance();
    // A function and not a finished map: the service's address is asked for when a refresh starts,
    // so it is the address of the service belonging to the running test.
    DownloadsPageState::routes = [this] {
        RouteMap map;
        map.insert(QStringLiteral("post-single"), service_->url("/r/post-single"));
        return map;
    };
    // Toasts left by the previous test would otherwise show up in toastTexts.
    toast().clear();
    // With no hook set, play gives false. Tests that expect playback install their own.
    MediaActions::onPlay = {};
}

void TestDownloadsPage::cleanup()
{
    // Stops the transfers; the one manager of the process serves the next test.
    const auto items = manager_->items();
    // The loop runs over a copy of the list, so whatever pausing changes in the manager does not
    // disturb it.
    for (const auto &item : items)
        manager_->pause(item->id);
    // A pause need not have ended its job when it returns. The jobs have to be gone before the
    // servers they read from are taken down.
    QTRY_COMPARE(manager_->jobCount(), 0);
    // Waits for the store to be written while the fixture's folder still exists.
    velmora::waitFor(manager_->save());
    // Requests that the fake service objected to are reported here, while the service that
    // recorded them is still alive.
    QVERIFY2(service_->problems().isEmpty(), qPrintable(service_->problems().join('\n')));
    service_.reset();
    fx_.tearDown();
    // Hooks set by tests hold references to their local variables, which are gone by now.
    MediaActions::onPlay = {};
}

void TestDownloadsPage::load(const QList<DownloadItem> &items, const DownloadSettings &settings)
{
    // Sending the items through toJson and the store file means that each test also depends on
    // them surviving a write and a read, as at a real start of the client.
    Json list = Json::array();
    for (const auto &it : items)
        list.push_back(it.toJson());
    DownloadSettings s = settings;
    // Keeps downloads inside the fixture's folder unless the test names one itself.
    if (s.folder.isEmpty())
        s.folder = fx_.folder();
    const Json content{{"settings", s.toJson()}, {"items", list}};
    QSaveFile file(fx_.storePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(content.dump()));
    // QSaveFile writes to a temporary file and puts it in place on commit. The manager reads the
    // store in the next step, so the commit must come first.
    QVERIFY(file.commit());
    // Can be called again within one test: countsAndFilters loads a second list while its page
    // state lives, and the page follows.
    velmora::waitFor(manager_->init(fx_.support(), fx_.folder()));
}

// A completed item has 1000 of 1000 bytes; any other state has 0 of 0, which means that its size
// is unknown and it has no percentage. Tests that need progress set the two numbers themselves.
DownloadItem TestDownloadsPage::stored(const QString &id, DownloadStatus status, std::optional<QString> error)
{
    DownloadItem it;
    it.id = id;
    // Nothing is served at this address by default. A test that wants the transfer to succeed
    // serves the path or replaces the address.
    it.url = fx_.server->url("/old/" + id);
    it.fileName = id + ".mkv";
    it.filePath = QDir(fx_.folder()).filePath(it.fileName);
    it.title = QStringLiteral("فیلم ") + id;
    it.postId = 5;
    it.status = status;
    it.error = std::move(error);
    it.total = status == DownloadStatus::Completed ? 1000 : 0;
    it.downloaded = status == DownloadStatus::Completed ? 1000 : 0;
    return it;
}

QList<DownloadItem> TestDownloadsPage::mixedRows(int count)
{
    QList<DownloadItem> items;
    for (int i = 0; i < count; ++i) {
        DownloadItem it =
            stored(QStringLiteral("d%1").arg(i), i % 3 == 1 ? DownloadStatus::Paused : DownloadStatus::Completed);
        // The 0 of 0 that stored gives a paused item would show no progress, and all rows would be
        // of the same kind. With 300 of 1000 the rows d1, d4, d7 and so on differ from their
        // neighbours.
        if (it.status == DownloadStatus::Paused) {
            it.total = 1000;
            it.downloaded = 300;
        }
        items << it;
    }
    return items;
}

// ---------------------------------------------------------------------------

void TestDownloadsPage::formatBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Zero and below give "0 MB" without a decimal, while a single byte, one row further down,
    // already gives "0.0 MB".
    QTest::newRow("negative") << qint64(-5) << "0 MB";
    QTest::newRow("zero") << qint64(0) << "0 MB";
    QTest::newRow("one byte") << qint64(1) << "0.0 MB";
    // 1572864 / 1048576 = 1.5, so the units count in steps of 1024 although they are written MB
    // and GB.
    QTest::newRow("one and a half MiB") << qint64(1572864) << "1.5 MB";
    // The unit is chosen from the byte count before rounding: 1073741823 is still below a GiB, and
    // 1023.999999 MiB then rounds to 1024.0.
    QTest::newRow("just below a GiB") << qint64(1073741823) << "1024.0 MB";
    QTest::newRow("a GiB") << qint64(1073741824) << "1.00 GB";
    // 2^63 - 1 divided by 2^30 is just under 2^33 and rounds to it. The row makes sure that
    // nothing overflows on the way.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "8589934592.00 GB";
}

void TestDownloadsPage::formatBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    // The namespace is needed: inside the class the plain name means this test slot, which hides
    // the free function.
    QCOMPARE(velmora::formatBytes(bytes), text);
}

void TestDownloadsPage::formatSpeed_data()
{
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<QString>("text");
    // An empty text rather than "0 KB/s" lets the status line leave the speed out altogether.
    QTest::newRow("none") << qint64(0) << "";
    QTest::newRow("negative") << qint64(-1) << "";
    // 512 / 1024 = 0.5 has to become 1. Rounding halves to the even number, as printf does, would
    // give 0 here.
    QTest::newRow("half a KiB rounds up") << qint64(512) << "1 KB/s";
    QTest::newRow("below half a KiB") << qint64(511) << "0 KB/s";
    // As with sizes, the unit is picked before rounding: 1048575 is below a MiB, and 1023.999 KiB
    // is written as 1024.
    QTest::newRow("just below a MiB") << qint64(1048575) << "1024 KB/s";
    QTest::newRow("a MiB") << qint64(1048576) << "1.0 MB/s";
    QTest::newRow("2.5 MiB") << qint64(2621440) << "2.5 MB/s";
}

void TestDownloadsPage::formatSpeed()
{
    QFETCH(qint64, speed);
    QFETCH(QString, text);
    QCOMPARE(velmora::formatSpeed(speed), text);
}

void TestDownloadsPage::formatEta_data()
{
    QTest::addColumn<qint64>("downloaded");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<QString>("text");
    // Without a speed there is nothing to divide by, and without a total there is nothing left to
    // count, so both cases give an empty text.
    QTest::newRow("no speed") << qint64(0) << qint64(1000) << qint64(0) << "";
    QTest::newRow("no size") << qint64(10) << qint64(0) << qint64(100) << "";
    QTest::newRow("59 s") << qint64(0) << qint64(59) << qint64(1) << "59 ثانیه";
    // 119 / 2 = 59.5 s rounds to 60 and is then shown in minutes. Whole-number division would stop
    // at 59 and give seconds.
    QTest::newRow("59.5 s rounds to a minute") << qint64(0) << qint64(119) << qint64(2) << "1 دقیقه";
    // 90 bytes remain at 1 byte a second; 90 s are 1.5 minutes, rounded up to 2.
    QTest::newRow("90 s") << qint64(10) << qint64(100) << qint64(1) << "2 دقیقه";
    QTest::newRow("an hour") << qint64(0) << qint64(3600) << qint64(1) << "1.0 ساعت";
    // 3599 s is below 3600, so it stays in minutes, and 59.98 rounds to 60. One second more gives
    // the hour text with its decimal.
    QTest::newRow("just below an hour") << qint64(0) << qint64(3599) << qint64(1) << "60 دقیقه";
    // 1000 - 2000 leaves a negative rest, which is held at zero so that no negative time appears.
    QTest::newRow("past the size") << qint64(2000) << qint64(1000) << qint64(10) << "0 ثانیه";
}

void TestDownloadsPage::formatEta()
{
    QFETCH(qint64, downloaded);
    QFETCH(qint64, total);
    QFETCH(qint64, speed);
    QFETCH(QString, text);
    QCOMPARE(velmora::formatEta(itemOf(DownloadStatus::Downloading, downloaded, total, speed)), text);
}

void TestDownloadsPage::statusTextAndPercent_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("downloaded");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<QString>("error"); // null: none
    QTest::addColumn<QString>("text"); // [ ] mark a left-to-right run isolated from the row's direction
    QTest::addColumn<int>("percent"); // -1: none shown
    // Typed as qint64 so that products such as 300 * mib have exactly the type of their column,
    // which Qt Test checks for each value.
    const qint64 mib = 1 << 20;
    QTest::newRow("completed") << int(DownloadStatus::Completed) << 300 * mib << 300 * mib << qint64(0) << QString()
                               << "[300.0 MB]" << -1;
    // 100 MiB remain at 2 MiB a second, which makes 50 seconds; 100 of 200 makes 50 percent.
    QTest::newRow("downloading") << int(DownloadStatus::Downloading) << 100 * mib << 200 * mib << 2 * mib << QString()
                                 << "[100.0 MB] از [200.0 MB] · [2.0 MB/s] · 50 ثانیه" << 50;
    // The total is known, so 0 percent is shown and not "none". Without a speed both the speed and
    // the remaining time drop out of the text.
    QTest::newRow("downloading, no speed yet") << int(DownloadStatus::Downloading) << qint64(0) << 200 * mib
                                               << qint64(0) << QString() << "[0 MB] از [200.0 MB]" << 0;
    // With no total there is no "of" part, no remaining time and no percentage, but the speed
    // still shows: 1024 bytes a second is 1 KB/s.
    QTest::newRow("downloading, size unknown") << int(DownloadStatus::Downloading) << 5 * mib << qint64(0)
                                               << qint64(1024) << QString() << "[5.0 MB] · [1 KB/s]" << -1;
    QTest::newRow("queued") << int(DownloadStatus::Queued) << qint64(0) << qint64(0) << qint64(0) << QString()
                            << "[0 MB] · در صف" << -1;
    // 9999 of 10000 is 99.99 percent, cut to 99 and not rounded, so 100 does not appear before the
    // last byte. Both sizes are far below 0.05 MiB and read 0.0 MB.
    QTest::newRow("paused at 99.99 %") << int(DownloadStatus::Paused) << qint64(9999) << qint64(10000) << qint64(0)
                                       << QString() << "[0.0 MB] از [0.0 MB] · متوقف" << 99;
    // Guards the arithmetic: 0.29 * 100 in floating point is slightly less than 29, and cutting it
    // off would give 28.
    QTest::newRow("29 of 100 is 29 %") << int(DownloadStatus::Paused) << qint64(29) << qint64(100) << qint64(0)
                                       << QString() << "[0.0 MB] از [0.0 MB] · متوقف" << 29;
    // 120 of 100 would be 120 percent; it is capped at 100.
    QTest::newRow("more than the size") << int(DownloadStatus::Paused) << qint64(120) << qint64(100) << qint64(0)
                                        << QString() << "[0.0 MB] از [0.0 MB] · متوقف" << 100;
    // "expired" is a marker and not a text for the user. It is replaced by a sentence saying that
    // resuming gets a new link, and the percentage reached so far stays.
    QTest::newRow("failed, expired")
        << int(DownloadStatus::Failed) << qint64(10) << qint64(100) << qint64(0) << "expired"
        << "لینک منقضی شده؛ با ادامه، لینک تازه گرفته می‌شود" << 10;
    // Any other error is shown word for word, and with no error at all a general word takes its
    // place, as in the row below.
    QTest::newRow("failed with a message")
        << int(DownloadStatus::Failed) << qint64(0) << qint64(0) << qint64(0) << "سرور پاسخ نداد"
        << "سرور پاسخ نداد" << -1;
    QTest::newRow("failed without a message")
        << int(DownloadStatus::Failed) << qint64(0) << qint64(0) << qint64(0) << QString() << "خطا" << -1;
}

void TestDownloadsPage::statusTextAndPercent()
{
    QFETCH(int, status);
    QFETCH(qint64, downloaded);
    QFETCH(qint64, total);
    QFETCH(qint64, speed);
    QFETCH(QString, error);
    QFETCH(QString, text);
    QFETCH(int, percent);
    const DownloadItem it = itemOf(DownloadStatus(status), downloaded, total, speed,
                                   error.isNull() ? std::nullopt : std::optional<QString>(error));
    // Turns the brackets in the table into U+2066, which opens a left-to-right isolate, and
    // U+2069, which closes it. The invisible characters would be hard to read and edit in the rows
    // themselves.
    QCOMPARE(downloadStatusText(it), QString(text).replace(u'[', QChar(0x2066)).replace(u']', QChar(0x2069)));
    QCOMPARE(downloadPercent(it).value_or(-1), percent);
}

// ---------------------------------------------------------------------------

void TestDownloadsPage::countsAndFilters()
{
    // One item for each case that matters here: two finished, one paused, one failed. None is
    // queued or running, so there is nothing to pause, while the paused and the failed one can be
    // resumed.
    load({stored("a", DownloadStatus::Completed), stored("b", DownloadStatus::Paused),
          stored("c", DownloadStatus::Failed, QStringLiteral("expired")), stored("d", DownloadStatus::Completed)});
    DownloadsPageState page;
    QCOMPARE(page.count(), 4);
    QCOMPARE(page.subtitle(), QStringLiteral("4 فایل"));
    QVERIFY(!page.canPauseAll());
    QVERIFY(page.canResumeAll());
    QStringList labels;
    for (const QVariant &v : page.filters())
        labels << v.toMap().value("label").toString();
    // Paused and failed items count as in progress.
    QCOMPARE(labels, (QStringList{"همه (4)", "در جریان (2)", "تمام‌شده (2)"}));

    // Reads the ids through the model, so the tests below check the filtered rows as a view would
    // get them, including their order.
    const auto ids = [&] {
        QStringList out;
        for (int i = 0; i < page.rows()->rowCount(); ++i)
            out << page.rows()->index(i, 0).data(DownloadListModel::IdRole).toString();
        return out;
    };
    QCOMPARE(ids(), (QStringList{"a", "b", "c", "d"}));
    // Created after the first look at the rows, so it records only changes caused by the filter:
    // from 4 rows to 2.
    QSignalSpy shown(&page, &DownloadsPageState::shownCountChanged);
    page.setFilter(DownloadsPageState::Active);
    QCOMPARE(ids(), (QStringList{"b", "c"}));
    QCOMPARE(page.shownCount(), 2);
    QVERIFY(!shown.isEmpty());
    // Again two rows, but different ones. The count alone would not show that the filter had
    // changed, so the ids are compared.
    page.setFilter(DownloadsPageState::Done);
    QCOMPARE(ids(), (QStringList{"a", "d"}));

    // Only finished items: nothing in progress.
    load({stored("a", DownloadStatus::Completed)});
    // The list is not empty but the filter leaves nothing, which has its own text. emptyList
    // checks the longer text for a list without any downloads.
    page.setFilter(DownloadsPageState::Active);
    QCOMPARE(page.shownCount(), 0);
    QCOMPARE(page.emptyText(), QStringLiteral("موردی در این بخش نیست"));
    QVERIFY(!page.canResumeAll());
}

void TestDownloadsPage::emptyList()
{
    load({});
    DownloadsPageState page;
    QCOMPARE(page.count(), 0);
    // Without downloads the subtitle is left empty and does not say "0".
    QCOMPARE(page.subtitle(), QString());
    QVERIFY(!page.canPauseAll());
    QVERIFY(!page.canResumeAll());
    QCOMPARE(page.shownCount(), 0);
    // The line break tells this text from the one-line text that an empty filter shows.
    QVERIFY(page.emptyText().contains(u'\n'));
    QVERIFY(page.emptyText().startsWith(QStringLiteral("هنوز چیزی دانلود نکرده‌اید")));
}

void TestDownloadsPage::filterFollowsStatusChanges()
{
    // A paused item that finishes leaves the "active" rows without a rebuild.
    fx_.serve("/f/b", 4096);
    auto b = stored("b", DownloadStatus::Paused);
    // stored points the item at a path that nobody serves here, so the address is replaced by the
    // served file.
    b.url = fx_.server->url("/f/b");
    load({b});
    DownloadsPageState page;
    page.setFilter(DownloadsPageState::Active);
    QCOMPARE(page.shownCount(), 1);
    QVERIFY(page.canResumeAll());
    page.resumeAll();
    QTRY_COMPARE(manager_->item("b")->status, DownloadStatus::Completed);
    // Polled separately from the status: the page's rows may follow the manager a little later.
    QTRY_COMPARE(page.shownCount(), 0);
    QCOMPARE(page.doneCount(), 1);
}

// ---------------------------------------------------------------------------

void TestDownloadsPage::playsWithStoredOrDefaultLocator()
{
    // Three items for three states of the stored data: none at all, complete, and present but of
    // the wrong type.
    auto plain = stored("plain", DownloadStatus::Completed);
    plain.thumbnail = QStringLiteral("https://example.org/p.jpg");
    auto kept = stored("kept", DownloadStatus::Completed);
    kept.label = QStringLiteral("قسمت 2");
    kept.subtitlePath = QDir(fx_.folder()).filePath("kept.srt");
    const LinkLocator episode{QStringLiteral("s1"), SubdubGroup::dubbed, QStringLiteral("قسمت 2"),
                              QStringLiteral("720p")};
    kept.meta = Json{{"locator", episode.toJson()}, {"positionKey", "5:s1:2"}};
    auto broken = stored("broken", DownloadStatus::Completed);
    // The locator is a string instead of an object and the key is null. Both must lead to the
    // defaults, and the item must still load and play.
    broken.meta = Json{{"locator", "not an object"}, {"positionKey", Json()}};
    load({plain, kept, broken});

    QList<PlayRequest> played;
    // The hook has to be a coroutine, and the co_return makes it one. It only records the request,
    // so no player is involved.
    MediaActions::onPlay = [&](PlayRequest r) -> QCoro::Task<> {
        played << r;
        co_return;
    };
    DownloadsPageState page;
    QVERIFY(page.play("plain"));
    QVERIFY(page.play("kept"));
    QVERIFY(page.play("broken"));
    // An unknown id is refused. The count of three below also shows that the hook was not called
    // for it.
    QVERIFY(!page.play("missing"));
    QCOMPARE(played.size(), 3);

    const PlayRequest &a = played[0];
    QCOMPARE(a.postId, 5);
    QCOMPARE(a.title, plain.title);
    QCOMPARE(a.thumbnail, plain.thumbnail);
    QCOMPARE(a.index, 0);
    QVERIFY(a.history);
    QCOMPARE(a.items.size(), 1);
    QCOMPARE(a.items[0].url, plain.filePath);
    QCOMPARE(a.items[0].subtitleUrl, std::nullopt);
    // Without a stored locator: the original group, no quality, its own id.
    QCOMPARE(a.items[0].locator, (LinkLocator{std::nullopt, SubdubGroup::original, std::nullopt, QString()}));
    // Without a stored key the download's own id marks the playback position, so two downloads do
    // not share one.
    QCOMPARE(a.items[0].positionKey, QStringLiteral("plain"));
    QCOMPARE(a.items[0].seenKey, std::nullopt);

    const PlayItem &b = played[1].items[0];
    QCOMPARE(b.locator, episode);
    QCOMPARE(b.positionKey, QStringLiteral("5:s1:2"));
    QCOMPARE(b.subtitleUrl, kept.subtitlePath);
    QCOMPARE(b.label, kept.label);

    const PlayItem &c = played[2].items[0];
    // A locator that cannot be read gives the trailer locator, unlike a missing one, which gives
    // the original group with an empty quality as checked for the first item.
    QCOMPARE(c.locator, trailerLocator());
    QCOMPARE(c.positionKey, QStringLiteral("broken"));
}

void TestDownloadsPage::playWithoutHookDoesNothing()
{
    load({stored("a", DownloadStatus::Completed)});
    DownloadsPageState page;
    // The item exists and is complete, so the refusal can only come from the missing hook.
    QVERIFY(!page.play("a"));
}

// ---------------------------------------------------------------------------

void TestDownloadsPage::refreshExpired_data()
{
    QTest::addColumn<int>("status"); // the answer's HTTP status
    QTest::addColumn<QString>("link"); // the link the answer holds; null: no post
    QTest::addColumn<bool>("withLocator");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("toast"); // empty: none
    QTest::newRow("new link") << 200 << "served" << true << true << "";
    // A null link makes the test answer with an empty list of posts.
    QTest::newRow("link gone") << 200 << QString() << true << false << goneText;
    // An empty link, unlike a null one, keeps the post and its matching row but leaves the "link"
    // field out of the entry.
    QTest::newRow("no download address") << 200 << "" << true << false << goneText;
    QTest::newRow("not an http link") << 200 << "ftp://example.org/film.mkv" << true << false << goneText;
    // The answer holds a good link, yet without a locator the right one cannot be told. The test
    // still expects the service to have been asked.
    QTest::newRow("no stored locator") << 200 << "served" << false << false << goneText;
    QTest::newRow("server error") << 500 << "served" << true << false << failedText;
}

void TestDownloadsPage::refreshExpired()
{
    QFETCH(int, status);
    QFETCH(QString, link);
    QFETCH(bool, withLocator);
    QFETCH(bool, result);
    QFETCH(QString, toast);

    auto item = stored("x", DownloadStatus::Failed, QStringLiteral("expired"));
    // Different from the 5 that stored gives, so the id seen by the service must have come from
    // this item.
    item.postId = 77;
    if (withLocator)
        item.meta = Json{{"locator", film1080().toJson()}};
    const QString oldUrl = item.url;
    load({item});

    // Served before the refresh starts, because a successful refresh resumes the transfer at once.
    fx_.serve("/new/x", 2048);
    // The word "served" in the table stands for an address that is known only once the server
    // runs.
    const QString newUrl = link == "served" ? fx_.server->url("/new/x") : link;
    Json answer = Json::object();
    if (!link.isNull()) {
        Json entry = Json::object();
        if (!newUrl.isEmpty())
            entry["link"] = newUrl.toStdString();
        entry["subtitleLink"] = fx_.server->url("/new/x.srt").toStdString();
        // The first row has the right group but another quality and no links, so the locator has
        // to match on quality too.
        const Json rows =
            Json::array({Json{{"subdub", "زبان اصلی"}, {"quality", "720p"}, {"links", Json::array()}},
                         Json{{"subdub", "زبان اصلی"}, {"quality", "1080p"}, {"links", Json::array({entry})}}});
        answer["posts"] = Json::array({Json{{"ID", 77}, {"postType", "movie"}, {"Links", Json{{"linkRow", rows}}}}});
    } else {
        answer["posts"] = Json::array();
    }
    QString askedId;
    // The handler uses local variables by reference. That holds because the refresh is awaited
    // below, before they go out of scope.
    service_->route("/r/post-single", [&](const velmora::testing::FakeRequest &request) {
        askedId = request.queryValue("id");
        return velmora::testing::FakeResponse::json(answer, status);
    });

    // Taken before the refresh and kept, so the checks below look at the very item the refresh
    // works on.
    const auto shared = manager_->item("x");
    const bool refreshed = velmora::waitFor(refreshExpiredDownload(DownloadsPageState::routes(), shared));
    QCOMPARE(refreshed, result);
    QCOMPARE(askedId, QStringLiteral("77"));
    // The local variable toast from the table hides the function toast() in this test, so the
    // texts are read through the helper.
    QCOMPARE(toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    if (result) {
        QCOMPARE(shared->url, newUrl);
        QCOMPARE(shared->subtitleUrl, fx_.server->url("/new/x.srt"));
        // The transfer begins by itself after a refresh and may have got anywhere from waiting to
        // done by now.
        QVERIFY(shared->status == DownloadStatus::Queued || shared->status == DownloadStatus::Downloading
                || shared->status == DownloadStatus::Completed);
    } else {
        // A failed refresh must leave the item as it was, so that the user can try again.
        QCOMPARE(shared->url, oldUrl);
        QCOMPARE(shared->status, DownloadStatus::Failed);
    }
}

void TestDownloadsPage::resumeRefreshesOnlyExpiredItems()
{
    auto expired = stored("e", DownloadStatus::Failed, QStringLiteral("expired"));
    expired.meta = Json{{"locator", film1080().toJson()}};
    auto paused = stored("p", DownloadStatus::Paused);
    // The paused item resumes from its own old address, which is why that path is served here.
    fx_.serve("/old/p", 2048);
    load({expired, paused});
    int asked = 0;
    service_->route("/r/post-single", [&](const velmora::testing::FakeRequest &) {
        ++asked;
        // An answer without posts ends the refresh with one toast, which also marks the moment
        // when the count of requests can be read.
        return velmora::testing::FakeResponse::json(Json{{"posts", Json::array()}});
    });
    DownloadsPageState page;
    // Twice at once: one refresh; the paused item is queued directly.
    page.resume("e");
    page.resume("e");
    page.resume("p");
    // Exactly one text is expected; a second refresh of the same item would add another.
    QTRY_COMPARE(toastTexts(), QStringList{goneText});
    QCOMPARE(asked, 1);
    QTRY_COMPARE(manager_->item("p")->status, DownloadStatus::Completed);
    QCOMPARE(manager_->item("e")->status, DownloadStatus::Failed);
}

void TestDownloadsPage::refreshForRemovedItemResumesNothing()
{
    auto item = stored("x", DownloadStatus::Failed, QStringLiteral("expired"));
    item.meta = Json{{"locator", film1080().toJson()}};
    load({item});
    fx_.serve("/new/x", 2048);
    const Json rows =
        Json::array({Json{{"subdub", "زبان اصلی"},
                          {"quality", "1080p"},
                          {"links", Json::array({Json{{"link", fx_.server->url("/new/x").toStdString()}}})}}});
    const auto shared = manager_->item("x");
    // The handler runs while the refresh waits for this answer, which places the removal in the
    // middle of it. The answer itself holds a good link, so only the removal can make the refresh
    // fail.
    service_->route("/r/post-single", [&](const velmora::testing::FakeRequest &) {
        // The user removes the item while the title is fetched.
        spawn(manager_->remove("x", false));
        return velmora::testing::FakeResponse::json(
            Json{{"posts", Json::array({Json{{"postType", "movie"}, {"Links", Json{{"linkRow", rows}}}}})}});
    });
    // shared keeps the item alive after the manager has dropped it; the refresh must notice that
    // it is no longer listed and not bring it back.
    QVERIFY(!velmora::waitFor(refreshExpiredDownload(DownloadsPageState::routes(), shared)));
    QVERIFY(!manager_->item("x"));
    QCOMPARE(manager_->items().size(), 0);
}

// ---------------------------------------------------------------------------

void TestDownloadsPage::removeAsksFirst_data()
{
    QTest::addColumn<QVariant>("answer"); // invalid: dismissed
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("fileKept");
    QTest::newRow("dismissed") << QVariant() << true << true;
    QTest::newRow("from the list only") << QVariant(QVariantMap{{"deleteFiles", false}}) << false << true;
    QTest::newRow("with its files") << QVariant(QVariantMap{{"deleteFiles", true}}) << false << false;
}

void TestDownloadsPage::removeAsksFirst()
{
    QFETCH(QVariant, answer);
    QFETCH(bool, listed);
    QFETCH(bool, fileKept);
    const auto item = stored("a", DownloadStatus::Completed);
    // The folder may not exist yet, since this test puts a file there without a transfer.
    QDir().mkpath(fx_.folder());
    {
        // The inner block closes the file, so its content is on disk before the manager loads the
        // item.
        QFile f(item.filePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("film");
    }
    load({item});
    velmora::testing::AnsweringDialogs dialogs;
    // An empty optional plays the part of a dismissed dialog. The answer must be queued before
    // removeItem asks for it.
    dialogs.formAnswers << (answer.isValid() ? std::optional<QVariantMap>(answer.toMap()) : std::nullopt);
    DownloadsPageState page;
    velmora::waitFor(page.removeItem("a"));
    // Exactly one form is opened, in the dismissed case as well: nothing is removed without
    // asking.
    QCOMPARE(dialogs.forms, (QList<QUrl>{QUrl("qrc:/Velmora/Downloads/RemoveDownloadDialog.qml")}));
    QTRY_COMPARE(bool(manager_->item("a")), listed);
    // Polled, because the file may be deleted after the item has left the list.
    QTRY_COMPARE(QFile::exists(item.filePath), fileKept);
}

// ---------------------------------------------------------------------------

void TestDownloadsPage::settingsChanges()
{
    // A stored count the choices do not hold is kept as it is.
    load({}, DownloadSettings{fx_.folder(), 2, 3, true});
    // The fields of DownloadSettings come in the order folder, downloads at once, connections,
    // notify. The 3 loaded above is therefore the number of connections, and it is not among the
    // choices.
    DownloadSettingsState panel;
    QCOMPARE(panel.connections(), 3);
    QSignalSpy changed(&panel, &DownloadSettingsState::settingsChanged);
    // Zero is no valid count for either setting; both calls are ignored and the loaded values
    // stay, including the odd 3.
    panel.chooseConnections(0);
    panel.chooseMaxActive(0);
    QCOMPARE(manager_->settings(), (DownloadSettings{fx_.folder(), 2, 3, true}));
    panel.chooseConnections(8);
    // Each change is awaited before the next is made, since the panel takes the new value over
    // later than the call.
    QTRY_COMPARE(panel.connections(), 8);
    panel.chooseMaxActive(5);
    QTRY_COMPARE(panel.maxActive(), 5);
    panel.setNotify(false);
    QTRY_VERIFY(!panel.notify());
    QCOMPARE(manager_->settings(), (DownloadSettings{fx_.folder(), 5, 8, false}));
    QVERIFY(changed.size() >= 3);
    // Written for the next start.
    // The last write holds every change (the writes may lag behind).
    QTRY_VERIFY(testing::readJsonFile(fx_.storePath())["settings"]["connections"] == Json(8)
                && testing::readJsonFile(fx_.storePath())["settings"]["notify"] == Json(false));
    // No need to poll here: notify was changed last, so a file that holds it holds the earlier
    // change too.
    QVERIFY(testing::readJsonFile(fx_.storePath())["settings"]["maxActive"] == Json(5));

    QStringList labels;
    for (const QVariant &v : DownloadSettingsState::connectionChoices())
        labels << v.toMap().value("label").toString();
    QCOMPARE(labels, (QStringList{"1 اتصال", "2 اتصال", "4 اتصال", "8 اتصال", "16 اتصال"}));
    QCOMPARE(DownloadSettingsState::maxActiveChoices().size(), 5);
}

void TestDownloadsPage::folderPick()
{
    load({});
    DownloadSettingsState panel;
    // Kept for two checks: that the first two picks change nothing, and that the picker was opened
    // at this folder.
    const QString before = panel.folder();
    // Cancelled (null) and failed picks change nothing and say nothing.
    fx_.channel->answer("pickFolder", platform::NativeResult::success());
    velmora::waitFor(panel.pickFolder());
    fx_.channel->answer("pickFolder", platform::NativeResult::failure("no portal"));
    velmora::waitFor(panel.pickFolder());
    QCOMPARE(panel.folder(), before);
    QCOMPARE(toastTexts(), QStringList());

    // A path inside the fixture's temporary folder. Only the setting is tested; nothing is
    // downloaded to it.
    const QString chosen = fx_.tmp->filePath("elsewhere");
    fx_.channel->answer("pickFolder", platform::NativeResult::success(platform::NativeValue::of(chosen.toStdString())));
    velmora::waitFor(panel.pickFolder());
    QCOMPARE(panel.folder(), chosen);
    QCOMPARE(
        toastTexts(),
        QStringList{QStringLiteral("دانلودهای جدید در این پوشه ذخیره می‌شوند")});
    // The last call was made before the new folder was taken over, so its argument is the old one.
    QCOMPARE(fx_.calls("pickFolder").last(), before);
}

void TestDownloadsPage::settingsPanelForOtherPages()
{
    // What start-up installs as downloadSettingsBuilder: the panel, without
    // a close button, inside the caller's item.
    load({});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem { width: 900 }", QUrl());
    // Declared after the engine and the component, so it is destroyed before them, together with
    // the panel that becomes its child.
    std::unique_ptr<QObject> holder(component.create());
    QVERIFY2(holder, qPrintable(component.errorString()));
    QObject *panel = makeDownloadSettingsPanel(holder.get());
    QVERIFY(panel);
    QCOMPARE(panel->parent(), holder.get());
    // Both parents matter: the QObject parent decides how long the panel lives, the parent item
    // decides where it is drawn.
    QCOMPARE(qobject_cast<QQuickItem *>(panel)->parentItem(), holder.get());
    // The button exists in the panel but is hidden for this use, so it is looked up first and then
    // checked for not being visible.
    auto *close = panel->findChild<QQuickItem *>(QStringLiteral("downloadSettingsClose"));
    QVERIFY(close);
    QVERIFY(!close->isVisible());
    auto *folder = panel->findChild<QQuickItem *>(QStringLiteral("downloadFolder"));
    QVERIFY(folder);
    // Only the end is compared, because the field may put other characters in front of the path.
    QVERIFY(folder->property("text").toString().endsWith(fx_.folder()));
    // An object made in plain C++ has no QML engine behind it, so no panel can be created for it
    // and null comes back.
    QObject outsideQml;
    QVERIFY(!makeDownloadSettingsPanel(&outsideQml));
}

// A long list: the page makes rows for what is on screen (and a little
// beyond), not one per download.
void TestDownloadsPage::pageMakesRowsOnScreenOnly()
{
    QList<DownloadItem> items;
    for (int i = 0; i < 400; ++i)
        items << stored(QStringLiteral("d%1").arg(i), DownloadStatus::Completed);
    load(items);
    PageView page;
    QVERIFY(page.open());
    // The list is made over the first frames.
    QTRY_VERIFY_WITH_TIMEOUT(!page.named(QStringLiteral("downloadsScroll")).isEmpty(), 20000);
    QQuickItem *list = page.named(QStringLiteral("downloadsScroll")).value(0);
    // This is the number of entries in the model. How many row items exist is counted separately
    // below.
    QTRY_COMPARE(list->property("count").toInt(), 400);
    // Once the rows in sight show their content (the rest of the buffer
    // may follow), the rows made stay far fewer than the downloads.
    QTRY_VERIFY_WITH_TIMEOUT(!page.named(QStringLiteral("downloadTitle")).isEmpty(), 20000);
    // Hidden rows are counted too, since a row costs the same whether or not it shows.
    const int made = int(page.named(QStringLiteral("downloadRow"), true).size());
    // 60 is a loose limit, far from the 400 downloads but with room for the rows kept ready beyond
    // the edge.
    QVERIFY2(made > 0 && made < 60, qPrintable(QString::number(made)));
    // The last rows are made once they are scrolled to (again at each look:
    // the list's estimate of its height changes as rows show their content).
    const auto lastShown = [&] {
        // Called by name because the C++ class behind ListView is not part of Qt's public
        // interface.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        for (QQuickItem *title : page.named(QStringLiteral("downloadTitle"))) {
            if (title->property("text").toString().endsWith(QStringLiteral("d399")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lastShown(), 20000);
    QVERIFY2(viewWarnings.isEmpty(), qPrintable(viewWarnings.join('\n')));
}

// A download finishes while the pointer rests on its pause button: the play
// button that takes its place does not start playback on the click meant
// for pause; once the pointer has moved, it plays.
void TestDownloadsPage::finishedRowIgnoresAClickMeantForPause()
{
    load({stored("a", DownloadStatus::Paused)});
    QList<PlayRequest> played;
    MediaActions::onPlay = [&](PlayRequest r) -> QCoro::Task<> {
        played << r;
        co_return;
    };
    // Shared with the manager, so writing to its fields below changes what the page reads.
    const auto item = manager_->item("a");
    // Running as far as the page can tell; no job runs it.
    item->status = DownloadStatus::Downloading;
    item->total = 1000;
    // Called by hand because no job is running that would report the change to the page.
    manager_->onProgress();
    PageView page;
    QVERIFY(page.open());
    QTRY_COMPARE(page.named(QStringLiteral("downloadPause")).size(), 1);
    // The row's content is laid out over its first frames and the button may
    // still move after it shows: the pointer goes to where it is at each look
    // (a pixel apart from the last move, which a move to the same place is
    // not), until it hovers there.
    QPoint at;
    // Its lowest bit shifts the pointer by 0 or 1 pixel in turn, so each look is a real move.
    int looks = 0;
    const auto hoverPause = [&] {
        QQuickItem *pause = page.named(QStringLiteral("downloadPause")).first();
        at = page.centre(pause) + QPoint(looks++ % 2, 0);
        QTest::mouseMove(&page.view, at);
        // Being hovered is not enough: the button may have moved since the position was taken, so
        // the point must also lie inside it now.
        return pause->property("hovered").toBool() && pause->contains(pause->mapFromScene(QPointF(at)));
    };
    QTRY_VERIFY_WITH_TIMEOUT(hoverPause(), 30000);

    item->status = DownloadStatus::Completed;
    item->downloaded = 1000;
    // The pointer stays where it is from here to the first click. Any move in between would end
    // the state this test is about.
    manager_->onProgress();
    QTRY_COMPARE(page.named(QStringLiteral("downloadPlay")).size(), 1);
    QQuickItem *play = page.named(QStringLiteral("downloadPlay")).first();
    // Makes sure that the play button really lies under the pointer. Otherwise the click would
    // miss it and the test would pass without showing anything.
    QTRY_VERIFY(play->contains(play->mapFromScene(QPointF(at))));
    QTest::mouseClick(&page.view, Qt::LeftButton, {}, at);
    // Gives a wrongly started playback the chance to reach the hook before the count is read.
    QCoreApplication::processEvents();
    QCOMPARE(played.size(), 0);

    // Two pixels across and one down are enough to count as a move and keep the pointer on the
    // button.
    QTest::mouseMove(&page.view, at + QPoint(2, 1));
    QTest::mouseClick(&page.view, Qt::LeftButton, {}, at + QPoint(2, 1));
    QTRY_COMPARE(played.size(), 1);
    QCOMPARE(played[0].items[0].url, item->filePath);
    QVERIFY2(viewWarnings.isEmpty(), qPrintable(viewWarnings.join('\n')));
}

// Tab goes row by row through a list far longer than the rows the page
// keeps made, each stop in view, to the last row; Shift+Tab walks back to
// the first. The list is the page area's scroll view for the scroll keys.
void TestDownloadsPage::tabWalksEveryRowInView()
{
    QList<DownloadItem> items;
    for (int i = 0; i < 40; ++i)
        items << stored(QStringLiteral("d%1").arg(i), DownloadStatus::Completed);
    load(items);
    PageView page;
    // A low window holds only a few rows, so most of the 40 have to be made while Tab moves on.
    page.view.resize(1000, 500);
    QVERIFY(page.open());
    // The list, and then each row's content, are made over the first frames.
    QTRY_VERIFY_WITH_TIMEOUT(!page.named(QStringLiteral("downloadsScroll")).isEmpty(), 20000);
    QQuickItem *list = page.named(QStringLiteral("downloadsScroll")).value(0);
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 40);
    QCOMPARE(KeyRules::pageScrollIn(page.view.contentItem()), list);
    QTRY_VERIFY_WITH_TIMEOUT(!page.named(QStringLiteral("downloadPlay")).isEmpty(), 20000);
    // Once the page has made what it makes over its first frames: every row
    // it holds shows its content.
    const auto rowsMade = [&] {
        // Includes the rows kept ready outside the view, so that none of them is still without
        // content when the walk starts.
        const QList<QQuickItem *> cards = page.named(QStringLiteral("downloadRow"), true);
        return !cards.isEmpty() && std::all_of(cards.begin(), cards.end(), [](QQuickItem *card) {
            return card->findChild<QQuickItem *>(QStringLiteral("downloadTitle")) != nullptr;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(rowsMade(), 20000);

    // The download whose row holds the focus, and whether the focus is in view.
    const auto focusedRow = [&] { return page.focusedRow(); };
    // Used only in the failure messages, to tell where the focus went.
    const auto focusName = [&] {
        QQuickItem *focused = page.view.activeFocusItem();
        return focused ? QString::fromLatin1(focused->metaObject()->className()) + u' ' + focused->objectName()
                       : QStringLiteral("nothing");
    };
    // Called after the row was found to be non-empty, so there is a focused item. The box is
    // measured against the list's visible frame and not its content; half a pixel allows for
    // fractional positions.
    const auto inView = [&] {
        QQuickItem *focused = page.view.activeFocusItem();
        const QRectF box = focused->mapRectToItem(list, QRectF(0, 0, focused->width(), focused->height()));
        return box.top() >= -0.5 && box.bottom() <= list->height() + 0.5;
    };

    // Takes the play button highest in the window, because the order in which named gives the rows
    // is not relied on for the start.
    QQuickItem *firstStop = nullptr;
    for (QQuickItem *button : page.named(QStringLiteral("downloadPlay")))
        if (!firstStop || button->mapToScene({}).y() < firstStop->mapToScene({}).y())
            firstStop = button;
    QVERIFY(firstStop);
    firstStop->forceActiveFocus(Qt::TabFocusReason);
    QStringList rows{focusedRow()};
    // A row has more than one stop, so there are more key presses than rows. 400 allows ten for
    // each row and ends the loop if the focus stops advancing.
    for (int i = 0; i < 400 && rows.size() < 40; ++i) {
        QTest::keyClick(&page.view, Qt::Key_Tab);
        const QString row = focusedRow();
        QVERIFY2(!row.isEmpty(),
                 qPrintable(QStringLiteral("Tab left the rows after ") + rows.join(',') + QStringLiteral(" for ")
                            + focusName()));
        QVERIFY2(inView(), qPrintable(row + QStringLiteral(" lies outside the view")));
        if (row != rows.last()) {
            // Coming back to an earlier row means that the focus jumped instead of going on.
            QVERIFY2(!rows.contains(row), qPrintable(row + QStringLiteral(" again after ") + rows.join(',')));
            rows << row;
        }
    }
    QCOMPARE(rows.size(), 40);
    // Starts from the row where the forward walk ended; the focus is still there.
    QStringList back{rows.last()};
    for (int i = 0; i < 400 && back.size() < 40; ++i) {
        // Shift+Tab reaches a Qt application as Key_Backtab with Shift held, not as Key_Tab.
        QTest::keyClick(&page.view, Qt::Key_Backtab, Qt::ShiftModifier);
        const QString row = focusedRow();
        QVERIFY2(!row.isEmpty(),
                 qPrintable(QStringLiteral("Shift+Tab left the rows after ") + back.join(',') + QStringLiteral(" for ")
                            + focusName()));
        QVERIFY2(inView(), qPrintable(row + QStringLiteral(" lies outside the view")));
        if (row != back.last())
            back << row;
    }
    std::reverse(back.begin(), back.end());
    // The comparison covers number and order at once, so the way back needs no check for repeated
    // rows.
    QCOMPARE(back, rows);
    QVERIFY2(viewWarnings.isEmpty(), qPrintable(viewWarnings.join('\n')));
}

// The page opens at its top, its head (the title, the actions, the
// filter) in sight, however many rows it has and while they are made; and
// after the user scrolls down and back up by the wheel or the keys the head
// is in sight again, not left above the view.
void TestDownloadsPage::headInSight_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("how");
    // Three rows fit into the window and cannot scroll, so they are tested for opening only: 1 + 4
    // + 4 makes nine cases. The string_view compares the characters; two char pointers would
    // compare addresses.
    for (const int rows : {3, 12, 60})
        for (const char *how : {"open", "wheel", "end-home", "page"})
            if (rows >= 12 || how == std::string_view("open"))
                QTest::addRow("%d rows, %s", rows, how) << rows << QString::fromLatin1(how);
}

void TestDownloadsPage::headInSight()
{
    QFETCH(int, rows);
    QFETCH(QString, how);
    load(mixedRows(rows));
    PageView page;
    page.view.resize(1000, 700);
    QVERIFY(page.open());
    QTRY_VERIFY_WITH_TIMEOUT(!page.named(QStringLiteral("downloadsScroll")).isEmpty(), 20000);
    QQuickItem *list = page.named(QStringLiteral("downloadsScroll")).value(0);
    QTRY_COMPARE(list->property("count").toInt(), rows);
    QTRY_VERIFY_WITH_TIMEOUT(!page.named(QStringLiteral("downloadsFilter")).isEmpty(), 20000);
    QQuickItem *filter = page.named(QStringLiteral("downloadsFilter")).value(0);
    // The folder button marks the upper edge of the head and the filter the lower one; if both are
    // in view, so is what lies between.
    QQuickItem *folder = page.named(QStringLiteral("openFolder")).value(0);
    QVERIFY(filter && folder);
    // The position is compared with originY and not with 0, because a ListView moves its origin as
    // its estimate of the row heights changes.
    const auto headShown = [&] {
        const QRectF top = folder->mapRectToItem(list, QRectF(0, 0, folder->width(), folder->height()));
        const QRectF bottom = filter->mapRectToItem(list, QRectF(0, 0, filter->width(), filter->height()));
        return top.top() >= 0 && bottom.bottom() <= list->height()
            && std::abs(list->property("contentY").toReal() - list->property("originY").toReal()) < 0.5;
    };
    const auto where = [&] {
        return QStringLiteral("at %1, its top at %2")
            .arg(list->property("contentY").toReal())
            .arg(list->property("originY").toReal());
    };
    // Once the rows are made, and again after every frame that made more.
    QTRY_VERIFY2_WITH_TIMEOUT(headShown(), qPrintable(where()), 20000);
    // Lets pending work run once more, so that a head pushed out of sight by later rows is
    // noticed.
    QCoreApplication::processEvents();
    QVERIFY2(headShown(), qPrintable(where()));
    // A page shorter than the window does not scroll.
    if (how == u"open" || rows < 12)
        return;

    // One notch is 120 units and a negative value scrolls down, so wheel(1) goes down and
    // wheel(-1) comes back. The point lies over the rows in the 1000 by 700 window.
    const auto wheel = [&](int notches) {
        const QPointF at(500, 400);
        QWheelEvent event(at, page.view.mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&page.view, &event);
    };
    // Handed straight to the scroll rules for this list, so the test does not depend on what holds
    // the focus.
    const auto key = [&](Qt::Key k) { QVERIFY(KeyRules::scrollByKey(list, k, Qt::NoModifier)); };
    const qreal top = list->property("contentY").toReal();
    if (how == u"wheel")
        wheel(1);
    else if (how == u"end-home")
        key(Qt::Key_End);
    else
        key(Qt::Key_PageDown);
    // Confirms that the page did scroll; otherwise the way back would have nothing to prove.
    QTRY_VERIFY2(list->property("contentY").toReal() > top + 1, qPrintable(where()));
    QCoreApplication::processEvents();
    if (how == u"wheel")
        wheel(-1);
    else if (how == u"end-home")
        key(Qt::Key_Home);
    else
        key(Qt::Key_PageUp);
    QTRY_VERIFY2_WITH_TIMEOUT(headShown(), qPrintable(where()), 20000);
    QVERIFY2(viewWarnings.isEmpty(), qPrintable(viewWarnings.join('\n')));
}

// Makes what the engine makes over frames only when the test asks.
class HeldIncubation : public QQmlIncubationController
{ };

// Tab pressed in the first frames after the page opens, while its rows are
// still being made and few show their content: from the head the focus
// enters at the first row and goes on row by row, each stop in view, and
// stays in view once everything is made. The engine makes objects only
// when told, so the rows stay half made for as long as the test needs.
void TestDownloadsPage::tabInTheFirstFrames()
{
    load(mixedRows(40));
    PageView page;
    page.view.resize(1000, 500);
    // Declared after page and therefore destroyed before it, which is why the engine is told to
    // let go of it at the end.
    HeldIncubation held;
    // Must come before open: objects begun earlier would be made by the window's own controller,
    // frame by frame.
    page.view.engine()->setIncubationController(&held);
    QVERIFY(page.open());
    // The list and its head, and one row's content made up to its last stop
    // (a stop once its action is set).
    const auto aRowHasStops = [&] {
        // A row is built piece by piece, and the remove button can take the focus only once it is
        // set up, so its presence alone is not enough.
        const QList<QQuickItem *> last = page.named(QStringLiteral("downloadRemove"));
        return std::any_of(last.begin(), last.end(), [](QQuickItem *stop) { return stop->activeFocusOnTab(); });
    };
    // Steps of one millisecond with a look after each stop the work as soon as one row is usable.
    // The upper limit only keeps a failing test from running for ever.
    for (int i = 0; i < 100000 && !aRowHasStops(); ++i)
        held.incubateFor(1);
    QVERIFY(!page.named(QStringLiteral("downloadSettingsToggle")).isEmpty());
    QQuickItem *list = page.named(QStringLiteral("downloadsScroll")).value(0);
    QVERIFY(list);
    QCOMPARE(list->property("count").toInt(), 40);
    // The test is about half-made rows. If nothing were left to make, it would pass without
    // testing them.
    QVERIFY2(held.incubatingObjectCount() > 0, "everything was made at once");

    const auto focusedRow = [&] { return page.focusedRow(); };
    const auto where = [&] {
        QQuickItem *focused = page.view.activeFocusItem();
        if (!focused)
            return QStringLiteral("nothing");
        const QRectF box = focused->mapRectToItem(list, QRectF(0, 0, focused->width(), focused->height()));
        return QStringLiteral("%1 %2 in %3 at %4..%5 of %6")
            .arg(QString::fromLatin1(focused->metaObject()->className()), focused->objectName(), focusedRow())
            .arg(box.top())
            .arg(box.bottom())
            .arg(list->height());
    };
    // Also used while polling, when nothing may hold the focus, so that case counts as not in
    // view.
    const auto inView = [&] {
        QQuickItem *focused = page.view.activeFocusItem();
        if (!focused)
            return false;
        const QRectF box = focused->mapRectToItem(list, QRectF(0, 0, focused->width(), focused->height()));
        return box.top() >= -0.5 && box.bottom() <= list->height() + 0.5;
    };

    // Starts from a control in the head, so the step from the head into the rows is part of the
    // test.
    page.named(QStringLiteral("downloadSettingsToggle")).first()->forceActiveFocus(Qt::TabFocusReason);
    // Past the head's other stops (the filter) into the rows.
    for (int i = 0; i < 10 && focusedRow().isEmpty(); ++i)
        QTest::keyClick(&page.view, Qt::Key_Tab);
    QVERIFY2(focusedRow() == u"d0", qPrintable(where()));
    QStringList rows{focusedRow()};
    // Eight rows go well past what was made at the start. 60 presses leave room for several stops
    // in each row.
    for (int i = 0; i < 60 && rows.size() < 8; ++i) {
        // Checked before each Tab, so it covers the stop reached by the press before. The last
        // stop is checked after everything has been made.
        QVERIFY2(inView(), qPrintable(where()));
        QTest::keyClick(&page.view, Qt::Key_Tab);
        const QString row = focusedRow();
        QVERIFY2(!row.isEmpty(), qPrintable(QStringLiteral("Tab left the rows for ") + where()));
        if (row != rows.last())
            rows << row;
    }
    // The full list shows that no half-made row was skipped, not just that eight were reached.
    QCOMPARE(rows, (QStringList{"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}));
    // Once everything is made, the focus is still in view.
    for (int i = 0; i < 100000 && held.incubatingObjectCount() > 0; ++i)
        held.incubateFor(5);
    QCOMPARE(held.incubatingObjectCount(), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(inView(), qPrintable(where()), 20000);
    // Rows growing above and below may move the content, but the focus has to stay on the same
    // download.
    QCOMPARE(focusedRow(), QStringLiteral("d7"));
    page.view.engine()->setIncubationController(nullptr);
    QVERIFY2(viewWarnings.isEmpty(), qPrintable(viewWarnings.join('\n')));
}

void TestDownloadsPage::rowTitleFollowsTitleLanguage()
{
    auto named = stored("named", DownloadStatus::Completed);
    named.title = QStringLiteral("The Mountain's Silence");
    // This item has a name for each language setting. The plain item has none, so its title must
    // stay the same through every switch.
    named.meta = Json{{"names",
                       {{"movieName", "سکوت کوهستان"},
                        {"shortTitle", "The Mountain's Silence"},
                        {"postTitle", "دانلود فیلم سکوت کوهستان"}}}};
    auto plain = stored("plain", DownloadStatus::Completed);
    load({named, plain});
    Prefs *prefs = Prefs::instance();
    // The preference is shared by the process, so the start is set here. The two switches below
    // bring it back to the same value.
    if (prefs->titleType() != Prefs::TitleType::Fa)
        prefs->toggleTitleType();
    PageView page;
    QVERIFY(page.open());
    // Direction marks are taken out, because the page may add them and only the words are
    // compared.
    const auto titles = [&] {
        QStringList out;
        for (QQuickItem *t : page.named(QStringLiteral("downloadTitle")))
            out << withoutMarks(t->property("text").toString());
        return out;
    };
    // The player's request (its top bar, the continue-watching entry) is
    // titled as the row.
    const auto played = [&] {
        // In the same order as the rows, so that the two lists can be compared directly.
        return QStringList{downloadPlayRequest(*manager_->item("named")).title,
                           downloadPlayRequest(*manager_->item("plain")).title};
    };
    QTRY_COMPARE(titles(), (QStringList{"سکوت کوهستان", plain.title}));
    // Checked after the row titles have settled, against the same list, so the player and the page
    // cannot differ.
    QCOMPARE(played(), titles());
    prefs->toggleTitleType();
    QTRY_COMPARE(titles(), (QStringList{"The Mountain's Silence", plain.title}));
    QCOMPARE(played(), titles());
    prefs->toggleTitleType();
    QTRY_COMPARE(titles(), (QStringList{"سکوت کوهستان", plain.title}));
    QCOMPARE(played(), titles());
    QVERIFY2(viewWarnings.isEmpty(), qPrintable(viewWarnings.join('\n')));
}

// A name with Persian words in brackets is laid out as it is written, left
// to right, whatever the direction of the line around it.
void TestDownloadsPage::fileNameIsOneLeftToRightRun()
{
    auto it = stored("a", DownloadStatus::Completed);
    // Mixes Latin and Persian words, brackets and a dash. Without isolation the direction of the
    // line would decide where these parts end up.
    it.fileName = QStringLiteral("The Mountain's Silence [1080p WEB-DL - زیرنویس چسبیده].mkv");
    load({it});
    PageView page;
    QVERIFY(page.open());
    // The row's content is made over frames, its texts set as it is made.
    QTRY_VERIFY(
        page.named(QStringLiteral("downloadFile")).size() == 1
        && page.named(QStringLiteral("downloadFile")).first()->property("text").toString().contains(it.fileName));
    QQuickItem *file = page.named(QStringLiteral("downloadFile")).first();
    const QString shown = file->property("text").toString();
    // Laid out in a right-to-left line and in a left-to-right one, "The"
    // comes first at the left and ".mkv" last at the right.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        // Lays out the exact text of the item in its own font, so the marks that the page put into
        // it take effect here as well.
        QTextLayout layout(shown, file->property("font").value<QFont>());
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough for the whole name on one line; positions on a wrapped line could not be
        // compared from left to right.
        line.setLineWidth(4000);
        layout.endLayout();
        const qsizetype the = shown.indexOf(QStringLiteral("The"));
        const qsizetype ext = shown.indexOf(QStringLiteral(".mkv"));
        const qsizetype open = shown.indexOf(u'[');
        const qsizetype close = shown.indexOf(u']');
        // cursorToX gives the horizontal place of a position in the text. The three comparisons
        // demand that "The", the opening bracket, the closing bracket and the end follow each
        // other from left to right.
        QVERIFY2(line.cursorToX(the) < line.cursorToX(open), qPrintable(QString::number(int(direction))));
        QVERIFY2(line.cursorToX(open) < line.cursorToX(close), qPrintable(QString::number(int(direction))));
        // Four characters further on is the position behind ".mkv", the right end of the name.
        QVERIFY2(line.cursorToX(close) < line.cursorToX(ext + 4), qPrintable(QString::number(int(direction))));
    }
    QVERIFY2(viewWarnings.isEmpty(), qPrintable(viewWarnings.join('\n')));
}

void TestDownloadsPage::folderFailuresToasted_data()
{
    // True opens the downloads folder, which goes through the manager's folderOpener. False shows
    // one file, which goes through the native channel's "reveal" call.
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("text");
    QTest::newRow("open folder")
        << true
        << QStringLiteral(
               "پوشه دانلودها باز نشد؛ برنامه‌ای برای نمایش پوشه‌ها "
               "پیدا "
               "نشد");
    QTest::newRow("show in folder")
        << false
        << QStringLiteral("نمایش فایل در پوشه ممکن نشد؛ برنامه‌ای برای نمایش "
                          "پوشه‌ها "
                          "پیدا نشد");
}

// No file manager answers: the user is told, not left with a dead button.
void TestDownloadsPage::folderFailuresToasted()
{
    QFETCH(bool, folder);
    QFETCH(QString, text);
    load({stored("a", DownloadStatus::Completed)});
    // Saved because the manager is used by the following tests; it is put back at the end.
    const auto opener = manager_->folderOpener;
    manager_->folderOpener = [](const QString &) { return false; };
    // The native call itself succeeds and reports false, meaning that nothing could show the file.
    // This is not the same as a failed call.
    fx_.channel->answer("reveal", platform::NativeResult::success(platform::NativeValue::of(false)));
    DownloadsPageState page;
    if (folder)
        page.openFolder();
    else
        page.reveal("a");
    // openFolder and reveal only start the work and return, so the toast has to be waited for.
    QTRY_COMPARE(toastTexts(), QStringList{text});

    // When it does answer, no toast.
    toast().clear();
    manager_->folderOpener = [](const QString &) { return true; };
    fx_.channel->answer("reveal", platform::NativeResult::success(platform::NativeValue::of(true)));
    bool done = false;
    // A toast that should not appear cannot be waited for, so the awaitable forms are used and
    // done marks their end. The values are passed as parameters because those are copied into the
    // coroutine, while captures would die with the temporary lambda.
    spawn([](DownloadsPageState *p, bool folder, bool *done) -> QCoro::Task<> {
        if (folder) {
            auto opening = p->openDownloadFolder();
            co_await std::move(opening);
        } else {
            auto showing = p->revealItem(QStringLiteral("a"));
            co_await std::move(showing);
        }
        *done = true;
    }(&page, folder, &done));
    // Also keeps page and done alive until the coroutine, which holds pointers to both, has
    // finished.
    QTRY_VERIFY(done);
    QCOMPARE(toastTexts(), QStringList());
    manager_->folderOpener = opener;
}

// Supplies main with the application object that the windows need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDownloadsPage)
#include "tst_downloadspage.moc"
