#include "VendasTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <array>

namespace {

// Client 8101, client 8102 (no limit row of its own), representative 8201 (guarantor and
// seller, debit/credit from 2026-03-10 10:00), representative 8202 without a date; operations of
// each type the balance reads.
class CreditoVendasTest : public VendasTest
{
protected:
    static constexpr int Cliente = 8101;
    static constexpr int Rca = 8201;
    static constexpr int RcaSemData = 8202;

    int embalagem = 0;

    void SetUp() override
    {
        VendasTest::SetUp();
        for (const char *sql : {"delete from doc", "delete from rcamv", "delete from nf",
                                "delete from cli where cliparcod between 8100 and 8299",
                                "delete from rca where rcaparcod between 8100 and 8299"})
            ExecutaSQL(QString::fromLatin1(sql));
        ExecutaSQL(QStringLiteral(
            "insert into par (parcod, pardes) values (8101, 'CLIENTE UM'), (8102, 'CLIENTE "
            "DOIS'), (8201, 'RCA UM'), (8202, 'RCA DOIS') on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into cli (cliparcod, clilim) values (8101, 1000), (8102, 500)"));
        ExecutaSQL(QStringLiteral(
            "insert into rca (rcaparcod, rcalim, rcadclimite, rca_d_debcred, rcausadebcred, "
            "rca_usa_bonif_troca_dc, rca_debcred_perc_bonus) values "
            "(8201, 800, 100, '2026-03-10 10:00', 'S', 'S', 10), "
            "(8202, 300, 100, null, 'S', 'S', 10)"));
        ExecutaSQL(QStringLiteral(
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) values "
            "(9101, 'VENDA', 'S', 'VE', 'G'), (9102, 'DEVOLUCAO', 'E', 'DC', 'G'), "
            "(9103, 'BONIFICACAO', 'S', 'BV', 'G'), (9104, 'TROCA', 'S', 'TR', 'G'), "
            "(9105, 'TRANSFERENCIA', 'S', 'TF', 'G') on conflict do nothing"));
        embalagem = Produto(10, {1})[0];
    }

    // An order of the representative with one line per {attended, list, sold, base}.
    void Pedido(int empresa, int pvcod, const char *sta, const char *data, int cliente,
                int avalista, double totalAtendido,
                std::initializer_list<std::array<double, 4>> linhas, int opnf = 9101)
    {
        ExecutaSQL(QStringLiteral(
                       "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvrcaparcod, "
                       "pvavalparcod, pvopnfcod, pvvltotalate, pvcadhorario) values (:0, :1, :2, "
                       ":3, 8201, nullif(:4, 0), :5, :6, cast(:7 as timestamp))"),
                   VarArrayOf({Variant(empresa), Variant(pvcod), Variant(QString::fromLatin1(sta)),
                               Variant(cliente), Variant(avalista), Variant(opnf),
                               Variant(totalAtendido), Variant(QString::fromLatin1(data))}));
        for (const auto &l : linhas)
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, "
                                      "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pvivltab, "
                                      "pvivlven, pvibasedebcred) values (:0, :1, 10, :2, 1, :3, "
                                      ":3, :4, :5, :6)"),
                       VarArrayOf({Variant(empresa), Variant(pvcod), Variant(embalagem),
                                   Variant(l[0]), Variant(l[1]), Variant(l[2]), Variant(l[3])}));
    }

    // An invoice of the representative with one line of {quantity, list, sold, base}.
    void Nota(int empresa, int opnf, const char *sta, const char *data,
              const std::array<double, 4> &l)
    {
        const int nfcod =
            RetornaValorSQL(
                QStringLiteral("insert into nf (nfempparcod, nfparcod, nfopnfcod, "
                               "nfsta, nfdtemi, nfrcaparcod) values (:0, 8101, :1, "
                               ":2, cast(:3 as timestamp), 8201) returning nfcod"),
                VarArrayOf({Variant(empresa), Variant(opnf), Variant(QString::fromLatin1(sta)),
                            Variant(QString::fromLatin1(data))}))
                .AsInteger();
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                  "nfiqtde, nfivltabunit, nfivlunit, nfibasedebcred) values "
                                  "(:0, 1, 10, :1, :2, :3, :4, :5)"),
                   VarArrayOf({Variant(nfcod), Variant(embalagem), Variant(l[0]), Variant(l[1]),
                               Variant(l[2]), Variant(l[3])}));
    }
};

} // namespace

// The limit less the whole exposure in every company: open receivable documents of the debtor
// and the attended totals of its orders holding stock; a guaranteed order weighs on the
// guarantor's limit, not on the client's.
TEST_F(CreditoVendasTest, LimiteDeCreditoDisponivel)
{
    ExecutaSQL(QStringLiteral(
        "insert into doc (docempparcod, doctipo, docsta, docv, docdevparcod) values "
        "(1, 'CRC', 'LA', 200, 8101), (2, 'CRO', 'DD', 100, 8101), (1, 'CRC', 'BA', 5000, 8101), "
        "(1, 'CRC', 'EX', 5000, 8101), (1, 'CRC', 'RN', 5000, 8101), (1, 'CPF', 'LA', 5000, 8101), "
        "(1, 'CRC', 'LA', 40, 8201)"));
    struct PedidoCaso
    {
        int empresa;
        int pvcod;
        const char *sta;
        int cliente;
        int avalista;
        double total;
    };
    for (const PedidoCaso &p :
         {PedidoCaso{1, 9001, "AA", Cliente, 0, 100}, PedidoCaso{2, 9002, "MP", Cliente, 0, 50},
          PedidoCaso{1, 9003, "AB", Cliente, 0, 7}, PedidoCaso{2, 9004, "FN", Cliente, 0, 3},
          PedidoCaso{1, 9005, "MT", Cliente, 0, 10}, PedidoCaso{1, 9006, "FT", Cliente, 0, 999},
          PedidoCaso{1, 9007, "AP", Cliente, 0, 999}, PedidoCaso{1, 9008, "EX", Cliente, 0, 999},
          PedidoCaso{1, 9009, "AA", Cliente, Rca, 30}, PedidoCaso{2, 9010, "MP", 8102, Rca, 20},
          PedidoCaso{1, 9011, "FT", 8102, Rca, 999}})
        Pedido(p.empresa, p.pvcod, p.sta, "2026-03-11", p.cliente, p.avalista, p.total, {});

    struct Caso
    {
        int empresa;
        int parte;
        const char *esperado;
    };
    // Client 8101: 1000 - (200 + 100) - (100 + 50 + 7 + 3 + 10) = 530, whichever company asks.
    // Client 8102: its only orders are guaranteed. Representative 8201: 800 - 40 - (30 + 20).
    // A representative without documents or orders keeps its whole limit.
    for (const Caso &c : {Caso{1, Cliente, "530.00"}, Caso{2, Cliente, "530.00"},
                          Caso{1, 8102, "500.00"}, Caso{1, Rca, "710.00"}, Caso{2, Rca, "710.00"},
                          Caso{1, RcaSemData, "300.00"}, Caso{1, 8199, "null"}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.empresa).arg(c.parte).toStdString());
        EXPECT_EQ(Texto(QStringLiteral("select coalesce(f_calc_clilimdisp(:0, :1)::text, 'null')"),
                        VarArrayOf({Variant(c.empresa), Variant(c.parte)})),
                  QString::fromLatin1(c.esperado));
    }
    // Exposure above the limit gives a negative figure.
    ExecutaSQL(QStringLiteral("update cli set clilim = 100 where cliparcod = 8101"));
    EXPECT_EQ(Texto(QStringLiteral("select f_calc_clilimdisp(1, 8101)::text")),
              QStringLiteral("-370.00"));
}

// The representative's debit/credit around its definition date, with and without bonus and
// exchange, per company and over all; the scalar figures; no date gives zeros.
TEST_F(CreditoVendasTest, DebitoCreditoDoRepresentante)
{
    // Orders: at the date (counted), another company, before the date, invoiced, a budget, a
    // transfer operation. Lines {attended, list, sold, base}.
    Pedido(1, 9001, "AA", "2026-03-10 10:00", Cliente, 0, 0, {{10, 10, 9, 10}, {2, 10, 8, 8}});
    Pedido(2, 9002, "MP", "2026-03-12", Cliente, 0, 0, {{5, 10, 12, 10}});
    Pedido(1, 9003, "AA", "2026-03-10 09:59", Cliente, 0, 0, {{100, 10, 1, 10}});
    Pedido(1, 9004, "FT", "2026-03-12", Cliente, 0, 0, {{100, 10, 1, 10}});
    Pedido(1, 9005, "AP", "2026-03-12", Cliente, 0, 0, {{100, 10, 1, 10}});
    Pedido(1, 9006, "AA", "2026-03-12", Cliente, 0, 0, {{100, 10, 1, 10}}, 9105);
    // Invoices {quantity, list, sold, base}: a sale, a cancelled sale, a sale before the date,
    // a return, a bonus, an exchange.
    Nota(1, 9101, "FT", "2026-03-15", {10, 10, 11, 10});
    Nota(1, 9101, "EX", "2026-03-15", {100, 10, 1, 10});
    Nota(1, 9101, "FT", "2026-03-01", {100, 10, 1, 10});
    Nota(1, 9102, "NA", "2026-03-16", {2, 10, 11, 10});
    Nota(1, 9103, "FT", "2026-03-16", {3, 10, 10, 10});
    Nota(1, 9104, "FT", "2026-03-16", {1, 10, 10, 10});
    // Movements: credit 40 and debit 15 count; an inactive one and one before the date do not.
    ExecutaSQL(QStringLiteral(
        "insert into rcamv (rcamvempparcod, rcamvrcaparcod, rcamvsta, rcamvdtlanc, rcamvvalor, "
        "rcamvnatureza) values (1, 8201, 'A', '2026-03-11', 40, 'C'), "
        "(1, 8201, 'A', '2026-03-12', 15, 'D'), (1, 8201, 'I', '2026-03-12', 1000, 'C'), "
        "(1, 8201, 'A', '2026-03-01', 500, 'C')"));

    const auto linha = [](const QString &empresa) {
        return Texto(
            QStringLiteral("select row(d.*)::text from f_calc_debcred(cast(%1 as integer), 8201, "
                           "null, null, null) d")
                .arg(empresa));
    };
    struct Caso
    {
        const char *usaBonifTroca;
        const char *empresa;
        const char *linha;
    };
    // Order 9001: -10 on its first line, nothing on the second (base = sold); order 9002: +10
    // (10 % bonus: 1.00). Sale invoice +10 (bonus 1.00); the return takes back 2; bonus and
    // exchange are debited their whole value. Balance = invoices + returns + bonus + exchange +
    // movements + invoice bonus + orders + order bonus + special limit 100.
    const Caso casos[] = {
        {"S", "1",
         "(8201,120.00,106.00,-10.00,-8.33,100.00,110.00,10.00,10.00,20.00,22.00,-2.00,-10.00,"
         "30.00,30.00,-30.00,-100.00,10.00,10.00,-10.00,-100.00,84.00,25.00,0.00,1.00)"},
        {"N", "1",
         "(8201,120.00,106.00,-10.00,-8.33,100.00,110.00,10.00,10.00,20.00,22.00,-2.00,-10.00,"
         "0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,124.00,25.00,0.00,1.00)"},
        {"S", "null",
         "(8201,170.00,166.00,0.00,0.00,100.00,110.00,10.00,10.00,20.00,22.00,-2.00,-10.00,"
         "30.00,30.00,-30.00,-100.00,10.00,10.00,-10.00,-100.00,95.00,25.00,1.00,1.00)"},
        {"S", "2",
         "(8201,50.00,60.00,10.00,20.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
         "0.00,0.00,0.00,0.00,0.00,111.00,0.00,1.00,0.00)"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(QString::fromLatin1(c.usaBonifTroca), QString::fromLatin1(c.empresa))
                         .toStdString());
        ExecutaSQL(QStringLiteral("update rca set rca_usa_bonif_troca_dc = :0 where rcaparcod = "
                                  "8201"),
                   QString::fromLatin1(c.usaBonifTroca));
        EXPECT_EQ(linha(QString::fromLatin1(c.empresa)), QString::fromLatin1(c.linha));
    }

    // Scalar figures of company 1 with bonus and exchange: FCC = 10 - 2 - 30 - 10 + 25 + 1,
    // DCP = -10, PDC their sum, PCC the balance.
    ExecutaSQL(
        QStringLiteral("update rca set rca_usa_bonif_troca_dc = 'S' where rcaparcod = 8201"));
    struct Figura
    {
        const char *tipo;
        const char *esperado;
    };
    for (const Figura &f : {Figura{"FCC", "-6.00"}, Figura{"DCP", "-10.00"},
                            Figura{"PDC", "-16.00"}, Figura{"PCC", "84.00"}}) {
        SCOPED_TRACE(f.tipo);
        EXPECT_EQ(Texto(QStringLiteral("select f_calc_debcred(1, 8201, :0)::text"),
                        QString::fromLatin1(f.tipo)),
                  QString::fromLatin1(f.esperado));
    }
    // The order screens' call: every company, the representative's row only.
    EXPECT_EQ(Texto(QStringLiteral("select dc_saldo::text from f_calc_debcred(null, :0, null, "
                                   "null, null) where dc_rca_cod = :1"),
                    VarArrayOf({Variant(Rca), Variant(Rca)})),
              QStringLiteral("95.00"));

    // A period counts only its own lines: from 12/03 to 15/03 the sale invoice of the 15th
    // (bonus 1.00) and the debit of the 12th; the orders and the credit of the 11th are before
    // it, the return, bonus and exchange of the 16th after it. Balance 10 - 15 + 1 + limit 100.
    EXPECT_EQ(Texto(QStringLiteral("select row(d.*)::text from f_calc_debcred(1, 8201, "
                                   "date '2026-03-12', date '2026-03-15', null) d")),
              QStringLiteral("(8201,0.00,0.00,0.00,0.00,100.00,110.00,10.00,10.00,0.00,0.00,0.00,"
                             "0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,96.00,-15.00,0.00,"
                             "1.00)"));
    // A start before rca_d_debcred counts from rca_d_debcred: the NULL form's row.
    EXPECT_EQ(Texto(QStringLiteral("select row(d.*)::text from f_calc_debcred(1, 8201, "
                                   "date '2026-01-01', null, null) d")),
              linha(QStringLiteral("1")));

    // Moving the date past everything leaves only the special limit; no date gives zeros.
    ExecutaSQL(
        QStringLiteral("update rca set rca_d_debcred = '2026-04-01' where rcaparcod = 8201"));
    EXPECT_EQ(Texto(QStringLiteral("select f_calc_debcred(null, 8201, 'PCC')::text")),
              QStringLiteral("100.00"));
    EXPECT_EQ(Texto(QStringLiteral("select row(d.*)::text from f_calc_debcred(null, null, null, "
                                   "null, null) d where dc_rca_cod = 8202")),
              QStringLiteral("(8202,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
                             "0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00)"));
    EXPECT_EQ(Texto(QStringLiteral("select f_calc_debcred(1, 8202, 'PCC')::text")),
              QStringLiteral("0.00"));

    // An unknown representative answers nothing; a wrong kind or an order is refused.
    EXPECT_TRUE(RetornaValorSQL(QStringLiteral("select f_calc_debcred(1, 8299, 'FCC') is null"))
                    .AsBoolean());
    EXPECT_FALSE(ExisteRegistroSQL(
        QStringLiteral("select 1 from f_calc_debcred(1, 8299, null, null, null)")));
    try {
        ExecutaSQL(QStringLiteral("select f_calc_debcred(1, 8201, 'XYZ')"));
        ADD_FAILURE() << "tipo inválido aceito";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Tipo de débito/crédito inválido")));
    }
    EXPECT_THROW(ExecutaSQL(QStringLiteral("select * from f_calc_debcred(1, 8201, "
                                           "null, null, 9001)")),
                 EDatabaseError);
}
