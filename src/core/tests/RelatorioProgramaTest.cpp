// Reports the program draws itself: the request's parameters by kind, a listing's lines
// (groups, subtotals, total), the four ways a request is answered (preview, PDF, spreadsheet,
// printer), the refusals, and a name nobody registered still going to the outside viewer.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioJasper.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"
#include "testsupport/VisualizadorTeste.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace {

// Three people in two groups; the group filter and the value filter bound.
std::shared_ptr<TListagemRelatorio> ListagemPessoas()
{
    // Built anew at each call, so a test holds a listing of its own beside the one SetUp
    // registers.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Pessoas por Grupo");
    // Title, field, width, then format. The last flag, set on Valor alone, makes the column
    // summed: the subtotal and total lines carry 14,75 and 1.014,75 there and leave Nome empty.
    l->Colunas = {{"Código", "cod", 1.5, TFormatoColunaRelatorio::Inteiro},
                  {"Nome", "nome", 5},
                  {"Valor", "valor", 2.5, TFormatoColunaRelatorio::Valor, true}};
    // Names the parameter for the filter line ("Grupo: A"). The restriction itself is made in
    // Consulta, so a new filter has to be added in both places; P_NOME restricts rows without an
    // entry here.
    l->Filtros = {{"P_GRUPO", "Grupo", {}}};
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    // P_AGRUP is an index into this list: 0, also taken when it is missing, has no field and so no
    // groups; 1 groups by grupo. Any index past 1 is refused, as P_AGRUP=9 shows.
    l->Agrupamentos = {{"Geral", "", "", ""}, {"Grupo", "grupo", "", ""}};
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // P_CLASSIF picks one by position. The three cover what reversing has to cope with: a plain
    // field, a declared "desc", and two terms where the first has a comma inside a call.
    l->Ordens = {
        {"Código", "cod"}, {"Nome", "nome desc"}, {"Grupo e valor", "coalesce(grupo, ''), valor"}};
    l->ParametroDirecao = QStringLiteral("P_CLASSIFORDEM");
    // Runs for each request with that request's parameters. The rows are literals, so the tests
    // need a connection but no table; the casts to numeric(15,2) give valor its two decimals.
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(QStringLiteral(
            "select * from (values (1, 'ANA', 'A', cast(10.5 as numeric(15,2))), "
            "(2, 'BIA', 'A', cast(4.25 as numeric(15,2))), "
            "(3, 'CAIO', 'B', cast(1000 as numeric(15,2)))) v(cod, nome, grupo, valor)"));
        // A missing P_GRUPO or P_NOME adds no restriction: the request without extras gets all
        // three people.
        c.Igual(QStringLiteral("v.grupo"), p.Texto(QStringLiteral("P_GRUPO")));
        c.Contem(QStringLiteral("v.nome"), p.Texto(QStringLiteral("P_NOME")));
        return c;
    };
    return l;
}

// One string per line, cells joined by "|", so an empty cell shows as "||" in the expected texts.
QStringList Textos(const QList<TLinhaListagem> &linhas)
{
    QStringList t;
    for (const TLinhaListagem &l : linhas)
        t << l.Celulas.join(QLatin1Char('|'));
    return t;
}

// Requests run through the real entry point while the two program-wide outputs, preview and
// printer, are replaced by lists the tests can count.
class RelatorioProgramaTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        RegistrarListagemRelatorio(QStringLiteral("ov_teste_pessoas"), ListagemPessoas());
        // The earlier function is kept before it is replaced; TearDown has nothing else to restore
        // it from.
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { mostrados << d; };
        impressoraAnterior_ = ImprimeRelatorioPrograma;
        ImprimeRelatorioPrograma = [this](const TReportDocument &d) {
            impressos << d;
            // True stands for a successful print, which the "IMPR" request in turn reports as its
            // own result.
            return true;
        };
    }
    // Both replacements capture this fixture, so they have to be taken out before it is destroyed;
    // a later report would otherwise write into a dead object.
    void TearDown() override
    {
        TDMImpressao::MostraRelatorio = anterior_;
        ImprimeRelatorioPrograma = impressoraAnterior_;
        ValidacaoTest::TearDown();
    }

    // P_USU=1 goes in front of each request; the extras follow in the order given.
    static QStringList Pedido(const QStringList &extras)
    {
        return QStringList{QStringLiteral("P_USU=1")} + extras;
    }

    QList<TReportDocument> mostrados, impressos;
    TAreaDeTrabalhoTeste desktop;
    // A fixed clock makes the names of generated files predictable: 16/12/2026 10:20:30 becomes
    // "16-12-2026 102030".
    TRelogioServidorFixo relogio{QDateTime(QDate(2026, 12, 16), QTime(10, 20, 30))};

private:
    std::function<void(const TReportDocument &)> anterior_;
    std::function<bool(const TReportDocument &)> impressoraAnterior_;
};

TEST(ParametrosRelatorioTest, CadaTipoERecusas)
{
    // One piece per kind and spelling: both date forms, a quoted list, a decimal comma, the values
    // that mean "no filter", and two that are wrong for their kind.
    const TParametrosRelatorio p(QStringLiteral("ov_x"),
                                 {"P_USU=7", "P_EMP=3,7,12", "P_TIPOS='VE','BO'", "P_DE=2026-03-01",
                                  "P_ATE=31/03/2026", "P_ZERO=0", "P_TODOS=Todos", "P_VL=10,5",
                                  "P_AGRUP=2", "P_QD=s", "P_TXT=abc", "P_RUIM=x1",
                                  "P_DATARUIM=32/13/2026", "P_VAZIO="});
    // Passes although P_RUIM and P_DATARUIM hold bad values: Verifica looks at the shape of the
    // pieces, and a wrong kind is refused when the value is read.
    EXPECT_NO_THROW(p.Verifica());
    EXPECT_EQ(p.Inteiro(QStringLiteral("P_USU")), 7);
    EXPECT_EQ(p.Inteiros(QStringLiteral("P_EMP")), (QList<qint64>{3, 7, 12}));
    // The quotes around each item are taken off: 'VE','BO' gives VE and BO.
    EXPECT_EQ(p.Textos(QStringLiteral("P_TIPOS")), (QStringList{"VE", "BO"}));
    EXPECT_EQ(p.Data(QStringLiteral("P_DE")), QDate(2026, 3, 1));
    EXPECT_EQ(p.Data(QStringLiteral("P_ATE")), QDate(2026, 3, 31));
    EXPECT_EQ(p.Valor(QStringLiteral("P_VL")), 10.5);
    EXPECT_EQ(p.Indice(QStringLiteral("P_AGRUP")), 2);
    // The second argument is the index for a missing parameter.
    EXPECT_EQ(p.Indice(QStringLiteral("P_FALTA"), 4), 4);
    EXPECT_TRUE(p.Sim(QStringLiteral("P_QD")));
    EXPECT_EQ(p.Texto(QStringLiteral("P_TXT")), QStringLiteral("abc"));
    // No filter: missing, "0", "Todos", empty.
    for (const char *nome : {"P_FALTA", "P_ZERO", "P_TODOS", "P_VAZIO"}) {
        SCOPED_TRACE(nome);
        EXPECT_FALSE(p.Filtra(QString::fromLatin1(nome)));
        // "0" reads as no value at all, so a report cannot tell P_ZERO=0 from a parameter that was
        // not sent.
        EXPECT_FALSE(p.Inteiro(QString::fromLatin1(nome)).has_value());
        EXPECT_TRUE(p.Inteiros(QString::fromLatin1(nome)).isEmpty());
        EXPECT_FALSE(p.Data(QString::fromLatin1(nome)).has_value());
    }
    // A wrong kind refuses with the piece as sent.
    const auto recusa = [&p](const std::function<void()> &f) {
        // Gives the refusal's text, or an empty string when nothing was thrown, so that a missing
        // refusal also fails the comparison.
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(recusa([&] { p.Inteiro(QStringLiteral("P_RUIM")); }),
              QStringLiteral("Parâmetro inválido no relatório ov_x: P_RUIM=x1."));
    EXPECT_EQ(recusa([&] { p.Inteiros(QStringLiteral("P_TXT")); }),
              QStringLiteral("Parâmetro inválido no relatório ov_x: P_TXT=abc."));
    EXPECT_EQ(recusa([&] { p.Data(QStringLiteral("P_DATARUIM")); }),
              QStringLiteral("Parâmetro inválido no relatório ov_x: P_DATARUIM=32/13/2026."));
    EXPECT_EQ(recusa([&] { p.Indice(QStringLiteral("P_TXT")); }),
              QStringLiteral("Parâmetro inválido no relatório ov_x: P_TXT=abc."));
    // The print manager splits its string at blanks: a piece without "=" refuses the report.
    const TParametrosRelatorio partido(QStringLiteral("ov_x"), {"P_OBS=caixa", "central"});
    EXPECT_EQ(recusa([&] { partido.Verifica(); }),
              QStringLiteral("Parâmetro inválido no relatório ov_x: central."));
    // The folder, with either slash, and the extension are dropped and the name goes to lower
    // case.
    EXPECT_EQ(NomeRelatorioPrograma(QStringLiteral("relatorios\\OV_X.jasper")),
              QStringLiteral("ov_x"));
}

// The lines of each grouping and ordering: subtotals per group, the total, filters bound ("%"
// typed matches only itself).
TEST_F(RelatorioProgramaTest, LinhasAgrupamentosEOrdens)
{
    const auto l = ListagemPessoas();
    const auto linhas = [&l](const QStringList &extras) {
        return Textos(
            l->Linhas(TParametrosRelatorio(QStringLiteral("ov_teste_pessoas"), Pedido(extras))));
    };
    // Without extras the first grouping and the first ordering apply: by cod, no group lines, one
    // total.
    EXPECT_EQ(linhas({}), (QStringList{"1|ANA|10,50", "2|BIA|4,25", "3|CAIO|1.000,00",
                                       "Total geral (3 registros)||1.014,75"}));
    // P_CLASSIF=1 is "nome desc", applied inside each group: BIA comes before ANA in A, and B
    // still follows A. The subtotal of A is 10,50 + 4,25 = 14,75, and a single row is counted as
    // "1 registro".
    EXPECT_EQ(linhas({"P_AGRUP=1", "P_CLASSIF=1"}),
              (QStringList{"Grupo: A", "2|BIA|4,25", "1|ANA|10,50", "Subtotal (2 registros)||14,75",
                           "Grupo: B", "3|CAIO|1.000,00", "Subtotal (1 registro)||1.000,00",
                           "Total geral (3 registros)||1.014,75"}));
    EXPECT_EQ(linhas({"P_CLASSIF=1"}).first(), QStringLiteral("3|CAIO|1.000,00"));
    EXPECT_EQ(linhas({"P_GRUPO=B"}),
              (QStringList{"3|CAIO|1.000,00", "Total geral (1 registro)||1.000,00"}));
    // No name contains a percent sign, so nothing matches, and without rows there is not even a
    // total line.
    EXPECT_TRUE(linhas({"P_NOME=%"}).isEmpty());
    // "AI" is found in CAIO but not in BIA or ANA: one detail line and the total make 2.
    EXPECT_EQ(linhas({"P_NOME=AI"}).size(), 2);
    // P_AGRUP and P_CLASSIF appear by the titles of the entries they pick, and P_USU does not
    // appear.
    EXPECT_EQ(
        l->LinhaFiltros(TParametrosRelatorio(QStringLiteral("ov_teste_pessoas"),
                                             Pedido({"P_GRUPO=A", "P_AGRUP=1", "P_CLASSIF=1"}))),
        QStringLiteral("Grupo: A; Agrupado por: Grupo; Ordem: Nome"));
}

// The direction turns the chosen ordering around, every term of it (a declared "desc" back to
// ascending, a comma inside a call kept); groups keep their order; "A" or missing as declared.
TEST_F(RelatorioProgramaTest, DirecaoDaOrdem)
{
    const auto l = ListagemPessoas();
    // A detail line gives the person's name, any other line the first word of its first cell:
    // "Grupo: A" gives "Grupo:", "Total geral (3 registros)" gives "Total".
    const auto nomes = [&l](const QStringList &extras) {
        QStringList n;
        for (const TLinhaListagem &linha :
             l->Linhas(TParametrosRelatorio(QStringLiteral("ov_teste_pessoas"), Pedido(extras))))
            n << (linha.Tipo == TLinhaListagem::Detalhe ? linha.Celulas.at(1)
                                                        : linha.Celulas.at(0).section(' ', 0, 0));
        return n.join(' ');
    };
    // "0" counts as missing and "d" as "D". Ordering 2 reversed sorts both terms downwards: CAIO
    // of group B first, then ANA (10.50) before BIA (4.25). With P_AGRUP=1 group A still comes
    // first, while its people turn around to BIA, ANA.
    const struct
    {
        QStringList Extras;
        const char *Nomes;
    } casos[] = {
        {{}, "ANA BIA CAIO Total"},
        {{"P_CLASSIFORDEM=A"}, "ANA BIA CAIO Total"},
        {{"P_CLASSIFORDEM=0"}, "ANA BIA CAIO Total"},
        {{"P_CLASSIFORDEM=D"}, "CAIO BIA ANA Total"},
        {{"P_CLASSIFORDEM=d", "P_CLASSIF=1"}, "ANA BIA CAIO Total"},
        {{"P_CLASSIFORDEM=D", "P_CLASSIF=2"}, "CAIO ANA BIA Total"},
        {{"P_CLASSIFORDEM=D", "P_AGRUP=1"}, "Grupo: BIA ANA Subtotal Grupo: CAIO Subtotal Total"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Extras.join(' ').toStdString());
        EXPECT_EQ(nomes(c.Extras), QString::fromUtf8(c.Nomes));
    }
    EXPECT_EQ(l->LinhaFiltros(TParametrosRelatorio(QStringLiteral("ov_teste_pessoas"),
                                                   Pedido({"P_CLASSIFORDEM=D"}))),
              QStringLiteral("Ordem: Código (decrescente)"));
    try {
        nomes({"P_CLASSIFORDEM=X"});
        // Reached when nothing was thrown; without it an accepted "X" would let the test pass.
        ADD_FAILURE() << "direção X aceita";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parâmetro inválido no relatório ov_teste_pessoas: "
                                              "P_CLASSIFORDEM=X."));
    }
}

// Preview, PDF on the desktop, workbook with number cells, printer; "TXT" and a bad grouping
// refused with their texts; an unregistered name starts the outside viewer.
TEST_F(RelatorioProgramaTest, FormatosDoPedido)
{
    const QStringList pedido = Pedido({"P_AGRUP=1"});
    EXPECT_TRUE(ExecutaJasperViewer(QStringLiteral("ov_teste_pessoas"), pedido,
                                    QStringLiteral("VIS"), QStringLiteral("N")));
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(mostrados.first().PageCount(), 1);

    // Messages are queued before the call, because the dialog opens, and needs its answer, while
    // the request is still running.
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    EXPECT_TRUE(ExecutaJasperViewer(QStringLiteral("ov_teste_pessoas"), pedido,
                                    QStringLiteral("PDF"), QStringLiteral("N")));
    const QString pdf = desktop.Arquivo(QStringLiteral("ov_teste_pessoas 16-12-2026 102030.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << QDir(desktop.Pasta()).entryList().join(',').toStdString();
    // The file is read back as text, so the heading, filter line, subtotals and page number are
    // checked as printed.
    const QString texto = PdfProbe::Text(pdf);
    for (const char *trecho :
         {"Pessoas por Grupo", "EMPRESA TESTE", "Agrupado por: Grupo", "CAIO",
          "Subtotal (2 registros)", "14,75", "Total geral", "1.014,75", "fl. 1/1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("relatorio_programa_pessoas"));

    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    EXPECT_TRUE(ExecutaJasperViewer(QStringLiteral("ov_teste_pessoas"), pedido,
                                    QStringLiteral("XLS"), QStringLiteral("N")));
    const QJsonObject planilha =
        LeXLSX(desktop.Arquivo(QStringLiteral("ov_teste_pessoas 16-12-2026 102030.xlsx")));
    // The heading row and the three people make 4: the workbook leaves out group, subtotal and
    // total lines even though the request groups.
    const QJsonArray linhas = planilha[QStringLiteral("rows")].toArray();
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0].toArray()[1].toString(), QStringLiteral("Nome"));
    // The cell holds the bare number; the formatted "1.000,00" would not convert to 1000.
    EXPECT_EQ(linhas[3].toArray()[2].toString().toDouble(), 1000.0);
    // "tipos" runs parallel to "rows": in CAIO's row the value is a number cell ("n") and the name
    // a text cell ("t").
    EXPECT_EQ(planilha[QStringLiteral("tipos")].toArray()[3].toArray()[2].toString(),
              QStringLiteral("n"));
    EXPECT_EQ(planilha[QStringLiteral("tipos")].toArray()[3].toArray()[1].toString(),
              QStringLiteral("t"));

    EXPECT_TRUE(ExecutaJasperViewer(QStringLiteral("ov_teste_pessoas"), pedido,
                                    QStringLiteral("IMPR"), QStringLiteral("N")));
    EXPECT_EQ(impressos.size(), 1);

    EsperaMensagem(QStringLiteral("Formato não disponível para este relatório: TXT"));
    EXPECT_FALSE(ExecutaJasperViewer(QStringLiteral("ov_teste_pessoas"), pedido,
                                     QStringLiteral("TXT"), QStringLiteral("N")));
    EsperaMensagem(QStringLiteral("Parâmetro inválido no relatório ov_teste_pessoas: P_AGRUP=9."));
    EXPECT_FALSE(ExecutaJasperViewer(QStringLiteral("ov_teste_pessoas"), Pedido({"P_AGRUP=9"}),
                                     QStringLiteral("VIS"), QStringLiteral("N")));
    // Still the one report of the first request: the refused grouping showed nothing.
    EXPECT_EQ(mostrados.size(), 1);

    TVisualizadorTeste visualizador({QStringLiteral("ov_nao_registrado")});
    // True here means the viewer was started; the command it was given is then looked at in
    // Iniciados.
    EXPECT_TRUE(ExecutaJasperViewer(QStringLiteral("ov_nao_registrado"), pedido,
                                    QStringLiteral("VIS"), QStringLiteral("N")));
    ASSERT_EQ(visualizador.Iniciados.size(), 1);
    EXPECT_TRUE(visualizador.Iniciados.first().join(' ').contains(
        QStringLiteral("relatorios/ov_nao_registrado")));
    // An expected message that never appeared would leave its answer in the queue.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// No row: one page that says so, under the heading and the filter line.
TEST_F(RelatorioProgramaTest, SemRegistros)
{
    // Asks the listing for its document directly, without the registry or an output; no person is
    // in group Z.
    const TReportDocument doc = ListagemPessoas()->Documento(
        TParametrosRelatorio(QStringLiteral("ov_teste_pessoas"), Pedido({"P_GRUPO=Z"})));
    ASSERT_EQ(doc.PageCount(), 1);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("vazio.pdf"));
    doc.SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    EXPECT_TRUE(
        texto.contains(QStringLiteral("Nenhum registro encontrado para os filtros informados.")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Grupo: Z")));
}

} // namespace
