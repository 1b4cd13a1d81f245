import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Account

// The dashboard: the header with the sign-out, the subscription card, the
// four counts, the referral code, the edit form and the account deletion.
Item {
    id: view

    ProfileState {
        id: profile
    }

    Component {
        id: deleteDialog

        DeleteAccountDialog {}
    }

    PageScroll {
        anchors.fill: parent
        visible: profile.hasUser

        Item {
            implicitHeight: content.implicitHeight

            ColumnLayout {
                id: content
                objectName: "profileColumn"
                // At the start edge (mirrored: the right) in a wide window.
                anchors.left: parent.left
                width: Math.min(parent.width, 1044)
                spacing: 16

                // Header
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14

                    Rectangle {
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 64
                        radius: 32
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            // Deep enough for the white letter at 3:1.
                            GradientStop { position: 0; color: Theme.brandFill }
                            GradientStop { position: 1; color: Qt.darker(Theme.orange, 1.3) }
                        }

                        Text {
                            objectName: "avatarLetter"
                            anchors.centerIn: parent
                            text: profile.avatarLetter
                            textFormat: Text.PlainText
                            font.pixelSize: 26
                            font.bold: true
                            font.family: Theme.textFamily
                            color: "white"
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4

                        Text {
                            objectName: "profileName"
                            Layout.fillWidth: true
                            text: profile.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 20
                            font.bold: true
                            font.family: Theme.textFamily
                            color: Theme.colors.text
                        }
                        Text {
                            objectName: "profileContact"
                            Layout.fillWidth: true
                            // Left to right, at the start edge.
                            text: "\u200E" + profile.contactLine
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            font.family: Theme.textFamily
                            color: Theme.colors.textDim
                        }
                    }
                    Btn {
                        objectName: "signOutButton"
                        kind: BtnKind.Ghost
                        label: "خروج"
                        icon: Icons.LogOut
                        action: function () { profile.signOut() }
                    }
                }

                // Subscription
                Rectangle {
                    objectName: "subscriptionCard"
                    visible: !profile.freeMode
                    Layout.fillWidth: true
                    implicitHeight: vipRow.implicitHeight + 36
                    radius: 14
                    color: profile.vip ? Qt.rgba(0.96, 0.77, 0.09, 0.08) : Theme.colors.surface
                    border.width: 1
                    border.color: profile.vip ? Theme.colors.goldText : Theme.colors.border

                    RowLayout {
                        id: vipRow
                        x: 18
                        width: parent.width - 36
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 14

                        Icon {
                            glyph: Icons.Crown
                            size: 28
                            color: profile.vip ? Theme.colors.goldText : Theme.colors.textDim
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            Text {
                                objectName: "vipTitle"
                                Layout.fillWidth: true
                                text: Rtl.text(profile.vipTitle)
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.bold: true
                                font.family: Theme.textFamily
                                color: Theme.colors.text
                            }
                            Text {
                                visible: profile.expireLine !== ""
                                Layout.fillWidth: true
                                text: Rtl.text(profile.expireLine)
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.family: Theme.textFamily
                                color: Theme.colors.textMuted
                            }
                            Rectangle {
                                objectName: "vipBar"
                                visible: profile.hasProgress
                                Layout.fillWidth: true
                                Layout.maximumWidth: 320
                                implicitHeight: 6
                                radius: 3
                                color: Theme.colors.borderStrong

                                Rectangle {
                                    // Fills from the start edge.
                                    anchors.left: parent.left
                                    width: parent.width * profile.progress
                                    height: parent.height
                                    radius: 3
                                    color: Theme.colors.goldText
                                }
                            }
                        }
                        Btn {
                            label: profile.vipButton
                            icon: Icons.Crown
                            action: function () { RouterContext.go("/vip") }
                        }
                    }
                }

                // Counts
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    HoverCardStat {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        icon: Icons.Bookmark
                        label: "ذخیره‌ها"
                        value: profile.favorites
                        action: function () { RouterContext.go("/watchlist") }
                    }
                    HoverCardStat {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        icon: Icons.MessageSquare
                        label: "نظرات"
                        value: profile.comments
                    }
                    HoverCardStat {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        icon: Icons.Ticket
                        label: "تیکت‌ها"
                        value: profile.tickets
                        action: function () { RouterContext.go("/tickets") }
                    }
                    HoverCardStat {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        icon: Icons.Clapperboard
                        label: "درخواست‌ها"
                        value: profile.requests
                        action: function () { RouterContext.go("/requests") }
                    }
                }

                // Referral
                Panel {
                    objectName: "referralPanel"
                    visible: profile.inviteCode !== ""
                    Layout.fillWidth: true

                    RowLayout {
                        spacing: 14

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            Text {
                                Layout.fillWidth: true
                                text: Rtl.text("کد معرف شما")
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.bold: true
                                font.family: Theme.textFamily
                                color: Theme.colors.text
                            }
                            Text {
                                Layout.fillWidth: true
                                // A fixed text of the page, styled in part.
                                text: "\u200Fاگر کاربری با کد معرف شما ثبت‌نام کند و اشتراک خریداری کند، "
                                      + "<b><font color=\"" + Theme.colors.orangeText + "\">شما هدیه اشتراک رایگان</font></b> دریافت خواهید کرد."
                                textFormat: Text.StyledText
                                wrapMode: Text.Wrap
                                lineHeightMode: Text.FixedHeight
                                lineHeight: font.pixelSize * 1.6
                                font.pixelSize: 13
                                font.family: Theme.textFamily
                                color: Theme.colors.textMuted
                            }
                        }
                        AppChip {
                            objectName: "inviteChip"
                            label: profile.inviteCode
                            icon: Icons.Copy
                            ltr: true
                            action: function () { profile.copyInvite() }
                        }
                    }
                }

                ProfileEditForm {
                    Layout.fillWidth: true
                    user: profile.user
                }

                // Deletion
                Panel {
                    Layout.fillWidth: true

                    RowLayout {
                        spacing: 14

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4

                            Text {
                                Layout.fillWidth: true
                                text: Rtl.text("حذف حساب کاربری")
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.bold: true
                                font.family: Theme.textFamily
                                color: Theme.colors.text
                            }
                            Text {
                                Layout.fillWidth: true
                                text: Rtl.text("حساب و همه اطلاعات آن برای همیشه پاک می‌شود.")
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                font.family: Theme.textFamily
                                color: Theme.colors.textMuted
                            }
                        }
                        DangerButton {
                            objectName: "deleteAccountButton"
                            label: "حذف حساب"
                            icon: Icons.Trash
                            action: function () { Dialogs.showAppDialog(view, deleteDialog, {}, true) }
                        }
                    }
                }
            }
        }
    }
}
