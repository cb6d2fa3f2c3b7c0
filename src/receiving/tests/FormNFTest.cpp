// The goods-receipt screen TFormNF opened from its classic item and driven as a buyer drives
// it, offscreen against the test database: a new entry with its defaults, Esc, the save that is
// not available yet (nothing written), an entry shown with its other documents and return
// data, and the delete refusals.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/controls/CompCtrl.h"

#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNF.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "shell/RegistroTelas.h"

#include <QTest>

namespace {

// The same codes stand as literals in the partner insert of SetUpTestSuite, so a change here must
// be made there too. The tests use 5701 as the partner of purchases and 5702 as the partner of
// returns.
constexpr int Fornecedor = 5701, Cliente = 5702;

// Partners, operations and the return reason are inserted once for the suite and shared, while the
// entries of company 5001 are wiped before each test. A test either inserts a row with Entrada and
// shows it with Mostra, or starts a new one with tbNovo. Expected messages are declared before the
// call that raises them, because the dialog is answered while that call is still running.
class FormNFTest : public ValidacaoTest
{
protected:
    // This static method hides the one of the base class, so the base version has to be called by
    // hand, and first, before any SQL is run.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // "on conflict do nothing" lets the suite run again over a database that already holds
        // these rows. It also means that an existing row keeps its old values, so editing a
        // literal here does not change a row that is already there. The operations refer to the
        // topnf codes inserted just before them.
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf, parfan) values (5701, "
              "'FORNECEDOR NF', '33444555000166', 'FORN'), (5702, 'CLIENTE NF', "
              "'12345678909', 'CLI') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('DC', "
              "'DEVOLUCAO'), ('CT', 'FRETE') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfcpr, opnftipoemissaonf, opnf_nao_mov_est) values (5710, "
              "'COMPRA', 'E', 'CO', 'G', 'A', 'S', 'S', 'T', 'N'), (5711, 'DEVOLUCAO', 'E', "
              "'DC', 'C', 'A', 'S', 'N', 'T', 'N'), (5712, 'FRETE', 'E', 'CT', 'C', 'A', 'N', "
              "'S', 'T', 'S') on conflict do nothing",
              "insert into tdvnf (tdvnf_id, tdvnf_descricao) values (5720, 'AVARIA') on "
              "conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The registry is emptied before the receiving screens are registered, so each test starts
        // from the same set of items and Abre can find "confnf".
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        // The rows of nfod and nfe that belong to the company's entries go before the nf rows
        // themselves. The zero count expected after a refused save relies on this clean start.
        ExecutaSQL(QStringLiteral("delete from nfod where nfodnfempparcod = 5001"));
        ExecutaSQL(QStringLiteral("delete from nfe where nfenfempparcod = 5001"));
        ExecutaSQL(QStringLiteral("delete from nf where nfempparcod = 5001"));
    }

    void TearDown() override
    {
        // The form goes before the base class tears down its part. If a test never got as far as
        // opening the screen the pointer is null, and deleting null does nothing.
        delete FormNF.data();
        ValidacaoTest::TearDown();
    }

    // The menu lookup returns a callable, which the second pair of parentheses runs; the form is
    // then picked up from the global FormNF. EXPECT_TRUE only records a failure and null is still
    // returned, so each caller needs its own ASSERT_TRUE before using the form.
    TFormNF *Abre()
    {
        AcaoItemMenuClassico(QStringLiteral("confnf"))();
        TFormNF *f = FormNF.data();
        EXPECT_TRUE(f);
        return f;
    }

    // Writes the entry straight into nf, past the screen and its checks, and returns the code the
    // database gave it. The series is always '1' and the total 1000.01. Only operation 5711 gets
    // return reason 5720; the others get null.
    static int Entrada(int operacao, int parceiro, int numero, const char *sta)
    {
        return RetornaValorSQL(
                   QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                                  "nfopnfcod, nftipoemissao, nfvl, nfmotivdevolnfcod) values "
                                  "(5001, :0, :1, '1', :2, :3, 'T', 1000.01, :4) returning nfcod"),
                   VarArrayOf({parceiro, numero, QString::fromLatin1(sta), operacao,
                               operacao == 5711 ? Variant(5720) : Variant::Null()}))
            .AsInteger();
    }

    // The parameter takes effect when the query is opened, so the query is closed first and
    // reopened with the new code. This also lets a test move from one entry to another on the same
    // form.
    static void Mostra(TFormNF *f, int nfcod)
    {
        f->QueryNF->Close();
        f->QueryNF->Params()[0].SetAsInteger(nfcod);
        f->QueryNF->Open();
    }

    // Saves one image per page, numbered from 0 to 4 after the prefix, and goes back to the first
    // page so that the steps that follow do not start on the last one. The fixed 5 must match the
    // page count of the form.
    static void SalvaPaginas(TFormNF *f, const QString &prefixo)
    {
        for (int i = 0; i < 5; ++i) {
            f->PageControl1->SetActivePageIndex(i);
            EXPECT_FALSE(
                SalvaImagem(*f, prefixo + QString::number(i) + QStringLiteral(".png")).isEmpty());
        }
        f->PageControl1->SetActivePageIndex(0);
    }
};

// "&Novo" inserts a header with its defaults and focuses the operation; "&Gravar" without an
// operation is refused and writes nothing; Esc asks before dropping the entry.
TEST_F(FormNFTest, NovaEntradaComPadroesEsc)
{
    TFormNF *f = Abre();
    ASSERT_TRUE(f);
    f->show();
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Entrada de Mercadoria")));
    EXPECT_EQ(f->PageControl1->PageCount(), 5);
    SalvaPaginas(f, QStringLiteral("FormNF_vazia_"));
    EXPECT_FALSE(f->tbGravar->Enabled());

    f->tbNovo->Click();
    ASSERT_EQ(f->QueryNF->State(), dsInsert);
    ASSERT_EQ(f->QueryNFE->State(), dsInsert);
    auto nf = [f](const char *c) {
        return f->QueryNF->FieldByName(QString::fromLatin1(c)).Value();
    };
    EXPECT_EQ(nf("nfempparcod").AsInteger(), EmpresaTeste);
    EXPECT_EQ(nf("nfcod").AsInteger(), 0);
    EXPECT_EQ(nf("nftipoemissao").AsString(), QStringLiteral("T"));
    // Both dates are compared with the entry's own registration time and not with the clock, so
    // the test does not depend on when it runs. They must be the very same instant, not just the
    // same day.
    EXPECT_EQ(nf("nfdtemi").AsDateTime(), nf("nfcadhorario").AsDateTime());
    EXPECT_EQ(nf("nfdtsai").AsDateTime(), nf("nfcadhorario").AsDateTime());
    EXPECT_EQ(f->QueryNFE->FieldByName(QStringLiteral("nfechave")).AsString(), QString());
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("0,00"));
    EXPECT_TRUE(f->tbGravar->Enabled());
    EXPECT_FALSE(f->tbNovo->Enabled());
    EXPECT_TRUE(f->EditoItem(QStringLiteral("Edit10"))->isEnabled());
    EXPECT_EQ(f->ActiveControl(), static_cast<QWidget *>(f->DBEditOPNFCod));

    EsperaMensagem(QStringLiteral("Informe a operação da nota fiscal."));
    f->tbGravar->Click();
    // The count is read from the table, not from the form's dataset, since the dataset still holds
    // the unsaved entry.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nf where nfempparcod = 5001"))
                  .AsInteger(),
              0);
    EXPECT_EQ(f->QueryNF->State(), dsInsert);

    // An unknown code still in the focused editor stops the save before anything is checked.
    f->DBEditOPNFCod->SetText(QStringLiteral("987654"));
    EsperaMensagem(QStringLiteral(" inexistente!"));
    f->tbGravar->Click();
    EXPECT_EQ(f->QueryNF->State(), dsInsert);

    EsperaMensagem(QStringLiteral("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO,
                   mrYes);
    // With the confirmation answered yes, Esc cancels the insert: the dataset returns to browsing
    // and the item editors are disabled again.
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_EQ(f->QueryNF->State(), dsBrowse);
    EXPECT_FALSE(f->EditoItem(QStringLiteral("Edit10"))->isEnabled());
}

// A client return shown: the partner becomes "Cliente", the return group and the pending
// quantity column appear, the order is never asked (status "C"), the other documents add up
// exactly above 999,99 and, without instalments, both instalment labels stay 0,00.
TEST_F(FormNFTest, EntradaMostradaConfiguraOperacao)
{
    const int devolucao = Entrada(5711, Cliente, 9101, "NA");
    // The two values add up to 999.99 + 0.02 = 1000.01, which the label shows as "1.000,01". The
    // sum crosses the thousand, so both the cents and the thousands separator are tested.
    ExecutaSQL(QStringLiteral("insert into nfod (nfodnfcod, nfodseq, nfodforparcod, nfodnum, "
                              "nfodserie, nfodopnfcod, nfodvc) values (:0, 1, 5701, 1, '1', 5712, "
                              "999.99), (:0, 2, 5701, 2, '1', 5712, 0.02)"),
               devolucao);
    TFormNF *f = Abre();
    ASSERT_TRUE(f);
    f->show();
    Mostra(f, devolucao);
    EXPECT_EQ(f->LabelForn->Caption(), QStringLiteral("Cliente"));
    // isHidden looks only at the widget's own state. isVisible would also be false for a widget
    // whose page is not the current one, whatever the operation had set.
    EXPECT_FALSE(f->GroupNFDev->isHidden());
    EXPECT_FALSE(f->EditoItem(QStringLiteral("EditQtdePend"))->isHidden());
    // Operation 5711 has opnfcped 'S' just like 5710, yet the order is not checked, because its
    // status is "C". The purchase below, with status "G", gives the opposite result.
    EXPECT_FALSE(f->Operacao().ConsistePedido);
    EXPECT_EQ(f->EditTDVNFDes->Text(), QStringLiteral("AVARIA"));
    EXPECT_EQ(f->EditForDes->Text(), QStringLiteral("CLIENTE NF"));
    EXPECT_EQ(f->lbTotalNFOD->Caption(), QStringLiteral("1.000,01"));
    EXPECT_EQ(f->lbTotalParcelas->Caption(), QStringLiteral("0,00"));
    EXPECT_EQ(f->lbDifTotalNF->Caption(), QStringLiteral("0,00"));
    ASSERT_EQ(f->QueryNFOD->RecordCount(), 2);
    // The nfod rows hold only the operation code 5712; the description comes from the opnf row
    // with that code.
    EXPECT_EQ(f->QueryNFOD->FieldByName(QStringLiteral("OpNFDes")).AsString(),
              QStringLiteral("FRETE"));
    SalvaPaginas(f, QStringLiteral("FormNF_entrada_"));

    const int compra = Entrada(5710, Fornecedor, 9102, "NA");
    // The purchase is shown on the same form right after the return, so the label, group and
    // column must be set back and not merely left at their initial state.
    Mostra(f, compra);
    EXPECT_EQ(f->LabelForn->Caption(), QStringLiteral("Fornecedor"));
    EXPECT_TRUE(f->GroupNFDev->isHidden());
    EXPECT_TRUE(f->EditoItem(QStringLiteral("EditQtdePend"))->isHidden());
    EXPECT_TRUE(f->Operacao().ConsistePedido);
    EXPECT_FALSE(f->NaoMovimentaEstoque());
}

// A return whose sale invoice is not found: accepted when the operation does not check it;
// otherwise the five-line warning and the return fields cleared.
TEST_F(FormNFTest, NotaDevolvidaNaoEncontrada)
{
    TFormNF *f = Abre();
    ASSERT_TRUE(f);
    f->show();
    f->tbNovo->Click();
    TDataSet &nf = *f->QueryNF;
    nf.FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(5711);
    // The operation was put straight into the field and not typed in the editor, so the test
    // itself calls the method that adapts the screen to it.
    f->ConfiguraTelaOperacao();
    EXPECT_EQ(f->LabelForn->Caption(), QStringLiteral("Cliente"));
    EXPECT_FALSE(f->GroupNFDev->isHidden());
    nf.FieldByName(QStringLiteral("nfparcod")).SetAsInteger(Cliente);
    nf.FieldByName(QStringLiteral("nfdevolnum")).SetAsInteger(77);
    nf.FieldByName(QStringLiteral("nfdevolserie")).SetAsString(QStringLiteral("1"));
    nf.FieldByName(QStringLiteral("nfmotivdevolnfcod")).SetAsInteger(5720);
    // An operation that does not check the returned invoice accepts any number.
    ExecutaSQL(QStringLiteral("update opnf set opnfnaovalidanfentrada = 'S' where opnfcod = 5711"));
    EXPECT_NO_THROW(f->ValidaNotaDevolvida());
    EXPECT_EQ(nf.FieldByName(QStringLiteral("nfdevolnum")).AsInteger(), 77);
    // The flag changes in the table and ConfiguraTelaOperacao is not called again, so the check
    // has to see the current value on its own. Turning it back to 'N' also matters for later runs,
    // since the suite's insert does not overwrite an existing operation.
    ExecutaSQL(QStringLiteral("update opnf set opnfnaovalidanfentrada = 'N' where opnfcod = 5711"));
    EsperaMensagem(QStringLiteral("Não foi possível encontrar a nota de saída informada.\r\n"
                                  "Sta.Operação : C\r\nNúmero  : 77\r\nSérie   : 1\r\n"
                                  "Parceiro: 5702 - CLIENTE NF\r\nEmpresa : 5001 - "));
    // EAbort is what stops the caller once the message has been shown.
    EXPECT_THROW(f->ValidaNotaDevolvida(), EAbort);
    for (const char *c : {"nfdevolnum", "nfdevolserie", "nfmotivdevolnfcod", "nfrcaparcod"})
        EXPECT_TRUE(nf.FieldByName(QString::fromLatin1(c)).IsNull()) << c;
}

// The same supplier invoice typed again is refused before the post, unless the earlier entry
// was excluded.
TEST_F(FormNFTest, NotaDuplicadaAntesDeGravar)
{
    // Has the same company, supplier, number and series as the entry typed below, which makes the
    // two duplicates.
    const int anterior = Entrada(5710, Fornecedor, 9301, "NA");
    TFormNF *f = Abre();
    ASSERT_TRUE(f);
    f->show();
    f->tbNovo->Click();
    TDataSet &nf = *f->QueryNF;
    nf.FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(5710);
    nf.FieldByName(QStringLiteral("nfparcod")).SetAsInteger(Fornecedor);
    nf.FieldByName(QStringLiteral("nfnum")).SetAsInteger(9301);
    nf.FieldByName(QStringLiteral("nfserie")).SetAsString(QStringLiteral("1"));
    EsperaMensagem(QStringLiteral("Nota Fiscal já cadastrada."), MENS_INFORMACAO);
    EXPECT_THROW(f->VerificaNotaDuplicada(true), EAbort);
    // The earlier row stays in the table with the same number and only its status changes, so the
    // second call must leave out rows marked 'EX'.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), anterior);
    EXPECT_NO_THROW(f->VerificaNotaDuplicada(true));
}

// The confirmation comes before the status check, so even an entry already excluded asks first and
// is refused afterwards. For the pending entry, answering no ends the matter without a second
// message, and answering yes excludes it.
TEST_F(FormNFTest, ExclusaoRecusadaPorStatus)
{
    const int excluida = Entrada(5710, Fornecedor, 9201, "EX");
    const int pendente = Entrada(5710, Fornecedor, 9202, "NA");
    TFormNF *f = Abre();
    ASSERT_TRUE(f);
    f->show();
    Mostra(f, excluida);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Esta Nota Fiscal já foi excluída!"));
    f->tbExcluir->Click();
    Mostra(f, pendente);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                   MENS_CONFIRMACAO, mrNo);
    f->tbExcluir->Click();
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Nota Excluída."), MENS_INFORMACAO);
    f->tbExcluir->Click();
    // Exclusion keeps the row and sets its status to 'EX', so the entry can still be read by its
    // code.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0"), pendente)
                  .AsString(),
              QStringLiteral("EX"));
}

// Entering a header, other-document or item editor gives it the highlight look and leaving it
// restores the plain one (the handlers the focus change runs).
TEST_F(FormNFTest, EditoresDestacadosAoEntrar)
{
    TFormNF *f = Abre();
    ASSERT_TRUE(f);
    f->show();
    f->tbNovo->Click();
    std::vector<QWidget *> controles{f->DBEditNFNum, f->DBEditNFCadHorario, f->EditNFODObs};
    for (const char *nome :
         {"EditQtde", "EditMult", "EditValor", "EditDesc", "EditAliqICMS", "EditVLICMS",
          "EditAliqIPI", "EditVLIPI", "EditQtdePend", "EditDespNRat", "EditVlOutrasDespForn"})
        controles.push_back(f->EditoItem(QString::fromLatin1(nome)));
    for (QWidget *w : controles) {
        // TControl is reached by a cast across from QWidget, which gives null when the widget is
        // not also a TControl; the assertion stops the test before such a pointer is used.
        auto *c = dynamic_cast<TControl *>(w);
        ASSERT_TRUE(c);
        SCOPED_TRACE(w->objectName().toStdString());
        ASSERT_TRUE(c->OnEnter) << "sem destaque ao entrar";
        ASSERT_TRUE(c->OnExit) << "sem restauração ao sair";
        // The handlers are called directly instead of moving the focus, so the result does not
        // depend on the offscreen window being active.
        c->OnEnter(w);
        EXPECT_EQ(c->Color(), CorDestaque);
        c->OnExit(w);
        EXPECT_EQ(c->Color(), clWhite);
    }
    // Drops the entry started by tbNovo, so the form is not deleted in the middle of an insert.
    f->QueryNF->Cancel();
}

} // namespace
