import QtQuick
import Velmora.Ui

// One entry of a player menu: a text (or a leading view instead of it) on a
// white hover fill. Selected entries are orange and bold. A compact entry
// (in a row) has smaller, centred text.
HoverBox {
    id: entry

    property string label: ""
    // Shown centred in place of the text; the entry takes it as its child.
    property Item leading: null
    property bool compact: false
    // The entry is the current choice (HoverBox's own "selected" would also
    // fill it).
    property bool chosen: false

    colors: Theme.darkColors
    radius: 6
    fg: "white"
    activeFg: "white"
    activeBg: Qt.rgba(1, 1, 1, 0.12)
    fillContent: true
    implicitHeight: compact ? 30 : 34
    implicitWidth: (compact ? 0 : 16) + Math.max(text.implicitWidth, leadingBox.width) + 16

    Item {
        Text {
            id: text
            objectName: "menuEntryText"
            anchors.fill: parent
            anchors.leftMargin: entry.compact ? 0 : 10
            anchors.rightMargin: entry.compact ? 0 : 10
            visible: entry.leading === null
            text: entry.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: entry.compact ? 12 : 13
            font.bold: entry.chosen
            color: entry.chosen ? Theme.orange : "white"
            horizontalAlignment: entry.compact ? Text.AlignHCenter : Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }
        Item {
            id: leadingBox
            anchors.centerIn: parent
            width: entry.leading ? entry.leading.width : 0
            height: entry.leading ? entry.leading.height : 0
        }
    }

    function placeLeading() {
        if (leading)
            leading.parent = leadingBox
    }
    onLeadingChanged: placeLeading()
    Component.onCompleted: placeLeading()
}
