// Qt Quick tests of the player view, driven by the scripted back-end: the
// QML side of the bars, the buttons, the menus, the seek bar, the keys, the
// countdown, the error box and the focus.
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/net/systemproxy.h"
#include "core/store/storage.h"
#include "fakebackend.h"
#include "player/playercontroller.h"
#include "player/playerview.h"
#include "support/qmlwarnings.h"
#include "ui/fonts.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <clocale>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PlayerPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_TestingPlugin)

using namespace velmora;
using namespace std::chrono_literals;

// What the QML tests ask of the scripted back-end.
class FakePlayer : public QObject
{
    Q_OBJECT

public:
    velmora::testing::FakeBackend *fake = nullptr;

    // Starts a request of `items` episodes ("http://127.0.0.1:9/e1.mkv" …).
    Q_INVOKABLE void play(int items, bool history = false)
    {
        PlayRequest r;
        r.postId = 3;
        r.title = QStringLiteral("خانه ساحلی");
        for (int i = 1; i <= items; ++i) {
            PlayItem item;
            item.url = QStringLiteral("http://127.0.0.1:9/e%1.mkv").arg(i);
            item.positionKey = QStringLiteral("3:%1").arg(i);
            item.label = QStringLiteral("قسمت %1").arg(i);
            r.items.append(item);
        }
        r.history = history;
        velmora::waitFor(PlayerController::instance()->play(r));
    }
    Q_INVOKABLE void close() { velmora::waitFor(PlayerController::instance()->close()); }
    Q_INVOKABLE void loaded(double seconds) { fake->loaded(seconds); }
    Q_INVOKABLE void report(const QString &name, const QVariant &value) { fake->report(name, value); }
    Q_INVOKABLE void error(const QString &text) { fake->log(QStringLiteral("stream"), QStringLiteral("error"), text); }
    Q_INVOKABLE void audioTracks(int count)
    {
        QVariantList list;
        for (int i = 1; i <= count; ++i)
            list.append(QVariantMap{{"id", qint64(i)}, {"type", "audio"}, {"lang", i == 1 ? "per" : "eng"}});
        fake->report(QStringLiteral("track-list"), list);
    }
    // "seek 50 absolute+keyframes" …, and the values set for a property.
    Q_INVOKABLE QStringList seeks() const
    {
        QStringList out;
        for (const QStringList &c : fake->commands(QStringLiteral("seek")))
            out << c.join(u' ');
        return out;
    }
    Q_INVOKABLE QStringList values(const QString &name) const { return fake->setValues(name); }
    Q_INVOKABLE void clear() { fake->calls.clear(); }

    // The view's timers. By default nothing happens by itself while a test
    // clicks: the bars stay shown and the countdown stays at its first
    // number; a test that needs one to run sets it short, and resetTimers()
    // (every cleanup) puts the defaults back. A timer takes the value when it
    // starts.
    Q_INVOKABLE void setHideAfter(int ms) { PlayerViewTiming::hideAfter = std::chrono::milliseconds(ms); }
    Q_INVOKABLE void setCountdownTick(int ms) { PlayerViewTiming::countdownTick = std::chrono::milliseconds(ms); }
    Q_INVOKABLE void setDoubleTapWait(int ms) { PlayerViewTiming::doubleTapWait = std::chrono::milliseconds(ms); }
    Q_INVOKABLE void resetTimers() { defaultTimers(); }
    static void defaultTimers()
    {
        PlayerViewTiming::hideAfter = 1h;
        PlayerViewTiming::countdownTick = 1h;
        // Short, so that a single tap acts soon; the double-click test makes
        // it long, so that its two clicks are never taken for single taps.
        PlayerViewTiming::doubleTapWait = 50ms;
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        std::setlocale(LC_NUMERIC, "C");
        registerFonts();
        AppLog::init(dir_.path());
        storage = velmora::waitFor(Storage::open(dir_.path(), this));
        SystemProxy::setSource([] { return std::optional<platform::ProxyValues>(); });
        PlayerTiming::saveInterval = 1h;
        FakePlayer::defaultTimers();
        PlayerController::setDefaultBackendFactory([this](const PlayerConfig &config) {
            auto fake = std::make_unique<velmora::testing::FakeBackend>(config);
            player_.fake = fake.get();
            return fake;
        });
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        velmora::testing::failOnQmlWarnings(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fakePlayer"), &player_);
    }

private:
    QTemporaryDir dir_;
    FakePlayer player_;
};

QUICK_TEST_MAIN_WITH_SETUP(player, Setup)
#include "tst_player_qml.moc"
