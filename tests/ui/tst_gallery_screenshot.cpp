// Pictures of the shared views in the test gallery (scripts/screenshot
// --gallery): a shelf above the paged grid, and the grid while loading,
// empty and failed, in both themes and at a compact width. Skipped where
// Xvfb is missing.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

int lightness(QRgb c)
{
    return qGray(c);
}

bool saturated(QRgb c)
{
    const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
    const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
    return hi - lo > 80;
}

bool orange(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 110 && qGreen(c) < 190 && qBlue(c) < 80;
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Pixels of the area that differ from the colour by more than a little.
int inkIn(const QImage &image, const QRect &area, QRgb background)
{
    int ink = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += distance(image.pixel(x, y), background) > 40 ? 1 : 0;
    return ink;
}

int count(const QImage &image, const QRect &area, bool (*test)(QRgb))
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

class TestGalleryScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void scenes_data();
    void scenes();
};

void TestGalleryScreenshot::scenes_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QSize>("size");
    QTest::newRow("shelf, dark") << "shelf"
                                 << "dark" << QSize(1280, 800);
    QTest::newRow("shelf, light, compact") << "shelf"
                                           << "light" << QSize(1000, 700);
    QTest::newRow("loading, dark, compact") << "loading"
                                            << "dark" << QSize(1000, 700);
    QTest::newRow("loading, light") << "loading"
                                    << "light" << QSize(1280, 800);
    QTest::newRow("empty, dark") << "empty"
                                 << "dark" << QSize(1280, 800);
    QTest::newRow("empty, light, compact") << "empty"
                                           << "light" << QSize(1000, 700);
    QTest::newRow("error, light") << "error"
                                  << "light" << QSize(1280, 800);
    QTest::newRow("error, dark, compact") << "error"
                                          << "dark" << QSize(1000, 700);
}

void TestGalleryScreenshot::scenes()
{
    QFETCH(QString, scene);
    QFETCH(QString, theme);
    QFETCH(QSize, size);
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        QSKIP("xvfb-run is not installed");

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("gallery.png"));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(VELMORA_SOURCE_DIR "/scripts/screenshot"),
              {QStringLiteral("--build"), QStringLiteral(VELMORA_BUILD_DIR), QStringLiteral("--no-build"),
               QStringLiteral("--size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
               QStringLiteral("--theme"), theme, QStringLiteral("--gallery"), scene, out});
    QVERIFY(run.waitForFinished(120000));
    const QByteArray said = run.readAll();
    if (run.exitCode() == 3)
        QSKIP("Xvfb is not available");
    QVERIFY2(run.exitCode() == 0, said.constData());

    QImage image(out);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    image = image.convertToFormat(QImage::Format_RGB32);
    const int w = size.width();

    // The page in the theme's background, the heading at the right.
    const QRgb background = image.pixel(20, 8);
    if (theme == QLatin1String("dark"))
        QVERIFY2(lightness(background) < 40, qPrintable(QString::number(lightness(background))));
    else
        QVERIFY2(lightness(background) > 200, qPrintable(QString::number(lightness(background))));
    const QRect heading(32, 24, w - 64, 50);
    QVERIFY(inkIn(image, QRect(w - 120, 24, 88, 50), background) > 30);
    QCOMPARE(inkIn(image, QRect(32, 24, w / 3, 50), background), 0);

    // The grid under the heading: columns of at least 150 px, 16 px apart.
    const int gridWidth = w - 64;
    const int columns = (gridWidth + 16) / 166;
    const double tile = (gridWidth - 16.0 * (columns - 1)) / columns;
    const int gridTop = 24 + 36 + 18;
    const auto cellCentre = [&](int column) {
        return QPoint(int(w - 32 - tile / 2 - column * (tile + 16)), int(gridTop + tile * 0.75));
    };
    const int gapX = int(w - 32 - tile - 8);

    if (scene == QLatin1String("shelf")) {
        // Posters: colourful pictures in the shelf's row and the grid.
        const QRect lower(0, size.height() / 4, w, size.height() * 3 / 4);
        const int colourful = count(image, lower, saturated);
        QVERIFY2(colourful > lower.width() * lower.height() / 4 / 10, qPrintable(QString::number(colourful)));
        // The shelf's first poster at the right end, 64 px in.
        QVERIFY(count(image, QRect(w - 64 - 150, 200, 140, 100), saturated) > 500);
        // Score pills and badges: orange badges near the posters' tops.
        QVERIFY(count(image, lower, orange) > 50);
    } else if (scene == QLatin1String("loading")) {
        // Placeholders in every column, the same colour, unlike the page
        // (even at the faint end of their pulse: the light theme's raised
        // colour at 0.45 lies about 11 from its background).
        const QRgb first = image.pixel(cellCentre(0));
        QVERIFY2(distance(first, background) > 7, qPrintable(QString::number(distance(first, background))));
        for (int c = 1; c < columns; ++c)
            QVERIFY(distance(image.pixel(cellCentre(c)), first) < 40);
        QVERIFY(distance(image.pixel(gapX, cellCentre(0).y()), background) < 6);
        QVERIFY(count(image, QRect(0, gridTop, w, size.height() - gridTop), saturated) < 3);
    } else {
        // No cells: the page behind where they would be.
        QVERIFY(distance(image.pixel(cellCentre(0)), background) < 6 || scene == QLatin1String("empty"));
        const QRect middle(w / 2 - 150, gridTop, 300, 360);
        QVERIFY(inkIn(image, middle, background) > 200);
        QCOMPARE(inkIn(image, QRect(32, gridTop, w / 2 - 200, 360), background), 0);
        if (scene == QLatin1String("empty"))
            QVERIFY(count(image, middle, orange) > 5); // the picture's orange dot
        else
            QVERIFY(count(image, middle, orange) < 3);
    }
    Q_UNUSED(heading);
}

QTEST_MAIN(TestGalleryScreenshot)
#include "tst_gallery_screenshot.moc"
