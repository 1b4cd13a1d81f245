import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.State
import Velmora.Shell

// The 48 px bar across the top: caption buttons, rail toggle, back and home
// at the start; the search field centred between two drag areas; update,
// title language, theme, notifications and account at the end.
Item {
    id: bar

    readonly property bool compact: ShellRules.isCompact(width)
    readonly property var router: RouterContext.router
    readonly property var notifications: ShellContext.notifications
    readonly property Item searchNode: search.focusNode
    readonly property real freeWidth: Math.max(0, width - 12 - startGroup.implicitWidth - endGroup.implicitWidth)

    implicitHeight: 48

    RowLayout {
        anchors.fill: parent
        // The end edge (the left once mirrored).
        anchors.rightMargin: 12
        spacing: 0

        Row {
            id: startGroup
            objectName: "startGroup"
            Layout.fillHeight: true
            spacing: 0

            WindowControls { id: windowControls; height: parent.height }
            Item { width: 8; height: 1 }
            IconBtn {
                objectName: "railToggle"
                anchors.verticalCenter: parent.verticalCenter
                icon: Icons.Menu
                size: 18
                tooltip: "باز و بسته کردن منو"
                action: function () { Prefs.toggleRail() }
            }
            Item { width: 4; height: 1 }
            HoverBox {
                id: back
                objectName: "backButton"
                anchors.verticalCenter: parent.verticalCenter
                height: 34
                horizontalPadding: 10
                radius: 6
                tooltip: "بازگشت"
                action: bar.router && bar.router.canGoBack ? function () { bar.router.pop() } : null

                Row {
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.BackArrow
                        size: 18
                        color: back.foreground
                    }
                    Text {
                        objectName: "backLabel"
                        visible: !bar.compact
                        anchors.verticalCenter: parent.verticalCenter
                        text: Rtl.text("بازگشت")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: back.foreground
                    }
                }
            }
            Item { width: 12; height: 1 }
            Item {
                objectName: "homeLink"
                anchors.verticalCenter: parent.verticalCenter
                width: homeRow.implicitWidth
                height: 34
                // A Tab stop; Enter or Space goes home.
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    if (KeyRules.isPressKey(event.key, event.modifiers)) {
                        RouterContext.go("/")
                        event.accepted = true
                    }
                }

                Row {
                    id: homeRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 26
                        height: 26
                        source: "qrc:/Velmora/Ui/assets/img/logo.png"
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                    }
                    Text {
                        objectName: "homeName"
                        visible: !bar.compact
                        anchors.verticalCenter: parent.verticalCenter
                        text: Rtl.text(ShellContext.appNameFa)
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.bold: true
                        color: Theme.colors.text
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: RouterContext.go("/")
                }
                FocusRing {
                    controlRadius: 6
                }
            }
        }

        DragArea {
            objectName: "dragStart"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        Item {
            Layout.fillHeight: true
            Layout.preferredWidth: Math.min(480, bar.freeWidth * 6 / 8)
            SearchField {
                id: search
                objectName: "searchField"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        DragArea {
            objectName: "dragEnd"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        Row {
            id: endGroup
            objectName: "endGroup"
            Layout.alignment: Qt.AlignVCenter
            height: 34
            spacing: 0

            UpdateButton {
                objectName: "updateButton"
                visible: ShellContext.hasUpdate
                anchors.verticalCenter: parent.verticalCenter
                version: ShellContext.updateVersion
                hint: ShellContext.updateTooltip
            }
            Item { visible: ShellContext.hasUpdate; width: 6; height: 1 }
            HoverBox {
                id: titleLanguage
                objectName: "titleLanguage"
                width: 36
                height: 34
                radius: 6
                tooltip: "زبان نمایش عنوان‌ها"
                action: function () { Prefs.toggleTitleType() }
                Text {
                    text: Rtl.text(Prefs.titleType === Prefs.Fa ? "فا" : "EN")
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    color: titleLanguage.foreground
                }
            }
            Item { width: 4; height: 1 }
            IconBtn {
                objectName: "themeSwitch"
                icon: Prefs.theme === Prefs.Dark ? Icons.Sun : Icons.Moon
                size: 18
                tooltip: "تغییر تم"
                action: function () { Prefs.toggleTheme() }
            }
            Item { width: 4; height: 1 }
            IconBtn {
                objectName: "notificationsButton"
                icon: Icons.Bell
                size: 18
                tooltip: "اعلان‌ها"
                badge: bar.notifications ? bar.notifications.unreadLabel : ""
                action: function () { RouterContext.go("/notifications") }
            }
            Item { width: 10; height: 1 }
            AccountButton {
                objectName: "accountButton"
                anchors.verticalCenter: parent.verticalCenter
                label: ShellContext.accountLabel
                vip: ShellContext.accountVip
                onTap: {
                    const session = ShellContext.session
                    RouterContext.go(session && session.isLoggedIn ? "/profile" : "/auth")
                }
            }
        }
    }
}
