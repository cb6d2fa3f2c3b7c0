#pragma once

#include "core/forms/FormBase.h"
#include "invoicing/operations/CartaCorrecao.h"

#include <QPointer>
#include <QString>

class TBitBtn;
class TComboBox;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Carta de Correção Eletrônica - NFCCe" (form key "formnfcce"): a correction letter of an own
// invoice. Novo chooses the invoice and shows its current values beside empty new ones (the
// latest letter's corrections repeated but for the names); Gravar applies the corrections and
// records the letter (GravaCartaCorrecao); Buscar shows an invoice without a letter, so that
// its letters can be printed; Imprimir asks the report viewer for them. Modes: idle, and
// editing after Novo (the new values typed, Gravar and the list buttons enabled).
// The service-note twin (TFormNFCCeServ) is this screen over `serv`: the constructor's texts
// and statements say what differs.
class TFormNFCCe : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNFCCe(QWidget *parent = nullptr);
    ~TFormNFCCe() override;

    // The texts and statements of one kind of document.
    struct TTextos
    {
        TDocumentoCarta Documento;
        QString Nome; // objectName
        QString Caption;
        QString TituloPainel;
        QString AbaCabecalho;
        QString AbaItens;
        QString Relatorio;
        QString SQLDocumento;  // QueryNF: the document by :0
        QString SQLItens;      // QueryNFI: its items by :0
        QString SQLNovo;       // tbNovo's search
        QString SQLBuscar;     // tbBuscar's search
        QString SQLDescricoes; // party's tax number and name, operation's description
        QString SQLAtuais;     // current address, names and observation
        QString CampoCodigo;   // nfcod / servcod
        QString CampoOperacao; // nfopnfcod / servopnfcod
        QString CampoFrete;    // nftipofrete / servtipofrete
        QString CampoProduto;  // nfiprocod / serviproservcod
    };
    static TTextos TextosNota();
    // The session's company in a statement, read from the database session.
    static QString SQLEmpresaSessao();
    // The recipient's current address joined as "e" on `parceiro` (a column of the statement):
    // the client's delivery address, or the party's own for a party that is not a client.
    static QString SQLEnderecoDestinatario(const QString &parceiro);

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbBuscar;
    TToolButton *tbGravar;
    TToolButton *tbImprimir;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBoxNF;
    TDBEdit *DBEditCodigo;
    TDBEdit *DBEditNum;
    TDBEdit *DBEditSerie;
    TDBEdit *DBEditOpNF;
    TEdit *EditOpNFDes;
    TDBEdit *DBEditDtEmi; // invoices only
    TDBEdit *DBEditDtSai; // invoices only
    TDBEdit *DBEditCadHorario;
    TEdit *EditForDes;
    TEdit *EditCNPJ;
    TPageControl *PageControl1;
    TTabSheet *TabSheetNF;
    TTabSheet *TabSheetItens;
    TEdit *EditEnderecoAtual;
    TEdit *EditEnderecoNovo;
    TEdit *EditBairroAtual;
    TEdit *EditBairroNovo;
    TEdit *EditCEPAtual;
    TEdit *EditCEPNovo;
    TEdit *EditFoneAtual;
    TEdit *EditFoneNovo;
    TComboBox *cbTipoFreteAtual;
    TComboBox *cbTipoFreteNovo;
    TEdit *EditRazaoAtual;
    TEdit *EditRazaoNova;
    TEdit *EditFantasiaAtual;
    TEdit *EditFantasiaNova;
    TMemo *MemoObsAtual;
    TMemo *MemoObsNova;
    TDBGrid *DBGridNFI;
    TDBEdit *DBEdit16; // current CFOP
    TDBEdit *DBEdit17; // current CST (invoices only)
    TDBEdit *DBEditCFOP;
    TEdit *EditCFOPDes;
    TBitBtn *bbCFOP;
    TDBEdit *DBEditCST; // invoices only
    TEdit *EditCSTDes;
    TBitBtn *bbCST;

    TQuery *QueryNF;
    TDataSource *DsNF;
    TQuery *QueryNFI;
    TDataSource *DsNFI;

    // Current company's own fiscal invoices (":0" the number pattern).
    QString SQLNovo() const { return textos_.SQLNovo; }
    QString SQLBuscar() const { return textos_.SQLBuscar; }

    void tbNovoClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    // The letter the screen would record now, as typed (what Gravar saves).
    TDadosCarta DadosDigitados();

protected:
    TFormNFCCe(const TTextos &textos, QWidget *parent);

private:
    void MontaTela();
    void MontaDatasets();
    void LigaEventos();
    void AjustaModo();
    int CodigoDocumento() const;
    bool Editando() const;
    bool Servico() const { return textos_.Documento == TDocumentoCarta::Servico; }
    // After a search: the document's items and header descriptions.
    void CarregaDocumento();
    void LimpaNovos();
    void CarregaAtuais();
    void CarregaUltimaCarta();
    // The checks of the exit date; false stops the save.
    bool ConfereDatas();
    void ConfereDataSaida();
    void DescricoesItem();
    void ItemEmEdicao();
    void LookupCFOP(bool lista);
    void LookupCST(bool lista);
    void Grava();
    void FormCloseQuery(QObject *sender, bool &canClose);

    TTextos textos_;
};

extern QPointer<TFormNFCCe> FormNFCCe;
