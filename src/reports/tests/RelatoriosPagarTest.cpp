// The payables listings on a small fixture: a paid title split 60/40 between two centres (one
// of its instalments still open), a pending title paid whole, the value and observation
// patterns, and each grouping's subtotals against hand-written sums.
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/RelatoriosPagar.h"

namespace {

class RelatoriosPagarTest : public RelatoriosTest
{
protected:
    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (7130, 'FORNECEDOR REL', "
              "'11444777000161') on conflict do nothing",
              "insert into grupo_conta (gc_id, gc_descricao) values (7211, 'DESPESAS REL') "
              "on conflict do nothing",
              "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id) values "
              "(7201, 'ALUGUEL REL', 'D', 7211) on conflict do nothing",
              "insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel, cc_pai_id) "
              "values (7221, 'R1', 'ADMINISTRACAO', 1, null), (7222, 'R1.1', 'LOJA', 2, "
              "7221), (7223, 'R1.2', 'DEPOSITO', 2, 7221) on conflict do nothing",
              "insert into cpr (cprempparcod, cprcod, cprtipo, cprdevparcod, cprvt, cprsta) "
              "values (7100, 720001, 'CPF', 7130, 130, 'A'), (7100, 720002, 'CPF', 7130, 50, "
              "'P') on conflict do nothing",
              "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv) values "
              "(7100, 720001, 1, 100), (7100, 720001, 2, 30), (7100, 720002, 1, 50) on "
              "conflict do nothing",
              "insert into rateio_conta (rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, "
              "rc_perc) select 720001, 7100, 7201, cc, perc from (values (7222, 60), (7223, "
              "40)) v(cc, perc) where not exists (select 1 from rateio_conta where rc_cprcod "
              "= 720001)",
              "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, docv, "
              "docnum, doc_notafiscal, doc_conta_id, doc_cc_id, docobs, docdemi, docdvenc, "
              "docdpag, docdbai) values "
              "(720101, 7100, 'CPF', 'BA', 7130, 100, 'P1', '901', 7201, 7222, 'aluguel', "
              "now(), now(), now(), now()), "
              "(720102, 7100, 'CPF', 'BA', 7130, 50, 'P2', '902', 7201, 7222, "
              "'pago d''água', now(), now(), now(), now()), "
              "(720103, 7100, 'CPF', 'LA', 7130, 30, 'P3', '901', 7201, 7222, null, now(), "
              "now(), null, null) on conflict do nothing",
              "insert into cde values (7100, 720001, 1, 720101), (7100, 720002, 1, 720102), "
              "(7100, 720001, 2, 720103) on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    static TParametrosRelatorio Pedido(const char *relatorio, const QStringList &extras)
    {
        return TParametrosRelatorio(
            QString::fromLatin1(relatorio),
            QStringList{QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"),
                        QStringLiteral("P_DTQD1=S"), QStringLiteral("P_DTQD2=S")} +
                extras);
    }

    static int Coluna(const TListagemRelatorio &l, const QString &campo)
    {
        for (int i = 0; i < l.Colunas.size(); ++i)
            if (l.Colunas.at(i).Campo == campo)
                return i;
        return -1;
    }

    // The subtotals (sorted) and the total of a column.
    static std::pair<QStringList, QString> Somas(const TListagemRelatorio &l,
                                                 const TParametrosRelatorio &p, const char *campo)
    {
        const int coluna = Coluna(l, QString::fromLatin1(campo));
        QStringList subtotais;
        QString total;
        for (const TLinhaListagem &linha : l.Linhas(p)) {
            if (linha.Tipo == TLinhaListagem::Subtotal)
                subtotais << linha.Celulas.at(coluna);
            else if (linha.Tipo == TLinhaListagem::Total)
                total = linha.Celulas.at(coluna);
        }
        subtotais.sort();
        return {subtotais, total};
    }

    static QString Valor(double v)
    {
        return TListagemRelatorio::TextoCelula(Variant(v), TFormatoColunaRelatorio::Valor);
    }
};

// Paid payables: every grouping's subtotals and total against the hand-written sums.
TEST_F(RelatoriosPagarTest, QuitadasPorAgrupamento)
{
    const auto l = ListagemCPagQuitada();
    const struct
    {
        int Agrup;
        QList<double> Subtotais;
    } casos[] = {{0, {}},    {1, {150}}, {2, {150}}, {3, {150}}, {4, {150}},
                 {5, {150}}, {6, {150}}, {7, {150}}, {8, {150}}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Agrup);
        const auto [subtotais, total] =
            Somas(*l, Pedido("ov_conta_pag_quitada", {QStringLiteral("P_AGRUP=%1").arg(c.Agrup)}),
                  "docv");
        QStringList esperados;
        for (double v : c.Subtotais)
            esperados << Valor(v);
        EXPECT_EQ(subtotais, esperados);
        EXPECT_EQ(total, Valor(150));
    }
}

// The patterns the screen sends are bound: a quote in the observation finds text with a quote.
TEST_F(RelatoriosPagarTest, PadroesDeValorEObservacao)
{
    const auto l = ListagemCPagQuitada();
    const struct
    {
        QStringList Extras;
        double Total;
    } casos[] = {
        {{QStringLiteral("P_VL=%100%")}, 100},
        {{QStringLiteral("P_OBS=%d'água%")}, 50},
        {{QStringLiteral("P_OBS=%aluguel%"), QStringLiteral("P_VL=0")}, 100},
        {{QStringLiteral("P_VL=%10.5%")}, 0},
        {{QStringLiteral("P_NOTAINI=902"), QStringLiteral("P_NOTAFIM=999")}, 50},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Extras.join(' ').toStdString());
        const auto [subtotais, total] = Somas(*l, Pedido("ov_conta_pag_quitada", c.Extras), "docv");
        EXPECT_EQ(total, c.Total > 0 ? Valor(c.Total) : QString());
    }
}

// By the split: the 60/40 title counts in both centres with its shares, open instalment
// included; the pending title only under "Pendentes"; the account-group listing groups the
// same shares by centre level.
TEST_F(RelatoriosPagarTest, RateioPorCentroDeCusto)
{
    const auto cc = ListagemCPagRateio(false);
    const auto gc = ListagemCPagRateio(true);
    const struct
    {
        const TListagemRelatorio *Listagem;
        const char *Relatorio;
        QStringList Extras;
        QList<double> Subtotais;
        double Total;
    } casos[] = {
        // LOJA: 60 + 18 + 50; DEPOSITO: 40 + 12.
        {cc.get(), "ov_conta_pag_centro_custo", {}, {128, 52}, 180},
        {cc.get(), "ov_conta_pag_centro_custo", {QStringLiteral("P_SITCONTA=1")}, {78, 52}, 130},
        {cc.get(), "ov_conta_pag_centro_custo", {QStringLiteral("P_SITCONTA=2")}, {50}, 50},
        {cc.get(),
         "ov_conta_pag_centro_custo",
         {QStringLiteral("P_CCRINI=7223"), QStringLiteral("P_CCRFIM=7223")},
         {52},
         52},
        {gc.get(), "ov_conta_pag_grupo_conta", {QStringLiteral("P_AGRUP=0")}, {128, 52}, 180},
        {gc.get(), "ov_conta_pag_grupo_conta", {QStringLiteral("P_AGRUP=1")}, {180}, 180},
        {gc.get(), "ov_conta_pag_grupo_conta", {QStringLiteral("P_AGRUP=2")}, {128, 52}, 180},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Relatorio) + " " + c.Extras.join(' ').toStdString());
        const auto [subtotais, total] =
            Somas(*c.Listagem, Pedido(c.Relatorio, c.Extras), "rateio_valor");
        QStringList esperados;
        for (double v : c.Subtotais)
            esperados << Valor(v);
        esperados.sort();
        EXPECT_EQ(subtotais, esperados);
        EXPECT_EQ(total, Valor(c.Total));
    }
}

// The summary: count and value per presentation, the pending title counted too.
TEST_F(RelatoriosPagarTest, ResumoPorApresentacao)
{
    const auto l = ListagemCPagResumo();
    for (const char *apr :
         {"P_APR=1", "P_APR=2", "P_APR=3", "P_APR=4", "P_APR=5", "P_APR=6", "P_APR=7"}) {
        SCOPED_TRACE(apr);
        const auto pedido = TParametrosRelatorio(
            QStringLiteral("ov_cpag_resumo"),
            {QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"), QStringLiteral("P_DTQD=S"),
             QStringLiteral("P_FORN=7130"), QString::fromLatin1(apr)});
        const auto [subtotais, total] = Somas(*l, pedido, "valor");
        EXPECT_EQ(total, Valor(180));
    }
    // "A Vencer": only the open instalment, due today.
    const auto [s, aVencer] =
        Somas(*l,
              TParametrosRelatorio(QStringLiteral("ov_cpag_resumo"),
                                   {QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"),
                                    QStringLiteral("P_DTQD=S"), QStringLiteral("P_FORN=7130"),
                                    QStringLiteral("P_SIT=2")}),
              "valor");
    EXPECT_EQ(aVencer, Valor(30));
}

} // namespace
