// The discount approval screen, the pre-authorised discount register and the deletion dialog,
// driven as a user drives them, offscreen, with the dialogs scripted.
#include "registrations/tests/TabelaSimplesTestSupport.h"

#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "sales/DMDescPV.h"
#include "sales/FormAutorizDescEspecial.h"
#include "sales/FormDescPV.h"
#include "sales/FormExc.h"
#include "sales/RegistroTelasVendas.h"
#include "sales/RegistroVendas.h"
#include "sales/ServicoAutorizacaoDesconto.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace {

using Servico = TServicoAutorizacaoDesconto;

// Fixture shared by the tests below: every test starts from the same small set of people,
// products, stock and deletion reasons, and builds its own orders with Pedido. The numbers in the
// assertions come from these rows, so a change to a price, quantity or code here has to be carried
// into the expected values.
class TelasAutorizacaoExclusaoTest : public TabelaSimplesTest
{
protected:
    // A static function hides the base one instead of overriding it, and GoogleTest calls just the
    // version it finds on this class, so the base setup has to be called by hand.
    static void SetUpTestSuite()
    {
        TabelaSimplesTest::SetUpTestSuite();
        RegistrarParesColunasVendas();
    }

    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        // Runs before a test opens a screen by its name, such as "formautorizdescespecial" or
        // "formdescpv".
        RegistrarTelasVendas();
        // User 100 is the one expected later in the register's stamps, both for the insertion
        // ("D|100|t") and for the alteration ("7|100").
        Sessao.CodigoUsuario = 100;
        Sessao.CodigoEmpresa = 1;
        // Rows that carry another table's code go before the rows they refer to: request and order
        // tables first, then stock, units and products, and par last, after rca and cli. Where a
        // foreign key exists, another order would be refused. The "6000 and above" limits leave
        // other registrations alone, including company 1, while tables without a limit are emptied
        // entirely.
        for (const char *sql :
             {"delete from descpv", "delete from descontopv", "delete from pvi", "delete from pv",
              "delete from est", "delete from uve_base", "delete from pro", "delete from tme",
              "delete from rca where rcaparcod >= 6000", "delete from cli where cliparcod >= 6000",
              "delete from plpg where plpgcod >= 6000", "delete from par where parcod >= 6000"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Company 1 lies below the cleaned range, so it may remain from an earlier run. Its par
        // row can also exist without the emp row, which is why that insert tolerates a conflict.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = 1"))) {
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (1, 'EMPRESA UM') "
                                      "on conflict do nothing"));
            ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (1)"));
        }
        ExecutaSQL(QStringLiteral(
            "insert into par (parcod, pardes, parsit) values (6001, 'VENDEDOR ATIVO', 'A'), "
            "(6002, 'CLIENTE ATIVO', 'A'), (6003, 'CLIENTE INATIVO', 'I')"));
        ExecutaSQL(QStringLiteral("insert into rca (rcaparcod) values (6001)"));
        ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (6002), (6003)"));
        ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgcol) values (6001, "
                                  "'30 DIAS', 1)"));
        // One reason of kind 'P' and one of kind 'C'. The deletion test depends on the difference:
        // reason 1 is accepted for orders and refused for nothing else here, while reason 2 is
        // rejected for an order and accepted for a loading.
        ExecutaSQL(QStringLiteral(
            "insert into tme (tmecod, tmedes, tmettme) values (1, 'DESISTENCIA', 'P'), "
            "(2, 'SEM ESTOQUE', 'C')"));
        // The same two products that Pedido puts on its lines. Each starts with 100 in stock and
        // nothing reserved, so a reserved quantity seen later comes from the test's own order.
        for (int p : {10, 11}) {
            ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (:0, :1)"),
                       VarArrayOf({Variant(p), Variant(QStringLiteral("PRODUTO %1").arg(p))}));
            ExecutaSQL(QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, uvemult) "
                                      "values (:0, 'P', 'UN', 1)"),
                       p);
            ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, "
                                      "estqtderes) values (1, :0, 100, 0)"),
                       p);
        }
    }

    void TearDown() override
    {
        // The screen, with its open queries, goes before the base class tears down. Deleting a
        // null pointer does nothing, so tests without this screen need no check.
        delete FormAutorizDescEspecial.data();
        TabelaSimplesTest::TearDown();
    }

    // An order saved blocked for discount, with two lines (10 × 5,00 and 2 × 20,00).
    static void Pedido(int pvcod, const QString &sta, const QString &sit = QString())
    {
        // The header totals must agree with the lines inserted below: 10 × 5 + 2 × 20 = 90 sold,
        // against 10 × 6 + 2 × 20 = 100 at table price, which leaves 10 of discount. An omitted
        // sit becomes null rather than an empty string.
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvbloq, "
                                  "pvcanal, pvcliparcod, pvrcaparcod, pvvltotal, pvvldesc) values "
                                  "(1, :0, :1, nullif(:2, ''), 'S', 'TL', 6002, 6001, 90, 10)"),
                   VarArrayOf({Variant(pvcod), Variant(sta), Variant(sit)}));
        // Only the first line is discounted, from 6 to 5; the second sells at its table price of
        // 20. The unit code is looked up because the setup inserts units without choosing their
        // uvecod.
        ExecutaSQL(QStringLiteral(
                       "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                       "pviuvemult, pviqtde, pviqtdeate, pvivltab, pvivlven, pvivv) select 1, :0, "
                       "v.seq, v.pro, (select min(uvecod) from uve_base where uveprocod = v.pro), "
                       "1, v.qt, v.qt, v.tab, v.ven, v.ven from (values (1, 10, 10, 6, 5), (2, 11, "
                       "2, 20, 20)) v(seq, pro, qt, tab, ven)"),
                   pvcod);
    }

    // Condenses status, block flag and block text into one string, for example "AB|S|" for a fresh
    // blocked order. The coalesce matters because concat_ws skips nulls: without it an order with
    // no text would lose its last bar.
    static QString Estado(int pvcod)
    {
        return Valor(
            QStringLiteral("select concat_ws('|', pvsta, pvbloq, coalesce(pvbloqobs, '')) from pv "
                           "where pvcod = :0"),
            Variant(pvcod));
    }
};

} // namespace

// Only saved orders are listed (neither typed, budgets nor deleted); the counts go into the
// sub-page captions; an approval unblocks, a denial keeps the block with its text.
TEST_F(TelasAutorizacaoExclusaoTest, AprovacaoPorPedido)
{
    Pedido(900, QStringLiteral("AB"));
    Pedido(901, QStringLiteral("AB"));
    Pedido(902, QString(), QStringLiteral("DIGITANDO"));
    Pedido(903, QStringLiteral("AP"));
    Pedido(904, QStringLiteral("EX"));
    for (int pv : {900, 901, 902, 903, 904})
        Servico::RequisitarDescontoPedido(pv, 5, 10, 0, 0);
    // Order 901 now has a request of both kinds, so it counts on the order page and is the single
    // entry on the item page.
    Servico::RequisitarDescontoItem(901, 10, 1, 4, 8);

    TFormAutorizDescEspecial &f =
        AbreTelaAtiva(QStringLiteral("formautorizdescespecial"), FormAutorizDescEspecial);
    EXPECT_EQ(f.Caption(), QStringLiteral("Autorização Especial de Pedido"));
    // Five requests were made, but 902 has no saved status, 903 is "AP" and 904 is "EX", which
    // leaves 900 and 901.
    EXPECT_EQ(f.QueryPedDescPV->RecordCount(), 2);
    EXPECT_EQ(f.TabSheetReqPedido->Caption(), QStringLiteral("Requisições por Pedido (2)"));
    EXPECT_EQ(f.TabSheetReqItens->Caption(), QStringLiteral("Requisições por Item (1)"));
    // Newest request first: order 901; its computed values.
    EXPECT_EQ(f.QueryPedDescPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), 901);
    // 90 sold plus 10 of discount gives back the 100 of the table prices.
    EXPECT_DOUBLE_EQ(f.QueryPedDescPV->FieldByName(QStringLiteral("valorsemdesconto")).AsFloat(),
                     100);
    EXPECT_DOUBLE_EQ(f.QueryPedDescPV->FieldByName(QStringLiteral("valordescsolicitado")).AsFloat(),
                     10);
    // Consistent with the request made above with 5 and 10: 10 exceeds 5 by 5, which is 100
    // percent of 5.
    EXPECT_DOUBLE_EQ(f.QueryPedDescPV->FieldByName(QStringLiteral("percdiferenca")).AsFloat(), 100);
    EXPECT_EQ(f.QueryPedDescPVI->RecordCount(), 2);
    // First line of order 901: (6 − 5) / 6 = 0.16666, shown as a percentage rounded to two places.
    EXPECT_DOUBLE_EQ(f.QueryPedDescPVI->FieldByName(QStringLiteral("pvipercdesc")).AsFloat(),
                     16.67);
    SalvaImagem(f, QStringLiteral("FormAutorizDescEspecial-RequisicoesPorPedido.png"));

    // "&Negar": cancelled question, then an empty opinion, then a text.
    Responde(QStringLiteral("negar a requisição de desconto para o pedido:901 ?"), mrNo);
    f.bbNegar->Click();
    Responde(QStringLiteral("pedido:901 ?"), mrYes);
    // Confirming the question leads to a text prompt, so the answers are queued in the order the
    // dialogs appear, before the click that opens them. An empty text ends in the warning and not
    // in a denial.
    dialogs.AnswerInput(QString());
    Responde(QStringLiteral("Informe uma observação do parecer"), mrOk);
    f.bbNegar->Click();
    // Checked after both abandoned attempts: neither the refused question nor the empty opinion
    // may touch the order.
    EXPECT_EQ(Estado(901), QStringLiteral("AB|S|"));
    Responde(QStringLiteral("pedido:901 ?"), mrYes);
    dialogs.AnswerInput(QStringLiteral("SEM MARGEM"));
    f.bbNegar->Click();
    // A denial also moves the status from "AB" to "AA"; what distinguishes it from an approval is
    // the flag still at "S" and the opinion stored after " - ".
    EXPECT_EQ(Estado(901), QStringLiteral("AA|S| - SEM MARGEM"));
    EXPECT_EQ(f.TabSheetReqPedido->Caption(), QStringLiteral("Requisições por Pedido (1)"));

    // "&Aprovar" answered Yes: unblocked, nothing pending for the order screen's details.
    ASSERT_EQ(f.QueryPedDescPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), 900);
    Responde(QStringLiteral("aprovar a requisição de desconto para o pedido:900 ?"), mrYes);
    f.bbAprovar->Click();
    EXPECT_EQ(Estado(900), QStringLiteral("AA|N|"));
    EXPECT_EQ(Servico::SituacaoAutorizacao(900), 0);
    // With nothing left to list, the caption drops the number in parentheses but keeps its
    // trailing space.
    EXPECT_EQ(f.TabSheetReqPedido->Caption(), QStringLiteral("Requisições por Pedido "));
    // Proves that every scripted dialog really appeared; a question that was skipped would leave
    // its answer in the queue.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Marked item requests of two orders: both orders are recomputed; nothing marked is refused.
TEST_F(TelasAutorizacaoExclusaoTest, AprovacaoDeItensMarcados)
{
    Pedido(900, QStringLiteral("AB"));
    Pedido(901, QStringLiteral("AB"));
    Servico::RequisitarDescontoItem(900, 10, 1, 4, 8);
    Servico::RequisitarDescontoItem(901, 10, 1, 4, 8);
    Servico::RequisitarDescontoItem(901, 11, 2, 4, 8);

    TFormAutorizDescEspecial &f =
        AbreTelaAtiva(QStringLiteral("formautorizdescespecial"), FormAutorizDescEspecial);
    f.PageControlPedidos->SetActivePage(f.TabSheetReqItens);
    // The upper list has one row per order, not per request: three requests on two orders give two
    // rows.
    EXPECT_EQ(f.QueryItensDescPV->RecordCount(), 2);
    EXPECT_EQ(f.QueryItensDescPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), 901);
    // Sums the permitted discount per unit over the two requests of order 901, at 4 percent of
    // each table price: 0.04 × 6 + 0.04 × 20 = 0.24 + 0.80 = 1.04.
    EXPECT_DOUBLE_EQ(
        f.QueryItensDescPV->FieldByName(QStringLiteral("valordescpermitido")).AsFloat(), 1.04);
    EXPECT_EQ(f.QueryItensDescPVIReq->RecordCount(), 2);
    EXPECT_EQ(f.QueryItensDescPVI->RecordCount(), 2);

    // The confirmation comes before the check for marked rows, so an empty selection takes two
    // answers: Yes, then the warning.
    Responde(QStringLiteral("Itens selecionados ?"), mrYes);
    Responde(QStringLiteral("Selecione pelo menos um Item"), mrOk);
    f.bbAprovarSelecionados->Click();

    // Mark the first request of each order.
    f.GridMarcacao->InverterMarcacao();
    // The mark made on order 901 has to survive this move to 900, because the single approval
    // further down must cover both.
    f.QueryItensDescPV->Next();
    EXPECT_EQ(f.QueryItensDescPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), 900);
    f.GridMarcacao->InverterMarcacao();
    SalvaImagem(f, QStringLiteral("FormAutorizDescEspecial-RequisicoesPorItens.png"));
    Responde(QStringLiteral("Itens selecionados ?"), mrYes);
    f.bbAprovarSelecionados->Click();
    // Order 900 had one request and is released. Order 901 still has one of its two pending, so
    // its status advances to "AA" but the block stays, and it remains as the one row in the list.
    EXPECT_EQ(Estado(900), QStringLiteral("AA|N|"));
    EXPECT_EQ(Estado(901), QStringLiteral("AA|S|"));
    EXPECT_EQ(f.QueryItensDescPV->RecordCount(), 1);
    EXPECT_EQ(f.TabSheetReqItens->Caption(), QStringLiteral("Requisições por Item (1)"));

    f.PageControl1->SetActivePage(f.TabSheetConsulta);
    f.EditEmpCod->SetText(QStringLiteral("1"));
    f.RadioGroupFormato->SetItemIndex(1);
    // The first entry is left out of the comparison. Of the others, the dates default to today,
    // the company comes from the field filled above, and the filters left untouched are sent as 0.
    const QStringList parametros = f.ParametrosRelatorio();
    // Uses the server's date and not the local clock, so that the comparison does not depend on
    // the two agreeing.
    const QString hoje = DataHoraServidor().date().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(parametros.mid(1),
              (QStringList{QStringLiteral("P_DTDE=") + hoje, QStringLiteral("P_DTATE=") + hoje,
                           QStringLiteral("P_EMP=1"), QStringLiteral("P_SUP=0"),
                           QStringLiteral("P_RCA=0"), QStringLiteral("P_GRUPOCLI=0"),
                           QStringLiteral("P_AV=0"), QStringLiteral("P_LOC=0")}));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The register: code 0 and "D" on a new row, a percentage above zero, the stamps, and a used
// discount neither altered nor deleted.
TEST_F(TelasAutorizacaoExclusaoTest, DescontoPreAutorizado)
{
    TFormDescPV &f = AbreTela(QStringLiteral("formdescpv"), FormDescPV);
    TQuery *q = f.DMDescPV->QueryDescPV;
    EXPECT_FALSE(f.bbRCA->isEnabled());
    f.tbNovo->Click();
    EXPECT_EQ(q->FieldByName(QStringLiteral("descpvcod")).AsInteger(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("descpvsta")).AsString(), QStringLiteral("D"));
    EXPECT_TRUE(f.bbRCA->isEnabled());
    Digita(f.DBEditRCA, QStringLiteral("6001"));
    Digita(f.DBEditCliente, QStringLiteral("6002"));
    Digita(f.DBEditPlano, QStringLiteral("6001"));
    // Zero can be typed; it is the save that refuses it, and the row stays in insertion so the
    // user can correct it.
    Digita(f.DBEditPerc, QStringLiteral("0"));
    Responde(QStringLiteral("O Percentual de Desconto deve ser maior que Zero."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    // A percentage beyond 100 is no discount: refused as it is typed, nothing saved; a minus
    // sign is refused as it is typed, with a word.
    Digita(f.DBEditPerc, QStringLiteral("150"));
    dialogs.Answer(mrOk, QStringLiteral("O valor de: % Desconto deve estar entre 0,00 e 100,00."));
    Clica(f.tbGravar);
    // The rejected value must not reach the field, and the save pressed after it must not post the
    // row, hence the check for an empty table.
    EXPECT_NE(q->FieldByName(QStringLiteral("descpvperc")).AsFloat(), 150.0);
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from descontopv")), QStringLiteral("0"));
    Responde(QStringLiteral("Não é permitido informar valor negativo."), mrOk);
    Digita(f.DBEditPerc, QStringLiteral("-5"));
    // Just the minus sign is dropped; the digit typed after it is kept.
    EXPECT_EQ(f.DBEditPerc->Text(), QStringLiteral("5"));
    Digita(f.DBEditPerc, QStringLiteral("5"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // The provisional code 0 has been replaced by a real one on saving, and the queries below use
    // it to find the row.
    const int codigo = q->FieldByName(QStringLiteral("descpvcod")).AsInteger();
    EXPECT_GT(codigo, 0);
    // The time stamp cannot be predicted, so it is tested for presence alone, which PostgreSQL
    // prints as "t".
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', descpvrcaparcod, descpvcliparcod, "
                                   "descpvplpgcod, descpvperc, descpvsta, descpvcadusuparcod, "
                                   "descpvcadhorario is not null, descpvacao) from descontopv "
                                   "where descpvcod = :0"),
                    Variant(codigo)),
              QStringLiteral("6001|6002|6001|5|D|100|t|LANÇAMENTO DE DESCONTO DE PEDIDO DE "
                             "VENDA"));
    EXPECT_EQ(f.EditClienteDes->Text(), QStringLiteral("CLIENTE ATIVO"));
    SalvaImagem(f, QStringLiteral("FormDescPV.png"));

    f.tbAlterar->Click();
    Digita(f.DBEditPerc, QStringLiteral("7"));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', descpvperc, descpvaltusuparcod, "
                                   "descpvacao) from descontopv where descpvcod = :0"),
                    Variant(codigo)),
              QStringLiteral("7|100|ALTERAÇÃO DE DESCONTO DE PEDIDO DE VENDA"));

    // Marks the discount as used directly in the table, after the screen loaded the row as "D".
    // The refusals that follow therefore depend on the current status in the database, not on what
    // the screen last read.
    ExecutaSQL(QStringLiteral("update descontopv set descpvsta = 'U'"));
    dialogs.Answer(mrOk, QStringLiteral("Alteração Rejeitada. Este Desconto já foi utilizado em "
                                        "pedido de venda!"));
    Clica(f.tbAlterar);
    EXPECT_EQ(q->State(), dsBrowse);
    Responde(QStringLiteral("Exclusão Rejeitada. Este Desconto já foi utilizado em pedido de "
                            "venda!"),
             mrOk);
    Clica(f.tbExcluir);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from descontopv")), QStringLiteral("1"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The deletion dialog on an order: reason of the order kind, 15 characters at least; the order
// deleted and the caller's dataset reopened; other keys refused; Esc asks.
TEST_F(TelasAutorizacaoExclusaoTest, DialogoDeExclusao)
{
    Pedido(900, QStringLiteral("AA"));
    // Gives the order a descpv row, so that the deletion can be seen to remove it.
    Servico::RequisitarDescontoPedido(900, 5, 10, 0, 0);
    // Creates the reservation that the deletion must undo: product 10 goes from 0 to 10, the
    // quantity on the order's first line, and is expected back at 0 at the end.
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    ASSERT_EQ(Valor(QStringLiteral("select estqtderes from est where estprocod = 10")),
              QStringLiteral("10"));
    TQuery origem(&dbvux());
    origem.SQL().SetText(QStringLiteral("select * from pv where pvcod = 900"));
    origem.Open();
    TDataSource fonte;
    fonte.SetDataSet(&origem);

    // Declared after the dataset and its source, so it is destroyed before them; the dialog holds
    // a plain pointer to the source.
    std::unique_ptr<TFormExc> dialogo(new TFormExc);
    TFormExc *f = dialogo.get();
    // The key and the source are set before Show, which prepares the dialog from them. The
    // capitals and the leftover memo text are there to show that opening it lowers the key's case
    // and clears the observation.
    f->Chave = QStringLiteral("FORMPV");
    f->FonteOrigem = &fonte;
    f->MemoObs->SetText(QStringLiteral("resto"));
    f->Show();
    QApplication::setActiveWindow(f);
    EXPECT_EQ(f->Chave, QStringLiteral("formpv"));
    EXPECT_TRUE(f->MemoObs->Text().isEmpty());
    // Setting the text of the code field does not fill in the description, so the tests run its
    // lookup directly, as a user's entry would.
    auto *lookup = f->EditMotivoCod->findChild<TCriadorLookup *>();
    ASSERT_NE(lookup, nullptr);

    Responde(QStringLiteral("Informe o motivo da exclusão."), mrOk);
    f->tbConfirmar->Click();
    // A loading reason is not an order reason.
    f->EditMotivoCod->SetText(QStringLiteral("2"));
    // Reason 2 is of kind 'C', so the lookup finds no match for an order and opens the search
    // form. Cancelling that form leaves the description empty, and confirming is again refused for
    // lack of a reason.
    dialogs.AnswerForm("TFormL", mrCancel);
    lookup->Executar(f->EditMotivoCod);
    EXPECT_TRUE(f->EditMotivoDes->Text().isEmpty());
    Responde(QStringLiteral("Informe o motivo da exclusão."), mrOk);
    f->tbConfirmar->Click();

    f->EditMotivoCod->SetText(QStringLiteral("1"));
    lookup->Executar(f->EditMotivoCod);
    EXPECT_EQ(f->EditMotivoDes->Text(), QStringLiteral("DESISTENCIA"));
    // Fourteen characters, one short of the minimum; the text set further down has exactly fifteen
    // and passes.
    f->MemoObs->SetText(QStringLiteral("12345678901234"));
    Responde(QStringLiteral("Informe a observação da exclusão com no mínimo 15 caracteres."), mrOk);
    f->tbConfirmar->Click();
    EXPECT_EQ(Estado(900), QStringLiteral("AA|S|"));
    f->MemoObs->SetText(QStringLiteral("123456789012345"));
    SalvaImagem(*f, QStringLiteral("FormExc.png"));

    // Billed meanwhile: refused with the reason, the dialog stays open.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvcod = 900"));
    Responde(QStringLiteral("Problema na exclusão!\r\nPedido já foi Faturado."), mrOk);
    f->tbConfirmar->Click();
    EXPECT_FALSE(f->Excluiu());
    // Puts the status back so that the same dialog, still holding its reason and observation, can
    // now succeed.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = 900"));

    Responde(QStringLiteral("Exclusão efetuada."), mrOk);
    f->tbConfirmar->Click();
    EXPECT_TRUE(f->Excluiu());
    // The test never refreshes this dataset itself; the new status is visible because the dialog
    // reopened it through its source.
    EXPECT_EQ(origem.FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("EX"));
    // The reason code is stored on the order, and the observation is appended to a fixed action
    // text.
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', pvtmecod, pvacao) from pv where pvcod "
                                   "= 900")),
              QStringLiteral("1|EXCLUSAO DE PEDIDO - 123456789012345"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from descpv")), QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("select estqtderes from est where estprocod = 10")),
              QStringLiteral("0"));

    // A loading that is not there (any more) deletes nothing and says so; the dialog stays.
    Pedido(901, QStringLiteral("AA"));
    auto *outro = new TFormExc;
    outro->Chave = QStringLiteral("formcar");
    outro->Carregamento = 424242;
    outro->FonteOrigem = &fonte;
    outro->Show();
    // The reason that was refused for an order is accepted here, because this key looks for
    // reasons of the loading kind.
    outro->EditMotivoCod->SetText(QStringLiteral("2"));
    outro->EditMotivoCod->findChild<TCriadorLookup *>()->Executar(outro->EditMotivoCod);
    EXPECT_EQ(outro->EditMotivoDes->Text(), QStringLiteral("SEM ESTOQUE"));
    outro->MemoObs->SetText(QStringLiteral("carregamento desfeito"));
    Responde(QStringLiteral("Exclusão Cancelada! Este carregamento não mais está disponível para "
                            "exclusão."),
             mrOk);
    outro->tbConfirmar->Click();
    EXPECT_FALSE(outro->Excluiu());
    // Esc and the cancel button ask the same question. No keeps the dialog open, Yes closes it,
    // and in neither case is anything reported as deleted.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    QTest::keyClick(outro, Qt::Key_Escape);
    EXPECT_TRUE(outro->isVisible());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    outro->tbCancelar->Click();
    EXPECT_FALSE(outro->isVisible());
    // Closing the dialog only hides it, which is why its visibility could still be read above and
    // why the test deletes it.
    delete outro;

    // Service notes are not in this version: nothing is cancelled and the dialog stays.
    auto *servico = new TFormExc;
    servico->Chave = QStringLiteral("formpvserv");
    servico->FonteOrigem = &fonte;
    servico->Show();
    servico->EditMotivoCod->SetText(QStringLiteral("1"));
    servico->EditMotivoCod->findChild<TCriadorLookup *>()->Executar(servico->EditMotivoCod);
    servico->MemoObs->SetText(QStringLiteral("nota emitida errada"));
    // Reaching this message means that the reason and the length of the observation were already
    // accepted; the refusal comes from the deletion step itself.
    Responde(QStringLiteral("Problema na exclusão!\r\nFunção ainda não disponível: "
                            "CancelaNotaServico"),
             mrOk);
    servico->tbConfirmar->Click();
    EXPECT_FALSE(servico->Excluiu());
    delete servico;

    // A counter order at the cash register's loading goes by the counter's rule, in its own
    // company whatever company the session is in.
    Pedido(902, QStringLiteral("MT"));
    TQuery balcao(&dbvux());
    balcao.SQL().SetText(QStringLiteral("select * from pv where pvcod = 902"));
    balcao.Open();
    TDataSource fonteBalcao;
    fonteBalcao.SetDataSet(&balcao);
    const int empresaSessao = Sessao.CodigoEmpresa;
    // The order belongs to company 1, so a deletion that took its company from the session would
    // look in 99 and miss it.
    Sessao.CodigoEmpresa = 99;
    auto *porBalcao = new TFormExc;
    porBalcao->Chave = QStringLiteral("formpvbalcao");
    porBalcao->FonteOrigem = &fonteBalcao;
    porBalcao->Show();
    porBalcao->EditMotivoCod->SetText(QStringLiteral("1"));
    porBalcao->EditMotivoCod->findChild<TCriadorLookup *>()->Executar(porBalcao->EditMotivoCod);
    porBalcao->MemoObs->SetText(QStringLiteral("cliente desistiu da compra"));
    Responde(QStringLiteral("Exclusão efetuada."), mrOk);
    porBalcao->tbConfirmar->Click();
    // Restored right after the click, before the checks, so that the altered session covers
    // nothing but the dialog.
    Sessao.CodigoEmpresa = empresaSessao;
    EXPECT_TRUE(porBalcao->Excluiu());
    EXPECT_EQ(Valor(QStringLiteral("select pvsta from pv where pvcod = 902")),
              QStringLiteral("EX"));
    delete porBalcao;
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
