#include "salesforce/tests/FolhaTestSupport.h"

#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/tests/BaixaTestSupport.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"

namespace {

TEST(FolhaPagamentoRegras, MesesNomesELiquido)
{
    for (const auto &[mes, calendario, nome] : {std::tuple{1, 1, "Janeiro"},
                                                {12, 12, "Dezembro"},
                                                {13, 11, "13º Novembro"},
                                                {14, 12, "13º Dezembro"}}) {
        EXPECT_EQ(MesCalendarioFolha(mes), calendario) << mes;
        EXPECT_EQ(NomeMesFolha(mes), QString::fromUtf8(nome)) << mes;
    }
    EXPECT_EQ(DescricaoFolha(13, 2024), QStringLiteral("13º Novembro de 2024"));
    EXPECT_EQ(UltimoDiaMesFolha(14, 2024), QDate(2024, 12, 31));
    EXPECT_EQ(PrimeiroDiaMesFolha(2, 2024), QDate(2024, 2, 1));
    EXPECT_EQ(UltimoDiaMesFolha(2, 2024), QDate(2024, 2, 29));

    // salary, additional, allowance, discount, advance -> net, net of the title
    for (const auto &[s, a, j, d, v, liquido, titulo] :
         {std::tuple{1500.0, 200.0, 50.5, 100.0, 300.0, 1350.5, 1350.5},
          {1000.0, 0.0, 0.0, 0.0, 999.996, 0.004, 0.0},
          {1000.0, 0.0, 0.0, 0.0, 999.995, 0.005, 0.01},
          {0.1, 0.2, 0.0, 0.0, 0.0, 0.3, 0.3},
          {100.0, 0.0, 0.0, 0.0, 100.125, -0.125, -0.13}}) {
        const TPoliticaFolhaPagamento p(s, a, j, d, v);
        EXPECT_DOUBLE_EQ(p.SalarioLiquido(), liquido) << s << " " << v;
        EXPECT_DOUBLE_EQ(p.SalarioLiquidoTitulo(), titulo) << s << " " << v;
    }
}

// The titles' due date: the fourth working day counted from the day after the first of the
// following month; holidays do not count.
TEST_F(FolhaPagamentoTest, VencimentoNoQuartoDiaUtil)
{
    ExecutaSQL(QStringLiteral("delete from feriados where fer_ano = '2025' and fer_mes = '9'"));
    for (const auto &[mes, ano, vencimento] :
         {std::tuple{1, 2026, QDate(2026, 2, 5)}, // 1 Feb a Sunday: 2, 3, 4, 5
          {7, 2026, QDate(2026, 8, 6)},           // 1 Aug a Saturday: 4th working day
          {8, 2025, QDate(2025, 9, 5)},           // 1 Sep a Monday: the fifth
          {13, 2024, QDate(2024, 12, 5)},         // November's thirteenth, due in December
          {14, 2024, QDate(2025, 1, 7)}})         // December's, in January of the next year
    {
        EXPECT_EQ(VencimentoFolha(mes, ano), vencimento) << mes << "/" << ano;
    }
    // A holiday in the count moves the date one working day on.
    ExecutaSQL(QStringLiteral("insert into feriados (fer_dia, fer_mes, fer_ano, fer_desc, "
                              "fer_fixo) values ('3', '9', '2025', 'TESTE', 'S')"));
    EXPECT_EQ(VencimentoFolha(8, 2025), QDate(2025, 9, 8));
    ExecutaSQL(QStringLiteral("delete from feriados where fer_ano = '2025' and fer_mes = '9'"));
}

// The refusals before anything is written: no marked employee, a row that fails its checks
// (named in double quotes), no account configured, a payroll already generated.
TEST_F(FolhaPagamentoTest, RecusasNadaGravado)
{
    const int semMarca = NovaFolha(1, 2026, {{Ana, 1000, 0, 0, 0, 0, false}});
    EXPECT_EQ(Recusa(semMarca),
              QStringLiteral("Marque pelo menos um Funcionário para geração desta folha"));
    ExecutaSQL(QStringLiteral("delete from folha"));

    // Bruno's net pay is 0,004: zero for a title.
    const int folha =
        NovaFolha(1, 2026, {{Ana, 1000, 0, 0, 0, 0}, {Bruno, 1000, 0, 0, 0, 999.996}});
    EXPECT_EQ(Recusa(folha),
              QStringLiteral("\"BRUNO FOLHA\":O Salário Líquido deve ser maior que zero."));
    ExecutaSQL(QStringLiteral("update folhai set folhaiadiantsalario = 0, folhaisalario = 0 "
                              "where folhaifunparcod = :0"),
               Variant(Bruno));
    EXPECT_EQ(Recusa(folha),
              QStringLiteral("\"BRUNO FOLHA\":O Salário Base deve ser maior que zero."));
    ExecutaSQL(QStringLiteral("update folhai set folhaisalario = 10 where folhaifunparcod = :0"),
               Variant(Bruno));
    ExecutaSQL(QStringLiteral("update confconta set confcontafolhacontacod = null"));
    EXPECT_EQ(Recusa(folha),
              QStringLiteral("A conta para folha de pagamento não está configurada"));
    EXPECT_EQ(Status(folha), QStringLiteral("A"));
    EXPECT_EQ(Titulos(), 0);
    EXPECT_FALSE(dbvux().InTransaction());

    ExecutaSQL(QStringLiteral("update confconta set confcontafolhacontacod = 5801"));
    ExecutaSQL(QStringLiteral("update folha set folhasta = 'G'"));
    EXPECT_EQ(Recusa(folha), QStringLiteral("Esta Folha de Pagamento já foi gerada."));
    // A full payroll is not the simple payroll's to generate.
    ExecutaSQL(QStringLiteral("update folha set folhasta = 'A', folhatipo = 'C'"));
    EXPECT_EQ(Recusa(folha), QStringLiteral("Folha de Pagamento não encontrada."));
    EXPECT_EQ(Titulos(), 0);
}

// A run: per marked employee one title "CPO" with its instalment "1 / 1" and document "LA"
// (history and link), all of the net pay rounded to the cent; the advances of the month tied,
// those settled or of another month not; an unmarked employee left out; the payroll "G".
TEST_F(FolhaPagamentoTest, GeraTitulosDocumentosEAdiantamentos)
{
    // Ana: two advance documents of one title in May and one settled; one due in June.
    const int dois =
        Adiantamento(Ana, {{100, QDate(2026, 5, 5), "LA"}, {50.5, QDate(2026, 5, 31), "LA"}});
    const int baixado = Adiantamento(Ana, {{30, QDate(2026, 5, 10), "BA"}});
    const int junho = Adiantamento(Ana, {{40, QDate(2026, 6, 1), "LA"}});
    const int doBruno = Adiantamento(Bruno, {{20, QDate(2026, 5, 1), "LA"}});
    const int folha = NovaFolha(5, 2026,
                                {{Ana, 2000.1234, 150, 49.9, 10.0049, 150.5},
                                 {Bruno, 1200, 0, 0, 0, 0},
                                 {Carla, 900, 0, 0, 0, 0, false}});
    const QStringList log = Log(folha);
    EXPECT_EQ(log, (QStringList{"Validando Folha de Pagamento", "Gerando Folha de Pagamento",
                                "------------------------", "ANA FOLHA",
                                "Associando Folha de Pagamento aos adiantamentos",
                                "------------------------", "BRUNO FOLHA",
                                "1:Adiantamentos da folha (0,00) diferentes dos documentos de "
                                "adiantamento do mês (20,00)",
                                "Associando Folha de Pagamento aos adiantamentos",
                                "Folha de Pagamento gerada com sucesso"}));
    EXPECT_EQ(Status(folha), QStringLiteral("G"));
    EXPECT_EQ(FolhaDoTitulo(dois), folha);
    EXPECT_EQ(FolhaDoTitulo(doBruno), folha);
    EXPECT_EQ(FolhaDoTitulo(baixado), 0);
    EXPECT_EQ(FolhaDoTitulo(junho), 0);

    // Every value equals the net pay written out by hand, rounded to the cent.
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select string_agg(concat_ws(' ', c.cprparcod, c.cprvt, p.cprpgv, d.docv, "
                  "c.cprvt = round(i.folhaisalario + i.folhaiadicional + i.folhaiajudacusto - "
                  "i.folhaidesconto - i.folhaiadiantsalario, 2), p.cprpgparc, p.cprpgsta, "
                  "p.cprpgdvenc, c.cpr_conta_id, c.cpr_cc_id, c.cprfolhacod = :0, c.cprobs, "
                  "d.docsta, d.docdevparcod, s.docsdocsta), ' | ' order by c.cprparcod) "
                  "from cpr c join folhai i on i.folhaifolhacod = c.cprfolhacod and "
                  "i.folhaifunparcod = c.cprparcod join cprpg p on p.cprpgcprempparcod = "
                  "c.cprempparcod and p.cprpgcprcod = c.cprcod join cde e on "
                  "e.cdecprpgcprempparcod = p.cprpgcprempparcod and e.cdecprpgcprcod = "
                  "p.cprpgcprcod and e.cdecprpgcod = p.cprpgcod join doc d on d.doccod = "
                  "e.cdedoccod join docs s on s.docsdoccod = d.doccod where c.cprtipo = 'CPO'"),
              Variant(folha)),
        QStringLiteral("5811 2039.52 2039.52 2039.52 t 1 / 1 E 2026-05-08 5801 5801 t "
                       "Lançamento por Folha de Pagamento LA 5811 LA | "
                       "5812 1200.00 1200.00 1200.00 t 1 / 1 E 2026-05-08 5801 5801 t "
                       "Lançamento por Folha de Pagamento LA 5812 LA"));
    EXPECT_EQ(Titulos(), 2);
    EXPECT_EQ(Documentos(), 2);
    EXPECT_FALSE(dbvux().InTransaction());
}

// Every column of every row a run writes (titles, instalments, documents, their history and
// links, the advances it ties), as the generation wrote them one statement at a time: codes
// counted from the company's first title and document, the run's time written "agora" (its
// date "hoje"), NULL columns left out.
TEST_F(FolhaPagamentoTest, LinhasGravadasPelaGeracao)
{
    Adiantamento(Ana, {{100, QDate(2026, 5, 5), "LA"}, {50.5, QDate(2026, 5, 31), "LA"}});
    Adiantamento(Ana, {{30, QDate(2026, 5, 10), "BA"}});
    Adiantamento(Bruno, {{20, QDate(2026, 5, 1), "LA"}});
    const int folha = NovaFolha(5, 2026,
                                {{Ana, 2000.1234, 150, 49.9, 10.0049, 150.5},
                                 {Bruno, 1200, 0, 0, 0, 0},
                                 {Carla, 900, 0, 0, 0, 0, false}});
    Log(folha);
    const QString linhas = Texto(
        QStringLiteral(
            "with f as (select to_jsonb(folhaalthorario) #>> '{}' as agora, "
            "to_jsonb(folhaalthorario::date) #>> '{}' as hoje from folha where folhacod = :0), "
            "b as (select min(cprcod) as c from cpr where cprempparcod = 5001), "
            "d as (select min(doccod) as d from doc where docempparcod = 5001), "
            "l as (select 1 as t, cprcod as k, to_jsonb(x) || jsonb_build_object('cprcod', "
            "cprcod - c, 'cprfolhacod', cprfolhacod = :0) as j from cpr x, b where "
            "cprempparcod = 5001 union all "
            "select 2, cprpgcprcod, to_jsonb(x) || jsonb_build_object('cprpgcprcod', "
            "cprpgcprcod - c) from cprpg x, b where cprpgcprempparcod = 5001 and cprpgcprcod in "
            "(select cprcod from cpr where cprtipo = 'CPO') union all "
            "select 3, doccod, to_jsonb(x) || jsonb_build_object('doccod', doccod - d) from doc "
            "x, d where docempparcod = 5001 and doctipo = 'CPO' union all "
            "select 4, docsdoccod, to_jsonb(x) || jsonb_build_object('docsdoccod', docsdoccod "
            "- d) from docs x, d where docsdocempparcod = 5001 union all "
            "select 5, cdedoccod, to_jsonb(x) || jsonb_build_object('cdecprpgcprcod', "
            "cdecprpgcprcod - c, 'cdedoccod', cdedoccod - d) from cde x, b, d where "
            "cdecprpgcprempparcod = 5001 and cdedoccod in (select doccod from doc where doctipo "
            "= 'CPO')) "
            "select string_agg(replace(replace(jsonb_strip_nulls(j)::text, agora, 'agora'), "
            "hoje, 'hoje'), E'\\n' order by t, k) from l, f"),
        Variant(folha));
    const QStringList antes = {
        "{\"cprcod\": 0, \"cprtipo\": \"CRV\", \"cprparcod\": 5811, "
        "\"cprfolhacod\": true, \"cprdevparcod\": 5811, \"cprempparcod\": 5001}",
        "{\"cprcod\": 1, \"cprtipo\": \"CRV\", \"cprparcod\": 5811, "
        "\"cprdevparcod\": 5811, \"cprempparcod\": 5001}",
        "{\"cprcod\": 2, \"cprtipo\": \"CRV\", \"cprparcod\": 5812, "
        "\"cprfolhacod\": true, \"cprdevparcod\": 5812, \"cprempparcod\": 5001}",
        "{\"cprvt\": 2039.52, \"cprcod\": 3, \"cprnat\": \"A\", "
        "\"cprobs\": \"Lançamento por Folha de Pagamento\", \"cprdemi\": \"agora\", "
        "\"cprdlan\": \"agora\", \"cprprev\": \"N\", \"cprtipo\": \"CPO\", "
        "\"cpr_cc_id\": 5801, \"cprparcod\": 5811, \"cprfolhacod\": true, "
        "\"cpr_conta_id\": 5801, \"cprdevparcod\": 5811, \"cprempparcod\": 5001, "
        "\"cprfunparcod\": 5801, \"cpr_notafiscal\": \"\", \"cprfunparcod_chave\": 5801}",
        "{\"cprvt\": 1200.00, \"cprcod\": 4, \"cprnat\": \"A\", "
        "\"cprobs\": \"Lançamento por Folha de Pagamento\", \"cprdemi\": \"agora\", "
        "\"cprdlan\": \"agora\", \"cprprev\": \"N\", \"cprtipo\": \"CPO\", "
        "\"cpr_cc_id\": 5801, \"cprparcod\": 5812, \"cprfolhacod\": true, "
        "\"cpr_conta_id\": 5801, \"cprdevparcod\": 5812, \"cprempparcod\": 5001, "
        "\"cprfunparcod\": 5801, \"cpr_notafiscal\": \"\", \"cprfunparcod_chave\": 5801}",
        "{\"cprpgv\": 2039.52, \"cprpgcod\": 1, \"cprpgsta\": \"E\", "
        "\"cprpgparc\": \"1 / 1\", \"cprpgdescv\": 0.00, \"cprpgdvenc\": \"2026-05-08\", "
        "\"cprpgtccod\": 5801, \"cprpgcprcod\": 3, \"cprpgdvenco\": \"2026-05-08\", "
        "\"cprpg_d_lanc\": \"hoje\", \"cprpgmoradiav\": 0.00, \"cprpgfunparcod\": 5801, "
        "\"cprpgcprempparcod\": 5001, \"cprpg_d_competencia\": \"2026-05-08\", "
        "\"cprpgfunparcod_chave\": 5801}",
        "{\"cprpgv\": 1200.00, \"cprpgcod\": 1, \"cprpgsta\": \"E\", "
        "\"cprpgparc\": \"1 / 1\", \"cprpgdescv\": 0.00, \"cprpgdvenc\": \"2026-05-08\", "
        "\"cprpgtccod\": 5801, \"cprpgcprcod\": 4, \"cprpgdvenco\": \"2026-05-08\", "
        "\"cprpg_d_lanc\": \"hoje\", \"cprpgmoradiav\": 0.00, \"cprpgfunparcod\": 5801, "
        "\"cprpgcprempparcod\": 5001, \"cprpg_d_competencia\": \"2026-05-08\", "
        "\"cprpgfunparcod_chave\": 5801}",
        "{\"docv\": 2039.52, \"doccod\": 4, \"docnum\": \"\", \"docobs\": \"\", "
        "\"docsta\": \"LA\", \"docdemi\": \"agora\", \"docdesc\": 0.00, "
        "\"docdlan\": \"agora\", \"docdsta\": \"agora\", \"docparc\": \"1 / 1\", "
        "\"doctipo\": \"CPO\", \"docdvenc\": \"2026-05-08T00:00:00\", "
        "\"docjuros\": 0.00, \"doctccod\": 5801, \"doc_cc_id\": 5801, "
        "\"docdvenco\": \"2026-05-08\", \"doc_conta_id\": 5801, \"docdevparcod\": 5811, "
        "\"docempparcod\": 5001, \"docfunparcod\": 5801, \"doc_notafiscal\": \"\", "
        "\"doc_d_competencia\": \"2026-05-08\", \"docfunparcod_chave\": 5801}",
        "{\"docv\": 1200.00, \"doccod\": 5, \"docnum\": \"\", \"docobs\": \"\", "
        "\"docsta\": \"LA\", \"docdemi\": \"agora\", \"docdesc\": 0.00, "
        "\"docdlan\": \"agora\", \"docdsta\": \"agora\", \"docparc\": \"1 / 1\", "
        "\"doctipo\": \"CPO\", \"docdvenc\": \"2026-05-08T00:00:00\", "
        "\"docjuros\": 0.00, \"doctccod\": 5801, \"doc_cc_id\": 5801, "
        "\"docdvenco\": \"2026-05-08\", \"doc_conta_id\": 5801, \"docdevparcod\": 5812, "
        "\"docempparcod\": 5001, \"docfunparcod\": 5801, \"doc_notafiscal\": \"\", "
        "\"doc_d_competencia\": \"2026-05-08\", \"docfunparcod_chave\": 5801}",
        "{\"docsd\": \"agora\", \"docsdoccod\": 4, \"docsdocsta\": \"LA\", "
        "\"docsfunparcod\": 5801, \"docsdocempparcod\": 5001, "
        "\"docsfunparcod_chave\": 5801}",
        "{\"docsd\": \"agora\", \"docsdoccod\": 5, \"docsdocsta\": \"LA\", "
        "\"docsfunparcod\": 5801, \"docsdocempparcod\": 5001, "
        "\"docsfunparcod_chave\": 5801}",
        "{\"cdedoccod\": 4, \"cdecprpgcod\": 1, \"cdecprpgcprcod\": 3, "
        "\"cdecprpgcprempparcod\": 5001}",
        "{\"cdedoccod\": 5, \"cdecprpgcod\": 1, \"cdecprpgcprcod\": 4, "
        "\"cdecprpgcprempparcod\": 5001}"};
    EXPECT_EQ(linhas, antes.join(QLatin1Char('\n')));
}

// An employee costs the run no round trip of its own: the title's time and code come with the
// run, and its identical-title check goes with its writes, sent with other employees'. That
// check still refuses the run, nothing written: a live title of the employee's with the same
// value and, like the payroll's, no document number.
TEST_F(FolhaPagamentoTest, IdasAoServidorNaoCrescemComOsFuncionarios)
{
    const auto idas = [](int folha) {
        const quint64 antes = dbvux().RoundTrips();
        Log(folha);
        return dbvux().RoundTrips() - antes;
    };
    const quint64 um = idas(NovaFolha(7, 2026, {{Ana, 1000, 0, 0, 0, 0}}));
    const quint64 tres = idas(NovaFolha(
        8, 2026, {{Ana, 1001, 0, 0, 0, 0}, {Bruno, 1002, 0, 0, 0, 0}, {Carla, 1003, 0, 0, 0, 0}}));
    EXPECT_EQ(tres, um);
    EXPECT_EQ(Titulos(), 4);

    const int identico = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdevparcod, cprvt) values (5001, :0, 'CPP', 5812, 5812, 777)"),
               Variant(identico));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta, cprpgtccod) values (5001, :0, 1, 777, 'E', 5801)"),
               Variant(identico));
    const int repetida = NovaFolha(9, 2026, {{Ana, 500, 0, 0, 0, 0}, {Bruno, 777, 0, 0, 0, 0}});
    EXPECT_EQ(Recusa(repetida),
              QStringLiteral("Já existe um lançamento com essas mesmas caracteristicas.\r\n"
                             "Parceiro: 5812\r\nNum Nota: \r\nSérie Nota: \r\nValor: "
                             "777,00\r\n"));
    EXPECT_EQ(Status(repetida), QStringLiteral("A"));
    EXPECT_EQ(Titulos(), 4);
    EXPECT_FALSE(dbvux().InTransaction());
}

// The thirteenth salary of December ties the advances due in December of its year.
TEST_F(FolhaPagamentoTest, DecimoTerceiroDeDezembroAmarraAdiantamentosDeDezembro)
{
    const int dezembro = Adiantamento(Ana, {{100, QDate(2026, 12, 15), "LA"}});
    const int novembro = Adiantamento(Ana, {{100, QDate(2026, 11, 15), "LA"}});
    const int folha = NovaFolha(14, 2026, {{Ana, 1000, 0, 0, 0, 100}});
    Log(folha);
    EXPECT_EQ(FolhaDoTitulo(dezembro), folha);
    EXPECT_EQ(FolhaDoTitulo(novembro), 0);
}

// A failure on the third employee rolls the whole run back: no title of the first two, no
// advance tied, the payroll still "A".
TEST_F(FolhaPagamentoTest, FalhaNoTerceiroDesfazTudo)
{
    ExecutaSQL(QStringLiteral(
        "create or replace function falha_folha() returns trigger language plpgsql as $$ "
        "begin if new.cprparcod = 5813 and new.cprtipo = 'CPO' then raise exception "
        "'falha forcada'; end if; return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger falha_folha before insert on cpr for each row "
                              "execute function falha_folha()"));
    const int adiantamento = Adiantamento(Ana, {{100, QDate(2026, 3, 10), "LA"}});
    const int folha = NovaFolha(
        3, 2026, {{Ana, 1000, 0, 0, 0, 100}, {Bruno, 1000, 0, 0, 0, 0}, {Carla, 1000, 0, 0, 0, 0}});
    const QString recusa = Recusa(folha);
    EXPECT_TRUE(recusa.contains(QStringLiteral("falha forcada"))) << recusa.toStdString();
    EXPECT_EQ(Status(folha), QStringLiteral("A"));
    EXPECT_EQ(Titulos(), 0);
    EXPECT_EQ(Documentos(), 0);
    EXPECT_EQ(FolhaDoTitulo(adiantamento), 0);
    EXPECT_FALSE(dbvux().InTransaction());
}

// An advance settled by another workstation while the run waits for its instalment is not
// tied; the other advance of the month is.
TEST_F(FolhaPagamentoTest, AdiantamentoBaixadoDuranteAEsperaNaoEAmarrado)
{
    const int baixado = Adiantamento(Ana, {{60, QDate(2026, 4, 10), "LA"}});
    const int aberto = Adiantamento(Ana, {{40, QDate(2026, 4, 20), "LA"}});
    const int folha = NovaFolha(4, 2026, {{Ana, 1000, 0, 0, 0, 100}});
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.Execute(QStringLiteral("begin"));
    outra.Execute(QStringLiteral("select 1 from cprpg where cprpgcprempparcod = 5001 and "
                                 "cprpgcprcod = ") +
                  QString::number(baixado) + QStringLiteral(" for update"));
    outra.Execute(QStringLiteral("update doc set docsta = 'BA' where docempparcod = 5001 and "
                                 "doccod = (select cdedoccod from cde where "
                                 "cdecprpgcprempparcod = 5001 and cdecprpgcprcod = ") +
                  QString::number(baixado) + QStringLiteral(")"));
    EnquantoOutraConfirma(outra, [folha] { Log(folha); });
    EXPECT_EQ(FolhaDoTitulo(baixado), 0);
    EXPECT_EQ(FolhaDoTitulo(aberto), folha);
    EXPECT_EQ(Status(folha), QStringLiteral("G"));
}

// One workstation of the concurrency test, run by it as a child process: generates the payroll
// ORVALEK_ESTACAO_FOLHA once released from the barrier and prints "RESULTADO:" followed by "OK"
// or the refusal.
TEST(FolhaPagamentoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, Usuario);
    QString resultado = QStringLiteral("OK");
    try {
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraFolha);
        TServicoGerarFolhaPagamento(qgetenv("ORVALEK_ESTACAO_FOLHA").toInt()).Gerar();
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations generating one payroll together: one run, the other refused; one title
// per employee.
TEST_F(FolhaPagamentoTest, DuasEstacoesGerandoAMesmaFolha)
{
    const int folha = NovaFolha(6, 2026, {{Ana, 1000, 0, 0, 0, 0}, {Bruno, 800, 0, 0, 0, 0}});
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_FOLHA"), QString::number(folha)}};
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FolhaPagamentoEstacao.Estacao"), BarreiraFolha, {ambiente, ambiente});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0], QStringLiteral("Esta Folha de Pagamento já foi gerada."));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(Titulos(), 2);
    EXPECT_EQ(Documentos(), 2);
    EXPECT_EQ(Status(folha), QStringLiteral("G"));
}

// Saving: the account from the configuration; one payroll per month and year, also when two
// workstations save together (one row); every row saved, the unmarked ones "N"; a payroll of
// the other screen or already generated refused.
TEST_F(FolhaPagamentoTest, GravacaoDaFolha)
{
    TCabecalhoFolha c;
    c.Descricao = DescricaoFolha(7, 2026);
    c.Mes = 7;
    c.Ano = 2026;
    c.Cobranca = Cobranca;
    c.Vencimento = QDateTime(VencimentoFolha(7, 2026), QTime(0, 0));
    const QList<TItemFolha> itens{{Ana, CentroCusto, 1000, 10, 0, 0, 0, true, "OBS", "", 0},
                                  {Bruno, CentroCusto, 900, 0, 0, 0, 0, false, "", "", 0}};

    ExecutaSQL(QStringLiteral("update confconta set confcontafolhacontacod = null"));
    const auto recusa = [](TCabecalhoFolha cab, const QList<TItemFolha> &lista) {
        try {
            GravarFolhaPagamento(cab, lista);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("(gravada)");
    };
    EXPECT_EQ(recusa(c, itens),
              QStringLiteral("A conta para folha de pagamento não está configurada"));
    ExecutaSQL(QStringLiteral("update confconta set confcontafolhacontacod = 5801"));

    const int folha = GravarFolhaPagamento(c, itens);
    EXPECT_EQ(c.Codigo, folha);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', folhades, folhasta, folhacontacod, "
                                   "folhacadusuparcod, folhatipo, cast(folhadtvenc as date)) "
                                   "from folha where folhacod = :0"),
                    Variant(folha)),
              QStringLiteral("Julho de 2026 A 5801 5801 S 2026-08-06"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(' ', folhaifunparcod, "
                                   "folhaivalida, folhaisalarioliq), ' | ' order by "
                                   "folhaifunparcod) from folhai where folhaifolhacod = :0"),
                    Variant(folha)),
              QStringLiteral("5811 S 1010.0000 | 5812 N 900.0000"));
    const TTotaisFolha totais = TotaisFolha(folha); // Ana's row alone: Bruno is not marked
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5 %6")
                  .arg(totais.Salario)
                  .arg(totais.Adicional)
                  .arg(totais.AjudaCusto)
                  .arg(totais.Desconto)
                  .arg(totais.Adiantamento)
                  .arg(totais.Liquido),
              QStringLiteral("1000 10 0 0 0 1010"));
    // The month is no longer offered; the thirteenth salaries of the year are.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(mescod || ' ' || mesdes, ', ' order by "
                                   "mescod) from vw_folhasdisponiveis where ano = 2026 and "
                                   "mescod between 6 and 14 and mescod not in (8, 9, 10, 11, 12)")),
              QStringLiteral("6 Junho, 13 13º Novembro, 14 13º Dezembro"));

    // The same month again, then from another workstation saving at the same moment.
    TCabecalhoFolha outra = c;
    outra.Codigo = 0;
    EXPECT_EQ(recusa(outra, itens), QStringLiteral("Já existe uma Folha para esse mês/ano"));
    TDatabase &estacao = TestDatabase::OutraEstacao();
    estacao.Execute(QStringLiteral("begin"));
    estacao.Execute(QStringLiteral("insert into folha (folhades, folhames, folhaano) values "
                                   "('AGOSTO', 8, 2026)"));
    outra.Mes = 8;
    QString mensagem;
    EnquantoOutraConfirma(estacao, [&] { mensagem = recusa(outra, itens); });
    EXPECT_EQ(mensagem, QStringLiteral("Já existe uma Folha para esse mês/ano"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from folha where folhames = 8")), 1);
    EXPECT_FALSE(dbvux().InTransaction());

    // A full payroll is not saved by the simple screen; a generated one by neither.
    ExecutaSQL(QStringLiteral("update folha set folhatipo = 'C' where folhacod = :0"),
               Variant(folha));
    EXPECT_EQ(recusa(c, itens), QStringLiteral("Folha de Pagamento não encontrada."));
    ExecutaSQL(QStringLiteral("update folha set folhatipo = 'S', folhasta = 'G' where "
                              "folhacod = :0"),
               Variant(folha));
    EXPECT_EQ(recusa(c, itens), QStringLiteral("Esta Folha de Pagamento já foi gerada."));
}

// Deleting: a generated payroll is refused; an open one goes with its rows.
TEST_F(FolhaPagamentoTest, ExclusaoDaFolha)
{
    const int gerada = NovaFolha(9, 2026, {{Ana, 1000, 0, 0, 0, 0}});
    const int aberta = NovaFolha(10, 2026, {{Ana, 1000, 0, 0, 0, 0}});
    ExecutaSQL(QStringLiteral("update folha set folhasta = 'G' where folhacod = :0"),
               Variant(gerada));
    try {
        ExcluirFolhaPagamento(gerada);
        ADD_FAILURE() << "excluída";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Uma Folha de Pagamento gerada não pode ser excluída."));
    }
    ExcluirFolhaPagamento(aberta);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from folha")), 1);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from folhai where folhaifolhacod = :0"),
                      Variant(aberta)),
              0);
    EXPECT_FALSE(dbvux().InTransaction());
}

// F2: a percentage on one value of every row, marked or not, rounded to the cent; the net pay
// follows.
TEST(FolhaPagamentoRegras, AjustePercentual)
{
    QList<TItemFolha> itens{{Ana, 0, 1000, 50, 0, 0, 100, true, "", "", 0},
                            {Bruno, 0, 1234.56, 0, 0, 0, 0, false, "", "", 0},
                            {Carla, 0, 0.05, 0, 0, 0, 0, true, "", "", 0}};
    AjustePercentualFolha(itens, &TItemFolha::Salario, 10);
    EXPECT_DOUBLE_EQ(itens[0].Salario, 1100);
    EXPECT_DOUBLE_EQ(itens[1].Salario, 1358.02); // 1358,016
    EXPECT_DOUBLE_EQ(itens[2].Salario, 0.06);    // 0,055: half away from zero
    EXPECT_DOUBLE_EQ(itens[0].Adicional, 50);
    EXPECT_DOUBLE_EQ(itens[0].SalarioLiquido(), 1050);
}

// The run in the processing window: its log lines, "&Fechar" enabled at the end; a refusal
// closes the window and reaches the caller.
TEST_F(FolhaPagamentoTest, GeracaoNaJanelaDeProcessamento)
{
    const int vazia = NovaFolha(11, 2026, {{Ana, 1000, 0, 0, 0, 0, false}});
    EXPECT_THROW(GerarFolhaPagamentoEmProcessamento(vazia, nullptr), Exception);
    ExecutaSQL(QStringLiteral("delete from folha"));

    const int folha = NovaFolha(11, 2026, {{Ana, 1000, 0, 0, 0, 0}});
    TFormProcesso *janela = GerarFolhaPagamentoEmProcessamento(folha, nullptr);
    ASSERT_NE(janela, nullptr);
    EXPECT_TRUE(janela->bbFechar->Enabled());
    const QString log = janela->MemoLog->toPlainText();
    for (const char *linha : {"] Validando Folha de Pagamento", "] ANA FOLHA",
                              "] Folha de Pagamento gerada com sucesso"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha;
    SalvaImagem(*janela, QStringLiteral("FolhaPagamento-Processamento.png"));
    delete janela;
    EXPECT_EQ(Status(folha), QStringLiteral("G"));
}

// The employee list: a new payroll offers every employee not inactive (never party 100) with
// the record's values and the month's advance documents; a saved one exactly its rows.
TEST_F(FolhaPagamentoTest, ListaDeFuncionarios)
{
    ExecutaSQL(QStringLiteral("update fun set funfolhasalario = 1500, funfolhadesconto = 25 "
                              "where funparcod = :0"),
               Variant(Bruno));
    ExecutaSQL(QStringLiteral("update par set parsit = 'I' where parcod = :0"), Variant(Carla));
    Adiantamento(Bruno, {{70, QDate(2026, 2, 3), "LA"}, {30, QDate(2026, 2, 28), "LA"}});
    Adiantamento(Bruno, {{99, QDate(2026, 2, 4), "BA"}});
    const auto lista = [](int folha) {
        QStringList linhas;
        for (const TItemFolha &i : CarregarFuncionariosFolha(folha, 2, 2026))
            if (i.Funcionario >= Ana && i.Funcionario <= Carla)
                linhas << QStringLiteral("%1 %2 %3 %4 %5 %6")
                              .arg(i.Nome)
                              .arg(i.Salario)
                              .arg(i.Desconto)
                              .arg(i.Adiantamento)
                              .arg(i.AdiantamentoDocumentos)
                              .arg(i.Marcado ? "S" : "N");
        return linhas;
    };
    EXPECT_EQ(lista(0), (QStringList{"ANA FOLHA 0 0 0 0 N", "BRUNO FOLHA 1500 25 100 100 N"}));
    const QList<TItemFolha> todos = CarregarFuncionariosFolha(0, 2, 2026);
    EXPECT_TRUE(std::none_of(todos.cbegin(), todos.cend(),
                             [](const TItemFolha &i) { return i.Funcionario == 100; }));
    const int folha = NovaFolha(2, 2026, {{Carla, 800, 0, 0, 0, 50}});
    EXPECT_EQ(lista(folha), QStringList{"CARLA FOLHA 800 0 50 0 S"});
    ExecutaSQL(QStringLiteral("update par set parsit = 'A' where parcod = :0"), Variant(Carla));
    ExecutaSQL(QStringLiteral("update fun set funfolhasalario = null, funfolhadesconto = null"));
}

} // namespace

namespace {

// Paying a generated payroll's title in the payables' settlement screen settles, with it, the
// advances the generation tied to the payroll (and only those).
TEST_F(FolhaPagamentoTest, BaixaDoTituloGeradoBaixaOsAdiantamentos)
{
    BaixaTeste::Cadastros();
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9402, "
                              "'BAIXA PAGAR', 'BP') on conflict do nothing"));
    const int folha = NovaFolha(6, 2026, {{Ana, 1000, 0, 0, 0, 300}, {Bruno, 800, 0, 0, 0, 0}});
    ExecutaSQL(QStringLiteral("update folha set folhatccod = :0"),
               Variant(BaixaTeste::TipoLancaCaixa));
    Adiantamento(Ana, {{300, QDate(2026, 6, 10), "LA"}});
    Adiantamento(Bruno, {{50, QDate(2026, 7, 10), "LA"}}); // another month: not tied
    ExecutaSQL(QStringLiteral("update doc set doc_conta_id = 5801 where doctipo = 'CRV'"));
    Log(folha);
    const auto documento = [](int funcionario, const char *tipo) {
        return Inteiro(QStringLiteral("select doccod from doc where docdevparcod = :0 and doctipo "
                                      "= :1"),
                       VarArrayOf({Variant(funcionario), Variant(QString::fromLatin1(tipo))}));
    };
    const int titulo = documento(Ana, "CPO");
    const int vale = documento(Ana, "CRV");
    const int valeOutroMes = documento(Bruno, "CRV");

    Sessao.Login = LoginSuporte;
    TFormBaiRC *f = AbreBaixaTitulos(QStringLiteral("PAGAR"));
    f->CheckQData->SetChecked(true);
    f->EditCxCod->SetText(QString::number(BaixaTeste::CaixaBanco));
    f->SelecionaDocumentos();
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(titulo)));
    f->DBGrid1DblClick(f->DBGrid1);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja prosseguir com a baixa?"),
                   MENS_CONFIRMACAO, mrYes);
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Baixa realizada.")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    f->tbGravarClick(f->tbGravar);
    delete f;
    const auto status = [](int doc) {
        return Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(doc));
    };
    EXPECT_EQ(status(titulo), QStringLiteral("BA"));
    EXPECT_EQ(status(vale), QStringLiteral("BA"));
    EXPECT_EQ(status(valeOutroMes), QStringLiteral("LA"));
    EXPECT_FALSE(dbvux().InTransaction());
}

} // namespace
