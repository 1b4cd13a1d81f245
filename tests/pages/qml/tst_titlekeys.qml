pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Title
import Velmora.Testing

// PageSupport is registered by the test program at run time, where qmllint
// cannot see it.
// qmllint disable unqualified

// The title page by keyboard alone: Tab reaches every control of the
// comments, the rating and the series links, a ring shows where the focus
// is, and Enter or Space presses what has it.
Item {
    id: scene
    width: 1280
    height: 900
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: commentItem
        CommentItem { width: scene.width }
    }
    Component {
        id: commentForm
        CommentForm { width: scene.width; postId: 5 }
    }
    Component {
        id: pageComponent
        TitlePage { width: scene.width; height: scene.height }
    }

    TestCase {
        name: "TitleKeys"
        when: windowShown

        function cleanup() {
            PageSupport.signOut()
            PageSupport.forgetForms()
        }

        // Every shown item of the tree below `item` with the object name.
        function shown(item, name, out) {
            if (!item.visible)
                return out
            if (item.objectName === name)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                shown(item.children[i], name, out)
            return out
        }

        // The ring drawn around an item while it has the focus.
        function ringOf(item) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.border !== undefined && child.control === item)
                    return child
            }
            return null
        }

        // Tab from `from` lands on `to`, which shows its ring.
        function tabTo(from, to, backwards) {
            from.forceActiveFocus()
            verify(from.activeFocus, "cannot focus " + from)
            keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
            verify(to.activeFocus, "Tab from " + from + " did not reach " + to)
            const ring = ringOf(to)
            verify(ring !== null, "no focus ring on " + to)
            verify(ring.visible, "the ring of " + to + " is hidden")
        }

        function comment(extra) {
            const c = { comment_ID: "1", comment_author: "سارا", comment_content: "متن",
                        votes: { like: 1, dislike: 0 }, replies: [] }
            for (const key in extra)
                c[key] = extra[key]
            return c
        }

        // The spoiler cover, the vote buttons and the reply button, in
        // reading order; Space on the cover shows the text, Enter on the
        // reply button opens the reply form.
        function test_commentByKeys_data() {
            return [{ tag: "enter", key: Qt.Key_Return }, { tag: "space", key: Qt.Key_Space }]
        }
        function test_commentByKeys(data) {
            const view = createTemporaryObject(commentItem, scene, { source: comment({ spoile: true }) })
            let glass = null
            tryVerify(() => (glass = shown(view, "spoilerGlass", [])[0]) !== undefined)
            // The actions are incubated over the next frames.
            let like = null
            tryVerify(() => (like = shown(view, "likeButton", [])[0]) !== undefined)
            const dislike = shown(view, "dislikeButton", [])[0]
            const reply = shown(view, "replyButton", [])[0]
            tabTo(glass, like)
            tabTo(like, dislike)
            tabTo(dislike, reply)
            tabTo(reply, dislike, true)

            glass.forceActiveFocus()
            keyClick(data.key)
            tryVerify(() => !glass.visible)
            verify(shown(view, "commentContent", []).length === 1)

            reply.forceActiveFocus()
            keyClick(data.key)
            tryVerify(() => shown(view, "commentText", []).length === 1)
            verify(view.shown.replying)
        }

        // The spoiler check of the comment form lies between the text and
        // the send button, and flips by keys.
        function test_spoilerCheckByKeys() {
            const form = createTemporaryObject(commentForm, scene)
            let check = null
            tryVerify(() => (check = shown(form, "spoilerCheck", [])[0]) !== undefined)
            const send = shown(form, "commentSend", [])[0]
            // Something written, so that the send button acts.
            form.focusText()
            keyClick(Qt.Key_A)
            tryVerify(() => send.activeFocusOnTab)
            tabTo(check, send)
            tabTo(send, check, true)
            compare(shown(form, "spoilerTick", []).length, 0)
            keyClick(Qt.Key_Space)
            compare(shown(form, "spoilerTick", []).length, 1)
            keyClick(Qt.Key_Return)
            compare(shown(form, "spoilerTick", []).length, 0)
        }

        // The stars of the hero's rating: Tab from star to star, Space
        // picks one and offers to send it.
        function test_ratingStarsByKeys() {
            PageSupport.signIn()
            const page = createTemporaryObject(pageComponent, scene, { postId: 5 })
            let stars = null
            tryVerify(() => (stars = findChild(page, "ratingStars")) !== null && stars.visible)
            const star1 = stars.children[0]
            const star2 = stars.children[1]
            const send = findChild(page, "ratingSend")
            verify(!send.visible)
            tabTo(star1, star2)
            keyClick(Qt.Key_Space)
            tryVerify(() => send.visible)
        }

        // The season tabs and the play squares of a series.
        function test_seasonTabsByKeys() {
            PageSupport.signIn()
            const page = createTemporaryObject(pageComponent, scene, { postId: 6 })
            let tabs = []
            tryVerify(() => (tabs = shown(page, "seasonTab", [])).length === 2)
            // The last season is picked at first.
            verify(tabs[1].selected)
            tabTo(tabs[1], tabs[0], true)
            tabTo(tabs[0], tabs[1])
            tabs[0].forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryVerify(() => tabs[0].selected && !tabs[1].selected)

            // The card opens by keys; its first episode's play square
            // follows the episode in the Tab order and asks how to play.
            const header = shown(page, "sectionHeader", [])[0]
            header.forceActiveFocus()
            keyClick(Qt.Key_Return)
            let squares = []
            tryVerify(() => (squares = shown(page, "playSquare", [])).length === 3)
            const episode = shown(page, "episodeTile", [])[0]
            let episodeBox = null
            for (let i = 0; i < episode.children.length; ++i)
                if (episode.children[i].activeFocusOnTab && episode.children[i] !== squares[0])
                    episodeBox = episode.children[i]
            verify(episodeBox !== null)
            tabTo(episodeBox, squares[0])
            keyClick(Qt.Key_Return)
            tryVerify(() => PageSupport.formsAsked().indexOf("LinkActionDialog.qml") >= 0,
                      20000, "asked: " + PageSupport.formsAsked())
        }
    }
}
