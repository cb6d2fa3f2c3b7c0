// The price-book pricing screen on the price grid's fixture: book 101 of company 1 with book
// 102 derived from it, book 201 of company 2; rice, beans (no tax rule) and salt in line.
#include "FormPrecificacaoLivroTestSupport.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "products/PoliticaPrecoVarejo.h"
#include "shell/RegistroWindows.h"
#include "testsupport/VisualizadorTeste.h"

#include <QTemporaryDir>

namespace {

// The rows of the base book and of the book derived from it, each product's derived book
// after its base; a product without a price row shows empty prices; an untaxed product is
// marked so; the other company's book lists its own stock rows; the mark filter narrows.
TEST_F(FormPrecificacaoLivroTest, SelecaoDoLivroBaseEDerivados)
{
    TFormPrecificacaoLivro &f = Tela();
    EXPECT_EQ(f.Panel5->Caption(), QStringLiteral("PRECIFICAÇÃO VAREJO [v26.08.19.01]"));
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Precificação Livro - [")));
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheet1);
    EXPECT_EQ(f.FrameFormPrecoFiltros1->EditLPCod->Text(),
              VarToStr(RetornaValorSQL(QStringLiteral("select min(lpcod) from lp"))));
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_EQ(f.DBGrid2->Columns().Count(), 38);
    EXPECT_EQ(f.DBGrid2->Columns()[28]->Title().Caption(), QStringLiteral("% Markup Ideal"));

    f.FrameFormPrecoFiltros1->EditLPCod->SetText(QString::number(LivroSP));
    f.bbSel->Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheet2);
    EXPECT_TRUE(f.tbAlterar->Enabled());
    using L = QList<std::pair<int, int>>;
    EXPECT_EQ(Linhas(f), L({{Arroz, LivroSP},
                            {Arroz, LivroVinc},
                            {Feijao, LivroSP},
                            {Feijao, LivroVinc},
                            {Sal, LivroSP},
                            {Sal, LivroVinc}}));
    ASSERT_TRUE(Vai(f, Sal, LivroSP));
    EXPECT_TRUE(Campo(f, "precoprocod").IsNull());
    EXPECT_TRUE(Campo(f, "precovlvendaatual").IsNull());
    EXPECT_DOUBLE_EQ(Campo(f, "precopercdespfixa").AsFloat(), 3); // the company's
    EXPECT_EQ(Campo(f, "tem_trib").AsString(), QStringLiteral("S"));
    ASSERT_TRUE(Vai(f, Feijao, LivroSP));
    EXPECT_EQ(Campo(f, "tem_trib").AsString(), QStringLiteral("N"));
    EXPECT_EQ(Campo(f, "chkGravaPercFrete").AsString(), QStringLiteral("S"));
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    EXPECT_EQ(Campo(f, "chk").AsString(), QStringLiteral("X"));
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(Campo(f, "precoantvlvenda").AsFloat(), 140);

    f.cbPrecodisp->SetChecked(true);
    f.bbSel->Click();
    EXPECT_EQ(Linhas(f), L({{Arroz, LivroSP}}));
    f.cbPrecodisp->SetChecked(false);

    f.FrameFormPrecoFiltros1->EditLPCod->SetText(QString::number(LivroRJ));
    f.bbSel->Click();
    EXPECT_EQ(Linhas(f), L({{Arroz, LivroRJ}}));
    EXPECT_EQ(Campo(f, "estempparcod").AsInteger(), 2);
}

// No book, a book 0 or several books: the message on the "Filtros" page, nothing selected.
TEST_F(FormPrecificacaoLivroTest, SemLivroBaseNaoSeleciona)
{
    TFormPrecificacaoLivro &f = Tela();
    TFrameFormPrecoFiltros &q = *f.FrameFormPrecoFiltros1;
    for (const char *texto : {"", "0", "VÁRIOS"}) {
        // Left empty, so that leaving it looks nothing up.
        q.EditLPCod->SetText(QString());
        q.EditFamCod->SetFocus();
        q.EditLPCod->SetText(QString::fromUtf8(texto));
        q.EditLPDes->SetText(QStringLiteral("101,201"));
        f.PageControl1->SetActivePage(f.TabSheet2);
        Responde(QStringLiteral("Selecione o livro de preço base"), mrOk);
        f.bbSel->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << texto;
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheet1) << texto;
        EXPECT_FALSE(f.QueryPreco->Active()) << texto;
    }
}

// The price masks follow the company's decimals (at least one).
TEST_F(FormPrecificacaoLivroTest, MascaraDePreco)
{
    for (auto [casas, mascara] :
         {std::pair{0, "#,##0.0"}, std::pair{1, "#,##0.0"}, std::pair{3, "#,##0.000"}}) {
        ExecutaSQL(QStringLiteral("update conf set confnumcasadecpreco = :0"), Variant(casas));
        TFormPrecificacaoLivro &f = Tela();
        for (const char *campo : {"precovlvendafuturo", "precovlvendaatual", "vlvendaideal"})
            EXPECT_EQ(Campo(f, campo).DisplayFormat(), QString::fromLatin1(mascara))
                << casas << campo;
        delete FormPrecificacaoLivro.data();
    }
}

// The calculated columns are the cost and retail policies' results; the ideal price is the
// purchase cost raised by the ideal markup, whatever the ideal margin says.
TEST_F(FormPrecificacaoLivroTest, ColunasCalculadasSaoAsDasPoliticas)
{
    ExecutaSQL(QStringLiteral("update est set estcustocompra = 100 where estprocod = 900"));
    ExecutaSQL(QStringLiteral("update preco set precomarkupideal = 40, precomargideal = 77, "
                              "precoperccomercial = 1 where precolpcod = 101 and precoprocod = "
                              "900"));
    TFormPrecificacaoLivro &f = Seleciona();
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));

    TPoliticaCustoContabil custo;
    custo.CustoCompra = 100;
    custo.VlCredICMS = 12;
    custo.VlCredPisCofins = 9.25;
    custo.AproveitaCredICMS = true;
    TPoliticaPrecoVarejo p;
    p.VlCustoCompra = 100;
    p.VlCustoContabil = custo.CustoContabil();
    p.DespesasVenda() = {3, 2, 1, 0};
    p.Impostos() = {18, 1.65, 7.6, 0.1, 0, 0, 0, 0.9, 0};
    p.Previsao() = {1.2, 1.08, 3};
    p.SetMarkupIdeal(40);
    p.VlPrecoFuturo = 150;
    p.VlPrecoAtual = 140;
    const std::pair<const char *, double> esperados[] = {{"CredICMS", custo.CredICMS()},
                                                         {"custoContabil", custo.CustoContabil()},
                                                         {"percfederal", 9.25},
                                                         {"pmz", p.VlPMZ()},
                                                         {"vlvendaideal", 140},
                                                         {"margfuturo", p.PercMargemFuturo()},
                                                         {"margatual", p.PercMargemAtual()},
                                                         {"markupatual", 40},
                                                         {"precofinalcomibs", p.VlPrecoFinal()}};
    for (const auto &[campo, valor] : esperados)
        EXPECT_NEAR(Campo(f, campo).AsFloat(), valor, 1e-9) << campo;
}

// Consulting: the price grid read-only; altering: the derived book's ideal margin and future
// price and every cell of an untaxed row stay read-only.
TEST_F(FormPrecificacaoLivroTest, RegrasDeLinhaNosDoisEstados)
{
    TFormPrecificacaoLivro &f = Seleciona();
    EXPECT_TRUE(f.DBGrid2->ReadOnly());
    f.tbAlterar->Click();
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.bbSel->Enabled());
    EXPECT_FALSE(f.tbSair->Enabled());
    EXPECT_FALSE(f.FrameFormPrecoFiltros1->gbProduto->Enabled());
    struct Caso
    {
        int produto, livro;
        bool grade, margem;
    };
    for (const Caso &c : {Caso{Arroz, LivroSP, false, false}, Caso{Arroz, LivroVinc, false, true},
                          Caso{Feijao, LivroSP, true, false}}) {
        ASSERT_TRUE(Vai(f, c.produto, c.livro));
        EXPECT_EQ(f.DBGrid2->ReadOnly(), c.grade) << c.produto << c.livro;
        EXPECT_EQ(f.DBGrid2->Columns()[27]->ReadOnly(), c.margem) << c.produto << c.livro;
        EXPECT_EQ(f.DBGrid2->Columns()[30]->ReadOnly(), c.margem) << c.produto << c.livro;
    }
    // Rows are neither added nor removed.
    const int linhas = f.QueryPreco->RecordCount();
    EXPECT_THROW(f.QueryPreco->Append(), EAbort);
    EXPECT_THROW(f.QueryPreco->Delete(), EAbort);
    EXPECT_EQ(f.QueryPreco->RecordCount(), linhas);
}

// The save, case by case on a fresh selection of book 101 (or of its fixture's changes): what
// reaches preco, est and fpe.
TEST_F(FormPrecificacaoLivroTest, GravacaoPorCaso)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TFormPrecificacaoLivro &)> altera;
        const char *consulta; // of the price row; nullptr: the beans' supplier row, or
                              // every table unchanged when nothing is expected
        const char *esperado;
        int produto = Arroz;
    };
    auto preco = [](const char *colunas, int livro, int produto) {
        return QStringLiteral("select concat_ws('|', ") + QString::fromLatin1(colunas) +
               QStringLiteral(") from preco where precolpcod = ") + QString::number(livro) +
               QStringLiteral(" and precoprocod = ") + QString::number(produto);
    };
    const QString fpe = QStringLiteral("select concat_ws('|', fpefrete::numeric(9,4), "
                                       "fpefretetipovalor) from fpe where fpeprocod = 901");
    const QList<Caso> casos{
        {"nada marcado", [](TFormPrecificacaoLivro &) {}, nullptr, ""},
        {"so a marca insere",
         [](TFormPrecificacaoLivro &f) {
             ASSERT_TRUE(Vai(f, Sal, LivroSP));
             f.DBGrid1DblClick(f.DBGrid1);
         },
         "precodisp, acao, coalesce(precopercdespfixa::text, 'nulo'), precocadusuparcod is not "
         "null, precocadhorario is not null",
         "S|INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO|nulo|t|t", Sal},
        {"quarta casa do preco",
         [](TFormPrecificacaoLivro &f) {
             ASSERT_TRUE(Vai(f, Arroz, LivroSP));
             Muda(f, "precovlvendafuturo", Variant(150.0004));
         },
         "precovlvendafuturo, acao", "150.0004|ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO"},
        {"so comissao mantem o preco anterior e a despesa fixa nula",
         [](TFormPrecificacaoLivro &f) {
             ASSERT_TRUE(Vai(f, Arroz, LivroSP));
             Muda(f, "precoperccom", Variant(4.0));
         },
         "precoperccom, coalesce(precoantvlvenda::text, 'nulo'), coalesce(precoanthorario::text, "
         "'nulo'), coalesce(precopercdespfixa::text, 'nulo'), precoaltusuparcod is not null",
         "4|nulo|nulo|nulo|t"},
        {"preco atual guarda o anterior",
         [](TFormPrecificacaoLivro &f) {
             ASSERT_TRUE(Vai(f, Arroz, LivroSP));
             Muda(f, "precovlvendaatual", Variant(141.0));
             Muda(f, "precomarkupideal", Variant(35.5));
         },
         "precovlvendaatual, precoantvlvenda, precoanthorario is not null, precomarkupideal",
         "141.0000|140.0000|t|35.5"},
        {"frete em percentual",
         [](TFormPrecificacaoLivro &f) {
             ASSERT_TRUE(Vai(f, Feijao, LivroSP));
             Muda(f, "estvlnfultentr", Variant(200.0));
             Muda(f, "estvlfreteultentr", Variant(5.0));
         },
         nullptr, "2.5000|P"},
        {"frete em valor",
         [](TFormPrecificacaoLivro &f) {
             ASSERT_TRUE(Vai(f, Feijao, LivroSP));
             Muda(f, "chkGravaPercFrete", Variant(QStringLiteral("N")));
             Muda(f, "estvlnfultentr", Variant(200.0));
             Muda(f, "estvlfreteultentr", Variant(5.0));
         },
         nullptr, "5.0000|V"},
        {"entrada zero nao grava fpe",
         [](TFormPrecificacaoLivro &f) {
             ASSERT_TRUE(Vai(f, Feijao, LivroSP));
             Muda(f, "estvlnfultentr", Variant(0.0));
             Muda(f, "estvlfreteultentr", Variant(5.0));
         },
         nullptr, "P"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp(); // the fixture's rows again
        ExecutaSQL(QStringLiteral("update conf set confnumcasadecpreco = 4"));
        const QString antes = Tabelas();
        TFormPrecificacaoLivro &f = Seleciona();
        f.tbAlterar->Click();
        c.altera(f);
        Grava(f);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_FALSE(f.tbGravar->Enabled());
        EXPECT_FALSE(f.PanelProgress->isVisibleTo(&f));
        if (c.consulta)
            EXPECT_EQ(VarToStr(RetornaValorSQL(preco(c.consulta, LivroSP, c.produto))),
                      QString::fromUtf8(c.esperado));
        else if (*c.esperado)
            EXPECT_EQ(VarToStr(RetornaValorSQL(fpe)), QString::fromUtf8(c.esperado));
        else
            EXPECT_EQ(Tabelas(), antes);
        for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next())
            EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));
        delete FormPrecificacaoLivro.data();
    }
}

// A freight typed on the base book and then on the derived one: both rows carry the last
// value and the stock row gets it once.
TEST_F(FormPrecificacaoLivroTest, CustoDoProdutoEmDoisLivrosGravaUmValor)
{
    TFormPrecificacaoLivro &f = Seleciona();
    f.tbAlterar->Click();
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    Muda(f, "estvlfreteultentr", Variant(7.0));
    ASSERT_TRUE(Vai(f, Arroz, LivroVinc));
    EXPECT_DOUBLE_EQ(Campo(f, "estvlfreteultentr").AsFloat(), 7);
    Muda(f, "estvlfreteultentr", Variant(8.0));
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    EXPECT_DOUBLE_EQ(Campo(f, "estvlfreteultentr").AsFloat(), 8);
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N"));
    ASSERT_TRUE(Vai(f, Feijao, LivroSP));
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));
    Grava(f);
    EXPECT_EQ(VarToStr(RetornaValorSQL(QStringLiteral(
                  "select string_agg(round(estvlfreteultentr, 4)::text, '|' order by "
                  "estempparcod) from est where estprocod = 900"))),
              QStringLiteral("8.0000|0.0000"));
}

// A refusal at the third of five changed rows writes nothing; every mark stays and the screen
// stays altering on its row.
TEST_F(FormPrecificacaoLivroTest, FalhaNaGravacaoNaoGravaNada)
{
    ExecutaSQL(QStringLiteral("alter table preco add constraint preco_teste_falha check "
                              "(precovlvendafuturo <> 999)"));
    struct TRemove
    {
        ~TRemove()
        {
            ExecutaSQL(
                QStringLiteral("alter table preco drop constraint if exists preco_teste_falha"));
        }
    } remove;
    const QString antes = Tabelas();
    TFormPrecificacaoLivro &f = Seleciona();
    f.tbAlterar->Click();
    const QList<std::tuple<int, int, double>> linhas{{Arroz, LivroSP, 151},
                                                     {Arroz, LivroVinc, 152},
                                                     {Feijao, LivroSP, 999},
                                                     {Feijao, LivroVinc, 51},
                                                     {Sal, LivroSP, 52}};
    for (const auto &[produto, livro, valor] : linhas) {
        ASSERT_TRUE(Vai(f, produto, livro));
        Muda(f, "precovlvendafuturo", Variant(valor));
    }
    ASSERT_TRUE(Vai(f, Feijao, LivroVinc));
    Responde(QStringLiteral("Tem certeza que deseja gravar essa precificação?"), mrYes);
    EXPECT_THROW(f.tbGravarClick(f.tbGravar), Exception);
    EXPECT_EQ(Tabelas(), antes);
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.EmLote);
    EXPECT_FALSE(f.PanelProgress->isVisibleTo(&f));
    EXPECT_EQ(Campo(f, "procod").AsInteger(), Feijao);
    EXPECT_EQ(Campo(f, "lpcod").AsInteger(), LivroVinc);
    for (const auto &[produto, livro, valor] : linhas) {
        ASSERT_TRUE(Vai(f, produto, livro));
        EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N")) << produto << livro;
    }
    // Corrected, the same save writes them all.
    ASSERT_TRUE(Vai(f, Feijao, LivroSP));
    Muda(f, "precovlvendafuturo", Variant(50.0));
    Grava(f);
    EXPECT_EQ(VarToStr(RetornaValorSQL(QStringLiteral(
                  "select string_agg(precovlvendafuturo::numeric(9,0)::text, '|' order by "
                  "precoprocod, precolpcod) from preco where precolpcod in (101, 102)"))),
              QStringLiteral("151|152|50|51|52"));
}

// Marks: a double click or a space toggles the row; the mark column's title marks and unmarks
// every row; unmarking rows that were never marked leaves nothing to save.
TEST_F(FormPrecificacaoLivroTest, MarcasPorCliqueEspacoETitulo)
{
    TFormPrecificacaoLivro &f = Seleciona();
    f.DBGrid1DblClick(f.DBGrid1);
    EXPECT_EQ(Campo(f, "chk").AsString(), QStringLiteral("X")); // consulting: nothing
    f.tbAlterar->Click();
    ASSERT_TRUE(Vai(f, Feijao, LivroSP));
    f.DBGrid1->SetFocus();
    QTest::keyClick(f.DBGrid1, Qt::Key_Space);
    EXPECT_EQ(Campo(f, "chk").AsString(), QStringLiteral("X"));
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N"));
    TColumn *titulo = f.DBGrid1->Columns()[0];
    f.DBGrid1TitleClick(titulo);
    EXPECT_EQ(titulo->Title().Caption(), QStringLiteral("X"));
    EXPECT_EQ(Campo(f, "procod").AsInteger(), Feijao);
    for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next())
        EXPECT_EQ(Campo(f, "chk").AsString(), QStringLiteral("X"));
    f.DBGrid1TitleClick(titulo);
    EXPECT_EQ(titulo->Title().Caption(), QStringLiteral(" "));
    const QString antes = Preco(LivroVinc, Arroz, "precodisp");
    Grava(f);
    // Rice in book 101 lost its mark; the never marked rows were not written.
    EXPECT_EQ(Preco(LivroSP, Arroz, "precodisp"), QStringLiteral("N"));
    EXPECT_EQ(Preco(LivroVinc, Arroz, "precodisp"), antes);
    EXPECT_EQ(Preco(LivroSP, Sal, "precodisp"), QString());
}

// Closing while altering asks: Cancel stays, No closes with the tables untouched.
TEST_F(FormPrecificacaoLivroTest, FecharAlterando)
{
    const QString antes = Tabelas();
    TFormPrecificacaoLivro &f = Seleciona();
    f.tbAlterar->Click();
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    Muda(f, "precovlvendaatual", Variant(199.0));
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    f.Close();
    ASSERT_FALSE(FormPrecificacaoLivro.isNull());
    EXPECT_TRUE(f.isVisible());
    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormPrecificacaoLivro.isNull() || !FormPrecificacaoLivro->isVisible());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Tabelas(), antes);
}

// The price range applies to the values the grid shows: the ideal price driven by the markup.
TEST_F(FormPrecificacaoLivroTest, FiltroDePrecoIdealUsaOValorDaGrade)
{
    ExecutaSQL(QStringLiteral("update est set estcustocompra = 100 where estprocod = 900"));
    ExecutaSQL(QStringLiteral("update preco set precomarkupideal = 40 where precoprocod = 900"));
    TFormPrecificacaoLivro &f = Tela();
    TFrameFormPrecoFiltros &q = *f.FrameFormPrecoFiltros1;
    q.EditLPCod->SetText(QString::number(LivroSP));
    q.cbPrecoCampo->SetItemIndex(2);
    q.FrameValorMinMax1->cbFlag->SetItemIndex(2);
    q.FrameValorMinMax1->cbFlagChange(q.FrameValorMinMax1->cbFlag);
    q.FrameValorMinMax1->EditVlIni->SetText(QStringLiteral("139,99"));
    q.FrameValorMinMax1->EditVlFim->SetText(QStringLiteral("140,01"));
    f.bbSel->Click();
    EXPECT_EQ(Linhas(f), (QList<std::pair<int, int>>{{Arroz, LivroSP}, {Arroz, LivroVinc}}));
}

// Both reports ask the viewer with the frame's 17 values in order and the chosen format; the
// list needs rows; the change report records its moment for the user.
TEST_F(FormPrecificacaoLivroTest, RelatoriosDeAlteracaoDePreco)
{
    TVisualizadorTeste visualizador({QStringLiteral("ov_atualizacao_preco_produto")});
    const QList<QStringList> &iniciados = visualizador.Iniciados;

    TFormPrecificacaoLivro &f = Tela();
    Responde(QStringLiteral("Não há nada a ser exportado"), mrOk);
    f.bbImprLista->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(iniciados.isEmpty());

    TFrameFormPrecoFiltros &q = *f.FrameFormPrecoFiltros1;
    q.EditLPCod->SetText(QString::number(LivroSP));
    q.EditFamCod->SetText(QStringLiteral("7"));
    q.EditProCod->SetText(QStringLiteral("VÁRIOS"));
    q.EditProDes->SetText(QStringLiteral("900,901"));
    // Several companies chosen: the code box says "VÁRIOS", the description holds their codes.
    q.EditEmpCod->SetText(QStringLiteral("VÁRIOS"));
    q.EditEmpDes->SetText(QStringLiteral("1,2"));
    q.CBQ->SetChecked(false);
    q.DTI_Prod->SetDate(QDate(2026, 1, 2));
    q.DTF_Prod->SetDate(QDate(2026, 3, 4));
    q.DTI_Preco->SetDate(QDate(2026, 5, 6));
    q.DTF_Preco->SetDate(QDate(2026, 7, 8));
    q.EditUFSigla->SetText(QStringLiteral("SP"));
    // The viewer's own window (the file formats wait for the viewer's end, a real process).
    f.rgFormato->SetItemIndex(0);
    const QStringList esperado{QStringLiteral("P_USU=") + QString::number(Sessao.CodigoUsuario),
                               "P_DTQD=N",
                               "P_DTDE=2026-01-02",
                               "P_DTATE=2026-03-04",
                               "P_FORN=0",
                               "P_LPCOD=101",
                               "P_FAMCOD=7",
                               "P_DEPPCOD=0",
                               "P_SECPCOD=0",
                               "P_CATCOD=0",
                               "P_SCATCOD=0",
                               "P_MARCASCOD=0",
                               "P_UF=SP",
                               "P_EMPCOD=1,2",
                               "P_UDTDE=2026-05-06",
                               "P_UDTATE=2026-07-08",
                               "P_UDTQD=S"};
    f.bbImprimirAlteracaoPreco->Click();
    ASSERT_EQ(iniciados.size(), 1);
    EXPECT_EQ(iniciados[0].mid(4, 3),
              QStringList({QDir(ProgramFolder()).filePath(QStringLiteral("relatorios/")) +
                               "ov_atualizacao_preco_produto",
                           "VIS", "N"}));
    EXPECT_EQ(iniciados[0].mid(7), esperado + QStringList{"P_ALT=S"});
    TRegistroWindows registro;
    EXPECT_LE(std::abs(registro
                           .LerData(QStringLiteral("DataHoraUltimaExportacaoPrecificacao"),
                                    QStringLiteral("01/01/2000"))
                           .secsTo(QDateTime::currentDateTime())),
              60);

    // These filters select nothing: the list is refused.
    f.bbSel->Click();
    Responde(QStringLiteral("Não há nada a ser exportado"), mrOk);
    f.bbImprLista->Click();
    EXPECT_EQ(iniciados.size(), 1);
    f.bbLimpar->Click();
    q.EditLPCod->SetText(QString::number(LivroSP));
    f.bbSel->Click();
    f.bbImprLista->Click();
    ASSERT_EQ(iniciados.size(), 2);
    EXPECT_EQ(iniciados[1].mid(7, 6),
              QStringList({esperado[0], "P_DTQD=S", "P_DTDE=2026-01-02", "P_DTATE=2026-03-04",
                           "P_FORN=0", "P_LPCOD=101"}));
    EXPECT_EQ(iniciados[1].last(), QStringLiteral("P_ALT=N"));

    // Two books chosen: the report gets both codes, as the selection reads them.
    q.EditLPCod->SetText(QStringLiteral("VÁRIOS"));
    q.EditLPDes->SetText(QStringLiteral("101,201"));
    f.bbImprimirAlteracaoPreco->Click();
    ASSERT_EQ(iniciados.size(), 3);
    EXPECT_TRUE(iniciados[2].contains(QStringLiteral("P_LPCOD=101,201")))
        << iniciados[2].join(' ').toStdString();
    EXPECT_FALSE(iniciados[2].join(QLatin1Char(' ')).contains(QStringLiteral("VÁRIOS")));
}

// The cells as drawn: the untaxed product in red in both grids, the derived book's prices in
// the inactive colour, the future price always with its marker and the current one with a
// marker only when it differs from the ideal price.
TEST_F(FormPrecificacaoLivroTest, DesenhoDasCelulas)
{
    ExecutaSQL(QStringLiteral("update est set estcustocompra = 100 where estprocod = 900"));
    ExecutaSQL(QStringLiteral("update preco set precomarkupideal = 40 where precoprocod = 900"));
    TFormPrecificacaoLivro &f = Seleciona();
    f.resize(1700, 900);
    f.tbAlterar->Click();
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    Muda(f, "precovlvendaatual", Variant(140.0)); // the ideal price
    ASSERT_TRUE(Vai(f, Arroz, LivroVinc));
    Muda(f, "precovlvendaatual", Variant(130.0));
    f.QueryPreco->First();
    f.DBGrid1->SetFocus();
    QApplication::processEvents();
    SalvaTela(f, QStringLiteral("FormPrecificacaoLivro.png"));
    const QImage precos = f.DBGrid2->viewport()->grab().toImage();
    const QImage produtos = f.DBGrid1->viewport()->grab().toImage();
    auto celula = [&](const QImage &img, TDBGrid *grid, int linha, int coluna) {
        const QRect r = grid->CellRect(linha, coluna);
        EXPECT_TRUE(grid->viewport()->rect().contains(r)) << linha << " " << coluna;
        return LeCelula(img, r, *f.ImageList1);
    };
    struct Caso
    {
        int linha; // rice 101, rice 102, beans 101
        int coluna;
        QList<int> figuras;
        bool inativo, vermelho;
    };
    for (const Caso &c : {Caso{0, 30, {1}, false, false}, Caso{0, 32, {}, false, false},
                          Caso{1, 30, {1}, true, false}, Caso{1, 32, {0}, true, false},
                          Caso{2, 15, {}, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.linha << " " << c.coluna);
        const TCelulaPintada p = celula(precos, f.DBGrid2, c.linha, c.coluna);
        EXPECT_EQ(p.figuras, c.figuras);
        if (c.inativo)
            EXPECT_GT(p.inativos, 5);
        else if (c.vermelho)
            EXPECT_GT(p.vermelhos, 5);
        else
            EXPECT_GT(p.pretos, 5);
    }
    EXPECT_GT(celula(produtos, f.DBGrid1, 2, 1).vermelhos, 5);
    EXPECT_EQ(celula(produtos, f.DBGrid1, 2, 1).pretos, 0);
    EXPECT_GT(celula(produtos, f.DBGrid1, 0, 1).pretos, 5);
}

} // namespace
