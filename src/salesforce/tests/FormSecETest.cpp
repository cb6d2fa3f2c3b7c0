/*
 * Drives the company sections screen through its buttons and edits, then reads the sece table to
 * check what each save or deletion left behind. SetUp empties the sections and seeds departments
 * 901 and 902 before a test opens the form. Busca moves the form's query to one record, while
 * Secao reads the table without going through that query. Message answers are queued with Responde
 * before the click that raises the message, so a PendingAnswers count of zero afterwards shows
 * that it was asked.
 */
#include "salesforce/FormSecE.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "registrations/tests/TelaDMCompTestSupport.h"
#include "salesforce/RegistroTelasForcaVendas.h"
#include "shell/DMComp.h"
#include "shell/tests/ShellTestSupport.h"
#include "testsupport/ImagemTela.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

class FormSecETest : public TelaDMCompTest<TFormSecE>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Employees go before sections and sections before departments, because each names the
        // next by code. Emptying sece also makes the next number in a department predictable.
        Inicia({"delete from fun where funparcod between 9100 and 9199", "delete from sece",
                "delete from depe where depecod between 901 and 903",
                "insert into depe values (901, 'VENDAS'), (902, 'COMPRAS')"},
               RegistrarTelasForcaVendas);
    }

    // Returning the QPointer itself by reference lets the base see it turn null when the form is
    // destroyed.
    QPointer<TFormSecE> &Instancia() override { return FormSecE; }

    TFormSecE &AbreTela() { return AbreTelaAtiva(QStringLiteral("formsece"), FormSecE); }
    TQuery *Query() const { return dmcomp->QuerySecE; }

    // The key has two parts, bound by position: department first, then section. The query is
    // closed first so that it reopens with the new values.
    void Busca(int departamento, int secao)
    {
        Query()->Close();
        Query()->Params().SetValues(VarArrayOf({Variant(departamento), Variant(secao)}));
        Query()->Open();
    }

    // The coalesce wraps the whole subselect, so a missing row gives "(nenhuma)" instead of null.
    static QString Secao(int departamento, int secao)
    {
        return Valor(QStringLiteral("select coalesce((select secedes from sece where "
                                    "secedepecod = :0 and sececod = :1), '(nenhuma)')"),
                     VarArrayOf({Variant(departamento), Variant(secao)}))
            .AsString();
    }

    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }
};

// A new section: the department typed by code shows its description; the number is the
// department's first; altering keeps the department (read-only, no list button).
TEST_F(FormSecETest, InclusaoNumeradaNoDepartamentoEAlteracaoSemMudarDeDepartamento)
{
    TFormSecE &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Seções de Empresas - [")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("Seções da Empresa"));
    EXPECT_FALSE(f.bbDepE->Enabled());

    Clica(f.tbNovo);
    EXPECT_EQ(Query()->State(), dsInsert);
    EXPECT_TRUE(f.bbDepE->Enabled());
    EXPECT_FALSE(f.DBEditDepECod->ReadOnly());
    Digita(f.DBEditDepECod, QStringLiteral("902"));
    Digita(f.DBEditDesc, QStringLiteral("balcao"));
    // Checked before saving, so the description has to come from the typed code alone.
    EXPECT_EQ(f.EditDepEDes->Text(), QStringLiteral("COMPRAS"));
    Clica(f.tbGravar);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(Query()->State(), dsBrowse);
    // With sece emptied, the first section of 902 must be number 1. The text typed in small
    // letters is stored in capitals.
    EXPECT_EQ(Secao(902, 1), QStringLiteral("BALCAO"));

    Clica(f.tbAlterar);
    EXPECT_EQ(Query()->State(), dsEdit);
    EXPECT_TRUE(f.DBEditDepECod->ReadOnly());
    EXPECT_FALSE(f.bbDepE->Enabled());
    Digita(f.DBEditDesc, QStringLiteral("BALCAO NORTE"));
    Clica(f.tbGravar);
    EXPECT_EQ(Secao(902, 1), QStringLiteral("BALCAO NORTE"));
    // The lock lasts only for the edit; the next insertion needs the field open.
    EXPECT_FALSE(f.DBEditDepECod->ReadOnly());

    // A department code that does not exist stops the save, named by the field's label.
    Clica(f.tbNovo);
    Digita(f.DBEditDesc, QStringLiteral("DEPOSITO"));
    Digita(f.DBEditDepECod, QStringLiteral("999"));
    Responde(QStringLiteral("Código \"Dep.\" inexistente!"), mrOk);
    Clica(f.tbGravar);
    // Still inserting: the refused save keeps the record open for correction.
    EXPECT_EQ(Query()->State(), dsInsert);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Secao(999, 1), QStringLiteral("(nenhuma)"));

    GuardaImagemTela(f, QStringLiteral("FormSecE"));
}

// A section an employee of its department uses stays; the same number in another department
// goes after the question.
TEST_F(FormSecETest, ExclusaoRecusadaSoPelaSecaoDoDepartamento)
{
    // Both departments get number 1 with the same description, so a usage check by section number
    // alone would also refuse the deletion in 902.
    Outro().Execute(
        QStringLiteral("insert into sece values (901, 1, 'BALCAO'), (902, 1, 'BALCAO')"));
    // SetUp does not delete this person, so the row may remain from an earlier run.
    Outro().Execute(QStringLiteral("insert into par (parcod, pardes) values (9101, 'JOSE') "
                                   "on conflict do nothing"));
    Outro().Execute(QStringLiteral(
        "insert into fun (funparcod, funsecedepecod, funsececod) values (9101, 901, 1)"));
    TFormSecE &f = AbreTela();

    Busca(901, 1);
    Responde(QStringLiteral(
                 "Exclusão Rejeitada. Seção da Empresa está sendo utilizada em Funcionários!"),
             mrOk);
    Clica(f.tbExcluir);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Secao(901, 1), QStringLiteral("BALCAO"));

    Busca(902, 1);
    EXPECT_EQ(f.PanelCodigo->Caption().isEmpty(), false);
    EXPECT_EQ(f.EditDepEDes->Text(), QStringLiteral("COMPRAS"));
    Responde(QStringLiteral("tem certeza que deseja excluir a Seção da Empresa\r\n\"BALCAO\"?"),
             mrYes);
    Clica(f.tbExcluir);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Secao(902, 1), QStringLiteral("(nenhuma)"));
    // The deletion in 902 must leave its namesake in 901 alone.
    EXPECT_EQ(Secao(901, 1), QStringLiteral("BALCAO"));
}

} // namespace
