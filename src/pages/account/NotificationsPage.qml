import QtQuick
import Velmora.State
import Velmora.Ui
import Velmora.Pages.Account

// The notifications page at "/notifications": behind the sign-in gate, the
// inbox of the root view's store with the unread count, "mark all read" and
// one card per notification, at most one of them expanded.
RequireAuth {
    id: gate
    title: "اعلانها"

    Item {
        id: view

        NotificationsViewState {
            id: state
        }

        PageScroll {
            objectName: "notificationsScroll"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            // The support pages' narrow column: 860 px and the padding.
            width: Math.min(860 + 64, parent.width)

            PageHead {
                title: "اعلانها"
                subtitle: state.subtitle
                trailing: state.canMarkAll ? markAll : null
            }

            CenterSpinner {
                visible: state.showSpinner
                padding: 48
            }

            EmptyState {
                objectName: "notificationsEmpty"
                visible: state.showEmpty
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
                    model: state.store ? state.store.items : null

                    NotificationCard {
                        width: parent.width
                        viewState: state
                    }
                }
            }
        }

        HoverBox {
            id: markAll
            objectName: "markAllRead"
            visible: state.canMarkAll
            radius: 6
            horizontalPadding: 8
            verticalPadding: 4
            fg: "#FF9800"
            activeFg: "#FF9800"
            action: function () { state.markAllRead() }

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
}
