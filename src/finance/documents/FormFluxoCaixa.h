#pragma once

#include "finance/documents/FluxoCaixa.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"

#include <QDate>
#include <QPointer>

class TDataSource;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Fluxo de Caixa": the company's cash flow of the current month day by day (tab "Diário",
// QDiaria) and of the current year month by month (tab "Mensal", QMensal), both computed by the
// statements of FluxoCaixa.h; the screen opens them, colours the rows and exports the tab shown.
// Each tab pairs a narrow caption grid with the values grid on the same rows.
class TFormFluxoCaixa : public TForm
{
    Q_OBJECT
public:
    explicit TFormFluxoCaixa(QWidget *parent = nullptr);
    ~TFormFluxoCaixa() override;

    TToolBar *ToolBar1;
    TToolButton *bbSel; // "&Selecionar"
    TToolButton *tbExportar;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetDias, *TabSheetMeses;
    TQuery *QDiaria, *QMensal;
    TDataSource *DSDiaria, *DSMensal;
    TDBGrid *DBGridDescricaoDias, *DBGridDias;
    TDBGrid *DBGridDescricaoMeses, *DBGridMeses;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void bbSelClick(QObject *sender);
    void tbExportarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void DBGridDescricaoDiasDrawColumnCell(QObject *sender, const QRect &rect, int dataCol,
                                           TColumn *column, TGridDrawState state);
    void DBGridDiasDrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                                  TGridDrawState state);
    void DBGridDescricaoMesesDrawColumnCell(QObject *sender, const QRect &rect, int dataCol,
                                            TColumn *column, TGridDrawState state);
    void DBGridMesesDrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                                   TGridDrawState state);
    void DBGridDescricaoDiasKeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGridDescricaoMesesKeyDown(QObject *sender, int &key, TShiftState shift);

    // Paints one cell of a grid of the tab `periodo` by its row's kind (colours below); `valores`
    // says whether it is the values grid (values right-aligned, today's column marked).
    void DesenhaCelula(TDBGrid *grid, TPeriodoFluxo periodo, bool valores, const QRect &rect,
                       TColumn *column, TGridDrawState state);

    // The row colours: background, font colour and bold, for a row of kind `tipo` in the tab
    // `periodo`; `colunaAtual` marks the values cell of today (daily) or the current month.
    struct TCoresLinha
    {
        TColor Fundo;
        TColor Fonte;
        bool Negrito;
    };
    static TCoresLinha CoresLinha(const QString &tipo, TPeriodoFluxo periodo, bool colunaAtual);

    QDate Hoje() const { return hoje_; }

private:
    void MontaTela();
    void MontaAba(TTabSheet *aba, TPeriodoFluxo periodo, TQuery *&query, TDataSource *&fonte,
                  TDBGrid *&descricao, TDBGrid *&valores, const QString &nomeQuery,
                  const QString &nomeFonte, const QString &nomeDescricao,
                  const QString &nomeValores);
    void TituloColunas();
    void Abre(TQuery *query);

    QDate hoje_;
};

extern QPointer<TFormFluxoCaixa> FormFluxoCaixa;
