import QtQuick
import Velmora.Ui

// A row of the download settings: the label (140 px), the control and an
// optional hint after it, with 10 px above and below.
Item {
    id: field

    property string label: ""
    property string hint: ""
    // The control takes the width left (else its own width).
    property bool fill: false
    default property Item control

    implicitHeight: Math.max(labelText.implicitHeight, control ? control.implicitHeight : 0,
                             hintText.visible ? hintText.implicitHeight : 0) + 20

    onControlChanged: {
        if (!control)
            return
        control.parent = holder
        control.anchors.verticalCenter = holder.verticalCenter
        if (fill)
            control.width = Qt.binding(() => holder.width)
    }

    Text {
        id: labelText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 140
        text: Rtl.text(field.label)
        textFormat: Text.PlainText
        font.pixelSize: 13
        elide: Text.ElideRight
        color: Theme.colors.textMuted
    }
    Item {
        id: holder
        anchors.left: labelText.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: field.fill ? field.width - 140 : (field.control ? field.control.implicitWidth : 0)
    }
    Text {
        id: hintText
        visible: field.hint !== ""
        anchors.left: holder.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: Rtl.text(field.hint)
        textFormat: Text.PlainText
        font.pixelSize: 12
        wrapMode: Text.Wrap
        color: Theme.colors.textDim
    }
}
