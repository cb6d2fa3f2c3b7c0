#include "registrations/FormLoc.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMLocalidade.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FormLocTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        for (const char *sql :
             {"delete from cli where cliparcod = 5000", "delete from par where parcod = 5000",
              "delete from loc", "delete from prac", "delete from rota",
              "delete from mun where muncod in (5300108, 5208707)",
              "delete from lp where lpcod in (1, 2)",
              "insert into mun values (5300108, 'BRASILIA', 'DF'), (5208707, 'GOIANIA', 'GO')",
              "insert into prac values (1, 'CENTRO'), (2, 'NORTE')",
              "insert into rota values (10, 'ROTA A'), (20, 'ROTA B')",
              "insert into lp (lpcod, lpdes, lpuf) values (1, 'LIVRO DF', 'DF'), (2, 'LIVRO GO', "
              "'GO')",
              "insert into loc values (1, 'ASA SUL', 1, 5300108, 10, 1, 1, 12), (2, 'TAGUATINGA', "
              "2, 5300108, 20, 1, 1, 25)",
              "select setval('seq_loc', 2)",
              "insert into par (parcod, pardes) values (5000, 'MERCADO BOM PRECO')",
              "insert into cli (cliparcod, cliloccod) values (5000, 1)"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        if (FormLoc)
            delete FormLoc.data();
        EncerraTelasTeste();
    }

    // Opened as the menu opens it, active so that focus and keys behave as with a user.
    TFormLoc &AbreTela() { return AbreTelaAtiva(QStringLiteral("formloc"), FormLoc); }

    static TQuery *Query(TFormLoc &f) { return f.DMLocalidade()->QueryLoc; }

    static void Busca(TFormLoc &f, int codigo)
    {
        TQuery *q = Query(f);
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }

    struct Localidade
    {
        const char *descricao;
        const char *praca;
        const char *municipio;
        const char *rota;
        const char *livro;
        const char *sequencia;
        const char *distancia;
    };

    // Types a locality field by field, leaving each code edit so that its lookup runs.
    static void Preenche(TFormLoc &f, const Localidade &l)
    {
        Digita(f.DBEditLocDes, QString::fromUtf8(l.descricao));
        Digita(f.DBEditPracCod, QString::fromUtf8(l.praca));
        Digita(f.DBEditMunCod, QString::fromUtf8(l.municipio));
        Digita(f.DBEditRotaCod, QString::fromUtf8(l.rota));
        Digita(f.DBEditLocSeq, QString::fromUtf8(l.sequencia));
        Digita(f.DBEditLPCod, QString::fromUtf8(l.livro));
        Digita(f.DBEditLocDist, QString::fromUtf8(l.distancia));
    }

    // The stored row as "des|place|municipality|route|book|sequence|distance".
    static QString Linha(int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select concat_ws('|', locdes, locpraccod, "
                           "locmuncod, locrotacod, loclpcod, locseq, locdist) from loc where "
                           "loccod = :0), '(nenhuma)')"),
            codigo));
    }

    static int Quantidade()
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from loc"), QString()).AsInteger();
    }

    static QStringList Descricoes(TFormLoc &f)
    {
        return {f.EditPracDes->Text(), f.EditMunDes->Text(), f.EditMunUf->Text(),
                f.EditLPDes->Text(), f.EditRotaDes->Text()};
    }

    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    TScriptedDialogs dialogs;
};

TEST_F(FormLocTest, TelaAbertaPeloMenuComSeusTextos)
{
    TFormLoc &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Localidades")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("LOCALIDADES"));
    EXPECT_TRUE(f.DMLocalidade()->objectName().isEmpty());
    EXPECT_TRUE(Query(f)->Active());
    EXPECT_TRUE(Query(f)->IsEmpty());
    EXPECT_FALSE(f.tbCopiar->Enabled());
    // It prints through its listing: no print button of its own.
    EXPECT_EQ(f.findChild<QObject *>(QStringLiteral("tbImprimir")), nullptr);
    EXPECT_EQ(f.tbListagem->property("balaoCorpo").toString(),
              QStringLiteral("Listagem de Localidades"));

    // One instance: the key brings the open screen back.
    TFormLoc *primeira = &f;
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formloc")));
    EXPECT_EQ(FormLoc.data(), primeira);

    // The listing of every locality by description.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Localidades"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(0).AsString() + u' ' + impr.Query1->Fields(1).AsString();
        EXPECT_EQ(linhas, QStringList({"1 ASA SUL", "2 TAGUATINGA"}));
        return mrCancel;
    });
    f.tbListagem->Click();

    // The search by description shows the chosen locality with the names of its codes.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("loccod"), Variant(2)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(Query(f)->FieldByName(QStringLiteral("locdes")).AsString(),
              QStringLiteral("TAGUATINGA"));
    EXPECT_EQ(Descricoes(f), QStringList({"NORTE", "BRASILIA", "DF", "LIVRO DF", "ROTA B"}));
    EXPECT_EQ(f.DBEditLocCod->Text(), QStringLiteral("000002"));
    EXPECT_EQ(f.DBEditMunCod->Text(), QStringLiteral("005300108"));

    // Copy only while consulting a locality; the list buttons only while editing.
    EXPECT_TRUE(f.tbCopiar->Enabled());
    for (TSpeedButton *b : {f.bbPrac, f.bbCidade, f.bbLP, f.bbRota})
        EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
    f.tbAlterar->Click();
    EXPECT_FALSE(f.tbCopiar->Enabled());
    for (TSpeedButton *b : {f.bbPrac, f.bbCidade, f.bbLP, f.bbRota})
        EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
    f.Controle()->Cancelar();
    EXPECT_TRUE(f.tbCopiar->Enabled());

    // Closed, the screen's variable is cleared.
    f.tbSair->Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormLoc.isNull());
}

// A new locality is typed with its codes, whose names show as each code is left; its code
// comes from the sequence when it is saved.
TEST_F(FormLocTest, InclusaoComCodigoDaSequencia)
{
    TFormLoc &f = AbreTela();
    TQuery *q = Query(f);
    const int proximo =
        RetornaValorSQL(QStringLiteral("select last_value + 1 from seq_loc"), QString())
            .AsInteger();

    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName(QStringLiteral("loccod")).AsInteger(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditLocDes);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));
    Preenche(f, {"SETOR CAMPINAS", "2", "5208707", "20", "2", "2", "7"});
    EXPECT_EQ(Descricoes(f), QStringList({"NORTE", "GOIANIA", "GO", "LIVRO GO", "ROTA B"}));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    const int codigo = q->FieldByName(QStringLiteral("loccod")).AsInteger();
    EXPECT_GE(codigo, proximo);
    EXPECT_EQ(Linha(codigo), QStringLiteral("SETOR CAMPINAS|2|5208707|20|2|2|7"));
    EXPECT_EQ(Descricoes(f), QStringList({"NORTE", "GOIANIA", "GO", "LIVRO GO", "ROTA B"}));
    EXPECT_TRUE(f.tbCopiar->Enabled());

    // Altered: the new values are written over the same code.
    f.tbAlterar->Click();
    Digita(f.DBEditLocDes, QStringLiteral("CAMPINAS"));
    Digita(f.DBEditLocDist, QStringLiteral("9"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Linha(codigo), QStringLiteral("CAMPINAS|2|5208707|20|2|2|9"));
    EXPECT_EQ(Quantidade(), 3);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The position of a locality in its route is unique within that route: refused for a new
// locality, for a changed position and for a move to a route where the position is taken;
// allowed in another route, and a change that touches neither is not checked.
TEST_F(FormLocTest, SequenciaUnicaNaRota)
{
    TFormLoc &f = AbreTela();
    TQuery *q = Query(f);
    const QString recusa = QStringLiteral("Sequência já existente.");

    f.tbNovo->Click();
    Preenche(f, {"LAGO SUL", "1", "5300108", "10", "1", "1", "15"});
    Responde(recusa, mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Quantidade(), 2);
    Digita(f.DBEditLocSeq, QStringLiteral("2"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    const int lagoSul = q->FieldByName(QStringLiteral("loccod")).AsInteger();
    EXPECT_EQ(Linha(lagoSul), QStringLiteral("LAGO SUL|1|5300108|10|1|2|15"));

    struct Caso
    {
        const char *nome;
        TDBEdit *edit;
        const char *valor;
        bool aceito;
        const char *linha;
    };
    const std::vector<Caso> casos{
        {"position taken in the same route", f.DBEditLocSeq, "1", false,
         "LAGO SUL|1|5300108|10|1|2|15"},
        {"moved to a route where the position is free", f.DBEditRotaCod, "20", true,
         "LAGO SUL|1|5300108|20|1|2|15"},
        {"position taken by a locality of the new route", f.DBEditLocSeq, "1", false,
         "LAGO SUL|1|5300108|20|1|2|15"},
        {"moved back where the position is free", f.DBEditRotaCod, "10", true,
         "LAGO SUL|1|5300108|10|1|2|15"},
        {"description only", f.DBEditLocDes, "LAGO SUL I", true, "LAGO SUL I|1|5300108|10|1|2|15"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Busca(f, lagoSul);
        f.tbAlterar->Click();
        Digita(caso.edit, QString::fromUtf8(caso.valor));
        if (!caso.aceito)
            Responde(recusa, mrOk);
        f.tbGravar->Click();
        EXPECT_EQ(q->State(), caso.aceito ? dsBrowse : dsEdit);
        if (!caso.aceito)
            f.Controle()->Cancelar();
        EXPECT_EQ(Linha(lagoSul), QString::fromUtf8(caso.linha));
    }

    // Taking the position of the other route's locality in a move is refused as well.
    Busca(f, 2); // TAGUATINGA: route 20, position 1
    f.tbAlterar->Click();
    Digita(f.DBEditRotaCod, QStringLiteral("10"));
    Responde(recusa, mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    f.Controle()->Cancelar();
    EXPECT_EQ(Linha(2), QStringLiteral("TAGUATINGA|2|5300108|20|1|1|25"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Every code must exist and every required field be filled; the row stays in edit with what
// was typed.
TEST_F(FormLocTest, CodigosInexistentesECamposObrigatorios)
{
    TFormLoc &f = AbreTela();
    TQuery *q = Query(f);

    // The code typed in the focused edit, and a code typed in another edit whose listing was
    // given up.
    f.tbNovo->Click();
    Preenche(f, {"VICENTE PIRES", "1", "5300108", "10", "1", "5", "20"});
    Digita(f.DBEditRotaCod, QStringLiteral("99"));
    Responde(QStringLiteral("Código \"Rota\" inexistente!"), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    dialogs.AnswerForm("TFormL", mrCancel);
    Digita(f.DBEditLocDist, QStringLiteral("21"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    Responde(QStringLiteral("Código \"Rota\" inexistente!"), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Quantidade(), 2);
    Digita(f.DBEditRotaCod, QStringLiteral("20"));
    f.DBEditLocDes->SetFocus();
    EXPECT_EQ(f.EditRotaDes->Text(), QStringLiteral("ROTA B"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Linha(q->FieldByName(QStringLiteral("loccod")).AsInteger()),
              QStringLiteral("VICENTE PIRES|1|5300108|20|1|5|21"));

    // Each required field left empty is named.
    struct Caso
    {
        const char *campo;
        Localidade localidade;
    };
    const std::vector<Caso> casos{
        {"Descrição", {"", "1", "5300108", "10", "1", "7", "1"}},
        {"Praça", {"GUARA", "", "5300108", "10", "1", "7", "1"}},
        {"Município", {"GUARA", "1", "", "10", "1", "7", "1"}},
        {"Rota", {"GUARA", "1", "5300108", "", "1", "7", "1"}},
        {"Livro de Preços", {"GUARA", "1", "5300108", "10", "", "7", "1"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.campo);
        f.tbNovo->Click();
        Preenche(f, caso.localidade);
        Responde(QStringLiteral("É obrigatório o preenchimento do campo \"%1\"")
                     .arg(QString::fromUtf8(caso.campo)),
                 mrOk);
        f.tbGravar->Click();
        EXPECT_EQ(q->State(), dsInsert);
        f.Controle()->Cancelar();
    }
    EXPECT_EQ(Quantidade(), 3);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A locality a client has cannot be deleted; one no client has goes at once, after the
// question.
TEST_F(FormLocTest, ExclusaoRecusadaQuandoUsadaEmClientes)
{
    TFormLoc &f = AbreTela();
    TQuery *q = Query(f);

    Busca(f, 1);
    Responde(QStringLiteral("tem certeza que deseja excluir a Localidade\r\n\"ASA SUL\"?"), mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Localidade está sendo usada em Clientes!"), mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Linha(1), QStringLiteral("ASA SUL|1|5300108|10|1|1|12"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("loccod")).AsInteger(), 1);

    Busca(f, 2);
    Responde(QStringLiteral("tem certeza que deseja excluir a Localidade\r\n\"TAGUATINGA\"?"),
             mrNo);
    f.tbExcluir->Click();
    EXPECT_EQ(Quantidade(), 2);

    Responde(QStringLiteral("tem certeza que deseja excluir a Localidade\r\n\"TAGUATINGA\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Linha(2), QStringLiteral("(nenhuma)"));
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_FALSE(f.tbCopiar->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A copy is a new locality with the same codes, position and distance, the description
// followed by " - COPIA" and the names kept; it saves once its position is free in its route.
TEST_F(FormLocTest, CopiaDeLocalidade)
{
    TFormLoc &f = AbreTela();
    TQuery *q = Query(f);

    Busca(f, 1);
    f.tbCopiar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName(QStringLiteral("locdes")).AsString(),
              QStringLiteral("ASA SUL - COPIA"));
    EXPECT_EQ(Descricoes(f), QStringList({"CENTRO", "BRASILIA", "DF", "LIVRO DF", "ROTA A"}));
    Responde(QStringLiteral("Sequência já existente."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Quantidade(), 2);

    Digita(f.DBEditLocSeq, QStringLiteral("3"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    const int copia = q->FieldByName(QStringLiteral("loccod")).AsInteger();
    EXPECT_NE(copia, 1);
    EXPECT_EQ(Linha(copia), QStringLiteral("ASA SUL - COPIA|1|5300108|10|1|3|12"));
    EXPECT_EQ(Linha(1), QStringLiteral("ASA SUL|1|5300108|10|1|1|12"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
