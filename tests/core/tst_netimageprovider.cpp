/*
 * Asks the image provider for pictures from a local fake service and checks their size, where they
 * are cached and how failures are logged. A request is answered from decoded pictures in memory,
 * then from the file in the disk cache, then from the network. The tests tell these layers apart
 * by deleting the file, clearing the memory and counting requests at the service. init() empties
 * all of them before each test, and a test that loads pictures must start ImageDiskCache itself.
 */
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/links/mediaactions.h"
#include "core/net/imagecache.h"
#include "core/query/querybuilder.h"
#include "core/quick/netimageprovider.h"
#include "support/fakeservice.h"
#include "support/qmlwarnings.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The QML module is linked in statically, so without this line its plugin would not be registered
// and the import in the last test would fail.
Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)

using namespace velmora;
using namespace velmora::testing;

namespace {

QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bytes are labelled as PNG whatever they are, which the failure test relies on for a body
// that is no picture.
FakeResponse pngAnswer(const QByteArray &bytes)
{
    FakeResponse r;
    r.headers = {{"Content-Type", "image/png"}};
    r.body = bytes;
    return r;
}

using velmora::testing::logLines;

// A failed request leaves image null and puts the reason in error.
struct Served
{
    QImage image;
    QString error;
};

Served serve(NetImageProvider &provider, const QString &url, const QSize &size)
{
    const QUrl source = NetImage{url}.source();
    // The provider's id is the path without its leading slash. The response belongs to the caller,
    // as it would to the QML engine.
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(source.path().mid(1), size));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    // wait() reports only a signal that arrives while it waits, so the recorded ones are checked
    // too before giving up.
    if (!finished.wait(20000) && finished.isEmpty())
        return {QImage(), QStringLiteral("no answer")};
    // The factory also belongs to the caller; a missing one is turned into a null image.
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    return {factory ? factory->image() : QImage(), response->errorString()};
}

} // namespace

class TestNetImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void decodeSize_data();
    void decodeSize();
    void sourceRoundTrip();
    void servesDecodedAtTheRequestedSize();
    void failuresAreLoggedOncePerView_data();
    void failuresAreLoggedOncePerView();
    void qmlImageLoadsThroughTheCache();

private:
    QTemporaryDir dir_;
    FakeService service_;
    NetImageProvider provider_;
};

void TestNetImageProvider::initTestCase()
{
    velmora::testing::failOnQmlWarnings();
    QVERIFY(service_.listen());
    service_.setCheckClientHeaders(false);
}

void TestNetImageProvider::init()
{
    AppLog::init(dir_.path());
    ImageDiskCache::reset();
    // Decoded pictures are shared through the class, not held by provider_, so they would carry
    // over into the next test.
    NetImageProvider::clearDecoded();
    QDir(dir_.filePath("images")).removeRecursively();
    service_.clearRecords();
}

void TestNetImageProvider::cleanup()
{
    QVERIFY(service_.problems().isEmpty());
    // The log is let go before its file is removed, as Windows refuses to delete a file that is
    // held open.
    AppLog::reset();
    QFile::remove(dir_.filePath("log.txt"));
    ImageDiskCache::reset();
}

void TestNetImageProvider::decodeSize_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("decoded");
    // A side of 0 or less is free and follows the proportions: 300 * 100 / 200 = 150.
    QTest::newRow("width only") << QSize(200, 300) << QSize(100, 0) << QSize(100, 150);
    QTest::newRow("height only") << QSize(200, 300) << QSize(-1, 150) << QSize(100, 150);
    // The tighter side decides: the height shrinks 300 to 100, so the width is 200 * 100 / 300,
    // cut to 66.
    QTest::newRow("both: fits inside") << QSize(200, 300) << QSize(100, 100) << QSize(66, 100);
    QTest::newRow("never enlarged") << QSize(200, 300) << QSize(400, 0) << QSize(200, 300);
    QTest::newRow("nothing asked") << QSize(200, 300) << QSize() << QSize(200, 300);
}

void TestNetImageProvider::decodeSize()
{
    QFETCH(QSize, original);
    QFETCH(QSize, requested);
    QFETCH(QSize, decoded);
    QCOMPARE(decodeSizeFor(original, requested), decoded);
}

void TestNetImageProvider::sourceRoundTrip()
{
    // The space, the query, the fragment and the Persian letters would be split or re-encoded in a
    // plain path, so the id has to carry them encoded.
    const QString url = QStringLiteral("https://cdn.example/پوستر 1.jpg?w=1&h=2#x");
    const QUrl source = NetImage{url}.source();
    QCOMPARE(source.scheme(), QStringLiteral("image"));
    QCOMPARE(source.host(), QStringLiteral("netimage"));
    QCOMPARE(NetImage::urlOfId(source.path().mid(1)), std::optional<QString>(url));
    QVERIFY(!NetImage::urlOfId(QStringLiteral("not base64!")));
    QVERIFY(NetImage{url} == NetImage{url});
    // Equal images must hash alike; the hash is that of the address alone.
    QCOMPARE(qHash(NetImage{url}), qHash(url));
}

void TestNetImageProvider::servesDecodedAtTheRequestedSize()
{
    velmora::waitFor(ImageDiskCache::init(dir_.filePath("images")));
    service_.route("/poster.png", [](const FakeRequest &) { return pngAnswer(png(200, 300)); });
    const QString url = service_.url("/poster.png");

    Served s = serve(provider_, url, QSize(100, 0));
    QCOMPARE(s.error, QString());
    QCOMPARE(s.image.size(), QSize(100, 150));
    // The picture can be delivered before its file is written. Without this wait, the next view
    // might go to the service again.
    QTRY_VERIFY(QFile::exists(*ImageDiskCache::fileFor(url)));

    // The second view reads the file, at its own size.
    s = serve(provider_, url, QSize());
    QCOMPARE(s.image.size(), QSize(200, 300));
    QCOMPARE(service_.requestCount("/poster.png"), 1);
    QVERIFY(logLines("image ").isEmpty());

    // A view asking again at a size already decoded is served from memory,
    // without the file; another size needs the file again.
    QVERIFY(QFile::remove(*ImageDiskCache::fileFor(url)));
    s = serve(provider_, url, QSize(100, 0));
    QCOMPARE(s.image.size(), QSize(100, 150));
    QCOMPARE(service_.requestCount("/poster.png"), 1);
    // With both the file and the decoded picture gone, only the service can answer, so the count
    // rises to 2.
    NetImageProvider::clearDecoded();
    s = serve(provider_, url, QSize(100, 0));
    QCOMPARE(s.image.size(), QSize(100, 150));
    QCOMPARE(service_.requestCount("/poster.png"), 2);

    // The memory kept is bounded: past the budget the oldest picture goes.
    const qint64 budget = NetImageProvider::decodedBudget;
    // Room for exactly one picture of 100 by 150 pixels at 4 bytes each, 60000 bytes. The 50 px
    // picture adds 50 * 75 * 4 = 15000 and goes over it.
    NetImageProvider::decodedBudget = 100 * 150 * 4;
    NetImageProvider::clearDecoded();
    serve(provider_, url, QSize(100, 0));
    serve(provider_, url, QSize(50, 0)); // evicts the 100 px picture
    QTRY_VERIFY(QFile::exists(*ImageDiskCache::fileFor(url)));
    QVERIFY(QFile::remove(*ImageDiskCache::fileFor(url)));
    // Counted from here, so only the next view matters: the file is gone and the 100 px picture
    // evicted, which leaves one new request.
    const int before = service_.requestCount("/poster.png");
    serve(provider_, url, QSize(100, 0));
    QCOMPARE(service_.requestCount("/poster.png"), before + 1);
    // The budget is static, so it is put back for the tests that follow.
    NetImageProvider::decodedBudget = budget;
}

void TestNetImageProvider::failuresAreLoggedOncePerView_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("stored");
    QTest::newRow("404") << 404 << QByteArray("gone") << "failed: HttpError(404, image 404)" << false;
    // Bytes that are no picture are kept as the server sent them; only the view fails.
    QTest::newRow("not a picture") << 200 << QByteArray("<html>") << "failed: cannot decode" << true;
}

void TestNetImageProvider::failuresAreLoggedOncePerView()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, logged);
    QFETCH(bool, stored);
    velmora::waitFor(ImageDiskCache::init(dir_.filePath("images")));
    // Captured by value, because service_ keeps the handler after this function has returned.
    service_.route("/bad.png", [=](const FakeRequest &) {
        FakeResponse r = pngAnswer(body);
        r.status = status;
        return r;
    });
    const QString url = service_.url("/bad.png");
    const Served s = serve(provider_, url, QSize(10, 10));
    QVERIFY(s.image.isNull());
    QVERIFY(!s.error.isEmpty());
    // The blank after the address keeps a longer address with the same beginning from matching.
    const QStringList lines = logLines("image " + url + " ");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(logged), qPrintable(lines[0]));
    // Leaves time for a late write, so that the absence of a file after a 404 means something.
    QTest::qWait(20);
    QCOMPARE(QFile::exists(*ImageDiskCache::fileFor(url)), stored);

    // An empty address has to end in an error as well, not in a request that stays unanswered.
    const Served bad = serve(provider_, "", QSize());
    QVERIFY(!bad.error.isEmpty());
}

void TestNetImageProvider::qmlImageLoadsThroughTheCache()
{
    velmora::waitFor(ImageDiskCache::init(dir_.filePath("images")));
    service_.route("/q.png", [](const FakeRequest &) { return pngAnswer(png(40, 60)); });
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // Besides loading the picture, the snippet names several C++ types of the module, so one that
    // is not registered shows up as an error. PagedList is only used as a property type.
    component.setData(QByteArray(R"(
        import QtQuick
        import Velmora.Core
        Image {
            property string url
            source: ImageCache.source(url)
            sourceSize.width: 20
            asynchronous: true
            property int closed: MediaActions.playerClosed
            property int mode: Links.download
            property int shown: QueryBuilder.AsyncData
            property PagedList list: null
        })"),
                      QUrl());
    // The address is set before the bindings first run; set later, source would first be worked
    // out from an empty text.
    std::unique_ptr<QObject> image(component.createWithInitialProperties({{"url", service_.url("/q.png")}}));
    QVERIFY2(image, qPrintable(component.errorString()));
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    // The picture is 40 by 60 and only the width is asked for, so 20 gives a height of 30.
    QCOMPARE(image->property("implicitWidth").toInt(), 20);
    QCOMPARE(image->property("implicitHeight").toInt(), 30);
    QCOMPARE(image->property("mode").toInt(), int(LinkMode::download));
    QCOMPARE(image->property("shown").toInt(), int(QueryBuilder::AsyncData));
    // The counter is shared by the whole process, so only its increase is checked. The binding has
    // to follow at once, since no event loop runs in between.
    const int before = image->property("closed").toInt();
    MediaActions::notePlayerClosed();
    QCOMPARE(image->property("closed").toInt(), before + 1);
}

// Qt Quick needs a QGuiApplication, which the guiless variant does not create.
QTEST_MAIN(TestNetImageProvider)
#include "tst_netimageprovider.moc"
