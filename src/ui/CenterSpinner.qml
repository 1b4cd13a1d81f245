import QtQuick
import Velmora.Ui

// A 34 px spinner, centred, with `padding` of space on every side (pages
// use 48 or 120).
Item {
    id: center

    property real padding: 48

    implicitWidth: 34 + 2 * padding
    implicitHeight: 34 + 2 * padding

    Spinner {
        anchors.centerIn: parent
        size: 34
    }
}
