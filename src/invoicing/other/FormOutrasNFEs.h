#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include "invoicing/other/TributosOutrasNFEs.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

class TComboBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TNotaOutrasNFEs;
class TPanel;
class TSpeedButton;
class TToolButton;
class QVBoxLayout;
struct TItemOutrasNFEs;

// "Saída de Outras NFs" (form key "formoutrasnfes"): outgoing invoices of operations that are
// not sales. The header (partner, operation, dates, model, freight, carrier, vehicle, cost
// centre, account and, for a partner abroad, the place of exit) and the items typed one by one
// on the entry panel; every confirmed item is written into the user's work copy
// (TNotaOutrasNFEs), which the next opening offers to recover. One instance (FormOutrasNFEs).
class TFormOutrasNFEs : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormOutrasNFEs(QWidget *parent = nullptr);
    ~TFormOutrasNFEs() override;

    TNotaOutrasNFEs *Nota;

    TToolButton *tbEditar;
    TToolButton *tbSelecionar;
    TToolButton *tbDuplicar;
    TToolButton *tbImprimir;

    // header
    TDBEdit *DBEditParCod;
    TSpeedButton *bbPar;
    TEdit *EditParDes;
    TEdit *EditParFan;
    TDBEdit *DBEditOpnfCod;
    TSpeedButton *bbOpNF;
    TEdit *EditOpNFDes;
    TDBEdit *DBEditNFNum;
    TDBEdit *DBEditNFSerie;
    TDBEdit *DBEditDtEmi;
    TDBEdit *DBEditDtSai;
    TComboBox *cbModelo;
    TComboBox *cbTipoFrete;
    TDBEdit *DBEditNFVol;
    TDBEdit *DBEditTranspCod;
    TSpeedButton *bbTransp;
    TEdit *EditTranspDes;
    TDBEdit *DBEditVeiCod;
    TSpeedButton *bbVei;
    TEdit *EditVeiDes;
    TEdit *EditVeiPlaca;
    TEdit *EditCentroCustoCod;
    TSpeedButton *bbCentroCusto;
    TEdit *EditCentroCustoDes;
    TEdit *EditContaCod;
    TSpeedButton *bbConta;
    TEdit *EditContaDes;
    TGroupBox *GroupBoxLocalSaida;
    TLabel *LabelUF;
    TLabel *LabelMun;
    TEdit *EditUF;
    TSpeedButton *bbUF;
    TEdit *EditUFDes;
    TEdit *EditMun;
    TSpeedButton *bbMun;
    TEdit *EditMunDes;
    TMemo *MemoObs;

    // item entry
    TPanel *PanelProduto;
    TSpeedButton *bbseta;
    TSpeedButton *bbPro;
    TEdit *Edit10;
    TSpeedButton *bbPro2;
    TEdit *EditProDes;
    TEdit *EditUveCod;
    TEdit *EditUveDes;
    TEdit *EditQtdeDisp;
    TEdit *EditUn;
    TEdit *EditMult;
    TEdit *EditValor;
    TEdit *EditQtde;
    TEdit *EditCSTIPI;
    TEdit *EditInfAdc;
    // the item's taxes, by the nfi column each edit fills (CST IPI is EditCSTIPI)
    QHash<QString, TEdit *> EditsTributos;
    TEdit *EditAliqICMS;
    TEdit *EditAliqCredSN;
    TEdit *EditAliqICMSST;
    TEdit *EditAliqIPI;
    TEdit *EditAliqIBSMun;
    TEdit *EditAliqIBSUF;
    TEdit *EditAliqCBS;
    TDBGrid *DBGrid2;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormDestroy(QObject *sender) override;
    // Enter moves to the next control, except in EditInfAdc, where it confirms the item.
    void FormKeyPress(QObject *sender, QChar &key) override;

    void tbNovoClick(QObject *sender);
    void tbEditarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSelecionarClick(QObject *sender);
    void tbDuplicarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void bbParExit(QObject *sender);
    void bbsetaClick(QObject *sender);
    // The product listing (the mode button and a space in Edit10), while editing; a choice
    // settles product and packaging, no choice puts the entry back as it was.
    void bbProClick(QObject *sender);
    // "Listagem de Produtos": the same listing, refused without a partner.
    void bbPro2Click(QObject *sender);
    void Edit10KeyPress(QObject *sender, QChar &key);
    void Edit10Exit(QObject *sender);
    void EditInfAdcKeyPress(QObject *sender, QChar &key);
    void DBGrid2DblClick(QObject *sender);
    // The proposal of the item's taxes when the quantity is left.
    void EditQtdeExit(QObject *sender);
    // The recalculations when a rate is left.
    void EditAliqICMSExit(QObject *sender);
    void EditAliqCredSNExit(QObject *sender);
    void EditAliqICMSSTExit(QObject *sender);
    void EditAliqIPIExit(QObject *sender);
    void EditAliqIBSMunExit(QObject *sender);
    void EditAliqIBSUFExit(QObject *sender);
    void EditAliqCBSExit(QObject *sender);
    void DsNFStateChange();

    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    void CarregaOperacao();
    // The product of Edit10 by the search mode; true when product and packaging are settled.
    bool BuscaProduto();
    void VerificaItemExistente();
    void CarregaEmbalagem();
    void ConfirmaItem();
    void AtualizaRodape();

private:
    void MontaTela();
    // The product listing; true when a row was chosen (product, packaging and description
    // filled), otherwise the entry is left as it was.
    bool ListaProdutos();
    // The packaging of a product with several, chosen in its own listing.
    bool EscolheEmbalagem(int produto);
    void LimpaEntrada();
    // The header edits outside the dataset (cost centre, account, place of exit, observation)
    // from the loaded invoice.
    void MostraCabecalho();
    // The reverse for cost centre, account and place of exit: into the header being edited, so
    // the work copy keeps them.
    void PassaCabecalho();
    // The key of the loaded invoice (0 when none).
    int NotaAtual() const;
    TItemOutrasNFEs ItemDigitado() const;
    void MontaTributos(QVBoxLayout *v);
    TTributosItemOutrasNFEs TributosDigitados() const;
    void MostraTributos(const TTributosItemOutrasNFEs &t);
    // Runs a recalculation on the edits as they stand and shows its result.
    void Recalcula(const std::function<void(TTributosItemOutrasNFEs &)> &calculo);
    // The tax row of the item under entry, read by the last proposal.
    std::optional<TLinhaTributacaoOutrasNFEs> linha_;
    // The product code of Edit10 as last settled (empty when none): leaving Edit10 unchanged
    // settles nothing again, and a code typed over it drops the old packaging.
    QString produtoResolvido_;
    bool incluir_ = true, alterar_ = true, excluir_ = true;
    bool aberta_ = false;
};

extern QPointer<TFormOutrasNFEs> FormOutrasNFEs;
