/*
 * Exercises opening web addresses in a browser or through the shell, and media addresses in
 * installed programs, without starting anything real. FakeMachine replaces the hooks of
 * externalSystem() with lambdas that answer from its fields and record what they are asked to do.
 * Each test sets the environment, files and commands, makes the call, and then reads the records.
 * The calls are asynchronous, so the helpers wait for them to finish before anything is compared.
 * The init slot starts every test and every data row with an empty machine.
 */
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/system/externalapps.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <set>

using namespace velmora;

namespace {

// A machine as the services see it: registered commands, existing files,
// environment, and a record of every start.
struct FakeMachine
{
    QStringList commands;
    std::set<QString> files;
    std::map<QString, QString> env;
    // Result of each browser start. Set to false, it makes a browser that exists fail to start,
    // which leads on to the shell.
    bool launchWorks = true;
    bool shellWorks = true;
    QStringList checked; // every existence test, in order
    QList<QStringList> launched; // executable, argument text, URL
    QList<QPair<QString, QStringList>> started; // executable, argument list
    QStringList opened; // shell targets

    // The lambdas capture this, so the hooks belong to the object install was called on. That
    // object must stay alive while they are in use, and a copy of it would not receive the
    // records.
    void install()
    {
        ExternalSystem &s = externalSystem();
        s.registeredCommands = [this] { return commands; };
        // Paths match exactly, including case and separators, so a test must spell a file just as
        // the code under test builds it.
        s.fileExists = [this](const QString &p) {
            checked << p;
            return files.count(p) > 0;
        };
        // The lookup is case-sensitive, and an unset variable gives nullopt rather than an empty
        // string.
        s.environment = [this](const QString &n) -> std::optional<QString> {
            auto it = env.find(n);
            return it == env.end() ? std::nullopt : std::optional<QString>(it->second);
        };
        s.launchCommand = [this](const QString &e, const QString &a, const QString &u) {
            launched.append({e, a, u});
            return launchWorks;
        };
        s.startProcess = [this](const QString &e, const QStringList &a) {
            started.append({e, a});
            return true;
        };
        s.shellOpen = [this](const QString &t) {
            opened << t;
            return shellWorks;
        };
    }
};

using Split = std::optional<std::pair<QString, QString>>;

} // namespace

// The macro must stand outside any namespace. The alias is needed because the comma inside the
// pair type would otherwise be read as separating two macro arguments.
Q_DECLARE_METATYPE(Split)

class TestExternalApps : public QObject
{
    Q_OBJECT

    FakeMachine machine_;
    // Holds the log file. It is removed with the test object, after cleanupTestCase has reset the
    // log.
    QTemporaryDir dir_;

    // Runs the task to its end and returns its result, so the records are complete when a test
    // reads them.
    bool open(const QString &target) { return velmora::waitFor(openExternal(target)); }

    // Turns the exception into text, so that a table row can state its type and message together.
    // An empty result means nothing was thrown; an exception of another type passes through and
    // fails the test.
    QString openInAppFailure(const QString &id, const QString &url)
    {
        try {
            velmora::waitFor(openInApp(id, url));
        } catch (const ArgumentError &e) {
            return QStringLiteral("ArgumentError: ") + e.message();
        } catch (const StateError &e) {
            return QStringLiteral("StateError: ") + e.message();
        }
        return {};
    }

private slots:
    void initTestCase() { AppLog::init(dir_.path()); }
    // The real hooks go back in because the fake ones point into machine_, which dies with this
    // object.
    void cleanupTestCase()
    {
        externalSystem() = platformExternalSystem();
        AppLog::reset();
    }
    void init()
    {
        // Assigning in place clears the settings and records while the address captured by the
        // hooks stays the same.
        machine_ = FakeMachine();
        machine_.install();
    }

    // The pair is the program path without its quotes and the rest with its leading blank. Blanks
    // around the whole command are trimmed first, so the blank after the last quote in the first
    // row is gone from the result.
    void splitCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Split>("expected");
        QTest::newRow("quoted path, options, quoted %1")
            << " \"C:\\Program Files\\B\\b.exe\" --single-argument -x \"%1\" "
            << Split({"C:\\Program Files\\B\\b.exe", " --single-argument -x \"%1\""});
        QTest::newRow("quoted, nothing after") << "\"C:\\b.exe\"" << Split({"C:\\b.exe", ""});
        QTest::newRow("no closing quote") << "\"C:\\b.exe -- %1" << Split();
        // Without quotes a blank cannot mark the end of the path, as "C:\Program" would be taken
        // for the program. The end of ".exe", in any case, is used instead.
        QTest::newRow("unquoted with blanks, split after .exe")
            << "C:\\Program Files\\My Browser\\Browser.EXE -osint -url %1"
            << Split({"C:\\Program Files\\My Browser\\Browser.EXE", " -osint -url %1"});
        // The search does not go on to a later match, so the rest here starts with a backslash and
        // not a blank.
        QTest::newRow("first .exe wins") << "C:\\a.exe\\b.exe %1" << Split({"C:\\a.exe", "\\b.exe %1"});
        QTest::newRow("no .exe") << "C:\\browser.bat %1" << Split();
    }
    void splitCommand()
    {
        QFETCH(QString, command);
        QFETCH(Split, expected);
        QCOMPARE(velmora::splitCommand(command), expected);
    }

    void expandEnv()
    {
        machine_.env = {{"ProgramFiles", "C:\\Program Files"}, {"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}};
        // Names are matched without regard to case: the fake environment knows only
        // "ProgramFiles", yet the lower-case spelling is expanded.
        QCOMPARE(_expandEnv("%programfiles%\\B\\b.exe"), QStringLiteral("C:\\Program Files\\B\\b.exe"));
        QCOMPARE(_expandEnv("%LocalAppData%\\x;%LOCALAPPDATA%\\y"),
                 QStringLiteral("C:\\Users\\u\\AppData\\Local\\x;C:\\Users\\u\\AppData\\Local\\y"));
        // A variable that is not expanded stays as written, percent signs included. Putting
        // nothing in its place would give "\b.exe", a different path.
        QCOMPARE(_expandEnv("%USERPROFILE%\\b.exe"), QStringLiteral("%USERPROFILE%\\b.exe"));
        QCOMPARE(_expandEnv("%SystemRoot%\\b.exe"), QStringLiteral("%SystemRoot%\\b.exe"));
    }

    void registeredBrowser()
    {
        machine_.env = {{"ProgramFiles", "C:\\PF"}};
        // Commands are tried in order until one names an existing file. Only the third does, once
        // its variable is expanded to C:\PF.
        machine_.commands = {"\"%USERPROFILE%\\x.exe\" \"%1\"", // other variable: skipped
                             "\"%ProgramFiles%\\Missing\\m.exe\" \"%1\"", // no such file: skipped
                             "\"%PROGRAMFILES%\\B\\b.exe\" --single-argument \"%1\""};
        machine_.files = {"C:\\PF\\B\\b.exe"};
        // The blank and the quote must come out as %20 and %22: a raw quote would close the quotes
        // around "%1" and let the rest of the address be read as further arguments. The scheme
        // keeps its capitals.
        QVERIFY(open("HTTPS://x.org/a b\"c"));
        QCOMPARE(machine_.launched.size(), 1);
        // The platform writes the address into the registered text by its rules.
        QCOMPARE(machine_.launched[0],
                 (QStringList{"C:\\PF\\B\\b.exe", " --single-argument \"%1\"", "HTTPS://x.org/a%20b%22c"}));
        // The shell is a fallback and is not asked once a browser has started.
        QVERIFY(machine_.opened.isEmpty());
    }

    void knownBrowsersInOrder()
    {
        machine_.env = {{"ProgramFiles", "C:\\PF"}, {"LOCALAPPDATA", "C:\\L"}};
        // No command is registered, so the built-in list decides. Both files exist, and Chrome
        // wins by its place in that list; the order of this set has no effect.
        machine_.files = {"C:\\L\\Google\\Chrome\\Application\\chrome.exe",
                          "C:\\L\\Microsoft\\Edge\\Application\\msedge.exe"};
        QCOMPARE(_knownBrowsers().size(), 8);
        QCOMPARE(_knownBrowsers().first(), QStringLiteral("C:\\PF\\Google\\Chrome\\Application\\chrome.exe"));
        QVERIFY(open(QStringLiteral("http://x.org/")));
        // A built-in path has no registered command behind it, so the argument text is empty and
        // only the address is passed.
        QCOMPARE(machine_.launched,
                 (QList<QStringList>{{"C:\\L\\Google\\Chrome\\Application\\chrome.exe", "", "http://x.org/"}}));
    }

    void shellWhenNoBrowserStarts()
    {
        machine_.env = {{"ProgramFiles", "C:\\PF"}};
        machine_.commands = {"\"C:\\PF\\B\\b.exe\" \"%1\""};
        machine_.files = {"C:\\PF\\B\\b.exe"};
        // The browser is found but does not start, so the address must still reach the shell.
        machine_.launchWorks = false;
        QVERIFY(open(QStringLiteral("https://x.org/a b")));
        // The shell gets the escaped address too: it fills a browser's command line the same way.
        QCOMPARE(machine_.opened, QStringList{"https://x.org/a%20b"});
        // With both ways failing, the caller gets false.
        machine_.shellWorks = false;
        QVERIFY(!open(QStringLiteral("https://x.org/")));
    }

    void refusesEverythingButWebAddresses_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("file path") << "C:\\Windows\\System32\\calc.exe";
        QTest::newRow("file url") << "file:///C:/Windows/System32/calc.exe";
        QTest::newRow("network path") << "\\\\server\\share\\x.exe";
        QTest::newRow("other scheme") << "tg://resolve?domain=x";
        QTest::newRow("mail") << "mailto:a@b.org";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("tab in a web url") << "https://x.org/\tx";
        QTest::newRow("line break in a web url") << "https://x.org/\n--flag";
        // The target is not trimmed, so a leading blank is enough to refuse it.
        QTest::newRow("scheme not at the start") << " https://x.org/";
        // Caseless matching would fold these to "https".
        QTest::newRow("long s in the scheme") << QStringLiteral("http\u017F://x.org/");
        QTest::newRow("long s, upper case") << QStringLiteral("HTTP\u017F://x.org/");
        QTest::newRow("empty") << "";
    }
    void refusesEverythingButWebAddresses()
    {
        QFETCH(QString, target);
        // A working browser is in place, so a target that got through would show up in launched.
        // Without it the empty record would prove nothing.
        machine_.commands = {"\"C:\\b.exe\" \"%1\""};
        machine_.files = {"C:\\b.exe"};
        QVERIFY(!open(target));
        QVERIFY(machine_.launched.isEmpty());
        QVERIFY(machine_.opened.isEmpty());
        // The refusal must already be in the log file when the task has finished, since the file
        // is read straight away.
        QFile log(AppLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("openExternal refused a target that is not a web address"));
    }

    // The order of the table matters as well as its content: findAppCandidateOrder picks its entry
    // by index.
    void knownAppsTable()
    {
        QCOMPARE(knownApps().size(), 6);
        QStringList ids;
        for (const KnownApp &app : knownApps())
            ids << app.id;
        QCOMPARE(ids, (QStringList{"vlc", "potplayer", "mpc-hc", "mpc-be", "kmplayer", "idm"}));
        QCOMPARE(toString(knownApps().last().kind), QStringLiteral("AppKind.downloader"));
        QCOMPARE(toString(knownApps().first().kind), QStringLiteral("AppKind.player"));
    }

    void findAppCandidateOrder()
    {
        machine_.env = {{"ProgramFiles", "C:\\PF"}, {"ProgramFiles(x86)", "C:\\PF86"}};
        // Index 4 is "kmplayer" in the order fixed by knownAppsTable.
        const KnownApp &km = knownApps()[4];
        // No file exists yet, so the search runs through every candidate and checked ends up
        // holding the full order.
        QCOMPARE(findApp(km), std::nullopt);
        // The fixed path comes first, then all three folders under one root before the next root.
        // ProgramW6432 is not set, so no paths are built from it.
        QCOMPARE(machine_.checked,
                 (QStringList{
                     "C:\\KMPlayer\\KMPlayer.exe",
                     "C:\\PF\\KMPlayer 64X\\KMPlayer64.exe",
                     "C:\\PF\\KMPlayer\\KMPlayer.exe",
                     "C:\\PF\\The KMPlayer\\KMPlayer.exe",
                     "C:\\PF86\\KMPlayer 64X\\KMPlayer64.exe",
                     "C:\\PF86\\KMPlayer\\KMPlayer.exe",
                     "C:\\PF86\\The KMPlayer\\KMPlayer.exe",
                 }));
        // This root ranks before the x86 one. Its copy wins although the x86 copy lies in
        // "KMPlayer 64X", which comes earlier within a root: the root decides first, the folder
        // second.
        machine_.env["ProgramW6432"] = "C:\\W64";
        machine_.files = {"C:\\W64\\KMPlayer\\KMPlayer.exe", "C:\\PF86\\KMPlayer 64X\\KMPlayer64.exe"};
        QCOMPARE(findApp(km), std::optional<QString>("C:\\W64\\KMPlayer\\KMPlayer.exe"));
        // Adding the fixed path makes it win over both copies under the roots.
        machine_.files.insert("C:\\KMPlayer\\KMPlayer.exe");
        QCOMPARE(findApp(km), std::optional<QString>("C:\\KMPlayer\\KMPlayer.exe"));
    }

    // This check is stricter than the one in openExternal, which takes a scheme in capitals and
    // escapes blanks and quotes. Here such an address is refused as it stands.
    void openInAppFailures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("failure");
        QTest::newRow("other scheme") << "vlc"
                                      << "ftp://x.org/a.mkv"
                                      << "ArgumentError: invalid url";
        QTest::newRow("scheme in capitals") << "vlc"
                                            << "HTTPS://x.org/a.mkv"
                                            << "ArgumentError: invalid url";
        // Only the whole address decides: nothing may split or end an argument.
        QTest::newRow("tab inside") << "vlc" << QString("https://x.org/a\tb.mkv") << "ArgumentError: invalid url";
        QTest::newRow("line break after the scheme")
            << "vlc" << QString("https://\n--config=C:\\x") << "ArgumentError: invalid url";
        QTest::newRow("carriage return") << "idm" << QString("http://x.org/a.mkv\r/x") << "ArgumentError: invalid url";
        // The explicit length takes in the NUL as the sixteenth character. Without it the string
        // would end before the NUL, and the row would test an ordinary address.
        QTest::newRow("nul") << "vlc" << QString::fromUtf16(u"https://x.org/a\u0000b", 16)
                             << "ArgumentError: invalid url";
        QTest::newRow("no host") << "vlc"
                                 << "https:///a.mkv"
                                 << "ArgumentError: invalid url";
        QTest::newRow("broken address") << "vlc"
                                        << "https://[::1/a.mkv"
                                        << "ArgumentError: invalid url";
        // What does not parse strictly is refused, not mended: nothing may
        // split an argument or read otherwise than it is fetched.
        QTest::newRow("blank") << "vlc" << QString("https://x.org/a b.mkv") << "ArgumentError: invalid url";
        QTest::newRow("quote") << "vlc" << QString("https://x.org/a.mkv\" --config=x") << "ArgumentError: invalid url";
        QTest::newRow("quote in the query")
            << "idm" << QString("https://x.org/a.mkv?n=\"x\"") << "ArgumentError: invalid url";
        QTest::newRow("backslash") << "vlc" << QString("https://x.org/a\\..\\b.mkv") << "ArgumentError: invalid url";
        // U+202E makes the text after it display in reverse, so "vkm.exe" would appear as
        // "exe.mkv" and pass for a video.
        QTest::newRow("right-to-left override")
            << "vlc" << QString::fromUtf16(u"https://x.org/a\u202Evkm.exe") << "ArgumentError: invalid url";
        QTest::newRow("right-to-left mark in the query")
            << "idm" << QString::fromUtf16(u"https://x.org/a.mkv?t=\u200F1") << "ArgumentError: invalid url";
        QTest::newRow("isolate") << "vlc" << QString::fromUtf16(u"https://x.org/\u2067a.mkv")
                                 << "ArgumentError: invalid url";
        QTest::newRow("broken escape") << "vlc" << QString("https://x.org/a%zz.mkv") << "ArgumentError: invalid url";
        QTest::newRow("angle brackets") << "vlc" << QString("https://x.org/<a>.mkv") << "ArgumentError: invalid url";
        QTest::newRow("unknown id") << "winamp"
                                    << "https://x.org/a.mkv"
                                    << "ArgumentError: unknown app";
        QTest::newRow("not installed") << "vlc"
                                       << "https://x.org/a.mkv"
                                       << "StateError: app not installed";
    }
    void openInAppFailures()
    {
        QFETCH(QString, id);
        QFETCH(QString, url);
        QFETCH(QString, failure);
        // The root is set but no file exists, so an address that passes the check ends in "app not
        // installed". Getting "invalid url" for "vlc" therefore shows that the address is judged
        // before the program is looked up.
        machine_.env = {{"ProgramFiles", "C:\\PF"}};
        QCOMPARE(openInAppFailure(id, url), failure);
        QVERIFY(machine_.started.isEmpty());
    }

    // The check the title page's links pass before they reach a program or
    // the download manager.
    void webUrlReadWhole_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://cdn.x.org/a.mkv?t=1" << true;
        QTest::newRow("scheme in capitals") << "HTTP://cdn.x.org/a.mkv" << true;
        // This check is looser than the one in openInApp, which refuses both this address and a
        // scheme in capitals.
        QTest::newRow("blank and quote stay one argument") << "https://x.org/a b\".mkv" << true;
        QTest::newRow("tab") << QString("https://x.org/a\t.mkv") << false;
        QTest::newRow("line feed") << QString("https://x.org/\n.mkv") << false;
        QTest::newRow("delete") << QString("https://x.org/\x7f.mkv") << false;
        QTest::newRow("only the prefix") << "https://" << false;
        // The third slash ends the host before it has begun, so "/etc/passwd" is only a path.
        QTest::newRow("no host") << "http:///etc/passwd" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // The colon alone is not enough; the two slashes have to follow it.
        QTest::newRow("prefix of another scheme") << "https:x.org" << false;
        QTest::newRow("empty") << "" << false;
    }
    void webUrlReadWhole()
    {
        QFETCH(QString, url);
        // QTEST compares with the "web" column of the current row, so that column needs no QFETCH.
        QTEST(isWebUrl(url), "web");
    }

    void openInAppStartsWithArguments()
    {
        machine_.env = {{"ProgramFiles", "C:\\PF"}};
        machine_.files = {"C:\\PF\\Internet Download Manager\\IDMan.exe", "C:\\PF\\VideoLAN\\VLC\\vlc.exe"};
        // The server's address as the program gets it: fully encoded, ASCII only.
        const QString url = QStringLiteral("https://x.org/فیلم%20۱.mkv?t=‌و&s=a%2Fb#x");
        // Letters outside ASCII become their UTF-8 bytes, so U+0641 turns into %D9%81. Escapes
        // already present stay as they are: encoding %20 again would give %2520, and decoding %2F
        // would put a real slash into the query value.
        const QString encoded =
            QStringLiteral("https://x.org/%D9%81%DB%8C%D9%84%D9%85%20%DB%B1.mkv?t=%E2%80%8C%D9%88&s=a%2Fb#x");
        velmora::waitFor(openInApp(QStringLiteral("idm"), url));
        velmora::waitFor(openInApp(QStringLiteral("vlc"), url));
        QCOMPARE(machine_.started.size(), 2);
        QCOMPARE(machine_.started[0].first, QStringLiteral("C:\\PF\\Internet Download Manager\\IDMan.exe"));
        // The switch and the address are separate list elements, so no quoting is involved. The
        // downloader needs "/d" before the address, while the player in the next check gets the
        // address alone.
        QCOMPARE(machine_.started[0].second, (QStringList{"/d", encoded}));
        QCOMPARE(machine_.started[1].second, QStringList{encoded});
    }
};

QTEST_GUILESS_MAIN(TestExternalApps)
#include "tst_externalapps.moc"
