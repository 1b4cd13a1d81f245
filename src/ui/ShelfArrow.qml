import QtQuick
import Velmora.Ui

// A round paging arrow of a shelf: red under the pointer, raised otherwise,
// with a shadow. It fades in and out over 150 ms with `shown` and ignores
// the pointer while hidden. Tab reaches it while it is visible, faded out
// or not (the shelf shows it while it holds the focus); Enter or Space then
// presses it, and a ring shows where the focus is.
Item {
    id: arrow

    property bool shown: false
    property int icon: 0
    property var action: null
    readonly property bool hovered: area.containsMouse

    width: 44
    height: 44
    opacity: shown ? 1 : 0
    visible: opacity > 0
    activeFocusOnTab: true

    function press() {
        const act = arrow.action
        if (typeof act === "function")
            act()
    }

    Keys.onPressed: (event) => {
        if (KeyRules.isPressKey(event.key, event.modifiers)) {
            arrow.press()
            event.accepted = true
        }
    }
    Behavior on opacity { NumberAnimation { duration: 150 } }

    BoxShadow {
        anchors.fill: parent
        radius: 22
    }
    Rectangle {
        objectName: "arrowCircle"
        anchors.fill: parent
        radius: 22
        color: arrow.hovered ? Theme.brandFill : Theme.colors.raised
        border.width: 1
        border.color: Theme.colors.borderStrong
    }
    Icon {
        anchors.centerIn: parent
        glyph: arrow.icon
        size: 22
        color: arrow.hovered ? "white" : Theme.colors.text
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: arrow.shown
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: arrow.press()
    }
    FocusRing {
        controlRadius: 22
    }
}
