pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Ui
import Velmora.Pages.Lists

// The owner's panel for adding titles to a list: a search box (the search
// runs once typing pauses), then the results, each with "افزودن" or, for a
// title already in the list, "در لیست است".
Rectangle {
    id: panel

    property real listId: 0
    property var existingIds: []
    readonly property AddPanelState search: AddPanelState {
        listId: panel.listId
        existingIds: panel.existingIds
    }

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.colors.surface
    border.width: 1
    border.color: Theme.colors.border

    Component.onCompleted: box.forceFocus()

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        TextBox {
            id: box
            objectName: "addPanelSearch"
            Layout.fillWidth: true
            hint: "نام فیلم یا سریال برای افزودن به لیست…"
            icon: Icons.Search
            onEdited: (value) => panel.search.edit(value)
        }
        Spinner {
            objectName: "addPanelSpinner"
            visible: panel.search.loading
            Layout.alignment: Qt.AlignHCenter
            size: 34
        }
        Text {
            objectName: "addPanelNothing"
            visible: panel.search.noResults
            text: Rtl.text("نتیجه‌ای پیدا نشد")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.colors.textMuted
        }
        AutoGrid {
            objectName: "addPanelResults"
            Layout.fillWidth: true
            visible: panel.search.results.length > 0
            minTileWidth: 280
            spacing: 8

            Repeater {
                model: panel.search.results
                delegate: Rectangle {
                    id: result
                    required property var modelData
                    implicitHeight: 76
                    radius: 8
                    color: Theme.colors.background

                    NetPicture {
                        id: thumb
                        objectName: "addPanelThumb"
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 60
                        url: result.modelData.thumbnail
                        fallback: "assets/img/noimage.jpg"
                        radius: 4
                    }
                    Text {
                        objectName: "addPanelTitle"
                        anchors.left: thumb.right
                        anchors.leftMargin: 10
                        anchors.right: addButton.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: result.modelData.shownTitle
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.bold: true
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        color: Theme.colors.text
                    }
                    Btn {
                        id: addButton
                        objectName: "addPanelAdd"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        kind: BtnKind.Ghost
                        icon: Icons.Plus
                        label: result.modelData.inList ? "در لیست است" : "افزودن"
                        action: result.modelData.inList ? null : function () { panel.search.add(result.modelData.id) }
                    }
                }
            }
        }
    }
}
