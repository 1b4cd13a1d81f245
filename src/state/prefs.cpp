/*
 * Holds three interface preferences in memory, reads them from storage in the constructor and
 * writes one back in each toggle before changed() is emitted. It also chooses the title to show
 * for a post: the titleOf overloads and titleOfPost bring their input into one shape and end in
 * titleFor. A file-local pointer names the shared instance, which is the first object constructed,
 * whether by a caller or by instance(). The destructor clears that pointer, so a later instance()
 * makes a new object.
 */
#include "state/prefs.h"

#include "core/json/coercion.h"
#include "core/store/storage.h"

#include <QCoreApplication>
#include <QJSEngine>

#include <cmath>

namespace velmora {

namespace {

const QString themeKey = QStringLiteral("theme");
const QString titleTypeKey = QStringLiteral("shortTitleType");
const QString railKey = QStringLiteral("railOpen");
const QString downloadWord = QStringLiteral("دانلود");

// Without a storage this gives an empty text, which the readers below turn into the dark theme and
// the fa titles.
QString storedText(const QString &key)
{
    return storage ? storage->getString(key) : QString();
}

void store(const QString &key, Json value)
{
    if (storage)
        storage->set(key, std::move(value));
}

// A plain value of a post as QML hands it over, as JSON again, so that the
// lenient readers decide as they do for the C++ caller (a number title is
// its text, a list or an object is absent). JavaScript keeps every number as
// a double, so a whole one within the exact range was an integer of the JSON.
Json scalarJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return toStd(value.toString());
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        constexpr double exact = 9007199254740992.0; // 2^53
        // 2012.0 becomes the integer 2012, while 7.5 stays a double. Negative zero stays one too,
        // because an integer would lose its sign. NaN fails the first comparison and infinity the
        // second, so neither reaches the cast.
        if (std::trunc(d) == d && std::fabs(d) <= exact && !(d == 0 && std::signbit(d)))
            return qint64(d);
        return d;
    }
    default: return nullptr;
    }
}

} // namespace

namespace {
Prefs *current = nullptr;
} // namespace

Prefs::~Prefs()
{
    if (current == this)
        current = nullptr;
}

Prefs *Prefs::instance()
{
    if (!current)
        current = new Prefs(qApp);
    return current;
}

Prefs *Prefs::create(QQmlEngine *, QJSEngine *)
{
    Prefs *prefs = instance();
    // The engine would otherwise own the object that create() returns and delete it, although C++
    // callers share it through instance().
    QJSEngine::setObjectOwnership(prefs, QJSEngine::CppOwnership);
    return prefs;
}

Prefs::Prefs(QObject *parent) : QObject(parent)
{
    // The first object stays the shared one; a second one made later works but does not replace
    // it.
    if (!current)
        current = this;
    theme_ = storedTheme();
    // Only the exact text "en" selects En; an absent or unknown value falls back to Fa.
    titleType_ = storedText(titleTypeKey) == QLatin1String("en") ? TitleType::En : TitleType::Fa;
    railOpen_ = storage ? storage->getBool(railKey, true) : true;
}

Prefs::AppTheme Prefs::storedTheme()
{
    return storedText(themeKey) == QLatin1String("light") ? AppTheme::Light : AppTheme::Dark;
}

void Prefs::toggleTheme()
{
    theme_ = theme_ == AppTheme::Dark ? AppTheme::Light : AppTheme::Dark;
    // The text written here must stay the one storedTheme() compares with, or the choice is lost
    // at the next start.
    store(themeKey, toStd(valueName(theme_)));
    emit changed();
}

void Prefs::toggleTitleType()
{
    titleType_ = titleType_ == TitleType::Fa ? TitleType::En : TitleType::Fa;
    store(titleTypeKey, toStd(valueName(titleType_)));
    emit changed();
}

void Prefs::toggleRail()
{
    railOpen_ = !railOpen_;
    store(railKey, railOpen_);
    emit changed();
}

QString Prefs::titleFor(const std::optional<QString> &movieName, const QString &postTitle,
                        const std::optional<QString> &shortTitle) const
{
    // The two names never stand in for each other: in En mode without a short title the post title
    // is used, even if a movie name exists.
    const std::optional<QString> &chosen = titleType_ == TitleType::Fa ? movieName : shortTitle;
    if (chosen)
        return *chosen;
    if (!postTitle.startsWith(downloadWord))
        return postTitle;
    // The word has 6 characters, so with two blanks after it i stops at 8 and the title starts
    // there. With no blank i stays 6 and the whole title is kept, which protects a longer word
    // that merely begins with the same letters.
    qsizetype i = downloadWord.size();
    while (i < postTitle.size() && isEcmaSpace(postTitle.at(i).unicode()))
        ++i;
    return i > downloadWord.size() ? postTitle.mid(i) : postTitle;
}

QString Prefs::titleOf(const Json &post) const
{
    return titleFor(nonEmpty(field(post, "movie_name")), str(field(post, "post_title")).value_or(QString()),
                    nonEmpty(field(post, "short_title")));
}

QString Prefs::titleOf(const QVariantMap &post) const
{
    Json fields = Json::object();
    for (const char *key : {"movie_name", "post_title", "short_title"}) {
        const auto it = post.constFind(QLatin1String(key));
        // A key missing from the map stays missing in the JSON object.
        if (it != post.cend())
            fields[key] = scalarJson(*it);
    }
    return titleOf(fields);
}

QString Prefs::titleOfPost(const QString &movieName, const QString &postTitle, const QString &shortTitle) const
{
    const auto given = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
    return titleFor(given(movieName), postTitle, given(shortTitle));
}

QString Prefs::valueName(AppTheme theme)
{
    return theme == AppTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
}

QString Prefs::valueName(TitleType type)
{
    return type == TitleType::En ? QStringLiteral("en") : QStringLiteral("fa");
}

QString Prefs::toString(AppTheme theme)
{
    return QStringLiteral("AppTheme.") + valueName(theme);
}

QString Prefs::toString(TitleType type)
{
    return QStringLiteral("TitleType.") + valueName(type);
}

} // namespace velmora
