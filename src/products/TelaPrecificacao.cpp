/*
 * Builds the widgets the pricing screens share and drives their simulation panel. The builders
 * create named widgets under the given parent and return plain structs of pointers, which the
 * screen keeps and passes back to the panel functions. Toggling the panel changes its visibility
 * and the button caption, then refreshes it; the refresh takes price, book and product from the
 * current row and hands them to AbreQuerySimulacao. The remaining functions decide what Esc does
 * and find the outermost visible column of a grid.
 */
#include "products/TelaPrecificacao.h"

#include "core/forms/FormMens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "products/FrameFormPrecoFiltros.h"
#include "products/SimulacaoPreco.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

// The returned pointers do not own the widgets: they live under `cliente` and go with it. The
// stretch of 1 gives the pages the height the other rows of `layout` leave over.
TPaginasPrecificacao MontaPaginasPrecificacao(QWidget *cliente, QVBoxLayout *layout)
{
    TPaginasPrecificacao p;
    p.PageControl1 = new TPageControl(cliente);
    p.PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(p.PageControl1, 1);

    p.TabSheet1 = new TTabSheet(p.PageControl1);
    p.TabSheet1->SetName(QStringLiteral("TabSheet1"));
    p.TabSheet1->SetCaption(QStringLiteral("Filtros"));
    auto *filtros = new QVBoxLayout(p.TabSheet1);
    p.FrameFormPrecoFiltros1 = new TFrameFormPrecoFiltros(p.TabSheet1);
    filtros->addWidget(p.FrameFormPrecoFiltros1, 1);
    p.cbPrecodisp = new TCheckBox(p.TabSheet1);
    p.cbPrecodisp->SetName(QStringLiteral("cbPrecodisp"));
    p.cbPrecodisp->SetCaption(QStringLiteral("Apenas produtos marcados no livro"));
    filtros->addWidget(p.cbPrecodisp);

    // This sheet gets no layout here, so the screen has to install one before placing its grids.
    p.TabSheet2 = new TTabSheet(p.PageControl1);
    p.TabSheet2->SetName(QStringLiteral("TabSheet2"));
    p.TabSheet2->SetCaption(QStringLiteral("Precificação"));
    return p;
}

// Appends to the end of `layout`, so it has to run after MontaPaginasPrecificacao for the footer
// to stand below the pages.
TRodapePrecificacao MontaRodapePrecificacao(QWidget *cliente, QVBoxLayout *layout,
                                            TStatusBar *status, int larguraPainel)
{
    TRodapePrecificacao r;
    r.PanelProgress = new TPanel(cliente);
    r.PanelProgress->SetName(QStringLiteral("PanelProgress"));
    auto *progresso = new QHBoxLayout(r.PanelProgress);
    r.lbPro = new TLabel(QString(), r.PanelProgress);
    r.lbPro->SetName(QStringLiteral("lbPro"));
    r.ProgressBar1 = new TProgressBar(r.PanelProgress);
    r.ProgressBar1->SetName(QStringLiteral("ProgressBar1"));
    progresso->addWidget(r.lbPro);
    progresso->addWidget(r.ProgressBar1, 1);
    r.PanelProgress->SetVisible(false);
    layout->addWidget(r.PanelProgress);

    r.Label14 = new TLabel(QStringLiteral("[F1 -> Simulação][F2 -> Preficação][F3->Marcar][F4->"
                                          "Desmarcar][F5->Mudar de Grid][F7->Pr.Sugerido = "
                                          "Pr.Futuro]"),
                           cliente);
    r.Label14->SetName(QStringLiteral("Label14"));
    layout->addWidget(r.Label14);

    // Cleared first so that the panel added next has index 0, which the width below relies on.
    status->Panels().Clear();
    status->Panels().Add().SetText(QStringLiteral(
        " [F8->Pr.Futuro = Pr.V.Atual] [F9->Mesmo Valor] [F11->Ajuste em Percentual]"));
    status->Panels()[0].SetWidth(larguraPainel);
    return r;
}

TPainelSimulacao MontaPainelSimulacaoPreco(QWidget *pai, TDataSource *dados)
{
    TPainelSimulacao p;
    p.gbSimulacao = new TGroupBox(pai);
    p.gbSimulacao->SetName(QStringLiteral("gbSimulacao"));
    p.gbSimulacao->SetCaption(QStringLiteral("Simulação"));
    auto *layout = new QVBoxLayout(p.gbSimulacao);
    p.rgPrecoBase = new TRadioGroup(p.gbSimulacao);
    p.rgPrecoBase->SetName(QStringLiteral("rgPrecoBase"));
    p.rgPrecoBase->SetColumns(3);
    // The order of these items must match `bases` in AtualizaPainelSimulacao, which picks the
    // price field by item index. The accented texts are UTF-8, hence fromUtf8.
    for (const char *item : {"Preço Atual", "Preço Futuro", "Preço Ideal"})
        p.rgPrecoBase->Items().Add(QString::fromUtf8(item));
    p.rgPrecoBase->SetItemIndex(0);
    // The Maximum vertical policy stops the radio group from growing, so the extra height goes to
    // the grid.
    p.rgPrecoBase->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(p.rgPrecoBase);
    p.DBGridSim = new TDBGrid(p.gbSimulacao);
    p.DBGridSim->SetName(QStringLiteral("DBGridSim"));
    p.DBGridSim->SetDataSource(dados);
    p.DBGridSim->SetReadOnly(true);
    layout->addWidget(p.DBGridSim, 1);
    // These five columns take indexes 0 to 4, so the price columns start at
    // PrimeiraColunaPrecoPainel; adding or removing one here means changing that constant.
    // precounit and markup are in the statement only when it is built with `completo` true.
    const std::pair<const char *, const char *> colunas[] = {{"uvedes", "Embalagem"},
                                                             {"uvemult", "Mult"},
                                                             {"preco", "Preço Base"},
                                                             {"precounit", "Preço Unit"},
                                                             {"markup", "Markup"}};
    for (const auto &[campo, titulo] : colunas) {
        TColumn *c = p.DBGridSim->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
    p.DBGridSim->Columns()[0]->SetWidth(160);
    for (int n = 1; n <= 8; ++n) {
        TColumn *c = p.DBGridSim->Columns().Add();
        c->SetFieldName(QStringLiteral("preco%1").arg(n));
        // A provisional title: opening the simulation replaces it with the coldes text, or with an
        // empty one.
        c->Title().SetCaption(QStringLiteral("Preço %1").arg(n));
    }
    p.gbSimulacao->SetVisible(false);
    return p;
}

namespace {

constexpr int PrimeiraColunaPrecoPainel = 5;

} // namespace

void AlternaPainelSimulacao(TBitBtn &bbSim, const TPainelSimulacao &painel, TQuery &querySim,
                            TDataSet &precos)
{
    // The caption is the only record of the state, so the button must start with exactly this
    // text. Any other caption counts as open, and the click hides the panel.
    const bool mostra = bbSim.Caption() == QStringLiteral("Abrir Simulação (F1)");
    painel.gbSimulacao->SetVisible(mostra);
    bbSim.SetCaption((mostra ? QStringLiteral("Fechar") : QStringLiteral("Abrir")) +
                     QStringLiteral(" Simulação (F1)"));
    // Has to follow SetVisible, because the refresh returns at once while the panel is hidden.
    if (mostra)
        AtualizaPainelSimulacao(painel, querySim, precos);
}

void AtualizaPainelSimulacao(const TPainelSimulacao &painel, TQuery &querySim, TDataSet &precos)
{
    // isVisibleTo the window, unlike isVisible, does not require the window itself to be on
    // screen, so the panel can be filled before the screen is shown. A hidden parent between the
    // two still counts as hidden.
    if (!painel.gbSimulacao->isVisibleTo(painel.gbSimulacao->window()) || !precos.Active())
        return;
    static const char *const bases[] = {"precovlvendaatual", "precovlvendafuturo", "vlvendaideal"};
    // With no item chosen the index is -1, and the clamp makes it the current price.
    const int item = std::clamp(painel.rgPrecoBase->ItemIndex(), 0, 2);
    const bool vazio = precos.IsEmpty();
    // Without rows there is no price to read, so the base is 0; the statement is still opened,
    // which replaces the rows of the previous simulation.
    const double base = vazio ? 0 : precos.FieldByName(QString::fromLatin1(bases[item])).AsFloat();
    AbreQuerySimulacao(querySim, *painel.DBGridSim, PrimeiraColunaPrecoPainel, base,
                       precos.FieldByName(QStringLiteral("lpcod")).AsInteger(),
                       precos.FieldByName(QStringLiteral("procod")).AsInteger(), true);
    painel.DBGridSim->SetVisible(true);
}

bool TeclaEscPrecificacao(TForm &tela, bool alterando, TDataSet &precos,
                          const std::function<void()> &desiste)
{
    if (!alterando) {
        tela.Close();
        return true;
    }
    // Returning false leaves the key unused, so the grid can cancel the row edit; the next Esc
    // then reaches the question below.
    if (precos.State() == dsEdit)
        return false;
    // 6 is the Yes answer. Any other answer keeps the alteration going, and the key counts as used
    // all the same.
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) == 6)
        desiste();
    return true;
}

int ColunaVisivelExtrema(TDBGrid *grid, bool primeira)
{
    const int total = grid->Columns().Count();
    for (int i = 0; i < total; ++i) {
        // Counts up from the first column or down from the last: with 13 columns and `primeira`
        // false, i = 0 looks at index 12 and i = 1 at 11.
        const int indice = primeira ? i : total - 1 - i;
        if (grid->Columns()[indice]->Visible())
            return indice;
    }
    return -1;
}
