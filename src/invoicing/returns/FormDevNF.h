#pragma once

#include "core/forms/FormBase.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/rtl/Variant.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TFormLNF;
class TDBEdit;
class TDBGrid;
class TEdit;
class TField;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "DEVOLUÇÃO DE CLIENTE" (form key "formdevnf", classic item "vendevnf"): the return of goods
// by a client against one of the company's sales invoices. Novo picks the sale in the launch
// dialog (TFormLNF, mode "N") and builds the unsaved return from it: the header copied, every
// item and lot of the sale with what is still returnable ("Total" fills it in), the reference
// line in the observation. The clerk chooses the return operation and reason and types the
// quantities (items and lots, damaged and reprocessing parts). Buscar finds a stored return
// (mode "L") to look at or print. Saving and cancelling a return write the invoice and move
// stock; until they are built their buttons say so.
//
// The sale's item and lot figures the grids show (description, quantity, what is still
// returnable, unit value, the return CFOP) come from one statement each (QueryNFIV,
// QueryNFILoteV), read again as each row the clerk changed is posted, never one query per row.
//
// The screen is also the base of the future-sale delivery screen (TFormVendFut): a document
// issued against a sale, item by item, with what is still left of each; the hooks below are
// what that screen changes.
class TFormDevNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDevNF(QWidget *parent = nullptr);
    ~TFormDevNF() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbExcluir, *tbImprimir, *tbBuscar, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet2;
    TGroupBox *gbNFSai, *gbNFDev, *gbMotivo, *gbObs, *GroupBoxNFILotes;
    TDBEdit *DBEdit6, *DBEdit12, *DBEdit9, *DBEditOPNFCod, *DBEdit7, *DBEdit8, *DBEditTDVNFCod;
    TEdit *EditPardes, *EditOPNFDes, *EditChave, *EditTDVNFDes, *EditTDVNFPenalidade;
    TLabel *LabelChave;
    TSpeedButton *bbOpnf, *bbTDVNF;
    TMemo *Mobs, *Mobs2;
    TDBGrid *DBGridNFIDev, *DBGridNfiLotes;
    TProgressBar *pBImportar;

    TQuery *QueryDev, *QueryNFIDev, *QueryNfiLoteDev, *QueryNFE;
    TUpdateSQL *USDev, *USNFIDev, *UsNfiLoteDev, *USNFE;
    TDataSource *DsDev, *DSNFIDev, *DsNfiLotesDev, *DsNFE;
    TQuery *QueryNFV, *QueryNFIV, *QueryNFILoteV;
    TDataSource *DSNFV;

    // The return operation's row (CarregaOpnf), refilled as its code changes.
    RegistroOpnf Opnf;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    // The launch dialog in mode "N" (a new return from a sale) or "L" (a stored return).
    void AbreLancamento(QChar modo);
    // The unsaved return built from the sale in QueryNFV; `total` pre-fills what is still
    // returnable.
    void CarregaDevolucao(bool total);
    virtual void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    // "Nota fiscal já cadastrada." (information) and a silent abort when the company already
    // has the return's number and series from its client.
    void ValidarNF();
    void MostraTotalDevolucao(TDataSet &dataSet);

    void tbNovoClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    virtual void tbGravarClick(QObject *sender);
    virtual void tbExcluirClick(QObject *sender);
    virtual void tbImprimirClick(QObject *sender);

    void QueryDevAfterScroll(TDataSet &dataSet);
    void QueryNFIDevAfterScroll(TDataSet &dataSet);
    void QueryNFIDevBeforePost(TDataSet &dataSet);
    void QueryNfiLoteDevBeforePost(TDataSet &dataSet);
    void QueryNFIDevnfiqtdeValidate(TField &field);
    virtual void DsDevStateChange();
    void DBEditOPNFCodChange(QObject *sender);
    void DBEditOPNFCodExit(QObject *sender);
    void PageControl1Change(QObject *sender);
    void DBGridNFIDevKeyPress(QObject *sender, QChar &key);

    bool Carregando() const { return carregando_; }
    QString StatusVenda() const { return statusVenda_; }

protected:
    // The picker of the sale (or stored document).
    virtual TFormLNF *NovoLancamento();
    // The sale shown with a stored document the picker found in mode "L".
    virtual Variant VendaDaNotaListada(const Variant &nfcod);
    // The observation's line citing the sale.
    virtual QString Referencia(bool cupom, const QString &numero, const QString &serie,
                               const QString &data) const;
    // An item just built from the sale item `vendaItem` (before its quantity).
    virtual void CompletaItem(TDataSet &item, const TDataSet &vendaItem);
    // The sale's item and lot statements, with what the documents that refer to the sale by
    // the column `vinculo` took of them.
    void MontaConsultasVenda(const QString &vinculo);

    // The columns by which the document refers to its sale: <prefix>num, <prefix>serie,
    // <prefix>nfcod.
    QString PrefixoVenda = QStringLiteral("nfdevol");
    QString CSTPadrao = QStringLiteral("000");
    // Copied from the sale item as the document is built.
    std::vector<const char *> ColunasCopiadasItem;
    // An item's quantity above what is left, the pending and the reprocessing part above the
    // quantity; a lot's quantity above what is left.
    QString TextoAcimaRestante, TextoPendente, TextoReprocesso, TextoLoteAcimaRestante;

    // Before a save: the typed rows posted, the first tab shown, the operation's code checked.
    void ConfirmaDigitacao();
    // Each item row, then each lot row (of every item), of the document typed in.
    void PercorreDigitados(const std::function<void(const TDataSet &)> &item,
                           const std::function<void(const TDataSet &)> &lote);
    // After a save: the unsaved rows dropped, the stored document `nfcod` shown with `venda`.
    void MostraGravada(const Variant &venda, const Variant &nfcod);

    bool Editando() const;
    Variant VendaAtual() const;
    void ReabreDev(TQuery *query, const Variant &nfcod);
    bool carregando_ = false;
    QString obsCarregada_;

private:
    void MontaDados();
    void MontaTela();
    // The sale's items and lots with their returned sums (and the items' return CFOP for the
    // chosen operation): one statement each, kept by product and packaging (and lot).
    void AbreVenda(const Variant &venda);
    void IndexaVenda();
    void CalculaItem(TDataSet &dataSet);
    void CalculaLote(TDataSet &dataSet);
    double RestanteVenda(TDataSet &dataSet, bool lote);
    void LiberaChave(bool saida);
    bool DetalheVazioDaNovaLinha(TQuery *query, const Variant &codigo) const;

    bool incluir_ = true, alterar_ = true, excluir_ = true;
    QString statusVenda_;
    QHash<QPair<int, int>, int> itensVenda_; // (product, packaging) -> row of QueryNFIV
    // (product << 32 | packaging, lot) -> row of QueryNFILoteV
    QHash<QPair<qint64, int>, int> lotesVenda_;
};

extern QPointer<TFormDevNF> FormDevNF;
