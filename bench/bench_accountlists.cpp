// The account pages that list everything the service sends in one answer,
// with answers of 10, 1,000 and 10,000 items: the support tickets and the
// content requests. For each size, in a process of its own, it prints the UI
// thread's longest block from the moment the view is made until the whole
// answer is in its list and drawn, and the resident memory then; and the
// growth of memory from 1,000 to 10,000 items against the view with 10. The
// answers come from the fake service on a thread of its own.
//
//   bench_accountlists [--quick] [--scene tickets|requests]
//
// --quick measures 10 and 100 items, to check that everything runs and that
// every item reaches the list; no time is judged. Exits 2 when something
// could not be measured.

#include "pagebench.h"

#include "core/boot/seams.h"
#include "core/net/request.h"
#include "core/query/querybuilder.h"
#include "pages/account/requestsstate.h"
#include "pages/account/ticketsstate.h"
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

const char *const statuses[] = {"pending", "answered", "closed", "progress"};

Json ticket(int i)
{
    const std::string id = std::to_string(i + 1);
    return Json{{"ID", i + 1},
                {"title", "مشکل در پخش قسمت " + id},
                {"created_at", "۱۴۰۳/۰۲/" + std::to_string(1 + i % 28)},
                {"status", statuses[i % 4]}};
}

Json request(int i)
{
    const std::string id = std::to_string(i + 1);
    Json r{{"ID", i + 1},
           {"type", i % 2 ? "series" : "movie"},
           {"title", "Sample title " + id},
           {"release", std::to_string(1990 + i % 35)},
           {"created_at", "۱۴۰۳/۰۲/" + std::to_string(1 + i % 28)},
           {"status", i % 3 ? "pending" : "confirmed"}};
    if (i % 3 == 0)
        r["message"] = "به زودی به سایت اضافه می‌شود.";
    return r;
}

const char *ticketsScene = R"(
import QtQuick
import Velmora.Pages.Account

Item {
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    TicketsView {
        anchors.fill: parent
    }
}
)";

const char *requestsScene = R"(
import QtQuick
import Velmora.Pages.Account

Item {
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    RequestsView {
        anchors.fill: parent
    }
}
)";

int child(const QStringList &args)
{
    const QString scene = argValue(args, "--scene", "tickets");
    const int items = argValue(args, "--items", "10").toInt();
    setSigningKey(velmora::testing::testKey);
    registerFonts();
    Theme::instance()->apply(true);

    // The service on a thread of its own, made there.
    QThread serviceThread;
    QObject anchor;
    velmora::testing::FakeService *service = nullptr;
    const QString base = startService(anchor, serviceThread, service, [&](velmora::testing::FakeService &fake) {
        Json tickets = Json::array();
        Json requests = Json::array();
        for (int i = 0; i < items; ++i) {
            tickets.push_back(ticket(i));
            requests.push_back(request(i));
        }
        fake.routeJson("/r/user-tickets", Json{{"items", std::move(tickets)}});
        fake.routeJson("/r/user-requests", Json{{"items", std::move(requests)}, {"count", items}});
    });
    if (base.isEmpty())
        return 2;

    SessionLink link;
    link.route = [base](const QString &key) -> std::optional<QString> { return base + key; };
    link.isLoggedIn = [] { return true; };
    sessionLink = &link;

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.resize(1280, 800);
    view.show();
    pause(300);
    warmFonts(view);

    BlockProbe probe;
    probe.start();
    QQmlComponent component(view.engine());
    component.setData(scene == QLatin1String("requests") ? requestsScene : ticketsScene,
                      QUrl(QStringLiteral("bench.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *item = qobject_cast<QQuickItem *>(root.get());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    item->setParentItem(view.contentItem());

    auto full = [&] {
        if (scene == QLatin1String("requests")) {
            auto *state = root->findChild<RequestsState *>();
            return state && state->count() == items;
        }
        auto *state = root->findChild<TicketsState *>();
        return state && state->rows().size() == items;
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
    const QStringList scenes = args.contains("--scene")
        ? QStringList{argValue(args, "--scene")}
        : QStringList{QStringLiteral("tickets"), QStringLiteral("requests")};
    bool ok = true;
    for (const QString &scene : scenes) {
        const char *title = scene == QLatin1String("requests") ? "content requests" : "support tickets";
        ok = measureScene(title, args, {QStringLiteral("--scene"), scene}) && ok;
    }
    return ok ? 0 : 2;
}
