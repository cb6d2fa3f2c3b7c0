#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"
#include "core/rules/OperacaoFiscal.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMPC;
class TEdit;
class TFormPedCompraIncluiPCI;
class TFrameValorMinMax;
class TQuery;
class TGroupBox;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPainelResizer;
class TPanel;
class TSpeedButton;
class TColumn;
class TDataSource;
class TTabSheet;

// "Manutenção de Pedidos de Compra" (form key "formpedcompra"): a purchase order of the current
// company with its header (supplier, representative, operation, plan, charge type, freight,
// delivery date, observation, totals), its items and its payable instalments. Saved in one
// transaction under the order's row lock; deleted logically ("EX").
class TFormPedCompra : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormPedCompra(QWidget *parent = nullptr);
    ~TFormPedCompra() override;

    TDataSource *ObtemDataSource() override;
    TDMPC *DM() const { return dm_; }
    TFormPedCompraIncluiPCI *DialogoItem() const { return dialogoItem_; }

    TToolButton *tbImprimir = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabCabecalho = nullptr;
    TTabSheet *TabItensBusca = nullptr;
    TTabSheet *TabItensInseridos = nullptr;
    TTabSheet *TabPagamento = nullptr;
    TTabSheet *TabPedidosChegar = nullptr;
    TDBEdit *DBEditFor = nullptr;
    TSpeedButton *bbFor = nullptr;
    TEdit *EditForDes = nullptr;
    TDBEdit *DBEditOpnfCod = nullptr;
    TSpeedButton *bbOPNF = nullptr;
    TEdit *EditOpnfDes = nullptr;
    TDBEdit *DBEditPlpg = nullptr;
    TSpeedButton *bbPlpg = nullptr;
    TEdit *EditPlpgDes = nullptr;
    TDBEdit *DBEditTcCod = nullptr;
    TSpeedButton *bbTc = nullptr;
    TEdit *EditTcDes = nullptr;
    TDBRadioGroup *DBRGTF = nullptr;
    TDBEdit *DBEditRep = nullptr;
    TSpeedButton *bbRep = nullptr;
    TSpeedButton *sbRep = nullptr;
    TEdit *EditRepDes = nullptr;
    TEdit *EditRepCel = nullptr;
    TEdit *EditRepFone = nullptr;
    TEdit *EditRepEmail = nullptr;
    TDBEdit *DBEditSta = nullptr;
    TDBEdit *DBEdit4 = nullptr; // expected delivery
    TDBEdit *DBEditCadHorario = nullptr;
    TDBEdit *DBEditQtdeDias = nullptr;
    TMemo *MemoObsPC = nullptr;
    TGroupBox *GroupTotais = nullptr;
    // "Itens/Busca": the filters, the search and the suggestion list with the product sheet.
    TGroupBox *gbFiltros = nullptr;
    TEdit *EditDepCod = nullptr, *EditDepDes = nullptr, *EditSecCod = nullptr,
          *EditSecDes = nullptr, *EditCatCod = nullptr, *EditCatDes = nullptr,
          *EditSCatCod = nullptr, *EditSCatDes = nullptr;
    TSpeedButton *bbDep = nullptr, *bbSec = nullptr, *bbCat = nullptr, *bbSCat = nullptr;
    TEdit *EditPro = nullptr, *EditProDes = nullptr;
    TSpeedButton *bbPro = nullptr;
    TComboBox *cbTipoFornecedor = nullptr, *cbOrdem = nullptr, *cbCondicao = nullptr;
    TCheckBox *cbDesc = nullptr;
    TFrameValorMinMax *FrameEstMin = nullptr, *FrameSugestao = nullptr;
    TGroupBox *gbSelecionar = nullptr;
    TBitBtn *bbSelPro = nullptr;
    TEdit *EditBusca = nullptr;
    TDBGrid *DBGrid_ListaProdutos = nullptr;
    TGroupBox *GBFichaTecnica = nullptr;
    TBitBtn *bbJustificar = nullptr, *bbJustificarForn = nullptr;
    TDBEdit *DBEdit14 = nullptr;
    TQuery *QProd = nullptr;
    TDataSource *DsProd = nullptr;
    // "Pedidos a Chegar".
    TEdit *EditPACCod = nullptr, *EditPACDes = nullptr, *EditPACEmb = nullptr;
    TDBGrid *DBGridPCAChegar = nullptr;
    TBitBtn *bbJustificarChegar = nullptr, *bbOk = nullptr;
    TQuery *QPCAChegar = nullptr;
    TDataSource *DsPCAChegar = nullptr;
    TDBGrid *DBGridPCI = nullptr;
    TDBGrid *DBGridPCPG = nullptr;
    TPanel *PanelPCPG = nullptr;
    TEdit *Edit_pcpg_cod = nullptr;
    TEdit *Edit_pcpg_tccod = nullptr;
    TSpeedButton *bb_pcpg_tc = nullptr;
    TEdit *Edit_pcpg_tcdes = nullptr;
    TEdit *Edit_pcpg_valor = nullptr;
    TMaskEdit *Edit_pcpg_venc = nullptr;
    TGroupBox *GroupTotalGeral = nullptr;
    TDBEdit *DBEditVlTotal = nullptr;
    TDBEdit *DBEditPesoTotal = nullptr;

    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void DBEditForExit(QObject *sender);
    void bbForClick(QObject *sender);
    void DBEditOpnfCodExit(QObject *sender);
    void bbOPNFClick(QObject *sender);
    void DBEditRepExit(QObject *sender);
    void bbRepClick(QObject *sender);
    void sbRepClick(QObject *sender);
    void DBEditQtdeDiasKeyPress(QObject *sender, QChar &key);
    void PageControl1Change(QObject *sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro();
    void Edit_pcpg_codEnter(QObject *sender);
    void Edit_pcpg_codExit(QObject *sender);
    void Edit_pcpg_vencKeyPress(QObject *sender, QChar &key);
    void PanelPCPGExit(QObject *sender);
    void DBGridPCPGDblClick(QObject *sender);

    // The lookups' statements: kind 1 the description by code, kind 2 the listing.
    void SQLLookupPedCompra(QObject *controle, int tipo, QString &sql) const;
    void AplicaPadroesFornecedor();
    void GeraParcelasPlano();
    void GravaParcela(int numero, int tipoCobranca, const QDate &vencimento, double valor,
                      const QString &descricaoCobranca);
    // Checks the typed instalment and records it; false (with the warning shown) when refused.
    bool IncluiParcelaDigitada();
    // False when the save must stop (the user answered No).
    bool ConfereParcelas();
    bool ConfereValorMinimo();
    void AtualizaProdutosDoPedido();
    void HabilitaFornecedorOperacao(bool habilitar);
    const QStringList &ProdutosDoPedido() const { return produtos_; }

    // The save of "&Gravar" after its questions; true when committed.
    bool Gravar();

    // The suggestion list for the order's supplier and operation with the filters on screen
    // (nothing without both).
    void SelecionaProdutos();
    // Shows only "Pedidos a Chegar" for the list's current product, or every other tab again.
    void AlternaPedidosAChegar(bool mostrar);
    void CarregaPedidosAChegar();
    // Marks the list's row of the product present ('S') or not.
    void MarcaPresente(int produto, bool presente);
    // Change or removal of the current item ("Itens/Inseridos").
    void TrataItemExistente();
    void bbSelProClick(QObject *sender);
    void EditBuscaKeyPress(QObject *sender, QChar &key);
    void EditBuscaExit(QObject *sender);
    void DBGrid_ListaProdutosDblClick(QObject *sender);
    void DBGrid_ListaProdutosKeyPress(QObject *sender, QChar &key);
    void DBGrid_ListaProdutosTitleClick(TColumn *coluna);
    void DBGridPCIDblClick(QObject *sender);
    void EditProExit(QObject *sender);
    void EditProKeyPress(QObject *sender, QChar &key);
    void bbProClick(QObject *sender);
    void bbJustificarClick(QObject *sender);
    void bbOkClick(QObject *sender);
    void DBEdit14Exit(QObject *sender);

private:
    void MontaItensBusca();
    void MontaPedidosAChegar();
    // The product lookup needs the order's supplier: false (with the message) without one.
    bool ExigeFornecedorProduto();
    void LimpaPainelParcela();
    void MostraExcecaoCabecalho(const Exception &e);
    TDMPC *dm_ = nullptr;
    TFormPedCompraIncluiPCI *dialogoItem_ = nullptr;
    std::unique_ptr<TPainelResizer> resizerFiltro_;
    RegistroOpnf opnf_;
    QString observacao_;
    QStringList produtos_;
    QString parcelaEntrada_;
    QString produtoFiltro_, produtoFiltroDes_; // the product filter last found
};

extern QPointer<TFormPedCompra> FormPedCompra;

// The lookups' statements (kind 1 a code's description, kind 2 the listing) of the purchase
// order's supplier (types "RE", "SE", "CO", active) and entry operation (types "CO", "BO", "CI",
// "MP", "IN", active); the purchase order query uses them too.
QString SQLLookupFornecedorCompra(int tipo);
QString SQLLookupOperacaoCompra(int tipo);
