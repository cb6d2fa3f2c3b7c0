#include "FormPrecoTestSupport.h"
#include "core/validation/Excecoes.h"

namespace {

TEST_F(FormPrecoTest, SemFiltroListaProdutosEmLinhaComOsLivrosDasEmpresas)
{
    TFormPreco &f = Tela();
    EXPECT_EQ(f.Panel5->Caption(), QStringLiteral("PRECIFICAÇÃO [v23.12.04.01]"));
    EXPECT_EQ(f.lbQtdeProd->Caption(), QStringLiteral("0 produtos selecionados."));
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.bbCopiarLivro->Enabled());
    EXPECT_FALSE(f.gbSimulacao->isVisibleTo(&f));

    f.bbSel->Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheet2);
    // Out-of-line oil is left out; salt, whose stock row has no flag at all, is kept in both.
    EXPECT_EQ(Produtos(f), QList<int>({Arroz, Feijao, Sal}));
    EXPECT_EQ(f.lbQtdeProd->Caption(), QStringLiteral("3 produto(s) seleionado(s)"));
    EXPECT_TRUE(f.bbCopiarLivro->Enabled());
    // Own books by description, then the linked one; each with the stock row of its company.
    EXPECT_EQ(Livros(f, Arroz), QList<int>({LivroRJ, LivroSP, LivroVinc}));
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroRJ));
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("estempparcod")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(f.QueryPreco->FieldByName(QStringLiteral("estcustoreal")).AsFloat(), 80);
    EXPECT_EQ(Livros(f, Feijao), QList<int>({LivroSP, LivroVinc}));
    EXPECT_EQ(Livros(f, Sal), QList<int>({LivroSP, LivroVinc}));
    // A book without a price row for the product still gives its row, prices empty.
    ASSERT_TRUE(VaiParaLivro(f, Sal, LivroSP));
    EXPECT_TRUE(f.QueryPreco->FieldByName(QStringLiteral("precoprocod")).IsNull());
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("chk")).AsString(), QString());
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("chk")).AsString(), QStringLiteral("X"));
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("atualizado")).AsString(),
              QStringLiteral("S"));
}

// Each frame filter narrows the selection; the values typed are bound, so letters, quotes and
// ";" select nothing instead of breaking or changing the statement.
TEST_F(FormPrecoTest, FiltrosDoQuadroRestringemASelecao)
{
    TFormPreco &f = Tela();
    TFrameFormPrecoFiltros &q = *f.FrameFormPrecoFiltros1;
    struct Caso
    {
        const char *nome;
        std::function<void()> ajusta;
        QList<int> produtos;
        QList<int> livrosArroz; // {-1}: rice not selected
    };
    const QList<Caso> casos{
        {"produto", [&] { q.EditProCod->SetText(QStringLiteral("901")); }, {Feijao}, {-1}},
        {"varios produtos",
         [&] {
             q.EditProCod->SetText(QStringLiteral("VÁRIOS"));
             q.EditProDes->SetText(QStringLiteral("900,903"));
         },
         {Arroz, Sal},
         {LivroRJ, LivroSP, LivroVinc}},
        {"empresa", [&] { q.EditEmpCod->SetText(QStringLiteral("2")); }, {Arroz}, {LivroRJ}},
        {"uf",
         [&] { q.EditUFSigla->SetText(QStringLiteral("SP")); },
         {Arroz, Feijao, Sal},
         {LivroSP, LivroVinc}},
        {"livro",
         [&] { q.EditLPCod->SetText(QStringLiteral("102")); },
         {Arroz, Feijao, Sal},
         {LivroVinc}},
        {"fornecedor", [&] { q.EditForn->SetText(QStringLiteral("50")); }, {Feijao}, {-1}},
        {"marca", [&] { q.EditMarcaCod->SetText(QStringLiteral("2")); }, {}, {-1}},
        {"marcados no livro",
         [&] { f.cbPrecodisp->SetChecked(true); },
         {Arroz},
         {LivroRJ, LivroSP, LivroVinc}},
        {"data da ultima entrada",
         [&] {
             q.CBQ->SetChecked(false);
             q.DTI_Prod->SetDate(QDate(2026, 3, 10));
             q.DTF_Prod->SetDate(QDate(2026, 3, 10));
         },
         {Arroz},
         {LivroRJ, LivroSP, LivroVinc}},
        {"data da alteracao do preco",
         [&] {
             q.checkUltAltPreco->SetChecked(false);
             q.DTI_Preco->SetDate(QDate(2026, 4, 1));
             q.DTF_Preco->SetDate(QDate(2026, 4, 2));
         },
         {Arroz},
         {LivroSP}},
        {"preco atual entre",
         [&] {
             q.cbPrecoCampo->SetItemIndex(0);
             q.FrameValorMinMax1->cbFlag->SetItemIndex(2);
             q.FrameValorMinMax1->cbFlagChange(q.FrameValorMinMax1->cbFlag);
             q.FrameValorMinMax1->EditVlIni->SetText(QStringLiteral("100"));
             q.FrameValorMinMax1->EditVlFim->SetText(QStringLiteral("140"));
         },
         {Arroz},
         {LivroRJ, LivroSP, LivroVinc}},
        {"futuro menor que atual",
         [&] {
             q.cbCPA->SetItemIndex(2);
             q.cbCPOperador->SetItemIndex(3);
             q.cbCPB->SetItemIndex(1);
         },
         {Arroz},
         {LivroRJ}},
        {"comparacao com sem filtro",
         [&] { q.cbCPA->SetItemIndex(2); },
         {Arroz, Feijao, Sal},
         {LivroRJ, LivroSP, LivroVinc}},
        {"letras e ponto e virgula",
         [&] { q.EditProCod->SetText(QStringLiteral("1;delete from pro")); },
         {},
         {-1}},
        {"aspas na uf",
         [&] { q.EditUFSigla->SetText(QStringLiteral("S' or '1'='1")); },
         {Arroz, Feijao, Sal},
         {}},
        {"letras na familia", [&] { q.EditFamCod->SetText(QStringLiteral("1x")); }, {}, {-1}},
        {"lista com texto",
         [&] {
             q.EditLPCod->SetText(QStringLiteral("VÁRIOS"));
             q.EditLPDes->SetText(QStringLiteral("101,abc');drop table lp;--"));
         },
         {Arroz, Feijao, Sal},
         {LivroSP}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        q.LimparFiltros();
        f.cbPrecodisp->SetChecked(false);
        c.ajusta();
        f.bbSel->Click();
        EXPECT_EQ(Produtos(f), c.produtos);
        if (c.livrosArroz != QList<int>{-1} || c.produtos.contains(Arroz)) {
            EXPECT_EQ(Livros(f, Arroz), c.livrosArroz);
        }
    }
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pro")), 4);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from lp where lpcod >= 100")), 3);
}

// The price range and comparison select by the values the grid shows: the ideal price with
// the accounting cost, the commercial and other expenses, no IPI.
TEST_F(FormPrecoTest, FiltroDePrecoIdealUsaOValorDaGrade)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    // The value as the grid shows it (the price mask's one decimal here).
    const QString mostrado =
        f.QueryPreco->FieldByName(QStringLiteral("vlvendaideal")).DisplayText();
    const double ideal = ExtraiValor(mostrado);
    TFrameFormPrecoFiltros &q = *f.FrameFormPrecoFiltros1;
    q.cbPrecoCampo->SetItemIndex(2);
    q.FrameValorMinMax1->cbFlag->SetItemIndex(0);
    q.FrameValorMinMax1->EditVlIni->SetText(mostrado);
    f.bbSel->Click();
    EXPECT_EQ(Produtos(f), QList<int>({Arroz}));
    EXPECT_EQ(Livros(f, Arroz), QList<int>({LivroSP}));
    for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next())
        EXPECT_GE(f.QueryPreco->FieldByName(QStringLiteral("vlvendaideal")).AsFloat() + 0.05,
                  ideal);
    // The bulk updates see only the rows that passed, with the values bound.
    const QString filtro = f.FiltroPrecosSelecionados.Texto();
    auto consulta = std::make_unique<TQuery>(&dbvux());
    consulta->SQL().SetText(QStringLiteral("select precolpcod, precoprocod from preco ") + filtro);
    f.FiltroPrecosSelecionados.AtribuiParametros(*consulta);
    consulta->Open();
    ASSERT_EQ(consulta->RecordCount(), 1);
    EXPECT_EQ(consulta->FieldByName(QStringLiteral("precolpcod")).AsInteger(), LivroSP);
}

// A row's calculated columns are the policies' results for its inputs.
TEST_F(FormPrecoTest, ColunasCalculadasSaoAsDasPoliticas)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    TDataSet &d = *f.QueryPreco;
    auto v = [&d](const char *n) { return d.FieldByName(QString::fromLatin1(n)).AsFloat(); };
    // Effective ICMS with the 10 % output benefit; ST index from the group's ST columns.
    EXPECT_NEAR(v("gtaliqefet"), 16.2, 1e-9);
    EXPECT_NEAR(v("indicest"), ((100 + 100 / 100.0 * 40) / 100 * 18 - 18) / 100, 1e-9);
    EXPECT_NEAR(v("precopercdespfixa"), 3, 1e-9);

    TPoliticaCusto custo(0, 0);
    custo.SetVlCredICMS(12);
    custo.SetVlCredPisCofins(9.25);
    custo.VlMercadoria = 100;
    custo.VlIPI = 2;
    custo.VlFrete = 5;
    custo.VlOutrasDesp = 0.5;
    custo.VlDesconto = 3;
    custo.VlST = 1;
    custo.SetAproveitaCredICMS(true);
    custo.SetAproveitaCredPisCofins(true);
    const double contabil = custo.CustoContabil();
    TPoliticaPreco preco;
    preco.VlCustoContabil = contabil;
    preco.DespesasVenda().PercComissao = 3;
    preco.DespesasVenda().PercFreteSaida = 2;
    preco.Impostos().PercICMS = 16.2;
    preco.Impostos().PercPis = 1.65;
    preco.Impostos().PercCofins = 7.6;
    preco.Impostos().PercIBSMun = 0.1;
    preco.Impostos().PercCBS = 0.9;
    preco.Previsao().PercIRPJ = 1.2;
    preco.Previsao().PercCSLL = 1.08;
    preco.Previsao().PercDespFixa = 3;
    preco.PercMargemIdeal = 20;
    preco.VlPrecoFuturo = 150;
    preco.VlPrecoAtual = 140;
    EXPECT_DOUBLE_EQ(v("custoContabil"), contabil);
    EXPECT_DOUBLE_EQ(v("vlcredicms"), 12);
    EXPECT_NEAR(v("percfederal"), 9.25, 1e-9);
    EXPECT_DOUBLE_EQ(v("pmz"), preco.VlPMZ());
    EXPECT_DOUBLE_EQ(v("vlvendaideal"), preco.VlPrecoIdealMG());
    EXPECT_DOUBLE_EQ(v("margfuturo"), preco.PercMargemFuturo());
    EXPECT_DOUBLE_EQ(v("margatual"), preco.PercMargemAtual());
    EXPECT_DOUBLE_EQ(v("precofinalcomibs"), preco.VlPrecoFinalIdeal());
    EXPECT_EQ(d.FieldByName(QStringLiteral("precovlvendaatual")).DisplayText(),
              QStringLiteral("140,0"));
}

TEST_F(FormPrecoTest, MascaraDePrecoPelasCasasDaEmpresa)
{
    for (auto [casas, mascara] : {std::pair{4, "#,##0.0000"}, std::pair{0, "#,##0.0"},
                                  std::pair{1, "#,##0.0"}, std::pair{2, "#,##0.00"}})
        EXPECT_EQ(TFormPreco::MontaMascaraPreco(casas), QString::fromLatin1(mascara)) << casas;
    ExecutaSQL(QStringLiteral("update conf set confnumcasadecpreco = 4 where confempparcod = 1"));
    TFormPreco &f = Tela();
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("vlvendaideal")).DisplayFormat(),
              QStringLiteral("#,##0.0000"));
}

// Untaxed rows keep the pricing grid read-only and linked books their margin and future price,
// in both states; inserts and deletes are refused silently.
TEST_F(FormPrecoTest, RegrasDeLinhaNosDoisEstados)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    auto margem = [&f] { return f.DBGrid2->Columns()[27]->ReadOnly(); };
    auto futuro = [&f] { return f.DBGrid2->Columns()[29]->ReadOnly(); };
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    EXPECT_TRUE(f.DBGrid2->ReadOnly());
    EXPECT_TRUE(f.tbAlterar->Enabled());
    f.tbAlterar->Click();
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.bbSel->Enabled());
    EXPECT_FALSE(f.FrameFormPrecoFiltros1->gbProduto->isEnabled());
    EXPECT_TRUE(f.DsPreco->AutoEdit());
    EXPECT_FALSE(f.DBGrid2->ReadOnly());
    EXPECT_FALSE(margem());
    EXPECT_FALSE(futuro());
    ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(LivroVinc)));
    EXPECT_TRUE(margem());
    EXPECT_TRUE(futuro());
    EXPECT_FALSE(f.DBGrid2->ReadOnly());
    ASSERT_TRUE(VaiParaLivro(f, Feijao, LivroSP));
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("tem_trib")).AsString(),
              QStringLiteral("N"));
    EXPECT_TRUE(f.DBGrid2->ReadOnly());

    const int linhas = f.QueryPreco->RecordCount();
    EXPECT_THROW(f.QueryPreco->Append(), EAbort);
    EXPECT_THROW(f.QueryPro->Delete(), EAbort);
    EXPECT_EQ(f.QueryPreco->RecordCount(), linhas);
}

// A linked book's row changed in the database after the selection shows the new values at the
// next product scroll and is marked changed; a representative without clients with books
// leaves the price grid empty.
TEST_F(FormPrecoTest, LivroVinculadoAtualizadoERcaSemClientes)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ExecutaSQL(QStringLiteral("update preco set precovlvendaatual = 99, precomargideal = 30 "
                              "where precolpcod = 102 and precoprocod = 900"));
    ASSERT_TRUE(VaiParaLivro(f, Feijao, LivroSP));
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroVinc));
    EXPECT_DOUBLE_EQ(f.QueryPreco->FieldByName(QStringLiteral("precovlvendaatual")).AsFloat(), 99);
    EXPECT_DOUBLE_EQ(f.QueryPreco->FieldByName(QStringLiteral("precomargideal")).AsFloat(), 30);
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("atualizado")).AsString(),
              QStringLiteral("N"));
    ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(LivroSP)));
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("atualizado")).AsString(),
              QStringLiteral("S"));

    f.FrameFormPrecoFiltros1->EditRCACod->SetText(QString::number(RcaSemClientes));
    f.bbSel->Click();
    EXPECT_EQ(Produtos(f), QList<int>({Arroz, Feijao, Sal}));
    for (int p : {Arroz, Feijao, Sal})
        EXPECT_EQ(Livros(f, p), QList<int>()) << p;
    EXPECT_FALSE(f.tbAlterar->Enabled());
}

// The book lookup follows the representative and the client group: only books of active
// clients; choosing either from its list empties the chosen book, typing it does not.
TEST_F(FormPrecoTest, LivrosDoLookupSeguemRcaEGrupo)
{
    for (const char *sql :
         {"insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values (5, 'VAREJO', "
          "'VR') on conflict do nothing",
          "insert into ra (racod, rades) values (1, 'RAMO') on conflict do nothing",
          "insert into prac (praccod, pracdes) values (1, 'PRACA') on conflict do nothing",
          "insert into rota (rotacod, rotades) values (1, 'ROTA') on conflict do nothing",
          "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod) values "
          "(1, 'LOCAL', 1, 9990001, 1, 101)",
          "insert into cli (cliparcod, cliracod, cliloccod, cli_cg_codigo) values (80, 1, 1, 5)",
          "insert into clirca (clircacliparcod, clircarcaparcod) values (80, 70)",
          "insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (80, 1, 102)"})
        ExecutaSQL(QString::fromUtf8(sql));
    TFormPreco &f = Tela();
    TFrameFormPrecoFiltros &q = *f.FrameFormPrecoFiltros1;
    auto livros = [&q] {
        QString sql;
        q.RetornaSQLLookup(q.EditLPCod, 2, sql);
        auto consulta = AbreConsultaSQL(sql, Variant(QStringLiteral("%")));
        QList<int> r;
        for (; !consulta->Eof(); consulta->Next())
            if (consulta->Fields(0).AsInteger() >= 100)
                r << consulta->Fields(0).AsInteger();
        return r;
    };
    EXPECT_EQ(livros(), QList<int>({LivroRJ, LivroSP, LivroVinc}));
    q.EditRCACod->SetText(QString::number(Rca));
    EXPECT_EQ(livros(), QList<int>({LivroVinc}));
    q.EditRCACod->SetText(QString::number(RcaSemClientes));
    EXPECT_EQ(livros(), QList<int>());
    // Text that is not a code matches no client, in the lookup and in the selection.
    q.EditRCACod->SetText(QStringLiteral("70 or 1=1"));
    EXPECT_EQ(livros(), QList<int>());
    f.bbSel->Click();
    EXPECT_EQ(Livros(f, Arroz), QList<int>());
    q.EditRCACod->SetText(QString());
    q.EditGrupoCliCod->SetText(QString::number(Grupo));
    EXPECT_EQ(livros(), QList<int>({LivroVinc}));
    q.EditGrupoCliCod->SetText(QStringLiteral("6"));
    EXPECT_EQ(livros(), QList<int>());
    ExecutaSQL(QStringLiteral("update par set parsit = 'I' where parcod = 80"));
    q.EditGrupoCliCod->SetText(QString::number(Grupo));
    EXPECT_EQ(livros(), QList<int>());
    ExecutaSQL(QStringLiteral("update par set parsit = 'A' where parcod = 80"));

    // The selection with the group keeps only the client's book.
    f.bbSel->Click();
    EXPECT_EQ(Livros(f, Arroz), QList<int>({LivroVinc}));

    q.EditLPCod->SetText(QString::number(LivroSP));
    q.EditLPDes->SetText(QStringLiteral("LIVRO SP"));
    q.EditGrupoCliCod->SetText(QString());
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        EXPECT_TRUE(d.QueryLoc->Locate(d.QueryLoc->Fields(0).FieldName(), Variant(Grupo)));
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    q.bbGrupoCli->Click();
    EXPECT_EQ(q.EditGrupoCliCod->Text(), QString::number(Grupo));
    EXPECT_EQ(q.EditLPCod->Text(), QString());
    EXPECT_EQ(q.EditLPDes->Text(), QString());
}

TEST_F(FormPrecoTest, LimparFiltrosEHabilitarFiltros)
{
    TFormPreco &f = Tela();
    TFrameFormPrecoFiltros &q = *f.FrameFormPrecoFiltros1;
    const QDate data(2025, 5, 6);
    q.DTI_Prod->SetDate(data);
    for (TEdit *e : {q.EditForn, q.EditProCod, q.EditLPCod, q.EditRCACod, q.EditGrupoCliCod,
                     q.FrameValorMinMax1->EditVlIni})
        e->SetText(QStringLiteral("1"));
    q.CBQ->SetChecked(false);
    q.checkUltAltPreco->SetChecked(false);
    q.cbCPA->SetItemIndex(3);
    q.cbPrecoCampo->SetItemIndex(4);
    f.bbLimpar->Click();
    for (TEdit *e : {q.EditForn, q.EditProCod, q.EditLPCod, q.EditRCACod, q.EditGrupoCliCod,
                     q.FrameValorMinMax1->EditVlIni})
        EXPECT_EQ(e->Text(), QString()) << e->objectName().toStdString();
    EXPECT_TRUE(q.CBQ->Checked());
    EXPECT_TRUE(q.checkUltAltPreco->Checked());
    EXPECT_EQ(q.cbCPA->ItemIndex(), 0);
    EXPECT_EQ(q.cbPrecoCampo->ItemIndex(), 0);
    EXPECT_EQ(q.DTI_Prod->Date(), data);

    q.HabilitarFiltros(false);
    for (QWidget *w : std::initializer_list<QWidget *>{q.bbLP, q.bbUF, q.bbEmp, q.bbGrupoCli,
                                                       q.EditRCACod, q.EditGrupoCliCod})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget *w : std::initializer_list<QWidget *>{q.bbRCA, q.cbCPA, q.cbAlteracaoPreco})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(q.gbProduto->isEnabled());
    q.HabilitarFiltros(true);
    EXPECT_TRUE(q.gbProduto->isEnabled());
    EXPECT_TRUE(q.bbRCA->isEnabled());
}

// Driven as a user: filters, selection, moving through the products, "&Alterar", closing
// answered Cancel keeps the screen; the picture of the "Precificação" tab.
TEST_F(FormPrecoTest, UsoPelaTelaEFechamentoCancelado)
{
    TFormPreco &f = Tela();
    TFrameFormPrecoFiltros &q = *f.FrameFormPrecoFiltros1;
    q.EditUFSigla->SetFocus();
    TypeText(q.EditUFSigla, QStringLiteral("SP"));
    q.EditEmpCod->SetFocus();
    EXPECT_EQ(q.EditUFSigla->Text(), QStringLiteral("SP"));
    QTest::mouseClick(f.bbSel, Qt::LeftButton);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheet2);
    f.DBGrid6->SetFocus();
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), Arroz);
    EXPECT_EQ(f.QueryPreco->RecordCount(), 2);
    QTest::keyClick(f.DBGrid6, Qt::Key_Down);
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), Feijao);
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("procod")).AsInteger(), Feijao);
    QTest::keyClick(f.DBGrid6, Qt::Key_Up);
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("procod")).AsInteger(), Arroz);

    QTest::mouseClick(f.tbAlterar, Qt::LeftButton);
    ASSERT_TRUE(f.tbGravar->Enabled());
    f.QueryPreco->Edit();
    // A discount beyond 100 % (or below 0) is refused as it is set.
    for (double fora : {150.0, -5.0})
        EXPECT_THROW(f.QueryPreco->FieldByName(QStringLiteral("precodesc")).SetAsFloat(fora),
                     TExcecaoDataSet);
    f.QueryPreco->FieldByName(QStringLiteral("precodesc")).SetAsFloat(7);
    f.QueryPreco->Post();
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("atualizado")).AsString(),
              QStringLiteral("N"));
    SalvaTela(f, QStringLiteral("FormPreco.png"));

    Responde(QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    f.Close();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_FALSE(FormPreco.isNull());
    EXPECT_TRUE(f.isVisible());
    EXPECT_DOUBLE_EQ(f.QueryPreco->FieldByName(QStringLiteral("precodesc")).AsFloat(), 7);
    EXPECT_TRUE(f.tbGravar->Enabled());
}

// An existing row is updated and a missing one inserted, each with its action text; the fixed
// expense equal to the company's is stored empty; the saved rows lose their mark and the
// screen returns to consulting on the same product and book.
TEST_F(FormPrecoTest, GravacaoAtualizaOuInsereOPreco)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    f.tbAlterar->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    Muda(f, "precovlvendafuturo", Variant(155.5));
    Muda(f, "precopercdespfixa", Variant(4.0));
    ASSERT_TRUE(VaiParaLivro(f, Sal, LivroSP));
    Muda(f, "precomargideal", Variant(30.0));
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N"));
    // "% Frete" is not tracked: the row stays unmarked and nothing of it is written.
    ASSERT_TRUE(VaiParaLivro(f, Sal, LivroVinc));
    Muda(f, "lppercfrete", Variant(9.0));
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));

    Grava(f);
    EXPECT_EQ(Preco(LivroSP, Arroz, "precovlvendafuturo, precopercdespfixa, acao"),
              QStringLiteral("155.5000|4|ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO"));
    EXPECT_EQ(Preco(LivroSP, Sal,
                    "precomargideal, coalesce(precopercdespfixa::text, 'nulo'), precodisp, acao, "
                    "precocadhorario is not null"),
              QStringLiteral("30|nulo|N|INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO|t"));
    EXPECT_EQ(Preco(LivroVinc, Sal, "precoprocod"), QString());
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.PanelProgress->isVisibleTo(&f));
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), Sal);
    EXPECT_EQ(Campo(f, "lpcod").AsInteger(), LivroVinc);
    EXPECT_EQ(f.UltimoProdutoSelecionado, Sal);
    for (int p : {Arroz, Sal}) {
        ASSERT_TRUE(VaiParaLivro(f, p, LivroSP));
        EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S")) << p;
    }

    // Saved values are the new loaded state: editing back marks the row again.
    f.tbAlterar->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    Muda(f, "precovlvendafuturo", Variant(155.5));
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));
}

// Prices compare at the mask's decimals, percentages at two.
TEST_F(FormPrecoTest, GravacaoComparaPrecosNasCasasDaMascara)
{
    ExecutaSQL(QStringLiteral("update conf set confnumcasadecpreco = 4 where confempparcod = 1"));
    TFormPreco &f = Tela();
    f.bbSel->Click();
    f.tbAlterar->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    Muda(f, "precovlvendafuturo", Variant(150.0004));
    Muda(f, "precomargideal", Variant(20.004));
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroRJ));
    Muda(f, "precomargideal", Variant(15.004));
    Grava(f);
    EXPECT_EQ(Preco(LivroSP, Arroz, "precovlvendafuturo, acao"),
              QStringLiteral("150.0004|ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO"));
    // Only the percentage's third decimal changed: no price row is written.
    EXPECT_EQ(Preco(LivroRJ, Arroz, "precomargideal, coalesce(acao, '-')"), QStringLiteral("15|-"));
}

// The supplier-product row takes each cost as a percentage of the goods or as a value, by the
// kind it had; with no goods value it is not written.
TEST_F(FormPrecoTest, GravacaoDoFornecedorProduto)
{
    struct Caso
    {
        const char *tipo;
        double mercadoria;
        const char *esperado;
    };
    for (const Caso &c :
         {Caso{"P", 400, "3.0000|P|400.0000|12.0000"}, Caso{"V", 400, "12.0000|V|400.0000|12.0000"},
          Caso{"P", 0, "-|P|0.0000|12.0000"}}) {
        ExecutaSQL(QStringLiteral("update fpe set fpefrete = null, fpefretetipovalor = :0"),
                   Variant(QString::fromLatin1(c.tipo)));
        ExecutaSQL(QStringLiteral("update est set estvlnfultentr = 40, estvlfreteultentr = 0 "
                                  "where estprocod = 901"));
        TFormPreco &f = Tela();
        f.bbSel->Click();
        f.tbAlterar->Click();
        ASSERT_TRUE(VaiParaLivro(f, Feijao, LivroSP));
        Muda(f, "estvlnfultentr", Variant(c.mercadoria));
        Muda(f, "estvlfreteultentr", Variant(12.0));
        Grava(f);
        EXPECT_EQ(
            VarToStr(RetornaValorSQL(QStringLiteral(
                "select concat_ws('|', coalesce(round(fpefrete::numeric, 4)::text, '-'), "
                "fpefretetipovalor, "
                "estvlnfultentr, round(estvlfreteultentr, 4)) from fpe join est on estprocod = "
                "fpeprocod and estempparcod = fpeempparcod where fpeprocod = 901"))),
            QString::fromLatin1(c.esperado))
            << c.tipo << c.mercadoria;
        delete FormPreco.data();
    }
}

// A cost edited on one book reaches every book of the product in that company, so the stock
// row gets that value even when another book of the company is saved after it.
TEST_F(FormPrecoTest, CustoEditadoValeParaOsLivrosDaEmpresa)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    f.tbAlterar->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    Muda(f, "estvlfreteultentr", Variant(7.1234));
    ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(LivroVinc)));
    EXPECT_DOUBLE_EQ(Campo(f, "estvlfreteultentr").AsFloat(), 7.1234);
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N"));
    ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(LivroRJ)));
    EXPECT_DOUBLE_EQ(Campo(f, "estvlfreteultentr").AsFloat(), 0);
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));
    Grava(f);
    EXPECT_EQ(VarToStr(RetornaValorSQL(QStringLiteral(
                  "select string_agg(round(estvlfreteultentr, 4)::text, '|' order by "
                  "estempparcod) from est where estprocod = 900"))),
              QStringLiteral("7.1234|0.0000"));
}

// A statement failing at the third of five marked rows writes nothing; the marks, the state
// and the product filter stay, with the database's message.
TEST_F(FormPrecoTest, FalhaNaGravacaoNaoGravaNadaEMantemAsMarcas)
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
    const QString antes = VarToStr(RetornaValorSQL(QStringLiteral(
        "select string_agg(concat_ws(',', precolpcod, precoprocod, precovlvendafuturo, "
        "precodesc), ';' order by 1) from preco")));
    TFormPreco &f = Tela();
    f.bbSel->Click();
    f.tbAlterar->Click();
    // Saved in grid order: rice in the RJ, SP and linked books, then beans in SP and linked.
    const QList<std::tuple<int, int, double>> linhas{{Arroz, LivroRJ, 91},
                                                     {Arroz, LivroSP, 151},
                                                     {Arroz, LivroVinc, 999},
                                                     {Feijao, LivroSP, 51},
                                                     {Feijao, LivroVinc, 52}};
    for (const auto &[produto, livro, valor] : linhas) {
        ASSERT_TRUE(VaiParaLivro(f, produto, livro));
        Muda(f, "precodesc", Variant(2.0));
        f.QueryPreco->Edit();
        Campo(f, "precovlvendafuturo").SetAsFloat(valor);
        f.QueryPreco->Post();
    }
    ASSERT_TRUE(VaiParaLivro(f, Feijao, LivroSP));
    Responde(QStringLiteral("Tem certeza que deseja gravar essa precificação?"), mrYes);
    try {
        f.tbGravarClick(f.tbGravar);
        ADD_FAILURE() << "a gravação deveria falhar";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("preco_teste_falha")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(VarToStr(RetornaValorSQL(
                  QStringLiteral("select string_agg(concat_ws(',', precolpcod, precoprocod, "
                                 "precovlvendafuturo, precodesc), ';' order by 1) from preco"))),
              antes);
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.PanelProgress->isVisibleTo(&f));
    EXPECT_EQ(Campo(f, "procod").AsInteger(), Feijao);
    EXPECT_EQ(Campo(f, "lpcod").AsInteger(), LivroSP);
    EXPECT_EQ(f.QueryPreco->RecordCount(), 2);
    for (const auto &[produto, livro, valor] : linhas) {
        ASSERT_TRUE(VaiParaLivro(f, produto, livro));
        EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N")) << produto << livro;
        EXPECT_DOUBLE_EQ(Campo(f, "precovlvendafuturo").AsFloat(), valor);
    }
}

// Esc while altering asks; Yes brings back the loaded values without marks, so a later save
// writes nothing; Esc in consulting closes the screen.
TEST_F(FormPrecoTest, EscDesisteDasAlteracoes)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    const QString antes = Preco(LivroSP, Arroz, "precovlvendafuturo, precodesc");
    QTest::mouseClick(f.tbAlterar, Qt::LeftButton);
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    Muda(f, "precovlvendafuturo", Variant(170.0));
    Muda(f, "precodesc", Variant(5.0));
    f.DBGrid2->SetFocus();
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    QTest::keyClick(f.DBGrid2, Qt::Key_Escape);
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_DOUBLE_EQ(Campo(f, "precovlvendafuturo").AsFloat(), 170);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(f.DBGrid2, Qt::Key_Escape);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_EQ(Campo(f, "lpcod").AsInteger(), LivroSP);
    EXPECT_DOUBLE_EQ(Campo(f, "precovlvendafuturo").AsFloat(), 150);
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));

    f.tbAlterar->Click();
    Grava(f);
    EXPECT_EQ(Preco(LivroSP, Arroz, "precovlvendafuturo, precodesc"), antes);

    QTest::keyClick(f.DBGrid2, Qt::Key_Escape);
    EXPECT_TRUE(FormPreco.isNull() || !FormPreco->isVisible());
}

// F7 and F8 on the rows of the product (linked and untaxed books included), marking them;
// F1, F2 and Ctrl+P open their dialogs; in consulting F7 does nothing.
TEST_F(FormPrecoTest, F7EF8NasLinhasDoProduto)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    f.DBGrid2->SetFocus();
    QTest::keyClick(f.DBGrid2, Qt::Key_F7);
    EXPECT_DOUBLE_EQ(Campo(f, "precovlvendafuturo").AsFloat(), 150);
    dialogs.AnswerForm(QStringLiteral("FormPrecoSimulacao"), mrCancel);
    QTest::keyClick(f.DBGrid2, Qt::Key_F1);
    dialogs.AnswerForm(QStringLiteral("FormPrecoItemold"), mrCancel);
    QTest::keyClick(f.DBGrid2, Qt::Key_F2);
    dialogs.AnswerForm(QStringLiteral("FormPrecoItem"), mrCancel);
    QTest::keyClick(f.DBGrid2, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    f.tbAlterar->Click();
    for (int produto : {Arroz, Feijao}) {
        ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), Variant(produto)));
        f.DBGrid2->SetFocus();
        Responde(
            QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro?"),
            mrYes);
        QTest::keyClick(f.DBGrid2, Qt::Key_F7);
        Responde(QStringLiteral("Tem certeza que deseja atribuir o Preço futuro ao Preço Atual?"),
                 mrYes);
        QTest::keyClick(f.DBGrid2, Qt::Key_F8);
        for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next()) {
            const double ideal = Campo(f, "vlvendaideal").AsFloat();
            EXPECT_GT(ideal, 0);
            EXPECT_DOUBLE_EQ(Campo(f, "precovlvendafuturo").AsFloat(), ideal);
            EXPECT_DOUBLE_EQ(Campo(f, "precovlvendaatual").AsFloat(), ideal);
            EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N"));
        }
        EXPECT_EQ(Campo(f, "lpcod").AsInteger(), Livros(f, produto).first());
    }
    ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), Variant(Sal)));
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Ctrl+F8: the instantaneous question, the confirmation and the password; a refused password
// changes nothing; accepted, one statement over the selection's price rows with the audit
// columns, then consulting on a new selection.
TEST_F(FormPrecoTest, F8InstantaneoAtualizaASelecao)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5100, 'ANA') on conflict "
                              "do nothing"));
    ExecutaSQL(QStringLiteral("delete from usu where usulogin = 'ana'"));
    ExecutaSQL(QStringLiteral("insert into usu (usulogin, ususenha, usufunparcod) values ('ana', "
                              "md5('Segredo1'), 5100)"));
    const QString login = Sessao.Login;
    const int usuario = Sessao.CodigoUsuario;
    Sessao.Login = QStringLiteral("ana");
    Sessao.CodigoUsuario = 5100;
    struct TRestaura
    {
        QString login;
        int usuario;
        ~TRestaura()
        {
            Sessao.Login = login;
            Sessao.CodigoUsuario = usuario;
        }
    } restaura{login, usuario};
    // A row outside the selection (oil is out of line) must stay as it is.
    ExecutaSQL(QStringLiteral("insert into preco (precolpcod, precoprocod, precovlvendafuturo, "
                              "precovlvendaatual) values (101, 902, 10, 8)"));

    TFormPreco &f = Tela();
    f.FrameFormPrecoFiltros1->EditUFSigla->SetText(QStringLiteral("SP"));
    f.bbSel->Click();
    f.tbAlterar->Click();
    auto ctrlF8 = [&](const char *senha, const char *botao) {
        Responde(QStringLiteral("Deseja fazer a atualização de forma instantânea?(Qualquer "
                                "alteração não salva será perdida)\r\nDesse modo o processo é "
                                "mais rápido."),
                 mrYes);
        Responde(QStringLiteral("Tem certeza que deseja atribuir o Preço futuro ao Preço Atual?"),
                 mrYes);
        dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [=](TForm &form) {
            auto &s = static_cast<TFormMensSenha &>(form);
            s.EditSenha->SetText(QString::fromLatin1(senha));
            s.Component<TBitBtn>(QString::fromLatin1(botao))->Click();
            return mrNone;
        });
        if (QString::fromLatin1(botao) != QLatin1String("bbOk") ||
            QString::fromLatin1(senha) != QLatin1String("Segredo1"))
            Responde(QStringLiteral("Senha Incorreta!"), mrOk);
        f.DBGrid2->SetFocus();
        QTest::keyClick(f.DBGrid2, Qt::Key_F8, Qt::ControlModifier);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    };
    const QString todos = QStringLiteral(
        "select string_agg(concat_ws(',', precolpcod, precoprocod, precovlvendaatual, "
        "coalesce(precoaltusuparcod, 0), coalesce(acao, '-')), ';' order by precolpcod, "
        "precoprocod) from preco");
    const QString antes = VarToStr(RetornaValorSQL(todos));
    ctrlF8("errada", "bbOk");
    EXPECT_EQ(VarToStr(RetornaValorSQL(todos)), antes);
    EXPECT_TRUE(f.tbGravar->Enabled());

    ctrlF8("Segredo1", "bbOk");
    EXPECT_EQ(VarToStr(RetornaValorSQL(todos)),
              QStringLiteral("101,900,150.0000,5100,ALTERAÇÃO DE PRECO NA TELA DE "
                             "PRECIFICAÇÃO;101,901,50.0000,5100,ALTERAÇÃO DE PRECO NA TELA DE "
                             "PRECIFICAÇÃO;101,902,8.0000,0,-;102,900,150.0000,5100,ALTERAÇÃO "
                             "DE PRECO NA TELA DE PRECIFICAÇÃO;201,900,100.0000,0,-"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from preco where precoalthorario > now() - "
                                     "interval '1 hour' and precoaltusuparcod = 5100")),
              3);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_TRUE(f.tbAlterar->Enabled());
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    EXPECT_DOUBLE_EQ(Campo(f, "precovlvendaatual").AsFloat(), 150);
}

// The marks as the user toggles them: space and double click on the book grid, the mark
// column's title for every book of the product, F3 and F4; in consulting nothing toggles.
// Unmarking a book that was not marked is no change.
TEST_F(FormPrecoTest, MarcasPorTeclaCliqueETitulo)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    Tecla(f.DBGrid1, Qt::Key_Space);
    QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {},
                       f.DBGrid1->CellRect(1, 2).center());
    EXPECT_EQ(Textos(f, "chk"), QStringList({"", "X", ""}));

    f.tbAlterar->Click();
    ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(LivroSP)));
    Tecla(f.DBGrid1, Qt::Key_Space);
    EXPECT_EQ(Campo(f, "chk").AsString(), QStringLiteral(" "));
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N"));
    ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(LivroRJ)));
    const QRect rj = f.DBGrid1->CellRect(0, 2);
    QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, rj.center());
    EXPECT_EQ(Campo(f, "chk").AsString(), QStringLiteral("X"));
    QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, rj.center());
    EXPECT_EQ(Campo(f, "chk").AsString(), QStringLiteral(" "));

    // The title: " " at start, so the first click marks every book; the second unmarks.
    auto clicaTitulo = [&f] {
        QHeaderView *titulos = f.DBGrid1->horizontalHeader();
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(titulos->sectionViewportPosition(0) + 5, 5));
    };
    clicaTitulo();
    EXPECT_EQ(f.DBGrid1->Columns()[0]->Title().Caption(), QStringLiteral("X"));
    EXPECT_EQ(Textos(f, "chk"), QStringList({"X", "X", "X"}));
    clicaTitulo();
    EXPECT_EQ(Textos(f, "chk"), QStringList({" ", " ", " "}));
    // Beans are marked in no book: F4 changes nothing to be saved, F3 marks both books.
    ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), Variant(Feijao)));
    Tecla(f.DBGrid2, Qt::Key_F4);
    EXPECT_EQ(Textos(f, "chk"), QStringList({" ", " "}));
    EXPECT_EQ(Textos(f, "atualizado"), QStringList({"S", "S"}));
    Tecla(f.DBGrid2, Qt::Key_F3);
    EXPECT_EQ(Textos(f, "chk"), QStringList({"X", "X"}));
    EXPECT_EQ(Textos(f, "atualizado"), QStringList({"N", "N"}));
    Grava(f);
    EXPECT_EQ(Preco(LivroSP, Feijao, "precodisp"), QStringLiteral("S"));
    EXPECT_EQ(Preco(LivroVinc, Feijao, "precodisp, acao"),
              QStringLiteral("S|INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO"));
    EXPECT_EQ(Preco(LivroSP, Arroz, "precodisp"), QStringLiteral("N"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// F3 and F7 with Ctrl: the password first; refused, nothing changes; accepted, every row of
// every selected product, with the progress panel hidden again at the end.
TEST_F(FormPrecoTest, CtrlF3ECtrlF7EmTodosOsProdutos)
{
    TUsuarioAna ana;
    TFormPreco &f = Tela();
    f.bbSel->Click();
    f.tbAlterar->Click();
    auto todos = [&f](const char *campo) {
        QStringList r;
        for (int p : Produtos(f)) {
            f.QueryPro->Locate(QStringLiteral("procod"), Variant(p));
            for (const QString &v : Textos(f, campo))
                r << v;
        }
        return r;
    };
    const QStringList marcas = todos("chk");
    RespondeSenha(QStringLiteral("marcar todos os produtos selecionados em todos os livros?"),
                  QStringLiteral("errada"));
    Tecla(f.DBGrid2, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(todos("chk"), marcas);
    RespondeSenha(QStringLiteral("marcar todos os produtos selecionados em todos os livros?"),
                  QStringLiteral("Segredo1"));
    Tecla(f.DBGrid2, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(todos("chk"), QStringList(marcas.size(), QStringLiteral("X")));

    const QStringList futuros = todos("precovlvendafuturo");
    Responde(QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro?"),
             mrYes);
    RespondeSenha(QStringLiteral("Preço Futuro para todos os produtos e livros selecionados?"),
                  QStringLiteral("errada"));
    Tecla(f.DBGrid2, Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(todos("precovlvendafuturo"), futuros);
    Responde(QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro?"),
             mrYes);
    RespondeSenha(QStringLiteral("Preço Futuro para todos os produtos e livros selecionados?"),
                  QStringLiteral("Segredo1"));
    Tecla(f.DBGrid2, Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), Arroz);
    EXPECT_FALSE(TeclaCtrlPressionada);
    EXPECT_FALSE(f.PanelProgress->isVisibleTo(&f));
    EXPECT_EQ(todos("precovlvendafuturo"), todos("vlvendaideal"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// F9 and F11 on the selected column, over the rows of the product: the typed value or the
// percentage (unrounded), linked books included where the column allows it.
TEST_F(FormPrecoTest, F9EF11NasLinhasDoProduto)
{
    ExecutaSQL(QStringLiteral("update preco set precovlvendafuturo = 20, precovlvendaatual = "
                              "1.2345 where precoprocod = 900"));
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    // Consulting: the keys do nothing.
    SelecionaColuna(f, "precovlvendafuturo");
    Tecla(f.DBGrid2, Qt::Key_F9);
    f.tbAlterar->Click();
    ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(LivroSP)));

    struct Caso
    {
        const char *nome;
        const char *coluna;
        int livro;            // current row
        Qt::Key tecla;        // F9 or F11
        const char *digitado; // nullptr: nothing asked
        const char *campo;
        QList<double> esperado; // RJ, SP, linked
    };
    const Caso casos[] = {
        {"F11 +10 no futuro",
         "precovlvendafuturo",
         LivroSP,
         Qt::Key_F11,
         "10",
         "precovlvendafuturo",
         {22, 22, 22}},
        {"F11 -10 no futuro",
         "precovlvendafuturo",
         LivroSP,
         Qt::Key_F11,
         "-10",
         "precovlvendafuturo",
         {19.8, 19.8, 19.8}},
        {"F11 no atual nada faz",
         "precovlvendaatual",
         LivroSP,
         Qt::Key_F11,
         nullptr,
         "precovlvendaatual",
         {1.2345, 1.2345, 1.2345}},
        {"F11 na margem de livro vinculado nada faz",
         "precomargideal",
         LivroVinc,
         Qt::Key_F11,
         nullptr,
         "precomargideal",
         {15, 20, 10}},
        {"F11 +3 na comissao sem arredondar",
         "precoperccom",
         LivroSP,
         Qt::Key_F11,
         "3",
         "precoperccom",
         {2.06, 3.09, 3.09}},
        {"F9 no atual",
         "precovlvendaatual",
         LivroSP,
         Qt::Key_F9,
         "12,5",
         "precovlvendaatual",
         {12.5, 12.5, 12.5}},
        {"F9 na margem de livro vinculado",
         "precomargideal",
         LivroVinc,
         Qt::Key_F9,
         "30",
         "precomargideal",
         {30, 30, 30}},
        {"F9 fora das colunas de preco",
         "lppercfrete",
         LivroSP,
         Qt::Key_F9,
         nullptr,
         "lppercfrete",
         {1, 2, 2}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(c.livro)));
        SelecionaColuna(f, c.coluna);
        if (c.digitado)
            dialogs.AnswerInput(QString::fromUtf8(c.digitado));
        Tecla(f.DBGrid2, c.tecla);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        const QList<double> valores = Valores(f, c.campo);
        ASSERT_EQ(valores.size(), c.esperado.size());
        for (int i = 0; i < valores.size(); ++i)
            EXPECT_NEAR(valores[i], c.esperado[i], 1e-9) << i;
    }
    // The dialogs' captions and questions name the column by its title.
    const auto &r = dialogs.Records();
    EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const TScriptedDialogs::Record &d) {
        return d.Caption == QLatin1String("Ajuste em percentual") &&
               d.Text == QStringLiteral(
                             "Informe o valor do ajuste em percentual para o campo Preço Futuro.");
    }));
    EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const TScriptedDialogs::Record &d) {
        return d.Caption == QLatin1String("Informar Valor") &&
               d.Text == QStringLiteral("Digite o valor a ser Informado para o campo Preço Atual.");
    }));
    // Unrounded: 1.2345 raised by 3 %.
    ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(LivroSP)));
    SelecionaColuna(f, "precovlvendafuturo");
    dialogs.AnswerInput(QStringLiteral("1,2345"));
    Tecla(f.DBGrid2, Qt::Key_F9);
    dialogs.AnswerInput(QStringLiteral("3"));
    Tecla(f.DBGrid2, Qt::Key_F11);
    for (double v : Valores(f, "precovlvendafuturo"))
        EXPECT_DOUBLE_EQ(v, 1.2345 * 3 / 100 + 1.2345);

    // A text that is not a number is refused with a message; nothing changes; Cancel too.
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    SelecionaColuna(f, "precovlvendafuturo");
    const QList<double> antes = Valores(f, "precovlvendafuturo");
    dialogs.AnswerInput(QStringLiteral("abc"));
    dialogs.Answer(mrOk, QStringLiteral("\"abc\" não é um número válido."));
    Tecla(f.DBGrid2, Qt::Key_F9);
    dialogs.CancelInput();
    Tecla(f.DBGrid2, Qt::Key_F11);
    EXPECT_EQ(Valores(f, "precovlvendafuturo"), antes);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The instantaneous F9 and F11: the field question, the value, the password, one statement
// over the selection's price rows (marked or not; books without a row stay without one) with
// the audit columns, then consulting on a new selection. No to the first question does
// nothing at all; a text that is not a number changes nothing.
TEST_F(FormPrecoTest, F9EF11InstantaneosAtualizamASelecao)
{
    TUsuarioAna ana;
    const QString pergunta = QStringLiteral(
        "Deseja fazer a atualização desse campo de forma instantânea?(Qualquer alteração não "
        "salva será perdida)\r\nDesse modo o processo é mais rápido.");
    const QString todos = QStringLiteral(
        "select string_agg(concat_ws(',', precolpcod, precoprocod, precovlvendafuturo, "
        "coalesce(precoaltusuparcod, 0), coalesce(acao, '-')), ';' order by precolpcod, "
        "precoprocod) from preco");
    TFormPreco &f = Tela();
    f.FrameFormPrecoFiltros1->EditUFSigla->SetText(QStringLiteral("SP"));
    f.bbSel->Click();
    f.tbAlterar->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    SelecionaColuna(f, "precovlvendafuturo");
    const QString antes = VarToStr(RetornaValorSQL(todos));

    Responde(pergunta, mrNo);
    Tecla(f.DBGrid2, Qt::Key_F9, Qt::ControlModifier);
    Responde(pergunta, mrYes);
    dialogs.AnswerInput(QStringLiteral("abc"));
    dialogs.Answer(mrOk, QStringLiteral("\"abc\" não é um número válido."));
    Tecla(f.DBGrid2, Qt::Key_F9, Qt::ControlModifier);
    Responde(pergunta, mrYes);
    dialogs.AnswerInput(QStringLiteral("10"));
    RespondeSenha(QStringLiteral("aplicar 10,00 à todos os produtos filtrados?"),
                  QStringLiteral("errada"));
    Tecla(f.DBGrid2, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(VarToStr(RetornaValorSQL(todos)), antes);
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    Responde(pergunta, mrYes);
    dialogs.AnswerInput(QStringLiteral("60,5"));
    RespondeSenha(
        QStringLiteral("aplicar mesmo valor para todos os produtos e livros selecionados?"),
        QStringLiteral("Segredo1"));
    Tecla(f.DBGrid2, Qt::Key_F9, Qt::ControlModifier);
    const QString alterado = QStringLiteral(",5100,ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO");
    EXPECT_EQ(VarToStr(RetornaValorSQL(todos)), QStringLiteral("101,900,60.5000") + alterado +
                                                    QStringLiteral(";101,901,60.5000") + alterado +
                                                    QStringLiteral(";102,900,60.5000") + alterado +
                                                    QStringLiteral(";201,900,90.0000,0,-"));
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_TRUE(f.tbAlterar->Enabled());
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    EXPECT_DOUBLE_EQ(Campo(f, "precovlvendafuturo").AsFloat(), 60.5);

    f.tbAlterar->Click();
    SelecionaColuna(f, "precovlvendafuturo");
    Responde(pergunta, mrYes);
    dialogs.AnswerInput(QStringLiteral("10"));
    RespondeSenha(QStringLiteral("aplicar 10,00 à todos os produtos filtrados?"),
                  QStringLiteral("Segredo1"));
    Tecla(f.DBGrid2, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(Preco(LivroVinc, Arroz, "precovlvendafuturo"), QStringLiteral("66.5500"));
    EXPECT_EQ(Preco(LivroRJ, Arroz, "precovlvendafuturo"), QStringLiteral("90.0000"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from preco where precoprocod = 903")), 0);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The keys between the grids: F5 from the price grid to the products and back, Left from the
// first visible price column to the book grid's last column (column 15, or 4 with the
// last-entry block shown), Right from there to the price grid; "." typed in the book grid is
// a comma and the price grid takes only number keys.
TEST_F(FormPrecoTest, TeclasEntreAsGrades)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    f.DBGrid2->SetFocus();
    f.DBGrid2->SetSelectedIndex(15);
    Tecla(f.DBGrid2, Qt::Key_F5);
    EXPECT_TRUE(f.DBGrid6->hasFocus());
    QTest::keyClick(f.DBGrid6, Qt::Key_F5);
    EXPECT_TRUE(f.DBGrid2->hasFocus());
    QTest::keyClick(f.DBGrid2, Qt::Key_Left);
    EXPECT_TRUE(f.DBGrid1->hasFocus());
    EXPECT_EQ(f.DBGrid1->SelectedIndex(), 3);
    QTest::keyClick(f.DBGrid1, Qt::Key_Right);
    EXPECT_TRUE(f.DBGrid2->hasFocus());
    EXPECT_EQ(f.DBGrid2->SelectedIndex(), 16);
    QTest::keyClick(f.DBGrid2, Qt::Key_Left);
    EXPECT_TRUE(f.DBGrid2->hasFocus());
    EXPECT_EQ(f.DBGrid2->SelectedIndex(), 15);

    f.ExibirDadosdaUltimaEntrada1Click(f.ExibirDadosdaUltimaEntrada1);
    f.DBGrid2->SetSelectedIndex(5);
    QTest::keyClick(f.DBGrid2, Qt::Key_Left);
    EXPECT_TRUE(f.DBGrid2->hasFocus());
    EXPECT_EQ(f.DBGrid2->SelectedIndex(), 4);
    QTest::keyClick(f.DBGrid2, Qt::Key_Left);
    EXPECT_TRUE(f.DBGrid1->hasFocus());

    for (auto [tecla, fica] : {std::pair{u'.', u','}, std::pair{u'5', u'5'}}) {
        QChar c(tecla);
        f.DBGrid1KeyPress(f.DBGrid1, c);
        EXPECT_EQ(c, QChar(fica));
    }
    for (auto [tecla, fica] : {std::pair{u'a', u'\0'}, std::pair{u'.', u'\0'},
                               std::pair{u',', u','}, std::pair{u'7', u'7'}}) {
        QChar c(tecla);
        f.DBGrid2KeyPress(f.DBGrid2, c);
        EXPECT_EQ(c, QChar(fica)) << char(tecla);
    }
    // A minus sign is refused with a word, never dropped in silence ("-10" is not 10).
    Responde(QStringLiteral("Não é permitido informar valor negativo."), mrOk);
    QChar menos(u'-');
    f.DBGrid2KeyPress(f.DBGrid2, menos);
    EXPECT_TRUE(menos.isNull());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The pop-up menu's column toggles, each twice: back to the first columns and captions.
TEST_F(FormPrecoTest, ColunasDoMenuDaGrade)
{
    TFormPreco &f = Tela();
    auto visiveis = [&f] {
        QList<int> r;
        for (int i = 0; i < f.DBGrid2->Columns().Count(); ++i)
            if (f.DBGrid2->Columns()[i]->Visible())
                r << i;
        return r;
    };
    const QList<int> inicio = visiveis();
    EXPECT_TRUE(inicio.contains(22));
    f.Detalhado1->Click();
    EXPECT_EQ(f.Detalhado1->Caption(), QStringLiteral("Ocultar Imposto Detalhado"));
    EXPECT_FALSE(f.DBGrid2->Columns()[22]->Visible());
    for (int i : {19, 20, 21})
        EXPECT_TRUE(f.DBGrid2->Columns()[i]->Visible()) << i;
    f.Detalhado1->Click();
    EXPECT_EQ(f.Detalhado1->Caption(), QStringLiteral("Exibir Imposto Detalhado"));
    EXPECT_EQ(visiveis(), inicio);

    f.ExibirDadosdaUltimaEntrada1->Click();
    EXPECT_EQ(f.ExibirDadosdaUltimaEntrada1->Caption(),
              QStringLiteral("Ocultar dados da última Entrada"));
    for (int i = 4; i <= 14; ++i)
        EXPECT_TRUE(f.DBGrid2->Columns()[i]->Visible()) << i;
    f.ExibirDadosdaUltimaEntrada1->Click();
    EXPECT_EQ(f.ExibirDadosdaUltimaEntrada1->Caption(),
              QStringLiteral("Exibir dados da última Entrada"));
    EXPECT_EQ(visiveis(), inicio);
}

// F6 searches the barcode of the products grid and goes to "% Desp. Fixa"; F2 opens the
// dialog the company's setting names (3: none), Ctrl+P always the item dialog; the copy and
// export buttons open their dialogs, the print screen (not built) says so.
TEST_F(FormPrecoTest, F6EDialogosDoItem)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    dialogs.AnswerInput(QStringLiteral("789031"));
    Tecla(f.DBGrid6, Qt::Key_F6);
    EXPECT_EQ(dialogs.Records().last().Text, QStringLiteral("Informe (o/a) Cód.Barra (F6)."));
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), Sal);
    EXPECT_TRUE(f.DBGrid2->hasFocus());
    EXPECT_EQ(f.DBGrid2->SelectedIndex(), 25);

    ExecutaSQL(QStringLiteral("update conf set confformpreco = 3 where confempparcod = 1"));
    Tecla(f.DBGrid2, Qt::Key_F2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    for (const auto &[formulario, dialogo] :
         {std::pair{0, "FormPrecoItemold"}, {1, "FormPrecoItem"}, {2, "FormPrecoItemDRE"}}) {
        ExecutaSQL(QStringLiteral("update conf set confformpreco = :0 where confempparcod = 1"),
                   Variant(formulario));
        dialogs.AnswerForm(QString::fromLatin1(dialogo), mrCancel);
        Tecla(f.DBGrid2, Qt::Key_F2);
    }
    ExecutaSQL(QStringLiteral("update conf set confformpreco = 3 where confempparcod = 1"));
    dialogs.AnswerForm(QStringLiteral("FormPrecoItem"), mrCancel);
    Tecla(f.DBGrid2, Qt::Key_P, Qt::ControlModifier);
    dialogs.AnswerForm(QStringLiteral("FormPrecoCopiaLivro"), mrCancel);
    QTest::mouseClick(f.bbCopiarLivro, Qt::LeftButton);
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), mrCancel);
    QTest::mouseClick(f.ToolButton1, Qt::LeftButton);
    Responde(QStringLiteral("Tela ainda não disponível nesta versão."), mrOk);
    QTest::mouseClick(f.tbImprimir, Qt::LeftButton);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A linked book without a price row reads as zeros at the product scroll but stays as loaded
// and unmarked, so saving the product writes no row of zeros for it.
TEST_F(FormPrecoTest, LivroVinculadoSemPrecoNaoFicaMarcado)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Sal, LivroVinc));
    EXPECT_TRUE(Campo(f, "precovlvendafuturo").IsNull());
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));
    f.tbAlterar->Click();
    ASSERT_TRUE(VaiParaLivro(f, Sal, LivroSP));
    Muda(f, "precodesc", Variant(1.0));
    Grava(f);
    EXPECT_EQ(Preco(LivroVinc, Sal, "precoprocod"), QString());
    EXPECT_EQ(Preco(LivroSP, Sal, "precodesc"), QStringLiteral("1"));
}

// The pixels of a grabbed cell: dark (black text), red, the inactive-caption colour, and the
// pictures of ImageList1 found in the square at the cell's left.
// The cells as drawn, read back from a grab: the future price always with a marker (lower when
// equal to the ideal price), the current one with none when equal; the linked book's prices in
// the inactive colour and its link picture in the book grid; untaxed rows in red in both grids.
TEST_F(FormPrecoTest, DesenhoDasCelulasNaGrade)
{
    TFormPreco &f = Tela();
    f.resize(1900, 950);
    f.bbSel->Click();
    f.tbAlterar->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    Responde(QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro?"),
             mrYes);
    Tecla(f.DBGrid2, Qt::Key_F7);
    for (auto [livro, diferenca] :
         {std::pair{LivroRJ, 10.0}, std::pair{LivroSP, 0.0}, std::pair{LivroVinc, -10.0}}) {
        ASSERT_TRUE(f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(livro)));
        Muda(f, "precovlvendaatual", Variant(Campo(f, "vlvendaideal").AsFloat() + diferenca));
    }
    f.QueryPreco->First();
    f.Detalhado1->Click();
    f.DBGrid6->SetFocus();
    QApplication::processEvents();
    SalvaTela(f, QStringLiteral("FormPrecoMarcadores.png"));
    const QImage precos = f.DBGrid2->viewport()->grab().toImage();
    const QImage livros = f.DBGrid1->viewport()->grab().toImage();
    auto celula = [&](const QImage &img, TDBGrid *grid, int linha, int coluna) {
        const QRect r = grid->CellRect(linha, coluna);
        EXPECT_TRUE(grid->viewport()->rect().contains(r)) << linha << " " << coluna;
        return LeCelula(img, r, *f.ImageList1);
    };
    struct Caso
    {
        int linha; // RJ, SP, linked
        int coluna;
        QList<int> figuras;
        bool inativo;
    };
    for (const Caso &c : {Caso{0, 29, {0}, false}, Caso{0, 31, {1}, false}, Caso{1, 29, {0}, false},
                          Caso{1, 31, {}, false}, Caso{2, 29, {0}, true}, Caso{2, 31, {0}, true}}) {
        SCOPED_TRACE(testing::Message() << c.linha << " " << c.coluna);
        const TCelulaPintada p = celula(precos, f.DBGrid2, c.linha, c.coluna);
        EXPECT_EQ(p.figuras, c.figuras);
        EXPECT_EQ(p.vermelhos, 0);
        if (c.inativo) {
            EXPECT_GT(p.inativos, 5);
            EXPECT_EQ(p.pretos, 0);
        } else {
            EXPECT_GT(p.pretos, 5);
        }
    }
    EXPECT_EQ(celula(livros, f.DBGrid1, 2, 1).figuras, QList<int>({2}));
    EXPECT_EQ(celula(livros, f.DBGrid1, 1, 1).figuras, QList<int>());
    EXPECT_GT(celula(livros, f.DBGrid1, 1, 2).pretos, 5);

    // Beans have no tax rule: red in both grids, nothing black.
    ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), Variant(Feijao)));
    f.DBGrid6->SetFocus();
    QApplication::processEvents();
    for (auto [grid, coluna] : {std::pair{f.DBGrid1, 2}, std::pair{f.DBGrid2, 15}}) {
        const TCelulaPintada p = celula(grid->viewport()->grab().toImage(), grid, 0, coluna);
        EXPECT_GT(p.vermelhos, 5) << grid->objectName().toStdString();
        EXPECT_EQ(p.pretos, 0) << grid->objectName().toStdString();
    }
}

} // namespace
