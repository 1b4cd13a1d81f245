import QtQuick
import Velmora.Ui

// The card of one collection: its picture in a poster frame with the name
// and the number of titles on a dark band along the bottom; a click opens
// the collection's browse page.
HoverCard {
    id: card

    property real collectionId: 0
    property string name: ""
    property real count: 0
    property string thumbnail: ""

    action: function () { RouterContext.go(PosterRules.collectionLink(card.collectionId, card.name)) }
    implicitHeight: frame.height

    PosterFrame {
        id: frame
        width: card.width
        height: card.width * 3 / 2
        hovered: card.hovered
        filled: !picture.covers

        NetPicture {
            id: picture
            anchors.fill: parent
            url: card.thumbnail
            fallback: "assets/img/noimage.jpg"
            radius: 8
        }
        Rectangle {
            objectName: "collectionBand"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: band.implicitHeight + 28 + 10
            radius: 8
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: "#EB000000" }
            }

            Column {
                id: band
                x: 10
                y: 28
                width: parent.width - 20
                spacing: 0

                Text {
                    objectName: "collectionName"
                    width: parent.width
                    text: card.name
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: "white"
                }
                Text {
                    objectName: "collectionCount"
                    width: parent.width
                    text: Rtl.text(card.count.toFixed(0) + " قسمت")
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.orange
                }
            }
        }
    }
}
