// The goods receipt against a purchase order: the screen opened from its classic item, a new
// entry started from an open order of the company, and "Calcular Nota" turning the received
// quantities into items, totals and instalments.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/FormL2.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNFPedCompra.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "receiving/TravasEntradaPedido.h"
#include "receiving/tests/ImpressaoEntradaTeste.h"
#include "shell/RegistroTelas.h"
#include "stock/DMPC.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>

#include <functional>
#include <vector>

namespace entrada_pedido_compra {

// The SQL texts of this file repeat these codes as literals (6741, 6743, 6745 and so on), so a
// changed constant needs the matching change in the statements. Parties, products and operations
// share one number range without overlap, which lets a wrong code in a failed comparison be
// recognised at once.
constexpr int Fornecedor = 6741, Produto1 = 6743, Produto2 = 6744, Operacao = 6745, Cobranca = 6747,
              OutraEmpresa = 6742;

// Fixture of the receipt tests. Each test begins with three orders of the supplier: `pedido_`,
// open and with lines and terms, `outroPedido_`, open in the other company, and `fechado_`,
// already closed. NovaEntrada turns `pedido_` into an entry being inserted, Recebe types what
// arrived, and the tests then click "Calcular Nota" or "&Gravar" on the real screen. Messages and
// modal lists are answered from a queue filled before the action that opens them.
class FormNFPedCompraTest : public ValidacaoTest
{
protected:
    // Runs once per test suite, and again for each derived fixture through its own SetUpTestSuite.
    // "On conflict do nothing" makes that repeatable, but it also keeps whatever an earlier test
    // changed in an existing row; the columns that tests alter are therefore reset in SetUp or
    // TearDown, not here.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Rows come before the rows that carry their codes: parties before the company and the
        // supplier, operation types before operations. The four operations differ in type ("CO",
        // "AJ", "CF", "PA") and in opnfcpr, which is "N" just for the adjustment 6746; tests
        // change nfopnfcod among them to reach the rules of each type.
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (6741, 'FORNECEDOR PEDIDO', "
              "'55666777000188'), (6742, 'OUTRA EMPRESA', '66777888000199') on conflict do "
              "nothing",
              "insert into emp (empparcod) values (6742) on conflict do nothing",
              "insert into forn (forparcod) values (6741) on conflict do nothing",
              "insert into pro (procod, prodes) values (6743, 'ARRUELA PEDIDO'), (6744, 'REBITE "
              "PEDIDO') on "
              "conflict do nothing",
              "insert into tc (tccod, tcdes) values (6747, 'DUPLICATA') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do "
              "nothing",
              "insert into topnf (topnfcod, topnfdes) values ('AJ', 'AJUSTE') on conflict do "
              "nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CF', 'FRETE') on conflict do "
              "nothing",
              "insert into topnf (topnfcod, topnfdes) values ('PA', 'PRODUCAO') on conflict do "
              "nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcpr) values (6745, 'COMPRA PEDIDO', 'E', 'CO', 'G', 'A', 'S'), (6746, "
              "'AJUSTE PEDIDO', 'E', 'AJ', 'G', 'A', 'N'), (6748, 'FRETE PEDIDO', 'E', 'CF', "
              "'G', 'A', 'S'), (6750, 'PRODUCAO PEDIDO', 'E', 'PA', 'G', 'A', 'S') on conflict "
              "do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Rebuilds the starting state for each test: session user, screen registry, settings, then
    // fresh orders with new codes. Nothing here depends on what the previous test left behind,
    // except rows of tables not named below, such as batches and stock, which the tests using them
    // prepare themselves.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Fornecedor; // any registered party
        // The registry is emptied before the receipt screens are registered, so registering again
        // in the next test does not meet the entries of the one before. NovaEntrada opens the
        // screen by its classic item and needs this done first.
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        // Invoices go first, then the settings and the operation 6745 return to their plain
        // values, since several tests switch them on. The instalments and lines of the old orders
        // are found through pc by a subselect, so they have to be deleted before pc itself; in the
        // other order the subselects would find no order and leave the children.
        for (const char *sql :
             {"delete from nf where nfparcod = 6741 and nfempparcod = 5001",
              "update conf set confprorrogauto = 'N', conf_critica_tfrete = "
              "'N', conf_usa_controledelote = 'N' where confempparcod = 5001",
              "update opnf set opnfcped = 'N', opnfsta = 'G' where opnfcod = 6745",
              "delete from pcpg where pcpgpccod in (select pccod from pc where "
              "pcforparcod = 6741)",
              "delete from pci where pcipccod in (select pccod from pc where "
              "pcforparcod = 6741)",
              "delete from pc where pcforparcod = 6741"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Inserts an order and gives back the code the database assigned. The fixed registration
        // date 2029-12-01 is what the days of the instalments are counted from: to 2030-01-10
        // there are 40 days, to 2030-02-10 there are 71 and to 2030-03-10 there are 99, the
        // numbers several tests expect.
        const auto novoPedido = [](int empresa) {
            return RetornaValorSQL(
                       QStringLiteral("insert into pc (pcempparcod, pcsta, pcforparcod, "
                                      "pcopnfcod, pctipofrete, pccadhorario) values (:0, 'AA', "
                                      "6741, 6745, 'F', '2029-12-01 10:00') returning pccod"),
                       empresa)
                .AsInteger();
        };
        // The other two orders exist to be missed: NovaEntrada checks that the list leaves out the
        // one of another company and the one with status "FT". `fechado_` is inserted open like
        // the rest and closed by the update that follows.
        pedido_ = novoPedido(EmpresaTeste);
        outroPedido_ = novoPedido(OutraEmpresa);
        fechado_ = novoPedido(EmpresaTeste);
        ExecutaSQL(QStringLiteral("update pc set pcsta = 'FT' where pccod = :0"), fechado_);
        // 10 packages at 12,00 (freight 1,00 and IPI 0,50 a package) and 4 at 25,00.
        ExecutaSQL(QStringLiteral("insert into pci (pcipcempparcod, pcipccod, pciprocod, "
                                  "pciuveun, pciuvemult, pciqtde, pcivl, pcivlfrete, pcivlipi, "
                                  "pci_valor_vbcicms, pcialiqicms) values (5001, :0, 6743, "
                                  "'CX', 12, 10, 12, 1, 0.5, 100, 18), (5001, :0, 6744, 'UN', 1, "
                                  "4, 25, 0, 0, 0, 0)"),
                   pedido_);
        // The terms add up to 1000,00 while the lines are worth 220,00 in goods (10 × 12,00 + 4 ×
        // 25,00). That difference is harmless to the tests, because the receipt uses the terms as
        // shares, here 30, 40 and 30 %, and applies them to the invoice total.
        ExecutaSQL(QStringLiteral("insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, "
                                  "pcpgvl, pcpgtccod, pcpgdtvenc) values (5001, :0, 1, 300, "
                                  "6747, '2030-01-10'), (5001, :0, 2, 400, 6747, '2030-02-10'), "
                                  "(5001, :0, 3, 300, 6747, '2030-03-10')"),
                   pedido_);
    }

    // The screen goes before the base class tidies up, so it is no longer there when the session
    // data is undone. A test may have closed or deleted it already; the global pointer is then
    // null and the delete does nothing.
    void TearDown() override
    {
        delete FormNFPedCompra.data();
        ValidacaoTest::TearDown();
    }

    // The screen from its classic item and a new entry from the order `pedido` (checking that
    // the list offers only the company's open orders).
    TFormNFPedCompra *NovaEntrada()
    {
        // The lookup by classic name gives back a callable, run at once by the second pair of
        // parentheses. The screen is then read from the global `FormNFPedCompra`, not returned by
        // the call, which is why the pointer is checked before use.
        AcaoItemMenuClassico(QStringLiteral("ComPedEntPedCompra"))();
        TFormNFPedCompra *f = FormNFPedCompra.data();
        EXPECT_NE(f, nullptr);
        f->show();
        const int pedido = pedido_, outro = outroPedido_, fechado = fechado_;
        // The answer is queued before tbNovo is clicked because the click opens the order list as
        // a modal form and comes back only after that form has closed. Queued later, the list
        // would find no answer waiting.
        dialogs.AnswerForm("TFormL2", [pedido, outro, fechado](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            // Two searches that must fail come before the one that must succeed. The last Locate
            // leaves the list on `pedido`, and the Enter sent next picks whatever row is current,
            // so the three checks cannot be reordered freely.
            EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("pccod"), outro));
            EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("pccod"), fechado));
            EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("pccod"), pedido));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            // The Enter key already made the choice in the list itself, so the answer adds no
            // modal result of its own.
            return mrNone;
        });
        f->tbNovo->Click();
        return f;
    }

    // Types a received quantity on an order line, the way the grid would: locate, edit, post. The
    // post runs the screen's own rounding and its check against the ordered quantity, so a refused
    // quantity shows up here. The ASSERT leaves just this helper when the product is missing; the
    // calling test goes on.
    static void Recebe(TFormNFPedCompra *f, int produto, double quantidade)
    {
        ASSERT_TRUE(f->QueryPCI->Locate(QStringLiteral("pciprocod"), produto));
        f->QueryPCI->Edit();
        f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).SetAsFloat(quantidade);
        f->QueryPCI->Post();
    }

    // Reads a header column as a number. ConferenciaEntradaPedido declares an `Nf` of its own that
    // returns the field itself and hides this one, so the same call means a value in one fixture
    // and a writable field in the other.
    static double Nf(TFormNFPedCompra *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c)).AsFloat();
    }

    // A line and an instalment of an order typed on the purchase-order screen.
    struct TLinhaPedido
    {
        // The field order is part of the contract, as the tests fill this struct by position:
        // {Produto1, "CX", 12, 10, 12, 1, 0.5} is a box of 12 units, 10 boxes ordered, 12,00 a
        // box, freight 1,00 and IPI 0,50 a box.
        int produto;
        const char *unidade;
        // `multiplo` is how many base units a package holds; quantity, value, freight and IPI are
        // all by package. Receiving 4 boxes of 12 therefore moves 48 units of stock, while the
        // item's value is 4 × `valor`.
        double multiplo, quantidade, valor, frete, ipi;
    };
    struct TParcelaPedido
    {
        // `dias` counts from today and not from a fixed date, so the due dates move with the day
        // the tests run and only differences in days can be compared.
        int numero, dias;
        double valor;
    };

    // An open order of the company saved by the purchase-order screen's data (TDMPC), of the
    // supplier with operation `Operacao`: its lines, its instalments due `dias` after today (the
    // order's date) and its delivery expected `entrega` days from today. The header's totals
    // are the lines'.
    int GravaPedidoPeloCadastro(const std::vector<TLinhaPedido> &linhas,
                                const std::vector<TParcelaPedido> &parcelas, int entrega = 0)
    {
        // The payment plan is inserted here since this helper is what puts it on an order; the
        // orders made directly in SetUp carry no plan.
        ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgcondicao) values "
                                  "(6749, 'PLANO PEDIDO', '30;60;90') on conflict do nothing"));
        TDMPC dm;
        dm.AbrePedido(0);
        dm.QueryPC->Append();
        // The explicit `-> TField &` matters. Without it the lambda would return a copy and the
        // setters below would write into a temporary, leaving the record untouched.
        auto pc = [&dm](const char *c) -> TField & {
            return dm.QueryPC->FieldByName(QString::fromLatin1(c));
        };
        // Today is taken from the database server and not from the local clock, so that the dates
        // typed here agree with what the statements and the screen compute as the current date.
        const QDate hoje = DataHoraServidor().date();
        pc("pcforparcod").SetAsInteger(Fornecedor);
        pc("pcopnfcod").SetAsInteger(Operacao);
        pc("pcplpgcod").SetAsInteger(6749);
        pc("pctccod").SetAsInteger(Cobranca);
        pc("pcdtprog").SetAsDateTime(QDateTime(hoje.addDays(entrega), QTime(0, 0)));
        // The goods and the IPI are summed apart while the lines are written, since the header
        // keeps them in separate columns. For the lines of PedidoDoCadastro this gives 10 × 12,00
        // + 10 × 50,00 = 620,00 of goods and 10 × 0,50 = 5,00 of IPI; freight enters neither.
        double total = 0, ipi = 0;
        for (const TLinhaPedido &l : linhas) {
            dm.QueryPCI->Append();
            auto pci = [&dm](const char *c) -> TField & {
                return dm.QueryPCI->FieldByName(QString::fromLatin1(c));
            };
            pci("pciprocod").SetAsInteger(l.produto);
            pci("pciuveun").SetAsString(QString::fromLatin1(l.unidade));
            pci("pciuvemult").SetAsFloat(l.multiplo);
            pci("pciqtde").SetAsFloat(l.quantidade);
            pci("pcivl").SetAsFloat(l.valor);
            pci("pcivlfrete").SetAsFloat(l.frete);
            pci("pcivlipi").SetAsFloat(l.ipi);
            // Each line is posted before the next one is appended, and the header totals are set
            // only after the last, when both sums are complete.
            dm.QueryPCI->Post();
            total += l.quantidade * l.valor;
            ipi += l.quantidade * l.ipi;
        }
        pc("pcvltotal").SetAsFloat(total);
        pc("pcvlipi").SetAsFloat(ipi);
        for (const TParcelaPedido &p : parcelas)
            dm.GravaParcela(p.numero, Cobranca, hoje.addDays(p.dias), p.valor,
                            QStringLiteral("DUPLICATA"));
        // The header is posted after lines and instalments are in place, and Gravar then writes
        // the whole order. The code returned is read after the save, because the order is new and
        // has no final code before it.
        dm.QueryPC->Post();
        dm.Gravar(this, false, QString());
        return pc("pccod").AsInteger();
    }

    // 10 packages of Produto1 at 12,00 (freight 1,00 and IPI 0,50 a package), 10 of Produto2 at
    // 50,00, and three terms of 300,00, 400,00 and 300,00 due in 30, 60 and 90 days.
    int PedidoDoCadastro()
    {
        // Both lines are boxes of 12 with 10 boxes ordered, so half of the quantity is a whole
        // number in each of them. The terms again add up to 1000,00, which keeps the shares at 30,
        // 40 and 30 % as in the order of SetUp.
        return GravaPedidoPeloCadastro(
            {{Produto1, "CX", 12, 10, 12, 1, 0.5}, {Produto2, "CX", 12, 10, 50, 0, 0}},
            {{1, 30, 300}, {2, 60, 400}, {3, 90, 300}});
    }

    // NovaEntrada, `Pedido` and many statements read `pedido_` when they run. A test or derived
    // fixture that assigns another order to it makes the rest of the helpers work on that order
    // without further change.
    int pedido_ = 0, outroPedido_ = 0, fechado_ = 0;
};

// An order's instalments as the receipt reads them: days from the order's date and share of
// the order's instalments, kept when one changes.
TEST_F(FormNFPedCompraTest, PrazoEPercentualDasParcelasDoPedido)
{
    // Neither pcpgpz nor pcpgperc is written by SetUp: the values read here were worked out by the
    // database when the instalments were stored. The aggregate is ordered by pcpgcod so the text
    // compares reliably.
    const QString sql = QStringLiteral("select string_agg(pcpgpz || ':' || pcpgperc, ' ' order "
                                       "by pcpgcod) from pcpg where pcpgpccod = :0");
    // Shares of a sum of 1000,00: 300 gives 30, 400 gives 40 and 300 gives 30. The days are those
    // from 2029-12-01 to each due date.
    EXPECT_EQ(RetornaValorSQL(sql, pedido_).AsString(),
              QStringLiteral("40:30.0000 71:40.0000 99:30.0000"));
    // Just one row is updated, yet the shares of the other two have to move as well: the sum falls
    // to 600,00, so 300 becomes 50 % and the emptied term 0 %. The days are unaffected by a change
    // of value.
    ExecutaSQL(QStringLiteral("update pcpg set pcpgvl = 0 where pcpgpccod = :0 and pcpgcod = 2"),
               pedido_);
    EXPECT_EQ(RetornaValorSQL(sql, pedido_).AsString(),
              QStringLiteral("40:50.0000 71:0.0000 99:50.0000"));
}

// "&Novo" takes the order's supplier, operation and freight type, the details start empty and
// "&Gravar" waits for "Calcular Nota". Pictures of the six pages.
TEST_F(FormNFPedCompraTest, NovaEntradaPeloPedido)
{
    TFormNFPedCompra *f = NovaEntrada();
    // An ASSERT and not an EXPECT, because the field checks that follow mean nothing unless the
    // entry is really being inserted.
    ASSERT_EQ(f->QueryNF->State(), dsInsert);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Nf(f, "nfparcod"), Fornecedor);
    EXPECT_EQ(Nf(f, "nfopnfcod"), Operacao);
    EXPECT_EQ(f->QueryNF->FieldByName(QStringLiteral("nftf")).AsString(), QStringLiteral("F"));
    EXPECT_EQ(f->QueryNF->FieldByName(QStringLiteral("nf_p_form")).AsString(), QStringLiteral("N"));
    for (const char *data : {"nfdemi", "nfdsai"})
        EXPECT_EQ(f->QueryNF->FieldByName(QString::fromLatin1(data)).EditMask(),
                  QStringLiteral("99/99/9999"));
    // The time of the entry is kept as text and moves with the clock, so the test asks for a valid
    // "hh:mm:ss" and nothing more.
    EXPECT_TRUE(QTime::fromString(f->QueryNF->FieldByName(QStringLiteral("nfhlan")).AsString(),
                                  QStringLiteral("hh:mm:ss"))
                    .isValid());
    EXPECT_EQ(f->EditPed->Text(), QString::number(pedido_));
    EXPECT_EQ(
        f->EditForDes->Text(),
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"), Fornecedor)
            .AsString());
    // The order's two lines are listed at once, as they are what the user fills in. Items,
    // instalments and other documents stay empty until "Calcular Nota" or typing creates them.
    EXPECT_EQ(f->QueryPCI->RecordCount(), 2);
    for (TQuery *q : {f->QueryNFI, f->QueryNFPg, f->QueryNFOD})
        EXPECT_TRUE(q->IsEmpty()) << q->objectName().toStdString();
    EXPECT_TRUE(f->Operacao().GeraConta);
    // The report connections are compared as pointers: the printed report has to read the very
    // datasets of the screen, not copies of them opened again.
    const auto conexoes = f->ConexoesRelatorio();
    EXPECT_EQ(conexoes.value(QStringLiteral("RvQNFPG")), f->QueryNFPg);
    EXPECT_EQ(conexoes.value(QStringLiteral("RvQNFOD")), f->QueryNFOD);
    EXPECT_TRUE(f->tbCalcular->Enabled());
    EXPECT_FALSE(f->tbGravar->Enabled());
    // Each page is brought to the front before its picture is taken, since a page that was never
    // active may not have been laid out. An empty file name from SalvaImagem would mean that no
    // picture was written.
    for (int pagina = 0; pagina < 6; ++pagina) {
        f->PageControl1->SetActivePageIndex(pagina);
        EXPECT_FALSE(
            SalvaImagem(*f, QStringLiteral("entrada_pedido_%1.png").arg(pagina)).isEmpty());
    }
    // The collection type's lookup.
    f->EditTCCod->SetText(QString::number(Cobranca));
    // The exit handler is called by hand: setting the text does not move the focus, and it is the
    // handler that looks the code up and fills the description box.
    f->EditTCCod->OnExit(f->EditTCCod);
    EXPECT_EQ(f->EditTCDes->Text(), RetornaValorSQL(QStringLiteral("select tcdes from tc where "
                                                                   "tccod = :0"),
                                                    Cobranca)
                                        .AsString());
    // Calculating with nothing received is allowed and switches the buttons as usual. The refusal
    // belongs to the checks of "&Gravar", so an entry without items gets that far and stops there
    // with its message.
    f->tbCalcular->Click();
    EXPECT_TRUE(f->tbGravar->Enabled());
    // Nothing received: the checks refuse an entry without items.
    EsperaMensagem(QStringLiteral("Informe os itens da nota fiscal."));
    // The refused save leaves the header in insert, which is what allows the next step to find an
    // entry still being typed when the screen closes.
    f->tbGravar->Click();
    EXPECT_EQ(f->QueryNF->State(), dsInsert);
    // Closing while the entry is typed asks; "Não" drops it and closes.
    RespondeMensagem(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    f->Close();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Either outcome counts as closed: the screen may have been freed on closing or just hidden.
    // The null test stands first so that the pointer is not followed after the object is gone.
    EXPECT_TRUE(FormNFPedCompra.isNull() || !FormNFPedCompra->isVisible());
}

// Every lookup statement of the screen runs with its bound code or text; other controls have
// none.
TEST_F(FormNFPedCompraTest, PesquisasDosCodigos)
{
    // The lookups are taken from the live screen, since RetornaSQLBusca chooses the statement by
    // comparing the control it is given with the screen's own controls.
    TFormNFPedCompra *f = NovaEntrada();
    for (QObject *controle : std::initializer_list<QObject *>{
             f->DBEdit9, f->DBEdit1, f->Edit3, f->Edit4, f->EditTCCod, f->EditTCODCod}) {
        // Type 1 searches by code and gets a number, type 2 by text and gets a pattern. The value
        // 0 and the pattern "%" are enough to run the statement; whether a row comes back does not
        // matter here, only that the database accepts the text and its parameter.
        for (int tipo : {1, 2}) {
            const QString sql = f->RetornaSQLBusca(controle, tipo);
            ASSERT_FALSE(sql.isEmpty()) << controle->objectName().toStdString() << tipo;
            EXPECT_NO_THROW(ExisteRegistroSQL(sql, tipo == 1 ? Variant(0) : Variant("%")))
                << controle->objectName().toStdString() << tipo;
        }
    }
    // Two statements are run again with codes known to exist, so a lookup that is valid SQL but
    // reads the wrong table or column would be caught.
    EXPECT_TRUE(ExisteRegistroSQL(f->RetornaSQLBusca(f->DBEdit9, 1), Operacao));
    EXPECT_TRUE(ExisteRegistroSQL(f->RetornaSQLBusca(f->Edit4, 1), Fornecedor));
    // A control without a lookup gives an empty statement and not an error, which is how callers
    // can tell that there is nothing to search.
    EXPECT_TRUE(f->RetornaSQLBusca(f->DBEdit3, 1).isEmpty());
    f->QueryNF->Cancel();
}

// The received quantity against the ordered one, both to whole numbers (halves to even).
TEST_F(FormNFPedCompraTest, QuantidadeRecebidaArredondada)
{
    TFormNFPedCompra *f = NovaEntrada();
    // 10,4 rounds down to 10, equal to the quantity ordered, and is accepted. Had the comparison
    // been made before the rounding, 10,4 > 10 would have refused it.
    Recebe(f, Produto1, 10.4);
    EXPECT_EQ(f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).AsFloat(), 10);
    f->tbCalcular->Click();
    EsperaMensagem(QStringLiteral("A Qtde de Entrada não pode ser maior do que a Qtde pedida."));
    f->QueryPCI->Edit();
    // 10,6 rounds to 11 and exceeds the 10 ordered. The refusal arrives as EAbort, the silent
    // exception, after the message has been shown, so the test expects both: the queued message
    // consumed and the exception thrown.
    f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).SetAsFloat(10.6);
    EXPECT_THROW(f->QueryPCI->Post(), EAbort);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The refused post leaves the line in edit with 10,6 in it. It has to be cancelled before the
    // cursor can be moved to another product, since moving would try to post it again.
    f->QueryPCI->Cancel();
    // Enter on the received quantity posts the line; on another column it does not.
    f->tbCalcular->Click();
    // "Calcular Nota" was clicked just before, which turns it off and "&Gravar" on. That gives the
    // button checks further down something to observe: the posted quantity has to reverse both.
    ASSERT_TRUE(f->QueryPCI->Locate(QStringLiteral("pciprocod"), Produto2));
    f->QueryPCI->Edit();
    f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).SetAsFloat(3);
    // Column 6 comes first on purpose. It must leave the line in edit, and column 7, the received
    // quantity, then posts it; the other way round the line would already be in browse and column
    // 6 would prove nothing.
    for (int coluna : {6, 7}) {
        f->DBGridItensPedido->SetSelectedIndex(coluna);
        // The key handler takes the character by reference and may change it, so a fresh carriage
        // return is made for each pass.
        QChar enter(13);
        f->DBGridItensPedido->OnKeyPress(f->DBGridItensPedido, enter);
        EXPECT_EQ(f->QueryPCI->State(), coluna == 7 ? dsBrowse : dsEdit) << coluna;
    }
    // A newly posted quantity makes the calculated items out of date. The screen shows this by
    // offering the calculation again and withholding the save until it has been done.
    EXPECT_TRUE(f->tbCalcular->Enabled());
    EXPECT_FALSE(f->tbGravar->Enabled());
    // The order's lines are only received here, never added.
    EXPECT_THROW(f->QueryPCI->Append(), EAbort);
    // The refused append must leave no empty line behind; the order still shows its two lines.
    EXPECT_EQ(f->QueryPCI->RecordCount(), 2);
    f->QueryNF->Cancel();
}

// Four of ten packages: the item's value, freight and IPI of four packages, the ICMS snapshot
// scaled by 4/10 with the rate in full; the header sums the item; the instalments share the
// invoice total as the order's terms share theirs. Calculating again gives the same items; an
// order without terms leaves the instalments alone.
TEST_F(FormNFPedCompraTest, CalcularNota)
{
    TFormNFPedCompra *f = NovaEntrada();
    // 4 of the 10 packages ordered, so the factor for values stored for the whole line is 4/10.
    // Values stored by package are multiplied by 4 instead, and both ways appear in the
    // expectations below.
    Recebe(f, Produto1, 4);
    EXPECT_FALSE(f->tbGravar->Enabled());
    f->tbCalcular->Click();
    // After the calculation the two buttons swap roles: there is nothing new to calculate and the
    // entry may be saved.
    EXPECT_FALSE(f->tbCalcular->Enabled());
    EXPECT_TRUE(f->tbGravar->Enabled());
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    // Unlike the lambdas that declare `-> TField &`, this one returns a copy of the field. That
    // suits reading, but a value set through it would be lost.
    auto item = [f](const char *c) { return f->QueryNFI->FieldByName(QString::fromLatin1(c)); };
    EXPECT_EQ(item("nfipprocod").AsInteger(), Produto1);
    EXPECT_EQ(item("nfippcod").AsInteger(), pedido_);
    EXPECT_DOUBLE_EQ(item("nfiqtde").AsFloat(), 4);
    // Goods 4 × 12,00 = 48,00, freight 4 × 1,00 = 4,00 and IPI 4 × 0,50 = 2,00. The ICMS base is
    // held for the whole line, 100,00 for 10 packages, so it becomes 100 × 4/10 = 40,00, while the
    // 18 % rate is a rate and is not scaled.
    EXPECT_DOUBLE_EQ(item("nfivt").AsFloat(), 48);
    EXPECT_DOUBLE_EQ(item("nfi_frete").AsFloat(), 4);
    EXPECT_DOUBLE_EQ(item("nfivipi").AsFloat(), 2);
    EXPECT_DOUBLE_EQ(item("nfivbcicms").AsFloat(), 40);
    EXPECT_DOUBLE_EQ(item("nfialiqicms").AsFloat(), 18);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvp"), 48);
    // The ICMS is 18 % of the 40,00 base, 7,20. It is not added to the total of 54,00, which is
    // goods 48,00 plus freight 4,00 plus IPI 2,00.
    EXPECT_DOUBLE_EQ(Nf(f, "nfvicms"), 7.2);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvc"), 54);
    QStringList parcelas;
    for (f->QueryNFPg->First(); !f->QueryNFPg->Eof(); f->QueryNFPg->Next())
        parcelas << QString::number(f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).AsFloat());
    // 30, 40 and 30 % of 54,00. The order's own term values, 300, 400 and 300, do not appear,
    // which shows that the terms serve as proportions.
    EXPECT_EQ(parcelas, (QStringList{"16.2", "21.6", "16.2"}));

    // A second product joins the first: 2 × 25,00 = 50,00 on top of 54,00 gives 104,00. There are
    // still three instalments, rewritten and not added again, and the first item is not doubled by
    // the new calculation.
    Recebe(f, Produto2, 2);
    f->tbCalcular->Click();
    EXPECT_EQ(f->QueryNFI->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvc"), 104);
    EXPECT_EQ(f->QueryNFPg->RecordCount(), 3);

    // The terms are deleted under the open screen, so the next calculation finds none. The items
    // then go to 54,00 + 100,00 = 154,00 while the instalments keep the 104,00 of the calculation
    // before.
    ExecutaSQL(QStringLiteral("delete from pcpg where pcpgpccod = :0"), pedido_);
    Recebe(f, Produto2, 4);
    f->tbCalcular->Click();
    EXPECT_DOUBLE_EQ(Nf(f, "nfvc"), 154);
    double soma = 0;
    for (f->QueryNFPg->First(); !f->QueryNFPg->Eof(); f->QueryNFPg->Next())
        soma += f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).AsFloat();
    EXPECT_DOUBLE_EQ(soma, 104);

    // The operation rules applied again while inserting start the payment page empty.
    f->AplicaRegrasOperacao();
    // AplicaRegrasOperacao drops the instalments as part of its work. Callers that want
    // instalments have to create or calculate them after applying the operation, not before.
    EXPECT_TRUE(f->QueryNFPg->IsEmpty());
    f->QueryNF->Cancel();
}

// The update objects write an entry of this screen (keyed as the save will key it) that reads
// back in the other vocabulary: nfcod, nfvl, nfdtemi, nfiprocod, and instalments on its nfcod.
TEST_F(FormNFPedCompraTest, GravacaoDosDadosLidaNoOutroVocabulario)
{
    TFormNFPedCompra *f = NovaEntrada();
    Recebe(f, Produto1, 4);
    f->tbCalcular->Click();
    auto nf = [f](const char *c) -> TField & {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    };
    // The number, series, status and emission date are what the user or the checks would supply.
    // They are set on the header first, because the loop below copies part of them into the detail
    // rows.
    nf("nfnum").SetAsInteger(4321);
    nf("nfserie").SetAsString(QStringLiteral("1"));
    nf("nfsta").SetAsString(QStringLiteral("NA"));
    nf("nfdemi").SetAsDateTime(QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
    // Items and instalments each carry the invoice's natural key under their own prefix: "nfinf"
    // plus "num" is nfinfnum, "nfpgnf" plus "serie" is nfpgnfserie. The test fills these columns
    // itself, since it writes the datasets directly and does not go through "&Gravar".
    for (TQuery *q : {f->QueryNFI, f->QueryNFPg}) {
        const QString prefixo =
            q == f->QueryNFI ? QStringLiteral("nfinf") : QStringLiteral("nfpgnf");
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            for (const auto &[sufixo, coluna] : {std::pair{"num", "nfnum"},
                                                 {"serie", "nfserie"},
                                                 {"parcod", "nfparcod"},
                                                 {"empparcod", "nfempparcod"}})
                q->FieldByName(prefixo + QLatin1String(sufixo)).SetValue(nf(coluna).Value());
            q->Post();
        }
    }
    f->QueryNF->Post();
    // The scope opens a transaction that Cancelar undoes at the end, so the rows are visible to
    // the query below but the database keeps none of them.
    TEscopoTransacao transacao(this);
    // The header is applied first, as the items and instalments have to find the invoice they
    // belong to. Applied earlier, they would refer to a row that is not there yet.
    for (TQuery *q : {f->QueryNF, f->QueryNFI, f->QueryNFPg})
        q->ApplyUpdates();
    // The screen wrote nfvc, nfdemi and nfipprocod; this statement reads nfvl, nfdtemi and
    // nfiprocod. The counts of items and instalments go through nfcod, so they also show that the
    // details were tied to the generated code although the screen wrote only the natural key.
    const Variant l = RetornaValorSQL(
        QStringLiteral("select nfcod, nfvl, to_char(nfdtemi, 'YYYY-MM-DD'), (select "
                       "string_agg(nfiprocod::text, ',') from nfi where nfinfcod = nfcod), "
                       "(select count(*) from nfpg where nfpgnfcod = nfcod) from nf where nfnum "
                       "= 4321 and nfparcod = :0 and nfempparcod = 5001"),
        Fornecedor);
    EXPECT_GT(l[0].AsInteger(), 0);
    EXPECT_DOUBLE_EQ(l[1].AsFloat(), 54);
    EXPECT_EQ(l[2].AsString(), QStringLiteral("2026-05-04"));
    EXPECT_EQ(l[3].AsString(), QString::number(Produto1));
    EXPECT_EQ(l[4].AsInteger(), 3);
    transacao.Cancelar();
}

// The header rules as tables: the days late by the supplier's term, the others box's default,
// an invoice already entered (not when the earlier one is excluded), an adjustment's number
// left to the system and its header filled by "&Gravar".
TEST_F(FormNFPedCompraTest, RegrasDoCabecalho)
{
    TFormNFPedCompra *f = NovaEntrada();
    auto nf = [f](const char *c) -> TField & {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    };
    // One row per rule of the late days. From the emission on 2024-03-01 to the entry on
    // 2024-04-05 there are 35 days: a term of 30 leaves 5 late days, a term of 40 gives 0 and not
    // −5, and with the setting at "N" the column is not written at all.
    struct CasoAtraso
    {
        const char *prorroga;
        int prazo;
        int dias; // -1: untouched
    };
    for (const CasoAtraso &c :
         {CasoAtraso{"S", 30, 5}, CasoAtraso{"S", 40, 0}, CasoAtraso{"N", 30, -1}}) {
        ExecutaSQL(QStringLiteral("update conf set confprorrogauto = :0 where confempparcod = "
                                  "5001"),
                   QString::fromLatin1(c.prorroga));
        ExecutaSQL(QStringLiteral("update forn set forpze = :0 where forparcod = 6741"), c.prazo);
        // Both columns are emptied before each case. Without that, the value of the case before
        // could pass for a result, and the "untouched" case could not be told from a written one.
        nf("nfqtdediasp").Clear();
        nf("nfdsai").Clear();
        nf("nfdemi").SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        nf("nfdlan").SetAsDateTime(QDateTime(QDate(2024, 4, 5), QTime(0, 0)));
        f->CalculaDiasAtraso();
        if (c.dias < 0)
            EXPECT_TRUE(nf("nfqtdediasp").IsNull()) << c.prorroga;
        else
            EXPECT_EQ(nf("nfqtdediasp").AsInteger(), c.dias) << c.prazo;
        // CalculaDiasAtraso also fills an empty exit date with the emission date, and does so in
        // the three cases, even where the late days are switched off.
        EXPECT_EQ(nf("nfdsai").AsDateTime().date(), QDate(2024, 3, 1));
    }

    // The default is products less ICMS base less discount, held at zero: 1000 − 900 − 50 = 50,
    // while 100 − 100 − 10 would be negative and gives 0. A value already typed wins: with 7 in
    // the box it stays 7, although the formula would give 100.
    struct CasoOutros
    {
        double produtos, base, desconto;
        double antes; // < 0: empty
        double depois;
    };
    for (const CasoOutros &c : {CasoOutros{1000, 900, 50, -1, 50}, CasoOutros{100, 100, 10, -1, 0},
                                CasoOutros{100, 0, 0, 7, 7}}) {
        nf("nfvp").SetAsFloat(c.produtos);
        nf("nfbcicms").SetAsFloat(c.base);
        nf("nfvodesc").SetAsFloat(c.desconto);
        if (c.antes < 0)
            nf("nfvoutros").Clear();
        else
            nf("nfvoutros").SetAsFloat(c.antes);
        // The exit handler is called directly with its own control as sender; the default is
        // worked out when the box is left, not when the other columns change.
        f->DBEdit20Exit(f->DBEdit20);
        EXPECT_DOUBLE_EQ(nf("nfvoutros").AsFloat(), c.depois) << c.produtos;
    }

    // An invoice of the same company, supplier, number and series as the one about to be typed.
    // Its code is kept so that the same row can be marked excluded a moment later.
    const int anterior =
        RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                       "nfopnfcod, nfsta, nftipoemissao) values (5001, 6741, 777, "
                                       "'1', 6745, 'NA', 'T') returning nfcod"))
            .AsInteger();
    nf("nfnum").SetAsInteger(777);
    nf("nfserie").SetAsString(QStringLiteral("1"));
    EsperaMensagem(QStringLiteral("Nota Fiscal já cadastrada."), MENS_INFORMACAO);
    EXPECT_THROW(f->ConfereNotaCadastrada(true), EAbort);
    // Status "EX" takes the earlier invoice out of the comparison. The second call must then come
    // back without throwing and without a message, so the same number can be entered again after
    // an exclusion.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), anterior);
    f->ConfereNotaCadastrada(true);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // The exit date is checked only when its text is a date.
    nf("nfdemi").SetAsDateTime(QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    nf("nfdsai").SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // The two date columns hold valid dates at this point, so the complaint can come only from the
    // text of the box: 31 February is not a date. The order of the dates is not looked at until
    // the text can be read.
    f->DBEdit7->SetText(QStringLiteral("31/02/2024"));
    EsperaMensagem(QStringLiteral("A data está incorreta."));
    f->DBEdit7Exit(f->DBEdit7);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    f->DBEdit7->SetText(QStringLiteral("01/03/2024"));
    // Now the text is a date and the comparison runs: an exit on 1 March before an emission on 10
    // March.
    EsperaMensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."));
    f->DBEdit7Exit(f->DBEdit7);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // 6746 is of type "AJ". Applying its rules disables the boxes of number and series, as the
    // system supplies both.
    nf("nfopnfcod").SetAsInteger(6746);
    f->AplicaRegrasOperacao();
    EXPECT_FALSE(f->DBEdit3->isEnabled());
    EXPECT_FALSE(f->DBEdit4->isEnabled());
    // Items appended by hand instead of coming from the order. "Calcular Nota" without received
    // quantities keeps them, and their sum, 10,00 + 15,50 = 25,50, is what the save must put in
    // the header.
    for (double valor : {10.0, 15.5}) {
        f->QueryNFI->Append();
        f->QueryNFI->FieldByName(QStringLiteral("nfipprocod")).SetAsInteger(Produto1);
        f->QueryNFI->FieldByName(QStringLiteral("nfivt")).SetAsFloat(valor);
        f->QueryNFI->Post();
    }
    nf("nfvf").SetAsFloat(3);
    f->tbCalcular->Click();
    // Without a number sequence the posting refuses, the header as it was typed and filled.
    EsperaMensagem(QStringLiteral("Não foi possível gravar a nota fiscal.\r\nNenhuma sequência "
                                  "de nota fiscal para a operação 6746 na empresa 5001."));
    // The save fills the header before it reaches the number sequence and fails there. That is why
    // the state is still insert while the series, the totals and the exit date are already set.
    f->tbGravar->Click();
    EXPECT_EQ(f->QueryNF->State(), dsInsert);
    EXPECT_EQ(nf("nfserie").AsString(), QStringLiteral("AJ"));
    EXPECT_DOUBLE_EQ(nf("nfvp").AsFloat(), 25.5);
    EXPECT_DOUBLE_EQ(nf("nfvc").AsFloat(), 25.5);
    // The freight of 3,00 typed above is cleared, so the total of an adjustment equals its items
    // and nothing else.
    EXPECT_DOUBLE_EQ(nf("nfvf").AsFloat(), 0);
    EXPECT_EQ(nf("nfdsai").AsDateTime(), nf("nfdemi").AsDateTime());
    // The failed save must not leave pBImportar on the screen.
    EXPECT_FALSE(f->pBImportar->isVisible());
    f->QueryNF->Cancel();
}

// The search lists an entry once per order and loads the live header of its four key columns
// with its own items, never those of the excluded entry it replaced.
TEST_F(FormNFPedCompraTest, BuscaCarregaANotaViva)
{
    // The two headers share company, supplier, number and series and differ in their item, so the
    // product loaded at the end tells which of the two headers the items came from.
    int itemDe[2] = {Produto1, Produto2};
    int nfcod[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        nfcod[i] = RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                                  "nfserie, nfopnfcod, nfsta, nf_p_form, "
                                                  "nftipoemissao) values (5001, 6741, 888, '1', "
                                                  "6745, 'NA', 'N', 'T') "
                                                  "returning nfcod"))
                       .AsInteger();
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfipprocod, nfippcod, nfiqtde, "
                                  "nfivt) values (:0, :1, :2, 1, 10)"),
                   VarArrayOf({nfcod[i], itemDe[i], pedido_}));
        // The first header is marked excluded before the second is inserted, so at no moment do
        // two live invoices hold the same key.
        if (i == 0)
            ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), nfcod[0]);
    }
    AcaoItemMenuClassico(QStringLiteral("ComPedEntPedCompra"))();
    TFormNFPedCompra *f = FormNFPedCompra.data();
    f->show();
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        int linhas = 0;
        // The comparison is added as 0 or 1, which counts the rows with number 888. One row is
        // expected: the excluded twin must not appear, nor may the join with the items repeat the
        // live one.
        for (d.Consulta()->First(); !d.Consulta()->Eof(); d.Consulta()->Next())
            linhas += d.Consulta()->FieldByName(QStringLiteral("nfnum")).AsInteger() == 888;
        EXPECT_EQ(linhas, 1);
        // The loop above has run past the last row. Locate brings the cursor back to the wanted
        // entry before Enter picks the current one.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("nfnum"), 888));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f->tbBuscar->Click();
    // The choice has to load the second header by its own code. Reading by the four key columns
    // alone could just as well return the excluded one.
    EXPECT_EQ(f->QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger(), nfcod[1]);
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_EQ(f->QueryNFI->FieldByName(QStringLiteral("nfipprocod")).AsInteger(), Produto2);
    // The order's code is not stored in the header; it is found through the item's nfippcod, after
    // which the screen shows that order's lines.
    EXPECT_EQ(f->EditPed->Text(), QString::number(pedido_));
    EXPECT_EQ(f->QueryPCI->RecordCount(), 2);
}

// "Pagamento": Enter in the due date writes the panel; the rows are numbered by due date and
// every due date is checked against the order's term of that instalment (its days counted from
// the emission).
TEST_F(FormNFPedCompraTest, ParcelasDigitadasConferidasComOPedido)
{
    // Set before the entry is started, so that the screen already treats 6745 as an operation that
    // checks the order when it applies the operation's rules.
    ExecutaSQL(QStringLiteral("update opnf set opnfcped = 'S' where opnfcod = 6745"));
    TFormNFPedCompra *f = NovaEntrada();
    // The steps below move the focus and test hasFocus, which Qt reports as true only inside an
    // active window. A screen that is merely shown is not enough.
    MostraAtivo(*f);
    f->PageControl1->SetActivePageIndex(4);
    // Fills the payment panel and presses Enter in the due date. The date box receives the focus
    // after the number and value are typed, so their exit handlers have run by the time Enter
    // writes the row.
    const auto digita = [f](const char *parcela, const char *valor, const char *vencimento) {
        f->Edit1->SetText(QString::fromLatin1(parcela));
        f->EditTCCod->SetText(QString::number(Cobranca));
        f->Edit2->SetText(QString::fromLatin1(valor));
        f->MkVenc->SetFocus();
        f->MkVenc->SetText(QString::fromLatin1(vencimento));
        QChar enter(13);
        f->MkVenc->OnKeyPress(f->MkVenc, enter);
    };
    // One text for the whole grid, "number:date:value" per row in the dataset's order. It makes
    // renumbering and sorting visible in a single comparison.
    const auto parcelas = [f] {
        QStringList l;
        for (f->QueryNFPg->First(); !f->QueryNFPg->Eof(); f->QueryNFPg->Next())
            l << f->QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).AsString() +
                     QLatin1Char(':') +
                     f->QueryNFPg->FieldByName(QStringLiteral("nfpgdvenc"))
                         .AsDateTime()
                         .date()
                         .toString(QStringLiteral("dd/MM/yyyy")) +
                     QLatin1Char(':') +
                     f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).AsString();
        return l.join(QLatin1Char(' '));
    };
    // The placeholders are the days of the order's term, the date those days give from the
    // emission, and the date typed. The full text is expected, so a wrong term shows up as a wrong
    // message and not just as a missing question.
    const QString prazo = QStringLiteral(
        "Prazo informado no pedido: %1 dia(s).\r\nVencimento previsto de acordo com a data de "
        "emissão da NF: %2\r\nVencimento informado nas condições de pagamento da NF: %3\r\nData "
        "de vencimento não confere com a negociação do pedido.\r\nDeseja continuar com a "
        "entrada mesmo assim?");

    // The dates take digits and "/"; the amounts a decimal comma.
    for (const auto &[edit, tecla, fica] : {std::tuple{f->MkVenc, '/', true},
                                            {f->MkVenc, 'a', false},
                                            {f->MKDEmi, '/', true},
                                            {f->MKVencDesp, '/', true},
                                            {f->Edit9, '.', true},
                                            {f->Edit9, '/', false}}) {
        // A handler refuses a key by turning the character into null, so an accepted key is one
        // that is still there after the call. The handlers run alone here and no text is typed.
        QChar c = QLatin1Char(tecla);
        edit->OnKeyPress(edit, c);
        EXPECT_EQ(!c.isNull(), fica) << edit->objectName().toStdString() << tecla;
    }

    // No operation, then no emission date yet: nothing is written.
    const Variant operacao = f->QueryNF->FieldByName(QStringLiteral("nfopnfcod")).Value();
    // The operation is kept aside and emptied to reach the first refusal, then put back to reach
    // the second. The two checks run in this order, operation before emission date, and neither
    // writes an instalment.
    f->QueryNF->FieldByName(QStringLiteral("nfopnfcod")).Clear();
    EsperaMensagem(QStringLiteral("Informe a operação da nota fiscal de compra."));
    digita("1", "300", "10/02/2030");
    f->QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetValue(operacao);
    EsperaMensagem(QStringLiteral("Informe a data de emissão da nota."));
    digita("1", "300", "10/02/2030");
    EXPECT_TRUE(f->QueryNFPg->IsEmpty());
    // With this emission the order's terms fall on round dates: 40 days is 10/02/2030, 71 days is
    // 13/03/2030 and 99 days is 10/04/2030. The dates typed below are chosen around them.
    f->QueryNF->FieldByName(QStringLiteral("nfdemi"))
        .SetAsDateTime(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    // A past due date asked about; No keeps the panel as typed.
    EsperaMensagem(QStringLiteral("A data de vencimento é anterior à data atual.\r\nDeseja lançar "
                                  "mesmo assim?"),
                   MENS_CONFIRMACAO, mrNo);
    digita("1", "", "01/01/2020");
    // An empty value is turned into "0" as the panel is handled, and after the answer No that text
    // stays with the date and the focus, so the user can go on correcting.
    EXPECT_EQ(f->Edit2->Text(), QStringLiteral("0"));
    EXPECT_EQ(f->MkVenc->Text(), QStringLiteral("01/01/2020"));
    EXPECT_TRUE(f->MkVenc->hasFocus());
    EsperaMensagem(QStringLiteral("O valor deve ser maior que zero."));
    // Same empty value with a future date: the question about the past no longer applies and the
    // check of the value is reached, which refuses.
    digita("1", "", "10/02/2030");
    EXPECT_TRUE(f->QueryNFPg->IsEmpty());
    // Instalment 1 on its term (40 days): no question; the panel empties.
    digita("1", "300", "10/02/2030");
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->Edit1->Text(), QString());
    // Instalment 2 (71 days) typed two days late.
    EsperaMensagem(
        prazo.arg(QStringLiteral("71"), QStringLiteral("13/03/2030"), QStringLiteral("15/03/2030")),
        MENS_CONFIRMACAO, mrYes);
    digita("2", "400", "15/03/2030");
    // Instalment 5 with two rows checks the order's third (99 days); typed before the others,
    // it becomes the first.
    EsperaMensagem(
        prazo.arg(QStringLiteral("99"), QStringLiteral("10/04/2030"), QStringLiteral("20/01/2030")),
        MENS_CONFIRMACAO, mrYes);
    // The list has two rows, so the new one counts as the third and is compared with the third
    // term, whatever number was typed. Afterwards the rows are numbered by due date, and 20
    // January comes before the others: typed as 5, it ends up as 1.
    digita("5", "100", "20/01/2030");
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(parcelas(), QStringLiteral("1:20/01/2030:100 2:10/02/2030:300 3:15/03/2030:400"));
    // The company is filled in by the screen when it writes the row; the user types no such
    // column.
    EXPECT_EQ(f->QueryNFPg->FieldByName(QStringLiteral("nfpgnfempparcod")).AsInteger(),
              EmpresaTeste);
    // An instalment beyond the order's terms: asked with 0 days; No writes nothing.
    EsperaMensagem(
        prazo.arg(QStringLiteral("0"), QStringLiteral("30/12/1899"), QStringLiteral("20/05/2030")),
        MENS_CONFIRMACAO, mrNo);
    // With three rows already there, the new one would be the fourth and the order has three
    // terms. Nothing is found, so the days are 0 and the expected date is the zero date of
    // Delphi-style dates, 30/12/1899.
    digita("4", "50", "20/05/2030");
    EXPECT_EQ(f->QueryNFPg->RecordCount(), 3);

    // A listed number typed again: "Alterar" loads the row, "Excluir" drops it and renumbers.
    f->Edit1->SetFocus();
    // A number already in the list is noticed when its box is left, so the answer is queued
    // between typing the number and moving the focus to the value box.
    f->Edit1->SetText(QStringLiteral("3"));
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    // Leaving the number box opens the question. mrYes stands for "Alterar" in this dialog and
    // loads row 3, with the value shown in the two-decimal format and the due date as text.
    f->Edit2->SetFocus();
    EXPECT_EQ(f->Edit2->Text(), QStringLiteral("400,00"));
    EXPECT_EQ(f->MkVenc->Text(), QStringLiteral("15/03/2030"));
    f->Edit1->SetFocus();
    f->Edit1->SetText(QStringLiteral("1"));
    // mrNo stands for "Excluir" here and brings a second question, so two answers are queued in
    // the order they will be asked.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f->Edit2->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Dropping the first row renumbers the rest: 2 and 3 become 1 and 2, so the numbers have no
    // gap after a deletion.
    EXPECT_EQ(parcelas(), QStringLiteral("1:10/02/2030:300 2:15/03/2030:400"));
    EXPECT_EQ(f->Edit2->Text(), QString());
    // A double-click brings the row's number back and offers it.
    ASSERT_TRUE(f->QueryNFPg->Locate(QStringLiteral("nfpgcod"), 2));
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    // The double-click works on the current row, which is why the row was located first. It goes
    // through the same question as a number typed again.
    f->DBGridPg->DblClick();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->Edit1->Text(), QStringLiteral("2"));
    EXPECT_EQ(f->MkVenc->Text(), QStringLiteral("15/03/2030"));
    f->QueryNF->Cancel();
}

// "Despesas": Enter in the due date writes the typed document; typed again it is offered and
// rewritten, never doubled; a document stored with another entry of the company is refused.
TEST_F(FormNFPedCompraTest, OutrosDocumentosDigitados)
{
    TFormNFPedCompra *f = NovaEntrada();
    MostraAtivo(*f);
    f->PageControl1->SetActivePageIndex(2);
    // Fills the expenses panel with one fixed document and varies only its total. Two calls
    // therefore describe the same document, by operation, party, number and series, and the second
    // has to meet the first.
    const auto digita = [f](const char *valor) {
        // Amounts and dates are typed as the user would type them, with a decimal comma and day
        // first, so the conversion from text is part of what is tested.
        const std::pair<TEdit *, const char *> textos[] = {
            {f->Edit3, "6748"},   {f->Edit4, "6741"},           {f->Edit5, "31"},
            {f->Edit6, "A"},      {f->MKDEmi, "01/03/2024"},    {f->MKDSaid, "02/03/2024"},
            {f->Edit7, "100,00"}, {f->Edit8, "18,00"},          {f->EditTCODCod, "6747"},
            {f->Edit9, valor},    {f->MKVencDesp, "10/04/2030"}};
        for (const auto &[e, t] : textos)
            e->SetText(QString::fromUtf8(t));
        // The focus goes to the due date last, after the texts are in, and Enter there is what
        // writes the document.
        f->MKVencDesp->SetFocus();
        QChar enter(13);
        f->MKVencDesp->OnKeyPress(f->MKVencDesp, enter);
    };
    auto od = [f](const char *c) -> TField & {
        return f->QueryNFOD->FieldByName(QString::fromLatin1(c));
    };
    digita("250,00");
    ASSERT_EQ(f->QueryNFOD->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(od("nfodvc").AsFloat(), 250);
    EXPECT_DOUBLE_EQ(od("nfodvicms").AsFloat(), 18);
    EXPECT_EQ(od("nfodnfempparcod").AsInteger(), EmpresaTeste);
    EXPECT_EQ(od("nfodopnfcod").AsInteger(), 6748);
    EXPECT_EQ(od("nfoddvenc").AsDateTime().date(), QDate(2030, 4, 10));
    // The three descriptions are filled on the row from the codes typed, so the grid can show
    // names without another read.
    EXPECT_EQ(od("OpNFDes").AsString(), QStringLiteral("FRETE PEDIDO"));
    EXPECT_EQ(od("FornDes").AsString(), QStringLiteral("FORNECEDOR PEDIDO"));
    EXPECT_EQ(od("TCDes").AsString(), QStringLiteral("DUPLICATA"));
    EXPECT_EQ(f->Edit5->Text(), QString());
    // The same document again: the listed row takes the new total.
    digita("300,00");
    // The total changes from 250,00 to 300,00 in place. A second row here would double the expense
    // in the entry.
    ASSERT_EQ(f->QueryNFOD->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(od("nfodvc").AsFloat(), 300);
    // A double-click offers it: "Alterar" shows it in the panel.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    // The handler is called directly with the grid as sender. The row just written is still the
    // current one, so it is the one offered.
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->Edit9->Text(), QStringLiteral("300,00"));
    EXPECT_EQ(f->MKDSaid->Text(), QStringLiteral("02/03/2024"));
    EXPECT_EQ(f->EditTCODCod->Text(), QString::number(Cobranca));
    // With another operation typed, "Alterar" puts the row into edit; leaving the panel empties
    // it and leaves the row as it was.
    f->Edit3->SetText(QString::number(Operacao));
    // The document's party, number and series are the ones in the panel, though the operation
    // typed is another. "Alterar" puts the found row into edit without yet taking the typed
    // operation over.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f->Edit6Exit(f->Edit6);
    EXPECT_EQ(f->QueryNFOD->State(), dsEdit);
    // Leaving the panel gives the edit up: the dataset returns to browse and the row still has
    // 6748 and 300,00, not the 6745 typed into the box.
    f->Panel5->OnExit(f->Panel5);
    EXPECT_EQ(f->QueryNFOD->State(), dsBrowse);
    EXPECT_EQ(od("nfodopnfcod").AsInteger(), 6748);
    EXPECT_DOUBLE_EQ(od("nfodvc").AsFloat(), 300);
    for (TEdit *e : {f->Edit3, f->Edit4, f->Edit5, f->Edit6, f->Edit9, f->EditTCODDes})
        EXPECT_EQ(e->Text(), QString()) << e->objectName().toStdString();

    // Stored with another entry of the company: refused on leaving the series.
    const int outra =
        RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                       "nfopnfcod, nfsta, nftipoemissao) values (5001, 6741, 779, "
                                       "'1', 6745, 'NA', 'T') returning nfcod"))
            .AsInteger();
    ExecutaSQL(QStringLiteral("insert into nfod (nfodnfempparcod, nfodnfcod, nfodseq, "
                              "nfodforparcod, nfodnum, nfodserie, nfodopnfcod, nfodvc) values "
                              "(5001, :0, 1, 6741, 55, 'B', 6748, 10)"),
               outra);
    // Party, number and series are typed before the series box is left. Those are what identify
    // the document, so the check can run as soon as the third is known.
    f->Edit4->SetText(QString::number(Fornecedor));
    f->Edit5->SetText(QStringLiteral("55"));
    f->Edit6->SetText(QStringLiteral("B"));
    EsperaMensagem(QStringLiteral("Despesa já lançada no Sistema."));
    f->Edit6Exit(f->Edit6);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    f->Edit6->Clear();
    f->QueryNF->Cancel();
}

// With batch control the batch rows follow the current item; "Editar" only for a batch
// registered in this entry.
TEST_F(FormNFPedCompraTest, LotesSeguemOItemCorrente)
{
    // Written before NovaEntrada, because the screen reads this setting when it opens. Changed
    // later, it would not reach the screen already open.
    ExecutaSQL(QStringLiteral("update conf set conf_usa_controledelote = 'S' where confempparcod "
                              "= 5001"));
    TFormNFPedCompra *f = NovaEntrada();
    ASSERT_TRUE(f->ControleLote());
    EXPECT_FALSE(f->Panel8->isHidden());
    // The controls are looked up by object name below Panel8, which proves that the batch page
    // contains them and not merely that the screen has them somewhere.
    for (const char *nome : {"EditLtNumero", "EditLtQtde", "DBGrid4", "GroupBox4", "DBEdit27",
                             "DBEdit26", "DTPltValidade", "bbEditar", "bbGravar", "bbCancelar"})
        EXPECT_NE(f->Panel8->findChild<QWidget *>(QString::fromLatin1(nome)), nullptr) << nome;
    Recebe(f, Produto1, 4);
    Recebe(f, Produto2, 2);
    f->tbCalcular->Click();
    ASSERT_EQ(f->QueryNFI->RecordCount(), 2);
    ASSERT_TRUE(f->QNfiLote->Active());
    // `id` 0 marks a batch registered in this entry; another value marks one that existed already.
    // The edit button depends on that difference.
    struct Lote
    {
        int produto, id;
        const char *numero;
    };
    // The items have no packaging; "M1" carries none either (as a batch row read back from
    // nfilote for such an item), and still follows its item.
    for (const Lote &l :
         {Lote{Produto1, 0, "L1"}, Lote{Produto1, 0, "L2"}, Lote{Produto2, 9, "M1"}}) {
        f->QNfiLote->Append();
        f->QNfiLote->FieldByName(QStringLiteral("nfiltprocod")).SetAsInteger(l.produto);
        // Packaging 0 and an empty packaging have to be treated as the same thing: the first two
        // rows get 0, "M1" gets null, and each still has to be found under its item, whose own
        // packaging is absent.
        if (l.id == 0)
            f->QNfiLote->FieldByName(QStringLiteral("nfiltuvessegcod")).SetAsInteger(0);
        else
            f->QNfiLote->FieldByName(QStringLiteral("nfiltuvessegcod")).Clear();
        f->QNfiLote->FieldByName(QStringLiteral("nfiltid")).SetAsInteger(l.id);
        f->QNfiLote->FieldByName(QStringLiteral("nfiltnumero"))
            .SetAsString(QString::fromLatin1(l.numero));
        f->QNfiLote->Post();
    }
    for (const auto &[produto, linhas, editar] :
         {std::tuple{Produto2, 1, false}, {Produto1, 2, true}}) {
        // Moving the item changes which batch rows are visible: one for Produto2, two for
        // Produto1. The edit button follows the current batch, disabled for "M1" with id 9 and
        // enabled for the rows with id 0.
        ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfipprocod"), produto));
        EXPECT_EQ(f->QNfiLote->RecordCount(), linhas) << produto;
        EXPECT_EQ(f->bbEditar->Enabled(), editar) << produto;
        EXPECT_TRUE(f->Panel8->isEnabled());
    }
    f->PageControl1->SetActivePageIndex(3);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("entrada_pedido_lotes.png")).isEmpty());

    // Deleting a batch row drops the batch registered in this entry only with its last use
    // (here "L1" is used by another packaging of the product too).
    f->QNfiLote->SetFiltered(false);
    // The filter is lifted first, since the row appended here belongs to packaging 5, which the
    // filter of the current item would hide.
    f->QNfiLote->Append();
    f->QNfiLote->FieldByName(QStringLiteral("nfiltprocod")).SetAsInteger(Produto1);
    f->QNfiLote->FieldByName(QStringLiteral("nfiltuvessegcod")).SetAsInteger(5);
    f->QNfiLote->FieldByName(QStringLiteral("nfiltnumero")).SetAsString(QStringLiteral("L1"));
    f->QNfiLote->Post();
    // "L1" and "L2" are now also registered as new batches. "L1" has two rows using it and "L2"
    // has one, and that is the difference the deletions below depend on.
    for (const char *numero : {"L1", "L2"}) {
        f->QLote->Append();
        f->QLote->FieldByName(QStringLiteral("ltnumero")).SetAsString(QString::fromLatin1(numero));
        f->QLote->FieldByName(QStringLiteral("ltprocod")).SetAsInteger(Produto1);
        f->QLote->Post();
    }
    // Lists the batches registered in this entry with the filter off, as the filter could hide one
    // that was wrongly kept or make a kept one look deleted.
    const auto lotes = [f] {
        f->QLote->SetFiltered(false);
        QStringList l;
        for (f->QLote->First(); !f->QLote->Eof(); f->QLote->Next())
            l << f->QLote->FieldByName(QStringLiteral("ltnumero")).AsString();
        return l;
    };
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfipprocod"), Produto1));
    // Deleting the row of "L1" leaves both batches, because packaging 5 still uses the number.
    // Deleting "L2" removes its batch with its single use, and just "L1" remains.
    for (const auto &[numero, restam] :
         {std::pair{"L1", QStringList{"L1", "L2"}}, {"L2", QStringList{"L1"}}}) {
        ASSERT_TRUE(
            f->QNfiLote->Locate(QStringLiteral("nfiltnumero"), QString::fromLatin1(numero)));
        f->QNfiLote->Delete();
        EXPECT_EQ(lotes(), restam) << numero;
        // Deciding whether a batch is still used means looking at rows of other items, outside the
        // filter. The filter must be on again afterwards, or the grid would show rows of other
        // packagings.
        EXPECT_TRUE(f->QNfiLote->Filtered());
    }
    // The visible list is empty, while the row of packaging 5 is still in the dataset behind the
    // filter.
    EXPECT_TRUE(f->QNfiLote->IsEmpty());
    f->QueryNF->Cancel();
}

// The batches typed for the items: a batch the product already has in the company is used at
// once with its id and data; a new number is registered in "Dados do lote" (today's validity)
// and then written with id 0; the same number again rewrites the quantity; whole packages only.
TEST_F(FormNFPedCompraTest, LotesDigitadosParaOItem)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_controledelote = 'S' where confempparcod "
                              "= 5001"));
    // Batches of the product from other tests are removed so that "ANT1" is the one known to the
    // database, and the count at the end of the test can be exactly 1.
    ExecutaSQL(QStringLiteral("delete from lote where ltprocod = 6743 and ltempparcod = 5001"));
    const int anterior =
        RetornaValorSQL(QStringLiteral("insert into lote (ltnumero, ltprocod, ltempparcod, "
                                       "ltclassificacao, ltvalidade) values ('ANT1', 6743, 5001, "
                                       "'A', '2031-06-30') returning ltid"))
            .AsInteger();
    TFormNFPedCompra *f = NovaEntrada();
    MostraAtivo(*f);
    Recebe(f, Produto1, 4);
    Recebe(f, Produto2, 2);
    f->tbCalcular->Click();
    f->PageControl1->SetActivePageIndex(3);
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfipprocod"), Produto1));
    // The focus is moved as a user would move it, because leaving the number and quantity boxes
    // has effects of its own. Enter is sent as a real key event and so passes through the same
    // handler as typing.
    const auto digita = [f](const char *numero, const char *quantidade) {
        f->EditLtNumero->SetFocus();
        f->EditLtNumero->SetText(QString::fromUtf8(numero));
        f->EditLtQtde->SetFocus();
        f->EditLtQtde->SetText(QString::fromUtf8(quantidade));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(f->EditLtQtde, &enter);
    };
    auto lt = [f](const char *c) -> TField & {
        return f->QNfiLote->FieldByName(QString::fromLatin1(c));
    };
    // Every batch row of the entry: "number:quantity:id" by product and packaging.
    const auto linhas = [f, lt] {
        // The filter is switched off to read rows of other items and on again afterwards, so
        // callers find the grid as it was. The text is sorted, which frees the expectation from
        // the order of entry, and a stored id is shown as the word "id" because its number changes
        // with each run.
        f->QNfiLote->SetFiltered(false);
        QStringList l;
        for (f->QNfiLote->First(); !f->QNfiLote->Eof(); f->QNfiLote->Next())
            l << QStringLiteral("%1/%2 %3:%4:%5")
                     .arg(lt("nfiltprocod").AsInteger())
                     .arg(lt("nfiltuvessegcod").AsInteger())
                     .arg(lt("nfiltnumero").AsString())
                     .arg(lt("nfiltqtde").AsFloat())
                     .arg(lt("nfiltid").AsInteger() == 0 ? QStringLiteral("0")
                                                         : QStringLiteral("id"));
        f->QNfiLote->SetFiltered(true);
        l.sort();
        return l.join(QLatin1Char(' '));
    };

    // Each row is one refusal, with the box that must hold the focus afterwards: the number when
    // it is missing, otherwise the quantity.
    struct Recusa
    {
        const char *numero, *quantidade, *mensagem;
        bool focoNumero;
    };
    // "1,5" is refused with the same text as "0", as only whole packages are taken. The checks run
    // before a batch is looked up, so "X1", an unknown number, does not open the registration
    // while its quantity is wrong.
    for (const Recusa &r : {Recusa{"", "3", "Preencha o campo Número", true},
                            Recusa{"X1", "", "Preencha o campo Quantidade", false},
                            Recusa{"X1", "1,5", "A quantidade deve ser maior do que zero.", false},
                            Recusa{"X1", "0", "A quantidade deve ser maior do que zero.", false}}) {
        EsperaMensagem(QString::fromUtf8(r.mensagem), MENS_INFORMACAO);
        digita(r.numero, r.quantidade);
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << r.quantidade;
        EXPECT_TRUE(r.focoNumero ? f->EditLtNumero->hasFocus() : f->EditLtQtde->hasFocus())
            << r.mensagem;
        EXPECT_EQ(f->QLote->State(), dsBrowse);
    }
    EXPECT_TRUE(f->QNfiLote->IsEmpty());

    // Registered earlier for the product: used at once, the same number again rewrites it.
    for (const char *quantidade : {"3", "5"}) {
        // The second round types the same number with 5 in place of 3. One row must remain with
        // the new quantity; a sum of 8 or a second row would be wrong.
        digita("ANT1", quantidade);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(linhas(), QStringLiteral("6743/0 ANT1:%1:id").arg(QLatin1String(quantidade)));
        EXPECT_EQ(f->EditLtNumero->Text(), QString());
        EXPECT_EQ(f->EditLtQtde->Text(), QString());
        EXPECT_TRUE(f->EditLtNumero->hasFocus());
    }
    // The id, classification and validity come from the stored batch and the company from the
    // session. The factor 12 is the box of the order line, needed later to turn packages into
    // units.
    EXPECT_EQ(lt("nfiltid").AsInteger(), anterior);
    EXPECT_EQ(lt("nfiltclassificacao").AsString(), QStringLiteral("A"));
    EXPECT_EQ(lt("nfiltvalidade").AsDateTime().date(), QDate(2031, 6, 30));
    EXPECT_EQ(lt("nfiltnfempparcod").AsInteger(), EmpresaTeste);
    EXPECT_DOUBLE_EQ(lt("nfiltuvemult").AsFloat(), 12);
    // A batch that was in the database before this entry cannot be edited from here.
    EXPECT_FALSE(f->bbEditar->Enabled());

    // A new number: "Dados do lote" takes it with today's validity; leaving it reminds at once;
    // "Gravar" registers it and writes it for the item.
    digita("NOVO1", "2");
    // No batch of this number is known, so the item's row is not written yet. The typed quantity
    // waits in its box while the user completes the new batch.
    EXPECT_EQ(f->QLote->State(), dsInsert);
    EXPECT_TRUE(f->DBEdit27->hasFocus());
    EXPECT_EQ(f->DBEdit27->Text(), QStringLiteral("NOVO1"));
    EXPECT_TRUE(f->DTPltValidade->isEnabled());
    EXPECT_EQ(f->DTPltValidade->Date(), DataHoraServidor().date());
    EXPECT_TRUE(f->bbGravar->Enabled());
    EXPECT_FALSE(f->bbEditar->Enabled());
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("entrada_pedido_lote_novo.png")).isEmpty());
    EsperaMensagem(QStringLiteral("É necessário gravar ou cancelar as alterações nesse lote."));
    // Leaving the batch data shows the reminder and the focus comes back to the batch number, so
    // the half-typed registration cannot be forgotten.
    f->EditLtNumero->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f->DBEdit27->hasFocus());
    // Meanwhile the half-typed batch is never posted: not by another item's rows, not by Enter.
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfipprocod"), Produto2));
    // Going to another item and back refilters the batch datasets. Doing so must not post the
    // pending batch as a side effect, which is checked through its state a few lines below.
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfipprocod"), Produto1));
    EsperaMensagem(QStringLiteral("É necessário gravar ou cancelar as alterações nesse lote."));
    QChar enter(13);
    f->EditLtQtdeKeyPress(f->EditLtQtde, enter);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->QLote->State(), dsInsert);
    EXPECT_EQ(linhas(), QStringLiteral("6743/0 ANT1:5:id"));
    f->DBEdit26->SetFocus();
    f->DBEdit26->SetText(QStringLiteral("B"));
    f->bbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // "NOVO1" now has its row, with the quantity 2 typed before the registration and id 0, as the
    // database has not given it one yet.
    EXPECT_EQ(linhas(), QStringLiteral("6743/0 ANT1:5:id 6743/0 NOVO1:2:0"));
    // `linhas` switched the filter back on, so this search sees the rows of the current item, the
    // one the batch was typed for.
    ASSERT_TRUE(f->QNfiLote->Locate(QStringLiteral("nfiltnumero"), QStringLiteral("NOVO1")));
    EXPECT_EQ(lt("nfiltclassificacao").AsString(), QStringLiteral("B"));
    EXPECT_EQ(lt("nfiltvalidade").AsDateTime().date(), DataHoraServidor().date());
    EXPECT_EQ(f->QLote->State(), dsBrowse);
    // The screen fills in the company of the batch and closes the registration: the validity box
    // is locked again and "Editar" becomes available, as the batch belongs to this entry.
    EXPECT_EQ(f->QLote->FieldByName(QStringLiteral("ltempparcod")).AsInteger(), EmpresaTeste);
    EXPECT_FALSE(f->DTPltValidade->isEnabled());
    EXPECT_TRUE(f->bbEditar->Enabled());
    EXPECT_EQ(f->EditLtQtde->Text(), QString());

    // Cancelling a new batch drops it; an empty number is not saved.
    digita("NOVO3", "1");
    // An empty number stops the save and leaves the registration open. The cancel that follows
    // then has a pending batch to drop, and asks before doing so.
    f->DBEdit27->SetText(QString());
    EsperaMensagem(QStringLiteral("Preencha o campo número."));
    f->bbGravar->Click();
    EXPECT_EQ(f->QLote->State(), dsInsert);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja cancelar o cadastro desse lote?"),
                   MENS_CONFIRMACAO, mrYes);
    f->bbCancelar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->QLote->State(), dsBrowse);
    // The filter is lifted so that the failed search means the batch is gone, not that it is out
    // of sight.
    f->QLote->SetFiltered(false);
    EXPECT_FALSE(f->QLote->Locate(QStringLiteral("ltnumero"), QStringLiteral("NOVO3")));
    EXPECT_EQ(linhas(), QStringLiteral("6743/0 ANT1:5:id 6743/0 NOVO1:2:0"));

    // The same product in another packaging uses the batch of this entry; renaming the batch
    // ("Editar": the first leave passes, the next reminds) renames both rows, an apostrophe
    // included.
    f->QueryNFI->Append();
    // A second item of the same product, told from the first by its packaging 5. It is posted
    // before a batch is typed, because batch rows attach to the current item.
    f->QueryNFI->FieldByName(QStringLiteral("nfipprocod")).SetAsInteger(Produto1);
    f->QueryNFI->FieldByName(QStringLiteral("nfipuvessegcod")).SetAsInteger(5);
    f->QueryNFI->Post();
    // "NOVO1" is not in the database, but it is among the batches of this entry for the same
    // product, so it is taken at once with id 0 and no registration opens.
    digita("NOVO1", "1");
    EXPECT_EQ(linhas(), QStringLiteral("6743/0 ANT1:5:id 6743/0 NOVO1:2:0 6743/5 NOVO1:1:0"));
    // Locate by product could stop at either of the two items, so the rows are walked until
    // product and packaging both match. The loop has no end test: it relies on the item without
    // packaging created by "Calcular Nota".
    for (f->QueryNFI->First();
         f->QueryNFI->FieldByName(QStringLiteral("nfipuvessegcod")).AsInteger() != 0 ||
         f->QueryNFI->FieldByName(QStringLiteral("nfipprocod")).AsInteger() != Produto1;)
        f->QueryNFI->Next();
    ASSERT_TRUE(f->QNfiLote->Locate(QStringLiteral("nfiltnumero"), QStringLiteral("ANT1")));
    // The two batches of the same item behave differently: "ANT1" came from the database and stays
    // locked, "NOVO1" is of this entry and can be changed.
    EXPECT_FALSE(f->bbEditar->Enabled());
    ASSERT_TRUE(f->QNfiLote->Locate(QStringLiteral("nfiltnumero"), QStringLiteral("NOVO1")));
    ASSERT_TRUE(f->bbEditar->Enabled());
    f->bbEditar->Click();
    EXPECT_EQ(f->QLote->State(), dsEdit);
    EXPECT_TRUE(f->DBEdit27->hasFocus());
    f->EditLtNumero->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    f->DBEdit27->SetFocus();
    EsperaMensagem(QStringLiteral("É necessário gravar ou cancelar as alterações nesse lote."));
    f->EditLtNumero->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f->DBEdit27->hasFocus());
    // An apostrophe closes a quoted literal when a number is placed in a filter or search text.
    // The renaming has to find the old rows and write the new number in spite of it.
    f->DBEdit27->SetText(QStringLiteral("L'2"));
    f->DTPltValidade->SetDate(QDate(2032, 1, 31));
    f->bbGravar->Click();
    // Both rows that used "NOVO1" follow the new number, the one without packaging and the one of
    // packaging 5, each keeping its own quantity.
    EXPECT_EQ(linhas(), QStringLiteral("6743/0 ANT1:5:id 6743/0 L'2:2:0 6743/5 L'2:1:0"));
    f->QNfiLote->SetFiltered(false);
    // The validity was changed together with the number and has to reach both rows, so they are
    // read without the filter.
    for (f->QNfiLote->First(); !f->QNfiLote->Eof(); f->QNfiLote->Next()) {
        if (lt("nfiltnumero").AsString() == QStringLiteral("L'2")) {
            EXPECT_EQ(lt("nfiltvalidade").AsDateTime().date(), QDate(2032, 1, 31));
        }
    }
    f->QNfiLote->SetFiltered(true);
    ASSERT_TRUE(f->QNfiLote->Locate(QStringLiteral("nfiltnumero"), QStringLiteral("L'2")));
    // The batch dataset shows a single record, the batch of the current row, under its new number.
    EXPECT_EQ(f->QLote->RecordCount(), 1);
    EXPECT_EQ(f->QLote->FieldByName(QStringLiteral("ltnumero")).AsString(), QStringLiteral("L'2"));

    // A row shown again by the grid: "Alterar" loads it and Enter rewrites its quantity,
    // "Cancelar" empties the number, "Excluir" deletes it.
    ASSERT_TRUE(f->QNfiLote->Locate(QStringLiteral("nfiltnumero"), QStringLiteral("ANT1")));
    // The same question is used three times below, answered with each of its options: mrYes loads
    // the row, mrCancel empties the number and mrNo asks for confirmation and deletes.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f->DBGrid4->DblClick();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->EditLtNumero->Text(), QStringLiteral("ANT1"));
    EXPECT_EQ(f->EditLtQtde->Text(), QStringLiteral("5"));
    // "ANT1" typed again with 7 rewrites the row that was loaded, with the same result as when its
    // number is typed without the double-click.
    digita("ANT1", "7");
    EXPECT_EQ(linhas(), QStringLiteral("6743/0 ANT1:7:id 6743/0 L'2:2:0 6743/5 L'2:1:0"));
    ASSERT_TRUE(f->QNfiLote->Locate(QStringLiteral("nfiltnumero"), QStringLiteral("ANT1")));
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"),
                     mrCancel);
    f->DBGrid4->DblClick();
    EXPECT_EQ(f->EditLtNumero->Text(), QString());
    ASSERT_TRUE(f->QNfiLote->Locate(QStringLiteral("nfiltnumero"), QStringLiteral("L'2")));
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f->DBGrid4->DblClick();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The row without packaging is gone and the one of packaging 5 stays. As it still uses "L'2",
    // the batch remains registered, which the search after it confirms.
    EXPECT_EQ(linhas(), QStringLiteral("6743/0 ANT1:7:id 6743/5 L'2:1:0"));
    f->QLote->SetFiltered(false);
    EXPECT_TRUE(f->QLote->Locate(QStringLiteral("ltnumero"), QStringLiteral("L'2")));
    // Nothing of it reached the database.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from lote where ltprocod = 6743"))
                  .AsInteger(),
              1);
    // The batch boxes are usable while the entry is being inserted and locked after Cancel, when
    // there is no entry to attach a batch to.
    EXPECT_TRUE(f->EditLtQtde->isEnabled());
    f->QueryNF->Cancel();
    EXPECT_FALSE(f->EditLtNumero->isEnabled());
    EXPECT_FALSE(f->EditLtQtde->isEnabled());
}

// "Calcular Nota" over an order saved by the purchase-order screen's data, case after case on
// one entry: half the quantity gives half of every proportional value with the rates in full;
// no received quantity keeps the items, sums them and rebuilds the instalments; the terms share
// the invoice total as they share the order's (500,00 → 150,00/200,00/150,00); calculating
// again gives the same; terms summing to 0 leave the instalments as they were.
TEST_F(FormNFPedCompraTest, CalculoSobrePedidoDoCadastro)
{
    // From here on the helpers work on this order instead of the one inserted by SetUp. Its date
    // is today, so the terms give back the very days they were saved with: 30, 60 and 90.
    pedido_ = PedidoDoCadastro();
    ASSERT_GT(pedido_, 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(pcpgpz || ':' || pcpgperc, ' ' "
                                             "order by pcpgcod) from pcpg where pcpgpccod = :0"),
                              pedido_)
                  .AsString(),
              QStringLiteral("30:30.0000 60:40.0000 90:30.0000"));
    // The ICMS snapshot a capture would leave on the line.
    ExecutaSQL(QStringLiteral("update pci set pcialiqicms = 18, pci_valor_vbcicms = 100 where "
                              "pcipccod = :0 and pciprocod = 6743"),
               pedido_);
    TFormNFPedCompra *f = NovaEntrada();
    ASSERT_EQ(f->QueryPCI->RecordCount(), 2);
    // One text per item, "product:quantity:value:freight:IPI:ICMS base:rate", so a single
    // comparison covers the whole calculation and an item too many shows as well.
    const auto itens = [f] {
        QStringList l;
        for (f->QueryNFI->First(); !f->QueryNFI->Eof(); f->QueryNFI->Next()) {
            QStringList v{f->QueryNFI->FieldByName(QStringLiteral("nfipprocod")).AsString()};
            for (const char *c :
                 {"nfiqtde", "nfivt", "nfi_frete", "nfivipi", "nfivbcicms", "nfialiqicms"})
                v << QString::number(f->QueryNFI->FieldByName(QString::fromLatin1(c)).AsFloat());
            l << v.join(QLatin1Char(':'));
        }
        return l.join(QLatin1Char(' '));
    };
    const auto parcelas = [f] {
        QStringList l;
        for (f->QueryNFPg->First(); !f->QueryNFPg->Eof(); f->QueryNFPg->Next())
            l << QString::number(f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).AsFloat());
        return l.join(QLatin1Char(' '));
    };
    // The cases share one entry and run in order; some of them expect what the case before left.
    // They cannot be shuffled or run alone.
    struct Caso
    {
        double recebido1, recebido2;
        bool termosZerados;
        const char *itens;
        double total;
        const char *parcelas;
    };
    for (const Caso &c : {
             // 5 of 10 boxes: 5 × 12 = 60,00, freight 5,00, IPI 2,50 and base 100 × 5/10 = 50,00.
             // The total is 67,50, shared 20,25, 27,00 and 20,25. The second case receives nothing
             // and keeps those items; the last one has terms of zero, so the total changes back to
             // 67,50 while the instalments stay at the 150/200/150 of the case before.
             Caso{5, 0, false, "6743:5:60:5:2.5:50:18", 67.5, "20.25 27 20.25"},
             Caso{0, 0, false, "6743:5:60:5:2.5:50:18", 67.5, "20.25 27 20.25"},
             Caso{0, 10, false, "6744:10:500:0:0:0:0", 500, "150 200 150"},
             Caso{0, 10, false, "6744:10:500:0:0:0:0", 500, "150 200 150"},
             Caso{5, 0, true, "6743:5:60:5:2.5:50:18", 67.5, "150 200 150"},
         }) {
        // Setting the terms to 0 keeps the three rows but leaves nothing to divide by, which is a
        // different situation from an order without terms.
        if (c.termosZerados)
            ExecutaSQL(QStringLiteral("update pcpg set pcpgvl = 0 where pcpgpccod = :0"), pedido_);
        // Both quantities are posted in each case, the zero included. A line received in the
        // previous case would otherwise remain and give its item again.
        Recebe(f, Produto1, c.recebido1);
        Recebe(f, Produto2, c.recebido2);
        f->tbCalcular->Click();
        EXPECT_EQ(itens(), QString::fromLatin1(c.itens)) << c.recebido1 << '/' << c.recebido2;
        EXPECT_DOUBLE_EQ(Nf(f, "nfvc"), c.total) << c.recebido1 << '/' << c.recebido2;
        EXPECT_EQ(parcelas(), QString::fromLatin1(c.parcelas)) << c.recebido1 << '/' << c.recebido2;
    }
    f->QueryNF->Cancel();
}

// The operation rules while inserting: an adjustment or a production entry leaves number and
// series to the system; every time they apply the instalments typed are dropped. A number and
// series already entered for the supplier are told while typing, when the series is left.
TEST_F(FormNFPedCompraTest, CabecalhoDigitado)
{
    TFormNFPedCompra *f = NovaEntrada();
    MostraAtivo(*f);
    f->PageControl1->SetActivePageIndex(1);
    // The ordinary purchase comes last, so the loop ends with number and series enabled, and the
    // second half of the test can type into them.
    for (const auto &[operacao, sistemaNumera] :
         {std::pair{6746, true}, {6750, true}, {Operacao, false}}) {
        // An instalment is added in each round, before the rules are applied, to show that it is
        // dropped for each of the three operations and not just for the first.
        f->QueryNFPg->Append();
        f->QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).SetAsInteger(1);
        f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).SetAsFloat(10);
        f->QueryNFPg->Post();
        f->QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(operacao);
        f->AplicaRegrasOperacao();
        EXPECT_TRUE(f->QueryNFPg->IsEmpty()) << operacao;
        for (TDBEdit *e : {f->DBEdit3, f->DBEdit4})
            EXPECT_EQ(e->isEnabled(), !sistemaNumera) << operacao;
    }
    RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                   "nfopnfcod, nfsta, nftipoemissao) values (5001, 6741, 778, "
                                   "'2', 6745, 'NA', 'T') returning nfcod"));
    // The fields are visited one after the other, number, series, then the next box. The check
    // runs when the series is left, as by then both parts of the key are known.
    f->DBEdit3->SetFocus();
    f->DBEdit3->SetText(QStringLiteral("778"));
    f->DBEdit4->SetFocus();
    f->DBEdit4->SetText(QStringLiteral("2"));
    EsperaMensagem(QStringLiteral("Nota Fiscal já cadastrada."), MENS_INFORMACAO);
    f->DBEdit6->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    f->QueryNF->Cancel();
}

// The search offers the company's entries of a purchase operation ("CO"), not of its own
// issue, linked to an order: others are not listed.
TEST_F(FormNFPedCompraTest, BuscaListaEntradasDePedido)
{
    // Five entries, of which the first meets each condition and the other four break one condition
    // each: own form, adjustment operation, no order, other company. A filter that was lost would
    // let exactly one extra number through and name itself.
    struct Entrada
    {
        int numero, empresa, operacao;
        const char *formularioProprio;
        bool comPedido, listada;
    };
    const Entrada entradas[] = {{881, 5001, Operacao, "N", true, true},
                                {882, 5001, Operacao, "S", true, false},
                                {883, 5001, 6746, "N", true, false},
                                {884, 5001, Operacao, "N", false, false},
                                {885, OutraEmpresa, Operacao, "N", true, false}};
    // SetUp clears the invoices of the test company only, so the ones of the other company are
    // removed here before the test and again at its end.
    ExecutaSQL(QStringLiteral("delete from nf where nfparcod = 6741 and nfempparcod = :0"),
               OutraEmpresa);
    for (const Entrada &e : entradas) {
        const int nfcod =
            RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                           "nfserie, nfopnfcod, nfsta, nf_p_form, nftipoemissao) "
                                           "values (:0, 6741, :1, '1', :2, 'NA', :3, 'T') "
                                           "returning nfcod"),
                            VarArrayOf({e.empresa, e.numero, e.operacao,
                                        QString::fromLatin1(e.formularioProprio)}))
                .AsInteger();
        // The link to the order is on the item, not on the header. For entry 884 it is stored as
        // null, which keeps the item but leaves the entry without an order.
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfipprocod, nfippcod, nfiqtde, "
                                  "nfivt) values (:0, 6743, :1, 1, 10)"),
                   VarArrayOf({nfcod, e.comPedido ? Variant(pedido_) : Variant::Null()}));
    }
    AcaoItemMenuClassico(QStringLiteral("ComPedEntPedCompra"))();
    TFormNFPedCompra *f = FormNFPedCompra.data();
    f->show();
    QStringList listadas;
    dialogs.AnswerForm("TFormL2", [&listadas](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        // The answer only reads the list and cancels it, so nothing is loaded. The numbers are
        // compared after the click, outside the dialog.
        for (d.Consulta()->First(); !d.Consulta()->Eof(); d.Consulta()->Next())
            listadas << d.Consulta()->FieldByName(QStringLiteral("nfnum")).AsString();
        return mrCancel;
    });
    f->tbBuscar->Click();
    for (const Entrada &e : entradas)
        EXPECT_EQ(listadas.contains(QString::number(e.numero)), e.listada) << e.numero;
    ExecutaSQL(QStringLiteral("delete from nf where nfparcod = 6741 and nfempparcod = :0"),
               OutraEmpresa);
}

// The checks of "&Gravar" over an entry of 4 packages of the order (products 48,00, freight
// 4,00, IPI 2,00, total 54,00 in three instalments of 30, 40 and 30 %). Each case changes the
// entry, expects its message (none: the checks pass up to the save) and puts it back.
// The order is saved by the purchase-order screen's data: three lines (10 packages of Produto1
// at 12,00 with freight 1,00 and IPI 0,50 a package, 4 of Produto2 at 25,00, 5 of Produto3 at
// 8,00), three terms of 300,00, 400,00 and 300,00 at 40, 71 and 99 days, delivery expected in
// 5 days and taken early. Operations "CO" of status "G" (`Operacao`) and "C"
// (`OperacaoFiscal`).
class ConferenciaEntradaPedido : public FormNFPedCompraTest
{
protected:
    // Produto3 is a line that is never received in these tests, which keeps the order partly
    // delivered. OperacaoFiscal differs from `Operacao` by its status "C", and it checks the order
    // from the start (opnfcped "S").
    static constexpr int Produto3 = 6759, OperacaoFiscal = 6760;

    // Calls the parent's version first, because the operation inserted here uses the type "CO"
    // created there. The stock rows are prepared for the three products of the order, since a save
    // refuses a product that has none.
    static void SetUpTestSuite()
    {
        FormNFPedCompraTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into pro (procod, prodes) values (6759, 'PARAFUSO PEDIDO') on conflict do "
              "nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcpr, opnfcped) values (6760, 'COMPRA FISCAL PEDIDO', 'E', 'CO', 'C', 'A', 'S', "
              "'S') on conflict do nothing",
              "insert into est (estempparcod, estprocod) values (5001, 6743), (5001, 6744), "
              "(5001, 6759) on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Replaces the order of the parent fixture: that one is closed, a new one is saved through the
    // purchase-order data, and `pedido_` is pointed at it. NovaEntrada then finds the new order in
    // the list as the open one.
    void SetUp() override
    {
        FormNFPedCompraTest::SetUp();
        // The order typed by hand leaves the list: the entries are made from the saved one.
        ExecutaSQL(QStringLiteral("update pc set pcsta = 'FT' where pccod = :0"), pedido_);
        // The days and values repeat the terms of the order made in SetUp, 40, 71 and 99 days at
        // 300, 400 and 300, but they count from today. The delivery is expected in 5 days, so
        // receiving now is early.
        pedido_ = GravaPedidoPeloCadastro({{Produto1, "CX", 12, 10, 12, 1, 0.5},
                                           {Produto2, "UN", 1, 4, 25, 0, 0},
                                           {Produto3, "UN", 1, 5, 8, 0, 0}},
                                          {{1, 40, 300}, {2, 71, 400}, {3, 99, 300}}, 5);
        ASSERT_GT(pedido_, 0);
        // The ICMS snapshot a capture leaves on the line; early delivery taken.
        ExecutaSQL(QStringLiteral("update pci set pcialiqicms = 18, pci_valor_vbcicms = 100 where "
                                  "pcipccod = :0 and pciprocod = 6743"),
                   pedido_);
        // With pcea "S" the early delivery is accepted and the plain entry passes. Tests of the
        // delivery date switch this column themselves.
        ExecutaSQL(QStringLiteral("update pc set pcea = 'S' where pccod = :0"), pedido_);
    }

    // The supplier invoice's number 4321, series 1, issued five days ago and dispatched two.
    static void NumeraNota(TFormNFPedCompra *f)
    {
        // Three days between emission and dispatch is the longest gap that raises no question, so
        // an entry numbered here passes the date checks without an answer queued.
        const QDate hoje = DataHoraServidor().date();
        Nf(f, "nfnum").SetAsInteger(4321);
        Nf(f, "nfserie").SetAsString(QStringLiteral("1"));
        Nf(f, "nfdemi").SetAsDateTime(QDateTime(hoje.addDays(-5), QTime(0, 0)));
        Nf(f, "nfdsai").SetAsDateTime(QDateTime(hoje.addDays(-2), QTime(0, 0)));
    }

    // The entry most tests start from: 4 boxes of Produto1 calculated, goods 48,00, freight 4,00,
    // IPI 2,00, total 54,00, then numbered. It stays in insert, ready for a change and for
    // "&Gravar".
    TFormNFPedCompra *EntradaCalculada()
    {
        TFormNFPedCompra *f = NovaEntrada();
        Recebe(f, Produto1, 4);
        f->tbCalcular->Click();
        NumeraNota(f);
        return f;
    }
    // Hides the helper of the same name in the parent, which returns a number. This one gives the
    // field itself, so callers can write through it and choose how to read it.
    static TField &Nf(TFormNFPedCompra *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    }
    // The checks with the answers queued before: true when they pass.
    bool Confere(TFormNFPedCompra *f)
    {
        // Runs the checks that precede the post without posting, so the entry stays in insert and
        // the next case can use it. A refusal is EAbort and becomes false; another kind of
        // exception is not caught and fails the test. Answers left in the queue mean that an
        // expected message did not come.
        bool passou = false;
        try {
            f->QueryNFBeforePost();
            passou = true;
        } catch (const EAbort &) {
        }
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(f->QueryNF->State(), dsInsert);
        return passou;
    }
    // `flag` is the kind of message (question, warning, information) and `resposta` the button
    // pressed. Both are checked or used in the order in which the messages appear.
    struct TPergunta
    {
        const char *texto; // the message's end
        int flag, resposta;
    };
    // Queues the answers in the order given. When one change leads to two messages, the list has
    // to name them as the checks will show them.
    void Responde(const std::vector<TPergunta> &perguntas)
    {
        for (const TPergunta &p : perguntas)
            EsperaMensagem(QString::fromUtf8(p.texto), p.flag, p.resposta);
    }
};

TEST_F(ConferenciaEntradaPedido, CasosDaConferencia)
{
    TFormNFPedCompra *f = EntradaCalculada();
    const QDate hoje = DataHoraServidor().date();
    const char *tresDias = "Ela supera em três dias a data de emissão. Deseja continuar?";
    const char *dezDias = "data de emissão! Deseja lançar mesmo assim?";
    // One change to a passing entry. `muda` spoils it, `perguntas` are the messages expected,
    // `passa` is the result, and `volta` repairs it for the next case.
    struct TCaso
    {
        const char *nome;
        std::function<void()> muda, volta;
        std::vector<TPergunta> perguntas;
        bool passa;
    };
    // Makes a change for a given gap between emission and dispatch. The emission is 12 days ago,
    // so even a gap of 11 days ends yesterday and the check against the current date does not
    // interfere.
    const auto saida = [f, hoje](int dias) {
        return [f, hoje, dias] {
            Nf(f, "nfdemi").SetAsDateTime(QDateTime(hoje.addDays(-12), QTime(0, 0)));
            Nf(f, "nfdsai").SetAsDateTime(QDateTime(hoje.addDays(-12 + dias), QTime(0, 0)));
        };
    };
    // Restores everything the cases in general touch, dates, totals and both settings, and not
    // just what one case changed. A case that adds rows has to remove them on its own as well.
    const auto volta = [f, hoje] {
        Nf(f, "nfdemi").SetAsDateTime(QDateTime(hoje.addDays(-5), QTime(0, 0)));
        Nf(f, "nfdsai").SetAsDateTime(QDateTime(hoje.addDays(-2), QTime(0, 0)));
        Nf(f, "nfvp").SetAsFloat(48);
        Nf(f, "nfbcicms").SetAsFloat(40);
        Nf(f, "nfvicms").SetAsFloat(7.2);
        Nf(f, "nfvc").SetAsFloat(54);
        ExecutaSQL(QStringLiteral("update conf set conf_nf_permite_lancar_valor_in = 'N', "
                                  "conf_critica_tfrete = 'N' where confempparcod = 5001"));
    };
    // Allows values that disagree with the calculation: what is a refusal with the setting at "N"
    // becomes a question that can be answered yes.
    const auto permite = [] {
        ExecutaSQL(QStringLiteral("update conf set conf_nf_permite_lancar_valor_in = 'S' where "
                                  "confempparcod = 5001"));
    };
    const auto nada = [] {};
    // The date cases sit on both sides of each limit: a gap of 3 days passes in silence, 4 and 10
    // bring the first question, and 11 brings the second in its place. The cases share one entry
    // and run from top to bottom.
    const TCaso casos[] = {
        // A managed ("G") NF-e needs no key.
        {"tudo certo, três dias", nada, volta, {}, true},
        {"três dias", saida(3), volta, {}, true},
        {"quatro dias, não", saida(4), volta, {{tresDias, MENS_CONFIRMACAO, mrNo}}, false},
        {"quatro dias, sim", saida(4), volta, {{tresDias, MENS_CONFIRMACAO, mrYes}}, true},
        {"dez dias", saida(10), volta, {{tresDias, MENS_CONFIRMACAO, mrYes}}, true},
        {"onze dias, não", saida(11), volta, {{dezDias, MENS_CONFIRMACAO, mrNo}}, false},
        {"onze dias, sim", saida(11), volta, {{dezDias, MENS_CONFIRMACAO, mrYes}}, true},
        {"saída antes da emissão",
         [f, hoje] { Nf(f, "nfdsai").SetAsDateTime(QDateTime(hoje.addDays(-6), QTime(0, 0))); },
         volta,
         {{"Data de emissão não pode ser posterior à data de saída.", MENS_ADVERTENCIA, mrOk}},
         false},
        {"emissão amanhã",
         [f, hoje] {
             // Both dates are set to tomorrow. With the dispatch left as it was, the emission
             // would come after it and the earlier message would appear instead of this one.
             Nf(f, "nfdemi").SetAsDateTime(QDateTime(hoje.addDays(1), QTime(0, 0)));
             Nf(f, "nfdsai").SetAsDateTime(QDateTime(hoje.addDays(1), QTime(0, 0)));
         },
         volta,
         {{"Data de emissão não pode ser posterior à data atual.", MENS_ADVERTENCIA, mrOk}},
         false},
        {"quadro do imposto sem a chave",
         [f] { Nf(f, "nfvc").SetAsFloat(55); },
         volta,
         {{"Valor calculado no quadro : 54?Valor contábil lançado : 55", MENS_ADVERTENCIA, mrOk}},
         false},
        // Yes to the tax box: the instalments (54,00) then refuse the total of 55,00.
        {"quadro do imposto com a chave",
         [f, permite] {
             // The calculated total is 54,00 against 55,00 typed. The permission turns the refusal
             // into a question, and the yes only leads to the next check, where the instalments
             // still add up to 54,00.
             permite();
             Nf(f, "nfvc").SetAsFloat(55);
         },
         volta,
         {{"Tem certeza que deseja lançar assim mesmo.", MENS_CONFIRMACAO, mrYes},
          {"O valor total das parcelas não confere com o valor total da nota fiscal.",
           MENS_ADVERTENCIA, mrOk}},
         false},
        // The product total is never overridden.
        {"total dos produtos",
         [f, permite] {
             // One cent on the products makes the calculated total 54,01 against 54,00, which is
             // asked and accepted. The comparison with the items, 48,01 against 48,00, then
             // refuses in spite of the permission.
             permite();
             Nf(f, "nfvp").SetAsFloat(48.01);
             Nf(f, "nfvc").SetAsFloat(54);
         },
         volta,
         {{"Tem certeza que deseja lançar assim mesmo.", MENS_CONFIRMACAO, mrYes},
          {"- Valor lançado no cabeçalho : 48,01\r\n- Total lançado nos itens    : 48,00",
           MENS_ADVERTENCIA, mrOk}},
         false},
        {"base do ICMS sem a chave",
         [f] { Nf(f, "nfbcicms").SetAsFloat(41); },
         volta,
         {{"confira a validade desse\r\nlançamento.", MENS_ADVERTENCIA, mrOk}},
         false},
        // Yes to the base goes on to the ICMS value, asked in turn.
        {"base e valor do ICMS com a chave",
         [f, permite] {
             // The items carry a base of 40,00 and an ICMS of 7,20. Both are changed, so two
             // questions come, and the answer to the second decides the case; the next case
             // repeats it with yes.
             permite();
             Nf(f, "nfbcicms").SetAsFloat(41);
             Nf(f, "nfvicms").SetAsFloat(7.5);
         },
         volta,
         {{"lançamento.", MENS_CONFIRMACAO, mrYes},
          {"4 - Confira o lançamento das despesas acessórias.", MENS_CONFIRMACAO, mrNo}},
         false},
        {"base e valor do ICMS aceitos",
         [f, permite] {
             permite();
             Nf(f, "nfbcicms").SetAsFloat(41);
             Nf(f, "nfvicms").SetAsFloat(7.5);
         },
         volta,
         {{"lançamento.", MENS_CONFIRMACAO, mrYes},
          {"4 - Confira o lançamento das despesas acessórias.", MENS_CONFIRMACAO, mrYes}},
         true},
        // FOB with the freight checked: a freight bill among the other documents passes.
        {"FOB sem conhecimento",
         [] {
             // The order's freight type is "F", taken over by the entry. With this setting on,
             // such an entry needs a freight bill among its other documents.
             ExecutaSQL(QStringLiteral("update conf set conf_critica_tfrete = 'S' where "
                                       "confempparcod = 5001"));
         },
         volta,
         {{"Lance a despesa com o frete!", MENS_INFORMACAO, mrOk}},
         false},
        {"FOB com conhecimento",
         [f] {
             ExecutaSQL(QStringLiteral("update conf set conf_critica_tfrete = 'S' where "
                                       "confempparcod = 5001"));
             // Operation 6748 is of the type "CF", and that is what makes this document count as
             // the freight bill.
             f->QueryNFOD->Append();
             f->QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).SetAsInteger(6748);
             f->QueryNFOD->FieldByName(QStringLiteral("nfodvc")).SetAsFloat(10);
             f->QueryNFOD->Post();
         },
         [f, volta] {
             volta();
             // The document added by the case is the one row of the list, so going to the first
             // and deleting leaves the list empty again.
             f->QueryNFOD->First();
             f->QueryNFOD->Delete();
         },
         {},
         true},
        // An expense assigned to the items by hand must match what the items carry.
        {"despesa não rateada sem os itens",
         [f] {
             // The operation 6751 has opnftrat "P", which marks an expense assigned to the items
             // by hand. No item carries it yet, so 10,00 stands against 0,00. Its `volta` does
             // nothing: the document is left there for the next case.
             f->QueryNFOD->Append();
             f->QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).SetAsInteger(6751);
             f->QueryNFOD->FieldByName(QStringLiteral("nfodvc")).SetAsFloat(10);
             f->QueryNFOD->Post();
         },
         nada,
         {{"Erro no lançamento das despesas não rateadas.", MENS_ADVERTENCIA, mrOk}},
         false},
        {"despesa não rateada nos itens",
         [f] {
             // The item now carries the same 10,00 as the document left by the case before, and
             // the two agree.
             f->QueryNFI->First();
             f->QueryNFI->Edit();
             f->QueryNFI->FieldByName(QStringLiteral("nfivdespnrat")).SetAsFloat(10);
             f->QueryNFI->Post();
         },
         [f, volta] {
             // Undoes both cases together: the document goes and the item's share returns to zero.
             volta();
             f->QueryNFOD->First();
             f->QueryNFOD->Delete();
             f->QueryNFI->Edit();
             f->QueryNFI->FieldByName(QStringLiteral("nfivdespnrat")).SetAsFloat(0);
             f->QueryNFI->Post();
         },
         {},
         true},
    };
    // The type and the operation are inserted after the table of cases is built but before it
    // runs. The lambdas only execute in the loop, so the rows are there in time.
    ExecutaSQL(QStringLiteral("insert into topnf (topnfcod, topnfdes) values ('SE', 'SERVICO') "
                              "on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfsit, opnftrat) values (6751, 'DESPESA NOS ITENS', "
                              "'E', 'SE', 'G', 'A', 'P') on conflict do nothing"));
    // The answers are queued after the change and before the checks, so a message raised by the
    // change itself would not consume one of them. `volta` runs even when an expectation failed,
    // which keeps one bad case from spoiling the rest.
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.muda();
        Responde(c.perguntas);
        EXPECT_EQ(Confere(f), c.passa);
        c.volta();
    }
    // The checks also fill the header: the status "NA" of a managed purchase and the model "55".
    EXPECT_EQ(Nf(f, "nfsta").AsString(), QStringLiteral("NA"));
    EXPECT_EQ(Nf(f, "nfmodelo").AsString(), QStringLiteral("55"));

    // A product total of 0 apportions nothing; 48,00 gives the item the whole freight.
    Nf(f, "nfvp").SetAsFloat(0);
    // With products at 0 the share of each item would be a division by zero; the freight is set to
    // 0 instead. With 48,00 the single item holds the whole of the goods and gets 4,00 × 48/48.
    f->RateiaDespesasItens();
    EXPECT_DOUBLE_EQ(f->QueryNFI->FieldByName(QStringLiteral("nfi_frete")).AsFloat(), 0);
    Nf(f, "nfvp").SetAsFloat(48);
    f->RateiaDespesasItens();
    EXPECT_DOUBLE_EQ(f->QueryNFI->FieldByName(QStringLiteral("nfi_frete")).AsFloat(), 4);

    // "&Gravar" runs the same checks: refused, the header stays in insert; passed, it posts.
    Nf(f, "nfvc").SetAsFloat(55);
    EsperaMensagem(QStringLiteral("Valor contábil lançado : 55"));
    // The same refusal as in the table, now through the button: the message appears and nothing is
    // posted.
    f->tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->QueryNF->State(), dsInsert);
    Nf(f, "nfvc").SetAsFloat(54);
    // What the posting itself needs has to exist before the passing save: stock rows of the
    // products and the sequence created below.
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) values (5001, 6743), "
                              "(5001, 6744) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("create sequence if not exists seq_cpr5001"));
    f->tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Browse after the click means the posting went through; the query then confirms that the
    // invoice is in the database and not merely in the screen's cache.
    EXPECT_EQ(f->QueryNF->State(), dsBrowse);
    EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfnum = 4321 and "
                                                 "nfparcod = 6741 and nfempparcod = 5001")));
}

// An operation that checks the order: every order of the items that does not take early
// delivery must be due, and the instalments follow the order's terms (three of 30, 40 and 30 %
// at 40, 71 and 99 days), each value within confmfparcnf percent.
TEST_F(ConferenciaEntradaPedido, PedidoEParcelas)
{
    // Both settings are made before the entry starts. A tolerance of 0 lets a single cent count as
    // a difference, until a later case raises it.
    ExecutaSQL(QStringLiteral("update opnf set opnfcped = 'S' where opnfcod = 6745"));
    ExecutaSQL(QStringLiteral("update conf set confmfparcnf = 0 where confempparcod = 5001"));
    TFormNFPedCompra *f = NovaEntrada();
    Recebe(f, Produto1, 4);
    Recebe(f, Produto2, 2);
    f->tbCalcular->Click();
    ASSERT_EQ(f->QueryNFI->RecordCount(), 2);
    ASSERT_EQ(f->QueryNFPg->RecordCount(), 3);
    const QDate hoje = DataHoraServidor().date();
    const QDate emissao = hoje.addDays(-2);
    Nf(f, "nfnum").SetAsInteger(4322);
    Nf(f, "nfserie").SetAsString(QStringLiteral("1"));
    Nf(f, "nfdemi").SetAsDateTime(QDateTime(emissao, QTime(0, 0)));
    Nf(f, "nfdsai").SetAsDateTime(QDateTime(emissao, QTime(0, 0)));
    // The terms and values that the order prescribes for a total of 104,00: 31,20, 41,60 and
    // 31,20, due 40, 71 and 99 days after the emission.
    const int prazos[] = {40, 71, 99};
    const double valores[] = {31.2, 41.6, 31.2}; // of 104,00
    // Puts the three instalments back to exactly what the order prescribes. It indexes the arrays
    // by row, so it may be called only while the list has three rows, which the assertion above
    // guarantees at the start.
    const auto parcelas = [&] {
        int i = 0;
        for (f->QueryNFPg->First(); !f->QueryNFPg->Eof(); f->QueryNFPg->Next(), ++i) {
            f->QueryNFPg->Edit();
            f->QueryNFPg->FieldByName(QStringLiteral("nfpgdvenc"))
                .SetAsDateTime(QDateTime(emissao.addDays(prazos[i]), QTime(0, 0)));
            f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).SetAsFloat(valores[i]);
            f->QueryNFPg->Post();
        }
    };
    parcelas();
    // Sets whether an order takes early delivery and when it is expected, counted from the
    // database's current date. With "N", tomorrow is early and today is not.
    const auto entrega = [](int pedido, const char *antecipa, int dias) {
        ExecutaSQL(QStringLiteral(
                       "update pc set pcea = :0, pcdpe = current_date + cast(:1 as integer) where "
                       "pccod = :2"),
                   VarArrayOf({QString::fromLatin1(antecipa), dias, pedido}));
    };
    // The closed order serves as the second one. The check reads its delivery columns whatever its
    // status, so it need not be open.
    const int pedido = pedido_, outro = fechado_;
    const char *antecipada = "Esta nota não pode ser entregue antecipadamente.";
    struct TCaso
    {
        const char *nome;
        std::function<void()> muda;
        std::vector<TPergunta> perguntas;
        bool passa;
    };
    // There is no step that restores: each case starts from what the previous one left, and some
    // change nothing or only a setting for that reason. Inserting a case in the middle affects
    // those after it.
    const TCaso casos[] = {
        {"antecipa", [&] { entrega(pedido, "S", 5); }, {}, true},
        {"não antecipa, amanhã",
         [&] { entrega(pedido, "N", 1); },
         {{antecipada, MENS_ADVERTENCIA, mrOk}},
         false},
        {"não antecipa, hoje", [&] { entrega(pedido, "N", 0); }, {}, true},
        {"não antecipa, sem data prevista",
         [&] { ExecutaSQL(QStringLiteral("update pc set pcdpe = null where pccod = :0"), pedido); },
         {},
         true},
        // The late order is the first item's, the list ends on the other order's item.
        {"outro pedido atrasado",
         [&] {
             entrega(pedido, "S", 5);
             entrega(outro, "N", 1);
             // The first item is moved to the other order and the second stays with the first
             // order, which takes early delivery. A check that read only the last item's order
             // would pass here, and the refusal shows that both are read.
             f->QueryNFI->First();
             f->QueryNFI->Edit();
             f->QueryNFI->FieldByName(QStringLiteral("nfippcod")).SetAsInteger(outro);
             f->QueryNFI->Post();
         },
         {{antecipada, MENS_ADVERTENCIA, mrOk}},
         false},
        {"outro pedido no prazo",
         [&] {
             // The other order is due today, so it would pass even if it were still named; the
             // item returns to its own order for the cases that follow.
             entrega(outro, "N", 0);
             f->QueryNFI->First();
             f->QueryNFI->Edit();
             f->QueryNFI->FieldByName(QStringLiteral("nfippcod")).SetAsInteger(pedido);
             f->QueryNFI->Post();
         },
         {},
         true},
        {"vencimento um dia fora, não",
         [&] {
             // The first instalment goes from 40 to 41 days. One day is enough for the question,
             // and the next case answers it with yes without touching the date again.
             f->QueryNFPg->First();
             f->QueryNFPg->Edit();
             f->QueryNFPg->FieldByName(QStringLiteral("nfpgdvenc"))
                 .SetAsDateTime(QDateTime(emissao.addDays(41), QTime(0, 0)));
             f->QueryNFPg->Post();
         },
         {{"não confere com a negociação do pedido. Deseja continuar mesmo assim?",
           MENS_CONFIRMACAO, mrNo}},
         false},
        {"vencimento um dia fora, sim",
         [] {},
         {{"não confere com a negociação do pedido. Deseja continuar mesmo assim?",
           MENS_CONFIRMACAO, mrYes}},
         true},
        {"um centavo a mais sem tolerância",
         [&] {
             // The previous cases left the first due date a day off, so the instalments are reset
             // first and the cent is the sole difference. 31,21 against 31,20 with no tolerance is
             // refused outright, without a question.
             parcelas();
             f->QueryNFPg->First();
             f->QueryNFPg->Edit();
             f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).SetAsFloat(31.21);
             f->QueryNFPg->Post();
         },
         {{"Valor da parcela não confere com o valor estabelecido no pedido.", MENS_ADVERTENCIA,
           mrOk}},
         false},
        {"um centavo a mais com 1 %",
         [] {
             // 1 % of 31,20 is about 0,31, so the extra cent fits. The instalments now add up to
             // 104,01 and still pass: for this operation each value is compared with its term.
             ExecutaSQL(QStringLiteral("update conf set confmfparcnf = 1 where confempparcod = "
                                       "5001"));
         },
         {},
         true},
        {"quatro parcelas, não",
         [&] {
             // More instalments than the order has is a question, here answered no. The fourth row
             // stays in the list for the next case to start from.
             f->QueryNFPg->Append();
             f->QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).SetAsInteger(4);
             f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).SetAsFloat(1);
             f->QueryNFPg->FieldByName(QStringLiteral("nfpgdvenc"))
                 .SetAsDateTime(QDateTime(emissao.addDays(120), QTime(0, 0)));
             f->QueryNFPg->Post();
         },
         {{"No pedido têm-se: 3 parcela(s) Na nota :4 parcela(s)\r\n Deseja continuar mesmo "
           "assim?",
           MENS_CONFIRMACAO, mrNo}},
         false},
        {"duas parcelas",
         [&] {
             // Two of the four rows are deleted, leaving two against three terms. Fewer
             // instalments than the order has is a refusal with no way to insist.
             f->QueryNFPg->Last();
             f->QueryNFPg->Delete();
             f->QueryNFPg->Last();
             f->QueryNFPg->Delete();
         },
         {{"As condições de pagamento estão incompletas.", MENS_ADVERTENCIA, mrOk}},
         false},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.muda();
        Responde(c.perguntas);
        EXPECT_EQ(Confere(f), c.passa);
    }

    // A fiscal-only purchase ("C") checking the order: the key is required; neither the early
    // delivery nor the order's terms are checked, only the instalments' total; the entry is
    // stored as updated.
    Nf(f, "nfopnfcod").SetAsInteger(OperacaoFiscal);
    f->AplicaRegrasOperacao();
    // The delivery is made early again and the due dates below are each a day off. Both would be
    // stopped under 6745, so their silence shows that this operation does not check them.
    entrega(pedido, "N", 1);
    for (int i = 0; i < 3; ++i) {
        f->QueryNFPg->Append();
        f->QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).SetAsInteger(i + 1);
        f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).SetAsFloat(valores[i]);
        f->QueryNFPg->FieldByName(QStringLiteral("nfpgdvenc"))
            .SetAsDateTime(QDateTime(emissao.addDays(prazos[i] + 1), QTime(0, 0)));
        f->QueryNFPg->Post();
    }
    EsperaMensagem(QStringLiteral("Informe a chave da nota fiscal."));
    EXPECT_FALSE(Confere(f));
    // The same entry passes once the key is given. The status becomes "SA" instead of "NA", since
    // an operation of status "C" has nothing left to release.
    Nf(f, "nfnfechave").SetAsString(QStringLiteral("35190860591471000143550010000000011000000010"));
    EXPECT_TRUE(Confere(f));
    EXPECT_EQ(Nf(f, "nfsta").AsString(), QStringLiteral("SA"));
    f->QueryNFPg->Last();
    f->QueryNFPg->Edit();
    // The cent accepted before by the tolerance is refused here: the three values add up to 104,01
    // against a total of 104,00, and this operation compares the sum.
    f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).SetAsFloat(31.21);
    f->QueryNFPg->Post();
    EsperaMensagem(
        QStringLiteral("O valor total das parcelas não confere com o valor total da nota fiscal."));
    EXPECT_FALSE(Confere(f));
    f->QueryNF->Cancel();
}

// Batches adding up to the item's quantity; an adjustment skips the tax box and keeps its
// number and series (drawn by the save); an operation that is not only managed needs the key.
TEST_F(ConferenciaEntradaPedido, LotesAjusteEChave)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_controledelote = 'S' where "
                              "confempparcod = 5001"));
    TFormNFPedCompra *f = EntradaCalculada();
    ASSERT_TRUE(f->ControleLote());
    f->QueryNFI->First();
    f->QueryNFI->Edit(); // a packaging, as the batches are kept by it
    f->QueryNFI->FieldByName(QStringLiteral("nfipuvessegcod")).SetAsInteger(1);
    f->QueryNFI->Post();
    // Adds a batch row for the current item, copying its product and packaging, so the two are
    // matched by the same pair when the quantities are added up.
    const auto lote = [f](const char *numero, double quantidade) {
        f->QNfiLote->Append();
        f->QNfiLote->FieldByName(QStringLiteral("nfiltnumero")).SetAsString(numero);
        f->QNfiLote->FieldByName(QStringLiteral("nfiltprocod"))
            .SetValue(f->QueryNFI->FieldByName(QStringLiteral("nfipprocod")).Value());
        f->QNfiLote->FieldByName(QStringLiteral("nfiltuvessegcod"))
            .SetValue(f->QueryNFI->FieldByName(QStringLiteral("nfipuvessegcod")).Value());
        f->QNfiLote->FieldByName(QStringLiteral("nfiltqtde")).SetAsFloat(quantidade);
        f->QNfiLote->Post();
    };
    lote("L1", 2);
    // 2 + 1,5 = 3,5 packages in batches against 4 in the item. The message names the product and
    // both numbers, in the decimal-comma format.
    lote("L2", 1.5);
    EsperaMensagem(QStringLiteral(" Produto : 6743\r\n Quantidade calculada nos lotes  : 3,5\r\n "
                                  "Quantidade no item : 4"),
                   MENS_INFORMACAO);
    EXPECT_FALSE(Confere(f));
    ASSERT_TRUE(f->QNfiLote->Locate(QStringLiteral("nfiltnumero"), QStringLiteral("L2")));
    f->QNfiLote->Edit();
    // With 2 + 2 the batches cover the item's 4 packages and the checks pass without a message.
    f->QNfiLote->FieldByName(QStringLiteral("nfiltqtde")).SetAsFloat(2);
    f->QNfiLote->Post();
    EXPECT_TRUE(Confere(f));

    // The adjustment: a tax box one off passes, the typed number and series stay.
    const QString serieAntes =
        RetornaValorSQL(QStringLiteral("select string_agg(cast(el.* as text), ';') from el"))
            .AsString();
    Nf(f, "nfopnfcod").SetAsInteger(6746);
    f->AplicaRegrasOperacao();
    Nf(f, "nfvodesc").SetAsFloat(1);
    EXPECT_TRUE(Confere(f));
    EXPECT_EQ(Nf(f, "nfsta").AsString(), QStringLiteral("SA"));
    EXPECT_EQ(Nf(f, "nfnum").AsInteger(), 4321);
    // The numbering table is compared whole with its text from before the checks. An adjustment
    // gets its number from that table, but only when it is saved, so checking must not advance it.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(cast(el.* as text), ';') from el"))
                  .AsString(),
              serieAntes);
    // The discount that put the tax box one off is removed before the operation changes, as the
    // next one is not an adjustment and would be stopped by it.
    Nf(f, "nfvodesc").SetAsFloat(0);

    // A customer return: the party is the entry's, the supervisor and the client's codes read
    // (none here: 0).
    ExecutaSQL(QStringLiteral("insert into topnf (topnfcod, topnfdes) values ('DC', "
                              "'DEVOLUCAO') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfsit, opnfcpr) values (6752, 'DEVOLUCAO PEDIDO', 'E', "
                              "'DC', 'G', 'A', 'N') on conflict do nothing"));
    // A return takes its client from the entry's own party, which is why nfdevpar comes out as the
    // supplier used throughout.
    Nf(f, "nfopnfcod").SetAsInteger(6752);
    f->AplicaRegrasOperacao();
    EXPECT_TRUE(Confere(f));
    EXPECT_EQ(Nf(f, "nfdevpar").AsInteger(), Fornecedor);
    // An empty field also reads as 0 when taken as an integer, so the null test is needed to show
    // that a 0 was really written.
    EXPECT_FALSE(Nf(f, "nfsupparcod").IsNull());
    EXPECT_EQ(Nf(f, "nfsupparcod").AsInteger(), 0);
    // With the client's and the representative's rows: the supervisor, sales area and group.
    for (const char *sql :
         {"insert into par (parcod, pardes) values (6753, 'REPRESENTANTE PEDIDO'), (6754, "
          "'SUPERVISOR PEDIDO') on conflict do nothing",
          "insert into supervisor (sup_parcod) values (6754) on conflict do nothing",
          "insert into rca (rcaparcod, rcasupparcod) values (6753, 6754) on conflict (rcaparcod) "
          "do update set rcasupparcod = 6754",
          "insert into area_venda (av_codigo, av_descricao) values (6755, 'AREA PEDIDO') on "
          "conflict do nothing",
          "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values (6756, 'GRUPO "
          "PEDIDO', 'GP') on conflict do nothing",
          "insert into cli (cliparcod, cli_av_codigo, cli_cg_codigo) values (6741, 6755, 6756) on "
          "conflict (cliparcod) do update set cli_av_codigo = 6755, cli_cg_codigo = 6756"})
        ExecutaSQL(QString::fromLatin1(sql));
    // The supervisor is found through the representative, 6753 to 6754, and the sales area and the
    // group through the client's row of 6741. None of the three is typed in the entry.
    Nf(f, "nfrcaparcod").SetAsInteger(6753);
    EXPECT_TRUE(Confere(f));
    EXPECT_EQ(QStringLiteral("%1 %2 %3")
                  .arg(Nf(f, "nfsupparcod").AsInteger())
                  .arg(Nf(f, "nf_av_codigo").AsInteger())
                  .arg(Nf(f, "nf_cg_codigo").AsInteger()),
              QStringLiteral("6754 6755 6756"));
    // The client row is removed, since party 6741 is the supplier in the rest of the tests, and
    // the representative is emptied for the cases below.
    ExecutaSQL(QStringLiteral("delete from cli where cliparcod = 6741"));
    Nf(f, "nfrcaparcod").Clear();
    EXPECT_EQ(Nf(f, "nfsta").AsString(), QStringLiteral("NA"));

    // "GC" with an NF-e: the key is required, valid, and kept as digits. (Instalments are gone
    // with the operation rules applied again: the next check refuses.)
    ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'GC' where opnfcod = 6745"));
    Nf(f, "nfopnfcod").SetAsInteger(6745);
    f->AplicaRegrasOperacao();
    const QString chave = QStringLiteral("35190860591471000143550010000000011000000010");
    struct TCasoChave
    {
        QString digitada;
        const char *mensagem;
    };
    // Three keys in turn: none, one whose last digit was changed from 0 to 1 so that the check
    // digit no longer fits, and the right one with a point and a space typed into it. The third
    // gets past the key and stops at the instalments, which is how its acceptance is seen.
    for (const TCasoChave &c : {TCasoChave{QString(), "Informe a chave da nota fiscal."},
                                TCasoChave{chave.left(43) + QLatin1Char('1'), "Chave Inválida."},
                                TCasoChave{chave.left(4) + QStringLiteral(".") + chave.mid(4, 10) +
                                               QStringLiteral(" ") + chave.mid(14),
                                           "Informe as condições de pagamento."}}) {
        SCOPED_TRACE(c.mensagem);
        if (c.digitada.isEmpty())
            Nf(f, "nfnfechave").Clear();
        else
            Nf(f, "nfnfechave").SetAsString(c.digitada);
        EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(Confere(f));
    }
    // The header ends up with the 44 digits alone; the separators typed by the user are not
    // stored.
    EXPECT_EQ(Nf(f, "nfnfechave").AsString(), chave);
    f->QueryNF->Cancel();
}

// The locks of the save, inside its transaction: the open order and its products' stock rows
// are taken; a closed order, a product without a stock row and an adjustment without a number
// sequence refuse with their texts; the transaction undone leaves the order open.
TEST_F(FormNFPedCompraTest, TravasDaGravacao)
{
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) values (5001, 6743), "
                              "(5001, 6744) on conflict do nothing"));
    // Takes the locks in a transaction of its own and gives the outcome as text, "ok
    // number;series" or the message of the refusal. The rollback runs on both paths, so no lock or
    // drawn number outlives the call and the cases stay independent.
    const auto trava = [](const entrada::TTravasEntradaPedido &t) {
        dbvux().StartTransaction();
        QString resultado;
        try {
            const entrada::TNumeroSerie n = entrada::TravaEntradaPedido(t);
            resultado = QStringLiteral("ok ") + n.Numero + QLatin1Char(';') + n.Serie;
        } catch (const Exception &e) {
            resultado = e.Message();
        }
        dbvux().Rollback();
        return resultado;
    };
    struct Caso
    {
        int pedido;
        std::vector<int> produtos;
        int ajuste;
        QString esperado;
    };
    // The first case lists a product twice and out of order, and that is accepted. Order 0 with no
    // products locks nothing and also passes. The refusals follow, one for each of the three
    // things that can be missing.
    const Caso casos[] = {
        {pedido_, {Produto2, Produto1, Produto2}, 0, QStringLiteral("ok ;")},
        {0, {}, 0, QStringLiteral("ok ;")},
        {fechado_, {Produto1}, 0, QStringLiteral("Este pedido de compra não está mais em aberto.")},
        {pedido_,
         {Produto1, 6799},
         0,
         QStringLiteral("O produto 6799 não tem estoque cadastrado na empresa 5001.")},
        {pedido_,
         {Produto1},
         6746,
         QStringLiteral("Nenhuma sequência de nota fiscal para a operação 6746 na empresa 5001.")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(trava({EmpresaTeste, c.pedido, c.produtos, c.ajuste}), c.esperado) << c.pedido;
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta from pc where pccod = :0"), pedido_)
                  .AsString(),
              QStringLiteral("AA"));
    // The products come back in ascending order, the order in which the stock rows are to be
    // locked.
    EXPECT_EQ(entrada::ProdutosPedido(pedido_), (std::vector<int>{Produto1, Produto2}));

    // With a sequence the adjustment's number is drawn; a save undone spends none.
    ExecutaSQL(QStringLiteral("insert into lay (laycod, laydes, laymodelo) values (6749, "
                              "'AJUSTE', '55') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values "
                              "(5001, 6749, 40, 'AJ')"));
    ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) values "
                              "(5001, 6746, 6749)"));
    // The last number stored is 40, so 41 is drawn. The second round draws 41 again, since the
    // rollback of the first gave it back.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_EQ(trava({EmpresaTeste, pedido_, {Produto1}, 6746}), QStringLiteral("ok 41;AJ"));
    // The link goes before the series it names, and both are removed so that other tests find the
    // adjustment without a sequence, as they expect.
    ExecutaSQL(QStringLiteral("delete from eol where eolempparcod = 5001 and eolopnfcod = 6746"));
    ExecutaSQL(QStringLiteral("delete from el where elempparcod = 5001 and ellaycod = 6749"));
}

// Identifies the barrier at which the workstations wait. The parent test passes the same constant
// to RodaEstacoes, so both sides meet at one point; another concurrency test needs a different
// number, as BarreiraGravacaoEntrada has.
constexpr int BarreiraTravasEntrada = 74242;

// A workstation of the concurrency tests: locks the order ORVALEK_ESTACAO_PEDIDO (0: none) and
// the products of ORVALEK_ESTACAO_PRODUTOS, adds 1 to their stock in the order listed, marks
// the order received, and commits.
TEST(TravasEntradaEstacao, Estacao)
{
    // This test does the work of a child process. In a normal run no database name is handed over,
    // and it skips itself instead of failing.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    dbvux().SetConnectionString("dbname=" + banco + " application_name=orvalek_estacao");
    dbvux().Open();
    std::vector<int> produtos;
    for (const QString &p : qEnvironmentVariable("ORVALEK_ESTACAO_PRODUTOS").split(u','))
        produtos.push_back(p.toInt());
    QString resultado = QStringLiteral("OK");
    // The wait comes before the transaction starts, so the stations are released together and
    // compete from the first lock on.
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraTravasEntrada);
    try {
        dbvux().StartTransaction();
        const int pedido = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_PEDIDO");
        entrada::TravaEntradaPedido({EmpresaTeste, pedido, produtos, 0});
        // The pause before each update keeps the transactions open long enough to overlap. The
        // updates follow the order listed, which is opposite in the two stations; had
        // TravaEntradaPedido not locked the rows in one common order beforehand, each could end up
        // waiting for the other.
        for (int p : produtos) {
            ExecutaSQL(QStringLiteral("select pg_sleep(0.2)"));
            ExecutaSQL(QStringLiteral("update est set estqtde = estqtde + 1 where estempparcod "
                                      "= :0 and estprocod = :1"),
                       VarArrayOf({EmpresaTeste, p}));
        }
        // Marking happens inside the same transaction as the lock on the order, so the second
        // station cannot see the order as open once the first has committed.
        if (pedido != 0)
            entrada::MarcaPedidoRecebido(EmpresaTeste, pedido, Fornecedor, {{Produto1, 0, 10}});
        dbvux().Commit();
    } catch (const Exception &e) {
        // A refusal undoes the station's updates and its message travels to the parent as the
        // result.
        dbvux().Rollback();
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations saving entries of the same products listed in opposite orders: the locks
// are taken in product order, so both commit and neither waits for the other forever.
TEST_F(FormNFPedCompraTest, TravasEmOrdemDeProduto)
{
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) values (5001, 6743), "
                              "(5001, 6744) on conflict do nothing"));
    // The stock starts from 0, so the final quantity is simply the number of stations that
    // committed.
    ExecutaSQL(QStringLiteral("update est set estqtde = 0 where estempparcod = 5001 and "
                              "estprocod in (6743, 6744)"));
    const QList<QMap<QString, QString>> ambientes = {
        {{QStringLiteral("ORVALEK_ESTACAO_PRODUTOS"), QStringLiteral("6743,6744")}},
        {{QStringLiteral("ORVALEK_ESTACAO_PRODUTOS"), QStringLiteral("6744,6743")}}};
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("TravasEntradaEstacao.Estacao"), BarreiraTravasEntrada, ambientes);
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("OK"), QStringLiteral("OK")}));
    // Each product was raised once by each station: 2 and 2. A lost update would show as 1.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(estqtde::text, ' ' order by "
                                             "estprocod) from est where estempparcod = 5001 and "
                                             "estprocod in (6743, 6744)"))
                  .AsString(),
              QStringLiteral("2 2"));
}

// The order marked by the posting and given back by the deletion: received quantities, the
// value received (10 × 12,00 + 2 × 25,00), the counters, and the stock on order of its products
// no longer counting it, then counting it again. (The user is any registered party.)
TEST_F(FormNFPedCompraTest, PedidoMarcadoEEstornado)
{
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) values (5001, 6743), "
                              "(5001, 6744) on conflict do nothing"));
    // The orders were inserted directly by SQL, so the quantity on order is worked out for the two
    // products before the starting state is recorded.
    ExecutaSQL(QStringLiteral("select f_tratar_estoquecompra(5001, array[6743, 6744])"));
    // One line with the order's status, item counter, value and note, then the received
    // quantities, then the stock on order, separated by " | ". The separators allow the parts to
    // be compared on their own later.
    const auto estado = [this] {
        return RetornaValorSQL(
                   QStringLiteral(
                       "select pcsta || ' ' || pcqtdetitensent || ' ' || pcvtent || ' ' || "
                       "pc_pcsobs || ' | ' || (select string_agg(coalesce(pciqtdeent, 0)::text, "
                       "' ' order by pciprocod) from pci where pcipccod = pccod) || ' | ' || "
                       "(select string_agg(coalesce(estqtdecompra, 0)::text, ' ' order by "
                       "estprocod) from est where estempparcod = 5001 and estprocod in (6743, "
                       "6744)) from pc where pccod = :0"),
                   pedido_)
            .AsString();
    };
    // The counters and the note are given values first, because in SQL a null joined with || makes
    // the whole text null.
    ExecutaSQL(QStringLiteral("update pc set pcqtdetitensent = 0, pcvtent = 0, pc_pcsobs = '' "
                              "where pccod = :0"),
               pedido_);
    const QString aberto = estado();
    EXPECT_TRUE(aberto.startsWith(QStringLiteral("AA 0 0.00  | 0 0 | "))) << aberto.toStdString();
    // The quantity on order is only required not to be zero. Other open orders of the same
    // products may add to it, so an exact number could not be relied on.
    EXPECT_FALSE(aberto.endsWith(QStringLiteral("| 0 0"))) << aberto.toStdString();
    // 10 × 12,00 + 2 × 25,00 = 170,00. Produto2 was delivered short, 2 of 4, and still its
    // quantity on order falls to 0: once the order is closed the missing rest is no longer
    // awaited.
    entrada::MarcaPedidoRecebido(EmpresaTeste, pedido_, Fornecedor,
                                 {{Produto1, 0, 10}, {Produto2, 0, 2}});
    EXPECT_EQ(estado(), QStringLiteral("FT 2 170.00 Pedido Faturado na tela de Entrada de Pedido "
                                       "de compra. | 10 2 | 0 0"));
    entrada::EstornaPedidoRecebido(EmpresaTeste, pedido_, Fornecedor);
    // The expectation is built from the starting text: the same status, counters and stock on
    // order, with just the note changed. The return therefore has to restore the quantities
    // exactly, whatever they were.
    EXPECT_EQ(estado(),
              aberto.section(QStringLiteral(" | "), 0, 0)
                      .replace(QStringLiteral("AA 0 0.00 "),
                               QStringLiteral("AA 0 0.00 Pedido Estornado na Exclusão de nota "
                                              "de compra.")) +
                  QStringLiteral(" | 0 0 | ") + aberto.section(QStringLiteral(" | "), 2));
}

// Two workstations posting entries against one order: one marks it, the other finds it no
// longer open under the lock and writes nothing.
TEST_F(FormNFPedCompraTest, DuasEntradasNoMesmoPedido)
{
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) values (5001, 6743), "
                              "(5001, 6744) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 0 where estempparcod = 5001 and "
                              "estprocod in (6743, 6744)"));
    // Both stations get the same order and product, so the lock on the order is what decides
    // between them.
    const QMap<QString, QString> estacao = {
        {QStringLiteral("ORVALEK_ESTACAO_PRODUTOS"), QStringLiteral("6743")},
        {QStringLiteral("ORVALEK_ESTACAO_PEDIDO"), QString::number(pedido_)}};
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("TravasEntradaEstacao.Estacao"), BarreiraTravasEntrada, {estacao, estacao});
    // Either station may win, so the results are sorted before they are compared.
    resultados.sort();
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("Este pedido de compra não está mais em "
                                                      "aberto."),
                                       QStringLiteral("OK")}));
    // The value 10 × 12,00 = 120,00 was recorded once and the stock rose by 1. The refused station
    // stopped at the lock, before its update.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta || ' ' || pcvtent || ' ' || (select "
                                             "estqtde from est where estempparcod = 5001 and "
                                             "estprocod = 6743) from pc where pccod = :0"),
                              pedido_)
                  .AsString(),
              QStringLiteral("FT 120.00 1"));
}

// The posting and the deletion of an entry against the order: 4 packages of 12 of Produto1
// received (48 units), number 4321/1, three instalments from the order's terms. The order's
// other two lines are not received.
class GravacaoEntradaPedido : public ConferenciaEntradaPedido
{
protected:
    // Adds to the order of the parent fixture a stock row with known numbers, so each movement can
    // be read as a difference: 1000 in stock, 500 fiscal, cost 2 and previous cost 1. The user
    // gets job function 1, which may delete an updated entry.
    void SetUp() override
    {
        ConferenciaEntradaPedido::SetUp();
        // The titles left by earlier entries are removed from the documents inwards: the links
        // first, whose deleted rows name the documents to delete, then the instalments and at last
        // the titles. Deleting the titles first would lose the way to their documents.
        for (const char *sql :
             {"insert into est (estempparcod, estprocod) values (5001, 6743), (5001, 6744) on "
              "conflict do nothing",
              "update est set estqtde = 1000, estqtdebloq = 0, estqtdecont = 500, estqtdeue = 0, "
              "estdue = null, est_uenfnum = null, est_uenfserie = null, estcre = 2, estcustoant "
              "= 1, estpp = null, estmarg = null where estempparcod = 5001 and estprocod in "
              "(6743, 6744)",
              "insert into func (funccod, funcdes) values (1, 'DIRETOR'), (7, 'VENDEDOR') on "
              "conflict do nothing",
              "create sequence if not exists seq_cpr5001",
              "insert into fun (funparcod, funfunccod) values (6741, 1) on conflict (funparcod) "
              "do update set funfunccod = 1",
              "update opnf set opnfcv = 'N', opnfcpr = 'S', opnfsta = 'G' where opnfcod = 6745",
              "update opnf set opnfcpr = 'N' where opnfcod = 6750",
              // Titles left by earlier entries of the supplier.
              "with d as (delete from cde using cpr where cprcod = cdecprpgcprcod and "
              "cprempparcod = cdecprpgcprempparcod and cprparcod = 6741 returning cdedoccod, "
              "cdecprpgcprempparcod), s as (delete from docs where (docsdoccod, "
              "docsdocempparcod) in (select * from d)) delete from doc where (doccod, "
              "docempparcod) in (select * from d)",
              "delete from cprpg using cpr where cprcod = cprpgcprcod and cprempparcod = "
              "cprpgcprempparcod and cprparcod = 6741",
              "delete from cpr where cprparcod = 6741"})
            ExecutaSQL(QString::fromLatin1(sql));
    }
    // The two operations survive the test, as their rows are not created again when they exist.
    // What the tests and this SetUp changed in them is put back here for the other fixtures.
    void TearDown() override
    {
        ExecutaSQL(QStringLiteral("update opnf set opnfcv = 'N', opnfsta = 'G' where opnfcod = "
                                  "6745"));
        ExecutaSQL(QStringLiteral("update opnf set opnfcpr = 'S' where opnfcod = 6750"));
        ConferenciaEntradaPedido::TearDown();
    }
    // The stock row as one text in the order given at `inicial_`. concat_ws leaves out null
    // values, so the nullable columns are replaced by "-" or "f"; otherwise the later columns
    // would shift and the tests that pick parts by position would read the wrong ones.
    static QString Estoque(int produto)
    {
        return RetornaValorSQL(
                   QStringLiteral("select concat_ws(' ', estqtde, estqtdebloq, estqtdecont, "
                                  "estqtdeue, coalesce(estdue = current_date, false), "
                                  "coalesce(est_uenfnum::text, '-'), coalesce(est_uenfserie, "
                                  "'-'), estcre::float8, estcustoant::float8) from est where "
                                  "estempparcod = 5001 "
                                  "and estprocod = :0"),
                   produto)
            .AsString();
    }
    // Status, item counter, value received, then the quantity received of each line by product.
    // "FT 3 48.00 4 0 0" is a closed order with 4 packages of its first product received and
    // nothing of the others.
    QString Pedido() const
    {
        return RetornaValorSQL(QStringLiteral("select concat_ws(' ', pcsta, coalesce("
                                              "pcqtdetitensent, 0), coalesce(pcvtent, 0), (select "
                                              "string_agg(coalesce("
                                              "pciqtdeent, 0)::text, ' ' order by pciprocod) "
                                              "from pci where pcipccod = pccod)) from pc where "
                                              "pccod = :0"),
                               pedido_)
            .AsString();
    }
    // The code of the supplier's live invoice, 0 when there is none. It assumes a single live one,
    // so a test that keeps two has to note the code of the first before it saves the second.
    static int Nfcod()
    {
        return RetornaValorSQL(QStringLiteral("select nfcod from nf where nfparcod = 6741 and "
                                              "nfempparcod = 5001 and nfsta <> 'EX'"))
            .AsInteger();
    }
    // "&Gravar" with no question nor message expected: the entry stored.
    void Grava(TFormNFPedCompra *f)
    {
        f->tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(f->QueryNF->State(), dsBrowse);
    }
    // "&Excluir" on the stored entry, with the question of its status answered yes.
    void Exclui(TFormNFPedCompra *f, bool atualizada)
    {
        // An entry already updated gets a longer question than one waiting for release, so the
        // caller says which is expected. The final check demands that no live invoice of the
        // supplier is left, which makes this helper unusable while a second one exists.
        EsperaMensagem(atualizada ? QStringLiteral("Nota já atualizada!\r\nTem certeza que "
                                                   "deseja excluir esta nota fiscal?")
                                  : QStringLiteral("Tem certeza que deseja excluir esta nota "
                                                   "fiscal?"),
                       MENS_CONFIRMACAO, mrYes);
        EsperaMensagem(QStringLiteral("Nota Excluída."), MENS_INFORMACAO);
        f->tbExcluir->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(Nfcod(), 0);
    }
    // The adjustment operation (6746) numbered by its own series: "AJ", the last number 40.
    static void SerieAjuste()
    {
        ExecutaSQL(QStringLiteral("insert into lay (laycod, laydes, laymodelo) values (6749, "
                                  "'AJUSTE', '55') on conflict do nothing"));
        // Removing the series first makes the helper repeatable and brings the last number back to
        // 40, whatever an earlier save drew.
        RemoveSerieAjuste();
        ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod, elnfnum, elnfserie) "
                                  "values (5001, 6749, 40, 'AJ')"));
        ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) values "
                                  "(5001, 6746, 6749)"));
    }
    static void RemoveSerieAjuste()
    {
        // The link to the operation is deleted before the numbering row it refers to.
        ExecutaSQL(
            QStringLiteral("delete from eol where eolempparcod = 5001 and eolopnfcod = 6746"));
        ExecutaSQL(QStringLiteral("delete from el where elempparcod = 5001 and ellaycod = 6749"));
    }
    // The entry turned into an adjustment: its header carries no taxes, nor its item.
    static void Ajuste(TFormNFPedCompra *f)
    {
        Nf(f, "nfopnfcod").SetAsInteger(6746);
        f->AplicaRegrasOperacao();
        // Works on the current item, which right after EntradaCalculada is the single one. Its tax
        // columns are zeroed to agree with the adjustment's header, which carries none.
        f->QueryNFI->Edit();
        for (const char *coluna : {"nfivbcicms", "nfialiqicms", "nfivipi"})
            f->QueryNFI->FieldByName(QString::fromLatin1(coluna)).SetAsFloat(0);
        f->QueryNFI->Post();
    }
    // Stock row: quantity, blocked, fiscal, last entry's quantity, last entry today, its number
    // and series, cost, previous cost.
    const QString inicial_ = QStringLiteral("1000 0 500 0 f - - 2 1");
};

// The stock row moved by the operation's status and type, and given back whole by the
// deletion, with the order received and reopened.
TEST_F(GravacaoEntradaPedido, EstoquePorOperacaoEExclusao)
{
    SerieAjuste();
    struct TCaso
    {
        const char *status;
        int operacao;
        QString estoque, nota;
        bool atualizada;
    };
    // 4 boxes of 12 are 48 units. Status "G" raises the stock and blocks the same 48; "GC" raises
    // the fiscal stock too; "C" raises the fiscal stock alone. Production and adjustment raise the
    // stock without blocking. The last entry is recorded just in the first two cases.
    const TCaso casos[] = {
        {"G", 6745, QStringLiteral("1048 48 500 48 t 4321 1 2 1"), QStringLiteral("4321 1 NA"),
         false},
        {"GC", 6745, QStringLiteral("1048 48 548 48 t 4321 1 2 1"), QStringLiteral("4321 1 NA"),
         false},
        {"C", 6745, QStringLiteral("1000 0 548 0 f - - 2 1"), QStringLiteral("4321 1 SA"), true},
        {"G", 6750, QStringLiteral("1048 0 500 0 f - - 2 1"), QStringLiteral("4321 1 SA"), true},
        // The adjustment's number drawn by the posting.
        {"G", 6746, QStringLiteral("1048 0 500 0 f - - 2 1"), QStringLiteral("41 AJ SA"), true},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.operacao));
        // The status is set on 6745 in each round, also when the case then uses another operation,
        // so no round inherits the status of the one before.
        ExecutaSQL(QStringLiteral("update opnf set opnfsta = :0 where opnfcod = 6745"),
                   QString::fromLatin1(c.status));
        // The deletion leaves the last entry's columns as they were posted when costs are not
        // updated, so they are cleared here for the next case to start from the initial row.
        ExecutaSQL(QStringLiteral("update est set estqtdeue = 0, estdue = null, est_uenfnum = "
                                  "null, est_uenfserie = null where estempparcod = 5001"));
        TFormNFPedCompra *f = EntradaCalculada();
        if (c.operacao == 6746) {
            Ajuste(f);
        } else if (c.operacao != 6745) {
            Nf(f, "nfopnfcod").SetAsInteger(c.operacao);
            f->AplicaRegrasOperacao();
        }
        // The statuses "GC" and "C" refuse an entry without a valid key. It is given in each case,
        // which keeps the sequence of steps the same for all five.
        Nf(f, "nfnfechave")
            .SetAsString(QStringLiteral("35190860591471000143550010000000011000000010"));
        Grava(f);
        EXPECT_EQ(Estoque(Produto1), c.estoque);
        // Produto2 is on the order but was not received, so its row must be untouched.
        EXPECT_EQ(Estoque(Produto2), inicial_);
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select concat_ws(' ', nfnum, nfserie, nfsta) "
                                                 "from nf where nfcod = :0"),
                                  Nfcod())
                      .AsString(),
                  c.nota);
        // The order is closed by the first delivery, with 4 of its 10 boxes received. The counter
        // shows 3, the number of the order's lines, although a single line was received.
        EXPECT_EQ(Pedido(), QStringLiteral("FT 3 48.00 4 0 0"));
        // Titles and kept instalments only for an operation with payables (the calculated
        // instalments of the others are not written).
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select (select count(*) from cpr where "
                                                 "cprnfcod = :0) || ' ' || (select count(*) "
                                                 "from nfpg where nfpgnfcod = :0)"),
                                  Nfcod())
                      .AsString(),
                  c.operacao == 6745 ? QStringLiteral("1 3") : QStringLiteral("0 0"));
        // An adjustment is issued by the company itself and is stored as "P"; the others are the
        // supplier's invoices, stored as "T".
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nftipoemissao from nf where nfcod = :0"),
                                  Nfcod())
                      .AsString(),
                  c.operacao == 6746 ? QStringLiteral("P") : QStringLiteral("T"));
        Exclui(f, c.atualizada);
        // Without the cost flag the last entry's columns stay as the posting left them.
        EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 0, 2),
                  inicial_.section(QLatin1Char(' '), 0, 2));
        // The first three columns, stock, blocked and fiscal, return to their initial values; the
        // rest is compared with what the posting had written, not with the initial row.
        EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 3),
                  c.estoque.section(QLatin1Char(' '), 3));
        EXPECT_EQ(Pedido(), QStringLiteral("AA 0 0.00 0 0 0"));
    }
    RemoveSerieAjuste();
}

// A cost-updating entry: the old cost moves to the previous one and the line's real cost per
// base unit (never the line's total) becomes the cost; the suggested sale value from the stock
// row's price and margin. Deleting the only such entry clears the costs and last entry;
// deleting the latest of two gives the earlier one back.
TEST_F(GravacaoEntradaPedido, CustoEPrecoSugerido)
{
    // opnfcv "S" makes the operation update costs. TearDown sets it back.
    ExecutaSQL(QStringLiteral("update opnf set opnfcv = 'S' where opnfcod = 6745"));
    // Price 10 and margin 30 % give a suggested value of 10 × 1,30 = 13,00, compared further down.
    ExecutaSQL(QStringLiteral("update est set estpp = 10, estmarg = 30 where estempparcod = 5001 "
                              "and estprocod = 6743"));
    TFormNFPedCompra *f = EntradaCalculada();
    Grava(f);
    const Variant item = RetornaValorSQL(
        QStringLiteral("select nficre, nficustocompra, nfivvsug from nfi where nfinfcod = :0"),
        Nfcod());
    const double real = item[0].AsFloat();
    EXPECT_GT(real, 0);
    EXPECT_GT(item[1].AsFloat(), 0);
    EXPECT_DOUBLE_EQ(item[2].AsFloat(), 13);
    // The item's real cost covers the whole line, so it is divided by the 48 units and rounded to
    // four decimals, as RoundTo with −4 does. The stock then shows this cost, with the old 2 as
    // the previous one.
    const double unitario = RoundTo(real / 48, -4);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select estcre::float8 || ' ' || estcustoant::float8 from "
                                       "est where estempparcod = 5001 and estprocod = "
                                       "6743"))
            .AsString(),
        QString::number(unitario) + QStringLiteral(" 2"));
    Exclui(f, false);
    // With no other cost-updating entry to fall back on, cost and previous cost become 0 instead
    // of returning to 2 and 1, and the last entry is cleared.
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("1000 0 500 0 f - - 0 0"));

    // Two entries (the order opened again between them): deleting the later restores the
    // earlier as the last entry, its cost per base unit.
    f = EntradaCalculada();
    Grava(f);
    // The first save closed the order and the list offers only open ones, so it is reopened to
    // receive a second delivery.
    ExecutaSQL(QStringLiteral("update pc set pcsta = 'AA' where pccod = :0"), pedido_);
    // The first entry is dated back to yesterday, so the two can be told apart by date and the
    // second is clearly the latest.
    ExecutaSQL(QStringLiteral("update nf set nfdlan = current_date - 1 where nfcod = :0"), Nfcod());
    // Read while there is still a single live invoice; after the next save the helper could return
    // either.
    const int primeira = Nfcod();
    f = EntradaCalculada();
    Nf(f, "nfnum").SetAsInteger(4322);
    Grava(f);
    EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 5, 6), QStringLiteral("4322 1"));
    // The deletion is spelled out because Exclui expects no live invoice to remain, and here the
    // first one does.
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Nota Excluída."), MENS_INFORMACAO);
    f->tbExcluir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Number 4321 and its 48 units are the last entry again. The flag is "f" since that entry is
    // now dated yesterday, and the cost per unit is the same, both entries having the same prices.
    EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 3, 7),
              QStringLiteral("48 f 4321 1 ") + QString::number(unitario));
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), primeira);
}

// The payables: the vendor total shared among the instalments (the first takes the rest), with
// late days each instalment kept as "D" and prolonged as "E" with its document; an other
// document of an operation with payables gets its title. The deletion takes them all and
// leaves another company's title of the same code.
TEST_F(GravacaoEntradaPedido, ContasAPagarEDiasDeAtraso)
{
    ExecutaSQL(QStringLiteral("update opnf set opnfcpr = 'S' where opnfcod = 6748"));
    TFormNFPedCompra *f = EntradaCalculada();
    f->QueryNFI->First();
    f->QueryNFI->Edit();
    // The vendor rate is a percentage of the item's value: 48,00 × 2,5 % = 1,20, so each of the
    // three instalments grows by 0,40.
    f->QueryNFI->FieldByName(QStringLiteral("nfivendor")).SetAsFloat(2.5); // 1,20 of 48,00
    f->QueryNFI->Post();
    Nf(f, "nfqtdediasp").SetAsInteger(3);
    const QDate hoje = DataHoraServidor().date();
    auto od = [f](const char *c) -> TField & {
        return f->QueryNFOD->FieldByName(QString::fromLatin1(c));
    };
    // The second one's operation generates no payables: no title of its own.
    for (const auto &[numero, operacao] : {std::pair{77, 6748}, {78, 6750}}) {
        // Two other documents that differ in number and operation. Operation 6750 has opnfcpr "N"
        // in this fixture, so its document is stored but creates no title.
        f->QueryNFOD->Append();
        od("nfodforparcod").SetAsInteger(Fornecedor);
        od("nfodnum").SetAsInteger(numero);
        od("nfodserie").SetAsString(QStringLiteral("1"));
        od("nfodopnfcod").SetAsInteger(operacao);
        od("nfoddemi").SetAsDateTime(QDateTime(hoje, QTime(0, 0)));
        od("nfoddvenc").SetAsDateTime(QDateTime(hoje.addDays(10), QTime(0, 0)));
        od("nfodvc").SetAsFloat(15);
        od("nfodtccod").SetAsInteger(Cobranca);
        f->QueryNFOD->Post();
    }
    Grava(f);
    const int nfcod = Nfcod();
    // A title reads as mode, total and its instalments, each
    // "number:status:value:original:document". A prolonged instalment names the one it came from;
    // a kept one shows "-" and has no document.
    const auto titulos = [nfcod] {
        return RetornaValorSQL(
                   QStringLiteral("select string_agg(concat_ws(' ', cprmodg, cprvt, (select "
                                  "string_agg(concat_ws(':', cprpgcod, cprpgsta, cprpgv, "
                                  "coalesce(cprpgcodo::text, '-'), (select doc_notafiscal from "
                                  "cde join doc on doccod = cdedoccod and docempparcod = "
                                  "cdecprpgcprempparcod where cdecprpgcprempparcod = "
                                  "cprpgcprempparcod and cdecprpgcprcod = cprpgcprcod and "
                                  "cdecprpgcod = cprpgcod)), ',' order by cprpgcod) from cprpg "
                                  "where cprpgcprempparcod = cprempparcod and cprpgcprcod = "
                                  "cprcod)), ' | ' order by cprmodg) from cpr where cprnfcod = "
                                  ":0 and cprempparcod = 5001"),
                   nfcod)
            .AsString();
    };
    // 16,20 / 21,60 / 16,20 with 0,40 each; the other document's own instalment.
    EXPECT_EQ(titulos(), QStringLiteral("NF 55.20 1:D:16.60:-,2:E:16.60:1:4321-2,3:D:22.00:-,"
                                        "4:E:22.00:3:4321-4,5:D:16.60:-,6:E:16.60:5:4321-6 | OD "
                                        "15.00 1:E:15.00:-:4321-1"));
    // The three late days appear as the distance between the new due date and the original one.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select cprpgdvenc::date - cprpgdvenco::date from "
                                             "cprpg join cpr on cprcod = cprpgcprcod and "
                                             "cprempparcod = cprpgcprempparcod where cprnfcod = "
                                             ":0 and cprmodg = 'NF' and cprpgcod = 2"),
                              nfcod)
                  .AsInteger(),
              3);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select (select count(*) from nfpg where nfpgnfcod "
                                             "= :0) || ' ' || (select count(*) from nfod where "
                                             "nfodnfcod = :0)"),
                              nfcod)
                  .AsString(),
              QStringLiteral("3 2"));
    // Another company's title of the same code stays.
    const int titulo = RetornaValorSQL(QStringLiteral("select cprcod from cpr where cprnfcod = :0 "
                                                      "and cprmodg = 'NF'"),
                                       nfcod)
                           .AsInteger();
    // Title codes are numbered by company, so another company can own the same code. The row is
    // made to match on purpose, to show that the deletion filters by company as well as by code.
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdocnum, cprdocserie) values (6742, :0, 'CPF', 6741, 4321, "
                              "'1')"),
               titulo);
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta) values (6742, :0, 1, 10, 'E')"),
               titulo);
    Exclui(f, false);
    EXPECT_EQ(titulos(), QString());
    // The three counts are added: no instalment and no other document of the entry, plus the one
    // instalment of the other company, must give exactly 1.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select (select count(*) from nfpg where nfpgnfcod "
                                             "= :0) + (select count(*) from nfod where nfodnfcod "
                                             "= :0) + (select count(*) from cprpg where "
                                             "cprpgcprempparcod = 6742 and cprpgcprcod = :1)"),
                              VarArrayOf({nfcod, titulo}))
                  .AsInteger(),
              1);
    // Instalments first, then the titles they belong to.
    ExecutaSQL(QStringLiteral("delete from cprpg where cprpgcprempparcod = 6742"));
    ExecutaSQL(QStringLiteral("delete from cpr where cprempparcod = 6742"));
}

// The vendor total V (Σ nfivendor/100 × nfivt) shared by DivideValorParcelas, the first
// instalment taking the remainder: an item of 1000,00 at 2 % gives V 20,00, shared 6,68, 6,66
// and 6,66 over instalments of 300,00, 400,00 and 300,00 (without late days each instalment
// "E" with its document, the entry's number and the instalment's). A second item of 500,00 at 0 %
// adds nothing to V but makes the entry 1500,00: the order's terms then give 450/600/450, and
// instalments of 300/400/300 are refused by the instalments' total.
TEST_F(GravacaoEntradaPedido, VendorRepartidoNasParcelas)
{
    // Round numbers for the sharing: 10 boxes at 100,00 make 1000,00, and the other product 4 ×
    // 125,00 = 500,00. Freight, IPI and ICMS are zero, so the invoice total equals the goods.
    ExecutaSQL(QStringLiteral("update pci set pcivl = 100, pcivlfrete = 0, pcivlipi = 0, "
                              "pci_valor_vbcicms = 0, pcialiqicms = 0 where pcipccod = :0 and "
                              "pciprocod = 6743"),
               pedido_);
    ExecutaSQL(QStringLiteral("update pci set pcivl = 125 where pcipccod = :0 and pciprocod = "
                              "6744"),
               pedido_);
    // An empty `parcelas` keeps the calculated instalments, and an empty `titulo` means that the
    // save is expected to be refused.
    struct TCaso
    {
        const char *nome;
        bool segundoItem;
        std::vector<double> parcelas; // typed over the calculated ones
        QString titulo;               // cprvt and the instalments; empty: refused
    };
    // 20,00 over three is 6,66 with 0,02 left over, and the first instalment takes 20,00 − 2 ×
    // 6,66 = 6,68. Added to 300, 400 and 300 this gives 306,68, 406,66 and 306,66, together
    // 1020,00.
    const TCaso casos[] = {
        {"1000,00 a 2 %",
         false,
         {},
         QStringLiteral("1020.00 1:E:306.68:4321-1 2:E:406.66:4321-2 3:E:306.66:4321-3")},
        {"e 500,00 a 0 %",
         true,
         {},
         QStringLiteral("1520.00 1:E:456.68:4321-1 2:E:606.66:4321-2 3:E:456.66:4321-3")},
        {"e 500,00 a 0 %, parcelas de 300/400/300", true, {300, 400, 300}, QString()},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFormNFPedCompra *f = NovaEntrada();
        Recebe(f, Produto1, 10);
        if (c.segundoItem)
            Recebe(f, Produto2, 4);
        f->tbCalcular->Click();
        NumeraNota(f);
        ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfipprocod"), Produto1));
        f->QueryNFI->Edit();
        f->QueryNFI->FieldByName(QStringLiteral("nfivendor")).SetAsFloat(2);
        f->QueryNFI->Post();
        // The typed values overwrite the calculated ones row by row. With an empty list the loop
        // does not run and the cursor just rests on the first row.
        f->QueryNFPg->First();
        for (double v : c.parcelas) {
            f->QueryNFPg->Edit();
            f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).SetAsFloat(v);
            f->QueryNFPg->Post();
            f->QueryNFPg->Next();
        }
        if (c.titulo.isEmpty()) {
            EsperaMensagem(QStringLiteral("O valor total das parcelas não confere com o valor "
                                          "total da nota fiscal."),
                           MENS_ADVERTENCIA);
            // The instalments add up to 1000,00 against 1500,00, so the checks stop the save
            // before it opens and no invoice is stored.
            f->tbGravar->Click();
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
            EXPECT_EQ(Nfcod(), 0);
        } else {
            Grava(f);
            EXPECT_EQ(RetornaValorSQL(
                          QStringLiteral("select concat_ws(' ', cprvt, string_agg(concat_ws("
                                         "':', cprpgcod, cprpgsta, cprpgv, (select "
                                         "doc_notafiscal from cde join doc on doccod = "
                                         "cdedoccod and docempparcod = cdecprpgcprempparcod "
                                         "where cdecprpgcprempparcod = cprpgcprempparcod and "
                                         "cdecprpgcprcod = cprpgcprcod and cdecprpgcod = "
                                         "cprpgcod)), ' ' order by cprpgcod)) from cpr join "
                                         "cprpg on cprpgcprempparcod = cprempparcod and "
                                         "cprpgcprcod = cprcod where cprnfcod = :0 and cprmodg "
                                         "= 'NF' group by cprvt"),
                          Nfcod())
                          .AsString(),
                      c.titulo);
            Exclui(f, false);
        }
        // Each case starts with a new screen. The refused one leaves its header in insert, and an
        // entry still being typed would get in the way of the next "&Novo".
        delete FormNFPedCompra.data();
    }
}

// Batches: a new one registered with what the entry brings, an existing one grown by it; the
// deletion reduces both and keeps them.
TEST_F(GravacaoEntradaPedido, Lotes)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_controledelote = 'S' where "
                              "confempparcod = 5001"));
    // Movements and balances are removed before the batches they belong to. Batches still named by
    // a stored entry are left alone, as deleting them would break that entry.
    ExecutaSQL(QStringLiteral("delete from estlotemv where estlotemvlotecod in (select lotecod "
                              "from lote where ltprocod = 6743)"));
    ExecutaSQL(QStringLiteral("delete from estlote where estlotelotecod in (select lotecod from "
                              "lote where ltprocod = 6743)"));
    ExecutaSQL(QStringLiteral("delete from lote where ltprocod = 6743 and ltempparcod = 5001 and "
                              "not exists (select 1 from nfilote where nfilotelotecod = lotecod)"));
    // "E1" exists before the entry with 100 units already received, so the growth can be told from
    // a fresh count.
    const int existente =
        RetornaValorSQL(QStringLiteral("insert into lote (ltid, ltnumero, ltprocod, ltempparcod, "
                                       "ltqtdeentrada) values (nextval('seq_lote_id'), 'E1', "
                                       "6743, 5001, 100) returning ltid"))
            .AsInteger();
    TFormNFPedCompra *f = EntradaCalculada();
    ASSERT_TRUE(f->ControleLote());
    f->QueryNFI->First();
    // 3 boxes in the new batch and 1 in the existing one cover the 4 of the item, which the checks
    // demand. The id tells them apart: 0 for the batch to be registered, the stored id for the
    // other.
    const std::tuple<const char *, int, double> linhas[] = {{"N1", 0, 3.0}, {"E1", existente, 1.0}};
    for (const auto &[numero, id, quantidade] : linhas) {
        f->QLote->Append();
        f->QLote->FieldByName(QStringLiteral("ltid")).SetAsInteger(id);
        f->QLote->FieldByName(QStringLiteral("ltnumero")).SetAsString(numero);
        f->QLote->FieldByName(QStringLiteral("ltprocod")).SetAsInteger(Produto1);
        f->QLote->FieldByName(QStringLiteral("ltempparcod")).SetAsInteger(EmpresaTeste);
        f->QLote->Post();
    }

    // The item rows are written after both batches are registered in the entry, and they repeat
    // number, product and id, which is how the save finds the batch of each row.
    for (const auto &[numero, id, quantidade] : linhas) {
        f->QNfiLote->Append();
        auto l = [f](const char *c) -> TField & {
            return f->QNfiLote->FieldByName(QString::fromLatin1(c));
        };
        l("nfiltnumero").SetAsString(numero);
        l("nfiltprocod").SetAsInteger(Produto1);
        l("nfiltuvessegcod").SetAsInteger(0);
        l("nfiltuvemult").SetAsFloat(12);
        l("nfiltid").SetAsInteger(id);
        l("nfiltqtde").SetAsFloat(quantidade);
        f->QNfiLote->Post();
    }
    Grava(f);
    const auto lotes = [] {
        return RetornaValorSQL(QStringLiteral("select string_agg(concat_ws(' ', ltnumero, "
                                              "ltestoque, ltqtdeentrada, (select count(*) from "
                                              "nfilote where nfilotelotecod = lotecod)), ', ' "
                                              "order by ltnumero) from lote where ltprocod = "
                                              "6743 and ltempparcod = 5001"))
            .AsString();
    };
    // In units of 12 to a box: "E1" gets 12 and its entries go from 100 to 112, the new "N1"
    // starts with 36. Each has one row of an entry pointing at it.
    EXPECT_EQ(lotes(), QStringLiteral("E1 12 112 1, N1 36 36 1"));
    Exclui(f, false);
    // The quantities return to what they were before the entry and the batch rows stay, "N1" with
    // zero. The links to the deleted entry are gone.
    EXPECT_EQ(lotes(), QStringLiteral("E1 0 100 0, N1 0 0 0"));
    // The movements stay out of the other programs' counts.
    ExecutaSQL(QStringLiteral("delete from estlotemv where estlotemvlotecod in (select lotecod "
                              "from lote where ltprocod = 6743)"));
}

// A failure late in the posting (the stock update of the item): the reason shown, nothing
// stored, the order still open, the header in insert with what was typed; once the cause is
// gone "&Gravar" stores the entry.
TEST_F(GravacaoEntradaPedido, FalhaDesfazTudo)
{
    // The trigger fails at one value only, 1048, which is the stock after receiving 48 units on
    // 1000. Other updates of the row pass, so the failure lands at the item's stock movement,
    // after the header and other rows were written.
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_falha_est() returns trigger language plpgsql as $$ "
        "begin if new.estqtde = 1048 then raise exception 'Falha forçada no item.'; end if; "
        "return new; end $$"));
    ExecutaSQL(QStringLiteral("drop trigger if exists teste_falha_est on est"));
    ExecutaSQL(QStringLiteral("create trigger teste_falha_est before update on est for each row "
                              "when (new.estprocod = 6743) execute function "
                              "f_teste_falha_est()"));
    TFormNFPedCompra *f = EntradaCalculada();
    // The answer reads the dialog before closing it: the general text has to be there together
    // with the reason given by the database.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) -> TModalResult {
        EXPECT_TRUE(mens.DialogText().contains(
            QStringLiteral("Não foi possível gravar a nota fiscal.\r\n")))
            << mens.DialogText().toStdString();
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Falha forçada no item.")));
        return mrOk;
    });
    f->tbGravar->Click();
    // The trigger is dropped right after the click, so the second save of the same entry can
    // succeed.
    ExecutaSQL(QStringLiteral("drop trigger teste_falha_est on est"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // What was written before the failure must be gone: no invoice, no title, the order still open
    // and the stock at its initial row.
    EXPECT_EQ(f->QueryNF->State(), dsInsert);
    EXPECT_EQ(Nf(f, "nfnum").AsInteger(), 4321);
    EXPECT_EQ(Nfcod(), 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cpr where cprparcod = 6741 and "
                                             "cprdocnum = 4321 and cprempparcod = 5001"))
                  .AsInteger(),
              0);
    EXPECT_TRUE(Pedido().startsWith(QStringLiteral("AA ")));
    EXPECT_EQ(Estoque(Produto1), inicial_);
    // The items are still marked as changed although the first save had sent them to the database.
    // Without that, the second save would write a header without items.
    EXPECT_TRUE(f->QueryNFI->UpdatesPending());
    Grava(f);
    EXPECT_GT(Nfcod(), 0);
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("1048 48 500 48 t 4321 1 2 1"));
    Exclui(f, false);

    // An adjustment: the number its failed posting drew is not spent, the next posting takes it.
    SerieAjuste();
    // The same failure is set up again, since the first part dropped it. An adjustment also moves
    // the stock from 1000 to 1048 and therefore meets the same trigger.
    ExecutaSQL(QStringLiteral("create trigger teste_falha_est before update on est for each row "
                              "when (new.estprocod = 6743) execute function "
                              "f_teste_falha_est()"));
    f = EntradaCalculada();
    Ajuste(f);
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) -> TModalResult {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Falha forçada no item.")));
        return mrOk;
    });
    f->tbGravar->Click();
    ExecutaSQL(QStringLiteral("drop trigger teste_falha_est on est"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Nfcod(), 0);
    // The number was drawn inside the transaction that failed, so the numbering table is back at
    // 40 and the repeated save gets 41, leaving no gap.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select elnfnum from el where elempparcod = 5001 "
                                             "and ellaycod = 6749"))
                  .AsInteger(),
              40);
    Grava(f);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select concat_ws(' ', nfnum, nfserie) from nf "
                                             "where nfcod = :0"),
                              Nfcod())
                  .AsString(),
              QStringLiteral("41 AJ"));
    // An adjustment is stored as updated, so the deletion asks the longer question.
    Exclui(f, true);
    RemoveSerieAjuste();
}

// The deletion's refusals change nothing: a job function other than 1 and 16 for an updated
// entry, stock no longer free, the own form and a settled document (both read again under the
// locks). An excluded entry of the same key keeps its rows when the live one goes.
TEST_F(GravacaoEntradaPedido, RecusasDaExclusao)
{
    // An excluded invoice with the very key the live one will have, number 4321 and series 1, and
    // with an instalment of its own. A deletion that worked by key instead of by code would take
    // that instalment too.
    const int excluida =
        RetornaValorSQL(QStringLiteral("insert into nf (nfnum, nfserie, nfparcod, nfempparcod, "
                                       "nfsta, nfopnfcod, nftipoemissao) values (4321, '1', "
                                       "6741, 5001, 'EX', 6745, 'T') returning nfcod"))
            .AsInteger();
    ExecutaSQL(QStringLiteral("insert into nfpg (nfpgnfcod, nfpgcod, nfpgv) values (:0, 1, 10)"),
               excluida);
    // A production entry ("PA", status "G"): released at once ("SA"), no payables.
    TFormNFPedCompra *f = EntradaCalculada();
    // An entry stored as updated is needed here, because the job function is looked at for those.
    // The production operation gives that status at once.
    Nf(f, "nfopnfcod").SetAsInteger(6750);
    f->AplicaRegrasOperacao();
    Grava(f);
    const int nfcod = Nfcod();
    ASSERT_GT(nfcod, 0);
    const QString postado = Estoque(Produto1);
    const QString questao =
        QStringLiteral("Nota já atualizada!\r\nTem certeza que deseja excluir esta nota fiscal?");
    struct TCaso
    {
        const char *nome, *antes, *depois;
        std::vector<TPergunta> mensagens;
    };
    // The first refusal comes before the question, so just the warning is queued. The other two
    // come after the yes. With 1010 units reserved, taking 48 out of 1048 would leave 1000, less
    // than is promised. The own form is set in the database behind the screen, which still shows
    // the old value.
    const TCaso casos[] = {
        {"função 7",
         "update fun set funfunccod = 7 where funparcod = 6741",
         "update fun set funfunccod = 1 where funparcod = 6741",
         {{"Esta Nota Fiscal já foi atualizada!", MENS_ADVERTENCIA, mrOk}}},
        {"estoque reservado",
         "update est set estqtderes = 1010 where estempparcod = 5001 and "
         "estprocod = 6743",
         "update est set estqtderes = 0 where estempparcod = 5001 and estprocod = 6743",
         {{"Tem certeza que deseja excluir esta nota fiscal?", MENS_CONFIRMACAO, mrYes},
          {"Verifique quais desses estão reservando a mercadoria e tente novamente.",
           MENS_ADVERTENCIA, mrOk}}},
        {"próprio formulário",
         "update nf set nf_p_form = 'S' where nfsta <> 'EX' and nfparcod "
         "= 6741",
         "update nf set nf_p_form = 'N' where nfsta <> 'EX' and nfparcod = 6741",
         {{"Tem certeza que deseja excluir esta nota fiscal?", MENS_CONFIRMACAO, mrYes},
          {"Ocorreu erro ao tentar excluir nota.\r\nNão é possível excluir uma nota impressa "
           "em próprio formulário nessa rotina.",
           MENS_ADVERTENCIA, mrOk}}},
    };
    // Each round spoils one condition, tries the deletion, repairs the condition and then checks
    // that the invoice and its stock are as they were.
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QString::fromUtf8(c.antes));
        Responde(c.mensagens);
        f->tbExcluir->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        ExecutaSQL(QString::fromUtf8(c.depois));
        EXPECT_EQ(Nfcod(), nfcod);
        EXPECT_EQ(Estoque(Produto1), postado);
    }
    // With the three conditions repaired the same entry is deleted, which shows that the refusals
    // left it in working order.
    Exclui(f, true);
    EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 0, 2), QStringLiteral("1000 0 500"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nfsta || ' ' || (select count(*) from nfpg "
                                             "where nfpgnfcod = nfcod) from nf where nfcod = :0"),
                              excluida)
                  .AsString(),
              QStringLiteral("EX 1"));
    ExecutaSQL(QStringLiteral("delete from nfpg where nfpgnfcod = :0"), excluida);

    // A settled document of the entry's title refuses, read under its lock.
    f = EntradaCalculada();
    // The deletion above reopened the order, so a new entry can be made from it. This one is an
    // ordinary purchase with payables, and so has documents that can be settled.
    Grava(f);
    // Just the first document of the title is marked settled; one is enough to keep the whole
    // entry.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod = (select min(cdedoccod) "
                              "from cde join cpr on cprcod = cdecprpgcprcod and cprempparcod = "
                              "cdecprpgcprempparcod where cprnfcod = :0)"),
               Nfcod());
    Responde({{"Tem certeza que deseja excluir esta nota fiscal?", MENS_CONFIRMACAO, mrYes},
              {"Ocorreu erro ao tentar excluir nota.\r\nNão é possível excluir essa nota fiscal "
               "pois o financeiro já foi alterado.",
               MENS_ADVERTENCIA, mrOk}});
    f->tbExcluir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_GT(Nfcod(), 0);
    EXPECT_EQ(Pedido(), QStringLiteral("FT 3 48.00 4 0 0"));
    // The status returns to its former value, and the deletion refused before now goes through.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'LA' where docsta = 'BA' and doccod in "
                              "(select cdedoccod from cde join cpr on cprcod = cdecprpgcprcod "
                              "and cprempparcod = cdecprpgcprempparcod where cprnfcod = :0)"),
               Nfcod());
    Exclui(f, false);
}

// The posting's round trips do not grow with the items: one received line or two, the same;
// with batch control, each line in a new batch, the same again.
TEST_F(GravacaoEntradaPedido, ViagensNaoCrescemComOsItens)
{
    for (const bool lotes : {false, true}) {
        SCOPED_TRACE(lotes ? "com lotes" : "sem lotes");
        ExecutaSQL(QStringLiteral("update conf set conf_usa_controledelote = :0 where "
                                  "confempparcod = 5001"),
                   QString::fromLatin1(lotes ? "S" : "N"));
        delete FormNFPedCompra.data(); // the screen reads the setting when it opens
        // The count of round trips for one line and for two lines, compared at the end of each
        // setting.
        std::vector<quint64> viagens;
        for (int linhas = 1; linhas <= 2; ++linhas) {
            TFormNFPedCompra *f = NovaEntrada();
            Recebe(f, Produto1, 4);
            if (linhas == 2)
                Recebe(f, Produto2, 2);
            f->tbCalcular->Click();
            NumeraNota(f);
            if (lotes) {
                EXPECT_TRUE(f->ControleLote());
                // Each item gets one new batch that covers its whole quantity, so the batch check
                // passes. The number carries the product's code, "V6743" or "V6744", which makes
                // the batches easy to find in the clean-up.
                for (f->QueryNFI->First(); !f->QueryNFI->Eof(); f->QueryNFI->Next()) {
                    auto item = [f](const char *c) -> TField & {
                        return f->QueryNFI->FieldByName(QString::fromLatin1(c));
                    };
                    const int produto = item("nfipprocod").AsInteger();
                    const QString numero = QStringLiteral("V%1").arg(produto);
                    f->QLote->Append();
                    f->QLote->FieldByName(QStringLiteral("ltid")).SetAsInteger(0);
                    f->QLote->FieldByName(QStringLiteral("ltnumero")).SetAsString(numero);
                    f->QLote->FieldByName(QStringLiteral("ltprocod")).SetAsInteger(produto);
                    f->QLote->FieldByName(QStringLiteral("ltempparcod")).SetAsInteger(EmpresaTeste);
                    f->QLote->Post();
                    f->QNfiLote->Append();
                    auto l = [f](const char *c) -> TField & {
                        return f->QNfiLote->FieldByName(QString::fromLatin1(c));
                    };
                    l("nfiltnumero").SetAsString(numero);
                    l("nfiltprocod").SetAsInteger(produto);
                    l("nfiltuvessegcod").SetAsInteger(0);
                    l("nfiltuvemult").SetAsFloat(item("nfipuvemult").AsFloat());
                    l("nfiltid").SetAsInteger(0);
                    l("nfiltqtde").SetAsFloat(item("nfiqtde").AsFloat());
                    f->QNfiLote->Post();
                }
            }
            // The checks and the header's post into its cache are not counted.
            try {
                f->QueryNFBeforePost();
            } catch (const EAbort &) {
                ADD_FAILURE() << "checks refused";
            }
            f->QueryNF->Post();
            // The counter is read on both sides of QueryNFAfterPost, so what is measured is the
            // writing of the entry and not the steps before it.
            const quint64 antes = dbvux().RoundTrips();
            f->QueryNFAfterPost();
            viagens.push_back(dbvux().RoundTrips() - antes);
            f->QueryNFAfterScroll();
            // The stored items and batches are counted, so that an equal number of round trips
            // cannot come from a second line that was not written.
            EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nfi where nfinfcod = "
                                                     ":0"),
                                      Nfcod())
                          .AsInteger(),
                      linhas);
            EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nfilote where "
                                                     "nfilotenfcod = :0"),
                                      Nfcod())
                          .AsInteger(),
                      lotes ? linhas : 0);
            // The deletion reopens the order and clears the supplier's invoice, which lets the
            // second round use the same order and number.
            Exclui(f, false);
        }
        // The lower limit guards the comparison after it: two counts of zero, from a save that did
        // nothing, would be equal as well.
        EXPECT_GT(viagens[0], 5u);
        EXPECT_EQ(viagens[0], viagens[1]);
    }
    ExecutaSQL(QStringLiteral("delete from estlotemv where estlotemvlotecod in (select lotecod "
                              "from lote where ltnumero in ('V6743', 'V6744'))"));
}

// A number apart from that of the lock test, so stations of the two tests cannot release each
// other.
constexpr int BarreiraGravacaoEntrada = 74243;

// A workstation of the concurrency test (a child process): a new entry numbered ORVALEK_NUMERO
// against the order ORVALEK_PEDIDO receiving 2 packages of each of its lines, its items listed in
// the order of ORVALEK_PRODUTOS, posted with "&Gravar" at the barrier; prints "OK" when the entry
// stands, else the message the posting showed.
TEST(GravacaoEntradaEstacao, Estacao)
{
    // Skips itself in a normal run, as the other workstation does: the work is only for a child
    // process that was given a database.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    // There is no fixture in this test, so the dialog script and the connection are made here.
    // Script failures are silenced because the parent judges the outcome by the text reported at
    // the end.
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, Fornecedor);
    QString resultado;
    try {
        // The screen is created directly, without the menu: the registry of screens is filled by
        // the fixture's SetUp, which does not run here.
        auto *f = new TFormNFPedCompra;
        f->Show();
        const int pedido = qEnvironmentVariableIntValue("ORVALEK_PEDIDO");
        dialogs.AnswerForm("TFormL2", [pedido](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            d.Consulta()->Locate(QStringLiteral("pccod"), pedido);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        f->tbNovo->Click();
        // Each line receives 2 of its packages, so each product takes part in the save and its
        // stock row has to be locked.
        for (f->QueryPCI->First(); !f->QueryPCI->Eof(); f->QueryPCI->Next()) {
            f->QueryPCI->Edit();
            f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).SetAsFloat(2);
            f->QueryPCI->Post();
        }
        f->tbCalcular->Click();
        // Each product's item taken out and appended again, in the listed order.
        for (const QString &p : qEnvironmentVariable("ORVALEK_PRODUTOS").split(u',')) {
            if (!f->QueryNFI->Locate(QStringLiteral("nfipprocod"), p.toInt()))
                throw Exception(QStringLiteral("item do produto ") + p +
                                QStringLiteral(" ausente"));
            // The values are copied out before the row is deleted, as the fields refer to the
            // current record and would then show another one.
            QList<Variant> valores;
            for (int i = 0; i < f->QueryNFI->FieldCount(); ++i)
                valores << f->QueryNFI->Fields(i).Value();
            f->QueryNFI->Delete();
            f->QueryNFI->Append();
            // Calculated fields work themselves out and cannot be written, so they are skipped
            // when the row is filled again.
            for (int i = 0; i < f->QueryNFI->FieldCount(); ++i)
                if (!f->QueryNFI->Fields(i).Calculated())
                    f->QueryNFI->Fields(i).SetValue(valores[i]);
            f->QueryNFI->Post();
        }
        const QDate hoje = DataHoraServidor().date();
        const auto nf = [f](const char *c) -> TField & {
            return f->QueryNF->FieldByName(QString::fromLatin1(c));
        };
        nf("nfnum").SetAsInteger(qEnvironmentVariableIntValue("ORVALEK_NUMERO"));
        nf("nfserie").SetAsString(QStringLiteral("1"));
        nf("nfdemi").SetAsDateTime(QDateTime(hoje.addDays(-5), QTime(0, 0)));
        nf("nfdsai").SetAsDateTime(QDateTime(hoje.addDays(-2), QTime(0, 0)));
        // A message at this point means the save was refused, and its text becomes the result.
        // Without a message the result stays empty and is decided from the header's state.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&resultado](TForm &mens) {
            resultado = mens.DialogText();
            return mrOk;
        });
        // The barrier stands after the whole entry has been prepared, so what runs at the same
        // time in both processes is the save itself.
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraGravacaoEntrada);
        f->tbGravar->Click();
        if (resultado.isEmpty())
            resultado = f->QueryNF->State() == dsBrowse ? QStringLiteral("OK")
                                                        : QStringLiteral("não gravada");
        delete f;
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations posting at once entries of products {1, 2, 3} and {3, 2, 1} against two
// orders: the posting takes the stock rows in product order, so both commit, each order is
// received and the stock has both entries. Then both against one order: one stores its entry,
// the other is refused.
TEST_F(GravacaoEntradaPedido, DuasEstacoesProdutosEmOrdemInversa)
{
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (6758, 'PINO PEDIDO') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) values (5001, 6758) on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 1000, estqtdebloq = 0 where estempparcod "
                              "= 5001 and estprocod = 6758"));
    // Two orders serve the first round, one for each station, and the third is kept for the round
    // in which both want the same one.
    std::vector<int> pedidos;
    for (int i = 0; i < 3; ++i) {
        const int pedido =
            RetornaValorSQL(QStringLiteral("insert into pc (pcempparcod, pcsta, pcforparcod, "
                                           "pcopnfcod, pctipofrete, pccadhorario) values (5001, "
                                           "'AA', 6741, 6745, 'F', '2029-12-01 10:00') returning "
                                           "pccod"))
                .AsInteger();
        // Three products of 4 units at 10,00, with a factor of 1, so packages and units are the
        // same number. The total of 120,00 equals the single term.
        ExecutaSQL(QStringLiteral("insert into pci (pcipcempparcod, pcipccod, pciprocod, "
                                  "pciuveun, pciuvemult, pciqtde, pcivl, pcivlfrete, pcivlipi, "
                                  "pci_valor_vbcicms, pcialiqicms) values (5001, :0, 6743, 'UN', "
                                  "1, 4, 10, 0, 0, 0, 0), (5001, :0, 6744, 'UN', 1, 4, 10, 0, 0, "
                                  "0, 0), (5001, :0, 6758, 'UN', 1, 4, 10, 0, 0, 0, 0)"),
                   pedido);
        ExecutaSQL(QStringLiteral("insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, "
                                  "pcpgtccod, pcpgdtvenc) values (5001, :0, 1, 120, 6747, "
                                  "'2030-01-10')"),
                   pedido);
        pedidos.push_back(pedido);
    }
    // The stations differ in order, invoice number and the sequence of their products. With
    // separate orders, the stock rows of the three products are what they compete for.
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("GravacaoEntradaEstacao.Estacao"), BarreiraGravacaoEntrada,
        {{{QStringLiteral("ORVALEK_PEDIDO"), QString::number(pedidos[0])},
          {QStringLiteral("ORVALEK_NUMERO"), QStringLiteral("4401")},
          {QStringLiteral("ORVALEK_PRODUTOS"), QStringLiteral("6743,6744,6758")}},
         {{QStringLiteral("ORVALEK_PEDIDO"), QString::number(pedidos[1])},
          {QStringLiteral("ORVALEK_NUMERO"), QStringLiteral("4402")},
          {QStringLiteral("ORVALEK_PRODUTOS"), QStringLiteral("6758,6744,6743")}}});
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("OK"), QStringLiteral("OK")}))
        << resultados.join(u'|').toStdString();
    // Each entry's items in the order its station listed them.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(nfnum || ':' || items, ' ' order "
                                             "by nfnum) from (select nfnum, string_agg("
                                             "nfiprocod::text, ',' order by nfiseq) items from nf "
                                             "join nfi on nfinfcod = nfcod where nfparcod = 6741 "
                                             "and nfempparcod = 5001 and nfsta <> 'EX' group by "
                                             "nfnum) e"))
                  .AsString(),
              QStringLiteral("4401:6743,6744,6758 4402:6758,6744,6743"));
    // 1000 plus 2 units from each of the two entries. Had one overwritten the other's update, 1002
    // would appear.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(estprocod || ':' || estqtde, ' ' "
                                             "order by estprocod) from est where estempparcod = "
                                             "5001 and estprocod in (6743, 6744, 6758)"))
                  .AsString(),
              QStringLiteral("6743:1004 6744:1004 6758:1004"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(distinct pcsta, ',') from pc where "
                                             "pccod in (:0, :1)"),
                              VarArrayOf({pedidos[0], pedidos[1]}))
                  .AsString(),
              QStringLiteral("FT"));

    // Both against one order: one entry stored, the other refused under the order's lock.
    const QMap<QString, QString> estacao = {
        {QStringLiteral("ORVALEK_PEDIDO"), QString::number(pedidos[2])},
        {QStringLiteral("ORVALEK_PRODUTOS"), QStringLiteral("6743,6744,6758")}};
    // The two settings are copies that differ in the invoice number alone. With equal numbers the
    // loser could be refused as a duplicate invoice, and the lock on the order would not be
    // tested.
    QMap<QString, QString> outra = estacao;
    outra.insert(QStringLiteral("ORVALEK_NUMERO"), QStringLiteral("4404"));
    QMap<QString, QString> uma = estacao;
    uma.insert(QStringLiteral("ORVALEK_NUMERO"), QStringLiteral("4403"));
    const QStringList mesmoPedido = estacoes_teste::RodaEstacoes(
        QStringLiteral("GravacaoEntradaEstacao.Estacao"), BarreiraGravacaoEntrada, {uma, outra});
    ASSERT_EQ(mesmoPedido.size(), 2);
    // Either station may be first, so the results are counted and not compared by position.
    EXPECT_EQ(mesmoPedido.filter(QStringLiteral("OK")).size(), 1)
        << mesmoPedido.join(u'|').toStdString();
    EXPECT_EQ(
        mesmoPedido.filter(QStringLiteral("Este pedido de compra não está mais em aberto.")).size(),
        1)
        << mesmoPedido.join(u'|').toStdString();
    // The items are counted by distinct invoice: the refused entry must not have left rows behind.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(distinct nfinfcod) from nfi where "
                                             "nfippcod = :0"),
                              pedidos[2])
                  .AsInteger(),
              1);
}

// "&Imprimir" of an entry against an order, as the entry screen prints: nothing on screen says
// there is nothing to print; "Impressora Jato de Tinta" gives the page report with the company,
// the supplier's own address, "FOB" for the order's freight "F", the operation, who entered it,
// the items and the instalments typed against the order; "Impressora Matricial" hands the draft
// print the entry's key, the port and the goods receipt's flags, the button disabled meanwhile.
TEST_F(GravacaoEntradaPedido, ImpressaoDaEntrada)
{
    using namespace impressao_entrada_teste;
    EnderecoEmpresaTeste();
    // The supplier's address is filled in because the report has to print it, and the texts
    // expected below depend on it.
    ExecutaSQL(QStringLiteral("update par set parmuncod = 5999, parrua = 'RUA DO FORNECEDOR 7', "
                              "parbai = 'CENTRO', parcep = '13010000' where parcod = 6741"));
    // A user row is added only when the party has none, so its login may be an older one. The
    // draft print's answer therefore reads the login back from the table.
    ExecutaSQL(QStringLiteral("insert into usu (usulogin, usufunparcod) select 'compras', 6741 "
                              "where not exists (select 1 from usu where usufunparcod = 6741)"));
    // Collects the page reports instead of printing them. It is declared before the first
    // "&Imprimir" so that an unwanted report of the empty screen would be seen too.
    TRelatoriosGravados relatorios;
    AcaoItemMenuClassico(QStringLiteral("ComPedEntPedCompra"))();
    TFormNFPedCompra *f = FormNFPedCompra.data();
    f->show();
    // The second argument is the position in the printer question: 1 is the inkjet printer, 0 the
    // matrix one.
    RespondeTipo(dialogs, 1);
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    f->tbImprimir->Click();
    EXPECT_TRUE(relatorios.Lista.isEmpty());
    // The button has to be usable again after the message, since the printing turns it off while
    // it runs.
    EXPECT_TRUE(f->tbImprimir->Enabled());

    f = EntradaCalculada();
    Grava(f);
    const int nfcod = Nfcod();
    RespondeTipo(dialogs, 1);
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(f->TipoImpressora(), QStringLiteral("JATO"));
    EXPECT_TRUE(f->tbImprimir->Enabled());
    ASSERT_EQ(relatorios.Lista.size(), 1);
    // The text is taken out of the finished PDF, so the checks see what the reader of the page
    // would see, formats and labels included.
    const QString texto = relatorios.TextoPdf(0, QStringLiteral("NotaFiscal_pedido.RAV"));
    ContemTextos(texto, {"EMPRESA TESTE", "AV. BRASIL 500, GUANABARA, Campinas-SP",
                         "FORNECEDOR PEDIDO", "55666777000188", "RUA DO FORNECEDOR 7, CENTRO",
                         "Campinas-SP CEP:13010000", "Nota: 4321", "Frete: FOB",
                         "6745 - COMPRA PEDIDO", "Lançado por: FORNECEDOR PEDIDO", "DUPLICATA"});
    // The header as this screen wrote it (its names of the column pairs) and the item's line.
    EXPECT_TRUE(texto.contains(
        RetornaValorSQL(QStringLiteral("select 'Emissão: ' || to_char(nfdemi, 'DD/MM/YYYY') || "
                                       "' Entrada: ' || to_char(nfdsai, 'DD/MM/YYYY') from nf "
                                       "where nfcod = :0"),
                        nfcod)
            .AsString()))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("1 +6743 .* 4 +12,0000 +48,00"))))
        << texto.toStdString();
    // Every instalment typed against the order, with its due date and value, and the total.
    const auto parcelas = AbreConsultaSQL(
        QStringLiteral("select to_char(nfpgdvenc, 'DD/MM/YYYY') as venc, nfpgv::float8 as v from "
                       "nfpg where nfpgnfcod = :0 order by nfpgcod"),
        nfcod);
    // The due dates depend on the day of the run, so the expected texts are read from the stored
    // instalments and formatted the way the report does it.
    EXPECT_EQ(parcelas->RecordCount(), 3);
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        for (const QString &valor :
             {parcelas->FieldByName(QStringLiteral("venc")).AsString(),
              FormatFloat(QStringLiteral("#,##0.00"),
                          parcelas->FieldByName(QStringLiteral("v")).AsFloat())})
            EXPECT_TRUE(texto.contains(valor)) << valor.toStdString();
    EXPECT_TRUE(texto.contains(
        QStringLiteral("Valor Total: ") +
        FormatFloat(QStringLiteral("#,##0.00"),
                    RetornaValorSQL(QStringLiteral("select nfvl from nf where nfcod = :0"), nfcod)
                        .AsFloat())))
        << texto.toStdString();

    // The draft recorder gets a function that finds the button, not its state, so it can look at
    // the button at the moment of printing and see it disabled.
    TRascunhoGravado rascunho([f] { return f->tbImprimir; });
    RespondeTipo(dialogs, 0);
    RespondeImpressora(dialogs,
                       RetornaValorSQL(QStringLiteral("select upper(usulogin) from usu where "
                                                      "usufunparcod = 6741"))
                               .AsString() +
                           QStringLiteral(",n prepare a impressora:"));
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(f->TipoImpressora(), QStringLiteral("MATRICIAL"));
    rascunho.ConfereEntrada(4321, Fornecedor, EmpresaTeste);
    EXPECT_TRUE(f->tbImprimir->Enabled());
    // Still the one report from before: the draft print goes its own way and adds no page report.
    EXPECT_EQ(relatorios.Lista.size(), 1);
    Exclui(f, false);
}

} // namespace entrada_pedido_compra
