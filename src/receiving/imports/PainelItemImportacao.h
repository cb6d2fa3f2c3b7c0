#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;
class TComboBox;
class TDataSet;
class TEdit;
class TField;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TQuery;
class TSpeedButton;
struct RegistroOpnf;

namespace importacao {
struct TEditoresProduto;
}

// What the item panel reads of its screen: the item dataset and its column names, the header's
// supplier, operation and values, and the screen's state. The panel is written in the import
// invoice's names ("nfivl", "nfvlpro"); a screen of other names answers them with its own.
class TDonoPainelItemImportacao
{
public:
    virtual ~TDonoPainelItemImportacao() = default;
    virtual TDataSet *Itens() const = 0;
    virtual QString ColunaItem(const QString &coluna) const { return coluna; }
    // The header's supplier (nfparcod) and a header value (nfvlpro, nfvlfrete, nfvlseguro).
    virtual TField &CampoFornecedor() const = 0;
    virtual double ValorCabecalho(const QString &coluna) const = 0;
    virtual int Operacao() const = 0;
    virtual const RegistroOpnf &Opnf() const = 0;
    virtual bool ImportadaXML() const = 0;
    virtual bool Editando() const = 0;
};

// The eight running totals of the items, as the group "Totais" shows them.
struct TTotaisItensImportacao
{
    double BCICMS = 0, VLICMS = 0, Frete = 0, Desconto = 0, Isento = 0, VlProdutos = 0, IPI = 0,
           DespNaoRateadas = 0;
};

// The item panel of the import screens: one product in one packaging typed with its taxes, the
// DI and clearance data, added with Enter in "Valor SISCOMEX" into the owner's item dataset
// (cached), with the running totals. The taxes are proposed from the last entry of the product
// from the supplier, and each one is rate × base ÷ 100 rounded once; items read from a DI file
// (ImportadaXML) keep the taxes the file gave them.
class TPainelItemImportacao : public QObject
{
    Q_OBJECT
public:
    // Builds the panel, its grid of totals included, on `pagina`.
    TPainelItemImportacao(QWidget *pagina, TDonoPainelItemImportacao &dono);
    ~TPainelItemImportacao() override;

    QWidget *PanelProduto = nullptr;
    TEdit *Edit10 = nullptr, *EditProDes = nullptr, *EditUveCod = nullptr, *EditUveDes = nullptr,
          *EditUN = nullptr, *EditProRef = nullptr, *EditQtde = nullptr, *EditMult = nullptr,
          *EditValor = nullptr, *EditDespNRat = nullptr, *EditOutrasDesp = nullptr,
          *EditVlOutros = nullptr, *EditVlIsento = nullptr, *EditCFOP = nullptr, *EditCST = nullptr,
          *EditAliqICMS = nullptr, *EditBCICMS = nullptr, *EditVLICMS = nullptr,
          *EditAliqFCP = nullptr, *EditVlFCP = nullptr, *EditCSTIPI = nullptr,
          *EditAliqIPI = nullptr, *EditBCIPI = nullptr, *EditVLIPI = nullptr,
          *EditCSTPisCofins = nullptr, *EditAliqPis = nullptr, *EditBCPis = nullptr,
          *EditVlPis = nullptr, *EditAliqCofins = nullptr, *EditBCCofins = nullptr,
          *EditVlCofins = nullptr, *EditAliqII = nullptr, *EditBCII = nullptr, *EditVlII = nullptr,
          *EditDInum = nullptr, *EditDICodExport = nullptr, *EditDIVlSiscomex = nullptr,
          *EditDIAdicao = nullptr, *EditDILocal = nullptr, *EditCSOSN = nullptr,
          *EditAliqCredSN = nullptr, *EditVlCredSN = nullptr;
    TMaskEdit *EditDIdtReg = nullptr, *EditDIDtDesemb = nullptr;
    TComboBox *cbDIUF = nullptr;
    TSpeedButton *bbPro = nullptr, *bbseta = nullptr, *sbaddpro = nullptr, *bbCFOP = nullptr,
                 *bbCST = nullptr, *bbCSTIPI = nullptr, *bbCSTPISCOFINS = nullptr;
    TGroupBox *GroupTotais = nullptr;
    TQuery *QueryNFIUE = nullptr;

    TTotaisItensImportacao Totais;

    // Adding an item: ValidaItem, then GravaItem; a refusal on a control focuses it and shows
    // its text.
    void IncluiItem();
    bool ValidaItem();
    // What Enter checks before adding: the DI number ("Preencha o campo: " + its hint) and the
    // header's operation. Under an adjustment Enter in the quantity checks them and adds nothing.
    bool ConfereDeclaracaoEOperacao();
    void GravaItem();
    void GravaPisCofinsItem();
    bool BuscaProdutoPorCodigo();
    void PreencheEmbalagem();
    void AbreUltimaEntrada();
    void PreencheImpostosUltimaEntrada();
    void VerificaItemExistente();
    void RenumeraItens();
    void CarregaItemGrid();
    int IndiceUF(const QString &uf) const;
    // Every editor emptied (the multiplier kept under an adjustment) and no state chosen.
    void LimpaPainel();
    // The totals summed again from the items.
    void RecalculaTotais();

    // Handlers.
    void Edit10Enter(QObject *sender);
    void Edit10Change(QObject *sender);
    void Edit10KeyPress(QObject *sender, QChar &key);
    void Edit10Exit(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void sbaddproClick(QObject *sender);
    void bbCFOPClick(QObject *sender);
    void EditDIVlSiscomexKeyPress(QObject *sender, QChar &key);
    void PanelProdutoExit(QObject *sender);
    void EditValorExit(QObject *sender);
    void EditICMSExit(QObject *sender);
    void EditAliqCredSNExit(QObject *sender);
    void EditBCIPIExit(QObject *sender);
    void EditPisExit(QObject *sender);
    void EditCofinsExit(QObject *sender);
    void EditIIExit(QObject *sender);

    // Every editor of the panel (for the screen's state rules).
    QList<QWidget *> EditoresPainel() const;

private:
    void Monta(QWidget *pagina);
    void MostraTotais();
    void SomaTotais(double sinal);
    importacao::TEditoresProduto Editores() const;
    // "Selecione o Fornecedor" without the header's supplier.
    void ConfereFornecedor() const;
    // A product settled in the code editor: the item it already is, its packaging, its last
    // entry.
    void ProdutoEscolhido();
    QString Coluna(const char *coluna) const;
    TField &CampoItem(const char *coluna) const;
    double Valor(const TEdit *e) const;
    bool AjusteOperacao() const;

    TDonoPainelItemImportacao &dono_;
    QList<TLabel *> rotulosTotais_;
};
