#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/db/TDataSet.h"
#include "products/ControlesProduto.h"

#include <QPointer>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDataSource;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TMemo;
class TPageControl;
class TPainelGRID;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;

// "Cadastro de Produtos": the wholesale product screen. One product at a time with its stock row
// in the current company, its packagings, its suppliers in the current company, its
// disaggregation and conversion items, its image, and (read only) its barcodes, basket items,
// batches and tax groups. Every change stays in the datasets' caches until "&Gravar", which
// checks the product and then writes everything in one transaction (with the stock row copied
// to every other company). One instance (FormPro); menu key "formpro".
class TFormPro : public TFormBase,
                 public TTelaCadastro,
                 public TControlesEstoqueProduto,
                 public TControlesTributacaoProduto
{
    Q_OBJECT
public:
    explicit TFormPro(QWidget *parent = nullptr);
    ~TFormPro() override;

    // Datasets (cached updates on dbvux).
    TQuery *QueryPro;
    TUpdateSQL *UsPro;
    TDataSource *DsPro;
    TQuery *QueryEst;
    TUpdateSQL *UsEst;
    TDataSource *DsEst;
    TQuery *QUVE;
    TUpdateSQL *UsUVE;
    TDataSource *DsUVE;
    TQuery *QueryFPE;
    TUpdateSQL *UsFPE;
    TDataSource *DsFPE;
    TQuery *QueryCB;
    TUpdateSQL *UsCB;
    TQuery *QProCorte;
    TUpdateSQL *UsProCorte;
    TDataSource *DsProCorte;
    TQuery *QProConversao;
    TUpdateSQL *UsProConversao;
    TDataSource *DsProConversao;
    TQuery *QueryItens;
    TDataSource *DsItens;
    TQuery *QLote;
    TDataSource *DsLote;
    TQuery *QueryEstLoteMv;
    TDataSource *DsEstLoteMv;
    TQuery *QTribE;
    TDataSource *DsTribE;

    // Screen state.
    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;
    int ReferenciaCodigoNFe = 0;
    bool PermiteCodigoBarrasDuplicado = false;
    bool AproveitaCredPisCofins = false;
    bool PermiteVerCusto = false;
    QString ReferenciaAnterior;
    TDataSetState EstadoGravacao = dsBrowse;

    // Header.
    TDBEdit *DBEditProdes;
    TDBEdit *DBEditProref;
    TDBEdit *DBEditProdesreduzida;
    TDBEdit *DBEditProespecificacao;
    TLabel *LabelProcod;
    TDBEdit *DBEditProcod;
    TBitBtn *bbProcod;
    TGroupBox *GroupBoxBuscaRapida;
    TEdit *EditBuscaRapida;
    TComboBox *cbBuscaRapida;
    TPageControl *PageControl1;
    TTabSheet *TabProduto;
    TTabSheet *TabFornecedor;
    TTabSheet *TabEstoque;
    TTabSheet *TabTributacao;
    TTabSheet *TabItensCesta;
    TTabSheet *TabLotes;
    TTabSheet *TabDesagregacao;
    TTabSheet *TabConversao;
    TTabSheet *TabConsulta;
    class TFrameConsultaProduto *FrameConsulta;

    // "Produto".
    TDBEdit *DBEditMarca;
    TEdit *EditMarcaDes;
    TBitBtn *bbMarca;
    TSpeedButton *SBMarca;
    TDBEdit *DBEditFamilia;
    TEdit *EditFamDes;
    TBitBtn *bbFam;
    TSpeedButton *sbFam;
    TDBEdit *DBEditAppCod;
    TEdit *EditAppDes;
    TBitBtn *bbApp;
    TDBEdit *DBEditDeppCod;
    TEdit *EditDepPDes;
    TBitBtn *bbDepp;
    TSpeedButton *sbDepp;
    TDBEdit *DBEditSecpCod;
    TEdit *EditSecPDes;
    TBitBtn *bbSecp;
    TSpeedButton *sbSecp;
    TDBEdit *DBEditCatCod;
    TEdit *EditCatDes;
    TBitBtn *bbCat;
    TSpeedButton *sbCat;
    TDBEdit *DBEditScatCod;
    TEdit *EditSCatDes;
    TBitBtn *bbSCat;
    TSpeedButton *sbSCat;
    TDBEdit *DBEditCECod;
    TEdit *EditCEDes;
    TBitBtn *bbCE;
    TImage *ImgFotoProduto;
    TEdit *EditImagem;
    TSpeedButton *sbSelecionarImagem;
    TSpeedButton *sbLimparImagem;

    // "Embalagens de venda".
    TGroupBox *GroupBoxEmbalagens;
    TEdit *EditUVEVDes;
    TEdit *EditUVEVUn;
    TBitBtn *bbUnidade;
    TSpeedButton *sbUnidade;
    TEdit *EditUVEVCodBar;
    TEdit *EditUVEVMult;
    TEdit *EditUVEVDiv;
    TEdit *EditUVEVPesoLiq;
    TEdit *EditUVEVPesoBruto;
    TEdit *EditUVEVAltura;
    TEdit *EditUVEVLargura;
    TEdit *EditUVEVProfundidade;
    TEdit *EditUVEVVolume;
    TEdit *EditUVEVLitros;
    TEdit *EditUVEVPercDifPreco;
    TEdit *EditUVEUsaQtdeFrac;
    TEdit *EditUVEDispEtiq;
    TEdit *EditUVEEntr;
    TEdit *EditUVEVDispVen;
    TEdit *EditUVEVDispFV;
    TComboBox *cbTipoUVE;
    TEdit *EditUveDesAnterior;
    TDBGrid *DBGridUVE;

    // "Fornecedor".
    TGroupBox *GBFPE;
    TEdit *EditFpeCod;
    TEdit *EditFPEDes;
    TBitBtn *bbFPE;
    TSpeedButton *sbForn;
    TEdit *EditFPEcodproforn;
    TComboBox *cbFPETipo;
    TEdit *EditFPEMult;
    TEdit *EditFPEqtMaster;
    TMemo *MemoFornProDes;
    TEdit *EditFPEPercValorFrete;
    TEdit *EditFPEPercValorIPI;
    TEdit *EditFPEPercValorST;
    TEdit *EditFPEPercValorOutrasDesp;
    TEdit *EditFPEPercValorOutrasDespForn;
    TComboBox *cbFPEFreteTipo;
    TComboBox *cbFPEIPITipo;
    TComboBox *cbFPESTTipo;
    TComboBox *cbFPEOutrasDespTipo;
    TComboBox *cbFPEOutrasDespFornTipo;
    TEdit *EditFPECodAnterior;
    TDBGrid *DBGridFPE;

    // "Estoque" (the groups shared with the retail screen in TControlesEstoqueProduto).
    TDBCheckBox *DBCheckBoxForaLinha;
    TDBCheckBox *DBCheckBoxDispFV;
    TDBCheckBox *DBCheckBoxDispVen;
    TDBCheckBox *DBCheckBoxControleLote;
    TDBCheckBox *DBCheckBoxBalanca;
    TDBCheckBox *DBCheckBoxCalcDebCred;
    TDBRadioGroup *DBRadioGroupTipo;
    TDBRadioGroup *DBRadioGroupUveNF;

    // "Tributação" (its controls in TControlesTributacaoProduto).
    TDBGrid *DBGridTribE;

    // The four small tabs.
    TDBGrid *DBGridItens;
    TDBGrid *DBGridLote;
    TDBGrid *DBGridLoteMv;
    TEdit *EditProCorteItemCod;
    TEdit *EditProCorteItemDes;
    TBitBtn *bbProCorte;
    TEdit *EditProCortePerc;
    TDBGrid *DBGridDesagregacao;
    TPainelGRID *PainelDesagregacao;
    TEdit *EditProConvertCod;
    TEdit *EditProConvertDes;
    TBitBtn *bbProConvert;
    TEdit *EditProConvertMult;
    TDBGrid *DBGridProConversao;
    TPainelGRID *PainelConversao;

    // The screen's lookup callback: kind 1 by code (:0), kind 2 the listing (like :0).
    void SQLLookup(QObject *sender, int tipo, QString &sql);

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbAtualizarClick(QObject *sender);
    void tbListagemClick(QObject *sender);
    void tbCopiarClick(QObject *sender);

    // Reopens the product by code (as the search does).
    void AbreProduto(int procod);
    // The after-scroll of QueryPro: descriptions, sub-datasets, image.
    void CarregaProduto();
    void MostraImagem();
    // Enter in the quick-search edit.
    void BuscaRapida();

    void CarregaEmbalagemExistente();
    void ConfirmaEmbalagem();
    void LimpaEmbalagem();
    void CarregaFornecedorExistente();
    void ConfirmaFornecedor();
    void LimpaFornecedor();
    // Double click on a batch grid: the batch screen, unless a stock count is open.
    void AbreLote(QObject *sender);

    // The classification chain: level 0 department … 3 subcategory, after its code changed.
    void ClassificacaoAlterada(int nivel);
    void CompletaClassificacao(int nivel);

    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void CriaDataSets();
    void CriaTela();
    void CriaAbaProduto(QWidget *pagina);
    void CriaAbaFornecedor(QWidget *pagina);
    void CriaAbaEstoque(QWidget *pagina);
    void CriaAbaTributacao(QWidget *pagina);
    void CriaAbasMenores();
    void LigaLookups();
    void AtualizaEstado();
    void ReabreDetalhes();
    void QueryProNewRecord(TDataSet &dataSet);
    void QueryProBeforePost(TDataSet &dataSet);
    void QueryEstNewRecord(TDataSet &dataSet);
    void QueryEstBeforePost(TDataSet &dataSet);
    void QueryEstCalcFields(TDataSet &dataSet);
    void GravaProduto();
    void ReplicaEstoque(int procod);
    void ArmazenaImagem();
    void DescartaPendentes();
    bool Editando() const;
    int CodigoProduto() const;
    TCriadorLookup *lookupDepp_ = nullptr;
    TCriadorLookup *lookupSecp_ = nullptr;
    TCriadorLookup *lookupCat_ = nullptr;
    TCriadorLookup *lookupScat_ = nullptr;
    TCriadorLookup *lookupFpe_ = nullptr;
    TCriadorLookup *lookupUn_ = nullptr;
    TCriadorLookup *lookupNcm_ = nullptr;
    TCriadorLookup *lookupProcod_ = nullptr;
    QString ultimoFornecedor_;
};

extern QPointer<TFormPro> FormPro;

// The "+" of the goods-receipt and import screens: the product screen under the menu key
// "copropro" (its rights), shown or brought to the front.
void MostraFormProCadastro();
