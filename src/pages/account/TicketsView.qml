// Qt 6.4: not "pragma ComponentBehavior: Bound", since the list view creates
// its header and footer in a context of its own, where a bound component is
// not created at all (the page would show no head). The delegate takes what it
// shows as required properties; the head reads this file's ids as an
// unbound component does.
// qmllint disable unqualified
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Account

// The ticket list: the head with "تیکت جدید", then one card per ticket.
// The page is one list view: the head and the list's states are its header,
// the tickets its delegates; only the delegates near the screen are created.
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
    // The flag comes once from the page, after the view is created.
    onCreateChanged: if (view.create) openOnce.start()

    ListView {
        id: scroll
        objectName: "ticketRows"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: Math.min(parent.width, 900 + 64)
        // As the other pages' scroll: 32 px at the sides, 24 above, 48 below.
        readonly property real columnWidth: Math.max(0, width - 64)

        // The view keeps its rows when the page's direction changes (a list
        // view creates every delegate again then, at estimated places): its
        // own direction stays left to right, and its header, rows, footer and
        // scroll bar take the page's.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: false
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        cacheBuffer: 600
        reuseItems: true
        spacing: 10
        T.ScrollBar.vertical: AppScrollBar {
            LayoutMirroring.enabled: view.LayoutMirroring.enabled
        }
        model: tickets

        // The page's scroll view: the shell's scroll keys move it, and a
        // notch of the wheel moves it by a fixed step.
        readonly property bool pageScroll: true
        WheelStep {
            target: scroll
        }
        // Tab goes ticket by ticket through the whole list, and what it
        // reaches comes into view.
        ListTab {
            view: scroll
        }
        FocusReveal {
            target: scroll
        }

        header: Item {
            LayoutMirroring.enabled: view.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll.width
            height: head.implicitHeight + 24

            Column {
                id: head
                y: 24
                anchors.left: parent.left
                anchors.leftMargin: 32
                width: scroll.columnWidth

                PageHead {
                    width: parent.width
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
                    width: parent.width
                    implicitHeight: visible ? 34 + 2 * padding : 0
                }
                ErrorRetry {
                    visible: tickets.query.state === QueryBuilder.AsyncError
                    width: parent.width
                    implicitHeight: visible ? Math.max(minHeight, 360) : 0
                    message: "خطا در دریافت اطلاعات"
                    onRetry: tickets.query.refetch()
                }
                EmptyState {
                    objectName: "ticketsEmpty"
                    visible: tickets.query.state === QueryBuilder.AsyncData && tickets.count === 0
                    width: parent.width
                    implicitHeight: visible ? Math.max(minHeight, 360) : 0
                    text: "هنوز تیکتی نفرستاده‌اید"
                }
            }
        }

        delegate: Item {
            id: slot
            LayoutMirroring.enabled: view.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            required property string ticketId
            required property string title
            required property string createdAt
            required property string status
            width: scroll.width
            implicitHeight: card.implicitHeight
            height: implicitHeight

            RowItem {
                id: card
                objectName: "ticketRow"
                // What the walk and the tests read of the row.
                readonly property string ticketId: slot.ticketId
                anchors.left: parent.left
                anchors.leftMargin: 32
                width: scroll.columnWidth
                action: function () { tickets.open(slot.ticketId) }

                Text {
                    text: "#" + slot.ticketId
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.colors.textDim
                }
                Text {
                    Layout.fillWidth: true
                    text: Rtl.text(slot.title)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.bold: true
                    color: Theme.colors.text
                }
                Text {
                    visible: slot.createdAt !== ""
                    text: slot.createdAt
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.colors.textDim
                }
                StatusChip {
                    status: slot.status
                }
            }
        }

        footer: Item {
            LayoutMirroring.enabled: view.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            width: scroll.width
            height: 48
        }
    }
}
