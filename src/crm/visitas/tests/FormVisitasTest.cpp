#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/grids/GridCustomizado.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/visitas/FrmManVisitas.h"
#include "crm/visitas/FrmManVisitasVisu.h"
#include "crm/visitas/FrmReagVisitas.h"
#include "crm/visitas/tests/FixtureVisitas.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/TestInput.h"

#include <QApplication>

#include <stdexcept>

namespace {

// The visit screens driven as a user would, over the visits' fixture; every visit written is
// put back afterwards so the fixture stays as the other tests expect it.
class FormVisitasTest : public ConsultaVisitasTest
{
protected:
    void SetUp() override
    {
        ConsultaVisitasTest::SetUp();
        Sessao.Login = QStringLiteral("ana");
        Sessao.CodigoUsuario = F::Vendedor;
        ExecutaSQL(QStringLiteral("create temp table visitas_antes as select * from visitas"));
        LimpaRegistroTelas();
        RegistrarTelasCRM();
    }

    void TearDown() override
    {
        for (TForm *tela : {static_cast<TForm *>(FrmManVisitas.data()),
                            static_cast<TForm *>(FrmReagVisitas.data())})
            delete tela;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        ExecutaSQL(QStringLiteral("delete from visitas"));
        ExecutaSQL(QStringLiteral("insert into visitas select * from visitas_antes"));
        ExecutaSQL(QStringLiteral("drop table visitas_antes"));
    }

    // Each message the screen shows is answered and its text kept.
    void Mensagem(TScriptedDialogs &dialogs)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [this](TForm &mens) -> TModalResult {
            // The login's line first, then the text.
            const QString texto = static_cast<TFormMens &>(mens).DialogText();
            mensagens << texto.mid(texto.indexOf(QLatin1Char('\n')) + 1).simplified();
            return mrOk;
        });
    }

    static QString Coluna(TQuery *q, const char *campo)
    {
        QStringList valores;
        for (q->First(); !q->Eof(); q->Next())
            valores << q->FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
        q->First();
        return valores.join(QLatin1Char(' '));
    }

    static void VaiPara(TQuery *q, const char *campo, int valor)
    {
        ASSERT_TRUE(q->Locate(QString::fromLatin1(campo), Variant(valor)));
    }

    // The pending visits as client:seller:type:nature:text:scheduled.
    static QString Pendentes()
    {
        return Esperado("select visitas_cliparcod || ':' || visitas_cod_vendedor || ':' || "
                        "coalesce(visitas_tipo, '-') || ':' || coalesce(visitas_nat, '-') || ':' "
                        "|| coalesce(visitas_obs, '-') || ':' || to_char(visitas_data_agendamento, "
                        "'YYYY-MM-DD HH24:MI') from visitas where visitas_data_realizacao is null "
                        "order by visitas_cliparcod");
    }

    // The screen opened by its key, as the menu does, and made the active window.
    template <class T> T &Abre(const char *chave, QPointer<T> &tela)
    {
        EXPECT_EQ(AbreChaveMenu(QString::fromLatin1(chave)), TResultadoAbertura::Aberta);
        if (!tela)
            throw std::runtime_error("tela não aberta");
        QApplication::setActiveWindow(tela);
        return *tela;
    }

    QStringList mensagens;
};

} // namespace

// "Manutenção de visitas" opened by its key: a filter typed, "Selecionar", the visits with their
// totals and text, three clients marked and scheduled (two rescheduled in place, one new), the
// panel's seller recorded, nothing written without a mark, the title search and the popup.
TEST_F(FormVisitasTest, ManutencaoDeVisitasComoUsuario)
{
    TScriptedDialogs dialogs;
    TFrmManVisitas &f = Abre("frmmanvisitas", FrmManVisitas);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de visitas - [ANA]")));
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetFiltro);
    EXPECT_EQ(f.ComboSit->Items().Strings(f.ComboSit->ItemIndex()), QStringLiteral("Todas"));
    EXPECT_EQ(f.ComboOrdem->Items().Strings(f.ComboOrdem->ItemIndex()), QStringLiteral("Razão"));
    EXPECT_TRUE(f.CheckQdataUC->Checked());
    EXPECT_FALSE(f.EditQtdeAnimais2->isVisibleTo(&f));
    f.ComboFlagQtde->setCurrentIndex(2);
    Q_EMIT f.ComboFlagQtde->activated(2);
    EXPECT_TRUE(f.EditQtdeAnimais2->isVisibleTo(&f));
    f.ComboFlagQtde->setCurrentIndex(0);
    Q_EMIT f.ComboFlagQtde->activated(0);
    EXPECT_FALSE(f.BtnIncluir->Enabled());
    GuardaImagemTela(f, QStringLiteral("crm-visitas-filtro"));

    // Clients of São Paulo, by code: the inactive one has visits but is not offered.
    TypeAndLeave(f.EditUF, QStringLiteral("sp"));
    EXPECT_EQ(f.EditUF->Text(), QStringLiteral("SP"));
    f.ComboOrdemV->SetItemIndex(0);
    f.ComboOrdem->SetItemIndex(1);
    f.tbSelecionar->Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetVisitas);
    EXPECT_EQ(Coluna(f.QVisitas, "visitas_cod"), QStringLiteral("1 2 3 6"));
    EXPECT_EQ(Coluna(f.QCliSV, "cliparcod"), QStringLiteral("20 23"));
    const QStringList totais{"4", "2", "2", "2", "0", "1", "1", "R$ 90,00"};
    for (int i = 0; i < totais.size(); ++i)
        EXPECT_EQ(f.LabelsTotais[i]->Caption(), totais[i]) << i;
    ExecutaSQL(QStringLiteral("update visitas set visitas_obs = 'LEVAR AMOSTRAS' where "
                              "visitas_cod = 2"));
    VaiPara(f.QVisitas, "visitas_cod", 2);
    EXPECT_EQ(f.MemoObs->Text(), QStringLiteral("LEVAR AMOSTRAS"));
    GuardaImagemTela(f, QStringLiteral("crm-visitas-visitas"));

    // The popup: the second item named by the row, never enabled; "Visualizar" opens the
    // visit's sheet in management mode, where the date is corrected and a comment written.
    f.PopupMenu1Popup(f.PopupMenu1);
    EXPECT_EQ(f.Expurgar1->Caption(), QStringLiteral("Lista Marrom"));
    EXPECT_FALSE(f.Expurgar1->Enabled());
    ExecutaSQL(QStringLiteral("insert into usu (usulogin, usufunparcod) values ('ana', 10)"));
    ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, privmenuform) "
                              "values ('ana', 'S', 'N', 'N', 'frmmanvisitas')"));
    dialogs.AnswerForm(QStringLiteral("TFrmManVisitasVisu"), [](TForm &form) -> TModalResult {
        auto &folha = static_cast<TFrmManVisitasVisu &>(form);
        EXPECT_EQ(folha.DBEditCodigo->Text(), QStringLiteral("2"));
        EXPECT_EQ(folha.ComboTipo->Text(), QStringLiteral("Retorno"));
        EXPECT_EQ(folha.LabelCodPedido->Caption(), QStringLiteral(" Código => 700"));
        EXPECT_EQ(folha.StatusBar1->Panels()[2].Text(), QStringLiteral("PESO TOTAL: 0"));
        GuardaImagemTela(folha, QStringLiteral("crm-folha-visita-lista"));
        // The rights of the list's screen: may alter, may not delete.
        EXPECT_TRUE(folha.BtnAlterar->isEnabled());
        EXPECT_FALSE(folha.BtnExcluir->isEnabled());
        folha.BtnAlterar->click();
        folha.QVisita->FieldByName(QStringLiteral("visitas_data_agendamento"))
            .SetValue(QDateTime(QDate(2026, 2, 4), QTime(9, 0)));
        folha.BtnGravar->click();
        folha.BtnIncluirCom->click();
        folha.MemoComentario->setPlainText(QStringLiteral("Confirmar entrega"));
        folha.BtnGravarCom->click();
        return mrCancel;
    });
    f.Visualizar1->Click();
    EXPECT_EQ(Esperado("select to_char(visitas_data_agendamento, 'DD/MM HH24') || ' ' || "
                       "vc_comentario || ' ' || vc_c_usuparcod from visitas join visita_comentario "
                       "on vc_visitas_cod = visitas_cod where visitas_cod = 2"),
              QStringLiteral("04/02 09 Confirmar entrega 10"));
    ExecutaSQL(QStringLiteral("delete from visita_comentario"));
    ExecutaSQL(QStringLiteral("delete from usu where usulogin = 'ana'"));
    ExecutaSQL(QStringLiteral("delete from priv where privusulogin = 'ana'"));

    // Every client (limit typed), nothing marked: nothing written.
    f.EditUF->SetText(QString());
    TypeAndLeave(f.EditNumRegistros, QStringLiteral("10"));
    f.tbSelecionar->Click();
    EXPECT_EQ(Coluna(f.QCliSV, "cliparcod"), QStringLiteral("20 21 23"));
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(), QStringLiteral("Qtde de clientes : 3"));
    EXPECT_TRUE(f.BtnIncluir->Enabled());
    const QString antes = Pendentes();
    f.PageControl1->SetActivePage(f.TabSheetLancamento);
    Mensagem(dialogs);
    f.BtnIncluir->Click();
    EXPECT_EQ(mensagens.takeLast(), QStringLiteral("Marque algum cliente."));
    EXPECT_EQ(Pendentes(), antes);

    // The title search.
    dialogs.AnswerInput(QStringLiteral("del"));
    f.DBGridCli->OnTitleClick(f.DBGridCli->Columns().Items(3));
    EXPECT_EQ(f.QCliSV->FieldByName(QStringLiteral("cliparcod")).AsInteger(), 23);
    dialogs.AnswerInput(QStringLiteral("zzz"));
    Mensagem(dialogs);
    f.DBGridCli->OnTitleClick(f.DBGridCli->Columns().Items(3));
    EXPECT_EQ(dialogs.Records()[dialogs.Records().size() - 2].Caption,
              QStringLiteral("Busca de Cliente"));
    EXPECT_EQ(mensagens.takeLast(), QStringLiteral("Cliente não encontrado."));

    // The three clients marked by double click and scheduled, the panel's seller empty: the
    // logged user is the seller; the two pending visits are changed, one visit is added.
    for (int cliente : {20, 21, 23}) {
        VaiPara(f.QCliSV, "cliparcod", cliente);
        f.DBGridCli->OnDblClick(f.DBGridCli);
    }
    EXPECT_EQ(Coluna(f.QCliSV, "chk"), QStringLiteral("X X X"));
    f.MemoObsVi->SetText(QStringLiteral("APRESENTAR LINHA NOVA"));
    f.ComboNat->SetItemIndex(1);
    f.DtVisita->SetDateTime(QDateTime(QDate(2026, 9, 14), QTime(15, 30)));
    const int total = RetornaValorSQL(QStringLiteral("select count(*) from visitas")).AsInteger();
    f.BtnIncluir->Click();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from visitas")).AsInteger(),
              total + 1);
    EXPECT_EQ(Pendentes(), QStringLiteral("20:10:N:E:APRESENTAR LINHA NOVA:2026-09-14 15:30 "
                                          "21:10:N:E:APRESENTAR LINHA NOVA:2026-09-14 15:30 "
                                          "22:10:N:-:-:2026-03-21 09:00 "
                                          "23:10:N:E:APRESENTAR LINHA NOVA:2026-09-14 15:30"));
    EXPECT_EQ(Esperado("select visitas_cod from visitas where visitas_cliparcod = 20 and "
                       "visitas_data_realizacao is null"),
              QStringLiteral("1"));
    // The list read again: the marks are gone.
    EXPECT_EQ(Coluna(f.QCliSV, "chk"), QStringLiteral("  "));

    // All marked by the title, the panel's seller typed: he is the visits' seller.
    TypeAndLeave(f.EditVendAg, QStringLiteral("11"));
    EXPECT_EQ(f.EditVendAgDes->Text(), QStringLiteral("VENDEDOR DOIS"));
    f.DBGridCli->OnTitleClick(f.DBGridCli->Columns().Items(0));
    EXPECT_EQ(Coluna(f.QCliSV, "chk"), QStringLiteral("X X X"));
    f.BtnIncluir->Click();
    EXPECT_EQ(Esperado("select string_agg(distinct visitas_cod_vendedor::text, ',') from visitas "
                       "where visitas_data_realizacao is null and visitas_cliparcod <> 22"),
              QStringLiteral("11"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    f.PageControl1->SetActivePage(f.TabSheetLancamento);
    GuardaImagemTela(f, QStringLiteral("crm-visitas-lancamento"));
}

// A failure while scheduling writes none of the marked clients and is shown.
TEST_F(FormVisitasTest, AgendamentoRecusadoNaoGravaNenhum)
{
    TScriptedDialogs dialogs;
    TFrmManVisitas &f = Abre("frmmanvisitas", FrmManVisitas);
    f.ComboOrdem->SetItemIndex(1);
    f.tbSelecionar->Click();
    f.DBGridCli->OnTitleClick(f.DBGridCli->Columns().Items(0));
    // The third client's visit is refused by the database.
    ExecutaSQL(QStringLiteral("alter table visitas add constraint visitas_teste check "
                              "(visitas_cliparcod <> 23 or visitas_obs is null)"));
    f.MemoObsVi->SetText(QStringLiteral("X"));
    const QString antes = Pendentes();
    Mensagem(dialogs);
    f.BtnIncluir->Click();
    ExecutaSQL(QStringLiteral("alter table visitas drop constraint visitas_teste"));
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Valor não permitido em visitas.")});
    EXPECT_EQ(Pendentes(), antes);
    EXPECT_FALSE(dbvux().InTransaction());
    // The marks stay for another try.
    EXPECT_EQ(Coluna(f.QCliSV, "chk"), QStringLiteral("X X X"));
    EXPECT_TRUE(f.BtnIncluir->Enabled());
}

// "Reagendamento de visitas" opened by its key: pending visits only, two marked and moved to
// the picker's date and time (nothing else changes), the title unmarking all, the seller
// filter.
TEST_F(FormVisitasTest, ReagendamentoDeVisitasComoUsuario)
{
    TScriptedDialogs dialogs;
    TFrmReagVisitas &f = Abre("frmreagvisitas", FrmReagVisitas);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Reagendamento de visitas")));
    EXPECT_FALSE(f.ComboSit->isVisibleTo(&f));
    EXPECT_FALSE(f.EditVisita->isVisibleTo(&f));
    EXPECT_EQ(f.PageControl1->PageCount(), 2);
    f.ComboOrdemV->SetItemIndex(0);
    f.tbSelecionar->Click();
    EXPECT_EQ(Coluna(f.QVisitas, "visitas_cod"), QStringLiteral("1 5 6"));
    EXPECT_EQ(f.LabelsTotais[2]->Caption(), QStringLiteral("0"));

    // Double click marks only on the marking column.
    VaiPara(f.QVisitas, "visitas_cod", 1);
    f.DBGridVisitas->SetSelectedIndex(3);
    f.DBGridVisitas->OnDblClick(f.DBGridVisitas);
    EXPECT_EQ(Coluna(f.QVisitas, "check"), QStringLiteral("  "));
    f.DBGridVisitas->SetSelectedIndex(0);
    for (int visita : {1, 5}) {
        VaiPara(f.QVisitas, "visitas_cod", visita);
        f.DBGridVisitas->OnDblClick(f.DBGridVisitas);
    }
    EXPECT_EQ(Coluna(f.QVisitas, "check"), QStringLiteral("X X "));
    GuardaImagemTela(f, QStringLiteral("crm-reagendamento-visitas"));
    const QString antes = Pendentes();
    f.DtVisita->SetDateTime(QDateTime(QDate(2026, 10, 5), QTime(8, 15)));
    f.BtnReagendar->Click();
    EXPECT_EQ(Pendentes(), QStringLiteral("20:10:N:-:-:2026-10-05 08:15 "
                                          "21:11:-:-:-:2026-10-05 08:15 "
                                          "22:10:N:-:-:2026-03-21 09:00"));
    EXPECT_NE(Pendentes(), antes);
    EXPECT_EQ(Coluna(f.QVisitas, "check"), QStringLiteral("  "));

    // Marked and unmarked by the title: nothing counts as marked.
    f.DBGridVisitas->OnTitleClick(f.DBGridVisitas->Columns().Items(0));
    EXPECT_EQ(Coluna(f.QVisitas, "check"), QStringLiteral("X X X"));
    f.DBGridVisitas->OnTitleClick(f.DBGridVisitas->Columns().Items(0));
    Mensagem(dialogs);
    f.BtnReagendar->Click();
    EXPECT_EQ(mensagens.takeLast(), QStringLiteral("Marque algum cliente."));

    // The title search of this screen.
    dialogs.AnswerInput(QStringLiteral("gam"));
    f.DBGridVisitas->OnTitleClick(f.DBGridVisitas->Columns().Items(6));
    EXPECT_EQ(dialogs.Records().last().Caption, QStringLiteral("Busca de Documentos"));
    EXPECT_EQ(f.QVisitas->FieldByName(QStringLiteral("visitas_cod")).AsInteger(), 6);

    // The seller (sellers only) narrows the list to the visits he scheduled.
    f.PageControl1->SetActivePage(f.TabSheetFiltro);
    TypeAndLeave(f.EditVend, QStringLiteral("11"));
    EXPECT_EQ(f.EditVendDes->Text(), QStringLiteral("VENDEDOR DOIS"));
    f.tbSelecionar->Click();
    EXPECT_EQ(Coluna(f.QVisitas, "visitas_cod"), QStringLiteral("5"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
