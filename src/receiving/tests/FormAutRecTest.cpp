// "Autorização de Recebimento de Mercadorias": the selection by number, series and supplier, and
// the text print against golden bytes (page breaks, the closing rule, copies, the file).
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/listings/EstadoLookup.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormAutRec.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

namespace autorizacao_teste {

// Compra and Venda differ only in description and in opnfnat, 'E' against 'S', so that column
// alone separates entry from exit in the selection test. The SQL repeats these codes as plain
// numbers.
constexpr int Fornecedor = 7201, Compra = 7220, Venda = 7221, Usuario = 7202;

// Invoices are written straight to the tables, without the entry screen, and the print is read
// back from a file used as the printer port. The fixed clock and dates keep the bytes the same on
// each run, which the golden comparisons need.
class FormAutRecTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Products 72001 to 72060 are named PRODUTO 01 to PRODUTO 60, and each has a packing whose
        // code is the product's times 10 plus 1: product 72010 has packing 720101. Nota builds the
        // same codes, so asking it for more than 60 items would refer to products that this seed
        // does not create.
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (7201, 'DISTRIBUIDORA "
              "AURORA LTDA', '44555666000177'), (7202, 'CONFERENTE', '12345678909') on conflict "
              "do nothing",
              "insert into forn (forparcod) values (7201) on conflict do nothing",
              "insert into usu (usulogin, usufunparcod) select 'almox', 7202 where not exists "
              "(select 1 from usu where usufunparcod = 7202)",
              "insert into marcas (marcascod, marcasdes) values (7201, 'AURORA') on conflict do "
              "nothing",
              "insert into pro (procod, prodes, promarcascod) select 72000 + i, 'PRODUTO ' || "
              "lpad(i::text, 2, '0'), 7201 from generate_series(1, 60) i on conflict do nothing",
              "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
              "uvedispentr) select (72000 + i) * 10 + 1, 72000 + i, 'P', 'CAIXA 12', 'CX', 12, "
              "'S' from generate_series(1, 60) i on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do "
              "nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
              "values (7220, 'COMPRA AUTORIZACAO', 'E', 'CO', 'G', 'A'), (7221, 'VENDA "
              "AUTORIZACAO', 'S', 'CO', 'G', 'A') on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        Sessao.CodigoUsuario = Usuario;
        // Invoices are removed here and not in TearDown, so those of the last test stay until the
        // next SetUp. Items go before their invoices.
        ExecutaSQL(QStringLiteral("delete from nfi where nfinfparcod = 7201"));
        ExecutaSQL(QStringLiteral("delete from nf where nfparcod = 7201"));
    }

    void TearDown() override
    {
        delete FormAutRec.data();
        ValidacaoTest::TearDown();
    }

    // An entry of `operacao` from the supplier with `itens` items (products 72001 on), its status
    // `status`; its code.
    static int Nota(int numero, int itens, int operacao = Compra, const char *status = "NA",
                    const char *lancamento = "2026-03-02 09:15:00")
    {
        // The issue date is fixed while the registration time is a parameter, so two invoices with
        // the same number, series and supplier can still differ in nfcadhorario, besides nfcod.
        const int nfcod =
            RetornaValorSQL(
                QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                               "nfsta, nfdtemi, nfopnfcod, nfcadhorario, nfvl, "
                               "nftipoemissao) values (5001, 7201, :0, '1', :1, "
                               "'2026-03-01', :2, :3, 100, 'T') "
                               "returning nfcod"),
                VarArrayOf({numero, QString::fromLatin1(status), operacao,
                            QDateTime::fromString(QString::fromLatin1(lancamento),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"))}))
                .AsInteger();
        // One insert makes the whole item list: row i gets sequence i, product 72000 + i, quantity
        // 1 in a box of 12 and value 10. Items repeat the invoice's number and series beside its
        // code, so invoices that share a number have items told apart by nfinfcod.
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, "
                                  "nfinfnum, nfinfserie, nfiprocod, nfiuvecod, nfiqtde, "
                                  "nfiuvemult, nfivl, nfivlunit) select :0, i, 5001, 7201, :1, "
                                  "'1', 72000 + i, (72000 + i) * 10 + 1, 1, 12, 10, 10 from "
                                  "generate_series(1, :2) i"),
                   VarArrayOf({nfcod, numero, itens}));
        return nfcod;
    }

    TFormAutRec *Abre()
    {
        AberturaTela(QStringLiteral("formautrec"))();
        TFormAutRec *f = FormAutRec.data();
        f->show();
        return f;
    }

    // Number, series and supplier typed as a clerk does (the supplier looked up on leaving).
    static void Seleciona(TFormAutRec *f, const QString &numero, const QString &serie,
                          const QString &fornecedor)
    {
        f->EditNum->SetText(numero);
        f->EditSerie->SetText(serie);
        LookupConcluido = true;
        // The focus handlers are called directly, with the text set between them, because setting
        // the text moves no focus and the supplier lookup runs on leaving.
        f->EditForn->OnEnter(f->EditForn);
        f->EditForn->SetText(fornecedor);
        f->EditForn->OnExit(f->EditForn);
        f->tbSelecionar->Click();
    }

    // The printer dialog answered with `porta` (a file path standing for a port, or the file
    // choice when empty) and `copias` copies.
    void RespondeImpressora(const QString &porta, int copias)
    {
        // Only queues the answer, so it has to be called before the print click. The values are
        // captured by copy because the lambda runs after this method has returned.
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"),
                           [porta, copias](TForm &form) -> TModalResult {
                               auto &f = dynamic_cast<TFormImpressoras &>(form);
                               if (porta.isEmpty()) {
                                   f.CheckArq->SetChecked(true);
                               } else {
                                   f.ComboBox1->addItem(QStringLiteral("Matricial teste"));
                                   const int i = f.ComboBox1->count() - 1;
                                   // ListPorta runs parallel to the combo box. The new printer's
                                   // index may lie beyond the list, which is then padded with
                                   // empty ports: with i = 3 and two ports listed, two empty ones
                                   // are added so that position 3 exists.
                                   while (f.ListPorta.size() <= i)
                                       f.ListPorta << QString();
                                   f.ListPorta[i] = porta;
                                   f.ComboBox1->setCurrentIndex(i);
                               }
                               f.SpinEdit1->SetValue(copias);
                               // The form's own handler works on the choices made above, so port
                               // and copies must be set before this click.
                               f.Button2->Click();
                               return mrNone;
                           });
    }

    QByteArray Imprime(TFormAutRec *f, int copias)
    {
        const QString porta = pasta_.filePath(QStringLiteral("porta.prn"));
        // Without this, a file left by an earlier print in the same test could be read as the
        // result of this one.
        QFile::remove(porta);
        RespondeImpressora(porta, copias);
        f->tbImprimir->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
        QFile arquivo(porta);
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
        return arquivo.readAll();
    }

    static QString Golden(const char *caso)
    {
        return ArquivoGoldenTexto(QStringLiteral("src/receiving/tests"), QStringLiteral("autrec"),
                                  QString::fromLatin1(caso));
    }

    QTemporaryDir pasta_;
    // Built with the fixture, so the fixed server time is in force before SetUp runs and lasts
    // until the test object is destroyed.
    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};
};

// The form key and the classic item "Autorização de Recebimento" open the one screen.
TEST_F(FormAutRecTest, AbrePeloMenu)
{
    TFormAutRec *f = Abre();
    QWidget janela;
    auto *item = CriaMenuClassico(&janela)->findChild<TMenuItem *>(QStringLiteral("coautrec"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The screen is already open when the item is triggered; the same pointer shows that it was
    // reused and not created a second time.
    EXPECT_EQ(FormAutRec.data(), f);
    EXPECT_TRUE(f->isVisible());
}

// 54 items: items 1-50 on page 1, then a form feed, the page header and the invoice header
// again before items 51-54; the closing rule on page 2 only (page 1 is full). Two copies repeat
// the whole document from page 1, each with its set-up codes.
TEST_F(FormAutRecTest, CinquentaEQuatroItensEmDuasPaginasEDuasCopias)
{
    Nota(4101, 54);
    TFormAutRec *f = Abre();
    EXPECT_FALSE(f->tbImprimir->Enabled());
    Seleciona(f, QStringLiteral("4101"), QStringLiteral("1"), QStringLiteral("7201"));
    ASSERT_TRUE(f->tbImprimir->Enabled());
    EXPECT_EQ(f->QueryNFI->RecordCount(), 54);
    const QByteArray uma = Imprime(f, 1);
    EXPECT_EQ(ComparaComGoldenTexto(uma, Golden("54itens")), QString());
    const TLeitorSaidaTexto leitor(uma);
    ASSERT_EQ(leitor.Paginas(), 3); // the closing form feed leaves an empty last page
    EXPECT_TRUE(leitor.Linha(1, 60).startsWith(QStringLiteral("72050")));
    EXPECT_TRUE(leitor.Linha(2, 1).contains(QStringLiteral("Pagina: 0002")));
    EXPECT_TRUE(leitor.Linha(2, 11).startsWith(QStringLiteral("72051")));
    EXPECT_EQ(leitor.Linha(2, 16), QString(137, QLatin1Char('-')));
    EXPECT_TRUE(f->tbImprimir->Enabled());
    EXPECT_TRUE(f->tbSelecionar->isEnabled());
    EXPECT_TRUE(f->isEnabled());

    // Printed again without a new selection, so it also shows that the first print left the
    // queries usable.
    const QByteArray duas = Imprime(f, 2);
    EXPECT_EQ(duas, uma + uma);
}

// An invoice ending with fewer than 3 lines left on the page (47 items: 4 + 6 + 47 = 57 lines,
// 3 left) keeps the rule; 48 items (2 left) leave it out. The file choice writes no set-up.
TEST_F(FormAutRecTest, RegraDeFechamentoSoComTresLinhasLivresEArquivoSemConfiguracao)
{
    struct Caso
    {
        int itens;
        bool regra;
    } casos[] = {{47, true}, {48, false}};
    for (const Caso &c : casos)
        Nota(4200 + c.itens, c.itens);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.itens);
        TFormAutRec *f = Abre();
        Seleciona(f, QString::number(4200 + c.itens), QStringLiteral("1"), QStringLiteral("7201"));
        const QByteArray dados = Imprime(f, 1);
        const TLeitorSaidaTexto leitor(dados);
        // Looks for a line of exactly 137 dashes. Page 1 is enough, as both item lists fit on it.
        EXPECT_EQ(leitor.Linhas(1).contains(QString(137, QLatin1Char('-'))), c.regra);
        // QByteArrayLiteral takes its length from the literal, so the zero byte in the middle is
        // part of the comparison; a plain char pointer would end there.
        EXPECT_TRUE(dados.startsWith(QByteArrayLiteral("\x1b\x78\x00\x1b\x50")));
        delete FormAutRec.data();
    }
    // Both objects must be in place before the print, which writes autrec.txt into the work area
    // and hands it to the opener.
    TAreaDeTrabalhoTeste area;
    TAbridorGravado abridor;
    TFormAutRec *f = Abre();
    Seleciona(f, QStringLiteral("4247"), QStringLiteral("1"), QStringLiteral("7201"));
    RespondeImpressora(QString(), 1);
    f->tbImprimir->Click();
    const QString arquivo = area.Arquivo(QStringLiteral("autrec.txt"));
    ASSERT_EQ(abridor.Abertos, QStringList{arquivo});
    QFile texto(arquivo);
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const QByteArray dados = texto.readAll();
    EXPECT_EQ(ComparaComGoldenTexto(dados, Golden("arquivo")), QString());
    EXPECT_FALSE(dados.contains('\x1b'));
}

// The selection: an exit operation or an excluded entry finds nothing (printing stays
// disabled); a supplier typed with leading zeros is the same code; an excluded entry that
// shares the key never lends its items; each refusal with its message; any change closes
// the selection.
TEST_F(FormAutRecTest, SelecaoEntradasERecusas)
{
    Nota(4301, 2, Venda);
    Nota(4302, 3, Compra, "EX", "2026-03-01 08:00:00");
    const int valida = Nota(4302, 2);
    // The excluded entry shares number, series and supplier with the valid one. Its first item is
    // moved to product 72010 and it has 3 items against 2, so items fetched by the shared key
    // instead of by nfcod would show in the count or the description.
    ExecutaSQL(QStringLiteral("update nfi set nfiprocod = 72010, nfiuvecod = 720101 where "
                              "nfinfcod <> :0 and nfinfnum = 4302 and nfiseq = 1"),
               valida);
    TFormAutRec *f = Abre();
    Seleciona(f, QStringLiteral("4301"), QStringLiteral("1"), QStringLiteral("7201"));
    EXPECT_TRUE(f->QueryNF->IsEmpty());
    EXPECT_FALSE(f->tbImprimir->Enabled());

    Seleciona(f, QStringLiteral("4302"), QStringLiteral("1"), QStringLiteral("0007201"));
    EXPECT_EQ(f->Fornecedor(), Fornecedor);
    ASSERT_EQ(f->QueryNF->RecordCount(), 1);
    EXPECT_EQ(f->QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger(), valida);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 2);
    EXPECT_EQ(f->QueryNFI->FieldByName(QStringLiteral("descrição")).AsString(),
              QStringLiteral("PRODUTO 01 AURORA CAIXA 12"));
    EXPECT_TRUE(f->tbImprimir->Enabled());
    // Changing a field after a good selection must close the query, or the print could use an
    // invoice that no longer matches what is typed.
    f->EditSerie->SetText(QStringLiteral("2"));
    EXPECT_FALSE(f->QueryNF->Active());
    EXPECT_FALSE(f->tbImprimir->Enabled());

    struct Caso
    {
        const char *numero, *serie, *fornecedor, *mensagem;
    } casos[] = {{"", "1", "7201", "Informe o número da nota fiscal."},
                 {"12A", "1", "7201", "Informe o número da nota fiscal."},
                 {"4302", "", "7201", "Informe a série da nota fiscal."}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numero);
        EsperaMensagem(QString::fromUtf8(c.mensagem), MENS_INFORMACAO);
        Seleciona(f, QString::fromLatin1(c.numero), QString::fromLatin1(c.serie),
                  QString::fromLatin1(c.fornecedor));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_FALSE(f->QueryNF->Active());
    }
    // A supplier code that is not a number.
    f->EditNum->SetText(QStringLiteral("4302"));
    f->EditSerie->SetText(QStringLiteral("1"));
    // The supplier is typed without the focus handlers, so no lookup is triggered here, and
    // ValidaSelecao is called directly to check its result as well as its message.
    f->EditForn->SetText(QStringLiteral("72X"));
    EsperaMensagem(QStringLiteral("Informe o fornecedor da nota fiscal."), MENS_INFORMACAO);
    EXPECT_FALSE(f->ValidaSelecao());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A port that cannot be written: the error in Portuguese, and the screen, its buttons and the
// grids usable again.
TEST_F(FormAutRecTest, FalhaDaPortaDevolveATela)
{
    Nota(4401, 2);
    TFormAutRec *f = Abre();
    Seleciona(f, QStringLiteral("4401"), QStringLiteral("1"), QStringLiteral("7201"));
    // The directory does not exist, so the port cannot be opened once the dialog is answered. Two
    // answers are queued, one for the printer dialog and one for the error message.
    RespondeImpressora(QStringLiteral("/pasta-que-nao-existe/porta.prn"), 1);
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        // Only the fixed part of the message is checked, not the reason that follows the colon.
        EXPECT_TRUE(mens.DialogText().contains(
            QStringLiteral("Não foi possível imprimir a autorização de recebimento: ")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->tbImprimir->Enabled());
    EXPECT_TRUE(f->tbSelecionar->isEnabled());
    EXPECT_TRUE(f->tbSair->isEnabled());
    // Controls left disabled would keep the grids from following the query even with the buttons
    // enabled again.
    EXPECT_FALSE(f->QueryNF->ControlsDisabled());
}

} // namespace autorizacao_teste
