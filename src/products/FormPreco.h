#pragma once

#include "core/forms/FormBase.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "products/FrameFormPrecoFiltros.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QDateTime;
class TBitBtn;
class TCheckBox;
class TDataSet;
class TDataSource;
class TField;
class TCommandBatch;
class TComandosLotePreco;
class TGridCustomizado;
class TGroupBox;
class TImageList;
class TLabel;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TProgressBar;
class TQuery;
class TRadioGroup;
class TFormPrecoItem;
class TFormPrecoItemBase;
class TFormPrecoItemDRE;
class TFormPrecoItemold;
class TGravacaoPreco;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Precificação": the wholesale pricing screen. The filter frame selects products; the screen
// lists them and, for the current product, one row per price book of every company that stocks
// it with its costs, taxes, PMZ, ideal price and margins computed by the cost and pricing
// policies. Two states: consulting (the grids read-only, the filters usable) and altering.
// Opened by the classic-menu item "copreco" (the menu's "Precificação" and the key "formpreco").
class TFormPreco : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPreco(QWidget *parent = nullptr);
    ~TFormPreco() override;

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *bbSel;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *bbLimpar;
    TToolButton *bbCopiarLivro;
    TToolButton *ToolButton1;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1;
    TTabSheet *TabSheet2;
    TFrameFormPrecoFiltros *FrameFormPrecoFiltros1;
    TCheckBox *cbPrecodisp;
    TGroupBox *gbProdutos;
    TDBGrid *DBGrid6;
    TLabel *lbQtdeProd;
    TGroupBox *gbPrecos;
    TDBGrid *DBGrid1;
    TDBGrid *DBGrid2;
    TPanel *PanelLegenda;
    TBitBtn *bbSim;
    TGroupBox *gbSimulacao;
    TRadioGroup *rgPrecoBase;
    TDBGrid *DBGridSim;
    TPanel *PanelProgress;
    TLabel *lbPro;
    TProgressBar *ProgressBar1;
    TLabel *Label14;
    TImageList *ImageList1;
    TPopupMenu *PopupMenu2;
    TMenuItem *Detalhado1;
    TMenuItem *ExibirDadosdaUltimaEntrada1;
    TGridCustomizado *GridCustomizado6;

    TQuery *QueryPro;
    TDataSource *DsPro;
    TQuery *QueryPreco;
    TDataSource *DsPreco;
    TQuery *QuerySim;
    TDataSource *dsSim;

    // Unit-level state of the screen.
    bool EmLote = false;
    int UltimoProdutoSelecionado = 0;
    // The WHERE clause of the preco rows of the current selection (its product and book
    // pairs), with the values of its parameters, for the bulk updates.
    TSQLParametrizado FiltroPrecosSelecionados;
    bool RastreiaAlteracoes() const { return rastreiaAlteracoes_; }
    void SetRastreiaAlteracoes(bool valor) { rastreiaAlteracoes_ = valor; }

    // "#,##0." and confnumcasadecpreco zeros (one when 0 or 1).
    QString MascaraPreco() const { return mascaraPreco_; }
    static QString MontaMascaraPreco(int casas);

    // The statements of the last selection (their parameters in FiltroPrecosSelecionados).
    const TSQLParametrizado &SQLProdutos() const { return sqlPro_; }
    const TSQLParametrizado &SQLPrecos() const { return sqlPreco_; }

    void HabilitaConsulta(bool consultando);
    // Refreshes the simulation grid for the current row (base by rgPrecoBase, titles from the
    // plans of the price columns); nothing while the simulation group is hidden.
    void AtualizaSimulacao();
    void bbSimClick(QObject *sender);
    void rgPrecoBaseClick(QObject *sender);

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void bbSelClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbAjudaClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void bbLimparClick(QObject *sender);
    void QueryPrecoCalcFields(TDataSet &dataSet);
    void QueryPrecoAfterScroll(TDataSet &dataSet);
    void QueryPrecoBeforePost(TDataSet &dataSet);
    void QueryPrecoAfterPost(TDataSet &dataSet);
    void QueryProAfterScroll(TDataSet &dataSet);

    // "Desistir": the changed rows back to their loaded values, unmarked; consulting again.
    void Desiste();

    // Keys of the screen (it previews them) and of its grids.
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyUp(QObject *sender, int &key, TShiftState shift);
    void DBGrid1KeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGrid2KeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGrid6KeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void DBGrid2KeyPress(QObject *sender, QChar &key);
    void DBGrid1DblClick(QObject *sender);
    // Both grids: the mark column's title marks or unmarks the product's books; any other
    // title searches its column.
    void DBGrid2TitleClick(TColumn *coluna);
    // F6: the barcode search of the products grid, then "% Desp. Fixa" of the current row.
    void LocalizaProdutoPorCodigoBarras();

    // Cell drawing of both price grids: untaxed rows in red, the linked books' prices in the
    // inactive colour, the markers of the prices against the ideal price, the link picture.
    void DBGrid2DrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *coluna,
                               TGridDrawState estado);
    // The picture `imagem` of ImageList1 in a square of the cell's height at its left, the
    // cell's text in the rest.
    void DesenhaImagemCelula(TDBGrid *grid, int imagem, const QRect &rect, TColor cor,
                             TGridDrawState estado, TColumn *coluna);
    // The marker of a price cell against the ideal price: 1 higher, 0 lower, -1 none.
    int MarcadorPreco(const TField &preco, bool futuro) const;
    void Detalhado1Click(QObject *sender);
    void ExibirDadosdaUltimaEntrada1Click(QObject *sender);

    // The item pricing dialogs and the simulation dialog of the current row. An item dialog
    // is filled from the row (its stock company for the last entry), OK only while altering;
    // its values come back into the row only when confirmed and the book is taxed.
    void AbrePrecoItem();
    void AbrePrecoItemOld();
    void AbrePrecoItemDRE();
    void AbreSimulacao();
    // The confirmed dialog's values into the current row (posted, so it is marked changed).
    // `percCredICMSAberto` is the ICMS credit % the dialog opened with: the stored percentage
    // changes only when the user changed it.
    void RetornaPrecoItem(TFormPrecoItem &dialogo, const QString &percCredICMSAberto);
    void RetornaPrecoItemOld(TFormPrecoItemold &dialogo, const QString &percCredICMSAberto);
    void RetornaPrecoItemDRE(TFormPrecoItemDRE &dialogo, const QString &percCredICMSAberto);
    // "Copiar Livro": the base book's prices onto the chosen books for the selected products.
    void bbCopiarLivroClick(QObject *sender);
    // "&Exportar": every selected product's price rows to a file on the desktop.
    void ToolButton1Click(QObject *sender);
    // "&Impr.Livro": the price book print screen with the frame's books.
    void tbImprimirClick(QObject *sender);

    // Bulk commands (altering state only). The row-by-row steps act on the rows of the
    // current product; the instantaneous ones run one statement over the whole selection.
    void MarcaTodos(bool marcar, bool todosProdutos);
    void MarcaTodosLinhas(const QString &marca);
    void AtribuiPrecoSugeridoFuturo(bool todosProdutos);
    void AtribuiPrecoSugeridoFuturoLinhas();
    void AtribuiPrecoFuturoAtual();
    void AtribuiPrecoFuturoAtualLinhas();
    void AtribuiPrecoFuturoAtualInstantaneo();
    void AtribuiMesmoValor();
    void AtribuiMesmoValorLinhas(TField &campo, double valor);
    void AtribuiMesmoValorInstantaneo();
    void AjustaPercentual();
    void AjustaPercentualLinhas(TField &campo, double percentual);
    void AjustaPercentualInstantaneo();
    // The selected column of DBGrid2 is one of the price columns F9 and F11 change.
    bool ColunaAjustavel() const;
    // Those columns, by field.
    static const QStringList &CamposAjustaveis();

    // The statement of an instantaneous command: `atribuicao` ("update preco set …" with its
    // parameters), the audit columns of a row saved by the screen and the selection's filter.
    TSQLParametrizado SQLAtualizacaoSelecao(const TSQLParametrizado &atribuicao) const;

    // The grid columns by field.
    static const QStringList &CamposRastreados();

private:
    void MontaLayout();
    template <class T> void AbreDialogoPreco();
    void RetornaDialogoPreco(TFormPrecoItemBase &dialogo, const QString &percCredICMSAberto);
    void MontaImagens();
    // One UPDATE of preco over the selection (SQLAtualizacaoSelecao), then consulting on a
    // new selection.
    void AtualizaSelecao(const TSQLParametrizado &atribuicao);
    // Runs `passo` on the rows of the current product with EmLote set, back on the first row.
    void PercorreLinhasProduto(const std::function<void(TDataSet &)> &passo);
    // Runs `passo` on every selected product, with the progress panel.
    void PercorreProdutos(const std::function<void()> &passo);
    // Restores the product filter after the save's marked-rows filter.
    void RestauraFiltroProduto(int produto, int livro);
    void CriaDataSets();
    void MontaColunas();
    void MontaSQLProduto(TSQLParametrizado &sql, bool comPrecodisp) const;
    void MontaSQLPreco(TSQLParametrizado &sql) const;
    // The date condition of the price filters ('' when "Qualquer Data" is checked).
    QString FiltroDataPreco(TSQLParametrizado &sql) const;
    // The range and comparison of the frame, applied to the values the grid shows.
    bool TemFiltroValores() const;
    bool PassaFiltroValores(TDataSet &dataSet) const;
    double Quantidade(TDataSet &dataSet, int indice) const;
    void AplicaFiltroValores();
    void MontaFiltroPrecosSelecionados();

    // While the rows of the price query are walked by code: controls disabled, no row rules.
    class TPercorreLinhas
    {
    public:
        explicit TPercorreLinhas(TFormPreco &tela);
        ~TPercorreLinhas() { Termina(); }
        void Termina();

    private:
        TFormPreco &tela_;
        bool ativo_ = true;
    };

    QString mascaraPreco_;
    int casasPreco_ = 1;
    std::vector<TField *> camposCalc_;
    std::unique_ptr<TGravacaoPreco> gravacao_;
    // The bulk commands over the rows of the current product.
    std::unique_ptr<TComandosLotePreco> comandos_;
    bool abrindo_ = false;
    bool percorrendo_ = false;
    bool rastreiaAlteracoes_ = true;
    bool filtrandoValores_ = false;
    bool propagandoCustos_ = false;
    QSet<int> produtosComLinhas_;
    // The products with rows marked changed since the selection or the last save.
    QSet<int> produtosMarcados_;
    QSet<qint64> linhasAceitas_;
    TSQLParametrizado sqlPro_;
    TSQLParametrizado sqlPreco_;
};

extern QPointer<TFormPreco> FormPreco;

// What the price grids of the pricing screens draw alike. The pictures of their cells: 0 a
// price lower than the ideal one (a red arrow down), 1 higher (a green arrow up), 2 the link of
// a linked book (a blue chain link).
void MontaImagensPreco(TImageList &lista);
// The marker of a price against the ideal price, both at `casas` decimals: 1 higher, 0 lower
// (or equal, for the future price), -1 none.
int MarcadorPrecoIdeal(double preco, double ideal, int casas, bool futuro);
// The picture in a square of the cell's height at its left, the cell's text in the rest.
void DesenhaImagemCelulaPreco(TDBGrid *grid, TForm *form, const QPixmap &imagem, const QRect &rect,
                              TColor cor, TGridDrawState estado, TColumn *coluna);
