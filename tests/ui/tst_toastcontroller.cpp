#include "support/waits.h"
#include "ui/toastcontroller.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)

using namespace velmora;

class TestToastController : public QObject
{
    Q_OBJECT

private slots:
    void atMostThree();
    void eachLeavesOnItsOwnTimer();
    void qmlSeesTheProcessWideController();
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
    ToastController c(nullptr);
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
    // Each toast keeps the lifetime it was shown with, so the order in which
    // timers fire is fixed however slow the machine is.
    ToastController c(nullptr);
    QSignalSpy changed(&c, &ToastController::itemsChanged);
    c.setLifetimeMs(20);
    c.show(QStringLiteral("a"));
    c.setLifetimeMs(600'000);
    c.show(QStringLiteral("b"));
    c.show(QStringLiteral("c"));
    c.show(QStringLiteral("d")); // pushes "a" out
    QCOMPARE(texts(c), (QStringList{"b", "c", "d"}));

    // The timer of "a" fires and finds nothing: the list stays, listeners hear.
    const int before = int(changed.count());
    QTRY_VERIFY(changed.count() > before);
    QCOMPARE(texts(c), (QStringList{"b", "c", "d"}));

    // A short-lived newcomer pushes "b" out and leaves alone on its own timer.
    c.setLifetimeMs(20);
    c.show(QStringLiteral("e"));
    QCOMPARE(texts(c), (QStringList{"c", "d", "e"}));
    QTRY_COMPARE(texts(c), (QStringList{"c", "d"}));
}

void TestToastController::qmlSeesTheProcessWideController()
{
    // A toast shown from C++ reaches the overlay, which draws QML's singleton.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Velmora.Ui\nQtObject { property QtObject toasts: ToastController }",
                      QUrl());
    std::unique_ptr<QObject> probe(component.create());
    QVERIFY2(probe, qPrintable(component.errorString()));
    QCOMPARE(probe->property("toasts").value<QObject *>(), &toast());
}

QTEST_MAIN(TestToastController)
#include "tst_toastcontroller.moc"
