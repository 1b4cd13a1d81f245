import QtQuick
import Velmora.Player

// The player layer alone, right to left as in the application.
Item {
    width: 1280
    height: 800
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    PlayerOverlay {
        anchors.fill: parent
    }
}
