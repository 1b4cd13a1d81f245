// Lines of the interface with numbers in them, laid out as the views lay
// them out: right to left, with the number runs reading left to right.
#include "ui/fonts.h"
#include "ui/rtl.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

using namespace velmora;

namespace {

// The x of the left edge of the character at `index` in the laid-out line.
qreal xOf(QTextLayout &layout, int index)
{
    return layout.lineAt(0).cursorToX(index);
}

} // namespace

class TestRtlText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerFonts(); }
    void numberRunsReadLeftToRight_data();
    void numberRunsReadLeftToRight();
    void textsWithoutRunsStayAsTheyWere();
    void latinLinesStartAtTheRightInTheirOwnOrder_data();
    void latinLinesStartAtTheRightInTheirOwnOrder();
};

void TestRtlText::numberRunsReadLeftToRight_data()
{
    QTest::addColumn<QString>("text");
    // The run whose first character must lie left of its last.
    QTest::addColumn<QString>("run");
    QTest::newRow("ISO date") << QStringLiteral("تاریخ پایان: 2027-01-15") << QStringLiteral("2027-01-15");
    QTest::newRow("range of episodes") << QStringLiteral("قسمت‌های 3-12") << QStringLiteral("3-12");
    QTest::newRow("date and time") << QStringLiteral("آخرین پاسخ 2027-01-15 10:30") << QStringLiteral("2027-01-15");
}

void TestRtlText::numberRunsReadLeftToRight()
{
    QFETCH(QString, text);
    QFETCH(QString, run);
    const QString shown = rtlText(text);
    QTextLayout layout(shown, QGuiApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const int first = int(shown.indexOf(run));
    QVERIFY(first >= 0);
    const int last = first + int(run.size()) - 1;
    // Left to right: the run's first digit starts left of its last one.
    QVERIFY2(xOf(layout, first) < xOf(layout, last),
             qPrintable(QStringLiteral("%1 at %2, %3 at %4")
                            .arg(run.front())
                            .arg(xOf(layout, first))
                            .arg(run.back())
                            .arg(xOf(layout, last))));
}

void TestRtlText::textsWithoutRunsStayAsTheyWere()
{
    const QChar mark(0x200F);
    QCOMPARE(rtlText(QStringLiteral("سال 2022")), mark + QStringLiteral("سال 2022"));
    QCOMPARE(rtlText(QString()), QString());
    // Marked once only, also when passed through again.
    const QString once = rtlText(QStringLiteral("نسخه 1.2.3"));
    QCOMPARE(rtlText(once), once);
    QCOMPARE(once.count(QChar(0x200E)), 2);
}

void TestRtlText::latinLinesStartAtTheRightInTheirOwnOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("list name") << QStringLiteral("My picks");
    QTest::newRow("closing mark") << QStringLiteral("Great film, loved it!");
    QTest::newRow("opening bracket") << QStringLiteral("(2024) The End.");
    QTest::newRow("two lines") << QStringLiteral("First line!\nSecond line?");
}

// A line without Persian letters still starts at the right of a
// right-to-left row (the views align a line by its direction), and reads
// inside as it is written: its first letter left of its last character.
void TestRtlText::latinLinesStartAtTheRightInTheirOwnOrder()
{
    QFETCH(QString, text);
    const QString shown = rtlText(text);
    QCOMPARE(rtlText(shown), shown);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    const QStringList given = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), given.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // Right to left as a whole: the views align it to the right.
        QVERIFY2(line.isRightToLeft(), qPrintable(given[i]));
        QTextLayout layout(line, QGuiApplication::font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine laid = layout.createLine();
        laid.setLineWidth(1000);
        layout.endLayout();
        // The characters shown from left to right, marks left out.
        QString seen;
        for (qreal x = 0; x < laid.naturalTextWidth(); x += 1) {
            const int at = laid.xToCursor(x, QTextLine::CursorOnCharacter);
            if (at >= 0 && at < line.size() && line.at(at).category() != QChar::Other_Format)
                seen += line.at(at);
        }
        QVERIFY2(!seen.isEmpty() && seen.front() == given[i].front() && seen.back() == given[i].back(),
                 qPrintable(QStringLiteral("%1 is shown as %2").arg(given[i], seen)));
    }
}

QTEST_MAIN(TestRtlText)
#include "tst_rtltext.moc"
