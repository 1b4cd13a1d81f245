import QtQuick
import Velmora.Ui

// The ring around a control that holds the keyboard focus (reached by Tab):
// 2 px in the focus colour of the set, 3 px outside the control's edge.
Rectangle {
    id: ring
    objectName: "focusRing"

    // The control it rings; its parent unless set.
    property Item control: parent
    property real controlRadius: 8
    property appColors colors: Theme.colors

    visible: control !== null && control.activeFocus
    anchors.fill: control
    anchors.margins: -3
    radius: controlRadius + 3
    color: "transparent"
    border.width: 2
    border.color: colors.orangeText
}
