// JSON as the service sends it: the lenient readers on every value, every
// content model's fields, the QML conversion and the encoder's round trip.
#include "fuzzsupport.h"

#include "core/boot/appsettings.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/json/models.h"
#include "core/query/watchhistory.h"
#include "core/update/appupdater.h"

using namespace velmora;

namespace {

// The results are dropped: the aim is that each reader gets through a value of whatever type
// without crashing.
void readLeniently(const Json &value)
{
    (void)str(value);
    (void)text(value);
    (void)nonEmpty(value);
    (void)integer(value);
    (void)number(value);
    (void)boolean(value);
    (void)objList(value);
    // Entities are decoded just for values that str reads as a text.
    if (const auto s = str(value))
        (void)decodeEntities(*s);
}

// Feeds the same value to every model, whatever its shape, so most models see fields that are
// absent or of the wrong type. The accessors are called as well as fromJson, so that a getter
// failing on such a field shows up here. Nothing is compared; a crash or an escaping exception is
// the finding.
void readModels(const JsonRef &ref)
{
    const Json &json = *ref;
    (void)Term::fromJson(json);
    (void)Agent::fromJson(json);
    (void)LinkItem::fromJson(json);
    (void)LinkRow::fromJson(json);
    (void)Collection::fromJson(json);
    (void)Comment::fromJson(json);
    (void)CommentsResponse::fromJson(json);
    (void)AuthResponse::fromJson(json);
    (void)PlayedEntry::fromJson(json);
    (void)AppUpdater::parseUpdate(json, QStringLiteral("1.4.0"));

    const Post post = Post::fromJson(ref);
    (void)post.id(), (void)post.postTitle(), (void)post.shortTitle(), (void)post.movieName();
    (void)post.thumbnail(), (void)post.update(), (void)post.plot(), (void)post.genre(), (void)post.year();
    (void)post.imdbScore(), (void)post.qualityInfo(), (void)post.dubInfo(), (void)post.subtitle();
    (void)post.dubbed(), (void)post.inWatchlist();

    const PostDetail detail = PostDetail::fromJson(ref);
    (void)detail.id(), (void)detail.post(), (void)detail.isSerial(), (void)detail.linkRows();
    (void)detail.inWatchList(), (void)detail.userRate(), (void)detail.userRateCount(), (void)detail.trailer();
    (void)detail.network(), (void)detail.ageRate(), (void)detail.imDuration(), (void)detail.imRateCount();
    (void)detail.genre(), (void)detail.country(), (void)detail.year(), (void)detail.agents();
    (void)detail.directorAgents(), (void)detail.writerAgents();

    const UserInfo user = UserInfo::fromJson(ref);
    (void)user.id(), (void)user.isLogin(), (void)user.userLogin(), (void)user.displayName();
    (void)user.firstName(), (void)user.lastName(), (void)user.phone(), (void)user.userEmail();
    (void)user.inviteCode(), (void)user.vipUser(), (void)user.requestsCount(), (void)user.ticketsCount();
    (void)user.commentsCount(), (void)user.favoriteCount();
    // The details are read just when the user has them, as vipInfo may come back empty.
    if (const auto vip = user.vipInfo())
        (void)vip->expire(), (void)vip->expirePercent();

    const HomeBlock block(ref);
    (void)block.component(), (void)block.title(), (void)block.taxonomy(), (void)block.url();
    (void)block.image(), (void)block.text(), (void)block.link(), (void)block.postTitle();
    (void)block.movieName(), (void)block.imdbScore(), (void)block.termId(), (void)block.perPage();
    (void)block.postId();

    // The loop keeps the temporary response alive until it ends, because posts is a member of it.
    for (const Post &p : PostsResponse::fromJson(ref).posts)
        (void)p.postTitle();
    (void)AppSettings::fromJson(ref);
    (void)Announcement::fromJson(json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Json value = parseJsonLenient(fuzzing::bytesOf(data, size));
    // Text that does not parse is an ordinary outcome, not a failure, and leaves nothing to read.
    if (value.is_discarded())
        return 0;
    const JsonRef ref = makeRef(value);
    readModels(ref);
    // Every value one level down reads as each model too.
    int visited = 0;
    // Iterating an object gives its values without the keys. A plain value such as a number gives
    // itself once, and null gives nothing.
    for (const Json &element : value) {
        readLeniently(element);
        // Reading all the models is the costly part, so it stops after 64 elements: of an array of
        // 100, all 100 go through readLeniently and the first 64 through readModels.
        if (++visited <= 64)
            readModels(subRef(ref, &element));
    }
    readLeniently(value);
    (void)jsonToVariant(value);

    // What is encoded parses back to the same value.
    const Json again = parseJsonLenient(dumpJson(value));
    // Has to come before the comparison, which needs a parsed value.
    if (again.is_discarded())
        fuzzing::fail("the encoded form does not parse");
    // Compares the encoded texts rather than the values. As Json values 1 and 1.0 are equal, so a
    // number that changed its kind could slip through a comparison of values.
    if (dumpJson(again) != dumpJson(value))
        fuzzing::fail("the encoded form changes on a round trip");
    return 0;
}
