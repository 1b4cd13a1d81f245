import QtQuick
import QtQuick.Window
import Velmora.Core
import Velmora.Ui

// A picture by URL through the image cache, filling the box it is given. It
// is decoded off the UI thread at the laid-out width in device pixels
// (raised to a multiple of 64, 64 to 2048) unless decodeWidth fixes one; an
// unbounded box (maxWidth Infinity) decodes the picture at its own size. A
// picture that comes later than the view fades in over 200 ms; one kept
// decoded shows at once. The previous picture stays until the next is
// ready. Without a URL, or when loading fails, the fallback shows (cover
// fit), or nothing; without URL and fallback the view takes no room.
Item {
    id: picture

    property string url: ""
    property int fit: PictureItem.Cover
    // A fixed decode width in device pixels; 0 computes it from the width.
    property int decodeWidth: 0
    // An asset: an absolute URL, or a path in this module ("assets/img/…").
    property url fallback: ""
    // The fall-back poster is drawn for the theme's pages; a view on a
    // backdrop that stays dark whatever the theme sets this.
    property bool darkBackdrop: Theme.dark
    // Rounded corners (the poster frame's), painted into the picture.
    property real radius: 0
    // A Gaussian blur of the picture, its sigma in pixels of the box (0: none).
    property real blur: 0
    // The widest the box may become; Infinity for an unbounded width.
    property real maxWidth: width

    readonly property int decodedWidth: PosterRules.decodeWidth(maxWidth, Screen.devicePixelRatio, decodeWidth)
    readonly property int status: net.status
    readonly property bool showsFallback: url === "" || net.status === PictureItem.Error
    // The whole box is covered by an opaque picture at full opacity.
    readonly property bool covers: (net.status === PictureItem.Ready && net.opacity === 1 && net.opaque)
                                   || (showsFallback && fallbackPicture.status === PictureItem.Ready
                                       && fallbackPicture.opaque)

    // Drops the shown picture at once (a recycled cell about to show another).
    function forget() {
        fade.stop()
        net.opacity = 0
        net.clear()
    }

    implicitWidth: 0
    implicitHeight: 0
    visible: url !== "" || String(fallback) !== ""

    PictureItem {
        id: net
        objectName: "netPicture"
        anchors.fill: parent
        source: PosterRules.source(picture.url)
        requestWidth: picture.decodedWidth
        radius: picture.radius
        blur: picture.blur
        fillMode: picture.fit
        opacity: 0

        onStatusChanged: {
            if (status === PictureItem.Ready) {
                if (instant) {
                    fade.stop()
                    opacity = 1
                } else {
                    fade.restart()
                }
            } else if (status !== PictureItem.Loading) {
                fade.stop()
                opacity = 0
            }
        }

        NumberAnimation {
            id: fade
            target: net
            property: "opacity"
            from: 0
            to: 1
            duration: 200
        }
    }

    PictureItem {
        id: fallbackPicture
        objectName: "fallbackPicture"
        anchors.fill: parent
        visible: picture.showsFallback
        source: picture.showsFallback ? PosterRules.fallback(picture.fallback, picture.darkBackdrop) : ""
        requestWidth: picture.decodedWidth
        radius: picture.radius
        fillMode: PictureItem.Cover
    }
}
