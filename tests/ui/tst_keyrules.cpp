/*
 * Checks the pure functions that turn keys and wheel turns into presses and scroll positions,
 * without building any view. Most slots are fed by a companion whose name ends in _data: Qt Test
 * runs it first, then runs the slot once per row, and QFETCH picks the row's columns up by name.
 * Positions are plain numbers for a view 500 high, so an expected value can be worked out by hand
 * from the start position, the step and the two ends of the content. No state is carried from one
 * row to the next.
 */
#include "ui/keyrules.h"

#include <QTest>

using namespace velmora;

class TestKeyRules : public QObject
{
    Q_OBJECT

private slots:
    void pressKeys_data();
    void pressKeys();
    void scrollKeys_data();
    void scrollKeys();
    void wheel_data();
    void wheel();
    void notchedWheelOnly_data();
    void notchedWheelOnly();
};

// The modifier decides as much as the key. Enter counts with the keypad flag set, since Qt reports
// that flag for keypad keys, while Ctrl+Return and Shift+Space must come out as no press.
void TestKeyRules::pressKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("press");
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << true;
    QTest::newRow("ctrl+return (send)") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    QTest::newRow("shift+space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << 0 << false;
}

void TestKeyRules::pressKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, press);
    QCOMPARE(KeyRules::isPressKey(key, modifiers), press);
}

void TestKeyRules::scrollKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("originY");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("contentHeight");
    QTest::addColumn<double>("expected");
    // A view 500 high: its top is originY, its last full view starts at
    // originY + contentHeight - 500. A list view's header lies above 0
    // (originY -300 for a head 300 high); rows measured above the first
    // ones made move it further.
    const double plain = 0;
    const double head = -300;
    // A line key moves by 40, so 100 becomes 140 here and 60 in the next row.
    QTest::newRow("down") << int(Qt::Key_Down) << plain << 100.0 << 3000.0 << 140.0;
    QTest::newRow("up") << int(Qt::Key_Up) << plain << 100.0 << 3000.0 << 60.0;
    QTest::newRow("up at the top") << int(Qt::Key_Up) << plain << 0.0 << 3000.0 << 0.0;
    // A page step is the view less 40: 500 - 40 = 460, so 100 becomes 560 and a strip of the old
    // page stays in sight.
    QTest::newRow("page down keeps two lines") << int(Qt::Key_PageDown) << plain << 100.0 << 3000.0 << 560.0;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << plain << 1000.0 << 3000.0 << 540.0;
    // 2300 + 460 would be 2760, but the last full view starts at 3000 - 500 = 2500, so the step is
    // cut there.
    QTest::newRow("page down near the end") << int(Qt::Key_PageDown) << plain << 2300.0 << 3000.0 << 2500.0;
    QTest::newRow("home") << int(Qt::Key_Home) << plain << 1200.0 << 3000.0 << 0.0;
    QTest::newRow("end") << int(Qt::Key_End) << plain << 0.0 << 3000.0 << 2500.0;
    // The end would lie at 300 - 500 = -200, above the top. The top has to win over the end, or a
    // short page would be pushed out of place.
    QTest::newRow("end of a page shorter than the view") << int(Qt::Key_End) << plain << 0.0 << 300.0 << 0.0;
    QTest::newRow("down in a short page") << int(Qt::Key_Down) << plain << 0.0 << 300.0 << 0.0;
    QTest::newRow("head: up into the head") << int(Qt::Key_Up) << head << 0.0 << 3000.0 << -40.0;
    QTest::newRow("head: up at its top") << int(Qt::Key_Up) << head << -300.0 << 3000.0 << -300.0;
    QTest::newRow("head: page up past 0") << int(Qt::Key_PageUp) << head << 100.0 << 3000.0 << -300.0;
    QTest::newRow("head: home") << int(Qt::Key_Home) << head << 1200.0 << 3000.0 << -300.0;
    // The end moves with the origin: -300 + 3000 - 500 = 2200, not 2500.
    QTest::newRow("head: end") << int(Qt::Key_End) << head << -300.0 << 3000.0 << 2200.0;
    QTest::newRow("head: page down near the end") << int(Qt::Key_PageDown) << head << 2000.0 << 3000.0 << 2200.0;
    // -300 + 400 - 500 = -400 lies above the top, so the position stays at -300.
    QTest::newRow("head: end of a list shorter than the view") << int(Qt::Key_End) << head << -300.0 << 400.0 << -300.0;
    QTest::newRow("rows above: home") << int(Qt::Key_Home) << -12000.0 << 500.0 << 20000.0 << -12000.0;
    // -12000 + 20000 - 500 = 7500.
    QTest::newRow("rows above: end") << int(Qt::Key_End) << -12000.0 << 500.0 << 20000.0 << 7500.0;
}

void TestKeyRules::scrollKeys()
{
    QFETCH(int, key);
    QFETCH(double, originY);
    QFETCH(double, from);
    QFETCH(double, contentHeight);
    QFETCH(double, expected);
    // The key is translated first and must give a real scroll key; otherwise the comparison below
    // would be testing a position that no key asked for.
    const ScrollKey k = scrollKeyOf(key, Qt::NoModifier);
    QVERIFY(k != ScrollKey::None);
    QCOMPARE(scrolledByKey(k, from, 500, contentHeight, originY), expected);
    // With a modifier the key is the shortcuts' (Alt+Up, Ctrl+End), not the page's.
    QCOMPARE(scrollKeyOf(key, Qt::AltModifier), ScrollKey::None);
    QCOMPARE(scrollKeyOf(key, Qt::ControlModifier), ScrollKey::None);
}

void TestKeyRules::wheel_data()
{
    QTest::addColumn<double>("originY");
    QTest::addColumn<double>("from");
    QTest::addColumn<QList<int>>("turns");
    QTest::addColumn<double>("expected");
    // A notch is 120 eighths of a degree; negative turns towards the user,
    // which scrolls down.
    QTest::newRow("one notch down is three lines") << 0.0 << 0.0 << QList<int>{-120} << 60.0;
    QTest::newRow("three notches, three steps") << 0.0 << 0.0 << QList<int>{-120, -120, -120} << 180.0;
    QTest::newRow("down and up again") << 0.0 << 0.0 << QList<int>{-120, -120, 120} << 60.0;
    // Part turns count in proportion: -60 is half a notch and moves 30, so three of them give 90
    // rather than being rounded away or up to whole notches.
    QTest::newRow("half notches of a fine wheel") << 0.0 << 0.0 << QList<int>{-60, -60, -60} << 90.0;
    QTest::newRow("up at the top") << 0.0 << 0.0 << QList<int>{120} << 0.0;
    // A hundred notches in one event would move 6000; the result stops at 3000 - 500 = 2500.
    QTest::newRow("never past the end") << 0.0 << 0.0 << QList<int>{-120 * 100} << 2500.0;
    // A list's head of 300 above 0: down and up again comes back to the
    // head's top, not to the first row.
    QTest::newRow("head: down and up again") << -300.0 << -300.0 << QList<int>{-120, 120} << -300.0;
    // Six notches up would move 360, more than the head's 300, so the last one is cut short at the
    // top.
    QTest::newRow("head: up from the first row") << -300.0 << 0.0 << QList<int>{120, 120, 120, 120, 120, 120} << -300.0;
    QTest::newRow("head: never past the end") << -300.0 << -300.0 << QList<int>{-120 * 100} << 2200.0;
}

void TestKeyRules::wheel()
{
    QFETCH(double, originY);
    QFETCH(double, from);
    QFETCH(QList<int>, turns);
    QFETCH(double, expected);
    double y = from;
    // Each result is the start of the next turn, as with a real wheel, so a limit reached on the
    // way affects what follows.
    for (int turn : turns)
        y = scrolledByWheel(turn, y, 500, 3000, originY);
    QCOMPARE(y, expected);
}

// Only a turn with a vertical angle, no pixel distance and no scroll phase counts as notched.
// Pixels or a phase alone are enough to rule it out, and so is a missing vertical part.
void TestKeyRules::notchedWheelOnly_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("notched");
    QTest::newRow("mouse wheel") << QPoint(0, -120) << QPoint() << int(Qt::NoScrollPhase) << true;
    QTest::newRow("touchpad with pixels") << QPoint(0, -24) << QPoint(0, -12) << int(Qt::NoScrollPhase) << false;
    QTest::newRow("touchpad with phases") << QPoint(0, -24) << QPoint() << int(Qt::ScrollUpdate) << false;
    QTest::newRow("sideways") << QPoint(-120, 0) << QPoint() << int(Qt::NoScrollPhase) << false;
    QTest::newRow("nothing") << QPoint() << QPoint() << int(Qt::NoScrollPhase) << false;
}

void TestKeyRules::notchedWheelOnly()
{
    QFETCH(QPoint, angle);
    QFETCH(QPoint, pixels);
    QFETCH(int, phase);
    QFETCH(bool, notched);
    // The phase travels through the table as an int and is cast back to the enum here.
    QCOMPARE(isNotchedWheel(angle, pixels, Qt::ScrollPhase(phase)), notched);
}

QTEST_GUILESS_MAIN(TestKeyRules)
#include "tst_keyrules.moc"
