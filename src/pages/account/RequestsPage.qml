import QtQuick
import Velmora.Ui

// "/requests": the user's content requests behind the sign-in gate;
// "?create=1" opens the new-request dialog at once.
RequireAuth {
    id: page

    property bool create: false

    title: "درخواست‌ها"

    // The gate's content is a plain component (Qt 6.4's Loader refuses bound
    // ones), so it reaches the page's flag through its context.
    RequestsView {
        create: page.create // qmllint disable unqualified
    }
}
