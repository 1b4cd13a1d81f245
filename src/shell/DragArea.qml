import QtQuick
import QtQuick.Window
import Velmora.Shell

// Empty space that moves the window: a press and move starts the system
// move, a double click toggles maximize as the middle caption button does.
Item {
    id: area

    implicitWidth: 0
    implicitHeight: 48

    MouseArea {
        id: mouse
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        propagateComposedEvents: true
        property point origin
        property bool moving: false
        onPressed: (event) => { origin = Qt.point(event.x, event.y); moving = false }
        onPositionChanged: (event) => {
            if (!pressed || moving)
                return
            if (Math.abs(event.x - origin.x) + Math.abs(event.y - origin.y) < 4)
                return
            moving = true
            if (area.Window.window)
                area.Window.window.startSystemMove()
        }
        onDoubleClicked: ShellRules.toggleMaximize(area.Window.window)
    }
}
