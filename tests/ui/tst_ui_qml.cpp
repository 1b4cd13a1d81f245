#include "core/base/appinfo.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/boot/seams.h"
#include "core/net/request.h"
#include "core/query/postlist.h"
#include "core/signing.h"
#include "core/update/appupdater.h"
#include "support/fakeservice.h"
#include "support/qmlwarnings.h"
#include "support/sampleroutes.h"
#include "support/testutil.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include <QBuffer>
#include <QCoroTimer>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQuickTest>

#include <chrono>

Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_TestingPlugin)

using namespace velmora;
using namespace velmora::testing;
using namespace std::chrono_literals;

// The update feeds and the search terms the dialogs' tests reach, on a fake
// service: "offer" (2.0.0 with notes; its installer downloads in about 4 s),
// "offer-no-length" (the same without a length), "bad-signature" (the file
// is not the one signed), "none" (204), "error" (500), "slow" (no answer).
class FakeFeed : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int launches READ launches NOTIFY launchesChanged)
    // Where the dialogs' tests save pictures of what they show
    // (VELMORA_GRAB_DIR); empty: no pictures.
    Q_PROPERTY(QString grabDir READ grabDir CONSTANT)

public:
    explicit FakeFeed(QObject *parent = nullptr) : QObject(parent), catalogue_(service_) { }

    void start()
    {
        setSigningKey(testKey);
        service_.setSigningKey(testKey);
        service_.setCheckClientHeaders(false);
        service_.listen();
        catalogue_.mount();
        appVersion = QStringLiteral("1.4.0");
        AppUpdater::temporaryFolder = temp_.path();
        onInstallUpdate = [this](QString) -> QCoro::Task<> {
            ++launches_;
            emit launchesChanged();
            co_return;
        };

        QByteArray installer(3 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < installer.size(); ++i)
            installer[i] = char(i % 251);
        const SigningKey key = SigningKey::fixtureKey();
        const std::string signature =
            makeSignature(installer, key, true, QStringLiteral("Velmora version 2.0.0")).text().toStdString();
        const std::string notes =
            "در این نسخه:\n• پخش زیرنویس‌ها روان‌تر شد\n"
            "IMDb امتیاز در کارت‌ها نشان داده می‌شود\n• رفع چند مشکل در دانلود <b>بدون</b> "
            "قطع";
        const auto feed = [&](const QString &file) {
            return Json{{"version", "2.0.0"},
                        {"notes", notes},
                        {"url", service_.url(file).toStdString()},
                        {"signature", signature}};
        };
        service_.routeJson(path("offer"), feed("/files/setup.exe"));
        service_.routeJson(path("offer-no-length"), feed("/files/setup-no-length.exe"));
        service_.routeJson(path("bad-signature"), feed("/files/other.exe"));
        service_.route(path("none"), [](const FakeRequest &) { return FakeResponse::empty(204); });
        service_.route(path("error"), [](const FakeRequest &) { return FakeResponse::empty(500); });
        service_.route(path("slow"), [](const FakeRequest &) {
            FakeResponse r;
            r.stallHead = true;
            return r;
        });
        const auto slowly = [](FakeResponse r) {
            r.chunkBytes = 100'000;
            r.chunkDelay = 130ms;
            return r;
        };
        service_.route("/files/setup.exe", [installer, slowly](const FakeRequest &) {
            FakeResponse r;
            r.body = installer;
            return slowly(r);
        });
        service_.route("/files/setup-no-length.exe", [installer, slowly](const FakeRequest &) {
            FakeResponse r;
            r.headers.append({QByteArray("Transfer-Encoding"), QByteArray("chunked")});
            for (qsizetype at = 0; at < installer.size(); at += 100'000) {
                const QByteArray part = installer.mid(at, 100'000);
                r.body += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
            }
            r.body += "0\r\n\r\n";
            return slowly(r);
        });
        service_.route("/files/other.exe", [installer](const FakeRequest &) {
            FakeResponse r;
            r.body = installer + "x";
            return r;
        });
        link_.route = [this](const QString &key) -> std::optional<QString> {
            if (!terms_ || key != QLatin1String("search-options-loader"))
                return std::nullopt;
            return catalogue_.routeUrl(key);
        };
        sessionLink = &link_;
    }

    // The address of a feed.
    Q_INVOKABLE QString url(const QString &name) const { return service_.url(path(name)); }
    // Whether the session offers the search terms' loader.
    Q_INVOKABLE void offerTerms(bool on)
    {
        terms_ = on;
        // The posters' tests put a session link of their own in place.
        sessionLink = &link_;
    }
    int launches() const { return launches_; }
    static QString grabDir() { return qEnvironmentVariable("VELMORA_GRAB_DIR"); }

signals:
    void launchesChanged();

private:
    static QString path(const QString &name) { return QStringLiteral("/wp-json/velmora/v1/feed-") + name; }

    FakeService service_;
    SampleCatalogue catalogue_;
    SessionLink link_;
    QTemporaryDir temp_;
    bool terms_ = false;
    int launches_ = 0;
};

Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)

namespace {

using namespace velmora;

// One page of a test list after a short wait, as a service would answer:
// `perPage` posts numbered from 1, `total` in all, with one of `pictures`
// posters at `picture` each when they are given (post n has poster n modulo
// `pictures`). The first request for page `failPage` fails.
QCoro::Task<PageResult> testPage(int page, int perPage, int total, int failPage, std::shared_ptr<bool> failed,
                                 std::string picture, int pictures)
{
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(5);
    co_await wait;
    if (page == failPage && !*failed) {
        *failed = true;
        throw HttpError(500, QStringLiteral("page failed"));
    }
    PageResult result;
    const int first = (page - 1) * perPage + 1;
    for (int id = first; id < first + perPage && id <= total; ++id) {
        Json post{{"ID", id}, {"post_title", "Title " + std::to_string(id)}, {"year", "2020"}};
        if (pictures > 0)
            post["thumbnail"] = picture + "?n=" + std::to_string(id % pictures);
        result.items.push_back(std::move(post));
    }
    result.total = total;
    result.hasMore = first + perPage <= total;
    co_return result;
}

// What the QML tests need from outside the views: the signed-in state (a
// session link), paged lists of posts, and a picture served over HTTP.
class TestSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString pictureUrl READ pictureUrl CONSTANT)

public:
    TestSupport()
    {
        link_.isLoggedIn = [this] { return signedIn_; };
        link_.route = [this](const QString &key) -> std::optional<QString> {
            if (key != QLatin1String("user-lists"))
                return std::nullopt;
            return service_.url(QStringLiteral("/r/user-lists"));
        };
        sessionLink = &link_;
        service_.setCheckClientHeaders(false);
        service_.listen();
        // The signed-in user's lists, for the add-to-list dialog.
        service_.routeJson(QStringLiteral("/r/user-lists"),
                           Json{{"lists",
                                 Json::array({Json{{"id", 4}, {"title", "فیلم‌های جنایی"}, {"count", 12}},
                                              Json{{"id", 5}, {"title", "برای آخر هفته"}, {"count", 3}}})}});
        QImage image(200, 300, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 40));
        QBuffer buffer(&png_);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        service_.route(QStringLiteral("/poster.png"), [this](const testing::FakeRequest &) {
            testing::FakeResponse r;
            r.headers.append({QByteArray("Content-Type"), QByteArray("image/png")});
            r.body = png_;
            return r;
        });
    }

    QString pictureUrl() const { return service_.url(QStringLiteral("/poster.png")); }

    Q_INVOKABLE void setSignedIn(bool signedIn)
    {
        sessionLink = &link_;
        signedIn_ = signedIn;
        link_.notify();
    }

    // A list of `total` posts in pages of `perPage`; nothing is asked for
    // yet. The first request of page `failPage` fails (0: none). With
    // `pictures`, the posts have posters: that many addresses, post n the
    // address n modulo `pictures`.
    Q_INVOKABLE velmora::PostList *posts(int perPage, int total, int failPage = 0, int pictures = 0)
    {
        auto failed = std::make_shared<bool>(false);
        const std::string picture = pictureUrl().toStdString();
        return new PostList(
            [perPage, total, failPage, failed, picture, pictures](int page) {
                return testPage(page, perPage, total, failPage, failed, picture, pictures);
            },
            this);
    }

private:
    SessionLink link_;
    bool signedIn_ = false;
    testing::FakeService service_;
    QByteArray png_;
};

} // namespace

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        registerFonts();
        feed_ = new FakeFeed(this);
        feed_->start();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        velmora::testing::failOnQmlWarnings(engine);
        qmlRegisterSingletonInstance("Velmora.Testing", 1, 0, "FakeFeed", feed_);
        static TestSupport *support = [] {
            auto *made = new TestSupport;
            qmlRegisterSingletonInstance("Velmora.Testing", 1, 0, "TestSupport", made);
            return made;
        }();
        Q_UNUSED(support);
    }
    void cleanupTestCase()
    {
        sessionLink = nullptr;
        onInstallUpdate = nullptr;
        AppUpdater::temporaryFolder.clear();
    }

private:
    FakeFeed *feed_ = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(ui, Setup)
#include "tst_ui_qml.moc"
