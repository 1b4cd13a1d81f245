/*
 * Checks the state behind an option list: which rows are ticked, what a click reports, and which
 * options a typed filter leaves. The tests set up an OptionListState through its setters and read
 * the outcome back, with no visual item involved. Value 0 stands for the row that means no
 * restriction, so the generated options start at 1. Selections arrive as a QVariant, a single
 * number in single mode and a list in multi mode.
 */
#include "ui/optionitem.h"

#include <QTest>

using namespace velmora;

class TestOptionList : public QObject
{
    Q_OBJECT

private slots:
    void ticked_data();
    void ticked();
    void choose_data();
    void choose();
    void filter_data();
    void filter();
    void readsPlainObjects();
};

namespace {

QVariantList ints(std::initializer_list<int> values)
{
    QVariantList list;
    for (int v : values)
        list << v;
    return list;
}

// Builds options labelled and valued 1 to count, in the variant form that setOptions takes. 0 is
// left out because it belongs to the first row.
QVariantList options(int count)
{
    QList<OptionItem> items;
    for (int i = 1; i <= count; ++i)
        items << OptionItem(QStringLiteral("گزینه %1").arg(i), i);
    return toVariantList(items);
}

} // namespace

void TestOptionList::ticked_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QVariant>("selected");
    QTest::addColumn<QList<qint64>>("ticked");
    QTest::newRow("single 0") << false << QVariant(0) << QList<qint64>{0};
    QTest::newRow("single 7") << false << QVariant(7) << QList<qint64>{7};
    // An empty multi selection ticks row 0, so the list doesn't look as if nothing applied.
    QTest::newRow("multi empty") << true << QVariant(QVariantList{}) << QList<qint64>{0};
    QTest::newRow("multi 3 5") << true << QVariant(ints({3, 5})) << QList<qint64>{3, 5};
    QTest::newRow("multi starting with 0") << true << QVariant(ints({0, 5})) << QList<qint64>{0, 5};
}

void TestOptionList::ticked()
{
    QFETCH(bool, multi);
    QFETCH(QVariant, selected);
    QFETCH(QList<qint64>, ticked);
    OptionListState state;
    state.setMulti(multi);
    state.setSelected(selected);
    // Going through 0 to 8 also proves that the other rows are not ticked; the range covers the
    // largest value in the table, 7.
    for (qint64 v = 0; v <= 8; ++v)
        QCOMPARE(state.isTicked(v), ticked.contains(v));
}

// In single mode a click reports the clicked value itself. In multi mode it toggles: 5 leaves {3,
// 5} as {3} and joins {3} as {3, 5}. Clicking 0 clears the selection and reports an empty list
// rather than a list holding 0.
void TestOptionList::choose_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QVariant>("selected");
    QTest::addColumn<qint64>("clicked");
    QTest::addColumn<QVariant>("reported");
    QTest::newRow("single row") << false << QVariant(0) << qint64(7) << QVariant(qint64(7));
    QTest::newRow("single first row") << false << QVariant(7) << qint64(0) << QVariant(qint64(0));
    QTest::newRow("multi untick") << true << QVariant(ints({3, 5})) << qint64(5) << QVariant(QVariantList{qint64(3)});
    QTest::newRow("multi tick") << true << QVariant(ints({3})) << qint64(5)
                                << QVariant(QVariantList{qint64(3), qint64(5)});
    QTest::newRow("multi first row") << true << QVariant(ints({3, 5})) << qint64(0) << QVariant(QVariantList{});
}

void TestOptionList::choose()
{
    QFETCH(bool, multi);
    QFETCH(QVariant, selected);
    QFETCH(qint64, clicked);
    QFETCH(QVariant, reported);
    OptionListState state;
    state.setMulti(multi);
    state.setSelected(selected);
    QCOMPARE(state.choose(clicked), reported);
}

// The filter appears from 13 options on; 12 still go without. Once the query has visible text the
// row for everything is hidden, even when nothing matches.
void TestOptionList::filter_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("showsFilter");
    QTest::addColumn<bool>("showsAllRow");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("12 options, no filter") << 12 << QString() << false << true << QStringList();
    QTest::newRow("13 options get one") << 13 << QString() << true << true << QStringList();
    // The query is trimmed at both ends, the no-break space included. What remains is matched as
    // part of the label, so it finds 1 and 10 to 13 but not 2 to 9.
    QTest::newRow("blanks around the text") << 13 << QStringLiteral("  گزینه 1\u00a0") << true << false
                                            << QStringList{"گزینه 1", "گزینه 10", "گزینه 11", "گزینه 12", "گزینه 13"};
    QTest::newRow("only blanks") << 13 << QStringLiteral("   ") << true << true << QStringList();
    QTest::newRow("no match") << 13 << QStringLiteral("x") << true << false << QStringList{};
}

void TestOptionList::filter()
{
    QFETCH(int, count);
    QFETCH(QString, query);
    QFETCH(bool, showsFilter);
    QFETCH(bool, showsAllRow);
    QFETCH(QStringList, shown);
    OptionListState state;
    state.setOptions(options(count));
    state.setQuery(query);
    QCOMPARE(state.showsFilter(), showsFilter);
    QCOMPARE(state.showsAllRow(), showsAllRow);
    QStringList labels;
    for (const OptionItem &item : state.shownItems())
        labels << item.label();
    // In rows that show everything the shown column is just a filler, so only the number of labels
    // is compared.
    if (showsAllRow)
        QCOMPARE(labels.size(), count);
    else
        QCOMPARE(labels, shown);
}

// Options may also come as plain maps with label and value keys, and must equal an OptionItem
// built directly.
void TestOptionList::readsPlainObjects()
{
    OptionListState state;
    state.setOptions({QVariantMap{{"label", "الف"}, {"value", 4}}});
    QCOMPARE(state.shownItems(), QList<OptionItem>{OptionItem(QStringLiteral("الف"), 4)});
}

QTEST_GUILESS_MAIN(TestOptionList)
#include "tst_optionlist.moc"
