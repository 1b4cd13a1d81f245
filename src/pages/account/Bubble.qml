import QtQuick
import Velmora.Ui

// One message of a ticket: the user's own at the end side in red, the
// support's at the start side on the surface colour with its label; at most
// 75 % of the list's width.
Item {
    id: bubble

    property bool mine: false
    property string content: ""
    property string createdAt: ""

    readonly property real maxWidth: width * 0.75
    readonly property real textWidth: Math.min(maxWidth - 28, Math.max(measure.implicitWidth,
                                                                      label.visible ? label.implicitWidth : 0,
                                                                      stamp.implicitWidth))

    implicitHeight: box.height

    // The content's widest line, to size the bubble to its text.
    Text {
        id: measure
        visible: false
        text: Rtl.text(bubble.content)
        textFormat: Text.PlainText
        font.pixelSize: 13
    }

    Rectangle {
        id: box
        objectName: bubble.mine ? "bubbleMine" : "bubbleSupport"
        anchors.left: bubble.mine ? undefined : parent.left
        anchors.right: bubble.mine ? parent.right : undefined
        width: bubble.textWidth + 28
        height: inner.implicitHeight + 20
        radius: 14
        color: bubble.mine ? Qt.tint(Theme.colors.background, Qt.rgba(0xFB / 255, 0x3A / 255, 0x3A / 255, 0.22)) : Theme.colors.surface
        border.width: bubble.mine ? 0 : 1
        border.color: Theme.colors.border

        // The less rounded bottom corner.
        Rectangle {
            width: 14
            height: 14
            anchors.bottom: parent.bottom
            anchors.left: bubble.mine ? undefined : parent.left
            anchors.right: bubble.mine ? parent.right : undefined
            color: box.color
            radius: 4
            border.width: box.border.width
            border.color: box.border.color
            z: -1
        }
        // Over the box's own rounded outline in that corner, inside the
        // square one beneath: the corner shows one outline, not both.
        Rectangle {
            readonly property real edge: box.border.width
            visible: edge > 0
            width: 14 - edge
            height: 14 - edge
            anchors.bottom: parent.bottom
            anchors.bottomMargin: edge
            anchors.left: bubble.mine ? undefined : parent.left
            anchors.leftMargin: edge
            anchors.right: bubble.mine ? parent.right : undefined
            anchors.rightMargin: edge
            color: box.color
            radius: 3
        }

        Column {
            id: inner
            x: 14
            y: 10
            width: bubble.textWidth
            spacing: 4

            // The label and the time stand at the start edge (a Column
            // leaves its children at the left unless anchored).
            Text {
                id: label
                anchors.left: parent.left
                visible: !bubble.mine
                text: Rtl.text("پشتیبانی")
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.bold: true
                color: Theme.colors.orangeText
            }
            TextEdit {
                id: contentText
                width: parent.width
                readOnly: true
                selectByMouse: true
                text: Rtl.text(bubble.content)
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pixelSize: 13
                color: Theme.colors.text
                selectionColor: Theme.orange
            }
            Text {
                id: stamp
                anchors.left: parent.left
                text: bubble.createdAt
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Theme.colors.textDim
            }
        }
    }
}
