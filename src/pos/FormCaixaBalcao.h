#pragma once

#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "pos/ServicoFaturamentoBalcao.h"
#include "sales/DesdobramentoParcelas.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

class TColumn;
class TDataSet;
class TDataSource;
class TField;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Caixa Balcão" (keys "formcaixabalcao" and "finreccaixabalcao", one instance FormCaixaBalcao):
// the counter cash register. Its first page lists the counter orders waiting at the counter
// (and, red, the counter orders blocked for a discount authorisation) with the items and the
// cashier's observation of the current one; the cashier may change an order's client,
// collection type, payment plan and operation in the list (as his privileges allow; a new plan
// reprices the items in memory) and bills it with a double click through
// TServicoFaturamentoBalcao, which writes those changes with the billing in one transaction.
// The invoice then goes to its issue (NF-e/NFC-e sender, draft print), at once or, when the
// company works with splitting, after the effectivation of its instalments on the second page.
class TFormCaixaBalcao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCaixaBalcao(QWidget *parent = nullptr);
    ~TFormCaixaBalcao() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbGravar, *ToolButton4, *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabFaturamento, *TabDesdobramento, *TabDemonstrativo;

    // "Faturamento Pendente".
    TGroupBox *GroupPedidos, *GroupItens, *GroupObservacao, *GroupLegenda;
    TQuery *QueryPV, *QPvi;
    TDataSource *DsPV, *DsPvi;
    TDBGrid *DBGridB, *DBGridItens;
    TMemo *MemoObs;
    TLabel *LabelNF, *LabelCF, *LabelBloqueado, *LabelPromocao;

    // Read at creation.
    bool FUsaDesdobramento = false;
    bool FNaoRecalcularPreco = false;
    bool FAlteraPlanoPromocao = false;
    bool FVisualizaOutrasEmpresas = false;

    // What the effectivation page works with: the server's date-time read when the screen is
    // shown, the instalments marked there, and the client of the order billed last (its filter).
    QDateTime DataEfetivacao;
    TParcelasMarcadas Marcadas;
    struct TClienteEfetivacao
    {
        int Codigo = 0;
        QString Nome, Fantasia;
    } ClienteEfetivacao;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    // Keys typed are TFormBase's (upper case, Enter as Tab); closing frees the screen.
    void FormDestroy(QObject *sender) override;

    void tbSelecionarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    // "&Devolver": the current order back to its seller.
    void ToolButton4Click(QObject *sender);

    void SelecionarPedidos();
    void QueryPVAfterScroll(TDataSet &dataSet);
    void DBGridBDrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                               TGridDrawState state);
    // The font colour of the current order row: blocked red, promotion purple, "NF" green,
    // "CF" blue, else black.
    TColor CorPedido() const;

    // The billing of the current order (double click).
    void DBGridBDblClick(QObject *sender);
    // The authorisation number asked until something is typed; Cancel asks again.
    QString SolicitarNumeroAutorizacao();
    TResultadoFaturamentoBalcao RealizarFaturamento(const TAlteracoesPedidoBalcao &alteracoes);
    // The invoice handed to its issue by its operation kind.
    void EncaminharEmissao(const QString &especie, int nota);
    void abrirNFE();
    void abrirECF();

    // The terms of the list's orders.
    void AplicarPermissoesColunas();
    void AjustarColunaPermitida(int coluna, bool permitida);
    bool ColunaEditavel(int coluna) const;
    void DBGridBColEnter(QObject *sender);
    void DBGridBColExit(QObject *sender);
    void DBGridBKeyPress(QObject *sender, QChar &key);
    void AvancaColunaEditavel();
    // The lookup of a code column: kind 1 by code, kind 2 the listing; its values beyond :0
    // come from ParametrosSQLGrade.
    QString RetornaSQLGrade(int coluna, int tipo) const;
    QList<Variant> ParametrosSQLGrade(int coluna) const;
    void AtualizarDadosOperacao();
    // Reprices the current order's items for its (new) plan, and the row's totals.
    void RecalcularPrecosPlano();
    void RecalcularPrecoItem(double novaTabela, double indiceST, double indiceIPI);
    // The current row's changed terms and repriced items, as the billing writes them.
    TAlteracoesPedidoBalcao AlteracoesPedido() const;

private:
    void MontaTela();
    void MontaPaginaFaturamento();
    void CriaDados();
    TField &Campo(const char *nome) const;
    TField &Item(const char *nome) const;
    // The current item's quantities and prices.
    TPrecoItemBalcao PrecoItem() const;
    bool PedidoEmPromocaoProtegido(int coluna) const;
    QList<TField *> DescricoesDaColuna(int coluna) const;
    // After a code was applied in column `coluna`: the plan's repricing, the operation's data.
    void AplicaConsequencias(int coluna);
};

extern QPointer<TFormCaixaBalcao> FormCaixaBalcao;
