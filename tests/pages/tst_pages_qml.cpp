#include "core/boot/boot.h"
#include "core/boot/seams.h"
#include "core/query/querycache.h"
#include "state/session.h"
#include "support/answeringdialogs.h"
#include "support/fakeservice.h"
#include "support/qmlwarnings.h"
#include "support/quick/readability.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QBuffer>
#include <QImage>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QTcpSocket>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)

using namespace velmora;

// The signed-in session that a page view's test asks for (PageSupport of
// Velmora.Testing): every route key "/r/<key>" on a fake service, which
// answers the add panel's search with two titles.
class PageSupport : public QObject
{
    Q_OBJECT

public:
    PageSupport()
    {
        service_.setCheckClientHeaders(false);
        service_.listen();
        service_.routeJson(QStringLiteral("/r/search-posts-for-list"),
                           Json{{"posts",
                                 Json::array({Json{{"id", 7}, {"title", "پدرخوانده"}, {"year", "1972"}},
                                              Json{{"id", 8}, {"title", "رفقای خوب"}, {"year", "1990"}}})}});
        // One film for the title page, with a poster of its own.
        QImage image(200, 300, QImage::Format_RGB32);
        image.fill(QColor(230, 220, 200));
        QBuffer buffer(&png_);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        service_.route(QStringLiteral("/poster.png"), [this](const testing::FakeRequest &) {
            testing::FakeResponse r;
            r.headers.append({QByteArray("Content-Type"), QByteArray("image/png")});
            r.body = png_;
            return r;
        });
        const std::string poster = service_.url(QStringLiteral("/poster.png")).toStdString();
        // Post 5 is that film; post 6 a series of two seasons, its links
        // open to a signed-in user.
        const Json filmAnswer = Json{{"posts",
                                      Json::array({Json{{"ID", 5},
                                                        {"postType", "movie"},
                                                        {"post_title", "فیلم نمونه"},
                                                        {"movie_name", "Sample"},
                                                        {"thumbnail", poster},
                                                        {"imdb_score", "7.5"},
                                                        {"userRate", "3.5"},
                                                        {"userRateCount", "12"},
                                                        {"trailer", "https://cdn.example/t.mp4"}}})}};
        Json episodes = Json::array();
        for (int e = 1; e <= 3; ++e)
            episodes.push_back(Json{{"name", "قسمت " + std::to_string(e)},
                                    {"isLogin", true},
                                    {"hasAccess", true},
                                    {"link", "https://files.example/e" + std::to_string(e) + ".mkv"},
                                    {"playLink", "https://media.example/e" + std::to_string(e) + ".mkv"}});
        Json seasons = Json::array();
        for (const char *season : {"فصل 1", "فصل 2"})
            seasons.push_back(
                Json{{"name", season}, {"quality", "1080p"}, {"subdub", "زیرنویس چسبیده"}, {"links", episodes}});
        const Json seriesAnswer = Json{{"posts",
                                        Json::array({Json{{"ID", 6},
                                                          {"postType", "serial"},
                                                          {"post_title", "سریال نمونه"},
                                                          {"movie_name", "Sample Show"},
                                                          {"thumbnail", poster},
                                                          {"Links", Json{{"linkRow", seasons}}}}})}};
        // Post 15 is a saved film with every part of the hero: a short title,
        // the facts, a genre, both notes and an update.
        const Json fullAnswer =
            Json{{"posts",
                  Json::array({Json{{"ID", 15},
                                    {"postType", "movie"},
                                    {"post_title", "فیلم کامل"},
                                    {"short_title", "The Full One"},
                                    {"thumbnail", poster},
                                    {"imdb_score", "7.5"},
                                    {"im_rate_count", "18204"},
                                    {"year", Json::array({Json{{"term_id", 2022}, {"name", "2022"}}})},
                                    {"im_duration", "1 ساعت و 52 دقیقه"},
                                    {"ageRate", "13"},
                                    {"genre", Json::array({Json{{"term_id", 3}, {"name", "درام"}}})},
                                    {"plot", "چوپانی پیر تصمیمی می‌گیرد."},
                                    {"dub_info", "زبان اصلی"},
                                    {"quality_info", "1080p WEB-DL"},
                                    {"update", "زیرنویس اضافه شد"},
                                    {"inWatchList", true},
                                    {"userRate", "3.5"},
                                    {"userRateCount", "12"},
                                    {"trailer", "https://cdn.example/t.mp4"}}})}};
        service_.route(QStringLiteral("/r/post-single"),
                       [filmAnswer, seriesAnswer, fullAnswer](const testing::FakeRequest &r) {
                           const QString id = r.queryValue(QStringLiteral("id"));
                           return testing::FakeResponse::json(id == QLatin1String("6")        ? seriesAnswer
                                                                  : id == QLatin1String("15") ? fullAnswer
                                                                                              : filmAnswer);
                       });
        // The home hero's one post, on a white poster: the brightest backing
        // its texts can have.
        QImage white(200, 300, QImage::Format_RGB32);
        white.fill(Qt::white);
        QBuffer whiteBuffer(&whitePng_);
        whiteBuffer.open(QIODevice::WriteOnly);
        white.save(&whiteBuffer, "PNG");
        service_.route(QStringLiteral("/white.png"), [this](const testing::FakeRequest &) {
            testing::FakeResponse r;
            r.headers.append({QByteArray("Content-Type"), QByteArray("image/png")});
            r.body = whitePng_;
            return r;
        });
        service_.routeJson(
            QStringLiteral("/r/popular-posts"),
            Json{{"posts",
                  Json::array({Json{{"ID", 9},
                                    {"post_title", "فیلم روشن"},
                                    {"thumbnail", service_.url(QStringLiteral("/white.png")).toStdString()},
                                    {"imdb_score", "8.1"},
                                    {"year", "2024"},
                                    {"genre", "درام"},
                                    {"plot", "داستان فیلمی که پوستر سفیدی دارد."},
                                    {"update", "قسمت ۵ اضافه شد"}}})}});
        service_.routeJson(QStringLiteral("/r/related-posts"), Json{{"posts", Json::array()}});
        service_.routeJson(QStringLiteral("/r/post-comments"),
                           Json{{"comments", Json::array()}, {"total", 0}, {"has_more", false}});
        service_.routeJson(QStringLiteral("/r/user-tickets"), Json{{"items", Json::array()}});
        service_.routeJson(QStringLiteral("/r/user-requests"), Json{{"items", Json::array()}, {"count", 0}});
        // The SMS sign-in: the code is sent, and every code is wrong.
        service_.routeJson(QStringLiteral("/r/send-otp"), Json{{"error", false}});
        service_.routeJson(QStringLiteral("/r/verify-otp-login"), Json{{"error", true}, {"message", "کد اشتباه است"}});
        // An open ticket of the signed-in user, which takes replies.
        service_.routeJson(
            QStringLiteral("/r/user-ticket"),
            Json{{"ticket",
                  {{"info", {{"title", "پخش"}, {"status", "pending"}, {"user_id", 42}}},
                   {"messages", Json::array({Json{{"user_id", 42}, {"content", "پخش نمی‌شود."}}})}}}});
        service_.routeJson(QStringLiteral("/r/user-ticket-replay"), Json{{"status", "ok"}});
        // The names suggested for an actor or director field: one Persian,
        // one Latin.
        service_.routeJson(
            QStringLiteral("/r/search-tax-names"),
            Json{{"results", Json::array({Json{{"name", "سارا محمدی"}}, Json{{"name", "Sam Rahimi"}}})}});
        // The forms' sends, each taken.
        service_.routeJson(QStringLiteral("/r/user-send-ticket"), Json{{"status", "ok"}});
        service_.routeJson(QStringLiteral("/r/user-send-request"), Json{{"status", "ok"}});
        service_.routeJson(QStringLiteral("/r/create-user-list"), Json{{"status", "ok"}, {"id", 99}});
        service_.routeJson(QStringLiteral("/r/send-comment"), Json{{"error", false}});
        // Public lists, more than a window shows.
        Json lists = Json::array();
        for (int i = 1; i <= 16; ++i)
            lists.push_back(Json{{"id", i}, {"title", "فهرست " + std::to_string(i)}, {"count", 3}});
        service_.routeJson(QStringLiteral("/r/all-public-lists"), Json{{"lists", lists}, {"total_pages", 1}});
        // The checkout: every discount code is taken; the payment page is not
        // opened (no address).
        service_.routeJson(QStringLiteral("/r/use-discount-code"),
                           Json{{"success", true}, {"new_price", {{"price", "90000"}}}});
        service_.routeJson(QStringLiteral("/r/create-purchase"), Json{{"status", "failed"}});
        // A home shelf's three posts, and a shelf whose answer never comes
        // (its connection is held open).
        Json shelfPosts = Json::array();
        for (int i = 1; i <= 3; ++i)
            shelfPosts.push_back(Json{{"ID", 40 + i}, {"post_title", "فیلم " + std::to_string(i)}, {"year", "2024"}});
        service_.routeJson(QStringLiteral("/r/shelf-posts"), Json{{"posts", shelfPosts}});
        service_.handOff(QStringLiteral("/held"),
                         [this](QTcpSocket *socket, const QByteArray &) { socket->setParent(&service_); });
        link_.isLoggedIn = [this] { return signedIn_; };
        link_.route = [this](const QString &key) -> std::optional<QString> {
            return service_.url(QStringLiteral("/r/") + key);
        };
    }

    // Puts the signed-in session in place (views made afterwards follow it).
    Q_INVOKABLE void signIn()
    {
        signedIn_ = true;
        sessionLink = &link_;
        link_.notify();
    }
    // Signs out while the session stays in place, or removes it.
    Q_INVOKABLE void signOut(bool keepSession = false)
    {
        signedIn_ = false;
        link_.notify();
        if (!keepSession)
            sessionLink = nullptr;
    }
    // The forms page states asked the dialog service for, by file name.
    Q_INVOKABLE QStringList formsAsked() const
    {
        QStringList names;
        for (const QUrl &form : dialogs_.forms)
            names << form.fileName();
        return names;
    }
    Q_INVOKABLE void forgetForms() { dialogs_.forms.clear(); }
    // A full session (Session::current()) for the views that ask for one,
    // signed in or not, its routes on the same service; stopSession puts the
    // page session back.
    Q_INVOKABLE void startSession(bool signedIn = true)
    {
        BootResult boot;
        boot.settings.appName = QStringLiteral("Velmora");
        for (const char *key : {"use-discount-code", "create-purchase", "pay-verify", "send-otp", "verify-otp-login"})
            boot.settings.appRouts.insert(QString::fromLatin1(key),
                                          service_.url(QStringLiteral("/r/") + QString::fromLatin1(key)));
        if (signedIn)
            boot.token = QStringLiteral("good");
        session_ = std::make_unique<Session>(std::move(boot));
    }
    Q_INVOKABLE void stopSession()
    {
        session_.reset();
        sessionLink = signedIn_ ? &link_ : nullptr;
    }
    // How many requests the route key "/r/<key>" took, and the fields of the
    // last (its JSON body, or its form as JSON).
    // The fake service's address of a path.
    Q_INVOKABLE QString url(const QString &path) const { return service_.url(path); }
    Q_INVOKABLE int requests(const QString &key) const { return service_.requestCount(QStringLiteral("/r/") + key); }
    Q_INVOKABLE QVariantMap lastFields(const QString &key) const
    {
        const testing::FakeRequest *last = service_.lastRequest(QStringLiteral("/r/") + key);
        QVariantMap out;
        if (!last)
            return out;
        for (const auto &[name, value] : last->formFields())
            out.insert(name, value);
        const Json body = last->json();
        if (body.is_object())
            for (auto it = body.begin(); it != body.end(); ++it)
                out.insert(QString::fromStdString(it.key()),
                           it->is_string() ? QString::fromStdString(it->get<std::string>())
                                           : QString::fromStdString(it->dump()));
        return out;
    }
    // The signed-in user's tickets and requests: `count` of each, numbered
    // from 1, none at first; the answers kept from before are forgotten.
    Q_INVOKABLE void fillAccountLists(int count)
    {
        Json tickets = Json::array();
        Json requests = Json::array();
        for (int i = 1; i <= count; ++i) {
            tickets.push_back(Json{{"ID", i}, {"title", "تیکت " + std::to_string(i)}, {"status", "answered"}});
            requests.push_back(Json{{"ID", i}, {"type", "movie"}, {"title", "فیلم " + std::to_string(i)}});
        }
        service_.routeJson(QStringLiteral("/r/user-tickets"), Json{{"items", tickets}});
        service_.routeJson(QStringLiteral("/r/user-requests"), Json{{"items", requests}, {"count", count}});
        QueryCache::clear();
    }
    // The texts and icons under `root` below their contrast (readability.h).
    Q_INVOKABLE QStringList unreadableTexts(QQuickItem *root) const { return testing::unreadableTexts(root); }

private:
    testing::FakeService service_;
    SessionLink link_;
    bool signedIn_ = false;
    QByteArray png_;
    QByteArray whitePng_;
    testing::AnsweringDialogs dialogs_;
    std::unique_ptr<Session> session_;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { registerFonts(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        static PageSupport *support = [] {
            auto *made = new PageSupport;
            qmlRegisterSingletonInstance("Velmora.Testing", 1, 0, "PageSupport", made);
            return made;
        }();
        Q_UNUSED(support);
        velmora::testing::failOnQmlWarnings(engine);
    }
    void cleanupTestCase() { sessionLink = nullptr; }
};

QUICK_TEST_MAIN_WITH_SETUP(pages, Setup)

#include "tst_pages_qml.moc"
