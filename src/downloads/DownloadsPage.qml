pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Ui
import Velmora.Downloads

// The downloads page at "/downloads": the head with the actions for every
// item and the settings toggle, the settings panel, the filter and one row
// per download of the filter, newest first.
Item {
    id: page

    DownloadsPageState {
        id: downloads
    }

    PageScroll {
        id: scroll
        objectName: "downloadsScroll"
        anchors.fill: parent

        Item {
            implicitHeight: column.implicitHeight

            Column {
                id: column
                // Top and start aligned, at most 1164 px wide.
                anchors.left: parent.left
                width: Math.min(1164, parent.width)
                spacing: 0

                PageHead {
                    width: parent.width
                    title: "دانلودها"
                    subtitle: downloads.subtitle
                    trailing: Row {
                        spacing: 8

                        Btn {
                            objectName: "pauseAll"
                            visible: downloads.canPauseAll
                            kind: BtnKind.Ghost
                            label: "توقف همه"
                            icon: Icons.Pause
                            action: function () { downloads.pauseAll() }
                        }
                        Btn {
                            objectName: "resumeAll"
                            visible: downloads.canResumeAll
                            kind: BtnKind.Ghost
                            label: "ادامه همه"
                            icon: Icons.RotateCw
                            action: function () { downloads.resumeAll() }
                        }
                        Btn {
                            objectName: "openFolder"
                            kind: BtnKind.Ghost
                            label: "پوشه دانلودها"
                            icon: Icons.Folder
                            action: function () { downloads.openFolder() }
                        }
                        IconBtn {
                            objectName: "downloadSettingsToggle"
                            anchors.verticalCenter: parent.verticalCenter
                            icon: Icons.Settings2
                            size: 18
                            tooltip: "تنظیمات دانلود"
                            selected: downloads.showSettings
                            action: function () { downloads.toggleSettings() }
                        }
                    }
                }

                DownloadSettingsPanel {
                    objectName: "downloadSettingsPanel"
                    visible: downloads.showSettings
                    width: parent.width
                    closeAction: function () { downloads.showSettings = false }
                }
                Item {
                    visible: downloads.showSettings
                    width: 1
                    height: 20
                }

                Segmented {
                    objectName: "downloadsFilter"
                    visible: downloads.count > 0
                    anchors.left: parent.left
                    items: downloads.filters
                    value: downloads.filter
                    onChanged: value => { downloads.filter = value }
                }
                Item {
                    visible: downloads.count > 0
                    width: 1
                    height: 16
                }

                Repeater {
                    model: downloads.rows

                    DownloadRow {
                        required property int index
                        width: column.width
                        height: implicitHeight + 8
                        pageState: downloads
                    }
                }

                EmptyState {
                    objectName: "downloadsEmpty"
                    visible: downloads.shownCount === 0
                    width: parent.width
                    text: downloads.emptyText
                }
            }
        }
    }
}
