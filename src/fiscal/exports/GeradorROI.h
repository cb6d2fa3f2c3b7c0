#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class TArquivoFiscal;

// What one ROI run is given (the ROI screen fills it from its controls).
struct TParametrosROI
{
    QDateTime Inicio; // first day of the period at 00:00:00
    QDateTime Fim;    // last day at 23:59:59
    // "Finalidade do Arquivo": 0 "01 - Normal", 1 "04 - Retificação Corretiva de Arquivo",
    // 2 "05 - Cancelamento" (only cancelled invoices); -1 none chosen, which is refused.
    int Finalidade = -1;
    QString Modelo = QStringLiteral("01");          // model of the invoices, a number
    QString ModeloDevolucao = QStringLiteral("01"); // model of the return invoices of 52
    bool Registro75 = false;                        // the products of the company's stock
    bool ItemTARE = false; // 54's item code from the product's stock row (estitem)
    // The number selection's items as ValidaFormula gave them ("12", "5-9", "?-4", "20-?");
    // empty: every number. With `Diferentes` ("Diferentes de") the numbers that do not match.
    QStringList Faixas;
    bool Diferentes = false;
    QString Serie; // empty: every series
    QString Pasta; // "Local do Arquivo"
};

// The ROI file of the current company for a period: records 10 and 11 of the company, 50 of the
// outgoing invoices by CFOP and rate, 52 of the clients' returns, 53 of the substitution tax by
// CFOP, 54 of every item (outgoing, then returns), 75 of the products of the company's stock when
// asked, and 90 with the counts. Lines of 126 bytes, Windows-1252, CR LF, written through the
// fiscal-file kit: TValidadorROI checks the whole file before it is delivered, and a run that
// fails leaves no file. It only reads the database, on dbvux().
//
// Set-based: each record family is one statement of its invoices joined to their items, ordered
// by the invoice's key and the item's sequence, walked once; the statements do not grow with the
// invoices. Every invoice statement leaves out the users' work copies (nfcod > 0).
class TGeradorROI
{
public:
    TParametrosROI Parametros;

    // The whole run: the wait window "Processando Dados", the file, then "Arquivo gerado com
    // sucesso em " + the folder as information, or "Ocorreu erro na geração do arquivo." + a line
    // break + the error as a warning (no file then). True when the file was written.
    bool GeraArquivoROI();
    // The file alone, without window nor messages: its path; raises on any failure.
    QString GeraArquivo();

    // <pasta>/ROI<the CNPJ's digits><ddMMyyyyhhmmss>.txt
    static QString CaminhoArquivo(const QString &pasta, const QString &cnpj,
                                  const QDateTime &momento);

    // The lines the last run wrote of a record type ("50", "52", "53", "54", "75").
    int Contador(const QString &tipo) const { return contadores_.value(tipo); }

private:
    void GeraRegistro10();
    void GeraRegistro11();
    template <typename TGrupo, typename FAcumula, typename FCampos>
    void GeraRegistroAgrupado(const char *tipo, const QString &sql, FAcumula acumula,
                              FCampos campos);
    void GeraRegistro50();
    void GeraRegistro52();
    void GeraRegistro53();
    void GeraRegistro54();
    void GeraRegistro75();
    void GeraRegistro90();
    // The three selection conditions (numbers, series, finality) as SQL over `nf`; the series
    // is the statement's parameter :3 when given.
    QString CondicoesSelecao() const;
    // The statement of a family's invoices joined to their items: `colunas`, the family's
    // operations, the party's state table when `ufParceiro`, `juncoes` before the items.
    QString SqlNotas(const QString &colunas, const QString &operacoes, bool ufParceiro,
                     const QString &juncoes = QString()) const;
    // :0 the company, :1 and :2 the period, :3 the series when one is given.
    Variant ParametrosSelecao() const;

    TArquivoFiscal *arquivo_ = nullptr; // the file of the run in progress
    int modelo_ = 0;
    int modeloDevolucao_ = 0;
    QDate hoje_;
    QMap<QString, int> contadores_;
};

// The Part's entry point: a TGeradorROI run with these parameters.
bool GeraArquivoROI(const TParametrosROI &parametros);
