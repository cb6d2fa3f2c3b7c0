#pragma once

#include "core/forms/FormBase.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "products/FrameFormPrecoFiltros.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QHBoxLayout;
class QPixmap;
class QVBoxLayout;
class TBitBtn;
class TCheckBox;
class TComandosLotePreco;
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

// The price grid both pricing screens stand on (the wholesale one, TFormPreco, and the one of a
// price book, TFormPrecificacaoLivro): the title, the toolbar with its consulting and altering
// states, the pages with the filter frame, the books' and prices' grids over one cached price
// query with its calculated columns, the legend, the simulation panel, the progress panel, the
// row marks a change sets, the bulk commands of the rows, the range filter of the values shown,
// the save of the marked rows and the keys both screens share. A screen keeps its statement,
// fields, columns, calculation, item dialogs and its own commands.
class TFormGradePrecos : public TFormBase
{
    Q_OBJECT
public:
    ~TFormGradePrecos() override;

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
    void SetRastreiaAlteracoes(bool valor) { rastreiaAlteracoes_ = valor; }

    // "#,##0." and confnumcasadecpreco zeros (one when 0 or 1).
    QString MascaraPreco() const { return mascaraPreco_; }
    static QString MontaMascaraPreco(int casas);
    // The statement of the price rows of the last selection with its parameters.
    const TSQLParametrizado &SQLPrecos() const { return sqlPreco_; }

    void FormShow(QObject *sender) override;
    // Altering, "Deseja salvar alterações antes de sair?": Cancelar stays, Sim saves first.
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyUp(QObject *sender, int &key, TShiftState shift);
    virtual void bbSelClick(QObject *sender) = 0;
    virtual void tbAlterarClick(QObject *sender);
    // "&Gravar", asked first: the marked rows written in one transaction (TGravacaoPreco), with
    // the progress panel; a failure leaves every mark and the altering state.
    virtual void tbGravarClick(QObject *sender) = 0;
    virtual void tbImprimirClick(QObject *sender) = 0;
    void tbSairClick(QObject *sender);
    void bbLimparClick(QObject *sender);
    virtual void HabilitaConsulta(bool consulta) = 0;
    // "Desistir": every changed row back to its loaded (or last saved) values, unmarked.
    virtual void Desiste() = 0;

    virtual void QueryPrecoCalcFields(TDataSet &dataSet) = 0;
    virtual void QueryPrecoAfterScroll(TDataSet &dataSet) = 0;
    // A tracked change marks the row for saving.
    void QueryPrecoBeforePost(TDataSet &dataSet);
    // The cost columns belong to the product in the company: every book row of that company
    // carries a copy, and all copies follow the one just edited, so the save writes one value.
    void QueryPrecoAfterPost(TDataSet &dataSet);

    virtual void DBGrid1KeyDown(QObject *sender, int &key, TShiftState shift);
    virtual void DBGrid2KeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    virtual void DBGrid2KeyPress(QObject *sender, QChar &key) = 0;
    // Altering: the row's mark toggles between "X" and " ".
    void DBGrid1DblClick(QObject *sender);

    // Bulk commands over the rows (TComandosLotePreco), altering only.
    void AtribuiPrecoFuturoAtual();
    void AtribuiMesmoValor();
    void AjustaPercentual();
    // The selected column of DBGrid2 is one of the price columns F9 and F11 change.
    bool ColunaAjustavel() const;

    // Both grids: untaxed rows in red, each cell's text inside its cell, the current and future
    // prices with their marker against the ideal price (a linked or derived book's in the
    // inactive colour); the books' grid through DesenhaCelulaLivros.
    void DesenhaCelulaPrecos(QObject *sender, const QRect &rect, int dataCol, TColumn *coluna,
                             TGridDrawState estado);

    // The simulation: F1 its dialog for the current row; the panel shown or hidden by bbSim,
    // its base by rgPrecoBase, following the current row (not while EmLote).
    void AbreSimulacao();
    void bbSimClick(QObject *sender);
    void rgPrecoBaseClick(QObject *sender);
    void AtualizaSimulacao();

protected:
    // The screen `nome` captioned `titulo`, `largura` × `altura`, reading its rights and the
    // price decimals; the price query and the simulation query are made, their fields are the
    // screen's.
    TFormGradePrecos(QWidget *parent, const QString &nome, const QString &titulo, int largura,
                     int altura);

    // The title Panel5 and the toolbar: "&Selecionar", "&Alterar", "&Gravar", "&Limpar
    // Filtros", the screen's own buttons (`proprios`), "&Impr.Livro", a separator, the help
    // button when `ajuda` is given, "&Sair".
    void MontaBarraPrecos(const QString &titulo, const std::function<void()> &proprios,
                          TToolButton **ajuda);
    // The pages with the filter frame in `layout` (the client's column); the layout of the
    // pricing page.
    QVBoxLayout *MontaPaginasPrecos(QVBoxLayout *&layout);
    // PanelLegenda: the taxed and untaxed rows' captions (the untaxed first when asked), the
    // pictures of `imagens` with their captions and bbSim; its layout for more.
    QHBoxLayout *MontaLegendaPrecos(bool naoTributadoPrimeiro,
                                    std::initializer_list<std::pair<int, const char *>> imagens);
    // The simulation panel below the pricing page's grids, the progress panel and the help
    // line below the pages.
    void MontaSimulacaoERodape(QVBoxLayout *precificacao, QVBoxLayout *layout, int larguraPainel);
    // A column of a price grid.
    static TColumn *ColunaPreco(TDBGrid *grid, const char *campo, const QString &titulo,
                                bool visivel, bool somenteLeitura);
    // A cell of the books' grid drawn by the screen; false leaves it to the plain drawing.
    virtual bool DesenhaCelulaLivros(TDBGrid *grid, const QRect &rect, TColor cor,
                                     TGridDrawState estado, TColumn *coluna);
    // The grids' keys, presses, drawing and the mark's double click.
    void LigaGradesPrecos();
    // The stock-row columns the save writes, in the order of its statement (with the IPI
    // credit's two when asked).
    static QStringList CamposEstoqueGravados(bool comIPI);
    // The fields a change of which marks a row: the mark, the price columns, the screen's own
    // and the stock-row columns the save writes.
    static QStringList CamposRastreadosPrecos(const QStringList &proprios, bool comIPI);
    // The select list's columns of the fiscal entry's kinds of value ("P": a percentage kept).
    static QString ColunasTipoValorFpe();
    // The mark column's title clicked while altering (any other title searches its column).
    bool TituloDaMarca(TColumn *coluna) const;

    // Esc (give up or close) and F1 (the simulation dialog); true when the key was used.
    bool TeclaGradePrecos(int &key);
    // Right on DBGrid1's last visible column goes on in DBGrid2; Left on DBGrid2's first (its
    // caret at the start while typing; with the focus in it when `comFoco`) back to DBGrid1.
    bool SaiDosLivros(int &key);
    bool SaiDosPrecos(int &key, bool comFoco);

    // The value the range filter compares: the current price, the future price, the ideal
    // price, the current margin, the future margin, the ideal margin, as the grid shows it.
    double Quantidade(TDataSet &dataSet, int indice) const;
    // The rows that pass the frame's range and comparison (none filtered without one; each
    // passing row given to `aceita`); `oculta`: the others hidden at once, on the first row.
    // False without a range.
    bool FiltraValores(const std::function<void(int produto, int livro)> &aceita, bool oculta);

    // The save: "Tem certeza…?" and the row being edited posted; false when not confirmed.
    bool ConfirmaGravacao();
    using TPercorreMarcadas = std::function<void(const std::function<void()> &)>;
    // Writes the rows `percorre` visits, the controls off (the progress panel showing
    // `descricao`, starting with `inicial`), and marks them saved; `recupera` brings the screen's
    // rows back, also after a failure, which is passed on. Then the pricing page, consulting.
    void GravaLinhasMarcadas(const TPercorreMarcadas &percorre,
                             const std::function<QString()> &descricao,
                             const std::function<QString()> &inicial,
                             const std::function<void()> &recupera);

    // The query whose closing ends the screen's data.
    virtual TQuery *ConsultaPrincipal() const = 0;
    // The fields a change of which marks the row for saving.
    virtual const QStringList &CamposRastreadosGrade() const = 0;
    // Keeps the row a change marked.
    virtual void MarcaLinha(TDataSet &dataSet) = 0;

    // While the rows of the price query are walked by code: controls disabled, no row rules.
    class TPercorreLinhas
    {
    public:
        explicit TPercorreLinhas(TFormGradePrecos &tela);
        ~TPercorreLinhas() { Termina(); }
        void Termina();

    private:
        TFormGradePrecos &tela_;
        bool ativo_ = true;
    };

    QString mascaraPreco_;
    int casasPreco_ = 1;
    bool rastreiaAlteracoes_ = true;
    bool percorrendo_ = false;
    bool propagandoCustos_ = false;
    bool filtrandoValores_ = false;
    // The (book, product) rows the range filter shows (ChaveLivroProduto).
    QSet<qint64> linhasAceitas_;
    std::vector<TField *> camposCalc_;
    std::unique_ptr<TGravacaoPreco> gravacao_;
    // The bulk commands over the rows.
    std::unique_ptr<TComandosLotePreco> comandos_;
    TSQLParametrizado sqlPreco_;
};

// The sale's inputs both calculations read alike, in this order: commission, freight,
// commercial and other sale expenses, ICMS, PIS and COFINS.
enum TVendaGrade {
    gvPercCom,
    gvPercFrete,
    gvPercComercial,
    gvPercOutrasDesp,
    gvICMS,
    gvPis,
    gvCofins,
    gvQtde
};
// Their fields.
extern const char *const NomesVendaGrade[gvQtde];
// Those inputs into a pricing policy's sale expenses and taxes; `v(i)` reads input `i`.
template <class Despesas, class Impostos, class Valor>
void LeVendaGrade(Despesas &despesas, Impostos &impostos, const Valor &v)
{
    despesas.PercComissao = v(gvPercCom);
    despesas.PercFreteSaida = v(gvPercFrete);
    despesas.PercComercial = v(gvPercComercial);
    despesas.PercOutrasDespVenda = v(gvPercOutrasDesp);
    impostos.PercICMS = v(gvICMS);
    impostos.PercPis = v(gvPis);
    impostos.PercCofins = v(gvCofins);
}

// The inputs both calculations read alike after the screen's own taxes, in this order: the
// IBS and CBS rates and their reductions, IRPJ, CSLL and the fixed expense.
enum TImpostoGrade {
    igIBSMun,
    igRedIBSMun,
    igIBSUF,
    igRedIBSUF,
    igCBS,
    igRedCBS,
    igIRPJ,
    igCSLL,
    igDespFixa,
    igQtde
};
// Their fields.
extern const char *const NomesImpostosGrade[igQtde];
// Those inputs into a pricing policy's taxes and forecast; `v(i)` reads input `i`.
template <class Impostos, class Previsao, class Valor>
void LeImpostosGrade(Impostos &impostos, Previsao &previsao, const Valor &v)
{
    impostos.PercIBSMun = v(igIBSMun);
    impostos.PercRedIBSMun = v(igRedIBSMun);
    impostos.PercIBSUF = v(igIBSUF);
    impostos.PercRedIBSUF = v(igRedIBSUF);
    impostos.PercCBS = v(igCBS);
    impostos.PercRedCBS = v(igRedCBS);
    previsao.PercIRPJ = v(igIRPJ);
    previsao.PercCSLL = v(igCSLL);
    previsao.PercDespFixa = v(igDespFixa);
}

// A column of a price grid: field, title, shown, read-only.
struct TColunaGradePreco
{
    const char *campo;
    const char *titulo;
    bool visivel;
    bool somenteLeitura;
};
// The last entry's columns both price grids show hidden and read-only, from its date to its
// discount.
const std::vector<TColunaGradePreco> &ColunasUltimaEntrada();

// What the price grids draw alike. The pictures of their cells: 0 a price lower than the ideal
// one (a red arrow down), 1 higher (a green arrow up), 2 the link of a linked book (a blue
// chain link).
void MontaImagensPreco(TImageList &lista);
// The marker of a price against the ideal price, both at `casas` decimals: 1 higher, 0 lower
// (or equal, for the future price), -1 none.
int MarcadorPrecoIdeal(double preco, double ideal, int casas, bool futuro);
// The picture in a square of the cell's height at its left, the cell's text in the rest.
void DesenhaImagemCelulaPreco(TDBGrid *grid, TForm *form, const QPixmap &imagem, const QRect &rect,
                              TColor cor, TGridDrawState estado, TColumn *coluna);
