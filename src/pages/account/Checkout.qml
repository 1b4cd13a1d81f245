import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Account

// The checkout of one plan (opened by the subscription page): the sign-in
// prompt for a guest; the discount code, the amount and "پرداخت" for a
// signed-in user; and, once the payment page was opened in the browser, the
// way back to it and the payment check.
AppDialog {
    id: dialog

    property alias plan: purchase.plan
    readonly property CheckoutState checkout: CheckoutState {
        id: purchase
        onCloseRequested: dialog.requestClose()
    }

    preferredWidth: 560

    // Applying the code disables its box and hides its button, taking it out
    // hides the other button: when the keys worked the code row, the focus
    // goes on to the control in their place once the answer is shown.
    property bool codeByKeys: false
    headerItem: Column {
        spacing: 6
        Text {
            width: parent.width
            text: Rtl.text("خرید اشتراک")
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.colors.orangeText
        }
        Text {
            objectName: "checkoutHeadline"
            width: parent.width
            text: Rtl.text(purchase.headline)
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
            color: Theme.colors.text
        }
        Text {
            width: parent.width
            text: Rtl.text(purchase.access)
            textFormat: Text.PlainText
            font.pixelSize: 12
            wrapMode: Text.Wrap
            color: Theme.colors.textMuted
        }
    }

    Item {
        implicitHeight: guestView.visible ? guestView.implicitHeight
                      : openedView.visible ? openedView.implicitHeight : payView.implicitHeight

        // Signed out.
        Column {
            id: guestView
            visible: !purchase.signedIn
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: Rtl.text("برای خرید اشتراک ابتدا وارد حساب کاربری شوید.")
                textFormat: Text.PlainText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                color: Theme.colors.textMuted
            }
            Btn {
                objectName: "checkoutSignIn"
                anchors.left: parent.left
                label: "ورود / ثبت‌نام"
                icon: Icons.LogIn
                action: function () {
                    dialog.requestClose()
                    RouterContext.go("/auth")
                }
            }
        }

        // After the payment page was opened.
        Column {
            id: openedView
            visible: purchase.signedIn && purchase.paymentOpened
            width: parent.width
            spacing: 18
            Text {
                objectName: "checkoutOpened"
                width: parent.width
                text: Rtl.text("صفحه پرداخت در مرورگر باز شد. بعد از پرداخت به برنامه برگردید؛ وضعیت اشتراک خودکار بررسی می‌شود.")
                textFormat: Text.PlainText
                font.pixelSize: 13
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.5
                wrapMode: Text.Wrap
                color: Theme.colors.textMuted
            }
            Row {
                // The end edge: left once mirrored.
                anchors.right: parent.right
                spacing: 10
                Btn {
                    objectName: "checkoutReopen"
                    kind: BtnKind.Ghost
                    label: "باز کردن دوباره درگاه"
                    icon: Icons.ExternalLink
                    loading: purchase.busy
                    action: function () { purchase.startPay() }
                }
                Btn {
                    objectName: "checkoutCheck"
                    label: "بررسی وضعیت پرداخت"
                    icon: Icons.Refresh
                    loading: purchase.checking
                    action: function () { purchase.startCheck() }
                }
            }
        }

        // The discount code and the payment.
        Column {
            id: payView
            visible: purchase.signedIn && !purchase.paymentOpened
            width: parent.width
            spacing: 16

            Connections {
                target: purchase
                function onAmountChanged() {
                    if (dialog.codeByKeys)
                        codeRefocus.restart()
                }
            }
            Timer {
                id: codeRefocus
                interval: 0
                onTriggered: {
                    dialog.codeByKeys = false
                    if (purchase.applied)
                        removeCodeButton.forceActiveFocus(Qt.OtherFocusReason)
                    else
                        codeBox.forceFocus()
                }
            }

            RowLayout {
                width: parent.width
                spacing: 10
                TextBox {
                    id: codeBox
                    objectName: "checkoutCode"
                    Layout.fillWidth: true
                    hint: "کد تخفیف دارید؟"
                    ltr: true
                    enabled: !purchase.applied
                    opacity: purchase.applied ? 0.6 : 1
                    onEdited: (value) => purchase.code = value
                    onSubmitted: {
                        dialog.codeByKeys = true
                        purchase.startApply()
                    }
                }
                Btn {
                    id: applyButton
                    objectName: "checkoutApply"
                    visible: !purchase.applied
                    kind: BtnKind.Ghost
                    label: "اعمال"
                    action: purchase.canApply ? function () {
                        dialog.codeByKeys = applyButton.activeFocus || codeBox.focused
                        purchase.startApply()
                    } : null
                }
                Btn {
                    id: removeCodeButton
                    objectName: "checkoutRemoveCode"
                    visible: purchase.applied
                    kind: BtnKind.Ghost
                    label: "حذف کد"
                    action: function () {
                        dialog.codeByKeys = removeCodeButton.activeFocus
                        purchase.removeCode()
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 72
                radius: 10
                color: Theme.colors.background
                border.width: 1
                border.color: Theme.colors.border
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    Text {
                        text: Rtl.text("مبلغ قابل پرداخت")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.colors.textMuted
                    }
                    Item { Layout.fillWidth: true }
                    Column {
                        spacing: 2
                        Text {
                            objectName: "checkoutListPrice"
                            anchors.right: parent.right
                            visible: purchase.listPriceText !== ""
                            text: Rtl.text(purchase.listPriceText)
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.strikeout: true
                            color: Theme.colors.textDim
                        }
                        Text {
                            objectName: "checkoutAmount"
                            anchors.right: parent.right
                            text: Rtl.text(purchase.amountText)
                            textFormat: Text.PlainText
                            font.pixelSize: 20
                            font.bold: true
                            color: Theme.colors.text
                        }
                    }
                }
            }

            Btn {
                objectName: "checkoutPay"
                width: parent.width
                label: "پرداخت"
                loading: purchase.busy
                action: function () { purchase.startPay() }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Rtl.text("پرداخت در مرورگر و از طریق درگاه امن بانکی انجام می‌شود.")
                textFormat: Text.PlainText
                font.pixelSize: 12
                wrapMode: Text.Wrap
                color: Theme.colors.textDim
            }
        }
    }
}
