#include "FaturamentoPedidoTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "shell/Feriados.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>

using namespace faturamento_teste;

// An order of three lines (one product kept by lot) billed: the result row as the billing and
// counter screens read it; the invoice with its items and taxes, lots, number, titles from the
// plan moved off a holiday and a weekend, with their documents, NF-e row, state row; the order
// 'FT'; stock and reservation down. The next order takes the next number.
TEST_F(FaturamentoPedidoTest, PedidoFaturado)
{
    ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estprocod = 10"));
    ExecutaSQL(QStringLiteral("update est set estpis = 1.65, estpis_cst = '01', estpis_percred = "
                              "10, estcofins = 7.6, estcofins_cst = '01' where estprocod = 11"));
    Lote(1, 10, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 5);
    Lote(2, 10, QStringLiteral("L2"), QStringLiteral("2031-01-01"), 8);
    // 2024-03-31 (30 days) is a Sunday; 2024-04-01 a holiday of the test: the first instalment
    // falls due on 2024-04-02.
    ExecutaSQL(QStringLiteral("insert into feriados (fer_desc, fer_fixo, fer_dia, fer_mes, "
                              "fer_ano) values ('FERIADO DO TESTE', 'S', '1', '4', '2024')"));
    const int pvcod = Pedido(
        900, {{10, emb10[0], 1, 10, 5}, {11, emb11[0], 1, 2, 20}, {12, emb12[0], 1, 1, 10.5}});
    EXPECT_EQ(Estoque(10, "estqtderes"), 10);
    const QStringList r = Fatura(pvcod).split(QLatin1Char('|'));
    ASSERT_EQ(r.size(), 4);
    const int nf = r[0].toInt();
    EXPECT_GT(nf, 0);
    EXPECT_EQ(r[1], QStringLiteral("101"));
    EXPECT_EQ(r[2], r[0]);
    EXPECT_EQ(r[3], QStringLiteral("Nota fiscal 101/1 gerada."));
    EXPECT_EQ(
        Texto(QStringLiteral("select concat_ws(':', nfnum, nfserie, nfsta, nftipoemissao, "
                             "nfmodelo, nfvl, nfvlpro, nfbcicms, nfvlicms, nfpvcod, nfplpgcod, "
                             "nftccod, nfrcaparcod, to_char(nfdtemi, 'YYYY-MM-DD'), "
                             "replace(nfobs, E'\\r\\n', '/')) from nf where nfcod = :0"),
              nf),
        QStringLiteral("101:1:FT:P:55:100.50:100.5000:100.5000:12.0600:900:7201:7201:7004:"
                       "2024-03-01:ENTREGAR PELA MANHA"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', nfiseq, nfiprocod, nfiqtde, "
                                   "nfivl, nfivlunit, nficfopcod, nficstcod, nfialiqicms, "
                                   "nfivlicms, nfiuvenf, nfippcod), ',' order by nfiseq) from nfi "
                                   "where nfinfcod = :0"),
                    nf),
              QStringLiteral("1:10:10:50.0000:5.0000:5102:000:12:6.0000:P:900,"
                             "2:11:2:40.0000:20.0000:5102:000:12:4.8000:P:900,"
                             "3:12:1:10.5000:10.5000:5102:000:12:1.2600:P:900"));
    // the items are written complete: the completion of an invoice finds nothing to fill
    const QString itens = QStringLiteral(
        "select string_agg(to_jsonb(i)::text, ',' order by nfiseq) from nfi i where nfinfcod = :0");
    const QString escritos = Texto(itens, nf);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', nfibcpis, nfivlpis, nfibccofins, "
                                   "nfivlcofins) from nfi where nfinfcod = :0 and nfiseq = 2"),
                    nf),
              QStringLiteral("36.0000:0.5900:40.0000:3.0400"));
    EXPECT_EQ(Inteiro(QStringLiteral("select f_atualizar_nfidet(:0)"), nf), 3);
    EXPECT_EQ(Texto(itens, nf), escritos);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfilotelotecod || ':' || nfiloteqtde, ',' "
                                   "order by nfilotelotecod) from nfilote where nfilotenfcod = :0"),
                    nf),
              QStringLiteral("1:5,2:5"));
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select string_agg(concat_ws(':', cprpgcod, cprpgdvenc, cprpgv, cprpgsta, "
                  "cprpgtccod, docsta, docv), ',' order by cprpgcod) from cpr join cprpg on "
                  "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod left join cde on "
                  "cdecprpgcprcod = cprpgcprcod and cdecprpgcod = cprpgcod left join doc on doccod "
                  "= cdedoccod where cprnfcod = :0"),
              nf),
        QStringLiteral("1:2024-04-02:50.25:E:7201:LA:50.25,2:2024-04-30:50.25:E:7201:LA:50.25"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfe where nfenfcod = :0"), nf), 1);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfsnfsta, ',') from nfs where nfsnfnum = "
                                   "101")),
              QStringLiteral("FT"));
    EXPECT_EQ(Texto(QStringLiteral("select pvsta || ':' || (select string_agg(pvspvsta, ',') from "
                                   "pvs where pvspvcod = 900) from pv where pvcod = 900")),
              QStringLiteral("FT:FT"));
    EXPECT_EQ(Texto(QStringLiteral("select (clidpcomp is not null) || ':' || cliultnfnum from cli "
                                   "where cliparcod = 7002")),
              QStringLiteral("true:101"));
    EXPECT_EQ(Estoque(10), 990);
    EXPECT_EQ(Estoque(10, "estqtdecont"), 990);
    EXPECT_EQ(Estoque(10, "estqtderes"), 0);
    EXPECT_EQ(EstoqueLote(1), 0);
    EXPECT_EQ(EstoqueLote(2), 3);

    EXPECT_EQ(Fatura(pvcod), QStringLiteral("0|0|0|Pedido já faturado."));
    Pedido(901, {{11, emb11[0], 1, 1, 20}});
    EXPECT_EQ(Fatura(901).section(QLatin1Char('|'), 1, 1), QStringLiteral("102"));
    EXPECT_EQ(UltimoNumero(), 102);
}

// Stock out of an order with one product on two lines (units and boxes of 12): a movement per
// line, each with the balance before it (the earlier line counted), the stock row down by both.
TEST_F(FaturamentoPedidoTest, MovimentosDeEstoque)
{
    Pedido(902, {{10, emb10[0], 1, 3, 5}, {11, emb11[0], 1, 2, 20}, {10, emb10[1], 12, 2, 50}});
    const int nf = Fatura(902).section(QLatin1Char('|'), 0, 0).toInt();
    ASSERT_GT(nf, 0);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', estmvprocod, estmvnatcod, "
                                   "estmvesp, estmvqtde, estmvuvemult, estmvestqtde, "
                                   "estmvparcod, estmvrotina), ',' order by estmvcod) from estmv "
                                   "where estmvdoccod = :0"),
                    nf),
              QStringLiteral("10:S:GC:3:1:1000:7002:FATURAMENTO,"
                             "10:S:GC:2:12:997:7002:FATURAMENTO,"
                             "11:S:GC:2:1:1000:7002:FATURAMENTO"));
    EXPECT_EQ(Estoque(10), 973);
    EXPECT_EQ(Estoque(10, "estqtdecont"), 973);
    EXPECT_EQ(Estoque(11), 998);
    EXPECT_EQ(Estoque(10, "estqtderes"), 0);
}

// Instalments from the order's own ones (their due dates and collection types, values in
// proportion to the invoice's total), and without automatic effectivation no documents.
TEST_F(FaturamentoPedidoTest, ParcelasDoPedido)
{
    ExecutaSQL(QStringLiteral("update conf set confefetivarauto = 'N' where confempparcod = "
                              "7001"));
    Pedido(902, {{11, emb11[0], 1, 3, 10}});
    ExecutaSQL(QStringLiteral("insert into pvplpg values (902, 1, 7201, '2024-03-20', 10), (902, "
                              "2, 7201, '2024-04-20', 20)"));
    const int nf = Fatura(902).section(QLatin1Char('|'), 0, 0).toInt();
    ASSERT_GT(nf, 0);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', cprpgcod, cprpgdvenc, cprpgv, "
                                   "cprpgsta), ',' order by cprpgcod) from cpr join cprpg on "
                                   "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod "
                                   "where cprnfcod = :0"),
                    nf),
              QStringLiteral("1:2024-03-20:10.00:A,2:2024-04-22:20.00:A"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc")), 0);
}

// Refusals: each reason of the validation, one text each; a billing call refused writes
// nothing; a failure inside the billing (an item without tax group) undoes everything, the
// number too.
TEST_F(FaturamentoPedidoTest, RecusasDaValidacao)
{
    struct Caso
    {
        const char *ajuste;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"update pv set pvsta = 'AP'", "Pedido 903: a situação AP não pode ser faturada."},
        {"update pv set pvsta = 'MT'", "Pedido 903: a situação MT não pode ser faturada."},
        {"update pv set pvsit = 'BLOQUEADO'", "Pedido 903: não está aprovado."},
        {"update pv set pvbloq = 'S'",
         "Pedido 903: está bloqueado aguardando autorização de desconto."},
        {"update pv set pvvltotalate = 0", "Pedido 903: não tem valor atendido."},
        {"delete from eol",
         "Nenhuma sequência de nota fiscal para a operação 7101 na empresa 7001."},
        {"update cli set climuncodent = null",
         "Pedido 903: o cliente 7002 não tem município de entrega cadastrado."},
        {"update plpg set plpgcondicao = '' where plpgcod = 7201",
         "Pedido 903: o plano de pagamento 7201 não tem prazos cadastrados."},
        {"update est set estgtcode = 0",
         "Pedido 903: É necessário configurar um grupo de tributação para o produto: 11"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ajuste);
        SetUp();
        Pedido(903, {{11, emb11[0], 1, 1, 10}});
        ExecutaSQL(QString::fromLatin1(c.ajuste));
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(mensagem, '/') from "
                                       "f_validar_faturamento(7001, 903)")),
                  QString::fromUtf8(c.mensagem));
        const QString r = Fatura(903);
        EXPECT_TRUE(r.startsWith(QStringLiteral("0|0|0|"))) << r.toStdString();
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf")), 0);
        EXPECT_EQ(UltimoNumero(), 100);
        EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 903")),
                  QString::fromLatin1(QByteArray(c.ajuste).contains("'AP'")   ? "AP"
                                      : QByteArray(c.ajuste).contains("'MT'") ? "MT"
                                                                              : "AA"));
    }
    // An order a loading put in "MT" bills.
    SetUp();
    Pedido(903, {{11, emb11[0], 1, 1, 10}});
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values "
                              "(nextval('car_carcod_seq'), 7001, 'MT')"));
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'MT', pvcarcod = (select max(carcod) from "
                              "car), pvvltotalatecar = pvvltotalate where pvcod = 903"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from f_validar_faturamento(7001, 903)")),
              QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from f_validar_faturamento(7001, 9999)")),
              QStringLiteral("1"));
}

// More than 990 lines: one invoice of 990 and one of the rest, two numbers; the order's notes
// on the first only; the second invoice's movements start from the stock the first left.
TEST_F(FaturamentoPedidoTest, MaisDe990Itens)
{
    std::vector<TItem> itens;
    for (int i = 0; i < 1000; ++i)
        itens.push_back({11, emb11[0], 1, 1, 1});
    Pedido(904, itens);
    const QString r = Fatura(904);
    EXPECT_TRUE(r.endsWith(QStringLiteral("|Notas fiscais 101/1, 102/1 geradas.")))
        << r.toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfnum || ':' || (select count(*) from nfi "
                                   "where nfinfcod = nfcod) || ':' || coalesce(nfobs, '-'), ',' "
                                   "order by nfnum) from nf")),
              QStringLiteral("101:990:ENTREGAR PELA MANHA,102:10:-"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(x, ',') from (select nfnum || ':' || "
                                   "min(estmvestqtde) || '-' || max(estmvestqtde) as x from nf "
                                   "join estmv on estmvdoccod = nfcod group by nfnum order by "
                                   "nfnum) t")),
              QStringLiteral("101:11-1000,102:1-10"));
    EXPECT_EQ(Estoque(11), 0);
}

// An order with a price index bills its derived order too: a copy at the index's share of the
// prices, approved, billed as any order.
TEST_F(FaturamentoPedidoTest, PedidoDerivadoDoIndice)
{
    Pedido(905, {{11, emb11[0], 1, 2, 10}});
    ExecutaSQL(QStringLiteral("update pv set pvindice = 0.5 where pvcod = 905"));
    const int derivado = Inteiro(QStringLiteral("select f_gerar_pedido_indice(905)"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', pvsta, pvsit, pvrefpvcod, pvvltotalate, "
                                   "(select string_agg(pviqtdeate || '*' || pvivlven, ',') from "
                                   "pvi where pvipvcod = pvcod)) from pv where pvcod = :0"),
                    derivado),
              QStringLiteral("AA:APROVADO:905:10.00:2*5.0000"));
    EXPECT_GT(Fatura(derivado).section(QLatin1Char('|'), 0, 0).toInt(), 0);
    EXPECT_GT(Fatura(905).section(QLatin1Char('|'), 0, 0).toInt(), 0);
    try {
        ExecutaSQL(QStringLiteral("select f_gerar_pedido_indice(:0)"), derivado);
        ADD_FAILURE() << "pedido sem índice derivado";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("O pedido %1 não tem índice para gerar um pedido "
                                              "derivado.")
                                   .arg(derivado));
    }
}

// f_tratar_reserva(company) after a billing in the same transaction leaves the products billed
// as billing recomputed them and touches no other: another product's stock row held elsewhere
// does not make it wait; without a billing it recomputes the whole company's and waits for
// that row.
TEST_F(FaturamentoPedidoTest, ReservaDepoisDoFaturamento)
{
    Pedido(906, {{11, emb11[0], 1, 2, 10}});
    const auto esperaReserva = [](bool faturando) {
        std::atomic<bool> travado = false;
        std::thread outra([&travado] {
            auto db = OutraConexao();
            db->StartTransaction();
            db->Execute(QStringLiteral("select 1 from est where estprocod = 12 for update"));
            travado = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            db->Rollback();
        });
        while (!travado)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        dbvux().StartTransaction();
        if (faturando) {
            EXPECT_GT(Fatura(906).section(QLatin1Char('|'), 0, 0).toInt(), 0);
        }
        QElapsedTimer relogio;
        relogio.start();
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(7001)"));
        const qint64 espera = relogio.elapsed();
        dbvux().Commit();
        outra.join();
        return espera;
    };
    EXPECT_LT(esperaReserva(true), 500);
    EXPECT_EQ(Estoque(11, "estqtderes"), 0);
    EXPECT_GE(esperaReserva(false), 500);
}

// The reservation after billing is recounted from the orders left: another order's lines on the
// billed product keep theirs. Under an operation that moves no stock the stock stays and the
// reservation is recounted all the same.
TEST_F(FaturamentoPedidoTest, ReservaRecontadaNoFaturamento)
{
    Pedido(907, {{11, emb11[0], 1, 2, 10}});
    Pedido(908, {{11, emb11[0], 1, 5, 10}, {12, emb12[0], 1, 3, 10}});
    EXPECT_EQ(Estoque(11, "estqtderes"), 7);
    ASSERT_GT(Fatura(907).section(QLatin1Char('|'), 0, 0).toInt(), 0);
    EXPECT_EQ(Estoque(11), 998);
    EXPECT_EQ(Estoque(11, "estqtderes"), 5);
    EXPECT_EQ(Estoque(12, "estqtderes"), 3);
    Operacao(7102, "S", "GC", "opnf_nao_mov_est = 'S'");
    Sequencia(7102, UltimoNumero());
    ExecutaSQL(QStringLiteral("update pv set pvopnfcod = 7102 where pvcod = 908"));
    const QString r = Fatura(908);
    ASSERT_GT(r.section(QLatin1Char('|'), 0, 0).toInt(), 0) << r.toStdString();
    EXPECT_EQ(Estoque(11), 998);
    EXPECT_EQ(Estoque(12), 1000);
    EXPECT_EQ(Estoque(11, "estqtderes"), 0);
    EXPECT_EQ(Estoque(12, "estqtderes"), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvopnfcod = 7102")), 0);
}

// Validation then billing in one transaction: billing skips checking again only while the
// order's row is the one validated; a change of the order in between is checked and refused,
// and a number sequence gone in between refuses the billing instead of numbering it 0. After a
// billing, the next validation takes the billed operation's sequence as there, and only that
// operation's.
TEST_F(FaturamentoPedidoTest, ValidadoEAlteradoNaMesmaTransacao)
{
    Pedido(909, {{11, emb11[0], 1, 1, 10}});
    Pedido(917, {{11, emb11[0], 1, 1, 10}});
    const auto valida = [](int pedido) {
        return Texto(QStringLiteral("select coalesce(string_agg(mensagem, '/'), '') from "
                                    "f_validar_faturamento(7001, :0)"),
                     pedido);
    };
    dbvux().StartTransaction();
    EXPECT_EQ(valida(909), QString());
    ExecutaSQL(QStringLiteral("update pv set pvsit = 'BLOQUEADO' where pvcod = 909"));
    EXPECT_EQ(Fatura(909), QStringLiteral("0|0|0|Pedido 909: não está aprovado."));
    dbvux().Rollback();
    dbvux().StartTransaction();
    EXPECT_EQ(valida(909), QString());
    ExecutaSQL(QStringLiteral("delete from eol"));
    EXPECT_EQ(Fatura(909), QStringLiteral("0|0|0|Nenhuma sequência de nota fiscal para a "
                                          "operação 7101 na empresa 7001."));
    dbvux().Rollback();
    dbvux().StartTransaction();
    EXPECT_EQ(valida(909), QString());
    EXPECT_GT(Fatura(909).section(QLatin1Char('|'), 0, 0).toInt(), 0);
    EXPECT_EQ(Fatura(909), QStringLiteral("0|0|0|Pedido já faturado."));
    EXPECT_EQ(valida(917), QString());
    Operacao(7102, "S", "GC");
    ExecutaSQL(QStringLiteral("update pv set pvopnfcod = 7102 where pvcod = 917"));
    EXPECT_EQ(valida(917), QStringLiteral("Nenhuma sequência de nota fiscal para a operação "
                                          "7102 na empresa 7001."));
    dbvux().Commit();
}

// Two workstations billing overlapping sets of orders at once, each order in its own call of
// one transaction per station, and a third saving a desk order on a billed product meanwhile:
// every order is billed once, the numbers are distinct and consecutive, the shared orders are
// answered "Pedido já faturado." by the station that comes second, nobody deadlocks.
TEST_F(FaturamentoPedidoTest, DuasEstacoesFaturamSemRepetir)
{
    for (int p = 910; p < 916; ++p)
        Pedido(p, {{10, emb10[0], 1, 1, 5}, {11, emb11[0], 1, 1, 5}});
    const std::vector<int> conjuntos[2] = {{910, 911, 912, 913}, {915, 914, 913, 912}};
    QStringList respostas[2];
    std::string erros[3];
    std::thread estacoes[3];
    for (int e = 0; e < 2; ++e)
        estacoes[e] = std::thread([e, &conjuntos, &respostas, &erros] {
            try {
                auto db = OutraConexao();
                db->StartTransaction();
                for (int pvcod : conjuntos[e]) {
                    respostas[e] << Fatura(pvcod, *db).section(QLatin1Char('|'), 3);
                    Valor(*db, QStringLiteral("select f_tratar_reserva(7001)"));
                }
                db->Commit();
            } catch (const Exception &x) {
                erros[e] = x.Message().toStdString();
            }
        });
    estacoes[2] =
        std::thread([&erros, uve = emb10[0]] { erros[2] = GravaPedidosBalcao(920, uve); });
    for (auto &t : estacoes)
        t.join();
    for (const std::string &erro : erros)
        EXPECT_EQ(erro, std::string());
    const QStringList todas = respostas[0] + respostas[1];
    EXPECT_EQ(todas.count(QStringLiteral("Pedido já faturado.")), 2)
        << todas.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfnum::text, ',' order by nfnum) from nf")),
              QStringLiteral("101,102,103,104,105,106"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(distinct nfpvcod) from nf")), 6);
    EXPECT_EQ(Estoque(10), 994);
}

// Due dates moved to working days: one table of dates, weekends and holidays, run against the
// server's rule and the program's (ProximoDiaUtil).
TEST_F(FaturamentoPedidoTest, DiaUtilComoOPrograma)
{
    ExecutaSQL(QStringLiteral("insert into feriados (fer_desc, fer_fixo, fer_dia, fer_mes, "
                              "fer_ano) values ('FERIADO DO TESTE', 'S', '1', '4', '2024'), "
                              "('FERIADO DO TESTE', 'S', '2D', '5', null), ('FERIADO DO TESTE', "
                              "'S', '25', '12', null)"));
    const char *datas[] = {"2024-03-29", "2024-03-30", "2024-03-31", "2024-04-01",
                           "2024-05-12", "2024-05-10", "2024-12-25", "2026-12-25"};
    for (const char *data : datas)
        for (bool comFeriado : {false, true}) {
            SCOPED_TRACE(std::string(data) + (comFeriado ? " com feriado" : ""));
            const QDate dia = QDate::fromString(QString::fromLatin1(data), Qt::ISODate);
            EXPECT_EQ(Texto(QStringLiteral("select f_proximo_dia_util(:0, cast(:1 as date))::text"),
                            VarArrayOf({comFeriado, QString::fromLatin1(data)})),
                      ProximoDiaUtil(dbvux(), comFeriado, dia).toString(Qt::ISODate));
        }
}
