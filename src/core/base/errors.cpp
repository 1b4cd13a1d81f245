#include "core/base/errors.h"

#include <QStringList>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace velmora {

namespace {

std::vector<void *> captureFrames(int skip)
{
    void *frames[64];
    const int n = backtrace(frames, 64);
    if (n <= skip)
        return {};
    return std::vector<void *>(frames + skip, frames + n);
}

QString symbolise(const std::vector<void *> &frames)
{
    if (frames.empty())
        return {};
    std::unique_ptr<char *, void (*)(void *)> symbols(
        backtrace_symbols(frames.data(), int(frames.size())), std::free);
    if (!symbols)
        return {};
    QStringList lines;
    for (size_t i = 0; i < frames.size(); ++i) {
        QString line = QString::fromLocal8Bit(symbols.get()[i]);
        // "binary(mangled+0x12) [0x...]": demangle the name when there is one.
        const qsizetype open = line.indexOf(u'('), plus = line.indexOf(u'+', open);
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            std::unique_ptr<char, void (*)(void *)> demangled(
                abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
            if (status == 0 && demangled)
                line = line.left(open + 1) + QString::fromLatin1(demangled.get()) + line.mid(plus);
        }
        lines << QStringLiteral("#%1 %2").arg(i).arg(line);
    }
    return lines.join(u'\n');
}

} // namespace

AppError::AppError(QString message)
    : message_(std::move(message)), what_(message_.toStdString()), frames_(captureFrames(2))
{
}

QString AppError::stackTrace() const
{
    return symbolise(frames_);
}

HttpError::HttpError(int statusCode, QString message)
    : AppError(std::move(message)), statusCode_(statusCode)
{
    setWhat(QStringLiteral("HttpError(%1, %2)").arg(statusCode_).arg(this->message()));
}

SignatureException::SignatureException(QString message)
    : AppError(std::move(message))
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
    return symbolise(captureFrames(skip + 2));
}

} // namespace velmora
