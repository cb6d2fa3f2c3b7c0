#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;
class TBitBtn;
class TCheckBox;
class TDataSet;
class TDBGrid;
class TDataSource;
class TForm;
class TFrameFormPrecoFiltros;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TRadioGroup;
class TStatusBar;
class TTabSheet;

// What the two pricing screens (the price grid and the price-book screen) lay out alike.

// The percentages' display and edit format of both screens.
inline const QString FormatoPerc = QStringLiteral("#,##0.00");

// The pages: "Filtros" with the filter frame and cbPrecodisp "Apenas produtos marcados no
// livro", and "Precificação" (empty, for the screen's grids), added to `layout`.
struct TPaginasPrecificacao
{
    TPageControl *PageControl1;
    TTabSheet *TabSheet1;
    TTabSheet *TabSheet2;
    TFrameFormPrecoFiltros *FrameFormPrecoFiltros1;
    TCheckBox *cbPrecodisp;
};
TPaginasPrecificacao MontaPaginasPrecificacao(QWidget *cliente, QVBoxLayout *layout);

// Below the pages: the hidden progress panel (lbPro, ProgressBar1), the help line of the keys
// and the status bar's first panel.
struct TRodapePrecificacao
{
    TPanel *PanelProgress;
    TLabel *lbPro;
    TProgressBar *ProgressBar1;
    TLabel *Label14;
};
TRodapePrecificacao MontaRodapePrecificacao(QWidget *cliente, QVBoxLayout *layout,
                                            TStatusBar *status, int larguraPainel);

// The hidden simulation panel "Simulação": rgPrecoBase ("Preço Atual", "Preço Futuro", "Preço
// Ideal", the first chosen) over DBGridSim (read-only, on `dados`) with the columns of the
// simulation (packaging, multiplier, base, unit price, markup, the eight price columns).
struct TPainelSimulacao
{
    TGroupBox *gbSimulacao;
    TRadioGroup *rgPrecoBase;
    TDBGrid *DBGridSim;
};
TPainelSimulacao MontaPainelSimulacaoPreco(QWidget *pai, TDataSource *dados);

// "Abrir Simulação (F1)": the first click shows the panel, the next hides it; the button's
// caption says what the next click does ("Fechar Simulação (F1)" while shown). A shown panel
// is refreshed for the current row of `precos`.
void AlternaPainelSimulacao(TBitBtn &bbSim, const TPainelSimulacao &painel, TQuery &querySim,
                            TDataSet &precos);
// The panel's rows for the current row of `precos` (its book and product; the base price by
// rgPrecoBase: the current price, the future price or the ideal price), through the one
// simulation statement; nothing while the panel is hidden or the rows are closed.
void AtualizaPainelSimulacao(const TPainelSimulacao &painel, TQuery &querySim, TDataSet &precos);

// Esc of the pricing screens: consulting, `tela` closes; altering with no row of `precos` being
// edited, "Deseja realmente desistir da operação?" and `desiste` on Yes; a row being edited is
// left to the grid, which cancels the edit. True when the key was used.
bool TeclaEscPrecificacao(TForm &tela, bool alterando, TDataSet &precos,
                          const std::function<void()> &desiste);

// The first or last visible column of a grid (-1 when none).
int ColunaVisivelExtrema(TDBGrid *grid, bool primeira);
