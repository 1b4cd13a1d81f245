/*
 * Checks that Prefs takes theme, title language and rail state from the global storage, writes
 * toggles back to it and picks the title to show for a post. One Storage in a temporary folder
 * serves the whole run and is emptied before each case. Cases that need stored values put them
 * there first and build their Prefs afterwards. The last ones come in from the script side: a post
 * made by a JavaScript engine, and the Prefs object that a QML import sees.
 */
#include "core/base/tasks.h"
#include "core/store/storage.h"
#include "state/prefs.h"
#include "support/qmlwarnings.h"

#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The QML module is linked in statically. Without this line its types would not be registered and
// the import in qmlSeesTheOneInstance() would fail.
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)

using namespace velmora;

class TestPrefs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void readsStoredValues_data();
    void readsStoredValues();
    void togglesStoreAtOnce();
    void titleFor_data();
    void titleFor();
    void titleOfPost();
    void titleOfPostFromQml_data();
    void titleOfPostFromQml();
    void qmlSeesTheOneInstance();

private:
    // Declared before the store and so destroyed after it: the storage is gone before its folder
    // is removed.
    QTemporaryDir dir;
    std::unique_ptr<Storage> store;
};

void TestPrefs::initTestCase()
{
    velmora::testing::failOnQmlWarnings();
    store.reset(velmora::waitFor(Storage::open(dir.path())));
    // The global only points at the storage; the member above owns it. Prefs gets no storage
    // passed in, so this must be set before one is built.
    storage = store.get();
}

void TestPrefs::init()
{
    // The predicate accepts all keys. Values left by one data row would otherwise replace the
    // defaults that the next row expects.
    storage->removeWhere([](const QString &) { return true; });
}

void TestPrefs::readsStoredValues_data()
{
    QTest::addColumn<QByteArray>("stored"); // the store's content as JSON
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("titleType");
    QTest::addColumn<bool>("railOpen");

    // The defaults: dark theme, fa titles, open rail.
    QTest::newRow("empty store") << QByteArray("{}") << "AppTheme.dark"
                                 << "TitleType.fa" << true;
    QTest::newRow("light, en, closed") << QByteArray(R"({"theme":"light","shortTitleType":"en","railOpen":false})")
                                       << "AppTheme.light"
                                       << "TitleType.en" << false;
    // Stored texts are matched with their case, so "Light" and "EN" count as unknown and give the
    // defaults.
    QTest::newRow("unknown texts") << QByteArray(R"({"theme":"Light","shortTitleType":"EN"})") << "AppTheme.dark"
                                   << "TitleType.fa" << true;
    // The text "false" is not the boolean false, so the rail stays open.
    QTest::newRow("wrong types") << QByteArray(R"({"theme":1,"shortTitleType":["en"],"railOpen":"false"})")
                                 << "AppTheme.dark"
                                 << "TitleType.fa" << true;
}

void TestPrefs::readsStoredValues()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, theme);
    QFETCH(QString, titleType);
    QFETCH(bool, railOpen);
    const Json values = Json::parse(stored.toStdString());
    // The keys of the JSON object become storage keys. An empty object stores nothing and leaves
    // the defaults to be tested.
    for (auto it = values.begin(); it != values.end(); ++it)
        storage->set(fromStd(it.key()), it.value());
    Prefs prefs(nullptr);
    QCOMPARE(Prefs::toString(prefs.theme()), theme);
    QCOMPARE(Prefs::toString(prefs.titleType()), titleType);
    QCOMPARE(prefs.railOpen(), railOpen);
    // The static reading needs no Prefs object and must come to the same theme.
    QCOMPARE(Prefs::storedTheme(), prefs.theme());
}

void TestPrefs::togglesStoreAtOnce()
{
    Prefs prefs(nullptr);
    QSignalSpy changed(&prefs, &Prefs::changed);
    // The store is empty, so the theme starts at dark: the first toggle writes "light", the second
    // "dark" again.
    prefs.toggleTheme();
    QCOMPARE(storage->getString("theme"), QStringLiteral("light"));
    prefs.toggleTheme();
    QCOMPARE(storage->getString("theme"), QStringLiteral("dark"));
    prefs.toggleTitleType();
    QCOMPARE(storage->getString("shortTitleType"), QStringLiteral("en"));
    prefs.toggleRail();
    // Stored as a JSON boolean, the form readsStoredValues() expects, and not as text.
    QVERIFY(storage->getValue("railOpen") == false);
    // Two theme toggles, one for the title type and one for the rail: one signal each.
    QCOMPARE(changed.count(), 4);

    // A second object has nothing but the storage to go by, so it shows that the toggles were
    // really written.
    Prefs again(nullptr);
    QCOMPARE(again.titleType(), TitleType::En);
    QVERIFY(!again.railOpen());
}

// In fa the movie name comes first, in en the short title. If that one is missing, both fall back
// to the post title without its leading "دانلود" and the blanks after it.
void TestPrefs::titleFor_data()
{
    QTest::addColumn<bool>("en");
    QTest::addColumn<std::optional<QString>>("movieName");
    QTest::addColumn<QString>("postTitle");
    QTest::addColumn<std::optional<QString>>("shortTitle");
    QTest::addColumn<QString>("title");

    const std::optional<QString> none;
    QTest::newRow("fa with movie name") << false << std::optional<QString>("مرد عنکبوتی") << "دانلود فیلم x"
                                        << std::optional<QString>("Spider") << "مرد عنکبوتی";
    QTest::newRow("en with short title") << true << std::optional<QString>("مرد عنکبوتی") << "x"
                                         << std::optional<QString>("Spider") << "Spider";
    // The movie name "m" is not used in en. The whole run of space, tab and space goes with the
    // prefix.
    QTest::newRow("en without short title")
        << true << std::optional<QString>("m") << "دانلود \t فیلم Up 2009" << none << "فیلم Up 2009";
    QTest::newRow("prefix without a blank stays") << false << none << "دانلودها" << none << "دانلودها";
    QTest::newRow("prefix only in the middle") << false << none << "فیلم دانلود x" << none << "فیلم دانلود x";
    QTest::newRow("zero-width non-joiner is no blank")
        << false << none << QStringLiteral("دانلود\u200cها") << none << QStringLiteral("دانلود\u200cها");
}

void TestPrefs::titleFor()
{
    QFETCH(bool, en);
    QFETCH(std::optional<QString>, movieName);
    QFETCH(QString, postTitle);
    QFETCH(std::optional<QString>, shortTitle);
    QFETCH(QString, title);
    // Only en is stored; fa rows rely on the default of an emptied store.
    if (en)
        storage->set("shortTitleType", "en");
    Prefs prefs(nullptr);
    QCOMPARE(prefs.titleFor(movieName, postTitle, shortTitle), title);
}

void TestPrefs::titleOfPost()
{
    Prefs prefs(nullptr);
    const Json post = {{"ID", 1}, {"post_title", "دانلود سریال Dark"}, {"movie_name", ""}, {"short_title", "Dark"}};
    QCOMPARE(prefs.titleOf(post), QStringLiteral("سریال Dark")); // an empty movie name counts as absent
    // The map has no short title, so after the switch to en it falls back to the stripped post
    // title, while the JSON post above has "Dark" to show.
    QVariantMap map{{"post_title", "دانلود سریال Dark"}, {"movie_name", "تاریکی"}};
    QCOMPARE(prefs.titleOf(map), QStringLiteral("تاریکی"));
    prefs.toggleTitleType();
    QCOMPARE(prefs.titleOf(post), QStringLiteral("Dark"));
    QCOMPARE(prefs.titleOf(map), QStringLiteral("سریال Dark"));
}

void TestPrefs::titleOfPostFromQml_data()
{
    // A post as QML hands it to titleOf; the C++ reading of the same JSON decides.
    QTest::addColumn<QString>("post");
    QTest::addColumn<bool>("en");
    QTest::newRow("numeric movie name") << R"({"movie_name": 1917, "post_title": "دانلود فیلم"})" << false;
    QTest::newRow("fractional movie name") << R"({"movie_name": 2.5, "post_title": "فیلم"})" << false;
    // Too large for 32 bits, so JavaScript holds it as a double. Both readings must still give the
    // same title.
    QTest::newRow("large movie name") << R"({"movie_name": 12345678901, "post_title": "فیلم"})" << false;
    QTest::newRow("numeric short title") << R"({"short_title": 1917, "post_title": "فیلم"})" << true;
    QTest::newRow("numeric post title") << R"({"post_title": 1917})" << false;
    QTest::newRow("true movie name") << R"({"movie_name": true, "post_title": "فیلم"})" << false;
    QTest::newRow("list movie name") << R"({"movie_name": ["x"], "post_title": "دانلود فیلم"})" << false;
    QTest::newRow("null short title") << R"({"short_title": null, "post_title": "دانلود  Dark"})" << true;
}

void TestPrefs::titleOfPostFromQml()
{
    QFETCH(QString, post);
    QFETCH(bool, en);
    Prefs prefs(nullptr);
    if (en)
        prefs.toggleTitleType();
    QJSEngine engine;
    // Without the parentheses the leading brace would open a block statement, not an object
    // literal.
    const QJSValue value = engine.evaluate(QStringLiteral("(") + post + QStringLiteral(")"));
    QVERIFY(!value.isError());
    const QVariantMap map = value.toVariant().toMap();
    // Compares two readings of one post rather than fixed texts, so the rows hold for whatever the
    // C++ side makes of odd types.
    QCOMPARE(prefs.titleOf(map), prefs.titleOf(parseJsonLenient(post.toUtf8())));
    // One row is pinned to a fixed text, since two readings that agree could both be wrong.
    if (QTest::currentDataTag() == QLatin1String("numeric movie name"))
        QCOMPARE(prefs.titleOf(map), QStringLiteral("1917"));
}

void TestPrefs::qmlSeesTheOneInstance()
{
    // What QML toggles is what C++ reads: one object, not one each.
    QQmlEngine engine;
    // The module is looked up in the resources built into the program, not in a folder on disk.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Velmora.State\nQtObject { property QtObject prefs: Prefs }", QUrl());
    // create() hands the object to the caller. It is declared last and so goes before the
    // component and the engine it depends on.
    std::unique_ptr<QObject> probe(component.create());
    QVERIFY2(probe, qPrintable(component.errorString()));
    // Compares addresses: an equal but separate object would not do.
    QCOMPARE(probe->property("prefs").value<QObject *>(), Prefs::instance());
}

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
