/*
 * Runs the counter's cash screen offscreen against the test database: marking invoices loads one
 * payment line per instalment, receiving opens those lines for changes, and saving turns them into
 * documents, history, links and cash movements. The fixture writes the invoices directly in SQL,
 * and the tests call the screen's own handlers in the order select, mark, receive, save. An
 * expected message has to be queued before the action that shows it. One test covers the summary
 * with its filters, printing and export. The last one starts the workstation test twice as child
 * processes, which meet at a common barrier before saving.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormExportaArq.h"
#include "core/system/UtilSistema.h"
#include "finance/documents/FrmCxVarejo.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/ValoresLidos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <tuple>

namespace {

using teste::Inteiro;
using teste::Texto;

// The fixture's SQL repeats these codes as plain numbers, so both places have to change together.
constexpr int UsuarioVarejo = 5301;
constexpr int ClienteVarejo = 5302;
constexpr int Caixa = 7401;

// Two counter invoices of the client: the first with instalments of 60 and 40, the second with
// one of 50, each in collection type `tc`; an invoice of another channel, not listed.
class FrmCxVarejoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The three collection types cover the outcomes of a save: 621 settles and posts to cash,
        // 622 settles without cash, 623 does neither. The update of conf makes 7401 the register
        // that the screen proposes on opening. The inserts have no "on conflict", so these keys
        // must be free when the suite starts.
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (5302, 'CLIENTE BALCAO'), (5301, "
                 "'CAIXA')",
                 "insert into cli (cliparcod) values (5302)",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7401, 5001, 'CAIXA "
                 "VAREJO', 'A')",
                 "update conf set conf_cx_pvvarejo = 7401 where confempparcod = 5001",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9401, 'EFETIVACAO', "
                 "'EF')",
                 "insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx, tctdoc) values "
                 "(621, 'DINHEIRO', 'S', 'N', 'S', 'DI'), (622, 'DEPOSITO', 'S', 'N', 'N', 'DE'), "
                 "(623, 'CARTEIRA', 'N', 'N', 'N', 'CA')",
                 "insert into conta (conta_id, conta_codigo, conta_descricao, conta_tipo) values "
                 "(8101, '3.01', 'VENDAS', 'E'), (8102, '3.02', 'VENDAS BALCAO', 'E')",
                 "insert into pro (procod, prodes) values (8201, 'PRODUTO')",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = UsuarioVarejo;
    }

    // A counter invoice (order of channel `canal`) with a title of instalments `valores`.
    void Nota(int nf, int numero, const char *canal, const QList<double> &valores, int tc)
    {
        // One number, nf, is the key of the order, the invoice and the title alike. That is why
        // the tests can look up a title or its links by the invoice's code, as in cdecprpgcprcod =
        // 8301.
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvca) values (5001, :0, "
                                  ":1)"),
                   VarArrayOf({Variant(nf), Variant(QString::fromLatin1(canal))}));
        // The invoice's value is fixed at 100 whatever the instalments add up to, so the totals
        // that the tests expect come from the instalments.
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfvc) values (:0, 5001, 5302, :1, '1', 100)"),
                   VarArrayOf({Variant(nf), Variant(numero)}));
        // The item repeats the order's number in nfippcod, which ties the invoice to the order
        // holding the channel.
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfippcod, "
                                  "nfiqtde, nfivl) values (:0, 1, 8201, :0, 1, 100)"),
                   Variant(nf));
        // The title carries account 8101. A payment line takes it over unless the test gives the
        // line another account.
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprdevparcod, cprnfcod, cprdocnum, cprdocserie, cpr_conta_id, "
                                  "cprdemi) values (5001, :0, 'CRC', 5302, 5302, :0, :1, '1', "
                                  "8101, current_date)"),
                   VarArrayOf({Variant(nf), Variant(numero)}));
        // Instalments are numbered from 1, start open ('A') and fall due in 30 days, a date that
        // the summary test relies on for its search by due date.
        for (int i = 0; i < valores.size(); ++i)
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgsta, cprpgtccod, cprpgdvenc) values "
                                      "(5001, :0, :1, :2, 'A', :3, current_date + 30)"),
                       VarArrayOf({Variant(nf), Variant(i + 1), Variant(valores[i]), Variant(tc)}));
    }

    TFrmCxVarejo *Abre()
    {
        auto *tela = MostrarForm(FrmCxVarejo);
        // The invoices have to exist by now; one added later appears only after another click on
        // the selection, as the tests below do.
        tela->tbSelecionarClick(tela->tbSelecionar);
        return tela;
    }

    // Marks every listed invoice through the mark column's title.
    static void MarcaTodas(TFrmCxVarejo *tela)
    {
        tela->DBGridCliTitleClick(tela->DBGridCli->Columns()[0]);
    }
};

} // namespace

TEST_F(FrmCxVarejoTest, TwoInvoicesThreeLinesEveryDocumentLinkedToEveryInstalment)
{
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7401"));
    Nota(8301, 1001, "BL", {60, 40}, 621);
    Nota(8302, 1002, "BL", {50}, 621);
    Nota(8303, 1003, "VE", {70}, 621);
    TFrmCxVarejo *tela = Abre();
    EXPECT_EQ(tela->EditCxCod->Text(), QStringLiteral("7401"));
    EXPECT_EQ(tela->EditCxDes->Text(), QStringLiteral("CAIXA VAREJO"));
    // The invoice of channel "VE" is left out. An ASSERT is used because the lines below make
    // sense only with exactly two invoices.
    ASSERT_EQ(tela->QCliNota->RecordCount(), 2);
    EXPECT_TRUE(tela->tbReceber->Enabled());
    MarcaTodas(tela);
    // One line per instalment: 60, 40 and 50, which make the 150,00 expected next. The screen's
    // texts use a decimal comma.
    ASSERT_EQ(tela->QDocEf->RecordCount(), 3);
    EXPECT_EQ(tela->EditValor->Text(), QStringLiteral("150,00"));
    EXPECT_EQ(tela->EditDif->Text(), QStringLiteral("0,00"));
    tela->tbReceberClick(tela->tbReceber);
    // The last line paid by deposit (settles, no cash) on another account.
    tela->QDocEf->Last();
    tela->QDocEf->Edit();
    tela->QDocEf->FieldByName(QStringLiteral("doctccod")).SetAsInteger(622);
    tela->QDocEf->FieldByName(QStringLiteral("doc_conta_id")).SetAsInteger(8102);
    tela->QDocEf->Post();
    // The first cash line on its own account: its movement follows the line, not the title.
    tela->QDocEf->First();
    tela->QDocEf->Edit();
    tela->QDocEf->FieldByName(QStringLiteral("doc_conta_id")).SetAsInteger(8102);
    tela->QDocEf->Post();
    tela->grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FrmCxVarejo_recebimento.png")));
    tela->tbGravarClick(tela->tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Three documents times three instalments: each document is linked to all the instalments
    // received together, not just to the one whose value it came from.
    EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod in (8301, 8302)"), 9);
    EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod in (8301, 8302) and "
                      "cprpgsta = 'E'"),
              3);
    // The invoice of the other channel was neither listed nor marked, so its instalment stays
    // open.
    EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = 8303 and cprpgsta = 'A'"), 1);
    // Each settled document "LA" then "BA"; cash only for the cash lines, each on its own
    // line's account.
    EXPECT_EQ(Texto("select string_agg(docsta || ':' || (select string_agg(docsdocsta, ',' order "
                    "by docsdocsta = 'LA' desc) from docs where docsdoccod = doccod) || ':' || "
                    "coalesce((select cxmvtipo || cxmv_conta_id || '/' || cxmvcxcod from cxmv "
                    "where cxmvdoccod = doccod), '-'), ' ' order by docv desc) from doc where "
                    "doccod in (select cdedoccod from cde where cdecprpgcprcod = 8301 and "
                    "cdecprpgcod = 1)"),
              QStringLiteral("BA:LA,BA:C8102/7401 BA:LA,BA:- BA:LA,BA:C8101/7401"));
    // A deposit has no movement that could show its account, so the account chosen on the line is
    // checked on the document itself.
    EXPECT_EQ(Inteiro("select count(*) from doc join cde on cdedoccod = doccod where "
                      "cdecprpgcprcod = 8301 and cdecprpgcod = 1 and doctccod = 622 and "
                      "doc_conta_id = 8102"),
              1);
    // Back to the selection: the paid invoices are gone.
    EXPECT_TRUE(tela->tbReceber->Enabled() == false || tela->QCliNota->IsEmpty());
    EXPECT_TRUE(tela->QCliNota->IsEmpty());
    EXPECT_FALSE(dbvux().InTransaction());
    delete tela;
}

TEST_F(FrmCxVarejoTest, ValuesDiscountUnmarkingAndRefusals)
{
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7401"));
    Nota(8401, 2001, "BL", {60, 40}, 623);
    TFrmCxVarejo *tela = Abre();
    // A double click marks the current row, here the only invoice listed. Type 623 neither settles
    // nor posts to cash, which the final counts of this test depend on.
    tela->DBGridCliDblClick(tela->DBGridCli);
    ASSERT_EQ(tela->QDocEf->RecordCount(), 2);
    tela->tbReceberClick(tela->tbReceber);
    struct Caso
    {
        double desconto;
        // Replaces the value of the second line, while the first stays at 60.
        double ultimaLinha;
        QStringList mensagens;
    };
    // The discount closes the difference; above 0,99 refused even when it balances.
    const QList<Caso> casos = {
        {1.00, 39.00, {QStringLiteral("O Desconto não pode ser maior que R$ 0,99")}},
        {0.00, 39.00, {QStringLiteral("O valor lançado está INFERIOR ao valor da compra .")}},
        {0.00, 41.00, {QStringLiteral("O valor lançado está SUPERIOR ao valor da compra .")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ultimaLinha);
        tela->QDocEf->Last();
        tela->QDocEf->Edit();
        tela->QDocEf->FieldByName(QStringLiteral("docv")).SetAsFloat(c.ultimaLinha);
        tela->QDocEf->Post();
        // The number is formatted with a point and rewritten with a comma, the form in which the
        // screen takes values: 1.00 becomes "1,00".
        tela->EditDesc->SetText(QString::number(c.desconto, 'f', 2).replace(u'.', u','));
        QChar enter(13);
        // Setting the text alone does not press a key, so Enter (13) is passed to the field's
        // handler by hand.
        tela->EditDesc->OnKeyPress(tela->EditDesc, enter);
        for (const QString &m : c.mensagens)
            EsperaMensagem(m);
        tela->tbGravarClick(tela->tbGravar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 8401"), 0);
        // A refusal leaves the screen in its receiving state, so the next case can change the same
        // lines.
        EXPECT_TRUE(tela->tbGravar->Enabled());
    }
    // A due date before today asks; No abandons the cell's exit, Yes keeps the date.
    tela->QDocEf->First();
    tela->QDocEf->Edit();
    // Yesterday is counted from the server's date, the same one quoted in the question, so the
    // clock of the machine running the test doesn't matter.
    tela->QDocEf->FieldByName(QStringLiteral("docdvenc"))
        .SetAsDateTime(QDateTime(DataHoraServidor().date().addDays(-1), QTime(0, 0)));
    const QString pergunta = QStringLiteral("Data de Vencimento INFERIOR a data de hoje (") +
                             DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy")) +
                             QStringLiteral("). Continuar mesmo assim?");
    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrNo);
    // The No is reported as EAbort, which stops whatever was leaving the cell; after the Yes the
    // same call returns normally with the date unchanged.
    EXPECT_THROW(tela->VerificaVencimento(), EAbort);
    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrYes);
    EXPECT_NO_THROW(tela->VerificaVencimento());
    // The due date is typed with a two-digit year and shown with four.
    TField &vencimento = tela->QDocEf->FieldByName(QStringLiteral("docdvenc"));
    EXPECT_EQ(vencimento.EditMask(), QStringLiteral("!99/99/00;1;_"));
    vencimento.SetText(QStringLiteral("15/01/27"));
    EXPECT_EQ(vencimento.AsDateTime().date(), QDate(2027, 1, 15));
    EXPECT_EQ(vencimento.Text(), QStringLiteral("15/01/27"));
    EXPECT_EQ(vencimento.DisplayText(), QStringLiteral("15/01/2027"));
    // Drops the past date and the typed one together, so the line goes back to its last posted
    // values before the final save.
    tela->QDocEf->Cancel();
    // A line of value 0 is refused.
    tela->QDocEf->Append();
    EsperaMensagem(QStringLiteral("Informe o valor do pagamento."));
    EXPECT_THROW(tela->QDocEf->Post(), EAbort);
    // The refused row would otherwise remain in insert state; cancelling it leaves the two
    // original lines.
    tela->QDocEf->Cancel();
    // 0,99 of discount passes: the lines stay open ("LA"), no cash.
    tela->EditDesc->SetText(QStringLiteral("0,99"));
    QChar enter(13);
    tela->EditDesc->OnKeyPress(tela->EditDesc, enter);
    tela->QDocEf->Last();
    tela->QDocEf->Edit();
    // 60 + 39,01 + 0,99 makes exactly 100, with the discount at the highest value accepted.
    tela->QDocEf->FieldByName(QStringLiteral("docv")).SetAsFloat(39.01);
    tela->QDocEf->Post();
    tela->tbGravarClick(tela->tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Two documents times two instalments.
    EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 8401"), 4);
    EXPECT_EQ(Inteiro("select count(*) from cxmv join cde on cdedoccod = cxmvdoccod where "
                      "cdecprpgcprcod = 8401"),
              0);

    // Unmarking the last invoice clears the lines and values: nothing to write.
    Nota(8402, 2002, "BL", {25}, 623);
    tela->tbSelecionarClick(tela->tbSelecionar);
    // The invoice just received has left the list, so only the new one remains and the double
    // click is sure to act on it.
    ASSERT_EQ(tela->QCliNota->RecordCount(), 1);
    tela->DBGridCliDblClick(tela->DBGridCli);
    EXPECT_EQ(tela->QDocEf->RecordCount(), 1);
    tela->DBGridCliDblClick(tela->DBGridCli);
    // Unmarking the last invoice closes the lines' dataset instead of leaving it open and empty.
    EXPECT_FALSE(tela->QDocEf->Active());
    EXPECT_EQ(tela->EditValor->Text(), QString());
    tela->tbReceberClick(tela->tbReceber);
    tela->tbGravarClick(tela->tbGravar);
    // Receiving and saving with no invoice marked ends quietly: no message is queued here, and no
    // link is written.
    EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 8402"), 0);
    EXPECT_FALSE(dbvux().InTransaction());

    // An instalment of 0 stops the load at its line.
    ExecutaSQL(QStringLiteral("update cprpg set cprpgv = 0 where cprpgcprcod = 8402"));
    tela->tbSelecionarClick(tela->tbSelecionar);
    EsperaMensagem(QStringLiteral("Informe o valor do pagamento."));
    // Loading the lines meets the same value check as a line typed by hand, and its EAbort comes
    // out through the double click.
    EXPECT_THROW(tela->DBGridCliDblClick(tela->DBGridCli), EAbort);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(tela->QDocEf->RecordCount(), 0);
    delete tela;
}

TEST_F(FrmCxVarejoTest, SummaryListsAndTotals)
{
    // Of employee 5303: an invoice with twin pending instalments (30 and 30, same due date), one
    // whose instalment of 50 was received in register 7401, and one of another channel.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5303, 'OPERADOR')"));
    // The twins have the same value and due date, so a list that merged equal rows would show one
    // pending instalment and 30,00 instead of two and 60,00.
    Nota(8501, 3001, "BL", {30, 30}, 623);
    Nota(8502, 3002, "BL", {50}, 621);
    Nota(8503, 3003, "VE", {70}, 623);
    // Nota fills neither the employee nor the entry date, and the summary's filters need both.
    ExecutaSQL(QStringLiteral("update cpr set cprfunparcod = 5303, cprdlan = current_date where "
                              "cprcod in (8501, 8502, 8503)"));
    // A receipt of 50 with a discount of 1, which explains the 49,00 shown as received. It falls
    // due today although its instalment falls due in 30 days, so the search by due date does not
    // find it on the received side.
    const int doc = Inteiro(QStringLiteral(
        "insert into doc (doccod, docempparcod, doctipo, docsta, docv, docdescb, docjurosb, "
        "doctccod, docdlan, docdvenc, docdevparcod, doc_cx_ef, docfunparcod) values "
        "(nextval('seq_doc'), 5001, 'CRC', 'BA', 50, 1, 0, 621, now(), current_date, 5302, 7401, "
        "5303) returning doccod"));
    // The receipt is written straight into the tables, so its link and the instalment's status 'E'
    // have to be set here as well, as a save would have done.
    ExecutaSQL(QStringLiteral("insert into cde values (5001, 8502, 1, :0)"), Variant(doc));
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = 8502"));
    RegistrarProjetoEfRes();
    // The filters look their codes up on leaving them; each has its list button.
    ExecutaSQL(QStringLiteral("insert into fun (funparcod) values (5303)"));
    {
        TFrmCxVarejo *tela = Abre();
        for (auto [cod, des, botao, codigo, descricao] :
             {std::tuple{tela->EditResGCxCod, tela->EditResGCxDes, tela->bbResGCx, "7401",
                         "CAIXA VAREJO"},
              std::tuple{tela->EditFunCod, tela->EditFunDes, tela->BBFun, "5303", "OPERADOR"}}) {
            SCOPED_TRACE(codigo);
            cod->SetText(QString::fromLatin1(codigo));
            // Setting the text does not move the focus, so the exit handler that looks up the
            // description is called directly.
            cod->OnExit(cod);
            EXPECT_EQ(des->Text(), QString::fromUtf8(descricao));
            EXPECT_TRUE(botao->Hint().contains(QStringLiteral("Listagem de Regionais")));
        }
        EXPECT_TRUE(tela->bbRCA->Hint().contains(QStringLiteral("Listagem de Regionais")));
        tela->EditResGCxCod->Clear();
        tela->EditFunCod->Clear();
    }
    QList<TReportDocument> mostrados;
    const auto anterior = TDMImpressao::MostraRelatorio;
    // Catches the report instead of showing it. The replacement refers to the local list
    // mostrados, so the previous handler has to be put back before this test ends.
    TDMImpressao::MostraRelatorio = [&mostrados](const TReportDocument &d) { mostrados << d; };
    TFrmCxVarejo *tela = Abre();
    // Nothing selected yet: only the message.
    EsperaMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
    // Printing is tried before the summary has been searched, while there are no rows to print.
    tela->BbResImprClick(tela->BbResImpr);
    EXPECT_TRUE(mostrados.isEmpty());
    const QDate hoje = DataHoraServidor().date();
    struct Caso
    {
        const char *nome;
        QDate de, ate;
        int tipoData; // 0 D.Lanc, 1 D.Venc
        const char *caixa;
        // The two sides are filtered differently: register 9999 removes the receipt made in 7401,
        // while the pending instalments, not tied to a register yet, remain. The total is the sum
        // of both sides, such as 49,00 + 60,00 = 109,00.
        int pendentes, recebidos;
        QString efetivado, naoEfetivado, total;
    };
    const QList<Caso> casos = {
        {"today", hoje, hoje, 0, "", 2, 1, "49,00", "60,00", "109,00"},
        {"nothing in the period", hoje.addDays(-10), hoje.addDays(-9), 0, "", 0, 0, "0,00", "0,00",
         "0,00"},
        {"another register: received side only", hoje, hoje, 0, "9999", 2, 0, "0,00", "60,00",
         "60,00"},
        {"by due date", hoje.addDays(30), hoje.addDays(30), 1, "", 2, 0, "0,00", "60,00", "60,00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The same screen serves all the cases, so each one sets every filter again and nothing
        // carries over from the case before.
        tela->EditFunCod->SetText(QStringLiteral("5303"));
        tela->EditResGCxCod->SetText(QString::fromLatin1(c.caixa));
        tela->DTPI->SetDate(c.de);
        tela->DTPF->SetDate(c.ate);
        tela->CBDataAb->SetItemIndex(c.tipoData);
        tela->BitBtn2Click(tela->BitBtn2);
        EXPECT_EQ(tela->QueryNef->RecordCount(), c.pendentes);
        EXPECT_EQ(tela->QueryEf->RecordCount(), c.recebidos);
        // The summary has one row per collection type. It matches the number received only because
        // there is at most one receipt here.
        EXPECT_EQ(tela->QueryRes->RecordCount(), c.recebidos);
        EXPECT_EQ(tela->LbResEf->Caption(), c.efetivado);
        EXPECT_EQ(tela->LbResNef->Caption(), c.naoEfetivado);
        EXPECT_EQ(tela->LbTotal->Caption(), c.total);
    }
    tela->CBDataAb->SetItemIndex(0);
    tela->DTPI->SetDate(hoje);
    tela->DTPF->SetDate(hoje);
    tela->EditResGCxCod->Clear();
    tela->BitBtn2Click(tela->BitBtn2);
    EXPECT_EQ(tela->QueryRes->FieldByName(QStringLiteral("tccod")).AsInteger(), 621);
    // The amount per type is the 50 before the discount, unlike the label, which shows 49,00.
    EXPECT_NEAR(tela->QueryRes->FieldByName(QStringLiteral("sum")).AsFloat(), 50, 0.001);
    // "EfRes.RAV": a real PDF with the three totals and the three lists.
    tela->BbResImprClick(tela->BbResImpr);
    // Restored before the first ASSERT that follows, because a failed ASSERT leaves the test at
    // once and would keep a handler pointing to a list that no longer exists.
    TDMImpressao::MostraRelatorio = anterior;
    ASSERT_EQ(mostrados.size(), 1);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("EfRes.pdf"));
    mostrados.first().SaveToPdf(pdf);
    // The text is read back from the saved PDF, so the check covers what was really drawn and not
    // just the report's data.
    const QString texto = PdfProbe::Text(pdf);
    for (const char *esperado :
         {"Total Efetivado: 49,00", "Total Não Efetivado: 60,00", "Total: 109,00",
          "NÃO EFETIVADAS (PENDENTES)", "3001", "EFETIVADAS (ACERTADAS)",
          "RESUMO POR TIPO DE COBRANÇA", "DINHEIRO"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    // "Exportar": the three lists as text files on the desktop, one after the other.
    for (const char *nome : {"Nao Efetivadas", "Efetivadas", "Resumo"}) {
        const QString arquivo =
            PastaDesktop() + u'/' + QString::fromLatin1(nome) + QStringLiteral(".txt");
        // Removes a file left by an earlier run, so that what is read afterwards was written by
        // this one.
        QFile::remove(arquivo);
        dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
            auto &f = dynamic_cast<TFormExportaArq &>(form);
            f.RadioGroup1->SetItemIndex(1);
            f.bbSelAb->Click();
            return mrNone;
        });
        EsperaMensagem(QStringLiteral("Arquivo gerado: ") + arquivo, MENS_INFORMACAO);
    }
    tela->BitBtn4Click(tela->BitBtn4);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    for (const char *nome : {"Nao Efetivadas", "Efetivadas", "Resumo"}) {
        QFile f(PastaDesktop() + u'/' + QString::fromLatin1(nome) + QStringLiteral(".txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
        // More than one line break shows that the file holds more than a single line. It is then
        // removed from the desktop.
        EXPECT_GT(f.readAll().count('\n'), 1) << nome;
        f.remove();
    }
    tela->PageControl1->SetActivePage(tela->TabResumo);
    tela->grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FrmCxVarejo_resumo.png")));
    delete tela;
}

namespace {

// Shared by the workstation, which waits at this number, and by the test that starts the stations;
// both must use the same one or they would not meet.
constexpr int BarreiraCaixaVarejo = 74190;

} // namespace

// One workstation of the concurrency test, run by it as a child process: on the database
// ORVALEK_ESTACAO_BANCO it lists the counter invoices, marks them all, starts receiving, waits
// at the barrier, saves, and prints "RESULTADO:" followed by "OK" or the refusal.
TEST(CaixaVarejoEstacao, Estacao)
{
    // Empty when this test is run by itself with the rest of the suite; it is skipped then, as it
    // has meaning only when started as a station.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    // This is a plain test without the fixture, so it creates its own scripted dialogs and gives
    // them a failure handler that does nothing. The outcome goes to the parent test through the
    // printed result.
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, UsuarioVarejo);
    QString resultado = QStringLiteral("OK");
    try {
        auto *tela = MostrarForm(FrmCxVarejo);
        tela->tbSelecionarClick(tela->tbSelecionar);
        tela->DBGridCliTitleClick(tela->DBGridCli->Columns()[0]);
        tela->tbReceberClick(tela->tbReceber);
        // Both stations reach this point with the instalment listed as open and marked. Without
        // the wait, one could save before the other had listed, and the second would find no
        // invoice instead of meeting the refusal.
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraCaixaVarejo);
        tela->tbGravarClick(tela->tbGravar);
        delete tela;
    } catch (const Exception &e) {
        // The refusal arrives as an exception; its message becomes the result that the parent
        // compares.
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations receiving the same instalment: one receipt, the other refused with nothing
// written.
TEST_F(FrmCxVarejoTest, TwoStationsReceivingTheSameInstalment)
{
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7401"));
    // Only this invoice stays open.
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgsta = 'A'"));
    Nota(8601, 4001, "BL", {80}, 621);
    // The tables may already hold rows from other tests, so only the difference after the run is
    // checked.
    const int docs = Inteiro(QStringLiteral("select count(*) from doc"));
    const int movimentos = Inteiro(QStringLiteral("select count(*) from cxmv"));
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("CaixaVarejoEstacao.Estacao"), BarreiraCaixaVarejo, {{}, {}});
    // Either station may win. Sorting puts the refusal, which begins with "A", before "OK", so the
    // checks do not depend on which came first.
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[0], QStringLiteral("A parcela 1 da conta 8601 já foi efetivada."));
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    // One document and, as type 621 posts to cash, one movement; with a single instalment there is
    // a single link. Anything written by the refused station would raise one of these counts.
    EXPECT_EQ(Inteiro("select count(*) from doc") - docs, 1);
    EXPECT_EQ(Inteiro("select count(*) from cxmv") - movimentos, 1);
    EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 8601"), 1);
}
