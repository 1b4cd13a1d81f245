pragma Singleton
import QtQuick
import Velmora.Ui

// The lists dialogs that several pages open: creating or editing a list,
// adding a title to one of the user's lists, and the title page's
// add-to-list action with its sign-in check.
QtObject {
    // Made on first use from their files, so that this singleton does not
    // depend on the module's other types while they are compiled.
    property Component formComponent: null
    property Component addComponent: null

    function load(name) {
        const c = Qt.createComponent(Qt.resolvedUrl(name))
        if (c.status === Component.Error)
            console.warn(c.errorString())
        return c
    }

    // Creates a list (list null) or edits one; settles with true after a
    // successful save, false otherwise.
    function showListForm(context, list, opened) {
        if (!formComponent)
            formComponent = load("ListFormDialog.qml")
        return Dialogs.showAppDialog(context, formComponent, { list: list || null }, true, opened)
            .then(function (value) { return value === true })
    }

    // Adds the title postId to one of the signed-in user's lists; settles,
    // without a value, when the dialog closes.
    function showAddToList(context, postId, title, opened) {
        if (!addComponent)
            addComponent = load("AddToListDialog.qml")
        return Dialogs.showAppDialog(context, addComponent, { postId: postId, title: title || "" }, true, opened)
            .then(function () { return undefined })
    }

    // The title page's add-to-list action: a guest gets a toast, a signed-in
    // user the add-to-list dialog.
    function addToList(context, postId, title) {
        if (!ListRules.mayAddToList())
            return Promise.resolve(undefined)
        return showAddToList(context, postId, title)
    }
}
