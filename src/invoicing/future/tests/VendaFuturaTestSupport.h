#pragma once

// The future-sale fixture: sale and delivery operations (with their sequences), the delivery
// CFOP rule's rows, sales and their lines, a delivery request, the stock held for the client.
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "invoicing/future/ServicoEntregaVendaFutura.h"

namespace faturamento_teste {

constexpr int VendaFutura = 7401;  // exit, "GC", type VE, future delivery
constexpr int VendaFuturaG = 7402; // the same, status "G"
constexpr int Entrega = 7403;      // exit, "GC", type SR, future delivery
constexpr int EntregaG = 7404;     // the same, status "G"

class VendaFuturaTest : public TelaFaturamentoTest
{
protected:
    void SetUp() override
    {
        TelaFaturamentoTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from nfe"));
        Operacao(VendaFutura, "S", "GC", "opnfusaentregafutura = 'S'");
        Operacao(VendaFuturaG, "S", "G", "opnfusaentregafutura = 'S'");
        for (int op : {Entrega, EntregaG}) {
            Operacao(op, "S", op == Entrega ? "GC" : "G",
                     "opnftopnfcod = 'SR', opnfusaentregafutura = 'S', opnfcfop = null");
            Sequencia(op, 300);
        }
        ExecutaSQL(
            QStringLiteral("insert into cfop (cfopcod) values (5117) on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfop_devolucao) values (5922, 5117) "
                                  "on conflict (cfopcod) do update set cfop_devolucao = 5117"));
        ExecutaSQL(QStringLiteral("update par set parmuncod = null where parcod = :0"), Cliente);
    }

    // A future sale (its code) under `operacao`.
    static int VendaF(int numero, int operacao = VendaFutura) { return Nota(numero, operacao); }

    // A sale line of `qtde` units of `procod` worth `valor` (CFOP 5922, delivered as 5117).
    static void ItemVenda(int nfcod, int seq, int procod, int uvecod, double qtde, double valor)
    {
        Item(nfcod, seq, procod, uvecod, 1, qtde, valor);
        ExecutaSQL(QStringLiteral("update nfi set nficfopcod = 5922, nfivlunit = :0 where "
                                  "nfinfcod = :1 and nfiseq = :2"),
                   VarArrayOf({qtde > 0 ? valor / qtde : 0, nfcod, seq}));
    }

    static TEntregaVendaFutura Pedido(int venda, int procod, int uvecod, double qtde,
                                      int operacao = Entrega)
    {
        TEntregaVendaFutura e;
        e.Venda = venda;
        e.Operacao = operacao;
        e.OperacaoDescricao = QStringLiteral("REMESSA");
        e.Itens.push_back({procod, uvecod, qtde});
        return e;
    }

    static double EstoqueCliente(int procod)
    {
        return Numero(QStringLiteral("select coalesce(sum(estcliest), 0) from estcli where "
                                     "estcliparcod = :0 and estcliprocod = :1"),
                      VarArrayOf({Cliente, procod}));
    }

    TServicoEntregaVendaFutura servico;
};

} // namespace faturamento_teste
