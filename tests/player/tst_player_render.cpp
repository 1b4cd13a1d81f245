// The player view on the OpenGL scene graph under Xvfb: libmpv draws a
// paused frame into the window, and the menus open over it; subtitle lines
// take their own direction and stay above the bars; the next item loads
// over black. The pictures with a menu open are kept in the test folder
// (player-menu.png for the subtitle menu, player-menu-speed.png,
// player-menu-audio.png), and those with the bars shown and hidden
// (player-bars-shown.png, player-bars-hidden.png).
#include "clips.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/net/systemproxy.h"
#include "core/store/storage.h"
#include "pages/reels/clipplayer.h"
#include "player/mpvbackend.h"
#include "player/playercontroller.h"
#include "player/playerview.h"
#include "support/qmlwarnings.h"
#include "support/waits.h"
#include "ui/fonts.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PlayerPlugin)

using namespace velmora;
using namespace std::chrono_literals;

namespace {

constexpr int timeout = 60000;

// Distinct colours (in steps of 32 per channel) in an area: a blank or
// single-coloured picture has one or two.
int colourCount(const QImage &image, QRect area)
{
    QHash<int, int> seen;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3) {
            const QRgb c = image.pixel(x, y);
            ++seen[(qRed(c) / 32) << 6 | (qGreen(c) / 32) << 3 | (qBlue(c) / 32)];
        }
    return int(seen.size());
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Loads the scene into the view with the properties and shows it at the size.
void showScene(QQuickView &view, const QString &file, QSize size, const QVariantMap &properties = {})
{
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties(properties);
    view.setSource(QUrl::fromLocalFile(file));
    view.resize(size);
    view.show();
}

} // namespace

class TestPlayerRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pausedFrameAndMenu();
    void clipCoversItsCard();
    void subtitleDirections_data();
    void subtitleDirections();
    void subtitlesRiseAboveTheBars();
    void nextItemStartsBlack();
    void shortClipShowsItsLastFrame_data();
    void shortClipShowsItsLastFrame();
    void cleanupTestCase();

private:
    // The player's whole view in a window, playing the item; false when the
    // scene graph cannot draw it here (the test is then skipped).
    bool openPlayer(QQuickView &view, const PlayItem &item);
    // The dark clip of the subtitle tests, made once; long enough that a
    // busy machine is done looking before it ends (and the bars show).
    bool makeDarkClip();
    static constexpr int darkSeconds = 59;
    // A libmpv player that keeps a file's last frame at its end, drawn by a
    // view of the type in a small window that shows nothing else; false when
    // the scene graph cannot draw it here.
    bool openShortClipPlayer(QQuickView &view, const QString &viewType, std::unique_ptr<MpvBackend> &backend);
    // The short clip of the frames, made once.
    QString shortClip(int frames);

    QTemporaryDir dir_;
    QString clip_;
    QString darkClip_;
    QHash<int, QString> shortClips_;
};

void TestPlayerRender::initTestCase()
{
    velmora::testing::failOnQmlWarnings();
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X server with OpenGL (run under xvfb-run)");
    AppLog::init(dir_.path());
    storage = velmora::waitFor(Storage::open(dir_.path()));
    SystemProxy::setSource([] { return std::optional<platform::ProxyValues>(); });
    registerFonts();
    clip_ = dir_.filePath("clip.mkv");
    QString error;
    if (!testing::makeTwoTrackClip(clip_, 5, "640x360", &error))
        QSKIP(qPrintable("no clip: " + error));
    PlayerController::setDefaultBackendFactory(MpvBackend::factory({"libmpv", "null"}));
}

void TestPlayerRender::pausedFrameAndMenu()
{
    QQuickView view;
    showScene(view, QStringLiteral(VELMORA_PLAYER_QML "/PlayerScene.qml"), QSize(1280, 800));
    QCOMPARE(view.status(), QQuickView::Ready);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (view.rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        QSKIP("the scene graph is not on OpenGL here");

    PlayerController *controller = PlayerController::instance();
    PlayRequest request;
    request.title = QStringLiteral("نمونه");
    PlayItem item;
    item.url = clip_;
    item.positionKey = QStringLiteral("1");
    item.label = QStringLiteral("قسمت 1");
    request.items = {item};
    spawn(controller->play(request));
    QTRY_VERIFY_WITH_TIMEOUT(controller->ready(), timeout);
    auto *video = qobject_cast<MpvVideoSource *>(controller->video());
    QVERIFY(video);
    QTRY_VERIFY_WITH_TIMEOUT(video->framesRendered() > 3, timeout);
    velmora::waitFor(controller->togglePause());
    QTRY_VERIFY_WITH_TIMEOUT(controller->paused(), timeout);

    // The middle of the window, away from the bars: the test picture.
    const QRect middle(200, 150, 880, 450);
    // Paused: two pictures taken a while apart show the same frame, and no
    // frame comes between them. A frame already on its way when the pause
    // came may still land; then the pair is taken again. Playing, frames
    // keep coming and the wait fails.
    QImage paused;
    const auto stillFrame = [&] {
        const int frames = video->framesRendered();
        paused = view.grabWindow();
        QTest::qWait(300);
        const QImage later = view.grabWindow();
        return video->framesRendered() == frames && !paused.isNull() && later.copy(middle) == paused.copy(middle);
    };
    QTRY_VERIFY_WITH_TIMEOUT(stillFrame(), timeout);
    QVERIFY2(colourCount(paused, middle) > 8, "the video area is blank");

    // The subtitle menu over it, at the bottom right.
    auto *playerView = findItem(view.rootObject(), QStringLiteral("playerView"));
    QVERIFY(playerView);
    auto *state = qvariant_cast<PlayerViewState *>(playerView->property("viewState"));
    QVERIFY(state);
    auto *panel = findItem(view.rootObject(), QStringLiteral("menuPanel"));
    QVERIFY(panel);
    // (A grab lays the window out first: the panel has its size in it.)
    for (const auto &[menu, file] : {std::pair{PlayerViewState::Menu::Speed, "player-menu-speed.png"},
                                     std::pair{PlayerViewState::Menu::Audio, "player-menu-audio.png"}}) {
        state->toggleMenu(menu);
        QTRY_VERIFY(panel->isVisible());
        view.grabWindow().save(QString::fromLatin1(file));
    }
    state->toggleMenu(PlayerViewState::Menu::Subs);
    QTRY_VERIFY(panel->isVisible());
    const QImage menu = view.grabWindow();
    menu.save(QStringLiteral("player-menu.png"));
    const QPointF corner = panel->mapToScene(QPointF(panel->width(), panel->height()));
    QVERIFY(qAbs(corner.x() - (1280 - 20)) < 1);
    QVERIFY(qAbs(corner.y() - (800 - 70)) < 1);
    // The panel is dark where the video was colourful.
    const QRect inside(int(corner.x() - panel->width() + 30), int(corner.y() - 40), int(panel->width() - 60), 20);
    int dark = 0;
    for (int x = inside.left(); x < inside.right(); x += 2)
        dark += qGray(menu.pixel(x, inside.top())) < 60 ? 1 : 0;
    QVERIFY2(dark > inside.width() / 4, "no dark panel at the menu's place");

    velmora::waitFor(controller->close());
    QVERIFY(!controller->active());
}

void TestPlayerRender::clipCoversItsCard()
{
    // A wide clip in the reels' tall card is cropped to fill it: no black
    // bands above and below the picture.
    ClipPlayer::backendFactory() = MpvBackend::factory({"libmpv", "null"});
    std::unique_ptr<ClipPlayer> clip = ClipPlayer::create();
    QVERIFY(clip);
    const QString card = dir_.filePath(QStringLiteral("Card.qml"));
    QVERIFY(testing::writeText(card,
                               QStringLiteral("import QtQuick\nimport Velmora.Media\n"
                                              "Rectangle { required property QtObject video; color: \"black\"\n"
                                              "  VideoView { anchors.fill: parent; source: parent.video } }\n")));
    QQuickView view;
    showScene(view, card, QSize(270, 480), {{QStringLiteral("video"), QVariant::fromValue(clip->video())}});
    QCOMPARE(view.status(), QQuickView::Ready);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (view.rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        QSKIP("the scene graph is not on OpenGL here");
    velmora::waitFor(clip->backend()->command({QStringLiteral("loadfile"), clip_}));
    auto *video = qobject_cast<MpvVideoSource *>(clip->video());
    QVERIFY(video);
    QTRY_VERIFY_WITH_TIMEOUT(video->framesRendered() > 3, timeout);
    velmora::waitFor(clip->pause());
    // Frames have been drawn: any picture of the clip fills the card.
    const QImage frame = view.grabWindow();
    QVERIFY(!frame.isNull());
    // Letterboxed, the 16:9 picture would leave the top and bottom 160 px
    // black.
    const int w = frame.width(), h = frame.height();
    QVERIFY2(colourCount(frame, QRect(10, 10, w - 20, h / 4)) > 4, "the top of the card is blank");
    QVERIFY2(colourCount(frame, QRect(10, h * 3 / 4, w - 20, h / 4 - 10)) > 4, "the bottom of the card is blank");
    velmora::waitFor(clip->stop());
}

bool TestPlayerRender::openPlayer(QQuickView &view, const PlayItem &item)
{
    showScene(view, QStringLiteral(VELMORA_PLAYER_QML "/PlayerScene.qml"), QSize(1280, 800));
    if (view.status() != QQuickView::Ready || !QTest::qWaitForWindowExposed(&view)
        || view.rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        return false;
    PlayRequest request;
    request.title = QStringLiteral("نمونه");
    request.items = {item};
    request.history = false;
    spawn(PlayerController::instance()->play(request));
    return true;
}

bool TestPlayerRender::makeDarkClip()
{
    if (!darkClip_.isEmpty())
        return true;
    const QString path = dir_.filePath("dark.mkv");
    QString error;
    if (!testing::makeDarkClip(path, darkSeconds, "640x360", &error)) {
        qInfo("no clip: %s", qPrintable(error));
        return false;
    }
    darkClip_ = path;
    return true;
}

namespace {

// The bright pixels (subtitle text drawn in white) of an area.
QList<QPoint> brightPixels(const QImage &image, QRect area)
{
    QList<QPoint> out;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) > 200)
                out.append(QPoint(x, y));
        }
    return out;
}

QRect boundsOf(const QList<QPoint> &points)
{
    QRect r;
    for (const QPoint &p : points)
        r |= QRect(p, QSize(1, 1));
    return r;
}

PlayItem itemFor(const QString &url, const QString &subtitle = {})
{
    PlayItem item;
    item.url = url;
    item.positionKey = QStringLiteral("render");
    if (!subtitle.isEmpty())
        item.subtitleUrl = subtitle;
    return item;
}

} // namespace

void TestPlayerRender::subtitleDirections_data()
{
    // A word and ten full stops: a line laid out right to left has the word
    // at its right end, one laid out left to right at its left end.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("wordOnTheRight");
    QTest::newRow("Persian") << QStringLiteral("سلام..........") << true;
    QTest::newRow("Latin") << QStringLiteral("Hello..........") << false;
}

void TestPlayerRender::subtitleDirections()
{
    QFETCH(QString, line);
    QFETCH(bool, wordOnTheRight);
    if (!makeDarkClip())
        QSKIP("no clip");
    const QString srt = dir_.filePath(QStringLiteral("%1.srt").arg(QTest::currentDataTag()));
    QVERIFY(testing::writeText(srt, testing::srtText(line, darkSeconds)));
    QQuickView view;
    if (!openPlayer(view, itemFor(darkClip_, srt)))
        QSKIP("the scene graph is not on OpenGL here");
    PlayerController *controller = PlayerController::instance();
    QTRY_VERIFY_WITH_TIMEOUT(controller->ready(), timeout);
    velmora::waitFor(controller->togglePause());
    QTRY_VERIFY_WITH_TIMEOUT(controller->paused(), timeout);

    // The lower half of the window above the bottom bar (shown while
    // paused), where the subtitle is drawn.
    auto *seekBar = findItem(view.rootObject(), QStringLiteral("seekBar"));
    QVERIFY(seekBar);
    const QRect lower(0, 400, 1280, int(seekBar->mapToScene(QPointF(0, 0)).y()) - 400);
    QList<QPoint> ink;
    QTRY_VERIFY_WITH_TIMEOUT((ink = brightPixels(view.grabWindow(), lower)).size() > 100, timeout);
    const QRect bounds = boundsOf(ink);
    // The word's letters reach above the full stops: the ink in the upper
    // half of the line belongs to the word.
    double sum = 0;
    int count = 0;
    for (const QPoint &p : ink) {
        if (p.y() < bounds.center().y()) {
            sum += p.x();
            ++count;
        }
    }
    QVERIFY(count > 0);
    const double wordAt = sum / count;
    const QString where = QStringLiteral("word at %1 in %2..%3").arg(wordAt).arg(bounds.left()).arg(bounds.right());
    if (wordOnTheRight)
        QVERIFY2(wordAt > bounds.center().x() + bounds.width() / 8, qPrintable(where));
    else
        QVERIFY2(wordAt < bounds.center().x() - bounds.width() / 8, qPrintable(where));
    velmora::waitFor(controller->close());
}

void TestPlayerRender::subtitlesRiseAboveTheBars()
{
    const auto hideAfter = PlayerViewTiming::hideAfter;
    PlayerViewTiming::hideAfter = 500ms;
    auto restore = qScopeGuard([hideAfter] { PlayerViewTiming::hideAfter = hideAfter; });
    if (!makeDarkClip())
        QSKIP("no clip");
    const QString srt = dir_.filePath(QStringLiteral("bars.srt"));
    QVERIFY(testing::writeText(srt, testing::srtText(QStringLiteral("زیرنویس بالای نوار"), darkSeconds)));
    QQuickView view;
    if (!openPlayer(view, itemFor(darkClip_, srt)))
        QSKIP("the scene graph is not on OpenGL here");
    PlayerController *controller = PlayerController::instance();
    QTRY_VERIFY_WITH_TIMEOUT(controller->ready(), timeout);
    auto *bar = findItem(view.rootObject(), QStringLiteral("bottomBar"));
    auto *seekBar = findItem(view.rootObject(), QStringLiteral("seekBar"));
    QVERIFY(bar && seekBar);
    auto *state = qvariant_cast<PlayerViewState *>(findItem(view.rootObject(), "playerView")->property("viewState"));
    QVERIFY(state);
    const int seekBarTop = int(seekBar->mapToScene(QPointF(0, 0)).y());

    // The middle columns of the lower half: away from the buttons and the
    // time, only the subtitle is bright there. Each look grabs the window,
    // which takes long on a busy machine: the waits are by the clock.
    const QRect middle(440, 400, 400, 400);
    int lowest = -1;
    auto lowestInk = [&] {
        const QRect b = boundsOf(brightPixels(view.grabWindow(), middle));
        lowest = b.isNull() ? -1 : b.bottom();
        return lowest;
    };
    const auto where = [&] {
        return QStringLiteral("lowest ink at %1, seek bar at %2, sub-pos %3")
            .arg(lowest)
            .arg(seekBarTop)
            .arg(controller->subtitlePositionNow());
    };
    // Paused, the bars show: the subtitle is above the seek bar.
    velmora::waitFor(controller->togglePause());
    QTRY_VERIFY_WITH_TIMEOUT(controller->paused(), timeout);
    QVERIFY2(QTest::qWaitFor([&] { return lowestInk() > 0 && lowest < seekBarTop; }, timeout), qPrintable(where()));
    view.grabWindow().save(QStringLiteral("player-bars-shown.png"));
    // Playing, the bars hide and the subtitle goes back down over where
    // the bar was.
    velmora::waitFor(controller->togglePause());
    QTRY_VERIFY_WITH_TIMEOUT(!controller->paused(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!state->barsShown(), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(bar->childItems().value(0)->opacity(), 0.0, timeout);
    QVERIFY2(QTest::qWaitFor([&] { return lowestInk() > seekBarTop; }, timeout), qPrintable(where()));
    view.grabWindow().save(QStringLiteral("player-bars-hidden.png"));
    // Shown again (the pointer moves), up again over the playing video; they
    // stay shown now while the test looks, however long that takes (a timer
    // takes its interval when it starts).
    PlayerViewTiming::hideAfter = 1h;
    state->wake();
    QVERIFY2(QTest::qWaitFor([&] { return lowestInk() > 0 && lowest < seekBarTop; }, timeout), qPrintable(where()));
    QVERIFY(!controller->paused());
    velmora::waitFor(controller->close());
}

void TestPlayerRender::nextItemStartsBlack()
{
    // A server that takes the connection and never answers: the next item
    // stays loading.
    QTcpServer silent;
    QList<QTcpSocket *> held;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            held.append(s);
    });
    // Long enough to be still playing when a busy machine has looked at
    // the black between: the picture comes back with a new frame.
    const QString longClip = dir_.filePath("long.mkv");
    QString error;
    if (!testing::makePlainClip(longClip, 40, "640x360", &error))
        QSKIP(qPrintable("no clip: " + error));
    QQuickView view;
    if (!openPlayer(view, itemFor(longClip)))
        QSKIP("the scene graph is not on OpenGL here");
    PlayerController *controller = PlayerController::instance();
    MpvVideoSource *video = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((video = qobject_cast<MpvVideoSource *>(controller->video())), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(video->framesRendered() > 3, timeout);
    const QRect middle(200, 150, 880, 450);
    QTRY_VERIFY_WITH_TIMEOUT(colourCount(view.grabWindow(), middle) > 8, timeout);

    PlayRequest next;
    next.title = QStringLiteral("بعدی");
    next.items = {itemFor(QStringLiteral("http://127.0.0.1:%1/next.mkv").arg(silent.serverPort()))};
    next.history = false;
    spawn(controller->play(next));
    // The last item's picture goes while the next one loads (left and
    // right of the spinner).
    QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), timeout);
    const QRect left(200, 150, 380, 450);
    const QRect right(700, 150, 380, 450);
    // Each look grabs the window, which takes long on a busy machine: the
    // waits are by the clock.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage now = view.grabWindow();
            return colourCount(now, left) == 1 && colourCount(now, right) == 1;
        },
        timeout));
    const QImage loading = view.grabWindow();
    QVERIFY2(qGray(loading.pixel(left.center())) < 16 && qGray(loading.pixel(right.center())) < 16,
             "the view is not black while the next item loads");
    QVERIFY(!controller->ready());
    // And the item after it shows its picture again.
    spawn(controller->play([&] {
        PlayRequest again = next;
        again.items = {itemFor(longClip)};
        return again;
    }()));
    QVERIFY(QTest::qWaitFor([&] { return colourCount(view.grabWindow(), middle) > 8; }, timeout));
    velmora::waitFor(controller->close());
    qDeleteAll(held);
}

bool TestPlayerRender::openShortClipPlayer(QQuickView &view, const QString &viewType,
                                           std::unique_ptr<MpvBackend> &backend)
{
    PlayerConfig config;
    config.options = {{QStringLiteral("keep-open"), QStringLiteral("yes")}};
    config.logLevel = QStringLiteral("error");
    backend = MpvBackend::create(config, {QStringLiteral("libmpv"), QStringLiteral("null")});
    const QString scene = dir_.filePath(viewType + QStringLiteral(".qml"));
    if (!testing::writeText(
            scene,
            QStringLiteral("import QtQuick\nimport Velmora.Media\n"
                           "Rectangle { required property QtObject video; color: \"black\"\n"
                           "  %1 { objectName: \"video\"; anchors.fill: parent; source: parent.video } }\n")
                .arg(viewType)))
        return false;
    showScene(view, scene, QSize(320, 180), {{QStringLiteral("video"), QVariant::fromValue(backend->video())}});
    return view.status() == QQuickView::Ready && QTest::qWaitForWindowExposed(&view)
        && view.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
}

QString TestPlayerRender::shortClip(int frames)
{
    QString &path = shortClips_[frames];
    if (path.isEmpty()) {
        const QString file = dir_.filePath(QStringLiteral("short-%1.mkv").arg(frames));
        QString error;
        if (testing::makeShortClip(file, frames, QStringLiteral("320x180"), &error))
            path = file;
        else
            qInfo("no clip: %s", qPrintable(error));
    }
    return path;
}

namespace {

// libmpv's own answer, asked on this thread without taking its events:
// the file played to its end (and keeps its last frame).
bool endReached(MpvVideoSource *video)
{
    int flag = 0;
    return mpv_get_property(video->link()->handle.get(), "eof-reached", MPV_FORMAT_FLAG, &flag) >= 0 && flag;
}

} // namespace

void TestPlayerRender::shortClipShowsItsLastFrame_data()
{
    // Busy: the clip comes and ends while the UI thread is busy; the window
    // is drawn meanwhile (each grab syncs and draws on the render thread),
    // but libmpv's news of the file waits. Hidden: the view is hidden while
    // the clip comes and ends. Either way no new frame comes afterwards.
    QTest::addColumn<QString>("viewType");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("hidden");
    for (const QString type : {QStringLiteral("VideoView"), QStringLiteral("WindowVideoView")}) {
        const QByteArray name = type == u"VideoView" ? "card" : "window";
        QTest::newRow(name + ", busy, one frame") << type << 1 << false;
        QTest::newRow(name + ", busy, five frames") << type << 5 << false;
        QTest::newRow(name + ", hidden, one frame") << type << 1 << true;
    }
}

void TestPlayerRender::shortClipShowsItsLastFrame()
{
    // A clip too short for any frame of it to come once the view could draw
    // it: the view still shows the last frame, which libmpv keeps.
    QFETCH(QString, viewType);
    QFETCH(int, frames);
    QFETCH(bool, hidden);
    const QString clip = shortClip(frames);
    if (clip.isEmpty())
        QSKIP("no clip");
    QQuickView view;
    std::unique_ptr<MpvBackend> backend;
    if (!openShortClipPlayer(view, viewType, backend))
        QSKIP("the scene graph is not on OpenGL here");
    auto *video = qobject_cast<MpvVideoSource *>(backend->video());
    QVERIFY(video);
    QTRY_VERIFY_WITH_TIMEOUT(video->attached(), timeout);
    QQuickItem *item = findItem(view.rootObject(), QStringLiteral("video"));
    QVERIFY(item);
    const QRect all(0, 0, 320, 180);
    if (hidden)
        item->setVisible(false);
    // As before every file the main player opens: black until it shows.
    backend->clearVideo();
    velmora::waitFor(backend->command({QStringLiteral("loadfile"), clip}));
    if (hidden) {
        QTRY_VERIFY_WITH_TIMEOUT(endReached(video), timeout);
        QCOMPARE(colourCount(view.grabWindow(), all), 1);
        item->setVisible(true);
    } else {
        QDeadlineTimer deadline(timeout);
        while (!endReached(video) && !deadline.hasExpired())
            view.grabWindow();
        QVERIFY2(endReached(video), "the clip did not end");
    }
    QVERIFY2(QTest::qWaitFor([&] { return colourCount(view.grabWindow(), all) > 8; }, timeout),
             "the clip's last frame is not shown");
}

void TestPlayerRender::cleanupTestCase()
{
    SystemProxy::reset();
}

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TestPlayerRender test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_render.moc"
