#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TDataSource;
class TDBGrid;
class TEdit;
class TGradeParcelasNegociadas;
class TLabel;
class TMemo;
class TQuery;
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

    TEdit *EditCodigo;
    TEdit *EditCliCod;
    TEdit *EditCliDes;
    TEdit *EditOpnfCod;
    TEdit *EditOpnfDes;
    TEdit *EditCentroCustoCod;
    TEdit *EditContaCod;
    TEdit *EditDtEmi;
    // the service entry line: code, quantity, total; Enter in the total adds the service
    TEdit *EditServCod;
    TEdit *EditServDes;
    TEdit *EditQtde;
    TEdit *EditValor;
    TDBGrid *DBGridServi;
    TEdit *EditVlTotal;
    // the instalment generator: count, collection type, interval, first due date (Enter)
    TEdit *EditNumParc;
    TEdit *EditCobCod;
    TEdit *EditIntervalo;
    TEdit *EditDtVenc;
    TDBGrid *DBGridServPlpg;
    TLabel *lbTotal;
    TLabel *lbDiferenca;
    TMemo *MemoObs;

    // the note shown (servcod, company): the deletion dialog's source
    TQuery *QServ;
    TDataSource *DsServ;
    TQuery *QServi;
    TQuery *QServPlpg;
    TDataSource *DsServi;
    TDataSource *DsServPlpg;
    TGradeParcelasNegociadas *GradeParcelas;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    // Bills the note shown (a question unless its operation is an entry) in one transaction.
    void tbFaturarClick(QObject *sender);
    // Cancels the note shown through the deletion-with-reason dialog; a billed note is refused.
    void tbExcluirClick(QObject *sender);
    // Shows a saved note of the company (typed in "Código" while not editing): header, items,
    // instalments and observation; the fields it has and the screen does not are kept for the
    // save.
    void CarregaNota(int servcod);
    void FormShow(QObject *sender) override;
    // Enter moves to the next control; in EditValor it adds the service, in EditDtVenc it
    // generates the instalments.
    void FormKeyPress(QObject *sender, QChar &key) override;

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
    void AdicionaServico();
    void GeraParcelas();
    void AtualizaTotal();
    double Total() const;
    bool Editando() const { return editando_; }

    bool editando_ = false;
    int codigo_ = 0;
    QString observacaoCarregada_;
    TNotaServico *carregada_ = nullptr; // what the note held when loaded (nullptr: new)
};

extern QPointer<TFormPVServ> FormPVServ;

// The client of a service note: his name when he exists and passes the note's client check
// (VerificaClientePedido with TextosVerificacaoClienteServico); otherwise false with the
// refusal in `recusa`.
bool SelecionaClienteServico(int cliparcod, int empresa, QString &nome, QString &recusa);
