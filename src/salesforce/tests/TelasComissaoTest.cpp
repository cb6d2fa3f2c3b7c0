// The two screens that keep a representative category's commissions in the cache: the rules by
// product commission category (TFormCRCE) and the commissions by collection type (TFormCRTC),
// driven through their toolbars and entry strips against the database.
#include "ComissaoTestSupport.h"
#include "core/listings/FormL.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "salesforce/FormCRCE.h"
#include "salesforce/FormCRTC.h"

#include <QTest>

namespace {

class TelasComissaoTest : public ComissaoTest
{
protected:
    // "&Buscar": the representative category chosen in the listing.
    void EscolheCategoria(TFormComissaoCategoria &tela, int categoria)
    {
        dialogs.AnswerForm("TFormL", [categoria](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            EXPECT_TRUE(lista.QueryLoc->Locate(lista.QueryLoc->Fields(0).FieldName(), categoria));
            lista.DBGridBDblClick(lista.DBGridB);
            return mrNone;
        });
        tela.tbBuscar->Click();
        ASSERT_EQ(tela.Categoria(), categoria);
    }

    // The strip of the rules typed in order and Enter in "% Máximo".
    static void DigitaRegra(TFormCRCE &f, const QString &categoria, const QString &empresa,
                            const QStringList &percentuais)
    {
        for (TEdit *e : {f.EditCECod, f.EditCEDes, f.EditGCCod, f.EditGCDes, f.EditGCSigla,
                         f.EditPlPgCod, f.EditPlPgDes, f.EditEmpCod, f.EditEmpDes})
            e->Clear();
        TypeAndLeave(f.EditCECod, categoria);
        TypeAndLeave(f.EditEmpCod, empresa);
        const QList<TEdit *> edits = {f.EditPercCom, f.EditPercDesc, f.EditPercInter,
                                      f.EditPercDed, f.EditPercMin,  f.EditPercMax};
        for (int i = 0; i < edits.size(); ++i) {
            edits[i]->SetFocus();
            edits[i]->Clear();
            TypeText(edits[i], percentuais.value(i));
        }
        QTest::keyClick(f.EditPercMax, Qt::Key_Return);
    }

    static QString Regras()
    {
        return Valor(QStringLiteral(
            "select coalesce(string_agg(comissempparcod || ':' || comisscecod || '=' || "
            "comissperccom::float8 || '/' || comisspercmin::float8 || '/' || "
            "comisspercmax::float8, ' ' order by comissempparcod, comisscecod), '') from comissao "
            "where comisssta = 'A'"));
    }

    static QString Crtc()
    {
        return Valor(QStringLiteral(
            "select coalesce(string_agg(crtcempparcod || ':' || crtccrcod || ':' || crtctccod || "
            "'=' || crtcperccom::float8 || '/' || crtcpercdesc::float8 || '/' || "
            "crtcpercded::float8, ' ' order by crtcempparcod, crtccrcod, crtctccod), '') from "
            "crtc"));
    }

    void TearDown() override
    {
        // A screen left editing by a failed check goes without its closing question.
        delete FormCRCE.data();
        delete FormCRTC.data();
        ExecutaSQL(QStringLiteral("delete from crtc where not (crtcempparcod = 1 and crtccrcod = 1 "
                                  "and crtctccod = 1)"));
        ExecutaSQL(QStringLiteral("update crtc set crtcperccom = 2.5, crtcpercdesc = 0.5, "
                                  "crtcpercded = 0.25"));
        ComissaoTest::TearDown();
    }
};

struct TCasoValidacao
{
    const char *Nome;
    const char *Categoria;
    const char *Empresa;
    QStringList Percentuais; // commission, discount, interval, deduction, minimum, maximum
    const char *Recusa;      // the message; nullptr: stored in the cache
};

// The checks of the row, in order: minimum ≤ commission ≤ maximum with the bounds accepted, a
// blank maximum read as 0; the refusals name both values "#,##0.00" and focus the commission.
TEST_F(TelasComissaoTest, ValidacoesDaRegra)
{
    const TCasoValidacao casos[] = {
        {"sem categoria", "", "1", {"1"}, "Informe a Categoria."},
        {"sem empresa", "1", "", {"1"}, "Informe a Empresa."},
        {"igual ao mínimo", "1", "1", {"2,5", "", "", "", "2,5", "10"}, nullptr},
        {"igual ao máximo", "1", "1", {"10", "", "", "", "2", "10"}, nullptr},
        {"acima do máximo",
         "1",
         "1",
         {"1234,5", "", "", "", "0", "1000"},
         "Perc. comissão informado é maior que o Perc. Máximo.\r\nPerc. Máximo    :1.000,00\r\n"
         "Perc. Informado :1.234,50"},
        {"abaixo do mínimo",
         "1",
         "1",
         {"1,99", "", "", "", "2", "10"},
         "Perc. comissão informado é menor que o Perc. Mínimo.\r\nPerc. Mínimo    :2,00\r\n"
         "Perc. Informado :1,99"},
        {"máximo em branco",
         "1",
         "1",
         {"0,5"},
         "Perc. comissão informado é maior que o Perc. Máximo.\r\nPerc. Máximo    :0,00\r\n"
         "Perc. Informado :0,50"},
        {"máximo em branco, comissão zero", "1", "1", {}, nullptr},
    };
    TFormCRCE &f = AbreTelaAtiva(QStringLiteral("formcrce"), FormCRCE);
    EscolheCategoria(f, Fx::CategoriaVendedor);
    f.tbAlterar->Click();
    ASSERT_TRUE(f.EmEdicao());
    // "." is the decimal separator too, so a second separator is dropped.
    f.EditPercCom->SetFocus();
    TypeText(f.EditPercCom, QStringLiteral("-1.2,5x"));
    EXPECT_EQ(f.EditPercCom->Text(), QStringLiteral("-1,25"));
    for (const TCasoValidacao &c : casos) {
        SCOPED_TRACE(c.Nome);
        if (c.Recusa)
            dialogs.AnswerForm("TFormMens", [&c](TForm &mens) {
                EXPECT_TRUE(mens.DialogText().endsWith(u'\n' + QString::fromUtf8(c.Recusa)))
                    << mens.DialogText().toStdString();
                return mrOk;
            });
        DigitaRegra(f, QString::fromLatin1(c.Categoria), QString::fromLatin1(c.Empresa),
                    c.Percentuais);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(f.Dados->RecordCount(), c.Recusa ? 0 : 1);
        if (!c.Recusa) {
            EXPECT_TRUE(f.EditPercCom->Text().isEmpty()); // the strip emptied
            EXPECT_TRUE(f.EditCECod->hasFocus());
            // Given up (Esc), to start the next case from the stored rules.
            Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
            QTest::keyClick(&f, Qt::Key_Escape);
            EXPECT_EQ(f.Dados->RecordCount(), 0);
            f.tbAlterar->Click();
        } else if (QString::fromUtf8(c.Recusa).startsWith(QLatin1String("Perc."))) {
            EXPECT_TRUE(f.EditPercCom->hasFocus());
        }
    }
    EXPECT_EQ(Regras(), QString()); // nothing written before "Gravar"
}

// The rules saved through the screen: stored with the user's time, crce kept by them, so the
// product becomes sellable; another company's rule of the typed product category loaded by
// "Alterar" (company included) and changed, no row added; a deletion refused while a product
// of the current company uses the category; a category without rules refused by name.
TEST_F(TelasComissaoTest, RegrasGravadasPelaTela)
{
    ExecutaSQL(QStringLiteral("insert into ce (cecod, cedes, cesigla) values (2, 'LINHA DOIS', "
                              "'B') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into comissao (comisssta, comisstipo, comisscatcomcod, "
                              "comisscecod, comissempparcod, comissperccom, comisspercmax) "
                              "values ('A', 'RCA', 1, 2, 2, 7, 10), ('I', 'RCA', 1, 1, 1, 3, 10)"));
    const QString vendavel =
        QStringLiteral("select (count(*) > 0)::int from rca join crce on rcaparcod=:0 and "
                       "crcecrcod=rcacrcod join est on "
                       "estprocod=:1 and crcececod=estcecod and crceempparcod=:2");
    TFormCRCE &f = AbreTelaAtiva(QStringLiteral("formcrce"), FormCRCE);
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EscolheCategoria(f, Fx::CategoriaVendedor);
    EXPECT_EQ(f.EditRCADes->Text(), QStringLiteral("CATEGORIA A"));
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 00000001"));
    ASSERT_EQ(f.Dados->RecordCount(), 1); // the active rules of every company
    EXPECT_EQ(f.Dados->FieldByName(QStringLiteral("cedes")).AsString(),
              QStringLiteral("LINHA DOIS"));
    EXPECT_FALSE(f.Dados->FieldByName(QStringLiteral("empdes")).AsString().isEmpty());

    f.tbAlterar->Click();
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    EXPECT_FALSE(f.tbBuscar->Enabled());
    EXPECT_FALSE(dbvux().InTransaction());
    // The other company's rule: "Alterar" loads it; the new rate changes it.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    TypeAndLeave(f.EditCECod, QStringLiteral("2"));
    TypeAndLeave(f.EditEmpCod, QStringLiteral("1"));
    EXPECT_EQ(f.EditEmpCod->Text(), QStringLiteral("2"));
    EXPECT_EQ(f.EditPercCom->Text(), QStringLiteral("7"));
    EXPECT_TRUE(f.EditPercCom->hasFocus());
    f.EditPercCom->Clear();
    TypeText(f.EditPercCom, QStringLiteral("8,5"));
    f.EditPercMax->SetFocus();
    QTest::keyClick(f.EditPercMax, Qt::Key_Return);
    EXPECT_EQ(f.Dados->RecordCount(), 1);
    // A new rule of the first company with a plan and a client group.
    ExecutaSQL(QStringLiteral("insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) "
                              "values (1, 'GRUPO UM', 'G1') on conflict do nothing"));
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrCancel);
    TypeAndLeave(f.EditCECod, QStringLiteral("2"));
    TypeAndLeave(f.EditEmpCod, QStringLiteral("1"));
    EXPECT_TRUE(f.EditCECod->Text().isEmpty()); // "Cancelar" empties the strip
    TypeAndLeave(f.EditCECod, QStringLiteral("1"));
    TypeAndLeave(f.EditGCCod, QStringLiteral("1"));
    TypeAndLeave(f.EditGCSigla, QStringLiteral("g1"));
    TypeAndLeave(f.EditPlPgCod, QString::number(Fx::PlanoColuna3));
    EXPECT_EQ(f.EditPlPgDes->Text(), QStringLiteral("30 DIAS"));
    TypeAndLeave(f.EditEmpCod, QStringLiteral("1"));
    const QList<TEdit *> percentuais = {f.EditPercCom, f.EditPercDesc, f.EditPercInter,
                                        f.EditPercDed, f.EditPercMin,  f.EditPercMax};
    const QStringList valores = {"4,5", "1", "2", "0,5", "1", "6"};
    for (int i = 0; i < percentuais.size(); ++i)
        TypeAndLeave(percentuais[i], valores[i]);
    f.EditPercMax->SetFocus();
    QTest::keyClick(f.EditPercMax, Qt::Key_Return);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.Dados->RecordCount(), 2);
    EXPECT_EQ(Valor(vendavel, VarArrayOf({Fx::Vendedor, Fx::ProdutoST, Fx::Empresa})),
              QStringLiteral("0"));
    GuardaImagemTela(f, QStringLiteral("FormCRCE"));
    f.tbGravar->Click();
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));
    EXPECT_EQ(Regras(), QStringLiteral("1:1=4.5/1/6 2:2=8.5/0/10"));
    EXPECT_EQ(Valor(QStringLiteral("select comissplpgcod || '/' || comissgrupoclicod || '/' || "
                                   "comissgrupoclisigla || '/' || comisstipo || '/' || "
                                   "(comisscadhorario is not null) from comissao where "
                                   "comissempparcod = 1 and comisssta = 'A'")),
              QStringLiteral("2/1/G1/RCA/true"));
    EXPECT_EQ(Valor(vendavel, VarArrayOf({Fx::Vendedor, Fx::ProdutoST, Fx::Empresa})),
              QStringLiteral("1"));
    EXPECT_EQ(Valor(QStringLiteral("select crceperccom::text from crce where crceempparcod = 2")),
              QStringLiteral("8.5"));

    // A double click loads the row's key; leaving the company asks; "Excluir" is refused while
    // product 100 of the current company has the category.
    f.tbAlterar->Click();
    f.Dados->Locate(QStringLiteral("comissempparcod"), Fx::Empresa);
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    Responde(QStringLiteral("Esta comissão não pode ser excluída enquanto existir produto que a "
                            "utilize."),
             mrOk);
    f.DBGridColDblClick(f.DBGridCol);
    EXPECT_EQ(f.EditCECod->Text(), QStringLiteral("1"));
    EXPECT_EQ(f.EditPlPgCod->Text(), QString::number(Fx::PlanoColuna3));
    EXPECT_TRUE(f.EditEmpCod->hasFocus());
    f.EditPercCom->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.Dados->RecordCount(), 2);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.EmEdicao());

    // A category without rules: "Gravar" refused, naming it.
    EscolheCategoria(f, CategoriaSemRegra);
    EXPECT_TRUE(f.Dados->IsEmpty());
    f.tbAlterar->Click();
    Responde(
        QStringLiteral("Informe ao menos uma Categoria de Comissão para o R.C.A.: CATEGORIA C"),
        mrOk);
    f.tbGravar->Click();
    EXPECT_TRUE(f.EmEdicao());
    // Closing while editing: "Não" gives the cache up and closes.
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormCRCE.isNull());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Two workstations add the same rule: the second save is refused by the one-active-rule key
// with its text, keeps its cache and the editing mode; one row remains.
TEST_F(TelasComissaoTest, DuasEstacoesUmaRegra)
{
    TFormCRCE &f = AbreTelaAtiva(QStringLiteral("formcrce"), FormCRCE);
    EscolheCategoria(f, Fx::CategoriaVendedor);
    f.tbAlterar->Click();
    DigitaRegra(f, QStringLiteral("1"), QStringLiteral("1"), {"5", "", "", "", "", "10"});
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral(
            "insert into comissao (comisssta, comisstipo, comisscatcomcod, comisscecod, "
            "comissempparcod, comissperccom, comisspercmax) values ('A', 'RCA', 1, 1, 1, 6, 10)"));
        outra.ExecSQL();
    }
    Responde(QStringLiteral("Registro já cadastrado em Comissões."), mrOk);
    f.tbGravar->Click();
    EXPECT_TRUE(f.EmEdicao());
    EXPECT_TRUE(f.Dados->UpdatesPending());
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Regras(), QStringLiteral("1:1=6/0/10"));
    // Given up: the grid shows the other workstation's rule.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    ASSERT_EQ(f.Dados->RecordCount(), 1);
    EXPECT_EQ(f.Dados->FieldByName(QStringLiteral("comissperccom")).AsFloat(), 6.0);
}

// The commissions by collection type: only the current company's rows; while editing no
// transaction is open, so another workstation's statement does not wait and this
// workstation's other statements survive "Desistir"; the existing row's rates loaded by
// "Alterar"; a refused save says why and keeps the cache; then saved.
TEST_F(TelasComissaoTest, ComissoesPorTipoDeCobranca)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc) values (2, 'BOLETO', "
                              "'S', 'BO') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into crtc values (2, 1, 1, 9, 0, 0)"));
    TFormCRTC &f = AbreTelaAtiva(QStringLiteral("formcrtc"), FormCRTC);
    EscolheCategoria(f, Fx::CategoriaVendedor);
    ASSERT_EQ(f.Dados->RecordCount(), 1); // the other company's row is not shown
    EXPECT_EQ(f.Dados->FieldByName(QStringLiteral("CrtctcDes")).AsString(),
              QStringLiteral("CARTEIRA"));

    f.tbAlterar->Click();
    ASSERT_TRUE(f.EmEdicao());
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_TRUE(f.Edit1->hasFocus());
    Responde(QStringLiteral("Informe o Tipo de Cobrança."), mrOk);
    f.Edit4->SetFocus();
    QTest::keyClick(f.Edit4, Qt::Key_Return);
    EXPECT_TRUE(f.Edit1->hasFocus());
    // The existing row: "Alterar" loads its rates.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    TypeAndLeave(f.Edit1, QStringLiteral("1"));
    EXPECT_EQ(f.EditCEDes->Text(), QStringLiteral("CARTEIRA"));
    EXPECT_EQ(f.Edit2->Text(), QStringLiteral("2,5"));
    EXPECT_TRUE(f.Edit2->hasFocus());
    TypeAndLeave(f.Edit2, QStringLiteral("3"));
    f.Edit4->SetFocus();
    QTest::keyClick(f.Edit4, Qt::Key_Return);
    TypeAndLeave(f.Edit1, QStringLiteral("2"));
    TypeAndLeave(f.Edit2, QStringLiteral("1,5"));
    f.Edit4->SetFocus();
    QTest::keyClick(f.Edit4, Qt::Key_Return);
    EXPECT_EQ(f.Dados->RecordCount(), 2);
    GuardaImagemTela(f, QStringLiteral("FormCRTC"));

    // Meanwhile: another workstation changes the stored row (it would wait on a lock held by
    // an open transaction of this screen) and this workstation's other screen writes.
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral("set lock_timeout = '300ms'"));
        outra.ExecSQL();
        outra.SQL().SetText(QStringLiteral("update crtc set crtcpercded = 0.75 where "
                                           "crtcempparcod = 1 and crtctccod = 1"));
        EXPECT_NO_THROW(outra.ExecSQL());
        outra.SQL().SetText(QStringLiteral("reset lock_timeout"));
        outra.ExecSQL();
    }
    ExecutaSQL(QStringLiteral("insert into crtc values (1, 2, 1, 4, 0, 0)"));
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_EQ(f.Dados->RecordCount(), 1);
    EXPECT_EQ(Crtc(), QStringLiteral("1:1:1=2.5/0.5/0.75 1:2:1=4/0/0 2:1:1=9/0/0"));

    // A save the database refuses (the same row added by another workstation): shown, the
    // cache and the editing mode kept, no transaction left; once cleared, saved.
    f.tbAlterar->Click();
    TypeAndLeave(f.Edit1, QStringLiteral("2"));
    TypeAndLeave(f.Edit2, QStringLiteral("1,5"));
    f.Edit4->SetFocus();
    QTest::keyClick(f.Edit4, Qt::Key_Return);
    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral("insert into crtc values (1, 1, 2, 7, 0, 0)"));
        outra.ExecSQL();
    }
    Responde(QStringLiteral("Registro já cadastrado em Comissões por Tipo de Cobrança."), mrOk);
    f.tbGravar->Click();
    EXPECT_TRUE(f.EmEdicao());
    EXPECT_TRUE(f.Dados->UpdatesPending());
    EXPECT_FALSE(dbvux().InTransaction());
    ExecutaSQL(QStringLiteral("delete from crtc where crtcempparcod = 1 and crtccrcod = 1 and "
                              "crtctccod = 2"));
    f.tbGravar->Click();
    EXPECT_FALSE(f.EmEdicao());
    EXPECT_EQ(Crtc(), QStringLiteral("1:1:1=2.5/0.5/0.75 1:1:2=1.5/0/0 1:2:1=4/0/0 2:1:1=9/0/0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
