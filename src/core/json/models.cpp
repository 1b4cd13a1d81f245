/*
 * Fills the model records from decoded JSON and holds the wrapper methods that need more than one
 * lookup. The records copy their fields in fromJson, with nested lists built by recordsOf or by
 * recursion. Wrappers made here share ownership of the answer through subRef, so they stay usable
 * after the caller lets go of its own reference.
 */
#include "core/json/models.h"

namespace velmora {

namespace {

// Keeps three states apart: null gives no value, and anything else is read as true or false. A
// plain boolean() would merge "not sent" with "sent as false".
std::optional<bool> flag(const Json &object, std::string_view key)
{
    const Json &v = field(object, key);
    if (v.is_null())
        return std::nullopt;
    return boolean(v);
}

// The counterpart of JsonWrapper::listOf for a value already looked up. T needs a static fromJson
// that can be called with one Json.
template <class T>
std::vector<T> recordsOf(const Json &value)
{
    std::vector<T> out;
    for (const Json *o : objList(value))
        out.push_back(T::fromJson(*o));
    return out;
}

} // namespace

Term Term::fromJson(const Json &json)
{
    return {integer(field(json, "term_id")).value_or(0), str(field(json, "name")).value_or(QString())};
}

Agent Agent::fromJson(const Json &json)
{
    Agent a;
    a.id = integer(field(json, "term_id")).value_or(0);
    a.name = str(field(json, "name")).value_or(QString());
    a.taxonomy = str(field(json, "taxonomy")).value_or(QString());
    a.thumb = nonEmpty(field(json, "thumb"));
    return a;
}

LinkItem LinkItem::fromJson(const Json &json)
{
    LinkItem i;
    i.name = nonEmpty(field(json, "name"));
    i.link = nonEmpty(field(json, "link"));
    i.subtitleLink = nonEmpty(field(json, "subtitleLink"));
    i.playLink = nonEmpty(field(json, "playLink"));
    i.playSubtitleLink = nonEmpty(field(json, "playSubtitleLink"));
    i.screenshot = nonEmpty(field(json, "screenshot"));
    i.filesize = nonEmpty(field(json, "filesize"));
    i.hasAccess = flag(json, "hasAccess");
    i.hasAccessPlay = flag(json, "hasAccessPlay");
    i.isLogin = flag(json, "isLogin");
    i.isLoginPlay = flag(json, "isLoginPlay");
    return i;
}

LinkRow LinkRow::fromJson(const Json &json)
{
    LinkRow r;
    r.name = nonEmpty(field(json, "name"));
    r.quality = nonEmpty(field(json, "quality"));
    r.subdub = nonEmpty(field(json, "subdub"));
    r.mediumSize = nonEmpty(field(json, "medium_size"));
    r.links = recordsOf<LinkItem>(field(json, "links"));
    return r;
}

bool PostDetail::isSerial() const
{
    const Json &v = at("postType");
    // The type test has to come first, since get_ref throws on a value that is not a string. The
    // comparison is exact, so "Serial" does not count.
    return v.is_string() && v.get_ref<const std::string &>() == "serial";
}

std::vector<LinkRow> PostDetail::linkRows() const
{
    // A detail whose "Links" is not an object has no rows, the same result as an empty list.
    const Json *links = obj(at("Links"));
    if (!links)
        return {};
    return recordsOf<LinkRow>(field(*links, "linkRow"));
}

std::optional<VipInfo> UserInfo::vipInfo() const
{
    const Json *o = obj(at("vipInfo"));
    if (!o)
        return std::nullopt;
    // The VipInfo points into this object's JSON and shares its ownership, so it may outlive the
    // UserInfo it came from.
    return VipInfo(subRef(ref(), o));
}

PostsResponse PostsResponse::fromJson(const JsonRef &json)
{
    PostsResponse r;
    // A null reference gives an empty list and an unset total, and the dereferences below rely on
    // this check.
    if (!json)
        return r;
    for (const Json *o : objList(field(*json, "posts")))
        r.posts.push_back(Post(subRef(json, o)));
    r.total = integer(field(*json, "found_posts"));
    return r;
}

Collection Collection::fromJson(const Json &json)
{
    Collection c;
    c.id = integer(field(json, "term_id")).value_or(0);
    c.name = str(field(json, "name")).value_or(QString());
    c.count = integer(field(json, "count")).value_or(0);
    c.thumbnail = nonEmpty(field(json, "thumbnail"));
    return c;
}

Comment Comment::fromJson(const Json &json, int depth)
{
    Comment c;
    c.id = str(field(json, "comment_ID")).value_or(QString());
    c.author = str(field(json, "comment_author")).value_or(QString());
    c.content = str(field(json, "comment_content")).value_or(QString());
    c.gravatar = nonEmpty(field(json, "gravatar"));
    c.time = nonEmpty(field(json, "time"));
    c.role = nonEmpty(field(json, "role"));
    c.spoiler = boolean(field(json, "spoile"));
    if (const Json *votes = obj(field(json, "votes"))) {
        c.like = integer(field(*votes, "like")).value_or(0);
        c.dislike = integer(field(*votes, "dislike")).value_or(0);
    }
    c.replyTo = nonEmpty(field(json, "replyTo"));
    c.canDelete = boolean(field(json, "can_delete"));
    // The top comment has depth 0 and each reply one more. A comment at depth 31 still reads its
    // replies at depth 32, and those are kept without replies of their own. The test bounds the
    // recursion, whatever the nesting of the answer.
    if (depth < maxCommentDepth) {
        for (const Json *o : objList(field(json, "replies")))
            c.replies.push_back(fromJson(*o, depth + 1));
    }
    return c;
}

CommentsResponse CommentsResponse::fromJson(const Json &json)
{
    CommentsResponse r;
    r.comments = recordsOf<Comment>(field(json, "comments"));
    r.total = integer(field(json, "total"));
    r.nextPage = integer(field(json, "next_page"));
    r.hasMore = boolean(field(json, "has_more"));
    return r;
}

AuthResponse AuthResponse::fromJson(const Json &json)
{
    AuthResponse r;
    r.error = boolean(field(json, "error"));
    r.message = nonEmpty(field(json, "message"));
    // "msg" is consulted when "message" gives no text, so "message" wins if both are filled.
    if (!r.message)
        r.message = nonEmpty(field(json, "msg"));
    r.token = nonEmpty(field(json, "token"));
    r.resetStage = boolean(field(json, "resetStage"));
    r.remaining = integer(field(json, "remaining"));
    r.used = boolean(field(json, "used"));
    return r;
}

QString withoutDownloadWord(const QString &name)
{
    static const QString word = QStringLiteral("دانلود");
    if (!name.startsWith(word))
        return name;
    // The word has 6 characters. With two blanks after it end moves from 6 to 8 and the name is
    // cut there. Without a blank end stays at 6, which the return below takes as a sign to keep
    // the whole name.
    qsizetype end = word.size();
    while (end < name.size() && isEcmaSpace(name.at(end).unicode()))
        ++end;
    return end == word.size() ? name : name.mid(end);
}

} // namespace velmora
