// Values found in JSON text by their place: each span is the value the
// whole text's parse holds there, whatever strings, escapes, blanks and
// nesting surround it.

#include "core/json/jsonscan.h"

#include <QTest>

using namespace velmora;

// Each data row is parsed as a whole and also put together again from the spans the scan reports.
// The two must be equal, so the parser is the measure and no offsets are written by hand.
class TestJsonScan : public QObject
{
    Q_OBJECT

private slots:
    void spansAreTheParsedValues_data();
    void spansAreTheParsedValues();
    void notAContainer();
};

void TestJsonScan::spansAreTheParsedValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty list") << QByteArray("[]") << 0;
    QTest::newRow("empty object, blanks") << QByteArray(" { \n\t} ") << 0;
    QTest::newRow("words and numbers") << QByteArray("[true,false,null,-1.5e3,0]") << 5;
    QTest::newRow("blanks everywhere") << QByteArray("[ 1 ,\r\n\t\"a\" , [ ] , { } ]") << 4;
    QTest::newRow("brackets and quotes inside strings")
        << QByteArray(R"([{"a":"]}[{","b\"]":"\\","c":"\\\""},"x"])") << 2;
    QTest::newRow("nested") << QByteArray(R"({"items":[{"id":"a","segments":[{"start":0}]},[[[]]]],"n":{}})") << 2;
    // The scan reports all three entries, repeated key included, so the count is 3 though the
    // parsed object holds two members.
    QTest::newRow("repeated key: the last value at the first place") << QByteArray(R"({"a":1,"b":2,"a":3})") << 3;
    QTest::newRow("unicode escapes and text") << QByteArray("[\"\\u0641\", \"فیلم\"]") << 2;
}

void TestJsonScan::spansAreTheParsedValues()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    const Json whole = Json::parse(text.toStdString());
    const qsizetype at = jsonscan::skipSpace(text, 0);
    // The value and the blanks after it must use up the text exactly, so a value that ends too
    // early or too late shows here.
    QCOMPARE(jsonscan::skipSpace(text, jsonscan::skipValue(text, at)), text.size());
    // The right empty container matters for the rows with no entries, where a null would not equal
    // [] or {}.
    Json rebuilt = whole.is_object() ? Json::object() : Json::array();
    int seen = 0;
    jsonscan::eachEntry(text, at, [&](qsizetype keyFrom, qsizetype keyTo, qsizetype from, qsizetype to) {
        ++seen;
        const Json value = jsonscan::parseSpan(text, from, to);
        // QVERIFY returns from the lambda only: the failure is recorded, but the scan goes on to
        // the next entry.
        QVERIFY(!value.is_discarded());
        if (whole.is_object()) {
            const Json key = jsonscan::parseSpan(text, keyFrom, keyTo);
            QVERIFY(key.is_string());
            // Assigning by key lets a later value replace an earlier one: a is set to 1, then to
            // 3.
            rebuilt[key.get<std::string>()] = value;
        } else {
            QCOMPARE(keyFrom, keyTo);
            rebuilt.push_back(value);
        }
    });
    QCOMPARE(seen, count);
    QVERIFY2(rebuilt == whole, rebuilt.dump().c_str());
    // The values alone, the same spans.
    int members = 0;
    jsonscan::eachMember(text, at, [&](qsizetype, qsizetype) { ++members; });
    QCOMPARE(members, count);
}

void TestJsonScan::notAContainer()
{
    for (const QByteArray &text : {QByteArray("\"[1]\""), QByteArray("12"), QByteArray("")}) {
        int seen = 0;
        jsonscan::eachMember(text, 0, [&](qsizetype, qsizetype) { ++seen; });
        // Positions before the start and at the end must give no callback either.
        jsonscan::eachMember(text, -1, [&](qsizetype, qsizetype) { ++seen; });
        jsonscan::eachMember(text, text.size(), [&](qsizetype, qsizetype) { ++seen; });
        QCOMPARE(seen, 0);
    }
    // A string's end is found past escaped quotes; an unterminated one ends the text.
    const QByteArray escaped(R"("a\"b\\" , 1)");
    QCOMPARE(jsonscan::skipValue(escaped, 0), qsizetype(8));
    QCOMPARE(jsonscan::skipValue(QByteArray("\"open"), 0), qsizetype(5));
}

QTEST_GUILESS_MAIN(TestJsonScan)
#include "tst_jsonscan.moc"
