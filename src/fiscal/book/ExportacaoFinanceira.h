#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// The inputs of one financial export, as the screen's "Exportação" tab hands them over.
struct TOpcoesExportacao
{
    QDate Inicio;
    QDate Fim;
    // The company of the export; 0 every company (each title then with its own company's
    // documents and cash movements).
    int Empresa = 0;
    // The folder of the file (the program folder on the screen).
    QString Pasta;
    // The validation memo: cleared, then one line at a time.
    std::function<void()> LimpaValidacao;
    std::function<void(const QString &)> Validacao;
    // The progress: its maximum (the number of titles) once, then one step per title written.
    std::function<void(int maximo)> IniciaProgresso;
    std::function<void()> AvancaProgresso;
};

// The financial export for the outside accounting environment: a pipe-separated file of
// accounting entries, one per open title ('A') issued in the period, each followed by the
// entries of the settled documents ('BA') linked to its instalments and of each document's
// first settled cash movement in a register with an accounting account. GUI-free; the database
// is only read (dbvux()). The file goes through the fiscal-file kit with TValidadorExportacao:
// whole or nothing.
//
// A line: "|", then fourteen fields each followed by "|" — three empty, the debit and credit
// accounts, the standard history, "N", "N", the complementary history, the entry date ddmmyy,
// the amount "0,00", the observation on one line, "N", and the line's sequence number (1, 2, …
// over the whole file). Lines end with CR LF, in Windows-1252.
class TExportacaoFinanceira
{
public:
    explicit TExportacaoFinanceira(const TOpcoesExportacao &opcoes);

    // The folder followed by "Exportacao_" + ddmmyyyy + "_" + ddmmyyyy + ".txt".
    static QString CaminhoArquivo(const QString &pasta, const QDate &inicio, const QDate &fim);

    // The export: the validation lines, then the file. The file's path; empty when the period
    // has no title (nothing written, nothing said). Failures raise (no file then, and an earlier
    // file of that name untouched).
    QString Exporta();

    // The three statements the export reads, walked together (for tests and benchmarks):
    // the titles, their documents (one row per link, with or without a settled document) and
    // the first cash movement of each linked document, all in the titles' order. Each binds
    // :empresa, :inicio and :fim.
    static QString SQLTitulos();
    static QString SQLDocumentos();
    static QString SQLMovimentos();

private:
    TOpcoesExportacao opcoes_;
};
