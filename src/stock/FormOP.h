#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TBitBtn;
class TDBGrid;
class TEdit;
class TLabel;
class TMemo;
class TOrdemProducao;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Manutenção de Ordens de Produção" (classic item "ProdOP", key "formop"): the production
// orders of the company (TOrdemProducao) with the item panel that enters one finished product
// at a time against its composition and the raw materials still available.
class TFormOP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormOP(QWidget *parent = nullptr);
    ~TFormOP() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbExcluir = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbImprimir = nullptr;
    TToolButton *tbAjuda = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TPanel *PanelCodigo = nullptr;
    TEdit *EditDataLanc = nullptr;
    TEdit *EditFuncionario = nullptr;
    TEdit *EditFuncionarioDes = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabIncluir = nullptr;
    TTabSheet *TabItens = nullptr;

    TEdit *Editcodpro = nullptr;
    TSpeedButton *bbPro = nullptr;
    TSpeedButton *bbseta = nullptr;
    TEdit *EditProDes = nullptr;
    TEdit *EditProRef = nullptr;
    TEdit *EditEmb = nullptr;
    TEdit *EditEmbDes = nullptr;
    TEdit *EditEstoque = nullptr;
    TEdit *Editqtderes = nullptr;
    TEdit *EditqtdeBloq = nullptr;
    TEdit *EditqtdeDisp = nullptr;
    TEdit *EditQtdeProAcab = nullptr;
    TEdit *EditQtde = nullptr;
    TEdit *EditQtdeAte = nullptr;
    TBitBtn *bbMPReprocesso = nullptr;
    TDBGrid *DBGridProMP = nullptr;
    TDBGrid *DBGridItens = nullptr;
    TDBGrid *DBGridComposicao = nullptr;
    TMemo *MemoObs = nullptr;

    TOrdemProducao *Ordem = nullptr;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void bbProClick(QObject *sender);
    void EditcodproExit(QObject *sender);
    void EditQtdeKeyPress(QObject *sender, QChar &key);
    void DBGridItensDblClick(QObject *sender);
    // The reprocessing dialog, empty (a new reprocessing raw material for the item).
    void bbMPReprocessoClick(QObject *sender);
    // A reprocessing row of the composition: alter it in the dialog or remove it.
    void DBGridProMPDblClick(QObject *sender);

    // The product search of the panel by the mode on bbPro ("Pro.", "Ref.", "C.B."); a product
    // found or chosen is loaded (existing-item question, stock line, composition).
    bool BuscaProduto();
    void CarregaProduto();
    // Enter in "Quantidade": the item with its checks.
    void IncluiItem();
    void LimpaPainel();
    // Esc while editing: the question, and on Yes the order as stored.
    bool Desiste();
    // The product listing of the panel (":0" the description typed).
    static QString SQLListagemProdutos();

private:
    void AtualizaTela();
    // After the dialog: the composition recomputed for the typed quantity, focus on it.
    void DepoisReprocesso();
    void MostraOrdem();
    QString textoEntrada_;
};

extern QPointer<TFormOP> FormOP;
