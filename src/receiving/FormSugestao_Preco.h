#pragma once

#include "core/forms/FormBase.h"
#include "platform/print/TRvSystem.h"

#include <QDate>
#include <QPointer>
#include <QString>

class TCheckBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TQuery;
class TRawPrinter;
class TReportCanvas;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// What the price suggestion of an entry item starts from: the entry's real cost, the stock
// row's current cost and the percentages of the price book, the taxes and the company.
struct TDadosSugestaoPreco
{
    double CustoEntrada = 0; // nficustoreal
    double CustoEstoque = 0; // estcustoreal
    double PercComissao = 0; // precoperccom
    double PercFrete = 0;    // lppercfrete
    double AliqEfetiva = 0;  // gtaliqefet
    double AliqIPI = 0;      // estaliqipi
    double AliqPIS = 0;      // cstpiscofins_aliq_pis
    double AliqCOFINS = 0;   // cstpiscofins_aliq_cofins
    double PercDespFixa = 0; // emppercdespfixa
    double MargemIdeal = 0;  // precomargideal
    double PrecoAtual = 0;   // precovlvendaatual
    double PrecoFuturo = 0;  // precovlvendafuturo
};

// The calculated columns of an item. The prices have no value when the expenses (with the ideal
// margin for the ideal price) reach 100 %: they are 0 then and the row is highlighted.
struct TSugestaoPrecoItem
{
    double PercFederal = 0;  // percfederal
    double PMZ = 0;          // pmz, the zero-margin price
    double VlVendaIdeal = 0; // vlvendaideal
    double MargFuturo = 0;   // margfuturo
    double MargAtual = 0;    // margatual
    bool Destacar = false;   // destacar "S"
};

// `limite` is the highlight threshold in percent: a rise is measured against the entry cost, a
// fall against the stock cost, and costs equal to the cent are never highlighted.
TSugestaoPrecoItem CalculaSugestaoPreco(const TDadosSugestaoPreco &d, double limite);

// The threshold typed (comma or point decimals); 0 for anything that is not a number.
double LimiteDestaqueSugestao(const QString &texto);

// "Sugestão de Preço" (form key "formsugestao_preco", classic item "cosug"): the goods entries
// of a period with, for each item, the ideal sale price in a chosen price book against its
// current and future prices, items whose cost moved beyond a threshold drawn red; the marked
// entries printed as a text working sheet or a landscape page report. Nothing is written.
class TFormSugestao_Preco : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormSugestao_Preco(QWidget *parent = nullptr);
    ~TFormSugestao_Preco() override;

    TQuery *QueryNF = nullptr, *QueryNFI = nullptr, *QueryParcelas = nullptr, *QueryNFOD = nullptr;
    TUpdateSQL *UpdateNF = nullptr;
    TDataSource *DsNF = nullptr, *DsNFI = nullptr;
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbSelecionar = nullptr, *tbImprimir = nullptr, *tbAjuda = nullptr,
                *tbSair = nullptr;
    TDateTimePicker *Dinicio = nullptr, *Dfim = nullptr;
    TEdit *EditForCod = nullptr, *EditForDes = nullptr, *EditLPCod = nullptr, *EditLPDes = nullptr,
          *EditPerc = nullptr;
    TSpeedButton *bbFor = nullptr, *bbLP = nullptr;
    TCheckBox *CheckSomente = nullptr;
    TDBGrid *DBGridNF = nullptr, *DBGridNFI = nullptr;
    // The page report of the marked entries (landscape, inches), sent to the printer.
    TRvSystem RvSystemSugPre;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormDestroy(QObject *sender) override;

    void RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const;
    // The period and the price book; the book's code is kept for the selection.
    bool ValidaFiltros();
    void tbSelecionarClick(QObject *sender);
    void QueryNFAfterScroll();
    void QueryNFICalcFields(TDataSet &d);
    void tbImprimirClick(QObject *sender);
    // The marked entries onto an open printer; `porta` sends the set-up codes and form feeds.
    void ImprimeMatricial(TRawPrinter &saida, bool porta);
    void RvSystemSugPrePrint(TReportCanvas &canvas);

    QString TipoImpressora() const { return tipoImpressora_; }
    int LivroPreco() const { return livro_; }
    // The text colour the item grid gives the current row.
    bool ItemDestacado() const;

    // The file "<Arquivo>" writes to: "sugestao.txt" in the desktop folder.
    static QString ArquivoSugestao();

private:
    void MontaTela();
    void AbreItens(int nfcod);
    void FormataItens();

    QString tipoImpressora_;
    int livro_ = 0;
    QDate inicio_, fim_;
    QString data_, hora_, login_, livroDes_;
    TGridCustomizado *grade_ = nullptr;
};

extern QPointer<TFormSugestao_Preco> FormSugestao_Preco;
