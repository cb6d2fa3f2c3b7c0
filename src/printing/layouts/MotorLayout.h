#pragma once

#include "printing/layouts/DescricaoLayout.h"

#include <QMap>
#include <QString>

#include <functional>

class TDataSet;

// Runs a TDescricaoLayout: composes its segments from the current rows of the datasets the run
// names, from the run's values and conditions, and writes the lines through the writer. It
// opens no query and loops over no dataset: the frame of the printout moves the rows.
class TMotorLayout
{
public:
    TMotorLayout(const TDescricaoLayout &descricao, TImpressaoMatricial &saida);

    // The dataset a part's Conjunto names (not owned; its current row is read when a line is
    // composed).
    void DefineConjunto(const QString &nome, TDataSet *conjunto);
    // A value of the run (ValorExecucao parts).
    void DefineValor(const QString &nome, const QString &valor);
    // A number of the run: a ValorExecucao part with a Mascara shows it through FormatFloat,
    // one without it as FloatToStr.
    void DefineValorNumerico(const QString &nome, double valor);
    // A condition of the run (segment and line conditions).
    void DefineCondicao(const QString &nome, std::function<bool()> condicao);

    // Set-up of the writer from the page: set-up bytes, page guard and its break.
    void PreparaSaida();

    // The text of a part, a segment (aligned, with its control bytes where the output takes
    // them) and a line (margin and segments; empty when its condition fails).
    QString ComporParte(const TParteSegmento &parte) const;
    QString ComporSegmento(const TSegmento &segmento) const;
    QString ComporSegmentos(const QList<TSegmento> &segmentos) const;
    // The segments joined, without the margin (a cell, a piece of a line).
    QString JuntaSegmentos(const QList<TSegmento> &segmentos) const;

    // Writes the line at its target (blank lines up to it; a passed target: the next line);
    // the second form at target `alvo` instead of the line's own.
    void ImprimeLinha(const TLinhaLayout &linha);
    void ImprimeLinha(const TLinhaLayout &linha, int alvo);
    // The margin and `texto` as one line at target `alvo` (0: the next line), as ImprimeLinha.
    void ImprimeTexto(const QString &texto, int alvo = 0);
    // Every line of the named table, in order.
    void ImprimeTabela(const QString &nome);
    // A line of segments on the next line.
    void ImprimeSegmentos(const QList<TSegmento> &segmentos);

    bool CondicaoValida(const QString &nome) const;

    const TDescricaoLayout &Descricao() const { return descricao_; }
    TImpressaoMatricial &Saida() { return saida_; }

private:
    // The composing appends to one string: a part, a segment aligned in place, the control
    // bytes the output takes.
    void AcrescentaParte(QString &destino, const TParteSegmento &parte) const;
    void AcrescentaSegmento(QString &destino, const TSegmento &segmento) const;
    void AcrescentaControle(QString &destino, const QByteArray &bytes, TModoSaida modo) const;
    // The margin's blanks in a string with room for a line.
    QString Margem() const;
    void ImprimeComMargem(const QString &linha, int alvo);

    const TDescricaoLayout &descricao_;
    TImpressaoMatricial &saida_;
    QMap<QString, TDataSet *> conjuntos_;
    QMap<QString, QString> valores_;
    QMap<QString, double> numeros_;
    QMap<QString, std::function<bool()>> condicoes_;
    // The longest line written so far, the room reserved for the next one.
    qsizetype tamanhoLinha_ = 0;
};
