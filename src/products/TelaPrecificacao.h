#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;
class TCheckBox;
class TDBGrid;
class TDataSource;
class TFrameFormPrecoFiltros;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TProgressBar;
class TRadioGroup;
class TStatusBar;
class TTabSheet;

// What the two pricing screens (the price grid and the price-book screen) lay out alike.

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

// The first or last visible column of a grid (-1 when none).
int ColunaVisivelExtrema(TDBGrid *grid, bool primeira);
