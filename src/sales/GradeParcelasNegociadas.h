#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

#include "platform/rtl/Variant.h"

class TColumn;
class TDataSet;
class TDBGrid;
class TLabel;

// The negotiated-instalment grid of the order screen and of the service-note screen: a cached
// dataset of instalments whose fields are a prefix followed by "pvcod" (the document), "parc"
// (number from 1), "tccod", "tcdes", "v" (value) and "dtvenc", its grid with the delete column
// "botaodelete", and the labels "Total Lançado" and "Diferença".
//
// Created by the screen once the dataset, grid and labels exist; it takes the dataset's
// OnNewRecord, AfterEdit, BeforePost, AfterPost, AfterDelete and AfterOpen and the grid's
// OnCellClick and OnDrawColumnCell:
// - a new row belongs to the document and takes the next number;
// - a value typed by the user over another spreads what the document's total leaves over the
//   later rows (nothing when the earlier rows already reach it);
// - a deleted row asks first, and the rows left are numbered 1, 2, ... and share the total anew;
// - the delete column is drawn as a red " X ".
class TGradeParcelasNegociadas : public QObject
{
public:
    struct TConfiguracao
    {
        TDataSet *Parcelas = nullptr;
        TDBGrid *Grade = nullptr;
        TLabel *Total = nullptr;
        TLabel *Diferenca = nullptr;
        // "pvplpg" or "servplpg".
        QString Prefixo;
        // The document's total as the screen shows it.
        std::function<double()> TotalDocumento;
        // The document's code, given to new rows.
        std::function<int()> CodigoDocumento;
        // Whether the document is being inserted or edited (deletion only then).
        std::function<bool()> Editando;
        // Run after the labels are recomputed (a screen that shows the figures elsewhere too).
        std::function<void()> AposTotais;
    };

    TGradeParcelasNegociadas(QObject *dono, TConfiguracao configuracao);

    // The instalments of the generator: a count of 0 or less removes every row; otherwise the
    // rows past the count are removed and the others rewritten (then appended) from GeraParcelas
    // with the collection type's description.
    void Gerar(int quantidade, int cobranca, int intervalo, bool mensal,
               const QDateTime &primeiroVencimento, double total);
    // Spreads the total less the first `parcela` rows over the rows after that one.
    void Redistribuir(int parcela);
    // "Total Lançado" (the rows' sum, a row being typed included) and "Diferença".
    void AtualizarTotais();
    // A click on the delete column of a row while editing: the question, then the deletion.
    void CliqueCelula(TColumn *coluna);

    bool Gerando() const { return gerando_; }

private:
    QString Campo(const char *sufixo) const;
    void RemoverExcedentes(int quantidade);
    void AposExcluir();

    TConfiguracao c_;
    bool gerando_ = false;
    bool redistribuindo_ = false;
    bool renumerando_ = false;
    bool valorDigitado_ = false;
    Variant valorEditado_;
};
