/*
 * Drives the counter cashier's order list through changes of plan, collection type and operation,
 * and checks what the screen shows, what it reports as changed and what billing stores. A test
 * seeds rows by SQL, grants privileges, opens the form with Abre, moves to an order with Posiciona
 * and then types through DigitaNaColuna or sends keys. Itens and Codigos turn the form's items and
 * lookup statements into plain lists for comparison. Grants and orders are in place before Abre,
 * and a test that opens the form again first closes and frees the previous one.
 */
#include "CaixaBalcaoTestSupport.h"

#include "../../invoicing/tests/PedidoBalcaoTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "platform/ui/DBGridColumns.h"
#include "pos/SQLCaixaBalcao.h"

namespace caixa_balcao_teste {
namespace {

// The client's price book (products 10 at 10,00, 11 at 20,00 with 10 % IPI, 12 at 5,00) and
// three plans: 7201 (column 1, 45 days), 7202 (column 3, factor 1.1, 30 days) and 7203 (90
// days, beyond the client's 60).
class TermosCaixaBalcaoTest : public CaixaBalcaoTest
{
protected:
    void SetUp() override
    {
        // The update statements further down need their rows to exist, so they follow the calls
        // that seed the data; an update that matches no row raises no error and the tests would
        // run on wrong terms.
        CaixaBalcaoTest::SetUp();
        TVendaBalcaoFaturamento::Monta(Empresa, Cliente, Plano, Cobranca, Venda);
        TVendaBalcaoFaturamento::Produto(10, 10, Grupo);
        TVendaBalcaoFaturamento::Produto(11, 20, Grupo);
        TVendaBalcaoFaturamento::Produto(12, 5, Grupo);
        // With the limit of 60 days, plans 7201 (45) and 7202 (30) are within the client's term
        // and 7203 (90) is not. The inserts tolerate rows that are already there, and collection
        // type 7202 is put back to its expected description.
        for (const char *sql : {
                 "update cli set clipz = 60 where cliparcod = 7002",
                 "update plpg set plpgpzmedio = 45 where plpgcod = 7201",
                 "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgcol, plpgpercfin, "
                 "plpgtipo, plpgpzmedio, plpgdisp, plpgnumparc) values (7202, '30 DIAS', '30', "
                 "3, 1.1, 'P', 30, 'S', 1), (7203, '90 DIAS', '90', 4, 1, 'P', 90, 'S', 1) on "
                 "conflict (plpgcod) do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (7202, 'OUTRA', 'CA') on conflict "
                 "(tccod) do update set tcdes = 'OUTRA', tctdoc = 'CA'",
                 "update est set estaliqipi = 10 where estprocod = 11",
                 "update tc set tctdoc = 'CA' where tccod = 7201",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        // The base goes first here as well, so this repeats the order of SetUp rather than
        // reversing it.
        CaixaBalcaoTest::TearDown();
        TVendaBalcaoFaturamento::Limpa(Empresa);
    }

    // Product 10 sold 10 % under its table price, 11 at its price, 12 without a table price.
    int PedidoParaRecalcular(int pvcod, int promocao = 0)
    {
        // Packaging is followed by quantity, table price and sale price, so product 10 totals 2 x
        // 9 = 18. `promocao` marks product 10 alone, which is enough to make the whole order a
        // promotional one.
        return PedidoBalcao(pvcod, {{10, emb10[0], 2, 10, 9, promocao},
                                    {11, emb11[0], 1, 20, 20},
                                    {12, emb12[0], 1, 0, 5}});
    }

    // The cashier types `codigo` into column `coluna` of the current row and leaves it.
    static void DigitaNaColuna(TFormCaixaBalcao &tela, int coluna, int codigo)
    {
        // Starting from column 0 makes the next line a real move into `coluna`, even when the grid
        // was already standing on it.
        tela.DBGridB->SetSelectedIndex(0);
        tela.DBGridB->SetSelectedIndex(coluna);
        // The field can be set only while the row is being edited; a row still in edit from an
        // earlier column goes on as it is.
        if (tela.QueryPV->State() == dsBrowse)
            tela.QueryPV->Edit();
        tela.DBGridB->SelectedField()->SetAsInteger(codigo);
        // Leaving the column is what makes the form check the code, fetch its description and
        // reprice. A message the form will show must therefore be answered in advance, before this
        // helper is called.
        tela.DBGridB->SetSelectedIndex(coluna + 1);
    }

    // The current order's items as "product:table:sale:total:IPI:changed".
    static QStringList Itens(TFormCaixaBalcao &tela)
    {
        // Doubles are formatted without trailing zeros, hence 9.9 and 18 instead of 9.90 and 18.00
        // in the expected lists. A null amount reads as 0 here, and the item dataset is left past
        // its last row.
        QStringList itens;
        TQuery &q = *tela.QPvi;
        for (q.First(); !q.Eof(); q.Next())
            itens << QStringLiteral("%1:%2:%3:%4:%5:%6")
                         .arg(q.FieldByName(QStringLiteral("pviprocod")).AsInteger())
                         .arg(q.FieldByName(QStringLiteral("pvivltab")).AsFloat())
                         .arg(q.FieldByName(QStringLiteral("pvivlven")).AsFloat())
                         .arg(q.FieldByName(QStringLiteral("pvivltotal")).AsFloat())
                         .arg(q.FieldByName(QStringLiteral("pvivlipi")).AsFloat())
                         .arg(q.FieldByName(QStringLiteral("alterado")).AsString());
        return itens;
    }

    static QList<int> Codigos(const QString &sql, const QList<Variant> &parametros)
    {
        // The listing statement takes the search text as its first parameter, ahead of the
        // column's own ones; "%" matches any text, so what comes back is limited by the other
        // conditions alone.
        auto q = AbreConsultaSQL(sql, VarArrayOf(QList<Variant>{QStringLiteral("%")} + parametros));
        QList<int> codigos;
        for (q->First(); !q->Eof(); q->Next())
            codigos << q->Fields(0).AsInteger();
        return codigos;
    }
};

// Under plan 7202 product 10 goes from 10 to 10 x 1.1 = 11; its 10 % discount gives 9.9, and two
// units 19.8. Product 11 goes from 20 to 22 with 10 % IPI, 2.2. Product 12 has no table price to
// multiply and stays unchanged (N).
const QStringList ItensRecalculados{QStringLiteral("10:11:9.9:19.8:0:S"),
                                    QStringLiteral("11:22:22:22:2.2:S"),
                                    QStringLiteral("12:0:5:5:0:N")};
// Product 11 shows IPI 0 here although its rate is 10 %: the order was stored that way, and the
// tax appears once the item is recalculated.
const QStringList ItensComoEstavam{QStringLiteral("10:10:9:18:0:N"),
                                   QStringLiteral("11:20:20:20:0:N"),
                                   QStringLiteral("12:0:5:5:0:N")};

// The four code columns are editable (white) only with their privilege, read-only in the
// list's info colour without it.
TEST_F(TermosCaixaBalcaoTest, ColunasPorPrivilegio)
{
    PedidoSimples(9801);
    // The first case grants nothing, and -1 equals no column index, so all columns are expected to
    // be read-only in it.
    const std::pair<const char *, int> privilegios[] = {
        {nullptr, -1},
        {"ALTERAR_CLIENTE_CAIXA_BALCAO", ColunaClienteBalcao},
        {"ALTERAR_COBRANCA_CAIXA_BALCAO", ColunaCobrancaBalcao},
        {"ALTERAR_PLPG_CAIXA_BALCAO", ColunaPlanoBalcao},
        {"ALTERAR_OPNF_CAIXA_BALCAO", ColunaOperacaoBalcao},
    };
    for (const auto &[acao, editavel] : privilegios) {
        SCOPED_TRACE(acao ? acao : "nenhum");
        // Clearing the user's privileges keeps the previous round's grant from opening a second
        // column.
        ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = 7003"));
        if (acao)
            Privilegio(QString::fromLatin1(acao));
        TFormCaixaBalcao &tela = Abre();
        for (int coluna = 0; coluna < tela.DBGridB->Columns().Count(); ++coluna) {
            TColumn *c = tela.DBGridB->Columns().Items(coluna);
            EXPECT_EQ(tela.ColunaEditavel(coluna), coluna == editavel) << coluna;
            EXPECT_EQ(c->ReadOnly(), coluna != editavel) << coluna;
            if (coluna == ColunaClienteBalcao || coluna == ColunaCobrancaBalcao ||
                coluna == ColunaPlanoBalcao || coluna == ColunaOperacaoBalcao) {
                EXPECT_EQ(c->Color(), coluna == editavel ? clWhite : clInfoBk) << coluna;
                // The lock is checked on the dataset field too, not just on the grid column, since
                // code can write to a field without passing through the grid.
                EXPECT_EQ(tela.QueryPV->FieldByName(c->FieldName()).ReadOnly(), coluna != editavel)
                    << coluna;
            }
        }
        // The form has to be gone before the next round opens one under another privilege.
        // Deleting a null pointer does nothing, so the last step also holds when the form was
        // already released.
        FormCaixaBalcao->Close();
        ProcessaLiberacoes();
        delete FormCaixaBalcao.data();
    }
}

// Enter walks the code columns the user may change, then the next order's.
TEST_F(TermosCaixaBalcaoTest, EnterPassaPelasColunasEditaveis)
{
    Privilegio(QStringLiteral("ALTERAR_PLPG_CAIXA_BALCAO"));
    Privilegio(QStringLiteral("ALTERAR_OPNF_CAIXA_BALCAO"));
    PedidoSimples(9861);
    PedidoSimples(9862);
    TFormCaixaBalcao &tela = Abre();
    Posiciona(tela, 9862);
    tela.DBGridB->SetSelectedIndex(0);
    // Each step starts where the one before ended: plan, then operation of 9862, then the plan of
    // 9861, the next row of the list. Client and collection type are skipped because their
    // privileges are not granted.
    const std::pair<int, int> passos[] = {
        {ColunaPlanoBalcao, 9862}, {ColunaOperacaoBalcao, 9862}, {ColunaPlanoBalcao, 9861}};
    for (const auto &[coluna, pedido] : passos) {
        QChar enter(u'\r');
        tela.DBGridBKeyPress(tela.DBGridB, enter);
        // The handler takes the key by reference and clears it, so the grid does not act on the
        // same Enter again.
        EXPECT_TRUE(enter.isNull());
        EXPECT_EQ(tela.DBGridB->SelectedIndex(), coluna);
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), pedido);
    }
}

// The lookups of the plan and the operation: a plan beyond the client's maximum average term is
// neither found by its code nor listed; a client of a CPF is offered only operations sold to
// persons in the order's company; an order whose operation has status "C" only "C" and "GC".
TEST_F(TermosCaixaBalcaoTest, PlanosEOperacoesOferecidos)
{
    // Three of the operations differ from an eligible one in a single point: 7107 belongs to
    // company 7011, 7108 is inactive and 7109 is an entry. They must stay out of all the lists
    // below, while 7105 and 7106 come and go with the case.
    for (const char *sql : {
             "update opnf set opnfsit = 'A' where opnfcod = 7101",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
             "opnfsit) values (7105, 'VENDA CPF', 'S', 'VE', 'G', 'NF', 'A'), (7106, "
             "'CONSIGNACAO', 'S', 'VE', 'C', 'NF', 'A'), (7107, 'OUTRA EMPRESA', 'S', 'VE', 'G', "
             "'NF', 'A'), (7108, 'INATIVA', 'S', 'VE', 'G', 'NF', 'I'), (7109, 'ENTRADA', 'E', "
             "'VE', 'G', 'NF', 'A') on conflict (opnfcod) do nothing",
             "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (7011, 71, 1, "
             "'1') on conflict do nothing",
             "insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values (7001, "
             "7105, 71, 'S'), (7001, 7106, 71, 'N'), (7011, 7107, 71, 'S'), (7001, 7108, 71, "
             "'S'), (7001, 7109, 71, 'S') on conflict do nothing",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    PedidoSimples(9811);
    PedidoSimples(9812);
    ExecutaSQL(QStringLiteral("update pv set pvopnfcod = 7106 where pvcod = 9812"));
    TFormCaixaBalcao &tela = Abre();
    Posiciona(tela, 9811);
    // Mode 2 of RetornaSQLGrade lists the choices and mode 1 looks up one code, which then takes
    // the place of the search text as first parameter.
    EXPECT_EQ(Codigos(tela.RetornaSQLGrade(ColunaPlanoBalcao, 2),
                      tela.ParametrosSQLGrade(ColunaPlanoBalcao)),
              (QList<int>{7201, 7202}));
    EXPECT_TRUE(RetornaValorSQL(
                    tela.RetornaSQLGrade(ColunaPlanoBalcao, 1),
                    VarArrayOf(QList<Variant>{7203} + tela.ParametrosSQLGrade(ColunaPlanoBalcao)))
                    .AsString()
                    .isEmpty());
    // The counterpart of the refusal above: 7202 is found by the same statement, so the empty
    // answer for 7203 comes from its 90 days and not from a broken lookup.
    EXPECT_EQ(RetornaValorSQL(
                  tela.RetornaSQLGrade(ColunaPlanoBalcao, 1),
                  VarArrayOf(QList<Variant>{7202} + tela.ParametrosSQLGrade(ColunaPlanoBalcao)))
                  .AsString(),
              QStringLiteral("30 DIAS"));

    struct Caso
    {
        const char *nome;
        int pedido;
        const char *documento;
        QList<int> operacoes;
    };
    // The CPF case loses 7106, marked 'N' for sales to persons, and keeps 7105, marked 'S'. Order
    // 9812 has operation 7106 of status C, so 7105 with status G drops out. The CNPJ is given as
    // bare digits and the CPF with punctuation.
    const Caso casos[] = {
        {"CNPJ", 9811, "11222333000181", {7101, 7105, 7106}},
        {"CPF", 9811, "123.456.789-09", {7105}},
        {"operação de status C", 9812, "11222333000181", {7101, 7106}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("update par set parcnpjcpf = :0 where parcod = 7002"),
                   QString::fromLatin1(c.documento));
        // The document changed in the database while the form was open, so the list is read again
        // and the order selected anew before its parameters are taken.
        tela.SelecionarPedidos();
        Posiciona(tela, c.pedido);
        EXPECT_EQ(Codigos(tela.RetornaSQLGrade(ColunaOperacaoBalcao, 2),
                          tela.ParametrosSQLGrade(ColunaOperacaoBalcao)),
                  c.operacoes);
    }
}

// A new plan reprices the order's items in the list: each keeps its discount under the new
// table price, the IPI follows, an item without a table price is left alone, and the row's
// totals follow. Billing then writes the plan, the repriced items and the totals — and only
// what changed.
TEST_F(TermosCaixaBalcaoTest, NovoPlanoRecalculaEFaturaComOsNovosPrecos)
{
    Privilegio(QStringLiteral("ALTERAR_PLPG_CAIXA_BALCAO"));
    const int pvcod = PedidoParaRecalcular(9821);
    TFormCaixaBalcao &tela = Abre();
    Posiciona(tela, pvcod);
    EXPECT_EQ(Itens(tela), ItensComoEstavam);
    DigitaNaColuna(tela, ColunaPlanoBalcao, 7202);
    EXPECT_TRUE(dialogs.Failures().isEmpty());
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("plpg")).AsString(),
              QStringLiteral("30 DIAS"));
    EXPECT_EQ(Itens(tela), ItensRecalculados);
    const auto valor = [&tela](const char *campo) {
        return tela.QueryPV->FieldByName(QString::fromLatin1(campo)).AsFloat();
    };
    // 19.8 + 22 + 5 = 46.8; the IPI of 2.2 is not part of this total.
    EXPECT_DOUBLE_EQ(valor("pvvltotal"), 46.8);
    EXPECT_DOUBLE_EQ(valor("pvvltotalate"), 46.8);
    // Table value less sale value: 2 x 11 + 22 = 44, and 44 - 46.8 = -2.8. It is negative because
    // product 12 adds 5 to the sale but nothing to the table side.
    EXPECT_DOUBLE_EQ(valor("pvvldesc"), -2.8);

    const TAlteracoesPedidoBalcao a = tela.AlteracoesPedido();
    EXPECT_EQ(a.Plano, std::optional<int>(7202));
    EXPECT_FALSE(a.Cliente || a.TipoCobranca || a.Operacao);
    // Products 10 and 11 were repriced; product 12 is not handed to billing at all.
    ASSERT_EQ(a.Itens.size(), 2u);

    Fatura(tela, pvcod);
    EXPECT_TRUE(dialogs.Failures().isEmpty());
    EXPECT_EQ(Situacao(pvcod), QStringLiteral("FT"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', pvplpgcod, pvtccod, pvopnfcod, "
                                   "pvcliparcod, pvvltotal, pvvltotalate, pvvldesc) from pv where "
                                   "pvcod = :0"),
                    pvcod),
              QStringLiteral("7202|7201|7101|7002|46.80|46.80|-2.80"));
    // concat_ws skips nulls, so product 12 ends at its total: its pvivlipi is still null because
    // its row was not written. Product 10 shows 0.0000, a value the recalculation stored.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', pviprocod, pvivltab, "
                                   "pvivlven, pvivltotal, pvivlipi), ',' order by pviseq) from pvi "
                                   "where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("10:11.0000:9.9000:19.80:0.0000,11:22.0000:22.0000:22.00:2.2000,"
                             "12:0.0000:5.0000:5.00"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', nfiprocod, nfivlunit), ',' "
                                   "order by nfiseq) from nfi join nf on nfcod = nfinfcod where "
                                   "nfpvcod = :0"),
                    pvcod),
              QStringLiteral("10:9.9000,11:22.0000,12:5.0000"));
}

// With "NAO_RECALCULAR_PRECO_TROCA_PLANO" the cashier is asked; a no changes the plan and
// keeps every price.
TEST_F(TermosCaixaBalcaoTest, PerguntaAntesDeRecalcular)
{
    Privilegio(QStringLiteral("ALTERAR_PLPG_CAIXA_BALCAO"));
    Privilegio(QStringLiteral("NAO_RECALCULAR_PRECO_TROCA_PLANO"));
    const std::pair<TModalResult, QStringList> respostas[] = {{mrNo, ItensComoEstavam},
                                                              {mrYes, ItensRecalculados}};
    // Incremented before use, so the "no" runs on order 9831 and the "yes" on 9832, both with
    // fresh prices.
    int pvcod = 9830;
    for (const auto &[resposta, itens] : respostas) {
        SCOPED_TRACE(resposta);
        PedidoParaRecalcular(++pvcod);
        TFormCaixaBalcao &tela = Abre();
        Posiciona(tela, pvcod);
        RespondeMensagem(dialogs,
                         QStringLiteral("Deseja recalcular os preços dos itens de acordo com o "
                                        "plano de pagamento selecionado?"),
                         resposta);
        DigitaNaColuna(tela, ColunaPlanoBalcao, 7202);
        // No answer left over proves that the question was really asked; without this check the
        // "yes" case would also pass with a silent repricing.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(Itens(tela), itens);
        const TAlteracoesPedidoBalcao a = tela.AlteracoesPedido();
        EXPECT_EQ(a.Plano, std::optional<int>(7202));
        // A "no" refuses the new prices, not the new plan: the plan is still reported as changed,
        // with an empty item list.
        EXPECT_EQ(a.Itens.size(), resposta == mrYes ? 2u : 0u);
        FormCaixaBalcao->Close();
        ProcessaLiberacoes();
        delete FormCaixaBalcao.data();
    }
}

// An order with a promotion item keeps its plan and collection type unless the company allows
// changing them: leaving the column puts the code back with the refusal, the space refuses to
// list. The company's setting lifts it.
TEST_F(TermosCaixaBalcaoTest, PedidoEmPromocao)
{
    Privilegio(QStringLiteral("ALTERAR_PLPG_CAIXA_BALCAO"));
    Privilegio(QStringLiteral("ALTERAR_COBRANCA_CAIXA_BALCAO"));
    const int pvcod = PedidoParaRecalcular(9841, 7001);
    const QString recusa = QStringLiteral(
        "Você não tem permissão para alterar Plano/Cobrança para pedidos com promoção");
    {
        TFormCaixaBalcao &tela = Abre();
        Posiciona(tela, pvcod);
        EXPECT_EQ(tela.CorPedido(), clPurple);
        // Typing a code is refused with a message box, while the space key further down raises an
        // exception with the same text.
        RespondeMensagem(dialogs, recusa, mrOk);
        DigitaNaColuna(tela, ColunaPlanoBalcao, 7202);
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("plpgcod")).AsInteger(), 7201);
        EXPECT_EQ(Itens(tela)[0], QStringLiteral("10:10:9:18:0:N"));
        tela.DBGridB->SetSelectedIndex(ColunaCobrancaBalcao);
        QChar espaco(u' ');
        try {
            tela.DBGridBKeyPress(tela.DBGridB, espaco);
            ADD_FAILURE() << "o espaço abriu a listagem";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), recusa);
        }
        // The key is cleared before the exception leaves the handler, so the refused space cannot
        // end up as text in the cell.
        EXPECT_TRUE(espaco.isNull());
        // The restored code must also leave no trace in what billing would write.
        EXPECT_FALSE(tela.AlteracoesPedido().Plano.has_value());
        FormCaixaBalcao->Close();
        ProcessaLiberacoes();
        delete FormCaixaBalcao.data();
    }
    ExecutaSQL(QStringLiteral("update conf set confalterarcobplpgpedidopromocaocxbalcao = 'S' "
                              "where confempparcod = 7001"));
    TFormCaixaBalcao &tela = Abre();
    Posiciona(tela, pvcod);
    // No answer is queued this time, as the company's setting does away with the refusal, and the
    // item is repriced as in an ordinary order.
    DigitaNaColuna(tela, ColunaPlanoBalcao, 7202);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("plpgcod")).AsInteger(), 7202);
    EXPECT_EQ(Itens(tela)[0], QStringLiteral("10:11:9.9:19.8:0:S"));
}

// Only what differs from what the list loaded is a change: a code typed back to its first value
// is none; a new operation brings its kind and status into the row (its colour follows).
TEST_F(TermosCaixaBalcaoTest, SoOQueMudouEAlteracao)
{
    Privilegio(QStringLiteral("ALTERAR_COBRANCA_CAIXA_BALCAO"));
    Privilegio(QStringLiteral("ALTERAR_OPNF_CAIXA_BALCAO"));
    // On conflict the row is updated instead of skipped, because the colour check below depends on
    // this exact kind and status.
    ExecutaSQL(
        QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, "
                       "opnfesp, opnfsit) values (7102, 'CUPOM', 'S', 'VE', 'GC', 'CF', "
                       "'A') on conflict (opnfcod) do update set opnfdes = 'CUPOM', opnfesp = "
                       "'CF', opnfsta = 'GC', opnfsit = 'A'"));
    Sequencia(7102, 100);
    const int pvcod = PedidoSimples(9851);
    TFormCaixaBalcao &tela = Abre();
    Posiciona(tela, pvcod);
    EXPECT_EQ(tela.CorPedido(), clGreen);
    DigitaNaColuna(tela, ColunaCobrancaBalcao, 7202);
    // Shows that the first code did take effect, so the missing change at the end comes from
    // typing 7201 back and not from input that was ignored.
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("tcdes")).AsString(),
              QStringLiteral("OUTRA"));
    DigitaNaColuna(tela, ColunaCobrancaBalcao, 7201);
    DigitaNaColuna(tela, ColunaOperacaoBalcao, 7102);
    EXPECT_TRUE(dialogs.Failures().isEmpty());
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("opnfdes")).AsString(),
              QStringLiteral("CUPOM"));
    EXPECT_EQ(tela.CorPedido(), clBlue);
    const TAlteracoesPedidoBalcao a = tela.AlteracoesPedido();
    // The comparison is with the value the list loaded: 7201 to 7202 to 7201 counts as no change,
    // although the field was written twice.
    EXPECT_FALSE(a.TipoCobranca.has_value());
    EXPECT_EQ(a.Operacao, std::optional<int>(7102));
    EXPECT_FALSE(a.Cliente || a.Plano);
    EXPECT_TRUE(a.Itens.empty());
}

} // namespace
} // namespace caixa_balcao_teste
