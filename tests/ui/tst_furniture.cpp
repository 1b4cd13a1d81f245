/*
 * Checks small helpers for the views: grouping the digits of a number, counting grid columns,
 * styling a status and choosing a select box's text. Each _data() function fills the rows that Qt
 * Test feeds to the function it is named after. The tables lean on edge values such as NaN,
 * infinities and the ends of the integer range, where a plain cast or division would go wrong. The
 * free functions take whole numbers as qint64, while their Furniture counterparts take the doubles
 * that QML numbers are.
 */
#include "core/json/optionitem.h"
#include "support/contrast.h"
#include "ui/furniture.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace velmora;

class TestFurniture : public QObject
{
    Q_OBJECT

private slots:
    void formatCount_data();
    void formatCount();
    void formatCountOfQmlNumbers_data();
    void formatCountOfQmlNumbers();
    void autoFillColumns_data();
    void autoFillColumns();
    void statusStyle_data();
    void statusStyle();
    void selectBoxText_data();
    void selectBoxText();
};

void TestFurniture::formatCount_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("four digits") << qint64(1000) << "1,000";
    QTest::newRow("seven digits") << qint64(1234567) << "1,234,567";
    QTest::newRow("six digits") << qint64(100000) << "100,000";
    QTest::newRow("negative") << qint64(-1234) << "-1,234";
    QTest::newRow("minus one") << qint64(-1) << "-1";
    QTest::newRow("negative three digits") << qint64(-999) << "-999";
    QTest::newRow("most negative int") << qint64(std::numeric_limits<int>::min()) << "-2,147,483,648";
    // Has no positive counterpart in qint64, so negating it first to group the digits would
    // overflow.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9,223,372,036,854,775,807";
}

void TestFurniture::formatCount()
{
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(velmora::formatCount(n), text);
}

void TestFurniture::formatCountOfQmlNumbers_data()
{
    QTest::addColumn<double>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1234.0 << "1,234";
    QTest::newRow("fraction toward zero") << 1999.9 << "1,999";
    QTest::newRow("negative fraction toward zero") << -1.9 << "-1";
    // NaN has no integer value and converting it is undefined in C++, so it must be caught before
    // the cast; it reads as 0.
    QTest::newRow("NaN") << std::nan("") << "0";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "9,223,372,036,854,775,807";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-9,223,372,036,854,775,808";
    // 2^63 is one past the largest qint64, so it has to be clamped just as infinity is. -2^63 is
    // itself the smallest qint64 and fits as it stands.
    QTest::newRow("2^63") << 9223372036854775808.0 << "9,223,372,036,854,775,807";
    QTest::newRow("-2^63") << -9223372036854775808.0 << "-9,223,372,036,854,775,808";
}

void TestFurniture::formatCountOfQmlNumbers()
{
    QFETCH(double, n);
    QFETCH(QString, text);
    QCOMPARE(Furniture::formatCount(n), text);
}

void TestFurniture::autoFillColumns_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("tile");
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("columns");
    // The rows fit floor((width + gap) / (tile + gap)), held between 1 and 100: here 1016 / 166 is
    // 6.12, so 6. The gap is added to the width because the last tile has none after it.
    QTest::newRow("six") << 1000.0 << 150.0 << 16.0 << 6;
    // Two tiles and one gap are 316, so 332 / 166 is exactly 2; at 315.99 the quotient falls just
    // below and one column is left.
    QTest::newRow("exact fit") << 316.0 << 150.0 << 16.0 << 2;
    QTest::newRow("a hair short") << 315.99 << 150.0 << 16.0 << 1;
    QTest::newRow("narrower than a tile") << 100.0 << 150.0 << 16.0 << 1;
    QTest::newRow("no width") << 0.0 << 150.0 << 16.0 << 1;
    QTest::newRow("negative width") << -500.0 << 150.0 << 16.0 << 1;
    QTest::newRow("huge width") << 1.0e9 << 150.0 << 16.0 << 100;
    // The quotient is finite but far beyond an int, so the cap has to be applied before the
    // conversion.
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << 150.0 << 16.0 << 100;
    QTest::newRow("infinite width") << inf << 150.0 << 16.0 << 100;
    QTest::newRow("minus infinite width") << -inf << 150.0 << 16.0 << 1;
    QTest::newRow("NaN width") << nan << 150.0 << 16.0 << 1;
    QTest::newRow("NaN tile") << 1000.0 << nan << 16.0 << 1;
    QTest::newRow("NaN gap") << 1000.0 << 150.0 << nan << 1;
    // A step of zero or less never fills the width, so it gives the cap: 0 here, and -50 + 16 =
    // -34 in the next row, where the quotient alone would be negative and end up as 1.
    QTest::newRow("tile without room") << 1000.0 << 0.0 << 0.0 << 100;
    QTest::newRow("negative step") << 1000.0 << -50.0 << 16.0 << 100;
    QTest::newRow("infinite tile") << 1000.0 << inf << 16.0 << 1;
    // Infinity over infinity is NaN, which gives 1 as the NaN inputs above do, not the 100 of an
    // infinite width alone.
    QTest::newRow("infinite width and tile") << inf << inf << 16.0 << 1;
}

void TestFurniture::autoFillColumns()
{
    QFETCH(double, width);
    QFETCH(double, tile);
    QFETCH(double, gap);
    QFETCH(int, columns);
    QCOMPARE(velmora::autoFillColumns(width, tile, gap), columns);
}

void TestFurniture::statusStyle_data()
{
    const AppColors &dark = AppColors::dark();
    QColor orangeFill = QColor::fromRgba(accent::orange);
    orangeFill.setAlphaF(0.15f);
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("neutral");
    QTest::newRow("pending") << "pending"
                             << "در انتظار پاسخ" << orangeFill << dark.orangeText << false;
    QTest::newRow("progress") << "progress"
                              << "در حال بررسی" << orangeFill << dark.orangeText << false;
    QTest::newRow("answered") << "answered"
                              << "پاسخ داده شد" << QColor::fromRgba(0x2630D158) << dark.greenText << false;
    QTest::newRow("confirmed") << "confirmed"
                               << "قرار گرفت" << QColor::fromRgba(0x2630D158) << dark.greenText << false;
    QTest::newRow("declined") << "declined"
                              << "رد شد" << QColor::fromRgba(0x26F04438) << dark.dangerText << false;
    QTest::newRow("notvalid") << "notvalid"
                              << "اطلاعات اشتباه است" << QColor::fromRgba(0x26F04438) << dark.dangerText << false;
    QTest::newRow("closed") << "closed"
                            << "بسته شد" << dark.hover << dark.textMuted << true;
    QTest::newRow("admin") << "admin"
                           << "مدیریت" << dark.hover << dark.textMuted << true;
    QTest::newRow("outside the table") << "on-hold"
                                       << "on-hold" << dark.hover << dark.textMuted << true;
    // Case matters: "Pending" misses the "pending" entry and is shown as it came, in neutral
    // colours, like the unknown status above.
    QTest::newRow("keys are exact") << "Pending"
                                    << "Pending" << dark.hover << dark.textMuted << true;
    QTest::newRow("empty") << ""
                           << "" << dark.hover << dark.textMuted << true;
}

void TestFurniture::statusStyle()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QFETCH(QColor, fill);
    QFETCH(QColor, text);
    QFETCH(bool, neutral);
    const StatusStyle style = velmora::statusStyle(status, AppColors::dark());
    QCOMPARE(style.label, label);
    // Compared as 8-bit channels. setAlphaF(0.15) keeps a 16-bit alpha that is slightly off the
    // one made from the byte 0x26, so == on the colours could fail over a tint that comes out the
    // same.
    QCOMPARE(style.fill.rgba(), fill.rgba());
    QCOMPARE(style.textColor.rgba(), text.rgba());
    QCOMPARE(style.neutral, neutral);
    // The label reads on its tint over the panels it stands on, in both themes.
    for (const AppColors *set : {&AppColors::dark(), &AppColors::light()}) {
        const StatusStyle shown = velmora::statusStyle(status, *set);
        for (const QColor &surface : {set->surface, set->background}) {
            // The fill may be translucent, so what lies behind the text is the fill blended over
            // the panel, and the contrast is measured against that.
            const QColor behind = testing::over(shown.fill, surface);
            const double ratio = testing::contrast(shown.textColor, behind);
            QVERIFY2(
                ratio >= 4.5,
                qPrintable(
                    QStringLiteral("%1 on %2: %3:1").arg(shown.textColor.name(), behind.name()).arg(ratio, 0, 'f', 2)));
        }
    }
    if (neutral) {
        // Neutral rows follow the colour set in force.
        const StatusStyle light = velmora::statusStyle(status, AppColors::light());
        QCOMPARE(light.fill, AppColors::light().hover);
        QCOMPARE(light.textColor, AppColors::light().textMuted);
    }
}

void TestFurniture::selectBoxText_data()
{
    const QVariantList options =
        toVariantList({OptionItem(QStringLiteral("درام"), 11), OptionItem(QStringLiteral("Thriller"), 12)});
    // Options may also be plain maps, here with an int value, which has to match the qint64 asked
    // for.
    QVariantList maps{QVariantMap{{"label", "کمدی"}, {"value", 7}}};
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QVariantList>("options");
    QTest::addColumn<QString>("text");
    // 0 and 99 match no option, and an empty list has none to match, so the box falls back to the
    // placeholder.
    QTest::newRow("none chosen") << qint64(0) << options << "ژانر";
    QTest::newRow("an option") << qint64(12) << options << "Thriller";
    QTest::newRow("not among the options") << qint64(99) << options << "ژانر";
    QTest::newRow("plain objects") << qint64(7) << maps << "کمدی";
    QTest::newRow("no options") << qint64(3) << QVariantList() << "ژانر";
}

void TestFurniture::selectBoxText()
{
    QFETCH(qint64, value);
    QFETCH(QVariantList, options);
    QFETCH(QString, text);
    QCOMPARE(velmora::selectBoxText(QStringLiteral("ژانر"), value, options), text);
    QCOMPARE(Furniture::selectBoxText(QStringLiteral("ژانر"), double(value), options), text);
}

QTEST_GUILESS_MAIN(TestFurniture)
#include "tst_furniture.moc"
