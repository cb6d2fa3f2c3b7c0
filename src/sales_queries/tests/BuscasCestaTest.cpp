// The basket line's four search dialogs against PostgreSQL on the sales fixture: proposals of
// two creators (one approved), products with awkward descriptions and prices, basket orders of
// two representatives with invoices and a loading; the dialogs driven key by key as the grid
// receives them, and the proposal screen's "&Buscar" and product search wired to them.
#include "core/listings/SQLListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/basket/FormCestaProp.h"
#include "sales_queries/basket/FormCestaPropBusca.h"
#include "sales_queries/basket/FormCestaPropBuscaPro.h"
#include "sales_queries/basket/FormPVCBBusca.h"
#include "sales_queries/basket/FormPVCBBuscaPro.h"
#include "sales_queries/tests/ConsultasTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <memory>

namespace {

constexpr int OutroVendedor = 11;
constexpr int Motorista = 30;
constexpr int Carga = 7;

class BuscasCestaTest : public ConsultasTest
{
protected:
    static void SetUpTestSuite()
    {
        ConsultasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 600")))
            return;
        TFixtureVendas fixture(dbvux());
        auto produto = [&](int codigo, const char *nome, double preco, double estoque) {
            fixture.Produto(
                {codigo,
                 QString::fromUtf8(nome),
                 QStringLiteral("R%1").arg(codigo),
                 QStringLiteral("10063021"),
                 preco,
                 0,
                 0,
                 estoque,
                 0,
                 {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString(), true}}});
        };
        produto(600, "Arroz Tipo 1", 21.9, 40);
        produto(601, "ARROZ PARBOILIZADO", 12.5, 30);
        produto(602, "FEIJAO D'OURO", 7.25, 0);
        produto(603, "MILHO A_B", 3.1, 10);
        produto(604, "MILHO AXB", 3.2, 10);
        produto(605, "OLEO SEM PRECO", 0, 10);
        for (const char *sql :
             {"insert into app (appcod, appdes, appsigla) values (90, 'CESTA BASICA', 'CB')",
              "update est set estappcod = 90", "delete from preco where precoprocod = 605",
              // A sales unit without a unit divisor.
              "update uve_base set uvedivunit = 0 where uveprocod = 603",
              "update cli set climuncodent = 3550308 where cliparcod = 20",
              "insert into usu (usulogin, ususenha, usufunparcod) values ('maria', 'x', 10) on "
              "conflict do nothing",
              "insert into par (parcod, pardes, parfan, parmuncod, parsit) values (11, "
              "'VENDEDOR DOIS', 'DOIS', 3550308, 'A'), (30, 'MOTORISTA ZE', 'ZE', 3550308, 'A')",
              "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 1, 'N')",
              "insert into mot (motparcod) values (30)",
              "insert into car (carcod, carempparcod, carmotparcod) values (7, 1, 30)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ConsultasTest::SetUp();
        for (const char *sql :
             {"delete from cbpropi", "delete from cbprop", "delete from rcapro",
              "update conf set confvenvispedoutven = 'S' where confempparcod = 1"})
            ExecutaSQL(QString::fromLatin1(sql));
        ColunaBuscaAtual = 0;
        OrdemDecrescenteBusca = false;
        Application().OnException = nullptr;
    }

    // A proposal by `criador`, created `minutos` minutes ago.
    static void Proposta(int codigo, int criador, const char *sta, int minutos, int cliente = 0)
    {
        ExecutaSQL(QStringLiteral("insert into cbprop (cbpropcod, cbpropdes, cbpropsta, "
                                  "cbpropcadusuparcod, cbpropcadhorario, cbpropcliparcod, "
                                  "cbpropclinome, cbpropvl, cbpropvlven) values (:0, :1, :2, :3, "
                                  "now() - make_interval(mins => :4), nullif(:5, 0), "
                                  "'PROSPECTO', 100, 90)"),
                   VarArrayOf({codigo, QStringLiteral("CESTA %1").arg(codigo),
                               QString::fromLatin1(sta), criador, minutos, cliente}));
    }

    // A basket order of company 1 for the fixture's client.
    static void PedidoCesta(int pvcod, const char *sta, int vendedor = TFixtureVendas::Vendedor,
                            const Variant &carga = Variant::Null())
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvcanal, "
                                  "pvcarcod, pvvltotal) values (1, :0, :1, :2, :3, :4, :5, :6, "
                                  "'BR', :7, 50)"),
                   VarArrayOf({pvcod, QString::fromLatin1(sta), OpnfVendaC, Cliente, vendedor,
                               TFixtureVendas::PlanoColuna1, TFixtureVendas::TipoCobranca, carga}));
    }

    // A column's values, in the dialog's order.
    static QStringList Valores(TQuery &q, const char *campo)
    {
        QStringList r;
        q.DisableControls();
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QString::fromLatin1(campo)).AsString();
        q.First();
        q.EnableControls();
        return r;
    }

    // The test's own products (600 to 605) of the list, in its order.
    static QStringList Nossos(TQuery &q)
    {
        QStringList r;
        for (const QString &p : Valores(q, "procod"))
            if (p.toInt() >= 600 && p.toInt() <= 605)
                r << p;
        return r;
    }

    static QString Padrao(TQuery &q)
    {
        return q.Params().FindParam(QStringLiteral("0"))->AsString();
    }

    static void Marca(TCheckBox *caixa, bool marcada)
    {
        caixa->SetChecked(marcada);
        caixa->OnClick(caixa);
    }

    static void Sai(TEdit *edit, const QString &texto)
    {
        edit->SetText(texto);
        edit->OnExit(edit);
    }

    static void SalvaImagem(QWidget &w, const char *nome)
    {
        EXPECT_TRUE(w.grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(nome))));
    }
};

} // namespace

// "Minhas propostas" and "Pendente" show the user's own pending proposals, newest first, at
// most 50; without "Pendente" the approved one appears and stays green after a search
// re-targeted on another column (its 'Aprovada' keeps its case); the basket and client filters
// narrow the list; closing keeps the text and column and clears the descending flag.
TEST_F(BuscasCestaTest, BuscaPropostaFiltrosCoresEOrdem)
{
    for (int i = 1; i <= 55; ++i)
        Proposta(1000 + i, Usuario, "P", 100 - i);
    Proposta(2000, Usuario, "A", 1, Cliente);
    Proposta(2001, Cliente, "P", 0);
    ExecutaSQL(QStringLiteral("update cbprop set cbpropcbprocod = 600 where cbpropcod = 1003"));

    TFormCestaPropBusca f;
    f.Show();
    TQuery &q = *f.QueryLoc;
    EXPECT_EQ(f.Caption(), QStringLiteral("Busca Proposta"));
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por CÓDIGO:"));
    ASSERT_EQ(q.RecordCount(), 50);
    const QStringList codigos = Valores(q, "cbpropcod");
    EXPECT_EQ(codigos.first(), QStringLiteral("1055"));
    EXPECT_EQ(codigos.last(), QStringLiteral("1006"));
    const QStringList status = Valores(q, "sta");
    EXPECT_EQ(QSet<QString>(status.begin(), status.end()),
              QSet<QString>{QStringLiteral("Pendente")});

    Marca(f.cbPendente, false);
    EXPECT_EQ(q.FieldByName(QStringLiteral("cbpropcod")).AsInteger(), 2000);
    EXPECT_EQ(q.FieldByName(QStringLiteral("cliente")).AsString(), QStringLiteral("CLIENTE UM"));
    // Typing on the status column re-targets the statement: the literals keep their case.
    ColunaDaBusca(f, "sta");
    DigitaNaBusca(f, QStringLiteral("apr"));
    EXPECT_EQ(Padrao(q), QStringLiteral("%APR%"));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("sta")).AsString(), QStringLiteral("Aprovada"));
    EXPECT_TRUE(q.SQL().Text().contains(QStringLiteral("'Aprovada'")));
    EXPECT_TRUE(f.DestaqueLigado());
    SalvaImagem(f, "FormCestaPropBusca.png");

    // The filters: "%" + the typed text + "%" on the column searched.
    Marca(f.cbMinhasPropostas, false);
    DigitaNaBusca(f, QStringLiteral("\b\b\b"));
    EXPECT_EQ(q.RecordCount(), 50);
    Sai(f.EditCliCod, QString::number(Cliente));
    EXPECT_EQ(f.EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
    EXPECT_EQ(Valores(q, "cbpropcod"), QStringList{QStringLiteral("2000")});
    Sai(f.EditCliCod, QString());
    Sai(f.EditProCod, QStringLiteral("600"));
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("Arroz Tipo 1"));
    EXPECT_EQ(Valores(q, "cbpropcod"), QStringList{QStringLiteral("1003")});

    // Enter chooses; closing keeps the text and column.
    DigitaNaBusca(f, QStringLiteral("pen"));
    OrdemDecrescenteBusca = true;
    QChar enter(13);
    f.DBGridBKeyPress(f.DBGridB, enter);
    EXPECT_TRUE(f.Selecionado);
    EXPECT_EQ(TextoBuscaCestaSalvo, QStringLiteral("PEN"));
    EXPECT_EQ(ColunaListagemSalva, 7);
    EXPECT_FALSE(OrdemDecrescenteBusca);
}

// Typing in the proposal product search: a table of keys on a column against the pattern sent
// and the products found (a blank typed first is dropped, Backspace on nothing searches for
// everything, "," is a decimal point, a quote and "_" match themselves); prices for the
// proposal, a unit price left empty where the unit has no divisor, and the row colours.
TEST_F(BuscasCestaTest, BuscaProdutoPropostaDigitacaoPrecosECores)
{
    TFormCestaPropBuscaPro f;
    f.Proposta = {TFixtureVendas::Livro, Cliente, TFixtureVendas::PlanoColuna1,
                  TFixtureVendas::TipoCobranca};
    f.Show();
    TQuery &q = *f.QueryLoc;
    EXPECT_EQ(f.ColunaSelecionada()->FieldName(), QStringLiteral("prodes"));
    EXPECT_EQ(ColunaBuscaAtual, 10);
    const QStringList todos = Valores(q, "procod");
    EXPECT_TRUE(todos.contains(QStringLiteral("605"))) << "sem preço também";

    struct Caso
    {
        const char *coluna;
        const char16_t *teclas;
        const char16_t *padrao;
        QStringList produtos; // among 600..605, in the list's order
    };
    const Caso casos[] = {
        {"prodes", u"ARR TIPO", u"%ARR%TIPO%", {QStringLiteral("600")}},
        {"prodes", u" arr", u"%ARR%", {QStringLiteral("601"), QStringLiteral("600")}},
        {"prodes", u"\b", u"%", {}},
        {"prodes", u"D'OU", u"%D'OU%", {QStringLiteral("602")}},
        {"prodes", u"A_B", u"%A\\_B%", {QStringLiteral("603")}},
        {"prodes", u"A%B", u"%AB%", {}},
        {"vlven", u"12,5", u"12.5%", {QStringLiteral("601")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QString::fromUtf16(c.teclas).toStdString());
        ColunaDaBusca(f, c.coluna);
        DigitaNaBusca(f, QString::fromUtf16(c.teclas));
        EXPECT_EQ(Padrao(q), QString::fromUtf16(c.padrao));
        const QStringList nossos = Nossos(q);
        if (QString::fromUtf16(c.padrao) == QLatin1String("%"))
            EXPECT_EQ(q.RecordCount(), int(todos.size()));
        else
            EXPECT_EQ(nossos, c.produtos);
    }

    ColunaDaBusca(f, "prodes");
    DigitaNaBusca(f, QStringLiteral("MILHO"));
    ASSERT_TRUE(q.Locate(QStringLiteral("procod"), 603));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("vlvenunit")).IsNull());
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("vlven")).AsFloat(), 3.1);
    DigitaNaBusca(f, QStringLiteral("\b\b\b\b\bD'OU"));
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(f.CorLinha(), clMaroon);

    struct Cor
    {
        double estdisp, promocao, campanha, brinde, percdesc;
        TColor cor;
    };
    const Cor cores[] = {
        {0, 1, 1, 1, 5, clMaroon}, {5, 1, 1, 1, 5, clGreen},      {5, 0, 2, 1, 5, clTeal},
        {5, 0, 0, 1, 5, clBlue},   {5, 0, 0, 0, 5, clWindowText}, {5, 0, 0, 0, 0, clBlack},
    };
    for (const Cor &c : cores)
        EXPECT_EQ(CorProdutoCesta(c.estdisp, c.promocao, c.campanha, c.brinde, c.percdesc), c.cor)
            << c.estdisp << " " << c.promocao;

    // Title click: the typed text searched on the clicked column.
    f.DBGridBTitleClick(f.DBGridB->Columns()[0]);
    EXPECT_EQ(Padrao(q), QStringLiteral("D'OU%"));
    EXPECT_EQ(q.RecordCount(), 0);
}

// The basket-order search: the status boxes as a table, an order listed once per invoice, the
// loading filter with its driver, the representative who sees only his own orders even when
// another representative is typed, and choosing reopening the order screen's query.
TEST_F(BuscasCestaTest, BuscaPedidoCestaFiltros)
{
    PedidoCesta(801, "AP");
    PedidoCesta(802, "AA", TFixtureVendas::Vendedor, Carga);
    PedidoCesta(803, "MP");
    PedidoCesta(804, "MT", OutroVendedor);
    PedidoCesta(805, "FT");
    Nota(9801, OpnfVendaC, 0, 805);
    Nota(9802, OpnfVendaC, 0, 805);
    Item(802, 1, 600, 6001, 2, 10);

    TFormPVCBBusca f;
    f.Show();
    TQuery &q = *f.QueryLoc;
    EXPECT_EQ(Valores(q, "pvcod"),
              (QStringList{QStringLiteral("804"), QStringLiteral("803"), QStringLiteral("802")}));
    ASSERT_TRUE(q.Locate(QStringLiteral("pvcod"), 802));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("pvvltotalate")).AsFloat(), 20);
    EXPECT_EQ(q.FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("VENDA"));
    EXPECT_EQ(TFormPVCBBusca::CorStatus(QStringLiteral("VENDA")), clTeal);
    EXPECT_EQ(TFormPVCBBusca::CorStatus(QStringLiteral("FATURADO")), clGray);

    struct Caso
    {
        bool ap, aa, mp, mt, ft;
        const char *linha;
        QStringList pedidos;
    };
    const Caso casos[] = {
        {false, true, false, false, false, "and pvsta in ('00','AA')", {QStringLiteral("802")}},
        {false, false, false, false, false, "and pvsta in ('00')", {}},
        // One row per invoice.
        {false,
         false,
         false,
         false,
         true,
         "and pvsta in ('00','FT')",
         {QStringLiteral("805"), QStringLiteral("805")}},
        {true,
         false,
         false,
         true,
         false,
         "and pvsta in ('00','AP','MT')",
         {QStringLiteral("804"), QStringLiteral("801")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linha);
        f.cbAP->SetChecked(c.ap);
        f.cbAA->SetChecked(c.aa);
        f.cbMP->SetChecked(c.mp);
        f.cbMT->SetChecked(c.mt);
        Marca(f.cbFT, c.ft);
        EXPECT_TRUE(q.SQL().Text().contains(QString::fromLatin1(c.linha)));
        EXPECT_EQ(Valores(q, "pvcod"), c.pedidos);
    }
    Marca(f.cbFT, true);
    Sai(f.EditNota, QStringLiteral("9802"));
    EXPECT_EQ(Valores(q, "pvcod"), QStringList{QStringLiteral("805")});
    Sai(f.EditNota, QString());

    for (TCheckBox *c : {f.cbAP, f.cbAA, f.cbMP, f.cbMT})
        c->SetChecked(true);
    Marca(f.cbFT, false);
    Sai(f.EditCarCod, QString::number(Carga));
    EXPECT_EQ(f.EditCarMotDes->Text(), QStringLiteral("MOTORISTA ZE"));
    EXPECT_EQ(Valores(q, "pvcod"), QStringList{QStringLiteral("802")});
    Sai(f.EditCarCod, QString());

    // A representative who may not see others' orders: his own even with another typed.
    ExecutaSQL(QStringLiteral("update conf set confvenvispedoutven = 'N' where confempparcod = 1"));
    Sai(f.EditRca, QString::number(OutroVendedor));
    EXPECT_EQ(f.EditRcaDes->Text(), QStringLiteral("VENDEDOR DOIS"));
    EXPECT_EQ(Valores(q, "pvcod"), QStringList());
    Sai(f.EditRca, QString());
    EXPECT_EQ(Valores(q, "pvcod"),
              (QStringList{QStringLiteral("803"), QStringLiteral("802"), QStringLiteral("801")}));

    // Typing on the client column, then choosing: the order screen's query on the order.
    TQuery pv(&dbvux());
    pv.SQL().SetText(QStringLiteral("select * from pv where pvcod=:0  and pvempparcod=:1"));
    f.QueryPV = &pv;
    ColunaDaBusca(f, "cliente");
    DigitaNaBusca(f, QStringLiteral("UM"));
    EXPECT_EQ(Padrao(q), QStringLiteral("%UM%"));
    ASSERT_TRUE(q.Locate(QStringLiteral("pvcod"), 801));
    f.DBGridBDblClick(f.DBGridB);
    EXPECT_TRUE(f.Selecionado);
    ASSERT_TRUE(pv.Active());
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("AP"));
}

// The basket product search: only products with a price row, the representative's product
// list when he has one, the order's plan in the price; its picture.
TEST_F(BuscasCestaTest, BuscaProdutoPedidoCesta)
{
    TFormPVCBBuscaPro f;
    f.Pedido = {TFixtureVendas::Vendedor, Cliente, TFixtureVendas::PlanoColuna1,
                TFixtureVendas::TipoCobranca};
    f.Show();
    TQuery &q = *f.QueryLoc;
    const QStringList todos = Valores(q, "procod");
    EXPECT_TRUE(todos.contains(QStringLiteral("600")));
    EXPECT_FALSE(todos.contains(QStringLiteral("605"))) << "sem preço não aparece";
    ASSERT_TRUE(q.Locate(QStringLiteral("procod"), 601));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("vlven")).AsFloat(), 12.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("uveun")).AsString(), QStringLiteral("UN"));
    ColunaDaBusca(f, "prodes");
    DigitaNaBusca(f, QStringLiteral("ARROZ"));
    EXPECT_EQ(Nossos(q), (QStringList{QStringLiteral("601"), QStringLiteral("600")}));
    SalvaImagem(f, "FormPVCBBuscaPro.png");

    ExecutaSQL(QStringLiteral("insert into rcapro (rcaprorcaparcod, rcaproprocod) values (10, "
                              "600)"));
    f.MontarSQLBusca(QStringLiteral("%"));
    EXPECT_EQ(Nossos(q), QStringList{QStringLiteral("600")});
    QChar esc(27);
    f.DBGridBKeyPress(f.DBGridB, esc);
    EXPECT_FALSE(f.Selecionado);
}

// The proposal screen: "&Buscar" opens the chosen proposal, the product search fills the entry
// line with the chosen product's code, description, price and stock.
TEST_F(BuscasCestaTest, TelaPropostaBuscaEProduto)
{
    Proposta(3000, Usuario, "P", 5, Cliente);
    ExecutaSQL(QStringLiteral("update cbprop set cbproplpcod = 1, cbpropplpgcod = 1, cbproptccod "
                              "= 1 where cbpropcod = 3000"));
    TFormCestaProp tela;
    tela.PodeIncluir = tela.PodeAlterar = tela.PodeExcluir = true;
    tela.Show();
    dialogs.AnswerForm(QStringLiteral("TFormCestaPropBusca"), [this](TForm &form) {
        auto &busca = dynamic_cast<TFormCestaPropBusca &>(form);
        DigitaNaBusca(busca, QStringLiteral("3000"));
        EXPECT_EQ(busca.QueryLoc->RecordCount(), 1);
        busca.DBGridBDblClick(busca.DBGridB);
        return mrOk;
    });
    tela.tbBuscarClick(tela.tbBuscar);
    ASSERT_TRUE(tela.QueryCBProp->Active());
    EXPECT_EQ(tela.QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger(), 3000);

    tela.tbAlterarClick(tela.tbAlterar);
    dialogs.AnswerForm(QStringLiteral("TFormCestaPropBuscaPro"), [this](TForm &form) {
        auto &busca = dynamic_cast<TFormCestaPropBuscaPro &>(form);
        DigitaNaBusca(busca, QStringLiteral("PARBO"));
        EXPECT_EQ(busca.QueryLoc->RecordCount(), 1);
        busca.DBGridBDblClick(busca.DBGridB);
        return mrOk;
    });
    tela.BuscarProduto();
    EXPECT_EQ(tela.EditProCod->Text(), QStringLiteral("601"));
    EXPECT_EQ(tela.EditProDes->Text(), QStringLiteral("ARROZ PARBOILIZADO"));
    EXPECT_EQ(tela.EditValor->Text(), QStringLiteral("12,50"));
    EXPECT_EQ(tela.EditEstQtdeDisp->Text(), QStringLiteral("30"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
