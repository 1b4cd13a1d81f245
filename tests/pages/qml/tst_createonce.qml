import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Account
import Velmora.Testing

// PageSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

// "?create=1" opens the new-item dialog once per page: signing out and in
// again while the page is open (or buried) opens nothing more.
Item {
    id: scene
    width: 1000
    height: 700
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: ticketsPage
        TicketsPage { anchors.fill: parent }
    }
    Component {
        id: requestsPage
        RequestsPage { anchors.fill: parent }
    }

    TestCase {
        name: "CreateOnce"
        when: windowShown

        function cleanup() {
            PageSupport.signOut()
            PageSupport.forgetForms()
        }

        function test_dialogOpensOnce_data() {
            return [
                { tag: "tickets", page: ticketsPage, form: "NewTicketDialog.qml" },
                { tag: "requests", page: requestsPage, form: "NewRequestDialog.qml" },
            ]
        }
        function test_dialogOpensOnce(data) {
            PageSupport.signIn()
            const page = createTemporaryObject(data.page, scene, { create: true })
            tryVerify(function () { return PageSupport.formsAsked().length === 1 })
            compare(PageSupport.formsAsked(), [data.form])
            PageSupport.signOut(true)
            tryVerify(function () { return page.contentItem === null })
            PageSupport.signIn()
            tryVerify(function () { return page.contentItem !== null })
            // The new view is not told to open the dialog again.
            compare(page.contentItem.create, false)
            compare(PageSupport.formsAsked(), [data.form])
        }
    }
}
