// The anticipation screen's six reports against the screen's own lists: each tab driven for a
// kind of title and a filter, its "&Imprimir" request read by the listing; the rows cell by cell
// as the grid holds them, in its order, the documents a hand statement names, the value total
// as the screen's marks sum it; the PDF of the request read back; "&Imprimir" into the preview.
#include "finance/documents/tests/AntecipacaoTestSupport.h"

#include "core/grids/GridCustomizado.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Valores.h"
#include "finance/documents/FormAntTit.h"
#include "finance/documents/ServicoAntecipacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "reports/RelatoriosAntecipacao.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QTemporaryDir>

#include <functional>

namespace {

using namespace AntecipacaoTeste;

constexpr int OutroCliente = 5422;
// A card type with a code the screen's field takes (three digits), 4 %.
constexpr int TipoCartaoRel = 731;

class RelatoriosAntecipacaoTest : public AntecipacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        AntecipacaoTest::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5422, 'OUTRO "
                                  "CLIENTE') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc, tclancx, tctaxacartao) "
                                  "values (731, 'CARTAO REL', 'POST', 'S', 4) on conflict do "
                                  "nothing"));
        ExecutaSQL(QStringLiteral("insert into ban (bancod, bandes) values (341, 'BANCO REL') on "
                                  "conflict do nothing"));
    }

    void SetUp() override
    {
        AntecipacaoTest::SetUp();
        RegistrarRelatoriosAntecipacao();
    }

    void TearDown() override
    {
        delete FormAntTit.data();
        AntecipacaoTest::TearDown();
    }

    // An anticipated title: "AN" at `taxa` a month on `data`.
    static int Antecipado(double valor, int tipoCobranca, const QDate &vencimento, double taxa,
                          const QDate &data)
    {
        const int doc = Titulo(valor, tipoCobranca, vencimento);
        ExecutaSQL(
            QStringLiteral("update doc set docsta = 'AN', doctaxaantecip = :0, "
                           "docantecipdt = :1 where doccod = :2"),
            VarArrayOf({Variant(taxa), Variant(QDateTime(data, QTime(10, 0))), Variant(doc)}));
        return doc;
    }

    // The screen on any date in both tabs, at 3 % a month on 2026-03-20.
    static TFormAntTit &Tela()
    {
        if (!FormAntTit) {
            FormAntTit = CreateForm<TFormAntTit>();
            FormAntTit->Show();
        }
        TFormAntTit &f = *FormAntTit;
        f.chkQualquerDataAntecip->SetChecked(true);
        f.chkQualquerDataAntecipado->SetChecked(true);
        f.EditTaxaAntecip->SetText(QStringLiteral("3"));
        f.DtAntecipacao->SetDate(QDate(2026, 3, 20));
        return f;
    }

    // The report's detail rows, each as its cells joined by "|", and its total line.
    static QStringList Linhas(const TListagemRelatorio &l, const TParametrosRelatorio &p,
                              QStringList *total = nullptr)
    {
        QStringList linhas;
        for (const TLinhaListagem &linha : l.Linhas(p)) {
            if (linha.Tipo == TLinhaListagem::Detalhe)
                linhas << linha.Celulas.join(QLatin1Char('|'));
            else if (linha.Tipo == TLinhaListagem::Total && total)
                *total = linha.Celulas;
        }
        return linhas;
    }

    // The grid's rows as the report prints its columns.
    static QStringList LinhasTela(const TListagemRelatorio &l, TDataSet &dados)
    {
        QStringList linhas;
        for (dados.First(); !dados.Eof(); dados.Next()) {
            QStringList celulas;
            for (const TColunaRelatorio &c : l.Colunas)
                celulas << TListagemRelatorio::TextoCelula(dados.FieldByName(c.Campo).Value(),
                                                           c.Formato);
            linhas << celulas.join(QLatin1Char('|'));
        }
        return linhas;
    }
};

// The codes of the rows, as text, in the grid's order.
QStringList Codigos(TDataSet &dados)
{
    QStringList codigos;
    for (dados.First(); !dados.Eof(); dados.Next())
        codigos << dados.FieldByName(QStringLiteral("doccod")).AsString();
    return codigos;
}

} // namespace

// The six reports, each with a filter of its own on one fixture (three kinds of title, open,
// anticipated, another client, a settled title): the listing's rows equal the tab's rows cell by
// cell, the documents are the ones expected, the value total is the screen's sum of its marked
// rows (first tab) or the hand's sum; the request drawn to PDF holds the title, a row and the
// totals.
TEST_F(RelatoriosAntecipacaoTest, SeisListasIguaisAsDaTela)
{
    const int c1 = Titulo(100, TipoCheque, QDate(2026, 4, 10));
    // Due out of the first case's range.
    Titulo(200, TipoCheque, QDate(2026, 5, 10));
    const int c3 = Antecipado(300, TipoCheque, QDate(2026, 4, 20), 2, QDate(2026, 3, 20));
    Antecipado(400, TipoCheque, QDate(2026, 6, 1), 1.5, QDate(2026, 3, 25));
    const int b1 = Titulo(150, TipoBoleto, QDate(2026, 4, 15));
    const int b2 = Titulo(250, TipoBoleto, QDate(2026, 4, 16));
    const int b3 = Antecipado(350, TipoBoleto, QDate(2026, 4, 30), 3, QDate(2026, 3, 10));
    const int k1 = Titulo(1000, TipoCartaoRel, QDate(2026, 4, 19));
    Titulo(500, TipoCartaoSemTaxa, QDate(2026, 4, 19));
    const int k3 = Antecipado(800, TipoCartao, QDate(2026, 4, 19), 2, QDate(2026, 3, 20));
    // Settled: in neither list.
    const int baixado = Titulo(900, TipoCheque, QDate(2026, 4, 12));
    ExecutaSQL(QStringLiteral("update doc set docdbai = '2026-03-02' where doccod = :0"),
               Variant(baixado));
    ExecutaSQL(QStringLiteral("update doc set docdevparcod = :0 where doccod = :1"),
               VarArrayOf({Variant(OutroCliente), Variant(b2)}));
    ExecutaSQL(QStringLiteral("update doc set docbancod = '341', docag = '0912', doccc = "
                              "'45678-9' where doccod = :0"),
               Variant(c1));
    const QString nf = [](int doc) { return QStringLiteral("NF%1").arg(doc); }(k3);

    struct Caso
    {
        const char *Relatorio;
        int Tipo;
        bool Antecipados;
        std::function<void(TFormAntTit &)> Filtro;
        QList<int> Documentos;
        const char *Total;      // the value column's total
        QStringList TrechosPdf; // besides the title and the first row's document
    };
    const Caso casos[] = {
        {"ov_ant_tit_antecipar_cheque",
         TServicoAntecipacao::Cheque,
         false,
         [](TFormAntTit &f) {
             f.chkQualquerDataAntecip->SetChecked(false);
             f.cbTipoDataAntecip->SetItemIndex(1);
             f.DtiAntecip->SetDate(QDate(2026, 4, 1));
             f.DtfAntecip->SetDate(QDate(2026, 4, 30));
         },
         {c1},
         "100,00",
         {"Período: 01/04/2026 a 30/04/2026", "Data: Dt. Vencimento", "341", "45678-9"}},
        {"ov_ant_tit_antecipar_boleto",
         TServicoAntecipacao::Boleto,
         false,
         [](TFormAntTit &f) { f.EditDevAntecip->SetText(QStringLiteral("5421")); },
         {b1},
         "150,00",
         {"Cliente: 5421", "CLIENTE ANTECIPA"}},
        {"ov_ant_tit_antecipar_cartao",
         TServicoAntecipacao::Cartao,
         false,
         [](TFormAntTit &f) {
             f.EditTCAntecip->SetText(QString::number(TipoCartaoRel));
             f.EditTCDesAntecip->SetText(QStringLiteral("CARTAO REL"));
         },
         {k1},
         "1.000,00",
         {"Tipo de Cobrança: 731", "40,00"}},
        {"ov_ant_tit_antecipado_cheque",
         TServicoAntecipacao::Cheque,
         true,
         [](TFormAntTit &f) {
             f.chkQualquerDataAntecipado->SetChecked(false);
             f.cbTipoDataAntecipado->SetItemIndex(2);
             f.DtiAntecipado->SetDate(QDate(2026, 3, 18));
             f.DtfAntecipado->SetDate(QDate(2026, 3, 22));
         },
         {c3},
         "300,00",
         // One month's 2 % and the type's 3 %, as the tab lists them: 300 - 6 - 9.
         {"Data: Dt. Antecipação", "6,00", "9,00", "285,00"}},
        {"ov_ant_tit_antecipado_boleto",
         TServicoAntecipacao::Boleto,
         true,
         [](TFormAntTit &f) { f.chkQualquerDataAntecipado->SetChecked(true); },
         {b3},
         "350,00",
         {"10,50", "339,50"}},
        {"ov_ant_tit_antecipado_cartao",
         TServicoAntecipacao::Cartao,
         true,
         [nf](TFormAntTit &f) {
             f.chkQualquerDataAntecipado->SetChecked(true);
             f.EditNFAntecipado->SetText(nf);
         },
         {k3},
         "800,00",
         {"16,00", "20,00", "764,00"}},
    };

    TAreaDeTrabalhoTeste desktop;
    TAbridorGravado abridor;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Relatorio);
        delete FormAntTit.data();
        TFormAntTit &f = Tela();
        caso.Filtro(f);
        if (caso.Antecipados) {
            f.rgTipoTit->SetItemIndex(caso.Tipo);
            f.bbSelecionar2->Click();
        } else {
            f.rgTipoTitAntecip->SetItemIndex(caso.Tipo);
            f.tbSelecionar1->Click();
        }
        TDataSet *dados = caso.Antecipados ? f.QueryDocAntecipado : f.QueryDoc;
        TRelatorioVisualizador pedido =
            caso.Antecipados ? f.RelatorioAntecipados() : f.RelatorioAntecipar();
        ASSERT_EQ(pedido.Relatorio(), QString::fromLatin1(caso.Relatorio));
        QStringList esperados;
        for (int d : caso.Documentos)
            esperados << QString::number(d);
        ASSERT_EQ(Codigos(*dados), esperados);

        const auto l = RelatorioJasperRegistrado(pedido.Relatorio());
        ASSERT_TRUE(l);
        const auto &listagem = dynamic_cast<const TListagemRelatorio &>(*l);
        const TParametrosRelatorio p(pedido.Relatorio(), pedido.Parametros());
        QStringList total;
        EXPECT_EQ(Linhas(listagem, p, &total), LinhasTela(listagem, *dados));
        ASSERT_FALSE(total.isEmpty());
        const qsizetype valor = [&] {
            for (qsizetype i = 0; i < listagem.Colunas.size(); ++i)
                if (listagem.Colunas.at(i).Campo == QLatin1String("docv"))
                    return i;
            return qsizetype(-1);
        }();
        ASSERT_GE(valor, 0);
        EXPECT_EQ(total.at(valor), QString::fromLatin1(caso.Total));
        if (!caso.Antecipados) {
            // The screen's own sum: every row marked by the mark column's title.
            f.GridTitleClick(caso.Tipo, f.Antecipar[caso.Tipo].Grid->Columns().Items(0));
            EXPECT_EQ(total.at(valor), FormataValor(f.TotalMarcados()));
            EXPECT_EQ(f.Antecipar[caso.Tipo].Barra->Panels()[5].Text(),
                      QString::number(caso.Documentos.size()));
        }

        EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                       MENS_INFORMACAO);
        ASSERT_TRUE(pedido.Gerar(frPDF));
        const QString arquivo = UltimoArquivoRelatorioPrograma();
        EXPECT_TRUE(arquivo.startsWith(desktop.Pasta())) << arquivo.toStdString();
        PdfProbe::SaveArtefact(arquivo, 1, QString::fromLatin1(caso.Relatorio));
        const QString texto = PdfProbe::Text(arquivo).simplified();
        QStringList trechos = caso.TrechosPdf;
        trechos << listagem.Titulo << QStringLiteral("N%1").arg(caso.Documentos.first())
                << QString::fromLatin1(caso.Total) << QStringLiteral("EMPRESA TESTE");
        for (const QString &t : trechos)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    }
}

// "N.Número" narrows the report only (the grid ignores it); a request without a company or with
// a date kind beyond the three is refused before any statement runs.
TEST_F(RelatoriosAntecipacaoTest, NossoNumeroERecusas)
{
    const int b1 = Titulo(150, TipoBoleto, QDate(2026, 4, 15));
    const int b2 = Titulo(250, TipoBoleto, QDate(2026, 4, 16));
    ExecutaSQL(QStringLiteral("update doc set docnn = '000123' where doccod = :0"), Variant(b1));
    ExecutaSQL(QStringLiteral("update doc set docnn = '000999' where doccod = :0"), Variant(b2));
    TFormAntTit &f = Tela();
    f.EditNossoNumAntecip->SetText(QStringLiteral("123"));
    f.rgTipoTitAntecip->SetItemIndex(TServicoAntecipacao::Boleto);
    f.tbSelecionar1->Click();
    EXPECT_EQ(Codigos(*f.QueryDoc), (QStringList{QString::number(b1), QString::number(b2)}));
    TRelatorioVisualizador pedido = f.RelatorioAntecipar();
    const auto l = ListagemAntecipacao(TServicoAntecipacao::Boleto, false);
    const QStringList linhas =
        Linhas(*l, TParametrosRelatorio(pedido.Relatorio(), pedido.Parametros()));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas.first().endsWith(QLatin1Char('|') + QString::number(b1)))
        << linhas.first().toStdString();

    const struct
    {
        QStringList Pecas;
        const char *Mensagem;
    } recusas[] = {
        {{"P_DTQD=S", "P_TPDT=1"},
         "Parâmetro inválido no relatório ov_ant_tit_antecipar_boleto: P_EMP=."},
        {{"P_DTQD=S", "P_TPDT=4", "P_EMP=5001"},
         "Parâmetro inválido no relatório ov_ant_tit_antecipar_boleto: P_TPDT=4."},
        {{"P_DTQD=S", "P_TPDT=1", "P_EMP=5001", "P_TCCOD=X"},
         "Parâmetro inválido no relatório ov_ant_tit_antecipar_boleto: P_TCCOD=X."},
    };
    for (const auto &r : recusas) {
        try {
            l->Linhas(TParametrosRelatorio(QStringLiteral("ov_ant_tit_antecipar_boleto"), r.Pecas));
            ADD_FAILURE() << r.Mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.Mensagem));
        }
    }
}

// "&Imprimir" on either tab opens the program's preview of the tab's list (never the outside
// viewer): the anticipated cheque's row and the titles to anticipate of its kind.
TEST_F(RelatoriosAntecipacaoTest, ImprimirMostraAPrevia)
{
    const int aberto = Titulo(100, TipoCheque, QDate(2026, 4, 10));
    const int antecipado = Antecipado(300, TipoCheque, QDate(2026, 4, 20), 2, QDate(2026, 3, 20));
    QTemporaryDir pasta;
    QStringList pdfs;
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&pdfs, &pasta](const TReportDocument &d) {
        pdfs << pasta.filePath(QStringLiteral("previa%1.pdf").arg(pdfs.size()));
        d.SaveToPdf(pdfs.last());
    };
    TFormAntTit &f = Tela();
    f.rgTipoTitAntecip->SetItemIndex(TServicoAntecipacao::Cheque);
    f.bbImprimirAntecipar->Click();
    f.rgTipoTit->SetItemIndex(TServicoAntecipacao::Cheque);
    f.bbImprimirAntecipados->Click();
    TDMImpressao::MostraRelatorio = anterior;
    EXPECT_TRUE(dialogs.Records().isEmpty());
    ASSERT_EQ(pdfs.size(), 2);
    const QString antecipar = PdfProbe::Text(pdfs.at(0)).simplified();
    EXPECT_TRUE(antecipar.contains(QStringLiteral("Títulos a Antecipar - Cheque")));
    EXPECT_TRUE(antecipar.contains(QStringLiteral("N%1").arg(aberto)));
    EXPECT_FALSE(antecipar.contains(QStringLiteral("N%1").arg(antecipado)));
    const QString antecipados = PdfProbe::Text(pdfs.at(1)).simplified();
    EXPECT_TRUE(antecipados.contains(QStringLiteral("Títulos Antecipados - Cheque")));
    EXPECT_TRUE(antecipados.contains(QStringLiteral("N%1").arg(antecipado)));
    EXPECT_TRUE(antecipados.contains(QStringLiteral("285,00")));
}
