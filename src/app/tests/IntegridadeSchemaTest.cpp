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

// Reference columns by the schema's naming: a column whose name ends in another table's key
// column named after its table (<table>cod, or <table>parcod for the party roles: "pvcliparcod"
// ends in cli's "cliparcod", "estprocod" in pro's "procod"), the longest such key of the same type,
// refers to that key. Each one has a foreign key (on itself or on its generated copy
// "<column>_chave", which is NULL for 0) with an index that leads with the key's columns, or is
// an exception below, with its reason. A table's own code (a primary-key column named
// <table>cod or <table>parcod, or a single-column primary key drawn from a sequence) and the
// second name of a column pair (its first name is checked) are not references.
//
// The exceptions, by reason. A column that gets its key must leave the list (a listed column
// that has one fails too), so the list is always the schema's own.
struct ExcecaoReferencia
{
    const char *motivo;
    QStringList colunas;
};

const ExcecaoReferencia ExcecoesReferencias[] = {
    {"0 means none, as the order screens write them (sales README)",
     {"cli.cliultpvcod", "pv.pvavalparcod", "pv.pvcliparcod", "pv.pvrcaauxparcod", "pv.pvrcaparcod",
      "pv.pvrefnfcod", "pv.pvtccod"}},
    {"discount requests: descpv is written while its order may not be saved yet, descontopv's "
     "codes 0 mean any (sales README)",
     {"descontopv.descpvcliparcod", "descontopv.descpvplpgcod", "descontopv.descpvrcaparcod",
      "descpv.descpvpvcod", "descpv.descpvpviprocod"}},
    {"promotion and quantity-discount conditions: codes as typed, 0 or NULL for no condition "
     "(schema README)",
     {"descqtde.dqempparcod",   "descqtde.dqloccod",      "descqtde.dqlpcod",
      "descqtde.dqplpgcod",     "descqtde.dqpraccod",     "promocao.promautorizdescespusuparcod",
      "promocao.promcatcod",    "promocao.promcliparcod", "promocao.promdeppcod",
      "promocao.promempparcod", "promocao.promloccod",    "promocao.promplpgcod",
      "promocao.promprocod",    "promocao.prompvcod",     "promocao.promracod",
      "promocao.promrcaparcod", "promocao.promscatcod",   "promocao.promsecpcod",
      "promocao.promsupparcod", "promocao.promtccod",     "promocao.promusuparcod"}},
    {"codes the finance data modules zero on new rows, 0 meaning none (schema README)",
     {"cpr.cprctecod", "cpr.cprnfcod", "cpr.cprservcod", "cprpg.cprpgtccod", "cprpg.cprpgtdvchcod",
      "cxmv.cxmvtccod", "doc.doctccod", "doc.doctdvchcod", "nf.nfplpgcod", "nf.nftccod",
      "utilizacaoverba.utilizacaoverbanfcod"}},
    {"histories, logs, snapshots, rights and sessions: they outlive the rows they name (schema "
     "and sales READMEs)",
     {"clidglog.clidglogcliparcod",
      "clidglog.clidglogempparcod",
      "clidglog.clidglogfunparcod",
      "clidglog.clidglogplpgcod",
      "cxmvs.cxmvscxmvempparcod",
      "cxmvs.cxmvsparcod",
      "docs.docsdocempparcod",
      "hcxf.hcxfcxcod",
      "hcxf.hcxfcxempparcod",
      "hcxf.hcxffunparcod",
      "hist_acesso.ha_usuparcod",
      "nfs.nfsnfempparcod",
      "nfs.nfsnfparcod",
      "nfi.nficecod",
      "nfi.nfipaltcrcecrcod",
      "nfi.nfipcrcecrcod",
      "nfs.nfsparcod",
      "pvi.pvialtcrcecrcod",
      "pvi.pvicecod",
      "pvi.pvicrcecrcod",
      "pvix.pvixprocod",
      "pvs.pvsparcod",
      "pvs.pvspvtccod",
      "usuemp.usuempfunparcod",
      "usuonline.usuonlineusuparcod"}},
    {"the sales-force program's received orders, written outside this system with the device's "
     "codes (order queries README)",
     {"tovel.ped.ped_plpgcod", "tovel.pedi.pedi_procod"}},
    {"tables of subsystems not built yet, holding only the columns the built code reads: their "
     "writers key them",
     {"nf.nfpvcod", "nfod.nfodforparcod", "servi.serviservempparcod"}},
    {"stock movements: the document is the code of whatever moved the stock (an invoice, an "
     "order, a count), not a finance document; partner and operation 0 mean none; the company "
     "is the stock row's, whose own company is not keyed yet (invoicing README)",
     {"estlotemv.estlotemvdoccod", "estlotemv.estlotemvempparcod",
      "estlotependmv.estlotependmvdoccod", "estlotependmv.estlotependmvempparcod",
      "estmv.estmvdoccod", "estmv.estmvempparcod", "estmv.estmvopnfcod", "estmv.estmvparcod",
      "estpendmv.estpendmvdoccod", "estpendmv.estpendmvempparcod",
      "estreprocessomv.estreprocessomvdoccod", "estreprocessomv.estreprocessomvempparcod"}},
    {"invoice references written 0 for none by the invoice writers, indexed without key "
     "(invoicing README)",
     {"nf.nfrcaauxparcod", "nf.nfsupparcod", "nfi.nfiforparcod", "nfi.nfigtcod"}},
    {"the electronic form's copies of its invoice's key, checked together by its key to nf",
     {"nfe.nfenfempparcod", "nfe.nfenfparcod"}},
    {"operation types as typed: their register has no screen yet and holds no rows",
     {"opnf.opnftopnfcod"}},
    {"the supplier's CFOP as printed on its invoice, not one of the company's own",
     {"cfop_reverso.cfoprevcfopcod"}},
    {"situation codes as typed on the documents: an item's ICMS code may be a Simples Nacional "
     "one (CSOSN) the ICMS table does not list, and the IPI return table's code is an IPI one",
     {"cst_ipi_reverso.cst_ipi_rev_cstcod", "nfi.nficstcod", "pii.piicstcod", "servi.servicstcod"}},
    {"Simples Nacional codes (CSOSN) as typed on tax groups and documents: the CSOSN table is the "
     "entry screen's lookup list, not a register every code was checked against",
     {"gt.gtcsosncod", "gt.gtncontribcsosncod", "nfi.nficsosncod", "pci.pcigtcsosncod"}},
    {"a tax group's ICMS situation codes, copied as they stand to the items it taxes (as "
     "nfi.nficstcod above)",
     {"gt.gtcstcod", "gt.gtecfcstcod", "gt.gtncontribcstcod"}},
    {"IBS/CBS classifications: `classtrib` is reference data an installation loads, its CST is "
     "the IBS/CBS one, and groups and items keep the code as the authority publishes it (schema "
     "README)",
     {"classtrib.classtribcstcod", "gt.gtclasstribcod", "nfi.nficlasstribcod"}},
    {"a movement's document, except in a transfer half, where it is the other half's movement "
     "(finance README)",
     {"cxmv.cxmvdoccod"}},
    {"the fleet services' own code (keyed with their company), named like the service notes' "
     "key",
     {"servico.servcod"}},
};

TEST_F(IntegridadeSchema, ColunasDeReferenciaTemChaveOuExcecao)
{
    const QStringList semChave = Linhas(c, R"(
        with tabelas as (
          select c.oid, c.relname, n.nspname
          from pg_class c join pg_namespace n on n.oid = c.relnamespace
          where c.relkind in ('r', 'p')
            and n.nspname not in ('pg_catalog', 'information_schema', 'pg_toast')),
        chaves as (
          select t.oid, t.relname, a.attname as chave, a.atttypid as tipo
          from tabelas t
          join pg_index i on i.indrelid = t.oid and i.indisunique and i.indnkeyatts = 1
          join pg_attribute a on a.attrelid = t.oid and a.attnum = i.indkey[0]
          where a.attname in (t.relname || 'cod', t.relname || 'parcod')),
        colunas as (
          select t.oid, t.relname, t.nspname, a.attname, a.attnum, a.atttypid
          from tabelas t join pg_attribute a on a.attrelid = t.oid
          left join pg_constraint p on p.conrelid = t.oid and p.contype = 'p'
          where a.attnum > 0 and not a.attisdropped and a.attgenerated = ''
            and not (a.attnum = any (coalesce(p.conkey, '{}'))
                     and (a.attname in (t.relname || 'cod', t.relname || 'parcod')
                          or (p.conkey = array[a.attnum] and a.atthasdef)))
            and not exists (select 1 from colunas_gemeas g
                            where g.tabela = t.relname and g.gemea = a.attname)),
        referencias as (
          select distinct on (c.oid, c.attname) c.*, k.relname as alvo
          from colunas c
          join chaves k on k.oid <> c.oid and k.tipo = c.atttypid
                       and right(c.attname, length(k.chave)) = k.chave
          order by c.oid, c.attname, length(k.chave) desc)
        select case when r.nspname = 'public' then '' else r.nspname || '.' end ||
               r.relname || '.' || r.attname
        from referencias r
        where not exists (
          select 1
          from pg_constraint f
          join pg_attribute a on a.attrelid = f.conrelid and a.attnum = any (f.conkey)
          where f.contype = 'f' and f.conrelid = r.oid
            and a.attname in (r.attname, r.attname || '_chave')
            and exists (
              select 1 from pg_index i
              where i.indrelid = f.conrelid
                and (i.indkey::int2[])[0:cardinality(f.conkey) - 1] @> f.conkey
                and (i.indkey::int2[])[0:cardinality(f.conkey) - 1] <@ f.conkey))
        order by 1)");
    QStringList excecoes;
    for (const ExcecaoReferencia &e : ExcecoesReferencias)
        excecoes << e.colunas;
    for (const QString &coluna : semChave)
        EXPECT_TRUE(excecoes.contains(coluna))
            << coluna.toStdString() << ": a reference without a foreign key and its index";
    for (const QString &coluna : excecoes)
        EXPECT_TRUE(semChave.contains(coluna))
            << coluna.toStdString() << ": listed as an exception, but it has its key (or is gone)";
    // The two order references that have their keys: NULL for none.
    for (const char *coluna : {"pv.pvcliendcod", "pv.pvdescpvcod"})
        EXPECT_FALSE(semChave.contains(QString::fromLatin1(coluna))) << coluna;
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
             "folha.folhacadusuparcod_chave par",
             "folha.folhaaltusuparcod_chave par",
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
             "nf.nfcadusuparcod_chave par",
             "nfi.nficadusuparcod_chave par",
             "nfilote.nfilotecadusuparcod_chave par",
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
             // References the naming rule cannot see, and the company of a cash closing, which
             // is its register's.
             "tc.tc_boleto_id boleto",
             "tc.tcban ban",
             "boleto.bolcodban_chave ban",
             "boleto_ocorrencia.bo_ban_codigo_chave ban",
             "cxf.cxfcxcod,cxfcxempparcod cx",
             "doc.doccxmvcod cxmv",
             // An order's supervisor names his party: one named only by cancelled orders may
             // lose the role.
             "pv.pvsupparcod par",
             "fpt.fptforparcod forn",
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
