// The open receivables' summary on the receivables fixture: each presentation's lines, counts
// and sums against a hand-written statement, the open listing's total, and the PDF of a request.
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioJasper.h"
#include "reports/RelatoriosCaixa.h"
#include "reports/RelatoriosReceber.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

namespace {

// Checks the open receivables' summary at two levels. The first test turns a list of name=value
// pieces into parameters, asks the listing for its lines and compares their printed counts and
// sums with SQL grouped by the matching key. The second splits the same pieces into names and
// values for a TRelatorioVisualizador, has it write a PDF and looks for fixed texts in the result.
// Both take their common pieces from one helper, so they differ only in the P_APR they add.
class RelatoriosCRecebResumoTest : public RelatoriosTest
{
protected:
    // Builds the pieces both tests share: company 7100, both date switches on S and the three
    // document kinds by their codes. The caller's extras go at the end, for example P_APR=2.
    static QStringList Pecas(const QStringList &extras)
    {
        return QStringList{QStringLiteral("P_USU=1"),      QStringLiteral("P_EMP=7100"),
                           QStringLiteral("P_DTQD1=S"),    QStringLiteral("P_DTQD2=S"),
                           QStringLiteral("P_CRFORN=CRO"), QStringLiteral("P_CRVALE=CRV"),
                           QStringLiteral("P_CRCLI=CRC")} +
               extras;
    }
    // Formats through the listing's own cell function, so an expected sum and a printed one are
    // compared as the same kind of text and not as floating-point numbers.
    static QString Valor(double v)
    {
        return TListagemRelatorio::TextoCelula(Variant(v), TFormatoColunaRelatorio::Valor);
    }
};

} // namespace

// Every presentation: one line per key with the count and value a hand-written statement gives
// over the open documents; the totals those of the open listing (four documents, 200,00).
TEST_F(RelatoriosCRecebResumoTest, CadaApresentacaoComoSQL)
{
    const auto l = ListagemCRecebResumo();
    // The position matters: P_APR=n is checked against entry n-1, so P_APR=2 groups by
    // d.docdevparcod. A presentation added to the listing needs its key at the same place here and
    // a higher bound in the loop.
    const char *const chaves[] = {
        "cli.cli_av_codigo",        "d.docdevparcod",    "d.doctccod",
        "cast(d.docdvenc as date)", "cli.cli_cg_codigo", "to_char(d.docdvenc, 'YYYY-MM')",
        "rca.rcasupparcod",         "d.docrcaparcod",    "cli.cliloccod"};
    for (int apr = 1; apr <= 9; ++apr) {
        SCOPED_TRACE(apr);
        QStringList linhas;
        QString total;
        for (const TLinhaListagem &linha : l->Linhas(TParametrosRelatorio(
                 QStringLiteral("ov_creceb_resumo"), Pecas({QStringLiteral("P_APR=%1").arg(apr)}))))
            if (linha.Tipo == TLinhaListagem::Detalhe)
                linhas << linha.Celulas.at(1) + QLatin1Char(' ') + linha.Celulas.at(2);
            else if (linha.Tipo == TLinhaListagem::Total)
                total = linha.Celulas.at(1) + QLatin1Char(' ') + linha.Celulas.at(2);
        // The lines hold only count and value, and the SQL has no order by, so both lists are
        // sorted before they are compared. Equal lines stay in as duplicates, which keeps the
        // number of groups under test.
        linhas.sort();
        QStringList esperadas;
        // The left joins keep a document without a client or seller row; it falls into the group
        // of the null key instead of vanishing from the expected counts.
        auto q = AbreConsultaSQL(
            QStringLiteral(
                "select count(*), sum(d.docv) from doc d left join cli on cli.cliparcod = "
                "d.docdevparcod left join rca on rca.rcaparcod = d.docrcaparcod where "
                "d.docempparcod = 7100 and d.docsta in "
                "('AC','AN','CS','DD','DR','EP','LA','NE','PT','RE') group by ") +
            QString::fromLatin1(chaves[apr - 1]));
        for (q->First(); !q->Eof(); q->Next())
            esperadas << q->Fields(0).AsString() + QLatin1Char(' ') + Valor(q->Fields(1).AsFloat());
        esperadas.sort();
        EXPECT_EQ(linhas, esperadas);
        // The total does not depend on the key, so it is the same text in the nine rounds.
        EXPECT_EQ(total, QStringLiteral("4 ") + Valor(200));
    }
    // Only the vouchers; none of the kinds: nothing.
    EXPECT_TRUE(
        l->Linhas(TParametrosRelatorio(QStringLiteral("ov_creceb_resumo"),
                                       {QStringLiteral("P_EMP=7100"), QStringLiteral("P_CRFORN=0"),
                                        QStringLiteral("P_CRVALE=0"), QStringLiteral("P_CRCLI=0")}))
            .isEmpty());
}

// The request drawn to PDF on the desktop: title, a client's line and the total.
TEST_F(RelatoriosCRecebResumoTest, ImprimeEmPDF)
{
    RegistrarRelatoriosCaixa();
    TAreaDeTrabalhoTeste desktop;
    TAbridorGravado abridor;
    TRelatorioVisualizador r(QStringLiteral("ov_creceb_resumo"));
    // The name is the part before the first equals sign and the value is the whole rest, so a
    // value containing that sign would stay in one piece.
    for (const QString &peca : Pecas({QStringLiteral("P_APR=2")}))
        r.AdicionarParametro(peca.section(QLatin1Char('='), 0, 0),
                             peca.section(QLatin1Char('='), 1));
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    // Asserted, not just expected, because the steps below read the file this call produces.
    ASSERT_TRUE(r.Gerar(frPDF));
    const QString arquivo = UltimoArquivoRelatorioPrograma();
    ASSERT_TRUE(arquivo.startsWith(desktop.Pasta())) << arquivo.toStdString();
    const QString texto = PdfProbe::Text(arquivo);
    for (const char *trecho :
         {"Contas a Receber - Resumo", "CLIENTE ALFA", "200,00", "Apresentação: Cliente"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();
}
