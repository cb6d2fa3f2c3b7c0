#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class TRegistry;

// Screen options of the user, kept under the program's own key "\Software\Orvalek" of the
// per-user registry (the key is created when missing). Screens of other areas (the price-book
// pricing screen, the integration environment screen) name their values themselves:
//
//     TRegistroWindows registro;
//     registro.GravarInteiro(QStringLiteral("PrecoColuna"), 3);
//     registro.Fechar();
//
// Texts are stored as texts, integers as integers and dates as the serial floating-point
// date-time. After Fechar reads give their empty results and writes are not kept; so too when
// the store cannot be written (the first write that fails closes the key, without an error).
class TRegistroWindows
{
public:
    TRegistroWindows(); // opens the key
    ~TRegistroWindows();
    TRegistroWindows(const TRegistroWindows &) = delete;
    TRegistroWindows &operator=(const TRegistroWindows &) = delete;

    // Whether the value exists (false when the key could not be opened).
    bool Existe(const QString &nome) const;
    // The text; empty when the value does not exist.
    QString LerString(const QString &nome) const;
    // The integer; 0 when the value does not exist (or holds no integer).
    int LerInteiro(const QString &nome) const;
    // The stored date-time. When the value does not exist or holds no date-time: the default
    // text converted to a date-time (EConvertError when it is not one) or, with an empty
    // default, the database server's current date and time.
    QDateTime LerData(const QString &nome, const QString &padrao) const;

    void GravarString(const QString &nome, const QString &texto);
    void GravarInteiro(const QString &nome, int valor);
    void GravarData(const QString &nome, const QDateTime &valor);

    // Closes the key and releases the registry object.
    void Fechar();

private:
    void Grava(const std::function<void(TRegistry &)> &escrita);

    std::unique_ptr<TRegistry> registro_;
};
