import QtQuick
import Velmora.Ui
import Velmora.Pages.Account

// The notifications page at "/notifications": behind the sign-in gate, the
// inbox of the root view's store with the unread count, "mark all read" and
// one card per notification, at most one of them expanded.
RequireAuth {
    id: gate
    title: "اعلان‌ها"

    NotificationsView {}
}
