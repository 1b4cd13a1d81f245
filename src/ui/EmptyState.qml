import QtQuick
import Velmora.Ui

// Nothing to show: at least minHeight high, with a centred column of the
// picture (200 px wide), the text and an optional action.
Item {
    id: state

    property string text: ""
    property url image: ""
    // A view under the text (a button), or null.
    property Item action: null
    property real minHeight: 360

    implicitWidth: column.implicitWidth
    implicitHeight: Math.max(minHeight, column.implicitHeight)

    onActionChanged: {
        if (action) {
            action.parent = actionHolder
            action.anchors.centerIn = actionHolder
        }
    }

    Column {
        id: column
        anchors.verticalCenter: parent.verticalCenter
        width: state.width
        spacing: 0

        Image {
            objectName: "emptyImage"
            visible: String(state.image) !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            source: state.image
            width: 200
            height: visible && implicitWidth > 0 ? Math.round(200 * implicitHeight / implicitWidth) : 0
            sourceSize.width: 400
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        Item {
            visible: String(state.image) !== ""
            width: 1
            height: 16
        }
        Text {
            objectName: "emptyText"
            width: parent.width
            text: Rtl.text(state.text)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.7
            font.pixelSize: 14
            color: Theme.colors.textMuted
        }
        Item {
            visible: state.action !== null
            width: 1
            height: 16
        }
        Item {
            id: actionHolder
            visible: state.action !== null
            anchors.horizontalCenter: parent.horizontalCenter
            width: state.action ? state.action.implicitWidth : 0
            height: state.action ? state.action.implicitHeight : 0
        }
    }
}
