import QtQuick
import Velmora.Player
import Velmora.Media

// The player's layer above the shell: nothing while no request is
// installed, the video and the full-window player view while one is. The
// video view stays between requests, so its render context lasts.
Item {
    id: overlay
    objectName: "playerOverlay"

    // The player has closed: the focus goes back to the shell.
    signal closed()

    visible: PlayerController.active

    // Black until the video view draws (libmpv paints the bars around the
    // picture itself).
    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: !video.visible
    }

    WindowVideoView {
        id: video
        objectName: "videoView"
        anchors.fill: parent
        source: PlayerController.video
        visible: source !== null
    }

    Loader {
        objectName: "playerViewLoader"
        anchors.fill: parent
        active: PlayerController.active
        sourceComponent: Component { PlayerView {} }
        onActiveChanged: if (!active) overlay.closed()
    }
}
