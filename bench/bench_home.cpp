// The home page as a user opens it, with 10, 1,000 and 10,000 blocks in
// the server's settings (posts shelves mostly, with banners and notices
// among them): for each size, in a process of its own, the UI thread's
// longest block from the moment the page is made until the shelves in view
// have their posts and are drawn, and the resident memory then; and the
// growth of memory from 1,000 to 10,000 blocks against the page with 10.
// Two roads: the page made first and its blocks arriving (the client's
// first page, made while the settings' answer comes), and a new page pushed
// while the session holds the settings (the title bar's home link once the
// start-up has settled), whose blocks are there as the page is made: the
// first home page lies beneath it, hidden as the page stack hides it, and
// has fetched the shelves' answers, which the new page's shelves find in
// the query cache. The push is measured with 500 blocks too. The shelves'
// answers come from the fake service on a thread of its own. The page
// opens in a window that has drawn a stand-in for the client's shell first
// (its modules loaded, text drawn), as the client's first page does; what
// is made over frames counts until nothing is left to make.
//
//   bench_home [--quick] [--road answer|push]
//
// --quick measures 10 and 100 blocks, to check that everything runs; no
// time is judged. Exits 2 when something could not be measured.

#include "pagebench.h"

#include "core/boot/appsettings.h"
#include "core/boot/seams.h"
#include "core/net/request.h"
#include "pages/home/homepagestate.h"
#include "pages/home/postsshelfstate.h"
#include "state/session.h"
#include "support/fakeservice.h"
#include "support/testutil.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)

using namespace velmora;
using namespace velmora::bench;

namespace {

Json post(int i)
{
    const std::string id = std::to_string(i + 1);
    return Json{{"ID", i + 1},
                {"post_title", "دانلود فیلم نمونه " + id},
                {"movie_name", "Sample " + id},
                {"short_title", "Sample " + id},
                {"imdb_score", "7.4"},
                {"year", "2024"},
                {"genre", "درام"}};
}

// Block i of the settings: a banner every tenth, a notice every tenth, the
// rest posts shelves, each with an address of its own.
Json block(int i, const QString &base)
{
    if (i % 10 == 3)
        return Json{{"component", "BannerPost"},
                    {"title", "ویژه " + std::to_string(i)},
                    {"postId", 100 + i},
                    {"imdb_score", "8.1"}};
    if (i % 10 == 7)
        return Json{{"component", "notificationHome"}, {"text", "خبر " + std::to_string(i)}};
    return Json{{"component", "PostsSlider"},
                {"title", "قفسه " + std::to_string(i)},
                {"url", (base + QStringLiteral("posts")).toStdString()},
                {"taxonomy", "category"},
                {"term_id", i + 1}};
}

const char *homeScene = R"(
import QtQuick
import Velmora.Pages.Home

Item {
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    HomePage {
        anchors.fill: parent
    }
}
)";

// What the client's shell holds before its first page: the modules a page
// shares with it and text in the interface's font.
const char *shellScene = R"(
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

Item {
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }
    Text {
        text: "خانه فیلم‌ها سریال‌ها"
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.bold: true
        color: Theme.colors.text
    }
    Text {
        y: 30
        text: "جستجو"
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.colors.textMuted
    }
}
)";

int child(const QStringList &args)
{
    const int items = argValue(args, "--items", "10").toInt();
    const bool pushed = argValue(args, "--road", "answer") == QLatin1String("push");
    setSigningKey(velmora::testing::testKey);
    registerFonts();
    Theme::instance()->apply(true);

    // The service on a thread of its own, made there.
    QThread serviceThread;
    QObject anchor;
    velmora::testing::FakeService *service = nullptr;
    const QString base = startService(anchor, serviceThread, service, [&](velmora::testing::FakeService &fake) {
        Json posts = Json::array();
        for (int i = 0; i < 12; ++i)
            posts.push_back(post(i));
        fake.routeJson("/r/posts", Json{{"posts", std::move(posts)}});
    });
    if (base.isEmpty())
        return 2;

    SessionLink link;
    link.route = [base](const QString &key) -> std::optional<QString> { return base + key; };
    link.isLoggedIn = [] { return false; };
    sessionLink = &link;
    AppSettings settings;
    {
        Json list = Json::array();
        for (int i = 0; i < items; ++i)
            list.push_back(block(i, base));
        const JsonRef shared = makeRef(std::move(list));
        for (const Json &b : *shared)
            settings.homeBlocks.emplace_back(subRef(shared, &b));
    }

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.resize(1280, 800);
    view.show();
    pause(300);
    // The client opens its first page in a window whose shell is drawn: the
    // Qt Quick modules and the interface's kit are loaded and text in the
    // interface's font has been drawn. So is it here, before the measure.
    {
        QQmlComponent shell(view.engine());
        shell.setData(shellScene, QUrl(QStringLiteral("shell.qml")));
        std::unique_ptr<QObject> drawn(shell.create());
        auto *shellItem = qobject_cast<QQuickItem *>(drawn.get());
        if (!shellItem) {
            std::fprintf(stderr, "%s\n", qPrintable(shell.errorString()));
            return 2;
        }
        shellItem->setParentItem(view.contentItem());
        int shellFrames = 0;
        const auto counting = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { ++shellFrames; });
        waitUntil([&] { return shellFrames >= 2 || (view.update(), false); }, 60000);
        QObject::disconnect(counting);
    }
    pause(300);

    QQmlIncubationController *incubation = view.engine()->incubationController();
    if (!incubation) {
        std::fprintf(stderr, "the view installed no incubation controller\n");
        return 2;
    }
    QQmlComponent component(view.engine());
    component.setData(homeScene, QUrl(QStringLiteral("bench.qml")));
    // A home page made in the window; null when it could not be made.
    const auto openPage = [&]() -> std::unique_ptr<QObject> {
        std::unique_ptr<QObject> root(component.create());
        auto *item = qobject_cast<QQuickItem *>(root.get());
        if (!item || !root->findChild<HomePageState *>()) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return nullptr;
        }
        item->setParentItem(view.contentItem());
        return root;
    };
    // Settled once every shelf made has its answer and nothing is still
    // being made over frames (the window's incubation controller, which
    // the client's window installs too, makes the views made that way);
    // views made over frames make more (a shelf's cells make their cards):
    // settled once five frames in a row found nothing being made.
    const auto waitSettled = [&](QObject *root) {
        const auto shelvesIn = [&] {
            const auto shelves = root->findChildren<PostsShelfState *>();
            if (shelves.isEmpty() || incubation->incubatingObjectCount() > 0)
                return false;
            for (const PostsShelfState *s : shelves)
                if (s->mode() == PostsShelfState::Loading)
                    return false;
            return true;
        };
        if (!waitUntil(shelvesIn, 600000))
            return false;
        int quietFrames = 0;
        const auto counting = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            quietFrames = incubation->incubatingObjectCount() > 0 ? 0 : quietFrames + 1;
        });
        const bool quiet = waitUntil([&] { return quietFrames >= 5 || (view.update(), false); }, 600000);
        QObject::disconnect(counting);
        return quiet;
    };

    // Pushed: the session holds the settings, and the first home page lies
    // beneath, settled and hidden, its shelves' answers in the query cache.
    std::unique_ptr<Session> session;
    std::unique_ptr<QObject> beneath;
    if (pushed) {
        BootResult boot;
        boot.settings = settings;
        session = std::make_unique<Session>(std::move(boot));
        sessionLink = &link;
        beneath = openPage();
        if (!beneath || !waitSettled(beneath.get()))
            return 2;
        qobject_cast<QQuickItem *>(beneath.get())->setVisible(false);
        pause(300);
    }

    BlockProbe probe;
    probe.start();
    std::unique_ptr<QObject> root = openPage();
    if (!root)
        return 2;
    // The settings' answer.
    if (!pushed)
        root->findChild<HomePageState *>()->setSettings(settings);
    if (!waitSettled(root.get()))
        return 2;
    finishSample(view, probe, items);
    root.reset();
    beneath.reset();
    session.reset();
    stopService(anchor, service, serviceThread);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = argumentsOf(argc, argv);
    if (const auto status = runIfChild(argc, argv, args, child))
        return *status;
    QCoreApplication app(argc, argv);
    const bool answered = measureScene("home page, its blocks arriving", args, {"--road", "answer"});
    const bool pushed = measureScene("home page pushed, the blocks there", args, {"--road", "push"});
    // The home link pressed on a long home page (the demo's --home-blocks 500).
    const bool pushed500 = args.contains("--quick")
        || measureScene("home page of 500 blocks pushed, the blocks there", args, {"--road", "push"}, {500});
    return answered && pushed && pushed500 ? 0 : 2;
}
