import QtQuick

// Wraps a dialog card and decides what Escape does inside the dialog: the
// handler runs in place of the dialog's own dismissal.
Item {
    id: handler

    // Called on Escape; it decides whether and how the dialog closes.
    property var escapeAction: null
    default property Item card
    // Set by the dialog route that shows it.
    property var route: null

    implicitWidth: card ? card.implicitWidth : 0
    implicitHeight: card ? card.implicitHeight : 0
    width: card ? card.width : 0
    height: card ? card.height : 0

    onCardChanged: if (card) card.parent = handler
    onRouteChanged: if (card && "route" in card) card.route = route

    function handleEscape() {
        const action = escapeAction
        if (typeof action === "function")
            action()
        return true
    }
}
