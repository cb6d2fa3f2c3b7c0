#pragma once

#include "core/forms/FormBase.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>

class TBitBtn;
class TComboBox;
class TDateTimePicker;
class TLabel;

// What one of the fiscal books' period requests is: its screen, its action and where the request
// goes (a report of the Java viewer, or an operation of the print manager).
struct TDefinicaoLFPeriodo
{
    const char *Nome;
    QString Titulo;
    QString Botao;
    // The viewer's report; empty: the print manager's operation.
    QString Relatorio;
    QString Operacao;
    // "Dt. Lançamento", "Dt. Emissão", "Dt. Saída", sent as P_TPDT.
    bool TipoData = false;
    // One date ("Estoque de:"), sent as P_DTINI, and no P_DTFIM.
    bool DataUnica = false;
};

// The base of the fiscal books' period requests: the period (or one date), the company, the
// user's trade name, the request to the viewer ("VIS", flag "N") or to the print manager, and
// "&Sair". Each book is its definition on this base. Esc closes, F1 help, Enter as Tab.
class TFormLFPeriodo : public TFormBase
{
    Q_OBJECT
public:
    TComboBox *ComboData = nullptr; // the kind of date, when the book has one
    TLabel *LabelInicio = nullptr;
    TDateTimePicker *DtInicio = nullptr;
    TLabel *LabelFim = nullptr;
    TDateTimePicker *DtFim = nullptr; // none for a single date
    TBitBtn *bbGerar;
    TBitBtn *bbSair;

    const TDefinicaoLFPeriodo &Definicao() const { return definicao_; }

    // The request's parameters, one "NAME=value" each: P_EMP, P_USU (the user's trade name),
    // P_TPDT (with a kind of date), P_DTINI, P_DTFIM (not for a single date).
    QStringList Parametros() const;
    // The same as the print manager takes them: "&" pairs, values encoded.
    QString ParametrosGerenciador() const;
    // The action button: the request.
    void bbGerarClick(QObject *sender);

    void FormShow(QObject *sender) override;

protected:
    TFormLFPeriodo(QWidget *parent, const TDefinicaoLFPeriodo &definicao);

private:
    TDefinicaoLFPeriodo definicao_;
};

// "Registro de Apuração do ICMS" (key "formlfapicms"): print manager "APURACAO_ICMS".
class TFormLFApICMS : public TFormLFPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFApICMS(QWidget *parent = nullptr);
    ~TFormLFApICMS() override;
};

// "Apuração de Venda para CPF" (key "frmlfapvencpf", item "contrvencpf").
class TFrmLFApVenCPF : public TFormLFPeriodo
{
    Q_OBJECT
public:
    explicit TFrmLFApVenCPF(QWidget *parent = nullptr);
    ~TFrmLFApVenCPF() override;
};

// "Registro de Crédito Outorgado" (key "formlfcredout").
class TFormLFCredOut : public TFormLFPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFCredOut(QWidget *parent = nullptr);
    ~TFormLFCredOut() override;
};

// "Registro de Entradas" (key "formlfregent"): the period kept in the company's configuration
// (01/01/1500 while it holds none).
class TFormLFRegEnt : public TFormLFPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFRegEnt(QWidget *parent = nullptr);
    ~TFormLFRegEnt() override;
};

// "Registro de Inventário" (key "formlfreginv"): the stock of one date.
class TFormLFRegInv : public TFormLFPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFRegInv(QWidget *parent = nullptr);
    ~TFormLFRegInv() override;
    void FormShow(QObject *sender) override;
};

// "Registro de Saídas" (key "formlfregsaicpf", item "contlfregsaicpf"): exits by CNPJ/CPF.
class TFormLFRegSaiCPF : public TFormLFPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFRegSaiCPF(QWidget *parent = nullptr);
    ~TFormLFRegSaiCPF() override;
};

extern QPointer<TFormLFApICMS> FormLFApICMS;
extern QPointer<TFrmLFApVenCPF> FrmLFApVenCPF;
extern QPointer<TFormLFCredOut> FormLFCredOut;
extern QPointer<TFormLFRegEnt> FormLFRegEnt;
extern QPointer<TFormLFRegInv> FormLFRegInv;
extern QPointer<TFormLFRegSaiCPF> FormLFRegSaiCPF;
