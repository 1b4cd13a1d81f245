pragma Singleton
import QtQuick

// The lists dialogs that several pages open: creating or editing a list,
// adding a title to one of the user's lists, and the title page's
// add-to-list action with its sign-in check.
QtObject {
    // Creates a list (list null) or edits one; settles with true after a
    // successful save, false otherwise.
    function showListForm(context, list) {
        return Promise.resolve(false)
    }

    // Adds the title postId to one of the signed-in user's lists; settles,
    // without a value, when the dialog closes.
    function showAddToList(context, postId, title) {
        return Promise.resolve(undefined)
    }

    // The title page's add-to-list action: a guest gets a toast, a signed-in
    // user the add-to-list dialog.
    function addToList(context, postId, title) {
        return Promise.resolve(undefined)
    }
}
