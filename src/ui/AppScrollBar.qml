import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// The scroll bar of the whole interface: 6 px in every state, the thumb in
// textDim while the pointer is over the bar and borderStrong otherwise.
T.ScrollBar {
    id: bar

    implicitWidth: 6
    implicitHeight: 6
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height
    hoverEnabled: true

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: 8
        color: bar.hovered || bar.pressed ? Theme.colors.textDim : Theme.colors.borderStrong
        opacity: bar.policy === T.ScrollBar.AlwaysOn || (bar.size < 1.0) ? 1 : 0
    }
}
