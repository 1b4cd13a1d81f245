import QtQuick
import Velmora.Ui

// The score on a dark pill: a gold star and the score as the server wrote
// it, left to right in every layout.
Rectangle {
    id: pill

    property string text: ""
    property real size: 11
    readonly property color gold: "#F5C518"

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 2
    width: implicitWidth
    height: implicitHeight
    radius: 20
    color: Qt.rgba(0, 0, 0, 0.72)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        // The score reads as a number: its digits and star left to right.
        readonly property bool keepsLeftToRight: true
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            filled: true
            glyph: FilledIcons.Star
            size: pill.size + 2
            color: pill.gold
        }
        Text {
            objectName: "scoreText"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            textFormat: Text.PlainText
            font.pixelSize: pill.size
            font.bold: true
            color: pill.gold
        }
    }
}
