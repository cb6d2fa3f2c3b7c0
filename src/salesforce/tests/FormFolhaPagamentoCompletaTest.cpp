// The full payroll screen driven as a user: a payroll created for a listed month, values typed
// in the grid, marks and totals, saved, printed and generated; its grid's columns; the search.
#include "salesforce/tests/FolhaTestSupport.h"

#include "core/grids/GridCustomizado.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/tests/RelatorioMostradoTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "salesforce/DMFolhaPagamentoCompleta.h"
#include "salesforce/FormFolhaPagamentoCompleta.h"
#include "salesforce/RegistroTelasForcaVendas.h"

namespace {

// Ana (S 1000, INSS 9 %) and Bruno (S 2000, INSS 9 %, FGTS 8 %) take part; Carla does not. The
// seven accounts are the payroll account 5801, the charge type 5801.
class FormFolhaPagamentoCompletaTest : public FolhaPagamentoTest
{
protected:
    void SetUp() override
    {
        FolhaPagamentoTest::SetUp();
        Sessao.Login = LoginSuporte; // every right
        LimpaRegistroTelas();
        RegistrarTelasForcaVendas();
        for (const char *sql : {
                 "update fun set fungerarfolha = 'S', funfolhavlsalario = 1000, "
                 "funfolhapercinss = 9 where funparcod = 5811",
                 "update fun set fungerarfolha = 'S', funfolhavlsalario = 2000, "
                 "funfolhapercinss = 9, funfolhapercfgts = 8 where funparcod = 5812",
                 "update confconta set cfcfolhasalariocontacod = 5801, "
                 "cfcfolhainssfuncionariocontacod = 5801, cfcfolhainssempregadorcontacod = 5801, "
                 "cfcfolhavtempregadorcontacod = 5801, cfcfolhavrempregadorcontacod = 5801, "
                 "cfcfolhavaempregadorcontacod = 5801, cfcfolhafgtscontacod = 5801, "
                 "cfcfolhatccod = 5801",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        LiberaListaForms(ListaFormsAbertos);
        delete FormFolhaPagamentoCompleta.data();
        LimpaRegistroTelas();
        ExecutaSQL(QStringLiteral("update fun set fungerarfolha = null, funfolhavlsalario = null, "
                                  "funfolhapercinss = null, funfolhapercfgts = null"));
        FolhaPagamentoTest::TearDown();
    }

    TFormFolhaPagamentoCompleta &Abre()
    {
        return AbreTelaAtiva(QStringLiteral("formfolhapagcompleta"), FormFolhaPagamentoCompleta);
    }

    // Each row as listed: name, salary, overtime, INSS, FGTS, net pay, mark.
    static QStringList Linhas(TFormFolhaPagamentoCompleta &f)
    {
        QStringList linhas;
        TQuery *q = Lista(f);
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l{q->FieldByName(QStringLiteral("pardes")).AsString()};
            for (const char *campo :
                 {"funfolhavlsalario", "folhaivlhoraextra", "vlInss", "vlFGTS", "salarioLiq"})
                l << q->FieldByName(QLatin1String(campo)).DisplayText();
            l << q->FieldByName(QStringLiteral("chk")).AsString();
            linhas << l.join(QLatin1Char(' '));
        }
        return linhas;
    }

    static QStringList Totais(TFormFolhaPagamentoCompleta &f)
    {
        return {f.LabelTotalSalario->Caption(), f.LabelTotalRecebimentos->Caption(),
                f.LabelTotalDescontos->Caption(), f.LabelTotalAdiantamento->Caption(),
                f.LabelTotalLiquido->Caption()};
    }
};

// The month rule of the full payroll: month 14 of 2024 is the December thirteenth salary, due
// in the first working days of January 2025.
TEST(FolhaPagamentoCompletaMes, DecimoTerceiroDeDezembro)
{
    EXPECT_EQ(DescricaoFolha(14, 2024), QStringLiteral("13º Dezembro de 2024"));
    const QDate vencimento = VencimentoFolha(14, 2024);
    EXPECT_EQ(vencimento.year(), 2025);
    EXPECT_EQ(vencimento.month(), 1);
    EXPECT_LE(vencimento.day(), 10);
}

// The grid: 42 columns with their titles, three bold; only the inputs are editable, and only
// while inserting or altering.
TEST_F(FormFolhaPagamentoCompletaTest, ColunasDaGrade)
{
    TFormFolhaPagamentoCompleta &f = Abre();
    EXPECT_EQ(f.Caption(), QStringLiteral("Manutenção de Folhas de Pagamento"));
    const TDBGridColumns &colunas = f.DBGridFolhaI->Columns();
    ASSERT_EQ(colunas.Count(), 42);
    QStringList titulos, negritos;
    for (int i = 0; i < colunas.Count(); ++i) {
        titulos << colunas[i]->Title().Caption();
        if (colunas[i]->Title().Font().Style().testFlag(fsBold))
            negritos << colunas[i]->FieldName();
    }
    EXPECT_EQ(titulos.mid(0, 6), (QStringList{"", "Empresa", "Cód.Func", "Funcionário",
                                              "R$ Salário", "R$ Salário Civil"}));
    EXPECT_EQ(titulos.mid(36), (QStringList{"% IRRF", "R$ IRRF", "Salário Liq.", "% FGTS",
                                            "R$ FGTS", "Observação"}));
    EXPECT_EQ(negritos, (QStringList{"funfolhavlsalario", "adiantsalario", "salarioLiq"}));

    const auto editaveis = [&colunas, &f] {
        QStringList campos;
        for (int i = 0; i < colunas.Count(); ++i)
            if (!colunas[i]->ReadOnly() &&
                !Lista(f)->FieldByName(colunas[i]->FieldName()).ReadOnly())
                campos << colunas[i]->FieldName();
        return campos;
    };
    EXPECT_EQ(editaveis(), QStringList{});
    Novo(f, QStringLiteral("2026 - 2"));
    const QStringList entradas = editaveis();
    EXPECT_EQ(entradas.size(), 29); // the 28 inputs and the mark
    for (const char *campo : {"chk", "funfolhavlsalario", "folhaivlfalta", "folhaiobs",
                              "folhaivlvalealimempregador", "folhaivldependirrf"})
        EXPECT_TRUE(entradas.contains(QLatin1String(campo))) << campo;
    for (const char *campo :
         {"funempparcod", "funparcod", "pardes", "adiantsalario", "vlInss", "salarioLiq"})
        EXPECT_FALSE(entradas.contains(QLatin1String(campo))) << campo;
}

// The whole walk of a user: a payroll of month 14 created from the listing, overtime typed for
// Bruno, both employees marked one by one (the totals follow at once), saved without account or
// charge type, printed (the PDF's totals are the screen's), generated in the processing window.
TEST_F(FormFolhaPagamentoCompletaTest, UsuarioCriaDigitaGravaImprimeEGera)
{
    TFormFolhaPagamentoCompleta &f = Abre();
    Novo(f, QStringLiteral("2026 - 14"));
    ASSERT_EQ(Cabecalho(f)->State(), dsInsert);
    EXPECT_EQ(Cabecalho(f)->FieldByName(QStringLiteral("folhades")).AsString(),
              QStringLiteral("13º Dezembro de 2026"));
    EXPECT_EQ(f.DTPDtVenc->Date(), VencimentoFolha(14, 2026));
    EXPECT_EQ(f.DTPDtVenc->Date().year(), 2027);
    EXPECT_EQ(Linhas(f), (QStringList{"ANA FOLHA 1.000,00 0,00 90,00 0,00 910,00 ",
                                      "BRUNO FOLHA 2.000,00 0,00 180,00 160,00 1.820,00 "}));

    // Overtime typed in the grid: the row's values follow once posted.
    f.DBGridFolhaI->SetFocus();
    VaiPara(f, Bruno, "folhaivlhoraextra");
    TypeText(f.DBGridFolhaI, QStringLiteral("100"));
    VaiPara(f, Ana, "folhaivlhoraextra");
    EXPECT_EQ(Linhas(f)[1], QStringLiteral("BRUNO FOLHA 2.000,00 100,00 189,00 168,00 1.911,00 "));
    EXPECT_EQ(Totais(f), (QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"}));

    // Marked with the space bar: the totals at once.
    VaiPara(f, Ana, "chk");
    Tecla(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(Totais(f), (QStringList{"1.000,00", "1.000,00", "90,00", "0,00", "910,00"}));
    VaiPara(f, Bruno, "chk");
    Tecla(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(Totais(f), (QStringList{"3.000,00", "3.100,00", "279,00", "0,00", "2.821,00"}));
    SalvaImagem(f, QStringLiteral("FolhaPagamentoCompleta-Tela.png"));

    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja salvar esta Folha de Pagamento?"), mrYes);
    f.tbGravar->Click();
    ASSERT_EQ(Cabecalho(f)->State(), dsBrowse);
    const int folha = f.CodigoFolha();
    ASSERT_GT(folha, 0);
    EXPECT_EQ(Texto(QStringLiteral("select folhatipo || folhames || coalesce(folhacontacod, 0) || "
                                   "coalesce(folhatccod, 0) from folha where folhacod = :0"),
                    Variant(folha)),
              QStringLiteral("C1400"));
    EXPECT_EQ(Totais(f), (QStringList{"3.000,00", "3.100,00", "279,00", "0,00", "2.821,00"}));
    EXPECT_TRUE(f.tbGerar->Enabled());

    // Printed: the marked rows and the screen's totals.
    const QString texto = TextoRelatorioMostrado([&f] { f.tbImprimir->Click(); });
    for (const QString &trecho : Totais(f) + QStringList{"13º Dezembro de 2026", "ANA FOLHA",
                                                         "BRUNO FOLHA", "Aberta", "168,00"})
        EXPECT_TRUE(texto.contains(trecho)) << trecho.toStdString() << "\n" << texto.toStdString();

    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja gerar esta Folha de Pagamento?"), mrYes);
    RespondeMensagem(dialogs,
                     QStringLiteral("Folha de Pagamento:\"13º Dezembro de 2026\" gerada com "
                                    "sucesso."),
                     mrOk);
    f.tbGerar->Click();
    TFormProcesso *janela = f.JanelaProcessamento();
    ASSERT_NE(janela, nullptr);
    const QString log = janela->MemoLog->toPlainText();
    for (const char *linha : {"] Validando Folha de Pagamento", "] ANA FOLHA", "] BRUNO FOLHA",
                              "] Folha de Pagamento gerada com sucesso"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha;
    SalvaImagem(*janela, QStringLiteral("FolhaPagamentoCompleta-Geracao.png"));
    janela->Close();
    EXPECT_EQ(Status(folha), QStringLiteral("G"));
    // Ana: net pay and INSS; Bruno: net pay, INSS and FGTS.
    EXPECT_EQ(Titulos(), 5);
    EXPECT_FALSE(f.tbGerar->Enabled());
    EXPECT_TRUE(f.tbImprimir->Enabled());
}

// Without a payroll printing asks for one. The search lists the full payrolls only; a simple
// payroll's month is taken for the full one too.
TEST_F(FormFolhaPagamentoCompletaTest, BuscaEImpressaoSemFolha)
{
    TFormFolhaPagamentoCompleta &f = Abre();
    RespondeMensagem(dialogs, QStringLiteral("Informe a folha de pagamento."), mrOk);
    f.tbImprimirClick(f.tbImprimir);

    const int simples = NovaFolha(4, 2026, {{Ana, 1000, 0, 0, 0, 0}});
    const int completa = NovaFolha(5, 2026, {});
    ExecutaSQL(QStringLiteral("update folha set folhatipo = 'C', folhades = 'COMPLETA' where "
                              "folhacod = :0"),
               Variant(completa));
    dialogs.AnswerForm("TFormL2", [completa](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        QStringList codigos;
        for (d.Consulta()->First(); !d.Consulta()->Eof(); d.Consulta()->Next())
            codigos << d.Consulta()->Fields(0).AsString();
        EXPECT_EQ(codigos, QStringList{QString::number(completa)});
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("folhacod"), Variant(completa)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.CodigoFolha(), completa);
    EXPECT_EQ(f.EditMesDes->Text(), QStringLiteral("Maio"));
    f.DM()->AbrirFolha(simples);
    EXPECT_TRUE(Cabecalho(f)->IsEmpty());

    // April is taken by the simple payroll: the listing does not offer it.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        EXPECT_FALSE(lista.QueryLoc->Locate(QStringLiteral("cod"), Variant("2026 - 4")));
        EXPECT_TRUE(lista.QueryLoc->Locate(QStringLiteral("cod"), Variant("2026 - 6")));
        return mrCancel;
    });
    f.tbNovo->Click();
}

} // namespace
