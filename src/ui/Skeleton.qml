import QtQuick
import Velmora.Ui

// A pulsing placeholder box in the raised colour: its opacity runs between
// 1 and 0.45 and back, 800 ms each way, while it is shown.
Rectangle {
    id: skeleton

    color: Theme.colors.raised

    SequentialAnimation on opacity {
        loops: Animation.Infinite
        running: skeleton.visible
        NumberAnimation { from: 1; to: 0.45; duration: 800; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.45; to: 1; duration: 800; easing.type: Easing.InOutQuad }
    }
}
