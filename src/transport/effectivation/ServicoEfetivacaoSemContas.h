#pragma once

#include "finance/receivables/ServicoEfetivacao.h"

#include <QList>
#include <QString>

class TDataSet;

// Effectivation of documents without receivable titles (a bonus, a simple shipment, an
// exchange): the marked rows of the loading's document grid are stamped with the logged user
// and the server's moment.
class TServicoEfetivacaoSemContas : public TServicoEfetivacao
{
public:
    using TServicoEfetivacao::TServicoEfetivacao;

    // The rows of `documentos` marked in "chk" ('X'; columns "codigo" and "numero" of the
    // service's kind), in one transaction owned by the service (or inside the caller's): the
    // documents are stamped in code order, each only while nobody has effectivated it. When
    // any was effectivated by another station meanwhile nothing is written and the refusal
    // names their numbers ("Documento(s) já efetivado(s) por outro usuário: "). The grid's
    // filter and controls are restored in every case.
    void Efetivar(TDataSet &documentos);
};

// A marked row of the document grid, as the checks before an effectivation read it.
struct TDocumentoMarcado
{
    QString Tipo;         // "NF", "SE", "CT"
    bool TemConta = true; // the document has receivable titles
    int Empresa = 0;
    QString Numero;
    double CredDevol = 0; // return credit still to unfold
};

// A refusal of the checks; `FiltroSituacao` when the situation filter is not "Pendentes" (the
// screen shows the documents page and focuses the filter).
class TRecusaEfetivacao : public Exception
{
public:
    TRecusaEfetivacao(const QString &mensagem, bool filtroSituacao)
        : Exception(mensagem), filtroSituacao_(filtroSituacao)
    {
    }
    bool FiltroSituacao() const { return filtroSituacao_; }

private:
    bool filtroSituacao_;
};

// The checks of "&Efetivar" on the documents page: selection, titles, companies, return credit,
// origin, in this order. `soPendentes`: the situation filter is "Pendentes".
void ValidarEfetivacaoDocumentos(const QList<TDocumentoMarcado> &marcados, bool soPendentes);
// The checks before the unfolding page: selection, titles, companies, origin, documents without
// titles, return credit, in this order.
void ValidarDesdobramentoDocumentos(const QList<TDocumentoMarcado> &marcados, bool soPendentes);

// The marked rows ("chk" = 'X') of the loading's document grid (columns tipo, temconta,
// empparcod, numero, creddevol), in grid order; the current row is kept.
QList<TDocumentoMarcado> DocumentosMarcados(TDataSet &documentos);
// True when nothing is marked or the first marked document has titles.
bool PossuiContas(const QList<TDocumentoMarcado> &marcados);
// The kind of the first marked document's origin (0 "NF", 1 "SE", 2 "CT"); any other origin
// raises "Não foi possível encontrar o tipo de efetivação para: " + the origin.
int TipoEfetivacaoSelecionada(const QList<TDocumentoMarcado> &marcados);
