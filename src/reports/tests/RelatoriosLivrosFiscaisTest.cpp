// The fiscal books the period screens ask for, on a company of their own (7700): an entry, an
// exit to a CPF within the state, an exit to a CNPJ to another state, a cancelled exit and a
// user's work copy; each listing against a statement written by hand and drawn to PDF.
#include "reports/tests/FiscalTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/RelatoriosLivrosFiscais.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

namespace {

class RelatoriosLivrosFiscaisTest : public FiscalTest
{
protected:
    static void SetUpTestSuite()
    {
        FiscalTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfcod = 770001")))
            return;
        const char *const linhas[] = {
            "insert into par (parcod, pardes, parcnpjcpf) values (7700, 'EMPRESA LIVROS', "
            "'11222333000505') on conflict do nothing",
            "insert into emp (empparcod) values (7700) on conflict do nothing",
            "insert into est (estempparcod, estprocod, estqtde, estcre) values (7700, 7401, 5, "
            "7.5), (7700, 7402, 0, 2) on conflict do nothing",
            // Code, operation, status, party, issued, launched, left; CFOP, rate, quantity, value,
            // ICMS base, ICMS, exempt, other.
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nfdtemi, nfcadhorario, nfdtsai, nfvl) values "
            "(770001, 7700, 7130, 1, '1', 7601, 'FT', '2025-04-01', '2025-04-02', null, 100), "
            "(770002, 7700, 7140, 2, '1', 7602, 'FT', '2025-04-05', '2025-04-05', '2025-04-20', "
            "50), "
            "(770003, 7700, 7130, 3, '1', 7602, 'FT', '2025-04-07', '2025-04-07', '2025-04-08', "
            "80), "
            "(770004, 7700, 7140, 4, '1', 7602, 'EX', '2025-04-08', '2025-04-08', null, 999), "
            "(-770005, 7700, 7140, 5, '1', 7602, 'FT', '2025-04-08', '2025-04-08', null, 555)",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult, nfivl, "
            "nficfopcod, nfialiqicms, nfibcicms, nfivlicms, nfivlisento, nfivloutros) values "
            "(770001, 1, 7401, 10, 1, 100, 1102, 12, 100, 12, 0, 0), "
            "(770002, 1, 7401, 3, 1, 50, 5102, 18, 50, 9, 0, 0), "
            "(770003, 1, 7401, 2, 1, 60, 6102, 12, 60, 7.2, 0, 0), "
            "(770003, 2, 7402, 1, 1, 20, 6102, 0, 0, 0, 20, 0), "
            "(770004, 1, 7401, 1, 1, 999, 5102, 18, 999, 99, 0, 0), "
            "(-770005, 1, 7401, 1, 1, 555, 5102, 18, 555, 55, 0, 0)",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
    }

    static QStringList Pecas(const char *texto)
    {
        return QString::fromLatin1(texto).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    }
};

// Each book against the same lines written by hand: the invoices of the company above zero and
// not cancelled, per invoice and CFOP (and rate), of the nature, date and filters of the request.
TEST_F(RelatoriosLivrosFiscaisTest, LivrosContraConsultaEscritaAMao)
{
    const QStringList campos = {"nfnum", "cfop", "aliquota", "contabil", "base", "icms", "isento"};
    const char *const soma =
        "select nfnum, nficfopcod as cfop, %1 as aliquota, sum(nfivl) as contabil, "
        "sum(nfibcicms) as base, sum(nfivlicms) as icms, sum(nfivlisento) as isento from nfi "
        "join nf on nfcod = nfinfcod join opnf on opnfcod = nfopnfcod join par on parcod = "
        "nfparcod where nfempparcod = 7700 and nfcod > 0 and nfsta <> 'EX' and %2 group by "
        "nfcod, nfnum, parcnpjcpf, 2, 3 order by %3";
    const struct
    {
        std::shared_ptr<TListagemRelatorio> Listagem;
        const char *Pecas, *Aliquota, *Onde, *Ordem;
        int Linhas;
    } casos[] = {
        {ListagemRegistroEntradas(), "P_EMP=7700&P_USU=X&P_DTINI=2025-04-01&P_DTFIM=2025-04-30",
         "0", "opnfnat = 'E' and nfcadhorario::date between '2025-04-01' and '2025-04-30'", "nfnum",
         1},
        {ListagemSaidasPFPJ(), "P_EMP=7700&P_USU=X&P_DTINI=2025-04-01&P_DTFIM=2025-04-30", "0",
         "opnfnat = 'S' and nfdtemi::date between '2025-04-01' and '2025-04-30'",
         "length(parcnpjcpf) <> 11, nfnum", 2},
        {ListagemSaidasCPF(), "P_EMP=7700&P_USU=X&P_DTINI=2025-04-01&P_DTFIM=2025-04-30", "0",
         "opnfnat = 'S' and length(parcnpjcpf) = 11 and nfdtemi::date between '2025-04-01' and "
         "'2025-04-30'",
         "nfnum", 1},
        // Exit date 8 to 20 April, interstate, by rate: 770003's two rates.
        {ListagemRegistroSaidas(),
         "P_TPDT=2&P_DTDE=2025-04-08&P_DTATE=2025-04-19&P_EMP=7700&P_ORIGEM=2&P_ORDEM=4",
         "nfialiqicms",
         "opnfnat = 'S' and nficfopcod between 6000 and 6999 and nfdtsai::date between "
         "'2025-04-08' and '2025-04-19'",
         "3, 1", 2},
        // Launch date, every origin, by invoice.
        {ListagemRegistroSaidas(),
         "P_TPDT=1&P_DTDE=2025-04-01&P_DTATE=2025-04-30&P_EMP=7700&P_ORIGEM=0&P_ORDEM=3",
         "nfialiqicms",
         "opnfnat = 'S' and nfcadhorario::date between '2025-04-01' and '2025-04-30'", "1, 3", 3},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas);
        const auto linhas = Linhas(*c.Listagem, QStringLiteral("ov_livro"), Pecas(c.Pecas), campos);
        EXPECT_EQ(linhas.size(), c.Linhas);
        EXPECT_EQ(linhas, TabelaSQL(QString::fromLatin1(soma).arg(QString::fromLatin1(c.Aliquota),
                                                                  QString::fromLatin1(c.Onde),
                                                                  QString::fromLatin1(c.Ordem)),
                                    campos));
    }
}

// The inventory at the start of a day: units entered less units left through the invoices
// launched before it, at the stock row's real cost; a product without movement is left out.
TEST_F(RelatoriosLivrosFiscaisTest, InventarioPelasNotasAteODia)
{
    const QStringList campos = {"procod", "qtde", "unitario", "total"};
    const auto inventario = ListagemRegistroInventario();
    EXPECT_EQ(Linhas(*inventario, QStringLiteral("ov_fiscal_icms_registro_inventario"),
                     Pecas("P_EMP=7700&P_USU=X&P_DTINI=2025-04-06"), campos),
              (QList<QStringList>{{"7401.00", "7.00", "7.50", "52.50"}}));
    EXPECT_EQ(Linhas(*inventario, QStringLiteral("ov_fiscal_icms_registro_inventario"),
                     Pecas("P_EMP=7700&P_USU=X&P_DTINI=2025-04-30"), campos),
              (QList<QStringList>{{"7401.00", "5.00", "7.50", "37.50"},
                                  {"7402.00", "-1.00", "2.00", "-2.00"}}));
    EXPECT_EQ(Recusa(*inventario, QStringLiteral("ov_fiscal_icms_registro_inventario"),
                     Pecas("P_EMP=7700&P_DTINI=ontem")),
              QStringLiteral("Parâmetro inválido no relatório ov_fiscal_icms_registro_inventario: "
                             "P_DTINI=ontem."));
}

// The apportionment book the print manager offers for "APURACAO_ICMS": per nature and CFOP, by
// the kind of date the screen sends (0 launch, 1 issue, 2 exit).
TEST_F(RelatoriosLivrosFiscaisTest, ApuracaoICMSPorCFOPNoGerenciador)
{
    EXPECT_EQ(RetornaValorSQL(
                  QStringLiteral("select gerimprarquivo from gerimpr join operacaogerimpr on "
                                 "opgerimprcodigo = gerimpropgerimprcodigo where opgerimprsigla "
                                 "= 'APURACAO_ICMS' and gerimprtipo = 'J' and gerimprpadrao = 'S'"))
                  .AsString(),
              QStringLiteral("ov_apuracao_icms"));
    const QStringList campos = {"natureza", "cfop", "contabil", "base", "icms", "isento"};
    const struct
    {
        const char *Pecas, *Data;
    } casos[] = {
        {"P_TPDT=0", "nfcadhorario"},
        {"P_TPDT=1", "nfdtemi"},
        {"P_TPDT=2", "coalesce(nfdtsai, nfdtemi)"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas);
        EXPECT_EQ(
            Linhas(*ListagemApuracaoICMS(), QStringLiteral("ov_apuracao_icms"),
                   Pecas("P_EMP=7700&P_USU=X&P_DTINI=2025-04-02&P_DTFIM=2025-04-19") +
                       Pecas(c.Pecas),
                   campos),
            TabelaSQL(QStringLiteral(
                          "select case opnfnat when 'E' then 'Entradas' else 'Saídas' end as "
                          "natureza, nficfopcod as cfop, sum(nfivl) as contabil, sum(nfibcicms) "
                          "as base, sum(nfivlicms) as icms, sum(nfivlisento) as isento from nfi "
                          "join nf on nfcod = nfinfcod join opnf on opnfcod = nfopnfcod where "
                          "nfempparcod = 7700 and nfcod > 0 and nfsta <> 'EX' and %1::date "
                          "between '2025-04-02' and '2025-04-19' group by 1, 2 order by 1, 2")
                          .arg(QString::fromLatin1(c.Data)),
                      campos));
    }
    // Issued from the 2nd: the entry (issued on the 1st) is out, the exits in.
    EXPECT_EQ(Linhas(*ListagemApuracaoICMS(), QStringLiteral("ov_apuracao_icms"),
                     Pecas("P_EMP=7700&P_TPDT=1&P_DTINI=2025-04-02&P_DTFIM=2025-04-30"),
                     {QStringLiteral("cfop"), QStringLiteral("icms")}),
              (QList<QStringList>{{"5102.00", "9.00"}, {"6102.00", "7.20"}}));
}

// The supplier return's map: the lines of the one invoice asked; a work copy or a code that is
// not an invoice's is refused or empty.
TEST_F(RelatoriosLivrosFiscaisTest, MapaDevolucaoFornecedorDaNota)
{
    const QStringList campos = {"nfiseq", "nfiprocod", "qtde", "valor"};
    const auto mapa = ListagemMapaDevolucaoFornecedor();
    EXPECT_EQ(Linhas(*mapa, QStringLiteral("ov_mapa_devolforn"), Pecas("P_NFCOD=770003"), campos),
              TabelaSQL(QStringLiteral("select nfiseq, nfiprocod, nfiqtde as qtde, nfivl as valor "
                                       "from nfi where nfinfcod = 770003 order by nfiseq"),
                        campos));
    EXPECT_EQ(Recusa(*mapa, QStringLiteral("ov_mapa_devolforn"), Pecas("P_NFCOD=-770005")),
              QStringLiteral("Parâmetro inválido no relatório ov_mapa_devolforn: "
                             "P_NFCOD=-770005."));
}

// Each book drawn by the program through its registered name: the PDF holds its title, the
// filter line, its rows and total.
TEST_F(RelatoriosLivrosFiscaisTest, LivrosDesenhadosEmPDF)
{
    RegistrarRelatoriosLivrosFiscais();
    const char *const periodo = "P_EMP=7700&P_USU=X&P_DTINI=2025-04-01&P_DTFIM=2025-04-30";
    const struct
    {
        const char *Nome, *Pecas;
        QStringList Textos;
    } casos[] = {
        {"ov_fiscal_icms_registro_entrada",
         periodo,
         {"Registro de Entradas", "Empresa: 7700", "FORNECEDOR REL", "1102", "100,00", "12,00"}},
        {"ov_fiscal_icms_saida_pfpj",
         periodo,
         {"Registro de Saídas por CNPJ/CPF", "Pessoa Física", "Pessoa Jurídica",
          "MOTORISTA "
          "FISCAL",
          "130,00"}},
        {"ov_fiscal_saidas_cpf",
         periodo,
         {"Apuração de Vendas para CPF", "MOTORISTA FISCAL", "50,00"}},
        {"ov_fiscal_icms_registro_inventario",
         "P_EMP=7700&P_USU=X&P_DTINI=2025-04-06",
         {"Registro de Inventário", "52,50"}},
        {"ov_apuracao_icms",
         "P_EMP=7700&P_TPDT=1&P_DTINI=2025-04-01&P_DTFIM=2025-04-30",
         {"Registro de Apuração do ICMS", "Data: Dt. Emissão", "Entradas", "Saídas", "28,20"}},
        {"ov_mapa_devolforn",
         "P_NFCOD=770003",
         {"Mapa de Devolução ao Fornecedor", "Nota: 770003", "80,00"}},
        {"ov_fiscal_icms_registro_saida",
         "P_TPDT=1&P_DTDE=2025-04-01&P_DTATE=2025-04-30&P_EMP=7700&P_ORIGEM=3&P_ORDEM=1",
         {"Relação de Registros de Saída - ICMS", "Origem: Exterior"}},
    };
    QTemporaryDir pasta;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        const auto relatorio = RelatorioJasperRegistrado(QString::fromLatin1(c.Nome));
        ASSERT_TRUE(relatorio);
        const QString pdf = pasta.filePath(QString::fromLatin1(c.Nome) + QStringLiteral(".pdf"));
        relatorio->Documento(TParametrosRelatorio(QString::fromLatin1(c.Nome), Pecas(c.Pecas)))
            .SaveToPdf(pdf);
        const QString texto = PdfProbe::Text(pdf);
        for (const QString &t : c.Textos)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    }
}

} // namespace
