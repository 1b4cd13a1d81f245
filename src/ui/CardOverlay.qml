import QtQuick
import Velmora.Ui

// The hover overlay of a poster card: a dark gradient from the bottom, the
// red play circle, and the genre and update lines.
Rectangle {
    id: overlay

    property string genre: ""
    property string update: ""

    radius: 8
    gradient: Gradient {
        GradientStop { position: 0.0; color: "transparent" }
        GradientStop { position: 0.45; color: "#59000000" }
        GradientStop { position: 1.0; color: "#EB000000" }
    }

    Item {
        id: inner
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 12
        anchors.bottomMargin: 12

        readonly property real lines: (genreLine.visible ? genreLine.height : 0)
                                      + (updateLine.visible ? updateLine.height : 0)
        readonly property real free: Math.max(0, height - 46 - lines)

        Rectangle {
            objectName: "playCircle"
            y: inner.free * 0.42
            anchors.horizontalCenter: parent.horizontalCenter
            width: 46
            height: 46
            radius: 23
            color: Theme.brandFill

            Icon {
                anchors.centerIn: parent
                filled: true
                glyph: FilledIcons.Play
                size: 28
                color: "white"
            }
        }
        Text {
            id: genreLine
            objectName: "genreLine"
            y: inner.free + 46
            width: parent.width
            visible: overlay.genre !== ""
            text: overlay.genre
            textFormat: Text.PlainText
            font.pixelSize: 11
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.5
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "white"
        }
        Text {
            id: updateLine
            objectName: "updateLine"
            y: inner.free + 46 + (genreLine.visible ? genreLine.height : 0)
            width: parent.width
            visible: overlay.update !== ""
            text: overlay.update
            textFormat: Text.PlainText
            font.pixelSize: 11
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.5
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.orange
        }
    }
}
