import QtQuick
import Velmora.Ui
import Velmora.Pages.Browse

// "/watchlist": the signed-in user's saved titles; signed out, the sign-in
// prompt.
RequireAuth {
    title: "ذخیره‌ها"

    WatchlistView {}
}
