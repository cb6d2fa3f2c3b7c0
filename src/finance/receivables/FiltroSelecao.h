#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class TDataSet;
class TFrameValorMinMax;
class TGridCustomizado;
class TQuery;

// The filters of a selection screen, as conditions with bound parameters: whatever the user
// typed reaches the server as a value, never as part of the statement. Each method adds one
// " and …" condition (nothing when its input is empty); the parameters are named :f0, :f1 …, so
// they never meet the statement's own.
//
//     TFiltroSelecao filtro;
//     filtro.Contem("pardes", EditNome->Text());
//     filtro.Codigos("doctccod", EditTCCod->Text(), EditTCDes->Text());
//     q->SQL().SetText("select … where docsta = 'LA'" + filtro.SQL() + " order by docdvenc");
//     filtro.AplicaParametros(*q);
class TFiltroSelecao
{
public:
    // The text anywhere in the column (a typed "%", "_" or "\" is looked for as itself).
    void Contem(const QString &coluna, const QString &texto);
    // The column equal to the typed text (a code kept as text, a document number).
    void Igual(const QString &coluna, const QString &texto);
    // An integer code; a text that is not a whole number is refused ("Código inválido: …").
    void Codigo(const QString &coluna, const QString &codigo);
    // As Codigo, but a text that is not a whole number counts as 0 (and so finds nothing).
    void CodigoOuZero(const QString &coluna, const QString &codigo);
    // A code box and its description box: "VÁRIOS" in the code box takes the description's list
    // of codes separated by "," as one integer[] parameter; otherwise the code alone.
    void Codigos(const QString &coluna, const QString &codigo, const QString &descricao);
    // The value typed (ExtraiValor: "1.234,56") equal to the column.
    void Valor(const QString &coluna, const QString &texto);
    // The column's day between the two dates; an invalid date leaves that side open.
    void Periodo(const QString &coluna, const QDate &inicio, const QDate &fim);
    // The column like the typed text as a pattern (a typed "%" or "_" keeps its meaning).
    void Padrao(const QString &coluna, const QString &texto);
    // The column between the two values (both ends included).
    void Entre(const QString &coluna, double de, double ate);
    // A range frame's condition ("Maior ou igual a:", "Inferior ou igual a:", "Entre:") on the
    // column, its values read as TFrameValorMinMax::MontaFiltro reads them (real numbers, or
    // integers when `inteiros`; 0 for a text that is no number); nothing when it is empty.
    void ValorMinMax(const QString &coluna, const TFrameValorMinMax &faixa, bool inteiros);

    // The conditions, each starting with " and ".
    QString SQL() const { return sql_; }
    int Quantidade() const { return int(valores_.size()); }
    // Gives each parameter its value (the statement already holds SQL()).
    void AplicaParametros(TQuery &query) const;
    // The values under their parameters' names ("f0", "f1" …), for a statement kept with its
    // values (TSQLParametrizado).
    QList<QPair<QString, Variant>> Parametros() const;

private:
    QString Parametro(const Variant &valor);

    QString sql_;
    QList<Variant> valores_;
};

// The codes of a "VÁRIOS" description ("12, 15,16") as an array literal for an integer[]
// parameter ("{12,15,16}"); refuses anything that is not a list of whole numbers.
QString ListaCodigosParametro(const QString &codigos);

// Runs `acao` on each marked row of the grid's dataset (its marking field "X"), from the first,
// and leaves the unmarked rows alone; the cursor returns to the row it was on. The number of
// rows visited.
int PercorreMarcados(TGridCustomizado &grade, const std::function<void(TDataSet &)> &acao);
