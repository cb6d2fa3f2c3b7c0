#pragma once

// Building blocks of the goods-receipt screens' datasets: named queries on the shared
// connection, their sources, cached update objects and reopening with positional parameters.

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

namespace entrada {

// insert (columns) values (:columns), update … set column = :column where key, delete … where
// key; `restricao` (when given) narrows the update and the delete further.
void DefineGravacao(TUpdateSQL *us, const QString &tabela, const QStringList &colunas,
                    const QStringList &chave, const QString &restricao = QString());
// A query named `nome` on the shared connection.
TQuery *NovaQuery(QObject *dono, const QString &nome, const QString &sql);
TDataSource *NovaFonte(QObject *dono, const QString &nome, TDataSet *q);
// A cached query with its update object keyed on `chave` (no statements without columns).
TUpdateSQL *NovaAtualizacao(QObject *dono, TQuery *q, const QString &nome, const QString &tabela,
                            const QStringList &colunas, const QStringList &chave,
                            const QString &restricao = QString());
// Closes the query, sets its parameters 0 … n-1 and opens it again.
void AbreComParametros(TQuery *q, const QList<Variant> &valores);

// The datasets the save writes a title's documents through, opened empty: "doc", "cde" (the
// documents of an instalment) and "docs", each with its update object (no statements).
struct TDadosDocumentos
{
    TQuery *Doc = nullptr, *CDE = nullptr, *Docs = nullptr;
    TUpdateSQL *USDoc = nullptr, *USCDE = nullptr, *USDocs = nullptr;
};
TDadosDocumentos NovosDadosDocumentos(QObject *dono);
// The same datasets into the screen's members QueryDoc/USDoc, QueryCDE/USCDE and
// QueryDocs/USDocs.
template <class Tela> void CriaDadosDocumentos(Tela *tela)
{
    const TDadosDocumentos d = NovosDadosDocumentos(tela);
    tela->QueryDoc = d.Doc;
    tela->USDoc = d.USDoc;
    tela->QueryCDE = d.CDE;
    tela->USCDE = d.USCDE;
    tela->QueryDocs = d.Docs;
    tela->USDocs = d.USDocs;
}

// The datasets of an entry invoice by its code that the entry screens and the import invoice
// share, named <prefixo>NF, <prefixo>NFE, <prefixo>NFOD and <prefixo>CPR ("Query" or "Q"), each
// with its source (DsNF, DsNFE, DsNFOD, DsCPR) and cached update object (UsNF, USNFE, UsNFOD,
// UsCPR): the header "select * from nf where nfcod=:0 " writing the header columns (plus
// `colunasNF`) by nfcod; the NF-e row by nfenfcod (its statements built when it is written); the
// other documents by the invoice's number, series, partner and company, nfodobs a column of the
// query only, written by (nfodnfcod, nfodseq); the payable title "CPF" by the same four,
// written by its company and code.
struct TDadosNotaEntrada
{
    TQuery *NF = nullptr, *NFE = nullptr, *NFOD = nullptr, *CPR = nullptr;
    TUpdateSQL *UsNF = nullptr, *USNFE = nullptr, *UsNFOD = nullptr, *UsCPR = nullptr;
    TDataSource *DsNF = nullptr, *DsNFE = nullptr, *DsNFOD = nullptr, *DsCPR = nullptr;
};
TDadosNotaEntrada NovosDadosNotaEntrada(QObject *dono, const QString &prefixo,
                                        const QStringList &colunasNF = {});
// The instalment columns the entry screens' cached instalments write.
const QStringList &ColunasParcelaEntrada();

} // namespace entrada
