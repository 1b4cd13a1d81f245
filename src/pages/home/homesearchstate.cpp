/*
 * Keeps the search panel's choices in one query and translates between that query and the plain
 * values the dialogs use. start() loads the terms for the list fields, setValue() and the text
 * setters replace the query, and bump() then tells views to read again. Labels, options and active
 * marks are worked out from the query and terms on each call. Fields are addressed by key, and in
 * single fields 0 stands for no choice.
 */
#include "pages/home/homesearchstate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

const QString loaderRoute = QStringLiteral("search-options-loader");

// Values start at 1 because 0 is kept for "nothing chosen": two labels become options 1 and 2.
QList<OptionItem> numbered(const QStringList &labels)
{
    QList<OptionItem> out;
    for (int i = 0; i < labels.size(); ++i)
        out.append(OptionItem(labels[i], qint64(i + 1)));
    return out;
}

// Keeps the first occurrence of each positive number in the order given and drops the rest: 3,
// "3", 0, "x", 7 becomes 3, 7.
QList<qint64> idsOf(const QVariant &value)
{
    QList<qint64> out;
    for (const QVariant &v : value.toList()) {
        bool ok = false;
        const qint64 id = v.toLongLong(&ok);
        if (ok && id > 0 && !out.contains(id))
            out.append(id);
    }
    return out;
}

} // namespace

// The table is static, so the pointers field() hands out stay valid after the call. optionItems(),
// valueOf() and setValue() compare with these keys as text, so a renamed key must change there
// too.
const QList<HomeSearchState::Field> &HomeSearchState::fields()
{
    static const QList<Field> table{
        {QStringLiteral("movieType"), QStringLiteral("فیلم/سریال/انیمه"), false, 62431},
        {QStringLiteral("subOrDub"), QStringLiteral("دوبله/زیرنویس"), false, 62853},
        {QStringLiteral("genre"), QStringLiteral("ژانر"), true, 62175},
        {QStringLiteral("country"), QStringLiteral("کشور"), true, 62181},
        {QStringLiteral("imdbRate"), QStringLiteral("امتیاز IMDb"), false, 62720},
        {QStringLiteral("release"), QStringLiteral("سال انتشار"), true, 61906},
        {QStringLiteral("sort"), QStringLiteral("ترتیب"), false, 62684},
    };
    return table;
}

const HomeSearchState::Field *HomeSearchState::field(const QString &key)
{
    for (const Field &f : fields())
        if (f.key == key)
            return &f;
    return nullptr;
}

const QList<QPair<QString, QString>> &HomeSearchState::movieTypes()
{
    static const QList<QPair<QString, QString>> types{{QStringLiteral("همه"), QString()},
                                                      {QStringLiteral("فیلم"), QStringLiteral("movie")},
                                                      {QStringLiteral("سریال"), QStringLiteral("series")},
                                                      {QStringLiteral("انیمه"), QStringLiteral("anime")}};
    return types;
}

const QStringList &HomeSearchState::taxonomies()
{
    static const QStringList list{QStringLiteral("genre"), QStringLiteral("country"), QStringLiteral("release")};
    return list;
}

HomeSearchState::HomeSearchState(QObject *parent) : QObject(parent) { }

void HomeSearchState::bump()
{
    // Counted up before the signal, so a view that reads revision in its handler sees the new
    // number.
    ++revision_;
    emit changed();
}

void HomeSearchState::start(SessionLink *session)
{
    if (started_)
        return;
    // Set before the route is looked up: a first call that finds no route still uses up the one
    // start.
    started_ = true;
    SessionLink *link = session ? session : sessionLink.data();
    const std::optional<QString> loader = link ? link->route(loaderRoute) : std::nullopt;
    if (!loader || loader->isEmpty())
        return;
    terms_.load(this, *loader, taxonomies(), [this] { bump(); });
    // Views read again right after the load was asked for, because isLoading() and the options may
    // already answer differently.
    bump();
}

void HomeSearchState::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    emit expandedChanged();
}

void HomeSearchState::setActor(const QString &text)
{
    // Unchanged text stops here, which keeps a two-way bound text field from echoing its own edit
    // back as a change.
    if (text == query_.actor)
        return;
    SearchQuery::Changes c;
    c.actor = text;
    query_ = query_.copyWith(c);
    bump();
}

void HomeSearchState::setDirector(const QString &text)
{
    if (text == query_.director)
        return;
    SearchQuery::Changes c;
    c.director = text;
    query_ = query_.copyWith(c);
    bump();
}

QString HomeSearchState::name(const QString &key) const
{
    const Field *f = field(key);
    return f ? f->name : QString();
}

bool HomeSearchState::multi(const QString &key) const
{
    const Field *f = field(key);
    return f && f->multi;
}

int HomeSearchState::icon(const QString &key) const
{
    const Field *f = field(key);
    return f ? f->icon : 0;
}

QString HomeSearchState::allLabel(const QString &key) const
{
    return key == u"imdbRate" || key == u"sort" ? QStringLiteral("پیش‌فرض") : QStringLiteral("همه");
}

QList<OptionItem> HomeSearchState::optionItems(const QString &key) const
{
    if (key == u"movieType") {
        // Row 0 of movieTypes() is left out because it is the "all" choice. Each option's value is
        // its row in that table, which is the number valueOf() returns and setValue() takes.
        QList<OptionItem> out;
        for (int i = 1; i < movieTypes().size(); ++i)
            out.append(OptionItem(movieTypes()[i].first, qint64(i)));
        return out;
    }
    if (key == u"subOrDub")
        return numbered({QStringLiteral("دوبله"), QStringLiteral("زیرنویس")});
    if (key == u"imdbRate")
        return numbered({QStringLiteral("بالای 9"), QStringLiteral("بالای 8"), QStringLiteral("بالای 7"),
                         QStringLiteral("بالای 6"), QStringLiteral("بالای 5")});
    if (key == u"sort")
        return numbered({QStringLiteral("جدید‌ترین"), QStringLiteral("قدیمی‌ترین"),
                         QStringLiteral("امتیاز IMDb"), QStringLiteral("بیشترین رای"),
                         QStringLiteral("امتیاز کاربران")});
    // The remaining keys are looked up among the loaded terms; a key without terms gives an empty
    // list.
    QList<OptionItem> out;
    if (const std::vector<Term> *terms = terms_.find(key))
        for (const Term &t : *terms)
            out.append(OptionItem(t.name, t.id));
    return out;
}

QVariantList HomeSearchState::options(const QString &key) const
{
    return toVariantList(optionItems(key));
}

QVariant HomeSearchState::valueOf(const QString &key) const
{
    // The query stores the type as text, so it is turned back into its row: "series" gives 2. An
    // empty or unlisted type gives 0.
    if (key == u"movieType") {
        const auto &types = movieTypes();
        for (int i = 1; i < types.size(); ++i)
            if (types[i].second == query_.movieType)
                return i;
        return 0;
    }
    const FilterValue value = query_.valueOf(key);
    // The ids are repacked into a QVariantList, the type isActive() and labelOf() test for to tell
    // list fields from single ones.
    if (const auto *ids = std::get_if<QList<qint64>>(&value)) {
        QVariantList list;
        for (qint64 id : *ids)
            list.append(id);
        return list;
    }
    return std::get<qint64>(value);
}

bool HomeSearchState::isActive(const QString &key) const
{
    const QVariant value = valueOf(key);
    if (value.typeId() == QMetaType::QVariantList)
        return !value.toList().isEmpty();
    return value.toLongLong() > 0;
}

// Shows the choice itself when there is one, a count for several and the field's name for none.
// With genre ids 4 and 9 the result is the name followed by " (2)"; with only 4 it is that term's
// label.
QString HomeSearchState::labelOf(const QString &key) const
{
    const QString fieldName = name(key);
    const QVariant value = valueOf(key);
    const QList<OptionItem> items = optionItems(key);
    auto optionLabel = [&](qint64 v) {
        for (const OptionItem &o : items)
            if (o.value().toLongLong() == v)
                return o.label();
        // A chosen id whose term is not among the options, for instance while the terms are
        // loading, falls back to the field's name.
        return fieldName;
    };
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList ids = value.toList();
        if (ids.isEmpty())
            return fieldName;
        if (ids.size() == 1)
            return optionLabel(ids.first().toLongLong());
        return fieldName + QStringLiteral(" (") + QString::number(ids.size()) + QStringLiteral(")");
    }
    const qint64 v = value.toLongLong();
    return v > 0 ? optionLabel(v) : fieldName;
}

int HomeSearchState::compactColumns(double width)
{
    // Infinite, NaN and negative widths count as 0, so the conversion to int below works on a
    // finite number and ends at one column.
    const double w = std::isfinite(width) ? std::max(0.0, width) : 0.0;
    // The added 8 stands for the gap the last column does not have. A width of 496 gives 504 / 168
    // = 3 columns, and compactCellWidth() then gives (496 - 16) / 3 = 160 each.
    return int(std::clamp(std::floor((w + 8) / 168), 1.0, 10.0));
}

double HomeSearchState::compactCellWidth(double width) const
{
    const int columns = compactColumns(width);
    return std::max(0.0, (width - 8 * (columns - 1)) / columns);
}

void HomeSearchState::setValue(const QString &key, const QVariant &value)
{
    if (key == u"movieType") {
        // The number is clamped as 64 bits before it is narrowed, so it is a valid row of
        // movieTypes(): 9 becomes 3, while -1 or a value that is not a number becomes 0, which
        // clears the type.
        const int index = int(std::clamp<qint64>(value.toLongLong(), 0, movieTypes().size() - 1));
        SearchQuery::Changes c;
        c.movieType = movieTypes()[index].second;
        query_ = query_.copyWith(c);
    } else if (multi(key)) {
        query_ = query_.withValue(key, idsOf(value));
    } else if (field(key)) {
        // A negative number is stored as 0, the same as clearing the field.
        query_ = query_.withValue(key, std::max<qint64>(0, value.toLongLong()));
    } else {
        // An unknown key leaves the query as it is and raises no change.
        return;
    }
    bump();
}

} // namespace velmora
