import QtQuick
import QtQuick.Templates as T
import Velmora.Ui

// The modal route that shows one dialog above the whole window: a black
// backdrop at 78 %, the dialog centred with 40 px of room on every side, a
// 160 ms fade and slide. Made by Dialogs.showAppDialog.
T.Popup {
    id: route

    objectName: "dialogRoute"

    property Component component: null
    property var properties: ({})
    property bool dismissible: true
    // The dialog's view, created from the component.
    property Item dialog: null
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
        const handler = dialog as EscHandler
        if (handler) {
            handler.handleEscape()
            return
        }
        if (dismissible)
            dismiss()
    }

    // The room for the dialog: the window less 40 px on every side.
    readonly property real roomWidth: T.Overlay.overlay ? Math.max(0, T.Overlay.overlay.width - 80) : 0
    readonly property real roomHeight: T.Overlay.overlay ? Math.max(0, T.Overlay.overlay.height - 80) : 0

    anchors.centerIn: T.Overlay.overlay
    width: dialog ? dialog.width : 0
    height: dialog ? dialog.height : 0
    padding: 0
    modal: true
    dim: true
    focus: true
    closePolicy: dismissible ? T.Popup.CloseOnPressOutside : T.Popup.NoAutoClose

    T.Overlay.modal: Rectangle {
        objectName: "dialogBackdrop"
        color: Qt.rgba(0, 0, 0, 0.78)
        Accessible.name: "بستن"
        Accessible.role: Accessible.Button
    }

    background: null

    contentItem: FocusScope {
        objectName: "dialogContent"
        focus: true
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Keys.onEscapePressed: route.handleEscape()
        // The dialog's view, created below; it rises into place as it fades in.
        transform: Translate { y: (1 - route.opacity) * 0.02 * route.height }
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
        const item = component.createObject(route.contentItem, properties)
        if (!item) {
            console.warn("dialog content could not be made: " + component.errorString())
            return
        }
        if ("route" in item)
            item.route = route
        dialog = item
    }

    // Once shown, a dialog whose own fields took no focus gives it to its
    // primary action, else to its first choice (not the close button), so
    // that Enter acts at once.
    function focusFirst() {
        const scope = route.contentItem
        const focused = scope.Window.activeFocusItem
        if (!dialog || (focused && focused !== scope && focused !== dialog && isInside(focused, scope)))
            return
        const card = dialog as AppDialog
        if (card) {
            for (let i = card.actions.length - 1; i >= 0; --i) {
                const button = card.actions[i] as Btn
                if (button && button.primary && button.visible && button.activeFocusOnTab) {
                    button.forceActiveFocus(Qt.OtherFocusReason)
                    return
                }
            }
        }
        const start = card && card.content ? card.content : dialog
        let item = scope.nextItemInFocusChain(true)
        for (let steps = 0; item && steps < 500; ++steps) {
            if (item === scope)
                return
            if (item.objectName !== "dialogClose" && isInside(item, start)) {
                item.forceActiveFocus(Qt.TabFocusReason)
                return
            }
            item = item.nextItemInFocusChain(true)
        }
    }
    function isInside(item, area) {
        for (let up = item; up; up = up.parent) {
            if (up === area)
                return true
        }
        return false
    }

    onOpened: focusFirst()

    onClosed: {
        finished(result)
        destroy()
    }
}
