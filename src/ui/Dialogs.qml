pragma Singleton
import QtQuick

// The modal dialogs of the whole interface. The session and the router are
// process-wide services, so a dialog's content reaches them like any page.
QtObject {
    id: dialogs

    // Made on first use from their files, so that this singleton does not
    // depend on the module's other types while they are compiled.
    property Component routeComponent: null
    property Component confirmComponent: null

    function loadComponent(name) {
        const c = Qt.createComponent(Qt.resolvedUrl(name))
        if (c.status === Component.Error)
            console.warn(c.errorString())
        return c
    }

    // The top item of the window that shows the context item.
    function windowRoot(context) {
        let item = context
        while (item && item.parent)
            item = item.parent
        return item
    }

    // Opens the component as a modal dialog above the window of the context
    // item; the promise settles with the value the dialog is closed with
    // (route.done(value)), or undefined when it is dismissed. The content's
    // "route" property, when it has one, is set to the route. The route is
    // handed to `opened` right away (tests, and callers that close it).
    function showAppDialog(context, component, properties, dismissible, opened) {
        return new Promise(function (resolve) {
            if (!routeComponent)
                routeComponent = loadComponent("DialogRoute.qml")
            const route = routeComponent.createObject(windowRoot(context), {
                component: component,
                properties: properties || {},
                dismissible: dismissible === undefined ? true : dismissible
            })
            route.finished.connect(resolve)
            route.open()
            if (typeof opened === "function")
                opened(route)
        })
    }

    // A yes/no question; true only when the confirm button was pressed.
    function confirmDialog(context, confirmLabel, title, message, opened) {
        if (!confirmComponent)
            confirmComponent = loadComponent("ConfirmDialog.qml")
        return showAppDialog(context, confirmComponent, {
            title: title,
            confirmLabel: confirmLabel,
            message: message || ""
        }, true, opened).then(function (value) { return value === true })
    }
}
