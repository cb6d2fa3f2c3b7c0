#pragma once

#include "core/forms/FormBase.h"

#include <QList>
#include <QPointer>
#include <QString>

class TBitBtn;
class TCheckBox;
class TColumn;
class TCriadorLookup;
class TDBGrid;
class TDataSet;
class TDataSource;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TQuery;
class TRadioGroup;
class TToolBar;
class TToolButton;

// A price column of a book, in the quotation's order (fewest days first).
struct TColunaCotacao
{
    int Codigo = 0;
    QString Descricao; // clpdes: the grid's title
};

// "Cotação de Preço": for one price book, a sales channel and the client's ICMS situation, the
// products the book offers with their stock and one price column per payment column of the book
// (v1 … vk, titled by the columns' descriptions), optionally narrowed to a supplier's products
// (main or alternative) or to one product and packaging; at most 100 rows. Read only: searched
// by typing in the grid (the current column's expression), re-sorted by title clicks, exported
// to a file. Opened by the form key "formllp"; one instance (FormLLP).
// Every code reaches the statement as a bound value; the channel table's name comes from a
// fixed list by the channel's index and the contributor box, never from text.
class TFormLLP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormLLP(QWidget *parent = nullptr);
    ~TFormLLP() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *bbSel;
    TToolButton *ToolButton1;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TLabel *Label1;
    TEdit *EditLP;
    TBitBtn *bbLP;
    TEdit *EditLPDes;
    TLabel *Label2;
    TEdit *EditFornCod;
    TBitBtn *bbForn;
    TEdit *EditFornDes;
    TLabel *Label3;
    TEdit *EditProCod;
    TEdit *Edit1; // the product's packaging (hidden)
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TRadioGroup *RgCanal;
    TCheckBox *checkContribuinte;
    TQuery *QueryLoc;
    TDataSource *DsLoc;
    TDBGrid *DBGridB;

    // The channel table: RgCanal's item (0 telemarketing, 1 counter, 2 sales force) and, for a
    // client that is not an ICMS contributor, its "_ncontr" twin.
    static QString TabelaCanal(int canal, bool contribuinte);
    // The quotation's statement for the book's columns (in order). Bound values: :empresa,
    // :livro, :fornecedor (with a supplier), :produto and :embalagem (with a product), and :0,
    // the search pattern the type-ahead and the title clicks narrow.
    static QString MontaSQL(const QList<int> &colunas, int canal, bool contribuinte,
                            bool comFornecedor, bool comProduto);
    // The book's columns ordered by days.
    static QList<TColunaCotacao> ColunasLivro(int livro);

    // The typed search text (status panel 1).
    QString TextoBusca() const { return textoBusca_; }

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void bbSelClick(QObject *sender);
    void ToolButton1Click(QObject *sender);
    void EditProCodExit(QObject *sender);
    void bbProClick(QObject *sender);
    void DBGridBColEnter(QObject *sender);
    void DBGridBKeyPress(QObject *sender, QChar &key);
    void DBGridBTitleClick(TColumn *coluna);
    void QueryLocAfterOpen(TDataSet &dataSet);

private:
    void MontaColunasGrade();
    void Reabre(const QString &padrao);
    QString SQLListaProdutos() const;

    QList<TColunaCotacao> colunas_;
    QString textoBusca_;
    int colunaBusca_ = -1;
    bool colunaTexto_ = false;
    QString produtoAnterior_;
    TCriadorLookup *lookupLP_ = nullptr;
    TCriadorLookup *lookupForn_ = nullptr;
};

extern QPointer<TFormLLP> FormLLP;
