import QtQuick
import Velmora.Shell
import Velmora.Player

// The view once booted: it provides the session, the notification inbox and
// the router to the shell, and stacks the player layer above the shell.
Item {
    id: main

    property var session: null

    Component.onCompleted: ShellContext.start(session)
    Component.onDestruction: ShellContext.stop()

    clip: true

    // Hidden while the player covers the window, so it is not drawn under
    // the video.
    AppShell {
        id: shell
        objectName: "appShell"
        anchors.fill: parent
        visible: !PlayerController.active
    }

    // The full-window player; it holds the keys and the pointer while it
    // is shown and gives the keys back to the shell when it closes (once the
    // shell is shown again).
    Item {
        objectName: "playerLayer"
        anchors.fill: parent

        PlayerOverlay {
            anchors.fill: parent
            onClosed: restoreLater.restart()
        }
        Timer {
            id: restoreLater
            interval: 0
            onTriggered: shell.restoreFocus()
        }
    }
}
