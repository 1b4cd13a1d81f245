// An empty Qt Quick window: what the client's start-up is compared with.
// It is built with the same Qt and the same graphics interface as the
// client, its QML compiled ahead of time as the client's is. With
// VELMORA_STARTUP_MARKS=1 it prints the same "velmora-mark" lines as the
// client: "main" and "first-frame" (monotonic clock, milliseconds).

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
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/EmptyWindow/EmptyWindow.qml")));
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
