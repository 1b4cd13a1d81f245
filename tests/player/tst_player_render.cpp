// The player view on the OpenGL scene graph under Xvfb: libmpv draws a
// paused frame into the window, and the menus open over it. The pictures
// with a menu open are kept in the test folder (player-menu.png for the
// subtitle menu, player-menu-speed.png, player-menu-audio.png).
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

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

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
    void cleanupTestCase();

private:
    QTemporaryDir dir_;
    QString clip_;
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
    QTest::qWait(300);

    // The middle of the window, away from the bars: the test picture.
    const QRect middle(200, 150, 880, 450);
    const QImage paused = view.grabWindow();
    QVERIFY(!paused.isNull());
    QVERIFY2(colourCount(paused, middle) > 8, "the video area is blank");
    QTest::qWait(300);
    const QImage later = view.grabWindow();
    QCOMPARE(later.copy(middle), paused.copy(middle)); // paused: the same frame

    // The subtitle menu over it, at the bottom right.
    auto *playerView = findItem(view.rootObject(), QStringLiteral("playerView"));
    QVERIFY(playerView);
    auto *state = qvariant_cast<PlayerViewState *>(playerView->property("viewState"));
    QVERIFY(state);
    auto *panel = findItem(view.rootObject(), QStringLiteral("menuPanel"));
    QVERIFY(panel);
    for (const auto &[menu, file] : {std::pair{PlayerViewState::Menu::Speed, "player-menu-speed.png"},
                                     std::pair{PlayerViewState::Menu::Audio, "player-menu-audio.png"}}) {
        state->toggleMenu(menu);
        QTRY_VERIFY(panel->isVisible());
        QTest::qWait(300);
        view.grabWindow().save(QString::fromLatin1(file));
    }
    state->toggleMenu(PlayerViewState::Menu::Subs);
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QTest::qWait(300);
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
    QTest::qWait(300);
    const QImage frame = view.grabWindow();
    QVERIFY(!frame.isNull());
    // Letterboxed, the 16:9 picture would leave the top and bottom 160 px
    // black.
    const int w = frame.width(), h = frame.height();
    QVERIFY2(colourCount(frame, QRect(10, 10, w - 20, h / 4)) > 4, "the top of the card is blank");
    QVERIFY2(colourCount(frame, QRect(10, h * 3 / 4, w - 20, h / 4 - 10)) > 4, "the bottom of the card is blank");
    velmora::waitFor(clip->stop());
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
