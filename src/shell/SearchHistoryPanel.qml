pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Velmora.Ui
import Velmora.Shell

// The recent searches below the search box: a header with "حذف همه", one
// row per text (a click searches it, the cross removes it) and "بستن".
Item {
    id: panel

    property SearchFieldState search: null

    implicitHeight: column.implicitHeight
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    DropShadow {
        anchors.fill: card
        source: card
        verticalOffset: 12
        radius: 32
        samples: 65
        color: Theme.colors.shadow
        cached: true
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 14
        color: Theme.colors.surface
    }

    Item {
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: card.width
                height: card.height
                radius: 14
            }
        }

        Column {
            id: column
            width: parent.width

            Item {
                width: column.width
                implicitHeight: header.implicitHeight + 20

                RowLayout {
                    id: header
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    anchors.topMargin: 10
                    anchors.bottomMargin: 10
                    spacing: 0

                    Icon {
                        glyph: Icons.Clock
                        size: 13
                        color: Theme.colors.textMuted
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.leftMargin: 6
                        text: Rtl.text("جستجوهای اخیر")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        color: Theme.colors.text
                    }
                    HoverBox {
                        id: clearAll
                        objectName: "clearHistory"
                        horizontalPadding: 4
                        verticalPadding: 2
                        radius: 6
                        fg: Theme.colors.danger
                        activeFg: Theme.colors.danger
                        action: function () { panel.search.clearHistory() }

                        Row {
                            spacing: 4
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: Icons.Trash
                                size: 13
                                color: clearAll.foreground
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Rtl.text("حذف همه")
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                color: clearAll.foreground
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: column.width
                height: 1
                color: Theme.colors.border
            }

            Column {
                id: rows
                width: column.width

                Repeater {
                    model: panel.search ? panel.search.history : []

                    Item {
                        id: entry
                        required property string modelData
                        objectName: "historyRow"
                        width: rows.width
                        implicitHeight: Math.max(entryText.implicitHeight + 18, remove.height)

                        HoverBox {
                            id: entryBox
                            anchors.fill: parent
                            radius: 0
                            fg: Theme.colors.text
                            activeFg: Theme.colors.text
                            action: function () { panel.search.searchText(entry.modelData) }
                        }

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 6
                            spacing: 0

                            Icon {
                                glyph: Icons.Search
                                size: 13
                                color: Theme.colors.textDim
                            }
                            Text {
                                id: entryText
                                objectName: "historyText"
                                Layout.fillWidth: true
                                Layout.leftMargin: 10
                                text: entry.modelData
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                color: entryBox.foreground
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            IconBtn {
                                id: remove
                                objectName: "removeHistory"
                                icon: Icons.Close
                                size: 14
                                tooltip: Rtl.text("حذف " + entry.modelData)
                                action: function () { panel.search.removeHistory(entry.modelData) }
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: column.width
                height: 1
                color: Theme.colors.border
            }

            HoverBox {
                id: close
                objectName: "closeHistory"
                width: column.width
                padding: 8
                radius: 0
                fg: Theme.colors.textMuted
                activeFg: Theme.colors.text
                action: function () { panel.search.dismiss() }

                Row {
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.ChevronUp
                        size: 14
                        color: close.foreground
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Rtl.text("بستن")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: close.foreground
                    }
                }
            }
        }
    }

    // The border above the clipped content.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Theme.colors.borderStrong
    }
}
