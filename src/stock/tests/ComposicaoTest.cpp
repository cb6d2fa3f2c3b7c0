/*
 * Exercises the product composition screen and its data module against the database, then the
 * deletion rules of the cost item and application screens. The tests insert their own products and
 * rows, queue the answers to the dialogs and lists they expect, run the button handlers, and
 * compare the screen's datasets with what the tables hold. Answers must be queued before the call
 * that raises the dialog. The kit price test skips the screen and drives the data module directly,
 * so that it can make the save fail halfway and repeat it with the same input.
 */
#include "ProducaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "stock/DMComposicaoPro.h"
#include "stock/FormApp.h"
#include "stock/FormCompPro.h"
#include "stock/FormICustoPro.h"

using namespace producao_teste;

namespace {

class ComposicaoTest : public ProducaoTest
{
protected:
    TFormCompPro &Abre() { return AbreTelaAtiva(QStringLiteral("formcomppro"), FormCompPro); }

    // A raw material typed in the panel with its quantity, Enter in "Qtde.".
    static void MateriaPrima(TFormCompPro &f, int codigo, const QString &qtde)
    {
        // Both edits must be filled before the call, since the handler receives no arguments.
        // Setting the texts directly means that the code and the quantity are judged together in
        // this one call.
        f.EditMP->SetText(QString::number(codigo));
        f.EditMPQtde->SetText(qtde);
        f.IncluiMateriaPrima();
    }

    // Reads the stored composition back as "code:quantity" pairs joined by spaces, for example
    // "8002:2". Ordering by raw material code keeps the text independent of the order of
    // insertion, and the coalesce turns the null that string_agg gives over no rows into an empty
    // string.
    static QString Composicao(int procod)
    {
        return Texto(QStringLiteral("select coalesce(string_agg(prompmpcod || ':' || prompmpqtde, "
                                    "' ' order by prompmpcod), '') from promp where prompprocod "
                                    "= :0"),
                     procod);
    }
};

} // namespace

// "&Novo" offers the products without composition that are not raw materials; a raw material
// of cost 0 and, for a "PR" product, one without application are refused; the save writes the
// yield and the rows; "&Buscar" then offers the product, and "&Novo" no longer does.
TEST_F(ComposicaoTest, NovaComposicaoComAsRegrasDaMateriaPrima)
{
    ProdutoProducao(8001, "PR", AppRevenda, 10);
    ProdutoProducao(8002, "PR", AppMateriaPrima, 2.5); // raw material, never finished
    ProdutoProducao(8003, "PR", 0, 1);                 // no application
    ProdutoProducao(8004, "PR", AppRevenda, 0);        // no cost
    TFormCompPro &f = Abre();
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("COMPOSIÇÃO DE PRODUTO[v24.12.19.01]"));
    // The list must hold 8001 and 8004: 8002 is left out as a raw material and 8003 has no
    // application. Product 8004 is offered here although its cost of 0 bars it as a raw material
    // further down.
    EscolheNaListagem(QStringLiteral("8001 8004"), 8001);
    f.tbNovoClick(f.tbNovo);
    ASSERT_EQ(f.Modo(), TFormCompPro::mcNovo);
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("PRODUTO 8001"));
    // A new composition starts with a yield of 1. The test never types one, so the 1 found in
    // proacabado after the save is this initial value.
    EXPECT_EQ(f.DMComposicaoPro->QProAcab->FieldByName(QStringLiteral("proacabqtde")).AsFloat(), 1);

    // 8004 fails on its cost of 0 and 8003 on its missing application, yet both get the same
    // message. The trace tells which product a failure belongs to.
    for (int recusada : {8004, 8003}) {
        SCOPED_TRACE(recusada);
        Responde(QStringLiteral("Informe a Matéria Prima."), mrOk);
        MateriaPrima(f, recusada, QStringLiteral("1"));
    }
    // 8002 is acceptable as a raw material, so the empty quantity is what gets refused here, with
    // a message of its own.
    Responde(QStringLiteral("Informe a Quantidade."), mrOk);
    MateriaPrima(f, 8002, QString());
    // The quantity is typed with a decimal comma. At a cost of 2.5 the total becomes 2.5 × 2.5 =
    // 6.25, shown below as "R$ 6,25".
    MateriaPrima(f, 8002, QStringLiteral("2,5"));
    EXPECT_EQ(f.DMComposicaoPro->QProMP->RecordCount(), 1);
    EXPECT_EQ(f.LabelTotalMP->Caption(), QStringLiteral("R$ 6,25"));
    EXPECT_EQ(f.LabelItens->Caption(), QStringLiteral("Itens: 1"));
    // The same raw material again replaces its quantity.
    MateriaPrima(f, 8002, QStringLiteral("2"));
    EXPECT_EQ(f.DMComposicaoPro->QProMP->RecordCount(), 1);
    SalvaImagemEstoque(f, QStringLiteral("FormCompPro.png"));

    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(f.Modo(), TFormCompPro::mcConsulta);
    // The stored quantity is 2, from the second entry; adding the two entries would have given
    // 4.5.
    EXPECT_EQ(Composicao(8001), QStringLiteral("8002:2"));
    EXPECT_EQ(Numero(QStringLiteral("select proacabqtde from proacabado where proacabprocod = "
                                    "8001")),
              1);
    // 8001 now has a composition, so only 8004 is left for a new one. The 0 stands where a product
    // code would go, and the test moves on to the search without checking a new entry.
    EscolheNaListagem(QStringLiteral("8004"), 0);
    f.tbNovoClick(f.tbNovo);
    EscolheNaListagem(QStringLiteral("8001"), 8001);
    f.tbBuscarClick(f.tbBuscar);
    EXPECT_EQ(f.DMComposicaoPro->QProMP->RecordCount(), 1);
    // A queued answer that no dialog consumed would still be counted here, so this is what proves
    // that the expected refusals really appeared.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A kit or basket takes raw materials without application; a product takes none.
TEST_F(ComposicaoTest, AplicacaoExigidaSoParaProduto)
{
    // The cost of 1 rules out a refusal for lack of cost, which leaves the missing application as
    // the difference between the three cases.
    ProdutoProducao(8003, "PR", 0, 1);
    const struct
    {
        const char *tipo;
        bool aceita;
    } casos[] = {{"PR", false}, {"CB", true}, {"KT", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        // The product type shapes the statement's text, while the raw material's code is bound as
        // its parameter. Finding a row means that the material is accepted.
        EXPECT_EQ(ExisteRegistroSQL(
                      TDMComposicaoPro::SQLMateriaPrima(1, QString::fromLatin1(c.tipo)), 8003),
                  c.aceita);
    }
}

// Altering is refused while an open order has the product; a printed one does not count.
// A yield of 0 stops the save with nothing written; giving up brings the stored one back.
TEST_F(ComposicaoTest, AlteracaoComOrdemAbertaERendimento)
{
    ProdutoProducao(8001, "PR", AppRevenda, 10);
    ProdutoProducao(8002, "PR", AppMateriaPrima, 2);
    // The stored yield of 4 and quantity of 3 differ from the 0 and 5 entered later, so each check
    // below can tell stored values from typed ones.
    ExecutaSQL(QStringLiteral("insert into proacabado values (8001, 4)"));
    ExecutaSQL(QStringLiteral("insert into promp values (8001, 8002, 3)"));
    const int aberta = Ordem(8001, "AA");
    TFormCompPro &f = Abre();
    EscolheNaListagem(QStringLiteral("8001"), 8001);
    f.tbBuscarClick(f.tbBuscar);
    Responde(QStringLiteral("Essa composição não pode ser alterada pois existe estoque da mesma "
                            "a ser produzido."),
             mrOk);
    f.tbAlterarClick(f.tbAlterar);
    EXPECT_EQ(f.Modo(), TFormCompPro::mcConsulta);

    // The order is changed directly in the database while the screen stays open. The second click
    // succeeds only if the open orders are looked up again at that moment.
    ExecutaSQL(QStringLiteral("update op set opsta = 'SP' where opcod = :0"), aberta);
    f.tbAlterarClick(f.tbAlterar);
    ASSERT_EQ(f.Modo(), TFormCompPro::mcAlteracao);
    f.DMComposicaoPro->QProAcab->FieldByName(QStringLiteral("proacabqtde")).SetAsFloat(0);
    // This leaves a pending quantity of 5 beside the invalid yield, so the refused save has a
    // valid change that it must hold back too.
    MateriaPrima(f, 8002, QStringLiteral("5"));
    RespondeContendo(QStringLiteral("deve ser maior que zero"), mrOk);
    f.tbGravarClick(f.tbGravar);
    // After the refusal the screen stays in alteration mode, with the entry still open for
    // correction, and both tables keep their old values.
    EXPECT_EQ(f.Modo(), TFormCompPro::mcAlteracao);
    EXPECT_EQ(Composicao(8001), QStringLiteral("8002:3"));
    EXPECT_EQ(Numero(QStringLiteral("select proacabqtde from proacabado where proacabprocod = "
                                    "8001")),
              4);

    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.Desiste();
    EXPECT_EQ(f.Modo(), TFormCompPro::mcConsulta);
    // These read the screen's datasets, not the tables: the typed 0 and 5 must have given way to
    // the stored 4 and 3.
    EXPECT_EQ(f.DMComposicaoPro->QProAcab->FieldByName(QStringLiteral("proacabqtde")).AsFloat(), 4);
    EXPECT_EQ(f.DMComposicaoPro->QProMP->FieldByName(QStringLiteral("prompmpqtde")).AsFloat(), 3);
}

// A kit of 2 × 2,50 + 3 × 1,00 gets 8,00 in a book that has no price for it; a book that has
// one is untouched; the production cost adds the cost items. A failure while writing the price
// leaves neither the composition nor the price.
TEST_F(ComposicaoTest, PrecoDoKitNaMesmaTransacao)
{
    ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf) values (7601, 'LIVRO 1', "
                              "'GO'), (7602, 'LIVRO 2', 'GO') on conflict do nothing"));
    ProdutoProducao(8010, "KT", AppRevenda, 0);
    ProdutoProducao(8011, "PR", AppMateriaPrima, 2.5);
    ProdutoProducao(8012, "PR", AppMateriaPrima, 1);
    // Book 7601 prices both raw materials but not the kit, while 7602 already has the kit at 99.
    // The current and future prices differ, so the two computed kit prices can be told apart.
    ExecutaSQL(QStringLiteral(
        "insert into preco (precolpcod, precoprocod, precodisp, precoperccom, precovlvendaatual, "
        "precovlvendafuturo) values (7601, 8011, 'S', 3, 2.5, 2.6), (7601, 8012, 'N', 4, 1, "
        "1.1), (7602, 8010, 'S', 0, 99, 99)"));
    ExecutaSQL(QStringLiteral("insert into icp (icpcod, icpdes) values (1, 'MAO DE OBRA')"));
    // Shared by the failing and the successful run so that both save exactly the same entry. The
    // appended record holds the yield, and the last argument of each raw material is its unit
    // cost.
    const auto compoe = [](TDMComposicaoPro &dm) {
        dm.Abre(8010);
        dm.QProAcab->Append();
        dm.RegistraMateriaPrima(8011, 2, QStringLiteral("A"), QString(), QString(), 0, 2.5);
        dm.RegistraMateriaPrima(8012, 3, QStringLiteral("B"), QString(), QString(), 0, 1);
        dm.RegistraItemCusto(1, QStringLiteral("MAO DE OBRA"), 0.75);
    };
    {
        // A price that cannot be written (its book was made read-only for the test).
        ExecutaSQL(QStringLiteral(
            "create function f_teste_recusa_preco() returns trigger language plpgsql as $$ "
            "begin raise exception 'preço recusado'; end $$"));
        // The condition limits the refusal to the kit's own price. The kit's row in book 7602 was
        // inserted before the trigger existed, so the setup is not affected.
        ExecutaSQL(QStringLiteral("create trigger preco_recusa before insert on preco for each "
                                  "row when (new.precoprocod = 8010) execute function "
                                  "f_teste_recusa_preco()"));
        TDMComposicaoPro dm;
        compoe(dm);
        EXPECT_THROW(dm.Gravar(), EDatabaseError);
        // The trigger goes first because PostgreSQL will not drop a function that a trigger still
        // depends on. Both must be gone before the second save.
        ExecutaSQL(QStringLiteral("drop trigger preco_recusa on preco"));
        ExecutaSQL(QStringLiteral("drop function f_teste_recusa_preco()"));
        // The price insert is what fails, so finding no rows here or in proacabado shows that the
        // composition was rolled back along with it.
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from promp where prompprocod = 8010")),
                  0);
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from proacabado where proacabprocod = "
                                         "8010")),
                  0);
        EXPECT_TRUE(dm.QProMP->UpdatesPending()); // kept as typed
    }
    TDMComposicaoPro dm;
    compoe(dm);
    const TTotaisComposicao t = dm.Totais();
    // Raw materials give 2 × 2.5 + 3 × 1 = 8, and the labour item of 0.75 brings production to
    // 8.75.
    EXPECT_DOUBLE_EQ(t.CustoMateriaPrima, 8);
    EXPECT_DOUBLE_EQ(t.CustoProducao, 8.75);
    dm.Gravar();
    // The current price is 2 × 2.5 + 3 × 1 = 8 and the future one 2 × 2.6 + 3 × 1.1 = 8.5. The
    // 0.75 of labour is not part of either. The "N" and the 4 match the row of raw material 8012.
    EXPECT_EQ(Texto(QStringLiteral("select precovlvendaatual || '/' || precovlvendafuturo || '/' "
                                   "|| precodisp || '/' || precoperccom || '/' || acao from "
                                   "preco where precolpcod = 7601 and precoprocod = 8010")),
              QStringLiteral("8.0000/8.5000/N/4/INSERÇÃO"));
    EXPECT_EQ(Numero(QStringLiteral("select precovlvendaatual from preco where precolpcod = 7602 "
                                    "and precoprocod = 8010")),
              99);
    EXPECT_FALSE(dm.QProMP->UpdatesPending());
}

// A cost item charged by a composition or by an order, and an application of a stock row,
// are not deleted.
TEST_F(ComposicaoTest, ExclusoesRecusadasEnquantoUsados)
{
    ProdutoProducao(8001, "PR", AppRevenda, 10);
    ExecutaSQL(QStringLiteral("insert into icp (icpcod, icpdes) values (1, 'MAO DE OBRA'), (2, "
                              "'ENERGIA'), (3, 'EMBALAGEM')"));
    ExecutaSQL(QStringLiteral("insert into proicp values (8001, 1, 0.5)"));
    const int op = Ordem(8001, "AA");
    // Item 1 is now charged by a composition and item 2 only by an order, while item 3 is used by
    // neither and can be deleted.
    ExecutaSQL(QStringLiteral("insert into opiicp values (:0, 8001, 2, 0.3)"), op);

    TFormICustoPro &icp = AbreTelaAtiva(QStringLiteral("formicustoprod"), FormICustoPro);
    auto *excluir = icp.findChild<TToolButton *>(QStringLiteral("tbExcluir"));
    ASSERT_NE(excluir, nullptr);
    // A null message marks the item whose deletion goes through. It selects both the dialog to
    // expect and whether the row must survive.
    const struct
    {
        int codigo;
        const char *mensagem;
    } casos[] = {
        {1, "Exclusão Rejeitada. Ítem de Custo está sendo utilizado em Composição de Produto!"},
        {2, "Exclusão Rejeitada. Ítem de Custo está sendo utilizado em Ordem de Produção!"},
        {3, nullptr}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        // The query is closed and reopened because the new parameter takes effect only when it
        // runs again; the button then acts on the record loaded.
        icp.Dados()->Close();
        icp.Dados()->Params()[0].SetAsInteger(c.codigo);
        icp.Dados()->Open();
        if (c.mensagem)
            Responde(QString::fromUtf8(c.mensagem), mrOk);
        else
            RespondeContendo(QStringLiteral("o ítem de custo."), mrYes);
        Clica(excluir);
        EXPECT_EQ(
            ExisteRegistroSQL(QStringLiteral("select 1 from icp where icpcod = :0"), c.codigo),
            c.mensagem != nullptr);
    }

    TFormApp &app = AbreTelaAtiva(QStringLiteral("formapp"), FormApp);
    EXPECT_EQ(app.Caption().section(QStringLiteral(" - "), 0, 0),
              QStringLiteral("Manutenção de Aplicações de Produtos"));
    app.QueryCadastro->Close();
    app.QueryCadastro->Params()[0].SetAsInteger(AppRevenda);
    app.QueryCadastro->Open();
    // Product 8001, created at the top with AppRevenda, is what keeps this application in use.
    Responde(QStringLiteral("Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!"),
             mrOk);
    app.tbExcluirClick(app.tbExcluir);
    EXPECT_TRUE(
        ExisteRegistroSQL(QStringLiteral("select 1 from app where appcod = :0"), AppRevenda));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
