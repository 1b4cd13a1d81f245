import QtQuick
import Velmora.Ui

// An action under a comment: a glyph and a label in one colour (orange
// when active; while hovered the danger red or the text colour; else dim),
// with an optional tooltip (made on hover). Tab reaches it; Enter or Space
// presses it.
Item {
    id: button

    property int icon: 0
    property string label: ""
    property string tooltip: ""
    property bool active: false
    property bool danger: false
    property bool enabledAction: true

    signal tapped()

    readonly property color tone: active ? Theme.colors.orangeText
                                         : hover.hovered ? (danger ? Theme.colors.dangerText : Theme.colors.text)
                                                         : Theme.colors.textDim

    implicitWidth: row.implicitWidth + 8
    implicitHeight: 28
    activeFocusOnTab: true

    function press() {
        if (button.enabledAction)
            button.tapped()
    }

    Keys.onPressed: (event) => {
        if (KeyRules.isPressKey(event.key, event.modifiers)) {
            button.press()
            event.accepted = true
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: button.icon
            size: 15
            color: button.tone
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text(button.label)
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.family: Theme.textFamily
            color: button.tone
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.press()
    }
    FocusRing {
        controlRadius: 6
    }
    HoverToolTip {
        text: button.tooltip
        wanted: hover.hovered
    }
}
