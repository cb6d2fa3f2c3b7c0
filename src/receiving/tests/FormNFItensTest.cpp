// The entry screen's items: the product search and the item editors' exits, adding, altering
// and deleting items with the running totals, the PIS/COFINS rule and the entry tax rule,
// driven offscreen on a new entry.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormAtuEntr.h"
#include "receiving/FormNF.h"
#include "receiving/ItensEntradaNF.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"
#include "testsupport/VisualizadorTeste.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <thread>
#include <tuple>

namespace entrada_itens {

constexpr int Fornecedor = 6101, Fornecedor2 = 6102, ProdutoUm = 6111, ProdutoDois = 6112,
              ProdutoOutro = 6113, ProdutoDevol = 6114, Regime = 6190;
constexpr int Compra = 6120, CompraPisCofins = 6121, Bonificacao = 6122, Transferencia = 6123,
              Ajuste = 6124, Devolucao = 6125, CompraOutra = 6126, CompraPedido = 6127;

class FormNFItensTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (6101, 'FORNECEDOR UM', "
              "'44555666000101'), (6102, 'FORNECEDOR DOIS', '44555666000202') on conflict do "
              "nothing",
              "insert into forn (forparcod) values (6101), (6102) on conflict do nothing",
              "insert into marcas (marcascod, marcasdes) values (6101, 'MARCA ITENS') on "
              "conflict do nothing",
              "insert into pro (procod, prodes, promarcascod, proref) values (6111, 'ARROZ', "
              "6101, 'REF-ARROZ'), (6112, 'FEIJAO', 6101, 'REF-FEIJAO'), (6113, 'MILHO', 6101, "
              "'REF-MILHO'), (6114, 'OLEO', 6101, 'REF-OLEO') on conflict do nothing",
              "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
              "uvecodbar, uvedispentr) values (61111, 6111, 'P', 'FARDO', 'FD', 12, "
              "'7890000059111', 'S'), (61112, 6111, 'A', 'UNIDADE', 'UN', 1, '7890000059112', "
              "'N'), (61121, 6112, 'P', 'SACO', 'SC', 30, '7890000059121', 'S'), (61122, 6112, "
              "'A', 'PACOTE', 'PC', 1, '7890000059122', 'S'), (61131, 6113, 'P', 'SACO', 'SC', "
              "20, '7890000059131', 'S'), (61141, 6114, 'A', 'MEIA CAIXA', 'CX', 0.5, "
              "'7890000059141', 'S'), (61142, 6114, 'P', 'CAIXA', 'CX', 12, '7890000059142', "
              "'S') on conflict do nothing",
              "insert into regtrib (regtribcod, regtribdes) values (6190, 'LUCRO REAL ITENS') "
              "on conflict do nothing",
              "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
              "cstpiscofins_cstcompra, cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) values "
              "('01', 6190, '50', 1.65, 7.6), ('50', 6190, null, 1.65, 7.6) on conflict do "
              "nothing",
              "update emp set empregtribcod = 6190 where empparcod = 5001",
              "insert into est (estempparcod, estprocod, estcstpiscofinscod, estcustoreal, "
              "estaprovcredicms) values (5001, 6111, '01', 2.5, 'S'), (5001, 6112, '01', 1, "
              "'N'), (5001, 6113, '01', 1, 'N'), (5001, 6114, '01', 1, 'N') on conflict do "
              "nothing",
              "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpemult, "
              "fpepercoutrasdespforn) values (5001, 6101, 6111, 12, 5), (5001, 6101, 6112, 30, "
              "0), (5001, 6102, 6113, 20, 0), (5001, 6102, 6111, 12, 0) on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('DC', "
              "'DEVOLUCAO'), ('BO', 'BONIFICACAO'), ('TR', 'TRANSFERENCIA'), ('AJ', 'AJUSTE') "
              "on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfcpr, opnftipoemissaonf, opnf_nao_mov_est, opnfnaovalidanfentrada, "
              "opnfpiscofins, opnfpis_cst, opnfpis, opnfcofins) values (6120, 'COMPRA ITENS', "
              "'E', 'CO', 'G', 'A', 'N', 'N', 'T', 'N', 'S', 'N', null, null, null), (6121, "
              "'COMPRA PIS OPERACAO', 'E', 'CO', 'G', 'A', 'N', 'N', 'T', 'N', 'S', 'S', '70', "
              "0.65, 3), (6122, 'BONIFICACAO ITENS', 'E', 'BO', 'G', 'A', 'N', 'N', 'T', 'N', "
              "'S', 'N', null, null, null), (6123, 'TRANSFERENCIA ITENS', 'E', 'TR', 'G', 'A', "
              "'N', 'N', 'T', 'N', 'S', 'S', '70', 0, 0), (6124, 'AJUSTE ITENS', 'E', 'AJ', "
              "'G', 'A', 'N', 'N', 'T', 'N', 'S', 'S', '70', 0, 0), (6125, 'DEVOLUCAO ITENS', "
              "'E', 'DC', 'C', 'A', 'N', 'N', 'T', 'N', 'S', 'S', '70', 0, 0), (6126, 'COMPRA "
              "OUTRA', 'E', 'CO', 'G', 'A', 'N', 'N', 'T', 'N', 'S', 'N', null, null, null) on "
              "conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfcpr, opnftipoemissaonf, opnf_nao_mov_est, opnfnaovalidanfentrada) "
              "values (6127, 'COMPRA COM PEDIDO', 'E', 'CO', 'G', 'A', 'S', 'N', 'T', 'N', 'S') "
              "on conflict do nothing",
              "update opnf set opnfcv = 'S' where opnfcod between 6120 and 6127"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        ExecutaSQL(QStringLiteral("delete from tribentr where tribentrempparcod = 5001"));
    }

    void TearDown() override
    {
        delete FormNF.data();
        ValidacaoTest::TearDown();
    }

    // A new entry of `operacao` from `parceiro`, worth `valor` (products' value too).
    TFormNF *NovaEntrada(int operacao, int parceiro = Fornecedor, double valor = 1000)
    {
        if (FormNF)
            delete FormNF.data();
        AcaoItemMenuClassico(QStringLiteral("confnf"))();
        TFormNF *f = FormNF.data();
        f->show();
        f->tbNovo->Click();
        Nf(f, "nfopnfcod").SetAsInteger(operacao);
        f->ConfiguraTelaOperacao();
        Nf(f, "nfparcod").SetAsInteger(parceiro);
        Nf(f, "nfnum").SetAsInteger(901);
        Nf(f, "nfserie").SetAsString(QStringLiteral("1"));
        Nf(f, "nfvl").SetAsFloat(valor);
        Nf(f, "nfvlpro").SetAsFloat(valor);
        return f;
    }

    static TField &Nf(TFormNF *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    }
    static TField &Nfi(TFormNF *f, const char *c)
    {
        return f->QueryNFI->FieldByName(QString::fromLatin1(c));
    }
    static TEdit *Ed(TFormNF *f, const char *nome)
    {
        return f->EditoItem(QString::fromLatin1(nome));
    }
    static void Digita(TFormNF *f, std::initializer_list<std::pair<const char *, const char *>> v)
    {
        for (const auto &[nome, texto] : v)
            Ed(f, nome)->SetText(QString::fromUtf8(texto));
    }

    // Types the product code as a clerk does (entering and leaving Edit10).
    static void DigitaProduto(TFormNF *f, int produto)
    {
        TEdit *codigo = Ed(f, "Edit10");
        LookupConcluido = true;
        f->Edit10Enter(codigo);
        codigo->SetText(QString::number(produto));
        f->Edit10Exit(codigo);
    }

    // A complete item of the product's entry packaging, added as Enter on the last editor does.
    void AdicionaItem(TFormNF *f, int produto, const char *qtde, const char *valor,
                      const char *aliquota = "18", const char *base = nullptr)
    {
        DigitaProduto(f, produto);
        Digita(f, {{"EditQtde", qtde},
                   {"EditValor", valor},
                   {"EditCFOP", "1102"},
                   {"EditCST", "000"},
                   {"EditAliqICMS", aliquota},
                   {"EditBCICMS", base ? base : valor}});
        f->EditAliqICMSExit(Ed(f, "EditAliqICMS"));
        f->IncluiItemPedido();
    }

    // A pending entry from the first supplier of one item (product one, 12 a package, purchase
    // cost 120 for the line) and its suggestion row with the purchase cost before it (none when
    // below 0).
    static int EntradaPendente(int numero, double qtde, double custoAnterior)
    {
        const int nf =
            RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                           "nfserie, nfsta, nfdtemi, nfopnfcod, nfcadhorario, "
                                           "nfcadusuparcod, nfvl) values (5001, 6101, :0, '1', "
                                           "'NA', '2026-01-10', 6120, now(), 6101, 120) "
                                           "returning nfcod"),
                            numero)
                .AsInteger();
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfinfempparcod, "
                                  "nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, "
                                  "nfiqtde, nfiuvemult, nfivl, nfivlunit, nficustocompra, "
                                  "nficustoreal, nfivlipi) values (:0, 1, 5001, 6101, :1, '1', "
                                  "6111, 61111, :2, 12, 120, 60, 120, 120, 6)"),
                   VarArrayOf({nf, numero, qtde}));
        if (custoAnterior >= 0)
            ExecutaSQL(QStringLiteral("insert into nfisugpr (nfisugprnfcod, nfisugprseq, "
                                      "nfisugprprocod, nfisugpruvecod, nfisugprcustocompraant) "
                                      "values (:0, 1, 6111, 61111, :1)"),
                       VarArrayOf({nf, custoAnterior}));
        return nf;
    }

    static int Regras(const char *condicao = "true")
    {
        return RetornaValorSQL(
                   QStringLiteral("select count(*) from tribentr where tribentrempparcod = 5001 "
                                  "and ") +
                   QString::fromLatin1(condicao))
            .AsInteger();
    }
};

// The product code by search mode and operation: one packaging for entry is taken, two open
// the packaging list, a product the supplier does not supply is found only where the
// operation ignores the supplier, and a bar code names its own packaging.
TEST_F(FormNFItensTest, BuscaProdutoPorModoEOperacao)
{
    struct Caso
    {
        const char *modo, *codigo;
        int operacao;
        bool encontrado;
        int embalagem; // 0: a listing opens
    } casos[] = {{"Pro.", "6111", Compra, true, 61111},
                 {"Pro.", "6112", Compra, false, 0},
                 {"Pro.", "6113", Compra, false, 0},
                 {"Pro.", "6113", Transferencia, true, 61131},
                 {"C.B.", "7890000059122", Compra, true, 61122},
                 {"Ref.", "REF-ARROZ", Compra, true, 61111},
                 {"Pro.", "59x1", Compra, false, 0}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.codigo);
        TFormNF *f = NovaEntrada(c.operacao);
        f->bbPro->SetCaption(QString::fromLatin1(c.modo));
        bool lista = false;
        if (c.embalagem == 0)
            dialogs.AnswerForm(QStringLiteral("TFormL"), [&lista](TForm &) {
                lista = true;
                return mrCancel;
            });
        Ed(f, "Edit10")->SetText(QString::fromLatin1(c.codigo));
        EXPECT_EQ(f->BuscaProdutoNota(), c.encontrado);
        EXPECT_EQ(lista, c.embalagem == 0);
        if (c.encontrado) {
            EXPECT_EQ(Ed(f, "EditUveCod")->Text(), QString::number(c.embalagem));
        }
        f->QueryNF->Cancel();
    }
}

// The ICMS value and "Vl. Outros" of the editors, and the supplier's other expenses.
TEST_F(FormNFItensTest, ValoresDoItemAoSairDosEditores)
{
    struct Caso
    {
        const char *qtde, *pauta, *base, *aliquota, *valor, *desconto;
        const char *icms, *outros;
    } casos[] = {{"10", "3,00", "0", "18", "100", "", "0,30", "100,00"},
                 {"1", "", "100", "18", "100", "", "18,00", "0,00"},
                 {"1", "", "120", "18", "100", "10", "21,60", "0,00"},
                 {"1", "", "80", "18", "100", "10", "14,40", "10,00"},
                 {"1", "", "0,25", "10", "1", "", "0,02", "0,75"}};
    TFormNF *f = NovaEntrada(Compra);
    for (const Caso &c : casos) {
        Digita(f, {{"EditQtde", c.qtde},
                   {"EditPautaICMS", c.pauta},
                   {"EditBCICMS", c.base},
                   {"EditAliqICMS", c.aliquota},
                   {"EditValor", c.valor},
                   {"EditDesc", c.desconto}});
        f->EditAliqICMSExit(Ed(f, "EditBCICMS"));
        EXPECT_EQ(Ed(f, "EditVLICMS")->Text(), QString::fromLatin1(c.icms)) << c.base;
        EXPECT_EQ(Ed(f, "EditVlOutros")->Text(), QString::fromLatin1(c.outros)) << c.base;
    }
    DigitaProduto(f, ProdutoUm);
    Digita(f, {{"EditValor", "200"}, {"EditDesc", ""}});
    f->EditValorExit(Ed(f, "EditValor"));
    EXPECT_EQ(Ed(f, "EditVlOutrasDespForn")->Text(), QStringLiteral("10,00"));
    // A value that is not a number stops there.
    Ed(f, "EditValor")->SetText(QStringLiteral("12x"));
    EXPECT_THROW(f->EditValorExit(Ed(f, "EditValor")), Exception);
}

// Leaving the item panel empties it; an adjustment keeps its multiplier.
TEST_F(FormNFItensTest, SairDoPainelLimpaEditores)
{
    for (int operacao : {Compra, Ajuste}) {
        TFormNF *f = NovaEntrada(operacao);
        DigitaProduto(f, ProdutoUm);
        Digita(f, {{"EditQtde", "2"}, {"EditAliqICMS", "18"}});
        EXPECT_EQ(Ed(f, "EditMult")->Text(), QStringLiteral("12"));
        f->PanelProdutoExit(f->PanelProduto);
        for (const char *nome : {"Edit10", "EditProDes", "EditUveCod", "EditQtde", "EditAliqICMS"})
            EXPECT_TRUE(Ed(f, nome)->Text().isEmpty()) << nome;
        EXPECT_EQ(Ed(f, "EditMult")->Text(), operacao == Ajuste ? QStringLiteral("12") : QString());
        f->QueryNF->Cancel();
    }
}

// Adding, altering and deleting items keep the running totals; the header's freight reaches
// only the items posted after it, apportioned by the products' value.
TEST_F(FormNFItensTest, InclusaoAlteracaoExclusaoComTotais)
{
    TFormNF *f = NovaEntrada(Compra, Fornecedor, 0);
    AdicionaItem(f, ProdutoUm, "2", "100");
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_EQ(Nfi(f, "nfiuvecod").AsInteger(), 61111);
    EXPECT_EQ(Nfi(f, "nfiuvemult").AsFloat(), 12);
    EXPECT_EQ(Nfi(f, "nfivlunit").AsFloat(), 50);
    EXPECT_EQ(Nfi(f, "nfivlfrete").AsFloat(), 0);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("100,00"));
    EXPECT_EQ(f->lbTotalVLICMS->Caption(), QStringLiteral("18,00"));
    EXPECT_TRUE(Ed(f, "Edit10")->Text().isEmpty());

    // Freight typed now reaches the next item only.
    Nf(f, "nfvlpro").SetAsFloat(200);
    Nf(f, "nfvlfrete").SetAsFloat(20);
    // Two packagings: the list of that product's packagings opens, and the clerk picks the
    // sack.
    dialogs.AnswerForm(QStringLiteral("TFormL"), [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        EXPECT_EQ(q.RecordCount(), 2);
        EXPECT_TRUE(q.Locate(q.Fields(1).FieldName(), 61121));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    DigitaProduto(f, ProdutoDois);
    EXPECT_EQ(Ed(f, "EditUveCod")->Text(), QStringLiteral("61121"));
    EXPECT_EQ(Ed(f, "EditUveDes")->Text(), QStringLiteral("SACO"));
    EXPECT_EQ(Ed(f, "EditMult")->Text(), QStringLiteral("30"));
    Digita(f, {{"EditQtde", "1"},
               {"EditValor", "100"},
               {"EditCFOP", "1102"},
               {"EditCST", "000"},
               {"EditAliqICMS", "18"},
               {"EditBCICMS", "100"}});
    f->IncluiItemPedido();
    ASSERT_EQ(f->QueryNFI->RecordCount(), 2);
    EXPECT_EQ(Nfi(f, "nfivlfrete").AsFloat(), 10);
    EXPECT_EQ(f->lbTotalFrete->Caption(), QStringLiteral("10,00"));
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("200,00"));

    // The same product and packaging again: altered, counted once.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrYes);
    DigitaProduto(f, ProdutoUm);
    EXPECT_EQ(Ed(f, "EditQtde")->Text(), QStringLiteral("2,00"));
    Digita(f, {{"EditValor", "150"}, {"EditBCICMS", "150"}});
    f->IncluiItemPedido();
    EXPECT_EQ(f->QueryNFI->RecordCount(), 2);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("250,00"));
    EXPECT_EQ(f->lbTotalBCICMS->Caption(), QStringLiteral("250,00"));

    // And deleted: the totals lose it.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrNo);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir?"), MENS_CONFIRMACAO, mrYes);
    DigitaProduto(f, ProdutoUm);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("100,00"));
    EXPECT_EQ(f->lbTotalFrete->Caption(), QStringLiteral("10,00"));
    EXPECT_TRUE(Ed(f, "Edit10")->Text().isEmpty());
}

// The item's refusals, each shown as a warning with nothing posted.
TEST_F(FormNFItensTest, RecusasDoItem)
{
    struct Caso
    {
        int operacao, produto, parceiro;
        std::initializer_list<std::pair<const char *, const char *>> editores;
        const char *mensagem;
    } casos[] = {
        {Compra,
         ProdutoUm,
         Fornecedor,
         {{"EditQtde", "0"}},
         "A quantidade do item deve ser maior que zero!"},
        {Compra,
         ProdutoUm,
         Fornecedor,
         {{"EditQtdePend", "3"}},
         "A quantidade pendente não pode ser maior do que a quantidade."},
        {Transferencia,
         ProdutoOutro,
         Fornecedor,
         {},
         "O multiplicador do item deve ser maior que zero!"},
        {Compra,
         ProdutoUm,
         Fornecedor,
         {{"EditValor", ""}},
         "O valor total do item deve ser maior que zero!"},
        {Compra,
         ProdutoUm,
         Fornecedor,
         {{"EditVLICMSST", "5"}},
         "Este item possui valor do ICMS de Substituição Tributária, portanto a CST deve estar "
         "entre ('010','030','070') ?"},
        {Compra, ProdutoUm, Fornecedor, {{"EditCST", ""}}, "Informe a CST do ICMS!"},
        {Compra, ProdutoUm, Fornecedor, {{"EditCFOP", ""}}, "Informe o CFOP!"},
        {Bonificacao,
         ProdutoUm,
         Fornecedor,
         {},
         "Não foi encontrado um CST de PIS/COFINS configurado para o produto:6111\r\nInforme-o "
         "na operação (tela \"Operações da Nota Fiscal\", \"Utilizar PIS/COFINS\") ou como CST "
         "de compra da situação de PIS/COFINS do produto."},
        {Compra, ProdutoUm, Fornecedor, {{"EditMult", "1x"}}, "Valor inválido: Mult."},
        {CompraPedido, ProdutoUm, Fornecedor, {}, "Informe o pedido deste item."}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        TFormNF *f = NovaEntrada(c.operacao, c.parceiro);
        DigitaProduto(f, c.produto);
        Digita(f, {{"EditQtde", "2"},
                   {"EditValor", "100"},
                   {"EditCFOP", "1102"},
                   {"EditCST", "000"},
                   {"EditAliqICMS", "18"},
                   {"EditBCICMS", "100"}});
        Digita(f, c.editores);
        EsperaMensagem(QString::fromUtf8(c.mensagem));
        // Enter on the last editor: a bonus adds through its own path.
        if (c.operacao == Bonificacao)
            f->IncluiItemBonificacao();
        else
            f->IncluiItemPedido();
        EXPECT_EQ(f->QueryNFI->RecordCount(), 0);
        EXPECT_EQ(f->QueryNFI->State(), dsBrowse);
        f->QueryNF->Cancel();
    }
    // Base, exempt and other values short of the value: the question, No keeps the item out.
    for (const auto &[resposta, itens] : {std::pair{mrNo, 0}, {mrYes, 1}}) {
        TFormNF *f = NovaEntrada(Compra);
        DigitaProduto(f, ProdutoUm);
        Digita(f, {{"EditQtde", "2"},
                   {"EditValor", "100"},
                   {"EditCFOP", "1102"},
                   {"EditCST", "000"},
                   {"EditAliqICMS", "18"},
                   {"EditBCICMS", "90"}});
        EsperaMensagem(QStringLiteral("O somatório da base de cálculo, valor isento e valor outros "
                                      "não coincide com o valor total do item, tirando o "
                                      "desconto, ou o produto possui pauta! Deseja lança-lo "
                                      "mesmo assim?"),
                       MENS_CONFIRMACAO, resposta);
        f->IncluiItemPedido();
        EXPECT_EQ(f->QueryNFI->RecordCount(), itens);
        f->QueryNF->Cancel();
    }
    // The multiplier typed: the transfer's item passes.
    TFormNF *f = NovaEntrada(Transferencia);
    DigitaProduto(f, ProdutoOutro);
    Digita(f, {{"EditMult", "6"}});
    Digita(f, {{"EditQtde", "2"},
               {"EditValor", "100"},
               {"EditCFOP", "1102"},
               {"EditCST", "000"},
               {"EditBCICMS", "100"}});
    f->IncluiItemPedido();
    EXPECT_EQ(f->QueryNFI->RecordCount(), 1);
}

// An adjustment takes its value from the real cost and skips the base, CST and CFOP checks.
TEST_F(FormNFItensTest, AjusteValorDoCustoReal)
{
    TFormNF *f = NovaEntrada(Ajuste);
    DigitaProduto(f, ProdutoUm);
    Digita(f, {{"EditQtde", "2"}});
    f->IncluiItemPedido();
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfivl").AsFloat(), 60); // 12 × 2,50 × 2
    EXPECT_TRUE(Nfi(f, "nficstcod").AsString().isEmpty());
}

// A client return: the line's own packaging and multiplier, the client's book price or the
// information, the purchase packaging, and no entry tax rule.
// A client return: the packaging's own multiplier, the information when the client's book has
// no price (the value left as it was), the purchase packaging, and no entry tax rule; a line
// whose multiplier has no whole part keeps its own packaging as the purchase one.
TEST_F(FormNFItensTest, DevolucaoDeCliente)
{
    struct Caso
    {
        int embalagem;
        const char *multiplicador;
        int embalagemCompra;
        double qtdeCompra;
        const char *uvenf;
    } casos[] = {{61141, "0,5", 61141, 4, "P"}, {61142, "12", 61142, 4, "P"}};
    EXPECT_DOUBLE_EQ(TServicoItensEntradaNF::Arredonda(0.025), 0.02);
    EXPECT_DOUBLE_EQ(TServicoItensEntradaNF::Arredonda(0.035), 0.04);
    for (const Caso &c : casos) {
        TFormNF *f = NovaEntrada(Devolucao);
        EsperaMensagem(QStringLiteral("Esse produto não está precificado para o livro desse "
                                      "cliente.\r\nLivro: 0 "),
                       MENS_INFORMACAO);
        Ed(f, "EditValor")->SetText(QStringLiteral("7"));
        Ed(f, "Edit10")->SetText(QString::number(ProdutoDevol));
        Ed(f, "EditUveCod")->SetText(QString::number(c.embalagem));
        f->CarregaEmbalagemProduto();
        EXPECT_EQ(Ed(f, "EditMult")->Text(), QString::fromLatin1(c.multiplicador));
        EXPECT_EQ(Ed(f, "EditValor")->Text(), QStringLiteral("7"));
        Digita(f, {{"EditQtde", "4"},
                   {"EditValor", "40"},
                   {"EditCFOP", "1202"},
                   {"EditCST", "000"},
                   {"EditBCICMS", "40"}});
        f->IncluiItemPedido();
        ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
        EXPECT_EQ(Nfi(f, "nfipuvecod").AsInteger(), c.embalagemCompra);
        EXPECT_DOUBLE_EQ(Nfi(f, "nfipqtde").AsFloat(), c.qtdeCompra);
        EXPECT_EQ(Nfi(f, "nfiuvenf").AsString(), QString::fromLatin1(c.uvenf));
        EXPECT_DOUBLE_EQ(Nfi(f, "nfibasedebcred").AsFloat(), 10);
        f->QueryNF->Cancel();
    }
    EXPECT_EQ(Regras(), 0);
}

// PIS/COFINS from the rule: the purchase code of the product's rule, or the operation's own;
// bases from value less discount and ICMS, kept when the item is altered.
TEST_F(FormNFItensTest, PisCofinsDaRegra)
{
    struct Caso
    {
        int operacao;
        const char *cst;
        double pis, cofins;
    } casos[] = {{Compra, "50", 1.65, 7.6}, {CompraPisCofins, "70", 0.65, 3}};
    for (const Caso &c : casos) {
        TFormNF *f = NovaEntrada(c.operacao);
        DigitaProduto(f, ProdutoUm);
        Digita(f, {{"EditQtde", "1"},
                   {"EditValor", "100"},
                   {"EditDesc", "10"},
                   {"EditCFOP", "1102"},
                   {"EditCST", "000"},
                   {"EditAliqICMS", "10"},
                   {"EditBCICMS", "90"}});
        f->EditAliqICMSExit(Ed(f, "EditAliqICMS"));
        f->IncluiItemPedido();
        ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
        EXPECT_EQ(Nfi(f, "nficstpiscofinscod").AsString(), QString::fromLatin1(c.cst));
        EXPECT_DOUBLE_EQ(Nfi(f, "nfibcpis").AsFloat(), 81); // 100 − 10 − 9
        EXPECT_DOUBLE_EQ(Nfi(f, "nfialiqcofins").AsFloat(), c.cofins);
        EXPECT_DOUBLE_EQ(Nfi(f, "nfivlpis").AsFloat(),
                         TServicoItensEntradaNF::Arredonda(81 * c.pis / 100));
        EXPECT_EQ(Nfi(f, "nfiaprovcredpiscofins").AsString(), QStringLiteral("S"));
        EXPECT_EQ(Nfi(f, "nfiaprovcredicms").AsString(), QStringLiteral("S"));
        // Altered at another value: the bases stay, the values follow the rate.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrYes);
        DigitaProduto(f, ProdutoUm);
        Digita(f, {{"EditValor", "200"}, {"EditDesc", "0"}, {"EditBCICMS", "200"}});
        f->EditAliqICMSExit(Ed(f, "EditAliqICMS"));
        f->IncluiItemPedido();
        EXPECT_DOUBLE_EQ(Nfi(f, "nfibcpis").AsFloat(), 81);
        EXPECT_DOUBLE_EQ(Nfi(f, "nfibccofins").AsFloat(), 81);
        f->QueryNF->Cancel();
    }
}

// The entry tax rule: the first entry records it, later ones are brought back to it with
// their lines in "Validar entrada"; each supplier and operation has its own.
TEST_F(FormNFItensTest, RegraDeTributacaoDeEntrada)
{
    TFormNF *f = NovaEntrada(Compra);
    AdicionaItem(f, ProdutoUm, "1", "100", "12");
    EXPECT_EQ(f->RichEdit1->Lines().Count(), 2);
    EXPECT_TRUE(f->RichEdit1->Text().contains(
        QStringLiteral("*** Produto ARROZ (cod:6111) contem divergências de tributação.")));
    EXPECT_TRUE(
        f->RichEdit1->Text().contains(QStringLiteral("** Tributação cadastrada com sucesso **")));
    EXPECT_EQ(Regras("tribentraliqicms = 12 and tribentrcsticms = '000' and tribentrcfopcod = "
                     "1102 and tribentropnfcod = 6120"),
              1);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfialiqicms").AsFloat(), 12);

    // Another entry at 18 %: brought back to 12 % over the full value.
    f = NovaEntrada(Compra);
    DigitaProduto(f, ProdutoUm);
    Digita(f, {{"EditQtde", "1"},
               {"EditValor", "100"},
               {"EditCFOP", "1403"},
               {"EditCST", "010"},
               {"EditAliqICMS", "18"},
               {"EditBCICMS", "80"},
               {"EditVlOutros", "20"}});
    f->IncluiItemPedido();
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfialiqicms").AsFloat(), 12);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfialiqicmsentr").AsFloat(), 18);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfibcicms").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfivlicms").AsFloat(), 12);
    EXPECT_EQ(Nfi(f, "nficfopcod").AsInteger(), 1102);
    EXPECT_EQ(Nfi(f, "nficstcod").AsString(), QStringLiteral("000"));
    const QString texto = f->RichEdit1->Text();
    EXPECT_TRUE(texto.contains(QStringLiteral("** %ICMS 18,00 informada e 12 configurada.")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("** CFOP 1403 informado e 1102 configurado.")));
    EXPECT_TRUE(texto.contains(QStringLiteral("** CST 010 informado e 000 configurado.")));
    EXPECT_FALSE(texto.contains(QStringLiteral("cadastrada com sucesso")));
    EXPECT_EQ(Regras(), 1);

    // Another supplier, another operation: rules of their own.
    f = NovaEntrada(Compra, Fornecedor2);
    AdicionaItem(f, ProdutoUm, "1", "100", "7");
    f = NovaEntrada(CompraOutra);
    AdicionaItem(f, ProdutoUm, "1", "100", "4");
    EXPECT_EQ(Regras(), 3);
    EXPECT_EQ(Regras("tribentrforparcod = 6102 and tribentraliqicms = 7"), 1);
    EXPECT_EQ(Regras("tribentropnfcod = 6126 and tribentraliqicms = 4"), 1);
}

// A rule with a margin and an ST rate: the ST base is the ICMS base raised by the margin.
TEST_F(FormNFItensTest, BaseSTPelaMargemDaRegra)
{
    EXPECT_DOUBLE_EQ(TServicoItensEntradaNF::BaseST(100, 40), 140);
    EXPECT_DOUBLE_EQ(TServicoItensEntradaNF::BaseST(100, 0), 100);
    ExecutaSQL(QStringLiteral("insert into tribentr (tribentrempparcod, tribentrprocod, "
                              "tribentrforparcod, tribentropnfcod, tribentraliqicms, "
                              "tribentrcfopcod, tribentrcsticms, tribentraliqicmsst, "
                              "tribentriva) values (5001, 6111, 6101, 6120, 18, 1403, '010', 18, "
                              "40)"));
    TFormNF *f = NovaEntrada(Compra);
    DigitaProduto(f, ProdutoUm);
    Digita(f, {{"EditQtde", "1"},
               {"EditValor", "100"},
               {"EditCFOP", "1403"},
               {"EditCST", "010"},
               {"EditAliqICMS", "18"},
               {"EditBCICMS", "100"},
               {"EditAliqICMSST", "12"},
               {"EditBCST", "100"},
               {"EditVLICMSST", "1"}});
    f->EditAliqICMSExit(Ed(f, "EditAliqICMS"));
    f->IncluiItemPedido();
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfibcicmsst").AsFloat(), 140);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfivlicmsst").AsFloat(), 7.2); // 140 × 18 % − 18
    EXPECT_DOUBLE_EQ(Nfi(f, "nfiivaentr").AsFloat(), 40);
    EXPECT_TRUE(f->RichEdit1->Text().contains(
        QStringLiteral("** %ICMS ST 12 informado e 18 configurado.")));
}

// Another station records the rule while this one posts the first item: one rule, and this
// item follows it.
TEST_F(FormNFItensTest, DuasEstacoesUmaRegra)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("insert into tribentr (tribentrempparcod, tribentrprocod, "
                                 "tribentrforparcod, tribentropnfcod, tribentraliqicms, "
                                 "tribentrcfopcod, tribentrcsticms, tribentraliqicmsst) values "
                                 "(5001, 6111, 6101, 6120, 12, 1102, '000', 0)"));
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        outra.Commit();
    });
    TFormNF *f = NovaEntrada(Compra);
    AdicionaItem(f, ProdutoUm, "1", "100", "18");
    confirma.join();
    EXPECT_EQ(Regras(), 1);
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfialiqicms").AsFloat(), 12);
    EXPECT_FALSE(f->RichEdit1->Text().contains(QStringLiteral("cadastrada com sucesso")));
    EXPECT_TRUE(f->RichEdit1->Text().contains(
        QStringLiteral("** %ICMS 18,00 informada e 12 configurada.")));
}

// The pending quantity asks when the item is added; No leaves the item out.
TEST_F(FormNFItensTest, QuantidadePendentePergunta)
{
    TFormNF *f = NovaEntrada(Compra);
    DigitaProduto(f, ProdutoUm);
    Digita(f, {{"EditQtde", "2"},
               {"EditQtdePend", "1"},
               {"EditValor", "100"},
               {"EditCFOP", "1102"},
               {"EditCST", "000"},
               {"EditAliqICMS", "18"},
               {"EditBCICMS", "100"}});
    EsperaMensagem(QStringLiteral("O produto ARROZ foi marcado como pendente, deseja continuar "
                                  "mesmo assim?"),
                   MENS_CONFIRMACAO, mrNo);
    f->IncluiItemPedido();
    EXPECT_EQ(f->QueryNFI->RecordCount(), 0);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("0,00"));
    // Posted by the save (no question) it goes through.
    f->QueryNFI->Append();
    Nfi(f, "nfiprocod").SetAsInteger(ProdutoUm);
    Nfi(f, "nfiqtdedevolpend").SetAsFloat(1);
    f->QueryNFI->Post();
    EXPECT_EQ(f->QueryNFI->RecordCount(), 1);
}

// The tax editors proposed from the last entry of the product from the supplier: nothing on a
// first purchase; the bases from the value less the discount, the exempt value from the full
// value; the IPI and credit values from the rates; the header discount apportioned by the products'
// value (none while that is 0).
TEST_F(FormNFItensTest, SugestaoDaUltimaEntrada)
{
    ExecutaSQL(QStringLiteral("delete from nfi where nfinfempparcod = 5001 and nfinfparcod = "
                              "6101"));
    ExecutaSQL(QStringLiteral("delete from nf where nfempparcod = 5001 and nfparcod = 6101"));
    TFormNF *f = NovaEntrada(Compra);
    DigitaProduto(f, ProdutoUm);
    Digita(f, {{"EditValor", "100"}, {"EditCFOP", "9999"}});
    f->EditValorExit(Ed(f, "EditValor"));
    EXPECT_TRUE(Ed(f, "EditCFOP")->Text().isEmpty());
    EXPECT_EQ(Ed(f, "EditAliqICMS")->Text(), QStringLiteral("0,00"));
    f->QueryNF->Cancel();

    const int anterior =
        RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                       "nfsta, nfdtemi, nfopnfcod) values (5001, 6101, 800, '1', "
                                       "'SA', '2026-01-10', 6120) returning nfcod"))
            .AsInteger();
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, "
                              "nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiqtde, nfivl, "
                              "nfibcicms, nfivlisento, nficfopcod, nficstcod, nfialiqicms, "
                              "nfialiqipi, nfialiqcredsn) values (:0, 1, 5001, 6101, 800, '1', "
                              "6111, 61111, 1, 200, 100, 40, 1102, '020', 12, 10, 2)"),
               anterior);
    struct Caso
    {
        double produtos, desconto;
        const char *descontoItem, *base, *isento;
    } casos[] = {{1000, 0, "10", "45,00", "20,00"},
                 {1000, 50, "5,00", "45,00", "20,00"},
                 {0, 50, "10", "45,00", "20,00"}};
    for (const Caso &c : casos) {
        f = NovaEntrada(Compra);
        Nf(f, "nfvlpro").SetAsFloat(c.produtos);
        Nf(f, "nfvldesc").SetAsFloat(c.desconto);
        DigitaProduto(f, ProdutoUm);
        Digita(f, {{"EditValor", "100"}, {"EditDesc", "10"}});
        f->EditValorExit(Ed(f, "EditValor"));
        EXPECT_EQ(Ed(f, "EditCFOP")->Text(), QStringLiteral("1102"));
        EXPECT_EQ(Ed(f, "EditCST")->Text(), QStringLiteral("020"));
        EXPECT_EQ(Ed(f, "EditAliqICMS")->Text(), QStringLiteral("12,00"));
        EXPECT_EQ(Ed(f, "EditBCICMS")->Text(), QString::fromLatin1(c.base));
        EXPECT_EQ(Ed(f, "EditVLICMS")->Text(), QStringLiteral("5,40"));
        EXPECT_EQ(Ed(f, "EditVlIsento")->Text(), QString::fromLatin1(c.isento));
        // The IPI and Simples Nacional credit values follow the rates proposed (on 100 − 10).
        EXPECT_EQ(Ed(f, "EditVLIPI")->Text(), QStringLiteral("9,00"));
        EXPECT_EQ(Ed(f, "EditVlCredSN")->Text(), QStringLiteral("1,80"));
        EXPECT_EQ(Ed(f, "EditDesc")->Text(), QString::fromLatin1(c.descontoItem));
        f->QueryNF->Cancel();
    }
}

// Without a partner the product code and the CFOP list are refused; a grid row brought back
// offers to alter its item; the mode "Pro." takes digits only.
TEST_F(FormNFItensTest, SemFornecedorERecargaDaGrade)
{
    TFormNF *f = NovaEntrada(Compra);
    for (const auto &[modo, tecla, aceita] :
         {std::tuple{"Pro.", 'A', false}, {"Pro.", '7', true}, {"Ref.", 'A', true}}) {
        f->bbPro->SetCaption(QString::fromLatin1(modo));
        QChar k = QLatin1Char(tecla);
        f->Edit10KeyPress(Ed(f, "Edit10"), k);
        EXPECT_EQ(k != QChar(0), aceita) << modo << tecla;
    }
    Nf(f, "nfparcod").Clear();
    EsperaMensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."));
    DigitaProduto(f, ProdutoUm);
    EXPECT_TRUE(Ed(f, "Edit10")->Text().isEmpty());
    EsperaMensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."));
    Ed(f, "EditCFOP")->SetText(QStringLiteral("1102"));
    f->bbCFOPClick(f->bbCFOP);
    EXPECT_TRUE(Ed(f, "EditCFOP")->Text().isEmpty());

    f = NovaEntrada(Compra);
    AdicionaItem(f, ProdutoUm, "3", "90");
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("Registro já existente. O que deseja fazer?")));
        return mrYes;
    });
    f->DBGrid2DblClick(f->DBGrid2);
    EXPECT_EQ(Ed(f, "Edit10")->Text(), QStringLiteral("6111"));
    EXPECT_EQ(Ed(f, "EditQtde")->Text(), QStringLiteral("3,00"));
    EXPECT_EQ(Ed(f, "EditValor")->Text(), QStringLiteral("90,00"));
}

// Pictures of the items page with three items and of "Validar entrada" after a correction.
TEST_F(FormNFItensTest, ImagensDosItensEValidacao)
{
    ExecutaSQL(QStringLiteral("insert into tribentr (tribentrempparcod, tribentrprocod, "
                              "tribentrforparcod, tribentropnfcod, tribentraliqicms, "
                              "tribentrcfopcod, tribentrcsticms, tribentraliqicmsst) values "
                              "(5001, 6112, 6101, 6120, 12, 1102, '000', 0)"));
    TFormNF *f = NovaEntrada(Compra);
    f->resize(1200, 760);
    AdicionaItem(f, ProdutoUm, "2", "100");
    for (const char *embalagem : {"61121", "61122"}) {
        dialogs.AnswerForm(QStringLiteral("TFormL"), mrCancel);
        DigitaProduto(f, ProdutoDois);
        Ed(f, "EditUveCod")->SetText(QString::fromLatin1(embalagem));
        f->CarregaEmbalagemProduto();
        Digita(f, {{"EditQtde", "5"},
                   {"EditValor", "50"},
                   {"EditCFOP", "1102"},
                   {"EditCST", "000"},
                   {"EditAliqICMS", "18"},
                   {"EditBCICMS", "50"}});
        f->EditAliqICMSExit(Ed(f, "EditAliqICMS"));
        f->IncluiItemPedido();
    }
    ASSERT_EQ(f->QueryNFI->RecordCount(), 3);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("200,00"));
    f->PageControl1->SetActivePageIndex(2);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("entrada_itens.png")).isEmpty());
    f->PageControl1->SetActivePageIndex(4);
    EXPECT_TRUE(f->RichEdit1->Text().contains(QStringLiteral("** %ICMS 18,00 informada e 12 "
                                                             "configurada.")));
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("entrada_validar.png")).isEmpty());
}

// The tax values written when a rate, base or pauta is left: a pauta above 0 gives
// quantity × pauta / 100 whatever the rate; else the base (ST) or the value less the discount
// times the rate; two decimals, halves to even. An empty quantity reads 0 in all four.
TEST_F(FormNFItensTest, ValoresDosTributosAoSairDasAliquotas)
{
    struct Caso
    {
        const char *aliquota, *pauta, *valorEdit;
        void (TFormNF::*saida)(QObject *);
        const char *qtde, *valor, *desconto, *base, *aliq, *pautaValor, *esperado;
    } casos[] = {{"EditAliqIPI", "EditPautaIPI", "EditVLIPI", &TFormNF::EditAliqIPIExit, "1", "200",
                  "20", "", "10", "", "18,00"},
                 {"EditAliqIPI", "EditPautaIPI", "EditVLIPI", &TFormNF::EditAliqIPIExit, "4", "200",
                  "", "", "10", "12,50", "0,50"},
                 {"EditAliqIPI", "EditPautaIPI", "EditVLIPI", &TFormNF::EditAliqIPIExit, "", "200",
                  "", "", "10", "12,50", "0,00"},
                 {"EditAliqICMSST", "EditPautaICMSST", "EditVLICMSST", &TFormNF::EditAliqICMSSTExit,
                  "1", "200", "20", "150", "10", "", "15,00"},
                 {"EditAliqICMSST", "EditPautaICMSST", "EditVLICMSST", &TFormNF::EditAliqICMSSTExit,
                  "4", "200", "", "150", "18", "12,50", "0,50"},
                 {"EditAliqPis", "EditPautaPis", "EditVlPis", &TFormNF::EditAliqPisExit, "1", "1",
                  "", "", "2,5", "", "0,02"},
                 {"EditAliqPis", "EditPautaPis", "EditVlPis", &TFormNF::EditAliqPisExit, "4", "100",
                  "", "", "1,65", "12,50", "0,50"},
                 {"EditAliqCofins", "EditPautaCofins", "EditVlCofins", &TFormNF::EditAliqCofinsExit,
                  "1", "100", "10", "", "7,6", "", "6,84"},
                 {"EditAliqCofins", "EditPautaCofins", "EditVlCofins", &TFormNF::EditAliqCofinsExit,
                  "", "100", "", "", "7,6", "5", "0,00"},
                 {"EditAliqCredSN", "EditPautaIPI", "EditVlCredSN", &TFormNF::EditAliqCredSNExit,
                  "4", "1200", "200", "", "2,5", "12,50", "25,00"}};
    TFormNF *f = NovaEntrada(Compra);
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.aliquota) + " " + c.esperado);
        Digita(f, {{"EditQtde", c.qtde},
                   {"EditValor", c.valor},
                   {"EditDesc", c.desconto},
                   {"EditBCST", c.base},
                   {c.aliquota, c.aliq},
                   {c.pauta, c.pautaValor}});
        (f->*c.saida)(Ed(f, c.aliquota));
        EXPECT_EQ(Ed(f, c.valorEdit)->Text(), QString::fromLatin1(c.esperado));
        Digita(f, {{c.pauta, ""}});
    }
    // The editors are bound to their exits: leaving the pauta recomputes too.
    Digita(f, {{"EditQtde", "4"}, {"EditPautaIPI", "12,50"}});
    Ed(f, "EditPautaIPI")->OnExit(Ed(f, "EditPautaIPI"));
    EXPECT_EQ(Ed(f, "EditVLIPI")->Text(), QStringLiteral("0,50"));
}

// Leaving a header value editor rebuilds the total from its parts; the exempt and other values
// take no part.
TEST_F(FormNFItensTest, TotalDaNotaAoSairDosValores)
{
    TFormNF *f = NovaEntrada(Compra);
    Nf(f, "nfvlfrete").SetAsFloat(50);
    Nf(f, "nfvldesc").SetAsFloat(10);
    Nf(f, "nfvlipi").SetAsFloat(5.5);
    TDBEdit *frete = f->EditorValorNF(QStringLiteral("DBEdit14"));
    ASSERT_NE(frete, nullptr);
    frete->OnExit(frete);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvl").AsFloat(), 1045.5);
    Nf(f, "nfvlisento").SetAsFloat(300);
    Nf(f, "nfvloutros").SetAsFloat(70);
    f->EditorValorNF(QStringLiteral("DBEdit19"))
        ->OnExit(f->EditorValorNF(QStringLiteral("DBEdit19")));
    EXPECT_DOUBLE_EQ(Nf(f, "nfvl").AsFloat(), 1045.5);
    // The total's own editor only restores its colour.
    Nf(f, "nfvl").SetAsFloat(1);
    f->DBEdit2->OnExit(f->DBEdit2);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvl").AsFloat(), 1);
}

// The search mode cycles "Pro." → "Ref." → "C.B." → "Pro."; the instalment page's editors are
// cleared on leaving it.
TEST_F(FormNFItensTest, ModoDePesquisaELimpezaDasParcelas)
{
    TFormNF *f = NovaEntrada(Compra);
    f->bbPro->SetCaption(QStringLiteral("Pro."));
    const char *modos[] = {"Ref.", "C.B.", "Pro."};
    for (const char *modo : modos) {
        f->bbseta->Click();
        EXPECT_EQ(f->bbPro->Caption(), QString::fromLatin1(modo));
    }
    for (TEdit *e : {f->EditCprpgCod, f->EditTCCod, f->EditTCDes, f->EditCprpgValor, f->MkVenc})
        e->SetText(QStringLiteral("1"));
    f->TabSheet4Exit(f->TabSheet4);
    for (TEdit *e : {f->EditCprpgCod, f->EditTCCod, f->EditTCDes, f->EditCprpgValor, f->MkVenc})
        EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
}

// Enter adds the item from the last editor of the operation: the non-rateable expenses, or the
// quantity of an adjustment (where Enter on the expenses adds nothing); the key filter of the
// expenses keeps digits and the comma.
TEST_F(FormNFItensTest, EnterIncluiOItem)
{
    QChar enter(13);
    TFormNF *f = NovaEntrada(Compra);
    DigitaProduto(f, ProdutoUm);
    Digita(f, {{"EditQtde", "2"},
               {"EditValor", "100"},
               {"EditCFOP", "1102"},
               {"EditCST", "000"},
               {"EditAliqICMS", "18"},
               {"EditBCICMS", "100"}});
    TEdit *despesas = Ed(f, "EditDespNRat");
    QChar letra('x');
    despesas->OnKeyPress(despesas, letra);
    EXPECT_TRUE(letra.isNull());
    f->EditDespNRatKeyPress(Ed(f, "EditQtde"), enter);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 0);
    despesas->OnKeyPress(despesas, enter);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("100,00"));

    f = NovaEntrada(Ajuste);
    DigitaProduto(f, ProdutoUm);
    Digita(f, {{"EditQtde", "2"}});
    f->EditDespNRatKeyPress(Ed(f, "EditDespNRat"), enter);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 0);
    Ed(f, "EditQtde")->OnKeyPress(Ed(f, "EditQtde"), enter);
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfivl").AsFloat(), 60);

    // Without an operation nothing is added.
    f = NovaEntrada(Compra);
    Nf(f, "nfopnfcod").Clear();
    EsperaMensagem(QStringLiteral("Informe a operação da nota fiscal."));
    f->EditDespNRatKeyPress(Ed(f, "EditDespNRat"), enter);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 0);
}

// Enter on the due dates: no operation, or a due date without a digit, warns and adds nothing.
TEST_F(FormNFItensTest, EnterNosVencimentosRecusa)
{
    QChar enter(13);
    TFormNF *f = NovaEntrada(Compra);
    f->MkVenc->SetText(QStringLiteral("  /  /    "));
    EsperaMensagem(QStringLiteral("Informe uma data de vencimento válida"));
    f->MkVenc->OnKeyPress(f->MkVenc, enter);
    EXPECT_TRUE(f->QueryCPRPg->IsEmpty());
    Nf(f, "nfopnfcod").Clear();
    f->MkVenc->SetText(QStringLiteral("10/10/2030"));
    EsperaMensagem(QStringLiteral("Informe a operação da nota fiscal de compra."));
    f->MkVencKeyPress(f->MkVenc, enter);
    EsperaMensagem(QStringLiteral("Informe a operação da nota fiscal de compra."));
    f->MKVencDesp->OnKeyPress(f->MKVencDesp, enter);
    EXPECT_TRUE(f->QueryNFOD->IsEmpty());
    EXPECT_TRUE(f->QueryCPRPg->IsEmpty());
}

// "A&tualizar NF": no entry, an updated one and a pending one answered No.
TEST_F(FormNFItensTest, AtualizarNotaPorStatus)
{
    TFormNF *f = NovaEntrada(Compra);
    EsperaMensagem(QStringLiteral("Selecione uma NFe."));
    f->tbAtualizar->Click();
    Nf(f, "nfcod").SetAsInteger(987654);
    Nf(f, "nfsta").SetAsString(QStringLiteral("SA"));
    EsperaMensagem(QStringLiteral("NFe já atualizada anteriormente."));
    f->tbAtualizarClick(f->tbAtualizar);
    Nf(f, "nfsta").SetAsString(QStringLiteral("NA"));
    EsperaMensagem(QStringLiteral("Deseja abrir a rotina de atualização de NFe?"), MENS_CONFIRMACAO,
                   mrNo);
    f->tbAtualizarClick(f->tbAtualizar);
    Nf(f, "nfsta").SetAsString(QStringLiteral("EX"));
    f->tbAtualizarClick(f->tbAtualizar);
    // The freight bill's screen is not available yet: the dispatcher says so.
    EsperaMensagem(QStringLiteral("Tela ainda não disponível nesta versão."), MENS_INFORMACAO);
    f->EntradaFreteClick(f->tbEntradaFrete);
    f->QueryNF->Cancel();
}

// "A&tualizar NF" on a pending entry answered Yes opens "Atualização de Entradas" on its
// partner, any date: the entry listed red (an item dearer than before), its item red; the print
// asks for a marked entry and sends the company and the entry; the release updates it once, and
// an entry another station updated meanwhile is left out and named.
TEST_F(FormNFItensTest, AtualizacaoDeEntradasPelaTela)
{
    // Entries other tests of this program left would be listed with these (set aside).
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfempparcod = 5001 and nfsta in "
                              "('NA', 'SA')"));
    const int cara = EntradaPendente(7001, 2, 4), barata = EntradaPendente(7002, 2, 6);

    TFormNF *f = NovaEntrada(Compra);
    Nf(f, "nfcod").SetAsInteger(cara);
    Nf(f, "nfsta").SetAsString(QStringLiteral("NA"));
    EsperaMensagem(QStringLiteral("Deseja abrir a rotina de atualização de NFe?"), MENS_CONFIRMACAO,
                   mrYes);
    f->tbAtualizarClick(f->tbAtualizar);
    f->QueryNF->Cancel();
    TFormAtuEntr *t = FormAtuEntr.data();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->cbQualquerdata->Checked());
    EXPECT_EQ(t->EditForCod->Text(), QStringLiteral("6101"));
    EXPECT_EQ(t->EditForDes->Text(), QStringLiteral("FORNECEDOR UM"));
    TQuery *q = t->DM->QueryFornNF;
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_TRUE(t->tbLiberar->Enabled());
    ASSERT_TRUE(q->Locate(QStringLiteral("nfcod"), barata));
    EXPECT_EQ(t->CorNota(), clBlack);
    EXPECT_EQ(t->CorItem(), clGreen);
    ASSERT_TRUE(q->Locate(QStringLiteral("nfcod"), cara));
    EXPECT_EQ(t->CorNota(), clRed);
    EXPECT_EQ(t->CorItem(), clRed); // 120 / 24 = 5 above 4
    EXPECT_DOUBLE_EQ(t->DM->QNFI->FieldByName(QStringLiteral("qtde")).AsFloat(), 24);
    EXPECT_FALSE(SalvaImagem(*t, QStringLiteral("atualizacao_entradas.png")).isEmpty());

    TVisualizadorTeste visualizador(
        {QStringLiteral("ov_sugestao_preco"), QStringLiteral("ov_levantamento_st")});
    EsperaMensagem(QStringLiteral("Selecione ao menos uma entrada."), MENS_INFORMACAO);
    t->tbSugestao->Click();
    EXPECT_TRUE(visualizador.Iniciados.isEmpty());
    for (int nf : {barata, cara}) {
        ASSERT_TRUE(q->Locate(QStringLiteral("nfcod"), nf));
        q->Edit();
        q->FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
        q->Post();
    }
    t->tbSugestao->Click();
    ASSERT_EQ(visualizador.Iniciados.size(), 1);
    const QString pedido = visualizador.Iniciados.first().join(QLatin1Char(' '));
    EXPECT_TRUE(pedido.contains(QStringLiteral("ov_sugestao_preco"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(QStringLiteral("P_EMP=5001")));
    // The first marked in the listing's order (partner, newest first).
    EXPECT_TRUE(pedido.contains(QStringLiteral("P_NFCOD=%1").arg(barata)));
    EXPECT_FALSE(q->Filtered());
    t->chkLevantamentoST->SetChecked(true);
    t->tbSugestao->Click();
    ASSERT_EQ(visualizador.Iniciados.size(), 2);
    EXPECT_TRUE(visualizador.Iniciados.last()
                    .join(QLatin1Char(' '))
                    .contains(QStringLiteral("ov_levantamento_st")));

    // Another station updates the dearer entry meanwhile: the release updates the other one
    // and names it.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'SA' where nfcod = :0"), cara);
    EsperaMensagem(QStringLiteral("Deseja realmente liberar o estoque dos produtos?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Estoque liberado!"), MENS_INFORMACAO);
    EsperaMensagem(QStringLiteral("Notas já atualizadas: 7001"));
    EsperaMensagem(QStringLiteral("Nenhuma nota disponível para atualização."), MENS_INFORMACAO);
    t->tbLiberar->Click();
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0"), barata).AsString(),
        QStringLiteral("SA"));
    EXPECT_FALSE(t->tbLiberar->Enabled());

    // Updated entries: listed, no release, the print enabled.
    t->rgSituacao->SetItemIndex(1);
    t->tbSelecionar->Click();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_FALSE(t->tbLiberar->Enabled());
    EXPECT_TRUE(t->tbSugestao->Enabled());
    delete FormAtuEntr.data();
}

// The listing's other cases: a partner that is not a number selects nothing; an entry with a
// pending lot is grey and the release fails for every marked entry with the lots message; a
// line without quantity shows per-unit zeros and one without a suggestion row is red; with
// "Atualizar Custos" hidden the release updates the costs.
TEST_F(FormNFItensTest, AtualizacaoDeEntradasLotesEItens)
{
    ExecutaSQL(QStringLiteral("delete from nf where nfempparcod = 5001 and nfparcod = 6101"));
    const int semQtde = EntradaPendente(7101, 0, 4), semSugestao = EntradaPendente(7102, 2, -1);
    AcaoItemMenuClassico(QStringLiteral("coatuentr"))();
    TFormAtuEntr *t = FormAtuEntr.data();
    ASSERT_NE(t, nullptr);
    t->show();
    EXPECT_FALSE(t->cbAtualizarCustos->isVisible());
    EXPECT_TRUE(t->cbAtualizarCustos->Checked());
    t->cbQualquerdata->SetChecked(true);
    t->EditForCod->SetText(QStringLiteral("61x"));
    EsperaMensagem(QStringLiteral("Nenhuma nota disponível para atualização."), MENS_INFORMACAO);
    t->tbSelecionar->Click();
    EXPECT_FALSE(t->DM->QueryFornNF->Active());
    EXPECT_FALSE(t->tbLiberar->Enabled());

    t->EditForCod->SetText(QStringLiteral("6101"));
    ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estempparcod = 5001 "
                              "and estprocod = 6111"));
    const quint64 viagens = dbvux().RoundTrips();
    t->tbSelecionar->Click();
    EXPECT_EQ(dbvux().RoundTrips() - viagens, 2u)
        << "the listing and its first entry's items, once";
    TQuery *q = t->DM->QueryFornNF;
    ASSERT_EQ(q->RecordCount(), 2);
    ASSERT_TRUE(q->Locate(QStringLiteral("nfcod"), semQtde));
    EXPECT_EQ(t->CorNota(), clBlack); // no quantity: no lot missing
    for (const char *c : {"vlfrete", "vlipi", "nficustocompra", "vlcredicmsunit"})
        EXPECT_EQ(t->DM->QNFI->FieldByName(QString::fromLatin1(c)).AsFloat(), 0) << c;
    ASSERT_TRUE(q->Locate(QStringLiteral("nfcod"), semSugestao));
    EXPECT_DOUBLE_EQ(t->DM->QNFI->FieldByName(QStringLiteral("vlipi")).AsFloat(), 0.25);
    EXPECT_EQ(t->CorItem(), clRed);
    EXPECT_EQ(t->CorNota(), clGray);
    for (int nf : {semQtde, semSugestao}) {
        ASSERT_TRUE(q->Locate(QStringLiteral("nfcod"), nf));
        q->Edit();
        q->FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
        q->Post();
    }
    EsperaMensagem(QStringLiteral("Deseja realmente liberar o estoque dos produtos?"),
                   MENS_CONFIRMACAO, mrYes);
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("As notas abaixo têm produtos com "
                                                              "Lotes a serem lançados.")));
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("7102")));
        return mrOk;
    });
    t->tbLiberar->Click();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nf where nfnum in (7101, "
                                             "7102) and nfsta = 'NA'"))
                  .AsInteger(),
              2);
    ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'N', estcustocompra = 1 where "
                              "estempparcod = 5001 and estprocod = 6111"));

    // The cost box hidden (ticked): costs updated too.
    t->tbSelecionar->Click();
    ASSERT_TRUE(q->Locate(QStringLiteral("nfcod"), semSugestao));
    q->Edit();
    q->FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
    q->Post();
    EsperaMensagem(QStringLiteral("Deseja realmente liberar o estoque dos produtos?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Estoque liberado!"), MENS_INFORMACAO);
    t->tbLiberar->Click();
    EXPECT_NE(RetornaValorSQL(QStringLiteral("select estcustocompra from est where estempparcod "
                                             "= 5001 and estprocod = 6111"))
                  .AsFloat(),
              1);
    delete FormAtuEntr.data();
}

// With the special right the cost box shows; left unticked, the release asks first and a No
// releases nothing.
TEST_F(FormNFItensTest, AtualizacaoDeEntradasSemCustoPergunta)
{
    ExecutaSQL(QStringLiteral("delete from nf where nfempparcod = 5001 and nfparcod = 6101"));
    const int nf = EntradaPendente(7201, 2, 4);
    ExecutaSQL(QStringLiteral("insert into privesp values (:0, "
                              "'PERMITE_ESCOLHER_SIM_NAO_ATUALIZACAO_CUSTO_NA_ENTRADA')"),
               Sessao.CodigoUsuario);
    AcaoItemMenuClassico(QStringLiteral("coatuentr"))();
    TFormAtuEntr *t = FormAtuEntr.data();
    ASSERT_NE(t, nullptr);
    t->show();
    ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = :0"),
               Sessao.CodigoUsuario);
    EXPECT_TRUE(t->cbAtualizarCustos->isVisible());
    t->cbAtualizarCustos->SetChecked(false);
    t->cbQualquerdata->SetChecked(true);
    t->tbSelecionar->Click();
    ASSERT_TRUE(t->DM->QueryFornNF->Locate(QStringLiteral("nfcod"), nf));
    t->DM->QueryFornNF->Edit();
    t->DM->QueryFornNF->FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
    t->DM->QueryFornNF->Post();
    EsperaMensagem(QStringLiteral("A opção Atualizar Custos está desmarcada.\r\nDessa forma apenas "
                                  "o estoque será atualizado, o custo do produto será mantido.\r\n"
                                  "Tem certeza que deseja liberar a(s) nota(s) selecionada(s) sem "
                                  "atualizar o custo?"),
                   MENS_CONFIRMACAO, mrNo);
    t->tbLiberar->Click();
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0"), nf).AsString(),
        QStringLiteral("NA"));
    delete FormAtuEntr.data();
}

constexpr int BarreiraLiberacao = 74220;

// One workstation of the release test (a child process): lists the pending entries of the first
// supplier with any date, marks them all and, at the barrier, releases them answering Yes; prints
// every message it was shown.
TEST(FormAtuEntrEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, EmpresaTeste);
    QStringList mensagens;
    try {
        auto *t = new TFormAtuEntr;
        t->Show();
        t->cbQualquerdata->SetChecked(true);
        t->EditForCod->SetText(QString::number(Fornecedor));
        t->tbSelecionar->Click();
        TQuery *q = t->DM->QueryFornNF;
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
            q->Post();
        }
        // The question, then up to three notices (released, updated meanwhile, the listing).
        for (int i = 0; i < 4; ++i)
            dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagens](TForm &m) {
                mensagens << m.DialogText();
                return m.DialogText().contains(QStringLiteral("Deseja realmente")) ? mrYes : mrOk;
            });
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraLiberacao);
        t->tbLiberar->Click();
        delete t;
    } catch (const Exception &e) {
        mensagens << e.Message();
    }
    estacoes_teste::InformaResultado(mensagens.join(QLatin1Char('|')));
}

// Two stations, each on its own connection, releasing the same two entries at once: each entry
// is updated once (the blocked quantity given back once); one station releases both, the other
// is told they were updated meanwhile and lists again.
TEST_F(FormNFItensTest, DuasEstacoesLiberamAsMesmasEntradas)
{
    ExecutaSQL(QStringLiteral("delete from nf where nfempparcod = 5001 and nfparcod = 6101"));
    EntradaPendente(7301, 2, 4);
    EntradaPendente(7302, 2, 4);
    // The operation releases blocked stock: each update gives back the entry's 24 units once.
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 100, estusacontrolelote = 'N' where "
                              "estempparcod = 5001 and estprocod = 6111"));
    ExecutaSQL(QStringLiteral("update opnf set opnfbloqest = 'N' where opnfcod = 6120"));
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormAtuEntrEstacao.Estacao"), BarreiraLiberacao, {{}, {}});
    ASSERT_EQ(resultados.size(), 2);
    const QString todos = resultados.join(QStringLiteral(" || "));
    EXPECT_EQ(resultados.filter(QStringLiteral("Estoque liberado!")).size(), 2)
        << todos.toStdString();
    const QStringList avisadas = resultados.filter(QStringLiteral("Notas já atualizadas: "));
    ASSERT_EQ(avisadas.size(), 1) << todos.toStdString();
    EXPECT_TRUE(avisadas.first().contains(QStringLiteral("7301")) &&
                avisadas.first().contains(QStringLiteral("7302")))
        << todos.toStdString();
    EXPECT_TRUE(
        avisadas.first().contains(QStringLiteral("Nenhuma nota disponível para atualização.")))
        << "a listagem de novo";
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nf where nfempparcod = 5001 "
                                             "and nfnum in (7301, 7302) and nfsta = 'SA'"))
                  .AsInteger(),
              2);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select estqtdebloq from est where estempparcod = "
                                             "5001 and estprocod = 6111"))
                  .AsFloat(),
              100 - 2 * 2 * 12);
    ExecutaSQL(QStringLiteral("update opnf set opnfbloqest = null where opnfcod = 6120"));
}

// Presses `passo` (Enter, or Tab in a memo, as a clerk leaves one) in the focused control
// until `alvo` has the focus, at most `limite` times, then types `texto` over its content.
static void TeclaAte(QWidget *alvo, const QString &texto, int limite = 12,
                     Qt::Key passo = Qt::Key_Return)
{
    QStringList caminho;
    for (int i = 0; i < limite && QApplication::focusWidget() != alvo; ++i) {
        QWidget *foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr) << "sem foco antes de " << alvo->objectName().toStdString();
        caminho << foco->objectName();
        QTest::keyClick(foco, qobject_cast<TMemo *>(foco) ? Qt::Key_Tab : passo);
    }
    ASSERT_EQ(QApplication::focusWidget(), alvo)
        << alvo->objectName().toStdString() << " não alcançado; o foco passou por "
        << caminho.join(u',').toStdString();
    QTest::keyClick(alvo, Qt::Key_A, Qt::ControlModifier);
    TypeText(alvo, texto);
}
static void EnterAte(QWidget *alvo, const QString &texto, int limite = 12)
{
    TeclaAte(alvo, texto, limite);
}
// The editors that still wear the focus highlight though the focus has left them.
static QString DestacadosSemFoco(QWidget *tela)
{
    QStringList nomes;
    for (QWidget *w : tela->findChildren<QWidget *>()) {
        auto *c = dynamic_cast<TControl *>(w);
        if (c && c->Color() == CorDestaque && w != QApplication::focusWidget())
            nomes << w->objectName();
    }
    nomes.sort();
    return nomes.join(u',');
}

// A whole entry typed by keyboard only: operation, CNPJ, number, series and dates in the
// header, one item closed by Enter on the non-rateable expenses, one other document closed by
// Enter on its due date, two instalments closed by Enter on their due date, the pages changed
// with Ctrl+arrows; then an adjustment whose item is closed by Enter on the quantity.
TEST_F(FormNFItensTest, EntradaInteiraPeloTeclado)
{
    // The supplier has no town: its CFOPs are those from abroad.
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes) values (6191, 'BOLETO ITENS') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfoporig, cfopdes) values "
                              "(3102, 'E', 'F', 'COMPRA DO EXTERIOR') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into topnf (topnfcod, topnfdes) values ('CT', 'FRETE') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfsit, opnfcped, opnfcpr, opnftipoemissaonf, "
                              "opnf_nao_mov_est, opnfnaovalidanfentrada) values (6128, 'FRETE "
                              "ITENS', 'E', 'CT', 'C', 'A', 'N', 'S', 'T', 'S', 'N'), (6129, "
                              "'COMPRA A PRAZO ITENS', 'E', 'CO', 'G', 'A', 'N', 'S', 'T', 'N', "
                              "'S') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update opnf set opnfcv = 'S' where opnfcod = 6129"));
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString mes1 = QDate::currentDate().addMonths(1).toString(QStringLiteral("dd/MM/yyyy"));
    const QString mes2 = QDate::currentDate().addMonths(2).toString(QStringLiteral("dd/MM/yyyy"));
    auto pagina = [](TFormNF *f, int indice) {
        while (f->PageControl1->ActivePageIndex() != indice) {
            const int antes = f->PageControl1->ActivePageIndex();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
            ASSERT_NE(f->PageControl1->ActivePageIndex(), antes) << "Ctrl+seta não troca a página";
        }
    };
    auto abre = [](int operacao) {
        if (FormNF)
            delete FormNF.data();
        AcaoItemMenuClassico(QStringLiteral("confnf"))();
        TFormNF *f = FormNF.data();
        f->resize(1200, 690);
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->tbNovo->Click();
        f->DBEditOPNFCod->setFocus();
        QTest::keyClick(f->DBEditOPNFCod, Qt::Key_A, Qt::ControlModifier);
        TypeText(f->DBEditOPNFCod, QString::number(operacao));
        return f;
    };

    constexpr int CompraAPrazo = 6129;
    TFormNF *f = abre(CompraAPrazo);
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->EditCNPJ, QStringLiteral("44555666000101")));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->DBEditNFNum, QStringLiteral("902")));
    EXPECT_EQ(Nf(f, "nfopnfcod").AsInteger(), CompraAPrazo);
    EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), Fornecedor);
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->DBEditNFSerie, QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->DBEdit6, hoje));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->DBEdit7, hoje));
    // Past the observation and the instalment editors with Tab to the products' value; leaving
    // it makes the entry's total.
    ASSERT_NO_FATAL_FAILURE(TeclaAte(f->DBEdit5, QStringLiteral("300"), 20, Qt::Key_Tab));
    QTest::keyClick(f->DBEdit5, Qt::Key_Return);
    EXPECT_EQ(Nf(f, "nfnum").AsInteger(), 902);
    EXPECT_EQ(Nf(f, "nfserie").AsString(), QStringLiteral("1"));
    EXPECT_EQ(Nf(f, "nfdtemi").AsDateTime().date(), QDate::currentDate());
    EXPECT_DOUBLE_EQ(Nf(f, "nfvl").AsFloat(), 300);

    // The item: product, quantity, value, CFOP, CST, rate and base, Enter on the expenses.
    ASSERT_NO_FATAL_FAILURE(pagina(f, 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NO_FATAL_FAILURE(EnterAte(Ed(f, "Edit10"), QString::number(ProdutoUm), 4));
    for (const auto &[nome, texto] :
         {std::pair{"EditQtde", "2"}, std::pair{"EditValor", "300"}, std::pair{"EditCFOP", "3102"},
          std::pair{"EditCST", "000"}, std::pair{"EditAliqICMS", "18"},
          std::pair{"EditBCICMS", "300"}, std::pair{"EditDespNRat", "0"}})
        ASSERT_NO_FATAL_FAILURE(EnterAte(Ed(f, nome), QString::fromLatin1(texto), 30));
    QTest::keyClick(Ed(f, "EditDespNRat"), Qt::Key_Return);
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), Ed(f, "Edit10"));
    EXPECT_DOUBLE_EQ(Nfi(f, "nfivl").AsFloat(), 300);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("300,00"));
    EXPECT_EQ(f->lbTotalVLICMS->Caption(), QStringLiteral("54,00"));

    // The other document: operation, partner, number, series, dates, values, charge type and
    // value, Enter on its due date.
    ASSERT_NO_FATAL_FAILURE(pagina(f, 1));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->Edit3, QStringLiteral("6128"), 4));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->Edit4, QString::number(Fornecedor)));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->Edit5, QStringLiteral("78")));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->Edit6, QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->MKDEmi, hoje));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->MKDSaid, hoje));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->Edit7, QStringLiteral("100")));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->Edit8, QStringLiteral("12")));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->EditTCODCod, QStringLiteral("6191")));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->Edit9, QStringLiteral("50")));
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->MKVencDesp, mes1));
    QTest::keyClick(f->MKVencDesp, Qt::Key_Return);
    EXPECT_EQ(f->QueryNFOD->RecordCount(), 1);
    EXPECT_EQ(f->lbTotalNFOD->Caption(), QStringLiteral("50,00"));

    // Two instalments on the first page, Enter on each due date.
    ASSERT_NO_FATAL_FAILURE(pagina(f, 0));
    for (const auto &[numero, valor, vencimento] :
         {std::tuple{"1", "200", mes1}, std::tuple{"2", "100", mes2}}) {
        // Back from the entry's values to the instalments with Shift+Tab; after an instalment
        // the focus is on its number again.
        ASSERT_NO_FATAL_FAILURE(
            TeclaAte(f->EditCprpgCod, QString::fromLatin1(numero), 12, Qt::Key_Backtab));
        ASSERT_NO_FATAL_FAILURE(EnterAte(f->EditTCCod, QStringLiteral("6191")));
        ASSERT_NO_FATAL_FAILURE(EnterAte(f->EditCprpgValor, QString::fromLatin1(valor)));
        ASSERT_NO_FATAL_FAILURE(EnterAte(f->MkVenc, vencimento));
        QTest::keyClick(f->MkVenc, Qt::Key_Return);
    }
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 2);
    EXPECT_EQ(f->lbTotalParcelas->Caption(), QStringLiteral("300,00"));
    EXPECT_EQ(f->lbDifTotalNF->Caption(), QStringLiteral("0,00"));
    // Every editor passed on the way gave its highlight back when it was left.
    EXPECT_EQ(DestacadosSemFoco(f), QString());
    for (int i = 0; i < 5; ++i) {
        f->PageControl1->SetActivePageIndex(i);
        EXPECT_FALSE(
            SalvaImagem(*f, QStringLiteral("entrada_teclado_inteira_%1.png").arg(i)).isEmpty());
    }
    f->QueryNF->Cancel();

    // The adjustment's item is added by Enter on its quantity.
    f = abre(Ajuste);
    ASSERT_NO_FATAL_FAILURE(EnterAte(f->EditCNPJ, QStringLiteral("44555666000101")));
    ASSERT_EQ(Nf(f, "nfopnfcod").AsInteger(), Ajuste);
    ASSERT_EQ(f->Operacao().TipoOperacao, QStringLiteral("AJ"));
    ASSERT_NO_FATAL_FAILURE(pagina(f, 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NO_FATAL_FAILURE(EnterAte(Ed(f, "Edit10"), QString::number(ProdutoUm), 4));
    ASSERT_NO_FATAL_FAILURE(EnterAte(Ed(f, "EditQtde"), QStringLiteral("2")));
    QTest::keyClick(Ed(f, "EditQtde"), Qt::Key_Return);
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    // Two packages of twelve at the product's real cost.
    const double valor = 24 * RetornaValorSQL(QStringLiteral("select estcustoreal from est where "
                                                             "estempparcod = 5001 and estprocod "
                                                             "= :0"),
                                              ProdutoUm)
                                  .AsFloat();
    EXPECT_DOUBLE_EQ(Nfi(f, "nfivl").AsFloat(), valor);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), FormatFloat(QStringLiteral("#,##0.00"), valor));
    EXPECT_EQ(DestacadosSemFoco(f), QString());
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("entrada_teclado_ajuste.png")).isEmpty());
    f->QueryNF->Cancel();
}

} // namespace entrada_itens
