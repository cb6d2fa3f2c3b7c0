#pragma once

#include "core/forms/FormBase.h"
#include "receiving/imports/DevolucaoNotaEntrada.h"

#include <QPointer>
#include <QString>

class TCriadorLookup;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMaskEdit;
class TMemo;
class TMemTable;
class TPageControl;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Devolução de Notas Fiscais p/ Fornecedor" (form key "formnfdev", menu "codevfor"): goods of
// one posted entry invoice sent back to its supplier. The clerk names the supplier, a return
// operation and a reason, picks the entry invoice (TFormLNF in its supplier-return mode), types
// the quantities to return per item and lot and, when the company allows, the instalments of
// a receivable against the supplier, and saves. What is returnable, the rules and the save are
// DevolucaoNotaEntrada's; the screen holds the header, the items, lots and instalments in
// memory, and shows a stored return read-only.
class TFormNFDev : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNFDev(QWidget *parent = nullptr);
    ~TFormNFDev() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbImprimir, *tbBuscar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabDevolucao, *TabItens;
    TEdit *nfparcod, *EditFornDes, *nfopnfcod, *EditOpNFDes, *nfdevolnum, *nfdevolserie, *nfnum,
        *nfdtsai, *nfvl, *nfmotivdevolnfcod, *EditTDVNFDes, *EditTDVNFPenalidade;
    TSpeedButton *bbForn, *bbOpNF, *bbLnf, *bbTDVNF, *bbTC;
    TRadioGroup *RGTipoFrete;
    TMemo *Mnfobs;
    TGroupBox *GroupParcelas, *GroupLotes;
    TEdit *EditParc, *EditTCCod, *EditTCDes, *Edit17;
    TMaskEdit *MkVenc;
    TMemTable *QueryNFI, *QueryNFILote, *QueryCPRPg;
    TDataSource *DsNFI, *DsNFILotes, *DsCPRPg;
    TDBGrid *DBGridNFEntr, *DBGridNFILotesEntr, *DBGridParcelas;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void bbLnfClick(QObject *sender);
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // The entry invoice chosen: the returnable items and lots shown; a failure shows its text
    // and leaves the return without an entry invoice and without items.
    void CarregaItensDevolucao();
    // The instalment typed in the panel added (or the one of its number replaced), the
    // instalments renumbered 1..n by due date; false when a check refused it.
    bool IncluiParcela();
    void AtualizaTotalDevolucao();
    // The item grid searched by the column's field.
    void LocalizaPorColuna(const QString &campo);
    // A stored return shown read-only (its items, lots, instalments and descriptions).
    void MostraNota(int nfcod);

    bool Inserindo() const { return inserindo_; }
    int NotaMostrada() const { return nfcod_; }
    // The return as the save takes it.
    TNotaDevolucaoEntrada Nota() const;

private:
    void MontaTela();
    void MontaDados();
    void HabilitaEdicao(bool editar);
    void Limpa();
    void AtualizaOperacao();
    void CodigoCabecalho(QObject *sender, TEdit *codigo, TEdit *descricao, TCriadorLookup *lookup,
                         QString &anterior, QString &descricaoAnterior);
    void FiltraLotes();
    void QueryNFIBeforePost();
    void QueryNFILoteBeforePost();
    void DescartaCarga();

    TCriadorLookup *lkForn_ = nullptr, *lkOpnf_ = nullptr, *lkTdvnf_ = nullptr, *lkTC_ = nullptr;
    QString fornAnterior_, fornDesAnterior_, opAnterior_, opDesAnterior_, tdvAnterior_,
        tdvDesAnterior_;
    bool inserindo_ = false;
    bool carregando_ = false;
    bool permiteTitulo_ = false;
    int nfcod_ = 0;
    int entrada_ = 0;
    QDateTime emissao_;
    TCargaDevolucao carga_;
};

extern QPointer<TFormNFDev> FormNFDev;
