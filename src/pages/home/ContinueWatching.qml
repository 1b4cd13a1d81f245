pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The continue-watching row: the stored played list (read once), each tile
// with its progress and, while hovered, a button that forgets the title. A
// click opens the title where it was left. Nothing is shown without entries.
Item {
    id: watching

    // The row's state, kept by the page (HomePageState.blockState).
    // Null while a row kept for reuse outlives the blocks it showed.
    property ContinueWatchingState played: null
    readonly property bool shown: watching.played !== null && watching.played.count > 0

    implicitHeight: watching.shown ? shelf.implicitHeight : 0
    visible: watching.shown

    Shelf {
        id: shelf
        objectName: "continueWatching"
        width: watching.width
        title: "به تماشا ادامه دهید"
        itemWidth: 164
        rowHeight: 316
        model: watching.played
        delegate: HoverCard {
            id: tile

            required property real postId
            required property string postTitle
            required property string thumbnail
            required property string episodeLabel
            required property real progress
            required property string location

            width: 164
            height: 306
            action: function () { RouterContext.go(tile.location) }

            PosterFrame {
                id: frame
                width: tile.width
                height: tile.width * 3 / 2
                hovered: tile.hovered
                filled: !picture.covers

                NetPicture {
                    id: picture
                    anchors.fill: parent
                    url: tile.thumbnail
                    fallback: "assets/img/noimage.jpg"
                    radius: 8
                }
                Rectangle {
                    objectName: "progressTrack"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    height: 4
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.3)

                    Rectangle {
                        objectName: "progressFill"
                        anchors.left: parent.left
                        height: parent.height
                        width: parent.width * Math.max(0, Math.min(1, tile.progress))
                        radius: 2
                        color: "#FB3A3A"
                    }
                }
                IconBtn {
                    objectName: "removePlayed"
                    visible: tile.hovered
                    x: 6
                    y: 6
                    icon: Icons.Close
                    size: 16
                    tooltip: "حذف از لیست"
                    colors: Theme.darkColors
                    action: function () { watching.played.remove(tile.postId) }
                    Rectangle {
                        z: -1
                        anchors.fill: parent
                        radius: 8
                        color: Qt.rgba(0, 0, 0, 0.6)
                    }
                }
            }
            Text {
                id: titleText
                anchors.top: frame.bottom
                anchors.topMargin: 8
                width: tile.width
                text: tile.postTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                font.bold: true
                color: Theme.colors.text
            }
            Text {
                anchors.top: titleText.bottom
                anchors.topMargin: 2
                width: tile.width
                visible: tile.episodeLabel !== ""
                text: Rtl.text(tile.episodeLabel)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                color: Theme.colors.textDim
            }
        }
    }
}
