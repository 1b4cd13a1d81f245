// Qt 6.4: not "pragma ComponentBehavior: Bound": the page's list view
// (CommentsSection) creates its header in a context of its own, and the
// title's sections given to it are created there; a bound component is not
// created at all there. The components read this file's ids as an unbound
// component does.
// qmllint disable unqualified
import QtQuick
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Title

// The detail page of one film or series: the hero, the links, the cast, the
// related titles and lists, and the comments, all in one list view whose
// rows are the comments (CommentsSection).
Rectangle {
    id: page

    property real postId: 0
    property bool resume: false

    readonly property TitleView view: titleState.view
    // The links section while it is built.
    property Item linksItem: null
    // The page's list while it is built.
    property ListView scroll: null

    // Scrolls until the links section's top reaches the top of the view.
    function scrollToLinks() {
        if (!linksItem || !scroll)
            return
        const top = linksItem.mapToItem(scroll.contentItem, 0, 0).y
        const end = Math.max(scroll.originY, scroll.originY + scroll.contentHeight - scroll.height)
        scrollAnimation.stop()
        scrollAnimation.target = scroll
        scrollAnimation.to = Math.max(scroll.originY, Math.min(top, end))
        scrollAnimation.start()
    }

    color: Theme.colors.background

    TitleState {
        id: titleState
        resume: page.resume
        postId: page.postId
    }

    NumberAnimation {
        id: scrollAnimation
        property: "contentY"
        duration: 400
        easing.type: Easing.InOutQuad
    }

    // A titled section of the page.
    component PageSection: Column {
        id: section
        property string title: ""
        default property alias body: holder.data
        spacing: 14
        SectionTitle {
            width: parent.width
            title: section.title
        }
        StretchColumn {
            id: holder
            width: section.width
            spacing: 12
        }
    }

    CenterSpinner {
        anchors.fill: parent
        padding: 120
        visible: titleState.query.state === QueryBuilder.AsyncLoading
    }

    ErrorRetry {
        objectName: "titleError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 480)
        visible: titleState.query.state === QueryBuilder.AsyncError
        message: "خطا در بارگذاری اطلاعات"
        onRetry: titleState.query.refetch()
    }

    // The loaded title's list; created afresh for every new view state.
    Repeater {
        model: page.view ? [page.view] : []
        delegate: CommentsSection {
            id: titleView
            objectName: "titleScroll"
            required property TitleView modelData
            width: page.width
            height: page.height
            postId: modelData.postId
            Component.onCompleted: page.scroll = titleView
            Component.onDestruction: if (page.scroll === titleView) page.scroll = null

            head: Column {
                width: titleView.width
                spacing: 32

                TitleHero {
                    width: parent.width
                    view: titleView.modelData
                    watchAction: function () { page.scrollToLinks() }
                    addToListAction: function () {
                        ListDialogs.addToList(page, titleView.modelData.postId, titleView.modelData.title)
                    }
                }

                PageSection {
                    id: linksSection
                    objectName: "linksSection"
                    Component.onCompleted: page.linksItem = linksSection
                    Component.onDestruction: if (page.linksItem === linksSection) page.linksItem = null
                    x: 32
                    width: parent.width - 64
                    title: titleView.modelData.isSerial ? "قسمت‌ها" : "لینک‌های تماشا و دانلود"

                    Rectangle {
                        visible: titleView.modelData.downloadMessage !== ""
                        implicitHeight: noticeText.implicitHeight + 24
                        radius: 10
                        color: Qt.rgba(1, 0.6, 0, 0.12)
                        border.color: Qt.rgba(1, 0.6, 0, 0.45)
                        Text {
                            id: noticeText
                            x: 12
                            y: 12
                            width: parent.width - 24
                            text: Rtl.text(titleView.modelData.downloadMessage)
                            textFormat: Text.PlainText
                            color: Theme.colors.text
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                    }
                    MovieLinks {
                        visible: !titleView.modelData.isSerial
                        links: titleView.modelData.links
                    }
                    SeriesLinks {
                        visible: titleView.modelData.isSerial
                        links: titleView.modelData.links
                    }
                }

                Shelf {
                    id: castShelf
                    x: 32
                    width: parent.width - 64
                    visible: titleView.modelData.cast.length > 0
                    title: "بازیگران و عوامل"
                    itemWidth: 120
                    rowHeight: 154
                    model: titleView.modelData.cast
                    delegate: HoverCard {
                        id: person
                        required property var modelData
                        width: 120
                        height: 154
                        action: function () { RouterContext.go(person.modelData.location) }
                        Column {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 6
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 96
                                height: 96
                                radius: 48
                                color: Theme.colors.raised
                                border.width: 2
                                border.color: person.hovered ? Theme.orange : Theme.colors.border
                                NetPicture {
                                    anchors.fill: parent
                                    anchors.margins: 2
                                    radius: 46
                                    url: person.modelData.thumb
                                    fallback: "qrc:/Velmora/Ui/assets/img/noimage.jpg"
                                }
                            }
                            Text {
                                width: 116
                                horizontalAlignment: Text.AlignHCenter
                                text: person.modelData.name
                                textFormat: Text.PlainText
                                color: Theme.colors.text
                                font.pixelSize: 13
                                elide: Text.ElideRight
                            }
                            Text {
                                width: 116
                                horizontalAlignment: Text.AlignHCenter
                                text: Rtl.text(person.modelData.role)
                                textFormat: Text.PlainText
                                color: Theme.colors.textDim
                                font.pixelSize: 11
                            }
                        }
                    }
                }

                Shelf {
                    x: 32
                    width: parent.width - 64
                    visible: titleState.related.length > 0
                    title: "عنوان‌های مشابه"
                    itemWidth: 164
                    rowHeight: 316
                    model: titleState.related
                    delegate: PosterCard {
                        required property var modelData
                        width: 164
                        height: 316
                        postId: modelData.postId
                        postTitle: modelData.postTitle
                        movieName: modelData.movieName
                        shortTitle: modelData.shortTitle
                        thumbnail: modelData.thumbnail
                        imdbScore: modelData.imdbScore
                        hasScore: modelData.hasScore
                        year: modelData.year
                        genre: modelData.genre
                        update: modelData.update
                        dubbed: modelData.dubbed
                        subtitle: modelData.subtitle
                    }
                }

                RelatedListsShelf {
                    x: 32
                    width: parent.width - 64
                    postId: titleView.modelData.postId
                }
            }
        }
    }
}
