#pragma once

#include "core/forms/FormBase.h"

#include <QString>

#include <functional>

class QBoxLayout;
class TDBEdit;
class TDBGrid;
class TDataSource;
class TEdit;
class TFormBuscaOrdemCesta;
class TGroupBox;
class TMemo;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;
struct TBotoesEdicao;

// What the screens over one basket production order share (the production entry, TFormCestaEP,
// and the item exchange, TFormCestaTroca): the order (QueryOP) and its baskets (QueryOPI with
// their product and cost), the toolbar and title, the order's group, the order chosen through
// its open-order search ("&Novo") or a produced one ("&Buscar"), Esc giving up what is being
// typed, and the save under the order's row lock. Each screen keeps its grids, its statement of
// the order, its checks and what it writes.
class TFormOrdemCesta : public TFormBase
{
    Q_OBJECT
public:
    ~TFormOrdemCesta() override;

    static const QString MensagemIndisponivel;

    TQuery *QueryOP;
    TDataSource *DsOP;
    TQuery *QueryOPI;
    TDataSource *DsOPI;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBoxOrdem;
    TDBEdit *DBEditCodigo, *DBEditDtLanc, *DBEditFunc;
    TEdit *EditFuncDes;
    TDBGrid *DBGridOPI;

    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;

    // Opens the order of that code of the session's company (0: none).
    virtual void AbrirOrdem(int codigo) = 0;

protected:
    // The screen `nome` captioned `titulo`, `largura` × `altura`, over the order `sqlOrdem`
    // (its code and company the two parameters) and its baskets.
    TFormOrdemCesta(QWidget *parent, const QString &nome, const QString &titulo, int largura,
                    int altura, const QString &sqlOrdem);

    // The toolbar ("&Novo", "&Gravar", "Excluir" when asked, "&Buscar", help, "&Sair") and the
    // title panel `titulo`; the buttons made.
    TBotoesEdicao MontaBarraOrdem(bool excluir, const QString &titulo);
    // The order's group with its widths, into `coluna` with `fator` of its stretch.
    void MontaGrupoOrdem(QBoxLayout *coluna, int fator, int larguraCodigo, int larguraData,
                         int larguraFunc);
    // The group `nome` titled `titulo` with the order's baskets (DBGridOPI: code, description,
    // packaging, planned and produced quantities, `larguras` wide).
    TGroupBox *GrupoCestas(const char *nome, const QString &titulo, const int (&larguras)[5]);
    // Opens QueryOP for `codigo` (0: none) and tells whether it found it.
    bool AbreCabecalhoOrdem(int codigo);

    // Typing (an entry or an exchange) or only looking.
    virtual void DefineEstado(bool alterando) = 0;
    bool Alterando() const { return alterando_; }
    // Esc while typing, answered Sim: what was typed is dropped.
    virtual void Desiste();
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    // "&Novo": the order chosen in `busca` opened for typing; false when none was.
    bool EscolheOrdem(TFormBuscaOrdemCesta *busca);
    // "&Buscar": a produced order of the company (the rows of `sql`, "status" coloured) shown
    // for viewing; the search finds the typed code in "opcod" when `porCodigo`.
    void MostraOrdemProduzida(const QString &sql, bool porCodigo);
    // The save of the order shown: the row of `linhas` being edited posted (its refusal stops
    // it), `pergunta` answered Sim; then in one transaction under the order's row lock (still
    // "AA") `grava`; a failure shows `falha` with the error after `recupera`, nothing
    // written. The order saved, 0 when none was.
    int GravaOrdem(TQuery &linhas, const std::function<bool()> &confere, const QString &pergunta,
                   const QString &falha, const std::function<void(int ordem)> &grava,
                   const std::function<void()> &recupera);

    bool usaControleLote_ = false;
    bool alterando_ = false;

private:
    void QueryOPICalcFields();
};
