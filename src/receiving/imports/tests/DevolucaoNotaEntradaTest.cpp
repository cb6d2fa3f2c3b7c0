// Supplier returns typed against one entry invoice: what is still returnable, the rules of the
// typed quantities, and the save through the one writer of supplier returns with lots, pending
// and blocked stock and the receivable title.
#include "DevolucaoNotaEntradaTestSupport.h"

#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/EstacoesConcorrentes.h"

using namespace devolucao_entrada_teste;

namespace {

// What is still returnable: earlier returns (cancelled ones not counted) per product and per
// lot, a fully returned invoice, and products without a brand not offered.
TEST_F(DevolucaoNotaEntradaTest, ItensELotesAindaDevolviveis)
{
    const int a = ProdutoMarca(801), b = ProdutoMarca(802);
    // Brand is the only thing that sets 803 apart: it has a line of 5 units like 802, yet the
    // expected lists never contain it.
    const int sem = Produto(803, {1})[0]; // no brand
    const int nf = Entrada(31);
    Linha(nf, 1, 801, a, 10);
    Linha(nf, 2, 802, b, 5);
    Linha(nf, 3, 803, sem, 5);
    LoteEntrada(nf, 1, 801, a, 8101, 6);
    // The two lots split the line of 801, 6 + 4 = 10, so the item's balance and the balances of
    // its lots can be followed separately below.
    LoteEntrada(nf, 1, 801, a, 8102, 4);
    EXPECT_EQ(Resumo(CarregaItensDevolucao(nf, OpDevolucao)),
              (QStringList{"801:10", "802:5", "L8101:6", "L8102:4"}));
    // The helper stores the item of the return but no lot row, so the 4 units taken from lot 8101
    // are inserted by hand. The item then has 10 - 4 = 6 left, lot 8101 has 6 - 4 = 2, and lot
    // 8102 keeps its 4.
    const int primeira = Devolvida(nf, 900, 801, a, 4);
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteprocod, nfiloteuvecod, nfiloteqtde) values (:0, 1, 8101, "
                              "801, :1, 4)"),
               VarArrayOf({primeira, a}));
    // If this one counted, 4 + 6 would use up the 10 units and 801 would drop out of the list; it
    // stays at 6.
    Devolvida(nf, 901, 801, a, 6, "EX"); // cancelled: not counted
    EXPECT_EQ(Resumo(CarregaItensDevolucao(nf, OpDevolucao)),
              (QStringList{"801:6", "802:5", "L8101:2", "L8102:4"}));
    // Now 4 + 6 = 10 of 801 and 5 of 5 of 802 are gone. The 5 unreturned units of 803 do not keep
    // the invoice open, because the product is not offered, and the load raises its message
    // instead of giving an empty list.
    Devolvida(nf, 902, 801, a, 6);
    Devolvida(nf, 903, 802, b, 5);
    EXPECT_EQ(MensagemDe([&] { CarregaItensDevolucao(nf, OpDevolucao); }),
              QStringLiteral("Não há ítens disponíveis para devolução."));
}

// The return's taxes and the stock shown: CSTs by default or by their return tables, the CFOP
// of the operation or of the entry CFOP, blocked stock by the operation.
TEST_F(DevolucaoNotaEntradaTest, TributosEEstoqueDaCarga)
{
    const int a = ProdutoMarca(811);
    // With 1000 units in stock, the last number of each case tells whether blocked units were
    // taken off: 900 when they were, 1000 when they were not. The cases show that only "N"
    // subtracts them, while "S" and NULL both show the full stock.
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 100 where estprocod = 811"));
    const int nf = Entrada(32);
    Linha(nf, 1, 811, a, 10);
    const struct
    {
        // A null pointer is written to the database as NULL, which is different from an empty
        // text. Without an ICMS CST on the line the return gets "040"; without an IPI CST it stays
        // NULL and prints as "-".
        const char *cstIcms, *cstIpi, *bloqest;
        // Zero stands for NULL here. With 5202 in the entry's CFOP, the operation without CFOPs
        // still gets 5202; with NULL neither source has one and the load stops with the message
        // naming product, CFOP and operation.
        int operacao, cfopDevolucao;
        const char *esperado; // cst cstipi cfop cstpc estqtdedisp, or the message's start
    } casos[] = {
        {nullptr, nullptr, "N", OpDevolucao, 0, "040 - 5202 98 900"},
        {"000", "00", "S", OpDevolucao, 0, "000 49 5202 98 1000"},
        {"000", "00", nullptr, OpSemCfop, 5202, "000 49 5202 98 1000"},
        {"000", "00", "N", OpSemCfop, 0,
         "O produto: PRODUTO 811 não possui um cfop reverso compatível com o CFOP: 1102 para "
         "esse fornecedor \r\nou \r\na operação 7422 não possui um CFOP padrão configurado."
         "\r\nNão é possivel prosseguir com a devolução."},
    };
    // Each round rewrites every setting it depends on, the NULL ones included, so no case inherits
    // a value from the one before it.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.esperado);
        ExecutaSQL(
            QStringLiteral("update nfi set nficstcod = :0, nficstipicod = :1 where "
                           "nfinfcod = :2"),
            VarArrayOf({c.cstIcms ? Variant(QString::fromLatin1(c.cstIcms)) : Variant::Null(),
                        c.cstIpi ? Variant(QString::fromLatin1(c.cstIpi)) : Variant::Null(), nf}));
        ExecutaSQL(
            QStringLiteral("update opnf set opnfbloqest = :0 where opnfcod = :1"),
            VarArrayOf({c.bloqest ? Variant(QString::fromLatin1(c.bloqest)) : Variant::Null(),
                        c.operacao}));
        ExecutaSQL(QStringLiteral("update cfop set cfop_devolucao = :0 where cfopcod = 1102"),
                   c.cfopDevolucao ? Variant(c.cfopDevolucao) : Variant::Null());
        // Holds either the formatted line or the text of the exception, so that successful and
        // refused loads go through the same comparison.
        QString r;
        try {
            const auto carga = CarregaItensDevolucao(nf, c.operacao);
            const auto &i = carga.Itens.at(0);
            // The four texts are filled in by one call and the number by a second one, which takes
            // the place marker that is left, %5.
            r = QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(i.Texto(QStringLiteral("nficstcod")),
                         i.Campo(QStringLiteral("nficstipicod")).IsNull()
                             ? QStringLiteral("-")
                             : i.Texto(QStringLiteral("nficstipicod")),
                         i.Texto(QStringLiteral("nficfopcod")),
                         i.Texto(QStringLiteral("nficstpiscofinscod")))
                    .arg(i.Valor(QStringLiteral("estqtdedisp")));
        } catch (const Exception &e) {
            r = e.Message();
        }
        EXPECT_EQ(r, QString::fromUtf8(c.esperado));
    }
}

// The rules of a typed quantity, in their order, and the lots that must add up to their item
// (not checked under a "C" operation).
TEST_F(DevolucaoNotaEntradaTest, RegrasDasQuantidades)
{
    // The limits all differ (stock 5, fiscal stock 3, returnable 4, pending 1), so the message
    // alone tells which rule refused a quantity.
    TItemDevolucaoFornecedor i;
    i.Produto = 821;
    i.Campos = {{QStringLiteral("estqtdedisp"), 5},
                {QStringLiteral("estqtdecontdisp"), 3},
                {QStringLiteral("qtde_disp_devol"), 4},
                {QStringLiteral("qtdepend_disp_devol"), 1},
                {QStringLiteral("nfiuvecod"), 9}};
    // The status letters choose the stock rules: "G" compares with 5 and "C" with 3, and with
    // neither only the returnable 4 applies. So 4 under "GC" passes the first limit and fails the
    // second, while 5 under "" gets as far as the returnable rule. Pending comes last: 2 exceeds
    // the 1 available, and 1 exceeds a typed 0.5. The last row sits exactly on its limits, 4 and
    // 1, and is accepted.
    const struct
    {
        double qtde, pend;
        const char *status, *inicio;
    } casos[] = {
        {6, 0, "G", "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível em"},
        {4, 0, "GC", "A Quantidade a devolver deve ser menor ou igual à Quantidade Contábil"},
        {5, 0, "C", "A Quantidade a devolver deve ser menor ou igual à Quantidade Contábil"},
        {5, 0, "", "A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para"},
        {3, 2, "G", "A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade Pend"},
        {0.5, 1, "", "A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade a D"},
        {4, 1, "G", ""},
    };
    for (const auto &c : casos) {
        i.QtdeDevol = c.qtde;
        i.QtdePend = c.pend;
        const QString m = RegraItemDevolucao(i, QString::fromLatin1(c.status));
        // Every text starts with an empty one, so startsWith alone would accept any message in the
        // row that expects none; that row needs the isEmpty check.
        EXPECT_TRUE(*c.inicio ? m.startsWith(QString::fromUtf8(c.inicio)) : m.isEmpty())
            << c.qtde << " " << c.status << " "
            << RegraItemDevolucao(i, QString::fromLatin1(c.status)).toStdString();
    }
    // The item still holds 4 and 1 from the last case. A null status behaves like an empty one:
    // the fiscal limit of 3 is not applied.
    EXPECT_EQ(RegraItemDevolucao(i, QString()), QString());
    // The whole text is compared once, to fix the line breaks and the two decimals with a comma: 6
    // typed against 5 in stock.
    i.QtdeDevol = 6;
    EXPECT_EQ(RegraItemDevolucao(i, QStringLiteral("G")),
              QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade "
                             "disponível em Estoque!\r\nQtde. Devol.:6,00\r\nQtde.       :5,00"));
    // A lot has its own two rules: 3 typed against 2 available fails the first; with 2 typed, the
    // pending 3 fails the second.
    TLoteDevolucaoFornecedor l;
    l.Produto = 821;
    l.Embalagem = 9;
    l.QtdeDisponivel = 2;
    l.QtdeDevol = 3;
    EXPECT_TRUE(RegraLoteDevolucao(l).startsWith(QStringLiteral("A Quantidade a devolver")));
    l.QtdeDevol = 2;
    l.QtdePend = 3;
    EXPECT_TRUE(RegraLoteDevolucao(l).startsWith(QStringLiteral("A Quantidade Pendente")));
    l.QtdePend = 0;
    // The lot adds up to 2 and the item to 3. The message takes the lots' sum before the item's
    // quantity.
    i.QtdeDevol = 3;
    i.QtdePend = 0;
    EXPECT_EQ(ValidaLotesDevolucao({i}, {l}, QStringLiteral("G")), MensagemSomaLotes(821, 2, 3));
    // The same difference of 2 against 3 goes through here, so the sums are skipped when the
    // status is "C" alone; "GC" below still checks them.
    EXPECT_EQ(ValidaLotesDevolucao({i}, {l}, QStringLiteral("C")), QString());
    // Quantities now agree, 3 and 3, which leaves the pending sum, 1 in the lot against 0 in the
    // item, as the only difference to report.
    l.QtdeDevol = 3;
    l.QtdePend = 1;
    EXPECT_TRUE(ValidaLotesDevolucao({i}, {l}, QStringLiteral("GC"))
                    .startsWith(QStringLiteral(" A quantitdade Pendente devolvida")));
}

// 3 of 10 units worth 100,00: 30,00 and 3; the item left at 0 and its lot not stored; the rest
// numbered from 1; lots, pending stock, the NF-e row, the observation lines of IPI and ST.
TEST_F(DevolucaoNotaEntradaTest, GravaDevolucaoProporcional)
{
    const int a = ProdutoMarca(831), b = ProdutoMarca(832);
    ExecutaSQL(QStringLiteral("update est set estqtdepend = 5 where estprocod = 832"));
    const int nf = Entrada(33);
    Linha(nf, 1, 831, a, 10, 100);
    Linha(nf, 2, 832, b, 4, 80);
    // The taxes go on the second line only. Returning 3 of its 4 units takes three quarters of
    // each amount: value 60, IPI 7,50, ST base 37,50, ST 6,75 and freight 3,75. The rate of 12 is
    // not an amount and is copied whole.
    ExecutaSQL(QStringLiteral("update nfi set nfivlipi = 10, nfibcicmsst = 50, nfivlicmsst = 9, "
                              "nfialiqicms = 12, nfivlfrete = 5 where nfinfcod = :0 and nfiseq = "
                              "2"),
               nf);
    LoteEntrada(nf, 1, 831, a, 8301, 10);
    LoteEntrada(nf, 2, 832, b, 8302, 4);
    // Items and lots come in the order of the entry's lines, so index 1 is 832 in both lists.
    // Index 0, product 831, keeps the quantity 0 it was loaded with.
    TNotaDevolucaoEntrada n = NotaDevolucao(nf, CarregaItensDevolucao(nf, OpDevolucao));
    n.Observacao = QStringLiteral("Nota de Devolução referente à Nota: 33");
    n.Itens[1].QtdeDevol = 3; // 832: 3 of 4, 1 of them pending
    n.Itens[1].QtdePend = 1;
    n.Lotes[1].QtdeDevol = 3;
    n.Lotes[1].QtdePend = 1;
    // The operation's numbering starts from 500, so the first note saved takes 501.
    const TNotaDevolucaoGravada g = GravaDevolucaoNotaEntrada(n, TelaDev);
    EXPECT_EQ(g.Numero, 501);
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(nfiseq || ':' || nfiprocod || ':' || "
                                    "nfiqtde || ':' || nfivl || ':' || nfivlipi || ':' || "
                                    "nfivlicmsst || ':' || nfivlfrete || ':' || nfialiqicms || ':' "
                                    "|| nfiqtdedevolpend, ' ' order by nfiseq) from nfi where "
                                    "nfinfcod = :0"),
                     g.Nfcod),
        QStringLiteral("1:832:3:60.0000:7.5000:6.7500:3.7500:12:1"));
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(nfilotenfiseq || ':' || nfilotelotecod || "
                                    "':' || nfiloteqtde || ':' || nfiloteqtdedevolpend, ' ') from "
                                    "nfilote where nfilotenfcod = :0"),
                     g.Nfcod),
        QStringLiteral("1:8302:3:1"));
    // The total is 60 + 7,50 + 6,75 + 3,75 = 78,00. The return points to the entry by code and by
    // number and carries the typed reason; nfpvcod is NULL, and the coalesce keeps that from
    // turning the whole text into NULL.
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select nfvl || ' ' || nfvlpro || ' ' || nfvlipi || ' ' || "
                                    "nfvlicmsst || ' ' || nfvlfrete || ' ' || nfdevolnfcod || ' ' "
                                    "|| nfdevolnum || ' ' || nfmotivdevolnfcod || ' ' || "
                                    "nftipoemissao || ' ' || nftipofrete || ' ' || "
                                    "coalesce(nfpvcod::text, '-') from nf where nfcod = :0"),
                     g.Nfcod),
        QStringLiteral("78.00 60.0000 7.5000 6.7500 3.75 %1 33 3 P C -").arg(nf));
    // The tax lines follow the typed text because the fixture sets empdestacaripistdevolforn to
    // 'N'; the next test sets 'S' and gets none.
    EXPECT_EQ(teste::Texto(QStringLiteral("select nfobs from nf where nfcod = :0"), g.Nfcod),
              QStringLiteral("Nota de Devolução referente à Nota: 33\r\nTotal IPI:7,50 \r\nBase "
                             "Calc ICMS ST:37,50 \r\nValor ICMS ST:6,75 "));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfe where nfenfcod = :0 and nfenfnum "
                                     "= 501"),
                      g.Nfcod),
              1);
    // Stock falls by the 3 units returned, 1000 to 997, and the lot from 100 to 97. Pending stock
    // falls only by the pending unit, 5 to 4. Product 831 and its lot, left at 0, do not move.
    EXPECT_DOUBLE_EQ(Estoque(832), 997);
    EXPECT_DOUBLE_EQ(Estoque(832, "estqtdepend"), 4);
    EXPECT_DOUBLE_EQ(Estoque(831), 1000);
    EXPECT_DOUBLE_EQ(EstoqueLote(8302), 97);
    EXPECT_DOUBLE_EQ(EstoqueLote(8301), 100);
    // The distinct collapses the movements of the product into one text, so a movement written
    // with another history would show up as a second entry.
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(distinct estmvhistorico, ',') from estmv "
                                    "where estmvprocod = 832")),
        QStringLiteral("LANCAMENTO DE DEVOLUÇÃO PARA FORNECEDOR"));
}

// Three partial returns of an entry add up to its values, IPI and ST included; a quantity a
// rule refuses is never stored.
TEST_F(DevolucaoNotaEntradaTest, TresDevolucoesSomamAEntrada)
{
    const int a = ProdutoMarca(841);
    const int nf = Entrada(34);
    Linha(nf, 1, 841, a, 3, 100);
    ExecutaSQL(QStringLiteral("update nfi set nfivlipi = 10, nfivlicmsst = 10, nfibcicmsst = 10 "
                              "where nfinfcod = :0"),
               nf);
    // With 'S' here no IPI or ST lines go into the observation, which is why nfobs is expected
    // empty at the end.
    ExecutaSQL(QStringLiteral("update emp set empdestacaripistdevolforn = 'S' where empparcod = "
                              ":0"),
               Empresa);
    for (int k = 0; k < 3; ++k) {
        // The load is repeated in each round so that it counts the returns saved before; reusing
        // the first one would keep offering 3 units.
        TNotaDevolucaoEntrada n = NotaDevolucao(nf, CarregaItensDevolucao(nf, OpDevolucao));
        n.Itens[0].QtdeDevol = k == 0 ? 2 : 1; // more than returnable at first: refused
        // Four units pass the stock rule, with 1000 in stock, but exceed the 3 that can be
        // returned. The same note is corrected and saved right after, so the refusal must leave
        // nothing behind that changes the result.
        if (k == 0) {
            EXPECT_EQ(MensagemDe([&] {
                          n.Itens[0].QtdeDevol = 4;
                          GravaDevolucaoNotaEntrada(n, TelaDev);
                      }),
                      QStringLiteral("A Quantidade a devolver deve ser menor ou igual à "
                                     "Quantidade disponível para devolução!"));
        }
        n.Itens[0].QtdeDevol = 1;
        EXPECT_TRUE(GravaDevolucaoNotaEntrada(n, TelaDev).Nfcod > 0);
    }
    // A third of 100 rounds to 33,33. Rounding every return alone would give 99,99, so the last
    // one takes what is left: 100 - 66,66 = 33,34. IPI and ST follow the same way, 3,33 twice and
    // then 3,34.
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(nfivl || '/' || nfivlipi || '/' || "
                                    "nfivlicmsst, ' ' order by nfinfcod) from nfi join nf on nfcod "
                                    "= nfinfcod where nfdevolnfcod = :0"),
                     nf),
        QStringLiteral("33.3300/3.3300/3.3300 33.3300/3.3300/3.3300 33.3400/3.3400/3.3400"));
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select coalesce(nfobs, '') from nf where nfdevolnfcod = :0 "
                                    "limit 1"),
                     nf),
        QString());
}

// The receivable title: instalments by due date numbered 1..n with their documents; no
// account or cost centre, or a failure forced on the title, leaves nothing and the next save
// takes the same number; blocked stock released by an operation that blocks.
TEST_F(DevolucaoNotaEntradaTest, TituloDaDevolucaoEFalhas)
{
    const int a = ProdutoMarca(851);
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 10 where estprocod = 851"));
    ExecutaSQL(QStringLiteral("update conf set conf_perm_cpr_nfdev = 'S' where confempparcod = "
                              ":0"),
               Empresa);
    // Under this setting the blocked units count as returnable, and the save takes the returned
    // quantity out of the blocked stock too.
    ExecutaSQL(QStringLiteral("update opnf set opnfbloqest = 'S' where opnfcod = :0"), OpDevolucao);
    const int nf = Entrada(35);
    Linha(nf, 1, 851, a, 10, 100);
    TNotaDevolucaoEntrada n = NotaDevolucao(nf, CarregaItensDevolucao(nf, OpDevolucao));
    n.Itens[0].QtdeDevol = 4;
    // Four of 10 units worth 100 make 40, which the two instalments cover, 25 + 15. They are typed
    // with the later date first, to show that the numbering follows the due dates and not the
    // typing order.
    n.Parcelas = {{CobrancaDev, 25, QDate(2027, 3, 10)}, {CobrancaDev, 15, QDate(2027, 2, 10)}};
    // A null message means that any text is accepted: dropping the sequence makes the database
    // raise its own error, whose wording is not fixed here.
    const struct
    {
        const char *ajuste, *mensagem;
    } falhas[] = {
        {"update opnf set opnf_conta_id = null where opnfcod = 7421",
         "É necessário configurar uma conta de crédito para a operação de nota fiscal: 7421"},
        {"update opnf set opnf_cc_id = null where opnfcod = 7421",
         "É necessário configurar um centro de custo para a operação de nota fiscal: 7421"},
        {"drop sequence seq_cpr7001", nullptr},
    };
    for (const auto &f : falhas) {
        SCOPED_TRACE(f.ajuste);
        ExecutaSQL(QString::fromLatin1(f.ajuste));
        // The same note object is used for all the failures and for the successful save
        // afterwards, so a failed save must not leave it changed in a way that blocks the next
        // one.
        const QString m = MensagemDe([&] { GravaDevolucaoNotaEntrada(n, TelaDev); });
        if (f.mensagem)
            EXPECT_EQ(m, QString::fromUtf8(f.mensagem));
        else
            EXPECT_FALSE(m.isEmpty());
        // A failed save has to close its transaction and undo everything: no return, the last
        // number still 500 and the stock still 1000.
        EXPECT_FALSE(dbvux().InTransaction());
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdevolnfcod = :0"), nf),
                  0);
        EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el")), 500);
        EXPECT_DOUBLE_EQ(Estoque(851), 1000);
        // Both settings and the sequence are restored after each case, whichever one it broke, so
        // that the next case fails only for its own reason.
        ExecutaSQL(QStringLiteral("update opnf set opnf_conta_id = 7460, opnf_cc_id = 7461 "
                                  "where opnfcod = 7421"));
        ExecutaSQL(QStringLiteral("create sequence if not exists seq_cpr7001"));
    }
    const TNotaDevolucaoGravada g = GravaDevolucaoNotaEntrada(n, TelaDev);
    EXPECT_EQ(g.Numero, 501);
    // The text ends with two columns: the observation and then cprdevparcod, the supplier 7401.
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select cprtipo || ' ' || cprvt || ' ' || cpr_conta_id || ' ' "
                                    "|| cpr_cc_id || ' ' || cprobs || ' ' || cprdevparcod from cpr "
                                    "where cprnfcod = :0"),
                     g.Nfcod),
        QStringLiteral("CRO 40.00 7460 7461 Referente a devolução de Mercadoria 7401"));
    // The 15 due in February becomes instalment 1 and the 25 due in March instalment 2. Each has a
    // document, reached through cde, whose number joins the note's number and the instalment's:
    // 501-1 and 501-2.
    EXPECT_EQ(
        teste::Texto(QStringLiteral("select string_agg(p.cprpgcod || ':' || p.cprpgv || ':' || "
                                    "d.doctipo || ':' || d.doc_notafiscal || ':' || d.doc_cc_id, "
                                    "' ' order by p.cprpgcod) from cpr c join cprpg p on "
                                    "p.cprpgcprcod = c.cprcod join cde on cdecprpgcprcod = "
                                    "p.cprpgcprcod and cdecprpgcod = p.cprpgcod join doc d on "
                                    "d.doccod = cdedoccod where c.cprnfcod = :0"),
                     g.Nfcod),
        QStringLiteral("1:15.00:CRO:501-1:7461 2:25.00:CRO:501-2:7461"));
    // The 4 returned units came out of the 10 blocked ones.
    EXPECT_DOUBLE_EQ(Estoque(851, "estqtdebloq"), 6);
    // titles allowed and none typed: stored without a title
    n.Parcelas.clear();
    // Loaded again because 4 units have been returned since the first load.
    n.Itens = CarregaItensDevolucao(nf, OpDevolucao).Itens;
    n.Itens[0].QtdeDevol = 1;
    const TNotaDevolucaoGravada semTitulo = GravaDevolucaoNotaEntrada(n, TelaDev);
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from cpr where cprnfcod = :0"), semTitulo.Nfcod),
        0);
}

// ---------------------------------------------------------------- two workstations at once

TEST(DevolucaoNotaEntradaEstacao, Estacao)
{
    // In a normal run no database name is given and the test skips itself; it does its work only
    // when DuasEstacoesUltimasUnidades starts it as a station.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency tests, run by them";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    FaturamentoTest::ConectaEstacao(banco);
    const int entrada = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_ENTRADA");
    // Carries the outcome of both steps: empty while nothing has failed, then the number of the
    // saved note or the text of the exception.
    QString resultado;
    TNotaDevolucaoEntrada n;
    try {
        // both load the last 5 units and type them
        const TCargaDevolucao c = CarregaItensDevolucao(entrada, OpDevolucao);
        n.Operacao = OpDevolucao;
        n.Fornecedor = FornecedorDev;
        n.Motivo = MotivoDev;
        n.Entrada = entrada;
        // Must agree with the number the starting test gives its entry, 36.
        n.NumeroEntrada = 36;
        n.SerieEntrada = QStringLiteral("1");
        n.Itens = c.Itens;
        n.Itens[0].QtdeDevol = 5;
    } catch (const Exception &e) {
        // A failed load is kept as text instead of ending the test, so the station still reaches
        // the barrier and reports.
        resultado = TextoExcecao(e);
    }
    // Loading before the barrier and saving after it lets both stations read the same 5 returnable
    // units before either one stores its return.
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraDev);
    try {
        if (resultado.isEmpty())
            resultado = QString::number(GravaDevolucaoNotaEntrada(n, TelaDev).Numero);
    } catch (const Exception &e) {
        resultado = TextoExcecao(e);
    }
    estacoes_teste::InformaResultado(resultado);
}

// Ten units came in and 5 went back earlier, so 5 are left and each station asks for all of them;
// only one of the two can be served.
TEST_F(DevolucaoNotaEntradaTest, DuasEstacoesUltimasUnidades)
{
    const int a = ProdutoMarca(861);
    const int nf = Entrada(36);
    Linha(nf, 1, 861, a, 10);
    Devolvida(nf, 960, 861, a, 5);
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(Usuario)},
        {QStringLiteral("ORVALEK_ESTACAO_ENTRADA"), QString::number(nf)}};
    QStringList r = estacoes_teste::RodaEstacoes(
        QStringLiteral("DevolucaoNotaEntradaEstacao.Estacao"), BarreiraDev, {ambiente, ambiente});
    // Either station may win. Sorting puts the digits of the number before the letter of the
    // message, so the checks do not depend on who came first.
    r.sort();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("501"));
    // The refusal comes from the save and not from the load, since both stations had loaded valid
    // quantities.
    EXPECT_EQ(r[1], QStringLiteral("A quantidade informada é maior que a quantidade disponível "
                                   "para Devolução .  Produto: 861 - PRODUTO 861"));
    // The sum includes the earlier return: 5 + 5 = 10, exactly what came in. Were both saves
    // accepted it would be 15.
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select sum(nfiqtde) from nfi join nf on nfcod = "
                                           "nfinfcod where nfdevolnfcod = :0"),
                            nf),
                     10);
}

} // namespace
