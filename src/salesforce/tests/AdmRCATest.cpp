// The bulk administration of representatives: the selection by the filter page, the settings
// applied to the marked representatives in one transaction, and its screen; with the
// supervisor's key under both its names.
#include "salesforce/AdmRCA.h"
#include "ComissaoTestSupport.h"
#include "core/data/FiltrosConsulta.h"
#include "core/grids/GridCustomizado.h"
#include "core/validation/Excecoes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "salesforce/FormAdmRCA.h"

#include <QElapsedTimer>

namespace {

// Five representatives 7001..7005 ("RCA 1".."RCA 5", in São Paulo but the last in Rio), two
// supervisors 7101 and 7102.
constexpr int Primeiro = 7001;
constexpr int SupA = 7101;
constexpr int SupB = 7102;

class AdmRCATest : public ComissaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ComissaoTest::SetUpTestSuite();
        static bool montado = false;
        if (montado)
            return;
        montado = true;
        ExecutaSQL(
            QStringLiteral(
                "insert into par (parcod, pardes, parsit, parmuncod) select 7000 + i, 'RCA ' || i, "
                "'A', case when i = 5 then cast(:0 as integer) else cast(:1 as integer) end from "
                "generate_series(1, 5) i"),
            VarArrayOf({Fx::MunicipioRJ, Fx::MunicipioSP}));
        ExecutaSQL(
            QStringLiteral("insert into par (parcod, pardes, parsit, parmuncod) values "
                           "(7101, 'SUPERVISOR A', 'A', :0), (7102, 'SUPERVISOR B', 'A', :0)"),
            Fx::MunicipioSP);
        ExecutaSQL(QStringLiteral("insert into supervisor (sup_parcod) values (7101)"));
        ExecutaSQL(QStringLiteral("insert into supervisor (supparcod) values (7102)"));
        ExecutaSQL(QStringLiteral("insert into rca (rcaparcod, rcacrcod) select 7000 + i, 1 "
                                  "from generate_series(1, 5) i"));
    }

    void SetUp() override
    {
        ComissaoTest::SetUp();
        // Representative i: supervisor A, company 1, every flag "N", limit 100 * i, the
        // debit/credit counted from the i-th of March 2026 (the fifth without a date).
        ExecutaSQL(QStringLiteral(
            "update rca set rcasupparcod = 7101, rca_fv_empparcod = 1, rcaav = 'N', "
            "rca_usa_roterizacao = 'N', rca_usa_bonif_troca_dc = 'N', rcausadebcred = 'N', "
            "rcadclimite = 100 * (rcaparcod - 7000), rca_d_debcred = case when rcaparcod = 7005 "
            "then null else timestamp '2026-03-01 10:00' + (rcaparcod - 7001) * interval '1 day' "
            "end where rcaparcod between 7001 and 7005"));
    }

    // The representatives' settings, one line each.
    static QString Estado()
    {
        return Valor(QStringLiteral(
            "select string_agg(rcaparcod || ':' || coalesce(rcasupparcod::text, '-') || ':' || "
            "coalesce(rca_fv_empparcod::text, '-') || ':' || rcaav || rca_usa_roterizacao || "
            "rca_usa_bonif_troca_dc || rcausadebcred || ':' || rcadclimite::float8 || ':' || "
            "coalesce(to_char(rca_d_debcred, 'DD/MM-HH24:MI'), '-'), ' ' order by rcaparcod) "
            "from rca where rcaparcod between 7001 and 7005"));
    }

    static QList<int> Seleciona(const TFiltroAdmRCA &filtro)
    {
        TSQLParametrizado sql;
        MontaSQLSelecaoAdmRCA(filtro, sql);
        TQuery q(&dbvux());
        q.SQL().SetText(sql.Texto());
        sql.AtribuiParametros(q);
        q.Open();
        QList<int> codigos;
        for (; !q.Eof(); q.Next())
            if (const int c = q.FieldByName(QStringLiteral("parcod")).AsInteger(); c > 7000)
                codigos << c;
        return codigos;
    }

    static QList<int> Todos() { return {7001, 7002, 7003, 7004, 7005}; }
};

// The supervisor's key is one value under sup_parcod and supparcod, whichever name a statement
// writes, on insert and on update; the representatives' key still points at it.
TEST_F(AdmRCATest, ChaveDoSupervisorComDoisNomes)
{
    const QString pares = QStringLiteral(
        "select string_agg(sup_parcod || '=' || supparcod, ' ' order by sup_parcod) from "
        "supervisor where sup_parcod between 7100 and 7199");
    EXPECT_EQ(Valor(pares), QStringLiteral("7101=7101 7102=7102"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parsit) values (7103, 'C', 'A'), "
                              "(7104, 'D', 'A')"));
    ExecutaSQL(QStringLiteral("update supervisor set supparcod = 7103 where sup_parcod = 7102"));
    EXPECT_EQ(Valor(pares), QStringLiteral("7101=7101 7103=7103"));
    ExecutaSQL(QStringLiteral("update supervisor set sup_parcod = 7104 where supparcod = 7103"));
    EXPECT_EQ(Valor(pares), QStringLiteral("7101=7101 7104=7104"));
    ExecutaSQL(QStringLiteral("update supervisor set sup_parcod = 7102 where supparcod = 7104"));
    EXPECT_THROW(ExecutaSQL(QStringLiteral("update rca set rcasupparcod = 7103 where rcaparcod = "
                                           "7001")),
                 EDatabaseError);
    ExecutaSQL(QStringLiteral("delete from par where parcod in (7103, 7104)"));
}

// The filter page's selection, every typed value bound.
TEST_F(AdmRCATest, SelecaoPelosFiltros)
{
    ExecutaSQL(QStringLiteral("update rca set rcasupparcod = 7102, rcausadebcred = 'S', rcaav = "
                              "'S' where rcaparcod = 7002"));
    struct TCaso
    {
        const char *Nome;
        std::function<void(TFiltroAdmRCA &)> Ajusta;
        QList<int> Esperados;
    };
    const QList<TCaso> casos = {
        {"sem filtro, limite 0", [](TFiltroAdmRCA &f) { f.Limite = 0; }, Todos()},
        {"supervisor", [](TFiltroAdmRCA &f) { f.Supervisor = SupB; }, {7002}},
        {"representante", [](TFiltroAdmRCA &f) { f.RCA = 7003; }, {7003}},
        {"estado", [](TFiltroAdmRCA &f) { f.UF = QStringLiteral("rj"); }, {7005}},
        {"estado com aspas", [](TFiltroAdmRCA &f) { f.UF = QStringLiteral("SP' or '1'='1"); }, {}},
        {"municipio", [](TFiltroAdmRCA &f) { f.Municipio = Fx::MunicipioRJ; }, {7005}},
        {"empresa 2", [](TFiltroAdmRCA &f) { f.Empresa = Fx::Empresa2; }, {}},
        {"usa deb/cred sim", [](TFiltroAdmRCA &f) { f.UsaDebCred = ofrSim; }, {7002}},
        {"forca de vendas nao",
         [](TFiltroAdmRCA &f) { f.UsaForcaVendas = ofrNao; },
         {7001, 7003, 7004, 7005}},
        {"roteirizacao sim", [](TFiltroAdmRCA &f) { f.UsaRoterizacao = ofrSim; }, {}},
        {"bonif/troca nao", [](TFiltroAdmRCA &f) { f.UsaBonifTroca = ofrNao; }, Todos()},
        // The period's days are whole; a representative without a date is not in any period.
        {"periodo",
         [](TFiltroAdmRCA &f) {
             f.QualquerData = false;
             f.Inicio = QDate(2026, 3, 2);
             f.Fim = QDate(2026, 3, 3);
         },
         {7002, 7003}},
        {"periodo largo",
         [](TFiltroAdmRCA &f) {
             f.QualquerData = false;
             f.Inicio = QDate(2000, 1, 1);
             f.Fim = QDate(2100, 1, 1);
         },
         {7001, 7002, 7003, 7004}},
        {"limite 2", [](TFiltroAdmRCA &f) { f.Limite = 2; }, {7001, 7002}},
    };
    for (const TCaso &c : casos) {
        TFiltroAdmRCA f;
        c.Ajusta(f);
        EXPECT_EQ(Seleciona(f), c.Esperados) << c.Nome;
    }
}

// What each setting of the apply page writes, and what it leaves alone.
TEST_F(AdmRCATest, AplicaSomenteOEscolhido)
{
    const QString antes = Estado();
    ASSERT_EQ(antes.toStdString(),
              std::string("7001:7101:1:NNNN:100:01/03-10:00 7002:7101:1:NNNN:200:02/03-10:00 "
                          "7003:7101:1:NNNN:300:03/03-10:00 "
                          "7004:7101:1:NNNN:400:04/03-10:00 7005:7101:1:NNNN:500:-"));
    const QDateTime data(QDate(2026, 6, 15), QTime(8, 30));
    struct TCaso
    {
        const char *Nome;
        std::function<void(TAlteracaoAdmRCA &)> Ajusta;
        const char *Esperado; // the first and the fifth representative afterwards
    };
    const QList<TCaso> casos = {
        {"nada escolhido", [](TAlteracaoAdmRCA &) {},
         "7001:7101:1:NNNN:100:01/03-10:00 7005:7101:1:NNNN:500:-"},
        {"tudo N/A",
         [](TAlteracaoAdmRCA &a) {
             a.UsaForcaVendas = a.UsaRoterizacao = a.UsaBonifTroca = a.UsaDebCred = oarNA;
         },
         "7001:7101:1:NNNN:100:01/03-10:00 7005:7101:1:NNNN:500:-"},
        // Only the supervisor: every date stays, even with another date on the page.
        {"so o supervisor", [](TAlteracaoAdmRCA &a) { a.Supervisor = SupB; },
         "7001:7102:1:NNNN:100:01/03-10:00 7005:7102:1:NNNN:500:-"},
        {"empresa", [](TAlteracaoAdmRCA &a) { a.Empresa = Fx::Empresa2; },
         "7001:7101:2:NNNN:100:01/03-10:00 7005:7101:2:NNNN:500:-"},
        {"limite com centavos", [](TAlteracaoAdmRCA &a) { a.Limite = 1500.5; },
         "7001:7101:1:NNNN:1500.5:01/03-10:00 7005:7101:1:NNNN:1500.5:-"},
        {"tres grupos sim",
         [](TAlteracaoAdmRCA &a) {
             a.UsaForcaVendas = a.UsaRoterizacao = a.UsaBonifTroca = oarSim;
         },
         "7001:7101:1:SSSN:100:01/03-10:00 7005:7101:1:SSSN:500:-"},
        {"deb/cred nao guarda a data", [](TAlteracaoAdmRCA &a) { a.UsaDebCred = oarNao; },
         "7001:7101:1:NNNN:100:01/03-10:00 7005:7101:1:NNNN:500:-"},
        {"deb/cred sim com a data", [](TAlteracaoAdmRCA &a) { a.UsaDebCred = oarSim; },
         "7001:7101:1:NNNS:100:15/06-08:30 7005:7101:1:NNNS:500:15/06-08:30"},
    };
    for (const TCaso &c : casos) {
        SetUp();
        TAlteracaoAdmRCA a;
        a.DataDebCred = data;
        c.Ajusta(a);
        EXPECT_EQ(AplicaAlteracoesRCA({7005, 7001}, a), 2) << c.Nome;
        const QStringList linhas = Estado().split(u' ');
        ASSERT_EQ(linhas.size(), 5) << c.Nome;
        EXPECT_EQ((linhas[0] + u' ' + linhas[4]).toStdString(), c.Esperado) << c.Nome;
        // The unmarked ones are untouched.
        EXPECT_EQ(linhas.mid(1, 3), antes.split(u' ').mid(1, 3)) << c.Nome;
        EXPECT_FALSE(dbvux().InTransaction()) << c.Nome;
    }
}

// A refused setting (a supervisor the key refuses) leaves all five as they were, the settings
// applied before it included; no transaction stays open.
TEST_F(AdmRCATest, RecusaDesfazTudo)
{
    const QString antes = Estado();
    TAlteracaoAdmRCA a;
    a.UsaForcaVendas = oarSim;
    a.Empresa = Fx::Empresa2;
    a.Supervisor = 7999;
    try {
        AplicaAlteracoesRCA(Todos(), a);
        ADD_FAILURE() << "supervisor inexistente aceito";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(TextoRecusaBanco(e).startsWith(QStringLiteral("Código informado não")))
            << TextoRecusaBanco(e).toStdString();
    }
    EXPECT_EQ(Estado().toStdString(), antes.toStdString());
    EXPECT_FALSE(dbvux().InTransaction());
}

// A representative another workstation holds makes the apply wait until it lets go; then the
// apply finishes over all of them.
TEST_F(AdmRCATest, EsperaRepresentantePreso)
{
    TEstacaoSegurando outra(
        QStringLiteral("select rcaparcod from rca where rcaparcod = 7003 for update"), 600);
    QElapsedTimer relogio;
    relogio.start();
    TAlteracaoAdmRCA a;
    a.UsaRoterizacao = oarSim;
    EXPECT_EQ(AplicaAlteracoesRCA(Todos(), a), 5);
    EXPECT_GE(relogio.elapsed(), 300);
    outra.Espera();
    EXPECT_EQ(outra.Erro(), std::string());
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from rca where rcaparcod between 7001 and "
                                   "7005 and rca_usa_roterizacao = 'S'")),
              QStringLiteral("5"));
}

class TelaAdmRCATest : public AdmRCATest
{
protected:
    TFormAdmRCA &Abre() { return AbreTelaAtiva(QStringLiteral("formadmrca"), FormAdmRCA); }
};

// The screen as a user drives it: the filters select (the record limit "1000", "Qualquer Data"
// ticked, the radio groups on "Todos"); nothing marked is refused on the page "RCAs"; marked
// rows get the typed values (the limit typed with a decimal comma) after the question, and the
// count is told.
TEST_F(TelaAdmRCATest, SelecionaMarcaEAplica)
{
    TFormAdmRCA &f = Abre();
    EXPECT_EQ(f.EditNumRegistros->Text(), QStringLiteral("1000"));
    EXPECT_TRUE(f.CheckBoxQualquerData->Checked());
    EXPECT_EQ(f.rgFUsaDebCred->ItemIndex(), 0);
    EXPECT_EQ(f.rgAUsaDebCred->ItemIndex(), -1);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetFiltro);
    GuardaImagemTela(f, QStringLiteral("FormAdmRCA-Filtro"));
    f.EditFSUPCod->SetText(QString::number(SupA));
    f.EditFUF->SetText(QStringLiteral("SP"));
    f.tbSelecionarClick(f.tbSelecionar);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetRCAs);
    int linhas = 0;
    for (f.QueryRCA->First(); !f.QueryRCA->Eof(); f.QueryRCA->Next())
        if (f.QueryRCA->FieldByName(QStringLiteral("parcod")).AsInteger() > 7000)
            ++linhas;
    EXPECT_EQ(linhas, 4);
    GuardaImagemTela(f, QStringLiteral("FormAdmRCA"));

    f.PageControl1->SetActivePage(f.TabSheetAplicar);
    try {
        f.bbAplicarClick(f.bbAplicar);
        ADD_FAILURE() << "aplicou sem marcados";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Selecione os RCAs para alteração."));
    }
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetRCAs);

    // Marks every row of representatives 7001..7004 by the marking column's title.
    f.Grade()->GridTitleClick(f.DBGridRCA->Columns().Items(0));
    f.EditASupCod->SetText(QString::number(SupB));
    f.EditALimite->SetText(QStringLiteral("1500,50"));
    f.rgAUsaFV->SetItemIndex(oarSim);
    f.rgAUsaDebCred->SetItemIndex(oarNA);
    Responde(QStringLiteral("Deseja realmente aplicar as alterações?"), mrNo);
    f.bbAplicarClick(f.bbAplicar);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from rca where rcasupparcod = 7102")),
              QStringLiteral("0"));
    Responde(QStringLiteral("Deseja realmente aplicar as alterações?"), mrYes);
    Responde(QStringLiteral("Número de RCAs alterados: ") +
                 QString::number(f.QueryRCA->RecordCount()),
             mrOk);
    f.bbAplicarClick(f.bbAplicar);
    EXPECT_EQ(Estado().toStdString(), std::string("7001:7102:1:SNNN:1500.5:01/03-10:00 "
                                                  "7002:7102:1:SNNN:1500.5:02/03-10:00 "
                                                  "7003:7102:1:SNNN:1500.5:03/03-10:00 "
                                                  "7004:7102:1:SNNN:1500.5:04/03-10:00 "
                                                  "7005:7101:1:NNNN:500:-"));
    EXPECT_FALSE(f.Prgss->isVisible());
    f.PageControl1->SetActivePage(f.TabSheetAplicar);
    GuardaImagemTela(f, QStringLiteral("FormAdmRCA-Aplicar"));

    // A refusal is shown, nothing changes.
    f.EditASupCod->SetText(QStringLiteral("7999"));
    Responde(QStringLiteral("Deseja realmente aplicar as alterações?"), mrYes);
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Código informado não")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    const QString antes = Estado();
    f.bbAplicarClick(f.bbAplicar);
    EXPECT_EQ(Estado().toStdString(), antes.toStdString());
}

} // namespace
