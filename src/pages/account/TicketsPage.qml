import QtQuick
import Velmora.Ui
import Velmora.Pages.Account

// "/tickets": the user's support tickets; "?create=1" opens the new-ticket
// dialog once.
RequireAuth {
    id: page

    property bool create: false

    title: "تیکت‌ها"
    onContentItemChanged: {
        const view = page.contentItem as TicketsView
        if (view)
            view.create = page.create
    }

    TicketsView {}
}
