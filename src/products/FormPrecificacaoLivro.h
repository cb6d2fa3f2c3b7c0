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

    // Every row's mark "X" (marcar) or " ", the mark column's title following.
    void MarcaTodos(bool marcar);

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
    // Runs `passo` on every row (the current one edited and posted by `passo` itself), with
    // EmLote set and the controls disabled; the current row comes back, also after a failure.
    void PercorreLinhas(const std::function<void()> &passo);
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
    TSQLParametrizado sqlPreco_;
};

extern QPointer<TFormPrecificacaoLivro> FormPrecificacaoLivro;
