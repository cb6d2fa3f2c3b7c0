// The receiving, import and pricing reports on a small fixture of the test company (5001): an
// entry of three items with its price suggestion and tax substitution, an adjustment entry and a
// work copy beside it; an import proposal of two items; three price books with prices altered
// and not. Each listing against the screen's own rows (the entry update screen's items, the
// proposal screen's items and totals) or a statement written by hand, and drawn to PDF.
#include "reports/tests/VendaTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/ListagemRelatorio.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "products/FormPrecificacaoLivro.h"
#include "products/FrameFormPrecoFiltros.h"
#include "receiving/DadosEntrada.h"
#include "receiving/FormAtuEntr.h"
#include "receiving/imports/DMPropImportacao.h"
#include "receiving/imports/FormPropImportacao.h"
#include "reports/RelatoriosEntrada.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

constexpr int EntradaSugestao = 785001;
constexpr int PropostaRelatorio = 785101;

class RelatoriosEntradaTest : public VendasTest
{
protected:
    static void SetUpTestSuite()
    {
        VendasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfcod = 785001")))
            return;
        const char *const linhas[] = {
            "insert into par (parcod, pardes, parcnpjcpf) values (7850, 'FORNECEDOR ENTRADA', "
            "'11444777000242') on conflict do nothing",
            "insert into forn (forparcod) values (7850) on conflict do nothing",
            "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('AJ', 'AJUSTE') on "
            "conflict do nothing",
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7851, 'COMPRA E', "
            "'E', 'CO'), (7852, 'AJUSTE E', 'E', 'AJ')",
            // Rice bought in bales of six, soap in boxes, water in units.
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
            "(7851, 7401, 'A', 'FARDO 6', 'FD', 6), (7854, 7401, 'P', 'UNIDADE G', 'UN', 1), "
            "(7852, 7402, 'P', 'CAIXA S', 'CX', 1), (7853, 7403, 'P', 'UNIDADE A', 'UN', 1)",
            "insert into est (estempparcod, estprocod, estqtde, estdtultentr, "
            "estforparcodultentr, estcustoreal) values (5001, 7401, 0, '2026-02-10', 7850, 10), "
            "(5001, 7402, 0, '2025-11-20', 7130, 5), (5001, 7403, 0, '2025-10-01', null, 2) on "
            "conflict do nothing",
            "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (5001, 7850, "
            "7401, 'P')",
            // The entry, an adjustment of the same supplier and a user's work copy of the entry.
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nfdtemi, nfcadhorario, nfcadusuparcod, nfvl) values (785001, 5001, 7850, 901, '1', "
            "7851, 'NA', '2026-03-02', now(), 7110, 170), (785002, 5001, 7850, 902, '1', 7852, "
            "'NA', '2026-03-03', now(), 7110, 40), (-785001, 5001, 7850, 903, '1', 7851, 'NA', "
            "'2026-03-02', now(), 7110, 999)",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nfivl, "
            "nfivlunit, nficustocompra, nficustoreal, nfivlicms, nfibcicmsst, nfialiqicmsst, "
            "nfivlicmsst, nfialiqiva) values "
            "(785001, 1, 7401, 7851, 2, 6, 120, 60, 132, 120, 14.4, 150, 18, 12, 40), "
            "(785001, 2, 7402, 7852, 5, 1, 50, 10, 55, 50, 6, null, null, null, null), "
            "(785001, 3, 7403, 7853, 0, 1, 0, 0, 0, 0, 0, null, null, null, null), "
            "(785002, 1, 7401, 7854, 4, 1, 40, 10, 40, 40, 0, null, null, null, null), "
            "(-785001, 1, 7401, 7851, 9, 6, 999, 111, 999, 999, 0, 999, 18, 99, 40)",
            // The suggestion recorded at the save: rice dearer than before, soap cheaper; water
            // has none.
            "insert into nfisugpr (nfisugprnfcod, nfisugprseq, nfisugprprocod, nfisugpruvecod, "
            "nfisugprcustocompraant, nfisugprstp, nfisugprmargatual, nfisugprvlvendasug, "
            "nfisugprvlvendaatual, nfisugprcustorealant) values (785001, 1, 7401, 7851, 10, 20, "
            "30, 22, 20, 9), (785001, 2, 7402, 7852, 12, 20, 25, 10, 11, 11)",
            // The proposal: two items, the second without freight.
            "insert into pi (picod, piempparcod, piparcod, pista, pinum, pinumproc) values "
            "(785101, 5001, 7850, 'AA', 'COT-77', 'PROC-9'), (785102, 5001, 7850, 'AA', 'OUTRA', "
            "'')",
            "insert into pii (piipicod, piipiempparcod, piiseq, piiprocod, piiuvecod, piiuvedes, "
            "piiqtde, piiuvemult, piivl, piivlfrete, piitaxaforn, piitaxaorigem, piivldesc, "
            "piiimpvlii, piivlipi, piivlpis, piivlcofins, piiimpvlsiscomex, piibcicms, piivlicms) "
            "values (785101, 5001, 1, 7401, 7851, 'FARDO 6', 10, 6, 1000, 80, 5, 15, 20, 110, 50, "
            "21, 96, 30, 1500, 270), (785101, 5001, 2, 7402, 7852, 'CAIXA S', 4, 1, 200, null, 0, "
            "0, 0, 22, 10, 4.2, 19.2, 6, 300, 54), (785102, 5001, 1, 7403, 7853, 'UNIDADE A', 1, "
            "1, 777, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
            // Books of the company: a base, one derived from it, one of another state.
            "insert into lp (lpcod, lpdes, lpuf, lpempparcod, lplpcod) values (7861, 'LIVRO BASE "
            "E', 'SP', 5001, null), (7862, 'LIVRO DERIVADO E', 'SP', 5001, 7861), (7863, 'LIVRO "
            "RJ E', 'RJ', 5001, null)",
            // Rice altered in the base book (20 to 25) and, by its commission only, in the
            // derived one; soap created in January and never altered; water altered in Rio.
            "insert into preco (precolpcod, precoprocod, precovlvendaatual, precoantvlvenda, "
            "precocadhorario, precoalthorario) values (7861, 7401, 25, 20, '2025-06-01', "
            "'2026-04-10 09:00'), (7862, 7401, 26, 26, '2025-06-01', '2026-04-10 09:00'), (7861, "
            "7402, 12, null, '2026-01-10 08:00', null), (7863, 7403, 3, 2.5, '2025-06-01', "
            "'2025-12-01 17:00')",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
    }

    void SetUp() override
    {
        VendasTest::SetUp();
        RegistrarRelatoriosEntrada();
    }

    static QStringList Pecas(const char *texto)
    {
        return QString::fromUtf8(texto).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    }

    // The PDF of a report for a request, its text.
    static QString TextoPdf(const TRelatorioPrograma &r, const QString &nome,
                            const QStringList &pecas)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(nome + QStringLiteral(".pdf"));
        r.Documento(TParametrosRelatorio(nome, pecas)).SaveToPdf(pdf);
        PdfProbe::SaveArtefact(pdf, 1, nome);
        return PdfProbe::Text(pdf);
    }

    static void Contem(const QString &texto, std::initializer_list<const char *> trechos,
                       std::initializer_list<const char *> ausentes = {})
    {
        for (const char *t : trechos)
            EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        for (const char *t : ausentes)
            EXPECT_FALSE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    }
};

// The entry's items in the report are the entry update screen's items, figure by figure: per
// unit costs, the suggestion and its variations, the tax substitution; the hand figures of the
// rice line (132 / 12 units = 11,00 against 10,00 before: 10 %; 22 suggested against 20) and
// the ST totals.
TEST_F(RelatoriosEntradaTest, EntradaIgualAosItensDaTela)
{
    TDMAtuEntr dm(nullptr);
    dm.QNFI->Params()[0].SetValue(EntradaSugestao);
    dm.QNFI->Open();
    const QList<QStringList> tela = Tabela(
        *dm.QNFI, {"nfiprocod", "qtde", "nficustocompra", "nfisugprcustocompraant",
                   "percvariacaocustocompra", "nficustoreal", "nfisugprstp", "nfisugprmargatual",
                   "nfisugprvlvendaatual", "nfisugprvlvendasug", "percvariacaoprecovenda"});
    ASSERT_EQ(tela.size(), 3);
    const QStringList pedido = {QStringLiteral("P_EMP=5001"),
                                QStringLiteral("P_NFCOD=%1").arg(EntradaSugestao)};
    EXPECT_EQ(Linhas(*ListagemSugestaoPreco(), "ov_sugestao_preco", pedido,
                     {"nfiprocod", "qtde", "custocompra", "custoanterior", "variacaocusto",
                      "custoreal", "nfisugprstp", "nfisugprmargatual", "nfisugprvlvendaatual",
                      "nfisugprvlvendasug", "variacaopreco"}),
              tela);
    EXPECT_EQ(tela.first(), QStringList({"7401.00", "12.00", "11.00", "10.00", "10.00", "10.00",
                                         "20.00", "30.00", "20.00", "22.00", "10.00"}));
    EXPECT_EQ(tela.last(), QStringList({"7403.00", "0.00", "0.00", "0.00", "0.00", "0.00", "", "",
                                        "", "", "0.00"}));

    // The survey's per unit ST and purchase cost are the screen's too.
    EXPECT_EQ(Linhas(*ListagemLevantamentoST(), "ov_levantamento_st", pedido,
                     {"nfiprocod", "qtde", "vlnf", "vlst", "custocompra"}),
              Tabela(*dm.QNFI, {"nfiprocod", "qtde", "vlnf", "vlst", "nficustocompra"}));
    QStringList total;
    for (const TLinhaListagem &l : ListagemLevantamentoST()->Linhas(
             TParametrosRelatorio(QStringLiteral("ov_levantamento_st"), pedido)))
        if (l.Tipo == TLinhaListagem::Total)
            total = {l.Celulas.at(4), l.Celulas.at(7), l.Celulas.at(9)};
    EXPECT_EQ(total, QStringList({"170,00", "150,00", "12,00"}));
}

// What the two entry reports refuse and what they leave out: no entry, a work copy (below
// zero) and a text refused before any statement; an adjustment entry and another company's
// request list nothing.
TEST_F(RelatoriosEntradaTest, EntradaObrigatoriaEFiltros)
{
    const struct
    {
        const char *Pecas;
        const char *Resultado; // the refusal, or the products listed
    } casos[] = {
        {"P_EMP=5001", "Informe a entrada para o relatório %1."},
        {"P_EMP=5001&P_NFCOD=0", "Informe a entrada para o relatório %1."},
        {"P_EMP=5001&P_NFCOD=-785001", "Informe a entrada para o relatório %1."},
        {"P_NFCOD=78x", "Parâmetro inválido no relatório %1: P_NFCOD=78x."},
        {"P_EMP=5001&P_NFCOD=785001", "7401 7402 7403"},
        {"P_NFCOD=785001", "7401 7402 7403"},
        {"P_EMP=7100&P_NFCOD=785001", ""},
        {"P_EMP=5001&P_NFCOD=785002", ""},
    };
    for (const auto &listagem : {std::make_pair(ListagemSugestaoPreco(), "ov_sugestao_preco"),
                                 std::make_pair(ListagemLevantamentoST(), "ov_levantamento_st")})
        for (const auto &c : casos) {
            const QString nome = QString::fromLatin1(listagem.second);
            SCOPED_TRACE(nome.toStdString() + " " + c.Pecas);
            const QString recusa = Recusa(*listagem.first, nome, Pecas(c.Pecas));
            if (QString::fromUtf8(c.Resultado).contains(QLatin1String("%1"))) {
                EXPECT_EQ(recusa, QString::fromUtf8(c.Resultado).arg(nome));
                continue;
            }
            ASSERT_EQ(recusa, QStringLiteral("aceitou"));
            QStringList produtos;
            for (const QStringList &l :
                 Linhas(*listagem.first, nome, Pecas(c.Pecas), {"nfiprocod"}))
                produtos << l.first().section(QLatin1Char('.'), 0, 0);
            EXPECT_EQ(produtos.join(QLatin1Char(' ')), QString::fromUtf8(c.Resultado));
        }
}

// Both drawn to PDF under the entry's heading, with the filter line and the total.
TEST_F(RelatoriosEntradaTest, EntradaEmPdf)
{
    const QStringList pedido = Pecas("P_EMP=5001&P_NFCOD=785001");
    Contem(TextoPdf(*ListagemSugestaoPreco(), QStringLiteral("ov_sugestao_preco"), pedido),
           {"Sugestão de Preço", "Entrada: 785001; Empresa: 5001",
            "NF 901 / 1 - FORNECEDOR ENTRADA - Emissão: 02/03/2026", "GUARANA 2L V", "FARDO 6",
            "Pr. Sugerido", "22,00", "11,00", "Total geral (3 registros)", "fl. 1/1"},
           {"999"});
    Contem(TextoPdf(*ListagemLevantamentoST(), QStringLiteral("ov_levantamento_st"), pedido),
           {"Levantamento de ST", "Entrada: 785001", "BC ST", "150,00", "12,00", "170,00",
            "Total geral (3 registros)"},
           {"999"});
}

// "&Impr.Sugestão" on the entry update screen, as the clerk uses it: the first marked entry's
// suggestion drawn by the program into the preview, with the screen's items.
TEST_F(RelatoriosEntradaTest, ImprSugestaoPelaTela)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tela.pdf"));
    int mostrados = 0;
    struct TRestaura
    {
        std::function<void(const TReportDocument &)> Anterior = TDMImpressao::MostraRelatorio;
        ~TRestaura() { TDMImpressao::MostraRelatorio = Anterior; }
    } restaura;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) {
        d.SaveToPdf(pdf);
        ++mostrados;
    };
    const std::unique_ptr<TFormAtuEntr> t(new TFormAtuEntr);
    t->Show();
    t->cbQualquerdata->SetChecked(true);
    t->EditForCod->SetText(QStringLiteral("7850"));
    t->tbSelecionar->Click();
    TQuery *q = t->DM->QueryFornNF;
    ASSERT_TRUE(q->Locate(QStringLiteral("nfcod"), EntradaSugestao));
    q->Edit();
    q->FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
    q->Post();
    for (bool st : {false, true}) {
        t->chkLevantamentoST->SetChecked(st);
        t->tbSugestao->Click();
        ASSERT_EQ(mostrados, st ? 2 : 1);
        const QString texto = PdfProbe::Text(pdf);
        Contem(texto, {"Entrada: 785001; Empresa: 5001", "GUARANA 2L V", "SABAO PO V"});
        EXPECT_TRUE(texto.contains(st ? QStringLiteral("Levantamento de ST")
                                      : QStringLiteral("Sugestão de Preço")))
            << texto.toStdString();
    }
}

// The proposal's items are the proposal screen's items, and its total line the screen's
// totals (each the sum of its items; the customs value the value, freight and both fees).
TEST_F(RelatoriosEntradaTest, PropostaIgualATela)
{
    TDMPropImportacao dm;
    entrada::AbreComParametros(dm.QPI, {PropostaRelatorio});
    ASSERT_EQ(dm.QPII->RecordCount(), 2);
    const QStringList campos = {"piiprocod",   "piiqtde",          "piivl",     "piivlfrete",
                                "piivldesc",   "piiimpvlii",       "piivlipi",  "piivlpis",
                                "piivlcofins", "piiimpvlsiscomex", "piibcicms", "piivlicms"};
    const auto l = ListagemPropostaImportacao();
    const QStringList pedido = {QStringLiteral("P_EMP=5001"), QStringLiteral("P_USU=1"),
                                QStringLiteral("P_PICOD=%1").arg(PropostaRelatorio)};
    EXPECT_EQ(Linhas(*l, "ov_proposta_importacao", pedido, campos), Tabela(*dm.QPII, campos));

    // The screen's totals: the sums over its items.
    QMap<QString, double> somas;
    for (dm.QPII->First(); !dm.QPII->Eof(); dm.QPII->Next())
        for (const char *c :
             {"piivl", "piivlfrete", "piitaxaforn", "piitaxaorigem", "piiimpvlii", "piivlicms"})
            somas[QString::fromLatin1(c)] += dm.QPII->FieldByName(QString::fromLatin1(c)).AsFloat();
    QStringList total;
    for (const TLinhaListagem &linha :
         l->Linhas(TParametrosRelatorio("ov_proposta_importacao", pedido)))
        if (linha.Tipo == TLinhaListagem::Total)
            total = {linha.Celulas.at(4), linha.Celulas.at(6), linha.Celulas.at(8),
                     linha.Celulas.at(14)};
    const auto v = [](double x) {
        return TListagemRelatorio::TextoCelula(x, TFormatoColunaRelatorio::Valor);
    };
    EXPECT_EQ(total, QStringList({v(somas["piivl"]),
                                  v(somas["piivl"] + somas["piivlfrete"] + somas["piitaxaforn"] +
                                    somas["piitaxaorigem"]),
                                  v(somas["piiimpvlii"]), v(somas["piivlicms"])}));
    EXPECT_EQ(total, QStringList({"1.200,00", "1.300,00", "132,00", "324,00"}));

    // Without a saved proposal (the screen sends 0) the report is refused; another company's
    // request lists nothing.
    EXPECT_EQ(Recusa(*l, "ov_proposta_importacao", Pecas("P_EMP=5001&P_USU=1&P_PICOD=0")),
              QStringLiteral("Informe a proposta de importação para o relatório "
                             "ov_proposta_importacao."));
    EXPECT_TRUE(
        Linhas(*l, "ov_proposta_importacao", Pecas("P_EMP=7100&P_PICOD=785101"), campos).isEmpty());

    Contem(TextoPdf(*l, QStringLiteral("ov_proposta_importacao"), pedido),
           {"Proposta de Importação", "Proposta: 785101; Empresa: 5001",
            "Proposta: 785101 - Cotação: COT-77 - Processo: PROC-9 - Fornecedor: FORNECEDOR "
            "ENTRADA",
            "GUARANA 2L V", "SABAO PO V", "1.300,00", "Total geral (2 registros)"},
           {"777", "OUTRA"});
}

// "Imprimir" on the proposal screen, as the clerk does on a proposal found: the proposal drawn
// by the program into the preview with its items and totals.
TEST_F(RelatoriosEntradaTest, ImprimirPropostaPelaTela)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("proposta.pdf"));
    int mostrados = 0;
    struct TRestaura
    {
        std::function<void(const TReportDocument &)> Anterior = TDMImpressao::MostraRelatorio;
        ~TRestaura() { TDMImpressao::MostraRelatorio = Anterior; }
    } restaura;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) {
        d.SaveToPdf(pdf);
        ++mostrados;
    };
    const std::unique_ptr<TFormPropImportacao> t(CreateForm<TFormPropImportacao>());
    t->show();
    entrada::AbreComParametros(t->DM()->QPI, {PropostaRelatorio});
    t->tbImprProp->Click();
    ASSERT_EQ(mostrados, 1);
    Contem(PdfProbe::Text(pdf),
           {"Proposta de Importação", "Proposta: 785101; Empresa: 5001", "Cotação: COT-77",
            "GUARANA 2L V", "SABAO PO V", "1.300,00", "324,00"},
           {"777"});
}

// The price listing against the pricing screen's selection written by hand: every product of
// the company's stock in the base book and the books derived from it, its filters bound; the
// alterations only the prices saved over a different previous price.
TEST_F(RelatoriosEntradaTest, PrecosContraConsultaEscritaAMao)
{
    const QStringList campos = {"procod", "lpcod", "precoantvlvenda", "precovlvendaatual"};
    const QString esperado = QStringLiteral(
        "select procod, lpcod, precoantvlvenda, precovlvendaatual from pro join uve_base on "
        "uveprocod = procod and uvetipo = 'P' join est on estprocod = procod join lp on "
        "lpempparcod = estempparcod left join preco on precoprocod = procod and precolpcod = "
        "lpcod where %1 order by prodes, procod, lplpcod is not null, lpdes");
    const char *const base = "P_FAMCOD=0&P_MARCASCOD=0&";
    const struct
    {
        const char *Pecas;
        const char *Onde;
        bool Alteracao;
    } casos[] = {
        {"P_LPCOD=7861", "7861 in (lpcod, lplpcod)", false},
        {"P_LPCOD=7861&P_FORN=7850", "7861 in (lpcod, lplpcod) and procod = 7401", false},
        {"P_LPCOD=7861,7863", "(7861 in (lpcod, lplpcod) or 7863 in (lpcod, lplpcod))", false},
        {"P_EMPCOD=5001&P_UF=rj", "estempparcod = 5001 and lpuf = 'RJ'", false},
        {"P_LPCOD=7861&P_DEPPCOD=7402", "7861 in (lpcod, lplpcod) and prodeppcod = 7402", false},
        {"P_LPCOD=7861&P_DTQD=N&P_DTDE=2026-02-01&P_DTATE=2026-02-10",
         "7861 in (lpcod, lplpcod) and estdtultentr between '2026-02-01' and '2026-02-10'", false},
        {"P_LPCOD=7861&P_UDTQD=N&P_UDTDE=2026-01-01&P_UDTATE=2026-01-31",
         "7861 in (lpcod, lplpcod) and coalesce(precoalthorario, precocadhorario)::date between "
         "'2026-01-01' and '2026-01-31'",
         false},
        {"P_LPCOD=7861", "7861 in (lpcod, lplpcod) and precoantvlvenda <> precovlvendaatual", true},
        {"P_EMPCOD=5001", "estempparcod = 5001 and precoantvlvenda <> precovlvendaatual", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas);
        const QStringList pecas = Pecas((QByteArray(base) + c.Pecas).constData());
        const auto linhas = Linhas(*ListagemPrecosProduto(c.Alteracao),
                                   "ov_atualizacao_preco_produto", pecas, campos);
        EXPECT_EQ(linhas, TabelaSQL(esperado.arg(QString::fromUtf8(c.Onde)), campos));
        EXPECT_FALSE(linhas.isEmpty());
    }
    // The figures literally: rice 20 to 25 in the base book is the only alteration there.
    EXPECT_EQ(Linhas(*ListagemPrecosProduto(true), "ov_atualizacao_preco_produto",
                     Pecas("P_LPCOD=7861&P_DTQD=S&P_UDTQD=S"), campos),
              (QList<QStringList>{{"7401.00", "7861.00", "20.00", "25.00"}}));
}

// One name, two listings: "P_ALT" S draws the alterations with the previous price, N the list;
// several books or companies come as the pricing screen's list of codes and each chosen book's
// prices are listed; a "VÁRIOS" in their place is refused, never read as every book.
TEST_F(RelatoriosEntradaTest, AtualizacaoPrecoEmPdf)
{
    const auto r = RelatorioJasperRegistrado(QStringLiteral("ov_atualizacao_preco_produto"));
    ASSERT_TRUE(r);
    Contem(TextoPdf(*r, QStringLiteral("ov_atualizacao_preco_produto"),
                    Pecas("P_USU=1&P_DTQD=S&P_LPCOD=7861&P_UDTQD=S&P_ALT=S")),
           {"Alteração de Preços de Produtos", "Livro: 7861", "Preço Anterior", "GUARANA 2L V",
            "LIVRO BASE E", "20,00", "25,00", "10/04/2026 09:00", "Total geral (1 registro)"},
           {"LIVRO DERIVADO E", "SABAO PO V"});
    Contem(TextoPdf(*r, QStringLiteral("ov_atualizacao_preco_produto"),
                    Pecas("P_USU=1&P_DTQD=S&P_LPCOD=7861&P_UDTQD=S&P_ALT=N")),
           {"Lista de Preços de Produtos", "Livro: 7861", "GUARANA 2L V", "LIVRO DERIVADO E",
            "SABAO PO V", "26,00", "12,00"},
           {"Preço Anterior", "LIVRO RJ E"});
    // Two books chosen: the alterations of both, the base book's rice and Rio's water.
    Contem(TextoPdf(*r, QStringLiteral("ov_atualizacao_preco_produto"),
                    Pecas("P_USU=1&P_DTQD=S&P_LPCOD=7861,7863&P_UDTQD=S&P_ALT=S")),
           {"Livro: 7861,7863", "LIVRO BASE E", "GUARANA 2L V", "20,00", "25,00", "LIVRO RJ E",
            "2,50", "3,00", "Total geral (2 registros)"},
           {"LIVRO DERIVADO E", "SABAO PO V"});
    // Two companies, one without books: the company's books as with that company alone.
    Contem(TextoPdf(*r, QStringLiteral("ov_atualizacao_preco_produto"),
                    Pecas("P_USU=1&P_DTQD=S&P_EMPCOD=5001,785999&P_UDTQD=S&P_ALT=S")),
           {"Empresa: 5001,785999", "LIVRO BASE E", "LIVRO RJ E", "Total geral (2 registros)"});
    for (const char *nome : {"P_LPCOD", "P_EMPCOD"}) {
        SCOPED_TRACE(nome);
        try {
            r->Documento(
                TParametrosRelatorio(QStringLiteral("ov_atualizacao_preco_produto"),
                                     {QString::fromLatin1(nome) + QStringLiteral("=VÁRIOS"),
                                      QStringLiteral("P_ALT=N")}));
            ADD_FAILURE() << "aceitou";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Parâmetro inválido no relatório "
                                                  "ov_atualizacao_preco_produto: ") +
                                       QString::fromLatin1(nome) + QStringLiteral("=VÁRIOS."));
        }
    }
}

// "&Impr.Alteração" on the pricing screen with two books chosen ("VÁRIOS" and the codes in the
// description): the program's report lists the prices altered in both books.
TEST_F(RelatoriosEntradaTest, DoisLivrosPelaTelaDePrecificacao)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("precificacao.pdf"));
    int mostrados = 0;
    struct TRestaura
    {
        std::function<void(const TReportDocument &)> Anterior = TDMImpressao::MostraRelatorio;
        ~TRestaura() { TDMImpressao::MostraRelatorio = Anterior; }
    } restaura;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) {
        d.SaveToPdf(pdf);
        ++mostrados;
    };
    const std::unique_ptr<TFormPrecificacaoLivro> t(new TFormPrecificacaoLivro);
    t->Show();
    TFrameFormPrecoFiltros &q = *t->FrameFormPrecoFiltros1;
    q.EditLPCod->SetText(QStringLiteral("VÁRIOS"));
    q.EditLPDes->SetText(QStringLiteral("7861,7863"));
    q.CBQ->SetChecked(true);
    q.checkUltAltPreco->SetChecked(true);
    t->rgFormato->SetItemIndex(0);
    t->bbImprimirAlteracaoPreco->Click();
    ASSERT_EQ(mostrados, 1);
    Contem(PdfProbe::Text(pdf),
           {"Alteração de Preços de Produtos", "Livro: 7861,7863", "LIVRO BASE E", "GUARANA 2L V",
            "25,00", "LIVRO RJ E", "3,00", "Total geral (2 registros)"},
           {"VÁRIOS"});
}

} // namespace
