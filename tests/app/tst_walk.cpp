// A walk over every page and dialog of the client, as a user sees them: the
// root view against the demo service in this process, one window reused for
// every view. Each row of the route table is opened with real ids of the demo
// catalogue, signed out and signed in, in both themes and at two sizes (CTest:
// the compact one only), and
// each dialog is opened through the button a user presses. Every view waits
// until it has settled, and then
//   - fails on any QML warning seen while it was made (support/qmlwarnings.h),
//   - is laid out once more with layout mirroring off at its root, and each
//     visible text, picture and button must be the mirror image of its
//     left-to-right box (viewcheck.h).
// VELMORA_WALK_DIR names a folder that gets one PNG a view and walk.tsv (one
// line a view: its name, the QML warnings, the boxes that are not mirrored,
// what of it is known to be open). walk-known-open.tsv lists the warnings and
// boxes of faults being mended elsewhere: they are reported, not failed.

#include "app/appboot.h"
#include "app/startoptions.h"
#include "app/startup.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/net/imagecache.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "core/store/storage.h"
#include "fakebackend.h"
#include "pages/home/herostate.h"
#include "pages/home/homeherostate.h"
#include "pages/home/homepagestate.h"
#include "pages/routetable.h"
#include "player/playercontroller.h"
#include "routes.h"
#include "state/prefs.h"
#include "support/fakeplatform.h"
#include "support/fakeservice.h"
#include "support/qmlwarnings.h"
#include "support/waits.h"
#include "ui/approuter.h"
#include "ui/fonts.h"
#include "ui/routerscope.h"
#include "ui/theme.h"
#include "ui/wheelstep.h"
#include "viewcheck.h"

#include <velmora/settings.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QWheelEvent>

#include <QtQuickTest/quicktest.h>
#include <functional>

Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_DownloadsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PlayerPlugin)

using namespace velmora;
using namespace velmora::testing;

namespace {

// The downloads the walk's client starts with (initTestCase).
constexpr int longDownloads = 60;

// One location a user opens, by the page it shows.
struct Place
{
    QString name;
    QString location;
};

// Every row of the route table with real ids of the demo catalogue: a film
// (101), a series (201), a category (11), a collection (700), a list (7) and
// a ticket (102); the list holds titles and a description.
const QList<Place> &places()
{
    static const QList<Place> list = {
        {"home", "/"},
        {"movies", "/movies"},
        {"series", "/series"},
        {"category", "/browse?tax=category&id=11&title=%D8%AF%D8%B1%D8%A7%D9%85"},
        {"collection", "/browse?tax=collection&id=700&title=%DA%A9%D8%A7%D9%84%DA%A9%D8%B4%D9%86"},
        {"search-history", "/search"},
        {"search", "/search?s=%D9%82%D8%B7%D8%A7%D8%B1"},
        {"categories", "/categories"},
        {"collections", "/collections"},
        {"watchlist", "/watchlist"},
        {"film", "/title/101"},
        {"show", "/title/201"},
        {"auth", "/auth"},
        {"profile", "/profile"},
        {"vip", "/vip"},
        {"notifications", "/notifications"},
        {"ticket", "/tickets/102"},
        {"tickets", "/tickets"},
        {"requests", "/requests"},
        {"settings", "/settings"},
        {"reels", "/reels"},
        {"downloads", "/downloads"},
        {"list", "/lists/7"},
        {"lists", "/lists"},
    };
    return list;
}

// A dialog and the presses that open it from a location.
struct DialogWay
{
    QString name;
    QString location;
    QStringList clicks;
    bool signedIn = true;
};

const QList<DialogWay> &dialogWays()
{
    static const QList<DialogWay> list = {
        {"chooser-download", "/title/101", {"mainButton"}},
        {"chooser-play", "/title/101", {"playOnline"}},
        {"add-to-list", "/title/101", {"addToListButton"}},
        {"list-form", "/lists", {"listsSegments>segment#1", "newList"}},
        {"advanced-search", "/movies", {"advancedSearchButton"}, false},
        {"update", "/settings", {"updateButton"}, false},
        {"announcement", "/", {}, false},
        {"remove-download", "/downloads", {"downloadRemove"}, false},
        {"delete-account", "/profile", {"deleteAccountButton"}},
        {"new-ticket", "/tickets", {"newTicketButton"}},
        {"new-request", "/requests", {"newRequestButton"}},
        {"sign-out", "/profile", {"signOutButton"}},
    };
    return list;
}

// A line of walk-known-open.tsv: views whose name matches, and the warning
// or box text that is known to be open there.
struct KnownOpen
{
    QRegularExpression view;
    QRegularExpression text;
    QString line;
    bool used = false;
};

QList<KnownOpen> readKnownOpen()
{
    QList<KnownOpen> out;
    QFile f(QStringLiteral(VELMORA_WALK_KNOWN_OPEN));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'\t');
        if (parts.size() < 2)
            continue;
        out.append({QRegularExpression(parts.at(0)), QRegularExpression(parts.at(1)), line});
    }
    return out;
}

QString tsvField(QStringList items)
{
    for (QString &item : items)
        item.replace(u'\t', u' ').replace(u'\n', u' ');
    return items.join(QStringLiteral(" | "));
}

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

namespace {
struct LongPage;
} // namespace

class TestWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyRouteHasAPlace();
    void view_data();
    void view();
    void contrast_data();
    void contrast();
    void clipWait();
    void edges_data();
    void edges();
    void scrollKeys_data();
    void scrollKeys();
    void homeSearchByKeys();
    void longPage_data();
    void longPage();
    void longHomeDark();
    void longHomeLight();
    void longHomeTab();

private:
    void signIn(bool signedIn);
    void useTheme(bool dark);
    void useSize(QSize size);
    void closeDialogs();
    void open(const QString &location);
    QObject *openDialog() const;
    QQuickItem *findClickable(const QString &click) const;
    QQuickItem *revealItem(const QString &name);
    QString movePointerAway();
    QString hoveredItem() const;
    QQuickItem *topPage() const;
    bool otherPageShown() const;

    // The long pages: one list view each, far taller than the window. What
    // a user does to reach its end and its top, and Tab along it; each
    // returns what failed (empty when nothing did).
    QQuickItem *longList() const;
    QStringList reachEnd(QQuickItem *list, const QString &how);
    QStringList reachTop(QQuickItem *list, const QString &how);
    QStringList tabAlong(QQuickItem *list);
    QStringList mirroredPartWay(QQuickItem *list);
    void showRowsAt(QQuickItem *list, int first, double firstTop);
    void walkLongPage(const LongPage &long_, bool dark, bool ends, bool tab);
    void wheel(QQuickItem *list, int notches);
    void pressScrollKey(Qt::Key key);
    void followList(QQuickItem *list);
    void settleList(QQuickItem *list);
    bool stoppedAt(QQuickItem *list, double before);

    QTemporaryDir home_;
    QString out_; // where pictures and walk.tsv go; empty: nowhere
    std::unique_ptr<FakeService> service_;
    std::unique_ptr<QQuickView> window_;
    QFile tsv_;
    QList<KnownOpen> known_;
    bool announcementSeen_ = true;
};

void TestWalk::initTestCase()
{
    failOnQmlWarnings();
    // The walk reports each view's warnings itself, with its boxes.
    setQmlWarningsFailAtOnce(false);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    setSigningKey(QByteArray(settings::signingKey));
    platform::setSecretProtector(std::make_unique<FakeSecretProtector>());
    registerFonts();

    out_ = qEnvironmentVariable("VELMORA_WALK_DIR");
    if (!out_.isEmpty()) {
        QVERIFY(QDir().mkpath(out_));
        tsv_.setFileName(QDir(out_).filePath(QStringLiteral("walk.tsv")));
        QVERIFY(tsv_.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tsv_.write("view\tqml warnings\tnot mirrored\tknown open\n");
        tsv_.flush();
    }
    known_ = readKnownOpen();

    const QString support = home_.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(support));
    // One finished download, so the downloads page has a row to remove.
    QFile downloads(QDir(support).filePath(QStringLiteral("downloads.json")));
    QVERIFY(downloads.open(QIODevice::WriteOnly));
    const QString folder = home_.filePath(QStringLiteral("Downloads"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("Old-Town.mkv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\0'));
    file.close();
    // The finished one and 59 more, paused or failed, newest first: the
    // downloads page is a long page (longPage()).
    QString items = QStringLiteral("{\"id\":\"a7\",\"url\":\"http://127.0.0.1:9/files/Old-Town.mkv\","
                                   "\"subtitleUrl\":null,\"subtitlePath\":null,\"fileName\":\"Old-Town.mkv\","
                                   "\"filePath\":\"%1/Old-Town.mkv\",\"title\":\"شهر قدیمی\",\"label\":null,"
                                   "\"thumbnail\":null,\"postId\":101,\"meta\":{},\"total\":4096,\"downloaded\":4096,"
                                   "\"status\":\"completed\",\"error\":null,\"resumable\":false,\"segments\":[],"
                                   "\"createdAt\":0}")
                        .arg(folder);
    for (int i = 1; i < longDownloads; ++i) {
        const bool failed = i % 4 == 0;
        items += QStringLiteral(",{\"id\":\"long%1\",\"url\":\"http://127.0.0.1:9/files/Long-%1.mkv\","
                                "\"subtitleUrl\":null,\"subtitlePath\":null,\"fileName\":\"Long-%1.mkv\","
                                "\"filePath\":\"%2/Long-%1.mkv\",\"title\":\"قسمت %1 از سریال نمونه\","
                                "\"label\":%3,\"thumbnail\":null,\"postId\":%4,\"meta\":{},"
                                "\"total\":%5,\"downloaded\":%6,\"status\":\"%7\",\"error\":%8,"
                                "\"resumable\":true,\"segments\":[],\"createdAt\":%1}")
                     .arg(i)
                     .arg(folder)
                     .arg(i % 3 ? QStringLiteral("\"1080p\"") : QStringLiteral("null"))
                     .arg(9000 + i)
                     .arg(qint64(700 + i) * 1024 * 1024)
                     .arg(qint64(i * 11 % 700) * 1024 * 1024)
                     .arg(failed ? QStringLiteral("failed") : QStringLiteral("paused"))
                     .arg(failed ? QStringLiteral("\"اتصال قطع شد\"") : QStringLiteral("null"));
    }
    downloads.write(QStringLiteral("{\"settings\":{\"folder\":\"%1\",\"maxActive\":2,\"connections\":4,"
                                   "\"notify\":false},\"items\":[%2]}\n")
                        .arg(folder, items)
                        .toUtf8());
    downloads.close();

    AppLog::init(support);
    storage = velmora::waitFor(Storage::open(support, this));
    startup::initImageCache(home_.filePath(QStringLiteral("cache/images")));
    velmora::waitFor(startup::initDownloadManager(support, folder));
    startup::fillAddDownloadsHook();
    startup::fillSettingsHooks();
    startup::fillExpiredDownloadHook();
    PlayerController::setDefaultBackendFactory(
        [](const PlayerConfig &config) { return std::make_unique<FakeBackend>(config); });
    startup::createPlayerController();
    startup::fillPlayHooks();
    Theme::instance()->setTransitionMs(0);
    // The home page's carousel holds its first post: a view is laid out
    // twice and pictured in between, and an advance on the way would move
    // the thumbnails' frame from one layout to the other.
    HeroState::advanceInterval = std::chrono::hours(24);

    service_ = std::make_unique<FakeService>();
    QVERIFY(service_->listen());
    service_->setSigningKey(QByteArray(settings::signingKey));
    service_->setCheckClientHeaders(false);
    // With the demo's clips: the reels card plays its clip, as for a user.
    demo::installRoutes(*service_, service_->url(), {}, QStringLiteral(VELMORA_DEMO_MEDIA));
    storage->set(
        "apiService",
        Json{{"apiUrl", service_->url().toStdString()}, {"apiServiceUrl", service_->url("/api").toStdString()}});
    // The demo's announcement already seen; its own row shows it.
    storage->set("announcementCount_demo-1", 3);

    window_ = std::make_unique<QQuickView>();
    window_->engine()->addImportPath(QStringLiteral("qrc:/"));
    failOnQmlWarnings(window_->engine());
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    window_->resize(1280, 800);
    Theme::instance()->apply(Prefs::instance()->theme() == Prefs::AppTheme::Dark);
    window_->setSource(QUrl(QStringLiteral("qrc:/Velmora/App/VelmoraApp.qml")));
    QCOMPARE(window_->status(), QQuickView::Ready);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    AppBoot::instance()->start();
    QTRY_COMPARE(AppBoot::instance()->phase(), AppBoot::Phase::Ready);
    QTRY_VERIFY(RouterScope::instance()->router());
    QTRY_VERIFY(startup::findShownItem(window_.get(), QStringLiteral("appShell")));
    const QStringList boot = takeQmlWarnings();
    QVERIFY2(boot.isEmpty(), qPrintable(boot.join(u'\n')));
}

void TestWalk::cleanupTestCase()
{
    closeDialogs();
    window_.reset();
    // What the window left for deletion goes while the toolkit is still
    // there (a text laid out later has no font database).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const KnownOpen &k : std::as_const(known_))
        if (!k.used)
            qInfo("known-open line no longer seen (remove it): %s", qPrintable(k.line));
    tsv_.close();
}

void TestWalk::everyRouteHasAPlace()
{
    // A new row of the route table needs a place in the walk.
    for (const RouteRow &row : routeTable()) {
        bool found = false;
        for (const Place &place : places())
            found = found || routeFor(QUrl(place.location)).page == row.page;
        QVERIFY2(found, qPrintable(row.pattern));
    }
}

void TestWalk::view_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("clicks");
    // Whether the row shows the demo's announcement.
    QTest::addColumn<bool>("announcement");
    // CTest walks every view at the compact size; the pictures of
    // scripts/screenshot --walk (VELMORA_WALK_DIR) or VELMORA_WALK_FULL=1
    // take the wider size as well.
    const bool full =
        !qEnvironmentVariableIsEmpty("VELMORA_WALK_DIR") || qEnvironmentVariableIntValue("VELMORA_WALK_FULL");
    const QList<QSize> sizes = full ? QList<QSize>{QSize(1000, 700), QSize(1280, 800)} : QList<QSize>{QSize(1000, 700)};
    for (const bool signedIn : {false, true}) {
        for (const bool dark : {true, false}) {
            for (const QSize size : sizes) {
                const QString suffix =
                    QStringLiteral("%1-%2-%3").arg(signedIn ? "in" : "out", dark ? "dark" : "light", sizeName(size));
                for (const Place &place : places()) {
                    const QString name = place.name + u'-' + suffix;
                    QTest::newRow(qPrintable(name))
                        << signedIn << dark << size << place.location << QStringList() << false;
                }
                for (const DialogWay &way : dialogWays()) {
                    if (way.signedIn != signedIn)
                        continue;
                    const QString name = QStringLiteral("dialog-") + way.name + u'-' + suffix;
                    QTest::newRow(qPrintable(name))
                        << signedIn << dark << size << way.location << way.clicks << (way.name == u"announcement");
                }
            }
        }
    }
}

void TestWalk::signIn(bool signedIn)
{
    Session *session = AppBoot::instance()->session();
    QVERIFY(session);
    if (session->isLoggedIn() == signedIn)
        return;
    if (signedIn)
        QVERIFY(velmora::waitFor(session->signIn(demo::demoToken)));
    else
        session->signOut();
}

void TestWalk::useTheme(bool dark)
{
    if ((Prefs::instance()->theme() == Prefs::AppTheme::Dark) != dark)
        Prefs::instance()->toggleTheme();
    QTRY_COMPARE(Theme::instance()->property("dark").toBool(), dark);
}

void TestWalk::useSize(QSize size)
{
    if (window_->size() != size)
        window_->resize(size);
    QTRY_COMPARE(window_->rootObject()->size(), QSizeF(size));
}

QQuickItem *TestWalk::findClickable(const QString &click) const
{
    // "outer>inner#n": the n-th shown item named inner inside the shown item
    // named outer (the segments of a Segmented share one name); a plain name
    // is the first shown item of that name.
    const qsizetype gt = click.indexOf(u'>');
    if (gt < 0)
        return startup::findShownItem(window_.get(), click);
    QQuickItem *outer = startup::findShownItem(window_.get(), click.left(gt));
    if (!outer)
        return nullptr;
    QString inner = click.mid(gt + 1);
    int nth = 0;
    const qsizetype hash = inner.indexOf(u'#');
    if (hash >= 0) {
        nth = inner.mid(hash + 1).toInt();
        inner.truncate(hash);
    }
    QList<QQuickItem *> found;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->objectName() == inner && item->isEnabled())
            found << item;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(outer);
    return nth < found.size() ? found.at(nth) : nullptr;
}

QQuickItem *TestWalk::revealItem(const QString &name)
{
    // A lazy list creates its delegates only near what is shown: the page's
    // scroll view moves on by half its height until the item is created.
    QQuickItem *found = startup::findShownItem(window_.get(), name);
    QQuickItem *page = topPage();
    if (found || !page)
        return found;
    QQuickItem *scroll = nullptr;
    std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        if (scroll || !item->isVisible())
            return;
        if (item->inherits("QQuickFlickable") && item->property("contentHeight").toReal() > item->height() + 1) {
            scroll = item;
            return;
        }
        for (QQuickItem *child : item->childItems())
            look(child);
    };
    look(page);
    if (!scroll)
        return nullptr;
    const auto last = [scroll] {
        return scroll->property("originY").toReal() + scroll->property("contentHeight").toReal() - scroll->height();
    };
    while (!(found = startup::findShownItem(window_.get(), name))) {
        const qreal y = scroll->property("contentY").toReal();
        if (y >= last() - 0.5)
            break;
        WheelStep::scrollTo(scroll, std::min(last(), y + scroll->height() / 2));
        QQuickTest::qWaitForPolish(window_.get());
    }
    if (found)
        startup::scrollIntoView(found);
    return found;
}

QString TestWalk::movePointerAway()
{
    // The pointer rests where the last press was: what it hovers lifts,
    // grows or shows its tooltip, in one layout and not in the other, and
    // keeps a hover fill in the picture. The boxes are compared and the
    // pictures taken with nothing hovered.
    // The system's pointer goes to a corner of the screen outside the
    // window first: under X it starts in the screen's middle, over the
    // window, and the window system tells the window where it is again
    // whenever the window changes under it.
    if (QScreen *screen = window_->screen()) {
        const QRect all = screen->geometry();
        const QRect frame = window_->frameGeometry();
        for (const QPoint corner : {all.bottomRight(), all.bottomLeft(), all.topRight(), all.topLeft()}) {
            if (!frame.contains(corner)) {
                QCursor::setPos(screen, corner);
                break;
            }
        }
    }
    const QPointF away(-20, -20);
    QMouseEvent move(QEvent::MouseMove, away, away, window_->mapToGlobal(away), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &move);
    // What the window system delivers of the move comes in meanwhile.
    QString hovered;
    if (QTest::qWaitFor([&] { return (hovered = hoveredItem()).isEmpty(); }, 10000))
        return {};
    return hovered;
}

QString TestWalk::hoveredItem() const
{
    // A mouse area that takes hover events and has the pointer, or a hover
    // handler that sees it, described; empty when nothing is hovered.
    QString found;
    std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        if (!found.isEmpty() || !item->isVisible())
            return;
        if (item->inherits("QQuickMouseArea") && item->property("hoverEnabled").toBool()
            && item->property("containsMouse").toBool()) {
            found = describeItem(item->parentItem() ? item->parentItem() : item);
            return;
        }
        for (QObject *child : item->children()) {
            if (child->inherits("QQuickHoverHandler") && child->property("enabled").toBool()
                && child->property("hovered").toBool()) {
                found = describeItem(item);
                return;
            }
        }
        for (QQuickItem *child : item->childItems())
            look(child);
    };
    look(window_->contentItem());
    return found;
}

QObject *TestWalk::openDialog() const
{
    QObject *open = nullptr;
    for (QObject *route : window_->contentItem()->findChildren<QObject *>(QStringLiteral("dialogRoute")))
        if (route->property("opened").toBool() && !route->property("closing").toBool())
            open = route;
    return open;
}

void TestWalk::closeDialogs()
{
    if (!window_)
        return;
    for (QObject *route : window_->contentItem()->findChildren<QObject *>(QStringLiteral("dialogRoute")))
        QMetaObject::invokeMethod(route, "dismiss");
    QTRY_VERIFY(window_->contentItem()->findChildren<QObject *>(QStringLiteral("dialogRoute")).isEmpty());
}

QQuickItem *TestWalk::topPage() const
{
    AppRouter *router = RouterScope::instance()->router();
    if (!router)
        return nullptr;
    const QString name = QStringLiteral("page:") + QString::number(router->entries().last().id);
    // The stack's pages are items of a Repeater: found through the items.
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = find(child))
                return found;
        return nullptr;
    };
    return find(window_->contentItem());
}

void TestWalk::open(const QString &location)
{
    AppRouter *router = RouterScope::instance()->router();
    QVERIFY(router);
    while (router->canGoBack())
        router->pop();
    if (location != u"/")
        QVERIFY(router->push(location));
    QTRY_VERIFY(topPage() && topPage()->opacity() == 1.0);
    // The pages that were popped fade out above it: the view is what stays.
    QTRY_VERIFY(!otherPageShown());
}

bool TestWalk::otherPageShown() const
{
    QQuickItem *top = topPage();
    bool shown = false;
    std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        if (shown || !item->isVisible())
            return;
        if (item != top && item->objectName().startsWith(QLatin1String("page:")) && item->opacity() > 0) {
            shown = true;
            return;
        }
        for (QQuickItem *child : item->childItems())
            look(child);
    };
    look(window_->contentItem());
    return shown;
}

void TestWalk::view()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    QFETCH(QString, location);
    QFETCH(QStringList, clicks);
    QFETCH(bool, announcement);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    closeDialogs();
    signIn(signedIn);
    useTheme(dark);
    useSize(size);
    takeQmlWarnings();
    if (announcement) {
        // Due again, and shown by the next home page made (the root one
        // has had its turn).
        storage->remove("announcementCount_demo-1");
        open(QStringLiteral("/movies"));
        QVERIFY(RouterScope::instance()->router()->push(location));
        QTRY_VERIFY(topPage() && topPage()->opacity() == 1.0);
    } else {
        open(location);
    }

    // A name that never shows ends the presses and is reported with the
    // view (after a bounded wait), so one view cannot hold up the walk.
    QString missing;
    for (const QString &click : clicks) {
        QQuickItem *item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = findClickable(click)) != nullptr; }, 20000)) {
            missing = click;
            break;
        }
        // Pressed where it has come to rest.
        waitSettled(window_.get(), topPage());
        startup::scrollIntoView(item);
        QQuickTest::qWaitForPolish(window_.get());
        startup::clickItem(window_.get(), item);
    }
    // A press that opens nothing is reported with the view's warnings.
    const bool dialogExpected = !clicks.isEmpty() || announcement;
    const bool dialogOpened =
        !dialogExpected || (missing.isEmpty() && QTest::qWaitFor([this] { return openDialog() != nullptr; }, 20000));

    // What the pointer hovers is laid out by the pointer, not the layout.
    QString hovered = movePointerAway();
    QObject *dialog = openDialog();
    QPointer<QQuickItem> root = dialog ? qvariant_cast<QQuickItem *>(dialog->property("contentItem")) : topPage();
    QVERIFY(root);
    if (dialog)
        QTRY_COMPARE(dialog->property("opacity").toReal(), 1.0);
    QStringList busy = waitSettled(window_.get(), root);
    if (!root) {
        // The page went on to another one (the sign-in page of a signed-in
        // user): the one it went to is the view.
        QTRY_VERIFY(topPage() && topPage()->opacity() == 1.0);
        root = topPage();
        busy = waitSettled(window_.get(), root);
    }

    // A playing clip (the reels card) covers its thumbnail from its first
    // frame on: the picture shows it drawn (the wait scripts/screenshot
    // makes before its grab).
    if (!QTest::qWaitFor([this] { return startup::videosWithoutPicture(window_.get()) == 0; }, 30000))
        busy << QStringLiteral("the clip shows no picture");

    // Nothing came under the pointer while the view settled.
    if (hovered.isEmpty())
        hovered = hoveredItem();
    if (!out_.isEmpty()) {
        const QImage picture = window_->grabWindow();
        QVERIFY(picture.save(QDir(out_).filePath(name + QStringLiteral(".png")), "PNG"));
    }
    const QStringList boxes = mirrorFailures(window_.get(), root);
    QStringList warnings = takeQmlWarnings();
    if (!missing.isEmpty())
        warnings << QStringLiteral("nothing shown to press: ") + missing;
    if (!dialogOpened)
        warnings << QStringLiteral("no dialog opened");
    if (!busy.isEmpty())
        warnings << QStringLiteral("never settled: ") + busy.join(QStringLiteral(", "));
    if (!hovered.isEmpty())
        warnings << QStringLiteral("hovered with the pointer away: ") + hovered;

    // What is known to be open is reported apart and does not fail.
    QStringList knownSeen;
    auto sortOut = [&](QStringList &items) {
        QStringList open;
        for (const QString &item : std::as_const(items)) {
            bool isKnown = false;
            for (KnownOpen &k : known_) {
                if (k.view.match(name).hasMatch() && k.text.match(item).hasMatch()) {
                    k.used = true;
                    isKnown = true;
                }
            }
            (isKnown ? knownSeen : open) << item;
        }
        items = open;
    };
    QStringList mirrorFailed = boxes;
    sortOut(warnings);
    sortOut(mirrorFailed);
    if (tsv_.isOpen()) {
        const QString line =
            name + u'\t' + tsvField(warnings) + u'\t' + tsvField(mirrorFailed) + u'\t' + tsvField(knownSeen) + u'\n';
        tsv_.write(line.toUtf8());
        tsv_.flush();
    }
    closeDialogs();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    QVERIFY2(mirrorFailed.isEmpty(), qPrintable(mirrorFailed.join(u'\n')));
}

void TestWalk::contrast_data()
{
    // Texts and icons drawn over a picture or a gradient, whose background
    // no theme colour pair stands for: the WCAG ratio their pixels have with
    // the pixels drawn behind them, in both themes. Large text (24 px, or
    // 18.66 px bold) and icons need 3:1, other text 4.5:1.
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("least");
    for (const bool dark : {true, false}) {
        const char *theme = dark ? "dark" : "light";
        QTest::addRow("quick-access glyphs %s", theme) << "/"
                                                       << "quickGlyph" << 3.0;
        QTest::addRow("account avatar letter %s", theme) << "/profile"
                                                         << "avatarLetter" << 3.0;
    }
}

void TestWalk::contrast()
{
    QFETCH(QString, location);
    QFETCH(QString, item);
    QFETCH(double, least);
    // Pictures drawn with shaders of their own (the tiles' gradients) are
    // left out by the software scene graph: only the OpenGL one draws what
    // a user sees (the walk under Xvfb).
    if (window_->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        QSKIP("the scene graph draws no shader effects here (run under Xvfb: tst_walk_contrast)");
    closeDialogs();
    signIn(true);
    useTheme(QByteArray(QTest::currentDataTag()).endsWith("dark"));
    useSize(QSize(1000, 700));
    open(location);
    movePointerAway();
    QTRY_VERIFY2(revealItem(item), qPrintable(item));
    waitSettled(window_.get(), topPage());

    // Every shown item of the name (the tiles of the grid), each in view.
    QList<QPointer<QQuickItem>> items;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *i) {
        if (!i->isVisible())
            return;
        if (i->objectName() == item)
            items << i;
        for (QQuickItem *child : i->childItems())
            collect(child);
    };
    collect(topPage());
    QVERIFY(!items.isEmpty());
    QStringList failures;
    double lowest = 21;
    for (const QPointer<QQuickItem> &shown : std::as_const(items)) {
        QVERIFY(shown);
        startup::scrollIntoView(shown);
        waitSettled(window_.get(), topPage());
        QVERIFY(shown);
        const std::optional<Contrast> found = renderedContrast(window_.get(), shown);
        if (!found) {
            failures << describeItem(shown) + QStringLiteral(": draws nothing in the window");
            continue;
        }
        lowest = std::min(lowest, found->ratio);
        if (found->ratio < least)
            failures << QStringLiteral("%1: %2:1 (%3 on %4 at %5,%6), %7:1 at least")
                            .arg(describeItem(shown))
                            .arg(found->ratio, 0, 'f', 2)
                            .arg(found->text.name(), found->background.name())
                            .arg(found->at.x())
                            .arg(found->at.y())
                            .arg(least);
    }
    qInfo("%s: lowest contrast %.2f:1 over %lld items", QTest::currentDataTag(), lowest, qlonglong(items.size()));
    // The root page keeps its place between rows: back to its top.
    std::function<void(QQuickItem *)> toTop = [&](QQuickItem *i) {
        if (i->property("pageScroll").toBool())
            i->setProperty("contentY", i->property("originY"));
        for (QQuickItem *child : i->childItems())
            toTop(child);
    };
    if (QQuickItem *page = topPage())
        toTop(page);
    const QStringList warnings = takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

void TestWalk::clipWait()
{
    // What the screenshot's grab (and the walk's picture) waits for: a
    // video view shown whose picture source has drawn fewer than two
    // frames. A view without a source, or hidden, holds nothing up.
    if (window_->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        QSKIP("only the OpenGL scene graph draws video (run under Xvfb: tst_walk_contrast)");
    closeDialogs();
    open(QStringLiteral("/movies"));
    QQmlComponent component(window_->engine());
    component.setData("import QtQuick\n"
                      "Item {\n"
                      "    property QtObject source: QtObject { property int framesRendered: 0 }\n"
                      "    property QtObject other: null\n"
                      "    Item { property QtObject source: parent.other }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/walk/ClipWait.qml")));
    std::unique_ptr<QObject> made(component.create());
    QVERIFY2(made, qPrintable(component.errorString()));
    auto *view = qobject_cast<QQuickItem *>(made.get());
    QVERIFY(view);
    const int before = startup::videosWithoutPicture(window_.get());
    view->setParentItem(window_->contentItem());
    QObject *source = qvariant_cast<QObject *>(view->property("source"));
    QVERIFY(source);
    QCOMPARE(startup::videosWithoutPicture(window_.get()), before + 1);
    source->setProperty("framesRendered", 1);
    QCOMPARE(startup::videosWithoutPicture(window_.get()), before + 1);
    source->setProperty("framesRendered", 2);
    QCOMPARE(startup::videosWithoutPicture(window_.get()), before);
    // An object without a frame count (not a video's source) and a hidden view.
    view->setProperty("other", QVariant::fromValue<QObject *>(window_.get()));
    QCOMPARE(startup::videosWithoutPicture(window_.get()), before);
    source->setProperty("framesRendered", 0);
    view->setVisible(false);
    QCOMPARE(startup::videosWithoutPicture(window_.get()), before);
    view->setParentItem(nullptr);
    const QStringList warnings = takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void TestWalk::edges_data()
{
    // In a wide window, a column narrower than the page lies at the page's
    // start edge (the right), and an end button at the end edge (the left).
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("atStart");
    QTest::newRow("profile dashboard") << "/profile"
                                       << "profileColumn" << true;
    QTest::newRow("requests column") << "/requests"
                                     << "requestsColumn" << true;
    QTest::newRow("ticket column") << "/tickets/102"
                                   << "ticketColumn" << true;
    QTest::newRow("home search button") << "/"
                                        << "homeSearchButton" << false;
}

void TestWalk::edges()
{
    QFETCH(QString, location);
    QFETCH(QString, item);
    QFETCH(bool, atStart);
    closeDialogs();
    signIn(true);
    useSize(QSize(1800, 1000));
    open(location);
    QQuickItem *found = nullptr;
    QTRY_VERIFY2((found = revealItem(item)), qPrintable(item));
    waitSettled(window_.get(), topPage());
    QQuickItem *parent = found->parentItem();
    const QRectF box = found->mapRectToScene(QRectF(0, 0, found->width(), found->height()));
    const QRectF room = parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
    QVERIFY2(box.width() < room.width() - 1, "the item fills its room: nothing to check");
    if (atStart)
        QVERIFY2(std::abs(box.right() - room.right()) <= 1,
                 qPrintable(QStringLiteral("right edge %1, room's %2").arg(box.right()).arg(room.right())));
    else
        QVERIFY2(std::abs(box.left() - room.left()) <= 1,
                 qPrintable(QStringLiteral("left edge %1, room's %2").arg(box.left()).arg(room.left())));
    const QStringList warnings = takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void TestWalk::scrollKeys_data()
{
    // Pages taller than the window: Page Down, Down and Home, with the focus
    // where the shell leaves it, move the page's own scroll view.
    QTest::addColumn<QString>("location");
    QTest::newRow("home") << "/";
    QTest::newRow("movies") << "/movies";
    QTest::newRow("collections") << "/collections";
    QTest::newRow("lists") << "/lists";
}

void TestWalk::scrollKeys()
{
    QFETCH(QString, location);
    closeDialogs();
    signIn(true);
    useSize(QSize(1000, 700));
    open(location);
    waitSettled(window_.get(), topPage());
    QQuickItem *scroll = nullptr;
    std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->property("pageScroll").toBool())
            scroll = item;
        for (QQuickItem *child : item->childItems())
            look(child);
    };
    look(topPage());
    QVERIFY2(scroll, "the page has no scroll view the keys reach");
    QTRY_VERIFY(scroll->property("contentHeight").toReal() > scroll->height() * 1.5);
    QTRY_VERIFY(window_->activeFocusItem() && window_->activeFocusItem()->objectName() == u"shortcutHolder");
    // The root page keeps its place between rows: Home first.
    // Its top is its origin (a list's head lies above 0).
    QTest::keyClick(window_.get(), Qt::Key_Home);
    QCOMPARE(scroll->property("contentY").toReal(), scroll->property("originY").toReal());
    QTest::keyClick(window_.get(), Qt::Key_PageDown);
    // What comes into sight is made over the next frames, and a block above
    // that grows as its content is made moves the page by as much (so that
    // nothing in sight moves): read where the page stands once it rests.
    waitSettled(window_.get(), topPage());
    const qreal paged = scroll->property("contentY").toReal();
    QVERIFY2(paged - scroll->property("originY").toReal() > scroll->height() / 2, qPrintable(QString::number(paged)));
    QTest::keyClick(window_.get(), Qt::Key_Down);
    QTRY_VERIFY2(
        scroll->property("contentY").toReal() > paged,
        qPrintable(QStringLiteral("%1 after Down, %2 before").arg(scroll->property("contentY").toReal()).arg(paged)));
    QTest::keyClick(window_.get(), Qt::Key_Home);
    QCOMPARE(scroll->property("contentY").toReal(), scroll->property("originY").toReal());
    const QStringList warnings = takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void TestWalk::homeSearchByKeys()
{
    // The home page's search panel by keys alone: Enter on a field opens
    // its choices, Tab reaches a choice and Space picks it (a single field
    // closes), Enter on the search button runs the search.
    closeDialogs();
    signIn(true);
    useSize(QSize(1000, 700));
    open(QStringLiteral("/"));
    // The item takes the focus, and still holds it, shown in the window,
    // once the events that follow have run: scrolling a block into view can
    // hand its view in the page's list to another block and show this one
    // in a new view (after the sign-in's reload above all), and an item of
    // the view let go is neither shown nor in the window any more.
    const auto focusShown = [this](const QString &name) {
        QPointer<QQuickItem> item;
        const bool held = QTest::qWaitFor(
            [&] {
                if (item && item->hasActiveFocus() && item->isVisible() && item->window() == window_.get()
                    && item->activeFocusOnTab())
                    return true;
                item = revealItem(name);
                if (item)
                    item->forceActiveFocus(Qt::TabFocusReason);
                return false;
            },
            30000);
        return held ? item.data() : nullptr;
    };
    waitSettled(window_.get(), topPage());
    QPointer<QQuickItem> field = focusShown(QStringLiteral("searchField_sort"));
    QVERIFY2(field, "the sort field does not keep the focus");
    QTest::keyClick(window_.get(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(openDialog(), 20000);
    QObject *dialog = openDialog();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->property("opacity").toReal(), 1.0, 20000);
    const auto focusedChoice = [this] {
        QQuickItem *focused = window_->activeFocusItem();
        return focused && QByteArray(focused->metaObject()->className()).startsWith("OptionRow")
            && !focused->property("ticked").toBool();
    };
    for (int i = 0; i < 12 && !focusedChoice(); ++i)
        QTest::keyClick(window_.get(), Qt::Key_Tab);
    QVERIFY2(focusedChoice(), "Tab reaches no choice of the field");
    QTest::keyClick(window_.get(), Qt::Key_Space);
    const auto openName = [this] {
        QObject *route = openDialog();
        if (!route)
            return QString();
        QObject *view = qvariant_cast<QObject *>(route->property("dialog"));
        QQuickItem *focused = window_->activeFocusItem();
        return (view ? view->objectName() : QStringLiteral("?")) + QStringLiteral(" focus ")
            + (focused ? QString::fromLatin1(focused->metaObject()->className()) : QStringLiteral("none"))
            + QStringLiteral(" routes ")
            + QString::number(window_->contentItem()->findChildren<QObject *>(QStringLiteral("dialogRoute")).size());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(!openDialog(), qPrintable(openName()), 20000);
    QQuickItem *picked = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (picked = revealItem(QStringLiteral("searchField_sort"))) && picked->property("fieldActive").toBool(), 20000);
    QVERIFY2(focusShown(QStringLiteral("homeSearchButton")), "the search button does not keep the focus");
    QTest::keyClick(window_.get(), Qt::Key_Return);
    AppRouter *router = RouterScope::instance()->router();
    QTRY_VERIFY2_WITH_TIMEOUT(router->currentLocation().startsWith(QLatin1String("/search?"))
                                  && router->currentLocation().contains(QLatin1String("sort=")),
                              qPrintable(router->currentLocation()), 20000);
    const QStringList warnings = takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

// --- The long pages.

namespace {

// A long page: where it is, how many rows its list holds at least once its
// answer is in, and what the service must serve for it (`fill` before the
// page opens, `empty` after; either may be left out). `opened`, when set,
// is given the page once it is open and the service's address.
struct LongPage
{
    QString name;
    QString location;
    int rows = 0;
    std::function<void()> fill;
    std::function<void()> empty;
    std::function<void(QQuickItem *page, const QString &base)> opened = {};
};

// The home page the long home blocks were given to (the root page, kept
// between rows): it gets the session's own blocks back.
QPointer<HomePageState> &longHome()
{
    static QPointer<HomePageState> home;
    return home;
}

// The root home page with `count` blocks (the demo's, one of every kind,
// then short shelves, banners and notices); the shelves page on while the
// rows are reused.
void showLongHome(QQuickItem *page, const QString &base, int count)
{
    auto *home = page ? page->findChild<HomePageState *>() : nullptr;
    QVERIFY(home);
    AppSettings settings = AppBoot::instance()->session()->settings();
    settings.homeBlocks.clear();
    const JsonRef blocks = makeRef(demo::homeBlocksJson(base, count));
    for (const Json &block : *blocks)
        settings.homeBlocks.emplace_back(subRef(blocks, &block));
    home->setSettings(settings);
    longHome() = home;
    // The root page is kept between rows: the long page opens at its top,
    // as a new home page would.
    for (auto *list : page->findChildren<QQuickItem *>(QStringLiteral("homeScroll")))
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
}

void leaveLongHome()
{
    if (HomePageState *home = longHome()) {
        home->setSettings(AppBoot::instance()->session()->settings());
        if (auto *page = qobject_cast<QQuickItem *>(home->parent()))
            for (auto *list : page->findChildren<QQuickItem *>(QStringLiteral("homeScroll")))
                QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    }
    longHome() = nullptr;
}

// A poster grid's list, once open, asked for its pages until none is left
// (a grid loads its next page only as its end comes near), so that its
// last row is the list's.
void loadWholeGrid(QQuickItem *page, const QString &)
{
    QQuickItem *grid = nullptr;
    for (auto *item : page->findChildren<QQuickItem *>(QStringLiteral("posterGrid")))
        if (item->isVisible())
            grid = item;
    QVERIFY2(grid, "the page has no poster grid");
    auto *list = grid->parentItem() ? grid->parentItem()->property("list").value<QObject *>() : nullptr;
    QVERIFY2(list, "the poster grid has no list");
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     if (list->property("loading").toBool())
                         return false;
                     if (!list->property("hasMore").toBool() || list->property("hasError").toBool())
                         return true;
                     QMetaObject::invokeMethod(list, "requestNext");
                     return false;
                 },
                 120000),
             "the list did not load to its end");
    QVERIFY2(!list->property("hasError").toBool(), "a page of the list failed");
}

const QList<LongPage> &longPages()
{
    static const QList<LongPage> list = {
        {"downloads", "/downloads", longDownloads, {}, {}},
        // A film whose 60 comments are of one line, a few lines and twenty,
        // spoilers among them and reply trees three deep (the demo's 104).
        {"title", "/title/104", 60, {}, {}},
        {"tickets", "/tickets", 300, [] { demo::setLongAccountLists(300); }, [] { demo::setLongAccountLists(0); }},
        {"requests", "/requests", 300, [] { demo::setLongAccountLists(300); }, [] { demo::setLongAccountLists(0); }},
        // A poster grid: the series (200 posters in ten pages, every page
        // asked for once the list opens), the filter bar above it.
        {"grid", "/series", 40, {}, {}, loadWholeGrid},
    };
    return list;
}

double numberOf(const QQuickItem *item, const char *name)
{
    return item->property(name).toDouble();
}

// Where the list's rows, header and footer are: the row of `item` (its
// index), or one of these.
constexpr int inHeader = -1;
constexpr int inFooter = -2;
constexpr int outsideRows = -3;

int rowIndexOf(QQuickItem *list, QQuickItem *item)
{
    const auto *content = list->property("contentItem").value<QQuickItem *>();
    const auto *header = list->property("headerItem").value<QQuickItem *>();
    const auto *footer = list->property("footerItem").value<QQuickItem *>();
    for (QQuickItem *up = item; up && content; up = up->parentItem()) {
        if (up->parentItem() != content)
            continue;
        if (up == header)
            return inHeader;
        if (up == footer)
            return inFooter;
        // The current row's delegate (where Tab went), else the row laid
        // out about its middle: while the list has yet to lay out again
        // after a row grew, the row above overlaps the next one's middle.
        if (up == list->property("currentItem").value<QQuickItem *>())
            return list->property("currentIndex").toInt();
        const QPointF middle = up->position() + up->boundingRect().center();
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, middle.x()),
                                  Q_ARG(qreal, middle.y()));
        const int count = list->property("count").toInt();
        for (int off = 0; index >= 0 && off < std::min(count, 256); ++off)
            for (const int row : {index - off, index + off}) {
                QQuickItem *at = nullptr;
                if (row >= 0 && row < count)
                    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, at), Q_ARG(int, row));
                if (at == up)
                    return row;
            }
        return outsideRows;
    }
    return outsideRows;
}

QQuickItem *rowAt(QQuickItem *list, int index)
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row && row->isVisible() ? row : nullptr;
}

// The box of `item` in the list view's own coordinates.
QRectF boxInList(QQuickItem *list, QQuickItem *item)
{
    return item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
}

bool inSight(QQuickItem *list, const QRectF &box)
{
    return box.top() >= -0.5 && box.bottom() <= list->height() + 0.5;
}

QString boxText(const QRectF &box)
{
    return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

QString rect(const QRectF &box)
{
    return QStringLiteral("%1..%2").arg(box.top()).arg(box.bottom());
}

} // namespace

QQuickItem *TestWalk::longList() const
{
    // The top page's scroll view, which must be one list view.
    QQuickItem *found = nullptr;
    std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->property("pageScroll").toBool())
            found = item;
        for (QQuickItem *child : item->childItems())
            look(child);
    };
    if (QQuickItem *page = topPage())
        look(page);
    return found && found->inherits("QQuickListView") ? found : nullptr;
}

void TestWalk::settleList(QQuickItem *list)
{
    QQuickTest::qWaitForPolish(window_.get());
    waitSettled(window_.get(), topPage(), std::chrono::seconds(20), false);
    followList(list);
}

void TestWalk::followList(QQuickItem *list)
{
    // The list has taken a step (no look at the rest of the page): nothing
    // moves it any more, read twice across a turn of the loop.
    QQuickTest::qWaitForPolish(window_.get());
    QTest::qWaitFor(
        [&] {
            const double y = numberOf(list, "contentY");
            QCoreApplication::processEvents();
            QQuickTest::qWaitForPolish(window_.get());
            return !list->property("moving").toBool() && std::abs(numberOf(list, "contentY") - y) < 0.5;
        },
        10000);
}

bool TestWalk::stoppedAt(QQuickItem *list, double before)
{
    // Whether a step left the list where it was: it has taken the step, and
    // it has not moved once the page has settled (the rows made around it
    // measured, their pictures in). The steps between only follow the list,
    // which spares a look at the whole page a step.
    followList(list);
    if (std::abs(numberOf(list, "contentY") - before) >= 0.5)
        return false;
    settleList(list);
    return std::abs(numberOf(list, "contentY") - before) < 0.5;
}

void TestWalk::pressScrollKey(Qt::Key key)
{
    // The shell's scroll keys act while its holder has the focus (no field
    // or button of the page has it).
    if (QQuickItem *holder = startup::findShownItem(window_.get(), QStringLiteral("shortcutHolder")))
        holder->forceActiveFocus();
    QTest::keyClick(window_.get(), key);
}

void TestWalk::wheel(QQuickItem *list, int notches)
{
    // A notched mouse wheel over the middle of the list; positive notches
    // turn it towards the user, down the page.
    const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    QWheelEvent event(at, window_->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window_.get(), &event);
}

QStringList TestWalk::reachEnd(QQuickItem *list, const QString &how)
{
    // End once, Page Down or the wheel until the list stops moving; then the
    // last row's box is in sight, nothing but the footer lies below it, and
    // the list stays there.
    const int count = list->property("count").toInt();
    if (how == u"End") {
        pressScrollKey(Qt::Key_End);
        settleList(list);
    } else {
        for (int i = 0; i < 4 * count + 50; ++i) {
            const double before = numberOf(list, "contentY");
            if (how == u"PageDown")
                pressScrollKey(Qt::Key_PageDown);
            else
                wheel(list, 5);
            if (stoppedAt(list, before))
                break;
        }
    }
    QStringList failures;
    const auto look = [&](const QString &when) {
        const double end = numberOf(list, "originY") + numberOf(list, "contentHeight") - list->height();
        if (std::abs(numberOf(list, "contentY") - end) > 1)
            failures << QStringLiteral("%1 %2: at %3, its end at %4")
                            .arg(how, when)
                            .arg(numberOf(list, "contentY"))
                            .arg(end);
        QQuickItem *last = rowAt(list, count - 1);
        if (!last) {
            failures << QStringLiteral("%1 %2: the last row is not made").arg(how, when);
            return;
        }
        const QRectF box = boxInList(list, last);
        if (!inSight(list, box))
            failures << QStringLiteral("%1 %2: the last row lies at %3").arg(how, when, rect(box));
        const auto *footer = list->property("footerItem").value<QQuickItem *>();
        const double below = list->height() - box.bottom() - (footer ? footer->height() : 0);
        if (below > 1)
            failures
                << QStringLiteral("%1 %2: %3 px blank below the last row and the footer").arg(how, when).arg(below);
    };
    look(QStringLiteral("at rest"));
    // No bounce back: once more after the page has settled.
    waitSettled(window_.get(), topPage());
    settleList(list);
    if (failures.isEmpty())
        look(QStringLiteral("settled"));
    return failures;
}

QStringList TestWalk::reachTop(QQuickItem *list, const QString &how)
{
    // Home once, Page Up or the wheel until the list stops moving (nothing
    // for "open": the page as it opened); then the list stands at its top
    // with its header in sight.
    const int count = list->property("count").toInt();
    if (how == u"Home") {
        pressScrollKey(Qt::Key_Home);
        settleList(list);
    } else if (how != u"open") {
        for (int i = 0; i < 4 * count + 50; ++i) {
            const double before = numberOf(list, "contentY");
            if (how == u"PageUp")
                pressScrollKey(Qt::Key_PageUp);
            else
                wheel(list, -5);
            if (stoppedAt(list, before))
                break;
        }
    }
    QStringList failures;
    const double top = numberOf(list, "originY");
    if (std::abs(numberOf(list, "contentY") - top) > 1)
        failures << QStringLiteral("%1: at %2, its top at %3").arg(how).arg(numberOf(list, "contentY")).arg(top);
    const auto *header = list->property("headerItem").value<QQuickItem *>();
    if (header && std::abs(boxInList(list, const_cast<QQuickItem *>(header)).top()) > 1)
        failures << QStringLiteral("%1: the header lies at %2")
                        .arg(how, rect(boxInList(list, const_cast<QQuickItem *>(header))));
    return failures;
}

QStringList TestWalk::tabAlong(QQuickItem *list)
{
    // From the header's first stop Tab goes row by row (no row left out, in
    // their order) to the last row, each control it reaches in sight; then
    // Shift+Tab back the same way to the header, in sight too.
    QStringList failures;
    const int count = list->property("count").toInt();
    reachTop(list, QStringLiteral("Home"));
    auto *header = list->property("headerItem").value<QQuickItem *>();
    if (!header)
        return {QStringLiteral("Tab: the list has no header")};
    // The header's first stop. A header without one (a grid's heading)
    // has Tab start at the first row's first stop, and Shift+Tab end past
    // it, out of the rows.
    QQuickItem *first = header->nextItemInFocusChain(true);
    for (int i = 0; first && rowIndexOf(list, first) != inHeader && i < 10000; ++i)
        first = first->nextItemInFocusChain(true);
    const bool headerStops = first && rowIndexOf(list, first) == inHeader;
    if (!headerStops) {
        QQuickItem *row = rowAt(list, 0);
        first = row && row->activeFocusOnTab() ? row : row ? row->nextItemInFocusChain(true) : nullptr;
        if (!first || rowIndexOf(list, first) != 0)
            return {QStringLiteral("Tab: nothing in the header or the first row takes the focus")};
    }
    first->forceActiveFocus(Qt::TabFocusReason);
    // Rows without a control (a block with nothing to show, a notice
    // without a link) hold no stop: Tab goes past them.
    std::function<bool(QQuickItem *)> holdsStop = [&](QQuickItem *item) {
        if (!item->isVisible() || !item->isEnabled())
            return false;
        if (item->activeFocusOnTab())
            return true;
        const auto children = item->childItems();
        return std::any_of(children.begin(), children.end(), holdsStop);
    };
    const auto onlyEmptyBetween = [&](int from, int to) {
        for (int r = from + 1; r < to; ++r)
            if (QQuickItem *shown = rowAt(list, r); shown && holdsStop(shown))
                return false;
        return true;
    };
    // The last control of the last row Tab reached.
    QPointer<QQuickItem> lastStop;
    const auto walk = [&](bool forward) {
        int at = forward ? (headerStops ? inHeader : 0) : count - 1;
        // Rows of many controls (a shelf of posters) take many steps.
        const int limit = 40 * count + 100;
        for (int i = 0; i < limit; ++i) {
            QTest::keyClick(window_.get(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QQuickItem *focused = window_->activeFocusItem();
            const int row = focused ? rowIndexOf(list, focused) : outsideRows;
            const QString where = QStringLiteral("%1 after row %2").arg(forward ? "Tab" : "Shift+Tab").arg(at);
            // Past the last row the focus goes on outside the rows (back
            // to the page's first control, as Tab keeps to the page area).
            if (forward && at >= 0 && row < 0 && onlyEmptyBetween(at, count))
                return;
            if (!forward && !headerStops && row < 0 && onlyEmptyBetween(-1, at))
                return;
            if (!focused || row == outsideRows || row == inFooter) {
                failures << where + QStringLiteral(": the focus left the rows to ")
                        + (focused ? describeItem(focused) : QStringLiteral("nothing"));
                return;
            }
            if (row == inHeader && !forward) {
                if (!onlyEmptyBetween(-1, at))
                    failures << where + QStringLiteral(": back in the header early");
                else if (!QTest::qWaitFor([&] { return inSight(list, boxInList(list, focused)); }, 5000))
                    failures << where + QStringLiteral(": the header's control lies at ")
                            + rect(boxInList(list, focused));
                return;
            }
            if (row != at && !onlyEmptyBetween(std::min(at, row), std::max(at, row))) {
                failures << where + QStringLiteral(": went to row %1").arg(row);
                return;
            }
            at = row;
            if (forward && row == count - 1)
                lastStop = focused;
            // What Tab reaches comes into sight (a control taller than the
            // view shows its top).
            QRectF box;
            if (!QTest::qWaitFor(
                    [&] {
                        box = boxInList(list, focused);
                        return inSight(list, box) || (box.height() > list->height() && std::abs(box.top()) < 1);
                    },
                    5000)) {
                failures << where + QStringLiteral(": %1 lies at %2").arg(describeItem(focused), rect(box));
                return;
            }
        }
        failures << QStringLiteral("%1: never reached the end (last at row %2, %3)")
                        .arg(forward ? "Tab" : "Shift+Tab")
                        .arg(at)
                        .arg(window_->activeFocusItem() ? describeItem(window_->activeFocusItem())
                                                        : QStringLiteral("nothing"));
    };
    walk(true);
    if (failures.isEmpty()) {
        // Back from the last row's last control Tab reached.
        if (!lastStop) {
            failures << QStringLiteral("Tab: the last row's control is gone");
        } else {
            lastStop->forceActiveFocus(Qt::TabFocusReason);
            walk(false);
        }
    }
    if (QQuickItem *holder = startup::findShownItem(window_.get(), QStringLiteral("shortcutHolder")))
        holder->forceActiveFocus();
    return failures;
}

namespace {

// Whether an item is a delegate of a list view (a shelf's poster).
bool isDelegate(QQuickItem *item)
{
    QQuickItem *parent = item->parentItem();
    QQuickItem *view = parent ? parent->parentItem() : nullptr;
    return view && view->inherits("QQuickItemView") && view->property("contentItem").value<QQuickItem *>() == parent;
}

// Where an item lies in a row of a list, the same whichever delegate shows
// the row: the index among its parent's children of each item on the way
// down, a delegate of a list inside the row (a shelf's posters) by its
// index in that list.
QString placeInRow(QQuickItem *row, QQuickItem *item)
{
    QStringList steps;
    for (QQuickItem *at = item; at && at != row; at = at->parentItem()) {
        QQuickItem *parent = at->parentItem();
        if (!parent)
            break;
        QQuickItem *view = parent->parentItem();
        if (isDelegate(at)) {
            const QPointF middle = at->position() + at->boundingRect().center();
            int index = -1;
            QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, middle.x()),
                                      Q_ARG(qreal, middle.y()));
            steps.prepend(QStringLiteral("#%1").arg(index));
        } else {
            steps.prepend(QString::number(parent->childItems().indexOf(at)));
        }
    }
    return steps.join(u'/');
}

// The rows of a list in its sight: each row's box in the list by its index,
// and the boxes of what the rows show (checkedBoxes) by row and place in the
// row, in the row's own coordinates, or for what a list inside the row
// shows (a shelf's posters, scrolled sideways as the user left them) in its
// delegate's, with the width they are mirrored within.
struct ShownRows
{
    int first = -1; // the first row in sight
    double firstTop = 0; // its top in the list
    QHash<int, QRectF> rows;
    QHash<QString, QRectF> parts;
    QHash<QString, double> widths;
    QHash<QString, QString> names; // the parts described
};

ShownRows shownRows(QQuickItem *list)
{
    ShownRows shown;
    const int count = list->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QQuickItem *row = rowAt(list, index);
        if (!row)
            continue;
        const QRectF box = boxInList(list, row);
        if (box.bottom() <= 0 || box.top() >= list->height() || box.height() < 1)
            continue;
        if (shown.first < 0) {
            shown.first = index;
            shown.firstTop = box.top();
        }
        shown.rows.insert(index, box);
        const Boxes parts = checkedBoxes(row);
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            const QString key = QStringLiteral("%1:%2").arg(index).arg(placeInRow(row, it.key()));
            QQuickItem *frame = it.key();
            while (frame != row && !isDelegate(frame))
                frame = frame->parentItem();
            if (frame == it.key())
                continue; // a delegate's place in its list is the list's
            shown.parts.insert(key,
                               it.key()->mapRectToItem(frame, QRectF(0, 0, it.key()->width(), it.key()->height())));
            shown.widths.insert(key, frame->width());
            shown.names.insert(key, describeItem(it.key()));
        }
    }
    return shown;
}

} // namespace

void TestWalk::showRowsAt(QQuickItem *list, int first, double firstTop)
{
    // The row `first` at the top of the view, `firstTop` from it, as it was.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, first), Q_ARG(int, 0));
    settleList(list);
    if (QQuickItem *row = rowAt(list, first))
        WheelStep::scrollTo(list, numberOf(list, "contentY") + boxInList(list, row).top() - firstTop);
    settleList(list);
    waitSettled(window_.get(), topPage(), std::chrono::seconds(10), false);
}

QStringList TestWalk::mirroredPartWay(QQuickItem *list)
{
    // A third of the way down, the rows shown are laid out as mirror images:
    // each row in the list (the same height, at the same place) and what
    // it shows inside it (inside a list of the row, within its delegate).
    // A list view lays its rows out anew at its top when the layout
    // direction changes (its delegates are pooled or made again, other rows
    // in them), so the rows are compared by their index and brought back
    // where they were in each layout.
    const double top = numberOf(list, "originY");
    const double end = top + numberOf(list, "contentHeight") - list->height();
    WheelStep::scrollTo(list, top + (end - top) / 3);
    settleList(list);
    // The lists inside the rows (a shelf's posters) at their first item, as
    // a row made anew shows them in either layout: the same items are then
    // made in both.
    std::function<void(QQuickItem *)> toStart = [&](QQuickItem *item) {
        if (item != list && item->inherits("QQuickItemView"))
            QMetaObject::invokeMethod(item, "positionViewAtBeginning");
        for (QQuickItem *child : item->childItems())
            toStart(child);
    };
    toStart(list);
    // Nothing hovered (the wheel was turned over the rows).
    movePointerAway();
    settleList(list);
    waitSettled(window_.get(), topPage());
    const ShownRows rtl = shownRows(list);
    if (rtl.first < 0)
        return {QStringLiteral("mirrored: no row in sight a third of the way down")};
    QPointer<QQuickItem> page = topPage();
    setMirroring(page, false);
    showRowsAt(list, rtl.first, rtl.firstTop);
    const ShownRows ltr = shownRows(list);
    setMirroring(page, true);
    showRowsAt(list, rtl.first, rtl.firstTop);

    QStringList failures;
    const double width = list->width();
    const auto mirrored = [](const QRectF &r, const QRectF &l, double within) {
        return std::abs(r.x() - (within - l.x() - l.width())) <= 1 && std::abs(r.y() - l.y()) <= 1
            && std::abs(r.width() - l.width()) <= 1 && std::abs(r.height() - l.height()) <= 1;
    };
    int compared = 0;
    for (auto it = rtl.rows.cbegin(); it != rtl.rows.cend(); ++it) {
        const auto other = ltr.rows.constFind(it.key());
        if (other == ltr.rows.cend())
            continue;
        ++compared;
        if (!mirrored(it.value(), other.value(), width))
            failures << QStringLiteral("mirrored: row %1 at %2, mirror of %3 expected")
                            .arg(it.key())
                            .arg(rect(it.value()), rect(other.value()));
    }
    if (!compared)
        failures << QStringLiteral("mirrored: the rows from %1 are not in sight left to right").arg(rtl.first);
    for (auto it = rtl.parts.cbegin(); it != rtl.parts.cend(); ++it) {
        const auto other = ltr.parts.constFind(it.key());
        if (other == ltr.parts.cend())
            continue;
        if (!mirrored(it.value(), other.value(), rtl.widths.value(it.key())))
            failures << QStringLiteral("mirrored: %1 (row %2) at %3, mirror of %4 expected")
                            .arg(rtl.names.value(it.key()), it.key(), boxText(it.value()), boxText(other.value()));
    }
    failures.sort();
    return failures;
}

void TestWalk::longPage_data()
{
    // Each long page in both themes: End, Page Down and the wheel reach its
    // last row, Home, Page Up and the wheel bring its head back; it is laid
    // out mirrored a third of the way down; Tab walks all its rows (in the
    // dark theme). With VELMORA_WALK_DIR the picture of its end.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("dark");
    for (int i = 0; i < longPages().size(); ++i)
        for (const bool dark : {true, false})
            QTest::addRow("%s-%s", qPrintable(longPages().at(i).name), dark ? "dark" : "light") << i << dark;
}

void TestWalk::longPage()
{
    QFETCH(int, page);
    QFETCH(bool, dark);
    walkLongPage(longPages().at(page), dark, true, dark);
}

// The home page with 500 blocks, a test function apiece (each has the test
// watchdog's time): its ends in either theme; and Tab along a home page of
// 60 blocks, rows of the same kinds (every kind, then shelves, banners and
// notices) reused a few times over, which Tab walks stop by stop.
LongPage longHomeOf(int blocks)
{
    LongPage page{"home", "/", blocks + 1, {}, leaveLongHome};
    page.opened = [blocks](QQuickItem *root, const QString &base) { showLongHome(root, base, blocks); };
    return page;
}

const LongPage &longHomePage(int blocks)
{
    static const LongPage ends = longHomeOf(500);
    static const LongPage tab = longHomeOf(60);
    return blocks == 500 ? ends : tab;
}

void TestWalk::longHomeDark()
{
    walkLongPage(longHomePage(500), true, true, false);
}

void TestWalk::longHomeLight()
{
    walkLongPage(longHomePage(500), false, true, false);
}

void TestWalk::longHomeTab()
{
    walkLongPage(longHomePage(60), true, false, true);
}

void TestWalk::walkLongPage(const LongPage &long_, bool dark, bool ends, bool tab)
{
    closeDialogs();
    signIn(true);
    useTheme(dark);
    useSize(QSize(1000, 700));
    takeQmlWarnings();
    // What the service serves now, not what an earlier view of the page
    // kept.
    if (long_.fill)
        long_.fill();
    QueryCache::clear();
    const auto empty = qScopeGuard([&] {
        if (long_.empty)
            long_.empty();
        QueryCache::clear();
    });
    open(long_.location);
    if (long_.opened)
        long_.opened(topPage(), service_->url());
    QPointer<QQuickItem> list;
    QTRY_VERIFY2_WITH_TIMEOUT((list = longList()) && list->property("count").toInt() >= long_.rows,
                              list ? qPrintable(QStringLiteral("%1 rows").arg(list->property("count").toInt()))
                                   : "the page's scroll view is not one list view",
                              30000);
    waitSettled(window_.get(), topPage());
    movePointerAway();

    QStringList failures = reachTop(list, QStringLiteral("open"));
    if (ends) {
        failures << reachEnd(list, QStringLiteral("End"));
        if (!out_.isEmpty()) {
            const QImage picture = window_->grabWindow();
            QVERIFY(picture.save(
                QDir(out_).filePath(QStringLiteral("long-%1-%2-end.png").arg(long_.name, dark ? "dark" : "light")),
                "PNG"));
        }
        failures << reachTop(list, QStringLiteral("Home"));
        failures << reachEnd(list, QStringLiteral("PageDown"));
        failures << reachTop(list, QStringLiteral("PageUp"));
        failures << reachEnd(list, QStringLiteral("wheel"));
        failures << reachTop(list, QStringLiteral("wheel"));
        failures << mirroredPartWay(list);
        // The shelves in sight page on, and the page moves on by a few screens
        // (its rows reused for other blocks, a shelf's for another shelf's).
        for (int round = 0; round < 3; ++round) {
            std::function<void(QQuickItem *)> page = [&](QQuickItem *item) {
                if (!item->isVisible())
                    return;
                if (item->objectName() == u"postsShelf" && inSight(list, boxInList(list, item)))
                    QMetaObject::invokeMethod(item, "page", Q_ARG(QVariant, 1));
                for (QQuickItem *child : item->childItems())
                    page(child);
            };
            page(list);
            settleList(list);
            const double end = numberOf(list, "originY") + numberOf(list, "contentHeight") - list->height();
            WheelStep::scrollTo(list, std::min(end, numberOf(list, "contentY") + 3 * list->height()));
            settleList(list);
        }
    }
    if (tab)
        failures << tabAlong(list);
    const QStringList warnings = takeQmlWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

QTEST_MAIN(TestWalk)
#include "tst_walk.moc"
