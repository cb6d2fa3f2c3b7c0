#pragma once

// TEnvioNFe: the work of the NF-e sender (`orvalek-nfe`), without its window. It lists the
// current company's invoices still to be sent, and runs the sending cycle over TDMNFe: notes
// with a key and no protocol are queried at the authority first (a send whose answer never came
// may have been authorised), then the notes still pending are generated and sent in batches of
// at most MaximoNotasLote notes and MaximoTamanhoLote characters. One cycle per company at a time:
// each takes a session lock of the company in the database and is skipped while another
// workstation's sender holds it.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TDMNFe;
class TQuery;

class TEnvioNFe
{
public:
    explicit TEnvioNFe(TDMNFe &dm);
    ~TEnvioNFe();
    TEnvioNFe(const TEnvioNFe &) = delete;
    TEnvioNFe &operator=(const TEnvioNFe &) = delete;

    static constexpr int MaximoNotasLote = 50;
    // What the notes of one batch may add up to, in characters of their signed XML: the
    // authority takes a message of at most 500 Kbytes, envelope included.
    static constexpr qsizetype MaximoTamanhoLote = 480000;
    // The notes (by the size of their signed XML, in order) cut into consecutive batches of at
    // most MaximoNotasLote notes and MaximoTamanhoLote characters (a larger note alone); the
    // positions of each batch's notes.
    static QList<QList<int>> LotesPorTamanho(const QList<qsizetype> &tamanhos);
    // The first key of the company's session lock (the second is the company).
    static constexpr int ChaveTravaEnvio = 0x4E464531;

    // The company's own-issue invoices still to be sent: numbered (nfcod > 0), of an operation
    // not 'G' of a company that issues NF-e, of species 'NF' or 'CF' without a fiscal printer's
    // serial, not cancelled, without authorisation, denial, cancellation or voiding protocol.
    // Parameters in order: :0 the codes to check ('X' in "check") as one integer array, :1 the
    // company, :2 the codes to keep as one integer array ("{}" keeps all). The columns of the
    // issuing module's list, the last rejection (`nfe_infprot_cstat`, `nfe_infprot_msg`), the
    // party's name, the value, the issue date and the model.
    static QString TextoSQLPendentes();
    // A new list over dbvux in cached updates, opened with those parameters.
    static std::unique_ptr<TQuery> AbrirPendentes(const QList<int> &marcadas,
                                                  const QList<int> &somente = {});

    // One automatic cycle over every pending invoice: the keyed ones queried, then those never
    // refused generated and sent (a refused note waits for "Enviar"). False when skipped
    // because another sender holds the company's lock.
    bool ExecutarCiclo();
    // "Enviar": the given invoices (refused ones too), the keyed ones queried first.
    bool Enviar(const QList<int> &nfcods);
    // "Consultar": the situation of the given keyed invoices, recorded.
    bool Consultar(const QList<int> &nfcods);

    // The invoices of the last cycle or command that were sent (generated and handed to the
    // authority), in order; for the window and the tests.
    QList<int> UltimosEnviados() const { return enviados_; }

private:
    bool Processar(const QList<int> &somente, bool manual);
    bool ProcessarTravado(const QList<int> &somente, bool manual);
    // Runs `trabalho` holding the company's sending lock (released after it, even on an
    // exception); false, with a line to the log, when another workstation holds the lock.
    bool SobTravaEmpresa(const std::function<bool()> &trabalho);
    // The pending invoices (of `somente`, or all) that already have a key.
    QList<int> NotasComChave(const QList<int> &somente);
    bool TravarEmpresa();
    void LiberarEmpresa();
    void Informar(const QString &texto);

    TDMNFe &dm_;
    QList<int> enviados_;
};
