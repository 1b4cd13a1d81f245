import QtQuick
import Velmora.Ui
import Velmora.Pages.Account

// "/requests": the user's content requests behind the sign-in gate;
// "?create=1" opens the new-request dialog at once.
RequireAuth {
    id: page

    property bool create: false

    title: "درخواست‌ها"

    // The flag is handed to the first view only: a view created again after a
    // later sign-in does not open the dialog a second time.
    function handOver() {
        const view = page.contentItem as RequestsView
        if (view && page.create) {
            view.create = true
            page.create = false
        }
    }
    onContentItemChanged: handOver()
    onCreateChanged: handOver()

    RequestsView {}
}
