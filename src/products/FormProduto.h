#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"
#include "products/ControlesProduto.h"

#include <QPointer>
#include <memory>

class TBitBtn;
class TComboBox;
class TCriadorLookup;
class TCriadorLookUpDepartamentalizacao;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMProduto;
class TEdit;
class TFrameConsultaProduto;
class TGroupBox;
class TLabel;
class TPageControl;
class TQuery;
class TServicoCRUDProduto;
class TSpeedButton;
class TTabSheet;

// "Cadastro de Produtos Varejo" (key "formproduto"): one product with its principal packaging
// and principal supplier in the current company, its stock row and fiscal data, on its own
// TDMProduto through TServicoCRUDProduto. Alternative packagings and suppliers have screens of
// their own (TFormProdutoUVE, TFormProdutoFPE). One instance (FormProduto).
// The stock and taxation pages share their groups with the wholesale screen: the ICMS credit
// of the last entry is named "DBEdit22" and "DBEdit23" here (DBEditCredICMSPerc,
// DBEditCredICMSVl), the users of creation and alteration "EditCadUsuDes" and "EditAltUsuDes"
// (EditCadUsuario, EditAltUsuario).
class TFormProduto : public TFormCRUDDataSet,
                     public TTelaCadastro,
                     public TControlesEstoqueProduto,
                     public TControlesTributacaoProduto
{
    Q_OBJECT
public:
    explicit TFormProduto(QWidget *parent = nullptr);
    ~TFormProduto() override;

    TDataSource *ObtemDataSource() override;
    TDMProduto *DMProduto() const { return dm_; }

    TPageControl *PageControl1;
    TTabSheet *TabProduto;
    TTabSheet *TabEstoque;
    TTabSheet *TabTributacao;
    TTabSheet *TabConsulta;
    TFrameConsultaProduto *FrameConsulta;

    TDBEdit *DBEdit7; // prodes
    TDBEdit *DBEditRef;
    TDBEdit *DBEdit34; // prodesreduzida
    TDBEdit *DBEditEspecificacao;
    TLabel *LabelCodigo;
    TDBEdit *DBEditProcod;
    TBitBtn *bbProcod;
    TEdit *EditBuscaRapida;
    TComboBox *cbOpcaoBusca;

    TDBEdit *DBEditMarca;
    TEdit *EditMarcaDes;
    TBitBtn *bbMarca;
    TSpeedButton *SBMarca;
    TDBEdit *DBEditFamilia;
    TEdit *EditFamDes;
    TBitBtn *bbFam;
    TSpeedButton *sbFam;
    TDBEdit *DBEditDeppCod, *DBEditSecpCod, *DBEditCatCod, *DBEditScatCod;
    TEdit *EditDepPDes, *EditSecPDes, *EditCatDes, *EditSCatDes;
    TBitBtn *bbDepp, *bbSecp, *bbCat, *bbSCat;
    TSpeedButton *sbDepp, *sbSecp, *sbCat, *sbSCat;
    TDBEdit *DBEditAppCod;
    TEdit *EditAppDes;
    TBitBtn *bbApp;
    TDBEdit *DBEditCECod;
    TEdit *EditCEDes;
    TBitBtn *bbCE;
    TLabel *LabelImagem; // "Imagem (F4)"
    TLabel *DBTextProArqFoto;

    TGroupBox *GroupBoxEmbalagem;
    TDBEdit *DBEditUVEDes, *DBEditUVEUN, *DBEditUVEMult, *DBEditUVEDiv, *DBEditUVECodBarras,
        *DBEditUVEPesoLiq, *DBEditUVEPesoBruto, *DBEditUVEAltura, *DBEditUVELargura,
        *DBEditUVEProfundidade, *DBEditUVEVolume, *DBEditUVELitros, *DBEditPercDifPreco;
    TBitBtn *bbUVE;
    TSpeedButton *sbUnidade;
    TDBCheckBox *DBCheckBoxVendeQtdeFrac, *DBCheckBoxDispEtiq, *DBCheckBoxDispEntr,
        *DBCheckBoxDispVenda, *DBCheckBoxDispForcaDeVendas;

    TGroupBox *GroupBoxFornecedor;
    TDBEdit *DBEditFPEForCod;
    TEdit *EditFPEDes;
    TBitBtn *bbFPE;
    TSpeedButton *sbForn;
    TDBEdit *DBEditFPECodProForn, *DBEditFPEQtMaster, *DBEditFPEMult;
    TDBEdit *DBEditFPEFrete, *DBEditFPEIPI, *DBEditFPEST, *DBEditFPEOutrasDesp,
        *DBEditFPEOutrasDespForn;
    TComboBox *cbFPEFreteTipo, *cbFPEIPITipo, *cbFPESTTipo, *cbFPEOutrasDespTipo,
        *cbFPEOutrasDespFornTipo;

    // "Estoque": estforalinha, estdispfv, estdispven, estusacontrolelote, probalanca,
    // estcalcdebcred.
    TDBCheckBox *DBCheckDispCompra, *DBCheckDispFV, *DBCheckDispVenda, *DBCheckBox2, *DBCheckBox3,
        *DBCheckBox4;
    TDBRadioGroup *DBRadioGroup2; // protipo
    TDBRadioGroup *DBRadioGroup1; // prouvenf
    // The last entry and the costs are shown only with "PERMITIR_VER_CUSTO_PRODUTO", decided
    // when the screen is created.
    bool PermiteVerCusto = false;

    TDBGrid *DBGrid2; // QTribE
    TQuery *QTribE;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbAtualizarClick(QObject *sender);
    void tbCopiarClick(QObject *sender);
    void Imagem();
    void BuscaRapida();

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

private:
    void CriaTela();
    void LigaLookups();
    void SQLLookup(QObject *sender, int tipo, QString &sql);
    void MudouRegistro();
    void MudouEstado(TEstadoTela estado);
    void ArmazenaImagem();
    int CodigoProduto() const;

    TDMProduto *dm_ = nullptr;
    std::unique_ptr<TServicoCRUDProduto> servico_;
    TCriadorLookUpDepartamentalizacao *departamentos_ = nullptr;
    TCriadorLookup *lookupProcod_ = nullptr;
    QString fotoGravada_; // proarqfoto as loaded, to copy only a newly chosen file
};

extern QPointer<TFormProduto> FormProduto;
