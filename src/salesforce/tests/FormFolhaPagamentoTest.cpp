// The simple payroll screen and its data module, driven as a user: a payroll created for a
// listed month, values typed, F2, marks, saved, printed and generated; the save's refusals, the
// search and the delete.
#include "salesforce/tests/FolhaTestSupport.h"

#include "core/grids/GridCustomizado.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/tests/RelatorioMostradoTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "salesforce/DMFolhaPagamento.h"
#include "salesforce/FormFolhaPagamento.h"
#include "salesforce/GridPintor.h"
#include "salesforce/RegistroTelasForcaVendas.h"

namespace {

class FormFolhaPagamentoTest : public FolhaPagamentoTest
{
protected:
    void SetUp() override
    {
        FolhaPagamentoTest::SetUp();
        Sessao.Login = LoginSuporte; // every right
        LimpaRegistroTelas();
        RegistrarTelasForcaVendas();
        for (const char *sql : {
                 "update fun set funfolhasalario = 1000 where funparcod = 5811",
                 "update fun set funfolhasalario = 2000, funfolhaadicional = 100 where "
                 "funparcod = 5812",
                 "update fun set funfolhasalario = 1500 where funparcod = 5813",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        LiberaListaForms(ListaFormsAbertos);
        delete FormFolhaPagamento.data();
        LimpaRegistroTelas();
        ExecutaSQL(QStringLiteral("update fun set funfolhasalario = null, funfolhaadicional = "
                                  "null"));
        FolhaPagamentoTest::TearDown();
    }

    TFormFolhaPagamento &Abre()
    {
        return AbreTelaAtiva(QStringLiteral("formfolhapagamento"), FormFolhaPagamento);
    }

    // Our employees' rows as listed: name, salary, additional, advance, net pay, mark.
    static QStringList Linhas(TFormFolhaPagamento &f)
    {
        QStringList linhas;
        TQuery *q = Lista(f);
        for (q->First(); !q->Eof(); q->Next()) {
            const int fun = q->FieldByName(QStringLiteral("funparcod")).AsInteger();
            if (fun < Ana || fun > Carla)
                continue;
            linhas << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(q->FieldByName(QStringLiteral("pardes")).AsString())
                          .arg(q->FieldByName(QStringLiteral("funfolhasalario")).AsFloat())
                          .arg(q->FieldByName(QStringLiteral("funfolhaadicional")).AsFloat())
                          .arg(q->FieldByName(QStringLiteral("adiantsalario")).AsFloat())
                          .arg(q->FieldByName(QStringLiteral("salarioLiq")).AsFloat())
                          .arg(q->FieldByName(QStringLiteral("chk")).AsString());
        }
        return linhas;
    }

    // "&Gravar" confirmed; `recusa` the refusal expected then (none when empty).
    void Grava(TFormFolhaPagamento &f, const QString &recusa = QString())
    {
        RespondeMensagem(dialogs,
                         QStringLiteral("Tem certeza que deseja salvar esta Folha de "
                                        "Pagamento?"),
                         mrYes);
        if (!recusa.isEmpty())
            RespondeMensagem(dialogs, recusa, mrOk);
        f.tbGravar->Click();
    }
};

// The whole walk of a user: a payroll for month 13 created from the listing (its description,
// month and due date), the charge type and a salary typed, F2 10 % on "Salário Base" (unmarked
// rows too, the net pay following), two of three employees marked, saved, listed again as
// saved, printed (the PDF's totals are the screen's), generated in the processing window; then
// only browsing and printing are left.
TEST_F(FormFolhaPagamentoTest, UsuarioCriaAjustaGravaImprimeEGera)
{
    Adiantamento(Bruno, {{300, QDate(2026, 11, 10), "LA"}});
    TFormFolhaPagamento &f = Abre();
    EXPECT_EQ(f.Caption(), QStringLiteral("Manutenção de Folhas de Pagamento"));
    Novo(f, QStringLiteral("2026 - 13"));
    ASSERT_EQ(Cabecalho(f)->State(), dsInsert);
    EXPECT_EQ(Cabecalho(f)->FieldByName(QStringLiteral("folhades")).AsString(),
              QStringLiteral("13º Novembro de 2026"));
    EXPECT_EQ(f.EditMesDes->Text(), QStringLiteral("13º Novembro"));
    EXPECT_EQ(f.cbMes->ItemIndex(), 13);
    EXPECT_FALSE(f.cbMes->isEnabled());
    EXPECT_EQ(f.DTPDtVenc->Date(), VencimentoFolha(13, 2026));
    EXPECT_EQ(f.DTPDtVenc->Date().month(), 12);
    EXPECT_EQ(Linhas(f), (QStringList{"ANA FOLHA 1000 0 0 1000 ", "BRUNO FOLHA 2000 100 300 1800 ",
                                      "CARLA FOLHA 1500 0 0 1500 "}));
    // No employee is added to the list.
    const int linhas = Lista(f)->RecordCount();
    EXPECT_THROW(Lista(f)->Append(), EAbort);
    EXPECT_EQ(Lista(f)->RecordCount(), linhas);

    Digita(f.DBEditTCCod, QStringLiteral("5801"));
    // Ana's salary typed in the grid.
    f.DBGridFolhaI->SetFocus();
    VaiPara(f, Ana, "funfolhasalario");
    TypeText(f.DBGridFolhaI, QStringLiteral("1200"));
    VaiPara(f, Bruno, "funfolhasalario");
    // F2 on the salary column: 10 % on every row.
    dialogs.AnswerInput(QStringLiteral("10"));
    Tecla(Qt::Key_F2);
    EXPECT_EQ(Linhas(f), (QStringList{"ANA FOLHA 1320 0 0 1320 ", "BRUNO FOLHA 2200 100 300 2000 ",
                                      "CARLA FOLHA 1650 0 0 1650 "}));
    // Ana and Bruno marked with the space bar on the check column.
    for (int fun : {Ana, Bruno}) {
        VaiPara(f, fun, "chk");
        Tecla(Qt::Key_Space, QStringLiteral(" "));
    }
    Grava(f);
    ASSERT_EQ(Cabecalho(f)->State(), dsBrowse);
    const int folha = f.CodigoFolha();
    ASSERT_GT(folha, 0);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(folhaifunparcod || ':' || folhaisalario || "
                                   "':' || folhaisalarioliq || ':' || folhaivalida, ' ' order by "
                                   "folhaifunparcod) from folhai where folhaifolhacod = :0"),
                    Variant(folha)),
              QStringLiteral("5811:1320.0000:1320.0000:S 5812:2200.0000:2000.0000:S "
                             "5813:1650.0000:1650.0000:N"));
    EXPECT_EQ(Texto(QStringLiteral("select folhames || ':' || folhaano || ':' || folhasta || ':' "
                                   "|| folhacontacod || ':' || folhatccod || ':' || "
                                   "cast(folhadtvenc as date) || ':' || folhacadusuparcod from "
                                   "folha where folhacod = :0"),
                    Variant(folha)),
              QStringLiteral("13:2026:A:5801:5801:") +
                  VencimentoFolha(13, 2026).toString(Qt::ISODate) + QStringLiteral(":5801"));
    EXPECT_EQ(Linhas(f),
              (QStringList{"ANA FOLHA 1320 0 0 1320 X", "BRUNO FOLHA 2200 100 300 2000 X",
                           "CARLA FOLHA 1650 0 0 1650 "}));
    EXPECT_EQ(f.LabelTotalSalario->Caption(), QStringLiteral("Total Salário: 3.520,00"));
    EXPECT_EQ(f.LabelTotalAdiantamento->Caption(), QStringLiteral("Total Adiantamento: 300,00"));
    EXPECT_EQ(f.LabelTotalLiquido->Caption(), QStringLiteral("Total Salário Líquido: 3.320,00"));
    EXPECT_EQ(f.EditTCDes->Text(), QStringLiteral("FOLHA"));
    EXPECT_TRUE(f.tbGerar->Enabled());
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_TRUE(f.tbExcluir->Enabled());

    // The current row painted while the grid has the focus.
    f.DBGridFolhaI->SetFocus();
    VaiPara(f, Bruno, "funfolhasalario");
    EXPECT_EQ(f.Pintor()->ChaveAtual(), Bruno);
    EXPECT_TRUE(f.Pintor()->Destaca());
    SalvaImagem(f, QStringLiteral("FolhaPagamento-Tela.png"));

    // Printed: the marked rows and the screen's totals.
    const QString texto = TextoRelatorioMostrado([&f] { f.tbImprimir->Click(); });
    const TTotaisFolha t = TotaisFolha(folha);
    EXPECT_DOUBLE_EQ(t.Salario, 3520);
    EXPECT_DOUBLE_EQ(t.Liquido, 3320);
    for (const char *trecho : {"13º Novembro de 2026", "ANA FOLHA", "BRUNO FOLHA", "3.520,00",
                               "100,00", "300,00", "3.320,00", "Aberta", "5801 - FOLHA"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("CARLA FOLHA")));

    // Generated in the processing window.
    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja gerar esta Folha de Pagamento?"), mrYes);
    RespondeMensagem(dialogs,
                     QStringLiteral("Folha de Pagamento:\"13º Novembro de 2026\" gerada com "
                                    "sucesso."),
                     mrOk);
    f.tbGerar->Click();
    TFormProcesso *janela = f.JanelaProcessamento();
    ASSERT_NE(janela, nullptr);
    EXPECT_TRUE(janela->bbFechar->Enabled());
    const QString log = janela->MemoLog->toPlainText();
    for (const char *linha :
         {"] Validando Folha de Pagamento", "] Gerando Folha de Pagamento", "] ANA FOLHA",
          "] BRUNO FOLHA", "] Folha de Pagamento gerada com sucesso"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha;
    EXPECT_FALSE(log.contains(QStringLiteral("CARLA FOLHA")));
    SalvaImagem(*janela, QStringLiteral("FolhaPagamento-Geracao.png"));
    janela->Close();
    EXPECT_EQ(Status(folha), QStringLiteral("G"));
    EXPECT_EQ(Titulos(), 2);
    EXPECT_EQ(Cabecalho(f)->FieldByName(QStringLiteral("folhasta")).AsString(),
              QStringLiteral("G"));
    EXPECT_FALSE(f.tbGerar->Enabled());
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_TRUE(f.tbImprimir->Enabled());
}

// The save's refusals keep the header as typed: no account configured; the month taken by
// another workstation meanwhile (one row stays). Without a payroll, printing asks for one.
TEST_F(FormFolhaPagamentoTest, GravacaoRecusadaMantemOCabecalho)
{
    TFormFolhaPagamento &f = Abre();
    EXPECT_FALSE(f.tbImprimir->Enabled());
    RespondeMensagem(dialogs, QStringLiteral("Informe a folha de pagamento."), mrOk);
    f.tbImprimirClick(f.tbImprimir);

    Novo(f, QStringLiteral("2026 - 3"));
    ASSERT_EQ(Cabecalho(f)->State(), dsInsert);
    EXPECT_EQ(Cabecalho(f)->FieldByName(QStringLiteral("folhades")).AsString(),
              QStringLiteral("Março de 2026"));
    Digita(f.DBEditTCCod, QStringLiteral("5801"));
    ExecutaSQL(QStringLiteral("update confconta set confcontafolhacontacod = null"));
    Grava(f, QStringLiteral("A conta para folha de pagamento não está configurada"));
    EXPECT_EQ(Cabecalho(f)->State(), dsInsert);
    ExecutaSQL(QStringLiteral("update confconta set confcontafolhacontacod = 5801"));

    const int outra = NovaFolha(3, 2026, {{Ana, 1000, 0, 0, 0, 0}});
    Grava(f, QStringLiteral("Já existe uma Folha para esse mês/ano"));
    EXPECT_EQ(Cabecalho(f)->State(), dsInsert);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from folha where folhames = 3 and "
                                     "folhaano = 2026")),
              1);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from folhai where folhaifolhacod = :0"),
                      Variant(outra)),
              1);
    EXPECT_FALSE(dbvux().InTransaction());
}

// The search lists the screen's own payrolls only; the chosen one is opened with its month,
// due date and rows. Deleting asks, then the payroll and its rows go.
TEST_F(FormFolhaPagamentoTest, BuscaEExclusao)
{
    const int simples =
        NovaFolha(4, 2026, {{Ana, 1000, 0, 0, 0, 0}, {Bruno, 900, 0, 0, 0, 0, false}});
    const int completa = NovaFolha(5, 2026, {{Ana, 1000, 0, 0, 0, 0}});
    ExecutaSQL(QStringLiteral("update folha set folhatipo = 'C', folhades = 'COMPLETA' where "
                              "folhacod = :0"),
               Variant(completa));
    TFormFolhaPagamento &f = Abre();
    dialogs.AnswerForm("TFormL2", [simples](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        QStringList codigos;
        for (d.Consulta()->First(); !d.Consulta()->Eof(); d.Consulta()->Next())
            codigos << d.Consulta()->Fields(0).AsString() + u':' +
                           d.Consulta()->Fields(2).AsString() + u':' +
                           d.Consulta()->Fields(4).AsString();
        EXPECT_EQ(codigos, QStringList{QString::number(simples) + QStringLiteral(":Abril:Aberta")});
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("folhacod"), Variant(simples)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    ASSERT_EQ(f.CodigoFolha(), simples);
    EXPECT_EQ(f.EditMesDes->Text(), QStringLiteral("Abril"));
    EXPECT_EQ(f.DTPDtVenc->Date(), QDate(2026, 5, 8));
    EXPECT_EQ(Linhas(f), (QStringList{"ANA FOLHA 1000 0 0 1000 X", "BRUNO FOLHA 900 0 0 900 "}));
    EXPECT_EQ(f.LabelTotalSalario->Caption(), QStringLiteral("Total Salário: 1.000,00"));

    // The full payroll is not opened by this screen.
    f.DM()->AbrirFolha(completa);
    EXPECT_TRUE(Cabecalho(f)->IsEmpty());
    f.DM()->AbrirFolha(simples);

    RespondeMensagem(dialogs, QStringLiteral("\"FOLHA\"?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from folha where folhacod = :0"), Variant(simples)),
        0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from folhai where folhaifolhacod = :0"),
                      Variant(simples)),
              0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from folha where folhacod = :0"),
                      Variant(completa)),
              1);
}

// A refused generation is shown and leaves the payroll open, as it was.
TEST_F(FormFolhaPagamentoTest, GeracaoRecusadaMostraOMotivo)
{
    const int folha = NovaFolha(8, 2026, {{Ana, 1000, 0, 0, 0, 1000}});
    TFormFolhaPagamento &f = Abre();
    f.DM()->AbrirFolha(folha);
    ASSERT_TRUE(f.tbGerar->Enabled());
    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja gerar esta Folha de Pagamento?"), mrYes);
    RespondeMensagem(
        dialogs, QStringLiteral("\"ANA FOLHA\":O Salário Líquido deve ser maior que zero."), mrOk);
    f.tbGerar->Click();
    EXPECT_EQ(Status(folha), QStringLiteral("A"));
    EXPECT_EQ(Titulos(), 0);
    EXPECT_TRUE(f.tbGerar->Enabled());
    EXPECT_FALSE(dbvux().InTransaction());
}

} // namespace
