pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui

// The card of one user list: a 16:9 tile of the first titles' pictures (or
// the new-list icon without any), an optional save pill at the tile's top
// end corner, then the list's title and its count line. A click opens the
// list's page; the pill only calls toggleSaveAction. The card never changes
// the list: the caller patches it and hands it in again.
HoverCard {
    id: card

    // The list, a map of id, title, count, owner, thumbnails, saveCount and
    // isSaved.
    property var list: ({})
    // Called without arguments by the save pill; null shows no pill.
    property var toggleSaveAction: null

    readonly property real listId: list.id || 0
    readonly property bool saved: list.isSaved === true
    readonly property real saveCount: list.saveCount || 0
    readonly property var cells: ListRules.thumbnailCells(list.thumbnails || [])
    readonly property real tileHeight: width * 9 / 16
    readonly property color gold: "#F5C518"

    action: function () { RouterContext.go("/lists/" + card.listId.toFixed(0)) }
    implicitHeight: tileHeight + 58

    PosterFrame {
        id: frame
        width: card.width
        height: card.tileHeight
        hovered: card.hovered

        // Left and right are the physical edges here, in every layout.
        Item {
            // The badges keep their corners of the picture in both directions.
            readonly property bool keepsLeftToRight: true
            anchors.fill: parent
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            Row {
                objectName: "listThumbnails"
                anchors.fill: parent
                layoutDirection: Qt.RightToLeft

                Repeater {
                    model: card.cells
                    delegate: Item {
                        id: cell
                        required property string modelData
                        required property int index
                        width: frame.width / card.cells.length
                        height: frame.height
                        clip: card.cells.length > 1

                        NetPicture {
                            objectName: "listThumbnail"
                            anchors.fill: parent
                            visible: cell.modelData !== ""
                            url: cell.modelData
                            fallback: "assets/img/noimage.jpg"
                            radius: card.cells.length === 1 ? 8 : 0
                        }
                    }
                }
            }
            Icon {
                objectName: "listEmptyIcon"
                visible: card.cells.length === 0
                anchors.centerIn: parent
                glyph: Icons.ListPlus
                size: 34
                color: Theme.colors.textDim
            }
            Rectangle {
                id: pill
                objectName: "savePill"
                visible: typeof card.toggleSaveAction === "function"
                x: 8
                y: 8
                width: pillRow.implicitWidth + 16
                height: 26
                radius: 13
                color: Qt.rgba(0, 0, 0, 0.72)
                // A Tab stop of its own; Enter or Space saves or unsaves.
                activeFocusOnTab: visible
                Keys.onPressed: (event) => {
                    const act = card.toggleSaveAction
                    if (typeof act === "function" && KeyRules.isPressKey(event.key, event.modifiers)) {
                        act()
                        event.accepted = true
                    }
                }

                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 4
                    layoutDirection: Qt.LeftToRight

                    Icon {
                        objectName: "savePillIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: card.saved ? FilledIcons.Bookmark : Icons.Bookmark
                        filled: card.saved
                        size: 14
                        color: card.saved ? card.gold : "white"
                    }
                    Text {
                        objectName: "savePillCount"
                        visible: card.saveCount > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.saveCount.toFixed(0)
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.bold: true
                        color: card.saved ? card.gold : "white"
                    }
                }
                MouseArea {
                    id: pillArea
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        const act = card.toggleSaveAction
                        if (typeof act === "function")
                            act()
                    }
                }
                // On the dark pill over the picture.
                FocusRing {
                    controlRadius: 13
                    colors: Theme.darkColors
                }
                AppToolTip {
                    objectName: "savePillTip"
                    visible: pillArea.containsMouse
                    text: card.saved ? "حذف از ذخیره‌ها" : "ذخیره لیست"
                }
            }
        }
    }

    Text {
        id: titleText
        objectName: "listTitle"
        y: card.tileHeight + 8
        width: card.width
        height: 26
        text: Rtl.text(card.list.title || "")
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.bold: true
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Theme.colors.text
    }
    Text {
        objectName: "listCountLine"
        y: titleText.y + titleText.height
        width: card.width
        height: 24
        text: Rtl.text(ListRules.countLine(card.list.count || 0, card.list.owner || ""))
        textFormat: Text.PlainText
        font.pixelSize: 12
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Theme.colors.textDim
    }
}
