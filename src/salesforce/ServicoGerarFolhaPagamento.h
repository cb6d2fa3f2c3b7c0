#pragma once

#include <QString>

#include <functional>

class QWidget;
class TFormProcesso;

// Generates a saved, open payroll into finance, in one transaction: for every marked employee a
// payable title "CPO" with one instalment, effectivated at once as a document "LA", and the
// employee's salary advances due in the payroll's calendar month tied to the payroll
// (cpr.cprfolhacod). The payroll becomes "G".
//
// The payroll row is locked first and its status read again under the lock, so a payroll is
// generated once even when two workstations start together (the second is refused with
// "Esta Folha de Pagamento já foi gerada."). Then the advances' instalments and their documents
// are locked, each kind in key order, before they are tied: an advance settled meanwhile by
// another workstation is left out. Any failure rolls the whole run back.
//
// The simple and the full payroll share it: each generates only payrolls of its own kind
// (`folhatipo`).
class TServicoGerarFolhaPagamento
{
public:
    // Log lines: the text and its kind (0 black, 1 red, 2 maroon, 3 green); dropped when unset.
    using TInformar = std::function<void(const QString &texto, int tipo)>;

    explicit TServicoGerarFolhaPagamento(int folhacod,
                                         const QString &tipoFolha = QStringLiteral("S"));

    TInformar aoInformar;

    // Runs the generation; raises (nothing written) on a refusal or a failure.
    void Gerar();

private:
    void Informar(const QString &texto, int tipo = 0) const;

    int folhacod_;
    QString tipoFolha_;
};

// Generates the payroll inside a new processing window owned by `form`, the run's log lines in
// it; on success the window stays open with "&Fechar" enabled and is returned; a refusal or a
// failure closes it and goes on to the caller.
TFormProcesso *GerarFolhaPagamentoEmProcessamento(int folhacod, QWidget *form,
                                                  const QString &tipoFolha = QStringLiteral("S"));
