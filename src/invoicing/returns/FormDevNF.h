#pragma once

#include "core/forms/FormBase.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/rtl/Variant.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>

class TDataSet;
class TDataSource;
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
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    // "Nota fiscal já cadastrada." (information) and a silent abort when the company already
    // has the return's number and series from its client.
    void ValidarNF();
    void MostraTotalDevolucao(TDataSet &dataSet);

    void tbNovoClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbImprimirClick(QObject *sender);

    void QueryDevAfterScroll(TDataSet &dataSet);
    void QueryNFIDevAfterScroll(TDataSet &dataSet);
    void QueryNFIDevBeforePost(TDataSet &dataSet);
    void QueryNfiLoteDevBeforePost(TDataSet &dataSet);
    void QueryNFIDevnfiqtdeValidate(TField &field);
    void DsDevStateChange();
    void DBEditOPNFCodChange(QObject *sender);
    void DBEditOPNFCodExit(QObject *sender);
    void PageControl1Change(QObject *sender);
    void DBGridNFIDevKeyPress(QObject *sender, QChar &key);

    bool Carregando() const { return carregando_; }
    QString StatusVenda() const { return statusVenda_; }

private:
    void MontaDados();
    void MontaTela();
    bool Editando() const;
    // The sale's items and lots with their returned sums (and the items' return CFOP for the
    // chosen operation): one statement each, kept by product and packaging (and lot).
    void AbreVenda(const Variant &venda);
    void IndexaVenda();
    Variant VendaAtual() const;
    void CalculaItem(TDataSet &dataSet);
    void CalculaLote(TDataSet &dataSet);
    double RestanteVenda(TDataSet &dataSet, bool lote);
    void LiberaChave(bool saida);
    void ReabreDev(TQuery *query, const Variant &nfcod);
    bool DetalheVazioDaNovaLinha(TQuery *query, const Variant &codigo) const;

    bool carregando_ = false;
    bool incluir_ = true, alterar_ = true, excluir_ = true;
    QString statusVenda_;
    QString obsCarregada_;
    QHash<QPair<int, int>, int> itensVenda_; // (product, packaging) -> row of QueryNFIV
    // (product << 32 | packaging, lot) -> row of QueryNFILoteV
    QHash<QPair<qint64, int>, int> lotesVenda_;
};

extern QPointer<TFormDevNF> FormDevNF;
