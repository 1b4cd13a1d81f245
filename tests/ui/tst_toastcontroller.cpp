#include "ui/toastcontroller.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

class TestToastController : public QObject
{
    Q_OBJECT

private slots:
    void atMostThree();
    void eachLeavesOnItsOwnTimer();
};

namespace {

QStringList texts(const ToastController &c)
{
    QStringList result;
    for (const Toast &t : c.items())
        result << t.text;
    return result;
}

} // namespace

void TestToastController::atMostThree()
{
    ToastController c;
    QAbstractItemModelTester tester(&c);
    c.setLifetimeMs(60'000);
    for (const char *text : {"a", "b", "c", "d"})
        c.show(QString::fromLatin1(text));
    QCOMPARE(texts(c), (QStringList{"b", "c", "d"}));
    QCOMPARE(c.items().first().id, 2);
    QCOMPARE(c.rowCount(), 3);
    QCOMPARE(c.data(c.index(2), ToastController::TextRole).toString(), QStringLiteral("d"));
}

void TestToastController::eachLeavesOnItsOwnTimer()
{
    ToastController c;
    // Scaled down from the real 3500 ms.
    const int lifetime = 150;
    c.setLifetimeMs(lifetime);
    QSignalSpy changed(&c, &ToastController::itemsChanged);
    c.show(QStringLiteral("a"));
    QTest::qWait(lifetime / 3);
    c.show(QStringLiteral("b"));
    c.show(QStringLiteral("c"));
    c.show(QStringLiteral("d")); // pushes "a" out
    QCOMPARE(texts(c), (QStringList{"b", "c", "d"}));

    // The timer of "a" fires and finds nothing: the list stays, listeners hear.
    const int before = int(changed.count());
    QTRY_VERIFY(changed.count() > before);
    QCOMPARE(texts(c), (QStringList{"b", "c", "d"}));
    QTRY_COMPARE(c.count(), 0);
}

QTEST_GUILESS_MAIN(TestToastController)
#include "tst_toastcontroller.moc"
