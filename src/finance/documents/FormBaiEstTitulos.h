#pragma once

#include "finance/receivables/FormBaiEst.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

// The points in which the two settlement-reversal screens of the financial documents differ,
// as data (the rest of the behaviour is one class).
struct TLadoEstornoTitulos
{
    QString Nome;      // the screen's component name
    QString Caption;   // "Estorno de baixas a pagar" …
    QString TipoConta; // "PAGAR" / "RECEBER"
    // documents
    QString Tipos;
    // SQL shape and invoice filter: one bound statement serves both (the filter looks for the
    // typed digits inside the invoice number either way)
    // extra filters "N.Número" and "Obs."
    bool FiltrosNossoNumeroObs = false;
    // invoice column: number and instalment joined
    bool NotaComParcela = false;
    // "Qualquer Data" ticked clears the date kind
    bool QualquerDataLimpaTipo = false;
    // settlement movement sought: its nature ("D" payables, "C" receivables)
    QString NaturezaMovimento;
    // the document's other movements reversed too
    bool EstornaOutrosMovimentos = false;
    // order of checks on "&Estornar": the question first
    bool PerguntaAntesDeVerificar = false;
    // errors during the run go to the application's handler (else a warning)
    bool ErrosAoTratadorAplicacao = false;
    // after the run: the selection again after every press that ends without error (else only
    // after a run without error)
    bool SelecionaSempre = false;
};

// The settlement reversal of payable and receivable documents: the marked settled documents
// reversed one by one, each in its own transaction: the document (and the others of its
// grouped movement) locked and read again, the settlement's movement set "X" through the
// program's one reversal of a movement (unless the document goes back to "AN"), the status
// before the settlement, the settlement's dates, interest and discount cleared, a history row.
// TFormBaiEstCR and TFormBaiEstCP are this class with their side's data.
class TFormBaiEstTitulos : public TFormBaiEst
{
    Q_OBJECT
public:
    TFormBaiEstTitulos(QWidget *parent, const TLadoEstornoTitulos &lado);
    ~TFormBaiEstTitulos() override;

    const TLadoEstornoTitulos &Lado() const { return lado_; }

    void FormShow(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;
    void ToolButton3Click(QObject *sender);

    // The reversal of the marked rows (the dataset filtered to them), each document in its own
    // transaction, "Documento estornado com sucesso." after each; the first failure stops the
    // run and goes to the caller, the documents reversed before it stay reversed.
    void EstornaBaixas();

protected:
    QString TiposDocumento() const override { return lado_.Tipos; }
    bool NotaComParcela() const override { return lado_.NotaComParcela; }
    int ModoTotal() const override { return 1; }

private:
    // One document, with the others of its grouped movement when it has one (each of them
    // marked, else refused); the codes reversed.
    QList<int> EstornaBaixaDocumento(int codigo, int empresa, const QSet<int> &marcados);
    // The closed-register refusal for the register on the day.
    void ValidaEstorno(int codigo, int empresa, int caixa, const QDate &dia) const;
    void CheckQDataClick(QObject *sender);

    TLadoEstornoTitulos lado_;
};

// The grid columns of the twins.
const QList<TColunaGradeBaixa> &ColunasEstornoTitulos();

class TFormBaiEstCR : public TFormBaiEstTitulos
{
    Q_OBJECT
public:
    explicit TFormBaiEstCR(QWidget *parent = nullptr);
    static TLadoEstornoTitulos LadoReceber();
};

class TFormBaiEstCP : public TFormBaiEstTitulos
{
    Q_OBJECT
public:
    explicit TFormBaiEstCP(QWidget *parent = nullptr);
    static TLadoEstornoTitulos LadoPagar();
};

extern QPointer<TFormBaiEstCR> FormBaiEstCR;
extern QPointer<TFormBaiEstCP> FormBaiEstCP;
