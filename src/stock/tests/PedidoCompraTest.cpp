/*
 * Tests the purchasing side of stock from the instalment plan up to the screens. Plans are checked
 * as plain calculations; the order screen, its item dialog and the query screen are driven by
 * calling their event handlers, with dialog answers queued beforehand, and the result is read from
 * the screen's datasets and from the database. The path followed is supplier defaults, items,
 * instalments, then the save, which has to write header, items, instalments and stock on order
 * together or not at all. An answer left unused means that an expected question never came, which
 * is why many tests end by checking that none is pending.
 */
#include "TelasEstoqueTestSupport.h"

#include "core/printing/FormExportaArq.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "products/PercValorEdits.h"
#include "stock/DMPC.h"
#include "stock/FormConsultaPC.h"
#include "stock/FormPedCompra.h"
#include "stock/FormPedCompraIncluiPCI.h"
#include "stock/ParcelamentoPlano.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cmath>

using namespace estoque_teste;

namespace {

// ---------------------------------------------------------------- instalment plan

class ParcelamentoPlanoTest : public TelasEstoqueTest
{
};

// Runs the plan calculation over a table of conditions; a condition is a list of days separated by
// semicolons, counted from a base date.
TEST_F(ParcelamentoPlanoTest, CondicoesComoTabela)
{
    // Other holidays could move the due dates expected below, so the test's own is the only one.
    ExecutaSQL(QStringLiteral("delete from feriados"));
    // 2024-04-08 (a Monday) is a holiday of the test.
    ExecutaSQL(QStringLiteral("insert into feriados (fer_desc, fer_fixo, fer_dia, fer_mes, "
                              "fer_ano) values ('FERIADO DO TESTE', 'S', '8', '4', '2024')"));
    // The bases carry a time of day because the due dates are expected to keep it. The Friday is
    // for plain day counts, the Saturday for moving off the weekend.
    const QDateTime sexta(QDate(2024, 3, 1), QTime(10, 30));
    const QDateTime sabado(QDate(2024, 4, 6), QTime(9, 0));
    struct TCaso
    {
        const char *condicao;
        double total;
        QDateTime base;
        // The two switches are separate: one moves a due date off the weekend, the other off a
        // holiday.
        bool diaSemana, feriado;
        std::vector<double> valores;
        std::vector<QDate> vencimentos;
    };
    // Shares are cut to whole cents and the first instalment takes the rest: 100 / 3 gives 33.33
    // twice and 100 - 66.66 = 33.34. For 0.05 the share 0.0166 becomes 0.01, so the first is 0.03;
    // rounding to 0.02 would have left it 0.01. A trailing semicolon adds no instalment, and
    // "60;30" stays in the order written, unsorted.
    const TCaso casos[] = {
        {"30;60;90",
         100,
         sexta,
         false,
         false,
         {33.34, 33.33, 33.33},
         {sexta.date().addDays(30), sexta.date().addDays(60), sexta.date().addDays(90)}},
        {"28;", 100, sexta, false, false, {100}, {sexta.date().addDays(28)}},
        {"0", 80, sexta, false, false, {80}, {sexta.date()}},
        {"60;30",
         10,
         sexta,
         false,
         false,
         {5, 5},
         {sexta.date().addDays(60), sexta.date().addDays(30)}},
        {"1;2;3",
         0.05,
         sexta,
         false,
         false,
         {0.03, 0.01, 0.01},
         {sexta.date().addDays(1), sexta.date().addDays(2), sexta.date().addDays(3)}},
        // Saturday → Monday; with holidays, that Monday is one: Tuesday.
        {"0", 10, sabado, true, false, {10}, {QDate(2024, 4, 8)}},
        {"0", 10, sabado, true, true, {10}, {QDate(2024, 4, 9)}},
        {"0", 10, sabado, false, true, {10}, {QDate(2024, 4, 6)}},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.condicao);
        TParcelamentoPlano p(QString::fromLatin1(c.condicao), c.total, c.base, c.diaSemana,
                             c.feriado);
        // These have to stop the test: the loop below indexes the instalments by the expected
        // count.
        ASSERT_EQ(p.Quantidade, int(c.valores.size()));
        ASSERT_EQ(p.Parcelas.size(), c.valores.size());
        double soma = 0;
        for (size_t i = 0; i < c.valores.size(); ++i) {
            EXPECT_EQ(p.Parcelas[i]->Numero, int(i) + 1);
            EXPECT_NEAR(p.Parcelas[i]->Valor, c.valores[i], 1e-9);
            EXPECT_EQ(p.Parcelas[i]->Vencimento.date(), c.vencimentos[i]);
            EXPECT_EQ(p.Parcelas[i]->Vencimento.time(), c.base.time());
            soma += p.Parcelas[i]->Valor;
        }
        // Whatever the cents do, the instalments must add up to the total.
        EXPECT_NEAR(soma, c.total, 1e-9);
    }
    // A gap between two terms is an error, unlike the semicolon at the end of "28;": the empty
    // term reaches the integer conversion and its message comes through unchanged.
    try {
        TParcelamentoPlano p(QStringLiteral("30;;60"), 100, sexta, false, false);
        FAIL() << "a condition with an empty term was accepted";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'' is not a valid integer value"));
    }
    // An empty or blank condition is refused before any conversion, with the plan's own message
    // and not the one for a bad integer.
    for (const char *vazia : {"", " "}) {
        try {
            TParcelamentoPlano p(QString::fromLatin1(vazia), 100, sexta, false, false);
            FAIL() << "an empty condition was accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), TParcelamentoPlano::MensagemSemCondicao);
        }
    }
}

// Covers the constructor that gets a plan code: the condition comes from the plan's row and the
// base date from the server, not from the workstation.
TEST_F(ParcelamentoPlanoTest, LeCondicaoDoPlanoEDataDoServidor)
{
    // An existing plan 7490 is overwritten, so the condition is known whatever an earlier run
    // left.
    ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgcondicao) values (7490, "
                              "'PLANO 30/60', '30;60') on conflict (plpgcod) do update set "
                              "plpgcondicao = excluded.plpgcondicao"));
    Sessao.ParcelaDiaSemana = false;
    TParcelamentoPlano p(7490, 50);
    // The condition is kept with a closing semicolon, so the stored "30;60" comes back as
    // "30;60;".
    EXPECT_EQ(p.Condicao, QStringLiteral("30;60;"));
    EXPECT_EQ(p.Quantidade, 2);
    EXPECT_EQ(p.Parcelas[1]->Vencimento.date(), DataHoraServidor().date().addDays(60));
    EXPECT_THROW(TParcelamentoPlano(987654, 50), Exception); // no such plan: no condition
}

// ---------------------------------------------------------------- purchase orders

class PedidoCompraTest : public TelasEstoqueTest
{
protected:
    // Codes of the rows made in SetUp: the supplier, the entry operation, two payment plans and
    // the charging type the supplier defaults to.
    static constexpr int Fornecedor = 7401;
    static constexpr int Entrada = 7402;
    static constexpr int Plano3 = 7403; // 30;60;90
    static constexpr int Plano1 = 7404; // 30
    static constexpr int Cobranca = 7405;

    void SetUp() override
    {
        TelasEstoqueTest::SetUp();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (:0, "
                                  "'FORNECEDOR COMPRA', '*') on conflict do nothing"),
                   Fornecedor);
        // The supplier is deleted and written again, so its defaults are known in each test:
        // freight type C, delivery in 12 days, the charging type, condition "30;60;90" and no
        // minimum order. Tests change these values for their own cases.
        ExecutaSQL(QStringLiteral("delete from forn where forparcod = :0"), Fornecedor);
        ExecutaSQL(QStringLiteral("insert into tforn (tforcod, tfordes) values ('CO', "
                                  "'COMERCIO') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcdispcompra) values (:0, "
                                  "'BOLETO COMPRA', 'S') on conflict do nothing"),
                   Cobranca);
        ExecutaSQL(QStringLiteral("insert into forn (forparcod, fortforcod, fortf, forpze, "
                                  "fortccod, forcpg, fornvlminpedcompra) values (:0, 'CO', 'C', "
                                  "12, :1, '30;60;90', 0)"),
                   VarArrayOf({Fornecedor, Cobranca}));
        ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgdisp) "
                                  "values (:0, 'TRES VEZES', '30;60;90', 'S'), (:1, 'TRINTA', "
                                  "'30', 'S') on conflict do nothing"),
                   VarArrayOf({Plano3, Plano1}));
        Operacao(Entrada, "E", "GC");
        ExecutaSQL(QStringLiteral("update opnf set opnftopnfcod = 'CO', opnfdes = 'COMPRA' where "
                                  "opnfcod = :0"),
                   Entrada);
        // With no holidays and both switches off, due dates are plain day offsets, which the
        // instalment tests compare exactly.
        ExecutaSQL(QStringLiteral("delete from feriados"));
        Sessao.ParcelaDiaSemana = false;
        Sessao.ParcelaFeriado = false;
        // The helper returns the package code that items refer to; product 11 is bought in
        // packages of 6.
        embalagem10_ = ProdutoMarca(10);
        embalagem11_ = ProdutoMarca(11, 6, 60);
        // A gross weight of 2 for product 10 gives the order weight a figure to check.
        ExecutaSQL(QStringLiteral("update uve_base set uvepesobruto = 2 where uvecod = :0"),
                   embalagem10_);
    }

    // The screen goes before the base fixture is torn down, because its queries still use what
    // that fixture provides. Deleting a null pointer does nothing, so a test that opened no order
    // screen passes here too.
    void TearDown() override
    {
        delete FormPedCompra.data();
        TelasEstoqueTest::TearDown();
    }

    // Opens the screen on first use and gives back the same one afterwards, so a test can ask for
    // it repeatedly without losing the order being edited.
    TFormPedCompra &Tela()
    {
        if (!FormPedCompra)
            AbreTelaAtiva(QStringLiteral("formpedcompra"), FormPedCompra);
        return *FormPedCompra;
    }

    // A new order of the test supplier with the entry operation (the supplier's defaults
    // applied as leaving its edit does).
    TFormPedCompra &Novo()
    {
        // The order starts with the supplier's plan, charging type and delivery date, and with an
        // operation, which the save requires. Items are the one thing still missing before Grava
        // can work.
        TFormPedCompra &f = Tela();
        f.tbNovoClick(f.tbNovo);
        TQuery *pc = f.DM()->QueryPC;
        pc->FieldByName(QStringLiteral("pcforparcod")).SetAsInteger(Fornecedor);
        f.AplicaPadroesFornecedor();
        pc->FieldByName(QStringLiteral("pcopnfcod")).SetAsInteger(Entrada);
        return f;
    }

    // An item typed in the dialog as the product selection prepares it.
    static void Item(TFormPedCompra &f, int procod, int uvecod, double mult, double qtde,
                     double vlCompra, double percIPI = 0)
    {
        // Fills the dialog without showing it, so the events of a real session are called by hand
        // and in their order. Price and IPI are set after the product's data is loaded, so nothing
        // the load brings can replace the test's figures.
        TFormPedCompraIncluiPCI &d = *f.DialogoItem();
        d.LimpaCampos();
        d.EditProcod->SetText(QString::number(procod));
        d.EditProDes->SetText(QStringLiteral("PRODUTO %1").arg(procod));
        d.EditEmb->SetText(QString::number(uvecod));
        d.EditUveDes->SetText(QStringLiteral("EMB"));
        d.EditMult->SetText(FloatToStr(mult));
        d.EditUN->SetText(QStringLiteral("UN"));
        d.CarregaDadosFiscaisPreco(procod);
        d.EditVlCompra->SetText(FloatToStr(vlCompra));
        d.FormShow(&d);
        d.EditPercIPI->SetText(FloatToStr(percIPI));
        // Enter, key-up and exit imitate typing a quantity; setting the text alone would not work
        // out the units from packages × multiplier.
        d.EditQtdeUnitEnter(d.EditQtde);
        d.EditQtde->SetText(FloatToStr(qtde));
        int tecla = 0;
        d.EditQtdeKeyUp(d.EditQtde, tecla, TShiftState());
        d.EditQtdeUnitExit(d.EditQtde);
        // A failed ASSERT leaves this helper only; the calling test goes on, so a refused item can
        // show up as further failures there.
        ASSERT_TRUE(d.IncluiItem());
    }

    // "&Gravar" answered: no representative (go on), then Yes.
    void Grava(TFormPedCompra &f)
    {
        // Answers are queued before the click because the dialogs come up during it, and they are
        // queued in the order in which they are asked.
        Responde(QStringLiteral("Deseja informar?"), mrNo);
        Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
        f.tbGravarClick(f.tbGravar);
    }

    // Returns a double even for counts and codes; whole numbers of this size are exact in it, so
    // equality tests and the conversion to int lose nothing.
    static double Num(const QString &sql, const Variant &p = Variant())
    {
        return RetornaValorSQL(sql, p).AsFloat();
    }

    int embalagem10_ = 0, embalagem11_ = 0;
};

TEST_F(PedidoCompraTest, PadroesDoFornecedor)
{
    struct TCaso
    {
        const char *forcpg;
        int planoDigitado;
        int planoEsperado; // 0: cleared
    };
    // The supplier's condition is looked up among the plans. "30;60;90" finds plan 3; "15;45"
    // matches no plan and clears the one typed before; an empty condition leaves the typed plan
    // alone.
    for (const TCaso &c :
         {TCaso{"30;60;90", 0, Plano3}, TCaso{"15;45", Plano1, 0}, TCaso{"", Plano1, Plano1}}) {
        SCOPED_TRACE(c.forcpg);
        ExecutaSQL(QStringLiteral("update forn set forcpg = :0 where forparcod = :1"),
                   VarArrayOf({QString::fromLatin1(c.forcpg), Fornecedor}));
        TFormPedCompra &f = Tela();
        f.tbNovoClick(f.tbNovo);
        TQuery *pc = f.DM()->QueryPC;
        if (c.planoDigitado)
            pc->FieldByName(QStringLiteral("pcplpgcod")).SetAsInteger(c.planoDigitado);
        pc->FieldByName(QStringLiteral("pcforparcod")).SetAsInteger(Fornecedor);
        f.AplicaPadroesFornecedor();
        EXPECT_EQ(pc->FieldByName(QStringLiteral("pcplpgcod")).AsInteger(), c.planoEsperado);
        EXPECT_EQ(pc->FieldByName(QStringLiteral("pctipofrete")).AsString(), QStringLiteral("C"));
        EXPECT_EQ(pc->FieldByName(QStringLiteral("pctccod")).AsInteger(), Cobranca);
        // The delivery date is the entry date plus the supplier's 12 days.
        EXPECT_EQ(pc->FieldByName(QStringLiteral("pcdtprog")).AsDateTime().date(),
                  pc->FieldByName(QStringLiteral("pccadhorario")).AsDateTime().date().addDays(12));
        // The same screen serves the next case, so the unsaved order is dropped before another is
        // started.
        pc->Cancel();
    }
}

TEST_F(PedidoCompraTest, ChecagensDoCabecalho)
{
    TFormPedCompra &f = Tela();
    f.tbNovoClick(f.tbNovo);
    // Tabs that need the header first.
    Responde(QStringLiteral("Selecione o Fornecedor."), mrOk);
    // The tab handler is called by hand after the page is set. With no supplier it gives the
    // warning and takes the user back to the header, so the active page is checked afterwards.
    f.PageControl1->SetActivePage(f.TabItensBusca);
    f.PageControl1Change(f.PageControl1);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabCabecalho);
    Responde(QStringLiteral("Selecione o Tipo de Cobrança."), mrOk);
    f.PageControl1->SetActivePage(f.TabPagamento);
    f.PageControl1Change(f.PageControl1);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabCabecalho);
    // The save's checks, in order.
    Responde(QStringLiteral("Deseja informar?"), mrNo);
    // The two questions come before the checks, so both must be answered to reach the first
    // refusal. From here on each round supplies what the last one lacked, and the next check
    // answers.
    Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
    Responde(QStringLiteral("Selecione o Tipo de Cobrança do pedido."), mrOk);
    f.tbGravarClick(f.tbGravar);
    TQuery *pc = f.DM()->QueryPC;
    pc->FieldByName(QStringLiteral("pcforparcod")).SetAsInteger(Fornecedor);
    // The defaults bring the charging type, so the following save gets past that check and stops
    // at the operation.
    f.AplicaPadroesFornecedor();
    Responde(QStringLiteral("Deseja informar?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
    Responde(QStringLiteral("Selecione a Operação do pedido."), mrOk);
    f.tbGravarClick(f.tbGravar);
    pc->FieldByName(QStringLiteral("pcopnfcod")).SetAsInteger(Entrada);
    // Answering Yes about the representative goes to it and saves nothing.
    Responde(QStringLiteral("Deseja informar?"), mrYes);
    f.tbGravarClick(f.tbGravar);
    // No items.
    Responde(QStringLiteral("Deseja informar?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
    Responde(QStringLiteral("Informe os itens de pedido."), mrOk);
    f.tbGravarClick(f.tbGravar);
    // A delivery before the entry date.
    Item(f, 10, embalagem10_, 1, 1, 10);
    pc->FieldByName(QStringLiteral("pcdtprog"))
        .SetAsDateTime(pc->FieldByName(QStringLiteral("pccadhorario")).AsDateTime().addDays(-1));
    Responde(QStringLiteral("Deseja informar?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
    Responde(QStringLiteral("A data de programação para entrega não pode ser anterior à data de "
                            "lançamento do pedido."),
             mrOk);
    f.tbGravarClick(f.tbGravar);
    // None of the refused saves may have written a header, and every queued message must really
    // have been shown.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from pc")), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

TEST_F(PedidoCompraTest, GravaCabecalhoItensParcelasObservacaoEEstoqueEmCompra)
{
    TFormPedCompra &f = Novo();
    // Two packages at 50 with 10% IPI: 100 in products and 10 in tax.
    Item(f, 10, embalagem10_, 1, 2, 50, 10); // 100.00 + IPI 10.00
    Item(f, 11, embalagem11_, 6, 1, 90);     // 90.00, 6 units
    TQuery *pc = f.DM()->QueryPC;
    // The order total holds products alone, 100 + 90, with IPI kept in a field of its own. The
    // weight is 2 × 2 from product 10; product 11 adds none.
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pcvltotal")).AsFloat(), 190, 1e-9);
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pcvlipi")).AsFloat(), 10, 1e-9);
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pesototal")).AsFloat(), 4, 1e-9);
    // "Pagamento": products + IPI over the plan's three instalments.
    f.PageControl1->SetActivePage(f.TabPagamento);
    // Opening the payment tab generates the instalments: the amount to split is 190 + 10 = 200
    // over the supplier's plan.
    f.PageControl1Change(f.PageControl1);
    ASSERT_EQ(f.DM()->QueryPCPg->RecordCount(), 3);
    EXPECT_NEAR(f.DM()->SomaParcelas(), 200, 1e-9);
    SalvaImagemEstoque(f, QStringLiteral("pedido_compra_pagamento.png"));
    f.PageControl1->SetActivePage(f.TabCabecalho);
    f.MemoObsPC->Lines().SetText(QStringLiteral("ENTREGAR PELA MANHA"));
    SalvaImagemEstoque(f, QStringLiteral("pedido_compra_cabecalho.png"));
    Grava(f);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The highest code is that of the order just saved.
    const int pccod = Num(QStringLiteral("select max(pccod) from pc"));
    ASSERT_GT(pccod, 0);
    EXPECT_FALSE(f.Editando());
    // Joining the columns into one text compares status, total, IPI and note at once; a null in
    // any of them would make the whole text null.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta||'|'||pcvt||'|'||pcvlipi||'|'||pcobs "
                                             "from pc where pccod = :0"),
                              pccod)
                  .AsString(),
              QStringLiteral("AA|190.00|10.00|ENTREGAR PELA MANHA"));
    EXPECT_EQ(Num(QStringLiteral("select count(*) from pci where pcipccod = :0"), pccod), 2);
    EXPECT_EQ(Num(QStringLiteral("select sum(pcpgvl) from pcpg where pcpgpccod = :0"), pccod), 200);
    // 200 / 3 is cut to 66.66, and the first instalment takes what is left: 200 - 2 × 66.66 =
    // 66.68.
    EXPECT_EQ(
        Num(QStringLiteral("select pcpgvl from pcpg where pcpgpccod = :0 and pcpgcod = 1"), pccod),
        66.68);
    // Stock on order is counted in units, not packages: 2 × 1 for product 10 and 1 × 6 for product
    // 11.
    EXPECT_EQ(Num(QStringLiteral("select estqtdecompra from est where estprocod = 10")), 2);
    EXPECT_EQ(Num(QStringLiteral("select estqtdecompra from est where estprocod = 11")), 6);
}

// Makes the save fail in the database at the instalments, to prove that it is one transaction and
// that a failure costs the user nothing typed.
TEST_F(PedidoCompraTest, FalhaForcadaNaoGravaNadaEMantemOsCaches)
{
    TFormPedCompra &f = Novo();
    Item(f, 10, embalagem10_, 1, 3, 10);
    // No positive instalment can meet this check, so writing one fails. "not valid" spares the
    // rows already in the table, which would otherwise stop the constraint from being added.
    ExecutaSQL(QStringLiteral("alter table pcpg add constraint pcpg_falha_teste check (pcpgvl < "
                              "0) not valid"));
    Responde(QStringLiteral("Deseja informar?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
    RespondeContendo(QStringLiteral("Valor não permitido em"), mrOk);
    f.tbGravarClick(f.tbGravar);
    // Dropped before the results are checked, so the constraint is gone for the second save.
    ExecutaSQL(QStringLiteral("alter table pcpg drop constraint pcpg_falha_teste"));
    // Header, items and stock on order must all be undone along with the failed instalments.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from pc")), 0);
    EXPECT_EQ(Num(QStringLiteral("select count(*) from pci")), 0);
    EXPECT_EQ(Num(QStringLiteral("select estqtdecompra from est where estprocod = 10")), 0);
    // The order is still being edited and its item and instalments are still in the datasets; the
    // second save below writes them with nothing typed again.
    EXPECT_TRUE(f.Editando());
    EXPECT_EQ(f.DM()->QueryPCI->RecordCount(), 1);
    EXPECT_EQ(f.DM()->QueryPCPg->RecordCount(), 3);
    Grava(f);
    EXPECT_EQ(Num(QStringLiteral("select count(*) from pcpg")), 3);
    EXPECT_EQ(Num(QStringLiteral("select estqtdecompra from est where estprocod = 10")), 3);
}

TEST_F(PedidoCompraTest, ParcelasDigitadas)
{
    TFormPedCompra &f = Novo();
    // The order of 100 gets instalments due in 30, 60 and 90 days, which the typed ones below then
    // change.
    Item(f, 10, embalagem10_, 1, 1, 100);
    f.PageControl1->SetActivePage(f.TabPagamento);
    f.PageControl1Change(f.PageControl1);
    ASSERT_EQ(f.DM()->QueryPCPg->RecordCount(), 3);
    // Types one instalment into the boxes and returns whether it was accepted; number and value
    // are texts, because the box contents are what is being checked.
    auto digita = [&f](const char *num, const QString &venc, const char *valor) {
        f.Edit_pcpg_cod->SetText(QString::fromLatin1(num));
        f.Edit_pcpg_tccod->SetText(QString::number(Cobranca));
        f.Edit_pcpg_valor->SetText(QString::fromLatin1(valor));
        f.Edit_pcpg_venc->SetText(venc);
        return f.IncluiParcelaDigitada();
    };
    const QDate hoje = DataHoraServidor().date();
    // A due date of today is already too early; the date must be later than today. The value is
    // valid here, so the date alone causes the refusal.
    Responde(QStringLiteral("A data de vencimento da parcela deve ser posterior à data de hoje."),
             mrOk);
    EXPECT_FALSE(digita("4", hoje.toString(QStringLiteral("dd/MM/yyyy")), "10"));
    Responde(QStringLiteral("Informe o valor da parcela."), mrOk);
    EXPECT_FALSE(digita("4", hoje.addDays(5).toString(QStringLiteral("dd/MM/yyyy")), "0"));
    // Instalment 2 replaced by one due before the first: deleting 1 renumbers by due date.
    EXPECT_TRUE(digita("2", hoje.addDays(5).toString(QStringLiteral("dd/MM/yyyy")), "33,33"));
    f.Edit_pcpg_codEnter(f.Edit_pcpg_cod);
    // The leading zero is deliberate: "01" must find instalment 1. Leaving the box is what
    // triggers the question.
    f.Edit_pcpg_cod->SetText(QStringLiteral("01"));
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo); // Excluir
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.Edit_pcpg_codExit(f.Edit_pcpg_cod);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    TQuery *pg = f.DM()->QueryPCPg;
    ASSERT_EQ(pg->RecordCount(), 2);
    QStringList linhas;
    for (pg->First(); !pg->Eof(); pg->Next())
        linhas << pg->FieldByName(QStringLiteral("pcpgcod")).AsString() + QLatin1Char(' ') +
                      QString::number(hoje.daysTo(
                          pg->FieldByName(QStringLiteral("pcpgdtvenc")).AsDateTime().date()));
    // Deleting the one due in 30 days leaves those due in 5 and 90, numbered 1 and 2 again without
    // a gap.
    EXPECT_EQ(linhas, QStringList({QStringLiteral("1 5"), QStringLiteral("2 90")}));
    EXPECT_TRUE(f.Edit_pcpg_cod->Text().isEmpty());
}

// Follows the save when instalments and order do not match, then when the order is below the
// supplier's minimum. The steps share one order, since each needs the state left by the one
// before.
TEST_F(PedidoCompraTest, SomaArredondadaRecalculoEValorMinimo)
{
    // 100.004 against 100.00: both round to 100.00, no question.
    {
        TFormPedCompra &f = Novo();
        Item(f, 10, embalagem10_, 1, 1, 100);
        f.DM()->QueryPC->FieldByName(QStringLiteral("pcplpgcod")).SetAsInteger(Plano3);
        const QDate d = DataHoraServidor().date().addDays(10);
        // The instalments are written directly, with values finer than a cent, which the plan
        // calculation would never produce.
        f.GravaParcela(1, Cobranca, d, 50.002, QStringLiteral("BOLETO COMPRA"));
        f.GravaParcela(2, Cobranca, d.addDays(30), 50.002, QStringLiteral("BOLETO COMPRA"));
        EXPECT_TRUE(f.ConfereParcelas());
        // No dialog at all may have appeared, since the comparison is made on amounts rounded to
        // cents.
        EXPECT_EQ(dialogs.Shown().size(), 0);
        // A sum that differs: No saves nothing and says nothing more.
        f.GravaParcela(2, Cobranca, d.addDays(30), 40, QStringLiteral("BOLETO COMPRA"));
        Responde(QStringLiteral("Deseja informar?"), mrNo);
        Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
        RespondeContendo(QStringLiteral("Valor do pedido difere do valor das contas a pagar "
                                        "lançadas.\r\nValor do pedido:  100,00\r\nValor das "
                                        "Contas: 90,00\r\nDeseja que o sistema recalcule "
                                        "automaticamente?"),
                         mrNo);
        f.tbGravarClick(f.tbGravar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(Num(QStringLiteral("select count(*) from pc")), 0);
        EXPECT_TRUE(f.Editando());
        // Yes recalculates: 33.34 + 33.33 + 33.33.
        ExecutaSQL(QStringLiteral("update forn set fornvlminpedcompra = 500 where forparcod = :0"),
                   Fornecedor);
        Responde(QStringLiteral("Deseja informar?"), mrNo);
        Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
        // After Yes to the recalculation the save goes on to the minimum value; No there stops it
        // with nothing written.
        RespondeContendo(QStringLiteral("Deseja que o sistema recalcule automaticamente?"), mrYes);
        RespondeContendo(QStringLiteral("O valor do pedido é menor do que o valor mínimo para "
                                        "pedido para esse fornecedor.\r\nTem certeza que deseja "
                                        "continuar?\r\nValor Mínimo:500,00\r\nValor "
                                        "Pedido:100,00"),
                         mrNo);
        f.tbGravarClick(f.tbGravar);
        EXPECT_EQ(Num(QStringLiteral("select count(*) from pc")), 0);
        // The recalculated instalments survive the refused save, so the next attempt goes straight
        // to the question about the minimum.
        EXPECT_NEAR(f.DM()->SomaParcelas(), 100, 1e-9);
        Responde(QStringLiteral("Deseja informar?"), mrNo);
        Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
        RespondeContendo(QStringLiteral("Valor Mínimo:500,00"), mrYes);
        f.tbGravarClick(f.tbGravar);
        EXPECT_EQ(Num(QStringLiteral("select count(*) from pc")), 1);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// Deleting an order changes its status and keeps its rows, while its quantities leave the stock on
// order.
TEST_F(PedidoCompraTest, ExclusaoLogica)
{
    TFormPedCompra &f = Novo();
    Item(f, 10, embalagem10_, 1, 4, 10);
    Grava(f);
    const int pccod = Num(QStringLiteral("select max(pccod) from pc"));
    EXPECT_EQ(Num(QStringLiteral("select estqtdecompra from est where estprocod = 10")), 4);
    Responde(QStringLiteral("Tem certeza que deseja excluir esse pedido de compra?"), mrYes);
    f.tbExcluirClick(f.tbExcluir);
    // The deletion also records a note and the user who did it, replacing the values that were in
    // those columns.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta||'|'||pcobs||'|'||pcfunparcod from pc "
                                             "where pccod = :0"),
                              pccod)
                  .AsString(),
              QStringLiteral("EX|Pedido Excluido na tela de Pedido de compra.|%1").arg(Usuario));
    // The item row remains and yet the stock on order falls from 4 to 0, so that figure depends on
    // the order's status.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from pci where pcipccod = :0"), pccod), 1);
    EXPECT_EQ(Num(QStringLiteral("select estqtdecompra from est where estprocod = 10")), 0);
    // An order received meanwhile is refused and stays as it is.
    ExecutaSQL(QStringLiteral("update pc set pcsta = 'FT' where pccod = :0"), pccod);
    f.DM()->AbrePedido(pccod);
    Responde(QStringLiteral("Tem certeza que deseja excluir esse pedido de compra?"), mrYes);
    // The confirmation is still asked first; the refusal follows it, and the status stays "FT".
    Responde(TDMPC::MensagemExclusaoCancelada, mrOk);
    f.tbExcluirClick(f.tbExcluir);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select pcsta from pc where pccod = :0"), pccod).AsString(),
        QStringLiteral("FT"));
}

// Two conflicts on one order: first another station changes it, then goods receipt closes it, in
// both cases while it is being edited here. Each save must be refused with its own message and
// leave the quantity at 2.
TEST_F(PedidoCompraTest, DuasEstacoesEORecebimento)
{
    TFormPedCompra &f = Novo();
    Item(f, 10, embalagem10_, 1, 2, 10);
    Grava(f);
    const int pccod = Num(QStringLiteral("select max(pccod) from pc"));
    // This station opens the order for a change; the other saves it first.
    f.DM()->AbrePedido(pccod);
    // This station holds the order as it was at this moment; the other's committed update then
    // gives it a new change time and user.
    f.tbAlterarClick(f.tbAlterar);
    auto outra = OutraConexao();
    outra->StartTransaction();
    TQuery upd(outra.get());
    upd.SQL().SetText(QStringLiteral("update pc set pcaltusuparcod = :0, pcalthorario = now() "
                                     "where pccod = :1"));
    upd.Params().SetValues(VarArrayOf({Usuario, pccod}));
    upd.ExecSQL();
    outra->Commit();
    // The new quantity raises the order from 20 to 70 while the instalments still add up to 20,
    // which is why the recalculation question comes before the conflict is found.
    Item(f, 10, embalagem10_, 1, 7, 10);
    Responde(QStringLiteral("Deseja informar?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
    RespondeContendo(QStringLiteral("Deseja que o sistema recalcule"), mrYes);
    Responde(TDMPC::MensagemPedidoAlterado, mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(Num(QStringLiteral("select pciqtde from pci where pcipccod = :0"), pccod), 2);
    // Loaded again, then goods receipt invoices it while it is edited.
    f.DM()->QueryPC->Cancel();
    f.DM()->AbrePedido(pccod);
    f.tbAlterarClick(f.tbAlterar);
    outra->StartTransaction();
    // Only the status changes this time, with no new change time, so the refusal must come from
    // the status check. The connection and query of the other station are used again with a single
    // parameter.
    upd.SQL().SetText(QStringLiteral("update pc set pcsta = 'FT' where pccod = :0"));
    upd.Params().SetValues(Variant(pccod));
    upd.ExecSQL();
    outra->Commit();
    Item(f, 10, embalagem10_, 1, 9, 10);
    Responde(QStringLiteral("Deseja informar?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
    RespondeContendo(QStringLiteral("Deseja que o sistema recalcule"), mrYes);
    Responde(TDMPC::MensagemPedidoFechado, mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(Num(QStringLiteral("select pciqtde from pci where pcipccod = :0"), pccod), 2);
}

// Checks the copy made by the database function: values are repeated, while dates, status and user
// are set anew.
TEST_F(PedidoCompraTest, SalvarComoCopiaItensEParcelas)
{
    TFormPedCompra &f = Novo();
    // The two items come to 2 × 10 + 3 × 60 = 200, the total expected on the copy.
    Item(f, 10, embalagem10_, 1, 2, 10);
    Item(f, 11, embalagem11_, 6, 3, 60);
    Grava(f);
    const int pccod = Num(QStringLiteral("select max(pccod) from pc"));
    // Entered 10 days ago, due dates 10 days later on the copy.
    ExecutaSQL(QStringLiteral("update pc set pccadhorario = pccadhorario - interval '10 days', "
                              "pcdtprog = current_date - 3 where pccod = :0"),
               pccod);
    const int copia = Num(QStringLiteral("select f_pedido_compra_salvar_como(:0, :1)"),
                          VarArrayOf({pccod, Usuario}));
    ASSERT_NE(copia, pccod);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta||'|'||pcvt||'|'||pccadusuparcod||'|'||"
                                             "(pcdtprog = current_date) from pc where pccod = :0"),
                              copia)
                  .AsString(),
              QStringLiteral("AA|200.00|%1|true").arg(Usuario));
    EXPECT_EQ(Num(QStringLiteral("select count(*) from pci where pcipccod = :0"), copia), 2);
    // The join pairs instalments by number and counts those with the same value and a due date
    // exactly 10 days later; all three must match.
    EXPECT_EQ(Num(QStringLiteral("select count(*) from pcpg a join pcpg b on b.pcpgpccod = :0 and "
                                 "b.pcpgcod = a.pcpgcod and b.pcpgvl = a.pcpgvl and b.pcpgdtvenc "
                                 "= a.pcpgdtvenc + 10 where a.pcpgpccod = :1"),
                  VarArrayOf({copia, pccod})),
              3);
    // Both orders are open and each brings 3 packages of 6: 18 + 18 = 36.
    EXPECT_EQ(Num(QStringLiteral("select estqtdecompra from est where estprocod = 11")), 36);
}

// ---------------------------------------------------------------- item dialog

TEST_F(PedidoCompraTest, DialogoValoresPercentuaisQuantidadesECores)
{
    TFormPedCompra &f = Novo();
    TFormPedCompraIncluiPCI &d = *f.DialogoItem();
    d.LimpaCampos();
    // With 6 units to the package, the two price boxes follow each other: 60 / 6 = 10 one way, 12
    // × 6 = 72 the other.
    d.EditMult->SetText(QStringLiteral("6"));
    // Package and unit values.
    d.EditVlCompra->SetText(QStringLiteral("60"));
    d.EditVlCompraExit(d.EditVlCompra);
    EXPECT_EQ(d.EditVlUnCompra->Text(), QStringLiteral("10,0000"));
    d.EditVlUnCompra->SetText(QStringLiteral("12"));
    d.EditVlUnCompraExit(d.EditVlUnCompra);
    EXPECT_EQ(d.EditVlCompra->Text(), QStringLiteral("72,00"));
    // Percentages from values and the values from a percentage.
    d.Linhas[0]->Entrada(d.EditVlUnFrete);
    d.EditVlUnFrete->SetText(QStringLiteral("1,2"));
    d.Linhas[0]->SaidaValor(d.EditVlUnFrete);
    EXPECT_EQ(d.EditPercFrete->Text(), QStringLiteral("10,00"));
    EXPECT_EQ(d.EditVlFrete->Text(), QStringLiteral("7,2000"));
    // A new price keeps the percentage and works out the amounts again: 10% of 120 is 12. Per unit
    // the cost is 20 + 2 = 22, and per package 22 × 6 = 132.
    d.EditVlCompra->SetText(QStringLiteral("120"));
    d.EditVlCompraExit(d.EditVlCompra);
    EXPECT_EQ(d.EditVlFrete->Text(), QStringLiteral("12,0000")); // the percentage stays
    EXPECT_EQ(d.EditCustoCompra->Text(), QStringLiteral("22,0000"));
    EXPECT_EQ(d.EditTotCustoCompra->Text(), QStringLiteral("132,00"));
    d.EditProcod->SetText(QStringLiteral("11"));
    d.EditProDes->SetText(QStringLiteral("PRODUTO 11"));
    d.EditUveDes->SetText(QStringLiteral("CAIXA 6"));
    d.CarregaDadosFiscaisPreco(11);
    d.EditCustoCompraAtual->SetText(QStringLiteral("25,0000"));
    d.RecalculaCustos();
    SalvaImagemEstoque(d, QStringLiteral("pedido_compra_item.png"));
    // Units from packages, halves to even.
    struct TQtde
    {
        const char *mult, *qtde, *unidades;
    };
    // 3 × 2.5 = 7.5 goes up to 8, 2.5 goes down to 2 and 3.5 up to 4: a half goes to the even
    // neighbour. 12 × 1.5 = 18 needs no rounding.
    for (const TQtde &c : {TQtde{"3", "2,5", "8"}, TQtde{"1", "2,5", "2"}, TQtde{"1", "3,5", "4"},
                           TQtde{"12", "1,5", "18"}}) {
        d.EditMult->SetText(QString::fromLatin1(c.mult));
        d.EditQtde->Clear();
        d.EditQtdeUnitEnter(d.EditQtde);
        d.EditQtde->SetText(QString::fromLatin1(c.qtde));
        int tecla = 0;
        d.EditQtdeKeyUp(d.EditQtde, tecla, TShiftState());
        EXPECT_EQ(d.EditQtdeUnit->Text(), QString::fromLatin1(c.unidades)) << c.qtde;
    }
    // The coloured differences.
    struct TDif
    {
        double novo, atual;
        const char *texto;
        TColor cor;
    };
    // The difference is a percentage of the larger value: from 10 to 12 it is 2 / 12 = 16,67 and
    // from 10 to 8 it is 2 / 10 = 20,00, shown without a sign. The colour tells the direction, red
    // for a rise and green for a fall. With 0 against -5 the larger value is 0, and the result is
    // 0,00 in black instead of a division by zero.
    for (const TDif &c : {TDif{12, 10, "16,67", clRed}, TDif{8, 10, "20,00", clGreen},
                          TDif{10, 10, "0,00", clBlack}, TDif{0, -5, "0,00", clBlack},
                          TDif{5, 0, "100,00", clRed}}) {
        TFormPedCompraIncluiPCI::MostraDiferenca(c.novo, c.atual, d.EditPMZDif, clRed, clGreen);
        EXPECT_EQ(d.EditPMZDif->Text(), QString::fromLatin1(c.texto));
        EXPECT_EQ(d.EditPMZDif->Font().Color(), c.cor);
    }
    // Without the ICMS credit, the accounting cost keeps it.
    d.cbAproveitaCred->SetChecked(false);
    EXPECT_TRUE(d.EditVlUnCredICMS->isReadOnly());
}

TEST_F(PedidoCompraTest, ItemSubstituidoMoveTotaisEProdutoBloqueado)
{
    TFormPedCompra &f = Novo();
    // The first entry makes 100 in products and 10 in IPI, the amounts that must be taken out
    // again when the product is entered a second time.
    Item(f, 10, embalagem10_, 1, 2, 50, 10);
    TQuery *pc = f.DM()->QueryPC;
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pcvltotal")).AsFloat(), 100, 1e-9);
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pcvlipi")).AsFloat(), 10, 1e-9);
    Item(f, 10, embalagem10_, 1, 3, 40, 5); // replaced: 120 + IPI 6
    // The product identifies the item, so the second entry replaces the first. The totals follow:
    // 3 × 40 = 120 and not 220, IPI 5% of 120 = 6, weight 3 × 2 = 6.
    EXPECT_EQ(f.DM()->QueryPCI->RecordCount(), 1);
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pcvltotal")).AsFloat(), 120, 1e-9);
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pcvlipi")).AsFloat(), 6, 1e-9);
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pesototal")).AsFloat(), 6, 1e-9);
    EXPECT_EQ(f.ProdutosDoPedido(), QStringList{QStringLiteral("10")});
    // A blocked product is refused; the required boxes are named.
    ExecutaSQL(QStringLiteral("update pro set pronaocompra = 'S' where procod = 11"));
    TFormPedCompraIncluiPCI &d = *f.DialogoItem();
    d.EditProcod->SetText(QStringLiteral("11"));
    Responde(QStringLiteral("Produto bloqueado para compra."), mrOk);
    EXPECT_FALSE(d.IncluiItem());
    ExecutaSQL(QStringLiteral("update pro set pronaocompra = 'N' where procod = 11"));
    // Each step empties one more box, and the message moves to an earlier check: quantity alone
    // missing, then price named before quantity, then product before both.
    d.EditVlUnCompra->SetText(QStringLiteral("3"));
    d.EditQtde->Clear();
    Responde(QStringLiteral("O campo Qt.Compra precisa ser prenchido"), mrOk);
    EXPECT_FALSE(d.IncluiItem());
    d.EditVlUnCompra->Clear();
    Responde(QStringLiteral("O campo Pr.Compra precisa ser prenchido"), mrOk);
    EXPECT_FALSE(d.IncluiItem());
    d.EditProcod->Clear();
    Responde(QStringLiteral("Selecione o Produto."), mrOk);
    EXPECT_FALSE(d.IncluiItem());
    // None of the refused attempts added to or changed the one item in the order.
    EXPECT_EQ(f.DM()->QueryPCI->RecordCount(), 1);
}

// ---------------------------------------------------------------- purchase order query

// Orders of the test supplier written directly: A 100,00 today (no representative, product 10,
// two instalments), B 99,99 yesterday (FT), C 1.234,56 today at 23:30 (EX), D 50,00 ten days ago.
// The suggestion list of "Itens/Busca": the proposed packages (halves to even), the green mark
// of a product in the order, the change-or-remove question, and the open orders of a product.
TEST_F(PedidoCompraTest, SugestaoEscolhaRemocaoEPedidosAChegar)
{
    // Ties both products to the supplier, with its own product code and package multiplier; these
    // are what the dialog shows further down.
    ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo, "
                              "fpemult, fpecodproforn) values (:0, :1, 10, 'P', 12, 'F10'), (:0, "
                              ":1, 11, 'P', 6, 'F11')"),
               VarArrayOf({Empresa, Fornecedor}));
    // Product 10: minimum 40, 10 in stock → 30 units suggested, 2.5 packages of 12 → 2.
    ExecutaSQL(QStringLiteral("update est set estforalinha = 'N', estvlnfultentr = 2.5, "
                              "estqtdemin = case when estprocod = 10 then 40 else 0 end where "
                              "estempparcod = :0 and estprocod in (10, 11)"),
               Empresa);
    // An open order already brings product 11.
    {
        // Saved through the screen so that its 6 units reach the stock on order, which the
        // suggestion list shows for product 11.
        TFormPedCompra &a = Novo();
        Item(a, 11, embalagem11_, 6, 1, 90);
        a.PageControl1->SetActivePage(a.TabPagamento);
        a.PageControl1Change(a.PageControl1);
        Grava(a);
        ASSERT_FALSE(a.Editando());
    }
    TFormPedCompra &f = Novo();
    TQuery *prod = f.QProd;
    f.PageControl1->SetActivePage(f.TabItensBusca);
    f.SelecionaProdutos();
    ASSERT_EQ(prod->RecordCount(), 2);
    EXPECT_EQ(prod->FieldByName(QStringLiteral("est_dtultentr")).DisplayText(), QString());
    // Finds the product's row and returns its mark, "S" when it is in the order and a blank when
    // not. The search moves the list's current row. EXPECT is used because ASSERT cannot stand in
    // a function that returns a value.
    const auto presente = [prod](int produto) {
        EXPECT_TRUE(prod->Locate(QStringLiteral("est_pro_cod"), Variant(produto)));
        return prod->FieldByName(QStringLiteral("presente")).AsString();
    };
    const auto escolhe = [&](int produto) {
        ASSERT_TRUE(prod->Locate(QStringLiteral("est_pro_cod"), Variant(produto)));
        f.DBGrid_ListaProdutosDblClick(f.DBGrid_ListaProdutos);
    };
    // Queued before the double click, since the dialog opens during it; the function runs with the
    // dialog filled for the chosen product.
    dialogs.AnswerForm(QStringLiteral("FormPedCompraIncluiPCI"), [&](TForm &) {
        TFormPedCompraIncluiPCI &d = *f.DialogoItem();
        EXPECT_EQ(d.EditQtdeUnit->Text(), QStringLiteral("30"));
        EXPECT_EQ(d.EditQtde->Text(), QStringLiteral("2"));
        EXPECT_EQ(d.EditMult->Text(), QStringLiteral("12"));
        EXPECT_EQ(d.EditFPECodProForn->Text(), QStringLiteral("F10"));
        // The package price is the last entry's unit value times the multiplier: 2.5 × 12 = 30.
        EXPECT_EQ(d.EditVlCompra->Text(), QStringLiteral("30,00"));
        // Never entered: no last-entry date (not day zero, 30/12/1899).
        EXPECT_EQ(d.EditUltData->Text(), QString());
        d.FormShow(&d);
        // The item goes in through the dialog's own button, so the function itself answers mrNone.
        d.bbIncluirItemClick(d.bbIncluirItem);
        return mrNone;
    });
    escolhe(10);
    ASSERT_EQ(f.DM()->QueryPCI->RecordCount(), 1);
    EXPECT_EQ(presente(10), QStringLiteral("S"));
    EXPECT_EQ(presente(11), QStringLiteral(" "));
    TDataSet *pc = f.DM()->QueryPC;
    // The proposed 2 packages at 30.
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pcvltotal")).AsFloat(), 60, 1e-9);
    EXPECT_TRUE(f.TabPedidosChegar->isHidden() || !f.TabPedidosChegar->TabVisible());
    SalvaImagemEstoque(f, QStringLiteral("pedido_compra_sugestao.png"));

    // Chosen again: the item's change, with the item's own figures.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    dialogs.AnswerForm(QStringLiteral("FormPedCompraIncluiPCI"), [&](TForm &) {
        EXPECT_EQ(f.DialogoItem()->EditQtde->Text(), QStringLiteral("2"));
        EXPECT_EQ(f.DialogoItem()->EditVlCompra->Text(), QStringLiteral("30,0000"));
        // The stock boxes reloaded for the item's product.
        EXPECT_EQ(f.DialogoItem()->EditEstSugestao->Text(), QStringLiteral("30,00"));
        // Cancelling leaves the item as it was; the screen still moves to the tab of inserted
        // items, where the removal below starts.
        return mrCancel;
    });
    escolhe(10);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabItensInseridos);
    // Removed from "Itens/Inseridos": totals back to zero, the mark cleared now and after the
    // next selection.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.DBGridPCIDblClick(f.DBGridPCI);
    EXPECT_EQ(f.DM()->QueryPCI->RecordCount(), 0);
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pcvltotal")).AsFloat(), 0, 1e-9);
    EXPECT_NEAR(pc->FieldByName(QStringLiteral("pesototal")).AsFloat(), 0, 1e-9);
    EXPECT_EQ(presente(10), QStringLiteral(" "));
    // With no items left, the supplier can be edited again.
    EXPECT_TRUE(f.DBEditFor->isEnabled());
    // The list is read again to show that the cleared mark was not just a change made to the rows
    // on screen.
    f.SelecionaProdutos();
    EXPECT_EQ(presente(10), QStringLiteral(" "));

    // "Pedidos a Chegar" of product 11: only that tab until "&OK".
    ASSERT_TRUE(prod->Locate(QStringLiteral("est_pro_cod"), Variant(11)));
    EXPECT_DOUBLE_EQ(prod->FieldByName(QStringLiteral("est_qtcompra")).AsFloat(), 6);
    f.bbJustificarClick(f.bbJustificar);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabPedidosChegar);
    EXPECT_FALSE(f.TabItensBusca->TabVisible());
    // The order saved at the start is the single open one with this product; the order being
    // edited is not in the database and does not appear.
    ASSERT_EQ(f.QPCAChegar->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(f.QPCAChegar->FieldByName(QStringLiteral("qtde")).AsFloat(), 6);
    EXPECT_EQ(f.EditPACCod->Text(), QStringLiteral("11"));
    SalvaImagemEstoque(f, QStringLiteral("pedido_compra_a_chegar.png"));
    f.bbOkClick(f.bbOk);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabItensBusca);
    EXPECT_TRUE(f.TabCabecalho->TabVisible());
    EXPECT_FALSE(f.TabPedidosChegar->TabVisible());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

TEST_F(PedidoCompraTest, ConsultaPedidos)
{
    // The expected lists name every order found, so there must be no others.
    ExecutaSQL(QStringLiteral("delete from pc"));
    // Writes an order straight to the table, which lets the test choose status and entry time,
    // something the order screen does not offer. No representative is given.
    const auto pedido = [](double valor, const char *sta, const QString &quando) {
        return RetornaValorSQL(
                   QStringLiteral("insert into pc (pcsta, pcforparcod, pcopnfcod, pcplpgcod, "
                                  "pctccod, pcvltotal, pccadhorario, pcempparcod, pcdtprog, "
                                  "pcobs) values (:0, :1, :2, :3, :4, :5, cast(:6 as timestamp), "
                                  ":7, current_date, 'OBS') returning pccod"),
                   VarArrayOf({QString::fromLatin1(sta), Fornecedor, Entrada, Plano3, Cobranca,
                               valor, quando, Empresa}))
            .AsInteger();
    };
    const QDate hoje = DataHoraServidor().date();
    // Builds a timestamp text a number of days from the server's today, with the given time of
    // day.
    const auto dia = [&hoje](int dias, const char *hora) {
        return hoje.addDays(dias).toString(Qt::ISODate) + QLatin1Char(' ') +
               QString::fromLatin1(hora);
    };
    const int a = pedido(100, "AA", dia(0, "10:00"));
    const int b = pedido(99.99, "FT", dia(-1, "10:00"));
    // Entered late in the evening: a search up to today finds it only if the whole last day is
    // covered, not just its midnight.
    const int c = pedido(1234.56, "EX", dia(0, "23:30"));
    const int d = pedido(50, "AA", dia(-10, "10:00"));
    // Order A alone gets an item and instalments, so the filter by product and the detail lists
    // have one possible result.
    ExecutaSQL(QStringLiteral("insert into pci (pcipccod, pciuvecod, pcipcempparcod, pciprocod, "
                              "pciqtde) values (:0, :1, :2, 10, 5)"),
               VarArrayOf({a, embalagem10_, Empresa}));
    ExecutaSQL(QStringLiteral("insert into pcpg (pcpgpccod, pcpgtccod, pcpgpcempparcod, pcpgcod, "
                              "pcpgvl, pcpgdtvenc) values (:0, :1, :2, 1, 50, current_date), (:0, "
                              ":1, :2, 2, 50, current_date + 30)"),
               VarArrayOf({a, Cobranca, Empresa}));

    TFormConsultaPC *f = nullptr;
    AbreTelaAtiva(QStringLiteral("formconsultapc"), FormConsultaPC);
    f = FormConsultaPC.data();
    ASSERT_NE(f, nullptr);
    // The ticked statuses come back quoted and separated by commas, ready for an SQL list;
    // unticking one takes it out without leaving a stray comma.
    EXPECT_EQ(f->ListaStatus(), QStringLiteral("'AA','FT','EX'"));
    f->cbStaFT->SetChecked(false);
    EXPECT_EQ(f->ListaStatus(), QStringLiteral("'AA','EX'"));
    f->cbStaFT->SetChecked(true);
    // Collects the order codes found, sorted, so that the comparison does not depend on the order
    // of the list. The codes are given in ascending order of creation, hence a before c in the
    // expected lists.
    const auto achados = [f] {
        QList<int> r;
        for (f->QPC->First(); !f->QPC->Eof(); f->QPC->Next())
            r << f->QPC->FieldByName(QStringLiteral("pccod")).AsInteger();
        std::sort(r.begin(), r.end());
        return r;
    };
    struct Caso
    {
        const char *nome;
        bool qualquerData;
        // Condition 0 is "at least", 1 is "below" and 2 is "between"; the second value is used by
        // the last of these.
        int condicao;
        const char *v1;
        const char *v2;
        QList<int> esperados;
        QString recusa;
    };
    // 99.99 and 100 lie on either side of the limit: "at least 100" takes A and "below 100" does
    // not. "Between" with an empty first box has no effective lower limit and includes the upper
    // one. In "1.234,56" the point is a thousands separator. The last case leaves the values empty
    // and filters by today's date.
    const std::vector<Caso> casos = {
        {"maior ou igual", true, 0, "100", "", {a, c}, {}},
        {"inferior", true, 1, "100", "", {b, d}, {}},
        {"entre só o segundo", true, 2, "", "100", {a, b, d}, {}},
        {"milhar", true, 0, "1.234,56", "", {c}, {}},
        {"sem dígito", true, 0, "abc", "", {}, QStringLiteral("Valor inválido: abc")},
        {"período de hoje", false, 0, "", "", {a, c}, {}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        f->CheckQData->SetChecked(k.qualquerData);
        f->ComboFlagV->SetItemIndex(k.condicao);
        f->Edit1->SetText(QString::fromLatin1(k.v1));
        f->Edit3->SetText(QString::fromLatin1(k.v2));
        if (!k.recusa.isEmpty())
            Responde(k.recusa, mrOk);
        // A value without digits makes the search return false after the warning, and the list is
        // then not looked at.
        EXPECT_EQ(f->Selecionar(), k.recusa.isEmpty());
        if (k.recusa.isEmpty()) {
            EXPECT_EQ(achados(), k.esperados);
        }
    }
    // Filtering by product lists the order once; the order without representative is listed;
    // its items and instalments follow it.
    f->CheckQData->SetChecked(true);
    f->Edit1->Clear();
    f->Edit3->Clear();
    f->EditProCod->SetText(QStringLiteral("10"));
    ASSERT_TRUE(f->Selecionar());
    EXPECT_EQ(achados(), QList<int>({a}));
    // The item and instalment lists follow the current order, so the list is placed on A before
    // they are counted.
    f->QPC->First();
    EXPECT_EQ(f->QPCI->RecordCount(), 1);
    EXPECT_EQ(f->QPCpg->RecordCount(), 2);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabResultado);
    f->grab().save(QDir(QCoreApplication::applicationDirPath())
                       .filePath(QStringLiteral("consulta_pedido_compra.png")));
    // No status.
    f->EditProCod->Clear();
    for (TCheckBox *cb : {f->cbStaAA, f->cbStaFT, f->cbStaEX})
        cb->SetChecked(false);
    // Without any status nothing could be found, so the search is refused with a message and not
    // shown as an empty list.
    Responde(QStringLiteral("Selecione pelo menos um status."), mrOk);
    EXPECT_FALSE(f->Selecionar());
    f->cbStaAA->SetChecked(true);
    // The report's parameters.
    f->Editforn->SetText(QString::number(Fornecedor));
    f->Edit1->SetText(QStringLiteral("1.234,5"));
    EXPECT_EQ(f->Relatorio().Relatorio(), QStringLiteral("ov_relacao_pedido_compra"));
    const QString data = hoje.toString(Qt::ISODate);
    // Filters left empty are sent as 0, and the dates are sent even though "any date" is on, with
    // P_DTQD=S to say so. The first value, typed as "1.234,5", goes out with a decimal point, and
    // the first comparison in the box, index 0, goes out as 1.
    EXPECT_EQ(
        f->Relatorio().Parametros(),
        QStringList({QStringLiteral("P_USU=%1").arg(Sessao.CodigoUsuario),
                     QStringLiteral("P_DTQD=S"), QStringLiteral("P_DTDE=") + data,
                     QStringLiteral("P_DTATE=") + data, QStringLiteral("P_EMP=%1").arg(Empresa),
                     QStringLiteral("P_PCCOD=0"), QStringLiteral("P_FORN=%1").arg(Fornecedor),
                     QStringLiteral("P_REPR=0"), QStringLiteral("P_PRO=0"),
                     QStringLiteral("P_TIPOVL=1"), QStringLiteral("P_VLINI=1234.5000"),
                     QStringLiteral("P_VLFIN=0.00"), QStringLiteral("P_STA='AA'"),
                     QStringLiteral("P_ORDEM=0"), QStringLiteral("P_OPNF=0")}));
    EXPECT_TRUE(f->NomeExportacao().contains(QStringLiteral("/Consulta de Pedidos ")));
    // "&Salvar Como" on order A: a new open order with its items and instalments.
    f->Edit1->Clear();
    f->Editforn->Clear();
    // The code filter leaves order A as the current row, which is the one that gets copied.
    f->Editpccod->SetText(QString::number(a));
    ASSERT_TRUE(f->Selecionar());
    Responde(QStringLiteral("Tem certeza que deseja copiar o pedido: %1?").arg(a), mrYes);
    RespondeContendo(QStringLiteral("O pedido %1 foi copiado com sucesso.").arg(a), mrOk);
    const int novo = f->SalvarComo();
    ASSERT_GT(novo, 0);
    // The copy is open and brings A's one item and two instalments.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select pcsta from pc where pccod = :0"), novo).AsString(),
        QStringLiteral("AA"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pci where pcipccod = :0"), novo)
                  .AsInteger(),
              1);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select count(*) from pcpg where pcpgpccod = :0"), novo)
            .AsInteger(),
        2);

    // Export: the warning without a selection; the selection as the text file and the
    // spreadsheet on the desktop, one line a listed order under the titles.
    const auto abridor = SetUrlOpener([](const QUrl &) { return true; });
    const QDir desktop(DesktopFolder());
    // Runs one export, 1 for text and 0 for spreadsheet, and returns the path of the file made.
    // Earlier exports are removed first, so the one file found afterwards is the new one. Inside,
    // the loop's "a" is a file name and hides the order code.
    const auto exporta = [&](int tipo) -> QString {
        for (const QString &a :
             desktop.entryList({QStringLiteral("Consulta de Pedidos *")}, QDir::Files))
            QFile::remove(desktop.filePath(a));
        dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [tipo](TForm &form) {
            auto &e = dynamic_cast<TFormExportaArq &>(form);
            e.RadioGroup1->SetItemIndex(tipo);
            e.bbSelAb->Click();
            return mrNone;
        });
        // Answers the message box that follows the export.
        dialogs.AnswerForm("TFormMens", [](TForm &) { return mrOk; });
        f->ToolButton5->Click();
        const QStringList arquivos =
            desktop.entryList({QStringLiteral("Consulta de Pedidos *")}, QDir::Files);
        EXPECT_EQ(arquivos.size(), 1);
        return arquivos.isEmpty() ? QString() : desktop.filePath(arquivos.first());
    };
    // With all filters cleared and "AA" alone ticked, the list holds A, D and the copy, so the
    // line counts below rest on more than one order.
    f->Editpccod->Clear();
    ASSERT_TRUE(f->Selecionar());
    const int pedidos = f->QPC->RecordCount();
    ASSERT_GT(pedidos, 1);
    const QString txt = exporta(1);
    ASSERT_TRUE(txt.endsWith(QStringLiteral(".txt"))) << txt.toStdString();
    QFile arquivo(txt);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The text is in Windows-1252 with CRLF line ends. Empty parts are skipped so that a line end
    // after the last row does not count as a line; the extra one is the titles.
    EXPECT_EQ(
        FromWindows1252(arquivo.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(),
        pedidos + 1);
    arquivo.remove();
    const QString xlsx = exporta(0);
    ASSERT_TRUE(xlsx.endsWith(QStringLiteral(".xlsx"))) << xlsx.toStdString();
    QProcess python;
    // The workbook is read by openpyxl, independently of the code that wrote it, and the script
    // prints the number of rows. The system's Python is preferred, otherwise the one found on the
    // path.
    python.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                     ? QStringLiteral("/usr/bin/python3")
                     : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(len(list(ws.iter_rows(values_only=True))))\n"),
                  xlsx});
    ASSERT_TRUE(python.waitForFinished(30000));
    // Removed as soon as the script has ended, so the file does not stay on the desktop when the
    // count is wrong.
    QFile::remove(xlsx);
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QString::number(pedidos + 1))
        << python.readAllStandardError().toStdString();
    // A closed list stands for "nothing selected yet": the export warns and goes no further.
    f->QPC->Close();
    Responde(QStringLiteral("Não há o que ser Exportado!"), mrOk);
    f->ToolButton5->Click();
    // The opener is global to the program, so it has to be restored for the tests that follow.
    SetUrlOpener(abridor);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    delete f;
}

} // namespace
