/*
 * Stands up a whole signed-in or guest session for one test and takes it down again. start() opens
 * storage in a temporary directory, routes the wanted keys to a fake service, and builds the
 * session and router from a hand-made boot result. The test then sets answers, drives its page,
 * and reads back what was sent and which toasts appeared. stop() must follow, since storage, the
 * token, the toasts and the provided router are shared by the whole process.
 */
#pragma once

// A session against the fake service for the account pages' tests: every
// route key "/r/<key>", answered by the handler a test sets (404 without
// one), and "userinfo", which knows the token "good".

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/boot/boot.h"
#include "core/net/request.h"
#include "core/store/storage.h"
#include "state/session.h"
#include "ui/approuter.h"
#include "ui/routerscope.h"
#include "ui/toastcontroller.h"

#include "support/fakeplatform.h"
#include "support/fakeservice.h"
#include "support/metatypes.h"
#include "support/testutil.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace velmora::testing {

class AccountFixture
{
public:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<Session> session;
    std::unique_ptr<AppRouter> router;
    // Looked up when a request arrives, so a test can add or replace an answer while the session
    // is running.
    std::map<QString, FakeHandler> handlers;
    Json user = Json{{"isLogin", true}, {"display_name", "مریم"}};

    // Sets state for the whole process, so once before the first start() is enough.
    static void initOnce()
    {
        setSigningKey(testKey);
        platform::setSecretProtector(std::make_unique<FakeSecretProtector>());
    }

    QString path(const QString &key) const { return QStringLiteral("/r/") + key; }

    // Earlier handlers are dropped here, so answers have to be set after this call. "userinfo" is
    // added by itself and need not be among the keys.
    void start(const QStringList &keys, const QString &token = {}, std::function<void(AppSettings &)> adjust = {})
    {
        dir = std::make_unique<QTemporaryDir>();
        storage = velmora::waitFor(Storage::open(dir->path()));
        service = std::make_unique<FakeService>();
        QVERIFY(service->listen());
        service->setSigningKey(testKey);
        handlers.clear();
        QStringList all = keys;
        all << QStringLiteral("userinfo");
        BootResult boot;
        boot.settings.appName = QStringLiteral("Velmora");
        for (const QString &key : all) {
            boot.settings.appRouts.insert(key, service->url(path(key)));
            service->route(path(key), [this, key](const FakeRequest &r) {
                if (key == u"userinfo") {
                    const bool known = r.header("Authorization") == "Bearer good";
                    // An unknown token still gets a normal answer, one saying that nobody is
                    // signed in.
                    return FakeResponse::json(known ? user : Json{{"isLogin", false}});
                }
                auto it = handlers.find(key);
                return it == handlers.end() ? FakeResponse::empty(404) : it->second(r);
            });
        }
        // Runs after the routes are filled in and before the session takes the settings, so it can
        // change or remove either.
        if (adjust)
            adjust(boot.settings);
        authToken = token;
        boot.token = token;
        // Any token that isn't empty boots with the user, even one that "userinfo" will then deny.
        if (!token.isEmpty())
            boot.user = UserInfo::fromJson(makeRef(user));
        session = std::make_unique<Session>(std::move(boot));
        router = std::make_unique<AppRouter>();
        RouterScope::instance()->provide(router.get());
        toast().clear();
    }

    void answer(const QString &key, const Json &json, std::chrono::milliseconds delay = {})
    {
        handlers[key] = [json, delay](const FakeRequest &) {
            FakeResponse r = FakeResponse::json(json);
            r.headDelay = delay;
            return r;
        };
    }

    void stop()
    {
        // The scope holds a plain pointer to the router, so it is cleared before the router is
        // destroyed.
        RouterScope::instance()->provide(nullptr);
        QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
        session.reset();
        router.reset();
        service.reset();
        // Storage goes after the session and the service, and before the directory that holds its
        // files.
        delete storage.data();
        authToken.clear();
        dir.reset();
    }

    // The fields of the last request to a key.
    QMap<QString, QString> sent(const QString &key) const
    {
        // Stays empty when the key was never asked; of a field sent twice the last value is kept.
        QMap<QString, QString> out;
        if (const FakeRequest *r = service->lastRequest(path(key)))
            for (const auto &[k, v] : r->formFields())
                out.insert(k, v);
        return out;
    }
    int count(const QString &key) const { return service->requestCount(path(key)); }

    static QStringList toasts()
    {
        QStringList out;
        for (const Toast &t : toast().items())
            out << t.text;
        return out;
    }
    static QString lastToast()
    {
        const auto items = toast().items();
        return items.isEmpty() ? QString() : items.last().text;
    }
};

} // namespace velmora::testing
