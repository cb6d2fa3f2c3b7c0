#pragma once

// The readers of the accounting office's fiscal report: each sets the run's period from the
// report and hands every note of it to AcumulaNota on ListaArquivo, with the current company and
// the partner found among the period's notes. The file is Windows-1252 text; positions are
// 1-based and counted on the decoded line.
//
// Errors stop the run: a file that cannot be read (EInOutError), a period that is not a number
// (EConvertError), a report without a period ("Periodo Não Encontrado.").

#include "NotaConfronto.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The conversions of the report's cells. An integer allows leading blanks and is 0 when it is
// anything else; an amount has its "." removed and the comma as decimal separator, blanks around
// allowed, 0 when it is not a number; a period's digits raise EConvertError naming `campo` when
// they are not a number.
int InteiroArquivoConfronto(const QString &texto);
double ValorArquivoConfronto(const QString &texto);
int DigitosPeriodoConfronto(const QString &texto, const QString &campo);

// The characters `de` to `ate` (1-based, both included) of `linha`; what the line has there.
QString TrechoConfronto(QStringView linha, int de, int ate);

using TLinhasConfronto = std::vector<QStringView>;

// The file decoded from Windows-1252 and its lines (CR LF or LF), views into the text.
struct TArquivoConfronto
{
    QString Texto;
    TLinhasConfronto Linhas;
};
// EInOutError when the file cannot be read.
TArquivoConfronto LeArquivoConfronto(const QString &arquivo);

// The printed entries report, whatever the layout: the period from the first "FOLHA" page
// header, a note line and its value lines per note, the partner by number, series and the digits
// of its document among the period's entry notes, then its freight bills.
void LeArquivoEntradas(TConfrontoFiscal &confronto, const QString &arquivo);

// The printed exits report: one "NF   " line per note and CFOP; the partner and its document
// from the period's exit note of that number and series.
void LeArquivoSaidasPRN(TConfrontoFiscal &confronto, const QString &arquivo);

// The exits export of both RTF layouts: the period on line 36, then one block of lines per note
// or range of notes ("Lendo Arquivo..."); a block of no known kind is shown as
// "Caso não tratado!" and skipped.
void LeArquivoSaidasRTF(TConfrontoFiscal &confronto, const QString &arquivo);

// One block of the RTF export: its fields (F1 the block's first two characters) as read.
struct TBlocoRTF
{
    QStringList Campos;
    // Field `n` (1-based); ".#." when the block has not that many.
    const QString &Campo(int n) const;
};

// Reads the block that starts at line `inicio` ("NF" or "CF"): up to eleven fields, ended by
// "0001", ten dashes, "A transportar", "TOTAL GERAL" or the end of the file. Returns the index of
// the first line after the block: past its ending line, or at the line that follows the eleventh
// field (which may start the next block). `fim` tells whether the block ended at "TOTAL GERAL".
int LeBlocoRTF(const TLinhasConfronto &linhas, int inicio, TBlocoRTF &bloco, bool &fim);
