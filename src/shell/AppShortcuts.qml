import QtQuick
import Velmora.Ui
import Velmora.Shell

// The shell's keyboard and mouse bindings around its content. The focus
// holder takes the focus when the shell is shown, so the keys work while no
// field has focus; keys that a focused field lets through reach it too.
// Ctrl+K focuses the search field from anywhere in the shell (a text box
// too, not a dialog), Alt+Left and the browser-back key pop the router, the mouse's back button alone pops it; modifiers match exactly.
// The arrows, Page Up and Down, Home and End that nothing focused takes
// scroll the page area's scroll view.
//
// Whenever the focus comes to rest above the holder (on this scope, the root
// view or the window's content item) or nowhere in an active window, nobody
// holds it: Escape in a field, a dialog closed by any means, a page that left
// the top with its field. The holder takes it back then.
FocusScope {
    id: shortcuts

    default property alias content: holder.data
    property Item searchNode: null
    // Where Tab and Shift+Tab go round without leaving (the page area).
    property alias tabArea: wrap.area

    function back() {
        if (RouterContext.router)
            RouterContext.router.pop()
    }

    // Gives the keys back to the shortcut holder (after a layer above the
    // shell, such as the player, had them).
    function restoreFocus() {
        holder.forceActiveFocus()
    }
    // Whether the item is one of the holder's ancestors.
    function isAboveHolder(item) {
        for (let up = holder.parent; up; up = up.parent) {
            if (up === item)
                return true
        }
        return false
    }
    function reclaimFocus() {
        const focused = Window.activeFocusItem
        if (focused ? isAboveHolder(focused) : Window.active)
            holder.forceActiveFocus()
    }

    focus: true
    Component.onCompleted: holder.forceActiveFocus()
    // Later, once the change that moved the focus is complete.
    Window.onActiveFocusItemChanged: reclaimLater.restart()
    Window.onActiveChanged: reclaimLater.restart()
    Timer {
        id: reclaimLater
        interval: 0
        onTriggered: shortcuts.reclaimFocus()
    }

    FocusWrap { id: wrap }
    // Ctrl+K also while a text box of the shell holds the focus.
    SearchKey {
        scope: shortcuts
        target: shortcuts.searchNode
    }

    Item {
        id: holder
        objectName: "shortcutHolder"
        anchors.fill: parent
        focus: true

        Keys.onPressed: (event) => {
            switch (ShellRules.keyAction(event.key, event.modifiers)) {
            case ShellRules.FocusSearch:
                if (shortcuts.searchNode)
                    shortcuts.searchNode.forceActiveFocus()
                event.accepted = true
                break
            case ShellRules.Back:
                shortcuts.back()
                event.accepted = true
                break
            default:
                event.accepted = KeyRules.scrollByKey(KeyRules.pageScrollIn(shortcuts.tabArea), event.key,
                                                      event.modifiers)
            }
        }
    }

    MouseArea {
        objectName: "backButtonListener"
        anchors.fill: parent
        z: 1
        acceptedButtons: Qt.BackButton
        onPressed: (event) => {
            if (ShellRules.isBackButton(event.buttons))
                shortcuts.back()
        }
    }
}
