#pragma once

#include "platform/ui/Form.h"

#include <QList>
#include <QPointer>
#include <QString>

class TBitBtn;
class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;
class TSpeedButton;
class TColumn;
class TCriadorLookup;

// The names an order screen gives the columns the basket dialog writes: each screen keeps its
// own vocabulary of pv and pvi (the desk screen the A names, the counter screens the B names).
// An empty name: the screen keeps no such column (the dialog leaves it alone).
struct TColunasAlvoCesta
{
    // Lines.
    QString Produto = QStringLiteral("pviprocod");
    QString Embalagem = QStringLiteral("pviuvessegcod");
    QString ValorBruto = QStringLiteral("pvivv");
    QString ValorVenda = QStringLiteral("pvivvate");
    QString Unidade = QStringLiteral("pviuveun");
    QString Multiplicador = QStringLiteral("pviuvemult");
    QString Qtde = QStringLiteral("pviqtde");
    QString Cesta = QStringLiteral("pvi_cesta_id");
    QString CustoReal = QStringLiteral("pvivcre");
    QString CustoFinanceiro = QStringLiteral("pvivcfi");
    QString CustoMedio = QStringLiteral("pvivcme");
    QString CustoMedioFinanceiro = QStringLiteral("pvivcmf");
    QString CustoBase = QStringLiteral("pvivccb");
    // Header.
    QString QtdeItens = QStringLiteral("pvqtdetitens");
    QString Total = QStringLiteral("pvvt");
    QString QtdeCestas = QStringLiteral("pv_qtde_cestas");
};

// A basket line to price: product, packaging and quantity in; the target's unit price out
// (TemPreco false when the target has none for it).
struct TItemCestaPreco
{
    int Produto = 0;
    int Embalagem = 0;
    double Qtde = 0;
    double Preco = 0;
    bool TemPreco = false;
};

// The order screen that opened "Incluir Cesta" (its basket button): what the dialog reads and
// changes of the order being edited.
class IAlvoCesta
{
public:
    virtual ~IAlvoCesta() = default;

    // The order's lines and header, and the names of their columns.
    virtual TDataSet &ItensCesta() = 0;
    virtual TDataSet &CabecalhoCesta() = 0;
    virtual const TColunasAlvoCesta &ColunasCesta() const = 0;
    // The order's running gross weight; setting it shows "PESO TOTAL: " and the weight in the
    // screen's status bar.
    virtual double PesoCesta() const = 0;
    virtual void DefinePesoCesta(double peso) = 0;
    // The basket already added to the order (0: none).
    virtual int CestaLancada() const = 0;
    virtual void DefineCestaLancada(int cesta) = 0;
    // The unit price of each line by the screen's rule for a typed line of that product.
    virtual void PrecificaItensCesta(QList<TItemCestaPreco> &itens) = 0;
    // A line just inserted and filled by the dialog, before it is posted: the screen completes
    // what its typed lines carry (sequence, totals, taxes).
    virtual void CompletaItemCesta(TDataSet &itens) { (void)itens; }
    // After the dialog's insertions and removals: the screen writes the order as it writes a
    // typed line (the desk screen at once).
    virtual void GravaItensCesta() {}
};

// "Incluir Cesta": the seller picks a basket ("Cesta", its list button "Listagem de Produtos"),
// marks which of its products to take (all marked at first; double click or space toggles a
// row, the title of "X" marks or blanks every row, the other titles search their column), says
// how many baskets ("Qtde") and adds them with "&Incluir no Pedido". An order carries one
// basket: adding another, once confirmed, removes the lines of the first. Each product becomes a
// line of baskets × its quantity, in its packaging, at the target's price; a product without a
// price is named in one message and left out. Shown modally by the target's basket button and
// released afterwards.
class TFrmAddCesta : public TForm
{
    Q_OBJECT
public:
    explicit TFrmAddCesta(QWidget *parent = nullptr);
    ~TFrmAddCesta() override;

    IAlvoCesta *Alvo = nullptr;

    TLabel *LabelCesta;
    TEdit *EditCestaCod;
    TSpeedButton *bbCesta;
    TEdit *EditCestaDes;
    TLabel *LabelQtde;
    TEdit *EditQtde;
    TGroupBox *GroupBoxProdutos;
    TDBGrid *DBGrid1;
    TBitBtn *bbIncluir;
    TQuery *QCesta;
    TDataSource *DsCesta;
    TCriadorLookup *LookupCesta = nullptr;

    // Creates the dialog for the target, shows it modally and releases it.
    static void Mostra(IAlvoCesta &alvo);

    // QCesta for the basket of the code edit (0 when it is not a number).
    void AbreCesta();
    // The current row's mark between "X" and blank.
    void AlternaMarca();
    void bbCestaClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void DBGrid1TitleClick(TColumn *coluna);
    void bbIncluirClick(QObject *sender);

private:
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // The mark the title of "X" gave every row ('' before a title click).
    QString marcaTitulo_;
};

extern QPointer<TFrmAddCesta> FrmAddCesta;
