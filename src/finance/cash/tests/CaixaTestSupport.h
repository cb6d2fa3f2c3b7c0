#pragma once

// The cash book's test fixture: registers, a movement type, accounts and parties made once per
// program; each test starts without movements, bank-statement lines or history rows, with the
// cash screens registered. Mov builds one movement.
#include "core/tests/ValidacaoTestSupport.h"

#include "finance/cash/RegistroTelasCaixa.h"
#include "shell/RegistroTelas.h"

#include <cmath>

namespace {

constexpr int Loja = 7601;  // a cash register
constexpr int Banco = 7602; // a bank account
constexpr int ClienteA = 5601;
constexpr int ClienteB = 5602;

class CaixaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (5601, 'CLIENTE A'), (5602, "
                 "'CLIENTE B') on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) values (7601, 5001, "
                 "'LOJA', 'A', 'CAIXA'), (7602, 5001, 'BANCO X', 'A', 'BANCO') on conflict do "
                 "nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9601, 'MANUAL', "
                 "'MN') on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (8601, 'DINHEIRO'), (8602, 'BOLETO') on "
                 "conflict do nothing",
                 "insert into grupo_conta (gc_id, gc_descricao) values (8651, 'RECEITAS'), "
                 "(8652, 'DESPESAS') on conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id) values "
                 "(8661, 'VENDAS', 'R', 8651), (8662, 'ALUGUEL', 'D', 8652) on conflict do "
                 "nothing",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (8671, "
                 "'LOJA', 3) on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The transfer movement type ("TR") and an income ("E") and an outgoing ("S") account.
    static void CriaTiposTransferencia()
    {
        for (const char *sql :
             {"insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9602, "
              "'TRANSFERENCIA', 'TR') on conflict do nothing",
              "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id) values "
              "(8663, 'ENTRADA', 'E', 8651), (8664, 'SAIDA', 'S', 8652) on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        for (const char *sql : {"update cxmv set cxmvcxmvofxcod = null", "delete from cxmvofx",
                                "delete from cxf", "delete from cxmvs", "delete from cxmv",
                                "update cx set cxusaofx = 'N' where cxcod in (7601, 7602)"})
            ExecutaSQL(QString::fromLatin1(sql));
        LimpaRegistroTelas();
        RegistrarTelasCaixa();
    }

    // A movement of the register: value signed by nature (+ credit, - debit), its value date
    // (launched at 10:00 of the launch day, the value date unless given), party, account and
    // collection type; reconciled when `conciliado`.
    static void Mov(int codigo, int caixa, double valor, const QDate &conc, int parceiro = ClienteA,
                    const QDate &lanc = QDate(), bool conciliado = false, const char *status = "B",
                    int tc = 8601, const QString &numdoc = QString())
    {
        ExecutaSQL(
            QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, cxmvsta, "
                           "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvparcod, "
                           "cxmv_conta_id, cxmv_cc_id, cxmvtccod, cxmvcheckdt, cxmvnumdoc) values "
                           "(:0, 5001, 9601, :1, :2, :3, :4, :5, :6, :7, :8, 8671, :9, :10, :11)"),
            VarArrayOf(
                {Variant(codigo), Variant(QString::fromLatin1(status)),
                 Variant(valor >= 0 ? QStringLiteral("C") : QStringLiteral("D")), Variant(caixa),
                 Variant(QDateTime(lanc.isValid() ? lanc : conc, QTime(10, 0))), Variant(conc),
                 Variant(std::abs(valor)), Variant(parceiro), Variant(valor >= 0 ? 8661 : 8662),
                 Variant(tc), conciliado ? Variant(QDateTime(conc, QTime(18, 0))) : Variant::Null(),
                 Variant(numdoc.isEmpty() ? QStringLiteral("D%1").arg(codigo) : numdoc)}));
    }
};

const QDate D1(2026, 5, 1);
const QDate D5(2026, 5, 5);
const QDate D6(2026, 5, 6);
const QDate D7(2026, 5, 7);

} // namespace
