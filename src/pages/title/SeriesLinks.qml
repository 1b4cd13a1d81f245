pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Title

// The series links: the season tabs, then one card per link row of the
// season, which opens to the grid of its episodes with their seen marks,
// locks and play squares, and "دانلود همه" / "کپی لینک همه".
Column {
    id: series

    required property LinksState links

    spacing: 14

    // A small pill of the header.
    component Tag: Rectangle {
        id: tag
        property string label: ""
        property bool ltr: false
        property color ink: Theme.colors.textMuted
        property color fill: Theme.colors.raised
        width: tagText.implicitWidth + 16
        height: 24
        radius: 12
        color: fill
        Text {
            id: tagText
            anchors.centerIn: parent
            text: tag.ltr ? tag.label : Rtl.text(tag.label)
            textFormat: Text.PlainText
            color: tag.ink
            font.pixelSize: 11
        }
    }

    // After the first frame: the resume target plays once.
    Timer {
        interval: 0
        running: series.visible
        onTriggered: series.links.resumeOnce()
    }

    Text {
        visible: series.links.empty
        width: parent.width
        text: Rtl.text("لینکی برای این عنوان ثبت نشده است.")
        textFormat: Text.PlainText
        color: Theme.colors.textMuted
        font.pixelSize: 14
    }

    Row {
        visible: !series.links.empty
        width: parent.width
        spacing: 8
        Icon { anchors.verticalCenter: parent.verticalCenter; glyph: Icons.Layers; color: "#FB3A3A" }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text("انتخاب فصل")
            textFormat: Text.PlainText
            color: Theme.colors.text
            font.pixelSize: 15
            font.bold: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text(series.links.seasons.length + " فصل")
            textFormat: Text.PlainText
            color: Theme.colors.textDim
            font.pixelSize: 12
        }
    }

    Flow {
        width: series.width
        spacing: 8
        Repeater {
            model: series.links.seasons
            delegate: Rectangle {
                id: tab
                required property var modelData
                required property int index
                readonly property bool selected: index === series.links.selectedSeason
                objectName: "seasonTab"
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    if (KeyRules.isPressKey(event.key, event.modifiers)) {
                        series.links.selectSeason(tab.index)
                        event.accepted = true
                    }
                }
                width: Math.max(96, tabColumn.implicitWidth + 28)
                height: tabColumn.implicitHeight + 16
                radius: 10
                color: selected ? Theme.brandFill : tabArea.containsMouse ? Theme.colors.raised : Theme.colors.surface
                border.width: 1
                border.color: selected ? Theme.brandFill : tabArea.containsMouse ? Theme.colors.borderStrong
                                                                           : Theme.colors.border
                Column {
                    id: tabColumn
                    anchors.centerIn: parent
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Rtl.text(tab.modelData.label)
                        textFormat: Text.PlainText
                        color: tab.selected ? "white" : Theme.colors.text
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: tab.modelData.episodes > 0
                        text: Rtl.text(tab.modelData.episodes + " قسمت")
                        textFormat: Text.PlainText
                        color: tab.selected ? "white" : Theme.colors.textDim
                        font.pixelSize: 11
                    }
                }
                MouseArea {
                    id: tabArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: series.links.selectSeason(tab.index)
                }
                FocusRing {
                    controlRadius: tab.radius
                }
            }
        }
    }

    Repeater {
        model: series.links.sections
        delegate: Rectangle {
            id: card
            required property var modelData
            required property int index
            readonly property color accent: modelData.group === "subtitled" ? "#3B82F6"
                                           : modelData.group === "dubbed" ? "#FB3A3A" : "#FF9800"
            readonly property color tagInk: Theme.dark
                                            ? (modelData.group === "subtitled" ? "#6AA5FF"
                                               : modelData.group === "dubbed" ? "#FF6B6B" : "#FFAD33")
                                            : (modelData.group === "subtitled" ? "#1D5FD1"
                                               : modelData.group === "dubbed" ? "#C62828" : "#B26A00")
            objectName: "sectionCard"
            width: series.width
            height: cardColumn.implicitHeight
            radius: 12
            color: Theme.colors.surface
            border.width: 1
            border.color: Theme.colors.border
            clip: true

            // The accent bar along the start edge.
            Rectangle {
                anchors.left: parent.left
                width: 4
                height: parent.height
                color: card.accent
            }

            Column {
                id: cardColumn
                anchors.right: parent.right
                width: parent.width - 4

                HoverBox {
                    objectName: "sectionHeader"
                    width: parent.width
                    height: 58
                    radius: 0
                    horizontalPadding: 16
                    fillContent: true
                    action: function () { series.links.toggleSection(card.index) }
                    Item {
                        Row {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                LayoutMirroring.enabled: false
                                text: card.modelData.title
                                textFormat: Text.PlainText
                                color: Theme.colors.text
                                font.pixelSize: 15
                                font.bold: true
                            }
                            Flow {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                Tag {
                                    label: card.modelData.language
                                    ink: card.tagInk
                                    fill: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.16)
                                }
                                Tag {
                                    visible: card.modelData.size !== ""
                                    label: card.modelData.size
                                    ltr: true
                                }
                                Tag { label: card.modelData.count + " قسمت" }
                            }
                        }
                        Icon {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: Icons.ChevronDown
                            rotation: card.modelData.expanded ? 180 : 0
                            Behavior on rotation { NumberAnimation { duration: 160 } }
                        }
                    }
                }

                Column {
                    visible: card.modelData.expanded
                    x: 14
                    width: parent.width - 28
                    spacing: 10
                    bottomPadding: 14

                    AutoGrid {
                        width: parent.width
                        minTileWidth: 150
                        spacing: 8
                        Repeater {
                            model: card.modelData.expanded ? card.modelData.tiles : []
                            delegate: Rectangle {
                                id: tile
                                required property var modelData
                                required property int index
                                objectName: "episodeTile"
                                implicitHeight: 40
                                radius: 8
                                color: Theme.colors.raised

                                HoverHandler { id: tileHover }
                                AppToolTip {
                                    visible: tile.modelData.size !== "" && tileHover.hovered
                                    delay: 700
                                    text: tile.modelData.size
                                }

                                HoverBox {
                                    anchors.left: parent.left
                                    anchors.right: playSquare.visible ? playSquare.left : parent.right
                                    height: parent.height
                                    horizontalPadding: 10
                                    fillContent: true
                                    fg: tile.modelData.seen ? Theme.colors.textDim : Theme.colors.text
                                    activeFg: Theme.colors.text
                                    action: function () { series.links.tapEpisode(card.index, tile.index) }
                                    Row {
                                        spacing: 6
                                        Icon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            glyph: tile.modelData.locked ? Icons.Lock : Icons.Download
                                            size: 15
                                            color: tile.modelData.seen ? Theme.colors.textDim : Theme.colors.textMuted
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: Rtl.text(tile.modelData.name)
                                            textFormat: Text.PlainText
                                            color: tile.modelData.seen ? Theme.colors.textDim : Theme.colors.text
                                            font.pixelSize: 13
                                            elide: Text.ElideRight
                                        }
                                        Icon {
                                            id: seenMark
                                            objectName: "seenMark"
                                            anchors.verticalCenter: parent.verticalCenter
                                            visible: tile.modelData.seen && !tile.modelData.locked
                                            glyph: Icons.Check
                                            size: 14
                                            color: Theme.colors.greenText
                                            HoverHandler { id: seenHover }
                                            AppToolTip { visible: seenHover.hovered; text: "دیده شده" }
                                        }
                                    }
                                }

                                // The play square at the end (left in right to left).
                                Rectangle {
                                    id: playSquare
                                    objectName: "playSquare"
                                    visible: !tile.modelData.locked && tile.modelData.playable
                                    activeFocusOnTab: true
                                    Keys.onPressed: (event) => {
                                        if (KeyRules.isPressKey(event.key, event.modifiers)) {
                                            series.links.playEpisode(card.index, tile.index)
                                            event.accepted = true
                                        }
                                    }
                                    anchors.right: parent.right
                                    width: visible ? 40 : 0
                                    height: parent.height
                                    radius: 8
                                    color: Theme.brandFill
                                    Icon {
                                        anchors.centerIn: parent
                                        glyph: FilledIcons.Play
                                        filled: true
                                        color: "white"
                                    }
                                    MouseArea {
                                        id: playArea
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: series.links.playEpisode(card.index, tile.index)
                                    }
                                    AppToolTip { visible: playArea.containsMouse; text: "پخش" }
                                    FocusRing {
                                        controlRadius: playSquare.radius
                                    }
                                }
                            }
                        }
                    }

                    // At the end of the row (the left in right to left).
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        Repeater {
                            model: [
                                { glyph: Icons.DownloadAll, label: "دانلود همه", copy: false },
                                { glyph: Icons.Copy, label: "کپی لینک همه", copy: true }
                            ]
                            delegate: HoverBox {
                                id: foot
                                required property var modelData
                                height: 32
                                horizontalPadding: 10
                                action: function () {
                                    if (foot.modelData.copy)
                                        series.links.copyAll(card.index)
                                    else
                                        series.links.downloadAll(card.index)
                                }
                                Row {
                                    spacing: 6
                                    Icon { anchors.verticalCenter: parent.verticalCenter; glyph: foot.modelData.glyph; size: 15; color: Theme.colors.orangeText }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: Rtl.text(foot.modelData.label)
                                        textFormat: Text.PlainText
                                        color: Theme.colors.orangeText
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
