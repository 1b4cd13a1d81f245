import QtQuick
import Velmora.Shell

// The view once booted: it provides the session, the notification inbox and
// the router to the shell, and stacks the player layer above the shell.
Item {
    id: main

    property var session: null

    Component.onCompleted: ShellContext.start(session)
    Component.onDestruction: ShellContext.stop()

    clip: true

    AppShell {
        objectName: "appShell"
        anchors.fill: parent
    }

    // The full-window player view goes here; empty while nothing plays.
    Item {
        objectName: "playerLayer"
        anchors.fill: parent
    }
}
