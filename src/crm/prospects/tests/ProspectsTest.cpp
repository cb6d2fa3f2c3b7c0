#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/grids/GridCustomizado.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/prospects/ConsultaProspects.h"
#include "crm/prospects/FormAdmProspect.h"
#include "crm/visitas/tests/FixtureVisitas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ImagemTela.h"

#include <QApplication>

#include <functional>

namespace {

// Clients of sales area 1 beside the visits' fixture, all of São Paulo in line of business 1:
// 30 with no document (no herd, registered 01/03), 31 with an invalid CPF (herd 40, 05/03), 32
// with a valid CNPJ (herd 120, 10/03, trade name "FAZENDA 50%"); 33 has a cancelled invoice, 34
// an order, 35 a purchase order, 36 a title, 37 a document; 38 is of no sales area. 30 has
// visit 300 with a comment, 31 visit 301.
class ProspectsTest : public ConsultaVisitasTest
{
protected:
    static void SetUpTestSuite()
    {
        ConsultaVisitasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from par where parcod = 30")))
            return;
        for (const char *sql : {
                 "insert into ra (racod, rades) values (1, 'AGROPECUARIA') on conflict do "
                 "nothing",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parsit, "
                 "pardcad) select c, d, f, doc, 3550308, 'A', cast(dt as date) from (values "
                 "(30, 'PROSPECT SEM DOC', '', '', '2026-03-01'), (31, 'PROSPECT CPF INVALIDO', "
                 "'', '12345678900', '2026-03-05'), (32, 'PROSPECT CNPJ', 'FAZENDA 50%', "
                 "'11222333000181', '2026-03-10'), (33, 'NOTA CANCELADA', '', '', "
                 "'2026-03-01'), (34, 'COM PEDIDO', '', '', '2026-03-01'), (35, 'COM COMPRA', "
                 "'', '', '2026-03-01'), (36, 'COM TITULO', '', '', '2026-03-01'), (37, 'COM "
                 "DOCUMENTO', '', '', '2026-03-01'), (38, 'SEM AREA', '', '', '2026-03-01')) as "
                 "x(c, d, f, doc, dt)",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, "
                 "cli_pv_desc, cli_av_codigo, cli_cabecas_gado, cliracod) select c, 1, 1, 10, "
                 "'S', 1, 1, 60, 'N', 'N', 0, case when c = 38 then null else 1 end, case c "
                 "when 31 then 40 when 32 then 120 end, 1 from generate_series(30, 38) as c",
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                 "nfsta, nftipoemissao, nfrcaparcod, nfplpgcod, nftccod, nfdlan, nfvc) values "
                 "(830, 1, 33, 830, '1', 9002, 'EX', 'P', 10, 1, 1, now(), 10)",
                 "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt) values (1, 834, "
                 "34, 'NC', 5)",
                 "insert into pc (pcempparcod, pcforparcod) values (1, 35)",
                 "insert into cpr (cprempparcod, cprcod, cprparcod) values (1, 836, 36)",
                 "insert into doc (docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv, "
                 "doctccod) values (1, 37, 'CRC', 'LA', current_date, 10, 1)",
                 "insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, "
                 "visitas_data_realizacao, visitas_cod_vendedor, visitas_cod_vendedor_realizou, "
                 "visitas_nat, visitas_tentativa, visitas_obs) values (300, 30, '2026-03-02 "
                 "09:00', '2026-03-02 10:00', 10, 10, 'I', 'S', 'GOSTOU DO CATALOGO'), (301, 31, "
                 "'2026-03-06 09:00', '2026-03-06 10:00', 10, 10, 'E', 'N', null)",
                 "insert into visita_comentario (vc_id, vc_visitas_cod, vc_comentario, "
                 "vc_c_usuparcod, vc_c_lido, vc_r_lida) values (3000, 300, 'LIGAR', 10, 'N', "
                 "'N')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // Another prospect like 30 (no document, no visit).
    static void CriaProspect(int codigo)
    {
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf, parmuncod, parsit, "
                                  "pardcad) values (:0, 'OUTRO PROSPECT', '', 3550308, 'A', "
                                  "current_date)"),
                   VarArrayOf({codigo}));
        ExecutaSQL(QStringLiteral("insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, "
                                  "clicontricms, cli_plano_pagamento, clitccod, clipz, clibloq, "
                                  "cli_usa_juros_desc, cli_pv_desc, cli_av_codigo, cliracod) "
                                  "values (:0, 1, 1, 10, 'S', 1, 1, 60, 'N', 'N', 0, 1, 1)"),
                   VarArrayOf({codigo}));
    }

    static QString Prospects(const TFiltrosProspects &f)
    {
        TSQLParametrizado sql;
        TConsultaProspects::MontaSQL(f, sql);
        return Codigos(*Abre(sql), "cliparcod");
    }

    // What is left of a prospect: "par:cli:visits:comments" counts, the party's situation.
    static QString Restos(int codigo)
    {
        return Esperado(qPrintable(
            QStringLiteral("select (select count(*) from par where parcod = %1) || ':' || "
                           "(select count(*) from cli where cliparcod = %1) || ':' || (select "
                           "count(*) from visitas where visitas_cliparcod = %1) || ':' || (select "
                           "count(*) from visita_comentario join visitas on "
                           "vc_visitas_cod = visitas_cod where visitas_cliparcod = %1) || ':' || "
                           "coalesce((select parsit from par where parcod = %1), '-')")
                .arg(codigo)));
    }
};

} // namespace

// The prospect rule and every filter, each case against the same prospects: any invoice (even a
// cancelled one), order, purchase order, title or document makes a client no prospect; typed
// values are bound (a quote or "%" is text); a missing herd size counts as 0; a registration
// period takes both whole days.
TEST_F(ProspectsTest, SelecaoDeProspects)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TFiltrosProspects &)> ajusta;
        const char *esperado;
    };
    const Caso casos[] = {
        {"todos", [](TFiltrosProspects &) {}, "30 31 32"},
        {"decrescente", [](TFiltrosProspects &f) { f.Crescente = false; }, "32 31 30"},
        {"limite", [](TFiltrosProspects &f) { f.Limite = QStringLiteral("2"); }, "30 31"},
        {"entre só o segundo",
         [](TFiltrosProspects &f) {
             f.ItemAnimais = 2;
             f.Animais2 = QStringLiteral("50");
         },
         "30 31"},
        {"maior ou igual", [](TFiltrosProspects &f) { f.Animais1 = QStringLiteral("100"); }, "32"},
        {"período",
         [](TFiltrosProspects &f) {
             f.QualquerData = false;
             f.CadastroInicial = QDate(2026, 3, 5);
             f.CadastroFinal = QDate(2026, 3, 10);
         },
         "31 32"},
        {"cpf", [](TFiltrosProspects &f) { f.Documento = 1; }, "30 31"},
        {"cnpj", [](TFiltrosProspects &f) { f.Documento = 2; }, "32"},
        {"busca parte do número",
         [](TFiltrosProspects &f) {
             f.CampoBusca = 2;
             f.Busca = QStringLiteral("22333");
         },
         "32"},
        {"busca com aspa",
         [](TFiltrosProspects &f) {
             f.CampoBusca = 2;
             f.Busca = QStringLiteral("1' or '1'='1");
         },
         ""},
        {"busca fantasia com %",
         [](TFiltrosProspects &f) {
             f.CampoBusca = 1;
             f.Busca = QStringLiteral("a 50%");
         },
         "32"},
        {"busca % literal", [](TFiltrosProspects &f) { f.Busca = QStringLiteral("%"); }, ""},
        {"busca razão sem caixa",
         [](TFiltrosProspects &f) { f.Busca = QStringLiteral("prospect c"); }, "31 32"},
        {"uf", [](TFiltrosProspects &f) { f.UF = QStringLiteral("rj'"); }, ""},
        {"cliente", [](TFiltrosProspects &f) { f.Cliente = QStringLiteral("31"); }, "31"},
    };
    for (const Caso &c : casos) {
        TFiltrosProspects f;
        f.Ordem = 0; // "Código"
        c.ajusta(f);
        EXPECT_EQ(Prospects(f), QString::fromLatin1(c.esperado)) << c.nome;
    }
    TFiltrosProspects f;
    f.Grupo = QStringLiteral("1;");
    try {
        Prospects(f);
        ADD_FAILURE() << "código inválido aceito";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Código inválido: 1;"));
    }
}

// Removal: without a valid document the prospect goes with its visits and comments; with a
// valid CNPJ it is only inactivated. A failure on the third undoes the first two.
TEST_F(ProspectsTest, ExclusaoDeProspects)
{
    // Party 31 is also the seller of another client's visit: it cannot be deleted.
    ExecutaSQL(QStringLiteral("insert into visitas (visitas_cod, visitas_cliparcod, "
                              "visitas_data_agendamento, visitas_data_realizacao, "
                              "visitas_cod_vendedor) values (302, 20, now(), now(), 31)"));
    try {
        TConsultaProspects::ExcluiProspects({30, 32, 31});
        ADD_FAILURE() << "a exclusão recusada passou";
    } catch (const Exception &) {
    }
    EXPECT_EQ(Restos(30), QStringLiteral("1:1:1:1:A"));
    EXPECT_EQ(Restos(32), QStringLiteral("1:1:0:0:A"));
    EXPECT_EQ(Restos(31), QStringLiteral("1:1:1:0:A"));

    ExecutaSQL(QStringLiteral("delete from visitas where visitas_cod = 302"));
    EXPECT_TRUE(TConsultaProspects::ExcluiProspects({30, 31, 32}).isEmpty());
    EXPECT_EQ(Restos(30), QStringLiteral("0:0:0:0:-"));
    EXPECT_EQ(Restos(31), QStringLiteral("0:0:0:0:-"));
    EXPECT_EQ(Restos(32), QStringLiteral("1:1:0:0:I"));
}

// A prospect given an order by another station after the list was read is no longer one: it is
// left untouched and named; the others go.
TEST_F(ProspectsTest, ProspectQueVirouCliente)
{
    CriaProspect(40);
    CriaProspect(41);
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt) values "
                       "(1, 940, 40, 'AB', 5)"));
    EXPECT_EQ(TConsultaProspects::ExcluiProspects({40, 41}), QList<int>({40}));
    EXPECT_EQ(Restos(40), QStringLiteral("1:1:0:0:A"));
    EXPECT_EQ(Restos(41), QStringLiteral("0:0:0:0:-"));
}

// The screen as a user meets it, opened by its key: the filter typed, "Selecionar", the visits of
// the current prospect in the memo, the title search, two prospects marked by double click and
// removed after the question; a refused removal is shown and leaves the list and its marks.
TEST_F(ProspectsTest, AdministracaoComoUsuario)
{
    CriaProspect(42);
    CriaProspect(43);
    CriaProspect(44);
    ExecutaSQL(QStringLiteral(
        "insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, "
        "visitas_data_realizacao, visitas_cod_vendedor, visitas_cod_vendedor_realizou, "
        "visitas_nat, visitas_tentativa, visitas_obs) values (342, 42, '2026-03-02 09:00', "
        "'2026-03-02 10:00', 10, 10, 'I', 'S', 'GOSTOU')"));
    Sessao.Login = QStringLiteral("ana");
    LimpaRegistroTelas();
    RegistrarTelasCRM();
    QStringList mensagens;
    TScriptedDialogs dialogs;
    auto responde = [&](TModalResult r) {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagens, r](TForm &mens) {
            const QString texto = static_cast<TFormMens &>(mens).DialogText();
            mensagens << texto.mid(texto.indexOf(QLatin1Char('\n')) + 1).simplified();
            return r;
        });
    };
    ASSERT_EQ(AbreChaveMenu(QStringLiteral("formadmprospect")), TResultadoAbertura::Aberta);
    ASSERT_TRUE(FormAdmProspect);
    TFormAdmProspect &f = *FormAdmProspect;
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Administração de Prospects")));
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetFiltro);
    EXPECT_EQ(f.EditNumRegistros->Text(), QStringLiteral("1000"));
    EXPECT_TRUE(f.CheckQdata->Checked());
    EXPECT_EQ(f.ComboOrdem->Items().Count(), 8);
    GuardaImagemTela(f, QStringLiteral("crm-prospects-filtro"));

    f.EditBusca->SetText(QStringLiteral("outro"));
    f.tbSelecionar->Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetClientes);
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(), QStringLiteral("3"));
    ASSERT_TRUE(f.QueryCli->Locate(QStringLiteral("cliparcod"), Variant(42)));
    EXPECT_EQ(f.MemoVisita->Lines().Strings(0), QStringLiteral("Cod :342"));
    EXPECT_EQ(f.MemoVisita->Lines().Strings(4), QStringLiteral("Natureza :Interna"));
    EXPECT_EQ(f.MemoVisita->Lines().Strings(5), QStringLiteral("Tentativa :Sim"));
    EXPECT_EQ(f.MemoVisita->Lines().Strings(6), QStringLiteral("Observação :GOSTOU"));
    dialogs.AnswerInput(QStringLiteral("44"));
    f.DBGridCli->OnTitleClick(f.DBGridCli->Columns().Items(1));
    EXPECT_EQ(f.QueryCli->FieldByName(QStringLiteral("cliparcod")).AsInteger(), 44);
    EXPECT_TRUE(f.MemoVisita->Text().isEmpty());

    // The marking column's title marks every row, then unmarks them.
    f.DBGridCli->OnTitleClick(f.DBGridCli->Columns().Items(0));
    EXPECT_EQ(f.QueryCli->FieldByName(QStringLiteral("check")).AsString(), QStringLiteral("X"));
    EXPECT_FALSE(f.Processando());
    f.DBGridCli->OnTitleClick(f.DBGridCli->Columns().Items(0));
    for (int c : {42, 43}) {
        ASSERT_TRUE(f.QueryCli->Locate(QStringLiteral("cliparcod"), Variant(c)));
        f.DBGridCli->OnDblClick(f.DBGridCli);
    }
    GuardaImagemTela(f, QStringLiteral("crm-prospects-lista"));
    // Party 43 still sells in another client's visit: the removal is refused, nothing goes.
    ExecutaSQL(QStringLiteral("insert into visitas (visitas_cod, visitas_cliparcod, "
                              "visitas_data_agendamento, visitas_data_realizacao, "
                              "visitas_cod_vendedor) values (343, 20, now(), now(), 43)"));
    responde(mrYes);
    responde(mrOk);
    f.tbExcluir->Click();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[0],
              QStringLiteral("Tem certeza que deseja excluir os prospects marcados?"));
    EXPECT_TRUE(mensagens[1].startsWith(QStringLiteral("Exclusão Rejeitada")))
        << qPrintable(mensagens[1]);
    EXPECT_EQ(Restos(42), QStringLiteral("1:1:1:0:A"));
    EXPECT_TRUE(f.QueryCli->Active());

    ExecutaSQL(QStringLiteral("delete from visitas where visitas_cod = 343"));
    mensagens.clear();
    responde(mrNo);
    f.tbExcluir->Click();
    EXPECT_EQ(Restos(42), QStringLiteral("1:1:1:0:A")); // "no" keeps them
    responde(mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Restos(42), QStringLiteral("0:0:0:0:-"));
    EXPECT_EQ(Restos(43), QStringLiteral("0:0:0:0:-"));
    EXPECT_EQ(Restos(44), QStringLiteral("1:1:0:0:A"));
    EXPECT_FALSE(f.QueryCli->Active());
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LimpaRegistroTelas();
}
