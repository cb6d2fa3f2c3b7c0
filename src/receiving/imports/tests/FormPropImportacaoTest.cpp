// The import proposal screen on the test database, as the clerk uses it: a new proposal typed
// with three items whose values the panel computes, saved with its observation and printed;
// the supplier locked by its items; items altered and deleted; the expenses by operation type;
// the deletion; the search mode kept between openings.
#include "receiving/imports/tests/ItemImportacaoTestSupport.h"
#include "receiving/imports/tests/PropImportacaoTestSupport.h"

#include "core/controls/CompCtrl.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL.h"
#include "platform/system/Registry.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/DadosEntrada.h"
#include "receiving/imports/DMPropImportacao.h"
#include "receiving/imports/FormPropImportacao.h"
#include "receiving/imports/RegistroTelasImportacao.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroWindows.h"
#include "testsupport/VisualizadorTeste.h"

#include <QTemporaryDir>
#include <QTest>

using namespace importacao_teste;

namespace {

class FormPropImportacaoTest : public ItemImportacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ItemImportacaoTest::SetUpTestSuite();
        RegistrarTelasImportacao();
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                  "privmenuform) values ('maria', 'S', 'S', 'S', "
                                  "'formpropimportacao') on conflict do nothing"));
    }

    void SetUp() override
    {
        ItemImportacaoTest::SetUp();
        // The user's values (the search mode) of this test only.
        TRegistry::SetStoreFileName(registro_.filePath(QStringLiteral("registro.ini")));
        ExecutaSQL(QStringLiteral("delete from pi where piempparcod = 5001"));
        ExecutaSQL(QStringLiteral("update par set parpaiscod = null where parcod = 7101"));
        ExecutaSQL(QStringLiteral("insert into pais (paiscod, paisdes) values (1058, 'BRASIL') on "
                                  "conflict do nothing"));
        ExecutaSQL(QStringLiteral("update par set parpaiscod = 1058 where parcod = 7102"));
        DadosReferenciaProposta();
    }

    void TearDown() override
    {
        if (FormPropImportacao) {
            if (FormPropImportacao->DM()->QPI->EmEdicao())
                FormPropImportacao->DM()->QPI->Cancel();
            FormPropImportacao->Release();
        }
        ProcessaLiberacoes();
        TRegistry::SetStoreFileName(QString());
        ExecutaSQL(QStringLiteral("delete from pi where piempparcod = 5001"));
        ItemImportacaoTest::TearDown();
    }

    TField &Pi(const char *c) { return tela_->DM()->QPI->FieldByName(QString::fromLatin1(c)); }
    TField &Pii(const char *c) { return tela_->DM()->QPII->FieldByName(QString::fromLatin1(c)); }

    TFormPropImportacao &AbreTela()
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formpropimportacao")));
        tela_ = FormPropImportacao.data();
        tela_->show();
        return *tela_;
    }

    // A new proposal of the foreign supplier typed in the header: FOB 5, freight rate 5 with a
    // PTAX of 2 % (5,10), fuel 10 %, one addition, products of 1000 with an origin fee of 100.
    TFormPropImportacao &NovaPropostaNaTela()
    {
        TFormPropImportacao &t = AbreTela();
        Clica(t.tbNovo);
        DigitaFornecedor(Fornecedor);
        for (const auto &[coluna, valor] : {std::pair{"pivldolar", 5.0},
                                            {"pivldolarfrete", 5.0},
                                            {"piptax", 2.0},
                                            {"pitaxafuel", 10.0},
                                            {"piadicao", 1.0},
                                            {"pivlpro", 1000.0},
                                            {"pitaxaorigem", 100.0},
                                            {"pipesobruto", 100.0}})
            Pi(coluna).SetAsFloat(valor);
        return t;
    }

    void DigitaFornecedor(int fornecedor)
    {
        tela_->DBEdit1Enter(tela_->DBEdit1);
        tela_->DBEdit1->SetText(QString::number(fornecedor));
        Pi("piparcod").SetAsInteger(fornecedor);
        tela_->DBEdit1Exit(tela_->DBEdit1);
    }

    void Digita(std::initializer_list<std::pair<const char *, const char *>> valores)
    {
        for (const auto &[nome, texto] : valores) {
            auto *e = tela_->findChild<TEdit *>(QString::fromLatin1(nome));
            ASSERT_TRUE(e) << nome;
            e->SetText(QString::fromUtf8(texto));
        }
    }

    QString Texto(const char *nome) const
    {
        return tela_->findChild<TEdit *>(QString::fromLatin1(nome))->Text();
    }

    void DigitaProduto(int produto)
    {
        if (produto == Produto3) // three packagings: the clerk picks the first
            dialogs.AnswerForm(QStringLiteral("TFormL"), [](TForm &form) -> TModalResult {
                auto &lista = dynamic_cast<TFormL &>(form);
                lista.DBGridBDblClick(lista.DBGridB);
                return mrNone;
            });
        LookupConcluido = true;
        tela_->Edit10Enter(tela_->Edit10);
        tela_->Edit10->SetText(QString::number(produto));
        tela_->Edit10Exit(tela_->Edit10);
    }

    // An item typed along the panel, each value computed as the clerk leaves or enters its
    // editor, confirmed by Enter in "Vl. Armazenagem".
    void ItemDigitado(int produto, const char *qtde, const char *unitario)
    {
        TFormPropImportacao &t = *tela_;
        DigitaProduto(produto);
        Digita({{"EditQtde", qtde}, {"EditValorUnit", unitario}, {"EditVlTaxaForn", "10"}});
        t.EditValorUnitExit(t.EditValorUnit);
        t.EditVlFreteEnter(t.EditVlFrete);
        t.EditVlFreteExit(t.EditVlFrete);
        Digita({{"EditAliqMariMerc", "25"}, {"EditAliqII", "10"}});
        t.EditAliqMariMercExit(t.EditAliqMariMerc);
        t.EditBCIIExit(t.EditBCII);
        t.EditBCIPIEnter(t.EditBCIPI);
        Digita({{"EditAliqIPI", "4"}});
        t.EditBCIPIExit(t.EditBCIPI);
        t.EditDIVlSiscomexEnter(t.EditDIVlSiscomex);
        RestauraCorControle(t.EditDIVlSiscomex);
        Digita({{"EditAliqPis", "2,1"}, {"EditAliqCofins", "9,65"}});
        t.EditPisExit(t.EditAliqPis);
        t.EditCofinsExit(t.EditAliqCofins);
        Digita({{"EditAliqICMS", "18"}, {"EditPeriodo", "1"}});
        t.EditICMSExit(t.EditAliqICMS);
        t.EditVlArmazenagemEnter(t.EditVlArmazenagem);
        t.EditVlArmazenagem->setFocus();
        QTest::keyClick(t.EditVlArmazenagem, Qt::Key_Return);
    }

    QString ItensGravados(int picod) const
    {
        return importacao_teste::Texto(
            QStringLiteral("select string_agg(piiseq || ':' || piiprocod || ':' || piiqtde, ' ' "
                           "order by piiseq) from pii where piipicod = :0"),
            picod);
    }

    void Grava()
    {
        RespondeMensagemContendo(dialogs, QStringLiteral("deseja gravar esta proposta?"), mrYes);
        Clica(tela_->tbGravar);
    }

    TFormPropImportacao *tela_ = nullptr;
    QTemporaryDir registro_;
};

// A new proposal shows no code until saved; three items typed along the panel get lines 1, 2,
// 3 with the values the panel computed (zone freight, customs value, II, IPI, SISCOMEX, ICMS by
// inside, storage, insurance); the observation typed before the save is stored with it; the
// print asks the viewer for the proposal's report.
TEST_F(FormPropImportacaoTest, NovaPropostaDigitadaGravadaEImpressa)
{
    TFormPropImportacao &t = NovaPropostaNaTela();
    EXPECT_EQ(t.PanelCodigo->Caption(), QStringLiteral(" Código => 0"));
    EXPECT_TRUE(t.DM()->FornecedorEstrangeiro);

    // Produto2: 10 × 2 kg against the cubage 10 × 50000 / 5000 = 100: band 70, fuel 10 % → 77.
    DigitaProduto(Produto2);
    Digita({{"EditQtde", "10"}, {"EditValorUnit", "90"}, {"EditVlTaxaForn", "10"}});
    t.EditValorUnitExit(t.EditValorUnit);
    EXPECT_EQ(Texto("EditValor"), QStringLiteral("900,00"));
    t.EditVlFreteEnter(t.EditVlFrete);
    EXPECT_DOUBLE_EQ(t.PesoTaxado, 100);
    EXPECT_EQ(Texto("EditVlFrete"), QStringLiteral("77,00"));
    t.EditVlFreteExit(t.EditVlFrete);
    // 900 + 77 + 10 + 900 / 1000 × 100
    EXPECT_EQ(Texto("EditBCII"), QStringLiteral("1077,00"));
    EXPECT_EQ(Texto("EditBCPis"), QStringLiteral("1077,00"));
    t.EditDIVlSiscomexEnter(t.EditDIVlSiscomex);
    EXPECT_EQ(Texto("EditDIVlSiscomex"), QStringLiteral("42,06")); // 214,50 ÷ 5,10
    RespondeMensagemContendo(dialogs, QStringLiteral("valor do frete: 15,10"));
    t.bbOrigemFreteClick(t.bbOrigemFrete);
    tela_->PanelProdutoExit(tela_->PanelProduto);

    const std::tuple<int, const char *, const char *> itens[] = {
        {Produto1, "2", "150"}, {Produto2, "10", "90"}, {Produto3, "5", "10"}};
    for (const auto &[produto, qtde, unitario] : itens)
        ItemDigitado(produto, qtde, unitario);
    ASSERT_EQ(t.DM()->QPII->RecordCount(), 3);
    ASSERT_TRUE(t.DM()->QPII->Locate(QStringLiteral("piiprocod"), Produto2));
    // customs 1077; II 107,70; IPI 4 % of 900 + 10 + 77 + 107,70; PIS 22,62; COFINS 103,93;
    // marine 25 % of 77; ICMS base (42,06 + 1077 + 107,70 + 43,79 + 22,62 + 103,93 + 19,25) / 0,82
    EXPECT_DOUBLE_EQ(Pii("piiseq").AsFloat(), 2);
    EXPECT_DOUBLE_EQ(Pii("piivlfrete").AsFloat(), 77);
    EXPECT_DOUBLE_EQ(Pii("piiimpvlii").AsFloat(), 107.7);
    EXPECT_DOUBLE_EQ(Pii("piivlipi").AsFloat(), 43.79);
    EXPECT_DOUBLE_EQ(Pii("piivlmarinhamerc").AsFloat(), 19.25);
    EXPECT_DOUBLE_EQ(Pii("piibcicms").AsFloat(), 1727.26);
    EXPECT_DOUBLE_EQ(Pii("piivlicms").AsFloat(), 310.91);
    EXPECT_DOUBLE_EQ(Pii("piitaxaorigem").AsFloat(), 90);
    EXPECT_GT(Pii("piivlseguro").AsFloat(), 0);
    // storage: A = 10 % × (77 + 900 + 10 + 90) = 107,70, B = 2 × 10 × 0,5 = 10 below the
    // minimum 80, so 80 ÷ FOB 5 = 16: 123,70 × 1,6 × 5,10
    EXPECT_DOUBLE_EQ(Pii("piivlarmazenagem").AsFloat(), 1009.39);
    EXPECT_EQ(t.LabelTotal(QStringLiteral("lbTotalVlProdutos"))->Caption(),
              QStringLiteral("1.250,00"));
    // the proposal's value is the items' ICMS base
    double base = 0;
    for (t.DM()->QPII->First(); !t.DM()->QPII->Eof(); t.DM()->QPII->Next())
        base += Pii("piibcicms").AsFloat();
    EXPECT_NEAR(Pi("pivl").AsFloat(), base, 1e-6);

    t.PageControl1->SetActivePage(t.TabSheet3);
    t.EditTopCod->SetText(QString::number(TopNimbMensal));
    t.Edit9Enter(t.Edit9);
    t.Edit9->setFocus();
    QTest::keyClick(t.Edit9, Qt::Key_Return);
    RestauraCorControle(t.Edit9);
    EXPECT_EQ(t.lbTotalNFOD->Caption(), QStringLiteral("106,91"));
    SalvaImagem(t, QStringLiteral("FormPropImportacao_despesas.png"));
    t.PageControl1->SetActivePage(t.tbsObs);
    t.Mnfobs->SetText(QStringLiteral("EMBARQUE EM JANEIRO"));
    SalvaImagem(t, QStringLiteral("FormPropImportacao_observacoes.png"));
    t.PageControl1->SetActivePage(t.TabSheet1);
    SalvaImagem(t, QStringLiteral("FormPropImportacao_itens.png"));
    Grava();
    ASSERT_FALSE(t.DM()->QPI->EmEdicao());
    const int picod = Pi("picod").AsInteger();
    ASSERT_GT(picod, 0);
    EXPECT_EQ(t.PanelCodigo->Caption(), QStringLiteral(" Código => ") + QString::number(picod));
    EXPECT_EQ(ItensGravados(picod), QStringLiteral("1:7111:2 2:7112:10 3:7113:5"));
    EXPECT_EQ(
        importacao_teste::Texto(QStringLiteral("select piobs from pi where picod = :0"), picod),
        QStringLiteral("EMBARQUE EM JANEIRO"));

    QString pedido;
    {
        TVisualizadorTeste visualizador({QStringLiteral("ov_proposta_importacao")});
        Clica(t.tbImprProp);
        ASSERT_EQ(visualizador.Iniciados.size(), 1);
        pedido = visualizador.Iniciados[0].join(QLatin1Char(' '));
    }
    for (const QString &parte :
         {QStringLiteral("ov_proposta_importacao"), QStringLiteral("P_EMP=5001"),
          QStringLiteral("P_USU=") + QString::number(Usuario),
          QStringLiteral("P_PICOD=") + QString::number(picod)})
        EXPECT_TRUE(pedido.contains(parte)) << pedido.toStdString();
}

// Without a zone the freight stays as typed; a packaging without weight refuses the storage.
TEST_F(FormPropImportacaoTest, FreteSemZonaEArmazenagemSemPeso)
{
    ExecutaSQL(QStringLiteral("update forn set fornzonacod = null where forparcod = 7101"));
    ExecutaSQL(QStringLiteral("update uve_base set uvepesobruto = null where uveprocod = 7111"));
    TFormPropImportacao &t = NovaPropostaNaTela();
    DigitaProduto(Produto1);
    Digita({{"EditQtde", "2"}, {"EditVlFrete", "12,5"}, {"EditVlArmazenagem", "3,00"}});
    t.EditVlFreteEnter(t.EditVlFrete);
    EXPECT_EQ(Texto("EditVlFrete"), QStringLiteral("12,5"));
    RespondeMensagem(dialogs, QStringLiteral("Informe o Peso Bruto no cadastro do produto."), mrOk);
    t.EditVlArmazenagemEnter(t.EditVlArmazenagem);
    EXPECT_EQ(Texto("EditVlArmazenagem"), QStringLiteral("3,00"));
    // An ICMS rate of 100 % computes nothing.
    Digita({{"EditAliqICMS", "100"}, {"EditBCICMS", "7,00"}});
    RespondeMensagem(dialogs,
                     QStringLiteral("Não é possível calcular: 100 - Alíq. ICMS igual a "
                                    "zero."),
                     mrOk);
    t.EditICMSExit(t.EditAliqICMS);
    EXPECT_EQ(Texto("EditBCICMS"), QStringLiteral("7,00"));
}

// A new proposal's supplier is free until it has an item; then a change is refused and the
// code typed before comes back as it was, even when another party has those digits as its
// CNPJ.
TEST_F(FormPropImportacaoTest, FornecedorTravadoPorItens)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (7107, "
                              "'HOMONIMO', '7101') on conflict do nothing"));
    TFormPropImportacao &t = NovaPropostaNaTela();
    DigitaFornecedor(Transportadora);
    EXPECT_EQ(Pi("piparcod").AsInteger(), Transportadora);
    EXPECT_FALSE(t.DM()->FornecedorEstrangeiro);
    DigitaFornecedor(Fornecedor);
    ItemDigitado(Produto1, "1", "100");
    ASSERT_EQ(t.DM()->QPII->RecordCount(), 1);
    RespondeMensagem(dialogs,
                     QStringLiteral("O fornecedor não pode ser alterado quando se tem item "
                                    "lançado!"),
                     mrOk);
    DigitaFornecedor(Transportadora);
    EXPECT_EQ(Pi("piparcod").AsInteger(), Fornecedor);
    EXPECT_EQ(t.EditForDes->Text(), QStringLiteral("EXPORTER LTD"));
}

// An existing item asks; altering it twice keeps one row and the totals count it once;
// deleting the middle one renumbers the rest; a multiplier 0 is refused.
TEST_F(FormPropImportacaoTest, ItensAlteradosEExcluidos)
{
    TFormPropImportacao &t = NovaPropostaNaTela();
    for (int produto : {Produto1, Produto2, Produto3})
        ItemDigitado(produto, "1", "100");
    ASSERT_EQ(t.DM()->QPII->RecordCount(), 3);
    for (const char *qtde : {"2", "3"}) {
        RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
        ASSERT_TRUE(t.DM()->QPII->Locate(QStringLiteral("piiprocod"), Produto1));
        t.DBGrid2DblClick(t.DBGrid2);
        EXPECT_EQ(Texto("EditValor"), QStringLiteral("100,00"));
        EXPECT_EQ(Texto("EditNFISeq"), QStringLiteral("1"));
        Digita({{"EditQtde", qtde}});
        t.EditVlArmazenagem->setFocus();
        QTest::keyClick(t.EditVlArmazenagem, Qt::Key_Return);
    }
    ASSERT_EQ(t.DM()->QPII->RecordCount(), 3);
    EXPECT_EQ(t.LabelTotal(QStringLiteral("lbTotalVlProdutos"))->Caption(),
              QStringLiteral("300,00"));
    ASSERT_TRUE(t.DM()->QPII->Locate(QStringLiteral("piiprocod"), Produto1));
    EXPECT_DOUBLE_EQ(Pii("piiqtde").AsFloat(), 3);

    // Typing Produto2 again asks too; delete renumbers.
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    DigitaProduto(Produto2);
    ASSERT_EQ(t.DM()->QPII->RecordCount(), 2);
    QStringList ordem;
    for (t.DM()->QPII->First(); !t.DM()->QPII->Eof(); t.DM()->QPII->Next())
        ordem << Pii("piiprocod").AsString() + ":" + Pii("piiseq").AsString();
    EXPECT_EQ(ordem.join(' '), QStringLiteral("7111:1 7113:2"));
    EXPECT_EQ(t.LabelTotal(QStringLiteral("lbTotalVlProdutos"))->Caption(),
              QStringLiteral("200,00"));

    // The supplier has no multiplier for Produto2: refused until one is typed.
    ExecutaSQL(QStringLiteral("update fpe set fpemult = null where fpeprocod = 7112"));
    DigitaProduto(Produto2);
    EXPECT_EQ(Texto("EditMult"), QStringLiteral("0"));
    Digita({{"EditQtde", "1"}, {"EditValor", "50"}});
    RespondeMensagem(dialogs, QStringLiteral("O multiplicador do item deve ser maior que zero!"),
                     mrOk);
    t.IncluiItem();
    EXPECT_EQ(t.DM()->QPII->RecordCount(), 2);
    EXPECT_EQ(Texto("Edit10"), QStringLiteral("7112"));
    ExecutaSQL(QStringLiteral("update fpe set fpemult = 1 where fpeprocod = 7112"));
    // A packaging that is not a number writes nothing.
    Digita({{"EditMult", "1"}, {"EditUveCod", "X"}});
    RespondeMensagem(dialogs, QStringLiteral("Informe a embalagem do produto."), mrOk);
    t.IncluiItem();
    EXPECT_EQ(t.DM()->QPII->RecordCount(), 2);
}

// One expense per operation type, its value proposed by the type; the total follows typing,
// deleting and browsing to another proposal.
TEST_F(FormPropImportacaoTest, DespesasPorTipo)
{
    TFormPropImportacao &t = NovaPropostaNaTela();
    ItemDigitado(Produto1, "1", "100");
    t.PageControl1->SetActivePage(t.TabSheet3);
    const auto despesa = [&](int tipo, const char *valor) {
        t.EditTopCod->SetText(QString::number(tipo));
        Digita({{"Edit9", valor}});
        t.Edit9->setFocus();
        QTest::keyClick(t.Edit9, Qt::Key_Return);
    };
    // NIMB: 1000 × 5,10 × 0,02096241 proposed
    Digita({{"EditTopCod", "7194"}});
    t.Edit9Enter(t.Edit9);
    EXPECT_EQ(Texto("Edit9"), QStringLiteral("106,91"));
    despesa(TopNimbMensal, "1000");
    despesa(TopNimbMensal, "1000,00");
    despesa(TopCustoFixo, "234,56");
    despesa(TopArmazenagem, "500");
    ASSERT_EQ(t.DM()->QPIOD->RecordCount(), 3);
    RespondeMensagem(dialogs, QStringLiteral("O valor desta despesa deve ser maior que zero!"),
                     mrOk);
    despesa(TopArmazenagem, "0");
    EXPECT_EQ(t.lbTotalNFOD->Caption(), QStringLiteral("1.734,56"));
    // a type that is no number writes nothing
    Digita({{"EditTopCod", ""}, {"Edit9", "10"}});
    RespondeMensagem(dialogs, QStringLiteral("Informe o tipo de despesa."), mrOk);
    t.IncluiDespesas();
    EXPECT_EQ(t.DM()->QPIOD->RecordCount(), 3);
    // deleting the storage row through the grid
    ASSERT_TRUE(t.DM()->QPIOD->Locate(QStringLiteral("piodtopcod"), TopArmazenagem));
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    t.DBGrid1DblClick(t.DBGrid1);
    EXPECT_EQ(t.lbTotalNFOD->Caption(), QStringLiteral("1.234,56"));
    ASSERT_TRUE(t.DM()->QPIOD->Locate(QStringLiteral("piodtopcod"), TopCustoFixo));
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    t.DBGrid1DblClick(t.DBGrid1);
    EXPECT_EQ(t.lbTotalNFOD->Caption(), QStringLiteral("1.000,00"));
    despesa(TopCustoFixo, "234,56");
    Grava();
    const int comDespesas = Pi("picod").AsInteger();
    EXPECT_EQ(importacao_teste::Texto(QStringLiteral("select count(*) || ' ' || sum(piodvc) from "
                                                     "piod where piodpicod = :0"),
                                      comDespesas),
              QStringLiteral("2 1234.56"));
    // Storage proposed from the customs total (100 + freight) and the gross weight.
    Clica(t.tbAlterar);
    Pi("pipesobruto").Clear();
    Digita({{"EditTopCod", "7191"}});
    RespondeMensagem(dialogs, QStringLiteral("Informe o Peso Bruto da proposta."), mrOk);
    t.Edit9Enter(t.Edit9);
    EXPECT_TRUE(Texto("Edit9").isEmpty());
    t.DM()->QPI->Cancel();

    // Another proposal, without expenses.
    const int semDespesas =
        RetornaValorSQL(QStringLiteral("insert into pi (picod, piempparcod, piparcod, pista, "
                                       "pivldolar) values (nextval('pi_picod_seq'), 5001, 7101, "
                                       "'AA', 5) returning picod"))
            .AsInteger();
    entrada::AbreComParametros(t.DM()->QPI, {semDespesas});
    EXPECT_EQ(t.lbTotalNFOD->Caption(), QStringLiteral("0,00"));
    entrada::AbreComParametros(t.DM()->QPI, {comDespesas});
    EXPECT_EQ(t.lbTotalNFOD->Caption(), QStringLiteral("1.234,56"));
}

// A saved proposal is deleted logically; deleting it again is refused.
TEST_F(FormPropImportacaoTest, PropostaExcluidaRecusada)
{
    TFormPropImportacao &t = NovaPropostaNaTela();
    ItemDigitado(Produto1, "1", "100");
    Grava();
    const int picod = Pi("picod").AsInteger();
    ASSERT_GT(picod, 0);
    RespondeMensagemContendo(dialogs, QStringLiteral("deseja excluir esta nota fiscal?"), mrYes);
    Clica(t.tbExcluir);
    EXPECT_EQ(
        importacao_teste::Texto(QStringLiteral("select pista from pi where picod = :0"), picod),
        QStringLiteral("EX"));
    RespondeMensagemContendo(dialogs, QStringLiteral("deseja excluir esta nota fiscal?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Esta Nota Fiscal já foi excluída!"), mrOk);
    EXPECT_EQ(Pi("pista").AsString(), QStringLiteral("EX")); // still shown
    Clica(t.tbExcluir);
}

// The bar-code search of the panel: a packaging's code settles that packaging of a product of
// three; a code with a quote finds nothing and breaks no statement (the listing is offered).
TEST_F(FormPropImportacaoTest, BuscaPorCodigoDeBarras)
{
    TFormPropImportacao &t = NovaPropostaNaTela();
    t.bbsetaClick(t.bbseta);
    t.bbsetaClick(t.bbseta);
    ASSERT_EQ(t.bbPro->Caption(), QStringLiteral("C.B."));
    const auto digita = [&](const char *codigo) {
        LookupConcluido = true;
        t.PanelProdutoExit(t.PanelProduto);
        t.Edit10Enter(t.Edit10);
        t.Edit10->SetText(QString::fromLatin1(codigo));
        t.Edit10Exit(t.Edit10);
    };
    digita("7891000071132");
    EXPECT_EQ(Texto("Edit10"), QString::number(Produto3));
    EXPECT_EQ(Texto("EditUveCod"), QString::number(EmbalagemFardo));
    EXPECT_EQ(Texto("EditMult"), QStringLiteral("6"));
    int linhas = -1;
    dialogs.AnswerForm(QStringLiteral("TFormL"), [&linhas](TForm &form) {
        linhas = dynamic_cast<TFormL &>(form).QueryLoc->RecordCount();
        return mrCancel;
    });
    digita("7891'0");
    EXPECT_GT(linhas, 0);
    EXPECT_TRUE(Texto("EditUveCod").isEmpty());
}

// "C.B." chosen and the screen closed: the next opening starts with it.
TEST_F(FormPropImportacaoTest, ModoDeBuscaGuardado)
{
    TFormPropImportacao &t = AbreTela();
    EXPECT_EQ(t.bbPro->Caption(), QStringLiteral("Pro."));
    t.bbsetaClick(t.bbseta);
    t.bbsetaClick(t.bbseta);
    EXPECT_EQ(t.bbPro->Caption(), QStringLiteral("C.B."));
    t.Release();
    ProcessaLiberacoes();
    EXPECT_EQ(AbreTela().bbPro->Caption(), QStringLiteral("C.B."));
}

} // namespace
