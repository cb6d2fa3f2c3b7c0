// The product label printing screen against PostgreSQL, opened as the menu opens it and driven
// as a user: the layout lookup and its view, the three search modes (bar codes bound as typed),
// the list of products and packagings with their copies, green and red rows, and "&Imprimir"
// through a recording engine and through the label printer's own module to a port mapped to a
// file.
#include "registrations/tests/CadastrosTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/listings/FormL.h"
#include "core/printing/ImpressaoEtiquetas.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/SpeedButton.h"
#include "printing/RegistroImpressao.h"
#include "reports/FormImprEtiq.h"
#include "reports/FormLayEtiqZebra.h"
#include "reports/RegistroRelatorios.h"
#include "reports/tests/EtiquetasTestSupport.h"
#include "shell/MenuClassico.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int LayoutImpressao = 801; // ZPL II on "LPT1", view etq_impressao (9801 and 9803)

class FormImprEtiqTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoTeste();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 9801")))
            return;
        for (const char *sql :
             {"insert into par (parcod, pardes) values (1, 'EMPRESA UM') on conflict do nothing",
              "insert into emp (empparcod) values (1) on conflict do nothing",
              "insert into marcas (marcascod, marcasdes) values (9801, 'MARCA ETQ')",
              "insert into pro (procod, prodes, proref, promarcascod) values "
              "(9801, 'ARROZ ETQ', 'REF-ARROZ', 9801), (9802, 'FEIJAO ETQ', 'REF-FEIJAO', 9801), "
              "(9803, 'CAFE ETQ', 'REF-CAFE', 9801)",
              "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
              "uvedivunit, uvecodbar, uvedispven) values "
              "(98011, 9801, 'P', 'FARDO', 'FD', 1, 1, '0789000A1', 'S'), "
              "(98021, 9802, 'P', 'PACOTE', 'PC', 1, 1, '7890002', 'S'), "
              "(98031, 9803, 'P', 'UNIDADE', 'UN', 1, 1, '7893', 'S'), "
              "(98032, 9803, 'A', 'CAIXA', 'CX', 12, 12, '7893', 'S')",
              "insert into est (estempparcod, estprocod, estdispven) values (1, 9801, 'S'), "
              "(1, 9802, 'S'), (1, 9803, 'S')",
              "create table etq_impressao (procod integer, prodes varchar(40))",
              "insert into etq_impressao values (9801, 'ARROZ ETQ'), (9803, 'CAFE ETQ')",
              "insert into layetiq (lecod, leempparcod, ledes, letipo, leview, lemodelo, leporta, "
              "lecolunas, le_dif_colunas) values (801, 1, 'PRATELEIRA ETQ', 0, 'etq_impressao', "
              "3, 'LPT1', 1, 0)",
              "insert into layetiq_it (itempparcod, itlecod, itcampo, itorientacao, itfonte, "
              "itmultiplicadorh, itmultiplicadorv, itvertical, ithorizontal, itsubfonte, "
              "itimprimirreverso) values (1, 801, 'prodes', 0, 2, 1, 1, 10, 20, 0, 'N')"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasRelatorios();
        DefineEmpresaSessao(1);
    }

    void TearDown() override
    {
        RegistrarImpressaoEtiquetas(nullptr);
        delete FormImprEtiq.data();
        EncerraTelasTeste();
    }

    TFormImprEtiq &Abre() { return AbreTelaAtiva(QStringLiteral("formimpretiq"), FormImprEtiq); }

    // The layout typed and left for the product.
    static void Layout(TFormImprEtiq &f, const QString &codigo)
    {
        EscreveEdit(f.EditLayEtiqCod, codigo);
        f.Editcodpro->SetFocus();
    }

    // The product typed and left for the copies.
    static void Produto(TFormImprEtiq &f, const QString &texto)
    {
        EscreveEdit(f.Editcodpro, texto);
        f.EditQtde->SetFocus();
    }

    static void Copias(TFormImprEtiq &f, const QString &copias)
    {
        EscreveEdit(f.EditQtde, copias);
        QTest::keyClick(f.EditQtde, Qt::Key_Return);
    }

    // The list as "procod/uvecod:qtde presente", in list order.
    static QString Lista(TFormImprEtiq &f)
    {
        QStringList linhas;
        TQuery *q = f.QueryProd;
        for (q->First(); !q->Eof(); q->Next())
            linhas << QStringLiteral("%1/%2:%3%4")
                          .arg(q->FieldByName(QStringLiteral("procod")).AsString(),
                               q->FieldByName(QStringLiteral("uvecod")).AsString(),
                               q->FieldByName(QStringLiteral("qtde")).AsString(),
                               q->FieldByName(QStringLiteral("presente")).AsString());
        return linhas.join(u' ');
    }

    TScriptedDialogs dialogs;
};

} // namespace

// The list as a user builds it: the layout found with its view; a bar code with letters and a
// leading zero found as typed; the same product and packaging twice keep one row with the last
// copies; a product outside the view is listed (red, below); a bar code of two packagings opens
// the product's packaging list; leaving the product empty clears the packaging; "2,5" copies
// and a missing layout refused; a double click removes a row. PNG with green and red rows.
TEST_F(FormImprEtiqTest, ListaDeProdutosComoUsuario)
{
    TFormImprEtiq &f = Abre();
    EXPECT_EQ(f.ModoBusca(), QStringLiteral("C.B."));
    EXPECT_EQ(f.EditIntervalo->Text(), QStringLiteral("1"));

    // Without a layout nothing is added.
    Produto(f, QStringLiteral("0789000A1"));
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("1"));
    RespondeMensagem(dialogs, QStringLiteral("Informe o Layout de Etiqueta."), mrOk);
    Copias(f, QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), f.EditLayEtiqCod);
    EXPECT_EQ(f.QueryProd->RecordCount(), 0);

    Layout(f, QString::number(LayoutImpressao));
    EXPECT_EQ(f.EditLayEtiqDes->Text(), QStringLiteral("PRATELEIRA ETQ"));
    EXPECT_EQ(f.ViewLayout(), QStringLiteral("etq_impressao"));

    Produto(f, QStringLiteral("0789000A1"));
    EXPECT_EQ(f.Editcodpro->Text(), QStringLiteral("9801"));
    EXPECT_EQ(f.EditEmbCod->Text(), QStringLiteral("98011"));
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("ARROZ ETQ"));
    Copias(f, QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), f.Editcodpro);
    EXPECT_TRUE(f.EditEmbCod->Text().isEmpty());
    Produto(f, QStringLiteral("0789000A1"));
    Copias(f, QStringLiteral("5"));
    Produto(f, QStringLiteral("7890002"));
    Copias(f, QStringLiteral("1"));
    EXPECT_EQ(Lista(f), QStringLiteral("9801/98011:5S 9802/98021:1"));

    // One bar code, two packagings of a product: its packaging list.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        QStringList embalagens;
        for (q.First(); !q.Eof(); q.Next())
            embalagens << q.Fields(1).AsString();
        embalagens.sort();
        EXPECT_EQ(embalagens.join(u' '), QStringLiteral("98031 98032"));
        EXPECT_TRUE(q.Locate(q.Fields(1).FieldName(), Variant(98032)));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    Produto(f, QStringLiteral("7893"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.Editcodpro->Text(), QStringLiteral("9803"));
    EXPECT_EQ(f.EditEmbCod->Text(), QStringLiteral("98032"));
    EXPECT_EQ(f.EditEmbDes->Text(), QStringLiteral("CAIXA"));

    // "2,5" is no number of copies.
    RespondeMensagem(dialogs, QStringLiteral("Informe uma quantidade válida."), mrOk);
    Copias(f, QStringLiteral("2,5"));
    EXPECT_EQ(QApplication::focusWidget(), f.EditQtde);
    Copias(f, QStringLiteral("3"));
    EXPECT_EQ(Lista(f), QStringLiteral("9801/98011:5S 9802/98021:1 9803/98032:3S"));

    // The product edit emptied and left: no packaging remains.
    Produto(f, QStringLiteral("0789000A1"));
    ASSERT_FALSE(f.EditEmbCod->Text().isEmpty());
    f.EditEmbCod->SetText(QStringLiteral("98011")); // as found; the exit is what clears it
    EscreveEdit(f.Editcodpro, QString());
    f.EditQtde->SetFocus();
    EXPECT_TRUE(f.EditEmbCod->Text().isEmpty());
    EXPECT_TRUE(f.EditProDes->Text().isEmpty());
    RespondeMensagem(dialogs, QStringLiteral("Informe o produto."), mrOk);
    Copias(f, QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), f.Editcodpro);

    // The rows in the grid: green for the view's products, red for the other.
    f.DBGrid_ListaProdutos->SetFocus();
    f.QueryProd->First();
    const QImage imagem = f.DBGrid_ListaProdutos->viewport()->grab().toImage();
    const auto cores = [&](int linha) {
        int verdes = 0, vermelhos = 0;
        const QRect cel = f.DBGrid_ListaProdutos->CellRect(linha, 3);
        for (int y = cel.top(); y <= cel.bottom(); ++y)
            for (int x = cel.left(); x <= cel.right(); ++x) {
                const QColor c = imagem.pixelColor(x, y);
                verdes += c.green() > 90 && c.red() < 60 && c.blue() < 60;
                vermelhos += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return std::pair(verdes, vermelhos);
    };
    const auto [verdes2, vermelhos2] = cores(1); // 9802, outside the view
    EXPECT_GT(vermelhos2, 0);
    EXPECT_EQ(verdes2, 0);
    const auto [verdes3, vermelhos3] = cores(2); // 9803
    EXPECT_GT(verdes3, 0);
    EXPECT_EQ(vermelhos3, 0);
    SalvaImagem(f, QStringLiteral("FormImprEtiq.png"));

    ASSERT_TRUE(f.QueryProd->Locate(QStringLiteral("procod"), Variant(9802)));
    RespondeMensagem(dialogs, QStringLiteral("Deseja excluir esse registro?"), mrYes);
    f.DBGrid_ListaProdutosDblClick(f.DBGrid_ListaProdutos);
    EXPECT_EQ(Lista(f), QStringLiteral("9801/98011:5S 9803/98032:3S"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Imprimir": no layout and no products are refused; then the list reaches the registered
// engine with the layout, one entry per row (code as text, copies), the interval times 1000 and
// the screen's log, which holds only this print's lines.
TEST_F(FormImprEtiqTest, ImprimirEntregaAoMotor)
{
    struct
    {
        int layout = 0;
        QList<TZebraItem> itens;
        int intervalo = 0;
    } recebido;
    RegistrarImpressaoEtiquetas([&recebido](int layout, const QList<TZebraItem> &itens,
                                            int intervalo, const TLogEtiquetas &log) {
        recebido = {layout, itens, intervalo};
        log(QStringLiteral("Item: %1").arg(itens.value(0).Codigo));
        log(QStringLiteral("enviando comando para impressora"));
    });
    TFormImprEtiq &f = Abre();
    RespondeMensagem(dialogs, QStringLiteral("Selecione um Layout de Etiqueta"), mrOk);
    Clica(f.tbImprimir);
    EXPECT_EQ(QApplication::focusWidget(), f.EditLayEtiqCod);
    Layout(f, QString::number(LayoutImpressao));
    RespondeMensagem(dialogs, QStringLiteral("Informe os produtos que serão impressos."), mrOk);
    Clica(f.tbImprimir);
    EXPECT_EQ(QApplication::focusWidget(), f.Editcodpro);
    EXPECT_EQ(recebido.layout, 0);

    Produto(f, QStringLiteral("0789000A1"));
    Copias(f, QStringLiteral("3"));
    Produto(f, QStringLiteral("7890002"));
    Copias(f, QStringLiteral("1"));
    EscreveEdit(f.EditIntervalo, QStringLiteral("2"));
    f.Memo1->Lines().Add(QStringLiteral("impressão anterior"));
    Clica(f.tbImprimir);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(recebido.layout, LayoutImpressao);
    ASSERT_EQ(recebido.itens.size(), 2);
    EXPECT_EQ(recebido.itens[0].Codigo, QStringLiteral("9801"));
    EXPECT_EQ(recebido.itens[0].Quantidade, 3);
    EXPECT_EQ(recebido.itens[1].Codigo, QStringLiteral("9802"));
    EXPECT_EQ(recebido.itens[1].Quantidade, 1);
    EXPECT_EQ(recebido.intervalo, 2000);
    EXPECT_EQ(f.Memo1->Lines().ToStringList(),
              (QStringList{QStringLiteral("Item: 9801"),
                           QStringLiteral("enviando comando para impressora")}));
}

// With the label printer's own module: a ZPL II layout's labels reach "LPT1" mapped to a file,
// one per copy, only for the products of the layout's view.
TEST_F(FormImprEtiqTest, ImprimeNaPortaMapeada)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString porta = pasta.filePath(QStringLiteral("lpt1.prn"));
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), porta}});
    RegistrarDataModulesImpressao();

    TFormImprEtiq &f = Abre();
    Layout(f, QString::number(LayoutImpressao));
    Produto(f, QStringLiteral("0789000A1"));
    Copias(f, QStringLiteral("2"));
    Produto(f, QStringLiteral("7890002")); // outside the view: no label
    Copias(f, QStringLiteral("4"));
    Clica(f.tbImprimir);
    TRawPrinter::SetPortMap({});

    QFile arquivo(porta);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray enviado = arquivo.readAll();
    EXPECT_EQ(enviado.count("^PQ1\r\n^XZ\r\n"), 2) << enviado.toStdString();
    EXPECT_EQ(enviado.count("ARROZ ETQ"), 2);
    EXPECT_FALSE(enviado.contains("FEIJAO ETQ"));
    EXPECT_TRUE(f.Memo1->Lines().ToStringList().contains(QStringLiteral("Item: 9801")));
}

// The search modes: bbseta cycles "C.B.", "Pro.", "Ref."; each finds by its own column, with the
// text bound ("Pro." takes digits only); what no mode finds opens the product list.
TEST_F(FormImprEtiqTest, ModosDeBusca)
{
    TFormImprEtiq &f = Abre();
    Layout(f, QString::number(LayoutImpressao));
    const struct
    {
        int setas; // clicks on bbseta from "C.B."
        const char *modo;
        const char *texto;
        const char *produto; // empty: not found, the product list opens (cancelled)
    } casos[] = {
        {0, "C.B.", "7890002", "9802"}, {0, "C.B.", "789000A1", ""},
        {1, "Pro.", "9801", "9801"},    {2, "Ref.", "REF-FEIJAO", "9802"},
        {2, "Ref.", "7890002", ""},     {3, "C.B.", "0789000A1", "9801"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.texto);
        f.bbPro->SetCaption(QStringLiteral("C.B."));
        for (int i = 0; i < caso.setas; ++i)
            f.bbseta->Click();
        EXPECT_EQ(f.ModoBusca(), QString::fromLatin1(caso.modo));
        if (!*caso.produto)
            dialogs.AnswerForm("TFormL", mrCancel);
        Produto(f, QString::fromLatin1(caso.texto));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        if (*caso.produto) {
            EXPECT_EQ(f.Editcodpro->Text(), QString::fromLatin1(caso.produto));
            EXPECT_FALSE(f.EditEmbCod->Text().isEmpty());
        } else {
            EXPECT_TRUE(f.EditEmbCod->Text().isEmpty());
            f.Editcodpro->Clear(); // kept, it would be searched again on leaving
        }
        f.EditLayEtiqCod->SetFocus(); // leaves the entry panel: the product is cleared
        EXPECT_TRUE(f.Editcodpro->Text().isEmpty());
    }
}

// The listings: the layout's list button chooses a layout of the company (its view read with
// it); a product no mode finds opens the general product list, whose row fills the product and
// its packaging.
TEST_F(FormImprEtiqTest, ListagensDeLayoutEProduto)
{
    TFormImprEtiq &f = Abre();
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), Variant(LayoutImpressao)));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    f.bbLayEtiq->Click();
    EXPECT_EQ(f.EditLayEtiqCod->Text(), QString::number(LayoutImpressao));
    EXPECT_EQ(f.EditLayEtiqDes->Text(), QStringLiteral("PRATELEIRA ETQ"));
    EXPECT_EQ(f.ViewLayout(), QStringLiteral("etq_impressao"));

    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        EXPECT_TRUE(q.Locate(q.Fields(1).FieldName(), Variant(98021)));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    Produto(f, QStringLiteral("NADA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.Editcodpro->Text(), QStringLiteral("9802"));
    EXPECT_EQ(f.EditEmbCod->Text(), QStringLiteral("98021"));
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("FEIJAO ETQ"));
    EXPECT_EQ(f.EditEmbDes->Text(), QStringLiteral("PACOTE"));
    Copias(f, QStringLiteral("2"));
    EXPECT_EQ(Lista(f), QStringLiteral("9802/98021:2"));
}

// The classic menu's items open the two label screens, one instance each.
TEST_F(FormImprEtiqTest, ItensDoMenuClassico)
{
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("ComProdImprEtiq")),
                  TResultadoAbertura::Aberta);
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("CadLayEtiqZebra")),
                  TResultadoAbertura::Aberta);
    }
    ASSERT_TRUE(FormImprEtiq);
    ASSERT_TRUE(FormLayEtiqZebra);
    EXPECT_TRUE(FormImprEtiq->Caption().startsWith(QStringLiteral("Impressão de Etiquetas Zebra")));
    EXPECT_TRUE(FormLayEtiqZebra->Caption().startsWith(QStringLiteral("Layout de Etiqueta Zebra")));
    delete FormLayEtiqZebra.data();
}
