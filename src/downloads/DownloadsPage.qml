// Qt 6.4: not "pragma ComponentBehavior: Bound": the list view creates its
// header and footer in a context of its own, where a bound component cannot
// be created.
// Its components read this file's ids as an unbound component does.
// qmllint disable unqualified
import QtQuick
import QtQuick.Templates as T
import Velmora.Ui
import Velmora.Downloads

// The downloads page at "/downloads": the head with the actions for every
// item and the settings toggle, the settings panel, the filter and one row
// per download of the filter, newest first. The rows are a list view's
// delegates: only those on screen and just beyond it are created, however
// long the list.
Item {
    id: page

    DownloadsPageState {
        id: downloads
    }

    // The list, its header and its rows are incubated over the next frames, a
    // little each frame: opening the page never holds the window.
    Loader {
        anchors.fill: parent
        asynchronous: true
        sourceComponent: ListView {
            id: scroll
            objectName: "downloadsScroll"
            anchors.fill: parent
            // As the other pages' scroll: 32 px at the sides, 24 above, 48 below;
            // the content top and start aligned, at most 1164 px wide.
            readonly property real columnWidth: Math.max(0, Math.min(1164, width - 64))

            // The view keeps its rows when the page's direction changes (a list
            // view creates every delegate again then, at estimated places): its
            // own direction stays left to right, and its header, rows, footer
            // and scroll bar take the page's.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: false
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            cacheBuffer: 600
            reuseItems: true
            T.ScrollBar.vertical: AppScrollBar {
                LayoutMirroring.enabled: page.LayoutMirroring.enabled
            }
            model: downloads.rows

            // The page's scroll view: the shell's scroll keys move it, and a
            // notch of the wheel moves it by a fixed step.
            readonly property bool pageScroll: true
            WheelStep {
                target: scroll
            }
            // Tab goes row by row through the whole list, and what it reaches
            // comes into view.
            ListTab {
                view: scroll
            }
            FocusReveal {
                target: scroll
            }

            // Not a bound component: this ListView creates its header and footer
            // in a context of its own, where a bound component cannot be created
            // at all (the page showed no head).
            header: Item {
                LayoutMirroring.enabled: page.LayoutMirroring.enabled
                LayoutMirroring.childrenInherit: true
                width: scroll.width
                height: head.implicitHeight + 24
                // The head grows after the view has placed itself (the filter
                // shows once the list has arrived, the settings panel opens):
                // the view's WheelStep holds it at its top, head in sight,
                // while it rests there.

                Column {
                    id: head
                    y: 24
                    anchors.left: parent.left
                    anchors.leftMargin: 32
                    width: scroll.columnWidth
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

                    // Made when the settings are opened: it always shows the
                    // manager's settings, so nothing is lost when it goes.
                    Loader {
                        active: downloads.showSettings
                        visible: active
                        width: parent.width
                        sourceComponent: DownloadSettingsPanel {
                            objectName: "downloadSettingsPanel"
                            closeAction: function () { downloads.showSettings = false }
                        }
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
                }
            }

            delegate: DownloadRow {
                LayoutMirroring.enabled: page.LayoutMirroring.enabled
                LayoutMirroring.childrenInherit: true
                width: scroll.width
                sideMargin: 32
                cardWidth: scroll.columnWidth
                gap: 8
                pageState: downloads
            }

            footer: Item {
                LayoutMirroring.enabled: page.LayoutMirroring.enabled
                LayoutMirroring.childrenInherit: true
                width: scroll.width
                height: (empty.visible ? empty.height : 0) + 48

                EmptyState {
                    id: empty
                    objectName: "downloadsEmpty"
                    visible: downloads.shownCount === 0 && !downloads.loading
                    anchors.left: parent.left
                    anchors.leftMargin: 32
                    width: scroll.columnWidth
                    text: downloads.emptyText
                }
            }
        }
    }
}
