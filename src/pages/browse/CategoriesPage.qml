pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Core
import Velmora.Ui
import Velmora.Pages.Browse

// "/categories": the service's categories with their title counts; a tile
// opens the category's browse page.
PageScroll {
    id: page

    CategoriesState {
        id: categories
    }

    PageHead {
        title: "دسته‌بندی"
    }
    CenterSpinner {
        visible: categories.query.state === QueryBuilder.AsyncLoading
        implicitHeight: visible ? 34 + 2 * padding : 0
    }
    ErrorRetry {
        objectName: "categoriesError"
        visible: categories.query.state === QueryBuilder.AsyncError
        implicitHeight: visible ? Math.max(minHeight, 200) : 0
        message: "خطا در دریافت اطلاعات"
        onRetry: categories.query.refetch()
    }
    AutoGrid {
        objectName: "categoriesGrid"
        visible: categories.query.state === QueryBuilder.AsyncData
        minTileWidth: 200
        spacing: 12

        Repeater {
            model: categories.tiles

            CategoryTile {
                required property var modelData
                objectName: "categoryTile"
                title: modelData.title
                subtitle: modelData.subtitle
                action: function () { RouterContext.go(modelData.link) }
            }
        }
    }
}
