#pragma once
// The program's exceptions. Every exception of ours derives from std::exception and what() returns
// the message in UTF-8, so the one error handler can show any of them.

#include <QByteArray>
#include <QString>

#include <exception>

// An ordinary application error with a Portuguese message.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message) : m_message(message), m_utf8(message.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A required field left empty or filled wrongly.
class ECampoPreenchimentoInvalido : public Exception
{
public:
    using Exception::Exception;
};

// "Registro não encontrado".
class ERegistroNaoEncontrado : public Exception
{
public:
    using Exception::Exception;
};

// Login refused.
class EErroLogin : public Exception
{
public:
    using Exception::Exception;
};

// A batch cancelled by the user.
class EProcessamentoCancelado : public Exception
{
public:
    using Exception::Exception;
};

// Cancels an operation without any message (the user answered "Não").
class EAbortSilencioso : public std::exception
{
public:
    const char *what() const noexcept override { return ""; }
};
