import QtQuick
import Velmora.Ui

// A hero background: the poster decoded 48 px wide, enlarged, blurred and
// darkened. The picture item blurs it once, at a small working size, when
// it is shown.
Item {
    id: background

    property string url: ""

    clip: true

    NetPicture {
        anchors.fill: parent
        visible: background.url !== ""
        url: background.url
        decodeWidth: 48
        blur: 18
    }
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.55
    }
}
