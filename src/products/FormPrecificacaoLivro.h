#pragma once

#include "core/forms/FormBase.h"
#include "platform/ui/DBGrid.h"
#include "products/FrameFormPrecoFiltros.h"

#include <QPointer>
#include <QSet>

#include <memory>
#include <set>

class TBitBtn;
class TCheckBox;
class TComandosLotePreco;
class TFormPrecoItemLivro;
class TDataSet;
class TDataSource;
class TField;
class TGravacaoPreco;
class TGroupBox;
class TImageList;
class TLabel;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Precificação Livro": retail pricing book by book. The filter frame chooses a base book; the
// screen lists every product of the filter in that book and in the books derived from it (one
// row per product and book, the derived books after), with the last entry's costs, the sale
// percentages and the accounting cost, zero-margin price, ideal price (the purchase cost
// raised by the ideal markup), margins and markups of the cost and retail pricing policies.
// Consulting or altering; "&Gravar" writes the changed rows into preco, est and fpe through
// the price grid's save. Opened by the menu key "formprecificacaolivro".
class TFormPrecificacaoLivro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPrecificacaoLivro(QWidget *parent = nullptr);
    ~TFormPrecificacaoLivro() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *bbSel;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *bbLimpar;
    TToolButton *tbImprimir;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1;
    TTabSheet *TabSheet2;
    TFrameFormPrecoFiltros *FrameFormPrecoFiltros1;
    TCheckBox *cbPrecodisp;
    TDBGrid *DBGrid1;
    TDBGrid *DBGrid2;
    TPanel *PanelLegenda;
    TBitBtn *bbSim;
    TRadioGroup *rgFormato;
    TBitBtn *bbImprimirAlteracaoPreco;
    TBitBtn *bbImprLista;
    TGroupBox *gbSimulacao;
    TRadioGroup *rgPrecoBase;
    TDBGrid *DBGridSim;
    TPanel *PanelProgress;
    TLabel *lbPro;
    TProgressBar *ProgressBar1;
    TLabel *Label14;
    TImageList *ImageList1;

    TQuery *QueryPreco;
    TDataSource *DsPreco;
    TQuery *QuerySim;
    TDataSource *dsSim;

    // True while a bulk command or the save walks the rows (the simulation panel waits).
    bool EmLote = false;
    bool RastreiaAlteracoes() const { return rastreiaAlteracoes_; }

    // "#,##0." and confnumcasadecpreco zeros (one when 0 or 1).
    QString MascaraPreco() const { return mascaraPreco_; }
    // The statement of the last selection with its parameters.
    const TSQLParametrizado &SQLPrecos() const { return sqlPreco_; }

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    // The keys of the screen (it sees them before its controls): F1 the simulation dialog, F2
    // and Ctrl+P the item dialog, F6 "% Desp. Fixa" of the price grid; altering, F3/F4 the
    // marks, F7, F8, F9 and F11 the bulk commands (F9 and F11 on an adjustable column), Esc
    // gives up (asked; the grid's own cancel while a row is being edited); consulting, Esc
    // closes.
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyUp(QObject *sender, int &key, TShiftState shift);
    void bbSelClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void bbLimparClick(QObject *sender);
    // "&Impr.Livro": the price book print screen, empty.
    void tbImprimirClick(QObject *sender);
    // The two price-change reports ("ov_atualizacao_preco_produto").
    void bbImprimirAlteracaoPrecoClick(QObject *sender);
    void bbImprListaClick(QObject *sender);
    void HabilitaConsulta(bool consulta);

    void QueryPrecoCalcFields(TDataSet &dataSet);
    void QueryPrecoAfterScroll(TDataSet &dataSet);
    void QueryPrecoBeforePost(TDataSet &dataSet);
    void QueryPrecoAfterPost(TDataSet &dataSet);

    // Both grids: untaxed rows in red, the derived books' prices in the inactive colour, the
    // markers of the prices against the ideal price.
    void DBGrid1DrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *coluna,
                               TGridDrawState estado);
    void DBGrid1KeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGrid2KeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void DBGrid2KeyPress(QObject *sender, QChar &key);
    // Altering: the row's mark toggles between "X" and " ".
    void DBGrid1DblClick(QObject *sender);
    // The mark column's title (altering) marks or unmarks every row; other titles search.
    void DBGrid1TitleClick(TColumn *coluna);

    // ---- bulk commands (altering only), on every row of the selection, derived books and
    // untaxed rows included, inside the bulk frame (EmLote, controls disabled, the current row
    // back afterwards, also after a failure). Shared with the price grid (TComandosLotePreco).
    // Every row's mark "X" (marcar) or " ", the mark column's title following.
    void MarcaTodos(bool marcar);
    // F7 and F8, after their questions.
    void AtribuiPrecoSugeridoFuturo();
    void AtribuiPrecoFuturoAtual();
    // F9: one typed value into the selected column; F11: the column raised by a typed
    // percentage (nothing when the column is read-only for the current row). The value is
    // checked before any row changes.
    void AtribuiMesmoValor();
    void AjustaPercentual();
    // The selected column of the price grid is one of CamposAjustaveis.
    bool ColunaAjustavel() const;
    static const QStringList &CamposAjustaveis();
    // "Desistir": every changed row back to its loaded (or last saved) values, unmarked, the
    // current row kept; consulting again.
    void Desiste();

    // ---- the item dialog and the simulations
    // F2, Ctrl+P: TFormPrecoItemLivro filled from the current row, OK only while altering
    // ("**** SIMULAÇÃO ****" while consulting); its values come back when it was confirmed and
    // the row's book is taxed.
    void AbrePrecificacaoItem();
    // The confirmed dialog's values into the current row, posted (so it is marked changed).
    void RetornaValoresItem(TFormPrecoItemLivro &dialogo);
    // F1: the simulation dialog of the current row (its product above 0).
    void AbreSimulacao();
    // The simulation panel: shown or hidden by bbSim, its base by rgPrecoBase, following the
    // current row (not while EmLote).
    void bbSimClick(QObject *sender);
    void rgPrecoBaseClick(QObject *sender);
    void AtualizaSimulacao();

    // The fields a change of which marks the row for saving.
    static const QStringList &CamposRastreados();

private:
    void CriaDataSets();
    void MontaLayout();
    void MontaColunas();
    void MontaSQLPreco(TSQLParametrizado &sql) const;
    // The range and comparison of the frame, on the values the grid shows.
    double Quantidade(TDataSet &dataSet, int indice) const;
    void AplicaFiltroValores();
    void ImprimeAtualizacaoPreco(bool alteracao);
    // The bulk frame: only while "Gravar" is enabled, every row edited, changed by `passo` and
    // posted, with EmLote set and the controls disabled; the current row comes back, also
    // after a failure.
    void PercorreLinhas(const std::function<void(TDataSet &)> &passo);
    // Makes each marked row current in turn, in the grid's order.
    void PercorreMarcadas(const std::function<void()> &passo);

    QString mascaraPreco_;
    int casasPreco_ = 1;
    bool rastreiaAlteracoes_ = true;
    bool percorrendo_ = false;
    bool propagandoCustos_ = false;
    bool filtrandoValores_ = false;
    QSet<qint64> linhasAceitas_;
    // The rows (RecNo) marked changed since the selection or the last save.
    std::set<int> linhasMarcadas_;
    std::vector<TField *> camposCalc_;
    std::unique_ptr<TGravacaoPreco> gravacao_;
    std::unique_ptr<TComandosLotePreco> comandos_;
    TSQLParametrizado sqlPreco_;
};

extern QPointer<TFormPrecificacaoLivro> FormPrecificacaoLivro;
