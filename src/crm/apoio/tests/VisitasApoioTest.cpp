// The visits and the client's history on the customer-service screen: the agenda and the
// prospects' returns against hand-written statements, "Realizar Visita", the notes and comments
// of the visit attended, the history's conditions and what the save asks about the visit.
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/tests/FormsTestSupport.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/apoio/AgendaApoio.h"
#include "crm/apoio/ComentariosApoio.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/apoio/tests/FixtureApoio.h"
#include "crm/visitas/FrmAddVisita.h"
#include "crm/visitas/PainelHistoricoCliente.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ImagemTela.h"

#include <QApplication>

namespace {

const QDate Inicio(2026, 5, 1), Fim(2026, 5, 10);

// Over the visits' fixture (seller 10 "VENDEDOR UM" the agent, 11 "VENDEDOR DOIS"): area 82 and
// groups 81/82; clients 24 "EPSILON" (São Paulo, area 82, group 81), 25 "ZETA" (Rio, area 82,
// group 82) and the prospect 26 "ETA" (area 1, delivery in Rio). Visits of May 2026: 501 of 24
// pending on 10/05 23:30 (external, with two comments), 502 of 25 pending on 05/05, 503 of 26
// pending on 11/05 00:00 (entered 01/05), all scheduled by 10; 504 of 24 performed by 10 on 03/05,
// 505 of 25 by 10 on 01/05 00:00, 506 of 26 by 11 on 04/05. Client 20's history: an invoice of
// company 2, two items of invoice 801 (one of quantity 0), orders 710 "NC", 711 "AB", 712 "RE";
// a comment on its visit 3.
class VisitasApoioTest : public TelaApoioTest
{
protected:
    static void SetUpTestSuite()
    {
        TelaApoioTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from visitas where visitas_cod = 501")))
            return;
        for (const char *sql : {
                 "insert into area_venda (av_codigo, av_descricao) values (82, 'CENTRO')",
                 "insert into cliente_grupo values (81, 'GERAL', 'GE'), (82, 'OUTRO', 'OU')",
                 "insert into par (parcod, pardes, parmuncod, parsit) values (24, 'EPSILON', "
                 "3550308, 'A'), (25, 'ZETA', 3304557, 'A'), (26, 'ETA', 3304557, 'A')",
                 "insert into cli (cliparcod, clibloq, cli_av_codigo, cli_cg_codigo, "
                 "climuncodent) values (24, 'N', 82, 81, null), (25, 'N', 82, 82, null), "
                 "(26, 'N', 1, null, 3304557)",
                 "insert into visitas (visitas_cod, visitas_cliparcod, visitas_dlan, "
                 "visitas_data_agendamento, visitas_data_realizacao, visitas_cod_vendedor, "
                 "visitas_cod_vendedor_realizou, visitas_nat, visitas_obs, visitas_tipo) values "
                 "(501, 24, '2026-04-28 08:00', '2026-05-10 23:30', null, 10, null, 'E', "
                 "'LEVAR CATALOGO', 'N'), "
                 "(502, 25, '2026-04-28 08:00', '2026-05-05 08:00', null, 10, null, 'I', null, "
                 "'R'), "
                 "(503, 26, '2026-05-01 08:00', '2026-05-11 00:00', null, 10, null, 'I', null, "
                 "'P'), "
                 "(504, 24, '2026-04-20 08:00', '2026-05-01 09:00', '2026-05-03 10:00', 11, 10, "
                 "'I', null, 'N'), "
                 "(505, 25, '2026-04-20 08:00', '2026-04-30 09:00', '2026-05-01 00:00', 10, 10, "
                 "'I', null, 'N'), "
                 "(506, 26, '2026-04-20 08:00', '2026-05-02 09:00', '2026-05-04 10:00', 10, 11, "
                 "'I', null, 'N')",
                 "insert into visita_comentario (vc_id, vc_visitas_cod, vc_comentario, "
                 "vc_c_usuparcod, vc_c_data, vc_resposta, vc_r_usuparcod, vc_r_data) values "
                 "(9001, 501, 'TRAZER PEDIDO', 11, '2026-05-02 10:00', 'OK', 10, "
                 "'2026-05-03 11:00'), (9002, 501, 'SEGUNDO', 10, '2026-05-04 09:00', null, "
                 "null, null), (9003, 3, 'COMO FOI?', 11, '2026-02-13 08:00', null, null, null)",
                 "update visitas set visitas_obs = 'VISITA TRES', visitas_nat = 'E', "
                 "visitas_tentativa = 'S' where visitas_cod = 3",
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                 "nfsta, nftipoemissao, nfrcaparcod, nfplpgcod, nftccod, nfdlan, nfvc) values "
                 "(805, 2, 20, 805, '1', 9002, 'FT', 'P', 10, 1, 1, '2026-02-01 10:00', 77)",
                 "update nf set nfdemi = cast(nfdlan as date) where nfparcod = 20",
                 "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfivl) values "
                 "(801, 1, 100, 0, 12), (801, 2, 101, 2, 10)",
                 "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt, pvdlanc) values "
                 "(1, 710, 20, 'NC', 10, '2026-04-03'), (1, 711, 20, 'AB', 20, '2026-04-02'), "
                 "(1, 712, 20, 'RE', 30, '2026-04-01')",
                 "insert into crit_agendamento (cra_cva_id, cra_valor1, cra_valor2, cra_prazo) "
                 "values (3, 0, 999.99, 7)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    static TFrmApoio &Abre()
    {
        AbreFrmApoio(QStringLiteral("OR"));
        EXPECT_FALSE(FrmApoio.isNull());
        return *FrmApoio;
    }

    static QString Lista(const TSQLParametrizado &sql)
    {
        return ColunaSelecao(*AbreSelecao(sql), "visitas_cod");
    }

    static TColumn *Coluna(TDBGrid *g, const char *campo)
    {
        for (int i = 0; i < g->Columns().Count(); ++i)
            if (g->Columns().Items(i)->FieldName() == QLatin1String(campo))
                return g->Columns().Items(i);
        ADD_FAILURE() << campo;
        return nullptr;
    }

    // Each message answered, its text (after the login's line) kept.
    void Mensagem(TScriptedDialogs &dialogs, TModalResult resposta = mrOk)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [this, resposta](TForm &mens) {
            const QString texto = static_cast<TFormMens &>(mens).DialogText();
            mensagens << texto.mid(texto.indexOf(QLatin1Char('\n')) + 1).simplified();
            return resposta;
        });
    }

    QStringList mensagens;
};

} // namespace

// The agenda and the prospects' returns, each against a hand-written statement: the user's own
// pending (scheduled) or performed visits, whole days of the period (23:30 of the last day in,
// 00:00 of the next out), city, area and group; prospects by date kind, representative and
// delivery city, with their count of performed visits. A typed code that is no number is refused.
TEST_F(VisitasApoioTest, ListasDaAgendaEDosProspects)
{
    struct CasoAgenda
    {
        const char *Nome;
        bool Realizadas;
        int Usuario;
        const char *Cidade, *Area, *Grupo;
        const char *Esperado;
    };
    const CasoAgenda agenda[] = {
        {"pendentes da área e grupo", false, 10, "", "82", "81",
         "select visitas_cod from visitas join cli on cliparcod = visitas_cliparcod where "
         "visitas_data_realizacao is null and visitas_cod_vendedor = 10 and "
         "visitas_data_agendamento::date between '2026-05-01' and '2026-05-10' and "
         "cli_av_codigo = 82 and cli_cg_codigo = 81"},
        {"pendentes", false, 10, "", "", "",
         "select visitas_cod from visitas join par on parcod = visitas_cliparcod where "
         "visitas_data_realizacao is null and visitas_cod_vendedor = 10 and "
         "visitas_data_agendamento::date between '2026-05-01' and '2026-05-10' order by "
         "visitas_data_agendamento, pardes"},
        {"pendentes do Rio", false, 10, "3304557", "", "",
         "select visitas_cod from visitas join par on parcod = visitas_cliparcod where "
         "visitas_data_realizacao is null and visitas_cod_vendedor = 10 and parmuncod = 3304557 "
         "and visitas_data_agendamento::date between '2026-05-01' and '2026-05-10'"},
        {"realizadas", false, 10, "", "", "", nullptr},
        {"realizadas por 10", true, 10, "", "", "",
         "select visitas_cod from visitas join par on parcod = visitas_cliparcod where "
         "visitas_cod_vendedor_realizou = 10 and visitas_data_realizacao::date between "
         "'2026-05-01' and '2026-05-10' order by visitas_data_realizacao desc, pardes"},
        {"realizadas por 11", true, 11, "", "", "",
         "select visitas_cod from visitas where visitas_cod_vendedor_realizou = 11 and "
         "visitas_data_realizacao::date between '2026-05-01' and '2026-05-10'"},
    };
    for (const CasoAgenda &c : agenda) {
        if (!c.Esperado)
            continue;
        TFiltroAgendaApoio f{c.Realizadas,
                             c.Usuario,
                             Inicio,
                             Fim,
                             QString::fromLatin1(c.Cidade),
                             QString::fromLatin1(c.Area),
                             QString::fromLatin1(c.Grupo)};
        const QString obtido = Lista(SQLAgendaApoio(f));
        EXPECT_FALSE(obtido.isEmpty()) << c.Nome;
        EXPECT_EQ(obtido, Esperado(c.Esperado)) << c.Nome;
    }

    struct CasoProspect
    {
        const char *Nome;
        int Vendedor;
        bool Realizadas;
        int TipoData;
        const char *Cidade;
        const char *Esperado;
    };
    const char *const porData =
        "select visitas_cod from visitas join cli on cliparcod = visitas_cliparcod join par on "
        "parcod = cliparcod where cli_av_codigo = 1 and parsit <> 'I' and ";
    const CasoProspect prospects[] = {
        {"pendentes por lançamento", 0, false, 0, "",
         "visitas_data_realizacao is null and visitas_dlan::date between '2026-05-01' and "
         "'2026-05-10'"},
        {"pendentes por agendamento", 0, false, 1, "",
         "visitas_data_realizacao is null and visitas_data_agendamento::date between "
         "'2026-05-01' and '2026-05-10'"},
        {"realizadas por 11", 11, true, 2, "",
         "visitas_cod_vendedor_realizou = 11 and visitas_data_realizacao::date between "
         "'2026-05-01' and '2026-05-10'"},
        {"realizadas por 10", 10, true, 2, "",
         "visitas_cod_vendedor_realizou = 10 and visitas_data_realizacao::date between "
         "'2026-05-01' and '2026-05-10'"},
        {"agendadas por 10 no Rio", 10, false, 0, "3304557",
         "visitas_data_realizacao is null and visitas_cod_vendedor = 10 and climuncodent = "
         "3304557 and visitas_dlan::date between '2026-05-01' and '2026-05-10'"},
        {"pendentes em São Paulo", 0, false, 0, "3550308",
         "visitas_data_realizacao is null and climuncodent = 3550308 and visitas_dlan::date "
         "between '2026-05-01' and '2026-05-10'"},
    };
    for (const CasoProspect &c : prospects) {
        TFiltroProspectApoio f{c.Vendedor, c.Realizadas, c.TipoData, QString::fromLatin1(c.Cidade),
                               Inicio,     Fim};
        auto q = AbreSelecao(SQLProspectApoio(f));
        EXPECT_EQ(ColunaSelecao(*q, "visitas_cod"),
                  Esperado((QByteArray(porData) + c.Esperado).constData()))
            << c.Nome;
        // The prospect's performed visits, all of them.
        for (q->First(); !q->Eof(); q->Next())
            EXPECT_EQ(q->FieldByName(QStringLiteral("qtdev")).AsInteger(),
                      RetornaValorSQL(QStringLiteral("select count(*) from visitas where "
                                                     "visitas_cliparcod = :0 and "
                                                     "visitas_data_realizacao is not null"),
                                      q->FieldByName(QStringLiteral("cliente")).AsInteger())
                          .AsInteger())
                << c.Nome;
    }
    EXPECT_EQ(Lista(SQLProspectApoio({0, true, 2, QString(), Inicio, Fim})), QStringLiteral("506"));

    // Typed text never reaches the statement.
    TFiltroAgendaApoio f{false,    10, Inicio, Fim, QString(), QStringLiteral("82' or '1'='1"),
                         QString()};
    try {
        SQLAgendaApoio(f);
        ADD_FAILURE() << "accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Código inválido: 82' or '1'='1"));
    }
    EXPECT_FALSE(
        SQLAgendaApoio(TFiltroAgendaApoio{false, 10, Inicio, Fim, QStringLiteral("3304557"),
                                          QStringLiteral("82"), QStringLiteral("81")})
            .Texto()
            .contains(QStringLiteral("82")));
}

// The agenda as the agent works it: selected with its count, searched by a column's title, the
// popup idle on performed visits and while an order is typed; an external visit asks first; the
// visit taken binds the attendance to its client, shows its notes and its comments ("De: "
// labels, newest first, the navigator), and Esc gives it up.
TEST_F(VisitasApoioTest, AgendaERealizarVisitaComoUsuario)
{
    TFrmApoio &f = Abre();
    QApplication::setActiveWindow(&f);
    f.PageControlPV->SetActivePage(f.TabSheet1);
    f.Dti->SetDateTime(QDateTime(Inicio, QTime(8, 0)));
    f.Dtf->SetDateTime(QDateTime(Fim, QTime(8, 0)));
    f.bbSelecionar->Click();
    EXPECT_EQ(f.stVisita->SimpleText(), QStringLiteral("Total de visitas: 2"));
    EXPECT_EQ(ColunaSelecao(*f.QVisitas, "visitas_cod"), QStringLiteral("502 501"));

    TScriptedDialogs dialogs;
    dialogs.AnswerInput(QStringLiteral("eps"));
    f.DBGridVisitas->OnTitleClick(Coluna(f.DBGridVisitas, "razao"));
    EXPECT_EQ(f.QVisitas->FieldByName(QStringLiteral("visitas_cod")).AsInteger(), 501);
    ASSERT_FALSE(dialogs.Records().isEmpty());
    EXPECT_EQ(dialogs.Records().last().Caption, QStringLiteral("Busca de Cliente"));
    EXPECT_EQ(dialogs.Records().last().Text, QStringLiteral("Informe (o/a) Razão Social."));
    dialogs.AnswerInput(QStringLiteral("XYZ"));
    Mensagem(dialogs);
    f.DBGridVisitas->OnTitleClick(Coluna(f.DBGridVisitas, "razao"));
    EXPECT_EQ(mensagens, QStringList({QStringLiteral("Registro não encontrado.")}));

    // Performed visits: nothing to take.
    f.ComboSitV->SetItemIndex(1);
    f.bbSelecionar->Click();
    EXPECT_EQ(f.stVisita->SimpleText(), QStringLiteral("Total de visitas: 2"));
    f.PopupVisitas->OnPopup(f.PopupVisitas);
    EXPECT_FALSE(f.RealizarVisita1->Enabled());
    f.RealizarVisita1Click(nullptr);
    EXPECT_EQ(f.VisitaAtual, 0);
    EXPECT_FALSE(f.Editando());
    GuardaImagemTela(f, QStringLiteral("FrmApoio-Visitas"));

    // Pending, but an order is being typed.
    f.ComboSitV->SetItemIndex(0);
    f.bbSelecionar->Click();
    Clica(f.tbNovo);
    f.PageControlPV->SetActivePage(f.TabSheet1);
    f.PopupVisitas->OnPopup(f.PopupVisitas);
    EXPECT_FALSE(f.RealizarVisita1->Enabled());
    f.RealizarVisita1Click(nullptr);
    EXPECT_EQ(f.VisitaAtual, 0);
    f.QueryPV->Cancel();

    // The external visit: "Não" leaves it, "Sim" takes it.
    ASSERT_TRUE(f.QVisitas->Locate(QStringLiteral("visitas_cod"), Variant(501)));
    f.PopupVisitas->OnPopup(f.PopupVisitas);
    EXPECT_TRUE(f.RealizarVisita1->Enabled());
    mensagens.clear();
    Mensagem(dialogs, mrNo);
    f.RealizarVisita1->Click();
    EXPECT_EQ(f.VisitaAtual, 0);
    EXPECT_FALSE(f.Editando());
    Mensagem(dialogs, mrYes);
    f.RealizarVisita1->Click();
    EXPECT_EQ(mensagens,
              QStringList(2, QStringLiteral("Este atendimento é externo! Deseja realmente "
                                            "realizar esta visita?")));
    EXPECT_EQ(f.VisitaAtual, 501);
    EXPECT_TRUE(f.Editando());
    EXPECT_EQ(f.ClienteAtual(), 24);
    EXPECT_EQ(f.PageControlPV->ActivePage(), f.TabSheetCli);
    EXPECT_EQ(f.PageControlCLI->ActivePage(), f.TabSheetCadastro);
    EXPECT_FALSE(f.tbclinovo->isEnabled());
    EXPECT_FALSE(f.tbclibuscar->isEnabled());
    EXPECT_EQ(f.MemoObsVisita->Lines().Text().trimmed(), QStringLiteral("LEVAR CATALOGO"));
    EXPECT_EQ(f.MemoComentario->Lines().Text().trimmed(), QStringLiteral("SEGUNDO"));
    EXPECT_EQ(f.LabelcDe->Caption(), QStringLiteral("De: VENDEDOR UM   04/05/2026"));
    EXPECT_EQ(f.LabelrDe->Caption(), QString());
    f.ComentariosVisita->BtnProximo->click();
    EXPECT_EQ(f.MemoComentario->Lines().Text().trimmed(), QStringLiteral("TRAZER PEDIDO"));
    EXPECT_EQ(f.MemoResposta->Lines().Text().trimmed(), QStringLiteral("OK"));
    EXPECT_EQ(f.LabelcDe->Caption(), QStringLiteral("De: VENDEDOR DOIS 02/05/2026"));
    EXPECT_EQ(f.LabelrDe->Caption(), QStringLiteral("De: VENDEDOR UM   03/05/2026"));
    f.PageControlMemos->SetActivePageIndex(2);
    GuardaImagemTela(f, QStringLiteral("FrmApoio-RealizarVisita"));

    RespondeMensagem(dialogs, QStringLiteral("DESEJA CANCELAR ALTERAÇÕES DESTE ATENDIMENTO?"),
                     mrYes);
    int tecla = VK_ESCAPE;
    f.FormKeyDown(&f, tecla, {});
    EXPECT_EQ(f.VisitaAtual, 0);
    EXPECT_FALSE(f.Editando());

    // After a save the agenda is read again with its filters: a visit performed leaves it.
    ExecutaSQL(QStringLiteral("update visitas set visitas_data_realizacao = '2026-05-10 23:50' "
                              "where visitas_cod = 502"));
    f.AtualizaListasVisitas();
    EXPECT_EQ(ColunaSelecao(*f.QVisitas, "visitas_cod"), QStringLiteral("501"));
    EXPECT_EQ(f.stVisita->SimpleText(), QStringLiteral("Total de visitas: 1"));
    EXPECT_FALSE(f.QProspect->Active());
    ExecutaSQL(QStringLiteral("update visitas set visitas_data_realizacao = null where "
                              "visitas_cod = 502"));
}

// "Cadastro" of a saved order shows the notes and contact of the visit that took it, as
// "Realizada", and that visit's comments.
TEST_F(VisitasApoioTest, VisitaDoPedidoSalvo)
{
    ExecutaSQL(QStringLiteral("update visitas set visitas_cod_pedido = 711, visitas_atend = 'P' "
                              "where visitas_cod = 504"));
    TFrmApoio &f = Abre();
    f.AbrePedido(711, F::Empresa);
    EXPECT_EQ(f.MemoObsVisita->Lines().Text().trimmed(), QString());
    EXPECT_EQ(f.ComboAtend->Text(), QStringLiteral("Passivo"));
    EXPECT_EQ(f.ComboStatus->Text(), QStringLiteral("Realizada"));
    EXPECT_EQ(f.ComentariosVisita->Visita(), 504);
    ExecutaSQL(QStringLiteral("update visitas set visitas_cod_pedido = null, visitas_atend = null "
                              "where visitas_cod = 504"));
}

// The history on the client's pages: invoices of every company but "Acumulado" of the current
// one (also the value that chooses the next visit's interval), pending orders with the quotation,
// an item of quantity 0 at unit value 0; "Visitas" with nature and attempt, the visit's notes and
// its comments.
TEST_F(VisitasApoioTest, HistoricoDoClienteNaTela)
{
    TFrmApoio &f = Abre();
    EXPECT_EQ(f.TabSheetExtrato->Caption(), QStringLiteral("Extrato do Cliente"));
    EXPECT_EQ(f.Historico->TabSheetNotas->Caption(), QStringLiteral("Histórico de Notas"));
    EXPECT_EQ(f.PageControlCLI->PageCount(), 6);
    f.AbreCliente(F::Cliente);
    EXPECT_EQ(ColunaSelecao(*f.QueryNF, "nfnum"),
              Esperado("select nfnum from nf where nfparcod = 20 order by nfdemi desc"));
    EXPECT_TRUE(ColunaSelecao(*f.QueryNF, "nfnum").contains(QStringLiteral("805")));
    EXPECT_DOUBLE_EQ(
        f.ValorVendidoCliente(),
        RetornaValorSQL(QStringLiteral("select sum(nfvc) from nf join opnf on opnfcod = "
                                       "nfopnfcod where nfparcod = 20 and nfempparcod = 1 and "
                                       "opnftopnfcod = 'VE' and opnfnat = 'S' and nfsta <> "
                                       "'EX'"))
            .AsFloat());
    EXPECT_DOUBLE_EQ(f.ValorVendidoCliente(), 150.0);
    EXPECT_EQ(ColunaSelecao(*f.QiPV, "pvcod"), QStringLiteral("710 711"));
    EXPECT_EQ(ColunaSelecao(*f.QHistPV, "pvcod"),
              Esperado("select pvcod from pv where pvcliparcod = 20 and pvsta in ('FT', 'EX', "
                       "'RJ', 'RE') order by pvdlanc desc"));
    ASSERT_TRUE(f.QueryNF->Locate(QStringLiteral("nfnum"), Variant(801)));
    EXPECT_EQ(ColunaSelecao(*f.QueryNFI, "v_un"), QStringLiteral("0 5"));
    // "Extrato Financeiro" is the customer-service statement.
    EXPECT_EQ(f.QueryExt->SQL().Text().trimmed(),
              SQLExtratoDocumentos(TExtratoDocumentos::AtendimentoCliente).trimmed());

    EXPECT_EQ(ColunaSelecao(*f.QueryVisita, "visitas_cod"), QStringLiteral("3 2"));
    EXPECT_EQ(f.QueryVisita->FieldByName(QStringLiteral("natureza")).AsString(),
              QStringLiteral("Externa"));
    EXPECT_EQ(f.QueryVisita->FieldByName(QStringLiteral("tentativa")).AsString(),
              QStringLiteral("Sim"));
    f.QueryVisita->First();
    EXPECT_EQ(f.memoclivisitaobs->Lines().Text().trimmed(), QStringLiteral("VISITA TRES"));
    EXPECT_EQ(f.MemoComentarios->Lines().Text().trimmed(), QStringLiteral("COMO FOI?"));
    EXPECT_EQ(f.ComentariosCliente->LabelComentario->Caption(),
              QStringLiteral("De: VENDEDOR DOIS 13/02/2026"));
    f.QueryVisita->Next();
    EXPECT_EQ(f.ComentariosCliente->Visita(), 2);
    EXPECT_EQ(f.MemoComentarios->Lines().Text(), QString());
    EXPECT_EQ(f.ComentariosCliente->LabelComentario->Caption(), QString());

    f.PageControlPV->SetActivePage(f.TabSheetCli);
    f.PageControlCLI->SetActivePage(f.TabSheetExtrato);
    f.Historico->PageControlExtrato->SetActivePage(f.Historico->TabSheetFinanceiro);
    GuardaImagemTela(f, QStringLiteral("FrmApoio-ExtratoFinanceiro"));
    f.PageControlCLI->SetActivePage(f.TabSheetGerencial);
    GuardaImagemTela(f, QStringLiteral("FrmApoio-Gerencial"));
    f.AbreCliente(0);
    EXPECT_FALSE(f.QueryNF->Active());
    EXPECT_EQ(f.ValorVendidoCliente(), 0.0);
}

// What the save asks about the visit before its transaction, as a table of cases: a scheduled
// "Reagendar" asks the new date from the server's now with the text as note; an attempt asks the
// next visit on the first working day after the group's interval for the client's purchases; an
// unscheduled "Reagendar" the same with the text as note; a client with another pending visit
// is warned and nothing is asked. After the commit the step's outcome is told.
TEST_F(VisitasApoioTest, PerguntasDaVisitaAntesDaGravacao)
{
    const QDateTime agora(QDate(2026, 5, 4), QTime(10, 0)); // a Monday
    DefineRelogioServidor([agora] { return agora; });
    TFrmApoio &f = Abre();
    f.GrupoCriterioAgente = 3; // 7 days for purchases up to 999,99
    struct Caso
    {
        const char *Nome;
        int Cliente, Visita, Status; // ComboStatus' item
        bool Reagenda, Proxima;
        QDateTime DataProposta;
        const char *NotaProposta;
    };
    const QDateTime semana(QDate(2026, 5, 11), QTime(10, 0));
    const Caso casos[] = {
        {"reagendar agendada", 24, 501, 0, true, false, agora, "ATENDIDO"},
        {"tentativa agendada", 24, 501, 2, false, true, semana, ""},
        {"reagendar sem agenda", 23, 0, 0, false, true, semana, "ATENDIDO"},
        {"tentativa com outra pendente", 25, 0, 2, false, false, QDateTime(), nullptr},
    };
    for (const Caso &c : casos) {
        f.AbreCliente(c.Cliente);
        f.VisitaAtual = c.Visita;
        f.ComboStatus->SetItemIndex(c.Status);
        f.ComboAtend->SetItemIndex(0);
        f.MemoObsVisita->Lines().SetText(QStringLiteral("ATENDIDO"));
        TRegistroVisitaAtendimento r = f.RegistroVisitaTela(0);
        EXPECT_EQ(r.Cliente, c.Cliente) << c.Nome;
        EXPECT_EQ(r.Atendimento, QStringLiteral("A")) << c.Nome;
        TScriptedDialogs dialogs;
        mensagens.clear();
        if (c.NotaProposta)
            dialogs.AnswerForm(QStringLiteral("TFrmAddVisita"), [&](TForm &form) -> TModalResult {
                auto &d = static_cast<TFrmAddVisita &>(form);
                EXPECT_EQ(d.DataProVisita->DateTime(), c.DataProposta) << c.Nome;
                EXPECT_EQ(d.memoaddobs->Lines().Text().trimmed(),
                          QString::fromLatin1(c.NotaProposta))
                    << c.Nome;
                d.DataProVisita->SetDateTime(agora.addDays(2));
                d.ComboTipo->SetItemIndex(1);
                d.memoaddobs->Lines().SetText(QStringLiteral("RETORNAR"));
                d.BtnOK->click();
                return mrNone;
            });
        else
            Mensagem(dialogs);
        f.PerguntaVisitas(r);
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << c.Nome;
        EXPECT_EQ(r.Reagendamento.has_value(), c.Reagenda) << c.Nome;
        EXPECT_EQ(r.ProximaVisita.has_value(), c.Proxima) << c.Nome;
        const auto &resposta = c.Reagenda ? r.Reagendamento : r.ProximaVisita;
        if (resposta) {
            EXPECT_EQ(resposta->Data, agora.addDays(2)) << c.Nome;
            EXPECT_EQ(resposta->Tipo, QStringLiteral("R")) << c.Nome;
            EXPECT_EQ(resposta->Observacao.trimmed(), QStringLiteral("RETORNAR")) << c.Nome;
        }
        if (!c.NotaProposta) {
            EXPECT_EQ(mensagens, QStringList(TRegistroVisitaAtendimento::TextoVisitaEmAberto()))
                << c.Nome;
        }
    }
    f.VisitaAtual = 0;

    TScriptedDialogs dialogs;
    mensagens.clear();
    Mensagem(dialogs);
    Mensagem(dialogs);
    TRegistroVisitaAtendimento::TResultado resultado;
    resultado.RealizadaPorOutro = true;
    resultado.AgendamentoRecusado = true;
    TFrmApoio::MostraResultadoVisita(resultado);
    EXPECT_EQ(mensagens, QStringList({TRegistroVisitaAtendimento::TextoRealizadaPorOutro(),
                                      TRegistroVisitaAtendimento::TextoVisitaEmAberto()}));
}
