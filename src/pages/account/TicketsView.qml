pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Account

// The ticket list: the head with "تیکت جدید", then one card per ticket.
Item {
    id: view

    property bool create: false

    TicketsState {
        id: tickets
    }

    // The dialog of "?create=1" opens once, after the first frame.
    Timer {
        id: openOnce
        interval: 0
        onTriggered: tickets.newTicket()
    }
    // The flag comes once from the page, after the view is made.
    onCreateChanged: if (view.create) openOnce.start()

    PageScroll {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: Math.min(parent.width, 900 + 64)

        PageHead {
            title: "تیکت‌ها"
            trailing: Btn {
                objectName: "newTicketButton"
                kind: BtnKind.Primary
                label: "تیکت جدید"
                icon: Icons.MessageSquarePlus
                action: function () { tickets.newTicket() }
            }
        }
        CenterSpinner {
            visible: tickets.query.state === QueryBuilder.AsyncLoading
            implicitHeight: visible ? 34 + 2 * padding : 0
        }
        ErrorRetry {
            visible: tickets.query.state === QueryBuilder.AsyncError
            implicitHeight: visible ? Math.max(minHeight, 360) : 0
            message: "خطا در دریافت اطلاعات"
            onRetry: tickets.query.refetch()
        }
        EmptyState {
            objectName: "ticketsEmpty"
            visible: tickets.query.state === QueryBuilder.AsyncData && tickets.rows.length === 0
            implicitHeight: visible ? Math.max(minHeight, 360) : 0
            text: "هنوز تیکتی نفرستاده‌اید"
        }
        Column {
            objectName: "ticketRows"
            spacing: 10

            Repeater {
                model: tickets.rows

                RowItem {
                    id: card
                    required property var modelData
                    objectName: "ticketRow"
                    width: parent ? parent.width : 0
                    action: function () { tickets.open(card.modelData.id) }

                    Text {
                        text: "#" + card.modelData.id
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.colors.textDim
                    }
                    Text {
                        Layout.fillWidth: true
                        text: card.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        font.bold: true
                        color: Theme.colors.text
                    }
                    Text {
                        visible: card.modelData.createdAt !== ""
                        text: card.modelData.createdAt
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.colors.textDim
                    }
                    StatusChip {
                        status: card.modelData.status
                    }
                }
            }
        }
    }
}
