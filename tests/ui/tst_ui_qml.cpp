#include "core/base/errors.h"
#include "core/boot/seams.h"
#include "core/quick/coreqml.h"
#include "core/query/postlist.h"
#include "support/fakeservice.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QTimer>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)

namespace {

using namespace velmora;

// One page of a test list after a short wait, as a service would answer:
// `perPage` posts numbered from 1, `total` in all. The first request for
// page `failPage` fails.
QCoro::Task<PageResult> testPage(int page, int perPage, int total, int failPage, std::shared_ptr<bool> failed)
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
    for (int id = first; id < first + perPage && id <= total; ++id)
        result.items.push_back(Json{{"ID", id}, {"post_title", "Title " + std::to_string(id)}, {"year", "2020"}});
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
        sessionLink = &link_;
        service_.setCheckClientHeaders(false);
        service_.listen();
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
        signedIn_ = signedIn;
        link_.notify();
    }

    // A list of `total` posts in pages of `perPage`; nothing is asked for
    // yet. The first request of page `failPage` fails (0: none).
    Q_INVOKABLE velmora::PostList *posts(int perPage, int total, int failPage = 0)
    {
        auto failed = std::make_shared<bool>(false);
        return new PostList(
            [perPage, total, failPage, failed](int page) { return testPage(page, perPage, total, failPage, failed); },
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
    void applicationAvailable() { velmora::registerFonts(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        velmora::registerCoreQmlTypes();
        velmora::installImageProvider(engine);
        static TestSupport *support = [] {
            auto *made = new TestSupport;
            qmlRegisterSingletonInstance("Velmora.Testing", 1, 0, "TestSupport", made);
            return made;
        }();
        Q_UNUSED(support);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(ui, Setup)
#include "tst_ui_qml.moc"
