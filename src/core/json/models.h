/*
 * Declares two kinds of model over decoded JSON. Classes derived from JsonWrapper hold a shared
 * pointer to an object and look a key up at each call, so copying one is cheap but each read
 * repeats the conversion. Plain structs are filled once by fromJson and no longer depend on the
 * JSON afterwards. An answer enters through makeRef, and subRef then hands out parts of it that
 * keep the whole tree in memory.
 */
#pragma once

#include "core/base/json.h"
#include "core/base/postid.h"
#include "core/json/coercion.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The content service's answers as models. Wrappers (Post, PostDetail,
// UserInfo, VipInfo, HomeBlock) keep the decoded object and read each field
// on access; records copy their fields once in fromJson. Every value goes
// through the lenient readers, so a wrong type reads as the field's default.

// A shared, immutable JSON object that wrappers point into. Several wrappers
// may share one object (PostDetail::post) or one decoded answer (a list of
// posts), without copying.
using JsonRef = std::shared_ptr<const Json>;

// A reference to a node inside a shared answer, keeping the whole answer alive.
inline JsonRef subRef(const JsonRef &owner, const Json *node)
{
    // This is shared_ptr's aliasing constructor: the result counts as an owner of the whole answer
    // but points at node. The node has to lie inside owner's tree, otherwise nothing keeps it
    // alive. A null node gives a reference that tests false, which the JsonWrapper constructor
    // replaces with an empty object.
    return JsonRef(owner, node);
}
// Takes a decoded value over as a shared answer.
inline JsonRef makeRef(Json value)
{
    // The value is moved into the shared block, so handing over a large answer with std::move
    // copies no tree.
    return std::make_shared<const Json>(std::move(value));
}

// Replies of a comment are read to this depth; deeper ones are dropped, so a
// hostile answer cannot exhaust the stack.
inline constexpr int maxCommentDepth = 32;

// Base of the models that read on demand. Both constructors leave json_ pointing at a value, which
// json() and at() rely on when they dereference it without a check.
class JsonWrapper
{
public:
    JsonWrapper() : json_(makeRef(Json::object())) { }
    // The pointer is tested before it is moved from, and a null one is replaced by an empty
    // object. A wrapper built from nothing therefore reads as one with all its fields missing.
    explicit JsonWrapper(JsonRef json) : json_(json ? std::move(json) : makeRef(Json::object())) { }
    const Json &json() const { return *json_; }
    // Gives the owning pointer, for building further wrappers over the same answer, as
    // PostDetail::post() and UserInfo::vipInfo() do.
    const JsonRef &ref() const { return json_; }

protected:
    const Json &at(std::string_view key) const { return field(*json_, key); }
    // Missing and empty text look the same here. Use opt() where the caller has to know that there
    // is nothing to show.
    QString textOr(std::string_view key) const { return str(at(key)).value_or(QString()); }
    std::optional<QString> opt(std::string_view key) const { return nonEmpty(at(key)); }
    // A result of 0 can mean a missing number or a sent 0, so fields that must tell them apart
    // call integer() directly.
    qint64 intOr(std::string_view key) const { return integer(at(key)).value_or(0); }
    // Builds a new vector on each call, so keep the result instead of calling again in a loop. The
    // body stands at the end of this header because a template has to be visible where it is used.
    template <class T>
    std::vector<T> listOf(std::string_view key) const;

private:
    JsonRef json_;
};

// The id stays 0 when "term_id" cannot be read as a number, and the record is kept all the same.
struct Term
{
    qint64 id = 0;
    QString name;
    static Term fromJson(const Json &json);
};

struct Agent
{
    qint64 id = 0;
    QString name;
    QString taxonomy;
    std::optional<QString> thumb;
    static Agent fromJson(const Json &json);
};

class Post : public JsonWrapper
{
public:
    using JsonWrapper::JsonWrapper;
    static Post fromJson(JsonRef json) { return Post(std::move(json)); }

    // A post without a readable "ID" gets id 0.
    PostId id() const { return intOr("ID"); }
    QString postTitle() const { return textOr("post_title"); }
    std::optional<QString> shortTitle() const { return opt("short_title"); }
    std::optional<QString> movieName() const { return opt("movie_name"); }
    std::optional<QString> thumbnail() const { return opt("thumbnail"); }
    std::optional<QString> update() const { return opt("update"); }
    std::optional<QString> plot() const { return opt("plot"); }
    std::optional<QString> genre() const { return opt("genre"); }
    std::optional<QString> year() const { return opt("year"); }
    std::optional<QString> imdbScore() const { return opt("imdb_score"); }
    std::optional<QString> qualityInfo() const { return opt("quality_info"); }
    std::optional<QString> dubInfo() const { return opt("dub_info"); }
    bool subtitle() const { return boolean(at("subtitle")); }
    bool dubbed() const { return boolean(at("dubbed")); }
    bool inWatchlist() const { return boolean(at("in_watchlist")); }
};

// The link to fetch and the link to play are separate fields, each with its own subtitle link and
// its own access flags, so one can be present without the other.
struct LinkItem
{
    std::optional<QString> name;
    std::optional<QString> link;
    std::optional<QString> subtitleLink;
    std::optional<QString> playLink;
    std::optional<QString> playSubtitleLink;
    std::optional<QString> screenshot;
    std::optional<QString> filesize;
    // Absent when the service did not send the flag (or sent null).
    std::optional<bool> hasAccess;
    std::optional<bool> hasAccessPlay;
    std::optional<bool> isLogin;
    std::optional<bool> isLoginPlay;
    static LinkItem fromJson(const Json &json);
};

struct LinkRow
{
    std::optional<QString> name;
    std::optional<QString> quality;
    std::optional<QString> subdub;
    std::optional<QString> mediumSize;
    // Keeps the order of the answer. It may be empty, and code that takes the first link has to
    // check.
    std::vector<LinkItem> links;
    static LinkRow fromJson(const Json &json);
};

class PostDetail : public JsonWrapper
{
public:
    using JsonWrapper::JsonWrapper;
    static PostDetail fromJson(JsonRef json) { return PostDetail(std::move(json)); }

    PostId id() const { return intOr("ID"); }
    // The Post reads the same object and shares its ownership. The two classes do not use the same
    // keys throughout: the watch list flag is "in_watchlist" in Post and "inWatchList" here.
    Post post() const { return Post(ref()); }
    bool isSerial() const;
    std::vector<LinkRow> linkRows() const;
    bool inWatchList() const { return boolean(at("inWatchList")); }
    std::optional<QString> userRate() const { return opt("userRate"); }
    std::optional<QString> userRateCount() const { return opt("userRateCount"); }
    std::optional<QString> trailer() const { return opt("trailer"); }
    std::optional<QString> network() const { return opt("shbake"); }
    std::optional<QString> ageRate() const { return opt("ageRate"); }
    std::optional<QString> imDuration() const { return opt("im_duration"); }
    std::optional<QString> imRateCount() const { return opt("im_rate_count"); }
    // Here "genre" and "year" are lists of terms, while Post reads the same two keys as single
    // texts. Take the accessor of the class that fits the answer at hand.
    std::vector<Term> genre() const { return listOf<Term>("genre"); }
    std::vector<Term> country() const { return listOf<Term>("country"); }
    std::vector<Term> year() const { return listOf<Term>("year"); }
    std::vector<Agent> agents() const { return listOf<Agent>("agents"); }
    std::vector<Agent> directorAgents() const { return listOf<Agent>("director_agents"); }
    std::vector<Agent> writerAgents() const { return listOf<Agent>("writer_agents"); }
};

class VipInfo : public JsonWrapper
{
public:
    using JsonWrapper::JsonWrapper;
    std::optional<QString> expire() const { return opt("expire"); }
    // Passed on as read, with no clamping to 0..100, so a progress bar has to limit it itself.
    std::optional<double> expirePercent() const { return number(at("expire_percent")); }
};

class UserInfo : public JsonWrapper
{
public:
    using JsonWrapper::JsonWrapper;
    static UserInfo fromJson(JsonRef json) { return UserInfo(std::move(json)); }

    // Unlike Post::id() this keeps a missing id apart from 0.
    std::optional<qint64> id() const { return integer(at("ID")); }
    bool isLogin() const { return boolean(at("isLogin")); }
    std::optional<QString> userLogin() const { return opt("user_login"); }
    std::optional<QString> displayName() const { return opt("display_name"); }
    std::optional<QString> firstName() const { return opt("first_name"); }
    std::optional<QString> lastName() const { return opt("last_name"); }
    std::optional<QString> phone() const { return opt("phone"); }
    std::optional<QString> userEmail() const { return opt("user_email"); }
    std::optional<QString> inviteCode() const { return opt("invite_code"); }
    bool vipUser() const { return boolean(at("vipUser")); }
    std::optional<VipInfo> vipInfo() const;
    qint64 requestsCount() const { return intOr("requests_count"); }
    qint64 ticketsCount() const { return intOr("tickets_count"); }
    qint64 commentsCount() const { return intOr("comments_count"); }
    qint64 favoriteCount() const { return intOr("favorite_count"); }
};

// One class covers blocks of different shapes. Apart from component(), which falls back to an
// empty text, each accessor returns no value when the block lacks that key.
class HomeBlock : public JsonWrapper
{
public:
    using JsonWrapper::JsonWrapper;
    QString component() const { return textOr("component"); }
    std::optional<QString> title() const { return opt("title"); }
    std::optional<QString> taxonomy() const { return opt("taxonomy"); }
    std::optional<QString> url() const { return opt("url"); }
    std::optional<QString> image() const { return opt("image"); }
    std::optional<QString> text() const { return opt("text"); }
    std::optional<QString> link() const { return opt("link"); }
    std::optional<QString> postTitle() const { return opt("post_title"); }
    std::optional<QString> movieName() const { return opt("movie_name"); }
    std::optional<QString> imdbScore() const { return opt("imdb_score"); }
    std::optional<qint64> termId() const { return integer(at("term_id")); }
    std::optional<qint64> perPage() const { return integer(at("per_page")); }
    std::optional<PostId> postId() const { return integer(at("postId")); }
};

struct PostsResponse
{
    std::vector<Post> posts;
    // Read from "found_posts", independently of how many posts this answer carries, and unset when
    // the number is missing.
    std::optional<qint64> total;
    // The posts wrap objects of the shared answer, without copies.
    static PostsResponse fromJson(const JsonRef &json);
};

struct Collection
{
    qint64 id = 0;
    QString name;
    qint64 count = 0;
    std::optional<QString> thumbnail;
    static Collection fromJson(const Json &json);
};

struct Comment
{
    QString id;
    QString author;
    QString content;
    std::optional<QString> gravatar;
    std::optional<QString> time;
    std::optional<QString> role;
    bool spoiler = false;
    qint64 like = 0;
    qint64 dislike = 0;
    std::optional<QString> replyTo;
    bool canDelete = false;
    // A vector may hold the type still being defined, which lets a comment own its whole reply
    // tree by value.
    std::vector<Comment> replies;
    // recordsOf calls fromJson with a single argument, so this overload has to stay. It starts the
    // depth count at 0.
    static Comment fromJson(const Json &json) { return fromJson(json, 0); }
    static Comment fromJson(const Json &json, int depth);
};

struct CommentsResponse
{
    std::vector<Comment> comments;
    std::optional<qint64> total;
    // Read separately from hasMore. Neither is derived from the other, so an answer can set one
    // and leave the other out.
    std::optional<qint64> nextPage;
    bool hasMore = false;
    static CommentsResponse fromJson(const Json &json);
};

struct AuthResponse
{
    // An answer without this key reads as no error, so false alone does not mean that a token
    // arrived.
    bool error = false;
    std::optional<QString> message;
    std::optional<QString> token;
    bool resetStage = false;
    std::optional<qint64> remaining;
    bool used = false;
    static AuthResponse fromJson(const Json &json);
};

template <class T>
std::vector<T> JsonWrapper::listOf(std::string_view key) const
{
    std::vector<T> out;
    for (const Json *o : objList(at(key)))
        out.push_back(T::fromJson(*o));
    return out;
}

// A title or category name without a leading "دانلود" and the blanks after
// it (the word alone, or glued to the next one, stays).
QString withoutDownloadWord(const QString &name);

} // namespace velmora
