pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Title

// A comment draws its replies with the same view at every depth, each
// inside its parent, the spoiler covered until it is clicked.
Item {
    id: scene
    width: 860
    height: 900
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: commentItem
        CommentItem { width: scene.width }
    }

    function comment(id, author, extra) {
        const c = { comment_ID: id, comment_author: author, comment_content: "متن " + id,
                    votes: { like: 1, dislike: 0 }, replies: [] }
        for (const key in extra)
            c[key] = extra[key]
        return c
    }

    TestCase {
        name: "CommentItem"
        when: windowShown

        // Every item of the tree below `item` with the object name.
        function all(item, name, out) {
            if (item.objectName === name)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                all(item.children[i], name, out)
            return out
        }

        // What a person wrote starts at the right of its column whatever its
        // script, and reads inside in its own order: a Latin comment keeps
        // its full stop at its end, a Persian one at its left.
        function test_contentDirectionFromItsFirstLetter_data() {
            return [{ tag: "latin", content: "Great film, 10/10.", ltr: true },
                    { tag: "persian", content: "فیلم خوبی بود، 10/10.", ltr: false }]
        }

        function test_contentDirectionFromItsFirstLetter(data) {
            const view = createTemporaryObject(commentItem, scene,
                                               { source: scene.comment("9", "سارا", { comment_content: data.content }) })
            tryVerify(() => all(view, "commentContent", []).length === 1)
            const content = all(view, "commentContent", [])[0]
            compare(content.text, Rtl.text(data.content))
            compare(content.effectiveHorizontalAlignment, TextEdit.AlignRight)
            // Read along the line: left to right, the places in the text grow
            // for a Latin comment and fall for a Persian one.
            const left = content.positionAt(content.width - content.contentWidth + 2, 5)
            const right = content.positionAt(content.width - 2, 5)
            compare(left < right, data.ltr)
        }

        function test_threeDeepTree() {
            const third = scene.comment("3", "مینا", { replyTo: "علی", role: "editor" })
            const second = scene.comment("2", "علی", { replyTo: "سارا", replies: [third] })
            const top = scene.comment("1", "سارا", { spoile: true, replies: [second] })
            const view = createTemporaryObject(commentItem, scene, { source: top })
            tryVerify(() => all(view, "commentContent", []).length === 3)
            const texts = all(view, "commentContent", [])
            // The top comment is covered; its replies are not.
            compare(texts[0].visible, false)
            verify(findChild(view, "spoilerGlass").visible)
            // A reply names whom it answers inline, before its text.
            compare(texts[1].text, Rtl.text("@سارا متن 2"))
            compare(texts[2].text, Rtl.text("@علی متن 3"))
            compare(texts[1].lineCount, 1)
            // Each reply lies inside its parent's column, one level further in.
            const x1 = texts[1].mapToItem(view, 0, 0).x
            const x2 = texts[2].mapToItem(view, 0, 0).x
            verify(texts[2].width < texts[1].width)
            verify(x2 >= x1)
            compare(all(view, "staffBadge", []).filter(b => b.visible).length, 1)
            compare(all(view, "deleteButton", []).filter(b => b.visible).length, 0)
        }

        // The name and the text stay plain, whatever they hold; the name is
        // orange and the text is not.
        function test_mentionIsPlainAndOrange() {
            const reply = scene.comment("4", "<b>x</b>", { replyTo: "<i>نیما</i>", comment_content: "<u>سلام</u> & خوش" })
            const view = createTemporaryObject(commentItem, scene, { source: reply })
            const body = findChild(view, "commentContent")
            tryCompare(body, "text", Rtl.text("@<i>نیما</i> <u>سلام</u> & خوش"))
            // Orange shows on screen only where the name is.
            const image = grabImage(body)
            const orangeAt = []
            for (let x = 0; x < image.width; ++x)
                for (let y = 0; y < image.height; ++y) {
                    const c = image.pixel(x, y)
                    if (c.r > 0.85 && c.g > 0.45 && c.g < 0.75 && c.b < 0.25) {
                        orangeAt.push(x)
                        break
                    }
                }
            verify(orangeAt.length > 0, "no orange in the body")
            // Right to left: the name, at the right, before the text.
            verify(Math.min.apply(null, orangeAt) > body.width / 2, "orange at " + Math.min.apply(null, orangeAt))
        }

        // A comment stands as tall as what it shows once laid out: the
        // spoiler cover as tall as the blurred text, the text as tall as
        // its lines at the width it was given, the actions right below.
        function test_heightsFollowTheWidth_data() {
            const words = "در پایان فیلم معلوم می‌شود که قاتل خود کارآگاه بوده و همه چیز را از ابتدا برنامه‌ریزی کرده بود."
            return [{ tag: "spoiler", extra: { spoile: true, comment_content: words }, part: "spoilerGlass" },
                    { tag: "text", extra: { comment_content: words + " " + words }, part: "commentContent" }]
        }
        function test_heightsFollowTheWidth(data) {
            const view = createTemporaryObject(commentItem, scene, { width: 600, source: scene.comment("5", "سارا", data.extra) })
            let part = null
            tryVerify(() => (part = all(view, data.part, []).filter(p => p.visible)[0]) !== undefined)
            // The actions are incubated over the next frames.
            let like = null
            tryVerify(() => (like = all(view, "likeButton", [])[0]) !== undefined)
            waitForRendering(view)
            tryCompare(part, "height", part.implicitHeight)
            verify(part.implicitHeight < 120, "as tall as " + part.implicitHeight)
            // The actions follow the part (6 px apart in the column).
            const partBottom = part.mapToItem(view, 0, part.height).y
            const likeTop = like.mapToItem(view, 0, 0).y
            verify(Math.abs(likeTop - partBottom - 6) <= 1, "the actions at " + likeTop + ", the part ends at " + partBottom)
        }

        // The reply form is made when it is opened and goes when it closes,
        // at the top comment and at a reply.
        function test_replyFormMadeWhenOpened_data() {
            return [{ tag: "top", depth: 0 }, { tag: "reply", depth: 1 }]
        }
        function test_replyFormMadeWhenOpened(data) {
            const reply = scene.comment("2", "علی", { replyTo: "سارا" })
            const top = scene.comment("1", "سارا", { replies: [reply] })
            const view = createTemporaryObject(commentItem, scene, { source: top })
            tryVerify(() => all(view, "replyForm", []).length === 2)
            const forms = all(view, "replyForm", [])
            // Nothing created while closed.
            compare(forms[0].item, null)
            compare(forms[1].item, null)
            compare(all(view, "commentText", []).length, 0)
            const state = data.depth === 0 ? view.shown : view.shown.replyStates[0]
            state.toggleReplying()
            tryVerify(() => forms[data.depth].item !== null)
            compare(forms[1 - data.depth].item, null)
            compare(all(view, "commentText", []).length, 1)
            compare(forms[data.depth].item.replyId, data.depth === 0 ? "1" : "2")
            state.toggleReplying()
            tryVerify(() => forms[data.depth].item === null)
        }
    }
}
