// Catalogue checks of the loaded schema: keys and their indexes, column types, and a load that
// fails leaving nothing behind.
#include "app/SchemaLoader.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

class IntegridadeSchema : public ::testing::Test
{
protected:
    PGconn *c = nullptr;
    void SetUp() override
    {
        c = PQconnectdb(TestDatabase::ConnectionString().constData());
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    }
    void TearDown() override { PQfinish(c); }

    static QStringList Linhas(PGconn *conn, const char *sql)
    {
        PGresult *r = PQexec(conn, sql);
        QStringList linhas;
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        for (int i = 0; i < PQntuples(r); ++i)
            linhas << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
        return linhas;
    }
    // The SQLSTATE of a statement ('' when it ran).
    static QString Estado(PGconn *conn, const QByteArray &sql)
    {
        PGresult *r = PQexec(conn, sql.constData());
        const ExecStatusType st = PQresultStatus(r);
        QString estado;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            estado = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        PQclear(r);
        return estado;
    }
};

// Every foreign key has an index that leads with its columns, so the in-use reads and the
// server's own checks on delete never scan the using table.
TEST_F(IntegridadeSchema, NenhumaChaveEstrangeiraSemIndice)
{
    const QStringList semIndice = Linhas(c, R"(
        select c.conrelid::regclass || '.' || c.conname
        from pg_constraint c
        where c.contype = 'f'
          and not exists (
            select 1 from pg_index i
            where i.indrelid = c.conrelid
              and (i.indkey::int2[])[0:cardinality(c.conkey) - 1] @> c.conkey
              and (i.indkey::int2[])[0:cardinality(c.conkey) - 1] <@ c.conkey)
        order by 1)");
    EXPECT_TRUE(semIndice.isEmpty()) << semIndice.join(QLatin1Char('\n')).toStdString();
}

// The reference columns of the registers, orders and configuration carry their keys.
TEST_F(IntegridadeSchema, ColunasDeReferenciaTemChave)
{
    const QStringList comChave = Linhas(c, R"(
        select c.conrelid::regclass || '.' || a.attname
        from pg_constraint c
        join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
        where c.contype = 'f')");
    for (const char *coluna :
         {"cli.cli_plano_pagamento", "cli.clircaparcod", "cli.climuncodent", "cli.clilpcod",
          "cli.cliloccod", "pv.pvplpgcod", "pv.pvtmecod", "par.parpaiscod", "mun.munufsigla",
          "gt.gtcfopcod", "cfop.cfop_devolucao", "confclipadrao.ccpplpgcod", "opnf.opnfcfopcode",
          "nf.nfparcod", "clitc.clitctccod"})
        EXPECT_TRUE(comChave.contains(QString::fromLatin1(coluna))) << coluna;
}

// The remaining references of the shell, stock, cash, configuration and invoice tables and the
// user stamps and marks, each with the table its key points at (the record-in-use marks, the
// action rights and the custom reports' groups through their generated copies).
TEST_F(IntegridadeSchema, ReferenciasComATabelaDaChave)
{
    const QStringList chaves = Linhas(c, R"(
        select c.conrelid::regclass || '.' ||
               (select string_agg(a.attname, ',' order by k.i)
                from unnest(c.conkey) with ordinality k(n, i)
                join pg_attribute a on a.attrelid = c.conrelid and a.attnum = k.n) ||
               ' ' || c.confrelid::regclass
        from pg_constraint c
        where c.contype = 'f')");
    for (const char *chave : {
             "par.parmuncod mun",
             "est.estprocod pro",
             "estfechi.estfechiprocod pro",
             "estcli.estcliprocod pro",
             "pro.prosegcod pro",
             "cxf.cxfcxcod cx",
             "conf.conf_cli_pvvarejo cli",
             "conf.conf_rca_pvvarejo rca",
             "conf.conf_opnf_pvvarejo opnf",
             "conf.conf_tc_pvvarejo tc",
             "conf.conf_cx_pvvarejo cx",
             "conf.conf_pp_pvvarejo plpg",
             "conf.conf_pv_usu_gerente usu",
             "conf.conflpecf lp",
             "conf.conflpclpecf clp",
             "conf.conflpcod lp",
             "conf.confcxefetautomatica cx",
             "conf.confcontacredtransfcx conta",
             "conf.confcontadebtransfcx conta",
             "pdv.conf.conf_pdvopnfnf opnf",
             "pdv.conf.conf_pdvopnfdoc opnf",
             "pdv.pdv.pdvcxcod cx",
             "pdv.pdv.pdvclipadrao cli",
             "privesp.privespacao_chave privacao",
             "menurel.menugrupo_chave menu",
             "nfe.nfenfcod,nfempparcod,nfparcod,nfnum,nfserie nf",
             "nfi.nfinfcod,nfinfempparcod,nfinfparcod,nfinfnum,nfinfserie nf",
             "nfilote.nfilotenfcod,nfilotenfempparcod,nfilotenfparcod,nfilotenfnum,nfilotenfserie "
             "nf",
             "nf.nfcarcod,nfempparcod car",
             "nf.nftranspcod par",
             "nf.nfveicod vei",
             "nf.nfdevolnfcod nf",
             "nf.nfvendfutnfcod nf",
             "eol.eolempparcod,eollaycod el",
             "el.ellaycod lay",
             "cli.cliusuparcodalterando_chave par",
             "pv.pvusuparcodalterando_chave par",
             "descpv.descpvparecerusuparcod_chave par",
             "estfech.estfechcadusuparcod par",
             "inventario.inv_usrid par",
             "mensagem.mens_de par",
             "mens_para.menspara_para par",
             "pro.procadusuparcod_chave par",
             "pro.proaltusuparcod_chave par",
             "proconvert.proconvertcadusuparcod_chave par",
             "proconvert.proconvertaltusuparcod_chave par",
             "proserv.proservcadusuparcod_chave par",
             "proserv.proservaltusuparcod_chave par",
             "preco.precocadusuparcod_chave par",
             "preco.precoaltusuparcod_chave par",
             "pv.pvcadusuparcod_chave par",
             "pv.pvaltusuparcod_chave par",
             "pv.pvusuparcod_chave par",
             "pvi.pvicadusuparcod_chave par",
             "pvi.pvialtusuparcod_chave par",
             "pvi.pvifunparcod_chave par",
             "pvix.pvixusuparcod_chave par",
             "descpv.descpvcadusuparcod_chave par",
             "descontopv.descpvcadusuparcod_chave par",
             "descontopv.descpvaltusuparcod_chave par",
             "nf.nfefetusuparcod_chave par",
             "serv.servefetusuparcod_chave par",
             "cte.cteefetusuparcod_chave par",
             "doc.docfunparcod_chave par",
             "doc.docefetusuparcod_chave par",
             "doc.docdonousuparcod_chave par",
             "doc.docantecipusuparcod_chave par",
             "cxmv.cxmvfunparcod_chave par",
             "cxmv.cxmvcheckusuparcod_chave par",
             "estmv.estmvcadusuparcod_chave par",
             "estlotemv.estlotemvcadusuparcod_chave par",
             "cpr.cprfunparcod_chave par",
             "cprpg.cprpgfunparcod_chave par",
             "docs.docsfunparcod_chave par",
             "clicred.clicredfunparcod_chave par",
             "cxf.cxffunparcod_chave par",
         })
        EXPECT_TRUE(chaves.contains(QString::fromLatin1(chave))) << chave;
}

// Two workstations: one checks that a plan is unused and deletes it while the other assigns it
// to a client. Whatever the order, no client is left pointing at a deleted plan.
TEST_F(IntegridadeSchema, PlanoExcluidoEnquantoOutraEstacaoAtribuiERecusado)
{
    PGconn *outra = PQconnectdb(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(outra), CONNECTION_OK);
    Estado(c, "delete from cli where cliparcod = 9301");
    Estado(c, "delete from par where parcod = 9301");
    Estado(c, "delete from plpg where plpgcod = 9301");
    ASSERT_EQ(Estado(c, "insert into plpg (plpgcod, plpgdes) values (9301, 'P')"), "");
    ASSERT_EQ(Estado(c, "insert into par (parcod, pardes) values (9301, 'C')"), "");
    ASSERT_EQ(Estado(c, "insert into cli (cliparcod) values (9301)"), "");

    ASSERT_EQ(Estado(c, "begin"), "");
    EXPECT_EQ(Linhas(c, "select count(*) from cli where cli_plano_pagamento = 9301"),
              QStringList{"0"});
    // Meanwhile the other station assigns the plan and commits.
    EXPECT_EQ(Estado(outra, "update cli set cli_plano_pagamento = 9301 where cliparcod = 9301"),
              "");
    EXPECT_EQ(Estado(c, "delete from plpg where plpgcod = 9301"), "23503");
    Estado(c, "rollback");
    EXPECT_EQ(Linhas(c, "select count(*) from cli join plpg on plpgcod = cli_plano_pagamento "
                        "where cliparcod = 9301"),
              QStringList{"1"});
    // And a client cannot be given a plan that does not exist.
    EXPECT_EQ(Estado(outra, "update cli set cli_plano_pagamento = 9399 where cliparcod = 9301"),
              "23503");
    Estado(c, "delete from cli where cliparcod = 9301");
    Estado(c, "delete from par where parcod = 9301");
    Estado(c, "delete from plpg where plpgcod = 9301");
    PQfinish(outra);
}

// Money in decimal with the program's scale, dates as dates: the statements that compute with
// them run as written.
TEST_F(IntegridadeSchema, TiposDasColunasDeValorEData)
{
    EXPECT_EQ(Linhas(c, R"(
        select table_name || '.' || column_name || ' ' || data_type ||
               coalesce(' ' || numeric_scale, '')
        from information_schema.columns
        where (table_name, column_name) in (('estfechi', 'estfechicustocompra'),
                                            ('estfechi', 'estfechicustoreal'),
                                            ('conf', 'confvalorboleto'), ('cli', 'cliducomp'))
          and table_schema = 'public'
        order by 1)"),
              (QStringList{"cli.cliducomp date", "conf.confvalorboleto numeric 2",
                           "estfechi.estfechicustocompra numeric 4",
                           "estfechi.estfechicustoreal numeric 4"}));
    EXPECT_EQ(Estado(c, "update cli set clibloq = clibloq where "
                        "ABS(COALESCE(cliducomp, CURRENT_DATE) - CURRENT_DATE) > 30"),
              "");
}

// A load that fails part-way leaves the database as it was: nothing half-built.
TEST_F(IntegridadeSchema, CargaQueFalhaNaoDeixaNada)
{
    PGconn *admin = PQconnectdb("dbname=postgres");
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    const QByteArray nome = TestDatabase::DatabaseName() + "_carga";
    Estado(admin, "DROP DATABASE IF EXISTS " + nome + " WITH (FORCE)");
    ASSERT_EQ(Estado(admin, "CREATE DATABASE " + nome + " TEMPLATE template0 ENCODING 'UTF8'"), "");
    PGconn *nova = PQconnectdb(("dbname=" + nome).constData());
    ASSERT_EQ(PQstatus(nova), CONNECTION_OK);
    // A table in the way of one of the last files.
    ASSERT_EQ(Estado(nova, "create table relatorio (x integer)"), "");
    EXPECT_THROW(SchemaLoader::LoadAll(nova), SchemaLoader::LoadError);
    EXPECT_EQ(Linhas(nova, "select string_agg(relname, ',') from pg_class c join pg_namespace n "
                           "on n.oid = c.relnamespace where n.nspname not in ('pg_catalog', "
                           "'information_schema', 'pg_toast') and c.relkind in ('r', 'v', 'S')"),
              QStringList{"relatorio"});
    EXPECT_EQ(PQtransactionStatus(nova), PQTRANS_IDLE);
    PQfinish(nova);
    Estado(admin, "DROP DATABASE " + nome + " WITH (FORCE)");
    PQfinish(admin);
}

} // namespace
