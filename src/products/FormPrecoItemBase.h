#pragma once

#include "platform/ui/Colors.h"
#include "platform/ui/Form.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

class QBoxLayout;
class QGridLayout;
class TBitBtn;
class TDBChart;
class TDataSource;
class TCheckBox;
class TCustomEdit;
class TDataSet;
class TEdit;
class TGroupBox;
class TLabel;
class TPercValorEdits;
class TRadioGroup;
class TPoliticaCusto;
class TPoliticaPreco;

// What the item pricing dialogs (TFormPrecoItem, TFormPrecoItemAnterior, TFormPrecoItemDRE of the
// price grid, TFormPrecoItemLivro of the price-book screen) share: the edits every one of them
// has, the percent-and-value pairs, the highlight and recalculation handlers of the unpaired
// inputs, the "%"/"$" buttons and the credit boxes, the
// colour warnings, the information buttons, the last-entry box, the closing rules and the fill
// from a price-grid row. Each dialog lays its edits out and computes its own Recalcula.
//
// The caller creates the dialog for one row, calls PreencheDaLinha (or fills the edits
// itself, then CarregaUltimaEntrada, CompletaPares and Recalcula), shows it modally and reads
// the edits back only when Confirmado is true. Confirmado is set only by "OK" (and only while
// OK is enabled): the close button, Esc and "&Cancelar" never hand values back.
// The ST of a sale of one unit at `preco` ("f_retornar_st" of the logged company, the book
// and the product, bound): value and percentage; zeros when the function gives no row.
struct TSTVenda
{
    double Valor = 0;
    double Perc = 0;
};
TSTVenda RetornaSTVenda(int livro, int produto, double preco);

class TFormPrecoItemBase : public TForm
{
    Q_OBJECT
public:
    enum class TTipo { Item, Anterior, DRE, Livro };

    TFormPrecoItemBase(TTipo tipo, QWidget *parent = nullptr);
    ~TFormPrecoItemBase() override;

    TTipo Tipo() const { return tipo_; }

    bool Confirmado = false;
    QString VlCompraAnterior;
    // The company of the stock row being priced (the grid row's estempparcod); 0 reads the
    // logged company's row.
    int EmpresaEstoque = 0;

    // ---- every dialog ----
    TEdit *EditProcod, *EditProDes, *EditUveDes;
    TEdit *EditLPCod, *EditLPDes, *EditLPUF;
    TEdit *EditDtUltEntr, *EditNFUltEntr, *EditSerieUltEntr, *EditForParCodUltEntr,
        *EditForDesUltEntr;
    TEdit *EditVlCompra;
    TEdit *EditPercFreteNFEntrada, *EditVlFreteNFEntrada;
    TEdit *EditPercIPIEntrada, *EditVlIPIEntrada;
    TEdit *EditPercST, *EditVlST;
    TEdit *EditPercOutrasDespEntrada, *EditVlOutrasDespEntrada;
    TEdit *EditPercOutrasDespCompra, *EditVlOutrasDespCompra;
    TEdit *EditPercNFDesc, *EditVlNFDesc;
    TEdit *EditPercCredICMS, *EditVlCredICMS;
    TEdit *EditPercBenefICMS, *EditVlBenefICMS;
    TEdit *EditPercCredPisCofins, *EditVlCredPisCofins;
    TEdit *EditPercCredIPI, *EditVlCredIPI;
    TEdit *EditFinalPercCredICMS, *EditFinalVlCredICMS;
    TBitBtn *bbValorFPEFrete, *bbValorFPEIPI, *bbValorFPEST, *bbValorFPEOutrasDesp,
        *bbValorFPEOutrasDespCompra;
    TCheckBox *cbAproveitaCred, *cbAproveitaCredPisCofins, *cbAproveitaCredIPI;
    TEdit *EditCustoContabil, *EditCustoCompra;
    TEdit *EditPercSTP, *EditVlSTP;
    TEdit *EditPercICMS, *EditVlICMS, *EditPercPis, *EditVlPis, *EditPercCofins, *EditVlCofins;
    TEdit *EditPercComissao, *EditVlComissao, *EditPercFreteSaida, *EditVlFreteSaida;
    TEdit *EditPercComercial, *EditVlComercial, *EditPercOutrasDespVenda, *EditVlOutrasDespVenda;
    TEdit *EditPercDespFixa, *EditVlDespFixa;
    TEdit *EditPercMargemIdeal, *EditVlMargemIdeal, *EditPercMarkupIdeal, *EditVlMarkupIdeal;
    TEdit *EditPercIRPJ, *EditVlIRPJ, *EditPercCSLL, *EditVlCSLL;
    TEdit *EditVlPrecoAtual;
    TEdit *EditPercDesc, *EditVlDesc, *EditPercAum, *EditVlAum;
    TRadioGroup *rgAprValores;
    TLabel *lbSimulacao;
    TBitBtn *bbOK, *BitBtn1;

    // ---- item and earlier dialogs (null on the DRE dialog) ----
    TEdit *EditVlPrecoIdealMG = nullptr, *EditVlPrecoFuturo = nullptr;
    TEdit *EditPercMargemAtual = nullptr, *EditVlMargemAtual = nullptr,
          *EditPercMarkupAtual = nullptr, *EditVlMarkupAtual = nullptr;
    TEdit *EditPercMargemFuturo = nullptr, *EditVlMargemFuturo = nullptr,
          *EditPercMarkupFuturo = nullptr, *EditVlMarkupFuturo = nullptr;

    // ---- item and DRE dialogs (null on the earlier dialog) ----
    TEdit *EditFinalPercCredICMSEfet = nullptr, *EditFinalVlCredICMSEfet = nullptr;
    TEdit *EditPercICMSEfet = nullptr, *EditVlICMSEfet = nullptr;
    TEdit *EditPercICMSOrig = nullptr, *EditVlICMSOrig = nullptr;
    TEdit *EditPercIBSMun = nullptr, *EditVlIBSMun = nullptr, *EditPercCredIBSMun = nullptr,
          *EditVlCredIBSMun = nullptr;
    TEdit *EditPercIBSUF = nullptr, *EditVlIBSUF = nullptr, *EditPercCredIBSUF = nullptr,
          *EditVlCredIBSUF = nullptr;
    TEdit *EditPercCBS = nullptr, *EditVlCBS = nullptr, *EditPercCredCBS = nullptr,
          *EditVlCredCBS = nullptr;
    TEdit *EditPercCMV = nullptr, *EditVlCMV = nullptr, *EditPercProv = nullptr,
          *EditVlProv = nullptr;
    TEdit *EditPIVl = nullptr;
    TEdit *EditPAPercMargem = nullptr, *EditPAVlMargem = nullptr;
    TEdit *EditPIPercIPIVenda = nullptr, *EditPIVlIPIVenda = nullptr, *EditPAPercIPIVenda = nullptr,
          *EditPAVlIPIVenda = nullptr;
    TEdit *EditPIPercSTVenda = nullptr, *EditPIVlSTVenda = nullptr, *EditPAPercSTVenda = nullptr,
          *EditPAVlSTVenda = nullptr;
    TEdit *EditPIVlPrecoFinal = nullptr, *EditPAVlPrecoFinal = nullptr;
    TEdit *EditPAPercMark = nullptr, *EditPAVlMark = nullptr;
    TEdit *EditPercMargemFinalIdeal = nullptr, *EditVlMargemFinalIdeal = nullptr,
          *EditPAPercMargemFinal = nullptr, *EditPAVlMargemFinal = nullptr;
    TEdit *EditPercIRPJAtual = nullptr, *EditVlIRPJAtual = nullptr, *EditPercCSLLAtual = nullptr,
          *EditVlCSLLAtual = nullptr;
    TCheckBox *cbCalcIBS = nullptr, *cbCalcCBS = nullptr;
    TEdit *EditPIPercIBSMun = nullptr, *EditPIVlIBSMun = nullptr, *EditPIPercIBSUF = nullptr,
          *EditPIVlIBSUF = nullptr, *EditPIPercCBS = nullptr, *EditPIVlCBS = nullptr;
    TEdit *EditPAPercIBSMun = nullptr, *EditPAVlIBSMun = nullptr, *EditPAPercIBSUF = nullptr,
          *EditPAVlIBSUF = nullptr, *EditPAPercCBS = nullptr, *EditPAVlCBS = nullptr;
    TEdit *EditPICustoContabil = nullptr, *EditPIPercCustoContabil = nullptr,
          *EditPIPercCCom = nullptr, *EditPIVlCCom = nullptr, *EditPICMV = nullptr,
          *EditPIPercProv = nullptr, *EditPIVlProv = nullptr, *EditPIPMZ = nullptr;
    TBitBtn *bbInfoCredICMSEfet = nullptr, *bbInfoICMSEfet = nullptr, *bbInfoICMSOrig = nullptr;

    // OK enabled exactly when the caller may save; the simulation label shown when it may not.
    void SetPodeGravar(bool podeGravar);

    // The last entry of the product of EditProcod in the stock row of EmpresaEstoque: date
    // ("dd/mm/yyyy"), number, series, supplier code and name; empty when there is no row.
    void CarregaUltimaEntrada();
    // Runs the exit handlers that turn the filled entry values into percentages and the sale
    // percentages into values (each followed by a recalculation).
    virtual void CompletaPares();
    // Every derived figure again. All results are computed before any edit is written: an
    // error (a 100 % total) leaves every edit as it was.
    void Recalcula();
    // The exit of EditPercBenefICMS (its value from the percentage on the purchase value).
    void SaidaPercBenefICMS();

    // Fills the dialog from a price-grid row as the grid opens it: product and book, the last
    // entry, the values with their masks, the benefit and final ICMS credit block, then
    // CompletaPares and Recalcula. `embalagem` is the product's packaging description.
    void PreencheDaLinha(TDataSet &linha, const QString &embalagem);
    // The confirmed values into the current row of `linha` (edited and posted, its controls
    // disabled meanwhile), each through ExtraiValor: the last entry, the credits and costs,
    // the sale percentages, the ideal margin and markup, the prices, the discount and increase
    // and the five kinds of the "%"/"$" buttons ("$" gives 'N', anything else 'S'). Only the
    // fields the row has, from the edits the dialog has. The ICMS credit % goes back only when
    // its text differs from `percCredICMSAberto` (the item and DRE dialogs show the effective,
    // benefit-reduced percentage: stored back unchanged it would lower the stored one at every
    // confirmation).
    void RetornaValores(TDataSet &linha, const QString &percCredICMSAberto) const;
    // After the dialog closed: its values may go into `linha` (Confirmado, and the row's book
    // taxed; an untaxed one gets the warning "Não é possível aplicar alterações à esse livro
    // pois esse produto não possui tributação").
    bool PodeRetornar(TDataSet &linha) const;

    // Handlers.
    virtual void EditVlCompraEnter(QObject *sender);
    virtual void EditVlCompraExit(QObject *sender);
    void bbValorFPEFreteClick(QObject *sender);
    void finallick(QObject *sender); // cbAproveitaCred
    void cbAproveitaCredPisCofinsClick(QObject *sender);
    void cbAproveitaCredIPIClick(QObject *sender);
    void cbCalcIBSClick(QObject *sender);
    void cbCalcCBSClick(QObject *sender);
    void rgAprValoresClick(QObject *sender);
    void bbOKClick(QObject *sender);
    void BitBtn1Click(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);

    static const QString MascaraValor; // "#,##0.0000"
    static const QString MascaraPerc;  // "#,##0.00"

protected:
    // The dialog's own figures, written through Poe… (kept until the end of Recalcula).
    virtual void Calcula() = 0;
    // After the writes: colour warnings and enabled states.
    virtual void PintaComparacao() {}
    // What the item and DRE dialogs compute alike once the price policy is filled (`ideal` is
    // its ideal price): the policy's results, the values on the presentation base, IBS/CBS,
    // IRPJ/CSLL by the tax regime, the sale's ST (item dialog), the final prices, the
    // flexible values and the net profit.
    void CalculaComposicao(const TPoliticaPreco &p, double ideal);

    // ---- building ----
    enum TTipoEdit { etTexto, etPerc, etValor };
    TEdit *Ed(const char *nome, TTipoEdit tipo, bool somenteLeitura = false);
    // A rate box and its value box, Edit<grupo>Perc<nome> and Edit<grupo>Vl<nome> (Ed), into
    // the members named: both editable, the value read-only, or both read-only.
    enum TLeituraPar { lpEditaveis, lpValorLido, lpLidos };
    struct TParEdits
    {
        TEdit **Perc;
        TEdit **Valor;
        const char *Grupo;
        const char *Nome;
        TLeituraPar Leitura;
    };
    // The pairs made in order, each rate box before its value box.
    void CriaPares(std::initializer_list<TParEdits> pares);
    TBitBtn *Botao(const char *nome, const QString &caption, int largura = 0);
    TCheckBox *Caixa(const char *nome, const QString &caption);
    TGroupBox *Grupo(QWidget *pai, const QString &caption, QGridLayout *&grade);
    // One row of a grid: the caption, then the widgets (null leaves a cell empty).
    void Linha(QGridLayout *grade, const QString &caption, std::initializer_list<QWidget *> widgets,
               const QString &hint = QString());
    TPercValorEdits *Par(TEdit *perc, TEdit *valor, TEdit *base);
    // Highlight on enter; restore, Recalcula and the remembered colour on exit; digits only.
    void EntradaRecalcula(std::initializer_list<TEdit *> edits);
    // Highlight on enter and restore on exit only.
    void SomenteDestaque(std::initializer_list<TEdit *> edits);
    // The decimal key filter on every editable numeric edit that has no key handler yet.
    void FiltrosDecimais();
    // The five "%"/"$" buttons with the kind column of the row each stands for.
    std::array<std::pair<TBitBtn *, const char *>, 5> BotoesTipo() const;
    // Each button "%" when its kind column of `linha` is 'S', else "$".
    void PreencheBotoesTipo(TDataSet &linha);
    // "Distribuição": one stacked bar of "Custo", "STP" and "Margem" over the fields custo, stp
    // and margem of `dados`, labelled by descri.
    TDBChart *CriaGraficoDistribuicao(TDataSource *dados);
    // The buttons, the simulation label and the handlers every dialog has.
    QWidget *MontaBotoes(const QString &textoSimulacao);
    void LigaEventos();
    // The dialog's layout: three columns above the buttons. With `conteudoRolavel` the left
    // column lies in a scroll box ("ScrollBox1") and its widget is returned there.
    QBoxLayout *MontaColunas(QBoxLayout *&esq, QBoxLayout *&meio, QBoxLayout *&dir,
                             QWidget **conteudoRolavel = nullptr);
    // The sale expense rows; the PIS and COFINS rows and, on the item and DRE dialogs, the
    // IBS/CBS rows and "Custo de Com.".
    void MontaDespesasVenda(QGridLayout *g);
    // The rows from "- Desconto" to "Custo Contábil" (`custoCompra`: the purchase cost's
    // caption).
    void MontaCreditos(QGridLayout *g, const QString &custoCompra);
    // The groups "Preços" (current, future and ideal price with their markups and margins, the
    // PMZ `pmz` between them) and "Flexível" of the dialogs with a PMZ, into `coluna`.
    void MontaPrecosFlexivel(QBoxLayout *coluna, TEdit *pmz);
    // "STP" and "+ ICMS".
    void MontaSTPICMS(QGridLayout *g);
    void MontaImpostosVenda(QGridLayout *g);
    // The markup and margin results of the ideal, future and current prices.
    void PoeMargensMarkups(const TPoliticaPreco &p);
    // The ideal markup's value and the future and current margins and markups of a price
    // policy (wholesale or retail).
    template <class Politica> void PoeMargensFuturaAtual(const Politica &p)
    {
        PoeVl(EditVlMarkupIdeal, p.VlMarkupIdeal());
        PoePc(EditPercMargemFuturo, p.PercMargemFuturo());
        PoeVl(EditVlMargemFuturo, p.VlMargemFuturo());
        PoePc(EditPercMarkupFuturo, p.PercMarkupFuturo());
        PoeVl(EditVlMarkupFuturo, p.VlMarkupFuturo());
        PoePc(EditPercMargemAtual, p.PercMargemAtual());
        PoeVl(EditVlMargemAtual, p.VlMargemAtual());
        PoePc(EditPercMarkupAtual, p.PercMarkupAtual());
        PoeVl(EditVlMarkupAtual, p.VlMarkupAtual());
    }
    // The price rgAprValores presents the values on: ideal, future or current.
    double PrecoReferencia() const;
    // The sale's values on the reference price `b` (the sale IPI's pair when given), the
    // discount and increase on the current price.
    void ValoresNaReferencia(double b, TEdit *percIPI, TEdit *vlIPI);
    // The pairs of the purchase value (ParesCompra) and the sale expenses and ideal margin on
    // the ideal price.
    void ParesCompraEVenda();
    // The left column (the header and "Custos/Créditos ( Entrada )" with `custoCompra`'s
    // caption) of the three; the root layout, `g` the entry group's grid.
    QBoxLayout *MontaColunaEntradas(QBoxLayout *&esq, QBoxLayout *&meio, QBoxLayout *&dir,
                                    QGridLayout *&g, const QString &custoCompra);
    // "Provisões" (fixed expense, total) at the end of the middle column, the price block and
    // the buttons of the item and DRE dialogs.
    void MontaProvisoesEPreco(QBoxLayout *meio, QBoxLayout *dir, QBoxLayout *raiz);
    // The purchase credits, accounting cost, sale expenses and ICMS rate of a price row,
    // written with `mascaraValor` and `mascaraPerc`.
    void PreencheDespesasDaLinha(TDataSet &linha, const QString &mascaraValor,
                                 const QString &mascaraPerc);
    // The colour warnings of the item and earlier dialogs: future and current margins, markups
    // and prices against the ideal ones.
    void PintaMargensPrecos();
    // The groups "Produto", "Livro" and "Dados Última Entrada".
    void MontaCabecalho(QWidget *pai, QBoxLayout *coluna);
    // The entry rows from "+Frete NF" to "+Outras Desp. Compra" (`extra` after "+Outras
    // Desp."; `depoisFrete` after the freight row).
    void MontaEntradas(QGridLayout *g, QWidget *extra = nullptr, QWidget *depoisFrete = nullptr);
    // The price block of the item and DRE dialogs: "Preço" (ideal and current columns),
    // " IBS / CBS ", "Flexível" with rgAprValores and the unnamed cost group.
    void MontaBlocoPreco(QBoxLayout *coluna);
    // The cost policy filled from the edits (product and supplier 0: every component from
    // them), the ICMS credit taken from `credICMS`.
    void PreencheCusto(TPoliticaCusto &custo, const TEdit *credICMS) const;
    // The purchase and accounting costs of `custo`, into their edits and the variables.
    void EscreveCustos(TPoliticaCusto &custo, double &compra, double &contabil);
    // The price policy's expenses, taxes (IPI of the sale from `ipiVenda`; IBS/CBS by their
    // boxes when the dialog has them), provisions, margin and prices from the edits.
    void PreenchePolitica(TPoliticaPreco &p, const TEdit *ipiVenda) const;
    // Creates the edits of the item and DRE dialogs' composition and price block.
    void CriaComposicao(bool comST);
    // Creates the current, future and ideal price edits of the item and earlier dialogs.
    void CriaPrecos();

    // ---- Recalcula's pending writes ----
    double N(const TCustomEdit *e) const; // the pending text, else the edit's, as a number
    void Poe(TCustomEdit *e, const QString &texto);
    void PoeVl(TCustomEdit *e, double v);
    void PoePc(TCustomEdit *e, double v);
    void PoeVl4(TCustomEdit *e, double v); // "#,##0.0000" also for a percentage
    // value := base × % / 100; % := value / base × 100 (0 when base is not above 0).
    void VlPorPerc(TCustomEdit *perc, TCustomEdit *valor, double base);
    void PercPorVl(TCustomEdit *perc, TCustomEdit *valor, double base);
    static void Pinta(TEdit *e, double referencia);

    // The regime of the logged company (coalesce(empregtribcod, 1)).
    static int RegimeTributario();
    // Enables the edits by `habilitado`, read-only ones in the info colour, others white.
    static void Habilita(const QList<TEdit *> &edits, bool habilitado);
    // The click of a check box over its edits: enabled or disabled as it is checked, then
    // Recalcula.
    void HabilitaPelaCaixa(const TCheckBox *caixa, const QList<TEdit *> &edits);
    // An information button (when present): a click shows `titulo` with its pair's rate and
    // value (MostraInfo).
    void LigaInfo(TBitBtn *botao, const QString &titulo, const TEdit *perc, const TEdit *valor);
    void HabilitaCreditoICMS();

    // The information message "titulo", " - Aliq.: " perc, " - Vl.: " valor.
    static void MostraInfo(const QString &titulo, const TEdit *perc, const TEdit *valor);

    // The pairs whose values follow the purchase value (EditVlCompraExit), in order.
    virtual std::vector<std::pair<TEdit *, TEdit *>> ParesCompra() const;
    // Every value of ParesCompra := its percentage of the purchase value.
    void ReescalaParesCompra();

    QWidget *reserva_; // hidden edits live here
    QList<TEdit *> numericos_;

private:
    void AplicaPendentes();

    TTipo tipo_;
    bool digitou_ = false;
    QHash<const TCustomEdit *, QString> pendentes_;
    std::vector<TCustomEdit *> ordemPendentes_;
    TColor corAnterior_ = clWindow;
};
