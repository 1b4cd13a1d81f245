import QtQuick
import Velmora.Ui

// One title of a list page: its poster (with the score and, for the list's
// owner, a remove button) and its title on one line. A click opens the
// title; the remove button only calls removeAction.
HoverCard {
    id: card

    // A map of id, title, shownTitle, thumbnail and imdb.
    property var post: ({})
    // Called without arguments by the remove button; null shows none.
    property var removeAction: null

    tooltip: post.title || ""
    action: function () { RouterContext.go("/title/" + Number(card.post.id || 0).toFixed(0)) }
    implicitHeight: frame.height + 8 + 26

    PosterFrame {
        id: frame
        width: card.width
        height: card.width * 3 / 2
        hovered: card.hovered
        filled: !picture.covers

        // Left and right are the physical edges here, in every layout.
        Item {
            // The badges keep their corners of the picture in both directions.
            readonly property bool keepsLeftToRight: true
            anchors.fill: parent
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            NetPicture {
                id: picture
                anchors.fill: parent
                url: card.post.thumbnail || ""
                fallback: "assets/img/noimage.jpg"
                radius: 8
            }
            ScorePill {
                objectName: "scorePill"
                visible: (card.post.imdb || "") !== ""
                x: 8
                y: 8
                text: card.post.imdb || ""
            }
            Rectangle {
                objectName: "removeFromList"
                visible: typeof card.removeAction === "function"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                width: 32
                height: 32
                radius: 16
                color: Qt.rgba(0, 0, 0, 0.72)

                IconBtn {
                    anchors.centerIn: parent
                    icon: Icons.Close
                    size: 15
                    colors: Theme.darkColors
                    tooltip: "حذف از لیست"
                    action: card.removeAction
                }
            }
        }
    }
    Text {
        objectName: "listPostTitle"
        y: frame.height + 8
        width: card.width
        height: 26
        text: card.post.shownTitle || ""
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.bold: true
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Theme.colors.text
    }
}
