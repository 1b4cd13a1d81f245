// The records of the downloads, their stored form and reading rules, file
// names, extensions and transfer plans.

#include "downloads/downloaditem.h"
#include "downloads/downloadjob.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>

using namespace velmora;

// Each function ending in _data fills a table, and Qt Test runs the function of the same name once
// for each row, so a new case is usually one more row. The tests share one piece of state, the
// process-wide switch for ignoring case in paths.
class TestDownloadItem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each row, even a failed one, so a test that turns the switch on
    // cannot change the results of the next.
    void cleanup() { downloadnames::caseInsensitive = false; }

    void sanitize_data();
    void sanitize();
    void extension_data();
    void extension();
    void downloadUrl_data();
    void downloadUrl();
    void caseOfPaths();

    void readItem_data();
    void readItem();
    void readSettings_data();
    void readSettings();
    void storedForm();

    void plan_data();
    void plan();
    void statusMessages();
    void contentRange_data();
    void contentRange();
    void subtitlePath_data();
    void subtitlePath();

    void invisibleCharactersDropped_data();
    void invisibleCharactersDropped();
    void onlyMediaExtensionsSaved_data();
    void onlyMediaExtensionsSaved();
    void longNamesFitTheFileSystem_data();
    void longNamesFitTheFileSystem();
    void pathsFitTheFileSystem_data();
    void pathsFitTheFileSystem();
    void subtitleTakesAFreeName_data();
    void subtitleTakesAFreeName();
};

// moc reads "//" inside raw strings as a comment.
#ifndef Q_MOC_RUN

void TestDownloadItem::sanitize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Film [1080p]"
                           << "Film [1080p]";
    // Nine forbidden characters become nine underscores, one for one, so the length stays the
    // same.
    QTest::newRow("each forbidden character") << "a<b>c:d\"e/f\\g|h?i*j"
                                              << "a_b_c_d_e_f_g_h_i_j";
    // Tab, line feed and 0x1F turn into underscores too. The last one is replaced and not trimmed,
    // hence the underscore at the end.
    QTest::newRow("control characters") << QString("a\tb\nc") + QChar(0x1F) << "a_b_c_";
    QTest::newRow("trimmed") << "  Film  "
                             << "Film";
    // Dots and blanks at the end are stripped together, whichever comes last. The next two rows
    // mix them in both orders.
    QTest::newRow("trailing dots") << "Film..."
                                   << "Film";
    QTest::newRow("dot then blank") << "Film. "
                                    << "Film";
    QTest::newRow("blank then dot") << "Film ."
                                    << "Film";
    // Nothing is left after the stripping, and an empty name cannot be a file, so a fixed word
    // takes its place.
    QTest::newRow("only dots and blanks") << " . .. "
                                          << "download";
    QTest::newRow("empty") << ""
                           << "download";
    QTest::newRow("dot dot") << ".."
                             << "download";
    // Replacing the slashes is what keeps the name inside its folder. The dots at the front may
    // stay, since without a separator they no longer mean a parent folder.
    QTest::newRow("climbing out") << "../../etc/passwd"
                                  << ".._.._etc_passwd";
    QTest::newRow("windows climbing") << "..\\..\\x"
                                      << ".._.._x";
    QTest::newRow("leading dot kept") << ".hidden"
                                      << ".hidden";
    // Windows reserves such names for devices, so a leading underscore makes an ordinary file name
    // of them.
    QTest::newRow("device name") << "CON"
                                 << "_CON";
    QTest::newRow("device name any case") << "nul"
                                          << "_nul";
    // The part before the first dot decides, so an extension does not make a device name harmless.
    // In the next row the blank before the dot is ignored as well.
    QTest::newRow("device name with extension") << "com1.part 2"
                                                << "_com1.part 2";
    QTest::newRow("device name with blank") << "aux .x"
                                            << "_aux .x";
    // The whole part has to match: COM10 and CONSOLE merely begin like a device name and stay
    // unchanged.
    QTest::newRow("not a device name") << "COM10"
                                       << "COM10";
    QTest::newRow("not a device name either") << "CONSOLE"
                                              << "CONSOLE";
    QTest::newRow("persian") << "فیلم: قسمت ۱"
                             << "فیلم_ قسمت ۱";
    QTest::newRow("too long") << QString(300, u'x') << QString(150, u'x');
    // A cut at 150 would leave 149 letters and one dot, and a result must not end in a dot, so 149
    // letters remain.
    QTest::newRow("too long, cut before dots") << QString(149, u'x') + QString(10, u'.') << QString(149, u'x');
    // The mark before a device name counts in the length.
    QTest::newRow("device name, too long") << "con." + QString(300, u'x') << "_con." + QString(145, u'x');
    // The input has exactly 150 characters. The underscore would make it 151, so one letter is
    // given up: 5 for "_nul." plus 145.
    QTest::newRow("device name, at the length") << "nul." + QString(146, u'x') << "_nul." + QString(145, u'x');
}

void TestDownloadItem::sanitize()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString result = sanitizeFileName(name);
    QCOMPARE(result, expected);
    // These checks hold for every row, whatever its expected text: no separator, no name that
    // means a folder, and at most 150 UTF-16 units.
    QVERIFY(!result.contains(u'/') && !result.contains(u'\\'));
    QVERIFY(result != u"." && result != u"..");
    QVERIFY(result.size() <= 150);
    // A name made once is made again unchanged.
    QCOMPARE(sanitizeFileName(result), result);
}

void TestDownloadItem::extension_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mkv") << "https://cdn/x/film.mkv"
                         << "mkv";
    QTest::newRow("upper case lowered") << "https://cdn/x/FILM.MKV"
                                        << "mkv";
    // The path ends at the question mark, so the dots in the query and the fragment do not count.
    QTest::newRow("query and fragment ignored") << "https://cdn/film.avi?sig=a.b#frag.c"
                                                << "avi";
    // Here the fragment begins first, and the question mark inside it starts no query. Looking for
    // the last dot in the whole address would give "zip".
    QTest::newRow("fragment first") << "https://cdn/film.srt#x?y.zip"
                                    << "srt";
    // Without a usable extension the answer is mp4, so the callers always get one.
    QTest::newRow("no dot") << "https://cdn/download/12345"
                            << "mp4";
    // Only the path is searched; otherwise the host would give "com".
    QTest::newRow("dot only in host") << "https://cdn.example.com/"
                                      << "mp4";
    QTest::newRow("six characters") << "https://cdn/a.abcdef"
                                    << "mp4";
    // The length alone does not decide: an unknown extension of five characters falls back just
    // like the one of six above.
    QTest::newRow("five characters") << "https://cdn/a.abcde"
                                     << "mp4";
    QTest::newRow("one character") << "https://cdn/a.7"
                                   << "mp4";
    QTest::newRow("empty after dot") << "https://cdn/a."
                                     << "mp4";
    QTest::newRow("not letters and digits") << "https://cdn/a.m_v"
                                            << "mp4";
    // The escape stands for a slash. It is neither decoded nor copied into the extension.
    QTest::newRow("percent escape") << "https://cdn/a.%2Fx"
                                    << "mp4";
    QTest::newRow("blank") << "https://cdn/a.m v"
                           << "mp4";
}

void TestDownloadItem::extension()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(extensionOf(url), expected);
}

void TestDownloadItem::downloadUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("http") << "http://cdn/a.mkv" << true;
    // The scheme is compared without regard to case.
    QTest::newRow("https upper case") << "HTTPS://cdn/a.mkv" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // The scheme has to match as a whole; a beginning of "http" is not enough.
    QTest::newRow("looks like http") << "httpx://cdn/a" << false;
    // A web scheme is not enough either: an address without a host has nowhere to connect to.
    QTest::newRow("no host") << "http:///a" << false;
    QTest::newRow("relative") << "/a.mkv" << false;
    QTest::newRow("data") << "data:text/plain,hi" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDownloadItem::downloadUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(downloadnames::isDownloadUrl(url), accepted);
}

void TestDownloadItem::caseOfPaths()
{
    // Set explicitly, because both settings are tested here on whatever platform the test runs.
    downloadnames::caseInsensitive = false;
    QVERIFY(!downloadnames::samePath("/d/Film.mkv", "/d/film.MKV"));
    downloadnames::caseInsensitive = true;
    QVERIFY(downloadnames::samePath("/d/Film.mkv", "/d/film.MKV"));
    // Ignoring case must not make numbered copies equal to the first file.
    QVERIFY(!downloadnames::samePath("/d/Film.mkv", "/d/Film (2).mkv"));
}

void TestDownloadItem::readItem_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // The expected text is the field as the test prints it below.
    QTest::newRow("unknown status") << QByteArray(R"({"status":"running"})") << "status"
                                    << "paused";
    // Whatever the record says instead of a known status, the download comes back as paused.
    QTest::newRow("missing status") << QByteArray(R"({})") << "status"
                                    << "paused";
    QTest::newRow("status not text") << QByteArray(R"({"status":3})") << "status"
                                     << "paused";
    QTest::newRow("status named") << QByteArray(R"({"status":"failed"})") << "status"
                                  << "failed";
    // Stored names are matched exactly, so a capital letter makes the status unknown.
    QTest::newRow("status case matters") << QByteArray(R"({"status":"Completed"})") << "status"
                                         << "paused";
    // 1e19 is more than a signed 64-bit number can hold. It is read as -1, an end that is not
    // known, instead of overflowing.
    QTest::newRow("end 1e19") << QByteArray(R"({"segments":[{"start":0,"end":1e19,"done":5}]})") << "segments"
                              << "0,-1,5";
    // 9e18 would still fit into 64 bits, yet it gives -1 too, so the accepted range stops below
    // the type's own limit. The missing "done" counts as 0.
    QTest::newRow("end 9e18") << QByteArray(R"({"segments":[{"start":0,"end":9e18}]})") << "segments"
                              << "0,-1,0";
    QTest::newRow("end missing") << QByteArray(R"({"segments":[{"start":7}]})") << "segments"
                                 << "7,-1,0";
    // Numbers written as text are read as numbers.
    QTest::newRow("end as text") << QByteArray(R"({"segments":[{"start":"1","end":"99","done":"2"}]})") << "segments"
                                 << "1,99,2";
    // Entries that are not objects are skipped, and the good one between them survives.
    QTest::newRow("segments not objects") << QByteArray(R"({"segments":[1,{"start":2,"end":3},"x"]})") << "segments"
                                          << "2,3,0";
    QTest::newRow("segments not a list") << QByteArray(R"({"segments":"0-9"})") << "segments"
                                         << "";
    // A blank address counts as none, so nobody tries to fetch it.
    QTest::newRow("blank subtitle is absent") << QByteArray(R"({"subtitleUrl":"  "})") << "subtitleUrl"
                                              << "(absent)";
    QTest::newRow("subtitle") << QByteArray(R"({"subtitleUrl":"http://s/a.srt"})") << "subtitleUrl"
                              << "http://s/a.srt";
    QTest::newRow("null label") << QByteArray(R"({"label":null})") << "label"
                                << "(absent)";
    // A numeric id becomes text, while a missing one is the empty text and not an absent value.
    QTest::newRow("number as id") << QByteArray(R"({"id":12})") << "id"
                                  << "12";
    QTest::newRow("id missing") << QByteArray(R"({})") << "id"
                                << "";
    QTest::newRow("total as text") << QByteArray(R"({"total":"2048"})") << "total"
                                   << "2048";
    // A value of the wrong type falls back to 0 and does not make the whole record unreadable.
    QTest::newRow("total wrong type") << QByteArray(R"({"total":[1]})") << "total"
                                      << "0";
    QTest::newRow("resumable as text") << QByteArray(R"({"resumable":"true"})") << "resumable"
                                       << "true";
    QTest::newRow("resumable missing") << QByteArray(R"({})") << "resumable"
                                       << "false";
    QTest::newRow("meta not an object") << QByteArray(R"({"meta":[1,2]})") << "meta"
                                        << "{}";
    // The content is passed through as it is, nested objects included. The keys are not in
    // alphabetical order, so the row also shows that their order is kept.
    QTest::newRow("meta kept") << QByteArray(R"({"meta":{"positionKey":"5:s1","locator":{"q":"1080"}}})") << "meta"
                               << R"({"positionKey":"5:s1","locator":{"q":"1080"}})";
}

void TestDownloadItem::readItem()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const DownloadItem item = DownloadItem::fromJson(Json::parse(json.toStdString()));
    QString got;
    // Prints an absent value differently from an empty one, so a row can tell the two apart.
    auto optional = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("(absent)"); };
    // A field without a branch here leaves the text empty, and a row expecting "" would then pass
    // without testing anything. A new field in the table needs a branch too.
    if (field == u"status")
        got = valueName(item.status);
    else if (field == u"segments") {
        QStringList parts;
        for (const Segment &s : item.segments)
            parts << QStringLiteral("%1,%2,%3").arg(s.start).arg(s.end).arg(s.done);
        got = parts.join(u';');
    } else if (field == u"subtitleUrl")
        got = optional(item.subtitleUrl);
    else if (field == u"label")
        got = optional(item.label);
    else if (field == u"id")
        got = item.id;
    else if (field == u"total")
        got = QString::number(item.total);
    else if (field == u"resumable")
        got = item.resumable ? "true" : "false";
    else if (field == u"meta")
        got = fromStd(item.meta.dump());
    QCOMPARE(got, expected);
}

void TestDownloadItem::readSettings_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("maxActive");
    QTest::addColumn<int>("connections");
    QTest::addColumn<bool>("notify");
    // An empty object shows the defaults: the folder passed in, two active downloads, four
    // connections, and notifications on.
    QTest::newRow("empty") << QByteArray("{}") << "/default" << 2 << 4 << true;
    QTest::newRow("stored") << QByteArray(R"({"folder":"/d","maxActive":3,"connections":8,"notify":false})") << "/d"
                            << 3 << 8 << false;
    QTest::newRow("blank folder") << QByteArray(R"({"folder":"   "})") << "/default" << 2 << 4 << true;
    // Numbers out of range are pulled to the nearest limit and not replaced by the default: 9
    // becomes 5 here, and 0 becomes 1 in the next row.
    QTest::newRow("maxActive 9") << QByteArray(R"({"maxActive":9})") << "/default" << 5 << 4 << true;
    QTest::newRow("maxActive 0") << QByteArray(R"({"maxActive":0})") << "/default" << 1 << 4 << true;
    QTest::newRow("connections 0") << QByteArray(R"({"connections":0})") << "/default" << 2 << 1 << true;
    // 1e12 does not fit into a 32-bit int, so it has to be limited before it is narrowed; the
    // result is the upper limit, 16.
    QTest::newRow("connections huge") << QByteArray(R"({"connections":1e12})") << "/default" << 2 << 16 << true;
    QTest::newRow("connections 3 kept") << QByteArray(R"({"connections":3})") << "/default" << 2 << 3 << true;
    QTest::newRow("notify text 0") << QByteArray(R"({"notify":"0"})") << "/default" << 2 << 4 << false;
    // Null counts as missing and gives the default, unlike the list below, which is a value of the
    // wrong kind and reads as off.
    QTest::newRow("notify null") << QByteArray(R"({"notify":null})") << "/default" << 2 << 4 << true;
    QTest::newRow("notify 1") << QByteArray(R"({"notify":1})") << "/default" << 2 << 4 << true;
    QTest::newRow("notify list") << QByteArray(R"({"notify":[]})") << "/default" << 2 << 4 << false;
}

void TestDownloadItem::readSettings()
{
    QFETCH(QByteArray, json);
    const DownloadSettings s = DownloadSettings::fromJson(Json::parse(json.toStdString()), "/default");
    // QTEST compares with the column of that name in the current row, so the expected values need
    // no fetching.
    QTEST(s.folder, "folder");
    QTEST(s.maxActive, "maxActive");
    QTEST(s.connections, "connections");
    QTEST(s.notify, "notify");
}

void TestDownloadItem::storedForm()
{
    DownloadItem item;
    item.id = "dl5_s1";
    item.url = "https://cdn/a.mkv";
    item.fileName = "a.mkv";
    item.filePath = "/d/a.mkv";
    item.title = "فیلم";
    item.postId = 5;
    item.meta = Json{{"positionKey", "5"}};
    item.total = 100;
    item.downloaded = 40;
    item.status = DownloadStatus::Downloading;
    item.resumable = true;
    // The two segments cover bytes 0 to 99, both ends included, which is the total of 100. Their
    // done bytes, 40 and 0, add up to the downloaded count.
    item.segments = {Segment{0, 49, 40}, Segment{50, 99, 0}};
    item.createdAt = 1700000000;
    // Set to something other than zero so that the check on the copy below can show it was not
    // stored.
    item.speed = 1234;
    // The exact text is compared, so the order of the keys and the nulls for absent values are
    // part of the stored form. A renamed or moved key fails here.
    QCOMPARE(QByteArray::fromStdString(item.toJson().dump()),
             QByteArray(R"({"id":"dl5_s1","url":"https://cdn/a.mkv","subtitleUrl":null,"subtitlePath":null,)"
                        R"("fileName":"a.mkv","filePath":"/d/a.mkv","title":"فیلم","label":null,"thumbnail":null,)"
                        R"("postId":5,"meta":{"positionKey":"5"},"total":100,"downloaded":40,"status":"downloading",)"
                        R"("error":null,"resumable":true,"segments":[{"start":0,"end":49,"done":40},)"
                        R"({"start":50,"end":99,"done":0}],"createdAt":1700000000})"));
    // Read back, everything but the speed survives.
    const DownloadItem back = DownloadItem::fromJson(item.toJson());
    // Comparing the two texts covers every stored field at once.
    QCOMPARE(fromStd(back.toJson().dump()), fromStd(item.toJson().dump()));
    QCOMPARE(back.speed, 0);
    // This longer form carries the type's name; the stored form above uses the bare word.
    QCOMPARE(toString(DownloadStatus::Paused), QStringLiteral("DownloadStatus.paused"));

    DownloadSettings settings{"/d", 3, 8, false};
    QCOMPARE(QByteArray::fromStdString(settings.toJson().dump()),
             QByteArray(R"({"folder":"/d","maxActive":3,"connections":8,"notify":false})"));
}

void TestDownloadItem::plan_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QString>("expected");
    // The threshold is 16 MiB, 16 * 1024 * 1024 = 16777216 bytes. One byte less is fetched in one
    // piece even though four connections are allowed.
    QTest::newRow("just below the threshold") << qint64(16'777'215) << true << 4 << "0-16777214";
    // From the threshold on the file is split: 16777216 / 4 gives four segments of 4194304 bytes.
    // Ends are inclusive, so the first one stops at 4194303.
    QTest::newRow("at the threshold") << qint64(16'777'216) << true << 4
                                      << "0-4194303 4194304-8388607 8388608-12582911 12582912-16777215";
    // The size of a segment is rounded up: 100000001 / 4 gives 25000001 for the first three, and
    // the last takes the remaining 24999998.
    QTest::newRow("odd total") << qint64(100'000'001) << true << 4
                               << "0-25000000 25000001-50000001 50000002-75000002 75000003-100000000";
    // A server without ranges can only send the file from its start, so the allowed connections
    // make no difference.
    QTest::newRow("without ranges") << qint64(100'000'001) << false << 4 << "0-100000000";
    // Total 0 means an unknown size. The single segment has the open end -1, which prints as
    // "0--1".
    QTest::newRow("unknown size") << qint64(0) << true << 4 << "0--1";
    QTest::newRow("one connection") << qint64(20'000'000) << true << 1 << "0-19999999";
    // Rounded up, 16777217 / 16 is 1048577. Fifteen such segments take 15728655 bytes, and 1048562
    // are left for the last.
    QTest::newRow("sixteen connections, odd total")
        << qint64(16'777'217) << true << 16
        << "0-1048576 1048577-2097153 2097154-3145730 3145731-4194307 "
           "4194308-5242884 5242885-6291461 6291462-7340038 7340039-8388615 "
           "8388616-9437192 9437193-10485769 10485770-11534346 "
           "11534347-12582923 12582924-13631500 13631501-14680077 "
           "14680078-15728654 15728655-16777216";
}

void TestDownloadItem::plan()
{
    QFETCH(qint64, total);
    QFETCH(bool, ranges);
    QFETCH(int, connections);
    QFETCH(QString, expected);
    QStringList parts;
    qint64 covered = 0;
    for (const Segment &s : DownloadJob::plan(total, ranges, connections)) {
        parts << QStringLiteral("%1-%2").arg(s.start).arg(s.end);
        QCOMPARE(s.done, 0);
        // An open end has no length to add. The others include both ends, hence the plus one.
        if (s.end >= 0)
            covered += s.end - s.start + 1;
    }
    QCOMPARE(parts.join(u' '), expected);
    // The lengths have to add up to the whole file, so a gap or an overlap shows even if the
    // expected text of a row was copied wrongly.
    if (total > 0)
        QCOMPARE(covered, total);
}

void TestDownloadItem::statusMessages()
{
    // These four statuses share one fixed word in place of a message with the number.
    for (const int status : {401, 403, 404, 410})
        QCOMPARE(httpErrorMessage(status), QStringLiteral("expired"));
    QCOMPARE(httpErrorMessage(503), QStringLiteral("خطای سرور (503)"));
    // 416 is a client error as well, but it is not among the expired ones and keeps its number.
    QCOMPARE(httpErrorMessage(416), QStringLiteral("خطای سرور (416)"));
}

void TestDownloadItem::contentRange_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("bytes 0-99/1000") << "0-99/1000";
    // A star means that the server does not know the total; the range itself is still valid.
    QTest::newRow("unknown total") << QByteArray("bytes 5-9/*") << "5-9/*";
    QTest::newRow("blanks") << QByteArray("  bytes 10-19/20 ") << "10-19/20";
    QTest::newRow("last before first") << QByteArray("bytes 9-5/20") << "none";
    // The last position is inclusive, so a file of 20 bytes ends at 19. The row above with
    // 10-19/20 is just within the limit.
    QTest::newRow("past the total") << QByteArray("bytes 0-20/20") << "none";
    // The form that goes with status 416 names a total but no range, so there is nothing to
    // return.
    QTest::newRow("unsatisfied") << QByteArray("bytes */20") << "none";
    QTest::newRow("negative") << QByteArray("bytes -5-9/20") << "none";
    QTest::newRow("other unit") << QByteArray("items 0-1/2") << "none";
    QTest::newRow("total not a number") << QByteArray("bytes 0-0/abc") << "none";
    QTest::newRow("empty") << QByteArray() << "none";
}

void TestDownloadItem::contentRange()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    const auto range = parseContentRange(value);
    // Keeps a header that was rejected ("none") apart from a valid one whose total is unknown
    // ("*").
    const QString got = !range ? QStringLiteral("none")
                               : QStringLiteral("%1-%2/%3")
                                     .arg(range->first)
                                     .arg(range->last)
                                     .arg(range->total ? QString::number(*range->total) : QStringLiteral("*"));
    QCOMPARE(got, expected);
}

void TestDownloadItem::subtitlePath_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("insensitive");
    QTest::addColumn<QString>("expected");
    // The subtitle takes the video's name and its own extension, with the query left out, so
    // players can match the two files.
    QTest::newRow("srt") << "/d/Film.mkv"
                         << "https://s/a.srt?x=1" << false << "/d/Film.srt";
    // For a subtitle the fallback is srt, not the mp4 that extensionOf gives an address without an
    // extension.
    QTest::newRow("no usable extension") << "/d/Film.mkv"
                                         << "https://s/sub?id=5" << false << "/d/Film.srt";
    // Taking mp4 over would give the video's own path, and the subtitle would overwrite the film.
    QTest::newRow("same as the video") << "/d/Film.mp4"
                                       << "https://s/sub.mp4" << false << "/d/Film.srt";
    QTest::newRow("same as the video, other case") << "/d/Film.MP4"
                                                   << "https://s/sub.mp4" << true << "/d/Film.srt";
    // Here Film.mp4 would be a different file from Film.MP4, but a video's extension is still not
    // used for a subtitle.
    QTest::newRow("other case where case counts") << "/d/Film.MP4"
                                                  << "https://s/sub.mp4" << false << "/d/Film.srt";
    // The fallback srt is the video itself this time, so the name gets a number.
    QTest::newRow("video named srt") << "/d/Film.srt"
                                     << "https://s/sub" << false << "/d/Film (2).srt";
    // The dot belongs to the folder. Cutting at the last dot of the whole path would turn
    // "/d.x/Film" into "/d.vtt".
    QTest::newRow("dot in the folder only") << "/d.x/Film"
                                            << "https://s/a.vtt" << false << "/d.x/Film.vtt";
}

void TestDownloadItem::subtitlePath()
{
    QFETCH(QString, file);
    QFETCH(QString, subtitle);
    QFETCH(bool, insensitive);
    // Set for this row only; cleanup turns it off again.
    downloadnames::caseInsensitive = insensitive;
    QTEST(DownloadJob::subtitlePathFor(file, subtitle), "expected");
}

void TestDownloadItem::invisibleCharactersDropped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // "Invoice" + RLO + "4pm.scr" shows as "Invoicercs.mp4".
    QTest::newRow("right-to-left override")
        << QString::fromUtf16(u"Invoice\u202E4pm.scr") << QString::fromUtf16(u"Invoice4pm.scr");
    // Builds twelve pairs of a control and an "x", so the expected text is twelve times "x". A
    // control that slipped through would make the result longer.
    QString controls;
    for (char16_t c : {u'\u061C', u'\u200E', u'\u200F', u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E',
                       u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        controls += QChar(c) + QStringLiteral("x");
    QTest::newRow("every bidirectional control") << controls << QString(12, u'x');
    QTest::newRow("zero-width space, joiner, word joiner, byte-order mark")
        << QString::fromUtf16(u"a\u200Bb\u200Dc\u2060d\uFEFFe") << QString::fromUtf16(u"abcde");
    // These vanish without a trace, unlike the tab and the line feed in sanitize_data, which leave
    // underscores.
    QTest::newRow("line and paragraph separators, next line")
        << QString::fromUtf16(u"a\u2028b\u2029c\u0085d") << QString::fromUtf16(u"abcd");
    // Each of these takes two UTF-16 units, so both halves have to go together or a broken half
    // would stay in the name.
    QTest::newRow("invisible tag characters")
        << QString::fromUtf16(u"a\U000E0041\U000E007Fb") << QString::fromUtf16(u"ab");
    // A no-break space and a thin space look like blanks, so they are turned into the plain one
    // and not dropped, which would join the words.
    QTest::newRow("other blanks become plain ones")
        << QString::fromUtf16(u"Film\u00A0Part\u20092") << QString::fromUtf16(u"Film Part 2");
    // Dropping has to come before the stripping of the end: without the zero-width space the name
    // ends in two dots, and both go.
    QTest::newRow("invisible at the end does not hide dots")
        << QString::fromUtf16(u"Film.\u200B.") << QString::fromUtf16(u"Film");
    // The zero-width non-joiner is Persian spelling between letters.
    QTest::newRow("non-joiner inside a word")
        << QString::fromUtf16(u"می\u200Cشود") << QString::fromUtf16(u"می\u200Cشود");
    // At an edge or next to a blank it joins nothing and cannot be seen, so all four are dropped
    // and the plain blank stays.
    QTest::newRow("non-joiner at the edges and beside blanks")
        << QString::fromUtf16(u"\u200Cمی\u200C \u200Cشود\u200C") << QString::fromUtf16(u"می شود");
    // If the control were simply removed first, the non-joiner would stand between two letters and
    // be kept. The expected text has none.
    QTest::newRow("non-joiner beside a control")
        << QString::fromUtf16(u"می\u200C\u202Eشود") << QString::fromUtf16(u"میشود");
    // Ignorable without being format characters: fillers, the combining
    // grapheme joiner, variation selectors.
    QTest::newRow("hangul fillers and the grapheme joiner")
        << QString::fromUtf16(u"a\u3164b\uFFA0c\u115Fd\u034Fe") << QString::fromUtf16(u"abcde");
    QTest::newRow("variation selectors") << QString::fromUtf16(u"a\uFE0Fb\uFE00c\U000E0100d\u180Be")
                                         << QString::fromUtf16(u"abcde");
    // It is drawn as empty space, so it is treated as a blank: trimmed at the ends and a plain
    // space in the middle.
    QTest::newRow("braille blank is a blank")
        << QString::fromUtf16(u"\u2800Film\u2800Part\u2800") << QString::fromUtf16(u"Film Part");
    QTest::newRow("non-joiner beside an ignorable")
        << QString::fromUtf16(u"می\u200C\u034Fشود") << QString::fromUtf16(u"میشود");
    // One form of each character: composed.
    QTest::newRow("accent apart") << QString::fromUtf16(u"Cafe\u0301") << QString::fromUtf16(u"Caf\u00E9");
    // Alef and madda, two characters, become the single U+0622, so two spellings that look alike
    // give one file name.
    QTest::newRow("alef with madda apart") << QString::fromUtf16(u"\u0627\u0653ب") << QString::fromUtf16(u"\u0622ب");
    // The joiner between them blocks the composition, so it has to be dropped first; only then do
    // the letter and the accent become U+00E9.
    QTest::newRow("joiner between an accent and its letter")
        << QString::fromUtf16(u"e\u034F\u0301") << QString::fromUtf16(u"\u00E9");
}

void TestDownloadItem::invisibleCharactersDropped()
{
    QFETCH(QString, name);
    QTEST(sanitizeFileName(name), "expected");
    // Dropping a character gives its neighbours new neighbours, so a second pass could find more
    // to change. It must not, or a name would differ each time it is cleaned.
    QCOMPARE(sanitizeFileName(sanitizeFileName(name)), sanitizeFileName(name));
}

void TestDownloadItem::onlyMediaExtensionsSaved_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // Programs, scripts and web pages must not be saved under their own extension, whatever the
    // address says. The query in each address checks that it does not get in the way.
    for (const char *ext : {"exe", "scr", "bat", "cmd", "com", "lnk", "ps1", "msi", "vbs", "js", "php", "html"})
        QTest::addRow("%s gets the video's", ext) << QStringLiteral("https://cdn/a.%1?x=1").arg(ext) << "mp4";
    QTest::newRow("program in capitals") << "https://cdn/a.EXE"
                                         << "mp4";
    // Video, sound, subtitles and archives keep theirs, including those with digits such as m2ts
    // and 7z.
    for (const char *ext : {"mkv", "webm", "m2ts", "mp3", "srt", "vtt", "zip", "7z", "rar"})
        QTest::addRow("%s kept", ext) << QStringLiteral("https://cdn/a.%1").arg(ext) << QString::fromLatin1(ext);
}

void TestDownloadItem::onlyMediaExtensionsSaved()
{
    QFETCH(QString, url);
    QTEST(extensionOf(url), "expected");
}

void TestDownloadItem::longNamesFitTheFileSystem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxLength"); // UTF-16 units
    // Many file systems allow 255 bytes for a name, and 150 of these letters take 300 in UTF-8.
    // The column is therefore an upper limit, and the result may be shorter.
    QTest::newRow("persian, two bytes a letter") << QString(200, u'ف') << 150;
    // Letter and mark, four bytes together: never cut between them.
    QTest::newRow("persian with vowel marks") << QString::fromUtf16(u"فَ").repeated(100) << 150;
    // Four bytes and two units each: never cut inside one.
    QTest::newRow("characters beyond the basic plane") << QString::fromUtf16(u"😀").repeated(100) << 150;
    // One byte a letter, so the limit in characters is reached before the one in bytes.
    QTest::newRow("ascii keeps its 150") << QString(300, u'x') << 150;
}

void TestDownloadItem::longNamesFitTheFileSystem()
{
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    const QString base = sanitizeFileName(name);
    // The result has to be a plain cut of the input: not empty, and with nothing replaced or
    // added.
    QVERIFY(!base.isEmpty() && name.startsWith(base));
    QVERIFY(base.size() <= maxLength);
    // Whole characters as the reader sees them.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    // The boundaries are searched in the full name, because the end of the shortened one would
    // count as a boundary wherever it was cut.
    graphemes.setPosition(base.size());
    QVERIFY(graphemes.isAtBoundary());
    // The longest name made from it, unfinished, still fits, and can be made.
    const QString longest = base + QStringLiteral(" (9999).abcde.part");
    QVERIFY2(downloadnames::nameFits(longest), qPrintable(QString::number(QFile::encodeName(longest).size())));
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath(longest));
    // Creating the file asks the real file system, so the limit the code assumes is checked
    // against the one in force.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

void TestDownloadItem::pathsFitTheFileSystem_data()
{
    QTest::addColumn<int>("folderLength");
    QTest::addColumn<int>("expected"); // the name's length, -1 for none
    // Room kept for the longest ending: 7 for the number, 6 for the extension and 5 for ".part".
    const int ending = 18; // " (9999).abcde.part"
    const int max = int(downloadnames::maxPathBytes());
    QTest::newRow("short folder") << 100 << 150;
    // The folder is made just long enough that 40 bytes remain after the separating slash (the 1)
    // and the ending.
    QTest::newRow("room for 40") << max - 1 - ending - 40 << 40;
    QTest::newRow("room for one") << max - 1 - ending - 1 << 1;
    // Nothing is left for the name itself, so there is no result instead of an empty name.
    QTest::newRow("no room") << max - 1 - ending << -1;
    // The room would be negative here; it must not be taken for a length.
    QTest::newRow("folder too long itself") << max + 10 << -1;
}

void TestDownloadItem::pathsFitTheFileSystem()
{
    QFETCH(int, folderLength);
    QFETCH(int, expected);
    const QString folder = u'/' + QString(folderLength - 1, u'd');
    // The dot and the blank at the end also have to go, so even the short folder gives exactly 150
    // letters.
    const auto name = downloadnames::fitToFolder(QString(150, u'x') + QStringLiteral(". "), folder);
    // Returns before the result is read, since there is none to compare.
    if (expected < 0) {
        QVERIFY(!name);
        return;
    }
    QVERIFY(name);
    QCOMPARE(*name, QString(expected, u'x'));
    const QString longest = folder + u'/' + *name + QStringLiteral(" (9999).abcde.part");
    QVERIFY(downloadnames::nameBytes(longest) <= downloadnames::maxPathBytes());
    // A device name cut out of a longer word keeps its mark.
    if (expected == 40)
        QCOMPARE(*downloadnames::fitToFolder(QStringLiteral("aux") + QString(50, u'x'),
                                             u'/' + QString(folderLength + 37 - 1, u'd')),
                 QStringLiteral("_au"));
}

void TestDownloadItem::subtitleTakesAFreeName_data()
{
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("expected");
    // Taking mkv from the address would point at the other film in the folder and overwrite it.
    // The subtitle gets srt, and that name is free.
    QTest::newRow("another video where the extension points")
        << QStringList{"Victim [1080p].mkv"} << "Victim [1080p].mp4"
        << "https://s/sub.mkv"
        << "Victim [1080p].srt";
    QTest::newRow("a program extension") << QStringList{} << "Film.mkv"
                                         << "https://s/sub.exe"
                                         << "Film.srt";
    // A file that is already there is left alone, and the new one takes the next number.
    QTest::newRow("the user's subtitle") << QStringList{"Film.srt"} << "Film.mkv"
                                         << "https://s/a.srt"
                                         << "Film (2).srt";
    // The number goes up until a name is free: the plain one and (2) are taken, so (3) is next.
    // The extension is lowered before the names are compared.
    QTest::newRow("two there already") << QStringList{"Film.ass", "Film (2).ass"} << "Film.mkv"
                                       << "https://s/a.ASS"
                                       << "Film (3).ass";
    QTest::newRow("each subtitle extension") << QStringList{} << "Film.mkv"
                                             << "https://s/a.vtt"
                                             << "Film.vtt";
    // The folder is empty, so only the comparison with the video's own path can show that this
    // name is taken.
    QTest::newRow("the video itself named srt") << QStringList{} << "Film.srt"
                                                << "https://s/a"
                                                << "Film (2).srt";
    // The finished file does not exist yet, but its unfinished ".part" does, and that is enough to
    // count the name as taken.
    QTest::newRow("another download under way") << QStringList{"Film.srt.part"} << "Film.mkv"
                                                << "https://s/a.srt"
                                                << "Film (2).srt";
    // The link's target does not exist, so a check that follows links would call the name free.
    QTest::newRow("a link to elsewhere") << QStringList{"@link Film.srt"} << "Film.mkv"
                                         << "https://s/a.srt"
                                         << "Film (2).srt";
}

void TestDownloadItem::subtitleTakesAFreeName()
{
    QFETCH(QStringList, onDisk);
    QFETCH(QString, video);
    QFETCH(QString, subtitle);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    for (const QString &entry : onDisk) {
        // The marker is six characters long, blank included; what follows it is the name of the
        // link.
        if (entry.startsWith(u"@link ")) {
            // A link to a file that does not exist (yet): writing through it
            // would make a file outside the folder.
            QVERIFY(QFile::link(dir.filePath("elsewhere/x"), folder.filePath(entry.mid(6))));
            continue;
        }
        QFile f(folder.filePath(entry));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the user's");
    }
    const QString path = DownloadJob::subtitlePathFor(folder.filePath(video), subtitle);
    // The subtitle has to land next to the video. Both sides are made absolute so that only the
    // folder is compared.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QTEST(QFileInfo(path).fileName(), "expected");
}

#endif // Q_MOC_RUN

QTEST_GUILESS_MAIN(TestDownloadItem)
#include "tst_downloaditem.moc"
