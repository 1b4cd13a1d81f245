import QtQuick
import Velmora.Ui

// "مشاهده همه" with the forward chevron: orange under the pointer, muted
// otherwise.
Item {
    id: link

    property var action: null
    readonly property bool hovered: area.containsMouse
    readonly property color tint: hovered ? Theme.colors.orangeText : Theme.colors.textMuted

    function press() {
        const act = link.action
        if (typeof act === "function")
            act()
    }

    activeFocusOnTab: typeof action === "function"
    Keys.onPressed: (event) => {
        if (KeyRules.isPressKey(event.key, event.modifiers)) {
            link.press()
            event.accepted = true
        }
    }
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 2
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "مشاهده همه"
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: link.tint
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Icons.ChevronForward
            size: 16
            color: link.tint
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: link.press()
    }

    FocusRing {
        controlRadius: 4
    }
}
