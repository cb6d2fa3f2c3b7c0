#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

#include <tuple>
#include <vector>

class TBitBtn;
class TCheckBox;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDataSource;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;
class TAbasConsultaCestaProp;

// "Proposta de Cesta Básica": a salesperson's proposal of a basic-food basket — products with
// whole quantities and prices from a price book, payment plan and collection type, a discount,
// and either a registered client or a prospective one. A proposal is pending ("P") until
// approved ("A"); an approved one is not altered nor deleted. The header (cbprop) and the items
// (cbpropi) are kept in cache and written together, with the observations and the settlement of
// the rounding difference, in one transaction. Opened by the menu item "coprocestaprop" (form
// key "formcestaprop"); one instance (FormCestaProp), which the product search reads.
class TFormCestaProp : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCestaProp(QWidget *parent = nullptr);
    ~TFormCestaProp() override;

    static const QString Titulo;

    TQuery *QueryCBProp;
    TUpdateSQL *USCBProp;
    TDataSource *DsCBProp;
    TQuery *QueryCBPropI;
    TUpdateSQL *USCBPropI;
    TDataSource *DsCBPropI;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbSalvComo;
    TToolButton *tbImprProp, *tbImprPropVl, *tbImprProd, *tbAprovar, *tbDesaprovar;
    TToolButton *tbProduzir, *tbEtiqueta, *tbSair;
    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *tsProposta;
    TPageControl *PageControl2;
    TTabSheet *tsItens, *tsObservacoes;

    TDBEdit *DBEditDes;
    TDBEdit *DBEditDtProg;
    TDBRadioGroup *DBRadioGroupSta;
    TDBRadioGroup *DBRadioGroupCadPro;
    TDBEdit *DBEditLPCod, *DBEditPlPgCod, *DBEditTCCod, *DBEditCliCod, *DBEditUFCod;
    TDBEdit *DBEditMunCod, *DBEditCBCod;
    TEdit *EditLPDes, *EditPlPgDes, *EditTCDes, *EditCliDes, *EditUFDes, *EditMunDes, *EditCBDes;
    TSpeedButton *bbLP, *bbPlPg, *bbTC, *bbCli, *bbUF, *bbMun, *bbCB;
    TDBCheckBox *DBCheckBoxCadCli;
    TDBEdit *DBEditCliNome, *DBEditCliCnpj, *DBEditCliEmail, *DBEditCliFone, *DBEditCliContato;
    TDBEdit *DBEdit5; // cbpropvl
    TDBEdit *DBEdit6; // cbpropvlven
    TDBEdit *DBEdit7; // cbproppercdesc

    TGroupBox *GroupBox2; // "Itens da Cesta Básica"
    TEdit *EditProCod, *EditProDes, *EditValor, *EditQt, *EditEstQtdeDisp;
    TSpeedButton *bbPro;
    TDBGrid *DBGridCP;
    TEdit *EditNumItens;
    TEdit *EditVlMais3, *EditVlMais2, *EditVlMais1, *EditVl0, *EditVlMenos1, *EditVlMenos2,
        *EditVlMenos3;
    TEdit *EditVlComMais3, *EditVlComMais2, *EditVlComMais1, *EditVlCom0, *EditVlComMenos1,
        *EditVlComMenos2, *EditVlComMenos3;
    TMemo *MemoObs, *MemoObsSep, *MemoObsNF;
    // The query tabs: reservations, accumulated sales, the client's purchase history.
    TAbasConsultaCestaProp *Consultas = nullptr;

    // The toolbar's actions.
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbSalvComoClick(QObject *sender);
    void tbImprPropClick(QObject *sender);
    void tbImprPropVlClick(QObject *sender);
    void tbImprProdClick(QObject *sender);
    void tbAprovarClick(QObject *sender);
    void tbDesaprovarClick(QObject *sender);
    void tbProduzirClick(QObject *sender);
    void tbEtiquetaClick(QObject *sender);

    // Opens the proposal of that code (0: none) as the search does.
    void AbrirProposta(int codigo);

    // Item count, totals (while editing) and the price table under the grid.
    void CalcularTotaisProposta();
    // The reference basket's composition as items, priced for the proposal; true when loaded.
    bool CarregarItensCestaReferencia();
    // A product already among the items: "Alterar", "Excluir" or "Cancelar".
    void TratarItemNoPedido();
    // A product code typed (not chosen in the search): looked up as the search lists it, its
    // description, price and stock shown; an unknown one refused ("Produto não encontrado.", the
    // code cleared). False when refused.
    bool LeProdutoDigitado();
    bool ValidarItem();
    void LancarItem();
    void BuscarProduto();
    void CarregarObservacoes();
    // The memos whose text changed since loaded or saved, written inside the save.
    void GravarObservacoes();
    // Leaving the discount or the sale value keeps the other in step.
    void DBEdit6Exit(QObject *sender);
    void DBEdit7Exit(QObject *sender);
    void DBGridCPDblClick(QObject *sender);

    // The lookup statements of the header's code controls: kind 1 by code, kind 2 the list.
    void MontarSQLPesquisa(QObject *controle, int tipo, QString &sql) const;

    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;

protected:
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    enum class TMudancaStatus { Nenhuma, Aprovacao, Desaprovacao };

    void QueryCBPropAfterScroll();
    void QueryCBPropNewRecord();
    // The header's checks of the save, each failure shown with its field focused (EAbort).
    void ConfereCabecalho();
    void QueryCBPropBeforePost();
    void GravaProposta();
    void AtualizaEstado();
    bool Editando() const;
    bool TemProposta() const;
    int CodigoProposta() const;
    QString StatusProposta() const;
    bool TemOrdemProducaoViva() const;
    void LimpaEntradaItem();
    // Posts the header through the save path (checks, stamps, one transaction, reload); false
    // when a check stopped it or the write failed (shown; the header stays in edit).
    bool PostaProposta(TMudancaStatus mudanca);
    void Imprime(const QString &relatorio, const QString &parametro, bool comValores);
    // The proposal's print, refused while editing or without a proposal.
    void ImprimeProposta(bool comValores);
    // A price book, a collection type and a payment plan, in that order (the missing one said).
    bool ExigeLivroCobrancaPlano();
    void MudaStatus(TMudancaStatus mudanca);
    // "Seleciona a proposta." while none is shown.
    bool PropostaSelecionada();
    // `pergunta` answered Sim: the status change, and `feito` once the status is `novo`.
    void ConfirmaMudancaStatus(TMudancaStatus mudanca, const QString &pergunta, const char *novo,
                               const QString &feito);
    // The three observation memos, their texts as loaded and their columns.
    std::vector<std::tuple<TMemo *, QString *, const char *>> Observacoes();

    QString obsCarregada_, obsSepCarregada_, obsNFCarregada_;
    TMudancaStatus mudanca_ = TMudancaStatus::Nenhuma;
    QString qtdeProducao_; // the production dialog's last answer
};

extern QPointer<TFormCestaProp> FormCestaProp;
