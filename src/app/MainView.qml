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

    AppShell {
        id: shell
        objectName: "appShell"
        anchors.fill: parent
    }

    // The full-window player; it holds the keys and the pointer while it
    // is shown and gives the keys back to the shell when it closes.
    Item {
        objectName: "playerLayer"
        anchors.fill: parent

        PlayerOverlay {
            anchors.fill: parent
            onClosed: shell.restoreFocus()
        }
    }
}
