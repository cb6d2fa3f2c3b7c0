// The client and representative goal grids as a user drives them: the filters, F9 and F10, the
// row save (bonuses kept, a refusal shown and the row left unsaved), the title search and the
// Courier listing on the recording canvas and as PDF.
#include "MetaTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ToolBar.h"
#include "salesforce/FrmMetaCLI.h"
#include "salesforce/FrmMetaRCA.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

class MetaParceiroTelasTest : public MetaTest
{
protected:
    void SetUp() override
    {
        MetaTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from meta_cliente"));
        ExecutaSQL(QStringLiteral("delete from meta_rca"));
        ExecutaSQL(QStringLiteral("delete from clirca"));
    }

    void TearDown() override
    {
        delete FrmMetaCLI.data();
        delete FrmMetaRCA.data();
        MetaTest::TearDown();
    }

    TFrmMetaCLI &AbreClientes() { return AbreTelaAtiva(QStringLiteral("frmmetacli"), FrmMetaCLI); }

    // The rows shown: "code=value/mix/bonus value/bonus mix", in code order.
    static QString Grade(TGradeMetaParceiro &f)
    {
        QStringList linhas;
        TQuery *q = f.QMCLI;
        const int atual = q->RecNo();
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList valores;
            for (int i = 2; i < q->FieldCount(); ++i)
                valores << (q->Fields(i).IsNull() ? QStringLiteral("-") : q->Fields(i).AsString());
            linhas << q->Fields(0).AsString() + u'=' + valores.join(u'/');
        }
        if (atual > 0)
            q->SetRecNo(atual);
        linhas.sort();
        return linhas.join(u' ');
    }

    // The stored rows of the table, as Grade shows them.
    static QString Gravado(const QString &tabela, const QString &p)
    {
        return Valor(QStringLiteral("select coalesce(string_agg(%2cliparcod || '=' || "
                                    "coalesce(%2valor::float8::text, '-') || '/' || "
                                    "coalesce(%2mix::text, '-') || '/' || "
                                    "coalesce(%2bonus_valor::float8::text, '-') || '/' || "
                                    "coalesce(%2bonus_mix::float8::text, '-'), ' ' order by "
                                    "%2cliparcod), '') from %1")
                         .arg(tabela, p)
                         .replace(QStringLiteral("mr_cliparcod"), QStringLiteral("mr_rcaparcod")));
    }

    static void Tecla(TGradeMetaParceiro &f, int coluna, int tecla)
    {
        f.DBGrid1->SetFocus();
        f.DBGrid1->SetSelectedIndex(coluna);
        QTest::keyClick(&f, tecla == VK_F9 ? Qt::Key_F9 : Qt::Key_F10);
    }
};

} // namespace

// "Selecionar" by each filter (codes bound): the RCA filter is the principal representative
// only, not the alternative ones.
TEST_F(MetaParceiroTelasTest, FiltrosDosClientes)
{
    ExecutaSQL(QStringLiteral("insert into clirca (clircacliparcod, clircarcaparcod) values "
                              "(21, 10)"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parsit) values (40, 'PROMOTOR', "
                              "'A') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into prom (promparcod) values (40) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update cli set clipromparcod = case when cliparcod = 21 then 40 "
                              "end, cliloccod = 1"));
    TFrmMetaCLI &f = AbreClientes();
    const struct
    {
        const char *rca, *loc, *prom;
        const char *clientes;
    } casos[] = {
        {"", "", "", "20 21"}, {"10", "", "", "20"}, {"11", "", "", "21"}, {"", "1", "", "20 21"},
        {"", "2", "", ""},     {"", "", "40", "21"}, {"10", "", "40", ""},
    };
    for (const auto &c : casos) {
        f.EditRCA->SetText(QString::fromLatin1(c.rca));
        f.EditLoc->SetText(QString::fromLatin1(c.loc));
        f.EditProm->SetText(QString::fromLatin1(c.prom));
        f.tbSelecionar->Click();
        QStringList codigos;
        for (f.QMCLI->First(); !f.QMCLI->Eof(); f.QMCLI->Next())
            codigos << f.QMCLI->Fields(0).AsString();
        codigos.sort();
        EXPECT_EQ(codigos.join(u' '), QString::fromLatin1(c.clientes))
            << c.rca << "/" << c.loc << "/" << c.prom;
    }
}

// F10 on the value: 10 % and -10 % to the cent, 0 and an empty answer change nothing; F10
// on the mix and F9 on the code do nothing; F9 gives every row the value, a text that is not
// a number is refused before any row changes; each bulk change is saved whole.
TEST_F(MetaParceiroTelasTest, MesmoValorEReajuste)
{
    ExecutaSQL(QStringLiteral("insert into meta_cliente values (20, 100, 2, null, null), "
                              "(21, 50, null, null, null)"));
    TFrmMetaCLI &f = AbreClientes();
    f.tbSelecionar->Click();
    ASSERT_EQ(Grade(f), QStringLiteral("20=100/2/-/- 21=50/-/-/-"));

    const struct
    {
        const char *resposta;
        const char *grade;
    } reajustes[] = {
        {"10", "20=110/2/-/- 21=55/-/-/-"},
        {"-10", "20=99/2/-/- 21=49,5/-/-/-"},
        {"0", "20=99/2/-/- 21=49,5/-/-/-"},
        {"", "20=99/2/-/- 21=49,5/-/-/-"},
    };
    for (const auto &r : reajustes) {
        dialogs.AnswerInput(QString::fromLatin1(r.resposta));
        Tecla(f, 2, VK_F10);
        EXPECT_EQ(Grade(f), QString::fromLatin1(r.grade)) << r.resposta;
        EXPECT_EQ(Gravado(QStringLiteral("meta_cliente"), QStringLiteral("mc_")),
                  QString::fromLatin1(r.grade).replace(u',', u'.'))
            << r.resposta;
    }
    // No question on the mix (F10) or on the code (F9).
    Tecla(f, 3, VK_F10);
    Tecla(f, 0, VK_F9);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    dialogs.AnswerInput(QStringLiteral("doze"));
    Aviso(QStringLiteral("Valor inválido."));
    Tecla(f, 3, VK_F9);
    EXPECT_EQ(Grade(f), QStringLiteral("20=99/2/-/- 21=49,5/-/-/-"));

    dialogs.AnswerInput(QStringLiteral("7"));
    Tecla(f, 3, VK_F9);
    EXPECT_EQ(Grade(f), QStringLiteral("20=99/7/-/- 21=49,5/7/-/-"));
    EXPECT_EQ(Gravado(QStringLiteral("meta_cliente"), QStringLiteral("mc_")),
              QStringLiteral("20=99/7/-/- 21=49.5/7/-/-"));
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QString());
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(),
              QString::fromUtf8("[F9->Mesmo Valor]  [F10->Ajuste Automático]"));
}

// A bonus typed is saved with the row and is there when the screen is opened again; a value
// the database refuses is shown, the row stays in edit with it, and giving it up brings back
// the stored row. A bulk change refused writes no row.
TEST_F(MetaParceiroTelasTest, LinhaGravadaComBonusERecusaMostrada)
{
    TFrmMetaCLI &f = AbreClientes();
    f.tbSelecionar->Click();
    ASSERT_TRUE(f.QMCLI->Locate(QStringLiteral("cliparcod"), Variant(Fx::Cliente)));
    f.QMCLI->Edit();
    f.QMCLI->FieldByName(QStringLiteral("mc_valor")).SetAsFloat(80);
    f.QMCLI->FieldByName(QStringLiteral("mc_bonus_valor")).SetAsFloat(4.5);
    f.QMCLI->FieldByName(QStringLiteral("mc_bonus_mix")).SetAsFloat(1);
    f.QMCLI->Post();
    EXPECT_EQ(Gravado(QStringLiteral("meta_cliente"), QStringLiteral("mc_")),
              QStringLiteral("20=80/-/4.5/1"));
    f.Close();
    TFrmMetaCLI &g = AbreClientes();
    g.tbSelecionar->Click();
    EXPECT_EQ(Grade(g), QStringLiteral("20=80/-/4,5/1 21=-/-/-/-"));

    ASSERT_TRUE(g.QMCLI->Locate(QStringLiteral("cliparcod"), Variant(Fx::Cliente)));
    g.QMCLI->Edit();
    g.QMCLI->FieldByName(QStringLiteral("mc_valor")).SetAsFloat(1e15);
    Aviso(QString());
    g.QMCLI->Post();
    EXPECT_EQ(g.QMCLI->State(), dsEdit);
    EXPECT_EQ(Gravado(QStringLiteral("meta_cliente"), QStringLiteral("mc_")),
              QStringLiteral("20=80/-/4.5/1"));
    g.QMCLI->Cancel();
    EXPECT_EQ(Grade(g), QStringLiteral("20=80/-/4,5/1 21=-/-/-/-"));

    dialogs.AnswerInput(QStringLiteral("1000000000000000"));
    Aviso(QString());
    Tecla(g, 2, VK_F9);
    EXPECT_EQ(Grade(g), QStringLiteral("20=80/-/4,5/1 21=-/-/-/-"));
    EXPECT_EQ(Gravado(QStringLiteral("meta_cliente"), QStringLiteral("mc_")),
              QStringLiteral("20=80/-/4.5/1"));
    GuardaImagemTela(g, QStringLiteral("FrmMetaCLI"));
}

// Only active representatives are listed; one made inactive keeps his row. The title search.
TEST_F(MetaParceiroTelasTest, RepresentantesAtivos)
{
    ExecutaSQL(QStringLiteral("insert into meta_rca values (12, 30, 3, null, null)"));
    TFrmMetaRCA &f = AbreTelaAtiva(QStringLiteral("frmmetarca"), FrmMetaRCA);
    EXPECT_EQ(Grade(f), QStringLiteral("10=-/-/-/- 11=-/-/-/-"));
    dialogs.AnswerInput(QStringLiteral("5"));
    Tecla(f, 3, VK_F9);
    EXPECT_EQ(Gravado(QStringLiteral("meta_rca"), QStringLiteral("mr_")),
              QStringLiteral("10=-/5/-/- 11=-/5/-/- 12=30/3/-/-"));

    dialogs.AnswerInput(QStringLiteral("vendedor d"));
    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[1]);
    EXPECT_EQ(f.QMCLI->Fields(0).AsInteger(), Vendedor2);
    dialogs.AnswerInput(QStringLiteral("ninguém"));
    Aviso(QStringLiteral("Meta não encontrada."));
    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[1]);
    // Enter moves to the next column.
    f.DBGrid1->SetFocus();
    f.DBGrid1->SetSelectedIndex(2);
    QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(f.DBGrid1->SelectedIndex(), 3);
    GuardaImagemTela(f, QStringLiteral("FrmMetaRCA"));
}

// The listing: the header (banner, rules of 88, title, column titles), the lines in their
// widths, a page closed by a long rule once the 63rd line is passed, and the closing rule; the
// same read back from the PDF. Printing before selecting is refused.
TEST_F(MetaParceiroTelasTest, ListagemDosClientes)
{
    TFrmMetaCLI &f = AbreClientes();
    Aviso(QStringLiteral("VOCÊ DEVE PRIMEIRO SELECIONAR UM R.C.A E A LOCALIDADE."));
    f.tbImprimir->Click();

    ExecutaSQL(QStringLiteral(
        "insert into par (parcod, pardes, parsit) select 1000 + i, 'CLIENTE ' || lpad(i::text, "
        "3, '0'), 'A' from generate_series(1, 70) i"));
    ExecutaSQL(QStringLiteral(
        "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
        "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, cli_pv_desc) select "
        "1000 + i, 1, 1, 11, 'S', 1, 1, 60, 'N', 'N', 0 from generate_series(1, 70) i"));
    ExecutaSQL(QStringLiteral("insert into meta_cliente (mc_cliparcod, mc_valor, mc_mix) select "
                              "1000 + i, 1234.5 * i, i from generate_series(1, 70) i"));
    f.EditRCA->SetText(QString::number(Vendedor2));
    f.tbSelecionar->Click();
    ASSERT_EQ(f.QMCLI->RecordCount(), 71); // and CLIENTE DOIS

    const TReportDocument documento = ImprimeListagemMetas(f);
    ASSERT_EQ(documento.PageCount(), 2);
    EXPECT_EQ(documento.Title(), QStringLiteral("Metas dos Clientes"));
    const QStringList p1 = TextosPagina(documento, 0), p2 = TextosPagina(documento, 1);
    ASSERT_GE(p1.size(), 6);
    EXPECT_EQ(p1[0].size(), 88);
    EXPECT_EQ(p1[1], QString(88, u'-'));
    EXPECT_EQ(p1[2], QStringLiteral("METAS DOS CLIENTES"));
    EXPECT_EQ(p1[3], u' ' + QStringLiteral("CLIENTE ").leftJustified(66) +
                         QStringLiteral("VL VENDA ").rightJustified(10) +
                         QStringLiteral("QTD MIX ").rightJustified(12));
    EXPECT_EQ(p1[4], u' ' + QString(88, u'-'));
    EXPECT_EQ(p1[5], QStringLiteral("   01001-CLIENTE 001") + QString(47, u' ') +
                         QStringLiteral("  1.234,50       00001"));
    // 62 rows, then the long rule closes the page.
    EXPECT_EQ(p1.size(), 5 + 62 + 1);
    EXPECT_EQ(p1.last(), u' ' + QString(131, u'-'));
    EXPECT_EQ(p2.mid(0, 5).join(u'|'), p1.mid(0, 5).join(u'|'));
    EXPECT_EQ(p2.size(), 5 + 9 + 1);
    EXPECT_EQ(p2.last(), u' ' + QString(88, u'-'));
    EXPECT_TRUE(p2[5].contains(QStringLiteral("CLIENTE 063"))) << p2[5].toStdString();

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("metas.pdf"));
    documento.SaveToPdf(pdf);
    EXPECT_EQ(PdfProbe::PageCount(pdf), 2);
    const QString texto = PdfProbe::Text(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("METAS DOS CLIENTES"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("01001-CLIENTE 001"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("86.415,00"))) << texto.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("FrmMetaCLI-listagem"));
}

// The closing rule goes to a new page, after the header, when it would not fit with its
// margin of three lines on the page of the last row.
TEST(ListagemMetasParceiroTest, RegraFinalEmNovaPaginaQuandoNaoCabe)
{
    const auto pagina = [](int linhas) {
        TReportCanvas canvas;
        canvas.SetUnits(TReportUnits::Centimetre);
        canvas.SetMargins(0.3, 0.6, 0, 0.6);
        canvas.SetFont(QStringLiteral("Courier New"), 10);
        const int capacidade = int((canvas.PageHeight() - 1.2) / canvas.LineHeight());
        TListagemMetasParceiro l;
        l.Titulo = QStringLiteral("METAS");
        l.TituloCodigo = QStringLiteral("CLIENTE ");
        l.LimiteLinhas = 1000; // no break by lines: only the closing rule's room decides
        for (int i = 0; i < capacidade - 2 - linhas; ++i)
            l.Linhas.append({i + 1, QStringLiteral("CLIENTE"), 1.0, 1});
        l.Desenha(canvas);
        return canvas.PageCount();
    };
    // With the counter (titles, rule and rows) plus 3 below the capacity: one page.
    EXPECT_EQ(pagina(4), 1);
    EXPECT_EQ(pagina(3), 2);
}
