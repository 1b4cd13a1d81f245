pragma Singleton
import QtQuick

// The advanced search and the update dialog, opened over the window of a
// context item through Dialogs.showAppDialog.
QtObject {
    id: features

    // Made on first use from their files, so that this singleton does not
    // depend on the module's other types while they are compiled.
    property Component advancedSearchComponent: null
    property Component updateComponent: null

    function load(name) {
        const c = Qt.createComponent(Qt.resolvedUrl(name))
        if (c.status === Component.Error)
            console.warn(c.errorString())
        return c
    }

    // Edits a whole search query (location parameters); the promise settles
    // with the edited parameters, or undefined when the dialog was closed
    // without searching.
    function showAdvancedSearch(context, query, opened) {
        if (!advancedSearchComponent)
            advancedSearchComponent = load("AdvancedSearchDialog.qml")
        return Dialogs.showAppDialog(context, advancedSearchComponent, { query: query || {} }, true, opened)
    }

    // The update dialog; a click beside a required one does nothing. The
    // promise settles when it closes, without a value.
    function showUpdateDialog(context, endpoint, siteUrl, required, title, opened) {
        if (!updateComponent)
            updateComponent = load("UpdateDialog.qml")
        const isRequired = required === true
        return Dialogs.showAppDialog(context, updateComponent, {
            endpoint: endpoint || "",
            siteUrl: siteUrl || "",
            required: isRequired,
            title: title || ""
        }, !isRequired, opened).then(function () { return undefined })
    }
}
