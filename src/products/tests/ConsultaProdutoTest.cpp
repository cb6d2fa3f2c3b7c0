/*
 * Tests the product consultation page and its stock movement frame against rows written straight
 * to the database. A test sets filters or a product, clicks the button and reads the query, the
 * captions or the exported file. SetUp provides four products that differ in supplier, department,
 * packaging and company, and the extract tests add their own invoices, batches or movements.
 * Answers to messages and dialogs are queued before the click that opens them. The last test opens
 * both product screens to see that the product they load reaches the page.
 */
#include "CadastrosProdutosTestSupport.h"
#include "core/printing/FormExportaArq.h"
#include "platform/system/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "products/DMProduto.h"
#include "products/FormPro.h"
#include "products/FormProduto.h"
#include "products/FrameConsultaProduto.h"
#include "products/FrameFormProConsultaExtratoMovimentacao.h"
#include "testsupport/QtPrinters.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <functional>

namespace {

// Products of company 1: 900 (principal supplier 50, alternative 51, department 1, family 1,
// "Disp. F.V." S), 901 (principal supplier 51, department 2, "Disp. F.V." N), 902 without
// packaging; 903 only in company 2.
class ConsultaProdutoTest : public CadastrosProdutosTest
{
protected:
    void SetUp() override
    {
        // Runs ahead of the base setup, which therefore starts with no stock movements in the
        // table.
        ExecutaSQL(QStringLiteral("delete from estmv"));
        CadastrosProdutosTest::SetUp();
        // Statements run in the order listed, so a row exists before others refer to it. Supplier
        // 50 is not inserted here, and the clause on conflict leaves partners that are already
        // there as they are. Product 901 has no application and no family, so those two filters
        // must leave it out.
        for (const char *sql :
             {"delete from nf", "delete from ce", "delete from depp",
              "insert into par (parcod, pardes, parfan) values (51, 'OUTRO FORNECEDOR', 'OUTRO'), "
              "(60, 'CLIENTE', null), (70, 'USUARIO', 'USU') on conflict do nothing",
              "insert into depp (deppcod, deppdes) values (1, 'MERCEARIA'), (2, 'LIMPEZA')",
              "insert into marcas (marcascod, marcasdes) values (1, 'BOA')",
              "insert into fam (famcod, famdes) values (1, 'GRAOS')",
              "insert into ce (cecod, cedes, cesigla) values (1, 'NORMAL', 'N')",
              "insert into app (appcod, appdes, appsigla) values (1, 'REVENDA', 'RE')",
              "insert into pro (procod, prodes, promarcascod, prodeppcod, profamcod) values "
              "(900, 'ARROZ', 1, 1, 1), (901, 'DETERGENTE', 1, 2, null), (902, 'SEM EMBALAGEM', "
              "1, 1, null), (903, 'OUTRA EMPRESA', 1, 1, null)",
              "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) values (9001, 900, "
              "'P', 'FD', 'UN'), (9011, 901, 'P', 'CX', 'UN'), (9031, 903, 'P', 'UN', 'UN')",
              "insert into est (estempparcod, estprocod, estcecod, estappcod, estdispfv) values "
              "(1, 900, 1, 1, 'S'), (1, 901, 1, null, 'N'), (1, 902, 1, 1, 'S'), (2, 903, 1, 1, "
              "'S')",
              "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult) values "
              "(1, 900, 50, 'P', 1), (1, 900, 51, 'A', 1), (1, 901, 51, 'P', 1), (1, 902, 50, "
              "'P', 1), (2, 903, 50, 'P', 1)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Gives a line such as 900/FORNECEDOR for each row, in the query's order. The supplier is part
    // of it because the same product may be listed under its principal or its alternative one. The
    // query is left at its end.
    static QStringList Codigos(TQuery *q)
    {
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("procod")).AsString() + QLatin1Char('/') +
                     q->FieldByName(QStringLiteral("fornecedor")).AsString();
        return r;
    }
};

// Each filter narrows "Relação"; "Alternativo" lists the alternative suppliers; products
// without a principal packaging or a row in the company never appear.
TEST_F(ConsultaProdutoTest, RelacaoPorFiltro)
{
    TFrameConsultaProduto f;
    struct Caso
    {
        const char *nome;
        // The frame comes in as an argument, so the cases can be written before they are tied to
        // any frame and capture nothing.
        std::function<void(TFrameConsultaProduto &)> filtro;
        QStringList esperado;
    };
    // Supplier 51 alone gives only 901, although it is also the alternative supplier of 900:
    // unless item 2 is chosen, the supplier filter looks at the principal one. For the sales
    // choice, item 1 is S and item 2 is N.
    const QList<Caso> casos{
        {"sem filtro",
         [](TFrameConsultaProduto &) {},
         {QStringLiteral("900/FORNECEDOR"), QStringLiteral("901/OUTRO")}},
        {"fornecedor",
         [](TFrameConsultaProduto &c) { c.EditForCod->SetText(QStringLiteral("51")); },
         {QStringLiteral("901/OUTRO")}},
        {"principal",
         [](TFrameConsultaProduto &c) { c.cbTipoForn->SetItemIndex(1); },
         {QStringLiteral("900/FORNECEDOR"), QStringLiteral("901/OUTRO")}},
        {"alternativo",
         [](TFrameConsultaProduto &c) { c.cbTipoForn->SetItemIndex(2); },
         {QStringLiteral("900/OUTRO")}},
        {"departamento",
         [](TFrameConsultaProduto &c) { c.EditRelDepCod->SetText(QStringLiteral("2")); },
         {QStringLiteral("901/OUTRO")}},
        {"disponivel nao",
         [](TFrameConsultaProduto &c) { c.cbDispVenda->SetItemIndex(2); },
         {QStringLiteral("901/OUTRO")}},
        {"disponivel sim",
         [](TFrameConsultaProduto &c) { c.cbDispVenda->SetItemIndex(1); },
         {QStringLiteral("900/FORNECEDOR")}},
        {"aplicacao",
         [](TFrameConsultaProduto &c) { c.EditRelAppCod->SetText(QStringLiteral("1")); },
         {QStringLiteral("900/FORNECEDOR")}},
        {"familia",
         [](TFrameConsultaProduto &c) { c.EditRelFamCod->SetText(QStringLiteral("1")); },
         {QStringLiteral("900/FORNECEDOR")}},
        {"categoria comissao",
         [](TFrameConsultaProduto &c) { c.EditRelCeCod->SetText(QStringLiteral("1")); },
         {QStringLiteral("900/FORNECEDOR"), QStringLiteral("901/OUTRO")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The same frame is used throughout, so the filters of the previous case are emptied
        // first; otherwise they would add up and narrow the next result.
        for (TEdit *e :
             {f.EditForCod, f.EditRelDepCod, f.EditRelAppCod, f.EditRelFamCod, f.EditRelCeCod})
            e->SetText(QString());
        f.cbTipoForn->SetItemIndex(0);
        f.cbDispVenda->SetItemIndex(0);
        c.filtro(f);
        f.bbSelVend->Click();
        EXPECT_EQ(Codigos(f.QRelPro), c.esperado);
        // The total on the panel must follow each search, not just the first.
        EXPECT_EQ(f.Panel20->Caption(),
                  QStringLiteral("Qtde Total: ") + QString::number(c.esperado.size()));
    }
    // A code typed as text goes as a bound value: nothing matches, nothing breaks.
    f.EditRelDepCod->SetText(QStringLiteral("1 or 1=1"));
    f.bbSelVend->Click();
    EXPECT_EQ(f.QRelPro->RecordCount(), 0);
}

// "Imprimir" on an empty listing and on one with rows; "&Exportar" writes the rows into the
// desktop folder under "Listagem de Produtos " + the server time.
TEST_F(ConsultaProdutoTest, ImprimirEExportar)
{
    TFrameConsultaProduto f;
    // No search has been made yet, so this first click meets an empty listing.
    Responde(QStringLiteral("Nestas condições não há o que ser impresso."), mrOk);
    f.BitBtn2->Click();
    // Without filters the search lists 900 and 901, the two rows that are exported further down.
    f.bbSelVend->Click();
    // Only the end of the message is given, so the folder in front of the report's name is not
    // fixed by the test.
    Responde(QStringLiteral("/RAV/RelPro.RAV\" não está disponível nesta versão."), mrOk);
    f.BitBtn2->Click();

    const QString desktop = DesktopFolder();
    const QStringList filtro{QStringLiteral("Listagem de Produtos *.txt")};
    // The files already in the folder are noted, so that only the new one is judged and removed,
    // and a user's earlier exports stay untouched.
    const QStringList antes = QDir(desktop).entryList(filtro, QDir::Files);
    // Stands in for the user in the export dialog: picks the second option and presses the button.
    // The button ends the dialog, so the handler returns no result of its own.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(1);
        e.bbSelAb->Click();
        return mrNone;
    });
    Responde(QStringLiteral(".txt"), mrOk);
    f.BitBtn1->Click();
    QStringList arquivos = QDir(desktop).entryList(filtro, QDir::Files);
    for (const QString &a : antes)
        arquivos.removeAll(a);
    // Exactly one file must be left after the earlier ones are taken away. On failure the last
    // dialog shown is printed, which tells where the export stopped.
    ASSERT_EQ(arquivos.size(), 1) << dialogs.LastShown().toStdString();
    // The server's clock cannot be foreseen, so the shape is checked: two, two and four digits for
    // the date and six for the time, as in "10-03-2026 142530".
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^Listagem de Produtos \\d{2}-\\d{2}-\\d{4} \\d{6}\\.txt$"))
                    .match(arquivos.first())
                    .hasMatch());
    QFile arquivo(QDir(desktop).filePath(arquivos.first()));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QStringList linhas =
        QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Deleted once the content is in memory and before the checks, so that a failing check does
    // not leave the file on the desktop.
    arquivo.remove();
    // A heading and the two products; the blank piece after the last line end was skipped in the
    // split.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("ARROZ")));
    EXPECT_TRUE(linhas[2].contains(QStringLiteral("DETERGENTE")));
}

// The batch extract: without a product the warning; an item with two batches shows them on two
// lines of "Lote"; "&Imprimir" goes to the print manager, not available in this version.
TEST_F(ConsultaProdutoTest, ExtratoDeLote)
{
    // One invoice item of 30 is split into batches of 10 and 20, issued at 10:00 on the last day
    // of the period asked for.
    for (const char *sql :
         {"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (5102, 'VENDA', "
          "'S', 'VE') on conflict do nothing",
          "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfopnfcod, nfdtemi, nfcadhorario) "
          "values (70001, 1, 60, 123, 5102, '2026-03-10 10:00', '2026-03-10 10:00')",
          "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde) values (70001, 1, 900, 30)",
          "insert into lote (lotecod, loteprocod, lotedes, lotepartida, lotelab, lotedtfab, "
          "lotedtvenc) values (801, 900, 'L1', 'A1', 'LAB', '2026-01-01', '2027-01-01'), (802, "
          "900, 'L2', 'A2', 'LAB', '2026-02-01', '2027-02-01')",
          "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, nfiloteqtde) values "
          "(70001, 1, 801, 10), (70001, 1, 802, 20)"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFrameConsultaProduto f;
    Responde(QStringLiteral("Selecione o produto no botão 'Buscar'. "), mrOk);
    f.bbSelExtLote->Click();
    f.DefineProduto(900);
    f.DTPExtLoteIni->SetDate(QDate(2026, 3, 1));
    // The end is the very day of the invoice, so the row appears only if the last day is taken
    // with its hours and not cut at midnight.
    f.DTPExtLoteFim->SetDate(QDate(2026, 3, 10));
    f.bbSelExtLote->Click();
    // Two batches still make one row, since they are gathered in the text of a single field.
    ASSERT_EQ(f.QueryExtLote->RecordCount(), 1);
    EXPECT_EQ(f.QueryExtLote->FieldByName(QStringLiteral("lote")).AsString(),
              QStringLiteral("* PART: A1 FAB:01/26 VENC: 01/27 FAB: LAB QT: 10,\n"
                             "* PART: A2 FAB:02/26 VENC: 02/27 FAB: LAB QT: 20,"));
    // The item's own quantity, 30, and not 60, which joining the item to its two batches would
    // give if it were summed.
    EXPECT_EQ(f.QueryExtLote->FieldByName(QStringLiteral("qtsaida")).AsFloat(), 30.0);
    EXPECT_EQ(f.QueryExtLote->FieldByName(QStringLiteral("opnf")).AsString(),
              QStringLiteral("VE-5102"));
    Responde(QStringLiteral("Tela ainda não disponível nesta versão."), mrOk);
    f.bbImprExtLote->Click();
    // No answer is left over, so every message expected in this test did appear.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The movement frame: species "G"/"GC" only, the last day up to 23:59:59, initial + entries −
// exits equal to the last row's balance, the "Nota Fiscal" texts by history, "0,00" for an
// empty period and the warning without a product.
TEST_F(ConsultaProdutoTest, ExtratoDeMovimentacao)
{
    // Movement 2 has another species and movement 5 falls on midnight of the next day, so both
    // stay out of the first period. Quantities count times their multiple: movement 1 starts at 10
    // and adds 5 × 2, giving 20. Movement 3 ends at 20 − 3 = 17 and movement 4 at 17 + 1 = 18.
    for (const char *sql :
         {"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (5102, 'VENDA', "
          "'S', 'VE') on conflict do nothing",
          "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfopnfcod) values (70002, 1, 60, "
          "555, 5102)",
          "insert into estmv (estmvcod, estmvempparcod, estmvprocod, estmvesp, estmvnatcod, "
          "estmvestqtde, estmvqtde, estmvuvemult, estmvhistorico, estmvdoccod, "
          "estmvcadusuparcod, estmvcadhorario) values "
          "(1, 1, 900, 'G', 'E', 10, 5, 2, 'LANCAMENTO ENTRADA DE MERCADORIA', 40, 70, "
          "'2026-03-01 08:00'), "
          "(2, 1, 900, 'X', 'E', 20, 100, 1, 'OUTRA ESPECIE', 0, 70, '2026-03-02 08:00'), "
          "(3, 1, 900, 'GC', 'S', 20, 3, 1, 'FATURAMENTO PEDIDO DE VENDA', 70002, 70, "
          "'2026-03-05 23:59:59'), "
          "(4, 1, 900, 'G', 'E', 17, 1, 1, 'LANCAMENTO DE CONTAGEM DE ESTOQUE', 0, 70, "
          "'2026-03-05 12:00'), "
          "(5, 1, 900, 'G', 'E', 18, 1, 1, 'LANCAMENTO DE CONTAGEM DE ESTOQUE', 9, 70, "
          "'2026-03-06 00:00')"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFrameFormProConsultaExtratoMovimentacao f;
    EXPECT_EQ(f.DTPEstIni->Date(), QDate::currentDate());
    Responde(QStringLiteral("Selecione o produto no botão 'Buscar'. "), mrOk);
    f.bbSelAb->Click();

    f.CodigoProduto = 900;
    f.DTPEstIni->SetDate(QDate(2026, 3, 1));
    f.DTPEstFim->SetDate(QDate(2026, 3, 5));
    f.bbSelAb->Click();
    QStringList linhas;
    for (f.QueryEstMv->First(); !f.QueryEstMv->Eof(); f.QueryEstMv->Next())
        linhas << f.QueryEstMv->FieldByName(QStringLiteral("estmvcod")).AsString() +
                      QLatin1Char(':') +
                      f.QueryEstMv->FieldByName(QStringLiteral("doccod")).AsString() +
                      QLatin1Char(':') +
                      f.QueryEstMv->FieldByName(QStringLiteral("qtdedepoismov")).AsString();
    // The rows follow the codes and not the hours: 3, at 23:59:59, comes before 4, at noon. Entry
    // 1 shows its document 40, sale 3 the number 555 of invoice 70002, and count 4 has document 0
    // and so no text.
    EXPECT_EQ(linhas, QStringList({QStringLiteral("1:NF: 40:20"), QStringLiteral("3:NF: 555:17"),
                                   QStringLiteral("4::18")}));
    // The totals close: 10 + 11 − 3 = 18, with entries of 10 and 1. The 100 of movement 2 would
    // show at once in the entries.
    EXPECT_EQ(f.lbSaldoInicial->Caption(), QStringLiteral("Saldo inicial: 10,00"));
    EXPECT_EQ(f.lbEntrada->Caption(), QStringLiteral("Entrada: 11,00"));
    EXPECT_EQ(f.lbSaida->Caption(), QStringLiteral("Saída: 3,00"));
    EXPECT_EQ(f.lbSaldoFinal->Caption(), QStringLiteral("Saldo: 18,00"));

    // A period of a single day, whose first instant is the time of movement 5. It also shows the
    // text of a stock count that has a document.
    f.DTPEstIni->SetDate(QDate(2026, 3, 6));
    f.DTPEstFim->SetDate(QDate(2026, 3, 6));
    f.bbSelAb->Click();
    EXPECT_EQ(f.QueryEstMv->FieldByName(QStringLiteral("doccod")).AsString(),
              QStringLiteral("Inventário: 9"));
    f.DTPEstIni->SetDate(QDate(2025, 1, 1));
    f.DTPEstFim->SetDate(QDate(2025, 1, 2));
    f.bbSelAb->Click();
    // With no row to take a balance from, the captions must go back to zero and not keep those of
    // the period before.
    EXPECT_TRUE(f.QueryEstMv->IsEmpty());
    EXPECT_EQ(f.lbSaldoInicial->Caption(), QStringLiteral("Saldo inicial: 0,00"));
    EXPECT_EQ(f.lbSaldoFinal->Caption(), QStringLiteral("Saldo: 0,00"));
    Responde(QStringLiteral("Tela ainda não disponível nesta versão."), mrOk);
    f.bbImprExtPro->Click();
    // Both queued messages were shown, the one for the missing product and the one for printing.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace

namespace {

// Both product screens give their current product to the consultation page.
TEST_F(ConsultaProdutoTest, TelasInformamOProduto)
{
    TFormPro &pro = Abre(QStringLiteral("formpro"), FormPro);
    pro.AbreProduto(900);
    EXPECT_EQ(pro.FrameConsulta->Produto(), 900);
    // The page hands the code on to the movement frame inside it, which keeps its own copy for its
    // query.
    EXPECT_EQ(pro.FrameConsulta->FrameExtrato->CodigoProduto, 900);
    // The first screen is destroyed before the second is opened, and the reference pro must not be
    // used after this.
    delete FormPro.data();
    TFormProduto &varejo = Abre(QStringLiteral("formproduto"), FormProduto);
    // Here the product is loaded through the screen's data module and not by a method of the
    // screen, and the page must hear of it all the same.
    varejo.DMProduto()->AbrirProduto(901);
    EXPECT_EQ(varejo.FrameConsulta->Produto(), 901);
    // The batch period opens on the server's date, not on that of the machine running the program.
    EXPECT_EQ(varejo.FrameConsulta->DTPExtLoteIni->Date(), DataHoraServidor().date());
}

} // namespace
