import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// The modal route that shows one dialog above the whole window: a black
// backdrop at 78 %, the dialog centred with 40 px of room on every side, a
// 160 ms fade and slide. Made by Dialogs.showAppDialog.
T.Popup {
    id: route

    property Component component: null
    property var properties: ({})
    property bool dismissible: true
    readonly property Item dialog: holder.children.length > 0 ? holder.children[0] : null
    property var result: undefined
    property bool closing: false

    // Once, after the route has closed, with the value it was closed with.
    signal finished(var result)

    // Closes with a value.
    function done(value) {
        if (closing)
            return
        closing = true
        result = value
        close()
    }
    // Closes without a value (backdrop, Escape, close button).
    function dismiss() {
        done(undefined)
    }
    function handleEscape() {
        if (dialog && typeof dialog.handleEscape === "function") {
            dialog.handleEscape()
            return
        }
        if (dismissible)
            dismiss()
    }

    anchors.centerIn: T.Overlay.overlay
    width: T.Overlay.overlay ? T.Overlay.overlay.width : 0
    height: T.Overlay.overlay ? T.Overlay.overlay.height : 0
    padding: 40
    modal: true
    dim: false
    focus: true
    closePolicy: T.Popup.NoAutoClose

    background: Rectangle {
        objectName: "dialogBackdrop"
        color: Qt.rgba(0, 0, 0, 0.78)
        Accessible.name: "بستن"
        Accessible.role: Accessible.Button
        MouseArea {
            anchors.fill: parent
            onClicked: if (route.dismissible) route.dismiss()
        }
    }

    contentItem: FocusScope {
        id: scope
        focus: true
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Keys.onEscapePressed: route.handleEscape()

        Item {
            id: holder
            anchors.centerIn: parent
            width: route.dialog ? route.dialog.width : 0
            height: route.dialog ? route.dialog.height : 0
            transform: Translate { y: (1 - route.opacity) * 0.02 * holder.height }
            // Clicks on the dialog never reach the backdrop.
            MouseArea {
                anchors.fill: parent
                z: -1
            }
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160; easing.type: Easing.OutCubic }
    }

    Component.onCompleted: {
        if (!component)
            return
        const item = component.createObject(holder, properties)
        if (!item) {
            console.warn("dialog content could not be made: " + component.errorString())
            return
        }
        if ("route" in item)
            item.route = route
    }

    onClosed: {
        finished(result)
        destroy()
    }
}
