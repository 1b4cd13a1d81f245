pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Title

// The film links: one heading per language group, one row per quality with
// the button the user's access allows and, where it may, "پخش آنلاین".
Column {
    id: movie

    required property LinksState links

    spacing: 18

    // After the first frame: the resume target plays once.
    Timer {
        interval: 0
        running: movie.visible
        onTriggered: movie.links.resumeOnce()
    }

    Text {
        visible: movie.links.empty
        width: movie.width
        text: Rtl.text("لینکی برای این عنوان ثبت نشده است.")
        textFormat: Text.PlainText
        color: Theme.colors.textMuted
        font.pixelSize: 14
    }

    Repeater {
        model: movie.links.groups
        delegate: Column {
            id: group
            required property var modelData
            required property int index
            width: movie.width
            spacing: 10

            Row {
                width: group.width
                spacing: 10
                Rectangle {
                    width: 4
                    height: 20
                    radius: 2
                    color: group.modelData.accent === "blue" ? "#3B82F6" : "#FB3A3A"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Rtl.text(group.modelData.label)
                    textFormat: Text.PlainText
                    color: Theme.colors.text
                    font.pixelSize: 16
                    font.bold: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Rtl.text(group.modelData.count + " کیفیت")
                    textFormat: Text.PlainText
                    color: Theme.colors.textDim
                    font.pixelSize: 12
                }
            }

            Repeater {
                model: group.modelData.rows
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property string button: modelData.button
                    readonly property bool wide: width >= 720
                    readonly property var stats: {
                        const out = []
                        if (modelData.filesize !== "")
                            out.push({ label: "حجم فایل", value: modelData.filesize })
                        if (wide && modelData.encoder !== "")
                            out.push({ label: "انکودر", value: modelData.encoder })
                        return out
                    }
                    objectName: "filmRow"
                    width: group.width
                    height: 64
                    radius: 10
                    color: rowHover.hovered ? Theme.colors.raised : Theme.colors.surface
                    border.width: 1
                    border.color: rowHover.hovered ? Theme.colors.borderStrong : Theme.colors.border

                    HoverHandler { id: rowHover }

                    Row {
                        id: line
                        anchors.verticalCenter: parent.verticalCenter
                        x: 10
                        width: parent.width - 20
                        spacing: 14

                        // The main button, by the download flags.
                        Rectangle {
                            width: 148
                            height: 42
                            radius: 8
                            anchors.verticalCenter: parent.verticalCenter
                            color: row.button === "unavailable" ? Theme.colors.raised
                                 : row.button === "subscribe" ? Theme.orange : Theme.brandFill
                            HoverBox {
                                objectName: "mainButton"
                                anchors.fill: parent
                                radius: 8
                                activeBg: Qt.rgba(1, 1, 1, 0.12)
                                action: function () { movie.links.tapMain(group.index, row.index) }
                                Row {
                                    id: face
                                    spacing: 8
                                    readonly property color ink: row.button === "unavailable" ? Theme.colors.textMuted
                                                               : row.button === "subscribe" ? "#1A1000" : "white"
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: face.ink
                                        glyph: row.button === "download" ? Icons.Download
                                             : row.button === "login" ? Icons.LogIn
                                             : row.button === "unavailable" ? Icons.Lock : Icons.Crown
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: face.ink
                                        font.pixelSize: 13
                                        font.bold: true
                                        textFormat: Text.PlainText
                                        text: Rtl.text(row.button === "download" ? "دانلود"
                                                     : row.button === "login" ? "ورود / ثبت‌نام"
                                                     : row.button === "unavailable" ? "در دسترس نیست" : "خرید اشتراک")
                                    }
                                }
                            }
                        }

                        Column {
                            width: 130
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                LayoutMirroring.enabled: false
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.resolution !== "" ? row.modelData.resolution : row.modelData.name
                                textFormat: Text.PlainText
                                color: Theme.colors.text
                                font.pixelSize: 15
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Text {
                                visible: row.modelData.extra !== ""
                                width: parent.width
                                LayoutMirroring.enabled: false
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.extra
                                textFormat: Text.PlainText
                                color: Theme.colors.textDim
                                font.pixelSize: 11
                                elide: Text.ElideRight
                            }
                        }

                        Row {
                            id: statRow
                            anchors.verticalCenter: parent.verticalCenter
                            width: line.width - 148 - 130 - 2 * line.spacing - (play.visible ? play.width + line.spacing : 0)
                            Repeater {
                                model: row.stats
                                delegate: Row {
                                    id: stat
                                    required property var modelData
                                    required property int index
                                    width: statRow.width / Math.max(1, row.stats.length)
                                    spacing: 10
                                    Rectangle {
                                        visible: stat.index > 0
                                        width: 1
                                        height: 30
                                        color: Theme.colors.border
                                    }
                                    Column {
                                        width: parent.width - 12
                                        Text {
                                            width: parent.width
                                            text: Rtl.text(stat.modelData.label)
                                            textFormat: Text.PlainText
                                            color: Theme.colors.textDim
                                            font.pixelSize: 11
                                        }
                                        Text {
                                            width: parent.width
                                            LayoutMirroring.enabled: false
                                            horizontalAlignment: Text.AlignRight
                                            text: stat.modelData.value
                                            textFormat: Text.PlainText
                                            color: Theme.colors.text
                                            font.pixelSize: 13
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                        }

                        // "پخش آنلاین", when the row may download and has an address.
                        Rectangle {
                            id: play
                            visible: row.modelData.playable
                            width: playBox.implicitWidth
                            height: 38
                            radius: 19
                            anchors.verticalCenter: parent.verticalCenter
                            color: Theme.colors.raised
                            border.width: 1
                            border.color: Theme.colors.borderStrong
                            HoverBox {
                                id: playBox
                                objectName: "playOnline"
                                anchors.fill: parent
                                radius: 19
                                horizontalPadding: 14
                                fg: Theme.colors.text
                                action: function () { movie.links.playOnline(group.index, row.index) }
                                Row {
                                    spacing: 6
                                    Icon {
                                        objectName: "playOnlineIcon"
                                        anchors.verticalCenter: parent.verticalCenter
                                        glyph: Icons.PlayCircle
                                        color: Theme.colors.brandText
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: Rtl.text("پخش آنلاین")
                                        textFormat: Text.PlainText
                                        color: Theme.colors.text
                                        font.pixelSize: 13
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
