pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora.Ui

// Adds a title to one of the signed-in user's lists: a row per list, and a
// last row that makes a new list (the new list then shows among the rows).
// Closes after an add the service took, or by the close button and the
// backdrop.
AppDialog {
    id: dialog

    property real postId: 0
    // The title's name, shown in the head.
    property string title: ""
    readonly property AddToListState picker: AddToListState {
        postId: dialog.postId
        onAdded: if (dialog.route) dialog.route.done(true)
    }

    function createList() {
        ListDialogs.showListForm(dialog, null).then(function (saved) {
            if (saved === true && dialog.route && !dialog.route.closing)
                dialog.picker.reload()
        })
    }

    preferredWidth: 560
    Component.onCompleted: picker.reload()

    headerItem: Column {
        spacing: 2
        Text {
            width: parent.width
            text: Rtl.text("افزودن به لیست")
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: Theme.colors.orangeText
        }
        Text {
            objectName: "addToListTitle"
            width: parent.width
            text: dialog.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.4
            wrapMode: Text.Wrap
            color: Theme.colors.text
        }
    }

    Flickable {
        id: scroller
        // Room around the rows for the focus ring, which the clip would cut.
        readonly property real ringRoom: 3
        implicitHeight: Math.min(rows.implicitHeight + 2 * ringRoom, Screen.height / 2)
        contentWidth: width
        contentHeight: rows.implicitHeight + 2 * ringRoom
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: AppScrollBar {}

        ColumnLayout {
            id: rows
            x: scroller.ringRoom
            y: scroller.ringRoom
            width: scroller.width - 2 * scroller.ringRoom
            spacing: 6

            Spinner {
                objectName: "addToListSpinner"
                visible: dialog.picker.loading
                Layout.alignment: Qt.AlignHCenter
            }
            Repeater {
                model: dialog.picker.lists
                delegate: PickRow {
                    id: listRow
                    required property var modelData
                    objectName: "addToListRow"
                    Layout.fillWidth: true
                    icon: Icons.Plus
                    title: listRow.modelData.title
                    subtitle: listRow.modelData.count.toFixed(0) + " عنوان"
                    action: function () { dialog.picker.add(listRow.modelData.id) }
                }
            }
            PickRow {
                objectName: "addToListCreate"
                Layout.fillWidth: true
                icon: Icons.ListPlus
                title: "ساخت لیست جدید"
                subtitle: "بعد از ساخت، عنوان را به آن اضافه کنید"
                highlight: true
                action: function () { dialog.createList() }
            }
        }
    }
}
