// The comments as a user opens them, with answers of 10, 1,000 and 10,000
// comments: the title page's list view of its comments, and the
// comments panel of a clip. For each size, in a process of its own, it
// prints the UI thread's longest block from the moment the view is made
// until the whole answer is in its list and drawn, and the resident memory
// then; and the growth of memory from 1,000 to 10,000 comments against the
// view with 10. The answers come from the fake service on a thread of its
// own.
//
//   bench_comments [--quick] [--scene title|reel]
//
// --quick measures 10 and 100 comments, to check that everything runs and
// that every comment reaches the list; no time is judged. Exits 2 when
// something could not be measured.

#include "pagebench.h"

#include "core/boot/seams.h"
#include "core/net/request.h"
#include "pages/reels/reelcommentsstate.h"
#include "pages/title/commentformstate.h"
#include "pages/title/commentitemstate.h"
#include "pages/title/commentrows.h"
#include "pages/title/commentsstate.h"
#include "support/fakeservice.h"
#include "support/testutil.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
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

// A few shapes of comment, so that heights differ as they do in a real list:
// short and long texts, spoilers, replies two deep.
Json titleComment(int i)
{
    const std::string id = std::to_string(i + 1);
    std::string content = "نظر شماره " + id + " درباره این فیلم.";
    for (int k = 0; k < i % 4; ++k)
        content +=
            " بازی‌ها خوب بود و داستان تا پایان کشش داشت، هرچند پایانش "
            "کمی "
            "شتاب‌زده "
            "بود.";
    Json c{{"comment_ID", id},
           {"comment_author", "کاربر " + id},
           {"comment_content", content},
           {"comment_date", "۳ روز"},
           {"votes", Json{{"like", i % 7}, {"dislike", i % 3}}},
           {"spoile", i % 9 == 4}};
    if (i % 5 == 0) {
        Json inner{{"comment_ID", id + "-2"},
                   {"comment_author", "پاسخ‌دهنده"},
                   {"comment_content", "موافقم."},
                   {"replyTo", "کاربر " + id}};
        Json reply{{"comment_ID", id + "-1"}, {"comment_author", "پشتیبانی"}, {"comment_content", "ممنون از نظر شما."},
                   {"role", "editor"},        {"replyTo", "کاربر " + id},     {"replies", Json::array({inner})}};
        c["replies"] = Json::array({reply});
    }
    return c;
}

Json reelComment(int i)
{
    std::string content = "نظر " + std::to_string(i + 1);
    for (int k = 0; k < i % 3; ++k)
        content +=
            " این کلیپ را چند بار دیدم و هر بار چیز تازه‌ای در آن پیدا "
            "کردم.";
    return Json{{"id", i + 1},
                {"author", "کاربر " + std::to_string(i + 1)},
                {"content", content},
                {"date", "۲ ساعت پیش"},
                {"likes", i % 11}};
}

const char *titleScene = R"(
import QtQuick
import Velmora.Ui
import Velmora.Pages.Title

Item {
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    // The title page's list: a head as tall as a title's, then the comments.
    CommentsSection {
        anchors.fill: parent
        postId: 77
        head: Component {
            Item { height: 120 }
        }
    }
}
)";

const char *reelScene = R"(
import QtQuick
import Velmora.Ui
import Velmora.Pages.Reels

Item {
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ReelComments {
        anchors.right: parent.right
        width: 400
        height: parent.height
        reelId: 5
        commentsOpen: true
    }
}
)";

int child(const QStringList &args)
{
    const QString scene = argValue(args, "--scene", "title");
    const int items = argValue(args, "--items", "10").toInt();
    setSigningKey(velmora::testing::testKey);
    registerFonts();
    Theme::instance()->apply(true);

    // The service on a thread of its own, made there.
    QThread serviceThread;
    QObject anchor;
    velmora::testing::FakeService *service = nullptr;
    const QString base = startService(anchor, serviceThread, service, [&](velmora::testing::FakeService &fake) {
        Json title = Json::array();
        Json reel = Json::array();
        for (int i = 0; i < items; ++i) {
            title.push_back(titleComment(i));
            reel.push_back(reelComment(i));
        }
        fake.routeJson("/r/post-comments", Json{{"comments", std::move(title)}, {"total", items}, {"has_more", false}});
        fake.routeJson("/r/reel-comments", Json{{"comments", std::move(reel)}, {"next_page", nullptr}});
    });
    if (base.isEmpty())
        return 2;

    SessionLink link;
    link.route = [base](const QString &key) -> std::optional<QString> { return base + key; };
    link.isLoggedIn = [] { return false; };
    sessionLink = &link;

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.resize(1280, 800);
    view.show();
    pause(300);

    BlockProbe probe;
    probe.start();
    QQmlComponent component(view.engine());
    component.setData(scene == QLatin1String("reel") ? reelScene : titleScene, QUrl(QStringLiteral("bench.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *item = qobject_cast<QQuickItem *>(root.get());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    item->setParentItem(view.contentItem());

    auto full = [&] {
        if (scene == QLatin1String("reel")) {
            auto *state = root->findChild<ReelCommentsState *>();
            return state && state->count() == items && !state->loading();
        }
        auto *state = root->findChild<CommentsState *>();
        return state && state->list()->count() == items && !state->list()->loading();
    };
    if (!waitUntil(full, 600000))
        return 2;
    finishSample(view, probe, items);
    root.reset();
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
    const QStringList scenes = args.contains("--scene") ? QStringList{argValue(args, "--scene")}
                                                        : QStringList{QStringLiteral("title"), QStringLiteral("reel")};
    bool ok = true;
    for (const QString &scene : scenes) {
        const char *title = scene == QLatin1String("reel") ? "clip comments panel" : "title comments section";
        ok = measureScene(title, args, {QStringLiteral("--scene"), scene}) && ok;
    }
    return ok ? 0 : 2;
}
