#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class TArquivoLivroPipe;
class TQuery;

// The CFOP lists of the plain book. The book's screen builds them when it is created
// (MontaCFOPLivroEletronico); the statements bind them as integer arrays.
struct TCFOPLivroEletronico
{
    QList<int> CFOPEntradasInternas;
    QList<int> CFOPEntradasInterestaduais;
    QList<int> CFOPEntradas; // internal, then interstate
    QList<int> CFOPSaidasInternas;
    QList<int> CFOPSaidasInterestaduais;
    QList<int> CFOPSaidas;
    QList<int> CFOPSaidasSTInternas;
    QList<int> CFOPSaidasSTInterestaduais;
    QList<int> CFOPSaidasST;
    QList<int> CFOPLivro; // entries, exits under substitution tax, exits
};

// Builds the plain book's lists again (the screen calls it at its creation).
void MontaCFOPLivroEletronico();
// The lists as last built (built on first use when the screen has not built them).
const TCFOPLivroEletronico &CFOPLivroEletronico();

// The CFOP lists of the TARE book, fixed.
namespace CFOPTare {
extern const QList<int> Todos;
extern const QList<int> Entradas;
extern const QList<int> EntradasInternas;
extern const QList<int> EntradasInterestaduais;
extern const QList<int> Saidas;
extern const QList<int> SaidasInternas;
extern const QList<int> SaidasInterestaduais; // without 6919
extern const QList<int> SaidasInterestaduaisAjuste;
extern const QList<int> Observacao; // the TARE debit of observation code 102
extern const QList<int> Tare;
} // namespace CFOPTare

// The inputs of a run, as the book's screen passes them.
struct TOpcoesLivroEletronico
{
    QDate Inicio;
    QDate Fim;
    int Finalidade = 0; // item of the purpose list: 0 "00", 1 "01"
    QString Pasta;
    QString OutrosCreditos;      // the settlement tab's "other credits" (label 06)
    QString SaldoCredorAnterior; // the settlement tab's credit balance carried over (label 09)
    QString FiltroNatureza;      // '' every operation, "E" entries, "S" exits
    // The log memo: cleared at the start, then one line per step.
    std::function<void()> LimpaLog;
    std::function<void(const QString &)> Log;
};

// The five sums the settlement reads (the TARE debit only in the TARE book).
struct TSomasApuracao
{
    double Saidas = 0;
    double Tare = 0;
    double Entradas = 0;
    double STInternas = 0;
    double STInterestaduais = 0;
};

// The settlement's values 01 to 21 (index 0 unused), as E360 writes them.
struct TApuracaoICMS
{
    double Valores[22];
};

// The electronic fiscal book of the Federal District, plain or TARE, for the current company
// (the session's) and a period. GUI-free but for the CFOP question: the run reads the database
// (dbvux(), nothing written) and writes "LE_" + ddmmyyyy + "_" + ddmmyyyy + ".txt" through the
// fiscal-file kit, validated by TValidadorLivroEletronico before it is delivered, so a failure
// leaves no file. Failures raise (the screen shows them).
class TGeradorLivroEletronico
{
public:
    TOpcoesLivroEletronico Opcoes;

    // The plain book; false when the user declined the CFOP question (no file).
    bool GeraLivroEletronico();
    // The book under the TARE benefit; the CFOP question asks about the plain book's lists.
    bool GeraLivroEletronicoTARE();

    static QString CaminhoArquivo(const QString &pasta, const QDate &inicio, const QDate &fim);

    // SQL expressions of an item (`nfi`) of an invoice (`nf`, its operation `opnf`) that the
    // records of documents and entries share.
    // The accounting value, rounded to two places: value − discount + substitution tax + IPI +
    // the item's share of the invoice's other expenses (in proportion to the goods total; none
    // when that total is 0) + freight + insurance, an empty amount counting as 0.
    static QString ValorContabilItemSQL();
    // The credited ICMS, rounded to two places: 0 for an entry item whose credit is not taken
    // (nfiaprovcredicms "N"), else its ICMS.
    static QString ICMSCreditadoItemSQL();
    // The TARE book's item code: the digits of the product's code followed by those of the
    // packaging's, kept as text (as a number it outgrows an integer); 0200 and the items of the
    // documents write the same code.
    static QString CodigoItemTareSQL();
    // The settlement of the plain or the TARE book from its sums and the two typed amounts.
    static TApuracaoICMS Apuracao(bool tare, const TSomasApuracao &somas, double outrosCreditos,
                                  double saldoAnterior);

private:
    bool Gera(bool tare);
    // The CFOP check: true to go on.
    bool ConfereCFOP();
    void Titulo(const QString &titulo);
    // Opens `consulta` on `sql`, binding the run's :empresa, :inicio, :fim and :natureza where
    // the statement names them.
    void Abre(TQuery &consulta, const QString &sql);
    // The conditions of a booked invoice of the company in the period under the nature filter,
    // the species read from the invoice or (`especieOperacao`) from its operation.
    // `qualquerEspecie`: the species is not tested.
    static QString NotasEscrituradas(bool especieOperacao = false, bool qualquerEspecie = false);
    // The binding of a CFOP list to `parametro` of the open statement's text.
    void ListaCFOP(TQuery &consulta, const QString &parametro, const QList<int> &lista);
    // The book's whole CFOP list: CFOPLivro, or T-todos in the TARE book.
    const QList<int> &CFOPDoLivro() const;

    void GeraRegistro0000();
    void GeraRegistro0100();
    void GeraRegistro0125();
    void GeraParticipantes();
    void GeraRegistro0200();
    void GeraRegistro0400();
    void GeraRegistro0450();
    void GeraBlocosSemDados();
    // Block C: the documents (C020), each followed by its items (C300).
    void GeraBlocoC();
    // The invoices of block C as a statement's from, where and group by: `colunas` selected.
    QString DocumentosBlocoC(const QString &colunas) const;
    // Block E: the entries (E020 with their E025), the period, the totals by CFOP, the
    // adjustments, the obligations and the settlement.
    void GeraBlocoE();
    void GeraRegistrosE020();
    void GeraRegistroE310();
    void GeraRegistroE340();
    void GeraRegistroE350();
    void GeraRegistroE360();
    // One sum per entry over the items of the invoices that `notas` selects, each item's value
    // rounded to two places, filtered by its CFOP list and its own condition; one statement.
    struct TSomaItens
    {
        QString Valor;
        QList<int> Lista;
        QString Condicao = QString(); // empty: none
    };
    std::vector<double> SomasItens(const QString &notas, const std::vector<TSomaItens> &somas);

    bool tare_ = false;
    TArquivoLivroPipe *arquivo_ = nullptr;
    TQuery *consulta_ = nullptr; // the current record's statement
    QString ibge_;               // the company's municipality
};
