#pragma once

#include <QString>

#include <functional>

class QWidget;
class TDMFolhaPagamentoCompleta;
class TFormProcesso;

// Generates a saved, open full payroll into finance, in one transaction owned by the run, on the
// screen's data module: per marked employee up to seven payable titles "CPO" with one instalment
// each — the net pay, the employee's INSS, the employer's INSS, the employer's transport, meal
// and food voucher values and the FGTS — each to its own configured account, with the one
// configured charge type. A kind whose amount, rounded to the cent (halves away from zero), is
// not above zero writes nothing. The employee's salary advances due in the payroll's calendar
// month are tied to the payroll and the payroll becomes "G".
//
// - The seven accounts and the charge type are read once and checked in the kinds' order
//   ("Salário", "INSS do Funcionário", "INSS Empregador", "VT Empregador", "VR Empregador",
//   "VA Empregador", "FGTS") before anything is written, whatever the amounts.
// - Whether payables need authorisation (`conf.confusaautorizacaocpag` "S") is read once per
//   run: then every title and instalment is "P" and no document is written; otherwise the title
//   is "A", the instalment "E", with its document "LA", history and link.
// - The payroll row is locked first and its status read again under the lock ("Esta Folha de
//   Pagamento já foi gerada."), then the list is read again as saved: a second workstation
//   never generates it twice, nor from an older list. Then the advances are locked as the simple
//   payroll's generation locks them. Any failure rolls the whole run back.
class TServicoGerarFolhaPagamentoCompleta
{
public:
    // Log lines: the text and its kind (0 black, 1 red, 2 maroon, 3 green); dropped when unset.
    using TInformar = std::function<void(const QString &texto, int tipo)>;

    explicit TServicoGerarFolhaPagamentoCompleta(TDMFolhaPagamentoCompleta *dm);

    TInformar aoInformar;

    // Runs the generation of the module's current payroll; raises (nothing written) on a
    // refusal or a failure.
    void Gerar();

private:
    void Informar(const QString &texto, int tipo = 0) const;

    TDMFolhaPagamentoCompleta *dm_;
};

// Generates the module's payroll inside a new processing window owned by `form`, as the simple
// payroll's GerarFolhaPagamentoEmProcessamento does.
TFormProcesso *GerarFolhaPagamentoCompletaEmProcessamento(TDMFolhaPagamentoCompleta *dm,
                                                          QWidget *form);
