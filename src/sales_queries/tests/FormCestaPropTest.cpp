// The basket proposal screen against PostgreSQL on the sales fixture: a basket (product 500,
// application "CB") of products 510 (10.00, stock 100), 511 (7.50, stock 2) and 512 (no price
// in the book, stock 50), a product 513 whose main unit is not for sale, and the screen driven
// as a user drives it: the reference basket's items, the save and its checks, discount and sale
// value, the price table, delete, the status changes and the copy.
#include "sales_queries/basket/FormCestaProp.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/tests/ConsultasTestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace {

constexpr int Cesta = 500;

class FormCestaPropTest : public ConsultasTest
{
protected:
    static void SetUpTestSuite()
    {
        ConsultasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 500")))
            return;
        TFixtureVendas fixture(dbvux());
        auto produto = [&](int codigo, const char *nome, double preco, double estoque,
                           bool vende = true) {
            fixture.Produto(
                {codigo,
                 QString::fromLatin1(nome),
                 QStringLiteral("R%1").arg(codigo),
                 QStringLiteral("10063021"),
                 preco,
                 0,
                 0,
                 estoque,
                 0,
                 {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString(), vende}}});
        };
        produto(Cesta, "CESTA REFERENCIA", 0, 10);
        produto(510, "ARROZ 5KG", 10, 100);
        produto(511, "FEIJAO 1KG", 7.5, 2);
        produto(512, "OLEO 900ML", 0, 50);
        produto(513, "ACUCAR 2KG", 4, 50, false);
        produto(514, "MACARRAO 500G", 3.5, 25);
        for (const char *sql :
             {"insert into app (appcod, appdes, appsigla) values (90, 'CESTA BASICA', 'CB')",
              "insert into usu (usulogin, ususenha, usufunparcod) values ('maria', 'x', 10) on "
              "conflict do nothing",
              "update est set estappcod = 90 where estprocod = 500",
              "delete from preco where precoprocod = 512",
              "update uve_base set uvepesoliq = 0.5, uvepesobruto = 0.6 where uveprocod = 514",
              "update uve_base set uvepesoliq = 5, uvepesobruto = 5.2 where uveprocod = 510"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ConsultasTest::SetUp();
        // The reference basket's composition and the items' prices as the fixture made them (an
        // approval and the copy change them), no production order and no basket configuration.
        for (const char *sql :
             {"delete from op", "delete from cbpropi", "delete from cbprop", "delete from confcb",
              "delete from cbi where cbicbprocod = 500",
              "insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (500, 510, 2), "
              "(500, 511, 5), (500, 512, 1)",
              "delete from preco where precolpcod = 1 and precoprocod in (510, 511)",
              "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, "
              "precodesc, precoaum) values (1, 510, 'S', 10, 0, 0), (1, 511, 'S', 7.5, 0, 0)",
              "select f_tratar_reserva(1)"})
            ExecutaSQL(QString::fromLatin1(sql));
        Application().OnException = nullptr;
    }

    std::unique_ptr<TFormCestaProp> Abre()
    {
        auto tela = std::make_unique<TFormCestaProp>();
        tela->PodeIncluir = tela->PodeAlterar = tela->PodeExcluir = true;
        tela->Show();
        return tela;
    }

    static void Campo(TFormCestaProp &t, const char *nome, const Variant &valor)
    {
        t.QueryCBProp->FieldByName(QString::fromLatin1(nome)).SetValue(valor);
    }

    // A new proposal for the fixture's client with the reference basket's items.
    static void NovaDaCesta(TFormCestaProp &t)
    {
        t.tbNovoClick(nullptr);
        Campo(t, "cbpropdes", QStringLiteral("CESTA ESCOLA"));
        Campo(t, "cbproplpcod", TFixtureVendas::Livro);
        Campo(t, "cbpropplpgcod", TFixtureVendas::PlanoColuna1);
        Campo(t, "cbproptccod", TFixtureVendas::TipoCobranca);
        Campo(t, "cbpropcliparcod", Cliente);
        Campo(t, "cbpropcbprocod", Cesta);
        ASSERT_TRUE(t.CarregarItensCestaReferencia());
        t.CalcularTotaisProposta();
    }

    // A product typed into the entry line (the product search fills these).
    static void Lanca(TFormCestaProp &t, int produto, const QString &nome, const QString &preco,
                      int qtde, int estoque)
    {
        t.EditProCod->SetText(QString::number(produto));
        t.EditProDes->SetText(nome);
        t.EditValor->SetText(preco);
        t.EditEstQtdeDisp->SetText(QString::number(estoque));
        t.EditQt->SetText(QString::number(qtde));
        t.LancarItem();
        t.CalcularTotaisProposta();
    }

    static void RemoveItem(TFormCestaProp &t, int produto)
    {
        ASSERT_TRUE(t.QueryCBPropI->Locate(QStringLiteral("cbpropiprocod"), produto));
        t.QueryCBPropI->Delete();
        t.CalcularTotaisProposta();
    }

    // A saved proposal of the reference basket: 2 × 510 at 10,00 and 3 × 514 at 3,50.
    void SalvaArrozEMacarrao(TFormCestaProp &t)
    {
        NovaDaCesta(t);
        RemoveItem(t, 511);
        RemoveItem(t, 512);
        Lanca(t, 514, QStringLiteral("MACARRAO 500G"), QStringLiteral("3,50"), 3, 25);
        Responde(QStringLiteral("Proposta gravada com sucesso!"));
        t.tbGravarClick(nullptr);
    }

    static QString Itens(int proposta)
    {
        return Texto(QStringLiteral("select string_agg(cbpropiprocod || ':' || cbpropiqtde || ':' "
                                    "|| cbpropivl || ':' || cbpropipercdesc || ':' || "
                                    "cbpropivlven, ' ' order by cbpropiprocod) from cbpropi "
                                    "where cbpropicbpropcod = :0"),
                     proposta);
    }
};

} // namespace

// A new proposal from the reference basket: prices from the book, stock short on one item (the
// critique asks and the user goes on), the code from the sequence, the items re-keyed with the
// header's discount; with 3.333 % the items use 0.97 and the header 0.9667, and the item with
// the highest unit value takes the difference so that the items add up to the header.
TEST_F(FormCestaPropTest, NovaPropostaDaCestaComDescontoEAcerto)
{
    auto tela = Abre();
    NovaDaCesta(*tela);
    EXPECT_EQ(tela->EditNumItens->Text(), QStringLiteral("3"));
    RemoveItem(*tela, 512); // no price
    EXPECT_DOUBLE_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropvl")).AsFloat(), 57.5);
    tela->QueryCBProp->FieldByName(QStringLiteral("cbproppercdesc")).SetAsFloat(3.333);
    tela->DBEdit7Exit(tela->DBEdit7);
    // 0.9667 × 57.50 = 55.58525 → 55.59
    EXPECT_DOUBLE_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropvlven")).AsFloat(),
                     55.59);
    tela->MemoObsSep->SetText(QStringLiteral("SEPARAR NA DOCA 2"));

    Responde(QStringLiteral("** Produto FEIJAO 1KG com estoque insuficiente."), mrYes);
    Responde(QStringLiteral("Proposta gravada com sucesso!"));
    tela->tbGravarClick(nullptr);
    ASSERT_FALSE(tela->QueryCBProp->EmEdicao());
    const int codigo = tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger();
    EXPECT_EQ(
        codigo,
        RetornaValorSQL(QStringLiteral("select last_value from cbprop_cbpropcod_seq")).AsInteger());
    EXPECT_EQ(Texto(QStringLiteral("select cbpropsta || ' ' || cbpropacao || ' ' || "
                                   "cbpropcadusuparcod || ' ' || coalesce(cbpropobssep, '-') || "
                                   "' ' || coalesce(cbpropobs, 'nulo') from cbprop where "
                                   "cbpropcod = :0"),
                    codigo),
              QStringLiteral("P INSERT-Tela Proposta Cesta Básica %1 SEPARAR NA DOCA 2 nulo")
                  .arg(Usuario));
    // Items: 10.00 × 0.97 = 9.70 and 7.50 × 0.97 = 7.275 → 7.27; the 10.00 item takes
    // 55.59 − (19.40 + 36.35) = −0.16 over its 2 units: 9.62.
    EXPECT_EQ(Itens(codigo),
              QStringLiteral("510:2:10.0000:3.333:9.6200 511:5:7.5000:3.333:7.2700"));
    EXPECT_DOUBLE_EQ(RetornaValorSQL(QStringLiteral("select sum(cbpropivlven * cbpropiqtde) from "
                                                    "cbpropi where cbpropicbpropcod = :0"),
                                     codigo)
                         .AsFloat(),
                     55.59);
    EXPECT_EQ(tela->QueryCBPropI->RecordCount(), 2);
    EXPECT_TRUE(tela->tbAprovar->Enabled());
    EXPECT_FALSE(tela->tbDesaprovar->Enabled());
    EXPECT_FALSE(tela->tbEtiqueta->Enabled());

    tela->resize(1100, 700);
    QCoreApplication::processEvents();
    tela->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormCestaProp.png")));
}

// A product code typed on the entry line is looked up as the search lists it: its description,
// price for the proposal and stock come with it, and the line is added with them; a product the
// search would not list (its unit not for sale, or no such product) is refused and cleared.
TEST_F(FormCestaPropTest, ProdutoDigitadoPeloCodigo)
{
    auto tela = Abre();
    NovaDaCesta(*tela);
    struct Caso
    {
        int produto;
        const char *descricao; // nullptr: refused
        const char *preco;
        const char *estoque;
    };
    for (const Caso &c : {Caso{514, "MACARRAO 500G", "3,50", "25"}, Caso{513, nullptr, "", ""},
                          Caso{999, nullptr, "", ""}}) {
        SCOPED_TRACE(c.produto);
        tela->EditProCod->setProperty("codigoEntrada", QString());
        tela->EditProCod->SetText(QString::number(c.produto));
        if (!c.descricao)
            Responde(QStringLiteral("Produto não encontrado."));
        tela->EditProCod->OnExit(tela->EditProCod);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(tela->EditProCod->Text(), c.descricao ? QString::number(c.produto) : QString());
        EXPECT_EQ(tela->EditProDes->Text(), QString::fromLatin1(c.descricao ? c.descricao : ""));
        EXPECT_EQ(tela->EditValor->Text(), QString::fromLatin1(c.preco));
        EXPECT_EQ(tela->EditEstQtdeDisp->Text(), QString::fromLatin1(c.estoque));
        if (c.descricao) {
            tela->EditQt->SetText(QStringLiteral("2"));
            tela->LancarItem();
            ASSERT_TRUE(tela->QueryCBPropI->Locate(QStringLiteral("cbpropiprocod"), c.produto));
            EXPECT_EQ(tela->QueryCBPropI->FieldByName(QStringLiteral("prodes")).AsString(),
                      QString::fromLatin1(c.descricao));
            EXPECT_DOUBLE_EQ(tela->QueryCBPropI->FieldByName(QStringLiteral("cbpropivl")).AsFloat(),
                             3.5);
        }
    }
}

// The save's item critiques: no items; a price missing blocks even when stock is short too (the
// stock question answered yes first); the stock critique answered no stops with nothing written.
TEST_F(FormCestaPropTest, CriticasDosItens)
{
    auto tela = Abre();
    tela->tbNovoClick(nullptr);
    Responde(QStringLiteral("Proposta não possui itens!"));
    tela->tbGravarClick(nullptr);

    NovaDaCesta(*tela);
    Responde(QStringLiteral("** Produto FEIJAO 1KG com estoque insuficiente."), mrYes);
    Responde(QStringLiteral("** Produto OLEO 900ML sem preço de venda."));
    tela->tbGravarClick(nullptr);
    EXPECT_TRUE(tela->QueryCBProp->EmEdicao());

    RemoveItem(*tela, 512);
    Responde(QStringLiteral("Deseja continuar mesmo assim?"), mrNo);
    tela->tbGravarClick(nullptr);
    EXPECT_TRUE(tela->QueryCBProp->EmEdicao());
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from cbprop")), QStringLiteral("0"));
}

// The header's checks in their order, each stopping the save with its field; the last one
// (the reference basket) only while approval updates the reference.
TEST_F(FormCestaPropTest, ConferenciaDoCabecalho)
{
    auto tela = Abre();
    NovaDaCesta(*tela);
    RemoveItem(*tela, 511);
    RemoveItem(*tela, 512);
    struct Caso
    {
        const char *campo;
        Variant valor;
        const char *mensagem;
    };
    const std::vector<Caso> casos{
        {"cbpropdes", Variant::Null(), "Informe a descrição da proposta!"},
        {"cbpropdes", QStringLiteral("CESTA"), nullptr},
        {"cbpropcliparcod", Variant::Null(), "Para cliente carteira é necessário informá-lo!"},
        {"cbpropcadcli", QStringLiteral("S"), "Informe o nome do cliente!"},
        {"cbpropclinome", QStringLiteral("MERCADO NOVO"), "Informe o CNPJ do cliente!"},
        {"cbpropclicnpj", QStringLiteral("12.345.678/0001-90"), "Informe o email do cliente!"},
        {"cbpropecliemail", QStringLiteral("compras@novo.com.br"), "Informe a UF do cliente!"},
        {"cbpropcliuf", QStringLiteral("SP"), "Informe o Município do cliente!"},
        {"cbpropclimuncod", TFixtureVendas::MunicipioSP, "Informe o Fone do cliente!"},
        {"cbpropclifone", QStringLiteral("1133334444"), "Informe o Contato do cliente!"},
        {"cbpropclicontato", QStringLiteral("ANA"), nullptr},
        {"cbpropcbprocod", Variant::Null(), "Informe a cesta de referência!"},
        {"cbpropcadpro", QStringLiteral("C"), "Proposta gravada com sucesso!"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        Campo(*tela, c.campo, c.valor);
        if (!c.mensagem)
            continue;
        Responde(QString::fromUtf8(c.mensagem));
        tela->tbGravarClick(nullptr);
    }
    EXPECT_FALSE(tela->QueryCBProp->EmEdicao());
    EXPECT_EQ(Texto(QStringLiteral("select cbpropcadcli || coalesce(cbpropcliparcod::text, "
                                   "'-') || cbpropclimuncod from cbprop")),
              QStringLiteral("S-3550308"));
}

// Leaving the discount sets the sale value and leaving the sale value sets the discount; the
// price table and its commissions come from the sale value.
TEST_F(FormCestaPropTest, DescontoValorVendaETabela)
{
    auto tela = Abre();
    tela->tbNovoClick(nullptr);
    Lanca(*tela, 510, QStringLiteral("ARROZ 5KG"), QStringLiteral("10,00"), 25, 100);
    EXPECT_DOUBLE_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropvl")).AsFloat(), 250);
    Campo(*tela, "cbproppercdesc", 10.0);
    tela->DBEdit7Exit(tela->DBEdit7);
    EXPECT_DOUBLE_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropvlven")).AsFloat(), 225);
    Campo(*tela, "cbpropvlven", 200.0);
    tela->DBEdit6Exit(tela->DBEdit6);
    EXPECT_DOUBLE_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbproppercdesc")).AsFloat(),
                     20);

    Lanca(*tela, 510, QStringLiteral("ARROZ 5KG"), QStringLiteral("10,00"), 10, 100);
    Campo(*tela, "cbproppercdesc", 0.0);
    tela->CalcularTotaisProposta();
    auto textos = [](std::initializer_list<TEdit *> edits) {
        QStringList t;
        for (TEdit *e : edits)
            t << e->Text();
        return t.join(QLatin1Char(' '));
    };
    EXPECT_EQ(tela->EditNumItens->Text(), QStringLiteral("1"));
    EXPECT_EQ(textos({tela->EditVlMais3, tela->EditVlMais2, tela->EditVlMais1, tela->EditVl0,
                      tela->EditVlMenos1, tela->EditVlMenos2, tela->EditVlMenos3}),
              QStringLiteral("103,00 102,00 101,00 100,00 99,00 98,00 97,00"));
    EXPECT_EQ(
        textos({tela->EditVlComMais3, tela->EditVlComMais2, tela->EditVlComMais1, tela->EditVlCom0,
                tela->EditVlComMenos1, tela->EditVlComMenos2, tela->EditVlComMenos3}),
        QStringLiteral("2,75 2,50 2,25 2,00 1,50 1,00 0,50"));
}

// Delete, alteration and the status changes: a pending proposal is deleted with its items; an
// approved one is neither altered nor deleted, a late save of one approved meanwhile by
// another station is refused with nothing written; approval stops at the header's checks
// (still pending) and otherwise approves; disapproval is
// refused while a live production order exists, and the labels need one.
TEST_F(FormCestaPropTest, ExclusaoEStatus)
{
    auto tela = Abre();
    NovaDaCesta(*tela);
    RemoveItem(*tela, 511);
    RemoveItem(*tela, 512);
    Responde(QStringLiteral("Proposta gravada com sucesso!"));
    tela->tbGravarClick(nullptr);
    const int codigo = tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger();

    // Approved by another station while this one alters it.
    tela->tbAlterarClick(nullptr);
    ASSERT_TRUE(tela->QueryCBProp->EmEdicao());
    Campo(*tela, "cbpropdes", QStringLiteral("ALTERADA"));
    {
        TDatabase outra;
        TestDatabase::Conecta(outra);
        outra.Execute(QStringLiteral("update cbprop set cbpropsta = 'A' where cbpropcod = :0"),
                      codigo);
    }
    Responde(QStringLiteral("Proposta não pode ser alterada depois de aprovada."));
    tela->tbGravarClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral("select cbpropdes from cbprop where cbpropcod = :0"), codigo),
              QStringLiteral("CESTA ESCOLA"));
    tela->QueryCBProp->Cancel();
    tela->AbrirProposta(codigo);
    Responde(QStringLiteral("Proposta não pode ser alterada depois de aprovada."));
    tela->tbAlterarClick(nullptr);
    Responde(QStringLiteral("Proposta já foi aprovada e não pode ser excluída."));
    tela->tbExcluirClick(nullptr);
    EXPECT_TRUE(tela->tbDesaprovar->Enabled());
    EXPECT_FALSE(tela->tbEtiqueta->Enabled());

    // Production orders: a voided one does not count; a live one blocks disapproval.
    ExecutaSQL(QStringLiteral("insert into op (opcbpropcod, opsta) values (:0, 'EX')"), codigo);
    tela->AbrirProposta(codigo);
    EXPECT_FALSE(tela->tbEtiqueta->Enabled());
    ExecutaSQL(QStringLiteral("insert into op (opcbpropcod, opsta) values (:0, 'AA')"), codigo);
    tela->AbrirProposta(codigo);
    EXPECT_TRUE(tela->tbEtiqueta->Enabled());
    Responde(QStringLiteral("Proposta já enviada para produção!"));
    tela->tbDesaprovarClick(nullptr);
    ExecutaSQL(QStringLiteral("delete from op"));

    Responde(QStringLiteral("desaprovação"), mrYes);
    Responde(QStringLiteral("Proposta desaprovada com sucesso."));
    tela->tbDesaprovarClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral("select cbpropsta || ' ' || cbpropcadpro || ' ' || cbpropacao "
                                   "from cbprop where cbpropcod = :0"),
                    codigo),
              QStringLiteral("P A UPDATE-DESAPROVACAO PROPOSTA NA TELA PROPOSTA"));

    // Approval: an incomplete prospective client stops at its check, still pending.
    ExecutaSQL(QStringLiteral("update cbprop set cbpropcadcli = 'S', cbpropclinome = 'MERCADO', "
                              "cbpropclicnpj = '1', cbpropecliemail = 'a@b', cbpropcliuf = 'SP', "
                              "cbpropclimuncod = 3550308, cbpropclicontato = 'ANA' where "
                              "cbpropcod = :0"),
               codigo);
    tela->AbrirProposta(codigo);
    Responde(QStringLiteral("aprovar a(s) proposta(s)"), mrYes);
    Responde(QStringLiteral("Informe o Fone do cliente!"));
    tela->tbAprovarClick(nullptr);
    EXPECT_FALSE(tela->QueryCBProp->EmEdicao());
    ExecutaSQL(QStringLiteral("update cbprop set cbpropclifone = '11' where cbpropcod = :0"),
               codigo);
    tela->AbrirProposta(codigo);
    Responde(QStringLiteral("aprovar a(s) proposta(s)"), mrYes);
    Responde(QStringLiteral("Proposta aprovada com sucesso."));
    tela->tbAprovarClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral("select cbpropsta from cbprop where cbpropcod = :0"), codigo),
              QStringLiteral("A"));
    Responde(QStringLiteral("desaprovação"), mrYes);
    Responde(QStringLiteral("Proposta desaprovada com sucesso."));
    tela->tbDesaprovarClick(nullptr);

    Responde(QStringLiteral("Confirmar exclusão?"), mrYes);
    tela->tbExcluirClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from cbprop")), QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from cbpropi")), QStringLiteral("0"));
    EXPECT_FALSE(tela->tbExcluir->Enabled());
}

// The copy: a new proposal inserting with the source's values and status until saved "P", the
// items repriced at today's book price (an item without price copied without one and named by
// the price critique; an item not for sale left out), totals the sum of price × quantity and no
// discount; refused while editing.
TEST_F(FormCestaPropTest, CopiaDaProposta)
{
    auto tela = Abre();
    NovaDaCesta(*tela);
    RemoveItem(*tela, 512);
    Lanca(*tela, 513, QStringLiteral("ACUCAR 2KG"), QStringLiteral("4,00"), 3, 50);
    Responde(QStringLiteral("estoque insuficiente"), mrYes);
    Responde(QStringLiteral("Proposta gravada com sucesso!"));
    tela->tbGravarClick(nullptr);
    const int origem = tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger();
    ExecutaSQL(QStringLiteral("update cbprop set cbpropsta = 'A', cbproppercdesc = 5 where "
                              "cbpropcod = :0"),
               origem);
    ExecutaSQL(QStringLiteral("update preco set precovlvendaatual = 12 where precoprocod = 510"));
    ExecutaSQL(QStringLiteral("delete from preco where precoprocod = 511"));
    tela->AbrirProposta(origem);

    Responde(QStringLiteral("Confirmar cópia?"), mrYes);
    tela->tbSalvComoClick(nullptr);
    ASSERT_EQ(tela->QueryCBProp->State(), dsInsert);
    EXPECT_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger(), 0);
    EXPECT_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropsta")).AsString(),
              QStringLiteral("A"));
    EXPECT_EQ(tela->EditCBDes->Text(), QStringLiteral("CESTA REFERENCIA"));
    EXPECT_EQ(tela->QueryCBPropI->RecordCount(), 2); // 513 left out
    EXPECT_DOUBLE_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropvl")).AsFloat(), 24);
    EXPECT_DOUBLE_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbproppercdesc")).AsFloat(), 0);
    Responde(QStringLiteral("Confirmar cópia?"), mrYes);
    Responde(QStringLiteral("Necessário gravar dados antes de copiar proposta."));
    tela->tbSalvComoClick(nullptr);

    Responde(QStringLiteral("estoque insuficiente"), mrYes);
    Responde(QStringLiteral("** Produto FEIJAO 1KG sem preço de venda."));
    tela->tbGravarClick(nullptr);
    RemoveItem(*tela, 511);
    Responde(QStringLiteral("Proposta gravada com sucesso!"));
    tela->tbGravarClick(nullptr);
    const int copia = tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger();
    EXPECT_NE(copia, origem);
    EXPECT_EQ(Texto(QStringLiteral("select cbpropsta || ' ' || cbpropacao from cbprop where "
                                   "cbpropcod = :0"),
                    copia),
              QStringLiteral("P INSERT-Tela Proposta Cesta Básica"));
    EXPECT_EQ(Itens(copia), QStringLiteral("510:2:12.0000:0:12.0000"));
}

// The save is one transaction: a failure while writing the observations leaves header and
// items as they were, and the screen keeps the edit for another try; so does a proposal another
// station deleted.
TEST_F(FormCestaPropTest, FalhaNaGravacaoNaoDeixaMetade)
{
    auto tela = Abre();
    NovaDaCesta(*tela);
    RemoveItem(*tela, 511);
    RemoveItem(*tela, 512);
    Responde(QStringLiteral("Proposta gravada com sucesso!"));
    tela->tbGravarClick(nullptr);
    const int codigo = tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger();
    const QString antes = Itens(codigo);

    ExecutaSQL(QStringLiteral(
        "create or replace function pg_temp.f_falha_obs() returns trigger language plpgsql as "
        "$$ begin if new.cbpropobsnf = 'FALHA' then raise exception 'falha forçada'; end if; "
        "return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger cbprop_falha_obs before update on cbprop for each "
                              "row execute function pg_temp.f_falha_obs()"));
    tela->tbAlterarClick(nullptr);
    Campo(*tela, "cbpropdes", QStringLiteral("NOVA DESCRICAO"));
    Lanca(*tela, 510, QStringLiteral("ARROZ 5KG"), QStringLiteral("10,00"), 7, 100);
    tela->MemoObsNF->SetText(QStringLiteral("FALHA"));
    Responde(QStringLiteral("falha forçada"));
    tela->tbGravarClick(nullptr);
    ExecutaSQL(QStringLiteral("drop trigger cbprop_falha_obs on cbprop"));
    EXPECT_TRUE(tela->QueryCBProp->EmEdicao());
    EXPECT_EQ(Texto(QStringLiteral("select cbpropdes from cbprop where cbpropcod = :0"), codigo),
              QStringLiteral("CESTA ESCOLA"));
    EXPECT_EQ(Itens(codigo), antes);

    tela->MemoObsNF->SetText(QStringLiteral("ENTREGAR PELA MANHA"));
    Responde(QStringLiteral("Proposta gravada com sucesso!"));
    tela->tbGravarClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral("select cbpropdes || ' ' || cbpropobsnf from cbprop where "
                                   "cbpropcod = :0"),
                    codigo),
              QStringLiteral("NOVA DESCRICAO ENTREGAR PELA MANHA"));
    EXPECT_EQ(Itens(codigo), QStringLiteral("510:7:10.0000:0:10.0000"));

    // Deleted by another station meanwhile: told so, nothing written, the edit kept.
    tela->tbAlterarClick(nullptr);
    Campo(*tela, "cbpropdes", QStringLiteral("OUTRA DESCRICAO"));
    ExecutaSQL(QStringLiteral("delete from cbprop where cbpropcod = :0"), codigo);
    Responde(QStringLiteral("Proposta excluída por outro usuário."));
    tela->tbGravarClick(nullptr);
    EXPECT_TRUE(tela->QueryCBProp->EmEdicao());
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from cbprop where cbpropcod = :0"), codigo),
              QStringLiteral("0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

namespace {

// The company's basket defaults with the supplier given (registered as a supplier here). A
// supplier that does not exist can only be a configuration written before its key: it is
// written with the keys switched off, so the supplier row fails half-way through a registration.
void ConfiguraCesta(int fornecedor, bool fornecedorInexistente = false)
{
    if (fornecedorInexistente)
        ExecutaSQL(QStringLiteral("set session_replication_role = replica"));
    else
        ExecutaSQL(
            QStringLiteral("insert into forn (forparcod) values (:0) on conflict do nothing"),
            fornecedor);
    ExecutaSQL(QStringLiteral(
                   "insert into confcb (confcbempparcod, confcbpromarcascod, confcbproemb, "
                   "confcbproun, confcbproembmaster, confcbproncm, confcbuvedes, confcbuveun, "
                   "confcbuvemult, confcbuvedivunit, confcbestappcod, contcbfpeforparcod, "
                   "contcbestdispven, contcbestdispfv, contcbprecodisp, contcbprecoperccom) values "
                   "(1, 1, 'CX', 'CX', 1, '19059090', 'CESTA', 'CX', 1, 1, 90, :0, 'S', 'N', 'S', "
                   "2)"),
               fornecedor);
    if (fornecedorInexistente)
        ExecutaSQL(QStringLiteral("set session_replication_role = origin"));
}

} // namespace

// Approval with "C": a new basket product from the company's defaults — one stock row, one
// main packaging of volume 1 with the items' weights, a supplier row whose product code is the
// new code, the composition at whole quantities, both prices of the proposal's book at
// 2 × 3,50 + 1 × 10,00 = 17,00 — and the proposal naming it, all with the approval.
TEST_F(FormCestaPropTest, AprovacaoCadastraNovaCesta)
{
    ConfiguraCesta(Usuario);
    auto tela = Abre();
    tela->tbNovoClick(nullptr);
    Campo(*tela, "cbpropdes", QStringLiteral("CESTA FESTA"));
    Campo(*tela, "cbproplpcod", TFixtureVendas::Livro);
    Campo(*tela, "cbpropplpgcod", TFixtureVendas::PlanoColuna1);
    Campo(*tela, "cbproptccod", TFixtureVendas::TipoCobranca);
    Campo(*tela, "cbpropcliparcod", Cliente);
    Campo(*tela, "cbpropcadpro", QStringLiteral("C"));
    Lanca(*tela, 514, QStringLiteral("MACARRAO 500G"), QStringLiteral("3,50"), 2, 25);
    Lanca(*tela, 510, QStringLiteral("ARROZ 5KG"), QStringLiteral("10,00"), 1, 100);
    Responde(QStringLiteral("Proposta gravada com sucesso!"));
    tela->tbGravarClick(nullptr);
    const int codigo = tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger();
    Responde(QStringLiteral("aprovar a(s) proposta(s)"), mrYes);
    Responde(QStringLiteral("Proposta aprovada com sucesso."));
    tela->tbAprovarClick(nullptr);

    const int cesta =
        RetornaValorSQL(QStringLiteral("select cbpropcbprocod from cbprop where cbpropcod = :0"),
                        codigo)
            .AsInteger();
    EXPECT_EQ(cesta, RetornaValorSQL(QStringLiteral("select last_value from seq_pro")).AsInteger());
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select concat_ws('|', p.prodes, p.proemb, (select count(*) from est where "
                  "estprocod = p.procod and estempparcod = 1), (select string_agg(uvetipo || ':' "
                  "|| uvevolume || ':' || uvepesoliq || ':' || uvepesobruto, ' ') from uve_base "
                  "where uveprocod = p.procod), (select string_agg(fpeforparcod || ':' || "
                  "fpecodproforn, ' ') from fpe where fpeprocod = p.procod), (select "
                  "string_agg(cbiitemprocod || ':' || cbiqtde, ' ' order by cbiitemprocod) from "
                  "cbi where cbicbprocod = p.procod), (select string_agg(precolpcod || ':' || "
                  "precovlvendaatual || ':' || precovlvendafuturo, ' ') from preco where "
                  "precoprocod = p.procod)) from pro p where procod = :0"),
              cesta),
        QStringLiteral("CESTA FESTA|CX|1|P:1:6:6.4|%1:%2|510:1 514:2|1:17.0000:17.0000")
            .arg(Usuario)
            .arg(cesta));
    EXPECT_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcbprocod")).AsInteger(), cesta);
    EXPECT_EQ(tela->EditCBDes->Text(), QStringLiteral("CESTA FESTA"));
    EXPECT_TRUE(tela->tbProduzir->Enabled());
}

// Approval with "A": the reference basket's composition replaced (items no longer in the
// proposal leave it), its price in the proposal's book Σ list value × quantity
// (2 × 10,00 + 3 × 3,50 = 30,50) and its weights from the new composition.
TEST_F(FormCestaPropTest, AprovacaoAtualizaCestaReferencia)
{
    auto tela = Abre();
    SalvaArrozEMacarrao(*tela);
    Responde(QStringLiteral("aprovar a(s) proposta(s)"), mrYes);
    Responde(QStringLiteral("Proposta aprovada com sucesso."));
    tela->tbAprovarClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral(
                  "select concat_ws('|', (select string_agg(cbiitemprocod || ':' || cbiqtde, ' ' "
                  "order by cbiitemprocod) from cbi where cbicbprocod = 500), (select "
                  "precovlvendaatual || ':' || precovlvendafuturo from preco where precolpcod = 1 "
                  "and precoprocod = 500), (select uvepesoliq || ':' || uvepesobruto from uve_base "
                  "where uveprocod = 500))")),
              QStringLiteral("510:2 514:3|30.5000:30.5000|11.5:12.2"));
    EXPECT_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropsta")).AsString(),
              QStringLiteral("A"));
}

// A registration that fails — the company without basket defaults, or the supplier row refused
// after the product, stock row and packaging were written — leaves nothing of the approval: the
// proposal still pending with its header as it was, no new product, the failure's text shown.
TEST_F(FormCestaPropTest, AprovacaoQueFalhaNaoGravaNada)
{
    struct Caso
    {
        int fornecedor; // 0: no configuration
        const char *mensagem;
    };
    for (const Caso &c : {Caso{0, "A empresa não tem a configuração da cesta básica"},
                          Caso{99999, "Código informado não cadastrado em"}}) {
        SCOPED_TRACE(c.fornecedor);
        ExecutaSQL(QStringLiteral("delete from confcb"));
        if (c.fornecedor)
            ConfiguraCesta(c.fornecedor, true);
        const QString contagem =
            QStringLiteral("select (select count(*) from pro) || ' ' || (select count(*) from "
                           "cbi) || ' ' || (select count(*) from preco)");
        const QString antes = Texto(contagem);
        auto tela = Abre();
        NovaDaCesta(*tela);
        RemoveItem(*tela, 512);
        Campo(*tela, "cbpropcadpro", QStringLiteral("C"));
        Responde(QStringLiteral("com estoque insuficiente"), mrYes);
        Responde(QStringLiteral("Proposta gravada com sucesso!"));
        tela->tbGravarClick(nullptr);
        const int codigo = tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger();
        Responde(QStringLiteral("aprovar a(s) proposta(s)"), mrYes);
        Responde(QString::fromUtf8(c.mensagem));
        tela->tbAprovarClick(nullptr);
        EXPECT_FALSE(tela->QueryCBProp->EmEdicao());
        EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', cbpropsta, cbpropcbprocod, "
                                       "cbpropacao) from cbprop where cbpropcod = :0"),
                        codigo),
                  QStringLiteral("P|500|INSERT-Tela Proposta Cesta Básica"));
        EXPECT_EQ(Texto(contagem), antes);
        EXPECT_TRUE(tela->tbAprovar->Enabled());
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// "Produzir": the stock critique (10 baskets of 3 × 514 need 30 with 25 available) writes
// nothing; 0, a negative number, text or Cancel end silently; 5 baskets write the order ("AA",
// the proposal's basket and items at whole quantities) and reserve its items; a second one is
// refused, also when another station's order arrives between the question and the write (the
// re-check under the proposal's lock).
TEST_F(FormCestaPropTest, ProducaoDaProposta)
{
    auto tela = Abre();
    SalvaArrozEMacarrao(*tela);
    const int codigo = tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger();
    Responde(QStringLiteral("Proposta ainda não foi aprovada."));
    tela->tbProduzirClick(nullptr);
    Responde(QStringLiteral("aprovar a(s) proposta(s)"), mrYes);
    Responde(QStringLiteral("Proposta aprovada com sucesso."));
    tela->tbAprovarClick(nullptr);

    Responde(QStringLiteral("Tem certeza que deseja produzir a proposta?"), mrYes);
    dialogs.AnswerInput(QStringLiteral("10"));
    Responde(QStringLiteral("Crítica: \r\n** Produto (514) MACARRAO 500G com estoque "
                            "insuficiente.\r\n[Qt.Ven: 30, Qt.Estoque: 25]\r\n\r\nÉ necessário "
                            "substituir o item para prosseguir."));
    tela->tbProduzirClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from op")), QStringLiteral("0"));
    for (const char *resposta : std::initializer_list<const char *>{"0", "-2", "CINCO", nullptr}) {
        Responde(QStringLiteral("Tem certeza que deseja produzir a proposta?"), mrYes);
        if (resposta)
            dialogs.AnswerInput(QString::fromLatin1(resposta));
        else
            dialogs.CancelInput();
        tela->tbProduzirClick(nullptr);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from op")), QStringLiteral("0"));

    Responde(QStringLiteral("Tem certeza que deseja produzir a proposta?"), mrYes);
    dialogs.AnswerInput(QStringLiteral("5"));
    Responde(QStringLiteral("Proposta enviada pra produção com sucesso!"));
    tela->tbProduzirClick(nullptr);
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select concat_ws('|', opempparcod, opsta, opacao, opobs, opcadusuparcod, "
                  "(select string_agg(opiprocod || ':' || opiqtde || ':' || coalesce(opiqtdeate, "
                  "-1), ' ') from opi where opiopcod = opcod), (select string_agg(opimpprocod || "
                  "':' || opimpqtde || ':' || opimpvl, ' ' order by opimpprocod) from opimp where "
                  "opimpopiopcod = opcod)) from op where opcbpropcod = :0"),
              codigo),
        QStringLiteral("1|AA|INSERT - AUTOMATICO POR APROVACAO DA PROPOSTA|LANCADO "
                       "AUTOMATICAMENTE|%1|500:5:-1|510:2:10.0000 514:3:3.5000")
            .arg(Usuario));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtderes, ' ' order "
                                   "by estprocod) from est where estprocod in (510, 514)")),
              QStringLiteral("510:10 514:15"));
    EXPECT_TRUE(tela->tbEtiqueta->Enabled());
    Responde(QStringLiteral("Proposta já enviada para produção!"));
    tela->tbProduzirClick(nullptr);

    // Voided: another try, while a second station sends the proposal meanwhile.
    ExecutaSQL(QStringLiteral("update op set opsta = 'EX'"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [codigo](TForm &) {
        TDatabase outra;
        TestDatabase::Conecta(outra);
        outra.Execute(QStringLiteral("insert into op (opempparcod, opsta, opcbpropcod) values (1, "
                                     "'AA', :0)"),
                      codigo);
        return mrYes;
    });
    dialogs.AnswerInput(QStringLiteral("1"));
    Responde(QStringLiteral("Proposta já enviada para produção!"));
    tela->tbProduzirClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from op where opsta = 'AA'")),
              QStringLiteral("1"));
}
