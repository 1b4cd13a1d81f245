/*
 * Checks the invisible direction marks put around text, first as plain strings and then by their
 * effect on a real text layout. The layout test builds a right-to-left line with an isolated
 * left-to-right run in it and compares cursor positions along that run. It needs the fonts that
 * initTestCase() registers, which Qt Test calls before the other slots.
 */
#include "ui/fonts.h"
#include "ui/rtl.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>
#include <QTextOption>

using namespace velmora;

class TestRtl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerFonts(); }
    void marks();
    void isolatedRunsKeepTheirOrder_data();
    void isolatedRunsKeepTheirOrder();
};

void TestRtl::marks()
{
    // rtlText() puts one right-to-left mark in front and does not add a second when applied twice.
    // ltrIsolated() wraps its text in a U+2066 and U+2069 pair, but leaves empty text empty.
    QCOMPARE(rtlText(QStringLiteral("Velmora موقتا")), QStringLiteral("\u200FVelmora موقتا"));
    QCOMPARE(rtlText(rtlText(QStringLiteral("متن"))), QStringLiteral("\u200Fمتن"));
    QCOMPARE(ltrIsolated(QStringLiteral("2027-01-15")), QStringLiteral("\u20662027-01-15\u2069"));
    QCOMPARE(ltrIsolated(QString()), QString());
}

void TestRtl::isolatedRunsKeepTheirOrder_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("after");
    // After Arabic letters, the bidirectional algorithm would lay out the date's three parts from
    // right to left, so it would read 15-01-2027 without the isolation.
    QTest::newRow("a date after a word") << QStringLiteral("اعتبار تا ") << QStringLiteral("2027-01-15") << QString();
    QTest::newRow("a date inside a line")
        << QStringLiteral("ثبت در ") << QStringLiteral("2027-01-15") << QStringLiteral(" توسط مدیر");
    QTest::newRow("a file name") << QStringLiteral("حذف ") << QStringLiteral("[1080p WEB-DL] Film.2019.mkv")
                                 << QStringLiteral(" از فهرست");
    QTest::newRow("a version") << QStringLiteral("نسخه ") << QStringLiteral("2.0.0-beta (3)")
                               << QStringLiteral(" آماده نصب است");
    QTest::newRow("a size") << QString() << QStringLiteral("1.5 GB") << QStringLiteral(" از ۲ فایل");
}

// Laid out in a right-to-left paragraph, the isolated run reads left to
// right: each of its characters stands to the right of the one before.
void TestRtl::isolatedRunsKeepTheirOrder()
{
    QFETCH(QString, before);
    QFETCH(QString, run);
    QFETCH(QString, after);
    const QString line = rtlText(before + ltrIsolated(run) + after);
    QTextLayout layout(line, QGuiApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    // Wide enough to keep the text on one line; a wrapped run would have characters outside
    // textLine.
    textLine.setLineWidth(2000);
    layout.endLayout();
    // Cursor places strictly inside the run: between its first and second
    // character up to between its last two.
    const int start = line.indexOf(run);
    for (int i = start + 1; i + 1 < start + run.size(); ++i) {
        QVERIFY2(textLine.cursorToX(i) < textLine.cursorToX(i + 1),
                 qPrintable(QStringLiteral("%1 at %2").arg(run).arg(i - start)));
    }
}

// Fonts and text layout need a QGuiApplication, which this macro creates.
QTEST_MAIN(TestRtl)
#include "tst_rtl.moc"
