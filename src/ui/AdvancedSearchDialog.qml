pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora.Ui

// The advanced search: the search text, the content type, the language and
// five filter fields, each of which opens its option list in place of the
// main view. Closes with the edited query (its location parameters) on
// "جستجو کن" or Enter, and without a result otherwise.
EscHandler {
    id: root

    // The query to start from, as location parameters.
    property var query: ({})
    readonly property AdvancedSearchState search: AdvancedSearchState {}

    function submit() {
        if (root.route)
            root.route.done(root.search.result())
    }

    escapeAction: function () {
        if (root.search.escape() && root.route)
            root.route.dismiss()
    }

    Component.onCompleted: {
        search.query = root.query
        search.start()
    }

    AppDialog {
        id: card
        objectName: "advancedSearch"
        preferredWidth: 500
        maxHeight: 700
        headerItem: Item {
            implicitHeight: root.search.openKey === "" ? mainTitle.implicitHeight : back.implicitHeight

            Text {
                id: mainTitle
                visible: root.search.openKey === ""
                width: parent.width
                text: "جستجوی پیشرفته"
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.bold: true
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.6
                color: Theme.colors.text
            }

            HoverBox {
                id: back
                objectName: "fieldBack"
                visible: root.search.openKey !== ""
                anchors.left: parent.left
                horizontalPadding: 4
                verticalPadding: 2
                radius: 6
                fg: Theme.colors.text
                activeFg: Theme.colors.text
                action: function () { root.search.back() }

                Row {
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: Icons.ChevronBack
                        size: 18
                        color: back.foreground
                    }
                    Text {
                        objectName: "fieldName"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Rtl.text(root.search.openName)
                        textFormat: Text.PlainText
                        font.pixelSize: 17
                        font.bold: true
                        color: back.foreground
                    }
                }
            }
        }

        Item {
            implicitHeight: root.search.openKey === "" ? mainView.implicitHeight : fieldView.implicitHeight

            // Back from a field, the text box has the focus again, as at the start.
            Connections {
                target: root.search
                function onOpenKeyChanged() {
                    if (root.search.openKey === "")
                        textBox.forceFocus()
                }
            }

            Flickable {
                id: mainView
                anchors.fill: parent
                visible: root.search.openKey === ""
                implicitHeight: column.implicitHeight
                contentWidth: width
                contentHeight: column.implicitHeight
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: AppScrollBar {}

                // Clear of the scroll bar, which runs along the end edge
                // (mirrored: the left) while the fields scroll.
                ColumnLayout {
                    id: column
                    anchors.left: parent.left
                    width: parent.width - (mainView.interactive ? 12 : 0)
                    spacing: 0

                    TextBox {
                        id: textBox
                        objectName: "advancedText"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        hint: "جستجو فیلم و سریال..."
                        icon: Icons.Search
                        autofocus: true
                        text: root.search.text
                        onEdited: (value) => { root.search.text = value }
                        onSubmitted: root.submit()
                    }

                    Segmented {
                        objectName: "movieTypes"
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        expand: true
                        items: root.search.movieTypeChoices
                        value: root.search.movieType
                        onChanged: (value) => { root.search.movieType = value }
                    }

                    Segmented {
                        objectName: "languages"
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        expand: true
                        items: root.search.languageChoices
                        value: root.search.subOrDub
                        onChanged: (value) => { root.search.subOrDub = value }
                    }

                    Item { implicitHeight: 6 }

                    Repeater {
                        model: root.search.fields

                        FieldButton {
                            required property string key
                            required label
                            required active
                            objectName: "field_" + key
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            action: function () { root.search.open(key) }
                        }
                    }

                    Row {
                        Layout.topMargin: 16
                        // The end edge: left once mirrored.
                        Layout.alignment: Qt.AlignRight
                        spacing: 10

                        Btn {
                            objectName: "clearFilters"
                            visible: root.search.showsClear
                            kind: BtnKind.Ghost
                            label: "حذف فیلترها"
                            action: function () { root.search.clearFilters() }
                        }
                        Btn {
                            objectName: "submitSearch"
                            kind: BtnKind.Primary
                            label: "جستجو کن"
                            action: function () { root.submit() }
                        }
                    }
                }
            }

            // The open field's option list, made anew at each opening.
            Item {
                id: fieldView
                anchors.fill: parent
                visible: root.search.openKey !== ""
                implicitHeight: fieldList.count > 0 ? fieldList.itemAt(0).implicitHeight : 0

                Repeater {
                    id: fieldList
                    model: root.search.openKey === "" ? [] : [root.search.openKey]

                    OptionList {
                        required property string modelData
                        objectName: "fieldOptions"
                        anchors.fill: parent
                        multi: root.search.openMulti
                        allLabel: root.search.openAllLabel
                        options: root.search.openOptions
                        loading: root.search.openLoading
                        selected: root.search.openSelected
                        confirm: function () { root.search.back() }
                        onChanged: (choice) => { root.search.pick(modelData, choice) }
                    }
                }
            }
        }
    }
}
