pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Account

// The subscription page ("/vip"): whether the user's subscription is active,
// the service's notice, the plans and the recent purchases. A plan's buy
// button opens the checkout. In free mode the page gives way to "/".
Rectangle {
    id: page

    readonly property VipPageState vip: VipPageState {}
    function buy(index) {
        Dialogs.showAppDialog(page, checkout, { plan: page.vip.planAt(index) }, true)
    }

    Component {
        id: checkout
        Checkout {}
    }

    color: Theme.colors.background

    Timer {
        interval: 0
        running: true
        onTriggered: page.vip.leaveIfFree()
    }

    PageScroll {
        id: scroll
        anchors.fill: parent

        RowLayout {
            spacing: 14
            Icon {
                Layout.alignment: Qt.AlignTop
                glyph: Icons.Crown
                size: 34
                color: Theme.colors.goldText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: Rtl.text("اشتراک ویژه")
                    textFormat: Text.PlainText
                    font.pixelSize: 24
                    font.bold: true
                    color: Theme.colors.text
                }
                Text {
                    objectName: "vipHeaderLine"
                    Layout.fillWidth: true
                    text: Rtl.text(page.vip.headerLine)
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    color: Theme.colors.textMuted
                }
            }
        }

        Item { height: 20 }

        Rectangle {
            objectName: "vipNotice"
            visible: page.vip.vipMessage !== ""
            height: visible ? notice.implicitHeight + 24 : 0
            radius: 10
            color: Qt.rgba(1, 0.6, 0, 0.1)
            border.width: 1
            border.color: Qt.rgba(1, 0.6, 0, 0.35)
            Text {
                id: notice
                x: 16
                y: 12
                width: parent.width - 32
                text: Rtl.text(page.vip.vipMessage)
                textFormat: Text.PlainText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                color: Theme.colors.orangeText
            }
        }

        Item { height: page.vip.vipMessage !== "" ? 20 : 0 }

        CenterSpinner {
            visible: page.vip.loading
        }
        ErrorRetry {
            visible: page.vip.failed
            message: "خطا در دریافت پلن‌ها"
            onRetry: page.vip.retry()
        }

        // The plans, in the service's order.
        Grid {
            id: grid
            objectName: "vipPlans"
            visible: page.vip.plans.count > 0
            readonly property real cardWidth: page.vip.cardWidth(width, page.vip.plans.count)
            columns: page.vip.columns(width, page.vip.plans.count)
            columnSpacing: 16
            rowSpacing: 22
            Repeater {
                model: page.vip.plans
                PlanCard {
                    required property int index
                    objectName: "planCard" + index
                    width: grid.cardWidth
                    buyAction: function () { page.buy(index) }
                }
            }
        }

        Item { height: page.vip.purchases.count > 0 ? 28 : 0 }

        Panel {
            objectName: "vipPurchases"
            visible: page.vip.purchases.count > 0
            title: "خریدهای اخیر"
            Repeater {
                model: page.vip.purchases
                Item {
                    id: entry
                    required property int index
                    required property string entryId
                    required property string price
                    required property string statusLabel
                    required property color statusColor
                    implicitHeight: 44
                    Rectangle {
                        visible: entry.index > 0
                        width: parent.width
                        height: 1
                        color: Theme.colors.border
                    }
                    RowLayout {
                        anchors.fill: parent
                        spacing: 12
                        Text {
                            Layout.preferredWidth: 80
                            text: entry.entryId
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: Theme.colors.textMuted
                        }
                        Text {
                            Layout.fillWidth: true
                            text: Rtl.text(entry.price)
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: Theme.colors.text
                        }
                        Text {
                            text: Rtl.text(entry.statusLabel)
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.bold: true
                            color: entry.statusColor.a > 0 ? entry.statusColor : Theme.colors.text
                        }
                    }
                }
            }
        }
    }
}
