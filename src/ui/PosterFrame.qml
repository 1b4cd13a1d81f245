import QtQuick
import Velmora.Ui

// The rounded 2:3 frame of a poster: surface fill, a hairline border that
// strengthens while hovered, a shadow while hovered, and a rise of 2/123 of
// its height; all change over 180 ms. Its content fills the frame; a picture
// in it rounds its own corners (radius 8) (Qt 6.4: Qt Quick clips only to
// rectangles).
Item {
    id: frame

    property bool hovered: false
    // Draw the surface fill: off while an opaque picture covers it all (a
    // rounded fill is drawn blended, which costs a software renderer as
    // much as the picture itself).
    property bool filled: true
    default property alias content: contentLayer.data
    readonly property real rise: hovered ? height * 2 / 123 : 0

    implicitHeight: width * 3 / 2

    Item {
        id: lift
        objectName: "posterLift"
        width: frame.width
        height: frame.height
        y: -frame.rise

        Behavior on y {
            NumberAnimation {
                duration: 180
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.25, 0.1, 0.25, 1.0, 1.0, 1.0]
            }
        }

        // Made while hovered and while it fades out, so that a row or grid
        // of frames carries no shadows.
        Loader {
            id: shadowLoader
            // The shadow is still fading out.
            property bool fading: false
            anchors.fill: parent
            active: frame.hovered || fading
            sourceComponent: BoxShadow {
                objectName: "posterShadow"
                radius: 8
                opacity: 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
            }
            onLoaded: {
                const shadow = item as BoxShadow
                shadow.opacity = Qt.binding(() => frame.hovered ? 1 : 0)
                shadow.opacityChanged.connect(() => shadowLoader.fading = shadow.opacity > 0)
            }
        }

        Rectangle {
            id: box
            anchors.fill: parent
            radius: 8
            color: frame.filled ? Theme.colors.surface : "transparent"

            // The border comes before the content: an opaque picture is
            // drawn first anyway, and the small parts over it (score, badge)
            // are then drawn together for a whole grid of cards rather than
            // card by card.
            Rectangle {
                objectName: "posterBorder"
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: frame.hovered ? Theme.colors.borderStrong : Theme.colors.border
                Behavior on border.color { ColorAnimation { duration: 180 } }
            }

            Item {
                id: contentLayer
                anchors.fill: parent
            }
        }
    }
}
