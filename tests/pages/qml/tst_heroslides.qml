import QtQuick
import QtTest
import Velmora.Ui
import Velmora.Pages.Home

Item {
    id: scene
    width: 900
    height: 400
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component {
        id: slidesComponent
        HeroSlides {
            width: 760
            height: 360
        }
    }

    TestCase {
        name: "HeroSlides"
        when: windowShown

        function post(id, plot) {
            return { postId: id, postTitle: "Title " + id, movieName: "Name " + id, shortTitle: "",
                     thumbnail: "", plot: plot === undefined ? "plot " + id : plot }
        }
        function back(slides) {
            for (let i = 0; i < slides.children.length; ++i) {
                const child = slides.children[i]
                if (child !== slides.front && child.post !== undefined)
                    return child
            }
            return null
        }

        function test_anotherPostRisesWhileTheShownOneSinks() {
            const slides = createTemporaryObject(slidesComponent, scene)
            slides.show(post(1), false)
            const first = slides.front
            // The first post is there at once.
            compare(first.post.postId, 1)
            compare(first.opacity, 1)
            verify(!back(slides).visible)

            slides.show(post(2), false)
            const second = slides.front
            verify(second !== first)
            compare(second.post.postId, 2)
            compare(back(slides), first)
            compare(first.post.postId, 1) // the leaving slide keeps its post
            verify(first.visible && first.opacity > 0.5)
            verify(second.opacity < 0.5)
            verify(second.enabled && !first.enabled)
            tryCompare(first, "visible", false)
            tryCompare(second, "opacity", 1)

            // A quick third post takes the slide that was leaving.
            slides.show(post(3), false)
            slides.show(post(4), false)
            compare(slides.front.post.postId, 4)
            tryCompare(back(slides), "visible", false)
            tryCompare(slides.front, "opacity", 1)
        }

        function test_thePostAgainIsUpdatedInPlace() {
            const slides = createTemporaryObject(slidesComponent, scene)
            slides.show(post(1), false)
            const front = slides.front
            slides.show(post(1, "a new plot"), false)
            compare(slides.front, front)
            compare(front.post.plot, "a new plot")
            compare(front.opacity, 1)
            verify(!back(slides).visible)
        }

        function test_savedStaysWithItsSlide() {
            const slides = createTemporaryObject(slidesComponent, scene)
            slides.show(post(1), true)
            const first = slides.front
            compare(first.saved, true)
            slides.show(post(2), false)
            compare(first.saved, true)
            compare(slides.front.saved, false)
            slides.show(post(2), true)
            compare(slides.front.saved, true)
            compare(first.saved, true)
        }

        function test_actionsGetThePostInFront() {
            const opened = []
            const slides = createTemporaryObject(slidesComponent, scene, {
                openAction: function (p) { opened.push(p.postId) } })
            slides.show(post(1), false)
            slides.show(post(2), false)
            tryCompare(back(slides), "visible", false)
            const poster = findChild(slides, "heroPoster")
            verify(poster)
            mouseClick(poster)
            compare(opened, [2])
        }
    }
}
