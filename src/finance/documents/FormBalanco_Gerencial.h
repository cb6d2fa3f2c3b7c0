#pragma once

#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"

#include <QPointer>

class TDBChart;
class TDataSource;
class TGroupBox;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Balanço Gerencial": the company's read-only dashboard of the day over TDMBG's queries, one
// tab per subject; showing a tab (re)opens its queries and totals them into its "Total: " panel.
//   DBGrid2   "Vendas Acumuladas" (QueryVen), bar chart of atendido by rca;
//   DBGrid1   "Caixas/Bancos" (QueryCaixa, negative balances in red), pie "Caixa", and the
//   DBGrid8   statement of the register under the cursor (QueryExtrato, negatives in red);
//   DBGrid3/4 "C.Receber" ("CRC"), DBGrid5/6 "C.Receber - Outras" ("CRO"): QueryCR, QueryCR_Det;
//   DBGrid13/14 "Inadimplência": QueryInad, QueryInad_Det (age colours), pie of
//             QueryInad_Grafico;
//   DBGrid15/16 "Estoque": QueryEst_Dep (pie "Estoque"), QueryEst_Forn, a total each;
//   DBGrid9/10 "C.Pagar - Fornecedor" ("CPF"), DBGrid11/12 "C.Pagar - Outras" ("CPO"): QueryCP,
//             QueryCP_Det.
class TFormBalanco_Gerencial : public TForm
{
    Q_OBJECT
public:
    explicit TFormBalanco_Gerencial(QWidget *parent = nullptr);
    ~TFormBalanco_Gerencial() override;

    TToolBar *ToolBar1;
    TToolButton *tbSair;
    TPanel *PanelTitulo, *Panel1;
    TPageControl *PageControl1;
    TTabSheet *TabVendas, *TabCaixas, *TabCR, *TabCRO, *TabInad, *TabEstoque, *TabCPF, *TabCPO;
    TDBGrid *DBGrid1, *DBGrid2, *DBGrid3, *DBGrid4, *DBGrid5, *DBGrid6, *DBGrid8, *DBGrid9,
        *DBGrid10, *DBGrid11, *DBGrid12, *DBGrid13, *DBGrid14, *DBGrid15, *DBGrid16;
    TGroupBox *GroupBoxExtrato;
    TDBChart *DBChartVendas, *DBChartCaixa, *DBChartCR, *DBChartCRO, *DBChartInad, *DBChartEstoque,
        *DBChartCPF, *DBChartCPO;
    TPanel *PanelTotalVen, *PanelTotalCaixa, *PanelTotalCR, *PanelTotalCRO, *PanelTotalInad,
        *PanelTotalEstDep, *PanelTotalEstForn, *PanelTotalCPF, *PanelTotalCPO;

    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void PageControl1Change(QObject *sender);
    void tbSairClick(QObject *sender);
    void DBGrid1DrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                               TGridDrawState state);
    void DBGrid8DrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                               TGridDrawState state);
    void DBGrid14DrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                                TGridDrawState state);

    // The font colour of an overdue document's row by its days past due: red up to 30, green
    // from 31 to 60, orange beyond.
    static TColor CorAtraso(int dias);

private:
    void MontaTela();
    TTabSheet *Aba(const QString &caption, const QString &nome);
    TPanel *Total(QWidget *pai, const QString &nome);
    TDBChart *Pizza(QWidget *pai, const QString &nome, const QString &titulo, TDataSource *fonte,
                    const QString &valores, const QString &rotulos);
    void MostraTotal(TPanel *painel, TQuery *query, const QString &campo);
};

extern QPointer<TFormBalanco_Gerencial> FormBalanco_Gerencial;
