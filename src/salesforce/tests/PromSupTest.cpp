// The promoters' and supervisors' screens: a new supervisor saved as a user types him, a refused
// save, the delete checks of both (the party always kept), the listing and the search.
#include "ComissaoTestSupport.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "salesforce/FormProm.h"
#include "salesforce/FormSup.h"

namespace {

// Supervisor 7201 and promoter 7301, both active; party 7202 an inactive supervisor.
class PromSupTest : public ComissaoTest
{
protected:
    void SetUp() override
    {
        ComissaoTest::SetUp();
        for (const char *sql : {
                 "delete from supervisor where sup_parcod >= 7200",
                 "delete from prom where promparcod >= 7300",
                 "delete from par where parcod between 7200 and 7399",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parsit, parmuncod, parcel) "
                 "values (7201, 'SUPERVISOR ATIVO', 'S', '*', 'A', 3550308, '9999'), "
                 "(7202, 'SUPERVISOR INATIVO', 'S', '*', 'I', 3550308, null), "
                 "(7301, 'PROMOTOR UM', 'P', '*', 'A', 3550308, null)",
                 "insert into supervisor (sup_parcod, supcrcod) values (7201, 1), (7202, null)",
                 "insert into prom (promparcod, promcrcod) values (7301, 2)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        delete FormSup.data();
        delete FormProm.data();
        ComissaoTest::TearDown();
    }

    static void Mostra(TFormPapelForcaVendas &f, int codigo)
    {
        f.QueryPapel->Close();
        f.QueryPapel->Params()[0].SetValue(Variant(codigo));
        f.QueryPapel->Open();
    }

    // Deletes the role row shown, answering the question with Sim.
    void Exclui(TFormPapelForcaVendas &f, const QString &pergunta)
    {
        RespondeMensagemContendo(dialogs, pergunta, mrYes);
        f.tbExcluir->Click();
    }
};

// A new supervisor as a user types him: the trade name typed is replaced by the name; the party
// gets its code, the supervisor row the same code under both key names and his category; the
// descriptions are shown. A save the database refuses (a category that does not exist) is shown,
// writes nothing and keeps both rows in edit.
TEST_F(PromSupTest, NovoSupervisor)
{
    TFormSup &f = AbreTelaAtiva(QStringLiteral("formsup"), FormSup);
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), 0);
    f.tbNovo->Click();
    Digita(f.DBEditParCNPJCPF, QStringLiteral("*"));
    Digita(f.DBEditParDes, QStringLiteral("MARIA SUPERVISORA"));
    Digita(f.DBEditParFan, QStringLiteral("MARIA"));
    f.QueryPar->FieldByName(QStringLiteral("parmuncod")).SetAsInteger(Fx::MunicipioSP);
    f.QueryPapel->FieldByName(QStringLiteral("supcrcod")).SetAsInteger(999);
    RespondeMensagemContendo(dialogs, QStringLiteral("Código informado não cadastrado"), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from par where pardes = 'MARIA SUPERVISORA'")),
              QStringLiteral("0"));
    EXPECT_NE(f.QueryPar->State(), dsBrowse);
    EXPECT_NE(f.QueryPapel->State(), dsBrowse);
    EXPECT_FALSE(dbvux().InTransaction());

    Digita(f.DBEditCRCod, QString::number(CategoriaAlternativo));
    f.tbGravar->Click();
    ASSERT_EQ(f.QueryPapel->State(), dsBrowse);
    const QString codigo = Valor(QStringLiteral("select parcod from par where pardes = 'MARIA "
                                                "SUPERVISORA'"));
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("select parfan || ':' || sup_parcod || ':' || supparcod || ':' "
                                   "|| supcrcod from supervisor join par on parcod = sup_parcod "
                                   "where parcod = :0"),
                    codigo.toInt()),
              QStringLiteral("MARIA SUPERVISORA:") + codigo + u':' + codigo + u':' +
                  QString::number(CategoriaAlternativo));
    EXPECT_EQ(f.EditCRDes->Text(), QStringLiteral("CATEGORIA B"));
    EXPECT_FALSE(f.EditMunDes->Text().isEmpty());
    GuardaImagemTela(f, QStringLiteral("FormSup"));

    // A change of the category goes through supparcod's statements.
    f.tbAlterar->Click();
    Digita(f.DBEditCRCod, QString::number(CategoriaSemRegra));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select supcrcod || ':' || (sup_parcod = supparcod) from "
                                   "supervisor where supparcod = :0"),
                    codigo.toInt()),
              QStringLiteral("3:true"));
}

// A supervisor named by a representative, or by an order or invoice not cancelled, is not
// deleted (each told, nothing deleted); named only by cancelled ones he is, and his party stays.
TEST_F(PromSupTest, ExclusaoDoSupervisor)
{
    struct TCaso
    {
        const char *Nome;
        const char *Vinculo;
        const char *Mensagem; // empty: deleted
    };
    const TCaso casos[] = {
        {"representante", "update rca set rcasupparcod = 7201 where rcaparcod = 11",
         "Exclusão Rejeitada. Supervisor está sendo usado em R.C.A.!"},
        {"nota",
         "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
         "nfsupparcod) values (7201, 1, 20, 7201, '1', 'FT', 7201)",
         "Exclusão Rejeitada. Supervisor está sendo usado em Notas Fiscais!"},
        {"pedido",
         "insert into pv (pvempparcod, pvcod, pvopnfcod, pvsta, pvparcod, pvcadhorario, "
         "pvsupparcod) values (1, 7201, 1, 'AP', 10, now(), 7201)",
         "Exclusão Rejeitada. Supervisor está sendo usado em Pedido de Venda!"},
        {"cancelados",
         "update nf set nfsta = 'EX' where nfcod = 7201; update pv set pvsta = 'EX' "
         "where pvcod = 7201",
         ""},
    };
    TFormSup &f = AbreTelaAtiva(QStringLiteral("formsup"), FormSup);
    for (const TCaso &c : casos) {
        if (QLatin1String(c.Nome) == QLatin1String("nota"))
            ExecutaSQL(QStringLiteral("update rca set rcasupparcod = null where rcaparcod = 11"));
        if (QLatin1String(c.Nome) == QLatin1String("pedido"))
            ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = 7201"));
        for (const QString &sql : QString::fromUtf8(c.Vinculo).split(u';'))
            ExecutaSQL(sql);
        Mostra(f, 7201);
        if (*c.Mensagem) {
            RespondeMensagem(dialogs, QString::fromUtf8(c.Mensagem), mrOk);
            f.tbExcluir->Click();
            EXPECT_EQ(Valor(QStringLiteral("select count(*) from supervisor where supparcod = "
                                           "7201")),
                      QStringLiteral("1"))
                << c.Nome;
        } else {
            Exclui(f, QStringLiteral("o Representante Comercial de Venda"));
            EXPECT_EQ(Valor(QStringLiteral("select count(*) from supervisor where supparcod = "
                                           "7201")),
                      QStringLiteral("0"))
                << c.Nome;
        }
    }
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from par where parcod = 7201")),
              QStringLiteral("1"));
}

// The supervisors' listing shows only the active ones; the search finds the inactive too.
TEST_F(PromSupTest, ListagemSoAtivosBuscaTodos)
{
    TFormSup &f = AbreTelaAtiva(QStringLiteral("formsup"), FormSup);
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        QStringList codigos;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            if (impr.Query1->Fields(0).AsInteger() >= 7200)
                codigos << impr.Query1->Fields(0).AsString();
        EXPECT_EQ(codigos, QStringList({"7201"}));
        return mrCancel;
    });
    f.tbListagem->Click();
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        QStringList codigos;
        for (d.Consulta()->First(); !d.Consulta()->Eof(); d.Consulta()->Next())
            if (d.Consulta()->Fields(0).AsInteger() >= 7200)
                codigos << d.Consulta()->Fields(0).AsString();
        codigos.sort();
        EXPECT_EQ(codigos, QStringList({"7201", "7202"}));
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("supparcod"), Variant(7202)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("SUPERVISOR INATIVO"));
}

// A promoter any client names is not deleted; one no client names is, and his party stays. His
// category is shown after a scroll.
TEST_F(PromSupTest, ExclusaoDoPromotor)
{
    TFormProm &f = AbreTelaAtiva(QStringLiteral("formprom"), FormProm);
    EXPECT_EQ(f.DBEditParWWW, nullptr);
    Mostra(f, 7301);
    EXPECT_EQ(f.EditCRDes->Text(), QStringLiteral("CATEGORIA B"));
    EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("PROMOTOR UM"));
    GuardaImagemTela(f, QStringLiteral("FormProm"));
    ExecutaSQL(QStringLiteral("update cli set clipromparcod = 7301 where cliparcod = :0"),
               Fx::Cliente);
    RespondeMensagem(dialogs,
                     QStringLiteral("Exclusão Rejeitada. Promotor está sendo usado em "
                                    "Clientes!"),
                     mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from prom where promparcod = 7301")),
              QStringLiteral("1"));
    ExecutaSQL(QStringLiteral("update cli set clipromparcod = null where cliparcod = :0"),
               Fx::Cliente);
    Mostra(f, 7301);
    Exclui(f, QStringLiteral("o Promotor "));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from prom where promparcod = 7301")),
              QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from par where parcod = 7301")),
              QStringLiteral("1"));
}

} // namespace
