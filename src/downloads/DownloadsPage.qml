import QtQuick
import Velmora.Ui
import Velmora.Downloads

// The downloads page at "/downloads": the head with the actions for every
// item and the settings toggle, the settings panel, the filter and one row
// per download of the filter, newest first.
Item {
    id: page

    DownloadsPageState {
        id: state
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
                    subtitle: state.subtitle
                    trailing: Row {
                        spacing: 8

                        Btn {
                            objectName: "pauseAll"
                            visible: state.canPauseAll
                            kind: BtnKind.Ghost
                            label: "توقف همه"
                            icon: Icons.Pause
                            action: function () { state.pauseAll() }
                        }
                        Btn {
                            objectName: "resumeAll"
                            visible: state.canResumeAll
                            kind: BtnKind.Ghost
                            label: "ادامه همه"
                            icon: Icons.RotateCw
                            action: function () { state.resumeAll() }
                        }
                        Btn {
                            objectName: "openFolder"
                            kind: BtnKind.Ghost
                            label: "پوشه دانلودها"
                            icon: Icons.Folder
                            action: function () { state.openFolder() }
                        }
                        IconBtn {
                            objectName: "downloadSettingsToggle"
                            anchors.verticalCenter: parent.verticalCenter
                            icon: Icons.Settings2
                            size: 18
                            tooltip: "تنظیمات دانلود"
                            selected: state.showSettings
                            action: function () { state.toggleSettings() }
                        }
                    }
                }

                DownloadSettingsPanel {
                    objectName: "downloadSettingsPanel"
                    visible: state.showSettings
                    width: parent.width
                    closeAction: function () { state.showSettings = false }
                }
                Item {
                    visible: state.showSettings
                    width: 1
                    height: 20
                }

                Segmented {
                    objectName: "downloadsFilter"
                    visible: state.count > 0
                    anchors.left: parent.left
                    items: state.filters
                    value: state.filter
                    onChanged: value => { state.filter = value }
                }
                Item {
                    visible: state.count > 0
                    width: 1
                    height: 16
                }

                Repeater {
                    model: state.rows

                    DownloadRow {
                        required property int index
                        width: column.width
                        height: implicitHeight + 8
                        pageState: state
                    }
                }

                EmptyState {
                    objectName: "downloadsEmpty"
                    visible: state.shownCount === 0
                    width: parent.width
                    text: state.emptyText
                }
            }
        }
    }
}
