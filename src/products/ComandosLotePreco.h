#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDBGrid;
class TDataSet;
class TField;

// The bulk commands of the pricing screens (the price grid and the price-book screen) on the
// cached price rows: every row's mark, the ideal price into the future price, the future price
// into the current one, one typed value into a column, a column raised by a typed percentage.
// Nothing reaches the database: each row is posted, so the screen's change mark applies.
//
// Each screen gives what differs: the walk over its rows (the grid: the current product's
// rows, back on the first; the price-book screen: every row of the selection, inside its bulk
// frame, back on the row it was on) and the fields of its price grid F9 and F11 may change.
// The walk edits each row, runs the step on it and posts it; on a failure it cancels the row
// being edited and lets the error go on.
class TComandosLotePreco
{
public:
    using TPasso = std::function<void(TDataSet &)>;
    using TPercorre = std::function<void(const TPasso &)>;

    TComandosLotePreco(TDBGrid &grade, QStringList camposAjustaveis, TPercorre percorre);

    // ---- the steps over the rows (no question asked)
    void MarcaTodosLinhas(const QString &marca);
    void AtribuiPrecoSugeridoFuturoLinhas();
    void AtribuiPrecoFuturoAtualLinhas();
    void AtribuiMesmoValorLinhas(TField &campo, double valor);
    // value := value × percentual / 100 + value, unrounded; an empty value stays empty.
    void AjustaPercentualLinhas(TField &campo, double percentual);

    // ---- the questions
    // "Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro?" answered Yes.
    static bool ConfirmaPrecoSugeridoFuturo();
    // "Tem certeza que deseja atribuir o Preço futuro ao Preço Atual?" answered Yes.
    static bool ConfirmaPrecoFuturoAtual();
    // The selected column of the price grid is bound to one of the screen's adjustable fields.
    bool ColunaAjustavel() const;
    // F9 up to the typed value: the selected field, or nullptr when nothing is to be done (not
    // an adjustable numeric column; read-only: "O campo: … não pode ser alterado."; Cancel).
    // A text that is not a number raises EConvertError before anything changes.
    TField *LeMesmoValor(double &valor);
    // F11 up to the typed percentage: the selected field, or nullptr (not an adjustable numeric
    // column; the column read-only for the current row; Cancel). Not a number: EConvertError.
    TField *LePercentualAjuste(double &percentual);

    // ---- the whole commands: question, then the rows
    void AtribuiPrecoSugeridoFuturo();
    void AtribuiPrecoFuturoAtual();
    void AtribuiMesmoValor();
    void AjustaPercentual();

private:
    TField *CampoSelecionado() const;
    QString TituloSelecionado() const;
    // The value typed into an input box; false when cancelled.
    static bool LeValorDigitado(const QString &titulo, const QString &pergunta, double &valor);

    TDBGrid &grade_;
    QStringList camposAjustaveis_;
    TPercorre percorre_;
};
