#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

// Base of the client's own failures. It remembers where it was raised, so the
// log can show a stack trace for an error that reaches the top of a task.
class AppError : public std::exception
{
public:
    explicit AppError(QString message);
    const char *what() const noexcept override { return what_.c_str(); }
    const QString &message() const { return message_; }
    // Symbolised frames of the place where the error was made; may be empty.
    QString stackTrace() const;

protected:
    void setWhat(const QString &what) { what_ = what.toStdString(); }

private:
    QString message_;
    std::string what_;
    std::vector<void *> frames_;
};

// A failed answer of the content service: its status and its message.
class HttpError : public AppError
{
public:
    HttpError(int statusCode, QString message);
    int statusCode() const { return statusCode_; }

private:
    int statusCode_;
};

// A connection, name resolution or TLS failure, or a URL that cannot be sent.
class NetworkError : public AppError
{
public:
    using AppError::AppError;
};

// No answer within the time limit (head or body).
class TimeoutError : public NetworkError
{
public:
    using NetworkError::NetworkError;
};

// An operation used in a state that does not allow it ("installer launcher not set").
class StateError : public AppError
{
public:
    using AppError::AppError;
};

// A call with an argument it cannot work with ("invalid url", "unknown app").
class ArgumentError : public AppError
{
public:
    using AppError::AppError;
};

// Data that is not in the expected form (a body that is not UTF-8 or JSON, bad base64).
class FormatError : public AppError
{
public:
    using AppError::AppError;
};

// A downloaded update whose signature does not check out. Its text form is
// "SignatureException: " followed by the message.
class SignatureException : public AppError
{
public:
    explicit SignatureException(QString message);
};

// The text of any caught failure, for the log.
QString describe(const std::exception_ptr &error);
// The stack trace remembered by the failure, or the empty text.
QString stackOf(const std::exception_ptr &error);

// Frames of the current call stack, symbolised, one per line.
QString currentStackTrace(int skip = 0);

} // namespace velmora
