// The tax-group tables as the register and their readers see them: each value of a group under
// the register's name and the name billing reads, the entry groups' required CST, and the
// registers a group names.
#include "registrations/tests/TabelaSimplesTestSupport.h"

#include "core/validation/Excecoes.h"
#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/registers/ExclusaoGrupoTributacao.h"

namespace {

// Exercises the tax-group tables through plain SQL statements and compares what the database gives
// back, without driving a screen. SetUp prepares the base fixture, the column pairs and a cleared
// range of codes. Each test then writes rows under fixed codes from 99701 up and reads them back
// as a boolean, a count or one joined string. Refusals arrive as EDatabaseError, except in the
// deletion test, where the register's own checks are consulted before the delete is tried.
class GruposTributacaoTest : public TabelaSimplesTest
{
protected:
    // The base fixture comes first because the deletes already run SQL. The pairs are registered
    // before a test writes its first group, since the tests expect a value written under one name
    // to be readable under the other.
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        RegistrarParesColunasFiscal();
        // The pair test takes codes 99701 to 99730 and the refusal test counts rows in 99701 to
        // 99704, so rows left under these codes would make an insert collide or a count differ
        // from zero.
        ExecutaSQL(QStringLiteral("delete from gt where gtcod between 99700 and 99750"));
        ExecutaSQL(QStringLiteral("delete from gtentr where gtentrcod between 99700 and 99799"));
    }

    // Returns the single value of a query as text, so a caller can join several columns in SQL and
    // compare them all with one expected string.
    static QString Texto(const QString &sql, const Variant &params = Variant())
    {
        return RetornaValorSQL(sql, params).AsString();
    }
};

// Every pair: written under one name, read under both, whichever name writes, on insert and
// on a later update (an earlier reader's statement naming only the second name included).
TEST_F(GruposTributacaoTest, ValoresDoGrupoLidosPelosDoisNomes)
{
    // The pair gtncontribcfopcod writes 5102 and then 5405, and that column accepts only codes
    // present in cfop. Rows that already exist are left as they are.
    ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopdes, cfopnat) values (5102, 'VENDA', "
                              "'S'), (5405, 'VENDA ST', 'S') on conflict do nothing"));
    struct Par
    {
        // The values are SQL literals, with their own quotes where the column is text, because
        // they are spliced into the statement instead of being bound. In each pair "outro" must
        // differ from "valor", or an update that reached only one column would go unnoticed.
        const char *registro, *leitura, *valor, *outro;
    };
    const Par pares[] = {
        {"gtcstcod", "gtcst", "'060'", "'000'"},
        {"gtpercredbc", "gtpercrbcicms", "61.11", "41.67"},
        {"gtmodalidbcicms", "gtmodbcicms", "3", "1"},
        {"gtmensagem", "gtmens", "'ICMS RETIDO'", "'ISENTO'"},
        {"gtstiva", "gtaliqiva", "35.5", "40"},
        {"gtstaliqicms", "gtaliqicmsret", "18", "12"},
        {"gtstpercredbc", "gtpercrbcicmsret", "10", "20"},
        {"gtstmodalidbcicms", "gtmodbcicmsret", "4", "5"},
        {"gtperccredicmssn", "gtpcredsn", "2.5", "3.1"},
        {"gtpercdescisencaocond", "gt_perc_desconto_isencao", "7", "8"},
        {"gtncontribcstcod", "gtcstncontricms", "'040'", "'041'"},
        {"gtncontribaliqicms", "gtaliqicmsncontricms", "17", "19"},
        {"gtncontribcfopcod", "gtcfopncontricms", "5102", "5405"},
        {"gtncontribpercredbc", "gtpercrbcicmsncontricms", "33.33", "50"},
        {"gtncontribmodalidbcicms", "gtmodbcicmsncontr", "2", "0"},
    };
    int cod = 99700;
    for (const Par &p : pares) {
        SCOPED_TRACE(p.registro);
        const QString a = QLatin1String(p.registro), b = QLatin1String(p.leitura);
        // Asks for both things at once: the two columns agree, and they hold the expected value.
        // For the first pair it becomes "select gtcstcod = gtcst and gtcstcod = '060' ...", so two
        // columns that agree on a wrong value still fail. The :0 is left for the group's code, as
        // arg() replaces only the % markers.
        const QString iguais =
            QStringLiteral("select %1 = %2 and %1 = %3 from gt where gtcod = :0");
        for (const QString &escrito : {a, b}) {
            // Incremented before use, so each of the 15 pairs takes two codes: 99701 and 99702 for
            // the first, 99729 and 99730 for the last. A new pair needs two more, which must stay
            // inside the range cleared by SetUp.
            ++cod;
            ExecutaSQL(QStringLiteral("insert into gt (gtcod, gtdes, %1) values (:0, 'GRUPO', %2)")
                           .arg(escrito, QLatin1String(p.valor)),
                       cod);
            // The insert named one column only, so the other can match only if the value was
            // carried across.
            EXPECT_TRUE(RetornaValorSQL(iguais.arg(a, b, QLatin1String(p.valor)), cod).AsBoolean())
                << "insert under " << escrito.toStdString();
        }
        // the reader's name changed alone, then the register's name alone
        ExecutaSQL(
            QStringLiteral("update gt set %1 = %2 where gtcod = :0").arg(b, QLatin1String(p.outro)),
            cod);
        // The row is the pair's second one, inserted under the reader's name. For gtpercredbc it
        // held 61.11 in both columns; after the update through gtpercrbcicms both must hold 41.67.
        EXPECT_TRUE(RetornaValorSQL(iguais.arg(a, b, QLatin1String(p.outro)), cod).AsBoolean());
        ExecutaSQL(
            QStringLiteral("update gt set %1 = %2 where gtcod = :0").arg(a, QLatin1String(p.valor)),
            cod);
        // The way back: writing 61.11 under the register's name must replace the 41.67 still held
        // under the reader's name. Neither name may win permanently over the other.
        EXPECT_TRUE(RetornaValorSQL(iguais.arg(a, b, QLatin1String(p.valor)), cod).AsBoolean());
    }
}

// The copy of a group ("select *" into a new row, both names of each pair carried over) keeps
// every column, the hidden ones included.
TEST_F(GruposTributacaoTest, CopiaDoGrupoGuardaTodasAsColunas)
{
    // The source is written under the register's names, such as gtcstcod and gtstiva, while the
    // final query reads gtcst and gtaliqiva. The copy therefore has to hold the paired values too.
    ExecutaSQL(QStringLiteral(
        "insert into gt (gtcod, gtdes, gtcstcod, gtstiva, gtlegenda, gtpercdescisencaocond, "
        "gtecfletraaliqpdv, gtaliqissqn, gtibsaliquf, gtclasstribcod) values (99751, 'ORIGEM', "
        "'010', 30, 'L1', 4.5, 'T01', 5, 0.1, '000001')"));
    ExecutaSQL(QStringLiteral("create temp table copia as select * from gt where gtcod = 99751"));
    // The code must change before the row goes back, or the insert would repeat 99751. The suffix
    // on the description shows that the row read later is the copy.
    ExecutaSQL(QStringLiteral("update copia set gtcod = 99752, gtdes = gtdes || ' - COPIA'"));
    // "select *" matches columns by position. This works because copia was created from gt itself
    // and so has the same columns in the same order.
    ExecutaSQL(QStringLiteral("insert into gt select * from copia"));
    // In SQL, joining with || gives null as soon as one operand is null, so a single lost column
    // spoils the whole string instead of leaving a small gap.
    EXPECT_EQ(Texto(QStringLiteral(
                  "select gtdes || '|' || gtcst || '|' || gtaliqiva || '|' || gtlegenda || '|' || "
                  "gt_perc_desconto_isencao || '|' || gtecfletraaliqpdv || '|' || gtclasstribcod "
                  "from gt where gtcod = 99752")),
              QStringLiteral("ORIGEM - COPIA|010|30|L1|4.5|T01|000001"));
}

// The entry group's CST is required; the group's benefits and CFOPs are keys; a classification
// code is at most six characters.
TEST_F(GruposTributacaoTest, ChavesEObrigatorios)
{
    // Each statement breaks one rule: a missing CST, a code 987654 that the referenced table is
    // expected not to hold, or a classification of seven characters where six fit.
    const char *recusados[] = {
        "insert into gtentr (gtentrcod, gtentr_des) values (99701, 'SEM CST')",
        "insert into gt (gtcod, gtdes, gt_ben_id_nao_contr) values (99701, 'X', 987654)",
        "insert into gt (gtcod, gtdes, gtecfcfopcod) values (99702, 'X', 987654)",
        "insert into gt (gtcod, gtdes, gtncontribcfopcod) values (99703, 'X', 987654)",
        "insert into gt (gtcod, gtdes, gtclasstribcod) values (99704, 'X', '1234567')",
        "insert into gtentr (gtentrcod, gtentr_des, gtentr_cst, gtentr_cfopcod) values (99702, "
        "'X', '000', 987654)",
    };
    for (const char *sql : recusados) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(ExecutaSQL(QString::fromLatin1(sql)), EDatabaseError);
    }
    // The range covers the four gt codes tried above; a refused insert must leave no row behind.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from gt where gtcod between 99701 "
                                             "and 99704"))
                  .AsInteger(),
              0);
    // The counterpart of the first refused statement: with the CST given, an entry group is
    // accepted and its other columns are kept.
    ExecutaSQL(QStringLiteral(
        "insert into gtentr (gtentrcod, gtentr_des, gtentr_cst, gtentr_mens, gtentr_escrita, "
        "gtentr_aliqipi) values (99703, 'ENTRADA', '000', 'OBS', 'S', 5)"));
    EXPECT_EQ(Texto(QStringLiteral("select gtentr_cst || gtentr_mens || gtentr_escrita || "
                                   "gtentr_aliqipi from gtentr where gtentrcod = 99703")),
              QStringLiteral("000OBSS5"));
}

// A group in use is not deleted: the rules by NCM and the stock rows by the checks (the
// register's text), the rules by product, the special groups and the operations by their keys
// (the text names the table); a group nothing names is deleted.
TEST_F(GruposTributacaoTest, ExclusaoDeGrupoEmUso)
{
    // Rows that others refer to by code come first: groups, regime, company, product and operation
    // type. After them, each group from 99761 to 99765 is named by one table only (trib, est,
    // tribpro, estgt, opnf), so each refusal has a single cause. Group 99766 is named by none.
    for (const char *sql : {
             "insert into gt (gtcod, gtdes) values (99761, 'NCM'), (99762, 'ESTOQUE'), (99763, "
             "'PRODUTO'), (99764, 'ESPECIAL'), (99765, 'OPERACAO'), (99766, 'LIVRE')",
             "insert into regtrib (regtribcod, regtribdes) values (99761, 'REGIME') on conflict "
             "do nothing",
             "insert into par (parcod, pardes) values (99762, 'EMPRESA GT') on conflict do nothing",
             "insert into emp (empparcod) values (99762) on conflict do nothing",
             "insert into pro (procod, prodes) values (99761, 'PRODUTO GT') on conflict do "
             "nothing",
             "insert into topnf (topnfcod, topnfdes) values ('VE', 'VENDA') on conflict do "
             "nothing",
             "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
             "values (99761, 'SP', 'SP', '22021000', 99761)",
             "insert into est (estempparcod, estprocod, estgtcodmi) values (99762, 99761, 99762)",
             "insert into tribpro (tribproprocod, tribproregtribcod, tribprouforig, "
             "tribproufdest, tribprogtcod) values (99761, 99761, 'SP', 'RJ', 99763)",
             "insert into estgt (estgtestempparcod, estgtestprocod, estgtufsiglaorig, "
             "estgtufsigladest, estgtgtcod) values (99762, 99761, 'SP', 'MG', 99764)",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
             "opnfcpr, opnf_nao_mov_est, opnfgtcode) values (99765, 'VENDA GT', 'S', 'VE', 'GC', "
             "'NF', 'N', 'S', 99765)",
         })
        ExecutaSQL(QString::fromUtf8(sql));

    // Answers with the text a deletion would end in. The first check that finds a row decides, and
    // the delete is not attempted; only when no check matches does the database's own key refuse
    // it or let it through.
    auto exclui = [](int cod) -> QString {
        for (const TVerificacaoExclusao &v : VerificacoesExclusaoGT())
            if (ExisteRegistroSQL(v.SQL, cod))
                return v.Mensagem;
        try {
            ExecutaSQL(QStringLiteral("delete from gt where gtcod = :0"), cod);
        } catch (const EDatabaseError &e) {
            // Only database errors become text; another exception type would leave the lambda and
            // fail the test.
            return TextoExcecao(e);
        }
        return QStringLiteral("excluído");
    };
    // This wording says "Grupo de Tributação", while the key refusals say "Registro" and name a
    // table, so the expected text also proves which of the two routes stopped the deletion.
    const QString emUso =
        QStringLiteral("Exclusão Rejeitada. Grupo de Tributação está sendo utilizado em Produto!");
    const struct
    {
        int cod;
        QString esperado;
    } casos[] = {
        {99761, emUso},
        {99762, emUso},
        {99763, QStringLiteral("Exclusão Rejeitada. Registro está sendo utilizado em Tributação "
                               "por Produto!")},
        {99764, QStringLiteral("Exclusão Rejeitada. Registro está sendo utilizado em Grupos de "
                               "Tributações Especiais!")},
        {99765, QStringLiteral("Exclusão Rejeitada. Registro está sendo utilizado em Operações "
                               "Fiscais!")},
        {99766, QStringLiteral("excluído")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cod);
        EXPECT_EQ(exclui(c.cod), c.esperado);
    }
    // Six groups were inserted and only 99766 was deleted, so five remain: a refusal must leave
    // its group in place.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from gt where gtcod between 99761 "
                                             "and 99766"))
                  .AsInteger(),
              5);
}

} // namespace
