#pragma once

#include "registrations/ConsultasExternas.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class THttpClient;

// The address of a postal code on the query-string postal-code service ("/web_cep.php?cep=" +
// the CEP as a number + "&formato=query_string"). The search never shows anything: a failure
// leaves its message in Erro and the found flag as it was.
//
// Buscar is the web part and may run on any thread; BuscaMunicipio reads the municipality code
// on the program's connection and runs on the GUI thread only.
class TBuscadorEndereco
{
public:
    explicit TBuscadorEndereco(int cep,
                               const TServicosConsulta &servicos = TServicosConsulta::Le());
    ~TBuscadorEndereco();

    int Cep;            // the typed CEP as a number (a leading 0 is lost)
    QString Logradouro; // TIPO_LOGRADOURO, a blank and LOGRADOURO
    QString Bairro;
    QString Cidade;
    int CodigoMunicipio = 0; // 0 when not found
    QString UF;
    QString Erro; // the message of the failure that stopped the search
    bool Encontrado = false;

    // Asks the service; true when it knows the street of the CEP (resultado "1").
    bool Buscar();
    // The municipality of Cidade (compared without accents, in upper case) in UF; 0 when none.
    void BuscaMunicipio();
    // Ends a request in progress (from any thread): the search fails with "Operação cancelada.".
    void Cancelar();

private:
    TServicosConsulta servicos_;
    std::unique_ptr<THttpClient> cliente_;
    std::atomic_bool cancelado_{false};
};

// The completion of a search, on the GUI thread: the search (freed right after the call) and
// the edit that asked for it.
using TConclusaoBuscaEndereco = std::function<void(TBuscadorEndereco &resultado, QObject *edit)>;

// The worker of a postal-code search: the web request on a thread of its own, then, on the GUI
// thread, the municipality query and the completion — only while the completion's owner and
// the edit still exist and the search was not cancelled. The thread frees itself when done.
class TThreadBuscadorEndereco : public QThread
{
    Q_OBJECT
public:
    // Not suspended: starts at once. dono: the object the completion belongs to (the screen).
    TThreadBuscadorEndereco(bool suspenso, QObject *dono, TConclusaoBuscaEndereco conclusao,
                            QObject *edit, int cep,
                            const TServicosConsulta &servicos = TServicosConsulta::Le());
    ~TThreadBuscadorEndereco() override;

    int Cep() const { return cep_; }
    // Drops the completion and ends the request in progress; safe from the GUI thread at any
    // time (the thread then frees itself).
    void Cancelar();
    // Cancels and waits for the thread (a screen going away).
    void CancelarEEsperar();

protected:
    void run() override;

private:
    void Conclui();

    QPointer<QObject> dono_;
    QPointer<QObject> edit_;
    bool comEdit_;
    TConclusaoBuscaEndereco conclusao_;
    int cep_;
    std::unique_ptr<TBuscadorEndereco> buscador_;
    bool cancelado_ = false;
};
