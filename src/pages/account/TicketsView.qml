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
        id: scroll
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
            visible: tickets.query.state === QueryBuilder.AsyncData && tickets.count === 0
            implicitHeight: visible ? Math.max(minHeight, 360) : 0
            text: "هنوز تیکتی نفرستاده‌اید"
        }
        // The list takes the height of all its tickets in the page, but only
        // those in the page's visible part (and a little around it) have
        // views: a list view no taller than that part, moved along with the
        // page's scroll, its views reused.
        Item {
            id: listArea
            objectName: "ticketRows"
            implicitHeight: rowList.contentHeight

            // Where the list's top lies in the page's content.
            readonly property real topInPage: {
                scroll.contentY
                scroll.contentHeight
                scroll.width
                return listArea.mapToItem(scroll.contentItem, 0, 0).y
            }
            // How far the visible part reaches into the list.
            readonly property real offset: Math.max(0, scroll.contentY - listArea.topInPage)
            onOffsetChanged: rowList.place()

            ListView {
                id: rowList
                y: listArea.offset
                width: listArea.width
                // At least a pixel, so that a first view is made.
                height: Math.max(rowList.count > 0 ? 1 : 0, Math.min(rowList.contentHeight, scroll.height))
                // Placed from handlers: making views moves the origin while the
                // position is being set, which a binding would take for a loop.
                property bool placing: false
                function place() {
                    if (rowList.placing)
                        return
                    rowList.placing = true
                    for (let i = 0; i < 4 && rowList.contentY !== rowList.originY + listArea.offset; ++i)
                        rowList.contentY = rowList.originY + listArea.offset
                    rowList.placing = false
                }
                onOriginYChanged: rowList.place()
                Component.onCompleted: rowList.place()
                interactive: false
                reuseItems: true
                cacheBuffer: 600
                spacing: 10
                model: tickets

                // Tab goes ticket by ticket through the whole list, the page
                // scrolling to each.
                ListTab {
                    view: rowList
                }

                delegate: RowItem {
                    id: card
                    required property string ticketId
                    required property string title
                    required property string createdAt
                    required property string status
                    objectName: "ticketRow"
                    width: rowList.width
                    action: function () { tickets.open(card.ticketId) }

                    Text {
                        text: "#" + card.ticketId
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.colors.textDim
                    }
                    Text {
                        Layout.fillWidth: true
                        text: Rtl.text(card.title)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        font.bold: true
                        color: Theme.colors.text
                    }
                    Text {
                        visible: card.createdAt !== ""
                        text: card.createdAt
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.colors.textDim
                    }
                    StatusChip {
                        status: card.status
                    }
                }
            }
        }
    }
}
