#include "core/store/storage.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace velmora {

std::chrono::milliseconds Storage::writeDelay{300};
QPointer<Storage> storage;

namespace {

const QString fileName = QStringLiteral("storage.json");

// QSaveFile writes beside the target under its name, a point and six letters
// or digits. A write that was cut off (the process killed, the machine off)
// leaves such a file behind; nothing else writes one, so at start every one is
// stale.
bool isStaleTemporary(const QString &name)
{
    const QString prefix = fileName + u'.';
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

void removeStaleTemporaries(const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList({fileName + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &fi : entries) {
        if (!fi.isSymLink() && fi.isFile() && isStaleTemporary(fi.fileName()))
            QFile::remove(fi.absoluteFilePath());
    }
}

} // namespace

QString tryWriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    try {
        writeFileAtomically(path, bytes);
        return {};
    } catch (const std::exception &e) {
        const QString error = QString::fromStdString(e.what());
        return error.isEmpty() ? QStringLiteral("write failed") : error;
    }
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes a uniquely named temporary file beside the target and
    // renames it over the target, so two writes never share a temporary file
    // and a crash leaves either the old or the new content. It is opened
    // unbuffered (Qt 6.4: a buffered QSaveFile flushes inside commit()
    // without looking at the result, so on a full disk it would rename a
    // short or empty file over the target and report success).
    const auto fail = [&path](const QString &why) {
        AppLog::write(QStringLiteral("cannot write %1: %2").arg(path, why));
        throw std::runtime_error(why.toStdString());
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (qsizetype at = 0; at < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + at, bytes.size() - at);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            fail(why.isEmpty() ? QStringLiteral("short write") : why);
        }
        at += written;
    }
    // Nothing may be left in a buffer, and the bytes must be on the disk,
    // before the rename makes them the file.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        fail(why);
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        fail(why);
    }
#endif
    if (!file.commit())
        fail(file.errorString());
}

Storage::Storage(QString path, Json values, QObject *parent)
    : QObject(parent), path_(std::move(path)), values_(std::move(values))
{ }

QCoro::Task<Storage *> Storage::open(const QString &folder, QObject *parent)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("cannot create folder " + folder).toStdString());
    const QString path = QDir(folder).filePath(fileName);
    removeStaleTemporaries(folder);
    Json values = Json::object();
    QString held;
    StoredFileRead read = readStoredFile(path);
    if (read.result == StoredFileRead::Result::Failed) {
        // The file is there but could not be read (held by another program,
        // a fault of the disk): it may well be good, so it stays as it is and
        // this session never writes over it.
        held = read.error;
        AppLog::write(
            QStringLiteral("storage.json cannot be read: %1; kept as it is, not written this session").arg(read.error));
    } else if (read.result == StoredFileRead::Result::Read) {
        // The same depth bound as for answers: writing the store again
        // recurses as deep as the file nests.
        Json parsed = parseJsonStrict(read.bytes);
        if (parsed.is_object()) {
            values = std::move(parsed);
        } else {
            // Read whole and not a store: kept beside it under a name of its
            // own, so the next write destroys nothing.
            const QString why =
                parsed.is_discarded() ? QStringLiteral("not JSON") : QStringLiteral("not a JSON object");
            const QString aside = setAsideUnreadable(path);
            if (aside.isEmpty()) {
                held = why;
                AppLog::write(
                    QStringLiteral("storage.json unreadable: %1, cannot be moved aside; not written this session")
                        .arg(why));
            } else {
                AppLog::write(
                    QStringLiteral("storage.json unreadable: %1, kept as %2").arg(why, QFileInfo(aside).fileName()));
            }
        }
    }
    auto *store = new Storage(path, std::move(values), parent);
    store->held_ = held;
    co_return store;
}

int StoredFileRead::attempts = 4;
std::chrono::milliseconds StoredFileRead::pause{250};
std::function<StoredFileRead(const QString &path)> StoredFileRead::attempt = [](const QString &path) {
    StoredFileRead out;
    QFile file(path);
    if (!file.exists())
        return out;
    out.result = StoredFileRead::Result::Failed;
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = file.errorString();
        return out;
    }
    out.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        out.error = file.errorString();
        out.bytes.clear();
        return out;
    }
    out.result = StoredFileRead::Result::Read;
    return out;
};

StoredFileRead readStoredFile(const QString &path)
{
    StoredFileRead read;
    for (int attempt = 1;; ++attempt) {
        read = StoredFileRead::attempt(path);
        if (read.result != StoredFileRead::Result::Failed || attempt >= StoredFileRead::attempts)
            break;
        QThread::msleep(static_cast<unsigned long>(StoredFileRead::pause.count()));
    }
    if (read.result == StoredFileRead::Result::Failed && read.error.isEmpty())
        read.error = QStringLiteral("read failed");
    if (read.result == StoredFileRead::Result::Read && read.bytes.startsWith("\xEF\xBB\xBF"))
        read.bytes.remove(0, 3);
    return read;
}

QString setAsideUnreadable(const QString &path)
{
    // A rename never replaces an existing file here, so an earlier copy stays.
    for (int n = 1; n <= 1000; ++n) {
        const QString aside = path + (n == 1 ? QStringLiteral(".bad") : QStringLiteral(".bad.%1").arg(n));
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        if (QFile::rename(path, aside))
            return aside;
        if (!QFileInfo::exists(aside))
            return {}; // the move itself failed
    }
    return {};
}

const Json *Storage::find(const QString &key) const
{
    const auto it = values_.find(toStd(key));
    return it == values_.end() ? nullptr : &*it;
}

bool Storage::hasKey(const QString &key) const
{
    return find(key) != nullptr;
}

QString Storage::getString(const QString &key, const QString &fallback) const
{
    const Json *v = find(key);
    return v && v->is_string() ? fromStd(v->get_ref<const std::string &>()) : fallback;
}

qint64 Storage::getInt(const QString &key, qint64 fallback) const
{
    const Json *v = find(key);
    if (v && v->is_number_integer()) {
        if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return fallback;
        return v->get<qint64>();
    }
    return fallback;
}

double Storage::getDouble(const QString &key, double fallback) const
{
    const Json *v = find(key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

bool Storage::getBool(const QString &key, bool fallback) const
{
    const Json *v = find(key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

Json Storage::getList(const QString &key, const Json &fallback) const
{
    const Json *v = find(key);
    return v && v->is_array() ? *v : fallback;
}

Json Storage::getObject(const QString &key, const Json &fallback) const
{
    const Json *v = find(key);
    return v && v->is_object() ? *v : fallback;
}

Json Storage::getValue(const QString &key) const
{
    const Json *v = find(key);
    return v ? *v : Json();
}

void Storage::set(const QString &key, Json value)
{
    values_[toStd(key)] = std::move(value);
    scheduleFlush();
}

void Storage::remove(const QString &key)
{
    const auto it = values_.find(toStd(key));
    if (it == values_.end())
        return;
    const bool wasNull = it->is_null();
    values_.erase(it);
    if (!wasNull)
        scheduleFlush();
}

void Storage::removeWhere(const std::function<bool(const QString &)> &test)
{
    const auto before = values_.size();
    for (auto it = values_.begin(); it != values_.end();) {
        if (test(fromStd(it.key())))
            it = values_.erase(it);
        else
            ++it;
    }
    if (values_.size() != before)
        scheduleFlush();
}

void Storage::scheduleFlush()
{
    dirty_ = true;
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, [this] { spawnFlush(); });
    }
    timer_->start(writeDelay);
}

void Storage::spawnFlush()
{
    [](QPointer<Storage> self) -> QCoro::Task<> {
        if (self)
            co_await self->flush();
    }(this);
}

QCoro::Task<> Storage::flush()
{
    if (timer_)
        timer_->stop();
    QPointer<Storage> self(this);
    // One write at a time: wait for the one under way, then write what is
    // newest, so the file never ends with older content.
    while (writing_) {
        co_await nextEmission(this, &Storage::written);
        if (!self)
            co_return;
    }
    if (!dirty_ || !held_.isEmpty())
        co_return;
    dirty_ = false;
    const QByteArray bytes = dumpJson(values_);
    writing_ = true;
    // The job is made before the co_await: g++ 12 destroys captured
    // temporaries of a co_await expression twice.
    QFuture<QString> job =
        offThread<QString>([path = path_, bytes]() -> QString { return tryWriteFileAtomically(path, bytes); });
    const QString error = co_await job;
    if (!self)
        co_return;
    writing_ = false;
    if (!error.isEmpty())
        dirty_ = true; // kept for the next change or the final flush
    emit written();
}

} // namespace velmora
