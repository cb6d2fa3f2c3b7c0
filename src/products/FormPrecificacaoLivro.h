#pragma once

#include "products/FormGradePrecos.h"

#include <QPointer>

#include <set>

class TFormPrecoItemLivro;

// "Precificação Livro": retail pricing book by book. The filter frame chooses a base book; the
// screen lists every product of the filter in that book and in the books derived from it (one
// row per product and book, the derived books after), with the last entry's costs, the sale
// percentages and the accounting cost, zero-margin price, ideal price (the purchase cost
// raised by the ideal markup), margins and markups of the cost and retail pricing policies.
// Consulting or altering; "&Gravar" writes the changed rows into preco, est and fpe through
// the price grid's save. Opened by the menu key "formprecificacaolivro".
class TFormPrecificacaoLivro : public TFormGradePrecos
{
    Q_OBJECT
public:
    explicit TFormPrecificacaoLivro(QWidget *parent = nullptr);
    ~TFormPrecificacaoLivro() override;

    TRadioGroup *rgFormato;
    TBitBtn *bbImprimirAlteracaoPreco;
    TBitBtn *bbImprLista;

    // The keys of the screen (it sees them before its controls): F1 the simulation dialog, F2
    // and Ctrl+P the item dialog, F6 "% Desp. Fixa" of the price grid; altering, F3/F4 the
    // marks, F7, F8, F9 and F11 the bulk commands (F9 and F11 on an adjustable column), Esc
    // gives up (asked; the grid's own cancel while a row is being edited); consulting, Esc
    // closes.
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void bbSelClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;
    // "&Impr.Livro": the price book print screen, empty.
    void tbImprimirClick(QObject *sender) override;
    // The two price-change reports ("ov_atualizacao_preco_produto").
    void bbImprimirAlteracaoPrecoClick(QObject *sender);
    void bbImprListaClick(QObject *sender);
    void HabilitaConsulta(bool consulta) override;

    void QueryPrecoCalcFields(TDataSet &dataSet) override;
    void QueryPrecoAfterScroll(TDataSet &dataSet) override;

    void DBGrid2KeyPress(QObject *sender, QChar &key) override;
    // The mark column's title (altering) marks or unmarks every row; other titles search.
    void DBGrid1TitleClick(TColumn *coluna);

    // ---- bulk commands (altering only), on every row of the selection, derived books and
    // untaxed rows included, inside the bulk frame (EmLote, controls disabled, the current row
    // back afterwards, also after a failure). Shared with the price grid (TComandosLotePreco).
    // Every row's mark "X" (marcar) or " ", the mark column's title following.
    void MarcaTodos(bool marcar);
    // F7, after its question (F8, F9 and F11 are the price grid's).
    void AtribuiPrecoSugeridoFuturo();
    static const QStringList &CamposAjustaveis();
    // "Desistir": every changed row back to its loaded (or last saved) values, unmarked, the
    // current row kept; consulting again.
    void Desiste() override;

    // ---- the item dialog
    // F2, Ctrl+P: TFormPrecoItemLivro filled from the current row, OK only while altering
    // ("**** SIMULAÇÃO ****" while consulting); its values come back when it was confirmed and
    // the row's book is taxed.
    void AbrePrecificacaoItem();
    // The confirmed dialog's values into the current row, posted (so it is marked changed).
    void RetornaValoresItem(TFormPrecoItemLivro &dialogo);

    // The fields a change of which marks the row for saving.
    static const QStringList &CamposRastreados();

protected:
    TQuery *ConsultaPrincipal() const override { return QueryPreco; }
    const QStringList &CamposRastreadosGrade() const override { return CamposRastreados(); }
    void MarcaLinha(TDataSet &dataSet) override;

private:
    void CriaDataSets();
    void MontaLayout();
    void MontaColunas();
    void MontaSQLPreco(TSQLParametrizado &sql) const;
    void ImprimeAtualizacaoPreco(bool alteracao);
    // The bulk frame: only while "Gravar" is enabled, every row edited, changed by `passo` and
    // posted, with EmLote set and the controls disabled; the current row comes back, also
    // after a failure.
    void PercorreLinhas(const std::function<void(TDataSet &)> &passo);
    // Makes each marked row current in turn, in the grid's order.
    void PercorreMarcadas(const std::function<void()> &passo);

    // The rows (RecNo) marked changed since the selection or the last save.
    std::set<int> linhasMarcadas_;
};

extern QPointer<TFormPrecificacaoLivro> FormPrecificacaoLivro;
