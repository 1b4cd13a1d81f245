import QtQuick
import Velmora.Ui

// The placeholder of a poster card: a 2:3 box and a short line under it.
Item {
    id: placeholder

    implicitHeight: poster.height + 10 + 12

    Skeleton {
        id: poster
        objectName: "posterSkeleton"
        width: placeholder.width
        height: placeholder.width * 3 / 2
        radius: 8
    }
    Skeleton {
        objectName: "titleSkeleton"
        anchors.top: poster.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        width: placeholder.width * 0.7
        height: 12
        radius: 6
    }
}
