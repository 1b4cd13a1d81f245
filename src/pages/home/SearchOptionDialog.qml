import QtQuick
import Velmora.Ui
import Velmora.Pages.Home

// The choices of one field of the home search panel. A single choice closes
// the dialog; several choices stay open until the confirm button, the close
// button or a click outside.
AppDialog {
    id: dialog

    property HomeSearchState search: null
    property string key: ""

    objectName: "searchOptionDialog"
    title: search ? search.name(key) : ""
    preferredWidth: 500
    maxHeight: 700

    OptionList {
        objectName: "fieldOptions"
        multi: dialog.search ? dialog.search.multi(dialog.key) : false
        allLabel: dialog.search ? dialog.search.allLabel(dialog.key) : ""
        options: {
            const s = dialog.search
            if (!s)
                return []
            s.revision
            return s.options(dialog.key)
        }
        loading: {
            const s = dialog.search
            if (!s)
                return false
            s.revision
            return s.isLoading(dialog.key)
        }
        selected: {
            const s = dialog.search
            if (!s)
                return 0
            s.revision
            return s.valueOf(dialog.key)
        }
        confirm: function () { if (dialog.route) dialog.route.done(true) }
        onChanged: (choice) => {
            const s = dialog.search
            if (!s)
                return
            s.setValue(dialog.key, choice)
            if (!s.multi(dialog.key) && dialog.route)
                dialog.route.done(true)
        }
    }
}
