import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Velmora.Ui

// The toasts, at the bottom centre of the window above everything, dialogs
// included; the pointer passes through. The root view places one.
Item {
    id: host

    // The window's overlay, where popups live; known once this item is shown
    // in a window.
    readonly property Item overlayItem: T.Overlay.overlay
    readonly property alias toastLayer: layer

    Item {
        id: layer
        objectName: "toastLayer"
        parent: host.overlayItem ? host.overlayItem : host
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: 1000000
        enabled: false

    Column {
        id: toastColumn
        objectName: "toastColumn"
        // The window's width less 24 px a side: a long toast wraps within it.
        readonly property real maxToastWidth: Math.max(0, width - 48)
        width: parent.width
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24

        Repeater {
            objectName: "toastRepeater"
            model: ToastController
            delegate: Item {
                id: slot
                required property int toastId
                required property string text
                width: parent ? parent.width : 0
                height: toastCard.height + 8

                DropShadow {
                    anchors.fill: toastCard
                    source: toastCard
                    verticalOffset: 12
                    radius: 32
                    samples: 65
                    color: Theme.colors.shadow
                    opacity: toastCard.opacity
                    transform: Translate { y: shift.y }
                }

                // Each toast centred in the column, whatever its width.
                Rectangle {
                    id: toastCard
                    objectName: "toast"
                    y: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(label.implicitWidth, Math.max(0, slot.width - 48) - 36) + 36
                    height: label.height + 20
                    color: Theme.colors.raised
                    border.width: 1
                    border.color: Theme.colors.borderStrong
                    radius: 8
                    opacity: 0
                    transform: Translate { id: shift; y: 8 }

                    Text {
                        id: label
                        objectName: "toastText"
                        x: 18
                        y: 10
                        width: toastCard.width - 36
                        text: Rtl.text(slot.text)
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Theme.colors.text
                    }

                    // Enters once per toast: a delegate stays with its row
                    // when older toasts leave.
                    ParallelAnimation {
                        running: true
                        NumberAnimation { target: toastCard; property: "opacity"; to: 1; duration: 180; easing.type: Easing.OutCubic }
                        NumberAnimation { target: shift; property: "y"; to: 0; duration: 180; easing.type: Easing.OutCubic }
                    }
                }
            }
        }
    }
}
}
