import QtQuick
import Velmora.Ui

// One entry of a player menu: a text (or a leading view instead of it) on a
// white hover fill. Selected entries are orange and bold. A compact entry
// (in a row) has smaller, centred text.
HoverBox {
    id: entry

    property string label: ""
    property Component leading: null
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
    implicitWidth: (compact ? 0 : 16) + Math.max(text.implicitWidth, leadingLoader.implicitWidth) + 16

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
        Loader {
            id: leadingLoader
            anchors.centerIn: parent
            sourceComponent: entry.leading
        }
    }
}
