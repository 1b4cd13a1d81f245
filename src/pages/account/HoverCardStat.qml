import QtQuick
import Velmora.Ui

// A count card: the glyph, the value in plain digits and the label, centred.
// With an action its border turns orange while hovered and a tap runs it.
Rectangle {
    id: card

    property int icon: 0
    property string label: ""
    property real value: 0
    property var action: null

    readonly property bool actionable: typeof action === "function"

    implicitHeight: column.implicitHeight + 32
    radius: 14
    color: Theme.colors.surface
    border.width: 1
    border.color: actionable && hover.hovered ? Theme.orange : Theme.colors.border

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 6

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: card.icon
            size: 22
            color: Theme.colors.orangeText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: String(card.value)
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.bold: true
            font.family: Theme.textFamily
            color: Theme.colors.text
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Rtl.text(card.label)
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.family: Theme.textFamily
            color: Theme.colors.textMuted
        }
    }
    HoverHandler {
        id: hover
        cursorShape: card.actionable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        onTapped: {
            const act = card.action
            if (typeof act === "function")
                act()
        }
    }
}
