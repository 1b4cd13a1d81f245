pragma Singleton
import QtQuick
import Velmora.Ui

// The modal dialogs of the whole interface. The session and the router are
// process-wide services, so a dialog's content reaches them like any page.
QtObject {
    id: dialogs

    readonly property Component routeComponent: Component { DialogRoute {} }
    readonly property Component confirmComponent: Component {
        AppDialog {
            id: confirm
            property string message: ""
            property string confirmLabel: ""
            preferredWidth: 420
            Text {
                visible: confirm.message !== ""
                implicitHeight: visible ? contentHeight : 0
                text: confirm.message
                textFormat: Text.PlainText
                color: Theme.colors.textMuted
                lineHeight: 1.8
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            actions: [
                Btn {
                    objectName: "confirmCancel"
                    kind: BtnKind.Ghost
                    label: "انصراف"
                    action: function () { confirm.route.done(false) }
                },
                Btn {
                    objectName: "confirmAccept"
                    kind: BtnKind.Primary
                    label: confirm.confirmLabel
                    action: function () { confirm.route.done(true) }
                }
            ]
        }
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
        return showAppDialog(context, confirmComponent, {
            title: title,
            confirmLabel: confirmLabel,
            message: message || ""
        }, true, opened).then(function (value) { return value === true })
    }
}
