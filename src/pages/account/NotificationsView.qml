pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Pages.Account

// The inbox behind the sign-in gate: the head with the unread count and
// "mark all read", the spinner or empty state, and one card per
// notification, at most one of them expanded.
Item {
    id: view

    NotificationsViewState {
        id: inbox
    }

    PageScroll {
        objectName: "notificationsScroll"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        // The support pages' narrow column: 860 px and the padding.
        width: Math.min(860 + 64, parent.width)

        PageHead {
            title: "اعلان‌ها"
            subtitle: inbox.subtitle
            trailing: inbox.canMarkAll ? markAll : null
        }

        CenterSpinner {
            visible: inbox.showSpinner
            padding: 48
        }

        EmptyState {
            objectName: "notificationsEmpty"
            visible: inbox.showEmpty
            text: "اعلانی ندارید"
            action: Icon {
                glyph: Icons.BellOff
                size: 48
                color: Theme.colors.textDim
            }
        }

        Column {
            spacing: 10

            Repeater {
                model: inbox.items

                NotificationCard {
                    width: parent.width
                    viewState: inbox
                }
            }
        }
    }

    HoverBox {
        id: markAll
        objectName: "markAllRead"
        visible: inbox.canMarkAll
        radius: 6
        horizontalPadding: 8
        verticalPadding: 4
        fg: Theme.colors.orangeText
        activeFg: Theme.colors.orangeText
        action: function () { inbox.markAllRead() }

        Row {
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: Icons.CheckAll
                size: 16
                color: markAll.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text("خواندن همه")
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: markAll.foreground
            }
        }
    }
}
