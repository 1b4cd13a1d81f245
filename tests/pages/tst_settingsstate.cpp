/*
 * Checks what the settings page state changes in the store, the preferences, the toasts and the
 * system outside. The tests share one Storage in a temporary folder, reached through the global
 * storage pointer, and a set of replaced system calls that note opened addresses in opened_.
 * initTestCase sets both up once, init empties the store, toasts, addresses and hooks before each
 * test row, and cleanupTestCase undoes the globals. A test then builds a SettingsPageState, calls
 * it as the page would and reads the results back.
 */
#include "pages/account/settingsstate.h"

#include "core/base/appinfo.h"
#include "core/base/hooks.h"
#include "core/base/tasks.h"
#include "core/net/imagecache.h"
#include "core/query/querycache.h"
#include "core/store/storage.h"
#include "core/system/externalapps.h"
#include "state/prefs.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "support/answeringdialogs.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

QStringList toastTexts()
{
    QStringList out;
    for (const auto &t : toast().items())
        out << t.text;
    return out;
}

// Sorted by code unit, so the result does not depend on the store's order and capitals come first,
// as Pos:1 does in clearHistory.
QStringList keys()
{
    QStringList out;
    for (const auto &[key, value] : storage->values().items())
        out << QString::fromStdString(key);
    out.sort();
    return out;
}

} // namespace

class TestSettingsState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pickingTheChosenValueChangesNothing();
    void choicesSurviveARestart();
    void clearCache();
    void clearHistory_data();
    void clearHistory();
    void aboutAndSupportRows_data();
    void aboutAndSupportRows();
    void updateButton_data();
    void updateButton();
    void shortcutsAndPanelHook();

private:
    // Declared before store_ so that it is destroyed after it: the folder is still there while the
    // store closes.
    QTemporaryDir dir_;
    std::unique_ptr<Storage> store_;
    QStringList opened_;
};

void TestSettingsState::initTestCase()
{
    // store_ owns the opened store. The global only points to it, and Prefs reaches the store
    // through that pointer.
    store_.reset(velmora::waitFor(Storage::open(dir_.filePath("support"))));
    storage = store_.get();
    velmora::waitFor(ImageDiskCache::init(dir_.filePath("images")));
    // Addresses reach the shell only; nothing is started.
    ExternalSystem &s = externalSystem();
    s.registeredCommands = [] { return QStringList(); };
    s.fileExists = [](const QString &) { return false; };
    s.environment = [](const QString &) { return std::optional<QString>(); };
    s.launchCommand = [](const QString &, const QString &, const QString &) { return false; };
    s.startProcess = [](const QString &, const QStringList &) { return false; };
    s.shellOpen = [this](const QString &url) {
        opened_ << url;
        return true;
    };
}

void TestSettingsState::cleanupTestCase()
{
    externalSystem() = platformExternalSystem();
    storage = nullptr;
}

// QTest calls this before each test function and each data row. The hook set in updateButton
// refers to locals of that row, so it must be gone before another page can call it.
void TestSettingsState::init()
{
    store_->removeWhere([](const QString &) { return true; });
    toast().clear();
    opened_.clear();
    onShowUpdate = {};
    downloadSettingsBuilder = {};
}

// The page is given no Prefs, yet its picks reach prefs, so a Prefs object has to be alive when
// they are made. Picking the current value emits nothing and writes no key, so a default does not
// become a stored choice.
void TestSettingsState::pickingTheChosenValueChangesNothing()
{
    Prefs prefs(nullptr);
    SettingsPageState page(AppSettings{}, nullptr);
    QSignalSpy changed(&prefs, &Prefs::changed);
    page.pickTheme(int(prefs.theme()));
    page.pickTitleType(int(prefs.titleType()));
    QCOMPARE(changed.size(), 0);
    QVERIFY(!store_->hasKey("theme"));
    QVERIFY(!store_->hasKey("shortTitleType"));

    page.pickTheme(int(Prefs::AppTheme::Light));
    page.pickTitleType(int(Prefs::TitleType::En));
    page.toggleRail();
    // One signal for each of the three calls. The rail is read back with true as the fallback, so
    // false shows that the key was written.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(prefs.theme(), Prefs::AppTheme::Light);
    QCOMPARE(prefs.titleType(), Prefs::TitleType::En);
    QCOMPARE(store_->getString("theme"), QStringLiteral("light"));
    QCOMPARE(store_->getString("shortTitleType"), QStringLiteral("en"));
    QCOMPARE(store_->getBool("railOpen", true), false);
}

void TestSettingsState::choicesSurviveARestart()
{
    {
        Prefs prefs(nullptr);
        SettingsPageState page(AppSettings{}, nullptr);
        page.pickTheme(int(Prefs::AppTheme::Light));
        page.toggleRail();
        // The write is waited for, since the store opened below can read only what has reached the
        // file.
        velmora::waitFor(store_->flush());
    }
    // The store read again from its file, as at the next start.
    std::unique_ptr<Storage> reopened(velmora::waitFor(Storage::open(dir_.filePath("support"))));
    Storage *before = storage;
    // Prefs reads through the global pointer, so it is turned to the reopened store before prefs
    // is built, and back to the shared one at the end.
    storage = reopened.get();
    Prefs prefs(nullptr);
    QCOMPARE(prefs.theme(), Prefs::AppTheme::Light);
    QVERIFY(!prefs.railOpen());
    storage = before;
}

void TestSettingsState::clearCache()
{
    // Only names starting with "cache:" count as cache: cache:home and cache:movies:1 go, while
    // cacheX and the bare cache stay.
    for (const char *key : {"cache:home", "cache:movies:1", "cacheX", "cache", "token", "theme"})
        store_->set(key, Json("x"));
    const QString image = *ImageDiskCache::fileFor("https://example.org/a.jpg");
    QDir().mkpath(QFileInfo(image).path());
    {
        QFile f(image);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("picture");
    }
    SettingsPageState page(AppSettings{}, nullptr);
    page.clearCache();
    QCOMPARE(keys(), (QStringList{"cache", "cacheX", "theme", "token"}));
    QCOMPARE(toastTexts(), QStringList{QStringLiteral("حافظه موقت پاک شد")});
    // The image may go after clearCache has returned, so its absence is polled for; the keys and
    // the toast are checked at once.
    QTRY_VERIFY(!QFile::exists(image));
}

void TestSettingsState::clearHistory_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestSettingsState::clearHistory()
{
    QFETCH(bool, confirmed);
    // Names to be removed stand beside near misses. userPlayedList and searchHistory match whole,
    // "pos:" and "seenEpisodes_" match as prefixes, and case matters, so 4 of the 11 keys go and 7
    // stay.
    const QStringList all{"userPlayedList", "userPlayedList2", "pos:5:a",          "posX",  "pos",  "seenEpisodes_9",
                          "seenEpisodes9",  "searchHistory",   "searchHistoryOld", "theme", "Pos:1"};
    for (const QString &key : all)
        store_->set(key, Json(1));
    velmora::testing::AnsweringDialogs dialogs;
    // Two answers, because the confirmed row asks twice; the cancelled row uses one and returns.
    dialogs.confirmAnswers << confirmed << confirmed;
    SettingsPageState page(AppSettings{}, nullptr);
    velmora::waitFor(page.clearHistory());
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(dialogs.questions[0].title, QStringLiteral("سابقه تماشا پاک شود؟"));
    QCOMPARE(dialogs.questions[0].confirmLabel, QStringLiteral("پاک کردن"));
    if (!confirmed) {
        QCOMPARE(keys().size(), all.size());
        QCOMPARE(toastTexts(), QStringList());
        return;
    }
    QCOMPARE(keys(),
             (QStringList{"Pos:1", "pos", "posX", "searchHistoryOld", "seenEpisodes9", "theme", "userPlayedList2"}));
    // Again: the toast again, nothing more removed and no write.
    velmora::waitFor(store_->flush());
    QVERIFY(!store_->isDirty());
    velmora::waitFor(page.clearHistory());
    QVERIFY(!store_->isDirty());
    QCOMPARE(toastTexts(), (QStringList{"سابقه تماشا پاک شد", "سابقه تماشا پاک شد"}));
}

// A null text means the setting is missing, an empty one that it was given empty. Either way the
// app name falls back to its default, hasSupport is false without a link, and the support title
// falls back to a default of its own.
void TestSettingsState::aboutAndSupportRows_data()
{
    QTest::addColumn<QString>("nameFa"); // null: missing
    QTest::addColumn<QString>("telegram");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("support");
    QTest::addColumn<QString>("supportTitle");
    QTest::newRow("all given") << "ولمورا پلاس"
                               << "https://t.me/x"
                               << "تلگرام"
                               << "ولمورا پلاس" << true << "تلگرام";
    QTest::newRow("nothing given") << QString() << QString() << "تلگرام"
                                   << "ولمورا" << false << "تلگرام";
    QTest::newRow("empty texts") << ""
                                 << ""
                                 << ""
                                 << "ولمورا" << false << "پشتیبانی";
    QTest::newRow("link without label") << QString() << "https://t.me/x" << QString() << "ولمورا" << true << "پشتیبانی";
}

void TestSettingsState::aboutAndSupportRows()
{
    QFETCH(QString, nameFa);
    QFETCH(QString, telegram);
    QFETCH(QString, label);
    QFETCH(QString, title);
    QFETCH(bool, support);
    QFETCH(QString, supportTitle);
    const auto given = [](const QString &s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); };
    AppSettings settings;
    settings.appNameFa = given(nameFa);
    settings.supportTelegram = given(telegram);
    settings.supportLabel = given(label);
    const QString version = appVersion;
    appVersion = QStringLiteral("2.3.0-beta");
    SettingsPageState page(settings, nullptr);
    // Put back before the first check, since a failed QCOMPARE returns at once and would leave the
    // changed version to later tests.
    appVersion = version;
    QCOMPARE(page.appTitle(), title);
    QCOMPARE(page.hasSupport(), support);
    QCOMPARE(page.supportTitle(), supportTitle);
    page.openSupport();
    QTRY_COMPARE(opened_, support ? QStringList{telegram} : QStringList());
}

// The label follows the offer alone. With a hook, the hook handles the click with or without an
// offer; without one, an offer opens its address and no offer gives a toast.
void TestSettingsState::updateButton_data()
{
    QTest::addColumn<bool>("offer");
    QTest::addColumn<bool>("hook");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("hook, no offer") << false << true << "بررسی بروزرسانی"
                                    << "" << QStringList();
    QTest::newRow("hook, offer") << true << true << "نصب نسخه 9.1.0"
                                 << "" << QStringList();
    QTest::newRow("no hook, no offer") << false << false << "بررسی بروزرسانی"
                                       << "بروزرسانی تازه‌ای پیدا نشد" << QStringList();
    QTest::newRow("no hook, offer") << true << false << "نصب نسخه 9.1.0"
                                    << "" << QStringList{"https://example.org/get"};
}

void TestSettingsState::updateButton()
{
    QFETCH(bool, offer);
    QFETCH(bool, hook);
    QFETCH(QString, label);
    QFETCH(QString, toast);
    QFETCH(QStringList, opened);
    AppSettings settings;
    if (offer) {
        settings.platform = QStringLiteral("windows");
        settings.optionalUpdate = true;
        settings.optionalUpdateVersion = QStringLiteral("9.1.0");
        settings.optionalUpdateUrl = QStringLiteral("https://example.org/get");
    }
    QList<QObject *> shown;
    // Keeps the context it is given, so the check below can tell that checkUpdate passes the
    // caller's object on.
    if (hook)
        onShowUpdate = [&](QObject *context) { shown << context; };
    SettingsPageState page(settings, nullptr);
    QCOMPARE(page.hasOptionalUpdate(), offer);
    QCOMPARE(page.updateLabel(), label);
    QObject context;
    page.checkUpdate(&context);
    QCOMPARE(shown, hook ? QList<QObject *>{&context} : QList<QObject *>());
    QCOMPARE(toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    QTRY_COMPARE(opened_, opened);
}

void TestSettingsState::shortcutsAndPanelHook()
{
    // The first, second and last entries are checked by place, so their order matters. In the
    // second, U+2066 opens a left-to-right isolate and U+2069 closes it, which keeps the arrow on
    // its side of the plus sign.
    const QVariantList shortcuts = SettingsPageState::shortcuts();
    QCOMPARE(shortcuts.size(), 9);
    QCOMPARE(shortcuts.first().toMap().value("keys").toString(), QStringLiteral("Ctrl + K"));
    // A combination beside Persian words keeps its left-to-right order.
    QVERIFY(shortcuts.at(1).toMap().value("keys").toString().startsWith(u"\u2066Alt + ←\u2069 "));
    QCOMPARE(shortcuts.last().toMap().value("action").toString(), QStringLiteral("خروج از تمام صفحه / بستن پلیر"));

    SettingsPageState page(AppSettings{}, nullptr);
    // init has emptied downloadSettingsBuilder, and without a builder there is no panel to return.
    QVERIFY(!page.downloadSettings(nullptr));
}

QTEST_GUILESS_MAIN(TestSettingsState)
#include "tst_settingsstate.moc"
