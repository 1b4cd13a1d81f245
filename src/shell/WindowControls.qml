import QtQuick
import QtQuick.Window
import Velmora.Ui
import Velmora.Shell

// Minimize, maximize or restore, and close: left to right whatever the
// surrounding direction. The middle glyph follows the window's state however
// it changed. Close only asks the window to close (the close handler runs).
Row {
    id: controls

    property appColors colors: Theme.colors
    // The QQuickView of the application is a QWindow but not a QML Window.
    readonly property var window: Window.window
    readonly property bool maximized: window !== null && window.visibility === Window.Maximized

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    height: 48

    CaptionButton {
        objectName: "minimizeButton"
        height: controls.height
        colors: controls.colors
        icon: Icons.Minus
        size: 16
        onTap: if (controls.window) controls.window.showMinimized()
    }
    CaptionButton {
        objectName: "maximizeButton"
        height: controls.height
        colors: controls.colors
        icon: controls.maximized ? Icons.Copy : Icons.Square
        size: 13
        onTap: ShellRules.toggleMaximize(controls.window)
    }
    CaptionButton {
        objectName: "closeButton"
        height: controls.height
        colors: controls.colors
        icon: Icons.Close
        size: 17
        isClose: true
        onTap: if (controls.window) controls.window.close()
    }
}
