// libmpv, opened the first time the player calls into it rather than when the
// program starts: the library and the ~250 libraries beneath it (FFmpeg,
// libass, the audio and video outputs) cost start-up time and tens of MiB of
// memory that a user who never opens the player should not pay.
//
// The program is not linked with libmpv. Every function of its client API is
// defined here, and the first call of each looks the library's own up: the
// library by its soname, in the system's library path as the dynamic linker
// would have found it, and only when its client API has the major version
// these headers describe. When it cannot be opened every call fails as an
// uninitialised player does (mpv_create gives nullptr, the others an error
// or nothing), and the reason is logged once.

#if !defined(_WIN32)

#include "player/mpvlibrary.h"

#include "core/base/applog.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <QString>

#include <dlfcn.h>

#include <type_traits>

namespace {

// libmpv packs its client API version as major << 16 | minor, so the shift drops the minor part:
// 0x20003 (2.3) gives 2.
constexpr unsigned long apiMajor(unsigned long version)
{
    return version >> 16;
}

void *openLibrary()
{
    // The number in the soname is the major version of the headers this was built with: major 2
    // asks for "libmpv.so.2", so an installed library with another soname is not picked up. The
    // array is a named local because dlopen reads its bytes and the messages below use the name
    // again.
    const QByteArray name = "libmpv.so." + QByteArray::number(qulonglong(apiMajor(MPV_CLIENT_API_VERSION)));
    // RTLD_NOW resolves the functions the library needs while it is being opened, so a broken
    // dependency shows up here as a null handle and not in the middle of a later call. RTLD_LOCAL
    // keeps its symbols from being used to resolve those of libraries loaded afterwards.
    void *handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() clears its message when read, so it is called once and kept. It may also give
        // null, which is why there is a fallback word.
        const char *why = dlerror();
        velmora::AppLog::write(QStringLiteral("libmpv not loaded: ") + QString::fromLocal8Bit(why ? why : "unknown"));
        return nullptr;
    }
    // Looked up directly and not through the mpv_client_api_version() defined below: that one goes
    // through library(), whose static is still being initialised by this very call, and entering
    // it again is undefined behaviour.
    auto version = reinterpret_cast<unsigned long (*)()>(dlsym(handle, "mpv_client_api_version"));
    // Only the major version has to match. With headers of 2.3, a library of 2.1 is taken (2 == 2)
    // and one of 1.109 is refused (1 != 2). A library without the version function is refused
    // before the null pointer could be called.
    if (!version || apiMajor(version()) != apiMajor(MPV_CLIENT_API_VERSION)) {
        // The version reads 0 in this message when the library does not have the version function
        // at all.
        velmora::AppLog::write(QStringLiteral("libmpv not loaded: %1 has client API %2, not %3.x")
                                   .arg(QString::fromLatin1(name))
                                   .arg(version ? version() >> 16 : 0)
                                   .arg(apiMajor(MPV_CLIENT_API_VERSION)));
        // No pointer into the library has been handed out yet, so it can still be closed here.
        // After this function has returned the handle that is no longer so, since every wrapper
        // keeps the address it looked up.
        dlclose(handle);
        return nullptr;
    }
    return handle;
}

void *library()
{
    // Opened once, by whichever thread calls first; never closed, since
    // libmpv's threads may outlive any owner here.
    static void *const handle = openLibrary();
    // A failed opening is remembered as well: the static then holds nullptr for the rest of the
    // process, so there is no second attempt and no second log line. Threads that arrive during
    // the first call wait until it has finished.
    return handle;
}

// Looks one function up and casts it to F, the pointer type the caller names. A missing library
// and a missing function both give nullptr, so a wrapper needs a single test for the two.
template <typename F>
F symbol(const char *name)
{
    void *handle = library();
    // The handle must be tested before dlsym. With glibc a null handle means the global search
    // scope, where the wrapper of the same name in this program could be found, and that wrapper
    // would then call itself without end.
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

// What a call answers when the library is not there.
template <typename R>
R unavailable()
{
    // Chosen at compile time, since each return fits only its own type. An int becomes a negative
    // error code; a const char * becomes a constant text that nobody has to free; everything else
    // becomes zero, thus nullptr for a handle or a char *, and 0 for the 64-bit numbers.
    if constexpr (std::is_same_v<R, int>)
        return MPV_ERROR_UNINITIALIZED;
    else if constexpr (std::is_same_v<R, const char *>)
        return "libmpv is not available";
    else
        return R{};
}

} // namespace

namespace velmora {

// Needs nothing but the handle, so it looks up no function besides the version check. It gives
// false for a library of another major version too, and calling it again only reads the stored
// result.
bool openMpvLibrary()
{
    return library() != nullptr;
}

} // namespace velmora

extern "C" {

// The pattern of all the wrappers below. They have C linkage and the header's signature, so code
// compiled against the mpv headers links to them. decltype takes the pointer type from the
// header's declaration, while the quoted name must be spelled the same by hand: a wrong one
// compiles and then behaves as if the library were absent.
unsigned long mpv_client_api_version(void)
{
    // Each wrapper has its own static, so the lookup happens once per function and later calls
    // cost little more than a jump through a pointer. A failed lookup is kept as well.
    static const auto fn = symbol<decltype(&::mpv_client_api_version)>("mpv_client_api_version");
    return fn ? fn() : unavailable<unsigned long>();
}

const char *mpv_error_string(int error)
{
    // Without the library every code gets the same text, so a caller that logs the error of a
    // failed call still has something to print.
    static const auto fn = symbol<decltype(&::mpv_error_string)>("mpv_error_string");
    return fn ? fn(error) : unavailable<const char *>();
}

void mpv_free(void *data)
{
    // The memory came from libmpv's allocator and has to go back to it, not to free(). Without the
    // library there is nothing of its making to release, so doing nothing is right.
    static const auto fn = symbol<decltype(&::mpv_free)>("mpv_free");
    if (fn)
        fn(data);
}

const char *mpv_client_name(mpv_handle *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_client_name)>("mpv_client_name");
    return fn ? fn(ctx) : unavailable<const char *>();
}

int64_t mpv_client_id(mpv_handle *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_client_id)>("mpv_client_id");
    return fn ? fn(ctx) : unavailable<int64_t>();
}

// Where a player begins: without the library no handle is made, and a caller that stops at nullptr
// never reaches the handle functions below.
mpv_handle *mpv_create(void)
{
    static const auto fn = symbol<decltype(&::mpv_create)>("mpv_create");
    return fn ? fn() : unavailable<mpv_handle *>();
}

int mpv_initialize(mpv_handle *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_initialize)>("mpv_initialize");
    // The int wrappers answer MPV_ERROR_UNINITIALIZED here, which is below zero, so the usual
    // "less than 0 is a failure" test covers a missing library too.
    return fn ? fn(ctx) : unavailable<int>();
}

void mpv_destroy(mpv_handle *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_destroy)>("mpv_destroy");
    if (fn)
        fn(ctx);
}

void mpv_terminate_destroy(mpv_handle *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_terminate_destroy)>("mpv_terminate_destroy");
    if (fn)
        fn(ctx);
}

mpv_handle *mpv_create_client(mpv_handle *ctx, const char *name)
{
    static const auto fn = symbol<decltype(&::mpv_create_client)>("mpv_create_client");
    return fn ? fn(ctx, name) : unavailable<mpv_handle *>();
}

mpv_handle *mpv_create_weak_client(mpv_handle *ctx, const char *name)
{
    static const auto fn = symbol<decltype(&::mpv_create_weak_client)>("mpv_create_weak_client");
    return fn ? fn(ctx, name) : unavailable<mpv_handle *>();
}

int mpv_load_config_file(mpv_handle *ctx, const char *filename)
{
    static const auto fn = symbol<decltype(&::mpv_load_config_file)>("mpv_load_config_file");
    return fn ? fn(ctx, filename) : unavailable<int>();
}

int64_t mpv_get_time_us(mpv_handle *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_get_time_us)>("mpv_get_time_us");
    return fn ? fn(ctx) : unavailable<int64_t>();
}

// When there is no function to call, the node is left as it was, neither freed nor reset.
void mpv_free_node_contents(mpv_node *node)
{
    static const auto fn = symbol<decltype(&::mpv_free_node_contents)>("mpv_free_node_contents");
    if (fn)
        fn(node);
}

int mpv_set_option(mpv_handle *ctx, const char *name, mpv_format format, void *data)
{
    static const auto fn = symbol<decltype(&::mpv_set_option)>("mpv_set_option");
    return fn ? fn(ctx, name, format, data) : unavailable<int>();
}

int mpv_set_option_string(mpv_handle *ctx, const char *name, const char *data)
{
    static const auto fn = symbol<decltype(&::mpv_set_option_string)>("mpv_set_option_string");
    return fn ? fn(ctx, name, data) : unavailable<int>();
}

int mpv_command(mpv_handle *ctx, const char **args)
{
    static const auto fn = symbol<decltype(&::mpv_command)>("mpv_command");
    return fn ? fn(ctx, args) : unavailable<int>();
}

int mpv_command_node(mpv_handle *ctx, mpv_node *args, mpv_node *result)
{
    static const auto fn = symbol<decltype(&::mpv_command_node)>("mpv_command_node");
    return fn ? fn(ctx, args, result) : unavailable<int>();
}

// On the fallback path the result node is not written. The returned error has to be checked before
// the node is read or its contents are freed.
int mpv_command_ret(mpv_handle *ctx, const char **args, mpv_node *result)
{
    static const auto fn = symbol<decltype(&::mpv_command_ret)>("mpv_command_ret");
    return fn ? fn(ctx, args, result) : unavailable<int>();
}

int mpv_command_string(mpv_handle *ctx, const char *args)
{
    static const auto fn = symbol<decltype(&::mpv_command_string)>("mpv_command_string");
    return fn ? fn(ctx, args) : unavailable<int>();
}

// An error returned from here in the library's absence is the whole answer: no reply event with
// this reply_userdata will follow. Whoever keeps a pending reply under that number must complete
// it from the return value. The same goes for the other _async wrappers.
int mpv_command_async(mpv_handle *ctx, uint64_t reply_userdata, const char **args)
{
    static const auto fn = symbol<decltype(&::mpv_command_async)>("mpv_command_async");
    return fn ? fn(ctx, reply_userdata, args) : unavailable<int>();
}

int mpv_command_node_async(mpv_handle *ctx, uint64_t reply_userdata, mpv_node *args)
{
    static const auto fn = symbol<decltype(&::mpv_command_node_async)>("mpv_command_node_async");
    return fn ? fn(ctx, reply_userdata, args) : unavailable<int>();
}

void mpv_abort_async_command(mpv_handle *ctx, uint64_t reply_userdata)
{
    static const auto fn = symbol<decltype(&::mpv_abort_async_command)>("mpv_abort_async_command");
    if (fn)
        fn(ctx, reply_userdata);
}

int mpv_set_property(mpv_handle *ctx, const char *name, mpv_format format, void *data)
{
    static const auto fn = symbol<decltype(&::mpv_set_property)>("mpv_set_property");
    return fn ? fn(ctx, name, format, data) : unavailable<int>();
}

int mpv_set_property_string(mpv_handle *ctx, const char *name, const char *data)
{
    static const auto fn = symbol<decltype(&::mpv_set_property_string)>("mpv_set_property_string");
    return fn ? fn(ctx, name, data) : unavailable<int>();
}

int mpv_set_property_async(mpv_handle *ctx, uint64_t reply_userdata, const char *name, mpv_format format, void *data)
{
    static const auto fn = symbol<decltype(&::mpv_set_property_async)>("mpv_set_property_async");
    return fn ? fn(ctx, reply_userdata, name, format, data) : unavailable<int>();
}

// As with a command's result, data stays untouched when the library is missing, so the variable
// behind it holds whatever the caller put there.
int mpv_get_property(mpv_handle *ctx, const char *name, mpv_format format, void *data)
{
    static const auto fn = symbol<decltype(&::mpv_get_property)>("mpv_get_property");
    return fn ? fn(ctx, name, format, data) : unavailable<int>();
}

// The return type is char *, not const char *, so the fallback is nullptr and not the constant
// text. That matters because a caller hands this string to mpv_free(), which must not be given a
// literal.
char *mpv_get_property_string(mpv_handle *ctx, const char *name)
{
    static const auto fn = symbol<decltype(&::mpv_get_property_string)>("mpv_get_property_string");
    return fn ? fn(ctx, name) : unavailable<char *>();
}

char *mpv_get_property_osd_string(mpv_handle *ctx, const char *name)
{
    static const auto fn = symbol<decltype(&::mpv_get_property_osd_string)>("mpv_get_property_osd_string");
    return fn ? fn(ctx, name) : unavailable<char *>();
}

int mpv_get_property_async(mpv_handle *ctx, uint64_t reply_userdata, const char *name, mpv_format format)
{
    static const auto fn = symbol<decltype(&::mpv_get_property_async)>("mpv_get_property_async");
    return fn ? fn(ctx, reply_userdata, name, format) : unavailable<int>();
}

// Without the library the refusal comes back at once and no property event is ever delivered for
// the observation.
int mpv_observe_property(mpv_handle *mpv, uint64_t reply_userdata, const char *name, mpv_format format)
{
    static const auto fn = symbol<decltype(&::mpv_observe_property)>("mpv_observe_property");
    return fn ? fn(mpv, reply_userdata, name, format) : unavailable<int>();
}

int mpv_unobserve_property(mpv_handle *mpv, uint64_t registered_reply_userdata)
{
    static const auto fn = symbol<decltype(&::mpv_unobserve_property)>("mpv_unobserve_property");
    return fn ? fn(mpv, registered_reply_userdata) : unavailable<int>();
}

const char *mpv_event_name(mpv_event_id event)
{
    static const auto fn = symbol<decltype(&::mpv_event_name)>("mpv_event_name");
    return fn ? fn(event) : unavailable<const char *>();
}

int mpv_event_to_node(mpv_node *dst, mpv_event *src)
{
    static const auto fn = symbol<decltype(&::mpv_event_to_node)>("mpv_event_to_node");
    return fn ? fn(dst, src) : unavailable<int>();
}

int mpv_request_event(mpv_handle *ctx, mpv_event_id event, int enable)
{
    static const auto fn = symbol<decltype(&::mpv_request_event)>("mpv_request_event");
    return fn ? fn(ctx, event, enable) : unavailable<int>();
}

int mpv_request_log_messages(mpv_handle *ctx, const char *min_level)
{
    static const auto fn = symbol<decltype(&::mpv_request_log_messages)>("mpv_request_log_messages");
    return fn ? fn(ctx, min_level) : unavailable<int>();
}

// The fallback is nullptr, while libmpv itself gives an event even when nothing happened
// (MPV_EVENT_NONE). It also returns at once and does not wait for the timeout.
mpv_event *mpv_wait_event(mpv_handle *ctx, double timeout)
{
    static const auto fn = symbol<decltype(&::mpv_wait_event)>("mpv_wait_event");
    return fn ? fn(ctx, timeout) : unavailable<mpv_event *>();
}

void mpv_wakeup(mpv_handle *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_wakeup)>("mpv_wakeup");
    if (fn)
        fn(ctx);
}

// The callback and its pointer are passed on as they are. Without the library they are dropped,
// and the callback is never called.
void mpv_set_wakeup_callback(mpv_handle *ctx, void (*cb)(void *d), void *d)
{
    static const auto fn = symbol<decltype(&::mpv_set_wakeup_callback)>("mpv_set_wakeup_callback");
    if (fn)
        fn(ctx, cb, d);
}

void mpv_wait_async_requests(mpv_handle *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_wait_async_requests)>("mpv_wait_async_requests");
    if (fn)
        fn(ctx);
}

int mpv_hook_add(mpv_handle *ctx, uint64_t reply_userdata, const char *name, int priority)
{
    static const auto fn = symbol<decltype(&::mpv_hook_add)>("mpv_hook_add");
    return fn ? fn(ctx, reply_userdata, name, priority) : unavailable<int>();
}

int mpv_hook_continue(mpv_handle *ctx, uint64_t id)
{
    static const auto fn = symbol<decltype(&::mpv_hook_continue)>("mpv_hook_continue");
    return fn ? fn(ctx, id) : unavailable<int>();
}

// The fallback is a negative error code and not necessarily -1, so a descriptor should be tested
// with "below 0".
int mpv_get_wakeup_pipe(mpv_handle *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_get_wakeup_pipe)>("mpv_get_wakeup_pipe");
    return fn ? fn(ctx) : unavailable<int>();
}

// When the library is missing *res is not written, so the caller's pointer should start as
// nullptr.
int mpv_render_context_create(mpv_render_context **res, mpv_handle *mpv, mpv_render_param *params)
{
    static const auto fn = symbol<decltype(&::mpv_render_context_create)>("mpv_render_context_create");
    return fn ? fn(res, mpv, params) : unavailable<int>();
}

int mpv_render_context_set_parameter(mpv_render_context *ctx, mpv_render_param param)
{
    static const auto fn = symbol<decltype(&::mpv_render_context_set_parameter)>("mpv_render_context_set_parameter");
    return fn ? fn(ctx, param) : unavailable<int>();
}

int mpv_render_context_get_info(mpv_render_context *ctx, mpv_render_param param)
{
    static const auto fn = symbol<decltype(&::mpv_render_context_get_info)>("mpv_render_context_get_info");
    return fn ? fn(ctx, param) : unavailable<int>();
}

void mpv_render_context_set_update_callback(mpv_render_context *ctx, mpv_render_update_fn callback, void *callback_ctx)
{
    static const auto fn =
        symbol<decltype(&::mpv_render_context_set_update_callback)>("mpv_render_context_set_update_callback");
    if (fn)
        fn(ctx, callback, callback_ctx);
}

// The answer is a set of flags. The fallback of 0 has none set, which a renderer reads as "no new
// frame to draw".
uint64_t mpv_render_context_update(mpv_render_context *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_render_context_update)>("mpv_render_context_update");
    return fn ? fn(ctx) : unavailable<uint64_t>();
}

int mpv_render_context_render(mpv_render_context *ctx, mpv_render_param *params)
{
    static const auto fn = symbol<decltype(&::mpv_render_context_render)>("mpv_render_context_render");
    return fn ? fn(ctx, params) : unavailable<int>();
}

void mpv_render_context_report_swap(mpv_render_context *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_render_context_report_swap)>("mpv_render_context_report_swap");
    if (fn)
        fn(ctx);
}

// Like the other void wrappers, this returns quietly when the function could not be looked up.
void mpv_render_context_free(mpv_render_context *ctx)
{
    static const auto fn = symbol<decltype(&::mpv_render_context_free)>("mpv_render_context_free");
    if (fn)
        fn(ctx);
}

int mpv_stream_cb_add_ro(mpv_handle *ctx, const char *protocol, void *user_data, mpv_stream_cb_open_ro_fn open_fn)
{
    static const auto fn = symbol<decltype(&::mpv_stream_cb_add_ro)>("mpv_stream_cb_add_ro");
    return fn ? fn(ctx, protocol, user_data, open_fn) : unavailable<int>();
}

} // extern "C"

#endif // !_WIN32
