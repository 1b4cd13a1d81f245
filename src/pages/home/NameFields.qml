import QtQuick
import Velmora.Pages.Home

// The actor and director fields of the search panel, side by side; each
// starts with the name the query holds and puts every edit into it.
Row {
    id: row

    property HomeSearchState search: null

    signal submitted()

    spacing: 10

    NameInput {
        width: (row.width - 10) / 2
        tax: "actor"
        hint: "بازیگر"
        initialText: row.search ? row.search.actor : ""
        onTextEdited: (text) => { if (row.search) row.search.actor = text }
        onSubmitted: row.submitted()
    }
    NameInput {
        width: (row.width - 10) / 2
        tax: "director"
        hint: "کارگردان"
        initialText: row.search ? row.search.director : ""
        onTextEdited: (text) => { if (row.search) row.search.director = text }
        onSubmitted: row.submitted()
    }
}
