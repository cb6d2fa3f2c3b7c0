#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

#include <vector>

class TBitBtn;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGradeParcelasNegociadas;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TRadioGroup;
class TToolButton;
struct TNotaServico;

// "Notas de Serviço" (form key "formpvserv"): a service note typed by the user. The client
// (checked by SelecionaClienteServico), the operation, cost centre and account, the services
// typed one by one on the entry line, the negotiated instalments (the grid shared with the order
// screen) and the observation; Gravar saves it through GravaNotaServico. One instance
// (FormPVServ).
class TFormPVServ : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPVServ(QWidget *parent = nullptr);
    ~TFormPVServ() override;

    TToolButton *tbNovo = nullptr;
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbExcluir = nullptr;
    TToolButton *tbFaturar = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *ToolButton5 = nullptr; // "Impr.Rasc.NF"
    TToolButton *tbEnviar = nullptr;    // "NFe", not shown
    TToolButton *tbNFse40 = nullptr;    // the companion NFS-e sender

    // Below the header: "Nota" (transport and work, instalments, observation), "Itens da Nota",
    // "NFE's Referenciadas" and "Dados Sefaz" (the electronic note's answer, read only)
    TPageControl *PageControl1;
    TTabSheet *TabNota, *TabItens, *TabNotas, *TabSefaz;
    // inside "Nota": the instalments and the observation (its caption tells a note that has one)
    TPageControl *PageControl2;
    TTabSheet *TabParcelas, *TabObs;

    TEdit *EditCodigo;
    // the top group: " Código => " and the note's code; the client's code, name and trade name
    // repeated from "Nota"
    TPanel *PanelCodigo;
    TEdit *DBEdit26, *EditClides2, *EditFantDes2;
    TEdit *EditCliCod;
    TBitBtn *sbCli; // "+": the client register
    // the client's trade name, CNPJ/CPF, credit limit and available limit; the operation's
    // status; the note's status (DBEdit1), creation time (DBEdit3) and launch date (DBEdit4)
    TEdit *EditFantDes, *EditCNPJCPFDes, *EditLimDes, *EditLimDispDes, *EditOPNFSta;
    TDBEdit *DBEdit1, *DBEdit3, *DBEdit4;
    TEdit *EditCliDes;
    TEdit *EditOpnfCod;
    TEdit *EditOpnfDes;
    TEdit *EditCentroCustoCod;
    TEdit *EditContaCod;
    TEdit *EditDtEmi;
    // number and series of the note: typed only for an operation of nature "E"
    TEdit *EditNFNum;
    TEdit *EditNFSerie;
    // freight ("0" Emitente, "1" Destinatário, "2" Terceiros, "9" Sem Frete), carrier, vehicle,
    // worked area (DBEdit7) and hours (DBEdit8)
    TRadioGroup *DBRadioGroup1;
    TEdit *DBEditTranspCod;
    TEdit *EditTranspDes;
    TEdit *DBEditVeiCod;
    TEdit *EditVeiDes;
    TEdit *DBEdit7;
    TEdit *DBEdit8;
    // the service entry line: code, quantity, total; Enter in the total adds the service
    TEdit *EditServCod;
    TEdit *EditServDes;
    TEdit *EditQtde;
    TEdit *EditValor;
    // the line's extras: unit value, observation, provider, date rendered, area; and, in a
    // company of the Federal District only, the CNAE, the service-list item and the municipal
    // tax code
    TEdit *EditVlVendaUnit;
    TEdit *EditServIObs;
    TEdit *EditPrestCod;
    TEdit *EditPrestDes;
    TEdit *EditDtPrest;
    TEdit *EditArea;
    TEdit *EditCNAECod;
    TEdit *EditLCCod;
    TEdit *EditTribMunCod;
    TDBGrid *DBGridServi;
    // the note's total, below the pages (Enter checks the NF-e data while editing)
    TEdit *DBEditValor;
    // the instalment generator: count, collection type, interval, first due date (Enter)
    TEdit *EditNumParc;
    TEdit *EditCobCod;
    TEdit *EditIntervalo;
    TEdit *EditDtVenc;
    TDBGrid *DBGridServPlpg;
    TLabel *lbTotal;
    TLabel *lbDiferenca;
    TMemo *MemoObs;
    // the goods invoices the note refers to: added through "Adicionar Notas", removed by a
    // double click while editing; written when the note is saved
    TDBGrid *DBGridNotas;
    TBitBtn *bbIncluirNotas;
    // the list buttons of the code edits (the listing of RetornaSQLLookupServ)
    TBitBtn *bbCli, *bbOPNF, *bbCentroCusto, *bbConta, *bbTransp, *bbVei, *bbProServ, *bbPrest,
        *bbCob;
    TEdit *EditCentroCustoDes;
    TEdit *EditContaDes;
    TEdit *EditCobDes;
    // The note's collection type and plan: kept from the client (or the note loaded), not shown;
    // their list buttons ask for a client first.
    TEdit *DBEditTCCod, *EditTCDes, *DBEditPlPgCod, *EditPlPgDes;
    TBitBtn *bbTC, *bbPlPg;
    // the electronic note's key, protocol, receipt, message, environment, application version,
    // digest and status (QNFeServ)
    TDBEdit *DBEdit28, *DBEditNProt, *DBEditDhRecbto, *DBEditMsg, *DBEditTpAmb, *DBEditVerAplic,
        *DBEditDigVal, *DBEditCStat;
    // the Federal District's service codes: list buttons and descriptions
    TBitBtn *bbCNAE, *bbLC, *bbTribMun;
    TEdit *EditCNAEDes, *EditLCDes, *EditTribMunDes;

    // the note shown (servcod, company): the deletion dialog's source
    TQuery *QServ;
    TDataSource *DsServ;
    TQuery *QServi;
    TQuery *QServPlpg;
    TDataSource *DsServi;
    TDataSource *DsServPlpg;
    TQuery *QueryNF;
    TDataSource *DSNF;
    TQuery *QNFeServ;
    TDataSource *DsNFeServ;
    TGradeParcelasNegociadas *GradeParcelas;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    // Bills the note shown (a question unless its operation is an entry) in one transaction.
    void tbFaturarClick(QObject *sender);
    // Cancels the note shown through the deletion-with-reason dialog; a billed note is refused.
    void tbExcluirClick(QObject *sender);
    // The search dialog; the note chosen is shown.
    void tbBuscarClick(QObject *sender);
    // The note's draft ("ov_rascunho_nfserv_2vias") in the report viewer.
    void ToolButton5Click(QObject *sender);
    // The note's tax-authority dialog (TFormPVServSefaz), modal; the note shown again after.
    void tbEnviarClick(QObject *sender);
    // Starts the companion NFS-e sender ("NFSeDF" in a company of the Federal District, "NFSe"
    // elsewhere) unless it runs.
    void tbNFseXClick(QObject *sender);
    // "Adicionar Notas": the inclusion dialog for the note's client; the rows marked there that
    // are not on the list yet are appended.
    void bbIncluirNotasClick(QObject *sender);
    // Double click on a referenced invoice while editing: removed from the list after a question.
    void DBGridNotasDblClick(QObject *sender);
    // "+": the client register ("formcli").
    void sbCliClick(QObject *sender);
    // The list buttons of the collection type and plan: a client first; a bank-slip type chosen
    // tells the client's minimum for the plan's instalments.
    void bbTCClick(QObject *sender);
    void bbPlPgClick(QObject *sender);
    // The lookup statements of the screen's code edits: kind 1 the description by code (:0),
    // kind 2 the listing by description (:0 the typed text with wildcards).
    void RetornaSQLLookupServ(QObject *sender, int tipo, QString &sql) const;
    // Shows a saved note of the company (typed in "Código" while not editing): header, items,
    // instalments and observation; the fields it has and the screen does not are kept for the
    // save.
    void CarregaNota(int servcod);
    void FormShow(QObject *sender) override;
    // Enter moves to the next control; in EditValor it adds the service, in EditDtVenc it
    // generates the instalments.
    void FormKeyPress(QObject *sender, QChar &key) override;
    // Esc while editing asks to give up the changes (the note shown again as saved); otherwise
    // it closes the screen.
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    // Closing while editing asks to save first: Cancelar keeps the screen, Sim saves (a save that
    // failed keeps the screen with what was typed), Não gives the changes up.
    void FormCloseQuery(QObject *sender, bool &podeFechar);

    // The note as the screen holds it.
    TNotaServico DadosNota() const;

private:
    void MontaTela();
    void AbreGrades(int servcod);
    void HabilitaEdicao(bool editando);
    void EditCodigoExit(QObject *sender);
    void AtualizaBotoes();
    void EditCliCodExit(QObject *sender);
    void EditOpnfCodExit(QObject *sender);
    void EditServCodExit(QObject *sender);
    // A service chosen in its listing: its value proposed, nothing asked.
    void ServicoEscolhido(QObject *sender);
    // ValidaDadosNFeServico over the note as typed: the refusal shown, its control focused.
    void ValidaDadosNFeTela();
    // The code typed in the focused code edit must exist ('Código "…" inexistente!').
    void ValidaCodigoFocado() const;
    // The catalogue value of the service into the total; "1" into an empty quantity.
    void CarregaValorServico(int servico);
    // The client's trade name, CNPJ/CPF, limit and available limit (cleared for none).
    void MostraDadosCliente(int cliente);
    // The client's plan and his first collection type that is no bank slip.
    void CarregaCobrancaCliente(int cliente);
    // A client on the note ("Selecione o Cliente" otherwise, the code focused).
    bool ExigeCliente(TEdit *codigo);
    void DBEditTranspCodExit(QObject *sender);
    void DBEditVeiCodExit(QObject *sender);
    void AdicionaServico();
    // A service already on the note: alter (its values to the entry line), delete (the total
    // lowered) or cancel.
    void VerificaItemExistenteServico(int servico);
    void LimpaEntradaServico();
    void MostraPrimeirasPaginas();
    // The client is changed only while the note has no items.
    void HabilitaClienteSemItens();
    // The changes given up: the saved note shown again, or the screen emptied for a new one.
    void DesisteEdicao();
    void EditPrestCodExit(QObject *sender);
    void GeraParcelas();
    void AtualizaTotal();
    double Total() const;
    bool Editando() const { return editando_; }
    // The operation typed is of nature "E" (a service received).
    bool OperacaoEntrada() const;
    void HabilitaNumeroSerie();

    void AbreNotasReferenciadas(int servcod);

    bool editando_ = false;
    // the invoices the note referred to when loaded that its list does not show (kept on save)
    std::vector<int> referenciasOcultas_;
    int codigo_ = 0;
    QString observacaoCarregada_;
    TNotaServico *carregada_ = nullptr; // what the note held when loaded (nullptr: new)
};

extern QPointer<TFormPVServ> FormPVServ;

// The client of a service note: his name when he exists and passes the note's client check
// (VerificaClientePedido with TextosVerificacaoClienteServico); otherwise false with the
// refusal in `recusa`.
bool SelecionaClienteServico(int cliparcod, int empresa, QString &nome, QString &recusa);
