/*
 * Captures raw stack addresses when an AppError is constructed and turns them into text only when
 * a trace is asked for. Errors held as exception_ptr are rethrown here so that their type can be
 * matched.
 */
#include "core/base/errors.h"

#include "platform/stacktrace.h"

namespace velmora {

// what_ is built from message_, so message_ must stay declared before it.
AppError::AppError(QString message)
    : message_(std::move(message)), what_(message_.toStdString()), frames_(platform::captureStack(1))
{ }

QString AppError::stackTrace() const
{
    return platform::describeStack(frames_);
}

HttpError::HttpError(int statusCode, QString message) : AppError(std::move(message)), statusCode_(statusCode)
{
    // Status 404 with the message "gone" gives "HttpError(404, gone)". The member is read because
    // the parameter has been moved from.
    setWhat(QStringLiteral("HttpError(%1, %2)").arg(statusCode_).arg(this->message()));
}

SignatureException::SignatureException(QString message) : AppError(std::move(message))
{
    setWhat(QStringLiteral("SignatureException: ") + this->message());
}

QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString stackOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.stackTrace();
    } catch (...) {
        return {};
    }
}

QString currentStackTrace(int skip)
{
    return platform::describeStack(platform::captureStack(skip + 1));
}

} // namespace velmora
