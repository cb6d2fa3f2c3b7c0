// The import proposal's data module and service on the test database: the header's rules, the
// items' freight, discount and share of the expenses, the numbering of the expenses, the save
// with the items' costs in one transaction, the logical deletion; and the cost function.
#include "receiving/imports/tests/ImportacaoTestSupport.h"

#include "core/data/ControleTransacao.h"
#include "platform/rtl/Exceptions.h"
#include "receiving/DadosEntrada.h"
#include "receiving/imports/DMPropImportacao.h"
#include "receiving/imports/ServicoPropImportacao.h"

using namespace importacao_teste;

namespace {

constexpr int FornecedorNacional = 7102;

class PropImportacaoTest : public ImportacaoTest
{
protected:
    std::unique_ptr<TDMPropImportacao> prop_;
    std::unique_ptr<TServicoPropImportacao> servicoProp_;

    void SetUp() override
    {
        ImportacaoTest::SetUp();
        LimpaPropostas();
        ExecutaSQL(QStringLiteral("update par set parpaiscod = null where parcod = 7101"));
        ExecutaSQL(QStringLiteral("insert into pais (paiscod, paisdes) values (1058, 'BRASIL') on "
                                  "conflict do nothing"));
        ExecutaSQL(QStringLiteral("update par set parpaiscod = 1058 where parcod = 7102"));
        prop_ = std::make_unique<TDMPropImportacao>();
        servicoProp_ = std::make_unique<TServicoPropImportacao>(
            QStringLiteral("PROPOSTA DE IMPORTAÇÃO [teste]"), prop_.get());
    }

    void TearDown() override
    {
        servicoProp_.reset();
        prop_.reset();
        LimpaPropostas();
        ImportacaoTest::TearDown();
    }

    static void LimpaPropostas()
    {
        ExecutaSQL(QStringLiteral("delete from pi where piempparcod = 5001"));
    }

    TField &Pi(const char *c) { return prop_->QPI->FieldByName(QString::fromLatin1(c)); }
    TField &Pii(const char *c) { return prop_->QPII->FieldByName(QString::fromLatin1(c)); }

    // A new proposal from the foreign supplier: FOB 5 with a 2 % spread, freight 1,50 per unit,
    // header other expenses 10; its items and expenses open empty.
    void NovaProposta()
    {
        for (TQuery *q : {prop_->QPII, prop_->QPIOD})
            entrada::AbreComParametros(q, {Variant(0)});
        servicoProp_->Inserir();
        Pi("piparcod").SetAsInteger(Fornecedor);
        Pi("pivldolar").SetAsFloat(5);
        Pi("piptax").SetAsFloat(2);
        Pi("pivlfrete").SetAsFloat(1.5);
        Pi("pivloutrasdesp").SetAsFloat(10);
    }

    void NovoItem(int produto, double qtde, double valor, double frete, double descontoUnitario)
    {
        const int seq = prop_->QPII->RecordCount() + 1;
        prop_->QPII->Append();
        Pii("piiseq").SetAsInteger(seq);
        Pii("piiprocod").SetAsInteger(produto);
        Pii("piiuvecod").SetAsInteger(embalagens_[produto]);
        Pii("piiuvemult").SetAsFloat(produto == Produto1 ? 12 : 1);
        Pii("piiqtde").SetAsFloat(qtde);
        Pii("piivl").SetAsFloat(valor);
        Pii("piivlfrete").SetAsFloat(frete);
        Pii("piivldesc").SetAsFloat(descontoUnitario);
        prop_->QPII->Post();
    }

    void NovaDespesa(double valor)
    {
        prop_->QPIOD->Append();
        prop_->QPIOD->FieldByName(QStringLiteral("piodcod")).SetAsInteger(0);
        prop_->QPIOD->FieldByName(QStringLiteral("piodvc")).SetAsFloat(valor);
        prop_->QPIOD->Post();
    }

    // Per item in sequence: freight, discount, other expenses.
    static QString ItensGravados(int picod)
    {
        return Texto(QStringLiteral("select string_agg(piivlfrete || '/' || piivldesc || '/' || "
                                    "piivloutrasdesp, ' ' order by piiseq) from pii where "
                                    "piipicod = :0"),
                     picod);
    }
};

} // namespace

// A new proposal: key once from the sequence and kept, the spread rate, the items' freight
// (the header's per unit where none), the discount per unit taken once, 160,00 of expenses
// shared by value; saved again nothing changes; two new expense lines after 1 and 2 are 3, 4.
TEST_F(PropImportacaoTest, GravaEGravaDeNovo)
{
    NovaProposta();
    NovoItem(Produto1, 10, 600, 0, 2);
    NovoItem(Produto2, 5, 400, 7, 0);
    NovaDespesa(100);
    NovaDespesa(50);
    servicoProp_->Gravar();

    const int picod = Pi("picod").AsInteger();
    ASSERT_GT(picod, 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select last_value from pi_picod_seq")).AsInteger(),
              picod);
    EXPECT_EQ(Texto(QStringLiteral("select pidolarptax || ' ' || pista || ' ' || "
                                   "to_char(picadhorario, 'YYYY') from pi where picod = :0"),
                    picod),
              QStringLiteral("5.1000 AA ") + QString::number(DataHoraServidor().date().year()));
    EXPECT_EQ(ItensGravados(picod), QStringLiteral("15.00/20.00/96.00 7.00/0.00/64.00"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(piodcod::text, ',' order by piodcod) from "
                                   "piod where piodpicod = :0"),
                    picod),
              QStringLiteral("1,2"));
    // The costs were computed by the save.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pii where piipicod = :0 and "
                                             "piicustocompra > 0"),
                              picod)
                  .AsInteger(),
              2);

    servicoProp_->Alterar();
    NovaDespesa(30);
    NovaDespesa(20);
    servicoProp_->Gravar();
    EXPECT_EQ(Pi("picod").AsInteger(), picod);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select last_value from pi_picod_seq")).AsInteger(),
              picod);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(piodcod::text, ',' order by piodcod) from "
                                   "piod where piodpicod = :0"),
                    picod),
              QStringLiteral("1,2,3,4"));
    // 210,00 now: the discount stays the line's 20,00.
    EXPECT_EQ(ItensGravados(picod), QStringLiteral("15.00/20.00/126.00 7.00/0.00/84.00"));
    // A discount typed again is per unit.
    servicoProp_->Alterar();
    prop_->QPII->First();
    prop_->QPII->Edit();
    Pii("piivldesc").SetAsFloat(3);
    prop_->QPII->Post();
    servicoProp_->Gravar();
    EXPECT_EQ(ItensGravados(picod), QStringLiteral("15.00/30.00/126.00 7.00/0.00/84.00"));
}

// Without items nothing is posted and no key is drawn.
TEST_F(PropImportacaoTest, SemItens)
{
    const QString antes = Texto(QStringLiteral("select last_value || is_called::text from "
                                               "pi_picod_seq"));
    NovaProposta();
    try {
        servicoProp_->Gravar();
        FAIL() << "gravou sem itens";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informe os itens da proposta."));
    }
    EXPECT_EQ(Texto(QStringLiteral("select last_value || is_called::text from pi_picod_seq")),
              antes);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pi where piempparcod = 5001"))
                  .AsInteger(),
              0);
}

// The supplier's country: none or other than Brazil is foreign.
TEST_F(PropImportacaoTest, FornecedorEstrangeiro)
{
    for (const auto &[fornecedor, estrangeiro] :
         {std::pair{Fornecedor, true}, {FornecedorNacional, false}, {0, false}}) {
        SCOPED_TRACE(fornecedor);
        NovaProposta();
        Pi("piparcod").SetAsInteger(fornecedor);
        prop_->QPIAfterScroll();
        EXPECT_EQ(prop_->FornecedorEstrangeiro, estrangeiro);
        prop_->QPI->Cancel();
    }
}

// The cost function failing: nothing of the save stays, the caches stay pending, and the save
// goes through once the function works again.
TEST_F(PropImportacaoTest, FalhaNoCustoNaoDeixaProposta)
{
    // The working function put back whatever happens here.
    struct TFuncaoComFalha
    {
        TFuncaoComFalha()
        {
            ExecutaSQL(QStringLiteral("alter function f_calcular_custo_pii(integer) rename to "
                                      "f_calcular_custo_pii_ok"));
            ExecutaSQL(QStringLiteral("create function f_calcular_custo_pii(integer) returns "
                                      "integer language plpgsql as $$ begin raise exception "
                                      "'custo falhou'; end $$"));
        }
        ~TFuncaoComFalha()
        {
            ExecutaSQL(QStringLiteral("drop function f_calcular_custo_pii(integer)"));
            ExecutaSQL(QStringLiteral("alter function f_calcular_custo_pii_ok(integer) rename to "
                                      "f_calcular_custo_pii"));
        }
    };
    NovaProposta();
    NovoItem(Produto2, 5, 400, 0, 0);
    NovaDespesa(100);
    {
        TFuncaoComFalha falha;
        EXPECT_THROW(servicoProp_->Gravar(), Exception);
    }
    for (const char *tabela : {"pi", "pii", "piod"})
        EXPECT_EQ(
            RetornaValorSQL(QStringLiteral("select count(*) from ") + QString::fromLatin1(tabela))
                .AsInteger(),
            0)
            << tabela;
    EXPECT_TRUE(prop_->QPI->UpdatesPending());
    EXPECT_TRUE(prop_->QPII->UpdatesPending());
    servicoProp_->Gravar();
    EXPECT_EQ(ItensGravados(Pi("picod").AsInteger()), QStringLiteral("7.50/0.00/110.00"));
}

// Deleting: "EX", items and expenses kept, the blocked stock of the proposal's products only.
TEST_F(PropImportacaoTest, ExcluiLogicamente)
{
    NovaProposta();
    NovoItem(Produto1, 1, 100, 0, 0);
    NovaDespesa(10);
    servicoProp_->Gravar();
    const int picod = Pi("picod").AsInteger();
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 99 where estempparcod = 5001 and "
                              "estprocod in (7111, 7113)"));
    servicoProp_->Excluir();
    EXPECT_EQ(Texto(QStringLiteral("select pista || (select count(*) from pii where piipicod = "
                                   "picod) || (select count(*) from piod where piodpicod = "
                                   "picod) from pi where picod = :0"),
                    picod),
              QStringLiteral("EX11"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtdebloq, ' ' order "
                                   "by estprocod) from est where estempparcod = 5001 and "
                                   "estprocod in (7111, 7113)")),
              QStringLiteral("7111:0 7113:99"));
}

// "f_calcular_custo_pii" on two items, worked by hand: per unit of stock, the credits taken
// (ICMS and IPI of the first) out of the real cost, the suggestion keeping the current margin.
TEST_F(PropImportacaoTest, CustoDosItens)
{
    ExecutaSQL(QStringLiteral("insert into pi (picod, piempparcod, piparcod, pista) values "
                              "(nextval('pi_picod_seq'), 5001, 7101, 'AA')"));
    const int picod = RetornaValorSQL(QStringLiteral("select currval('pi_picod_seq')")).AsInteger();
    ExecutaSQL(
        QStringLiteral(
            "insert into pii (piipicod, piipiempparcod, piiseq, piiprocod, piiuvecod, piiuvemult, "
            "piiqtde, piivl, piiimpvlii, piivlipi, piivlpis, piivlcofins, piivlicms, "
            "piivloutrasdesp, piivldesc, piiaprovcredicms, piiaprovcredipi) values "
            "(:0, 5001, 1, 7112, :1, 1, 10, 1000, 160, 116, 21, 96.5, 200, 50, 10, 'S', 'S'), "
            "(:0, 5001, 2, 7111, :2, 12, 2, 480, 0, 48, 0, 0, 0, 24, 0, 'N', 'N')"),
        VarArrayOf({picod, embalagens_[Produto2], embalagens_[Produto1]}));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_calcular_custo_pii(:0)"), picod).AsInteger(),
              2);
    // 1633,50 / 10 = 163,35; less 316,00 of credits: 131,75; at 20,00 over a cost of 4,00:
    // 658,75. 552,00 / 24 = 23,00; at 50,00 over 8,00: 143,75.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(piicustocompra::numeric(15,2) || '/' || "
                                   "piicustoreal::numeric(15,2) || '/' || "
                                   "piivlvensug::numeric(15,2), ' ' order by piiseq) from pii "
                                   "where piipicod = :0"),
                    picod),
              QStringLiteral("163.35/131.75/658.75 23.00/23.00/143.75"));
    EXPECT_THROW(ExecutaSQL(QStringLiteral("select f_calcular_custo_pii(-1)")), EDatabaseError);
}
