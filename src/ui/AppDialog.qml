import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Velmora.Ui

// The card of every modal dialog: a heading row (title or custom header, and
// the close button), the content, which shrinks to the room left and scrolls
// itself, and an optional row of actions at the end.
Item {
    id: dialog

    property string title: ""
    property Component header: null
    // A header item made by the dialog itself, shown in place of `header`
    // (a file whose components are bound cannot hand one to this card).
    property Item headerItem: null
    // The body; it is given the card's width and the height left for it.
    default property Item content
    property real preferredWidth: 420
    // The card's height limit; 0 means the window height minus 80.
    property real maxHeight: 0
    property list<Item> actions
    property bool showClose: true
    // The route that shows the dialog (set by showAppDialog).
    property var route: null

    readonly property real roomWidth: route ? route.roomWidth : preferredWidth
    readonly property real roomHeight: route ? route.roomHeight : Number.POSITIVE_INFINITY
    readonly property real heightLimit: Math.min(maxHeight > 0 ? maxHeight : roomHeight, roomHeight)

    // Asks the route to close without a value.
    function requestClose() {
        if (route)
            route.dismiss()
    }

    width: Math.min(preferredWidth, roomWidth)
    height: Math.min(column.implicitHeight + 40, heightLimit)
    implicitWidth: width
    implicitHeight: height

    onContentChanged: {
        if (!content)
            return
        content.parent = body
        content.anchors.fill = body
    }
    onHeaderItemChanged: {
        if (!headerItem)
            return
        headerItem.parent = headerHolder
        headerItem.anchors.left = headerHolder.left
        headerItem.anchors.right = headerHolder.right
    }
    onActionsChanged: {
        for (let i = 0; i < actions.length; ++i)
            actions[i].parent = actionRow
    }

    data: [
        DropShadow {
            anchors.fill: card
            source: card
            horizontalOffset: 0
            verticalOffset: 12
            radius: 32
            samples: 65
            color: Theme.colors.shadow
            cached: true
        },

        Rectangle {
            id: card
            objectName: "dialogCard"
            anchors.fill: parent
            color: Theme.colors.surface
            border.width: 1
            border.color: Theme.colors.borderStrong
            radius: 14
        },

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 20
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Loader {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    active: dialog.header !== null && !dialog.headerItem
                    visible: active
                    sourceComponent: dialog.header
                }
                // The title, unless a custom header takes its place. Kept in
                // the row while empty, so the row keeps its height.
                Text {
                    objectName: "dialogTitle"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    visible: dialog.header === null && dialog.headerItem === null
                    text: Rtl.text(dialog.title)
                    textFormat: Text.PlainText
                    font.pixelSize: 17
                    font.bold: true
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.6
                    color: Theme.colors.text
                    wrapMode: Text.Wrap
                }
                Item {
                    id: headerHolder
                    visible: dialog.headerItem !== null
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: dialog.headerItem ? dialog.headerItem.implicitHeight : 0
                }
                IconBtn {
                    objectName: "dialogClose"
                    visible: dialog.showClose
                    Layout.alignment: Qt.AlignTop
                    icon: Icons.Close
                    size: 18
                    tooltip: "بستن"
                    action: function () { dialog.requestClose() }
                }
            }

            Item { implicitHeight: 18 }

            Item {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: dialog.content ? dialog.content.implicitHeight : 0
                Layout.minimumHeight: 0
            }

            Item {
                visible: dialog.actions.length > 0
                implicitHeight: 16
            }

            Row {
                id: actionRow
                visible: dialog.actions.length > 0
                // The end edge: left once mirrored.
                Layout.alignment: Qt.AlignRight
                spacing: 10
            }
        }
    ]
}
