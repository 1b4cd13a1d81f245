/*
 * Checks how loosely typed JSON values are read as text, integers, doubles, booleans and objects,
 * and how HTML entities are decoded. Most tests come in pairs: a _data slot fills a table, and the
 * slot of the same name runs once per row, fetching the columns by name. Optional results pass
 * through the show overloads, so one QString column can hold both a value and its absence. The
 * last test covers what the JSON type itself must keep: key order and the difference between 5 and
 * 5.0.
 */
#include "core/json/coercion.h"
#include "support/metatypes.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace velmora;

namespace {
// Needed for lists and objects: Json("[1]") would be a string holding three characters, not a
// list.
Json j(const char *text)
{
    return Json::parse(text);
}
// Stands for an empty optional in the tables. A real result with this same text would look absent,
// so no row should use it as a value.
const QString absent = QStringLiteral("<null>");
QString show(const std::optional<QString> &v)
{
    return v ? *v : absent;
}
QString show(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : absent;
}
// Goes through doubleText, so the rows also fix the written form: the integer 5 read as a number
// shows as "5.0". Comparing text also makes a NaN row possible, since NaN never equals itself.
QString show(const std::optional<double> &v)
{
    return v ? doubleText(*v) : absent;
}
} // namespace

class TestCoercion : public QObject
{
    Q_OBJECT

private slots:
    void str_data();
    void str();
    void text_data();
    void text();
    void integer_data();
    void integer();
    void number_data();
    void number();
    void boolean_data();
    void boolean();
    void objects();
    void decodeEntities_data();
    void decodeEntities();
    void keyOrderAndNumberKinds();
};

// Doubles are written in fixed notation from 0.000001 up to 1e20 and with an exponent at 1e-7 and
// 1e21. A whole double keeps its ".0", which tells 3.0 from the integer 3.
void TestCoercion::str_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << Json("abc") << "abc";
    QTest::newRow("empty text") << Json("") << "";
    QTest::newRow("zero") << Json(0) << "0";
    QTest::newRow("negative") << Json(-42) << "-42";
    QTest::newRow("float") << Json(2.5) << "2.5";
    QTest::newRow("whole float") << Json(3.0) << "3.0";
    QTest::newRow("tiny") << Json(1e-7) << "1e-7";
    QTest::newRow("small but fixed") << Json(0.000001) << "0.000001";
    QTest::newRow("huge") << Json(1e21) << "1e+21";
    QTest::newRow("large but fixed") << Json(1e20) << "100000000000000000000.0";
    // The sum is not the double nearest to 0.3, so all 17 digits are needed to read the same value
    // back.
    QTest::newRow("shortest digits") << Json(0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("true") << Json(true) << "true";
    // Only true has a text form. False counts as absent, although the number 0 gives "0".
    QTest::newRow("false") << Json(false) << absent;
    QTest::newRow("null") << Json() << absent;
    QTest::newRow("list") << j("[1]") << absent;
    QTest::newRow("object") << j("{\"a\":1}") << absent;
}

void TestCoercion::str()
{
    QFETCH(Json, value);
    QFETCH(QString, expected);
    // The qualifier is required: inside the class the plain name finds the test slot, which takes
    // no argument. The same holds for the other calls written this way.
    QCOMPARE(show(velmora::str(value)), expected);
}

// Each row feeds one value to two functions. text drops a string made only of white space, while
// nonEmpty drops just the empty one, so three blanks give absent and "   ". Neither trims what it
// returns.
void TestCoercion::text_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("nonEmpty");
    QTest::newRow("blanks") << Json("   ") << absent << "   ";
    QTest::newRow("empty") << Json("") << absent << absent;
    QTest::newRow("untrimmed") << Json(" a ") << " a "
                               << " a ";
    // Unicode spaces count as white space too, not just ASCII blanks.
    QTest::newRow("no-break space only") << Json("\u00a0\u3000") << absent << "\u00a0\u3000";
    // U+200C is a joiner control, not white space.
    QTest::newRow("zwnj") << Json("\u200c") << "\u200c"
                          << "\u200c";
    QTest::newRow("number") << Json(7) << "7"
                            << "7";
    QTest::newRow("false") << Json(false) << absent << absent;
}

void TestCoercion::text()
{
    QFETCH(Json, value);
    QFETCH(QString, text);
    QFETCH(QString, nonEmpty);
    QCOMPARE(show(velmora::text(value)), text);
    QCOMPARE(show(velmora::nonEmpty(value)), nonEmpty);
}

// Fractions are cut toward zero, so "-7.9" gives -7 and not -8. Text may have blanks around it, a
// sign, a hex prefix or an exponent, but all of it must be a number: "12px" gives nothing rather
// than 12.
void TestCoercion::integer_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("int") << Json(12) << "12";
    QTest::newRow("padded text") << Json(" 12 ") << "12";
    QTest::newRow("float text") << Json("12.9") << "12";
    QTest::newRow("negative float text") << Json("-7.9") << "-7";
    QTest::newRow("negative float") << Json(-3.7) << "-3";
    QTest::newRow("hex text") << Json("0x1F") << "31";
    QTest::newRow("signed text") << Json("+5") << "5";
    QTest::newRow("exponent text") << Json("1e3") << "1000";
    QTest::newRow("letters") << Json("abc") << absent;
    QTest::newRow("empty text") << Json("") << absent;
    QTest::newRow("true") << Json(true) << absent;
    QTest::newRow("null") << Json() << absent;
    // number accepts these words, but they have no integer value.
    QTest::newRow("nan text") << Json("NaN") << absent;
    QTest::newRow("infinity text") << Json("Infinity") << absent;
    QTest::newRow("list") << j("[1]") << absent;
    // Both 64-bit limits must come through digit for digit. A detour through double would round
    // this one up to 9223372036854775808, which no longer fits.
    QTest::newRow("max") << Json("9223372036854775807") << "9223372036854775807";
    QTest::newRow("min") << Json("-9223372036854775808") << "-9223372036854775808";
    // Out of range means absent, not clamped. Casting such a double to qint64 is undefined in C++,
    // so the range has to be tested before the cast.
    QTest::newRow("beyond 64 bits as float") << Json(1e30) << absent;
    QTest::newRow("trailing junk") << Json("12px") << absent;
}

void TestCoercion::integer()
{
    QFETCH(Json, value);
    QFETCH(QString, expected);
    QCOMPARE(show(velmora::integer(value)), expected);
}

void TestCoercion::number_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("int") << Json(5) << "5.0";
    QTest::newRow("float") << Json(2.25) << "2.25";
    QTest::newRow("exponent text") << Json("1e3") << "1000.0";
    QTest::newRow("padded text") << Json(" -0.5 ") << "-0.5";
    QTest::newRow("leading point") << Json(".5") << "0.5";
    // The words for NaN and the infinities are valid input here and yield those doubles.
    QTest::newRow("nan word") << Json("NaN") << "NaN";
    QTest::newRow("infinity word") << Json("-Infinity") << "-Infinity";
    QTest::newRow("true") << Json(true) << absent;
    QTest::newRow("letters") << Json("1.2.3") << absent;
    QTest::newRow("bare exponent") << Json("1e") << absent;
    QTest::newRow("null") << Json() << absent;
}

void TestCoercion::number()
{
    QFETCH(Json, value);
    QFETCH(QString, expected);
    QCOMPARE(show(velmora::number(value)), expected);
}

// The result is a plain bool, so there is no absent case: null, lists and objects read as false,
// even a list holding true. Text is false when it is empty, "0" or "false" in any case with blanks
// around it.
void TestCoercion::boolean_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << Json(true) << true;
    QTest::newRow("false") << Json(false) << false;
    QTest::newRow("FALSE and blank") << Json("FALSE ") << false;
    QTest::newRow("zero text") << Json("0") << false;
    QTest::newRow("empty text") << Json("") << false;
    QTest::newRow("yes") << Json("yes") << true;
    // Words are not interpreted, so "no" and "off" are true like other non-empty text.
    QTest::newRow("no") << Json("no") << true;
    QTest::newRow("off") << Json("off") << true;
    QTest::newRow("zero float") << Json(0.0) << false;
    QTest::newRow("one") << Json(1) << true;
    QTest::newRow("null") << Json() << false;
    QTest::newRow("list") << j("[true]") << false;
    QTest::newRow("object") << j("{}") << false;
}

void TestCoercion::boolean()
{
    QFETCH(Json, value);
    QFETCH(bool, expected);
    QCOMPARE(velmora::boolean(value), expected);
}

void TestCoercion::objects()
{
    const Json numbered = j(R"({"1": {"a": 1}, "2": 5, "3": {"b": 2}})");
    // An object is accepted in place of a list: its values are taken in key order and those that
    // are not objects are dropped. Here the 5 under "2" goes, leaving "1" and "3".
    auto list = objList(numbered);
    QCOMPARE(list.size(), size_t(2));
    // The list holds pointers into numbered, so it must not outlive that value.
    QCOMPARE(list[0], &numbered["1"]); // the decoded objects, not copies
    QCOMPARE(list[1]->begin().key(), std::string("b"));

    // The string, the null and the nested empty list are skipped, which leaves two of five
    // elements.
    const Json mixed = j(R"([{"a": 1}, "x", null, [], {"c": 3}])");
    QCOMPARE(objList(mixed).size(), size_t(2));
    QVERIFY(objList(Json("x")).empty());
    QVERIFY(objList(Json()).empty());

    QCOMPARE(obj(numbered), &numbered);
    QVERIFY(!obj(mixed));
    QVERIFY(!obj(Json(1)));

    struct Model
    {
        qint64 a;
    };
    // The -1 would show up in the comparison below if the key were not read as an integer.
    const auto parsed =
        parse(numbered["1"], [](const Json &o) { return Model{velmora::integer(o["a"]).value_or(-1)}; });
    QVERIFY(parsed);
    QCOMPARE(parsed->a, 1);
    QVERIFY(!parse(Json("x"), [](const Json &) { return 0; }));

    // Missing keys and non-objects read as null without throwing.
    QVERIFY(field(numbered, "missing").is_null());
    QVERIFY(field(Json(5), "a").is_null());
}

void TestCoercion::decodeEntities_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no ampersand") << "plain"
                                  << "plain";
    QTest::newRow("decimal") << "a&#8211;b"
                             << "a\u2013b";
    QTest::newRow("hex lower x") << "&#x41;"
                                 << "A";
    QTest::newRow("hex upper X") << "&#X42;"
                                 << "B";
    QTest::newRow("named table") << "&amp;&quot;&apos;&lt;&gt;&hellip;&ndash;&mdash;"
                                 << "&\"'<>\u2026\u2013\u2014";
    // The result is U+0020, not the no-break space U+00A0 that the name stands for in HTML.
    QTest::newRow("nbsp is a plain space") << "a&nbsp;b"
                                           << "a b";
    QTest::newRow("unknown name") << "&copy;"
                                  << "&copy;";
    QTest::newRow("names are case-sensitive") << "&AMP;"
                                              << "&AMP;";
    // Code points end at U+10FFFF, so the reference stays as written.
    QTest::newRow("beyond unicode") << "&#99999999;"
                                    << "&#99999999;";
    // This number overflows even a 64-bit integer, so failure to read the digits must also leave
    // the text alone.
    QTest::newRow("beyond 64 bits") << "&#99999999999999999999999;"
                                    << "&#99999999999999999999999;";
    QTest::newRow("no semicolon") << "&amp x"
                                  << "&amp x";
    // Decoding is a single pass: "&amp;" becomes "&", and the "&lt;" this forms is not looked at
    // again.
    QTest::newRow("not decoded twice") << "&amp;lt;"
                                       << "&lt;";
    // 128512 is 0x1F600, above 0xFFFF, so QString needs a surrogate pair; a single 16-bit QChar
    // would cut it off.
    QTest::newRow("astral") << "&#128512;"
                            << "\U0001F600";
    QTest::newRow("persian kept") << "فیلم &amp; سریال"
                                  << "فیلم & سریال";
    QTest::newRow("lone ampersand") << "R&B"
                                    << "R&B";
}

void TestCoercion::decodeEntities()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(velmora::decodeEntities(input), expected);
}

void TestCoercion::keyOrderAndNumberKinds()
{
    // The keys are deliberately out of alphabetical order: a sorting map would return a, m, z.
    const Json value = j(R"({"z": 5, "a": 5.0, "m": 1})");
    QStringList keys;
    for (auto it = value.begin(); it != value.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys, QStringList({"z", "a", "m"}));
    QCOMPARE(show(velmora::str(value["z"])), QStringLiteral("5"));
    QCOMPARE(show(velmora::str(value["a"])), QStringLiteral("5.0"));
    QCOMPARE(QString::fromUtf8(dumpJson(value)), QStringLiteral(R"({"z":5,"a":5.0,"m":1})"));
}

QTEST_GUILESS_MAIN(TestCoercion)
#include "tst_coercion.moc"
