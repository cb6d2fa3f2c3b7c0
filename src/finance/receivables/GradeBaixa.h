#pragma once

#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StatusBar.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TDataSet;
class TField;
class QRect;
class QWidget;
class TLabel;

// The editable grid of documents shared by the settlement screens (TFormBaiRC and the
// browser's TFormBaixaCReceb): the recalculation of the paid value, discount, interest and late
// fee, the field checks that fill the descriptions, the lookups of the bank, account and
// collection-type code columns, "Mesmo valor" (F9), Enter as the next editable column and the
// status colours.

// How a settlement screen recalculates a row.
enum class TRegraBaixa {
    // TFormBaiRC: with the late fee (docmultab); a paid value below the value of a provisioned
    // payable clears discount and interest; equal clears both.
    Titulos,
    // TFormBaixaCReceb: no late fee; a paid value equal to the value keeps discount and interest.
    Navegador,
};

// The recalculation of a row of the grid after the user left the column of `campo` (a field
// name): discount, interest or fee give the paid value; the paid value gives discount or
// interest; the payment date asks "f_calc_juros" again when `sugereJuros` (the company's
// conf_sug_valor_juros) is on and the document is not a provision. Other columns change nothing.
void RecalculaValoresBaixa(TDataSet &linha, const QString &campo, TRegraBaixa regra,
                           bool sugereJuros);

// Whether the row's document is a provision (docprovisionado set to anything but "N"; a
// document without the flag is not one).
bool DocumentoProvisionado(TDataSet &linha);

// The account kinds of the mode (TipoConta "RECEBER" or "PAGAR") as an SQL condition on
// conta_tipo: the grid's account column and the filter's account lookup differ for payables. The
// grid of a mode without kind (empty, cheque custody) takes any active account.
QString CondicaoTiposContaGrade(const QString &tipoConta);
QString CondicaoTiposContaFiltro(const QString &tipoConta);

// The lookup statements of the grid's code columns (docbancod, doc_conta_id, doctccod, and
// doc_cc_id among the cost centres of the company's last level): kind 1 the description by the
// code (:0), kind 2 the listing (:0 with like). Empty for other fields.
QString RetornaSQLColunaGrade(const QString &campo, int tipo, const QString &tipoConta);

// The interest and late fee "f_calc_juros" gives for the document of the row up to `data`.
void JurosDocumentoNaData(TDataSet &linha, const QDate &data, double &juros, double &multa);

// "Mesmo valor" (F9) on a grid: asks a value for the field of the selected column and writes
// it into that field of every row whose `campoMarcacao` holds "X" (every row when empty), each
// row posted; panel 1 of `barra` shows "Atribuindo para …" meanwhile. A date is typed as
// dd/mm/yyyy ("A data está incorreta."), a number as the user writes money. Nothing for a
// read-only field.
void AtribuiMesmoValorMarcados(TDBGrid *grid, const QString &campoMarcacao, TStatusBar *barra);

// The status colours of the settlement grids: "AN" blue, "DR" red, "AC" green, black otherwise.
TColor CorSituacaoDocumento(const QString &situacao);
// The legend of those colours under a list ("LabelLegenda"): "Legenda - Situação:" with
// "Aguardando Baixa", "Aguardando Compensação", "Devolvidos Reapresentáveis" and "Antecipados",
// each in its colour.
TLabel *NovaLegendaSituacao(QWidget *pai);

class TGradeBaixa : public QObject
{
    Q_OBJECT
public:
    // Takes over the grid's column enter and exit, key down and key press, cell drawing and the
    // dataset's before-post and before-insert; `tela` is the screen the grid sits on.
    TGradeBaixa(TDBGrid *grid, TForm *tela, TRegraBaixa regra);
    ~TGradeBaixa() override;

    void SetTipoConta(const QString &tipoConta) { tipoConta_ = tipoConta; }
    QString TipoConta() const { return tipoConta_; }
    void SetSugereJuros(bool valor) { sugereJuros_ = valor; }
    bool SugereJuros() const { return sugereJuros_; }
    // The field whose "X" marks a ticked row; F9 then writes only ticked rows (empty: every row).
    void SetCampoMarcacao(const QString &campo) { campoMarcacao_ = campo; }
    // The bar whose panel 1 shows "Atribuindo para …" while F9 writes.
    void SetBarraStatus(TStatusBar *barra) { barra_ = barra; }

    // The fields of the freshly opened dataset: the value formats and the field checks.
    void PreparaCampos();
    // RecalculaValoresBaixa on the current row, only while it is edited.
    void RecalculaValores(const QString &campo);
    // F9: "Mesmo valor" asks a value and writes it into the current column of every row (or
    // every ticked row), each posted and recalculated. Nothing for a read-only field.
    void AtribuiMesmoValor();
    // The code columns' lookup when the column is left with a changed code, and the listing.
    void BuscaCodigoColuna();
    void ListagemColuna();

    // The paid value of a ticked row changed by `diferenca` (the screens keep the totals).
    std::function<void(double diferenca)> OnValorPagMarcadoAlterado;
    // Skips the recalculation of the posts that follow (ticking a row changes no value).
    bool SemRecalculo = false;

    TDBGrid *Grid() const { return grid_; }

private:
    TDataSet *DataSet() const;
    void GridColEnter(QObject *sender);
    void GridColExit(QObject *sender);
    void GridKeyDown(QObject *sender, int &key, TShiftState shift);
    void GridKeyPress(QObject *sender, QChar &key);
    void GridDrawColumnCell(const QRect &rect, int coluna);
    void FieldChange(TField &campo);
    bool Marcada(TDataSet &dados) const;

    QPointer<TDBGrid> grid_;
    QPointer<TForm> tela_;
    TRegraBaixa regra_;
    QString tipoConta_ = QStringLiteral("RECEBER");
    bool sugereJuros_ = false;
    QString campoMarcacao_;
    QPointer<TStatusBar> barra_;
    QString codigoEntrada_;
    double valorPagVisto_ = 0;
    int preenchendo_ = 0;
};
