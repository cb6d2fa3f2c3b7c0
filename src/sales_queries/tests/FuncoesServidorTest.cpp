/*
 * Exercises server-side SQL functions against a live test database: copying an order, turning an
 * invoice into an order, listing prices and building a report address. A test first writes its
 * rows through the fixture helpers, then calls the function through a bound query and compares
 * both the returned code and message and the rows left in the tables. Tables are read back as one
 * joined string, so a single comparison covers many columns. Steps inside a test build on each
 * other: later calls depend on the copies and settings that earlier ones left behind. The locking
 * test alone opens two connections of its own, because one session cannot wait for itself.
 */
#include "ConsultasTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <QThread>

#include <libpq-fe.h>

namespace {

class FuncoesServidorTest : public ConsultasTest
{
protected:
    // An order with two lines and two negotiated instalments.
    static void PedidoCompleto(int pvcod)
    {
        Pedido(pvcod, OpnfVendaC);
        Item(pvcod, 1, TFixtureVendas::ProdutoST, 1002, 3, 110.5);
        Item(pvcod, 2, TFixtureVendas::ProdutoIPI, 1021, 10, 7.9);
        // The instalments add up to the lines: 3 x 110.5 + 10 x 7.9 = 331.50 + 79.00 = 410.50 =
        // 200 + 210.5. The copy is later checked against that total, so change lines and
        // instalments together.
        Parcela(pvcod, 1, QStringLiteral("2026-01-10"), 200);
        Parcela(pvcod, 2, QStringLiteral("2026-02-10"), 210.5);
    }

    // Folds the rows of a query into one string, separated by ' / '. The query has to yield a
    // single column, which is named l here. Sorting is by text and not by number, so a line
    // starting with "10:" would come before one starting with "2:".
    static QString Linhas(const QString &sql, const Variant &p = Variant())
    {
        return Texto(QStringLiteral("select string_agg(l, ' / ' order by l) from (") + sql +
                         QStringLiteral(") t(l)"),
                     p);
    }
};

} // namespace

// "f_pedido_salvar_como": the copy carries the header, the lines and the instalments under a new
// code, blocked, referring to its source, entered by the user; a second copy of a source with a
// live copy is refused, a deleted copy lets it be copied again; an unknown order makes nothing.
TEST_F(FuncoesServidorTest, PedidoSalvarComo)
{
    PedidoCompleto(600);
    // The function returns one row, read as an array: the new order's code at 0 and the message at
    // 1. On a refusal the code is 0.
    const Variant r = RetornaValorSQL(QStringLiteral("select * from f_pedido_salvar_como(:0,:1)"),
                                      VarArrayOf({600, Usuario}));
    const int novo = r[0].AsInteger();
    ASSERT_GT(novo, 600);
    EXPECT_EQ(r[1].AsString(), QStringLiteral("Pedido 600 reaproveitado"));
    // concat_ws skips nulls without leaving a separator. Seventeen columns are selected and
    // sixteen values expected: the missing one is pvcarcod at the end, so the copy must have it
    // null. A null in another column would shift the string and fail the comparison.
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select concat_ws('|', pvempparcod, pvsta, pvsit, pvopnfcod, pvcliparcod, "
                  "pvrcaparcod, pvplpgcod, pvtccod, pvcanal, pvrefpvcod, pvcadusuparcod, "
                  "pvcadhorario is not null, pvvlfrete, pvvltotal, pvvltotalate, pvvltotalatecar, "
                  "pvcarcod) from pv where pvcod = :0"),
              novo),
        QStringLiteral("1|AP|BLOQUEADO|%1|20|10|2|1|TL|600|10|t|12.50|410.50|410.50|0.00")
            .arg(OpnfVendaC));
    EXPECT_EQ(Linhas(QStringLiteral("select concat_ws(':', pviseq, pviprocod, pviuvecod, "
                                    "pviqtde, pviqtdeate, pviqtdeatecar, pvivlven, pvivltotal) "
                                    "from pvi where pvipvcod = :0"),
                     novo),
              QStringLiteral("1:100:1002:3:3:0:110.5000:331.50 / 2:102:1021:10:10:0:7.9000:79.00"));
    EXPECT_EQ(Linhas(QStringLiteral("select concat_ws(':', pvplpgparc, pvplpgdtvenc, pvplpgv) "
                                    "from pvplpg where pvplpgpvcod = :0"),
                     novo),
              QStringLiteral("1:2026-01-10:200.00 / 2:2026-02-10:210.50"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', pvspvsta, pvsparcod) from pvs where "
                                   "pvspvcod = :0"),
                    novo),
              QStringLiteral("AP:10"));
    // The source is untouched.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', pvsta, coalesce(pvrefpvcod, 0)) from "
                                   "pv where pvcod = 600")),
              QStringLiteral("EX:0"));

    struct Caso
    {
        const char *nome;
        int pedido;
        QString mensagem;
    };
    // Both refusals must run before the update further down, while the first copy is still live;
    // otherwise copying 600 again would succeed.
    for (const Caso &c :
         {Caso{"segunda cópia", 600,
               QStringLiteral("Pedido já reaproveitado no pedido: %1").arg(novo)},
          Caso{"pedido inexistente", 123456, QStringLiteral("Pedido 123456 não encontrado.")}}) {
        SCOPED_TRACE(c.nome);
        const Variant recusa =
            RetornaValorSQL(QStringLiteral("select * from f_pedido_salvar_como(:0,:1)"),
                            VarArrayOf({c.pedido, Usuario}));
        EXPECT_EQ(recusa[0].AsInteger(), 0);
        EXPECT_EQ(recusa[1].AsString(), c.mensagem);
    }
    // The source and its first copy: the refused calls added no order.
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from pv")), QStringLiteral("2"));

    ExecutaSQL(QStringLiteral("update pv set pvsta = 'EX' where pvcod = :0"), novo);
    // Once the copy's status is EX the source can be copied again. A refusal would give 0, so a
    // code above the previous copy's proves that a further order was made.
    EXPECT_GT(RetornaValorSQL(QStringLiteral("select fpscpvcod from f_pedido_salvar_como(600, "
                                             "10)"))
                  .AsInteger(),
              novo);
}

// Two workstations copy one order at once: the second waits for the first's lock on the source
// and, once the first commits, is refused; one copy exists.
TEST_F(FuncoesServidorTest, DuasEstacoesUmaCopia)
{
    PedidoCompleto(610);
    const QByteArray conexao = TestDatabase::ConnectionString();
    // Two separate sessions are needed, since a row lock only makes another transaction wait. Both
    // see order 610 only because it is already committed when they query it.
    PGconn *a = PQconnectdb(conexao.constData());
    PGconn *b = PQconnectdb(conexao.constData());
    ASSERT_EQ(PQstatus(a), CONNECTION_OK);
    ASSERT_EQ(PQstatus(b), CONNECTION_OK);
    // Gives the first column of the first row, or the server's primary message if the command
    // failed. An error text turns into 0 under toInt, so a failed copy also fails the check on the
    // code. The value is copied into a QString before PQclear frees the result it points into.
    auto executa = [](PGconn *c, const char *sql) {
        PGresult *r = PQexec(c, sql);
        const QString valor =
            PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                : QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        PQclear(r);
        return valor;
    };
    // The explicit transaction keeps the lock taken by the copy until the commit below. Without it
    // the statement would commit by itself and the second session would find nothing to wait for.
    PQclear(PQexec(a, "begin"));
    const QString copia = executa(a, "select fpscpvcod from f_pedido_salvar_como(610, 10)");
    EXPECT_GT(copia.toInt(), 610);
    // Sent without waiting for the answer. PQexec would block this thread on the lock, and the
    // commit that releases it would never be reached.
    ASSERT_EQ(PQsendQuery(b, "select fpscpvcod || ' ' || fpscmens from "
                             "f_pedido_salvar_como(610, 10)"),
              1);
    // Gives the server time to run the second call up to the lock. Were it not blocked, its answer
    // would normally have arrived by then and the busy check would fail.
    QThread::msleep(300);
    // PQisBusy judges only by input already read, so whatever has arrived must be consumed first.
    ASSERT_EQ(PQconsumeInput(b), 1);
    EXPECT_EQ(PQisBusy(b), 1); // waiting for the source's lock
    PQclear(PQexec(a, "commit"));
    // Blocks until the second session, released by the commit, delivers its row.
    PGresult *r = PQgetResult(b);
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(r, 0, 0)),
              QStringLiteral("0 Pedido já reaproveitado no pedido: ") + copia);
    PQclear(r);
    // libpq requires reading results until null before the connection counts as idle again.
    while ((r = PQgetResult(b)))
        PQclear(r);
    EXPECT_EQ(executa(a, "select count(*) from pv where pvrefpvcod = 610"), QStringLiteral("1"));
    PQfinish(a);
    PQfinish(b);
}

// "f_nf_salvar_como": an order from the invoice's client, operation, plan, collection type,
// seller and lines, referring to the invoice and to its order; a work copy or an unknown invoice
// makes nothing.
TEST_F(FuncoesServidorTest, NotaSalvarComo)
{
    Pedido(620, OpnfVendaGC);
    Nota(7001, OpnfVendaGC, 0, 620);
    Nota(7002, OpnfVendaGC);
    for (const char *sql :
         {"insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, "
          "nfiuvemult, nfiqtde, nfivltabunit, nfivlunit, nfivl) values (7001, 2, 102, 1021, "
          "'UNIDADE', 'UN', 1, 5, 8, 7.5, 37.5)",
          "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, "
          "nfiuvemult, nfiqtde, nfivltabunit, nfivlunit, nfivl) values (7001, 1, 100, 1003, "
          "'CAIXA 12', 'UN', 12, 2, 230, 228, 456)"})
        ExecutaSQL(QString::fromLatin1(sql));

    const Variant r = RetornaValorSQL(QStringLiteral("select * from f_nf_salvar_como(:0,:1)"),
                                      VarArrayOf({7001, Usuario}));
    const int novo = r[0].AsInteger();
    ASSERT_GT(novo, 620);
    EXPECT_EQ(r[1].AsString(), QStringLiteral("Nota fiscal 7001/1 copiada"));
    // The total is the sum of the invoice lines: 2 x 228 + 5 x 7.5 = 456 + 37.5 = 493.50.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', pvempparcod, pvsta, pvopnfcod, "
                                   "pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvcanal, "
                                   "pvrefnfcod, pvrefpvcod, pvcadusuparcod, pvvltotal) from pv "
                                   "where pvcod = :0"),
                    novo),
              QStringLiteral("1|AP|%1|20|10|1|1|TL|7001|620|10|493.50").arg(OpnfVendaGC));
    EXPECT_EQ(Linhas(QStringLiteral("select concat_ws(':', pviseq, pviprocod, pviuvecod, "
                                    "pviuvemult, pviqtde, pvivltab, pvivlven, pvivltotal) from "
                                    "pvi where pvipvcod = :0"),
                     novo),
              QStringLiteral("1:100:1003:12:2:230.0000:228.0000:456.00 / "
                             "2:102:1021:1:5:8.0000:7.5000:37.50"));

    // An invoice without an order refers to none.
    const int semPedido = RetornaValorSQL(QStringLiteral("select fnscpvcod from "
                                                         "f_nf_salvar_como(7002, 10)"))
                              .AsInteger();
    // Invoice 7002 was given no lines either, hence the zero total; coalesce makes the null order
    // reference visible as 0.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', pvrefnfcod, coalesce(pvrefpvcod, 0), "
                                   "pvvltotal) from pv where pvcod = :0"),
                    semPedido),
              QStringLiteral("7002|0|0.00"));

    struct Caso
    {
        int nota;
        QString mensagem;
    };
    // Zero and negative codes count as work copies and get that message even though -7001 has no
    // row here; only a positive code is reported as not found.
    for (const Caso &c :
         {Caso{0, QStringLiteral("Nota fiscal 0 é uma cópia de trabalho e não pode ser copiada.")},
          Caso{-7001,
               QStringLiteral("Nota fiscal -7001 é uma cópia de trabalho e não pode ser copiada.")},
          Caso{123456, QStringLiteral("Nota fiscal 123456 não encontrada.")}}) {
        SCOPED_TRACE(c.nota);
        const Variant recusa = RetornaValorSQL(
            QStringLiteral("select * from f_nf_salvar_como(:0,:1)"), VarArrayOf({c.nota, Usuario}));
        EXPECT_EQ(recusa[0].AsInteger(), 0);
        EXPECT_EQ(recusa[1].AsString(), c.mensagem);
    }
    // Order 620 plus the copies of 7001 and 7002.
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from pv")), QStringLiteral("3"));
}

// The five-argument "f_preco" is the seven-argument one without text and cap, with the book and
// the ST percentage as its last columns.
TEST_F(FuncoesServidorTest, PrecoCincoArgumentos)
{
    const QString colunas = QStringLiteral(
        "select fprprocod, fprembcod, fprvltab, fprpercdesctab, fprvlven, fprpercdesc, "
        "fprpercaumtab, fprpromcod, fprmens, fprindicest, fprindiceipi, fprlpcod from ");
    // Casting the whole row to text makes it the single column Linhas needs.
    const QString cinco = Linhas(QStringLiteral("select t::text from (") + colunas +
                                 QStringLiteral("f_preco(1, 10, 20, 2, 1)) t"));
    // Two empty results would also compare equal, so the comparison below means something only if
    // there are rows.
    EXPECT_FALSE(cinco.isEmpty());
    EXPECT_EQ(cinco, Linhas(QStringLiteral("select t::text from (") + colunas +
                            QStringLiteral("f_preco(1, 10, 20, 2, 1, null, null)) t")));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) || ':' || min(fprlpcod) || ':' || "
                                   "max(fprlpcod) from f_preco(1, 10, 20, 1, 1)")),
              QStringLiteral("5:1:1"));
    // The book, then the ST as a percentage of the price, are the last columns of both forms,
    // after the ones readers take by position.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pronargs || ':' || "
                                   "proargnames[array_length(proargnames, 1) - 1] || ',' || "
                                   "proargnames[array_length(proargnames, 1)], ' ' order by "
                                   "pronargs) from pg_proc where proname = 'f_preco'")),
              QStringLiteral("5:fprlpcod,fprstp 7:fprlpcod,fprstp"));
    // "is distinct from" also counts a row where just one side is null, which a plain <> would let
    // through. An index of 0.1 has to appear as 10.
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from f_preco(1, 10, 20, 1, 1) where fprstp "
                                   "is distinct from fprindicest * 100")),
              QStringLiteral("0"));
}

// The report reader's address: from the company's report server, the report and the parameters
// percent-encoded; a company without a server refuses with a clear message.
TEST_F(FuncoesServidorTest, EnderecoDoLeitorDeRelatorios)
{
    auto url = [](const QString &relatorio, const QString &parametros) {
        return RetornaValorSQL(QStringLiteral("select f_retornar_url_jasperreader(:0,:1,:2)"),
                               VarArrayOf({Empresa, relatorio, parametros}))
            .AsString();
    };
    struct Caso
    {
        const char *ip;
        const char *porta;
        const char *caminho;
        const char *parametros;
        const char *endereco;
    };
    for (const Caso &c : {
             Caso{"10.0.0.5", "8080", "/jasperreader/", "P_OPCOD=12",
                  "http://10.0.0.5:8080/jasperreader?relatorio=kq_cb_mapa_producao&P_OPCOD=12"},
             Caso{"https://relatorios.local/", "", "leitor", "P_A=1 2&P_B=São Paulo&&P_C=a&b=c",
                  "https://relatorios.local/leitor?relatorio=kq_cb_mapa_producao&P_A=1%202&"
                  "P_B=S%C3%A3o%20Paulo&P_C=a&b=c"},
             Caso{"srv", nullptr, nullptr, "", "http://srv/?relatorio=kq_cb_mapa_producao"},
         }) {
        SCOPED_TRACE(c.endereco);
        // A null pointer in the case becomes an SQL null, as distinct from the empty port of the
        // second case.
        ExecutaSQL(
            QStringLiteral("update conf set conf_jasper_ip = :0, conf_jasper_porta = :1, "
                           "conf_jasper_caminho = :2 where confempparcod = 1"),
            VarArrayOf({QString::fromUtf8(c.ip),
                        c.porta ? Variant(QString::fromUtf8(c.porta)) : Variant::Null(),
                        c.caminho ? Variant(QString::fromUtf8(c.caminho)) : Variant::Null()}));
        EXPECT_EQ(url(QStringLiteral("kq_cb_mapa_producao"), QString::fromUtf8(c.parametros)),
                  QString::fromUtf8(c.endereco));
    }
    // Still uses the server "srv" left by the last case, so it must stay between the loop and the
    // update below.
    EXPECT_EQ(url(QStringLiteral("relatório 1"), QString()),
              QStringLiteral("http://srv/?relatorio=relat%C3%B3rio%201"));

    // A server name of blanks counts as not configured. The second company is tried as well, whose
    // settings this test does not touch.
    ExecutaSQL(QStringLiteral("update conf set conf_jasper_ip = '  ' where confempparcod = 1"));
    for (int empresa : {Empresa, TFixtureVendas::Empresa2}) {
        SCOPED_TRACE(empresa);
        try {
            RetornaValorSQL(QStringLiteral("select f_retornar_url_jasperreader(:0, 'x', '')"),
                            empresa);
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &e) {
            // Looks for the message within the exception text, so anything the database layer puts
            // around it does not matter.
            EXPECT_TRUE(e.Message().contains(
                QStringLiteral("Servidor de relatórios não configurado para a empresa.")))
                << e.Message().toStdString();
        }
    }
}
