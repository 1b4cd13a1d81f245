import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Layouts
import QtQuick.Window
import Velmora.Ui
import Velmora.Shell
import Velmora.Player

// The full-window player while a request is installed: the tap area over the
// video, the spinner, the error box, the next-item countdown, the top bar
// (caption buttons, back, title), the bottom bar (seek bar and controls,
// left to right) and one menu at a time. It holds the keyboard focus; the
// bars and the pointer hide 3 s after the last activity.
FocusScope {
    id: view
    objectName: "playerView"

    property var controller: PlayerController
    readonly property alias viewState: vs
    readonly property color dimWhite: Qt.rgba(1, 1, 1, 0.7)

    focus: true

    // The keys of the focus node and of anything else inside the view.
    Keys.onPressed: (event) => {
        event.accepted = vs.handleKey(event.key, event.modifiers, event.isAutoRepeat)
    }

    PlayerViewState {
        id: vs
        controller: view.controller
        window: view.Window.window
        // The subtitles stay above the seek bar while the bars show.
        subtitleClearance: bottomColumn.height + bottomColumn.anchors.bottomMargin + 16
        viewHeight: view.height
    }

    // After the first frame, the keys come here.
    Timer {
        interval: 0
        running: true
        onTriggered: focusNode.forceActiveFocus()
    }

    Item {
        id: focusNode
        objectName: "playerFocus"
        anchors.fill: parent
        focus: true
    }

    // Any pointer movement over the view wakes the bars.
    HoverHandler {
        id: hover
        onPointChanged: vs.pointerAt(point.scenePosition.x, point.scenePosition.y)
    }

    // The tap area: it also holds the pointer while the player is shown.
    MouseArea {
        objectName: "tapArea"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        cursorShape: vs.barsShown ? Qt.ArrowCursor : Qt.BlankCursor
        onClicked: (event) => {
            if (event.button !== Qt.LeftButton)
                return
            vs.tap()
            focusNode.forceActiveFocus()
        }
        onDoubleClicked: (event) => {
            if (event.button === Qt.LeftButton)
                vs.doubleTap()
        }
        onWheel: (event) => { event.accepted = true }
    }

    Spinner {
        objectName: "playerSpinner"
        anchors.centerIn: parent
        visible: vs.showsSpinner
        size: 46
        colors: Theme.darkColors
    }

    Box {
        objectName: "errorBox"
        anchors.centerIn: parent
        visible: view.controller.hasError

        Column {
            width: Math.min(380, Math.max(errorText.implicitWidth, 200))
            spacing: 12

            Text {
                id: errorText
                objectName: "errorText"
                width: parent.width
                text: view.controller.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.8
                font.pixelSize: 14
                color: "white"
            }
            Btn {
                objectName: "errorBack"
                anchors.horizontalCenter: parent.horizontalCenter
                colors: Theme.darkColors
                label: "بازگشت"
                action: () => vs.close()
            }
        }
    }

    Box {
        objectName: "countdownBox"
        visible: vs.hasCountdown
        x: 28
        y: view.height - 120 - height
        padding: 14

        Row {
            spacing: 0
            Text {
                objectName: "countdownText"
                anchors.verticalCenter: parent.verticalCenter
                text: "قسمت بعد تا " + vs.countdown + " ثانیه دیگر"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: "white"
            }
            Item { width: 12; height: 1 }
            Btn {
                objectName: "countdownPlay"
                colors: Theme.darkColors
                label: "پخش"
                icon: Icons.SkipForward
                action: () => vs.next()
            }
            Item { width: 8; height: 1 }
            Btn {
                objectName: "countdownCancel"
                colors: Theme.darkColors
                kind: BtnKind.Ghost
                label: "لغو"
                action: () => vs.cancelCountdown()
            }
        }
    }

    // The top bar.
    Fade {
        objectName: "topBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 84
        shown: vs.barsShown

        // The scrim stays dark enough behind the row and the title line for
        // white and dimmed white to read over a white frame, then fades out.
        Rectangle {
            objectName: "topScrim"
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.75) }
                GradientStop { position: 52 / 84; color: Qt.rgba(0, 0, 0, 0.7) }
                GradientStop { position: 1; color: "transparent" }
            }
        }

        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 48
            spacing: 0

            WindowControls {
                objectName: "playerWindowControls"
                visible: !vs.fullscreen
                colors: Theme.darkColors
                Layout.alignment: Qt.AlignTop
            }
            Item { Layout.preferredWidth: 8; Layout.preferredHeight: 1 }
            WhiteButton {
                objectName: "backButton"
                Layout.alignment: Qt.AlignVCenter
                tooltip: "بازگشت (Esc)"
                action: () => vs.close()
                Row {
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        colors: Theme.darkColors
                        glyph: Icons.BackArrow
                        size: 20
                        color: "white"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "بازگشت"
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.bold: true
                        color: "white"
                    }
                }
            }
            DragArea {
                visible: !vs.fullscreen
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            Item {
                visible: vs.fullscreen
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }

        Row {
            objectName: "titleLine"
            anchors.centerIn: parent
            spacing: 12
            enabled: false
            readonly property real maxWidth: Math.max(0, view.width - 420)

            Text {
                objectName: "playerTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.maxWidth - (label.visible ? label.width + 12 : 0))
                text: view.controller.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15
                font.bold: true
                color: "white"
            }
            Text {
                id: label
                objectName: "playerItemLabel"
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                width: Math.min(implicitWidth, parent.maxWidth / 2)
                text: view.controller.itemLabel
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                color: view.dimWhite
            }
        }
    }

    // The bottom bar, left to right.
    Fade {
        objectName: "bottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: bottomColumn.implicitHeight + 44
        shown: vs.barsShown
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        // Transparent at the top edge and light above the seek bar, where
        // the subtitles stand; dark enough from the controls row down for its
        // texts and icons to read over a white frame.
        Rectangle {
            id: bottomScrim
            objectName: "bottomScrim"
            anchors.fill: parent
            readonly property real seekTop: Math.max(0, Math.min(1, bottomColumn.y / Math.max(1, height)))
            readonly property real rowTop: Math.max(seekTop, Math.min(1, (bottomColumn.y + controlsRow.y)
                                                                         / Math.max(1, height)))
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: bottomScrim.seekTop; color: Qt.rgba(0, 0, 0, 0.82 * bottomScrim.seekTop) }
                GradientStop { position: bottomScrim.rowTop; color: Qt.rgba(0, 0, 0, 0.7) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.82) }
            }
        }

        ColumnLayout {
            id: bottomColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.bottomMargin: 8
            spacing: 6

            SeekBar {
                objectName: "seekBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 22
                controller: view.controller
                onActivity: vs.wake()
            }

            RowLayout {
                id: controlsRow
                objectName: "controlsRow"
                Layout.fillWidth: true
                spacing: 0

                IconBtn {
                    overVideo: true
                    objectName: "playPauseButton"
                    icon: view.controller.paused ? FilledIcons.Play : FilledIcons.Pause
                    filledIcon: true
                    size: 26
                    tooltip: "پخش / توقف (Space)"
                    action: () => vs.togglePause()
                }
                IconBtn {
                    overVideo: true
                    objectName: "backTenButton"
                    icon: Icons.RotateCcw
                    tooltip: "۱۰ ثانیه عقب (←)"
                    action: () => vs.seekBy(-10)
                }
                IconBtn {
                    overVideo: true
                    objectName: "forwardTenButton"
                    icon: Icons.RotateCw
                    tooltip: "۱۰ ثانیه جلو (→)"
                    action: () => vs.seekBy(10)
                }
                IconBtn {
                    overVideo: true
                    objectName: "nextButton"
                    visible: vs.hasNext
                    icon: Icons.SkipForward
                    tooltip: "قسمت بعد (N)"
                    action: () => vs.next()
                }
                IconBtn {
                    overVideo: true
                    objectName: "muteButton"
                    icon: view.controller.muted || view.controller.volume <= 0 ? Icons.VolumeX : Icons.Volume
                    tooltip: "بی‌صدا (M)"
                    action: () => vs.toggleMute()
                }
                Controls.Slider {
                    id: volumeSlider
                    objectName: "volumeSlider"
                    Layout.preferredWidth: 100
                    Layout.alignment: Qt.AlignVCenter
                    from: 0
                    to: 100
                    focusPolicy: Qt.NoFocus
                    value: view.controller.muted ? 0 : Math.max(0, Math.min(100, view.controller.volume))
                    onMoved: {
                        vs.setVolume(value)
                        vs.wake()
                    }
                    background: Item {
                        x: volumeSlider.leftPadding
                        y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - 2
                        width: volumeSlider.availableWidth
                        height: 4
                        Rectangle {
                            anchors.fill: parent
                            radius: 2
                            color: Qt.rgba(1, 1, 1, 0.3)
                        }
                        Rectangle {
                            width: volumeSlider.visualPosition * parent.width
                            height: parent.height
                            radius: 2
                            color: "white"
                        }
                    }
                    handle: Rectangle {
                        x: volumeSlider.leftPadding + volumeSlider.visualPosition * (volumeSlider.availableWidth - width)
                        y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - height / 2
                        width: 12
                        height: 12
                        radius: 6
                        color: "white"
                    }
                }
                Item { Layout.preferredWidth: 10; Layout.preferredHeight: 1 }
                Text {
                    objectName: "timeText"
                    Layout.alignment: Qt.AlignVCenter
                    text: PlayerLabels.formatTime(view.controller.position) + " / "
                          + PlayerLabels.formatTime(view.controller.duration)
                    textFormat: Text.PlainText
                    font.family: "Segoe UI"
                    font.pixelSize: 13
                    color: view.dimWhite
                }
                Item { Layout.fillWidth: true; Layout.preferredHeight: 1 }
                IconBtn {
                    overVideo: true
                    objectName: "speedButton"
                    icon: Icons.Gauge
                    tooltip: "سرعت پخش"
                    action: () => vs.toggleMenu(PlayerViewState.Speed)
                }
                IconBtn {
                    overVideo: true
                    objectName: "audioButton"
                    visible: vs.showsAudioButton
                    icon: Icons.Music
                    tooltip: "صدا"
                    action: () => vs.toggleMenu(PlayerViewState.Audio)
                }
                IconBtn {
                    overVideo: true
                    objectName: "subtitlesButton"
                    icon: Icons.Subtitles
                    tooltip: "زیرنویس"
                    action: () => vs.toggleMenu(PlayerViewState.Subs)
                }
                IconBtn {
                    overVideo: true
                    objectName: "fullscreenButton"
                    icon: vs.fullscreen ? Icons.Minimize : Icons.Maximize
                    tooltip: "تمام صفحه (F)"
                    action: () => vs.toggleFullscreen()
                }
            }
        }
    }

    MenuPanel {
        objectName: "menuPanel"
        visible: vs.menu !== PlayerViewState.None
        viewState: vs
        maxHeight: view.height * 0.6
        x: view.width - 20 - width
        y: view.height - 70 - height
    }
}
