import QtQuick
import Velmora.Ui

// The hero's poster: 220 x 330, a little larger while hovered; a click
// opens the title.
HoverCard {
    id: poster

    property string thumbnail: ""

    width: 220
    height: 330

    NetPicture {
        anchors.fill: parent
        url: poster.thumbnail
        fallback: "assets/img/noimage.jpg"
        darkBackdrop: true
        radius: 12
        scale: poster.hovered ? 1.03 : 1
        Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    }
}
