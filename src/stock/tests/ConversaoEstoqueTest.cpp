#include "ProducaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "stock/ConversaoEstoque.h"
#include "stock/FormProConvert.h"

using namespace producao_teste;

namespace {

class ConversaoEstoqueTest : public ProducaoTest
{
protected:
    // The final product 8101 (units) from the box 8102 (12 units, 10 boxes in stock, costs
    // 24 / 18 / 30) and the pack 8103 (6 units, 20 in stock, costs 15 / 12 / 15).
    void SetUp() override
    {
        ProducaoTest::SetUp();
        ProdutoProducao(8101, "PR", AppRevenda, 1, 0);
        ProdutoProducao(8102, "PR", AppRevenda, 18, 10);
        ProdutoProducao(8103, "PR", AppRevenda, 12, 20);
        ExecutaSQL(QStringLiteral("update est set estcustocompra = 24, estvlnfultentr = 30 where "
                                  "estprocod = 8102"));
        ExecutaSQL(QStringLiteral("update est set estcustocompra = 15, estvlnfultentr = 15 where "
                                  "estprocod = 8103"));
        ExecutaSQL(QStringLiteral("insert into proconvert (proconvertprocod, proconvertmpprocod, "
                                  "proconvertmult) values (8101, 8102, 12), (8101, 8103, 6)"));
    }

    static TOrigemConversao Origem(int produto, double mult, double qtde)
    {
        TOrigemConversao o;
        o.Produto = produto;
        o.Embalagem =
            Inteiro(QStringLiteral("select uvecod from uve_base where uveprocod = :0"), produto);
        o.EmbalagemDes = QStringLiteral("EMB 1");
        o.Unidade = QStringLiteral("UN");
        o.Multiplicador = mult;
        o.Quantidade = qtde;
        return o;
    }

    static TProdutoFinalConversao Final()
    {
        TProdutoFinalConversao f;
        f.Produto = 8101;
        f.Embalagem = Inteiro(QStringLiteral("select uvecod from uve_base where uveprocod = 8101"));
        f.EmbalagemDes = QStringLiteral("EMB 1");
        f.Unidade = QStringLiteral("UN");
        return f;
    }

    static int Ordens() { return Inteiro(QStringLiteral("select count(*) from op")); }
};

} // namespace

// 3 boxes of 12 give 36 units; the pack at 0 is neither moved nor recorded; the order is born
// produced with one item of 36 and one raw-material row of 3; the final costs are the box's per
// unit. The screen shows what each product received and lost.
TEST_F(ConversaoEstoqueTest, TresCaixasDozeUnidades)
{
    TFormProConvert &f = AbreTelaAtiva(QStringLiteral("formproconvert"), FormProConvert);
    EscolheNaListagem(QStringLiteral("8101"), 8101);
    f.tbNovoClick(f.tbNovo);
    ASSERT_TRUE(f.EmDigitacao());
    ASSERT_EQ(f.QProConvert->RecordCount(), 2);
    ASSERT_TRUE(f.QProConvert->Locate(QStringLiteral("procod"), 8102));
    f.QProConvert->Edit();
    f.QProConvert->FieldByName(QStringLiteral("qtde")).SetAsFloat(3);
    f.QProConvert->Post();
    EXPECT_EQ(f.QProConvert->FieldByName(QStringLiteral("estCalculado")).AsFloat(), 36);
    RespondeContendo(QStringLiteral("para o produto :8101 PRODUTO 8101 EMB 1?"), mrYes);
    Responde(QStringLiteral("Conversão executada com sucesso."), mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_FALSE(f.EmDigitacao());
    EXPECT_DOUBLE_EQ(Estoque(8101), 36);
    EXPECT_DOUBLE_EQ(Estoque(8102), 7);
    EXPECT_DOUBLE_EQ(Estoque(8103), 20);
    EXPECT_EQ(Texto(QStringLiteral("select opsta || '/' || opiqtde || '/' || opiqtdeate || '/' || "
                                   "string_agg(opimpprocod || ':' || opimpqtde, ' ') from op join "
                                   "opi on opiopcod = opcod join opimp on opimpopiopcod = opcod "
                                   "group by opsta, opiqtde, opiqtdeate")),
              QStringLiteral("PD/36/36/8102:3"));
    EXPECT_EQ(Texto(QStringLiteral("select estcustocompra || '/' || estcustoreal || '/' || "
                                   "estvlnfultentr from est where estprocod = 8101")),
              QStringLiteral("2.0000/1.5000/2.5000"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvrotina = "
                                     "'CONVERSÃO DE ESTOQUE[v21.06.12.01]'")),
              2);
    const QString relatorio = f.RichEdit1->Text();
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Recebeu:36"))) << relatorio.toStdString();
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Perdeu:3"))) << relatorio.toStdString();
    EXPECT_FALSE(relatorio.contains(QStringLiteral("8103")));
    SalvaImagemEstoque(f, QStringLiteral("FormProConvert.png"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Two sources: the final costs are their costs weighted by the converted quantities, per
// final unit: (2 × 24 + 4 × 15) / (24 + 24) purchase, (2 × 18 + 4 × 12) / 48 real.
TEST_F(ConversaoEstoqueTest, DuasOrigensCustoPonderado)
{
    GravaConversaoEstoque(Final(), {Origem(8102, 12, 2), Origem(8103, 6, 4)});
    EXPECT_DOUBLE_EQ(Estoque(8101), 48);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select estcustocompra from est where estprocod = "
                                           "8101")),
                     2.25);
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select estcustoreal from est where estprocod = 8101")),
                     1.75);
}

// A quantity above the available stock is refused with nothing written, also when another
// station converted the last units after this one read them; no quantity at all is refused.
TEST_F(ConversaoEstoqueTest, QuantidadeAcimaDoDisponivel)
{
    ExecutaSQL(QStringLiteral("update est set estqtderes = 2 where estprocod = 8102"));
    try {
        GravaConversaoEstoque(Final(), {Origem(8103, 6, 1), Origem(8102, 12, 9)});
        ADD_FAILURE() << "conversão aceita";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Estoque disponível insuficiente para o produto: "
                                              "8102 - PRODUTO 8102."));
    }
    EXPECT_EQ(Ordens(), 0);
    EXPECT_DOUBLE_EQ(Estoque(8103), 20);
    EXPECT_DOUBLE_EQ(Estoque(8101), 0);

    // Another station converts 7 of the 8 free boxes and commits; this one then asks for 2.
    auto outra = OutraConexao();
    outra->StartTransaction();
    Valor(*outra,
          QStringLiteral("select f_insert_estmv(:0, 8102, null, 'EMB', 'UN', 1, 'S', "
                         "'GC', 7, 'T', 'T', 0, :1)"),
          VarArrayOf({Empresa, Usuario}));
    outra->Commit();
    EXPECT_THROW(GravaConversaoEstoque(Final(), {Origem(8102, 12, 2)}), Exception);
    EXPECT_EQ(Ordens(), 0);
    GravaConversaoEstoque(Final(), {Origem(8102, 12, 1)});
    EXPECT_DOUBLE_EQ(Estoque(8102), 2);
    EXPECT_EQ(Ordens(), 1);

    try {
        GravaConversaoEstoque(Final(), {Origem(8102, 12, 0)});
        ADD_FAILURE() << "conversão aceita";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informe a quantidade em pelo menos um dos itens"));
    }
}

// Two stations converting the last boxes at once: the second waits for the first's stock lock
// and, once it commits, is refused.
TEST_F(ConversaoEstoqueTest, DuasEstacoesUltimasUnidades)
{
    auto outra = OutraConexao(300);
    outra->StartTransaction();
    // The other station holds the box's stock row (its conversion not yet committed).
    Valor(*outra,
          QStringLiteral("select estqtde from est where estprocod = 8102 and "
                         "estempparcod = :0 for update"),
          Empresa);
    ExecutaSQL(QStringLiteral("set lock_timeout = 300"));
    EXPECT_THROW(GravaConversaoEstoque(Final(), {Origem(8102, 12, 10)}), EDatabaseError);
    ExecutaSQL(QStringLiteral("set lock_timeout = 5000"));
    EXPECT_FALSE(dbvux().InTransaction());
    Valor(*outra,
          QStringLiteral("update est set estqtde = 0 where estprocod = 8102 and "
                         "estempparcod = :0 returning estqtde"),
          Empresa);
    outra->Commit();
    EXPECT_THROW(GravaConversaoEstoque(Final(), {Origem(8102, 12, 10)}), Exception);
    EXPECT_EQ(Ordens(), 0);
    EXPECT_DOUBLE_EQ(Estoque(8101), 0);
}

// Giving up resets the typed quantities and leaves the entry mode.
TEST_F(ConversaoEstoqueTest, DesistirZeraQuantidades)
{
    TFormProConvert &f = AbreTelaAtiva(QStringLiteral("formproconvert"), FormProConvert);
    EscolheNaListagem(QStringLiteral("8101"), 8101);
    f.tbNovoClick(f.tbNovo);
    f.QProConvert->Edit();
    f.QProConvert->FieldByName(QStringLiteral("qtde")).SetAsFloat(2);
    f.QProConvert->Post();
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.Desiste();
    EXPECT_FALSE(f.EmDigitacao());
    double soma = 0;
    for (f.QProConvert->First(); !f.QProConvert->Eof(); f.QProConvert->Next())
        soma += f.QProConvert->FieldByName(QStringLiteral("qtde")).AsFloat();
    EXPECT_EQ(soma, 0);
    EXPECT_EQ(Ordens(), 0);
}
