#include "CaixaBalcaoTestSupport.h"

#include "core/rules/ServicosFinanceiros.h"
#include "finance/receivables/RegistroFinanceiro.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "printing/manager/FormGerImpr.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QTabBar>

namespace caixa_balcao_teste {
namespace {

constexpr int CaixaBalcao = 7304;
constexpr int ContaVendas = 7301;
constexpr int CentroLoja = 7302;
constexpr int CarteiraSimples = 7303;
constexpr int OperacaoRascunho = 7103;  // "G": the draft print
constexpr int OperacaoSemContas = 7105; // makes no titles
constexpr int Cheque = 7211;
constexpr int Boleto = 7212;

constexpr int BarreiraEfetivacaoBalcao = 181041;

// One cashier of the two-workstation test, run by it as a child process: on the parent's
// database it opens the screen, selects and marks every instalment, waits at the barrier, then
// saves; it prints what the screen said after the question.
TEST(CaixaBalcaoEfetivacaoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de dois caixas, executada por ele";
    FaturamentoTest::ConectaEstacao(banco);
    Sessao.Login = QStringLiteral("maria");
    Sessao.CodigoUsuario = 7003;
    DefineEmpresaSessao(7001);
    RegistrarTelasPDV();
    RegistrarServicosContasReceber();
    TScriptedDialogs dialogs;
    QStringList mensagens;
    for (int i = 0; i < 2; ++i)
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagens](TForm &mens) {
            mensagens << mens.DialogText().section(QLatin1Char('\n'), -1);
            return mrYes;
        });
    TFormCaixaBalcao *tela = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formcaixabalcao"));
        tela = MostrarForm(FormCaixaBalcao);
    }
    tela->PageControl1->SetActivePage(tela->TabDesdobramento);
    tela->EditCxCod->SetText(QString::number(CaixaBalcao));
    tela->tbSelecionarClick(tela->tbSelecionar);
    tela->DBGridCPRPG->OnTitleClick(tela->DBGridCPRPG->Columns()[0]);
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraEfetivacaoBalcao);
    tela->tbGravarClick(tela->tbGravar);
    estacoes_teste::InformaResultado(mensagens.mid(1).join(QLatin1Char('|')));
}

class EfetivacaoCaixaBalcaoTest : public CaixaBalcaoTest
{
protected:
    void SetUp() override
    {
        CaixaBalcaoTest::SetUp();
        RegistrarServicosContasReceber();
        Sessao.NivelMaximoCentroCusto = 1;
        Operacao(OperacaoRascunho, "S", "GC", "opnfesp = 'G', opnfsit = 'A', opnfcpr = 'S'");
        Operacao(OperacaoSemContas, "S", "GC", "opnfesp = 'G', opnfsit = 'A', opnfcpr = 'N'");
        for (const char *sql : {
                 "delete from cde",
                 "delete from cprpg",
                 "delete from cpr",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7304, 7001, "
                 "'CAIXA BALCAO', 'A') on conflict do nothing",
                 "delete from cxf where cxfcxcod = 7304",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (7301, "
                 "'VENDAS', 'R') on conflict do nothing",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (7302, 'LOJA', "
                 "1) on conflict do nothing",
                 "insert into carteiras (cart_codigo, cart_descricao) values (7303, 'SIMPLES') "
                 "on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (7211, 'CHEQUE', 'CH'), (7212, "
                 "'BOLETO', 'BO') on conflict (tccod) do update set tctdoc = excluded.tctdoc",
                 "update cli set clicred = 50 where cliparcod = 7002",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // A counter order billed into an invoice with a receivable title of the instalments given,
    // entered `diasAtras` days ago; the invoice's key.
    int Titulo(int cprcod, int nfnum, const std::vector<double> &parcelas, int diasAtras = 0,
               int empresa = Empresa, const char *canal = "BL", int carregamento = 0,
               int operacao = OperacaoRascunho)
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvbloq, "
                                  "pvcanal, pvopnfcod, pvcliparcod, pvrcaparcod, pvplpgcod, "
                                  "pvtccod, pvvltotal, pvcadhorario, pvcadusuparcod) values (:0, "
                                  ":1, 'FT', 'APROVADO', 'N', :2, :3, :4, :5, :6, :7, 0, now(), "
                                  ":8)"),
                   VarArrayOf({empresa, cprcod, QString::fromLatin1(canal), operacao, Cliente,
                               Representante, Plano, Cobranca, Usuario}));
        const int nf = Inteiro(
            QStringLiteral("insert into nf (nfempparcod, nfparcod, nfpvcod, nfopnfcod, nfnum, "
                           "nfserie, nfcarcod, nfrcaparcod, nfvl) values (:0, :1, :2, :3, :4, "
                           "'1', nullif(:5, 0), :6, 100) returning nfcod"),
            VarArrayOf({empresa, Cliente, cprcod, operacao, nfnum, carregamento, Representante}));
        ExecutaSQL(
            QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                           "cprdevparcod, cprnfcod, cprdocnum, cprdocserie, cprdlan, "
                           "cprdemi, cpr_conta_id, cpr_cc_id, cpr_cart_codigo, "
                           "cprrcaparcod, cpr_notafiscal) values (:0, :1, 'CRC', :2, :2, "
                           ":3, :4, '1', current_date - cast(:5 as integer) + time "
                           "'00:30', now(), :6, :7, :8, :9, :10)"),
            VarArrayOf({empresa, cprcod, Cliente, nf, nfnum, diasAtras, ContaVendas, CentroLoja,
                        CarteiraSimples, Representante, QString::number(nfnum)}));
        int n = 0;
        for (double v : parcelas) {
            ++n;
            ExecutaSQL(
                QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                               "cprpgcod, cprpgv, cprpgsta, cprpgtccod, cprpgdvenc, "
                               "cprpgparc, cprpg_d_competencia) values (:0, :1, :2, :3, 'A', "
                               ":4, current_date + 30 * :2, :5, current_date)"),
                VarArrayOf({empresa, cprcod, n, v, Cobranca,
                            QStringLiteral("%1/%2").arg(n).arg(parcelas.size())}));
        }
        return nf;
    }

    TFormCaixaBalcao &AbreDesdobramento()
    {
        TFormCaixaBalcao &tela = Abre();
        tela.PageControl1->SetActivePage(tela.TabDesdobramento);
        tela.EditCxCod->SetText(QString::number(CaixaBalcao));
        return tela;
    }

    static void Seleciona(TFormCaixaBalcao &tela) { tela.tbSelecionarClick(tela.tbSelecionar); }

    // The listed instalments as "title/instalment".
    static QStringList Listadas(TFormCaixaBalcao &tela)
    {
        QStringList l;
        TQuery &q = *tela.QueryCPRPG;
        for (int k = 0; k < q.DisplayRowCount(); ++k) {
            TDataSetRowScope linha(q, k);
            l << QStringLiteral("%1/%2")
                     .arg(q.FieldByName(QStringLiteral("cprpgcprcod")).AsInteger())
                     .arg(q.FieldByName(QStringLiteral("cprpgcod")).AsInteger());
        }
        return l;
    }

    static QString Painel(TStatusBar *barra, int painel) { return barra->Panels()[painel].Text(); }

    static void MarcaTodas(TFormCaixaBalcao &tela)
    {
        tela.DBGridCPRPG->OnTitleClick(tela.DBGridCPRPG->Columns()[0]);
    }

    static QString Situacoes(int cprcod)
    {
        return Texto(QStringLiteral("select string_agg(cprpgsta, '' order by cprpgcod) from "
                                    "cprpg where cprpgcprcod = :0"),
                     cprcod);
    }

    // The Insert key on the instalment grid: a document for what is still uncovered.
    static void InsereDocumento(TFormCaixaBalcao &tela)
    {
        int tecla = VK_INSERT;
        tela.DBGridCPRPG->OnKeyDown(tela.DBGridCPRPG, tecla, TShiftState());
    }
};

// The selection: the titles entered in the last seven days (by their entry moment) unless
// "Qualquer Data"; a filter edit holding 0, blanks or text narrows nothing; the counter
// channels of the company; the company's own titles unless the cashier sees every company's.
TEST_F(EfetivacaoCaixaBalcaoTest, SelecaoDeParcelas)
{
    Titulo(9101, 501, {60, 40});
    Titulo(9102, 502, {30}, 8);
    Titulo(9103, 503, {20}, 7);
    Titulo(9104, 504, {25}, 0, Empresa2);
    Titulo(9105, 505, {15}, 0, Empresa, "FV");
    struct Caso
    {
        const char *nome;
        bool qualquerData;
        const char *cliente, *carregamento, *nota;
        bool outrasEmpresas;
        QStringList esperadas;
    };
    const Caso casos[] = {
        {"sete dias", false, "", "", "", false, {"9101/1", "9101/2", "9103/1"}},
        {"qualquer data", true, "", "", "", false, {"9101/1", "9101/2", "9102/1", "9103/1"}},
        {"zero, brancos e texto", false, "0", "  ", "ABC", false, {"9101/1", "9101/2", "9103/1"}},
        {"nota", true, "7002", "", "502", false, {"9102/1"}},
        {"outro cliente", true, "7004", "", "", false, {}},
        {"todas as empresas", false, "", "", "", true, {"9101/1", "9101/2", "9103/1", "9104/1"}},
    };
    TFormCaixaBalcao &tela = AbreDesdobramento();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tela.CBQualquerData->SetChecked(c.qualquerData);
        tela.EditCliCod->SetText(QString::fromLatin1(c.cliente));
        tela.EditCarCod->SetText(QString::fromLatin1(c.carregamento));
        tela.EditNota->SetText(QString::fromLatin1(c.nota));
        tela.FVisualizaOutrasEmpresas = c.outrasEmpresas;
        Seleciona(tela);
        QStringList listadas = Listadas(tela);
        listadas.sort();
        EXPECT_EQ(listadas, c.esperadas);
        EXPECT_EQ(tela.tbGravar->Enabled(), !c.esperadas.isEmpty());
        EXPECT_EQ(Painel(tela.StatusBar2, 3), QStringLiteral("00,00"));
    }
}

// Marking one, all, unmarking some and the title again: the panels show the numbers kept,
// thousands and all, and the differences follow; the last click leaves everything at 0.
TEST_F(EfetivacaoCaixaBalcaoTest, MarcacaoETotais)
{
    Titulo(9111, 511, {1234.56, 1000, 0.44});
    TFormCaixaBalcao &tela = AbreDesdobramento();
    Seleciona(tela);
    ASSERT_EQ(tela.QueryCPRPG->RecordCount(), 3);
    tela.QueryCPRPG->First();
    tela.DBGridCPRPG->OnDblClick(tela.DBGridCPRPG);
    EXPECT_EQ(Painel(tela.StatusBar2, 1), QStringLiteral("01"));
    EXPECT_EQ(Painel(tela.StatusBar2, 3), QStringLiteral("1.234,56"));
    EXPECT_EQ(Painel(tela.StatusBar4, 1), QStringLiteral("01"));
    EXPECT_EQ(Painel(tela.StatusBar4, 3), QStringLiteral("1.234,56"));
    EXPECT_EQ(tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgdpag")).AsDateTime().date(),
              tela.DataEfetivacao.date());

    MarcaTodas(tela);
    EXPECT_EQ(Painel(tela.StatusBar2, 1), QStringLiteral("03"));
    EXPECT_EQ(Painel(tela.StatusBar2, 3), QStringLiteral("2.235,00"));
    EXPECT_EQ(tela.DBGridCPRPG->Columns()[0]->Title().Caption(), QStringLiteral("X"));
    tela.QueryCPRPG->Last();
    QChar espaco(QLatin1Char(' '));
    tela.DBGridCPRPG->SetSelectedIndex(0);
    tela.DBGridCPRPG->OnKeyPress(tela.DBGridCPRPG, espaco);
    EXPECT_EQ(Painel(tela.StatusBar2, 3), QStringLiteral("2.234,56"));
    EXPECT_TRUE(tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgdpag")).IsNull());

    MarcaTodas(tela);
    EXPECT_EQ(Painel(tela.StatusBar2, 1), QStringLiteral("00"));
    EXPECT_EQ(Painel(tela.StatusBar2, 3), QStringLiteral("00,00"));
    EXPECT_EQ(tela.Marcadas.Quantidade, 0);
    EXPECT_EQ(tela.Marcadas.Total, 0.0);
    EXPECT_EQ(Painel(tela.StatusBar4, 3), QStringLiteral("0,00"));

    // The search of another column.
    dialogs.AnswerInput(QStringLiteral("511"));
    tela.DBGridCPRPG->OnTitleClick(tela.DBGridCPRPG->Columns()[2]);
    dialogs.AnswerInput(QStringLiteral("999"));
    RespondeMensagem(dialogs, QStringLiteral("Parcela não encontrada."), mrOk);
    tela.DBGridCPRPG->OnTitleClick(tela.DBGridCPRPG->Columns()[2]);
}

// The save without documents: the question, the settlement by collection type into the cash
// register typed, the success; the settled instalments leave the list. A refusal of the
// service (no cash register) leaves marks and list as they were and says no success.
TEST_F(EfetivacaoCaixaBalcaoTest, GravaSemDocumentos)
{
    Titulo(9121, 521, {60, 40});
    Titulo(9122, 522, {10});
    TFormCaixaBalcao &tela = AbreDesdobramento();
    Seleciona(tela);
    ASSERT_TRUE(tela.QueryCPRPG->Locate(QStringLiteral("cprpgcprcod"), 9121));
    tela.DBGridCPRPG->OnDblClick(tela.DBGridCPRPG);
    tela.QueryCPRPG->Next();
    tela.DBGridCPRPG->OnDblClick(tela.DBGridCPRPG);

    // No cash register: the service refuses.
    tela.EditCxCod->SetText(QString());
    RespondeMensagem(dialogs, QStringLiteral("Deseja efetivar estas parcelas?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Informe o Caixa para Efetivação"), mrOk);
    Clica(tela.tbGravar);
    EXPECT_EQ(Situacoes(9121), QStringLiteral("AA"));
    EXPECT_EQ(tela.Marcadas.Quantidade, 2);
    EXPECT_EQ(tela.QueryCPRPG->RecordCount(), 3);

    // Declined: nothing.
    tela.EditCxCod->SetText(QString::number(CaixaBalcao));
    RespondeMensagem(dialogs, QStringLiteral("Deseja efetivar estas parcelas?"), mrNo);
    Clica(tela.tbGravar);
    EXPECT_EQ(Situacoes(9121), QStringLiteral("AA"));

    RespondeMensagem(dialogs, QStringLiteral("Deseja efetivar estas parcelas?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Efetivação gravada com sucesso."), mrOk);
    Clica(tela.tbGravar);
    EXPECT_EQ(Situacoes(9121), QStringLiteral("EE"));
    EXPECT_EQ(Situacoes(9122), QStringLiteral("A"));
    EXPECT_EQ(Listadas(tela), QStringList{QStringLiteral("9122/1")});
    EXPECT_EQ(tela.Marcadas.Quantidade, 0);
    EXPECT_EQ(Painel(tela.StatusBar2, 3), QStringLiteral("00,00"));
    // Without splitting nothing is handed over here.
    EXPECT_TRUE(impressos.isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The save with documents: no question, the renegotiation writes the documents and links
// them to the settled instalments.
TEST_F(EfetivacaoCaixaBalcaoTest, GravaComDocumentos)
{
    Titulo(9131, 531, {60, 40});
    TFormCaixaBalcao &tela = AbreDesdobramento();
    Seleciona(tela);
    MarcaTodas(tela);
    InsereDocumento(tela);
    ASSERT_EQ(tela.QueryDoc->RecordCount(), 1);
    EXPECT_EQ(tela.QueryDoc->FieldByName(QStringLiteral("docv")).AsFloat(), 100.0);
    EXPECT_EQ(Painel(tela.StatusBar4, 3), QStringLiteral("0,00"));
    RespondeMensagem(dialogs, QStringLiteral("Efetivação gravada com sucesso."), mrOk);
    Clica(tela.tbGravar);
    EXPECT_EQ(Situacoes(9131), QStringLiteral("EE"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cde where cdecprpgcprcod = 9131")), 2);
    EXPECT_EQ(Numero(QStringLiteral("select coalesce(sum(docv), 0) from doc where "
                                    "docdevparcod = 7002 and doccod in (select cdedoccod from "
                                    "cde where cdecprpgcprcod = 9131)")),
              100.0);
    EXPECT_TRUE(tela.QueryDoc->IsEmpty());
}

// Under splitting, the invoice of the settled title goes to its issue — never another
// company's invoice of the same number and loading.
TEST_F(EfetivacaoCaixaBalcaoTest, DesdobramentoEncaminhaANotaDoTitulo)
{
    const int outra = Titulo(9141, 541, {20}, 0, Empresa2, "BL", 0);
    const int nossa = Titulo(9142, 541, {30});
    ASSERT_NE(outra, nossa);
    TFormCaixaBalcao &tela = AbreDesdobramento();
    tela.FUsaDesdobramento = true;
    Seleciona(tela);
    ASSERT_EQ(Listadas(tela), QStringList{QStringLiteral("9142/1")});
    tela.DBGridCPRPG->OnDblClick(tela.DBGridCPRPG);
    RespondeMensagem(dialogs, QStringLiteral("Deseja efetivar estas parcelas?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Efetivação gravada com sucesso."), mrOk);
    Clica(tela.tbGravar);
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos[0].first, QStringLiteral("RASCUNHO_NF"));
    EXPECT_EQ(impressos[0].second,
              QStringLiteral("P_NFCOD=%1&P_CARCOD=0&P_PVCOD=0&P_STA=0").arg(nossa));
}

// With instalments listed under splitting, the cashier stays on the page.
TEST_F(EfetivacaoCaixaBalcaoTest, GuardaDaPagina)
{
    Titulo(9145, 545, {30});
    TFormCaixaBalcao &tela = AbreDesdobramento();
    tela.FUsaDesdobramento = true;
    Seleciona(tela);
    auto *abas = tela.PageControl1->findChild<QTabBar *>();
    ASSERT_NE(abas, nullptr);
    RespondeMensagem(dialogs, QStringLiteral("Realize o desdobramento atual."), mrOk);
    abas->setCurrentIndex(2);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabDesdobramento);
    tela.FUsaDesdobramento = false;
    abas->setCurrentIndex(2);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabDemonstrativo);
    EXPECT_FALSE(tela.tbGravar->Enabled());
}

// "Notas sem Contas": nothing marked is refused; without splitting there is nothing to save
// (and it says so); under splitting each marked invoice goes to its issue. The list is read
// again.
TEST_F(EfetivacaoCaixaBalcaoTest, NotasSemContas)
{
    Titulo(9151, 551, {}, 0, Empresa, "BL", 0, OperacaoSemContas);
    const int nota = Titulo(9152, 552, {}, 0, Empresa, "BL", 0, OperacaoSemContas);
    Titulo(9153, 553, {}, 0, Empresa2, "BL", 0, OperacaoSemContas);
    TFormCaixaBalcao &tela = AbreDesdobramento();
    tela.PageControl2->SetActivePage(tela.TabNotasSemContas);
    Seleciona(tela);
    ASSERT_EQ(tela.QNF->RecordCount(), 2);
    EXPECT_TRUE(tela.tbGravar->Enabled());
    RespondeMensagem(dialogs, QStringLiteral("Selecione pelo menos uma nota."), mrOk);
    Clica(tela.tbGravar);

    ASSERT_TRUE(tela.QNF->Locate(QStringLiteral("nfnum"), 552));
    tela.DBGridNF->OnDblClick(tela.DBGridNF);
    EXPECT_EQ(Painel(tela.StatusBar5, 1), QStringLiteral("01"));
    EXPECT_EQ(Painel(tela.StatusBar5, 3), QStringLiteral("100,00"));
    RespondeMensagem(dialogs,
                     QStringLiteral("Nenhuma efetivação a gravar: notas sem contas não possuem "
                                    "parcelas."),
                     mrOk);
    Clica(tela.tbGravar);
    EXPECT_TRUE(impressos.isEmpty());
    EXPECT_EQ(Painel(tela.StatusBar5, 3), QStringLiteral("00,00"));

    tela.FUsaDesdobramento = true;
    ASSERT_TRUE(tela.QNF->Locate(QStringLiteral("nfnum"), 552));
    tela.DBGridNF->OnDblClick(tela.DBGridNF);
    Clica(tela.tbGravar);
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos[0].second.section(QLatin1Char('&'), 0, 0),
              QStringLiteral("P_NFCOD=%1").arg(nota));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The renegotiation documents: what a new one proposes, the change column of a cheque, the
// credits and the change in the total, the checks before posting and per column.
TEST_F(EfetivacaoCaixaBalcaoTest, Documentos)
{
    Titulo(9161, 561, {60, 40});
    TFormCaixaBalcao &tela = AbreDesdobramento();
    Seleciona(tela);
    TQuery &d = *tela.QueryDoc;
    const auto campo = [&d](const char *nome) -> TField & {
        return d.FieldByName(QString::fromLatin1(nome));
    };

    // Not marked: no document.
    RespondeMensagemContendo(dialogs, QStringLiteral("Indique o Parceiro padrão"), mrOk);
    try {
        d.Append();
    } catch (const EAbort &) {
    }
    EXPECT_EQ(d.State(), dsBrowse);
    EXPECT_TRUE(d.IsEmpty());

    MarcaTodas(tela);
    // The first proposes the marked total, the next what is left.
    d.Append();
    EXPECT_EQ(campo("docv").AsFloat(), 100.0);
    EXPECT_EQ(campo("doctipo").AsString(), QStringLiteral("CRC"));
    EXPECT_EQ(campo("docparc").AsString(), QStringLiteral("2/2"));
    EXPECT_EQ(campo("doc_conta_id").AsInteger(), ContaVendas);
    campo("doctccod").SetAsInteger(Cobranca);
    campo("docv").SetAsFloat(70);
    d.Post();
    EXPECT_EQ(Painel(tela.StatusBar3, 3), QStringLiteral("70,00"));
    EXPECT_EQ(Painel(tela.StatusBar4, 3), QStringLiteral("30,00"));
    d.Append();
    EXPECT_EQ(campo("docv").AsFloat(), 30.0);

    // A cheque typed in its column shows "Troco" and its description; it needs bank, agency,
    // account and number, in that order.
    tela.DBGridDoc->SetSelectedIndex(1);
    tela.DBGridDoc->OnColEnter(tela.DBGridDoc);
    campo("doctccod").SetAsInteger(Cheque);
    tela.DBGridDoc->OnColExit(tela.DBGridDoc);
    EXPECT_TRUE(tela.DBGridDoc->Columns()[7]->Visible());
    EXPECT_EQ(campo("cobranca").AsString(), QStringLiteral("CHEQUE"));
    struct Falta
    {
        const char *campo;
        const char *valor;
        const char *mensagem;
    };
    const Falta faltas[] = {
        {"docbancod", "1", "Informe o Banco."},
        {"docag", "0001", "Informe a Agência."},
        {"doccc", "1234", "Informe a Conta Corrente."},
        {"docnum", "000123", "Informe o número do cheque."},
    };
    for (const Falta &f : faltas) {
        SCOPED_TRACE(f.mensagem);
        RespondeMensagem(dialogs, QString::fromUtf8(f.mensagem), mrOk);
        EXPECT_THROW(d.Post(), EAbort);
        EXPECT_EQ(d.State(), dsInsert);
        if (QByteArray(f.campo) == "docbancod")
            ExecutaSQL(QStringLiteral("insert into ban (bancod, bandes) values (1, 'BANCO') on "
                                      "conflict do nothing"));
        campo(f.campo).SetAsString(QString::fromLatin1(f.valor));
    }
    // Change given back reduces what the cheque covers.
    campo("docv").SetAsFloat(35);
    campo("doctroco").SetAsFloat(5);
    d.Post();
    EXPECT_EQ(Painel(tela.StatusBar3, 3), QStringLiteral("100,00"));
    EXPECT_EQ(Painel(tela.StatusBar4, 3), QStringLiteral("0,00"));
    EXPECT_EQ(campo("banco").AsString(), QStringLiteral("BANCO"));

    // Another kind hides the column and clears the change.
    d.Edit();
    campo("doctccod").SetAsInteger(Cobranca);
    tela.AjustarColunaTroco();
    EXPECT_FALSE(tela.DBGridDoc->Columns()[7]->Visible());
    EXPECT_TRUE(campo("doctroco").IsNull());
    d.Post();
    EXPECT_EQ(Painel(tela.StatusBar3, 3), QStringLiteral("105,00"));

    // Credits: put on the client's account lowers the total, used raises it; above the
    // client's credit (50) refused and cleared.
    // The cells typed as the grid sees them: entering the column registers it, leaving it
    // checks what changed.
    const auto digita = [&tela, &campo](int coluna, const char *nome, double valor) {
        tela.DBGridDoc->SetSelectedIndex(coluna);
        tela.DBGridDoc->OnColEnter(tela.DBGridDoc);
        campo(nome).SetAsFloat(valor);
        tela.DBGridDoc->OnColExit(tela.DBGridDoc);
    };
    d.Edit();
    digita(4, "doclanccredcli", 10);
    RespondeMensagem(dialogs, QStringLiteral("Crédito insuficiente para esse cliente. "), mrOk);
    digita(5, "docbaicredcli", 60);
    EXPECT_TRUE(campo("docbaicredcli").IsNull());
    digita(5, "docbaicredcli", 20);
    EXPECT_EQ(Painel(tela.StatusBar3, 5), QStringLiteral("30,00"));
    d.Post();
    EXPECT_EQ(Painel(tela.StatusBar3, 3), QStringLiteral("115,00"));

    // A boleto without number takes the invoice reference.
    d.Append();
    campo("doctccod").SetAsInteger(Boleto);
    campo("docv").SetAsFloat(1);
    d.Post();
    EXPECT_EQ(campo("docnum").AsString(), QStringLiteral("561"));

    // Due dates: before 1900 refused; in the past asks.
    d.Edit();
    RespondeMensagem(dialogs,
                     QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de "
                                    "1900."),
                     mrOk);
    EXPECT_THROW(campo("docdvenc").SetAsDateTime(QDateTime(QDate(1899, 12, 31), QTime())), EAbort);
    campo("docdvenc").SetAsDateTime(QDateTime(QDate(2020, 1, 1), QTime()));
    RespondeMensagemContendo(dialogs, QStringLiteral("Data de Vencimento INFERIOR a data de hoje"),
                             mrNo);
    EXPECT_THROW(tela.ConfirmarVencimento(campo("docdvenc")), EAbort);
    d.Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The report page: today's date and the company, handed to the print manager.
TEST_F(EfetivacaoCaixaBalcaoTest, Demonstrativo)
{
    TFormCaixaBalcao &tela = Abre();
    tela.PageControl1->SetActivePage(tela.TabDemonstrativo);
    EXPECT_EQ(tela.EditEmpCod->Text(), QString::number(Empresa));
    tela.DTPDtEfetivacao->SetDate(QDate(2026, 5, 4));
    tela.bbImprimir->Click();
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos[0], qMakePair(QStringLiteral("CAIXA_BALCAO"),
                                      QStringLiteral("P_DT=04/05/2026&P_EMP=7001")));
    SalvaImagem(tela, QStringLiteral("FormCaixaBalcaoDemonstrativo.png"));
    // The print manager offers the program's counter cash summary as the operation's layout.
    RegistrarGerenciadorImpressao(AbreFormGerImpr);
    QString layout;
    dialogs.AnswerForm(QStringLiteral("TFormGerImpr"), [&layout](TForm &form) {
        auto &gerenciador = dynamic_cast<TFormGerImpr &>(form);
        layout = gerenciador.QueryLayouts->FieldByName(QStringLiteral("gerimprarquivo")).AsString();
        return mrCancel;
    });
    tela.bbImprimir->Click();
    EXPECT_EQ(layout, QStringLiteral("ov_caixa_balcao"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The page as the cashier sees it: marked instalments and two documents.
TEST_F(EfetivacaoCaixaBalcaoTest, ImagemDoDesdobramento)
{
    Titulo(9171, 571, {60, 40});
    Titulo(9172, 572, {25.5});
    TFormCaixaBalcao &tela = AbreDesdobramento();
    Seleciona(tela);
    ASSERT_TRUE(tela.QueryCPRPG->Locate(QStringLiteral("cprpgcprcod"), 9171));
    MarcaTodas(tela);
    tela.QueryCPRPG->First();
    InsereDocumento(tela);
    TQuery &d = *tela.QueryDoc;
    d.Edit();
    d.FieldByName(QStringLiteral("docv")).SetAsFloat(100);
    d.Post();
    tela.QueryCPRPG->First();
    InsereDocumento(tela);
    EXPECT_EQ(d.RecordCount(), 2);
    EXPECT_EQ(Painel(tela.StatusBar4, 1), QStringLiteral("01"));
    SalvaImagem(tela, QStringLiteral("FormCaixaBalcaoDesdobramento.png"));
}

// Two cashiers effectivating the same instalments at once, each a process of its own: one
// settles them, the other waits for it and reads the service's refusal; nothing is settled
// twice.
TEST_F(EfetivacaoCaixaBalcaoTest, DuasEstacoesEfetivamAsMesmasParcelas)
{
    Titulo(9191, 591, {60, 40});
    const QMap<QString, QString> caixa{
        {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(Usuario)}};
    const QStringList r =
        estacoes_teste::RodaEstacoes(QStringLiteral("CaixaBalcaoEfetivacaoEstacao.Estacao"),
                                     BarreiraEfetivacaoBalcao, {caixa, caixa});
    ASSERT_EQ(r.size(), 2);
    const int vencedor = r[0] == QStringLiteral("Efetivação gravada com sucesso.") ? 0 : 1;
    EXPECT_EQ(r[vencedor], QStringLiteral("Efetivação gravada com sucesso."))
        << r.join(u'/').toStdString();
    EXPECT_TRUE(r[1 - vencedor].startsWith(QStringLiteral("A parcela ")) &&
                r[1 - vencedor].endsWith(QStringLiteral(" já foi efetivada por outra estação.")))
        << r.join(u'/').toStdString();
    EXPECT_EQ(Situacoes(9191), QStringLiteral("EE"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cde where cdecprpgcprcod = 9191")), 2);
}

// Closing with open instalments of the loading filtered asks first.
TEST_F(EfetivacaoCaixaBalcaoTest, FecharComCarregamentoPendente)
{
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod) values (7401, 7001) on "
                              "conflict do nothing"));
    Titulo(9181, 581, {30}, 0, Empresa, "BL", 7401);
    TFormCaixaBalcao &tela = AbreDesdobramento();
    tela.EditCarCod->SetText(QStringLiteral("7401"));
    bool fecha = true;
    RespondeMensagem(dialogs,
                     QStringLiteral("Carregamento ainda possui parcelas não efetivadas. Continuar "
                                    "mesmo assim?"),
                     mrNo);
    tela.FormCloseQuery(&tela, fecha);
    EXPECT_FALSE(fecha);
    tela.EditCarCod->SetText(QString());
}

} // namespace
} // namespace caixa_balcao_teste
