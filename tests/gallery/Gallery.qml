// Qt 6.4: not "pragma ComponentBehavior: Bound": the grid's list view makes
// the head given to it in a context of its own, where a bound component is
// not made at all.
// qmllint disable unqualified
import QtQuick
import Velmora.Ui
import Velmora.Gallery
import Velmora.Pages.Title

// The shared views on pages of their own, for screenshots and benchmarks:
//   shelf    a shelf of posters above the grid of the demo service's titles;
//   grid     the grid alone (`limit` titles, 0 for all);
//   loading, empty, error   the grid's other states;
//   blank    a page with its heading only;
//   comments a title's rating and comments (a reply tree, a spoiler, staff
//            notes and the more button);
//   rating   a title's rating alone.
Rectangle {
    id: gallery

    property string scene: "shelf"
    property int limit: 0
    readonly property alias scrollView: page.view

    color: Theme.colors.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    readonly property var gridList: {
        switch (scene) {
        case "shelf":
        case "grid":
            return GalleryLists.posts(limit)
        case "loading":
            return GalleryLists.stalled()
        case "empty":
            return GalleryLists.empty()
        case "error":
            return GalleryLists.failing()
        default:
            return null
        }
    }
    readonly property var shelfList: scene === "shelf" ? GalleryLists.posts(20) : null

    PostGridView {
        id: page
        objectName: "galleryPage"
        anchors.fill: parent
        list: gallery.gridList
        onLoadMore: if (gallery.gridList) gallery.gridList.requestNext()

        head: StretchColumn {
            PageHead {
                width: parent.width
                title: "فیلم‌ها"
                subtitle: gallery.scene === "blank" ? "" : gallery.scene === "comments" || gallery.scene === "rating"
                                                          ? "امتیاز و نظرات یک عنوان" : "همه عنوان‌های نمونه"
            }
            Shelf {
                objectName: "galleryShelf"
                visible: gallery.scene === "shelf"
                height: visible ? implicitHeight : 0
                title: "تازه‌ترین‌ها"
                moreRoute: "/movies"
                model: gallery.shelfList
                delegate: Item {
                    id: item

                    required property real postId
                    required property string postTitle
                    required property string movieName
                    required property string shortTitle
                    required property string thumbnail
                    required property string imdbScore
                    required property bool hasScore
                    required property string year
                    required property string genre
                    required property string update
                    required property bool dubbed
                    required property bool subtitle

                    width: 164
                    height: 306

                    PosterCard {
                        anchors.fill: parent
                        postId: item.postId
                        postTitle: item.postTitle
                        movieName: item.movieName
                        shortTitle: item.shortTitle
                        thumbnail: item.thumbnail
                        imdbScore: item.imdbScore
                        hasScore: item.hasScore
                        year: item.year
                        genre: item.genre
                        update: item.update
                        dubbed: item.dubbed
                        subtitle: item.subtitle
                    }
                }
            }

            Item {
                visible: gallery.scene === "shelf"
                height: visible ? 28 : 0
            }

            Item {
                visible: gallery.scene === "comments" || gallery.scene === "rating"
                height: visible ? titleExtras.implicitHeight + 40 : 0

                Column {
                    id: titleExtras
                    x: 24
                    width: parent.width - 48
                    spacing: 24

                    TitleRating {
                        objectName: "galleryRating"
                        width: parent.width
                        post: ({ID: 7, userRate: "3.46", userRateCount: "124"})
                    }
                    CommentsSection {
                        objectName: "galleryComments"
                        visible: gallery.scene === "comments"
                        width: parent.width
                        // The comments are a list view, the page's own scroller.
                        height: visible ? 700 : 0
                        postId: visible ? 7 : 0
                    }
                }
            }
        }
    }
}
