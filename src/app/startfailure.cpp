/*
 * Shows a failure that comes before the main window in a small QML view and turns it into exit
 * code 1. Fonts and theme are set first, then the view gets its import path, detail and window
 * rules, and only then its source. The call blocks in an event loop of its own until the window
 * closes or the screenshot is done.
 */
#include "app/startfailure.h"

#include "app/startoptions.h"
#include "app/windowrules.h"
#include "core/base/applog.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#include <memory>

namespace velmora::startup {

int showStartFailure(const QString &detail)
{
    AppLog::write(QStringLiteral("start-up failed: ") + detail);
    // The store may be what failed: the dark theme, not the stored one.
    const QString theme = QStringLiteral("dark");
    registerFonts();
    Theme::instance()->apply(true);

    auto window = std::make_unique<QQuickView>();
    window->engine()->addImportPath(QStringLiteral("qrc:/"));
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties are applied while the root item is made, so they must be set before
    // setSource.
    window->setInitialProperties({{QStringLiteral("detail"), detail}});
    window->resize(720, 520);
    prepareWindow(window.get(), theme);
    window->setSource(QUrl(QStringLiteral("qrc:/Velmora/App/StartFailure.qml")));
    if (window->status() == QQuickView::Error) {
        AppLog::write(QStringLiteral("start-up failure view not loaded"));
        return 1;
    }
    // Closing the window (its close button or the panel's) ends the process.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    showWindow(window.get());

    const QString screenshot = startOptions().screenshot;
    if (!screenshot.isEmpty()) {
        QQuickView *w = window.get();
        // The window as context brings the slot to the GUI thread, where grabWindow must run;
        // single shot, or each later frame would start another grab.
        QObject::connect(
            w, &QQuickWindow::frameSwapped, w,
            [w, screenshot] {
                QTimer::singleShot(ScreenshotTiming::settle, w, [w, screenshot] {
                    const QImage image = w->grabWindow();
                    if (image.isNull() || !image.save(screenshot, "PNG"))
                        AppLog::write(QStringLiteral("screenshot not written: ") + screenshot);
                    QCoreApplication::quit();
                });
            },
            Qt::SingleShotConnection);
    }
    QGuiApplication::exec();
    return 1;
}

} // namespace velmora::startup
