#pragma once

#include <QList>
#include <QString>

class QGridLayout;
class QObject;
class QWidget;
class TBitBtn;
class TComboBox;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDataSource;
class TEdit;
class TGroupBox;
class TQuery;

// The pieces of the "Estoque" and "Tributação" pages that the wholesale (TFormPro) and the
// retail (TFormProduto) product screens lay out alike, over the product (`pro`) and its stock
// row in the current company (`est`). Each screen derives from the structs, so the controls
// keep the names its code and tests use.

// A label and its control in a row of a grid layout, from column `coluna`.
void PoeRotulado(QGridLayout *grade, int linha, int coluna, const QString &rotulo,
                 QWidget *controle);
// "Tipo" of the product (`protipo`): "Produto" PR, "Cesta Básica" CB, "Kit" KT.
TDBRadioGroup *CriaRadioTipoProduto(QWidget *pai, const char *nome, TDataSource *pro);
// "Embalagem utilizada na impressão do DANFE" (`prouvenf`): "Venda" V, "Principal" P.
TDBRadioGroup *CriaRadioEmbalagemDANFE(QWidget *pai, const char *nome, TDataSource *pro);

// A drop-down list "Percentual" / "Valor" (a cost component's kind), the first chosen.
TComboBox *CriaComboPercentualValor(QWidget *pai, const char *nome);

// One check box of a group: where its pointer goes, its name, caption, source and field.
struct TMarcaCampo
{
    TDBCheckBox **Destino;
    const char *Nome;
    QString Texto;
    TDataSource *Fonte;
    const char *Campo;
};
// A group box of "S"/"N" check boxes, one under the other.
TGroupBox *CriaGrupoMarcas(QWidget *pai, const QString &nome, const QString &titulo,
                           const QList<TMarcaCampo> &marcas);

// The descriptions of a product's codes in one statement, for the current company (the
// PIS/COFINS one for its tax regime), into 15 controls in this order: subcategory, category,
// section, department, brand, application, commission category, family, NCM, CEST, gender,
// creating user, altering user, IPI CST, PIS/COFINS CST. A product code 0 clears them.
void CarregaDescricoesProduto(int procod, const QList<QWidget *> &descricoes);

// The product's ICMS rules (`QTribE`, parameter :0 the product) by tax regime and states: a
// product rule (`tribpro`) overrides the NCM rule (`trib`) field by field; a product without
// rules gives one row with empty regime and group.
TQuery *CriaQueryTribE(QObject *dono);

// The names a screen gives to the controls of the stock groups that differ between screens.
struct TNomesEstoqueProduto
{
    const char *CredICMSPerc;
    const char *CredICMSVl;
    const char *CadUsuario;
    const char *AltUsuario;
};

// The stock groups: "Estoque" (quantities, read only but the minimum and the reorder point;
// "Prazo de validade"), "Custos" ("Real"), "Endereço", "Última Entrada" (read only, with the
// ICMS credit of the entry), "Última Compra", "Dados de cadastro" and "Dados de alteração",
// placed on the page's grid layout; the screen adds its own groups at the free places: column 1
// rows 1 to 3, column 2 row 3.
struct TControlesEstoqueProduto
{
    QGridLayout *GradeEstoque = nullptr;
    TGroupBox *GroupBoxEstoque = nullptr;
    TGroupBox *GroupBoxCustos = nullptr;
    TGroupBox *GroupBoxEndereco = nullptr;
    TGroupBox *GroupBoxUltimaEntrada = nullptr;
    QGridLayout *GradeUltimaEntrada = nullptr; // columns 4 and 5 free from row 2
    TGroupBox *GroupBoxUltimaCompra = nullptr;
    TDBEdit *DBEditEstQtdeMin = nullptr;
    TDBEdit *DBEditEstQtdePontoPed = nullptr;
    // Named by the screen (TNomesEstoqueProduto).
    TDBEdit *DBEditCredICMSPerc = nullptr;
    TDBEdit *DBEditCredICMSVl = nullptr;
    TEdit *EditCadUsuario = nullptr;
    TEdit *EditAltUsuario = nullptr;

    void CriaGruposEstoque(QWidget *pagina, TDataSource *pro, TDataSource *est,
                           const TNomesEstoqueProduto &nomes);
    // The ICMS credit of the last entry: enabled on the info background when the stock row
    // uses the ICMS credit, else disabled on the button face.
    void MostraCreditoICMS(bool aproveita);
};

// The "Tributação" page: "NCM/SH" (with "Ex"), "CEST", "PIS/COFINS", "ICMS" (guide values,
// "Aproveita Créd ICMS" and the grid of the product's ICMS rules), "IPI", "RENASEM",
// "Classificação Fiscal" and "Gênero". The guide values and the IPI rate take digits and a
// decimal comma.
struct TControlesTributacaoProduto
{
    TDBEdit *DBEditNCM = nullptr;
    TEdit *EditNcmDes = nullptr;
    TBitBtn *bbNcm = nullptr;
    TDBEdit *DBEdit30 = nullptr; // proncmex
    TDBEdit *DBEditCestCod = nullptr;
    TEdit *EditCestDes = nullptr;
    TBitBtn *bbCest = nullptr;
    TDBEdit *DBEditPisCofins_cst = nullptr;
    TEdit *EditPisCofinsCstDes = nullptr;
    TBitBtn *bbcstpiscofins = nullptr;
    TDBEdit *DBEditVlPautaPis = nullptr;
    TDBEdit *DBEditVlPautaCofins = nullptr;
    TDBEdit *DBEditNatRec = nullptr;
    TDBEdit *DBEditVLPautaICMS = nullptr;
    TDBEdit *DBEditVlPautaST = nullptr;
    TDBEdit *DBEditVlPautaICMSNContr = nullptr;
    TDBCheckBox *DBCheckBox1 = nullptr; // estaprovcredicms
    TDBEdit *DBEditAliqIPI = nullptr;
    TDBEdit *DBEditIPI_CST = nullptr;
    TEdit *EditIPICSTDes = nullptr;
    TBitBtn *bbCST_IPI = nullptr;
    TDBEdit *DBEditVlPautaIPI = nullptr;
    TDBCheckBox *DBCheckBoxCredIpi = nullptr; // only with creditoIPI
    TDBEdit *DBEditest_renasem = nullptr;
    TDBEdit *DBEditestclfiscal = nullptr;
    TDBEdit *DBEditGenero = nullptr;
    TEdit *EditGeneroDes = nullptr;
    TBitBtn *bbGenero = nullptr;

    // Returns the grid of the ICMS rules (named `nomeGrade`, over `tribE`).
    TDBGrid *CriaAbaTributacao(QWidget *pagina, TDataSource *pro, TDataSource *est,
                               TDataSource *tribE, const QString &nomeGrade, bool creditoIPI);
    // The CEST and gender lookups (their own tables), owned by `dono`.
    void LigaLookupsCestGenero(QObject *dono);
};
