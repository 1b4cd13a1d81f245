import QtQuick
import Velmora.Ui

// A banner block: its picture across the page with the title (and the score
// when it is worth showing) on a dark shade along the bottom; a click opens
// the title. Without a picture it is not shown; without a post id it opens
// nothing.
Item {
    id: banner

    property string title: ""
    property string image: ""
    property string titleRoute: ""
    property string imdbScore: ""
    property bool hasScore: false

    implicitHeight: banner.image !== "" ? 260 + 28 : 0
    visible: banner.image !== ""

    HoverCard {
        id: card
        objectName: "homeBanner"
        x: 32
        y: 28
        width: banner.width - 64
        height: 260
        action: banner.titleRoute !== "" ? function () { RouterContext.go(banner.titleRoute) } : null
        clip: true

        NetPicture {
            anchors.fill: parent
            url: banner.image
            fallback: "assets/img/noimage.jpg"
            radius: 14
            scale: card.hovered ? 1.03 : 1
            Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 96
            radius: 14
            gradient: Gradient {
                GradientStop { position: 0; color: "#00000000" }
                GradientStop { position: 1; color: "#d9000000" }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 20
            spacing: 10

            Text {
                objectName: "bannerTitle"
                width: Math.min(implicitWidth, parent.width - (pill.visible ? pill.width + 10 : 0))
                text: banner.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            ScorePill {
                id: pill
                visible: banner.hasScore
                anchors.verticalCenter: parent.verticalCenter
                text: banner.imdbScore
            }
        }
    }
}
