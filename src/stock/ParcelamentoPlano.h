#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// One instalment of a plan: number (from 1), due date (keeping the time of the plan's base)
// and value.
class TParcela
{
public:
    explicit TParcela(int numero) : Numero(numero) {}
    int Numero = 0;
    QDateTime Vencimento;
    double Valor = 0;
};

// The instalments of a payment plan (`plpg`) for a total: one per term of the plan's condition
// (days after the database server's date and time, in the order written), values cut to two
// decimals with the remainder on the first, due dates moved to the next business day when the
// company says so (Sessao.ParcelaDiaSemana, holidays too with Sessao.ParcelaFeriado).
// Everything is computed in the constructor. A plan without a condition (or an unknown code)
// raises "O plano de pagamento não possui condição de prazos."; a term that is not a whole
// number raises the platform's conversion error.
class TParcelamentoPlano
{
public:
    TParcelamentoPlano(int plano, double valor);
    // The same from a condition, base and business-day flags given by the caller.
    TParcelamentoPlano(const QString &condicao, double valor, const QDateTime &dataBase,
                       bool diaSemana, bool feriado);

    static inline const QString MensagemSemCondicao =
        QStringLiteral("O plano de pagamento não possui condição de prazos.");

    std::vector<std::unique_ptr<TParcela>> Parcelas;
    int Plano = 0;
    QString Condicao;
    int Quantidade = 0;
    double Total = 0;
    QDateTime DataBase;

private:
    void Calcula(bool diaSemana, bool feriado);
};
