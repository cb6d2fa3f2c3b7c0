#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>
#include <memory>

class TBitBtn;
class TComboBox;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDMProduto;
class TEdit;
class TGroupBox;
class TPainelGRID;
class TServicoCRUDProdutoFPE;
class TServicoCRUDProdutoUVE;
class TSpeedButton;

// What the alternative packaging and supplier screens share: a product chosen by "&Buscar"
// (code, description, reference), a grid of its alternative rows and an editor panel over it
// (TPainelGRID) that works while the product is in alteration; a hidden editor writes the kind
// "A" into every confirmed row. No insert or delete button: rows come and go through the panel.
class TFormProdutoAlternativoBase : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormProdutoAlternativoBase(QWidget *parent = nullptr);
    ~TFormProdutoAlternativoBase() override;

    TDataSource *ObtemDataSource() override;
    TDMProduto *DMProduto() const { return dm_; }

    TGroupBox *GroupBoxProduto;
    TDBEdit *DBEdit1; // procod
    TDBEdit *DBEdit2; // prodes
    TDBEdit *DBEdit3; // proref
    TGroupBox *GroupBoxItens;
    TDBGrid *Grid;
    QWidget *PanelSai;
    TPainelGRID *Painel = nullptr;

    void FormKeyPress(QObject *sender, QChar &key) override;

protected:
    // Builds the product group, the grid over `fonte` titled `titulo` and the toolbar.
    void MontaTela(const QString &caption, const QString &titulo, TDataSource *fonte);
    // Gives an empty editor its value when it is entered, highlighted with its text selected.
    void ValorAoEntrar(TEdit *editor, const QString &valor);
    virtual void Alterar() = 0;
    virtual void Gravar() = 0;
    virtual void Buscar() = 0;
    virtual QWidget *PrimeiroEditor() const = 0;
    virtual QWidget *UltimoEditor() const = 0;
    virtual QList<QWidget *> Editores() const = 0;
    virtual void MudouEstado(TEstadoTela estado);

    TDMProduto *dm_ = nullptr;
};

// "Embalagem Alternativa de Produto" (key "formprodutouve"): the product's packagings of kind
// "A". One instance (FormProdutoUVE).
class TFormProdutoUVE : public TFormProdutoAlternativoBase
{
    Q_OBJECT
public:
    explicit TFormProdutoUVE(QWidget *parent = nullptr);
    ~TFormProdutoUVE() override;

    TEdit *EditUVEDes, *EditUVETipo, *EditUVEUn, *EditUVEMult, *EditUVEDiv, *EditUVECodBar,
        *EditUVEPesoLiq, *EditUVEPesoBruto, *EditUVEAltura, *EditUVELargura, *EditUVEProfundidade,
        *EditUVEVolume, *EditUVELitros, *EditUVEPercDifPreco, *EditUVEUsaQtdeFrac, *EditUVEDispEtiq,
        *EditUVEDispEntr, *EditUVEDispVen, *EditUVEDispFV;
    TBitBtn *bbUVE;

    // The barcode check of a line being confirmed, against the other loaded packagings.
    void VerificaCodigoBarras();

protected:
    void Alterar() override;
    void Gravar() override;
    void Buscar() override;
    QWidget *PrimeiroEditor() const override;
    QWidget *UltimoEditor() const override;
    QList<QWidget *> Editores() const override;

private:
    std::unique_ptr<TServicoCRUDProdutoUVE> servico_;
};

// "Fornecedor Alternativo de Produto" (key "formprodutofpe"): the product's suppliers of kind
// "A" in the current company. One instance (FormProdutoFPE).
class TFormProdutoFPE : public TFormProdutoAlternativoBase
{
    Q_OBJECT
public:
    explicit TFormProdutoFPE(QWidget *parent = nullptr);
    ~TFormProdutoFPE() override;

    TEdit *EditFpeCod, *EditFPEDes, *EditFPETipo, *EditFPEcodproforn, *EditFPEqtMaster,
        *EditFPEMult, *EditFPEPercValorFrete, *EditFPEPercValorIPI, *EditFPEPercValorST,
        *EditFPEPercValorOutrasDesp, *EditFPEPercValorOutrasDespForn;
    TComboBox *cbFPEFreteTipo, *cbFPEIPITipo, *cbFPESTTipo, *cbFPEOutrasDespTipo,
        *cbFPEOutrasDespFornTipo;
    TBitBtn *bbFPE;

protected:
    void Alterar() override;
    void Gravar() override;
    void Buscar() override;
    QWidget *PrimeiroEditor() const override;
    QWidget *UltimoEditor() const override;
    QList<QWidget *> Editores() const override;
    void MudouEstado(TEstadoTela estado) override;

private:
    std::unique_ptr<TServicoCRUDProdutoFPE> servico_;
};

extern QPointer<TFormProdutoUVE> FormProdutoUVE;
extern QPointer<TFormProdutoFPE> FormProdutoFPE;
