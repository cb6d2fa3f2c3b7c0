#pragma once

#include <QString>

#include <functional>

// Billing and effectivation of a service note.
//
// TServicoPVServFaturar bills the note through "f_realizar_faturamento_nfs" inside the caller's
// transaction (none of its own): a note already "FT" is left alone; the reservation is
// recomputed after every call ("f_tratar_reserva"), before the result is looked at; a refusal
// raises "Erro no Faturamento da Nota de Serviço " + code + " - " + the server's text; a note of a
// management-only operation ("G") is effectivated at once.
//
// TServicoPVServEfetivar settles the open instalments of a billed note's title into the
// company's automatic-effectivation cash register, or marks the note effectivated when none is
// left; a note that refers to goods invoices is never effectivated here. It reports each step
// to OnMensagem (type 0) and runs in a transaction of its own only when none is open.
class TServicoPVServFaturar
{
public:
    // "Informe o código do serviço para faturamento." for code 0.
    explicit TServicoPVServFaturar(int servcod);
    void Executar();

private:
    int servcod_;
};

class TServicoPVServEfetivar
{
public:
    explicit TServicoPVServEfetivar(int servcod);
    void Executar();

    std::function<void(const QString &mensagem, int tipo)> OnMensagem;

private:
    void Mensagem(const QString &texto) const;
    int servcod_;
};
