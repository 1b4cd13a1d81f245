import QtQuick
import Velmora.Ui
import Velmora.Player

// The seek bar: the track, the buffered part and the played part (brand
// red) with a knob, and a time label over the pointer. A click seeks there;
// a drag moves only the bar and seeks once, on release.
Item {
    id: bar

    property var controller: null
    signal activity()

    readonly property alias seekState: seek
    implicitHeight: 22

    SeekBarState {
        id: seek
        controller: bar.controller
        width: bar.width
        live: bar.visible
        onActivity: bar.activity()
    }

    // A part of the bar; its parent is the bar.
    component Part: Rectangle {
        id: part
        property real ratio: 0
        property real thickness: 4
        anchors.verticalCenter: parent.verticalCenter
        x: 0
        width: Math.max(0, parent.width * ratio)
        height: thickness
        radius: 4
        // Hidden bars do not animate: the position changes with every frame,
        // and an animation running all the time would redraw the window
        // between the video's frames.
        Behavior on width { enabled: part.visible; NumberAnimation { duration: 120 } }
        Behavior on height { enabled: part.visible; NumberAnimation { duration: 120 } }
    }

    Part {
        objectName: "seekTrack"
        thickness: seek.barHeight
        ratio: 1
        color: Qt.rgba(1, 1, 1, 0.24)
    }
    Part {
        objectName: "seekBuffered"
        thickness: seek.barHeight
        ratio: seek.bufferRatio
        color: Qt.rgba(1, 1, 1, 0.34)
    }
    Part {
        objectName: "seekPlayed"
        thickness: seek.barHeight
        ratio: seek.playedRatio
        color: Theme.brandRed
    }

    Rectangle {
        objectName: "seekKnob"
        width: 14
        height: 14
        radius: 7
        color: "white"
        x: bar.width * seek.playedRatio - 7
        anchors.verticalCenter: parent.verticalCenter
        scale: seek.knobShown ? 1 : 0
        Behavior on scale { NumberAnimation { duration: 120 } }
    }

    Rectangle {
        objectName: "seekLabel"
        visible: seek.labelShown
        width: 60
        height: 20
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.85)
        x: seek.labelX
        y: bar.height - 22 - height

        Text {
            anchors.centerIn: parent
            text: seek.labelText
            textFormat: Text.PlainText
            font.family: "Segoe UI"
            font.pixelSize: 12
            color: "white"
        }
    }

    MouseArea {
        objectName: "seekArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onEntered: seek.enter()
        onExited: seek.leave()
        onPositionChanged: (event) => {
            seek.hover(event.x)
            if (pressed)
                seek.move(event.x)
        }
        onPressed: (event) => seek.press(event.x)
        onReleased: (event) => seek.release(event.x)
        onCanceled: seek.cancel()
    }
}
