#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QString>

// The invoice transport control (TFormCtrlTranspNF), GUI-free: the invoice search over outgoing
// sale invoices not deleted, of every company, and the change of driver of the marked ones.

// The filters as typed. Empty texts filter nothing; the number, loading and values are read
// as numbers (a value that is not one is 0) and every value is bound.
struct TFiltroControleTransporte
{
    enum TValor { MaiorOuIgual = 0, Inferior = 1, Entre = 2 };
    enum TData { DataLancamento = 0, DataEmissao = 1, DataSaida = 2 };
    enum TOrdem { PorLancamento = 0, PorEmissao, PorSaida, PorParceiro, PorCarregamento };

    QString Numero;
    QString Serie;
    int Cliente = 0;
    int Motorista = 0;
    QString Carregamento;
    TValor FlagValor = MaiorOuIgual;
    QString Valor1;
    QString Valor2; // only for Entre
    TData Data = DataLancamento;
    QDate Dti;
    QDate Dtf;
    bool QualquerData = false;
    TOrdem Ordem = PorLancamento;
    bool Crescente = true;
};

struct TConsultaControleTransporte
{
    QString Sql;
    Variant Parametros;
};

// The list `QNF`: `check`, `nfempparcod`, `nfnum`, `nfserie`, `nfparcod`, `cliente`, `nfdemi`,
// `nfvc`, `nfpvcarcod`, `mot`.
TConsultaControleTransporte ConsultaControleTransporte(const TFiltroControleTransporte &filtro);

struct TNotaControleTransporte
{
    int Numero = 0;
    int Empresa = 0;
    QString Serie;
    int Parceiro = 0;
};

// The new driver written on every listed invoice in one transaction: all of them or, on a
// failure (which goes on to the caller), none.
void AlterarMotoristaNotas(const QList<TNotaControleTransporte> &notas, int motorista);

// The loading listing of the "Carregamento" filter: loadings above 0 of invoices with an open
// instalment in accounts receivable, as "Carregamento" with the name of the loading's carrier as
// "Motorista"; :0 the typed pattern over the code as text; newest first.
QString SqlListaCarregamentosControleTransporte();
