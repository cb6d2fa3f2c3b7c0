#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every exception the program raises on purpose. Message() is the text shown to the
// user; ClassName() is the stable class name the application handler prints and matches.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message = QString());

    const QString &Message() const { return message_; }
    void SetMessage(const QString &m);
    virtual QString ClassName() const;
    const char *what() const noexcept override;

private:
    QString message_;
    QByteArray utf8_;
};

// The text of any exception: ours carry their message, the standard ones their what().
QString MensagemExcecao(const std::exception &e);

// Declares `class Name : public Base` with Base's constructors and ClassName() = "Name".
#define ORV_DECLARE_EXCEPTION(Name, Base)                                                          \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
        QString ClassName() const override { return QStringLiteral(#Name); }                       \
    };

// Silent abort: unwinds the current action; the application handler shows nothing.
ORV_DECLARE_EXCEPTION(EAbort, Exception)
[[noreturn]] void Abort();

// Text to number/date conversions ("'abc' is not a valid integer value", ...).
ORV_DECLARE_EXCEPTION(EConvertError, Exception)

// Variant misuse: a value that cannot become the requested type, an index out of the array.
ORV_DECLARE_EXCEPTION(EVariantError, Exception)
ORV_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)

// File reading and writing failures.
ORV_DECLARE_EXCEPTION(EInOutError, Exception)

// A failure reported by the database: the server's message, its SQLSTATE and whether the
// connection was lost (the handler then offers to reconnect).
class EDatabaseError : public Exception
{
public:
    EDatabaseError(const QString &message, const QString &sqlState = QString(),
                   bool connectionLost = false);

    QString SqlState() const { return sqlState_; }
    bool ConnectionLost() const { return connectionLost_; }
    QString ClassName() const override;

    // The server's diagnostics of a refusal: the table and constraint (and column) it names,
    // its detail line, and the command of the refused statement ("insert", "update", "delete").
    QString TableName() const { return tableName_; }
    QString ConstraintName() const { return constraintName_; }
    QString ColumnName() const { return columnName_; }
    QString Detail() const { return detail_; }
    QString Command() const { return command_; }
    void SetDiagnostics(const QString &table, const QString &constraint, const QString &column,
                        const QString &detail, const QString &command);

private:
    QString sqlState_;
    bool connectionLost_ = false;
    QString tableName_;
    QString constraintName_;
    QString columnName_;
    QString detail_;
    QString command_;
};

ORV_DECLARE_EXCEPTION(EDBEngineError, EDatabaseError)
