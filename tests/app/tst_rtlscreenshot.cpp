// Pictures of the root view with lines that begin with a Latin word, checked
// for their right-to-left base direction: the boot screen's blocked notice and
// a confirmation over it, in both themes. VELMORA_TEST_SHOTS names a folder
// that keeps the pictures for a look.
#include "app/appboot.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/store/storage.h"
#include "state/prefs.h"
#include "support/qmlwarnings.h"
#include "support/waits.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/toastcontroller.h"

#include <QCoroTimer>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ShellPlugin)

using namespace velmora;
using namespace std::chrono_literals;

namespace {

const QString latinFirst = QStringLiteral("Velmora موقتا در دسترس نیست");
// Ends in a full stop: laid out right to left, it is the line's left end.
const QString latinFirstSentence = QStringLiteral("VPN خود را خاموش کنید.");

QCoro::Task<BootResult> blocked()
{
    co_await QCoro::sleepFor(1ms);
    throw BlockedError(latinFirst, latinFirstSentence, QStringLiteral("https://example.org/app"), std::nullopt);
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The ink of a text item in the picture: pixels that stand out of the colour
// at the item's top-start corner (where a line's glyphs never reach).
struct Ink
{
    QRect box; // every inked pixel
    QRect leftEnd; // the leftmost run of inked columns
};

Ink inkOf(const QImage &image, QQuickItem *item)
{
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect area = rect.toAlignedRect().intersected(image.rect());
    const QRgb background = image.pixel(area.right(), area.top());
    auto inked = [&](int x, int y) { return distance(image.pixel(x, y), background) > 90; };
    Ink ink;
    int runStart = -1, runEnd = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool column = false;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (inked(x, y)) {
                column = true;
                ink.box |= QRect(x, y, 1, 1);
            }
        }
        if (column && runEnd < 0) {
            if (runStart < 0)
                runStart = x;
        } else if (!column && runStart >= 0 && runEnd < 0) {
            runEnd = x - 1;
        }
    }
    if (runStart >= 0) {
        if (runEnd < 0)
            runEnd = area.right();
        for (int x = runStart; x <= runEnd; ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (inked(x, y))
                    ink.leftEnd |= QRect(x, y, 1, 1);
    }
    return ink;
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// The opacity the item is drawn with.
qreal shownOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

} // namespace

class TestRtlScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void linesStartAtTheRight_data();
    void linesStartAtTheRight();

private:
    QImage grab(const QString &name);
    // The full stop at the left end: a narrow run of ink in the lower part of the line.
    void endsWithAFullStopAtTheLeft(const QImage &image, QQuickItem *item);

    QTemporaryDir dir_;
    std::unique_ptr<QQuickView> view_;
};

void TestRtlScreenshot::initTestCase()
{
    velmora::testing::failOnQmlWarnings();
    registerFonts();
    AppLog::init(dir_.path());
    storage = velmora::waitFor(Storage::open(dir_.path(), this));
    Theme::instance()->setTransitionMs(0);
}

void TestRtlScreenshot::cleanup()
{
    view_.reset();
    AppBoot::instance()->reset();
    AppBoot::instance()->setBootFunction({});
}

QImage TestRtlScreenshot::grab(const QString &name)
{
    const QImage image = view_->grabWindow().convertToFormat(QImage::Format_RGB32);
    const QByteArray keep = qgetenv("VELMORA_TEST_SHOTS");
    if (!keep.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(keep));
        image.save(QDir(QString::fromLocal8Bit(keep)).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

void TestRtlScreenshot::endsWithAFullStopAtTheLeft(const QImage &image, QQuickItem *item)
{
    const Ink ink = inkOf(image, item);
    QVERIFY2(!ink.box.isEmpty(), qPrintable(item->objectName()));
    // A Latin word at the left end would be a run as wide as a letter and as
    // tall as a capital.
    QVERIFY2(ink.leftEnd.width() <= 4,
             qPrintable(QStringLiteral("%1: left end %2 px wide").arg(item->objectName()).arg(ink.leftEnd.width())));
    QVERIFY2(ink.leftEnd.top() > ink.box.top() + ink.box.height() / 2,
             qPrintable(QStringLiteral("%1: left end not on the baseline").arg(item->objectName())));
}

void TestRtlScreenshot::linesStartAtTheRight_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestRtlScreenshot::linesStartAtTheRight()
{
    QFETCH(bool, dark);
    if ((Prefs::instance()->theme() == Prefs::AppTheme::Dark) != dark)
        Prefs::instance()->toggleTheme();
    // In force before the first frame, as start-up does it.
    Theme::instance()->apply(dark);

    AppBoot::instance()->setBootFunction(blocked);
    view_ = std::make_unique<QQuickView>();
    view_->engine()->addImportPath(QStringLiteral("qrc:/"));
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->resize(1000, 700);
    view_->setSource(QUrl(QStringLiteral("qrc:/Velmora/App/VelmoraApp.qml")));
    QCOMPARE(view_->status(), QQuickView::Ready);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    AppBoot::instance()->start();
    QTRY_COMPARE(AppBoot::instance()->phase(), AppBoot::Phase::Blocked);
    QTRY_VERIFY(findItem(view_->contentItem(), QStringLiteral("bootMessage")));
    QTest::qWait(50);

    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    QImage image = grab(QStringLiteral("blocked-") + theme);
    QQuickItem *title = findItem(view_->contentItem(), QStringLiteral("blockedTitle"));
    QQuickItem *message = findItem(view_->contentItem(), QStringLiteral("bootMessage"));
    QVERIFY(title && message);
    QVERIFY(title->property("text").toString().endsWith(latinFirst));
    endsWithAFullStopAtTheLeft(image, message);
    if (QTest::currentTestFailed())
        return;
    // Centred lines stay centred.
    const Ink titleInk = inkOf(image, title);
    const QRectF titleRect = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
    QVERIFY(std::abs(titleInk.box.center().x() - titleRect.center().x()) <= 3);

    // A confirmation over it: the heading and the message start at the
    // card's right edge.
    QQmlComponent opener(view_->engine());
    opener.setData(
        "import QtQuick\nimport Velmora.Ui\nQtObject {\n"
        "  function open(context, title, message) { Dialogs.confirmDialog(context, \"باشه\", title, message) }\n"
        "}\n",
        QUrl());
    std::unique_ptr<QObject> helper(opener.create());
    QVERIFY2(helper, qPrintable(opener.errorString()));
    QMetaObject::invokeMethod(helper.get(), "open", Q_ARG(QVariant, QVariant::fromValue(view_->rootObject())),
                              Q_ARG(QVariant, latinFirst), Q_ARG(QVariant, latinFirstSentence));
    QTRY_VERIFY(findItem(view_->contentItem(), QStringLiteral("dialogCard")));
    QQuickItem *card = findItem(view_->contentItem(), QStringLiteral("dialogCard"));
    QTRY_VERIFY(shownOpacity(card) > 0.999);
    image = grab(QStringLiteral("confirm-") + theme);
    QQuickItem *heading = findItem(card->parentItem(), QStringLiteral("dialogTitle"));
    QQuickItem *body = findItem(card->parentItem(), QStringLiteral("confirmMessage"));
    QVERIFY(heading && body);
    for (QQuickItem *text : {heading, body}) {
        const Ink ink = inkOf(image, text);
        const QRectF rect = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        QVERIFY2(std::abs(ink.box.right() - rect.right()) <= 3,
                 qPrintable(QStringLiteral("%1 ends %2 px from the right")
                                .arg(text->objectName())
                                .arg(rect.right() - ink.box.right())));
        QVERIFY2(ink.box.left() > rect.left() + 20, qPrintable(text->objectName()));
    }
    endsWithAFullStopAtTheLeft(image, body);
    if (QTest::currentTestFailed())
        return;

    // A long toast above it all wraps within the window, centred.
    toast().setLifetimeMs(60000);
    toast().show(QStringLiteral("Velmora ")
                 + QStringLiteral("پیوند دانلود این قسمت آماده شد و به فهرست اضافه شد ").repeated(4)
                 + QStringLiteral("VPN."));
    QTRY_VERIFY(findItem(view_->contentItem(), QStringLiteral("toast")));
    QQuickItem *card2 = findItem(view_->contentItem(), QStringLiteral("toast"));
    QTRY_VERIFY(shownOpacity(card2) > 0.999);
    image = grab(QStringLiteral("toast-") + theme);
    const QRectF toastRect = card2->mapRectToScene(QRectF(0, 0, card2->width(), card2->height()));
    QVERIFY(toastRect.left() >= 0 && toastRect.right() <= view_->width());
    QVERIFY(std::abs(toastRect.center().x() - view_->width() / 2.0) <= 1);
    QVERIFY(findItem(card2, QStringLiteral("toastText"))->property("lineCount").toInt() > 1);
    toast().clear();
    toast().setLifetimeMs(ToastController::defaultLifetimeMs);
}

QTEST_MAIN(TestRtlScreenshot)
#include "tst_rtlscreenshot.moc"
