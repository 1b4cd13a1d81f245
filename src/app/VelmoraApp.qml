import QtQuick
import Velmora.Ui
import Velmora.State
import Velmora.App

// The root view: the theme from the preferences, everything right to left,
// the boot gate and, above it all, the one toast layer.
Item {
    id: root

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Binding {
        target: Theme
        property: "dark"
        value: Prefs.theme === Prefs.Dark
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    BootGate {
        objectName: "bootGate"
        anchors.fill: parent
    }

    // Draws the dialogs that page states wait for.
    DialogHost {}

    ToastOverlay {
        anchors.fill: parent
    }
}
