pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The hero carousel: a 430 px band over the popular titles, one at a time,
// on a blurred and darkened copy of the shown poster; the poster, the
// information with the watch and save buttons, and on wide pages a picker of
// thumbnails. It advances every 7 s while the pointer is not over it. While
// loading a placeholder stands in; a failure or an empty answer shows nothing.
Item {
    id: hero

    readonly property var post: heroState.current

    implicitHeight: heroState.mode === HomeHeroState.Hidden ? 0 : 430
    visible: heroState.mode !== HomeHeroState.Hidden

    HomeHeroState {
        id: heroState
        Component.onCompleted: start()
    }

    Skeleton {
        objectName: "heroSkeleton"
        anchors.fill: parent
        visible: heroState.mode === HomeHeroState.Loading
    }

    Item {
        id: band
        objectName: "heroBand"
        anchors.fill: parent
        visible: heroState.mode === HomeHeroState.Shown
        clip: true

        HoverHandler {
            onHoveredChanged: heroState.carousel.paused = hovered
        }

        // Two background layers that cross-fade when the shown post changes.
        property string thumbnail: hero.post.thumbnail === undefined ? "" : hero.post.thumbnail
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
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#00000000" }
                GradientStop { position: 0.7; color: Qt.rgba(Theme.colors.background.r, Theme.colors.background.g,
                                                              Theme.colors.background.b, 0.35) }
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

            readonly property bool showsPicker: contents.width > 820 && heroState.carousel.count > 1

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
                    toggleAction: function () { heroState.toggleSaved() }
                    Component.onCompleted: show(heroState.current, heroState.saved)
                    Connections {
                        target: heroState
                        function onCurrentChanged() { slides.show(heroState.current, heroState.saved) }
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
                posts: heroState.posts
                index: heroState.carousel.index
                pickAction: function (i) { heroState.carousel.pick(i) }
            }
        }
    }
}
