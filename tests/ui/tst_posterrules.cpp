/*
 * Checks the small rules behind posters and pictures by calling them directly with fixed inputs:
 * year text, badge labels, decode widths, crops, outlines, blur and links. Qt Test runs the
 * private slots, and a slot that has a partner ending in _data runs once per row of that table.
 * The columns a table adds must match, in name and type, what its test fetches. The slots share no
 * state, so their order does not matter.
 */
#include "ui/pictureitem.h"
#include "ui/poster.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace velmora;

class TestPosterRules : public QObject
{
    Q_OBJECT

private slots:
    void year_data();
    void year();
    void badge_data();
    void badge();
    void decodeWidth_data();
    void decodeWidth();
    void coverCrop_data();
    void coverCrop();
    void roundedCorners();
    void blurSpreadsBySigma_data();
    void blurSpreadsBySigma();
    void collectionLink();
};

void TestPosterRules::year_data()
{
    // The rule takes the first four ASCII digits that stand together. "123456" gives its first
    // four, while "12-3456" skips the run of two and gives "3456". Digits of other scripts do not
    // count, so a check that accepts any Unicode digit would break the Persian and Arabic-Indic
    // rows.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("year");
    QTest::newRow("a year") << "2019"
                            << "2019";
    QTest::newRow("a range") << "2019-2023"
                             << "2019";
    QTest::newRow("words first") << "سال 2020"
                                 << "2020";
    QTest::newRow("a longer run") << "123456"
                                  << "1234";
    QTest::newRow("a short run first") << "12-3456"
                                       << "3456";
    QTest::newRow("Persian digits") << "۱۳۹۸"
                                    << "";
    QTest::newRow("Arabic-Indic digits") << "٢٠١٩"
                                         << "";
    QTest::newRow("three digits") << "199"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPosterRules::year()
{
    QFETCH(QString, text);
    QFETCH(QString, year);
    QCOMPARE(posterYear(text), year);
}

void TestPosterRules::badge_data()
{
    QTest::addColumn<bool>("dubbed");
    QTest::addColumn<bool>("subtitle");
    QTest::addColumn<QString>("label");
    // The joined label is not the two single labels put together: it drops the second word of the
    // dubbed one.
    QTest::newRow("both") << true << true << "دوبله + زیرنویس";
    QTest::newRow("dubbed") << true << false << "دوبله فارسی";
    QTest::newRow("subtitled") << false << true << "زیرنویس";
    QTest::newRow("neither") << false << false << "";
}

void TestPosterRules::badge()
{
    QFETCH(bool, dubbed);
    QFETCH(bool, subtitle);
    QFETCH(QString, label);
    QCOMPARE(subDubLabel(dubbed, subtitle), label);
}

void TestPosterRules::decodeWidth_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    QTest::addColumn<double>("maxWidth");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<int>("width");
    // The width times the ratio is rounded up to a multiple of 64: 153.33 gives 192, and at ratio
    // 2 it is 306.66 and gives 320. The result is held between 64 and 2048.
    QTest::newRow("a grid tile") << 153.33 << 1.0 << 0 << 192;
    QTest::newRow("a multiple of 64") << 128.0 << 1.0 << 0 << 128;
    QTest::newRow("just above") << 128.5 << 1.0 << 0 << 192;
    QTest::newRow("device pixels") << 153.33 << 2.0 << 0 << 320;
    QTest::newRow("fractional ratio") << 100.0 << 1.25 << 0 << 128;
    QTest::newRow("tiny") << 1.0 << 1.0 << 0 << 64;
    QTest::newRow("no width yet") << 0.0 << 1.0 << 0 << 64;
    QTest::newRow("negative") << -20.0 << 1.0 << 0 << 64;
    QTest::newRow("wide") << 5000.0 << 1.0 << 0 << 2048;
    // Here maxWidth is finite but its product with the ratio is infinite. The answer must be the
    // 2048 cap and not the 0 of an unbounded width, so that case has to be told from maxWidth
    // itself, before multiplying.
    QTest::newRow("product overflows") << std::numeric_limits<double>::max() << 4.0 << 0 << 2048;
    QTest::newRow("unbounded") << inf << 1.0 << 0 << 0;
    QTest::newRow("unknown") << nan << 1.0 << 0 << 0;
    QTest::newRow("bad ratio counts as 1") << 150.0 << nan << 0 << 192;
    QTest::newRow("zero ratio counts as 1") << 150.0 << 0.0 << 0 << 192;
    // A fixed width above 0 wins over the other two inputs and is neither scaled nor rounded: 96
    // at ratio 2 stays 96.
    QTest::newRow("fixed") << 500.0 << 2.0 << 96 << 96;
    QTest::newRow("fixed and unbounded") << inf << 1.0 << 48 << 48;
}

void TestPosterRules::decodeWidth()
{
    QFETCH(double, maxWidth);
    QFETCH(double, ratio);
    QFETCH(int, fixed);
    QFETCH(int, width);
    QCOMPARE(pictureDecodeWidth(maxWidth, ratio, fixed), width);
}

void TestPosterRules::coverCrop_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QRectF>("crop");
    QTest::newRow("same shape") << QSizeF(200, 300) << QSizeF(100, 150) << QRectF(0, 0, 200, 300);
    // The crop is in picture pixels. To cover the box the scale is 150 / 300 = 0.5, so 150 / 0.5 =
    // 300 pixels of the height show and the other 150 are split evenly, giving y = 75. In the next
    // row the height decides: scale 0.75, a width of 100 / 0.75 = 133.33.
    QTest::newRow("taller picture") << QSizeF(300, 450) << QSizeF(150, 150) << QRectF(0, 75, 300, 300);
    QTest::newRow("wider picture") << QSizeF(400, 200) << QSizeF(100, 150) << QRectF(133.3333, 0, 133.3333, 200);
    QTest::newRow("empty box") << QSizeF(200, 300) << QSizeF(0, 150) << QRectF();
}

void TestPosterRules::coverCrop()
{
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, box);
    QFETCH(QRectF, crop);
    const QRectF got = PictureItem::coverCrop(picture, box);
    QVERIFY2(std::abs(got.x() - crop.x()) < 0.01 && std::abs(got.y() - crop.y()) < 0.01
                 && std::abs(got.width() - crop.width()) < 0.01 && std::abs(got.height() - crop.height()) < 0.01,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

void TestPosterRules::roundedCorners()
{
    const QRectF box(10, 20, 100, 150);
    const QList<QPointF> outline = PictureItem::roundedOutline(box, 8, 8);
    // An arc of 8 steps has 9 points, both ends included. The straight edges add none, as they
    // join the end of one arc to the start of the next.
    QCOMPARE(outline.size(), 4 * 9);
    // Every point lies in the box, on its straight edges or on an arc of 8
    // around the corner's centre.
    for (const QPointF &p : outline) {
        QVERIFY(box.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p));
        // The quarter of the box a point lies in tells which corner it belongs to. This works
        // because the radius of 8 is less than half of either side.
        const QPointF centre(p.x() < box.center().x() ? box.left() + 8 : box.right() - 8,
                             p.y() < box.center().y() ? box.top() + 8 : box.bottom() - 8);
        QVERIFY(std::abs(std::hypot(p.x() - centre.x(), p.y() - centre.y()) - 8) < 1e-9);
    }
    // The top-left arc runs from the left edge to the top edge, clockwise.
    QVERIFY(std::abs(outline.first().x() - 10) < 1e-9);
    QVERIFY(std::abs(outline.first().y() - 28) < 1e-9);
    QVERIFY(std::abs(outline[8].x() - 18) < 1e-9);
    QVERIFY(std::abs(outline[8].y() - 20) < 1e-9);
    // Point 9 opens the top-right arc, at x = 110 - 8.
    QVERIFY(std::abs(outline[9].x() - 102) < 1e-9);

    // No radius: the box's four corners; a radius beyond half the shorter
    // side is held to it; a bad radius counts as none.
    QCOMPARE(PictureItem::roundedOutline(box, 0, 8),
             (QList<QPointF>{box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}));
    QCOMPARE(PictureItem::roundedOutline(box, std::nan(""), 8).size(), 4);
    const QList<QPointF> pill = PictureItem::roundedOutline(box, 500, 4);
    // The shorter side is 100, so 500 is held to 50. With 4 steps the first arc ends at index 4,
    // where x = 10 + 50 = 60, the middle of the box.
    QVERIFY(std::abs(pill[4].x() - box.center().x()) < 1e-9);
}

void TestPosterRules::blurSpreadsBySigma_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<double>("sigma");
    QTest::newRow("a small decode stretched") << QSize(48, 72) << QSizeF(1200, 700) << 18.0;
    QTest::newRow("shown at its size") << QSize(400, 300) << QSizeF(400, 300) << 6.0;
}

// A black and white picture split down the middle, blurred as shown in the
// box: one sigma (in the box's pixels) from the edge, about 16 % and 84 %
// of white, as a Gaussian has it; far from the edge, the colours unchanged.
void TestPosterRules::blurSpreadsBySigma()
{
    QFETCH(QSize, picture);
    QFETCH(QSizeF, box);
    QFETCH(double, sigma);
    QImage split(picture, QImage::Format_RGB32);
    split.fill(Qt::black);
    for (int y = 0; y < split.height(); ++y)
        for (int x = split.width() / 2; x < split.width(); ++x)
            split.setPixel(x, y, qRgb(255, 255, 255));
    const QImage out = PictureItem::blurred(split, box, sigma);
    QVERIFY(!out.isNull());
    QVERIFY(!out.hasAlphaChannel());
    // The result may be smaller or larger than the source, so just its shape is fixed; the scale
    // below is worked out from the size it really has.
    QCOMPARE(double(out.width()) / out.height(), double(picture.width()) / picture.height());
    // Box pixels per pixel of the result.
    const double scale = std::max(box.width() / out.width(), box.height() / out.height());
    const int middle = out.width() / 2;
    const int row = out.height() / 2;
    const auto whiteAt = [&](double boxOffset) {
        // The edge lies between pixels middle - 1 and middle, and a pixel's centre is half a pixel
        // past its index, hence the 0.5. The clamp keeps the index inside the picture.
        const int x = std::clamp(int(std::lround(middle + boxOffset / scale - 0.5)), 0, out.width() - 1);
        return qRed(out.pixel(x, row)) / 255.0;
    };
    QVERIFY2(std::abs(whiteAt(-sigma) - 0.16) < 0.07, qPrintable(QString::number(whiteAt(-sigma))));
    QVERIFY2(std::abs(whiteAt(sigma) - 0.84) < 0.07, qPrintable(QString::number(whiteAt(sigma))));
    QCOMPARE(qRed(out.pixel(0, row)), 0);
    QCOMPARE(qRed(out.pixel(out.width() - 1, row)), 255);
    // A sigma of 0 must give back an equal picture, so neither size nor format may change on that
    // path.
    QCOMPARE(PictureItem::blurred(split, box, 0), split);
}

void TestPosterRules::collectionLink()
{
    QCOMPARE(PosterRules::collectionLink(12, QStringLiteral("Nolan set")),
             QStringLiteral("/browse?tax=collection&id=12&title=Nolan+set"));
    // A NaN id is written as 0 and does not reach the link as text.
    QVERIFY(PosterRules::collectionLink(std::nan(""), QStringLiteral("x")).contains(QStringLiteral("id=0&")));
}

QTEST_GUILESS_MAIN(TestPosterRules)
#include "tst_posterrules.moc"
