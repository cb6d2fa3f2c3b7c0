/*
 * Prepares the database for the order-rule tests and gives them short calls that insert rows, so a
 * test states only the figures its rule depends on. SetUp empties a set of tables, then puts back
 * three operations and the settings row of company 1. A test builds upwards from there: clients,
 * plans and stock as needed, an order with Pedido, its lines with Item, and last Fontes, which
 * opens that order as data sources. The order, line, stock and settings statements are fixed to
 * company 1.
 */
#pragma once

// Rows the order-rule tests build: operations, clients, plans, orders and lines, on top of the
// sales fixture (companies 1 and 2, products and packagings). Parties of these tests take codes
// from 5000 on (the seed holds the support user's).
#include "VendasTestSupport.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <memory>

class RegrasPedidoTest : public VendasTest
{
protected:
    // SetUp's insert writes these three codes as literals, so a change here has to be made there
    // too.
    static constexpr int OpnfGerencial = 9001; // status "G"
    static constexpr int OpnfContabil = 9002;  // status "C"
    static constexpr int OpnfAmbos = 9003;     // status "GC"

    void SetUp() override
    {
        VendasTest::SetUp();
        // Clients are deleted before parties, whose codes they carry.
        for (const char *sql :
             {"delete from nf", "delete from pvix", "delete from descpv", "delete from cxf",
              "delete from eol", "delete from clipp", "delete from crtc", "delete from rca",
              "delete from cli", "delete from conf", "delete from plpg",
              "delete from par where parcod >= 5000"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Operations already there are left untouched, so the insert can be repeated for each
        // test.
        ExecutaSQL(QStringLiteral(
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) values "
            "(9001, 'VENDA', 'S', 'VE', 'G', 'NF'), (9002, 'VENDA CONTABIL', 'S', 'VE', 'C', "
            "'NF'), (9003, 'VENDA AMBAS', 'S', 'VE', 'GC', 'NF') on conflict do nothing"));
        // Conf only updates, so this row must exist: without it the update would match nothing and
        // raise no error.
        ExecutaSQL(QStringLiteral("insert into conf (confempparcod) values (1)"));
    }

    static void Conf(const QString &coluna, const Variant &valor)
    {
        // The column name comes from the test's own table, never from input.
        ExecutaSQL(QStringLiteral("update conf set %1 = :0 where confempparcod = 1").arg(coluna),
                   valor);
    }

    static void Parceiro(int parcod, const QString &cnpjCpf = QStringLiteral("12345678000199"))
    {
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (:0, :1, "
                                  ":2)"),
                   VarArrayOf({Variant(parcod), Variant(QStringLiteral("PARCEIRO %1").arg(parcod)),
                               Variant(cnpjCpf)}));
    }

    // Makes the party row as well, so calling Parceiro with the same code would insert that party
    // twice.
    static void Cliente(int parcod, const QString &cnpjCpf = QStringLiteral("12345678000199"))
    {
        Parceiro(parcod, cnpjCpf);
        ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (:0)"), parcod);
    }

    // The number of instalments is the count of semicolons plus one: "30;60;90" has two and gives
    // 3, an empty condition gives 1. A trailing semicolon would count as one more.
    static void Plano(int plpgcod, int prazoMedio, const QString &condicao = QString())
    {
        ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgcol, "
                                  "plpgcondicao, plpgnumparc) values (:0, 'PLANO', :1, 1, :2, "
                                  ":3)"),
                   VarArrayOf({Variant(plpgcod), Variant(prazoMedio), Variant(condicao),
                               Variant(condicao.isEmpty() ? 1 : int(condicao.count(';')) + 1)}));
    }

    // A client left out is written as 0, not as null.
    static void Pedido(int pvcod, const QString &sta, int opnf = OpnfGerencial, int cliente = 0)
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod) values (1, :0, :1, :2, :3)"),
                   VarArrayOf({Variant(pvcod), Variant(sta), Variant(opnf), Variant(cliente)}));
    }

    // The multiplier is the caller's and is not looked up from the packaging.
    static void Item(int pvcod, int seq, int procod, int uvecod, double mult, double qtde,
                     double qtdeate, double vv = 10)
    {
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pvivv) values "
                                  "(1, :0, :1, :2, :3, :4, :5, :6, :7)"),
                   VarArrayOf({Variant(pvcod), Variant(seq), Variant(procod), Variant(uvecod),
                               Variant(mult), Variant(qtde), Variant(qtdeate), Variant(vv)}));
    }

    // The quantity goes into both estqtde and estqtdecont, and estqtderes starts at 0, so
    // Reservado then shows just what was reserved since.
    static void Estoque(int procod, double qtde)
    {
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtderes, "
                                  "estqtdebloq, estqtdepend, estqtdediverg, estqtdecont) values "
                                  "(1, :0, :1, 0, 0, 0, 0, :1)"),
                   VarArrayOf({Variant(procod), Variant(qtde)}));
    }

    static double Reservado(int procod)
    {
        return RetornaValorSQL(QStringLiteral("select estqtderes from est where estempparcod = 1 "
                                              "and estprocod = :0"),
                               procod)
            .AsFloat();
    }

    // An order's header and lines as the screen's sources hold them after posting.
    struct FontesPedido
    {
        // The queries are declared before the data sources, so members are destroyed with the
        // sources first, while the datasets they point to still exist.
        std::unique_ptr<TQuery> pv;
        std::unique_ptr<TQuery> pvi;
        TDataSource dsPv;
        TDataSource dsPvi;
    };

    // Call it after Pedido and Item, since the queries are opened here; a code without an order
    // gives two empty datasets. The caller owns the result and must keep it while the sources are
    // in use.
    static std::unique_ptr<FontesPedido> Fontes(int pvcod)
    {
        auto f = std::make_unique<FontesPedido>();
        f->pv = AbreConsultaSQL(
            QStringLiteral("select * from pv where pvempparcod = 1 and pvcod = :0"), pvcod);
        f->pvi = AbreConsultaSQL(QStringLiteral("select * from pvi where pvipvempparcod = 1 and "
                                                "pvipvcod = :0 order by pviseq"),
                                 pvcod);
        f->dsPv.SetDataSet(f->pv.get());
        f->dsPvi.SetDataSet(f->pvi.get());
        return f;
    }
};
