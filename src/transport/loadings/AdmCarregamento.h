#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QString>

// The loading administration (TFormAdmCarreg), GUI-free: the selection of invoices by the
// screen's filters and the application of carrier, driver, vehicle and loading to the marked
// ones.

// The filters as chosen; a Null code filters nothing. Every value is bound.
struct TFiltroAdmCarregamento
{
    enum TData { DataLancamento = 0, DataEmissao = 1, DataSaida = 2 };
    enum TNatureza { Entrada = 0, Saida = 1, Todas = 2 };
    enum TOrdem { PorCarregamento = 0, PorParceiro = 1, PorNumero = 2, PorSerie = 3 };

    bool QualquerDataNotas = false;
    TData Data = DataLancamento;
    QDate De;
    QDate Ate;
    bool QualquerDataCarregamento = true;
    QDate DataCarregamento;
    Variant Nota = Variant::Null();
    Variant Pedido = Variant::Null();
    Variant Carregamento = Variant::Null();
    bool SemCarregamento = false; // only invoices without a loading (the code is ignored)
    Variant Rca = Variant::Null();
    Variant Cliente = Variant::Null();
    Variant Operacao = Variant::Null();
    Variant Veiculo = Variant::Null();
    Variant Transportadora = Variant::Null();
    Variant Motorista = Variant::Null();
    TNatureza Natureza = Saida;
    TOrdem Ordem = PorCarregamento;
    bool Decrescente = false;
};

struct TConsultaAdmCarregamento
{
    QString Sql;
    Variant Parametros;
};

// `QNotas`: "check", nfcod, nfnum, nfserie, nfcarcod, nfparcod, pardes, parfan, "end", nfdtemi,
// opnfcod, opnftopnfcod, nfvl, nfpvcod, mundes, munufsigla, nfempparcod, nfpesobruto, nfvol;
// invoices not cancelled, with or without a loading, one row each.
TConsultaAdmCarregamento ConsultaAdmCarregamento(const TFiltroAdmCarregamento &filtro);

// What "Aplicar" writes; a Null code is not applied.
struct TAplicacaoCarregamento
{
    Variant Transportadora = Variant::Null();
    Variant Motorista = Variant::Null();
    Variant Veiculo = Variant::Null();
    Variant Carregamento = Variant::Null();
    bool SemCarregamento = false;  // the invoices and their orders leave their loading
    bool NovoCarregamento = false; // a new invoiced loading ("FT") receives them
};

// Applies `a` to the invoices (`notas`: nfcod) in one transaction on the shared connection (the
// screen's, when it holds one): the loadings involved (code order), the invoices' orders, then
// the invoices are locked. A new loading is posted through a TDMCarregamento of the session's
// company (vehicle and driver required, its number left to the database); an invoice given a
// loading without driver or vehicle takes the loading's own. "Sem Carregamento" clears the
// invoices' loading, vehicle and driver and their orders' loading, leaving any typed carrier,
// driver or vehicle aside. Returns the new loading's code, 0 when none was created. A refusal
// or database error writes nothing.
int AplicarAdmCarregamento(const TAplicacaoCarregamento &a, const QList<int> &notas);

extern const QString TextoMarqueNotas;
extern const QString TextoNotasAssociadasNovoCarregamento;
extern const QString TextoCarregamentoNaoEncontrado;
extern const QString TextoCarregamentoOutraEmpresa;

// The lookups: the loadings that have invoices ("Carregamento", "Empresa", "Numero", the
// carrier's name as "Motorista"), :0 a LIKE pattern over the code as text, newest first; the
// driver of a loading code :0 exists as a loading with invoices.
QString SqlListaCarregamentosAdm();
