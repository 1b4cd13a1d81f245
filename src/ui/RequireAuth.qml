import QtQuick
import Velmora.Ui

// The sign-in gate of a page: its content for a signed-in user, otherwise a
// page with the title and a prompt to sign in. It follows sign-ins and
// sign-outs at once; the content is built only while the user is signed in.
Item {
    id: gate

    property string title: ""
    // The page shown to a signed-in user.
    default property Component content

    readonly property bool signedIn: auth.signedIn
    // The page made from `content` while the user is signed in, else null;
    // the gate's owner hands it its values (a bound component cannot reach
    // them, and the gate's loader refuses bound components).
    readonly property Item contentItem: contentLoader.item as Item

    SignInState {
        id: auth
    }

    Loader {
        id: contentLoader
        objectName: "authContent"
        anchors.fill: parent
        active: auth.signedIn
        sourceComponent: gate.content
    }

    PageScroll {
        objectName: "authPrompt"
        anchors.fill: parent
        visible: !auth.signedIn

        PageHead {
            title: gate.title
        }
        EmptyState {
            text: "برای دیدن این بخش وارد حساب کاربری شوید"
            action: Btn {
                objectName: "signInButton"
                kind: BtnKind.Primary
                label: "ورود / ثبت‌نام"
                icon: Icons.LogIn
                action: function () { RouterContext.go("/auth") }
            }
        }
    }
}
