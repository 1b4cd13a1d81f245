pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Player

// The pop-up menu of the player: the playback speed, the audio track, or the
// subtitle track with the subtitle's size, colour, box and delay. Choosing
// an entry keeps the menu open; the marks follow the controller.
Item {
    id: panel

    property PlayerViewState viewState: null
    property var controller: viewState ? viewState.controller : null
    readonly property int menu: viewState ? viewState.menu : PlayerViewState.None
    property real maxHeight: 400

    implicitWidth: Math.max(220, Math.min(300, column.implicitWidth + 16))
    implicitHeight: Math.min(maxHeight, column.implicitHeight + 16)
    width: implicitWidth
    height: implicitHeight

    // A soft shadow under the panel.
    Repeater {
        model: 3
        Rectangle {
            required property int index
            anchors.fill: parent
            anchors.margins: -(index + 1) * 2
            anchors.topMargin: -(index + 1) * 2 + 4
            radius: 14 + (index + 1) * 2
            color: Qt.rgba(0, 0, 0, 0.10)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(0.08, 0.08, 0.09, 0.96)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        AppScrollBar.vertical: AppScrollBar {}

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 2

            // Speed.
            MenuTitle {
                visible: panel.menu === PlayerViewState.Speed
                text: "سرعت پخش"
                Layout.fillWidth: true
            }
            Repeater {
                model: panel.menu === PlayerViewState.Speed ? PlayerLabels.speeds : []
                MenuEntry {
                    objectName: "speedEntry"
                    overVideo: true
                    required property var modelData
                    Layout.fillWidth: true
                    label: PlayerLabels.speedLabel(modelData)
                    current: panel.controller !== null && panel.controller.rate === modelData
                    action: () => panel.viewState.setRate(modelData)
                }
            }

            // Audio.
            MenuTitle {
                visible: panel.menu === PlayerViewState.Audio
                text: "صدا"
                Layout.fillWidth: true
            }
            Repeater {
                model: panel.menu === PlayerViewState.Audio && panel.controller ? panel.controller.audioTracks : null
                MenuEntry {
                    objectName: "audioEntry"
                    overVideo: true
                    required property string trackId
                    required label
                    Layout.fillWidth: true
                    current: panel.controller.audioId === trackId
                    action: () => panel.viewState.setAudioTrack(trackId)
                }
            }

            // Subtitles, created only while their menu is open.
            Repeater {
                model: panel.menu === PlayerViewState.Subs ? 1 : 0

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    MenuTitle {
                        text: "زیرنویس"
                        Layout.fillWidth: true
                    }
                    MenuEntry {
                        objectName: "subsOff"
                        overVideo: true
                        Layout.fillWidth: true
                        label: "خاموش"
                        current: PlayerLabels.subtitlesOff(panel.controller.subtitleId)
                        action: () => panel.viewState.setSubtitleTrack("no")
                    }
                    Repeater {
                        model: panel.controller.subtitleTracks
                        MenuEntry {
                            objectName: "subtitleEntry"
                            overVideo: true
                            required property string trackId
                            required label
                            Layout.fillWidth: true
                            current: panel.controller.subtitleId === trackId
                            action: () => panel.viewState.setSubtitleTrack(trackId)
                        }
                    }
                    Text {
                        objectName: "noSubtitlesHint"
                        visible: panel.controller.subtitleTracks.count === 0
                        Layout.fillWidth: true
                        text: "این فایل زیرنویس جدا ندارد"
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Qt.rgba(1, 1, 1, 0.55)
                        horizontalAlignment: Text.AlignLeft
                        leftPadding: 8
                        rightPadding: 8
                        topPadding: 2
                        bottomPadding: 2
                    }

                    MenuTitle {
                        text: "اندازه"
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Repeater {
                            model: PlayerLabels.scales
                            MenuEntry {
                                objectName: "scaleEntry"
                                overVideo: true
                                required property var modelData
                                compact: true
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: PlayerLabels.scaleLabel(modelData)
                                current: panel.controller.subStyle.scale === modelData
                                action: () => panel.viewState.setSubScale(modelData)
                            }
                        }
                    }

                    MenuTitle {
                        text: "رنگ"
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Repeater {
                            model: PlayerLabels.colors
                            MenuEntry {
                                id: colorEntry
                                objectName: "colorEntry"
                                overVideo: true
                                required property var modelData
                                compact: true
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                tooltip: modelData.name
                                current: panel.controller.subStyle.color === modelData.value
                                action: () => panel.viewState.setSubColor(modelData.value)
                                leading: Rectangle {
                                    implicitWidth: 18
                                    implicitHeight: 18
                                    radius: 9
                                    color: colorEntry.modelData.value
                                    border.width: colorEntry.current ? 2 : 1
                                    border.color: colorEntry.current ? Theme.orange : Qt.rgba(1, 1, 1, 0.3)
                                }
                            }
                        }
                    }

                    MenuEntry {
                        objectName: "boxEntry"
                        overVideo: true
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        label: (panel.controller.subStyle.box ? "✓ " : "") + "کادر تیره پشت زیرنویس"
                        current: panel.controller.subStyle.box
                        action: () => panel.viewState.toggleSubBox()
                    }

                    MenuTitle {
                        text: "هماهنگی با صدا"
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        LayoutMirroring.enabled: false
                        LayoutMirroring.childrenInherit: true

                        MenuEntry {
                            objectName: "delayEarlier"
                            overVideo: true
                            compact: true
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "\u22120.5"
                            tooltip: "زیرنویس زودتر"
                            action: () => panel.viewState.changeSubDelay(-0.5)
                        }
                        MenuEntry {
                            objectName: "delayReset"
                            overVideo: true
                            compact: true
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: PlayerLabels.delayLabel(panel.controller.subDelay)
                            tooltip: "بازنشانی"
                            action: () => panel.viewState.resetSubDelay()
                        }
                        MenuEntry {
                            objectName: "delayLater"
                            overVideo: true
                            compact: true
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: "+0.5"
                            tooltip: "زیرنویس دیرتر"
                            action: () => panel.viewState.changeSubDelay(0.5)
                        }
                    }
                }
            }
        }
    }
}
