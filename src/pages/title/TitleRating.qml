pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Title

// The title's stars, average and vote count, and sending the user's vote.
Item {
    id: rating

    // The title's detail record (PostDetail).
    property var post: null
    // The colour set of its texts; the title's hero, dark in both themes,
    // passes Theme.darkColors.
    property appColors colors: Theme.colors

    implicitWidth: flow.implicitWidth
    implicitHeight: flow.implicitHeight

    RatingState {
        id: state
        post: rating.post
    }

    Flow {
        id: flow
        width: rating.width > 0 ? rating.width : implicitWidth
        spacing: 12

        // Star 1 to star 5 from left to right.
        Row {
            objectName: "ratingStars"
            // A scale: one star at the left, five at the right.
            readonly property bool keepsLeftToRight: true
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            height: 32
            spacing: 2

            Repeater {
                model: 5

                Item {
                    id: star

                    required property int index
                    readonly property int value: index + 1
                    // Read again whenever the picked star or the average changes.
                    readonly property bool filled: state.selected >= 0 && state.label !== "" && state.filled(value)

                    width: 26
                    height: 32

                    Icon {
                        anchors.centerIn: parent
                        glyph: star.filled ? FilledIcons.Star : Icons.Star
                        filled: star.filled
                        size: 22
                        color: Theme.colors.goldText
                    }
                    HoverHandler {
                        id: starHover
                        cursorShape: state.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
                    }
                    TapHandler {
                        enabled: !state.busy
                        onTapped: state.select(star.value)
                    }
                    AppToolTip {
                        visible: starHover.hovered
                        text: "امتیاز " + star.value
                    }
                }
            }
        }

        Row {
            height: 32
            spacing: 0

            Text {
                objectName: "ratingLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text(state.label + " / 5")
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                font.family: Theme.textFamily
                color: rating.colors.text
            }
            Text {
                objectName: "ratingSummary"
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text(state.summary)
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.family: Theme.textFamily
                color: rating.colors.textDim
            }
        }

        Btn {
            objectName: "ratingSend"
            colors: rating.colors
            visible: state.selected > 0
            implicitHeight: 32
            label: state.busy ? "…" : "ثبت امتیاز"
            loading: state.busy
            action: function () { state.send() }
        }
    }
}
