import QtQuick
import Velmora.Ui

// The hero's translucent button: icon and label, gold while active.
Rectangle {
    id: button

    property string label: ""
    property int icon: 0
    property bool filledIcon: false
    property bool active: false
    property var action: null

    // The hero is dark under its contents in both themes: the dark set's gold.
    readonly property color foreground: active ? Theme.darkColors.goldText : "white"

    function press() {
        const act = button.action
        if (typeof act === "function")
            act()
    }

    // Tab reaches a button that acts; Enter or Space presses it.
    activeFocusOnTab: typeof action === "function"
    Keys.onPressed: (event) => {
        if (KeyRules.isPressKey(event.key, event.modifiers)) {
            button.press()
            event.accepted = true
        }
    }

    width: row.implicitWidth + 32
    height: 40
    radius: 8
    // Faint enough that the gold label still reads on it over the hero's
    // lightest backing.
    color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.16 : 0.10)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.18)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: button.icon
            filled: button.filledIcon
            size: 18
            color: button.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text(button.label)
            textFormat: Text.PlainText
            color: button.foreground
            font.pixelSize: 14
            font.bold: true
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.press()
    }
    // Drawn on the always-dark hero: the dark set's focus colour.
    FocusRing {
        controlRadius: button.radius
        colors: Theme.darkColors
    }
}
