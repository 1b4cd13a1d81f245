/*
 * Edits a search query for a dialog and derives from it the field rows, their labels and the open
 * field's option list. Setters change query_ or openKey_ first and then call emitChanged(), which
 * refreshes the row model and emits changed(), so views read the new state. The typed text lives
 * apart in text_ and joins the query only in submitted() and clearFilters(). start() brings in the
 * taxonomy terms, which supply the options and labels of three of the five fields.
 */
#include "ui/advancedsearchstate.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/query/pagerequests.h"

#include <QPointer>

namespace velmora {

QVariantMap searchQueryToMap(const SearchQuery &query)
{
    QVariantMap map;
    for (const auto &[key, value] : query.toParams())
        map.insert(key, value);
    return map;
}

SearchQuery searchQueryFromMap(const QVariantMap &params)
{
    QMap<QString, QString> texts;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        texts.insert(it.key(), it.value().toString());
    return SearchQuery::fromParams(texts);
}

const QString AdvancedSearchState::loaderRoute = QStringLiteral("search-options-loader");

const QList<AdvancedSearchState::Field> &AdvancedSearchState::fields()
{
    // The second value tells whether a field holds a list of ids or a single number. pick() relies
    // on it to choose the type it writes, and the fieldLabel() and isActive() methods read the
    // same two shapes back.
    static const QList<Field> table{
        {QStringLiteral("sort"), false, QStringLiteral("ترتیب نمایش")},
        {QStringLiteral("genre"), true, QStringLiteral("ژانر")},
        {QStringLiteral("country"), true, QStringLiteral("کشور")},
        {QStringLiteral("imdbRate"), false, QStringLiteral("امتیاز IMDb")},
        {QStringLiteral("release"), true, QStringLiteral("سال انتشار")},
    };
    return table;
}

const QList<OptionItem> &AdvancedSearchState::languageChoices()
{
    static const QList<OptionItem> choices{
        {QStringLiteral("همه"), 0},
        {QStringLiteral("دوبله"), 1},
        {QStringLiteral("زیرنویس"), 2},
    };
    return choices;
}

const QList<OptionItem> &AdvancedSearchState::sortChoices()
{
    static const QList<OptionItem> choices{
        {QStringLiteral("جدید‌ترین"), 1}, {QStringLiteral("قدیمی‌ترین"), 2},
        {QStringLiteral("امتیاز IMDb"), 3},         {QStringLiteral("بیشترین رای"), 4},
        {QStringLiteral("امتیاز کاربران"), 5},
    };
    return choices;
}

const QList<OptionItem> &AdvancedSearchState::ratingChoices()
{
    static const QList<OptionItem> choices{
        {QStringLiteral("بالای 9"), 1}, {QStringLiteral("بالای 8"), 2}, {QStringLiteral("بالای 7"), 3},
        {QStringLiteral("بالای 6"), 4}, {QStringLiteral("بالای 5"), 5},
    };
    return choices;
}

const QStringList &AdvancedSearchState::taxonomies()
{
    static const QStringList keys{QStringLiteral("genre"), QStringLiteral("country"), QStringLiteral("release")};
    return keys;
}

AdvancedSearchState::AdvancedSearchState(QObject *parent) : QObject(parent) { }

QVariantList AdvancedSearchState::movieTypeChoiceList()
{
    QList<OptionItem> choices;
    for (const OptionItem &o : movieTypeChoices)
        choices.append(OptionItem(o.label(), o.value().toString().isNull() ? QStringLiteral("") : o.value()));
    return toVariantList(choices);
}

void AdvancedSearchState::setQuery(const SearchQuery &query)
{
    query_ = query;
    // Compared before text_ is overwritten. Both members are then set before the first signal, so
    // a handler of changed() does not see the new query with the old text.
    const bool textDiffers = text_ != query.s;
    text_ = query.s;
    emitChanged();
    if (textDiffers)
        emit textChanged();
}

void AdvancedSearchState::setQueryMap(const QVariantMap &params)
{
    SearchQuery query = searchQueryFromMap(params);
    // Puts the text as given over what reading the parameters as a location made of it; without an
    // "s" key the parsed text stands.
    if (params.contains(QStringLiteral("s")))
        query.s = params.value(QStringLiteral("s")).toString();
    setQuery(query);
}

void AdvancedSearchState::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
}

void AdvancedSearchState::setMovieType(const QString &type)
{
    SearchQuery::Changes c;
    c.movieType = type;
    query_ = query_.copyWith(c);
    emitChanged();
}

void AdvancedSearchState::setSubOrDub(int value)
{
    SearchQuery::Changes c;
    c.subOrDub = value;
    query_ = query_.copyWith(c);
    emitChanged();
}

void AdvancedSearchState::start()
{
    if (started_)
        return;
    // Set before the route is looked up, so a call that finds no route also counts as the one
    // start.
    started_ = true;
    const std::optional<QString> url = sessionLink ? sessionLink->route(loaderRoute) : std::nullopt;
    if (!url || url->isEmpty())
        return;
    terms_.load(this, *url, taxonomies(), [this] { emitChanged(); });
    // The load may have filled terms from the cache or begun waiting for them, and both change
    // what the options and loading properties give.
    emitChanged();
}

const AdvancedSearchState::Field *AdvancedSearchState::field(const QString &key) const
{
    for (const Field &f : fields())
        if (f.key == key)
            return &f;
    return nullptr;
}

QList<OptionItem> AdvancedSearchState::options(const QString &key) const
{
    if (key == QLatin1String("sort"))
        return sortChoices();
    if (key == QLatin1String("imdbRate"))
        return ratingChoices();
    // The remaining keys are looked up among the loaded terms, so the list is empty while they
    // load and for an unknown key.
    QList<OptionItem> out;
    if (const std::vector<Term> *terms = terms_.find(key))
        for (const Term &t : *terms)
            out.append(OptionItem(t.name, t.id));
    return out;
}

QString AdvancedSearchState::fieldLabel(const QString &key, const QString &name) const
{
    // For a multiple field, no id gives the plain name, ids 4 and 9 give the name with " (2)", and
    // a single id gives its term's label. For a single field, sort with 3 shows the label of
    // choice 3, and 0 shows the name.
    const FilterValue value = query_.valueOf(key);
    const QList<OptionItem> choices = options(key);
    const auto labelOf = [&](qint64 v) -> std::optional<QString> {
        for (const OptionItem &o : choices)
            if (o.value().toLongLong() == v)
                return o.label();
        return std::nullopt;
    };
    if (const auto *ids = std::get_if<QList<qint64>>(&value)) {
        if (ids->isEmpty())
            return name;
        if (ids->size() > 1)
            return name + QStringLiteral(" (") + QString::number(ids->size()) + u')';
        // The id may be unknown here, for instance when the query came with a genre before the
        // terms arrived. The count then shows that a filter is set, and the label takes its place
        // at the refresh after loading.
        return labelOf(ids->first()).value_or(name + QStringLiteral(" (۱)"));
    }
    const qint64 n = std::get<qint64>(value);
    if (n == 0)
        return name;
    return labelOf(n).value_or(name);
}

QString AdvancedSearchState::fieldLabel(const QString &key) const
{
    const Field *f = field(key);
    return f ? fieldLabel(key, f->name) : QString();
}

bool AdvancedSearchState::isActive(const QString &key) const
{
    const FilterValue value = query_.valueOf(key);
    if (const auto *ids = std::get_if<QList<qint64>>(&value))
        return !ids->isEmpty();
    return std::get<qint64>(value) != 0;
}

// Runs while the state is still under construction, because the model is one of its members, so
// the pointer is only stored and not used. As a member the model is destroyed before its parent's
// QObject part, which therefore does not delete it again.
AdvancedSearchFields::AdvancedSearchFields(AdvancedSearchState *state) : QAbstractListModel(state), state_(state) { }

int AdvancedSearchFields::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(AdvancedSearchState::fields().size());
}

QVariant AdvancedSearchFields::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, those of another model and those with a parent, so the row is
    // within the field table below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AdvancedSearchState::Field &f = AdvancedSearchState::fields().at(index.row());
    switch (role) {
    case KeyRole: return f.key;
    case NameRole: return f.name;
    case LabelRole: return state_->fieldLabel(f.key, f.name);
    case ActiveRole: return state_->isActive(f.key);
    default: return {};
    }
}

QHash<int, QByteArray> AdvancedSearchFields::roleNames() const
{
    return {{KeyRole, "key"}, {NameRole, "name"}, {LabelRole, "label"}, {ActiveRole, "active"}};
}

void AdvancedSearchFields::refresh()
{
    // One range covers all rows, as a change of the query can touch several at once. The key and
    // name roles are left out because they come from the fixed table.
    emit dataChanged(index(0), index(rowCount() - 1), {LabelRole, ActiveRole});
}

void AdvancedSearchState::emitChanged()
{
    // The rows are announced first, so every member they depend on must be set before this method
    // is called.
    fieldRows_.refresh();
    emit changed();
}

QString AdvancedSearchState::openName() const
{
    const Field *f = field(openKey_);
    return f ? f->name : QString();
}

bool AdvancedSearchState::openMulti() const
{
    const Field *f = field(openKey_);
    return f && f->multi;
}

QString AdvancedSearchState::openAllLabel() const
{
    return openMulti() ? QStringLiteral("همه") : QStringLiteral("پیش‌فرض");
}

QVariantList AdvancedSearchState::openOptions() const
{
    return toVariantList(options(openKey_));
}

QVariant AdvancedSearchState::openSelected() const
{
    const FilterValue value = query_.valueOf(openKey_);
    if (const auto *ids = std::get_if<QList<qint64>>(&value)) {
        QVariantList list;
        for (qint64 id : *ids)
            list.append(id);
        return list;
    }
    return std::get<qint64>(value);
}

void AdvancedSearchState::open(const QString &key)
{
    // An unknown key is ignored, so openKey_ is either empty or a key of the field table.
    if (!field(key) || key == openKey_)
        return;
    openKey_ = key;
    // The name, options and selection of the open field are notified by changed(), not by
    // openKeyChanged(), so both signals are needed.
    emitChanged();
    emit openKeyChanged();
}

void AdvancedSearchState::back()
{
    if (openKey_.isEmpty())
        return;
    openKey_.clear();
    emitChanged();
    emit openKeyChanged();
}

void AdvancedSearchState::pick(const QString &key, const QVariant &value)
{
    const Field *f = field(key);
    if (!f)
        return;
    if (f->multi) {
        QList<qint64> ids;
        // The picked list replaces the field's ids as a whole, so an empty list removes the
        // filter.
        for (const QVariant &v : value.toList())
            ids.append(v.toLongLong());
        query_ = query_.withValue(key, ids);
    } else {
        query_ = query_.withValue(key, value.toLongLong());
        // The open list closes whichever single field was picked. The query already holds the new
        // value when openKeyChanged() is emitted, and the properties tied to changed() follow at
        // the end of the method.
        if (!openKey_.isEmpty()) {
            openKey_.clear();
            emit openKeyChanged();
        }
    }
    emitChanged();
}

void AdvancedSearchState::clearFilters()
{
    // Starting from a fresh query also resets the movie type and the language choice, not just the
    // field rows. The text comes from text_, since query_.s may be older than what was typed.
    SearchQuery cleared;
    cleared.s = text_;
    query_ = cleared;
    emitChanged();
}

bool AdvancedSearchState::escape()
{
    // The first Escape inside an option list only closes that list; a second one then gets true.
    if (!openKey_.isEmpty()) {
        back();
        return false;
    }
    return true;
}

SearchQuery AdvancedSearchState::submitted() const
{
    // setText() does not touch query_, so the typed text is merged here into a copy and the edited
    // query stays as it is.
    SearchQuery::Changes c;
    c.s = text_;
    return query_.copyWith(c);
}

} // namespace velmora
