#pragma once

#include "core/forms/FormBase.h"

#include <QDate>
#include <QPointer>
#include <QString>

class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Transferência entre Caixas" (form key "formtransf"; one instance, FormTransfCaixa): one
// transfer at a time, a "TR" debit in the origin and a "TR" credit in the destination, each half
// naming the other (cxmvdoccod), paid in money or with a cheque of the origin account.
class TFormTransfCaixa : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTransfCaixa(QWidget *parent = nullptr);
    ~TFormTransfCaixa() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxDebito, *GroupBoxCredito, *GroupBoxCheque;
    TEdit *EditCxDCod, *EditCxDDes, *EditContaD, *EditContaDDes, *EditTCCod, *EditTCDes;
    TSpeedButton *bbCxD, *bbContaD, *bbTC;
    TEdit *EditNCheque, *EditAg, *EditCC, *EditEmitente;
    TDateTimePicker *DTPDConcD;
    TEdit *EditObsDeb;
    TEdit *EditCxCCod, *EditCxCDes, *EditContaC, *EditContaCDes;
    TSpeedButton *bbCxC, *bbContaC;
    TDateTimePicker *DTPDConcC;
    TEdit *EditObsCred;
    TEdit *EditValor;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void bbCxCClick(QObject *sender);
    void bbTCClick(QObject *sender);
    // Empty observations get "Deb.Transf-Cx.Dest:" / "Cred.Transf-Cx.Orig:" with the codes.
    void PreencheObservacoes();
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    // True when the collection type typed is a cheque type.
    bool TipoCheque() const;
    bool EmEntrada() const { return emEntrada_; }

    // The transfer itself in one transaction owned by `dono` (see the folder's README): the
    // cheque when `cheque`, then the two halves with their history rows. Returns the debit's
    // code.
    struct TTransferencia
    {
        int Origem = 0, Destino = 0, ContaDebito = 0, ContaCredito = 0;
        double Valor = 0;
        QDate ConciliacaoDebito, ConciliacaoCredito;
        QString ObsDebito, ObsCredito;
        bool Cheque = false;
        QString NumeroCheque, Agencia, ContaCorrente, Emitente;
    };
    static int Transfere(const void *dono, const TTransferencia &t);

private:
    void MontaTela();
    void DefineEntrada(bool entrada);
    void LimpaEntrada();
    void AtualizaCheque();

    bool emEntrada_ = false;
    TCriadorLookup *lookupDestino_ = nullptr;
    TCriadorLookup *lookupCobranca_ = nullptr;
};

extern QPointer<TFormTransfCaixa> FormTransfCaixa;
