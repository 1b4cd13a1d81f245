import QtQuick
import Velmora.Ui
import Velmora.Pages.Account

// "/tickets": the user's support tickets; "?create=1" opens the new-ticket
// dialog once.
RequireAuth {
    id: page

    property bool create: false

    title: "تیکت‌ها"

    // The flag is handed to the first view only: a view created again after a
    // later sign-in does not open the dialog a second time.
    function handOver() {
        const view = page.contentItem as TicketsView
        if (view && page.create) {
            view.create = true
            page.create = false
        }
    }
    onContentItemChanged: handOver()
    onCreateChanged: handOver()

    TicketsView {}
}
