import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora.Ui

// A hero background: the poster decoded 48 px wide, enlarged, blurred and
// darkened. The blur runs at a quarter of the size and is scaled up, which
// looks the same for a picture this soft and costs a sixteenth.
Item {
    id: background

    property string url: ""

    clip: true

    Item {
        id: small
        width: background.width / 4
        height: background.height / 4
        scale: 4
        transformOrigin: Item.TopLeft
        visible: background.url !== ""

        NetPicture {
            id: picture
            anchors.fill: parent
            url: background.url
            decodeWidth: 48
            visible: false
        }
        GaussianBlur {
            anchors.fill: parent
            source: picture
            deviation: 18 / 4
            radius: 10
            samples: 21
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.55
    }
}
