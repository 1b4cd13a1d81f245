import QtQuick
import Velmora.Ui

// One caption button: 46 px wide, as tall as it is given. Hovered, the close
// button turns red with a white glyph, the others take the hover fill.
Item {
    id: button

    property appColors colors: Theme.colors
    property int icon: 0
    property real size: 16
    property bool isClose: false
    signal tap()

    readonly property bool hovered: area.containsMouse
    readonly property color fill: !hovered ? "transparent" : isClose ? "#C42B1C" : colors.hover
    readonly property color glyphColor: !hovered ? colors.textMuted : isClose ? "white" : colors.text

    width: 46
    implicitWidth: 46

    Rectangle {
        objectName: "captionFill"
        anchors.fill: parent
        color: button.fill
        Behavior on color { ColorAnimation { duration: 100 } }
    }

    Icon {
        anchors.centerIn: parent
        glyph: button.icon
        size: button.size
        color: button.glyphColor
        Behavior on color { ColorAnimation { duration: 100 } }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onClicked: button.tap()
    }
}
