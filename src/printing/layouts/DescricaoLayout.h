#pragma once

#include "printing/engine/ImpressaoMatricial.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A text layout as plain data: what every line shows, where, and which printer codes go with
// it. TMotorLayout interprets it; a layout's own source only fills one of these (and names a
// hook where it has a rule of its own).

// What one piece of a segment shows.
enum class TTipoParte {
    Literal,      // Texto as it stands
    Campo,        // column Campo of the current row of dataset Conjunto, with Mascara
    ValorExecucao // a value of the run (run time, operation digit ...) named Texto
};

struct TParteSegmento
{
    TTipoParte Tipo = TTipoParte::Literal;
    QString Texto;
    QString Conjunto;
    QString Campo;
    // Mask of the column: FormatDateTime for a date or time column, FormatFloat otherwise;
    // empty: the column's text. Of a numeric run value: FormatFloat.
    QString Mascara;

    static TParteSegmento DeTexto(const QString &texto);
    static TParteSegmento DeCampo(const QString &conjunto, const QString &campo,
                                  const QString &mascara = QString());
    // A value of the run; `mascara` formats a numeric one (DefineValorNumerico).
    static TParteSegmento DeValor(const QString &nome, const QString &mascara = QString());
};

// A piece of a line: its parts joined, aligned to Largura ('e' left, 'd' right, 'c' centre; 0
// keeps the text as it is) and cut to it when Cortar. A segment with a Condicao is printed only
// when the named condition of the run holds. Control bytes go before and after the text, into
// the outputs of ModoControle.
struct TSegmento
{
    QList<TParteSegmento> Partes;
    int Largura = 0;
    QChar Alinhamento = QLatin1Char('e');
    bool Cortar = true;
    QString Condicao;
    QByteArray ControleAntes;
    QByteArray ControleDepois;
    TModoSaida ModoControle = TModoSaida::SoImpressora;

    // The parts joined, aligned to `largura` by `alinhamento`, cut when `cortar`.
    static TSegmento De(QList<TParteSegmento> partes, int largura, char alinhamento, bool cortar);
};

// One printed line: its segments after the page margin, on line LinhaAlvo of the page (0: the
// next line). A target already passed writes on the next line, never back.
struct TLinhaLayout
{
    int LinhaAlvo = 0;
    QList<TSegmento> Segmentos;
    // Printed only when this condition of the run holds (empty: always).
    QString Condicao;
};

// The page: set-up bytes (sent once to a printer), the bytes at the start of every page, the
// left margin in blanks, the page guard (lines a page holds; 0 none) and where the page break
// goes, the form feed between documents, the file name of "<Arquivo>" and the count messages.
struct TPaginaLayout
{
    QByteArray ControleInicial;
    QByteArray InicioPagina;
    int Margem = 0;
    // What a blank line written to reach a target holds (no margin).
    QString LinhaEmBranco;
    // A target at or above this line (0: none) is dropped: the line goes on the next line,
    // after a form feed and a line end on a printer; the line count goes on unchanged.
    int AlvoLimite = 0;
    int LinhasPorPagina = 0;
    TModoSaida ModoQuebra = TModoSaida::SoImpressora;
    bool FimDeLinhaQuebra = false;
    TModoSaida ModoQuebraDocumentos = TModoSaida::Ambos;
    QString Arquivo;
    QString MensagemUm;
    QString MensagemVarios; // "%1" is the count
};

// The instalment cell: its pieces and widths, cut or not, the text between cells and how many
// cells a line holds.
struct TCelulaParcela
{
    QList<TSegmento> Partes;
    QString Separador;
    int CelulasPorLinha = 4;
};

// The observation: the columns it joins, the width of a line and whether line breaks inside
// the text are joined into one paragraph.
struct TObservacaoLayout
{
    QList<TParteSegmento> Fontes;
    int Largura = 0;
    bool JuntarLinhas = true;
    // Lines printed at most (0: all).
    int MaximoLinhas = 0;
};

struct TDescricaoLayout
{
    QString Nome;
    TPaginaLayout Pagina;
    // Line tables by name ("cabecalho", "totais" ...).
    QMap<QString, QList<TLinhaLayout>> Tabelas;
    TCelulaParcela Parcela;
    TObservacaoLayout Observacao;
    // The item column titles and the item line of the draft and of the authorization copy.
    QList<TSegmento> TitulosRascunho;
    QList<TSegmento> TitulosAutorizacao;
    QList<TSegmento> ItemRascunho;
    QList<TSegmento> ItemAutorizacao;
};
