import QtQuick
import Velmora.State
import Velmora.Ui
import Velmora.Pages.Account

// The settings page at "/settings": appearance, the download settings panel,
// the keyboard shortcuts, clearing stored data, and the about and support
// rows. Everything comes from Prefs and the server settings.
Item {
    id: page

    SettingsPageState {
        id: settings
    }

    PageScroll {
        objectName: "settingsScroll"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: Math.min(964, parent.width)

        PageHead {
            title: "تنظیمات"
        }

        Panel {
            objectName: "appearancePanel"
            title: "ظاهر"

            SettingsRow {
                title: "تم"
                Segmented {
                    objectName: "themeChoice"
                    items: settings.themeChoices
                    value: Prefs.theme
                    onChanged: value => settings.pickTheme(value)
                }
            }
            SettingsRow {
                title: "نام فیلم‌ها"
                subtitle: "فارسی یا عنوان اصلی انگلیسی"
                Segmented {
                    objectName: "titleChoice"
                    items: settings.titleChoices
                    value: Prefs.titleType
                    onChanged: value => settings.pickTitleType(value)
                }
            }
            SettingsRow {
                title: "منوی کناری باز باشد"
                Rectangle {
                    objectName: "railSwitch"
                    width: 40
                    height: 22
                    radius: 11
                    color: Prefs.railOpen ? "#FB3A3A" : Theme.colors.borderStrong
                    // A Tab stop; Enter or Space switches it.
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => {
                        if (KeyRules.isPressKey(event.key, event.modifiers)) {
                            settings.toggleRail()
                            event.accepted = true
                        }
                    }

                    Rectangle {
                        width: 16
                        height: 16
                        radius: 8
                        y: 3
                        // On: the knob at the end side (left).
                        x: Prefs.railOpen ? 3 : parent.width - width - 3
                        color: "white"
                        Behavior on x { NumberAnimation { duration: 120 } }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: settings.toggleRail()
                    }
                    FocusRing {
                        controlRadius: 11
                    }
                }
            }
        }

        // The download manager's panel, when start-up provides it.
        Item {
            id: downloadsHolder
            objectName: "downloadSettingsHolder"
            property Item panel: null
            implicitHeight: panel ? panel.implicitHeight : 0

            Component.onCompleted: {
                panel = settings.downloadSettings(downloadsHolder) as Item
                if (panel)
                    panel.width = Qt.binding(() => downloadsHolder.width)
            }
        }

        Panel {
            objectName: "shortcutsPanel"
            title: "میان‌برهای صفحه‌کلید"
            topMargin: 20

            AutoGrid {
                minTileWidth: 360
                spacing: 10

                Repeater {
                    model: settings.shortcuts

                    Row {
                        id: tile
                        required property var modelData
                        spacing: 10

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: keysText.implicitWidth + 16
                            height: keysText.implicitHeight + 8
                            radius: 6
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.colors.borderStrong

                            Text {
                                id: keysText
                                anchors.centerIn: parent
                                text: Rtl.text(tile.modelData.keys)
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                color: Theme.colors.textMuted
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: tile.width - keysText.implicitWidth - 26
                            text: Rtl.text(tile.modelData.action)
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            color: Theme.colors.text
                        }
                    }
                }
            }
        }

        Panel {
            objectName: "storagePanel"
            title: "حافظه"
            topMargin: 20

            SettingsRow {
                title: "حافظه موقت"
                subtitle: "لیست‌ها، صفحه‌ها و تصویرها دوباره از سرور گرفته می‌شوند"
                Btn {
                    objectName: "clearCache"
                    kind: BtnKind.Ghost
                    label: "پاک کردن"
                    icon: Icons.Trash
                    action: function () { settings.clearCache() }
                }
            }
            SettingsRow {
                title: "سابقه تماشا"
                subtitle: "«ادامه تماشا»، موقعیت پخش، قسمت‌های دیده‌شده و جستجوهای اخیر"
                DangerButton {
                    objectName: "clearHistory"
                    label: "پاک کردن"
                    icon: Icons.Trash
                    action: function () { settings.requestClearHistory() }
                }
            }
        }

        Panel {
            objectName: "aboutPanel"
            title: "درباره"
            topMargin: 20

            SettingsRow {
                title: settings.appTitle
                subtitle: settings.versionText
                Btn {
                    objectName: "updateButton"
                    kind: settings.hasOptionalUpdate ? BtnKind.Primary : BtnKind.Ghost
                    label: settings.updateLabel
                    action: function () { settings.checkUpdate(page) }
                }
            }
            SettingsRow {
                visible: settings.hasSupport
                title: settings.supportTitle
                Btn {
                    objectName: "openSupport"
                    kind: BtnKind.Ghost
                    label: "باز کردن"
                    icon: Icons.ExternalLink
                    action: function () { settings.openSupport() }
                }
            }
        }
    }
}
