pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Reels

// One clip of the feed, a page high: the 9:16 clip card (the thumbnail, and
// the playing clip while the slide is active), its title, caption and linked
// titles, and the like, comments and sound actions beside it.
Item {
    id: slide

    required property int index
    required property string title
    required property string caption
    required property bool hasCaption
    required property bool captionToggle
    required property string thumbnail
    required property var chips
    required property bool liked
    required property string likesText
    required property string commentsCountText

    // The feed (ReelsPageState) and the page's one video item, which the
    // active slide holds while it is active.
    property ReelsPageState feed: null
    property Item video: null
    // The clip in view; it has the player once the player exists.
    readonly property bool current: feed !== null && feed.index === index
    readonly property bool active: current && feed.hasPlayer

    // The user paused the clip with a tap; cleared when the slide gets or
    // loses the player.
    property bool paused: false
    property bool captionExpanded: false

    function togglePlay() {
        if (!slide.active)
            return
        if (slide.feed.togglePlay())
            slide.paused = !slide.paused
    }
    function holdVideo() {
        if (slide.active && slide.video)
            slide.video.parent = videoHolder
    }

    onActiveChanged: {
        paused = false
        holdVideo()
    }
    onVideoChanged: holdVideo()
    Component.onCompleted: holdVideo()

    // Room for the round buttons at the start edge and the actions.
    readonly property real cardHeight: Math.max(0, Math.min(height - 32, (width - 2 * 84 - 64) / 0.5625))

    Row {
        anchors.centerIn: parent
        spacing: 12

        Rectangle {
            id: card
            objectName: "reelCard"
            width: Math.round(slide.cardHeight * 0.5625)
            height: Math.round(slide.cardHeight)
            radius: 14
            color: "black"
            clip: true

            NetPicture {
                anchors.fill: parent
                visible: slide.thumbnail !== ""
                url: slide.visible ? slide.thumbnail : ""
                fit: PictureItem.Cover
            }

            Item {
                id: videoHolder
                anchors.fill: parent
            }

            TapHandler {
                onTapped: slide.togglePlay()
            }

            Rectangle {
                objectName: "pausedMark"
                visible: slide.paused && slide.active
                anchors.centerIn: parent
                width: 72
                height: 72
                radius: 36
                color: Qt.rgba(0, 0, 0, 0.55)

                Icon {
                    anchors.centerIn: parent
                    glyph: FilledIcons.Play
                    filled: true
                    size: 44
                    color: "white"
                }
                TapHandler {
                    onTapped: slide.togglePlay()
                }
            }

            // The info block on a dark shade along the bottom.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: info.implicitHeight + 48
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.35; color: Qt.rgba(0, 0, 0, 0.55) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
                }
            }
            Column {
                id: info
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 14
                spacing: 8

                Text {
                    objectName: "reelTitle"
                    width: parent.width
                    text: slide.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.bold: true
                    color: "white"
                }

                Flickable {
                    id: captionBox
                    objectName: "captionBox"
                    visible: slide.hasCaption
                    width: parent.width
                    height: Math.min(contentHeight,
                                     slide.captionExpanded ? (slide.Window.height * 0.45) : 70)
                    contentWidth: width
                    contentHeight: captionText.implicitHeight
                    clip: true
                    interactive: slide.captionExpanded && contentHeight > height
                    boundsBehavior: Flickable.StopAtBounds

                    Text {
                        id: captionText
                        objectName: "captionText"
                        width: captionBox.width
                        text: slide.caption
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: slide.captionExpanded ? 100000 : 3
                        elide: slide.captionExpanded ? Text.ElideNone : Text.ElideRight
                        lineHeightMode: Text.FixedHeight
                        lineHeight: font.pixelSize * 1.2
                        font.pixelSize: 13
                        color: Qt.rgba(1, 1, 1, 0.9)
                    }
                }

                Text {
                    objectName: "captionToggle"
                    // At the start edge, under the caption's first letters.
                    anchors.left: parent.left
                    visible: slide.hasCaption && slide.captionToggle
                    text: slide.captionExpanded ? "بستن" : "بیشتر"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    color: Theme.orange
                    // A Tab stop; Enter or Space unfolds or folds the caption.
                    activeFocusOnTab: visible
                    Keys.onPressed: (event) => {
                        if (KeyRules.isPressKey(event.key, event.modifiers)) {
                            slide.captionExpanded = !slide.captionExpanded
                            event.accepted = true
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: slide.captionExpanded = !slide.captionExpanded
                    }
                    // On the clip's dark shade: the dark set's focus colour.
                    FocusRing {
                        controlRadius: 4
                        colors: Theme.darkColors
                    }
                }

                Flow {
                    visible: slide.chips.length > 0
                    width: parent.width
                    spacing: 6

                    Repeater {
                        model: slide.chips

                        LinkChip {
                            required property var modelData
                            title: modelData.title
                            fullTitle: modelData.fullTitle
                            action: function () { RouterContext.go("/title/" + Number(modelData.postId).toFixed(0)) }
                        }
                    }
                }
            }
        }

        Column {
            anchors.bottom: card.bottom
            spacing: 10

            ActionButton {
                objectName: slide.current ? "likeButton" : ""
                icon: slide.liked ? FilledIcons.Heart : Icons.Heart
                filled: slide.liked
                tooltip: "پسندیدن"
                hasCount: true
                count: slide.likesText
                tint: slide.liked ? "#FF3B5C" : "transparent"
                action: function () { slide.feed.like(slide.index) }
            }
            ActionButton {
                objectName: slide.current ? "commentsButton" : ""
                icon: Icons.MessageCircle
                tooltip: "نظرات"
                hasCount: true
                count: slide.commentsCountText
                action: function () { slide.feed.openComments(slide.index) }
            }
            ActionButton {
                objectName: slide.current ? "soundButton" : ""
                icon: slide.feed && slide.feed.muted ? Icons.VolumeX : Icons.Volume
                tooltip: slide.feed && slide.feed.muted ? "صدا" : "بی‌صدا"
                action: function () { slide.feed.toggleMute() }
            }
        }
    }
}
