// The fiscal-printer register and the import screen as the fiscal clerk works them: a printer
// registered for a company feeds the company's printer list, whose marked printers the import
// screen brings in, one outcome line each.
#include "pos/FormImportaECF.h"
#include "pos/FormMaqECF.h"
#include "pos/RegistroTelasPDV.h"

#include "core/data/ConsultaSQL.h"
#include "core/grids/GridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "registrations/tests/CadastrosTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace testes_telas_ecf {

constexpr int Empresa = 7951;
constexpr int OutraEmpresa = 7952;

QString Impressoras()
{
    return RetornaValorSQL(
               QStringLiteral("select string_agg(concat_ws('|', ecfempparcod, ecfnumserie, "
                              "ecfcaixa, ecfmodelo), ';' order by ecfcod) from ecf"))
        .AsString();
}

void SalvaImagem(QWidget &tela, const char *nome)
{
    tela.resize(700, 320);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tela.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(nome))));
}

class TelasECFTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasPDV();
        for (const char *sql :
             {"insert into par (parcod, pardes) values (7951, 'MERCEARIA ORVALEK'), (7952, "
              "'ATACADO ORVALEK') on conflict do nothing",
              "insert into emp (empparcod) values (7951), (7952) on conflict do nothing",
              "delete from maq_ecf", "delete from sint60m"})
            ExecutaSQL(QString::fromLatin1(sql));
        DefineEmpresaSessao(Empresa);
        homeAnterior = qgetenv("ORVALEK_HOME");
        qputenv("ORVALEK_HOME", home.path().toUtf8());
    }

    void TearDown() override
    {
        DefineRelogioServidor({});
        SetWorkstationFiscalPrinter(nullptr);
        qputenv("ORVALEK_HOME", homeAnterior);
        delete FormMaqECF.data();
        delete FormImportaECF.data();
        EncerraTelasTeste();
    }

    void Grava(TFormMaqECF &f, const QString &recusa = QString())
    {
        if (!recusa.isEmpty())
            RespondeMensagem(dialogs, recusa, mrOk);
        Clica(f.tbGravar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    TScriptedDialogs dialogs;
    QTemporaryDir home;
    QByteArray homeAnterior;
};

// The register's rules through its boxes: every field required, model and serial typed in upper
// case, the box in digits and commas, the company looked up by its code; a saved printer is in
// its company's printer list.
TEST_F(TelasECFTest, RegistroDeImpressoras)
{
    TFormMaqECF &f = AbreTelaAtiva(QStringLiteral("formmaqecf"), FormMaqECF);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Impressoras ECF")));
    EXPECT_FALSE(f.bbEmp->Enabled());
    f.tbNovo->Click();
    EXPECT_TRUE(f.bbEmp->Enabled());
    Grava(f, QStringLiteral("É obrigatório o preenchimento do campo \"Modelo\""));

    Digita(f.DBEditModelo, QStringLiteral("mp-4000 th"));
    Digita(f.DBEditSerie, QStringLiteral("bema0101"));
    Digita(f.DBEditCaixa, QStringLiteral("0a1,2-"));
    Grava(f, QStringLiteral("É obrigatório o preenchimento do campo \"Empresa\""));
    Digita(f.DBEdit25, QStringLiteral("7951"));
    f.DBEditModelo->SetFocus(); // leaving the company's box looks it up
    EXPECT_EQ(f.EditEmpDes->Text(), QStringLiteral("MERCEARIA ORVALEK"));
    Grava(f);
    EXPECT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_FALSE(f.bbEmp->Enabled());
    EXPECT_EQ(Impressoras(), QStringLiteral("7951|BEMA0101|01,2|MP-4000 TH"));

    // Reopened by its key: the company's name comes back with the row.
    const int codigo = f.QueryCadastro->FieldByName(QStringLiteral("maq_ecf_id")).AsInteger();
    f.EditEmpDes->SetText(QString());
    f.QueryCadastro->Close();
    f.QueryCadastro->Params()[0].SetAsInteger(codigo);
    f.QueryCadastro->Open();
    EXPECT_EQ(f.EditEmpDes->Text(), QStringLiteral("MERCEARIA ORVALEK"));
    EXPECT_EQ(f.Modelo()->SQLPesquisa(),
              QStringLiteral("select maq_ecf_id,maq_ecf_fab from maq_ecf where maq_ecf_fab like "
                             ":0 order by maq_ecf_fab"));
    SalvaImagem(f, "FormMaqECF.png");
}

// The import screen: the previous month proposed (December of the year before in January), the
// company's printers listed; all marked by the title and imported in list order, one outcome
// line each in one warning; nothing marked, an empty warning.
TEST_F(TelasECFTest, ImportacaoDasImpressorasMarcadas)
{
    ExecutaSQL(QStringLiteral(
        "insert into maq_ecf (maq_ecf_id, maq_ecf_mod, maq_ecf_fab, maq_ecf_cx, maq_empparcod) "
        "values (nextval('seq_maq_ecf'), 'MP', 'SIMULADOR00000000001', '1', 7951), "
        "(nextval('seq_maq_ecf'), 'MP', 'OUTRA0000000009', '2', 7951), (nextval('seq_maq_ecf'), "
        "'MP', 'DE OUTRA EMPRESA', '3', 7952)"));
    QTemporaryDir pastaEcf;
    auto impressora = std::make_unique<SimulatedFiscalPrinter>(pastaEcf.path());
    SimulatedFiscalPrinter *ecf = impressora.get();
    QDateTime agora = MakeDateTime(QDate(2025, 12, 10), QTime(10, 0));
    ecf->Relogio = [&agora] { return agora; };
    ASSERT_EQ(ecf->AbrePorta(), RetornoECF::Ok);
    ASSERT_EQ(ecf->AbreCupom(), RetornoECF::Ok);
    ASSERT_EQ(ecf->VendeItem("10", "ARROZ", "18,00", 1, 10.00), RetornoECF::Ok);
    ASSERT_EQ(ecf->SubtotalizaCupom(), RetornoECF::Ok);
    ASSERT_EQ(ecf->EfetuaPagamento("01", 10.00), RetornoECF::Ok);
    ASSERT_EQ(ecf->FechaCupom(), RetornoECF::Ok);
    ASSERT_EQ(ecf->ReducaoZ(), RetornoECF::Ok);
    SetWorkstationFiscalPrinter(std::move(impressora));

    DefineRelogioServidor([] { return MakeDateTime(QDate(2026, 1, 15), QTime(9, 0)); });
    TFormImportaECF &f = AbreTelaAtiva(QStringLiteral("formimportaecf"), FormImportaECF);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Importar dados ECF")));
    EXPECT_EQ(f.tbNovo->Caption(), QStringLiteral("&Importar"));
    EXPECT_EQ(f.ComboMes->ItemIndex(), 11);
    EXPECT_EQ(f.EditAno->Text(), QStringLiteral("2025"));
    EXPECT_EQ(f.QECF->RecordCount(), 2);

    RespondeMensagem(dialogs, QString(), mrOk);
    Clica(f.tbNovo);
    EXPECT_TRUE(dialogs.LastShown().endsWith(QStringLiteral("\r\n"))); // after the title, nothing

    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[0]);
    RespondeMensagem(dialogs,
                     QStringLiteral("ECF = SIMULADOR00000000001 - Importado Corretamente\r\nECF = "
                                    "OUTRA0000000009 - Não instalado nesta máquina!"),
                     mrOk);
    Clica(f.tbNovo);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(sint60m_dtemi::text, ';') from "
                                             "sint60m"))
                  .AsString(),
              QStringLiteral("2025-12-10"));
    // Neither added nor deleted.
    EXPECT_THROW(f.QECF->Delete(), EAbort);
    EXPECT_THROW(f.QECF->Append(), EAbort);
    EXPECT_EQ(f.QECF->RecordCount(), 2);

    // The search of another column.
    dialogs.AnswerInput(QStringLiteral("outra"));
    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[1]);
    EXPECT_EQ(f.QECF->FieldByName(QStringLiteral("ecfnumserie")).AsString(),
              QStringLiteral("OUTRA0000000009"));
    dialogs.AnswerInput(QStringLiteral("nenhuma"));
    RespondeMensagem(dialogs, QStringLiteral("ECF não encontrado."), mrOk);
    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[1]);

    // A printer that cannot give its serial adds no line (not the line of the printer before);
    // a year that is not a number runs nothing.
    ecf->SetDesligada(true);
    dialogs.Answer(mrOk, QStringLiteral("Impressora Desligada ou Desconectada"));
    dialogs.Answer(mrOk, QStringLiteral("Impressora Desligada ou Desconectada"));
    RespondeMensagem(dialogs, QString(), mrOk);
    Clica(f.tbNovo);
    EXPECT_TRUE(dialogs.LastShown().endsWith(QStringLiteral("\r\n")));
    f.EditAno->SetText(QStringLiteral("20x5"));
    RespondeMensagem(dialogs, QStringLiteral("Informe um ano válido."), mrOk);
    Clica(f.tbNovo);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    SalvaImagem(f, "FormImportaECF.png");
}

} // namespace testes_telas_ecf
