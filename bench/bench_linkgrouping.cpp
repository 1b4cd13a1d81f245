// Groups the links of a large series (30 seasons x 40 episodes x 6 qualities
// x 3 language groups) with the client's grouping and with a straightforward
// version of the same rules written here (patterns compiled on every call,
// numbers read again on every comparison), and prints the ratio.
//
//   bench_linkgrouping [--quick] [--min-ratio R] [--max-ms M]
// exits 1 when the ratio is below R or one grouping takes M ms or more.

#include "core/json/coercion.h"
#include "core/links/linkgrouping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace velmora;

namespace {

std::vector<LinkRow> largeSeries()
{
    const QStringList qualities = {"480p", "720p", "720p x265", "1080p", "1080p x265", "4K"};
    const QStringList groups = {"دوبله فارسی", "زیرنویس چسبیده", ""};
    Json rows = Json::array();
    for (int s = 1; s <= 30; ++s) {
        const QString season = s % 2 ? QStringLiteral("فصل %1").arg(s) : QStringLiteral("فصل  ۰%1 ").arg(s);
        for (const QString &g : groups) {
            for (const QString &q : qualities) {
                Json row = {{"name", season.toStdString()}, {"quality", q.toStdString()}, {"medium_size", "400MB"}};
                if (!g.isEmpty())
                    row["subdub"] = g.toStdString();
                Json links = Json::array();
                for (int e = 40; e >= 1; --e) { // served in reverse, so the sort has work
                    links.push_back({{"name", QStringLiteral(" قسمت %1 ").arg(e).toStdString()},
                                     {"link", QStringLiteral("https://dl.example/s%1/e%2/%3.mkv").arg(s).arg(e).arg(q).toStdString()},
                                     {"screenshot", "Encoder: Pahe"},
                                     {"filesize", "420 MB"}});
                }
                row["links"] = links;
                rows.push_back(row);
            }
        }
    }
    std::vector<LinkRow> out;
    for (const auto &r : rows)
        out.push_back(LinkRow::fromJson(r));
    return out;
}

// The same rules, written the plain way.
namespace reference {

const QString space = QStringLiteral(
    "[\\x{09}-\\x{0d}\\x{20}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]");

QString latin(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            c = QChar(u'0' + (c.unicode() - 0x06F0));
    }
    return out;
}

std::optional<qint64> firstNumber(const QString &text)
{
    const auto m = QRegularExpression(QStringLiteral("[0-9]+")).match(latin(text));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = m.captured(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

int resolution(const QString &quality)
{
    const QString q = latin(quality);
    if (QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_])(?:4[Kk]|[Uu][Hh][Dd])(?![A-Za-z0-9_])")).match(q).hasMatch())
        return 2160;
    if (QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_])2[Kk](?![A-Za-z0-9_])")).match(q).hasMatch())
        return 1440;
    if (auto m = QRegularExpression(QStringLiteral("([0-9]{3,4})") + space + QStringLiteral("*[Pp](?![A-Za-z0-9_])")).match(q);
        m.hasMatch())
        return m.captured(1).toInt();
    if (auto m = QRegularExpression(QStringLiteral("(?<![0-9])(2160|1440|1080|720|576|540|480|360|240)(?![0-9])")).match(q);
        m.hasMatch())
        return m.captured(1).toInt();
    return 0;
}

SubdubGroup group(const std::optional<QString> &t)
{
    if (!t || t->isEmpty())
        return SubdubGroup::original;
    if (t->contains(QStringLiteral("دوبله")))
        return SubdubGroup::dubbed;
    if (t->contains(QStringLiteral("زیرنویس")) && !t->contains(QStringLiteral("بدون زیرنویس")))
        return SubdubGroup::subtitled;
    return SubdubGroup::original;
}

std::optional<qint64> seasonNumber(const QString &text)
{
    if (auto n = firstNumber(text))
        return n;
    QMap<QString, qint64> words = {{"اول", 1}, {"دوم", 2}, {"سوم", 3}};
    const QStringList cardinals = {"یک", "دو", "سه", "چهار", "پنج", "شش", "هفت", "هشت", "نه", "ده",
                                   "یازده", "دوازده", "سیزده", "چهارده", "پانزده"};
    for (int i = 0; i < cardinals.size(); ++i) {
        if (!words.contains(cardinals[i]))
            words[cardinals[i]] = i + 1;
        if (!words.contains(cardinals[i] + "م"))
            words[cardinals[i] + "م"] = i + 1;
    }
    for (const QString &part : text.split(QRegularExpression(space + "+"))) {
        if (words.contains(part))
            return words[part];
    }
    return std::nullopt;
}

SeasonIdentity season(const std::optional<QString> &name)
{
    QString n = name.value_or(QString());
    n.replace(QRegularExpression("^" + space + "+|" + space + "+$"), QString());
    n.replace(QRegularExpression(space + "+"), QStringLiteral(" "));
    const auto num = seasonNumber(n);
    if (num)
        return {"#" + QString::number(*num), "فصل " + QString::number(*num), *num};
    if (!n.isEmpty())
        return {n, n, 1 << 30};
    return {"#1", "فصل 1", 1 << 30};
}

QString trimmed(const QString &s)
{
    QString t = s;
    t.replace(QRegularExpression("^" + space + "+|" + space + "+$"), QString());
    return t;
}

QString quality(const LinkRow &row, const LinkItem &link)
{
    if (row.quality)
        return *row.quality;
    if (!link.screenshot)
        return QString();
    QString s = *link.screenshot;
    const int e = s.indexOf("Encoder");
    if (e >= 0)
        s.remove(e, 7);
    const int c = s.indexOf(':');
    if (c >= 0)
        s.remove(c, 1);
    return trimmed(s);
}

int sectionRank(SubdubGroup g)
{
    return g == SubdubGroup::dubbed ? 0 : g == SubdubGroup::subtitled ? 1 : 2;
}

QList<SectionSeason> sections(const std::vector<LinkRow> &rows)
{
    QList<SectionSeason> seasons;
    QList<qint64> orders;
    for (size_t i = 0; i < rows.size(); ++i) {
        const LinkRow &row = rows[i];
        if (row.links.empty())
            continue;
        const SeasonIdentity id = season(row.name);
        int at = -1;
        for (int k = 0; k < seasons.size(); ++k) {
            if (seasons[k].key == id.key)
                at = k;
        }
        if (at < 0) {
            seasons.append({id.key, id.label, {}});
            orders.append(id.order);
            at = seasons.size() - 1;
        }
        SeasonSection section;
        section.key = id.key + "|" + QString::number(i);
        section.group = group(row.subdub);
        section.subdub = row.subdub.value_or(QString());
        section.size = row.mediumSize.value_or(QString());
        for (const LinkItem &link : row.links)
            section.links.append({link, link.name ? trimmed(*link.name) : QString(), quality(row, link)});
        std::stable_sort(section.links.begin(), section.links.end(), [](const SectionEntry &a, const SectionEntry &b) {
            return firstNumber(a.name).value_or(0) < firstNumber(b.name).value_or(0);
        });
        section.quality = row.quality ? *row.quality : section.links.front().quality;
        seasons[at].sections.append(section);
    }
    QList<int> idx;
    for (int k = 0; k < seasons.size(); ++k)
        idx.append(k);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return orders[a] < orders[b]; });
    QList<SectionSeason> out;
    for (int k : idx)
        out.append(seasons[k]);
    for (SectionSeason &s : out) {
        std::stable_sort(s.sections.begin(), s.sections.end(), [](const SeasonSection &a, const SeasonSection &b) {
            if (sectionRank(a.group) != sectionRank(b.group))
                return sectionRank(a.group) < sectionRank(b.group);
            return resolution(a.quality) > resolution(b.quality);
        });
    }
    return out;
}

} // namespace reference

QString fingerprint(const QList<SectionSeason> &seasons)
{
    QString f;
    for (const auto &s : seasons) {
        f += s.key + s.label;
        for (const auto &sec : s.sections) {
            f += sec.key + sec.quality + valueName(sec.group);
            for (const auto &e : sec.links)
                f += e.name + e.quality + e.link.link.value_or(QString());
        }
    }
    return f;
}

template <class F>
double bestMs(int runs, F &&f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains("--quick");
    auto option = [&](const QString &name, double fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toDouble() : fallback;
    };
    const double minRatio = option("--min-ratio", 0);
    const double maxMs = option("--max-ms", 0);

    const std::vector<LinkRow> rows = largeSeries();
    size_t links = 0;
    for (const auto &r : rows)
        links += r.links.size();

    if (args.contains("--ours-only")) { // for profiling
        qsizetype n = 0;
        for (int i = 0; i < 50; ++i)
            n += buildSeasonSections(rows).size() + buildSeasons(rows).size();
        return n ? 0 : 2;
    }
    if (fingerprint(buildSeasonSections(rows)) != fingerprint(reference::sections(rows))) {
        std::fprintf(stderr, "the two groupings disagree\n");
        return 1;
    }

    const int fastRuns = quick ? 5 : 30;
    const int slowRuns = quick ? 1 : 3;
    qsizetype sink = 0;
    const double ours = bestMs(fastRuns, [&] {
        sink += buildSeasonSections(rows).size();
        sink += buildSeasons(rows).size();
    });
    const double sectionsOnly = bestMs(fastRuns, [&] { sink += buildSeasonSections(rows).size(); });
    const double plain = bestMs(slowRuns, [&] { sink += reference::sections(rows).size(); });
    const double ratio = plain / sectionsOnly;

    std::printf("rows %zu, links %zu\n", rows.size(), links);
    std::printf("season sections: %.2f ms (sections and seasons together %.2f ms)\n", sectionsOnly, ours);
    std::printf("reference: %.2f ms\n", plain);
    std::printf("ratio %.1f\n", ratio);
    if (sink == 0)
        return 2;

    bool ok = true;
    if (minRatio > 0 && ratio < minRatio) {
        std::printf("FAIL: ratio %.1f below %.1f\n", ratio, minRatio);
        ok = false;
    }
    if (maxMs > 0 && ours >= maxMs) {
        std::printf("FAIL: %.2f ms is not under %.1f ms\n", ours, maxMs);
        ok = false;
    }
    return ok ? 0 : 1;
}
