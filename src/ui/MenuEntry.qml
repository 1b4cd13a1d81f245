import QtQuick
import Velmora.Ui

// One entry of a pop-up menu, orange when it is the menu's current value.
// Of the interface's menus: 36 px high, 12 px text. Over the video
// (overVideo, the player's menus): white text on a white hover fill whatever
// the theme, 34 px high, the current entry bold; a compact entry (in a row)
// is 30 px high with smaller, centred text.
HoverBox {
    id: entry

    property string label: ""
    // The entry is the menu's current value (HoverBox's own "selected" would
    // also fill it).
    property bool current: false
    property bool overVideo: false
    property bool compact: false
    // Shown centred in place of the text; the entry takes it as its child.
    property Item leading: null

    colors: overVideo ? Theme.darkColors : Theme.colors
    radius: 6
    horizontalPadding: overVideo ? 0 : 12
    fillContent: true
    fg: overVideo ? "white" : current ? colors.orangeText : colors.text
    activeFg: fg
    activeBg: overVideo ? Qt.rgba(1, 1, 1, 0.12) : colors.hover
    implicitHeight: overVideo ? (compact ? 30 : 34) : 36
    implicitWidth: overVideo ? (compact ? 0 : 16) + Math.max(text.implicitWidth, leadingBox.width) + 16
                             : Math.max(text.implicitWidth, leadingBox.width) + 2 * horizontalPadding

    Item {
        Text {
            id: text
            objectName: "menuEntryText"
            anchors.fill: parent
            anchors.leftMargin: entry.overVideo && !entry.compact ? 10 : 0
            anchors.rightMargin: entry.overVideo && !entry.compact ? 10 : 0
            visible: entry.leading === null
            // The player's labels are its own (speeds, delays); the
            // interface's start at the right whatever their first letter.
            text: entry.overVideo ? entry.label : Rtl.text(entry.label)
            textFormat: Text.PlainText
            elide: entry.overVideo ? Text.ElideRight : Text.ElideNone
            font.pixelSize: entry.overVideo && !entry.compact ? 13 : 12
            font.bold: entry.overVideo && entry.current
            color: entry.overVideo ? (entry.current ? Theme.orange : "white") : entry.foreground
            verticalAlignment: Text.AlignVCenter
        }
        // Over the video the text is aligned by the layout (mirrored with
        // it); elsewhere by its own direction, as Rtl.text sets it.
        Binding {
            target: text
            property: "horizontalAlignment"
            value: entry.compact ? Text.AlignHCenter : Text.AlignLeft
            when: entry.overVideo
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
