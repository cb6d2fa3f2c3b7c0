// The slip print screen and the slip listing offscreen against the test database: the
// selection by each filter (open instalments and the documents of effectivated invoices), the
// marks and the column search, the loading checks, the slips of two banks into one
// "Boleto.txt", "ListBol.RAV" and "ListBolDoc.RAV" as real PDFs, and the printed mark that only
// a produced listing sets.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "finance/documents/FormImprBol.h"
#include "finance/documents/FrmRelBol.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Loading 900 (invoiced) of the test company: invoice 7001 with a 237 slip of 100,00 due on
// 10/03 and a 104 slip of 300,00 due on 10/05 (issued 08/02), invoice 7002 with a 237 slip of
// 500,00 due on 11/03 (issued 20/03). Loading 901 is expedited, 902 excluded.
class FormImprBolTest : public ValidacaoTest
{
protected:
    // Every test starts from the same rows. What the tests change is deleted and inserted again,
    // while the shared registers (city, clients, banks, collection types, loadings) use "on
    // conflict do nothing" and keep the row already stored.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The order of the statements matters: instalments (cprpg) are deleted before their
        // payables header (cpr) and inserted after it. The whole doc table is emptied because the
        // tests compare complete lists of documents, so one row left by another test would break
        // them.
        for (const char *sql : {
                 "delete from doc",
                 "delete from cprpg where cprpgcprcod in (88201, 88202)",
                 "delete from cpr where cprcod in (88201, 88202)",
                 "delete from nf where nfnum in (7001, 7002) and nfparcod in (88001, 88002)",
                 "delete from cars where carscarcod in (900, 901, 902)",
                 "insert into mun (muncod, mundes, munufsigla) values (9990001, 'VILA BOLETO', "
                 "'SP') on conflict do nothing",
                 "insert into par (parcod, pardes, parcnpjcpf) values (88001, 'CLIENTE BOLETO', "
                 "'12345678909'), (88002, 'OUTRO CLIENTE', '11222333000181') on conflict do "
                 "nothing",
                 "insert into cli (cliparcod, cliruacob, clibaicob, clicepcob, climuncodcob) "
                 "values (88001, 'RUA UM 1', 'CENTRO', '13560-000', 9990001), (88002, 'RUA DOIS', "
                 "'VILA', '13560-001', 9990001) on conflict do nothing",
                 "insert into ban (bancod, bandes) values (104, 'CAIXA'), (237, 'BRADESCO') on "
                 "conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc, tcban) values (871, 'BRADESCO A', "
                 "'BO', 237), (873, 'CAIXA', 'BO', 104), (875, 'DINHEIRO', 'DI', null) on "
                 "conflict do nothing",
                 "insert into car (carcod, carempparcod, carsta) values (900, 5001, 'FT'), (901, "
                 "5001, 'EF'), (902, 5001, 'EX') on conflict do nothing",
                 "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values "
                 "(900, 5001, 'MT', '2026-02-07'), (900, 5001, 'FT', '2026-02-08'), (901, 5001, "
                 "'FT', '2026-02-08')",
                 "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfpvcarcod) values "
                 "(5001, 88001, 7001, '1', 900), (5001, 88001, 7002, '1', 900), (5001, 88002, "
                 "7001, "
                 "'2', null)",
                 "insert into cpr (cprempparcod, cprcod, cprparcod, cprdocnum, cprdocserie, "
                 "cprdlan) values (5001, 88201, 88001, 7001, '1', '2026-02-08'), (5001, 88202, "
                 "88001, 7002, '1', '2026-03-20')",
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, "
                 "cprpgtccod, cprpgsta, cprpgdvenc) values (5001, 88201, 1, 100, 871, 'A', "
                 "'2026-03-10'), (5001, 88201, 2, 300, 873, 'A', '2026-05-10'), (5001, 88202, "
                 "1, 500, 871, 'A', '2026-03-11')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        // The registry is emptied before the document screens are registered, so nothing from an
        // earlier suite remains. Tela() depends on this registration, as it gets its opener by the
        // key "formimprbol".
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    // The screens live in global pointers, so they outlast the test unless deleted here. Deleting
    // a null pointer does nothing, which covers a test that opened only one of them. They go
    // before the base class takes down its own state.
    void TearDown() override
    {
        delete FormImprBol.data();
        delete FrmRelBol.data();
        LimpaRegistroTelas();
        ValidacaoTest::TearDown();
    }

    // Opens the screen through its registered opener on the first call and returns the same
    // instance afterwards, so filters and marks set earlier in a test are still there.
    static TFormImprBol *Tela()
    {
        if (!FormImprBol) {
            auto abrir = AberturaTela(QStringLiteral("formimprbol"));
            EXPECT_TRUE(bool(abrir));
            abrir();
        }
        return FormImprBol.data();
    }

    // Reads one column from the first row to the last, as text and in the dataset's order. It
    // moves the cursor and leaves it on the first row, so a test that needs another current row
    // has to position it after this call.
    static QStringList Coluna(TDataSet &d, const char *campo)
    {
        QStringList valores;
        for (d.First(); !d.Eof(); d.Next())
            valores << d.FieldByName(QString::fromLatin1(campo)).AsString();
        // MarcacaoEBusca relies on this return to the top: its Next() right after a Coluna() call
        // must land on the second row.
        d.First();
        return valores;
    }

    // The pages a project would show, as the text of their PDF.
    static QString TextoRelatorio(const std::function<void()> &imprime)
    {
        // Runs the print with the display hook replaced by one that collects the documents, then
        // saves the collected one as a PDF and reads its text back. The checks therefore cover the
        // rendered page and not only the data handed to the report.
        QList<TReportDocument> mostrados;
        const auto anterior = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [&mostrados](const TReportDocument &d) { mostrados << d; };
        imprime();
        // The hook is static and the collecting lambda holds a reference to the local list, so the
        // earlier hook has to be back before this method returns.
        TDMImpressao::MostraRelatorio = anterior;
        // EXPECT and an early return are used because a fatal ASSERT cannot be used in a function
        // that returns a value. The return also keeps first() from being called on an empty list.
        EXPECT_EQ(mostrados.size(), 1);
        if (mostrados.isEmpty())
            return QString();
        // The folder and the PDF disappear when this method returns, so the text is extracted
        // before that.
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("listagem.pdf"));
        mostrados.first().SaveToPdf(pdf);
        return PdfProbe::Text(pdf);
    }

    // Inserts a document for company 5001 and returns its generated code. The placeholders follow
    // the column order and not the parameter order, and :6 is used twice, so the document number
    // and the invoice number are the same text. The printed mark is not set here.
    static int Documento(const char *nota, double valor, const char *vencimento,
                         const char *lancamento, const char *sta = "LA", int tc = 871,
                         int devedor = 88001)
    {
        return RetornaValorSQL(
                   QStringLiteral(
                       "insert into doc (docempparcod, docsta, doctccod, docdevparcod, docdvenc, "
                       "docdlan, docv, docnum, doc_notafiscal) values (5001, :0, :1, :2, :3, :4, "
                       ":5, :6, :6) returning doccod"),
                   VarArrayOf(
                       {Variant(QString::fromLatin1(sta)), Variant(tc), Variant(devedor),
                        Variant(QDate::fromString(QString::fromLatin1(vencimento), Qt::ISODate)),
                        Variant(QDate::fromString(QString::fromLatin1(lancamento), Qt::ISODate)),
                        Variant(valor), Variant(QString::fromLatin1(nota))}))
            .AsInteger();
    }

    // The printer dialog answered "Imprimir em Arquivo".
    void EscolheArquivo()
    {
        // Only registers the answer, so it must be called before the click that opens the printer
        // dialog. The tests call it once for each print to the file.
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            f.CheckArq->SetChecked(true);
            f.Button2->Click();
            return mrNone;
        });
    }

    // Builds the layout prompt expected for a collection type; Aviso("CAIXA") asks for the layout
    // of "CAIXA" on the printer. The name must match tcdes exactly.
    static QString Aviso(const char *tipos)
    {
        return QStringLiteral("Coloque o Layout do \"") + QString::fromUtf8(tipos) +
               QStringLiteral("\" na impressora e clique \"OK\"");
    }
};

} // namespace

// Each filter on its own column: the loading, both date kinds (issue and due dates), the invoice,
// part of the amount, the client and the collection type; "Sim" lists the documents of the
// effectivated invoices by their own dates, each once although another client's invoice of
// another series bears the same number. Every row comes back marked and counted.
TEST_F(FormImprBolTest, SelecionaPorFiltros)
{
    // Only the first of these may appear under "Sim": the second has status EX and the third uses
    // type 875, whose tctdoc is DI instead of BO. All three fall due in April, so the April
    // due-date case would show a wrongly accepted one.
    Documento("7001", 150, "2026-04-01", "2026-02-01");
    Documento("7001", 90, "2026-04-02", "2026-02-01", "EX");
    Documento("7002", 80, "2026-04-03", "2026-04-01", "LA", 875);
    // One row per filter combination. efetivada is the item index of RGEfet: 0 selects open
    // instalments and 1 the documents; an empty string leaves that filter unused.
    struct
    {
        const char *caso;
        int efetivada;
        const char *car, *nf, *valor, *cli, *tc;
        int data; // -1 any date, 0 "D.Lanc", 1 "D.Venc"
        const char *de, *ate;
        // Expected numbers in list order. An instalment reads as invoice, series and instalment,
        // so 7001-1/2 is instalment 2 of invoice 7001 series 1; a document shows its plain number.
        QStringList documentos;
    } casos[] = {
        {"tudo", 0, "", "", "", "", "", -1, "", "", {"7001-1/1", "7001-1/2", "7002-1/1"}},
        {"carregamento",
         0,
         "900",
         "",
         "",
         "",
         "",
         -1,
         "",
         "",
         {"7001-1/1", "7001-1/2", "7002-1/1"}},
        {"outro carregamento", 0, "901", "", "", "", "", -1, "", "", {}},
        {"vencimento",
         0,
         "",
         "",
         "",
         "",
         "",
         1,
         "2026-03-01",
         "2026-03-31",
         {"7001-1/1", "7002-1/1"}},
        {"lançamento", 0, "", "", "", "", "", 0, "2026-03-01", "2026-03-31", {"7002-1/1"}},
        {"nota", 0, "", "7002", "", "", "", -1, "", "", {"7002-1/1"}},
        {"valor", 0, "", "", "30", "", "", -1, "", "", {"7001-1/2"}},
        {"cliente", 0, "", "", "", "88002", "", -1, "", "", {}},
        {"tipo", 0, "", "", "", "", "873", -1, "", "", {"7001-1/2"}},
        {"efetivada", 1, "", "", "", "", "", -1, "", "", {"7001"}},
        {"efetivada vencimento", 1, "", "", "", "", "", 1, "2026-04-01", "2026-04-30", {"7001"}},
        {"efetivada lançamento", 1, "", "", "", "", "", 0, "2026-04-01", "2026-04-30", {}},
    };
    TFormImprBol *f = Tela();
    EXPECT_FALSE(f->tbImprimir->isEnabled());
    // The same screen serves all cases, so each pass writes every text filter, even the empty
    // ones. A value left from the previous case would narrow the next list.
    for (const auto &c : casos) {
        f->RGEfet->SetItemIndex(c.efetivada);
        f->EditCar->SetText(QString::fromLatin1(c.car));
        f->EditNf->SetText(QString::fromLatin1(c.nf));
        // The amount matches by part of its digits: "30" finds the slip of 300 and leaves out
        // those of 100 and 500.
        f->EditValor->SetText(QString::fromLatin1(c.valor));
        f->EditCli->SetText(QString::fromLatin1(c.cli));
        f->EditTCCod->SetText(QString::fromLatin1(c.tc));
        // A checked box means any date. In that case the two date fields keep the values of an
        // earlier case, and the expected lists show that they are ignored.
        f->CheckQData->SetChecked(c.data < 0);
        if (c.data >= 0) {
            f->CBDataAb->SetItemIndex(c.data);
            f->Dti->SetDate(QDate::fromString(QString::fromLatin1(c.de), Qt::ISODate));
            f->Dtf->SetDate(QDate::fromString(QString::fromLatin1(c.ate), Qt::ISODate));
        }
        f->ToolButton3Click(f->ToolButton3);
        EXPECT_EQ(Coluna(*f->QBol, "documento"), c.documentos) << c.caso;
        // The expected marks are built from the expected row count, so a row that comes back
        // unmarked fails here even when the documents are right.
        EXPECT_EQ(Coluna(*f->QBol, "chk"), QStringList(c.documentos.size(), QStringLiteral("X")))
            << c.caso;
        EXPECT_EQ(f->StatusBar1->Panels()[0].Text(),
                  QStringLiteral("Qtde: %1").arg(c.documentos.size()))
            << c.caso;
        EXPECT_EQ(f->tbImprimir->isEnabled(), !c.documentos.isEmpty()) << c.caso;
        EXPECT_EQ(f->tbListagem->isEnabled(), !c.documentos.isEmpty()) << c.caso;
    }
    // The documents' rows take the slip columns: due date, amount, the account and instalment 1.
    ASSERT_EQ(f->QBol->RecordCount(), 0);
    // The last case left "Sim" chosen with a launch period that matches nothing. Lifting just the
    // date limit brings back the one valid document, the 150 on account 871, whose values are
    // checked next.
    f->CheckQData->SetChecked(true);
    f->ToolButton3Click(f->ToolButton3);
    EXPECT_EQ(Coluna(*f->QBol, "cprpgv"), QStringList{QStringLiteral("150")});
    EXPECT_EQ(Coluna(*f->QBol, "cprpgcod"), QStringList{QStringLiteral("1")});
    // The collection types follow the selected rows: the only document is on 871, so 873 and 875
    // must not be listed.
    EXPECT_EQ(Coluna(*f->QTC, "tcdes"), QStringList{QStringLiteral("BRADESCO A")});
}

// The mark column's title clears and restores every mark, a double click flips one row, and the
// title of another column looks for a value ("Documento não encontrado." when none starts so).
TEST_F(FormImprBolTest, MarcacaoEBusca)
{
    TFormImprBol *f = Tela();
    f->ToolButton3Click(f->ToolButton3);
    TColumn *marca = f->DBGrid1->Columns().Items(0);
    f->DBGrid1TitleClick(marca);
    // The marks are joined and trimmed because a cleared mark may be an empty text or a blank;
    // both count as unmarked.
    EXPECT_TRUE(Coluna(*f->QBol, "chk").join(QString()).trimmed().isEmpty());
    f->DBGrid1TitleClick(marca);
    EXPECT_EQ(Coluna(*f->QBol, "chk"), QStringList(3, QStringLiteral("X")));
    // Coluna() left the cursor on the first row, so this moves to 7001-1/2 and the double click
    // acts on index 1 of the list read afterwards.
    f->QBol->Next();
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_NE(Coluna(*f->QBol, "chk").at(1), QStringLiteral("X"));

    // The caption is checked first because columns are taken by position: if the grid order
    // changed, the search below would run on another field.
    TColumn *documento = f->DBGrid1->Columns().Items(3);
    EXPECT_EQ(documento->Title().Caption(), QStringLiteral("Num. Documento"));
    // The answer is queued before the title click, which opens the input box at once. "7002" is
    // only the beginning of "7002-1/1", so a match by prefix is enough.
    dialogs.AnswerInput(QStringLiteral("7002"));
    f->DBGrid1TitleClick(documento);
    EXPECT_EQ(dialogs.Records().last().Caption, QStringLiteral("Busca de Documentos"));
    EXPECT_EQ(f->QBol->FieldByName(QStringLiteral("documento")).AsString(),
              QStringLiteral("7002-1/1"));
    // No listed number begins with 9, so this search has to end in the message.
    dialogs.AnswerInput(QStringLiteral("9"));
    EsperaMensagem(QStringLiteral("Documento não encontrado."), MENS_INFORMACAO);
    f->DBGrid1TitleClick(documento);
}

// The loading checks come first (an expedited or excluded loading is refused, nothing selected
// does nothing); two banks to "<Arquivo>" make one "Boleto.txt" with both, in bank order, opened
// once; a bank whose slips are all unmarked still gets its prompt and prints nothing; a cancelled
// printer choice prints nothing; "ListBol.RAV" lists the selection.
TEST_F(FormImprBolTest, ImprimeNoArquivoELista)
{
    // Both helpers must exist before the first print: one gives the path where "Boleto.txt" is
    // expected, the other records the files that get opened.
    TAreaDeTrabalhoTeste desktop;
    TAbridorGravado abridor;
    TFormImprBol *f = Tela();
    f->tbImprimirClick(f->tbImprimir); // no selection: nothing, no dialog
    EXPECT_EQ(dialogs.Records().size(), 0);

    const struct
    {
        const char *carregamento;
        const char *mensagem;
    } recusados[] = {{"901", "Este carregamento já foi expedido!"},
                     {"902", "Este carregamento foi excluído."}};
    // Loading 901 has carsta EF and 902 has EX. Nothing has been selected yet, so getting these
    // messages instead of the silent return above shows that the loading is checked before the
    // empty selection.
    for (const auto &r : recusados) {
        f->EditCar->SetText(QString::fromLatin1(r.carregamento));
        EsperaMensagem(QString::fromUtf8(r.mensagem));
        f->tbImprimirClick(f->tbImprimir);
    }

    f->EditCar->SetText(QStringLiteral("900"));
    f->ToolButton3Click(f->ToolButton3);
    EscolheArquivo();
    // The prompts are expected in bank order, 104 before 237, although the first instalment in the
    // list belongs to 237.
    EsperaMensagem(Aviso("CAIXA"), MENS_INFORMACAO);
    EsperaMensagem(Aviso("BRADESCO A"), MENS_INFORMACAO);
    f->tbImprimirClick(f->tbImprimir);
    // The loading's values filled before the print.
    EXPECT_EQ(f->EditCarSta->Text(), QStringLiteral("FT"));
    const QString arquivo = desktop.Arquivo(QStringLiteral("Boleto.txt"));
    QFile boletos(arquivo);
    ASSERT_TRUE(boletos.open(QIODevice::ReadOnly));
    const QByteArray dados = boletos.readAll();
    boletos.close();
    // One form feed per slip: one of CAIXA and two of BRADESCO A.
    EXPECT_EQ(dados.count('\f'), 3);
    // 7001-1/2 is the slip of bank 104, so it precedes 7001-1/1 in the file, the reverse of the
    // screen's order. Within bank 237 the document order is kept.
    EXPECT_LT(dados.indexOf("7001-1/2"), dados.indexOf("7001-1/1"));
    EXPECT_LT(dados.indexOf("7001-1/1"), dados.indexOf("7002-1/1"));
    // No escape byte may reach the text file, since printer control sequences are of no use in a
    // file opened on the desktop.
    EXPECT_FALSE(dados.contains("\x1b"));
    EXPECT_EQ(abridor.Abertos, QStringList{arquivo});
    EXPECT_TRUE(f->EditCar->isEnabled());

    // Locate makes the CAIXA slip the current row, which is the one a double click flips. It is
    // that bank's only slip, so the bank is left with no marked row.
    ASSERT_TRUE(f->QBol->Locate(QStringLiteral("documento"), Variant(QStringLiteral("7001-1/2"))));
    f->DBGrid1DblClick(f->DBGrid1);
    EscolheArquivo();
    EsperaMensagem(Aviso("CAIXA"), MENS_INFORMACAO);
    EsperaMensagem(Aviso("BRADESCO A"), MENS_INFORMACAO);
    f->tbImprimirClick(f->tbImprimir);
    ASSERT_TRUE(boletos.open(QIODevice::ReadOnly));
    const QByteArray segunda = boletos.readAll();
    boletos.close();
    // Two form feeds, not five: the second print replaces the file's content instead of adding to
    // the three slips of the first.
    EXPECT_EQ(segunda.count('\f'), 2);
    EXPECT_FALSE(segunda.contains("7001-1/2"));

    // The file of the previous print is removed first; otherwise its presence after the cancelled
    // choice would say nothing.
    QFile::remove(arquivo);
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), mrCancel);
    f->tbImprimirClick(f->tbImprimir);
    EXPECT_FALSE(QFile::exists(arquivo));

    // 7001-1/2 is still unmarked at this point, yet it must be on the page and in "Qtde: 3": this
    // listing follows the selection and not the marks.
    const QString texto = TextoRelatorio([f] { f->tbListagemClick(f->tbListagem); });
    for (const QString &esperado :
         {QStringLiteral("LISTAGEM DE BOLETOS"), QStringLiteral("CLIENTE BOLETO"),
          QStringLiteral("7001-1/2"), QStringLiteral("7002-1/1"), QStringLiteral("500,00"),
          QStringLiteral("Qtde: 3")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();
    EXPECT_TRUE(f->tbListagem->isEnabled());

    // The minimum size is checked as well as the current one, because a layout with a larger
    // minimum could not be shrunk to fit within 1100 by 690.
    const QSize minimo = f->minimumSizeHint();
    EXPECT_LE(f->width(), 1100);
    EXPECT_LE(f->height(), 690);
    EXPECT_LE(minimo.width(), 1100);
    EXPECT_LE(minimo.height(), 690);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormImprBol.png")).isEmpty());
}

namespace {

// The listing's documents: four open slip documents the program wrote (no printed mark), one
// already listed, one settled, one of another collection type; two carry loading 900.
class FrmRelBolTest : public FormImprBolTest
{
protected:
    // The base SetUp has just emptied doc, so these seven rows are the whole table and Impressos()
    // can be compared as one complete string. Due dates run from 1 to 7 March, one day per
    // document, so a period bound can separate neighbours.
    void SetUp() override
    {
        FormImprBolTest::SetUp();
        a = Documento("A1", 100, "2026-03-01", "2026-02-01");
        b = Documento("B1", 200, "2026-03-02", "2026-02-01");
        c = Documento("C1", 300, "2026-03-03", "2026-02-01");
        d = Documento("D1", 400, "2026-03-04", "2026-02-01");
        e = Documento("E1", 500, "2026-03-05", "2026-02-01");
        Documento("F1", 600, "2026-03-06", "2026-02-01", "BA");
        Documento("G1", 700, "2026-03-07", "2026-02-01", "LA", 875);
        ExecutaSQL(QStringLiteral("update doc set docimpresso = 'S' where doccod = :0"),
                   Variant(e));
        // One unprinted and one printed document share the loading, so the loading filter can be
        // seen working together with the printed filter.
        ExecutaSQL(QStringLiteral("update doc set doccarcod = 900 where doccod in (:0, :1)"),
                   VarArrayOf({Variant(a), Variant(e)}));
    }

    // Opens the listing by its menu action if it is not open yet, lifts the date limit and
    // selects. The printed filter keeps its initial choice, which leaves out the already listed
    // E1.
    TFrmRelBol *Listagem()
    {
        if (!FrmRelBol) {
            auto acao = AcaoItemMenuClassico(QStringLiteral("venfatlistbol"));
            EXPECT_TRUE(bool(acao));
            acao();
        }
        TFrmRelBol *f = FrmRelBol.data();
        f->CheckQualquerData->SetChecked(true);
        f->SelecionaDocumentos();
        return f;
    }

    // Gives the printed mark of every document as one text ordered by number, such as "A1:S D1:-".
    // Without coalesce a null mark would make the whole item null, and string_agg would drop that
    // document from the result.
    static QString Impressos()
    {
        return RetornaValorSQL(QStringLiteral("select string_agg(docnum || ':' || "
                                              "coalesce(docimpresso, '-'), ' ' order by docnum) "
                                              "from doc"))
            .AsString();
    }

    int a = 0, b = 0, c = 0, d = 0, e = 0;
};

} // namespace

// A listing that fails marks nothing; a produced one lists the marked documents and marks them
// printed, the unmarked one staying unprinted and out of "Qtde"; "Não Impressos" then shows only
// that one and "Impressos" the printed ones; the loading filters by the documents' own loading.
TEST_F(FrmRelBolTest, ListagemMarcaImpressos)
{
    TFrmRelBol *f = Listagem();
    EXPECT_EQ(Coluna(*f->QBolDoc, "docnum"),
              QStringList({QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("C1"),
                           QStringLiteral("D1")}));
    EXPECT_EQ(f->StatusBar1->Panels()[0].Text(), QStringLiteral("Qtde de Boletos: 4"));
    EXPECT_EQ(Coluna(*f->QBolDoc, "check"), QStringList(4, QStringLiteral("X")));

    TColumn *marca = f->DBGrid1->Columns().Items(4);
    // The first title click clears all four marks, so the print has nothing to list and must say
    // so. The second click restores them, and then only D1 is unmarked by hand.
    f->DBGrid1TitleClick(marca);
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    f->tbImprimirClick(f->tbImprimir);
    f->DBGrid1TitleClick(marca);
    ASSERT_TRUE(f->QBolDoc->Locate(QStringLiteral("docnum"), Variant(QStringLiteral("D1"))));
    f->DBGrid1DblClick(f->DBGrid1);

    const auto anterior = TDMImpressao::MostraRelatorio;
    // Stands in for a failure while the report is being shown. The exception has to leave
    // tbImprimirClick, and no document may have been marked by then.
    TDMImpressao::MostraRelatorio = [](const TReportDocument &) {
        throw Exception(QStringLiteral("Impressora indisponível."));
    };
    EXPECT_THROW(f->tbImprimirClick(f->tbImprimir), Exception);
    TDMImpressao::MostraRelatorio = anterior;
    // Same marks as after SetUp: E1 was already S, and the three documents being listed stay
    // unprinted because the report was not produced.
    EXPECT_EQ(Impressos(), QStringLiteral("A1:- B1:- C1:- D1:- E1:S F1:- G1:-"));
    // After the failure the dataset must be left unfiltered, otherwise the grid could go on hiding
    // rows.
    EXPECT_FALSE(f->QBolDoc->Filtered());

    // Prints again with the normal hook put back, on the same marks: A1, B1 and C1 make "Qtde: 3".
    const QString texto = TextoRelatorio([f] { f->tbImprimirClick(f->tbImprimir); });
    for (const QString &esperado :
         {QStringLiteral("LISTAGEM DE BOLETOS"), QStringLiteral("CLIENTE BOLETO"),
          QStringLiteral("A1"), QStringLiteral("C1"), QStringLiteral("300,00"),
          QStringLiteral("Qtde: 3")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("D1")));
    EXPECT_EQ(Impressos(), QStringLiteral("A1:S B1:S C1:S D1:- E1:S F1:- G1:-"));
    // Printing does not select again: all four rows stay in the grid although three of them are
    // now printed. They leave it only with the next selection.
    EXPECT_EQ(f->QBolDoc->RecordCount(), 4);

    f->SelecionaDocumentos();
    EXPECT_EQ(Coluna(*f->QBolDoc, "docnum"), QStringList{QStringLiteral("D1")});
    // Item 0 is "Impressos": the three documents just listed plus E1, which was marked in SetUp.
    f->ComboImpresso->SetItemIndex(0);
    f->SelecionaDocumentos();
    EXPECT_EQ(Coluna(*f->QBolDoc, "docnum"),
              QStringList({QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("C1"),
                           QStringLiteral("E1")}));
    // Added to the printed filter: of the printed documents only A1 and E1 carry loading 900.
    f->EditCar->SetText(QStringLiteral("900"));
    f->SelecionaDocumentos();
    EXPECT_EQ(Coluna(*f->QBolDoc, "docnum"),
              (QStringList{QStringLiteral("A1"), QStringLiteral("E1")}));
    // With the period on, A1 (due 1 March) falls out and B1, due on the start day itself, stays.
    // D1 is also due within the period but is not printed. The loading has to be cleared, or only
    // E1 would remain.
    f->CheckQualquerData->SetChecked(false);
    f->Dti->SetDate(QDate(2026, 3, 2));
    f->Dtf->SetDate(QDate(2026, 3, 31));
    f->EditCar->Clear();
    f->SelecionaDocumentos();
    EXPECT_EQ(Coluna(*f->QBolDoc, "docnum"),
              (QStringList{QStringLiteral("B1"), QStringLiteral("C1"), QStringLiteral("E1")}));

    EXPECT_LE(f->minimumSizeHint().width(), 1100);
    EXPECT_LE(f->minimumSizeHint().height(), 690);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FrmRelBol.png")).isEmpty());
}
