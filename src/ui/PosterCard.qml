import QtQuick
import Velmora.Ui
import Velmora.State

// The card of one title: the poster with its score pill, language badge and
// hover overlay, an optional remove button, then the title and the year. A
// click opens the title's page; the remove button only calls removeAction.
// The fields are the roles of a post list (postroles).
HoverCard {
    id: card

    property real postId: 0
    property string postTitle: ""
    property string movieName: ""
    property string shortTitle: ""
    property string thumbnail: ""
    property string imdbScore: ""
    property bool hasScore: false
    property string year: ""
    property string genre: ""
    property string update: ""
    property bool dubbed: false
    property bool subtitle: false
    // Called without arguments by the remove button; null shows none.
    property var removeAction: null

    // The title in the language the preferences choose (it follows a switch).
    readonly property string shownTitle: {
        Prefs.titleType
        return Prefs.titleOfPost(movieName, postTitle, shortTitle)
    }
    readonly property string shownYear: PosterRules.year(year)
    readonly property string badge: PosterRules.badge(dubbed, subtitle)
    readonly property alias picture: poster

    // Drops the poster's picture (the cell is recycled).
    function forget() { poster.forget() }

    tooltip: postTitle
    action: function () { RouterContext.go("/title/" + card.postId.toFixed(0)) }
    implicitHeight: frame.height + 8 + titleText.height + (card.shownYear !== "" ? yearText.height : 0)

    component RemoveButton: Rectangle {
        id: remove

        property var action: null

        width: 28
        height: 28
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.72)

        function press() {
            const act = remove.action
            if (typeof act === "function")
                act()
        }

        // A Tab stop after its card; Enter or Space removes the title.
        activeFocusOnTab: typeof action === "function"
        Keys.onPressed: (event) => {
            if (KeyRules.isPressKey(event.key, event.modifiers)) {
                remove.press()
                event.accepted = true
            }
        }

        Icon {
            anchors.centerIn: parent
            glyph: Icons.Close
            size: 14
            color: "white"
        }
        MouseArea {
            id: removeArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            cursorShape: Qt.PointingHandCursor
            onClicked: remove.press()
        }
        // Over the poster: the dark set's focus colour.
        FocusRing {
            controlRadius: 14
            colors: Theme.darkColors
        }
        HoverToolTip {
            text: "حذف از لیست"
            wanted: removeArea.containsMouse
        }
    }

    PosterFrame {
        id: frame
        width: card.width
        height: card.width * 3 / 2
        hovered: card.hovered
        filled: !poster.covers

        // Left and right are the physical edges here, in every layout.
        Item {
            // The badges keep their corners of the picture in both directions.
            readonly property bool keepsLeftToRight: true
            anchors.fill: parent
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            NetPicture {
                id: poster
                anchors.fill: parent
                url: card.thumbnail
                fallback: "assets/img/noimage.jpg"
                radius: 8
            }
            ScorePill {
                objectName: "scorePill"
                visible: card.hasScore
                x: 8
                y: 8
                text: card.imdbScore
                size: 11
            }
            Rectangle {
                objectName: "subDubBadge"
                visible: card.badge !== ""
                anchors.top: parent.top
                anchors.topMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 8
                width: badgeText.implicitWidth + 14
                height: badgeText.implicitHeight + 2
                radius: 4
                color: Theme.orange

                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: card.badge
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.bold: true
                    color: Theme.onOrange
                }
            }
            // Made while the pointer is over the card (and while it fades
            // out), so that a grid's cells carry none.
            Loader {
                id: overlayLoader
                // The overlay is still fading out.
                property bool fading: false
                anchors.fill: parent
                active: card.hovered || fading
                sourceComponent: CardOverlay {
                    objectName: "cardOverlay"
                    opacity: 0
                    Behavior on opacity { NumberAnimation { duration: 180 } }
                }
                onLoaded: {
                    const overlay = item as CardOverlay
                    overlay.genre = Qt.binding(() => card.genre)
                    overlay.update = Qt.binding(() => card.update)
                    overlay.opacity = Qt.binding(() => card.hovered ? 1 : 0)
                    overlay.opacityChanged.connect(() => overlayLoader.fading = overlay.opacity > 0)
                }
            }
            RemoveButton {
                objectName: "removeButton"
                visible: typeof card.removeAction === "function"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                action: card.removeAction
            }
        }
    }

    Text {
        id: titleText
        objectName: "posterTitle"
        y: frame.height + 8
        width: card.width
        text: card.shownTitle
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.bold: true
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.6
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Theme.colors.text
    }
    Text {
        id: yearText
        objectName: "posterYear"
        visible: card.shownYear !== ""
        y: titleText.y + titleText.height
        width: card.width
        text: Rtl.text(card.shownYear)
        textFormat: Text.PlainText
        font.pixelSize: 12
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.4
        color: Theme.colors.textDim
    }
}
