// The duplicata print screen: what the selection lists (settled documents under their own
// instalment, open instalments of every collection type but cheques, the filters bound), the
// marks after a selection and the title click, and the prints: the file road in the grid's order
// with the layout stored, layout 0 over the screen's own selection, and "Duplicata.RAV".
#include "core/tests/ValidacaoTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "finance/documents/DuplicatasTexto.h"
#include "finance/documents/FormECartaPr.h"
#include "finance/documents/FormImprDP.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Client 88701's invoice 7101 (total 3.000,00) of the test company: instalment 1 of 1.000,00 and
// 2 of 1.200,00 on duplicata collection, 3 on bank slips, 4 on cheques, 5 cancelled; the
// documents that settled 1 and 2; a document of 3 renegotiated.
class FormImprDPTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        RegistrarProjetoDuplicata();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (9990201, 'ARARAQUARA', "
                 "'SP') on conflict do nothing",
                 "update par set parfan = 'DISTRIBUIDORA TESTE', parrua = 'AV. BRASIL 10', "
                 "parbai = 'CENTRO', parierg = '111222333', parmuncod = 9990201 where parcod = "
                 "5001",
                 "insert into par (parcod, pardes, parcnpjcpf) values (88701, 'MERCADO "
                 "DUPLICATA LTDA', '11222333000181') on conflict do nothing",
                 "insert into cli (cliparcod, cliruacob, clibaicob, clicepcob, climuncodcob) "
                 "values (88701, 'RUA DOIS 2', 'VILA', '14800-000', 9990201) on conflict do "
                 "nothing",
                 "insert into ban (bancod, bandes) values (237, 'BRADESCO') on conflict do "
                 "nothing",
                 "insert into tc (tccod, tcdes, tctdoc, tcban) values (88711, 'DUPLICATA', 'DP', "
                 "null), (88712, 'BOLETO', 'BO', 237), (88713, 'CHEQUE', 'CH', null) on conflict "
                 "do nothing",
                 "delete from cde where cdecprpgcprcod = 88801",
                 "delete from doc where docnum like 'DP88%'",
                 "delete from cprpg where cprpgcprcod = 88801",
                 "delete from cpr where cprcod = 88801",
                 "delete from nf where nfnum = 7101 and nfparcod = 88701",
                 "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfvl) values (5001, "
                 "88701, 7101, '1', 3000)",
                 "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, "
                 "cprdocserie, cprdlan, cprvt, cprnfcod) select 5001, 88801, 'CRC', 88701, 7101, "
                 "'1', '2026-02-08', 3000, nfcod from nf where nfnum = 7101 and nfparcod = 88701",
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, "
                 "cprpgtccod, cprpgsta, cprpgdvenc) values (5001, 88801, 1, 1000, 88711, 'A', "
                 "'2026-03-10'), (5001, 88801, 2, 1200, 88711, 'A', '2026-04-10'), (5001, 88801, "
                 "3, 500, 88712, 'A', '2026-05-10'), (5001, 88801, 4, 300, 88713, 'A', "
                 "'2026-06-10'), (5001, 88801, 5, 900, 88711, 'X', '2026-07-10')",
                 "insert into doc (doccod, docempparcod, doctipo, docsta, docv, doctccod, docnum, "
                 "docdlan, docdvenc) values (nextval('seq_doc'), 5001, 'CRC', 'LA', 1000, 88711, "
                 "'DP881', '2026-02-08', '2026-03-10'), (nextval('seq_doc'), 5001, 'CRC', 'LA', "
                 "1200, 88711, 'DP882', '2026-02-08', '2026-04-10'), (nextval('seq_doc'), 5001, "
                 "'CRC', 'RN', 500, 88711, 'DP883', '2026-02-08', '2026-05-10')",
                 "insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) "
                 "select 5001, 88801, substr(docnum, 5)::int, doccod from doc where docnum like "
                 "'DP88%'",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        tela_ = new TFormImprDP();
        tela_->FormShow(tela_);
        tela_->CheckQData->SetChecked(true);
    }

    void TearDown() override
    {
        delete tela_;
        ValidacaoTest::TearDown();
    }

    // The listed rows as "documento:cod_parcela:chk".
    QStringList Listados() const
    {
        QStringList linhas;
        TQuery &q = *tela_->QDP;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("documento")).AsString() + QLatin1Char(':') +
                          q.FieldByName(QStringLiteral("cod_parcela")).AsString() +
                          QLatin1Char(':') +
                          q.FieldByName(QStringLiteral("chk")).AsString().trimmed();
        return linhas;
    }

    QStringList Seleciona(int situacao, bool apenasDuplicatas)
    {
        tela_->cbEf->SetItemIndex(situacao);
        tela_->ChkCob->SetChecked(apenasDuplicatas);
        tela_->SelecionaDocumentos();
        return Listados();
    }

    // "&Imprimir" into "<Arquivo>" on `layout`: the bytes of "Duplicata.txt".
    QByteArray ImprimeArquivo(int layout)
    {
        tela_->ComboLay->SetItemIndex(layout);
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            f.CheckArq->SetChecked(true);
            f.Button2->Click();
            return mrNone;
        });
        abridor_.Abertos.clear();
        tela_->tbImprimirClick(tela_->tbImprimir);
        QFile f(area_.Arquivo(QStringLiteral("Duplicata.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static int LayoutGuardado()
    {
        return RetornaValorSQL(
                   QStringLiteral("select conflayduplicata from conf where confempparcod = :0"),
                   Variant(EmpresaTeste))
            .AsInteger();
    }

    TFormImprDP *tela_ = nullptr;
    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
};

} // namespace

// Settled documents once each under their own instalment (the renegotiated one left out); the
// open instalments of duplicata collection, and without "Apenas Tipo Duplicata" every type but
// cheques; every row marked; a series typed with a quote is a value, not part of the statement.
TEST_F(FormImprDPTest, SelecaoDosDocumentos)
{
    const struct
    {
        int situacao;
        bool apenasDuplicatas;
        QStringList linhas;
    } casos[] = {
        {0, true, {"7101-1/1:1:X", "7101-1/2:2:X"}},
        {1, true, {"7101-1/1:1:X", "7101-1/2:2:X"}},
        {1, false, {"7101-1/1:1:X", "7101-1/2:2:X", "7101-1/3:3:X"}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.situacao * 10 + caso.apenasDuplicatas);
        EXPECT_EQ(Seleciona(caso.situacao, caso.apenasDuplicatas), caso.linhas);
        EXPECT_TRUE(tela_->tbImprimir->Enabled());
    }
    tela_->EditSerie->SetText(QStringLiteral("1' or '1'='1"));
    EXPECT_TRUE(Seleciona(1, true).isEmpty());
    EXPECT_FALSE(tela_->tbImprimir->Enabled());
    tela_->EditSerie->SetText(QStringLiteral("1"));
    tela_->Editnfnum->SetText(QStringLiteral("7101"));
    EXPECT_EQ(Seleciona(1, true).size(), 2);
    EXPECT_EQ(tela_->QDP->FieldByName(QStringLiteral("valorEmtexto")).AsString(),
              QStringLiteral("um mil duzentos reais"));

    // A loading typed and left is found through its listing statement (no dialog) and filters
    // the invoices it carried.
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (9101, 5001, "
                              "'AB') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update nf set nfcarcod = 9101 where nfnum = 7101 and nfparcod = "
                              "88701"));
    MostraAtivo(*tela_);
    tela_->EditCar->SetFocus();
    tela_->EditCar->SetText(QStringLiteral("9101"));
    tela_->Editnfnum->SetFocus();
    EXPECT_EQ(tela_->EditCar->Text(), QStringLiteral("9101"));
    EXPECT_EQ(Seleciona(1, true).size(), 2);
    tela_->EditCar->SetText(QStringLiteral("9102"));
    EXPECT_TRUE(Seleciona(1, true).isEmpty());
    tela_->EditCar->SetText(QString());
    EXPECT_EQ(Seleciona(1, true).size(), 2);

    // The mark column's title twice: every mark cleared, then every mark back.
    TColumn *marca = tela_->DBGrid1->Columns().Items(0);
    tela_->DBGrid1TitleClick(marca);
    EXPECT_EQ(Listados(), (QStringList{"7101-1/1:1:", "7101-1/2:2:"}));
    tela_->DBGrid1TitleClick(marca);
    EXPECT_EQ(Listados(), (QStringList{"7101-1/1:1:X", "7101-1/2:2:X"}));

    // The screen fits a 1366x768 desktop.
    tela_->show();
    EXPECT_LE(tela_->width(), 1100);
    EXPECT_LE(tela_->height(), 690);
    EXPECT_LE(tela_->minimumSizeHint().height(), 690);
    EXPECT_FALSE(SalvaImagem(*tela_, QStringLiteral("FormImprDP.png")).isEmpty());
}

// The file road: the bills in the grid's order (highest value first), only the marked ones,
// "Duplicata.txt" opened, layout 2 stored and seeding the next screen; layout 0 prints the
// invoice's total from the screen's own selection; layout 4 runs "Duplicata.RAV" with the company
// and the marked bills and leaves the stored layout alone.
TEST_F(FormImprDPTest, ImpressaoDasDuplicatas)
{
    tela_->CBOrd->SetItemIndex(3);
    tela_->CBCresc->SetChecked(false);
    Seleciona(1, false);
    tela_->QDP->Last();
    tela_->DBGrid1->OnDblClick(tela_->DBGrid1);
    ASSERT_EQ(tela_->QDP->FieldByName(QStringLiteral("chk")).AsString().trimmed(), QString());

    const TLeitorSaidaTexto layout2(ImprimeArquivo(2));
    EXPECT_EQ(abridor_.Abertos, QStringList{area_.Arquivo(QStringLiteral("Duplicata.txt"))});
    EXPECT_TRUE(layout2.Linha(1, 14).contains(QStringLiteral("7101-1/2")));
    EXPECT_TRUE(layout2.Linha(1, 47 + 14).contains(QStringLiteral("7101-1/1")));
    EXPECT_TRUE(layout2.Linhas(1).size() == 94);
    EXPECT_EQ(LayoutGuardado(), 2);
    EXPECT_FALSE(tela_->QDP->Filtered());
    EXPECT_EQ(tela_->QDP->RecordCount(), 3);
    {
        TFormImprDP outra;
        outra.FormShow(&outra);
        EXPECT_EQ(outra.ComboLay->Text(), QStringLiteral("Layout Pré-Impresso 2"));
    }

    const TLeitorSaidaTexto layout0(ImprimeArquivo(0));
    EXPECT_EQ(layout0.Texto(1, 14, 6, 20).trimmed(), QStringLiteral("3.000,00"));
    EXPECT_EQ(layout0.Texto(1, 14, 48, 20).trimmed(), QStringLiteral("1.200,00"));
    EXPECT_EQ(LayoutGuardado(), 0);

    QList<TReportDocument> mostrados;
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&mostrados](const TReportDocument &d) { mostrados << d; };
    tela_->ComboLay->SetItemIndex(4);
    tela_->tbImprimirClick(tela_->tbImprimir);
    TDMImpressao::MostraRelatorio = anterior;
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(LayoutGuardado(), 0);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("Duplicata.pdf"));
    mostrados.first().SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    for (const char *esperado :
         {"EMPRESA TESTE", "DISTRIBUIDORA TESTE", "ARARAQUARA", "7101-1/2", "7101-1/1",
          "MERCADO DUPLICATA LTDA", "um mil duzentos reais", "3.000,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(texto.contains(QStringLiteral("7101-1/3")));
}

// The classic menu items open the duplicatas' screen (the stored layout seeding its list) and
// the letters' screen, once each.
TEST_F(FormImprDPTest, ItensDoMenu)
{
    ExecutaSQL(QStringLiteral("update conf set conflayduplicata = 3 where confempparcod = 5001"));
    LimpaRegistroTelas();
    RegistrarTelasDocumentos();
    ASSERT_TRUE(TDMImpressao::ProjetoRaveRegistrado(QStringLiteral("Duplicata.RAV")));
    for (int vez = 0; vez < 2; ++vez) {
        AcaoItemMenuClassico(QStringLiteral("venfatimprdp"))();
        AcaoItemMenuClassico(QStringLiteral("finncarprorrog"))();
    }
    ASSERT_TRUE(FormImprDP);
    ASSERT_TRUE(FormECartaPr);
    EXPECT_EQ(FormImprDP->ComboLay->ItemIndex(), 3);
    EXPECT_TRUE(FormECartaPr->Caption().startsWith(
        QStringLiteral("Impressão de Cartas de Prorrogações de Vencimentos")));
    delete FormImprDP.data();
    delete FormECartaPr.data();
    EXPECT_FALSE(FormImprDP);
    EXPECT_FALSE(FormECartaPr);
}
