import QtQuick
import Velmora.Ui
import Velmora.Pages.Account

// One notification: the title and time, and the text (four lines, or all
// of it when expanded); unread ones carry a red line at the start side. A
// click expands or collapses it and marks it read.
Item {
    id: card

    required property double notificationId
    required property string title
    required property string content
    required property string createdAt
    required property bool isRead
    property NotificationsViewState viewState

    readonly property bool expanded: viewState !== null && viewState.hasExpanded
                                     && viewState.expandedId === notificationId

    implicitHeight: column.implicitHeight + 28

    HoverCard {
        id: hoverCard
        objectName: "notificationHover"
        anchors.fill: parent
        action: function () { card.viewState.open(card.notificationId, card.isRead) }
    }

    Rectangle {
        objectName: "notificationCard"
        anchors.fill: parent
        radius: 12
        color: Theme.colors.surface
        border.width: 1
        border.color: hoverCard.hovered ? Theme.colors.borderStrong : Theme.colors.border

        Rectangle {
            objectName: "unreadMark"
            visible: !card.isRead
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.top: column.top
            anchors.bottom: column.bottom
            width: 3
            radius: 2
            color: "#FB3A3A"
        }

        Column {
            id: column
            anchors.left: parent.left
            anchors.leftMargin: card.isRead ? 16 : 16 + 3 + 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 14
            spacing: 6

            Item {
                width: parent.width
                implicitHeight: Math.max(titleText.implicitHeight, timeText.implicitHeight)

                Text {
                    id: titleText
                    objectName: "notificationTitle"
                    anchors.left: parent.left
                    anchors.right: timeText.left
                    anchors.rightMargin: 12
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    wrapMode: Text.Wrap
                    color: Theme.colors.text
                }
                Text {
                    id: timeText
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: 2
                    text: Rtl.text(card.createdAt)
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.colors.textDim
                }
            }
            Text {
                objectName: "notificationContent"
                width: parent.width
                visible: card.content !== ""
                text: card.content
                textFormat: Text.PlainText
                font.pixelSize: 13
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.6
                wrapMode: Text.Wrap
                maximumLineCount: card.expanded ? 100000 : 4
                elide: Text.ElideRight
                color: Theme.colors.textMuted
            }
        }
    }
}
