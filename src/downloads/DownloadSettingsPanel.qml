import QtQuick
import Velmora.Ui
import Velmora.Downloads

// The download settings: the folder, parallel downloads, connections per
// file and the completion notice, always showing the manager's settings. With
// a close action (the downloads page) the header has a close button.
Panel {
    id: panel

    // Called by the close button; null shows none.
    property var closeAction: null

    topMargin: 20

    DownloadSettingsState {
        id: settings
    }

    Item {
        implicitHeight: headerRow.height

        Item {
            id: headerRow
            width: parent.width
            height: Math.max(heading.implicitHeight, closeButton.visible ? closeButton.height : 0)

            Text {
                id: heading
                anchors.left: parent.left
                anchors.right: closeButton.visible ? closeButton.left : parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text("تنظیمات دانلود")
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: Theme.colors.text
            }
            IconBtn {
                id: closeButton
                objectName: "downloadSettingsClose"
                visible: typeof panel.closeAction === "function"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: Icons.Close
                size: 18
                tooltip: "بستن"
                action: function () {
                    const close = panel.closeAction
                    close()
                }
            }
        }
    }

    SettingsField {
        label: "پوشه ذخیره"
        fill: true

        Row {
            width: parent.width
            spacing: 12

            Text {
                objectName: "downloadFolder"
                width: parent.width - 12 - changeButton.width
                anchors.verticalCenter: parent.verticalCenter
                LayoutMirroring.enabled: false
                horizontalAlignment: Text.AlignRight
                text: "\u200E" + settings.folder
                textFormat: Text.PlainText
                font.family: "Consolas"
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.colors.textMuted
            }
            Btn {
                id: changeButton
                objectName: "changeFolder"
                kind: BtnKind.Ghost
                label: "تغییر"
                action: function () { settings.changeFolder() }
            }
        }
    }

    SettingsField {
        label: "دانلود همزمان"

        SelectBox {
            objectName: "maxActiveSelect"
            label: "دانلود همزمان"
            options: settings.maxActiveChoices
            value: settings.maxActive
            onSelected: value => settings.chooseMaxActive(value)
        }
    }

    SettingsField {
        label: "اتصال برای هر فایل"
        hint: "اتصال بیشتر معمولا سرعت را بالاتر می‌برد"

        SelectBox {
            objectName: "connectionsSelect"
            label: "اتصال"
            options: settings.connectionChoices
            value: settings.connections
            onSelected: value => settings.chooseConnections(value)
        }
    }

    Item {
        implicitHeight: notifyRow.height + 20

        Row {
            id: notifyRow
            anchors.left: parent.left
            y: 10
            spacing: 10

            Rectangle {
                objectName: "notifyCheck"
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 4
                color: settings.notify ? Theme.brandFill : "transparent"
                border.width: settings.notify ? 0 : 2
                border.color: Theme.colors.borderStrong

                Icon {
                    anchors.centerIn: parent
                    visible: settings.notify
                    glyph: Icons.Check
                    size: 14
                    color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: settings.setNotify(!settings.notify)
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Rtl.text("اعلان ویندوز بعد از تمام شدن دانلود")
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.colors.textMuted

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: settings.setNotify(!settings.notify)
                }
            }
        }
    }
}
