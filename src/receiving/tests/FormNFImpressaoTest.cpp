// "&Imprimir" of the entry screen on a saved entry: the page report as a PDF read back, the
// dot-matrix draft handed to the registered draft print by the entry's key, and the messages
// when there is nothing to print.
#include "receiving/tests/EntradaGravadaTest.h"

#include "receiving/ImpressaoEntrada.h"
#include "receiving/tests/ImpressaoEntradaTeste.h"

namespace entrada_impressao {

// Declared here: the names win over those of the other tests of the program's unit.
using entrada_gravada::Compra;
using entrada_gravada::EntradaGravadaTest;
using entrada_gravada::Estoque;
using entrada_gravada::Fornecedor;
using entrada_gravada::Lote1;
using entrada_gravada::Lote2;
using entrada_gravada::Produto1;
using entrada_gravada::Produto2;
using entrada_gravada::Rastro;
using entrada_gravada::Usuario;
using entrada_gravada::Variante;
using impressao_entrada_teste::ContemTextos;
using impressao_entrada_teste::TRascunhoGravado;
using impressao_entrada_teste::TRelatoriosGravados;

class FormNFImpressaoTest : public EntradaGravadaTest
{
protected:
    void SetUp() override
    {
        EntradaGravadaTest::SetUp();
        impressao_entrada_teste::EnderecoEmpresaTeste();
        for (const char *sql :
             {"update par set parmuncod = 5999, parrua = 'RUA DO CADASTRO 1' where parcod = 5951",
              "insert into usu (usulogin, usufunparcod) select 'gerente', 5952 where not exists "
              "(select 1 from usu where usufunparcod = 5952)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        DefineRelogioServidor({});
        LimpaImpressoesVendas();
        EntradaGravadaTest::TearDown();
    }

    // The screen showing the entry `nfcod` (0: no entry).
    TFormNF *Mostra(int nfcod)
    {
        AcaoItemMenuClassico(QStringLiteral("confnf"))();
        TFormNF *f = FormNF.data();
        f->show();
        f->QueryNF->Close();
        f->QueryNF->Params()[0].SetAsInteger(nfcod);
        f->QueryNF->Open();
        return f;
    }

    // The printer-kind dialog answered with its item 0 ("Impressora Matricial") or 1.
    void RespondeTipo(int item) { impressao_entrada_teste::RespondeTipo(dialogs, item); }

    // The printer dialog answered "to a file"; its message must be the user's.
    void RespondeImpressora()
    {
        impressao_entrada_teste::RespondeImpressora(
            dialogs, QStringLiteral("GERENTE,n prepare a impressora:"));
    }

    TRelatoriosGravados relatorios_;
};

// "Impressora Jato de Tinta": the PDF has the company, the date in words for its city, the
// partner (a client: its delivery address), the freight, operation and user, the items, the
// instalment and the other document.
TEST_F(FormNFImpressaoTest, JatoDeTintaGeraPdf)
{
    ExecutaSQL(QStringLiteral(
        "insert into cli (cliparcod, cliruaent, clibaient, climuncodent, clicepent, clifoneent, "
        "clifaxent) values (5951, 'RUA DA ENTREGA 10', 'JARDIM ENTREGA', 5999, '13010000', "
        "'1933334444', '1933335555') on conflict (cliparcod) do update set cliruaent = "
        "excluded.cliruaent"));
    const int nfcod = Grava(Compra, 851, 1, {{Produto1, 2, 12, 240}, {Produto2, 3, 1, 45}},
                            [](TFormNF *f) { OutroDocumento(f, 4321, 17.5); });
    DefineRelogioServidor([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
    TFormNF *f = Mostra(nfcod);
    RespondeTipo(1);
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(f->TipoImpressora(), QStringLiteral("JATO"));
    EXPECT_TRUE(f->tbImprimir->Enabled());
    ASSERT_EQ(relatorios_.Lista.size(), 1);
    const QString texto = relatorios_.TextoPdf(0, QStringLiteral("NotaFiscal.RAV"));
    ContemTextos(texto, {"EMPRESA TESTE",
                         "Campinas, 05 de março de 2024",
                         "CNPJ:11.222.333/0001-81",
                         "AV. BRASIL 500, GUANABARA, Campinas-SP",
                         "13073000 Fone: 1932320000, Fax: 1932320001",
                         "FORNECEDOR EX",
                         "FORNEX",
                         "44555666000330",
                         "RUA DA ENTREGA 10, JARDIM ENTREGA",
                         "Campinas-SP CEP:13010000",
                         "1933334444",
                         "Frete: CIF",
                         "5970 - COMPRA EX",
                         "Lançado por: GERENTE EX",
                         "ARRUELA EX",
                         "REBITE EX",
                         "120,0000",
                         "240,00",
                         "Valor Total: 285,00",
                         "BOLETO",
                         "10/01/2035",
                         "4321 / 1",
                         "17,50"});
    EXPECT_FALSE(texto.contains(QStringLiteral("RUA DO CADASTRO"))) << "a client's delivery";
    // The company's lines go under both names; the project prints the "Morvane" ones.
    const TParametrosNotaEntrada parametros =
        ParametrosNotaEntrada(EmpresaTeste, Fornecedor, QStringLiteral("F"), Compra, Usuario);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(parametros.Valor(QStringLiteral("Morvane%1").arg(i)),
                  parametros.Valor(QStringLiteral("Daravovo%1").arg(i)));
    EXPECT_EQ(parametros.Valor(QStringLiteral("Morvane3")),
              QStringLiteral("AV. BRASIL 500, GUANABARA, Campinas-SP"));
    EXPECT_EQ(parametros.Valor(QStringLiteral("TipoFrete")), QStringLiteral("FOB"));

    // A supplier that is not a client prints its registered address; "F" is FOB.
    ExecutaSQL(QStringLiteral("delete from cli where cliparcod = 5951"));
    ExecutaSQL(QStringLiteral("update nf set nftipofrete = 'F' where nfcod = :0"), nfcod);
    f = Mostra(nfcod);
    RespondeTipo(1);
    f->tbImprimir->Click();
    ASSERT_EQ(relatorios_.Lista.size(), 2);
    const QString outro = relatorios_.TextoPdf(1);
    EXPECT_TRUE(outro.contains(QStringLiteral("RUA DO CADASTRO 1"))) << outro.toStdString();
    EXPECT_TRUE(outro.contains(QStringLiteral("Frete: FOB"))) << outro.toStdString();
}

// "Impressora Matricial": the draft print receives the entry's key and the chosen port; with
// no draft print registered its absence is said; a selection that finds nothing (the entry
// excluded meanwhile) prints nothing.
TEST_F(FormNFImpressaoTest, MatricialEntregaAChaveDaNota)
{
    const int nfcod = Grava(Compra, 861, 1, {{Produto2, 3, 1, 45}});
    TFormNF *f = nullptr;
    {
        TRascunhoGravado rascunho([&f] { return f ? f->tbImprimir : nullptr; });
        f = Mostra(nfcod);
        RespondeTipo(0);
        RespondeImpressora();
        f->tbImprimir->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
        EXPECT_EQ(f->TipoImpressora(), QStringLiteral("MATRICIAL"));
        // The goods receipt's flags: the count shown, no authorization copies; the button
        // disabled while the draft prints and enabled after.
        rascunho.ConfereEntrada(861, Fornecedor, EmpresaTeste);
        EXPECT_TRUE(f->tbImprimir->Enabled());
        EXPECT_TRUE(relatorios_.Lista.isEmpty());
    }

    RespondeTipo(0);
    RespondeImpressora();
    EsperaMensagem(QStringLiteral("Função ainda não disponível: ImprimeRascunhoNF"));
    f->tbImprimir->Click();
    EXPECT_TRUE(f->tbImprimir->Enabled());

    TRascunhoGravado rascunho;
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), nfcod);
    RespondeTipo(0);
    RespondeImpressora();
    EsperaMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
    f->tbImprimir->Click();
    EXPECT_TRUE(rascunho.Notas.empty());
}

// Without an entry on the screen the page report says there is nothing to print.
TEST_F(FormNFImpressaoTest, SemNotaNadaImprime)
{
    TFormNF *f = Mostra(0);
    RespondeTipo(1);
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    f->tbImprimir->Click();
    EXPECT_TRUE(relatorios_.Lista.isEmpty());
}

} // namespace entrada_impressao
