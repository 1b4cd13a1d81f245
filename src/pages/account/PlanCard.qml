import QtQuick
import Velmora.Ui

// The card of one subscription plan: name, duration, the list price struck
// through when there is a discount, the price to pay, three feature rows and
// the buy button. A special plan has a gold border, a faint gold glow at its
// top and the "پیشنهاد ویژه" badge.
Item {
    id: card

    // The roles of the page's plan list.
    required property string name
    required property string monthsLabel
    required property string timeText
    required property string listPrice
    required property string price
    required property bool special
    // The buy button's action.
    property var buyAction: null

    readonly property color gold: "#F5C518"
    readonly property bool hovered: hover.hovered

    implicitHeight: frame.implicitHeight + 12

    HoverHandler { id: hover }

    Rectangle {
        id: frame
        objectName: "planCardFrame"
        width: parent.width
        y: 12 - (card.hovered ? 4 : 0)
        implicitHeight: column.implicitHeight + 48
        height: implicitHeight
        radius: 14
        color: Theme.colors.surface
        border.width: card.special ? 2 : 1
        border.color: card.special ? card.gold : card.hovered ? Theme.colors.borderStrong : Theme.colors.border
        Behavior on y { NumberAnimation { duration: 160 } }

        Rectangle {
            visible: card.special
            anchors.fill: parent
            anchors.margins: 2
            radius: 12
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0.96, 0.77, 0.09, 0.14) }
                GradientStop { position: 0.45; color: Qt.rgba(0.96, 0.77, 0.09, 0) }
            }
        }

        Column {
            id: column
            x: 22
            y: 26
            width: parent.width - 44
            spacing: 8

            Text {
                objectName: "planName"
                width: parent.width
                text: Rtl.text(card.name)
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.bold: true
                color: Theme.colors.text
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: Rtl.text(card.monthsLabel)
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.colors.textMuted
            }
            Item { width: 1; height: 4 }
            Text {
                objectName: "planListPrice"
                visible: card.listPrice !== ""
                width: parent.width
                text: Rtl.text(card.listPrice)
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.strikeout: true
                color: Theme.colors.textDim
            }
            Text {
                objectName: "planPrice"
                width: parent.width
                text: Rtl.text(card.price)
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.bold: true
                color: Theme.colors.text
            }
            Item { width: 1; height: 6 }
            Repeater {
                model: [card.timeText + " روز دسترسی", "پخش آنلاین و دانلود", "همه کیفیت‌ها"]
                Row {
                    id: feature
                    required property string modelData
                    width: feature.parent ? feature.parent.width : 0
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.Check
                        size: 16
                        color: Theme.colors.greenText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Rtl.text(feature.modelData)
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.colors.textMuted
                    }
                }
            }
            Item { width: 1; height: 8 }
            Btn {
                objectName: "planBuy"
                width: parent.width
                label: "خرید"
                icon: Icons.Crown
                action: card.buyAction
            }
        }
    }

    // The badge over the top edge.
    Rectangle {
        visible: card.special
        objectName: "planBadge"
        anchors.horizontalCenter: frame.horizontalCenter
        y: frame.y - height / 2
        height: 26
        width: badgeRow.implicitWidth + 22
        radius: 13
        color: card.gold

        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: Icons.Sparkles
                size: 14
                color: "#1A1A1A"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text("پیشنهاد ویژه")
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: "#1A1A1A"
            }
        }
    }
}
