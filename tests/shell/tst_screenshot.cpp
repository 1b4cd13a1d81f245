#include <QDir>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

constexpr int width = 1280;
constexpr int height = 800;
constexpr int titleBar = 48;
constexpr int captionButton = 46;
constexpr int railOpenWidth = 216;

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

bool isBrandRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 110 && qBlue(c) < 110;
}

// The commonest colour of a row: the chrome behind the title bar.
QRgb commonest(const QImage &image, int y)
{
    QHash<QRgb, int> counts;
    for (int x = 0; x < image.width(); ++x)
        ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

// Pixels of the title bar in the columns [x0, x1) that stand out of the chrome.
int inkInColumns(const QImage &image, QRgb chrome, int x0, int x1)
{
    int ink = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = 0; y < titleBar - 1; ++y)
            ink += distance(image.pixel(x, y), chrome) > 60 ? 1 : 0;
    return ink;
}

int redBelowTitleBar(const QImage &image, int x0, int x1)
{
    int red = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = titleBar + 1; y < image.height(); ++y)
            red += isBrandRed(image.pixel(x, y)) ? 1 : 0;
    return red;
}

double meanLightness(const QImage &image, QRect area)
{
    double sum = 0;
    for (int x = area.left(); x <= area.right(); x += 4)
        for (int y = area.top(); y <= area.bottom(); y += 4)
            sum += qGray(image.pixel(x, y));
    return sum / ((area.width() / 4 + 1) * (area.height() / 4 + 1));
}

} // namespace

class TestScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void shellRendersRightToLeft_data();
    void shellRendersRightToLeft();
    void serviceOnAFreePortAndANewFolder();
    void serviceThatDoesNotStartIsReported();
};

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray said;
};

Run screenshot(const QString &build, const QStringList &options)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(VELMORA_SOURCE_DIR "/scripts/screenshot"),
              QStringList{QStringLiteral("--build"), build, QStringLiteral("--no-build")} + options);
    if (!run.waitForFinished(120000))
        return {};
    return {run.exitCode(), run.readAll()};
}

} // namespace

void TestScreenshot::shellRendersRightToLeft_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("dark") << "dark";
    QTest::newRow("light") << "light";
}

void TestScreenshot::shellRendersRightToLeft()
{
    QFETCH(QString, theme);
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        QSKIP("xvfb-run is not installed");

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("shell.png"));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(VELMORA_SOURCE_DIR "/scripts/screenshot"),
              {QStringLiteral("--build"), QStringLiteral(VELMORA_BUILD_DIR), QStringLiteral("--no-build"),
               QStringLiteral("--size"), QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("--theme"),
               theme,
               // A plain page (the home page's pictures and red buttons would
               // meet the checks), and the demo's announcement already seen.
               QStringLiteral("--location"), QStringLiteral("/downloads"), QStringLiteral("--store"),
               QStringLiteral("announcementCount_demo-1"), QStringLiteral("3"), out});
    QVERIFY(run.waitForFinished(120000));
    const QByteArray said = run.readAll();
    if (run.exitCode() == 3)
        QSKIP("Xvfb is not available");
    QVERIFY2(run.exitCode() == 0, said.constData());
    // The client's log held no QML warning (scripts/screenshot prints them).
    QVERIFY2(!said.contains("QML warning:"), said.constData());

    QImage image(out);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(width, height));
    image = image.convertToFormat(QImage::Format_RGB32);

    // Not blank: text, icons and surfaces of several colours.
    QHash<QRgb, int> colours;
    for (int x = 0; x < width; x += 2)
        for (int y = 0; y < height; y += 2)
            ++colours[image.pixel(x, y)];
    QVERIFY2(colours.size() > 40, qPrintable(QString::number(colours.size())));

    // The theme: the page area is dark or light.
    const double lightness = meanLightness(image, QRect(40, 200, 600, 500));
    if (theme == QLatin1String("dark"))
        QVERIFY2(lightness < 80, qPrintable(QString::number(lightness)));
    else
        QVERIFY2(lightness > 170, qPrintable(QString::number(lightness)));

    // Caption buttons at the right end of the title bar, left to right:
    // a glyph in the middle of each 46 px button, nothing at their borders
    // and nothing in the last pixels of the window.
    const QRgb chrome = commonest(image, 2);
    for (int button = 1; button <= 3; ++button) {
        const int centre = width - captionButton * button + captionButton / 2;
        QVERIFY2(inkInColumns(image, chrome, centre - 8, centre + 9) > 10, qPrintable(QString::number(button)));
        const int border = width - captionButton * button;
        QCOMPARE(inkInColumns(image, chrome, border - 2, border + 3), 0);
    }
    QCOMPARE(inkInColumns(image, chrome, width - 5, width), 0);
    // The close glyph is the rightmost: a cross touches the button's centre
    // column on both diagonals, so it fills more rows than the minimize bar.
    const int closeCentre = width - captionButton / 2;
    const int minimizeCentre = width - 3 * captionButton + captionButton / 2;
    QVERIFY(inkInColumns(image, chrome, closeCentre - 6, closeCentre - 4)
            > inkInColumns(image, chrome, minimizeCentre - 6, minimizeCentre - 4) / 2);
    int closeRows = 0, minimizeRows = 0;
    for (int y = 0; y < titleBar; ++y) {
        closeRows += distance(image.pixel(closeCentre - 5, y), chrome) > 60 ? 1 : 0;
        minimizeRows += distance(image.pixel(minimizeCentre - 5, y), chrome) > 60 ? 1 : 0;
    }
    QVERIFY2(closeRows > minimizeRows, qPrintable(QStringLiteral("%1 %2").arg(closeRows).arg(minimizeRows)));

    // The rail on the right: its active home item has the red glyph and bar;
    // nothing red below the title bar elsewhere.
    QVERIFY(redBelowTitleBar(image, width - railOpenWidth, width) > 20);
    QCOMPARE(redBelowTitleBar(image, 0, width - railOpenWidth), 0);
}

void TestScreenshot::serviceOnAFreePortAndANewFolder()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        QSKIP("xvfb-run is not installed");
    // The build's own demo port is taken (by this test, or by anyone else):
    // the script's service takes a free one and the client follows it there.
    QTcpServer squatter;
    squatter.listen(QHostAddress::LocalHost, quint16(VELMORA_DEMO_PORT));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("not/there/yet/shell.png"));
    const Run run = screenshot(QStringLiteral(VELMORA_BUILD_DIR),
                               {QStringLiteral("--size"), QStringLiteral("1000x700"), QStringLiteral("--store"),
                                QStringLiteral("announcementCount_demo-1"), QStringLiteral("3"), out});
    if (run.exitCode == 3)
        QSKIP("Xvfb is not available");
    QVERIFY2(run.exitCode == 0, run.said.constData());
    QImage image(out);
    QCOMPARE(image.size(), QSize(1000, 700));
    image = image.convertToFormat(QImage::Format_RGB32);
    // Booted into the shell: the rail's active item is red.
    QVERIFY(redBelowTitleBar(image, 1000 - railOpenWidth, 1000) > 20);
}

void TestScreenshot::serviceThatDoesNotStartIsReported()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        QSKIP("xvfb-run is not installed");
    // A build whose demo service fails at once.
    QTemporaryDir build;
    QVERIFY(QDir(build.path()).mkpath(QStringLiteral("dev")));
    QFile service(build.filePath(QStringLiteral("dev/velmora-demo-service")));
    QVERIFY(service.open(QIODevice::WriteOnly));
    service.write("#!/bin/sh\necho 'cannot listen on 127.0.0.1' >&2\nexit 1\n");
    service.close();
    service.setPermissions(service.permissions() | QFileDevice::ExeOwner);
    const QString out = build.filePath(QStringLiteral("shot.png"));
    const Run run = screenshot(build.path(), {out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.said.contains("the demo service did not start"), run.said.constData());
    QVERIFY2(run.said.contains("cannot listen on 127.0.0.1"), run.said.constData());
    QVERIFY(!QFile::exists(out));
}

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
