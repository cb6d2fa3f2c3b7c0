/*
 * Prepares the database, the session and the replaceable services that counter tests run against,
 * then offers helpers that write orders straight into the tables and drive the screen over them.
 * The usual path is to insert orders, open the screen, act on a row and read back the order's
 * status or the recorded launches and prints. The launcher and print callbacks write into the
 * running fixture's own members, so they are registered in SetUp and withdrawn in TearDown. Orders
 * do not pass through the application's own order entry.
 */
#pragma once

// The counter cash register's tests: the billing fixture of the invoicing tests (company 7001,
// client 7002, user 7003, operation 7101 "NF" with its number sequence, plan and collection type
// 7201, products 10, 11 and 12 with stock) and counter orders on top of it; a second company;
// the user's special privileges; the screen opened as the menu opens it, with a scripted
// responder, a recording launcher of companion programs and a recording print manager.
#include "../../invoicing/tests/FaturamentoPedidoTestSupport.h"

#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/tests/FormsTestSupport.h"
#include "invoicing/billing/ServicoFaturamentoPedidos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/FormCaixaBalcao.h"
#include "pos/RegistroTelasPDV.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

#include <QPair>
#include <QStringList>

#include <vector>

namespace caixa_balcao_teste {

using namespace faturamento_teste;

// A line of a test order: product, packaging, quantity, table and sale price, promotion.
struct TLinhaBalcao
{
    int procod;
    int uvecod;
    double qtde;
    double tabela;
    // Totals are computed from this price; tabela is only stored beside it.
    double venda;
    // Zero is written as null in pvipromcod, so the item carries no promotion.
    int promocao = 0; // 7001: the fixture's (inactive) promotion
};

class CaixaBalcaoTest : public FaturamentoPedidoTest
{
protected:
    static constexpr int Empresa2 = 7011;

    void SetUp() override
    {
        // The base goes first: the statements below update rows that its fixture provides, and an
        // update that finds no row changes nothing without complaint.
        FaturamentoPedidoTest::SetUp();
        // A failure of the dialog script becomes a non-fatal test failure. The lambda captures
        // nothing, so it can stay installed after this fixture is gone.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        // Cleared here and again in TearDown, so a handler set by one test does not reach the
        // next.
        Application().OnException = nullptr;
        Sessao.Login = QStringLiteral("maria");
        Sessao.CodigoUsuario = Usuario;
        DefineEmpresaSessao(Empresa);
        // The statements run in list order, with company 7011 entering par before emp and conf.
        // Inserts tolerate rows that already exist, while the updates put back values a previous
        // test may have changed. The configuration switches start at 'N', so a test turns on just
        // what it needs.
        for (const char *sql : {
                 "delete from privesp where privespusucod = 7003",
                 "delete from doc where docdevparcod = 7002",
                 "insert into par (parcod, pardes, parfan) values (7011, 'SEGUNDA EMPRESA', "
                 "'SEGUNDA') on conflict do nothing",
                 "insert into emp (empparcod) values (7011) on conflict do nothing",
                 "insert into conf (confempparcod) values (7011) on conflict do nothing",
                 "update par set pardes = 'CLIENTE FATURAMENTO', parfan = 'CLIENTE FAT', "
                 "parcnpjcpf = '11222333000181' where parcod = 7002",
                 "update cli set clipz = 60 where cliparcod = 7002",
                 "insert into promocao (promcod, promdes, promsta, promtipo) values (7001, "
                 "'PROMOCAO ENCERRADA', 'I', 'P') on conflict do nothing",
                 "update plpg set plpgpzmedio = 45 where plpgcod = 7201",
                 "update tc set tctipo = null, tc_usa_cod_operacao = null where tccod = 7201",
                 "update conf set confusafvnocaixabalcao = 'N', confusadesdobramentocxbalcao = "
                 "'N', confalterarcobplpgpedidopromocaocxbalcao = 'N', confdiasatraso = 0 where "
                 "confempparcod = 7001",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        RegistrarTelasPDV();
        // The first callback answers from emExecucao, which the test fills; the second records the
        // name and reports success without starting anything.
        DefineLancadorModulos({[this](const QString &e) { return emExecucao.contains(e); },
                               [this](const QString &e) {
                                   iniciados << e;
                                   return true;
                               },
                               nullptr});
        RegistrarGerenciadorImpressao([this](const QString &operacao, const QString &p) {
            impressos << qMakePair(operacao, p);
            return true;
        });
    }

    void TearDown() override
    {
        if (FormCaixaBalcao) {
            // Closing may leave the destruction pending, so the pending releases are processed
            // before the pointer is read again; if it is null by then, the delete does nothing.
            FormCaixaBalcao->Close();
            ProcessaLiberacoes();
            delete FormCaixaBalcao.data();
        }
        ProcessaLiberacoes();
        // These callbacks hold this fixture's address and must be gone before it is destroyed.
        DefineLancadorModulos({});
        RegistrarGerenciadorImpressao(nullptr);
        Application().OnException = nullptr;
        FaturamentoPedidoTest::TearDown();
    }

    // A counter order of the client, "MP" in channel "BL" unless told otherwise, with its lines
    // (attended as ordered) and its totals; its code.
    static int PedidoBalcao(int pvcod, const std::vector<TLinhaBalcao> &linhas,
                            const char *canal = "BL", const char *status = "MP",
                            int empresa = Empresa, const char *bloqueado = "N")
    {
        double total = 0;
        for (const TLinhaBalcao &l : linhas)
            total += l.qtde * l.venda;
        // The twelve values bind in order to :0 through :11. The total, :10, fills the ordered and
        // both attended amounts, and freight and discount are zero, so it equals the sum of the
        // items.
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvbloq, "
                                  "pvcanal, pvopnfcod, pvcliparcod, pvrcaparcod, pvplpgcod, "
                                  "pvtccod, pvvltotal, pvvltotalate, pvvltotalatecar, pvvlfrete, "
                                  "pvvldesc, pvcadhorario, pvcadusuparcod, pvobscx) values (:0, "
                                  ":1, :2, 'APROVADO', :3, :4, :5, :6, :7, :8, :9, :10, :10, "
                                  ":10, 0, 0, now(), :11, 'PAGAR NO CARTÃO 50%')"),
                   VarArrayOf({empresa, pvcod, QString::fromLatin1(status),
                               QString::fromLatin1(bloqueado), QString::fromLatin1(canal), Venda,
                               Cliente, Representante, Plano, Cobranca, total, Usuario}));
        // Incremented before use, so items are numbered from 1 in the order given.
        int seq = 0;
        for (const TLinhaBalcao &l : linhas)
            ExecutaSQL(
                QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                               "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                               "pvivltab, pvivlven, pvivltotal, pvipromcod) values (:0, "
                               ":1, :2, :3, :4, 1, :5, :5, :6, :7, :8, :9)"),
                VarArrayOf({empresa, pvcod, ++seq, l.procod, l.uvecod, l.qtde, l.tabela, l.venda,
                            l.qtde * l.venda, l.promocao ? Variant(l.promocao) : Variant::Null()}));
        // Runs after the items are in, and takes the company alone, not this order.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), empresa);
        return pvcod;
    }

    // An order of two lines of product 10 and one of 11, 10 % under the table price.
    int PedidoSimples(int pvcod)
    {
        // Totals 2 x 9 + 1 x 18 = 36, against 40 at table prices.
        return PedidoBalcao(pvcod, {{10, emb10[0], 2, 10, 9}, {11, emb11[0], 1, 20, 18}});
    }

    static void Privilegio(const QString &acao)
    {
        ExecutaSQL(QStringLiteral("insert into privesp (privespusucod, privespacao) values (:0, "
                                  ":1) on conflict do nothing"),
                   VarArrayOf({Usuario, acao}));
    }

    // The screen as the menu opens it, active, its list selected.
    TFormCaixaBalcao &Abre()
    {
        // Must exist before MostrarForm and lasts until this function returns.
        TEscopoAberturaTela escopo(QStringLiteral("formcaixabalcao"));
        TFormCaixaBalcao *tela = MostrarForm(FormCaixaBalcao);
        EXPECT_NE(tela, nullptr);
        QApplication::setActiveWindow(tela);
        return *tela;
    }

    // Reads the codes in the order the screen's own query holds them, which lets a test check
    // sorting as well as filtering.
    static QList<int> PedidosListados(TFormCaixaBalcao &tela)
    {
        QList<int> pedidos;
        TQuery &q = *tela.QueryPV;
        // The walk moves the screen's real cursor, so the current row is saved first and restored
        // afterwards; an empty list has no row to return to.
        const TBookmark b = q.Bookmark();
        for (q.First(); !q.Eof(); q.Next())
            pedidos << q.FieldByName(QStringLiteral("pvcod")).AsInteger();
        if (!q.IsEmpty())
            q.GotoBookmark(b);
        return pedidos;
    }

    // ASSERT_TRUE requires a void function, so the result cannot be returned to the caller.
    static void Posiciona(TFormCaixaBalcao &tela, int pvcod)
    {
        ASSERT_TRUE(tela.QueryPV->Locate(QStringLiteral("pvcod"), pvcod)) << pvcod;
    }

    // The screen's double click on the order, its question answered yes.
    void Fatura(TFormCaixaBalcao &tela, int pvcod)
    {
        Posiciona(tela, pvcod);
        // The answer is queued before the double click because the question appears while the
        // handler runs. Including the order's number ties the answer to the intended row.
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Tem certeza que deseja FATURAR pedido ") +
                                     QString::number(pvcod),
                                 mrYes);
        tela.DBGridB->OnDblClick(tela.DBGridB);
    }

    // Searches by pvcod alone, so orders made for both companies in one test need different codes.
    static QString Situacao(int pvcod)
    {
        return Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod);
    }

    TScriptedDialogs dialogs;
    QStringList emExecucao;
    QStringList iniciados;
    // Each pair holds the operation and the parameter text, in printing order.
    QList<QPair<QString, QString>> impressos;
};

} // namespace caixa_balcao_teste
