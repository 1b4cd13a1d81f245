pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The hero's band over the shown post: the blurred and darkened poster
// behind, the poster, the information with the watch and save buttons, and
// on wide pages a picker of thumbnails; the carousel pauses while the
// pointer is over it.
Item {
    id: band

    // The hero's state: its posts, the shown one and the carousel.
    required property HomeHeroState heroState
    readonly property var post: band.heroState.current

    objectName: "heroBand"
    visible: band.heroState.mode === HomeHeroState.Shown
    clip: true

    HoverHandler {
        onHoveredChanged: band.heroState.carousel.paused = hovered
    }

    // Two background layers that cross-fade when the shown post changes.
    property string thumbnail: band.post.thumbnail === undefined ? "" : band.post.thumbnail
    property bool firstShown: true
    onThumbnailChanged: {
        if (firstShown)
            second.url = thumbnail
        else
            first.url = thumbnail
        firstShown = !firstShown
    }
    Component.onCompleted: first.url = thumbnail

    HeroBackground {
        id: first
        anchors.fill: parent
        opacity: band.firstShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 600 } }
    }
    HeroBackground {
        id: second
        anchors.fill: parent
        opacity: band.firstShown ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 600 } }
    }
    // The fade: a scrim that keeps the texts readable over any poster,
    // a white one too (with the background's own darkening: at most 20 %
    // grey behind them), and runs into the page background at the
    // bottom. On the light page that run starts only below the contents,
    // in the band's bottom margin, so no text stands on its light end.
    Rectangle {
        id: fade
        objectName: "heroFade"
        anchors.fill: parent
        readonly property real scrim: 0.56
        readonly property real holdUntil: Theme.dark ? 0
                                                     : (height - contents.anchors.bottomMargin) / Math.max(1, height)
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, fade.scrim) }
            GradientStop { position: fade.holdUntil; color: Qt.rgba(0, 0, 0, fade.scrim) }
            GradientStop { position: 1; color: Theme.colors.background }
        }
    }

    Item {
        id: contents
        anchors.fill: parent
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.topMargin: 40
        anchors.bottomMargin: 40

        readonly property bool showsPicker: contents.width > 820 && band.heroState.carousel.count > 1

        // Anchors here are mirrored with the page: "left" is the start (right) side.
        Item {
            id: moving
            anchors.left: parent.left
            anchors.right: contents.showsPicker ? picker.left : parent.right
            anchors.rightMargin: contents.showsPicker ? 32 : 0
            height: contents.height

            HeroSlides {
                id: slides
                anchors.fill: parent
                openAction: function (p) { RouterContext.go("/title/" + p.postId.toFixed(0)) }
                toggleAction: function () { band.heroState.toggleSaved() }
                Component.onCompleted: show(band.heroState.current, band.heroState.saved)
                Connections {
                    target: band.heroState
                    function onCurrentChanged() { slides.show(band.heroState.current, band.heroState.saved) }
                }
            }
        }

        HeroPicker {
            id: picker
            objectName: "heroPicker"
            visible: contents.showsPicker
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            // Shrunk towards the end edge it is anchored to, whichever
            // side that is.
            transformOrigin: LayoutMirroring.enabled ? Item.Left : Item.Right
            scale: Math.min(1, contents.height / Math.max(1, implicitHeight))
            posts: band.heroState.posts
            index: band.heroState.carousel.index
            pickAction: function (i) { band.heroState.carousel.pick(i) }
        }
    }
}
