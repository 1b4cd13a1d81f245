import QtQuick
import Velmora.Ui
import Velmora.Pages.Browse

// The filter bar of the movies and series lists: dubbing or subtitles, sort
// order, genre, release year and minimum IMDb score, and "حذف فیلترها" while
// one is set. It keeps no values of its own: it shows the page's filters and
// reports every choice (also of the value already set) to the page.
Flow {
    id: bar

    property BrowsePageState filters: null

    spacing: 10

    function choose(field: int, value: int) {
        if (bar.filters)
            bar.filters.setFilter(field, value)
    }

    Item {
        width: subOrDub.implicitWidth
        height: 36
        Segmented {
            id: subOrDub
            objectName: "subOrDubFilter"
            anchors.verticalCenter: parent.verticalCenter
            items: BrowsePages.subOrDubChoices
            value: bar.filters ? bar.filters.subOrDub : 0
            onChanged: value => bar.choose(BrowsePageState.SubOrDub, Number(value))
        }
    }
    SelectBox {
        objectName: "sortFilter"
        label: "ترتیب نمایش"
        options: BrowsePages.sortChoices
        value: bar.filters ? bar.filters.sort : 0
        onSelected: value => bar.choose(BrowsePageState.Sort, value)
    }
    SelectBox {
        objectName: "genreFilter"
        label: "ژانر"
        options: bar.filters ? bar.filters.genreChoices : []
        value: bar.filters ? bar.filters.genre : 0
        onSelected: value => bar.choose(BrowsePageState.Genre, value)
    }
    SelectBox {
        objectName: "releaseFilter"
        label: "سال انتشار"
        options: bar.filters ? bar.filters.releaseChoices : []
        value: bar.filters ? bar.filters.release : 0
        onSelected: value => bar.choose(BrowsePageState.Release, value)
    }
    SelectBox {
        objectName: "imdbFilter"
        label: "امتیاز IMDb"
        options: BrowsePages.imdbRateChoices
        value: bar.filters ? bar.filters.imdbRate : 0
        onSelected: value => bar.choose(BrowsePageState.ImdbRate, value)
    }
    Item {
        visible: bar.filters !== null && bar.filters.filtered
        width: clear.implicitWidth
        height: 36
        LinkText {
            id: clear
            objectName: "clearFilters"
            anchors.verticalCenter: parent.verticalCenter
            text: Rtl.text("حذف فیلترها")
            action: function () { if (bar.filters) bar.filters.clearFilters() }
        }
    }
}
