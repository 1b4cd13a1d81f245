import QtQuick
import Velmora.Ui
import Velmora.Pages.Account

// "/tickets/<id>": one ticket's conversation.
RequireAuth {
    id: page

    property string id: ""

    title: "تیکت"
    onContentItemChanged: {
        const view = page.contentItem as TicketView
        if (view)
            view.ticketId = page.id
    }

    TicketView {}
}
