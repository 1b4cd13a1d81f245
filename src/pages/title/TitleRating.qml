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
        id: vote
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
                    readonly property bool filled: vote.selected >= 0 && vote.label !== "" && vote.filled(value)

                    width: 26
                    height: 32
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => {
                        if (!vote.busy && KeyRules.isPressKey(event.key, event.modifiers)) {
                            vote.select(star.value)
                            event.accepted = true
                        }
                    }

                    Icon {
                        anchors.centerIn: parent
                        glyph: star.filled ? FilledIcons.Star : Icons.Star
                        filled: star.filled
                        size: 22
                        color: rating.colors.goldText
                    }
                    HoverHandler {
                        id: starHover
                        cursorShape: vote.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
                    }
                    TapHandler {
                        enabled: !vote.busy
                        onTapped: vote.select(star.value)
                    }
                    AppToolTip {
                        visible: starHover.hovered
                        text: "امتیاز " + star.value
                    }
                    FocusRing {
                        controlRadius: 6
                        colors: rating.colors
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
                text: Rtl.text(vote.label + " / 5")
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                font.family: Theme.textFamily
                color: rating.colors.text
            }
            Text {
                objectName: "ratingSummary"
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text(vote.summary)
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.family: Theme.textFamily
                // The set's hint colour is below 4.5:1 on the hero's shade.
                color: rating.colors.textMuted
            }
        }

        Btn {
            objectName: "ratingSend"
            colors: rating.colors
            visible: vote.selected > 0
            implicitHeight: 32
            label: vote.busy ? "…" : "ثبت امتیاز"
            loading: vote.busy
            action: function () { vote.send() }
        }
    }
}
