#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class TDataSource;
class TQuery;
class TUpdateSQL;

// The utility bills received (electricity, gas, water, others): one serv row with a model, its
// lines in servi (one per service of proserv), and its payable title. One module per open
// screen, on the shared connection, both datasets cached.
//
// QServ: the bill of a code (parameter 0) that is not deleted ("EX"); its fields are persistent
// in the order the checks name them. QServI: its lines with the service's description, keyed
// by bill and service. Posting the bill checks, in this order: the supplier ("Informe o
// fornecedor."), the required columns ("Operação", "Cobrança", "Numero", "Serie", then the
// model), at least one line, the connection type and voltage group of an electricity bill, a
// live bill of the same company, supplier, model, number and series ("Nota Fiscal já
// cadastrada."); then the key of a new bill and who inserted or altered it, and when.
class TDMServ : public QObject
{
    Q_OBJECT
public:
    explicit TDMServ(QObject *owner = nullptr);

    TQuery *QServ = nullptr, *QServI = nullptr;
    TDataSource *DsServ = nullptr, *DsServI = nullptr;
    TUpdateSQL *UsServ = nullptr, *UsServI = nullptr;

    // Shows the bill of that code (0: none) with its lines.
    void AbreConta(int servcod);
    // Reads the lines of the bill shown.
    void AbreItens();
    // The sum of the lines' values.
    double TotalItens() const;

    void QServNewRecord();
    void QServBeforePost();
};

// What the screen gives the save besides the datasets.
struct TGravacaoContaServico
{
    QDate Vencimento;
    int Conta = 0, CentroCusto = 0; // the operation's account and cost centre; 0 for none
    // The observation, written when it differs from the text loaded.
    QString Observacao;
    QString ObservacaoCarregada;
};

// The save of a bill being inserted or altered: status "FT", the ICMS and ICMS ST sums from its
// lines, the header posted (its checks), the lines given the new key; then in one transaction
// the bill, its lines, the observation and its payable title (one instalment due on
// `Vencimento`; with its document unless the company's payables need authorisation). The caches
// are confirmed and the bill read again after the commit. A failure leaves nothing written and
// the bill in the caches; a bill already stored ("Nota Fiscal já cadastrada.") is said so.
void GravaContaServico(TDMServ &dm, const TGravacaoContaServico &gravacao);

// The checks of a deletion before its question: "Esse nota de serviço já está excluída." when
// the bill is deleted, "Não é possível excluir essa nota de serviço pois o financeiro já foi
// alterado." when a document of the bill's title left "LA". Raises the refusal.
void VerificaExclusaoContaServico(int servcod);
// The deletion: the bill "EX", every instalment of its title "X" and each document "EX" with
// its history row; in one transaction that locks the bill, then the title's instalments and
// documents, and checks both again under the locks.
void ExcluiContaServico(int servcod);
