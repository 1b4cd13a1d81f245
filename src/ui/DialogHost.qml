import QtQuick
import Velmora.Ui

// Draws the dialogs that page states ask the dialog service for, with the
// dialogs of Dialogs, above the window it is in. The root view holds one.
Item {
    id: host

    Component.onCompleted: DialogService.attach(host)

    // Called by the service for each request: { kind: "confirm",
    // confirmLabel, title, message } or { kind: "form", source, properties,
    // dismissible }. Whatever happens, the request is settled once.
    function show(request, dialog) {
        const opened = function (route) {
            route.finished.connect(function (value) { DialogService.settle(request, value) })
            DialogService.opened(request, route)
        }
        if (dialog.kind === "confirm") {
            Dialogs.confirmDialog(host, dialog.confirmLabel, dialog.title, dialog.message, opened)
            return
        }
        const component = Qt.createComponent(dialog.source)
        if (component.status !== Component.Ready) {
            console.warn("dialog " + dialog.source + " cannot be made: " + component.errorString())
            DialogService.settle(request, undefined)
            return
        }
        Dialogs.showAppDialog(host, component, dialog.properties, dialog.dismissible, opened)
    }
}
