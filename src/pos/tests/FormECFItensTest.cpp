// The coupon sale's item entry driven offscreen on the sales fixture: the product by code,
// reference or bar code, the line already in the order, the stock shown, the discount ceiling,
// the line's refusals, the totals with the order discount, the cost in round trips against the
// counter/wholesale screen, and a user's walk.
#include "FormECFTestSupport.h"

#include "core/text/Texto.h"
#include "core/text/Valores.h"

namespace {

using F = TFixtureVendas;

class FormECFItensTest : public FormECFPedidoTest
{
};

} // namespace

// The product by code, reference or bar code: one sellable packaging settles and prices it;
// several (by code, or a bar code two packagings share) open the packaging listing; an unknown
// code opens the product listing and the product chosen there is priced only when the code is
// left again; a hostile bar code finds nothing and breaks nothing; letters pasted in "Pro." mode
// are dropped as typed ones are.
TEST_F(FormECFItensTest, IdentificacaoDoProduto)
{
    TScriptedDialogs dialogs;
    Executa({"update uve_base set uvecodbar = '7891000100024' where uvecod = 1003"});
    TFormECF &tela = NovoPedido();
    struct Caso
    {
        const char *modo, *texto;
        bool lista;        // a listing opens
        int escolha;       // the packaging chosen there (0: cancelled)
        const char *lidas; // the packagings it offered ("": not checked)
        const char *produto, *embalagem;
        bool precificado;
    };
    const Caso casos[] = {
        {"Pro.", "102", false, 0, "", "102", "1021", true},
        {"Ref.", "FJC1", false, 0, "", "101", "1011", true},
        {"C.B.", "7891000101014", false, 0, "", "101", "1011", true},
        {"Pro.", "100", true, 1002, "1001 1002 1003", "100", "1002", true},
        {"C.B.", "7891000100024", true, 1003, "1001 1002 1003", "100", "1003", true},
        {"C.B.", "78'; drop table pv; --", true, 0, "", "", "", false},
        {"Pro.", "999", true, 1011, "", "101", "1011", false},
        {"Pro.", "1A0B2", false, 0, "", "102", "1021", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.texto);
        QStringList listados;
        if (c.lista)
            EscolheNaLista(dialogs, c.escolha, &listados);
        Digita(tela, QString::fromUtf8(c.texto), c.modo);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        if (*c.lidas) {
            listados.sort();
            EXPECT_EQ(listados.join(QLatin1Char(' ')), QString::fromLatin1(c.lidas));
        }
        EXPECT_EQ(tela.EditCodPro->Text(), QString::fromLatin1(c.produto));
        EXPECT_EQ(tela.EditEmb->Text(), QString::fromLatin1(c.embalagem));
        EXPECT_EQ(!tela.EditValor->Text().isEmpty(), c.precificado);
        if (c.precificado) {
            EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("1"));
        }
        if (*c.produto && !c.precificado) {
            // Left again: now priced.
            tela.EditCodPro->OnExit(tela.EditCodPro);
            EXPECT_GT(ExtraiValor(tela.EditValor->Text()), 0);
            EXPECT_FALSE(tela.EditProDes->Text().isEmpty());
        }
        tela.LimpaItem();
    }
    EXPECT_TRUE(
        ExisteRegistroSQL(QStringLiteral("select 1 from pg_tables where tablename = 'pv'")));
    Executa({"update uve_base set uvecodbar = '7891000100031' where uvecod = 1003"});
}

// A product already in the order: alter keeps the quantity and reloads the book's price with
// no discount; delete takes the line out with one item fewer, its rounded weight and its value;
// cancel only empties the entry.
TEST_F(FormECFItensTest, ItemExistenteAlterarExcluirCancelar)
{
    TScriptedDialogs dialogs;
    TFormECF &tela = NovoPedido();
    Lanca(tela, QStringLiteral("102"), "3", "9,00");
    Lanca(tela, QStringLiteral("101"), "1");
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(tela.PesoTotal, 6.5);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 2);
    EXPECT_EQ(tela.StatusBar1->Panels()[3].Text(), QStringLiteral("Qtde de Ítens: 2"));

    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
    Digita(tela, QStringLiteral("102"));
    EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("3"));
    EXPECT_EQ(tela.EditVunvend->Text(), tela.EditValor->Text());
    EXPECT_NE(tela.EditVunvend->Text(), QStringLiteral("9,00"));
    EXPECT_EQ(tela.EditDesconto->Text(), QStringLiteral("0,00"));
    tela.EditQtde->SetText(QStringLiteral("4"));
    Enter(tela.EditQtde);
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(tela.PesoTotal, 8.5);

    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrCancel);
    Digita(tela, QStringLiteral("101"));
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 2);
    EXPECT_TRUE(tela.EditCodPro->Text().isEmpty());

    const double total = Campo(*tela.QueryPV, "pvvt");
    tela.QueryPVI->Locate(QStringLiteral("pviprocod"), 102);
    const double linha = Campo(*tela.QueryPVI, "pviqtde") * Campo(*tela.QueryPVI, "pvivvate");
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    Digita(tela, QStringLiteral("102"));
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 1);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(tela.PesoTotal, 0.5);
    EXPECT_NEAR(Campo(*tela.QueryPV, "pvvt"), total - linha, 0.005);
    EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(), QStringLiteral("PESO TOTAL: 0,5"));
    EXPECT_TRUE(tela.EditCodPro->Text().isEmpty());
}

// The stock shown in whole packagings without fractional quantities (500 units in boxes of
// 12: 41.67 shown as 42), and the check at Enter uses the figure shown; with the stock lock a
// product without stock empties the line when chosen.
TEST_F(FormECFItensTest, EstoqueMostradoETrava)
{
    TScriptedDialogs dialogs;
    {
        TFormECF &tela = NovoPedido();
        QStringList listados;
        EscolheNaLista(dialogs, 1003, &listados);
        Digita(tela, QStringLiteral("100"));
        EXPECT_EQ(tela.EditEstoque->Text(), QStringLiteral("42"));
        RespondeMensagemContendo(dialogs, QStringLiteral("Estoque insuficiente!"));
        tela.EditQtde->SetText(QStringLiteral("43"));
        Enter(tela.EditQtde);
        EXPECT_EQ(tela.QueryPVI->RecordCount(), 0);
        tela.EditQtde->SetText(QStringLiteral("42"));
        Enter(tela.EditQtde);
        EXPECT_EQ(tela.QueryPVI->RecordCount(), 1);
        tela.QueryPV->Cancel();
        delete FormECF.data();
    }
    Executa({"update conf set conftravaprodutosemestoque = 'S'",
             "update est set estqtde = 0 where estprocod = 102"});
    TFormECF &tela = NovoPedido();
    RespondeMensagemContendo(dialogs, QStringLiteral("Não existe estoque deste produto."));
    Digita(tela, QStringLiteral("102"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    for (TEdit *e : {tela.EditCodPro, tela.EditEmb, tela.EditValor, tela.EditEstoque,
                     tela.EditVunvend, tela.EditQtde})
        EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
}

// The discount ceiling is the largest of every discount: here the client's plan (8 %) over the
// book's product discount (5 %) and the categories (4 %). Equal passes, above is refused, an
// increase (a negative discount) always passes.
TEST_F(FormECFItensTest, TetoDoDesconto)
{
    TScriptedDialogs dialogs;
    Executa({"insert into clipp (clippcliparcod, clippppcod, clippdesc) values (20, 1, 8)"});
    TFormECF &tela = NovoPedido();
    EXPECT_DOUBLE_EQ(tela.DescontoPlanoCliente, 8);
    struct Caso
    {
        const char *desconto;
        bool passa;
    };
    for (const Caso c : {Caso{"8,01", false}, Caso{"8", true}, Caso{"-3", true}}) {
        SCOPED_TRACE(c.desconto);
        const int antes = tela.QueryPVI->RecordCount();
        QStringList listados;
        EscolheNaLista(dialogs, 1001, &listados);
        if (tela.QueryPVI->RecordCount() > 0)
            RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
        Digita(tela, QStringLiteral("100"));
        tela.EditDesconto->SetText(QString::fromLatin1(c.desconto));
        tela.EditDesconto->OnExit(tela.EditDesconto);
        if (!c.passa)
            RespondeMensagemContendo(dialogs, QStringLiteral("Desconto não permitido."));
        Enter(tela.EditQtde);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(tela.QueryPVI->RecordCount(), c.passa ? 1 : antes);
        tela.LimpaItem();
    }
}

// Each refusal of the line shows its text and leaves the order as it was (no line, no total,
// no item count, no weight).
TEST_F(FormECFItensTest, RecusasDaLinhaNaoMudamOPedido)
{
    TScriptedDialogs dialogs;
    TFormECF &tela = NovoPedido();
    Lanca(tela, QStringLiteral("101"), "2");
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1);
    const double total = Campo(*tela.QueryPV, "pvvt");
    const double peso = tela.PesoTotal;
    struct Caso
    {
        const char *texto;
        const char *sql; // run before the product is typed (undone by SetUp)
        std::function<void(TFormECF &)> ajusta;
    };
    auto edit = [](TEdit *TFormECF::*e, const char *texto) {
        return [=](TFormECF &t) { (t.*e)->SetText(QString::fromLatin1(texto)); };
    };
    const Caso casos[] = {
        {"Informe o produto.", "", [](TFormECF &t) { t.LimpaItem(); }},
        {"Informe a embalagem de venda.", "", edit(&TFormECF::EditEmb, "")},
        {"Este produto está sem valor para venda.", "", edit(&TFormECF::EditValor, "0,00")},
        {"Informe o valor ou o desconto do produto.", "",
         [](TFormECF &t) {
             t.EditVunvend->Clear();
             t.EditDesconto->Clear();
         }},
        {"Desconto não permitido.", "", edit(&TFormECF::EditDesconto, "50")},
        {"A quantidade deve ser maior que zero!", "", edit(&TFormECF::EditQtde, "")},
        // Without fractional quantities a fraction is taken whole: no line of nothing.
        {"A quantidade deve ser maior que zero!", "", edit(&TFormECF::EditQtde, "0,5")},
        {"Este produto precisa ter estoque!",
         "update est set estqtde = 0 where estprocod = 102",
         {}},
        {"Estoque insuficiente!", "", edit(&TFormECF::EditQtde, "121")},
        {"configurar a comissão", "update est set estcecod = null where estprocod = 102", {}},
        {"sua TRIBUTAÇÃO!", "update est set estgtcodi = 0 where estprocod = 102", {}},
        {"Esta cesta não está lançada!", "", edit(&TFormECF::EditCesta, "1")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        if (*c.sql) {
            ExecutaSQL(QString::fromUtf8(c.sql));
            if (QString::fromUtf8(c.texto).contains(QLatin1String("estoque")))
                RespondeMensagemContendo(dialogs, QStringLiteral("Não existe estoque"));
        }
        Digita(tela, QStringLiteral("102"));
        if (c.ajusta)
            c.ajusta(tela);
        RespondeMensagemContendo(dialogs, QString::fromUtf8(c.texto));
        Enter(tela.EditQtde);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(tela.QueryPVI->RecordCount(), 1);
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 1);
        EXPECT_DOUBLE_EQ(Campo(*tela.QueryPV, "pvvt"), total);
        EXPECT_DOUBLE_EQ(tela.PesoTotal, peso);
        tela.LimpaItem();
        Executa({"update est set estcecod = 1, estgtcodi = 1, estqtde = 120 where estprocod = "
                 "102"});
    }
}

// The order discount: 10 % over uneven prices sets every sale price to the book's less 10 %
// with the rounding rest on the first line, and the lines add up to pvvt; a value equal to the
// subtotal and a percentage of 100 are refused (the order unchanged), 99.99 % passes; with no
// line there is nothing to discount.
TEST_F(FormECFItensTest, DescontoDoPedido)
{
    TScriptedDialogs dialogs;
    TFormECF &tela = NovoPedido();
    RespondeMensagemContendo(dialogs, QStringLiteral("Não há nenhum valor a ser descontado"));
    tela.DBEdit19->OnEnter(tela.DBEdit19);
    tela.QueryPV->FieldByName(QStringLiteral("pvdesc")).SetAsFloat(1);
    tela.DBEdit19->OnExit(tela.DBEdit19);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    Lanca(tela, QStringLiteral("102"), "3", "7,77");
    Lanca(tela, QStringLiteral("101"), "7");
    EXPECT_EQ(tela.Edit10->Text().isEmpty(), false);
    const double subtotal = ExtraiValor(tela.Edit11->Text());
    auto soma = [&] {
        double s = 0;
        for (tela.QueryPVI->First(); !tela.QueryPVI->Eof(); tela.QueryPVI->Next())
            s += Campo(*tela.QueryPVI, "pviqtde") * Campo(*tela.QueryPVI, "pvivvate");
        return s;
    };
    auto percentual = [&](const char *texto) {
        tela.Edit10->OnEnter(tela.Edit10);
        tela.Edit10->SetText(QString::fromLatin1(texto));
        tela.Edit10->OnExit(tela.Edit10);
    };
    percentual("10");
    EXPECT_DOUBLE_EQ(Campo(*tela.QueryPV, "pvdesc"), ArredondaDuasCasas(subtotal / 10));
    EXPECT_NEAR(Campo(*tela.QueryPV, "pvvt"), subtotal - ArredondaDuasCasas(subtotal / 10), 1e-6);
    EXPECT_NEAR(soma(), Campo(*tela.QueryPV, "pvvt"), 0.005);
    tela.QueryPVI->First();
    tela.QueryPVI->Next();
    EXPECT_NEAR(Campo(*tela.QueryPVI, "pvivvate"), Campo(*tela.QueryPVI, "pvivv") * 0.9, 1e-4);

    const double total = Campo(*tela.QueryPV, "pvvt");
    RespondeMensagemContendo(dialogs, QStringLiteral("menor que o valor do pedido"));
    tela.DBEdit19->OnEnter(tela.DBEdit19);
    tela.QueryPV->FieldByName(QStringLiteral("pvdesc")).SetAsFloat(subtotal);
    tela.DBEdit19->OnExit(tela.DBEdit19);
    EXPECT_DOUBLE_EQ(Campo(*tela.QueryPV, "pvdesc"), ArredondaDuasCasas(subtotal / 10));
    EXPECT_DOUBLE_EQ(Campo(*tela.QueryPV, "pvvt"), total);

    RespondeMensagemContendo(dialogs, QStringLiteral("menor que 100%"));
    percentual("100");
    EXPECT_EQ(tela.Edit10->Text(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(Campo(*tela.QueryPV, "pvvt"), total);
    percentual("99,99");
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_GT(Campo(*tela.QueryPV, "pvvt"), 0);
    EXPECT_NEAR(soma(), Campo(*tela.QueryPV, "pvvt"), 0.005);
}

// A confirmed line costs the coupon sale no more round trips than the same line on the
// counter/wholesale screen.
TEST_F(FormECFItensTest, ItemConfirmadoNaoCustaMaisQueNoBalcao)
{
    TScriptedDialogs dialogs;
    auto custo = [](auto &tela) {
        const quint64 antes = dbvux().RoundTrips();
        Lanca(tela, QStringLiteral("102"), "2");
        EXPECT_EQ(tela.QueryPVI->RecordCount(), 1);
        return dbvux().RoundTrips() - antes;
    };
    const quint64 cupom = custo(NovoPedido());
    ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvarejo")), TResultadoAbertura::Aberta);
    TFormPVvarejo &varejo = *FormPVvarejo;
    varejo.tbNovo->Click();
    varejo.PageControl1->SetActivePage(varejo.tsItens);
    const quint64 balcao = custo(varejo);
    EXPECT_LE(cupom, balcao);
}

// A user's walk: three products by code, reference and bar code, one altered, one deleted, a
// line begun and given up by leaving the item group, an order discount typed; the item page
// saved as a picture.
TEST_F(FormECFItensTest, LinhasComoUsuario)
{
    TScriptedDialogs dialogs;
    TFormECF &tela = NovoPedido();
    AtivaJanela(tela);
    Lanca(tela, QStringLiteral("102"), "3");
    Lanca(tela, QStringLiteral("FJC1"), "5", "", "Ref.");
    Lanca(tela, QStringLiteral("7891000100017"), "2", "", "C.B.");
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 3);
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
    Lanca(tela, QStringLiteral("102"), "4");
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    Digita(tela, QStringLiteral("101"));
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 2);
    // A line begun and the item group left: the entry is given up.
    tela.EditCodPro->SetFocus();
    Digita(tela, QStringLiteral("101"));
    EXPECT_FALSE(tela.EditValor->Text().isEmpty());
    tela.Edit10->SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(tela.EditCodPro->Text().isEmpty());
    EXPECT_TRUE(tela.EditValor->Text().isEmpty());
    tela.Edit10->OnEnter(tela.Edit10);
    tela.Edit10->SetText(QStringLiteral("5"));
    tela.Edit10->OnExit(tela.Edit10);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    tela.QueryPVI->Locate(QStringLiteral("pviprocod"), 102);
    EXPECT_DOUBLE_EQ(Campo(*tela.QueryPVI, "pviqtde"), 4);
    double soma = 0;
    for (tela.QueryPVI->First(); !tela.QueryPVI->Eof(); tela.QueryPVI->Next())
        soma += Campo(*tela.QueryPVI, "pviqtde") * Campo(*tela.QueryPVI, "pvivvate");
    EXPECT_NEAR(soma, Campo(*tela.QueryPV, "pvvt"), 0.005);
    SalvaImagem(tela, QStringLiteral("FormECF-itens.png"));
}
