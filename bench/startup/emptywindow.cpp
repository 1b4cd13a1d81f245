// An empty Qt Quick window: what the client's start-up is compared with.
// It is built with the same Qt and the same graphics interface as the
// client, its QML compiled ahead of time as the client's is. With
// VELMORA_STARTUP_MARKS=1 it prints the same "velmora-mark" lines as the
// client: "main" and "first-frame" (monotonic clock, milliseconds).
// Built a second time as the drawn window (VELMORA_BENCH_DRAWN_FONT set):
// the same window with a line of text in the client's font and two rounded
// boxes, which is what any drawn view costs on the renderer in use.

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

bool marks = false;

void mark(const char *name)
{
    if (!marks)
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("velmora-mark %s %.3f\n", name,
                double(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) / 1e3);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    marks = qEnvironmentVariable("VELMORA_STARTUP_MARKS") == QLatin1String("1");
    mark("main");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
#ifdef VELMORA_BENCH_DRAWN_FONT
    const int font = QFontDatabase::addApplicationFont(QStringLiteral(VELMORA_BENCH_DRAWN_FONT));
    if (font < 0)
        return 1;
    QFont appFont = QGuiApplication::font();
    appFont.setFamilies(QFontDatabase::applicationFontFamilies(font));
    QGuiApplication::setFont(appFont);
    const QUrl source(QStringLiteral("qrc:/DrawnWindow/DrawnWindow.qml"));
#else
    const QUrl source(QStringLiteral("qrc:/EmptyWindow/EmptyWindow.qml"));
#endif
    QQmlApplicationEngine engine;
    engine.load(source);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    static std::atomic<bool> swapped{false};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            if (!swapped.exchange(true))
                mark("first-frame");
        },
        Qt::DirectConnection);
    return app.exec();
}
