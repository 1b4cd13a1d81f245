import QtQuick
import Velmora.Ui

// "/profile": the signed-in user's dashboard behind the sign-in gate.
RequireAuth {
    title: "حساب کاربری"

    ProfileView {}
}
