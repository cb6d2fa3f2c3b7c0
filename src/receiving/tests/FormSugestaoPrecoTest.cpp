// "Sugestão de Preço": the item calculation as a table, the selection of entries and items, the
// refusals, the text print against golden bytes, the landscape page report read back and the
// red rows of the item grid.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormSugestao_Preco.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "sales/FormEscolheImpr.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace sugestao_teste {

// The item calculation: the formulas, the price book without a row, the threshold measured on
// the entry cost for a rise and on the stock cost for a fall, costs equal to the cent, and the
// expenses that reach 100 %.
TEST(CalculaSugestaoPreco, TabelaDeCasos)
{
    // The fixed company expense is left at its default, so S is 5 commission + 5 freight + 7
    // effective rate + 3 federal taxes = 20. Figures without a remark below follow from this sum.
    TDadosSugestaoPreco base;
    base.CustoEntrada = 100;
    base.CustoEstoque = 100;
    base.PercComissao = 5;
    base.PercFrete = 5;
    base.AliqEfetiva = 7;
    base.AliqPIS = 1;
    base.AliqCOFINS = 1.5;
    base.AliqIPI = 0.5;
    base.MargemIdeal = 10;
    base.PrecoFuturo = 150;
    const TSugestaoPrecoItem r = CalculaSugestaoPreco(base, 10);
    // PIS, COFINS and IPI are added into one federal percentage: 1 + 1.5 + 0.5.
    EXPECT_DOUBLE_EQ(r.PercFederal, 3);
    // The expenses are a share of the selling price, not of the cost, so the cost is divided by
    // what they leave: 100 / (1 - 0.20) = 125. Adding 20 % to the cost would give 120.
    EXPECT_DOUBLE_EQ(r.PMZ, 125);                // S = 20
    EXPECT_DOUBLE_EQ(r.VlVendaIdeal, 100 / 0.7); // S + 10
    // The cost is taken as a percentage of the future price, 100 / 150 = 66.67 %, and S is added.
    // What is left is the margin, about 13.33 %.
    EXPECT_NEAR(r.MargFuturo, 100 - (100 / 1.5 + 20), 1e-9);
    EXPECT_DOUBLE_EQ(r.MargAtual, 0); // no current price
    EXPECT_FALSE(r.Destacar);
    // At the ideal price the margin is the ideal margin.
    TDadosSugestaoPreco ideal = base;
    // This checks that the price and margin formulas are inverses: at 142.857 the cost is 70 % of
    // the price, and 100 - (70 + 20) gives back the margin of 10. A change to one formula alone
    // breaks it.
    ideal.PrecoAtual = r.VlVendaIdeal;
    EXPECT_NEAR(CalculaSugestaoPreco(ideal, 10).MargAtual, 10, 1e-9);

    // The divisor is the larger of the two costs. From 10 to 11 the rise is 1 / 11 = 9.09 % and
    // stays under 10, while on the stock cost it would be 10 % and be highlighted. From 10 to 9
    // the fall is 1 / 10 = 10 %, which shows that reaching the limit is enough. With one cost at
    // zero the difference is 100 %.
    struct Caso
    {
        const char *nome;
        double entrada, estoque, limite;
        bool destacar;
    } casos[] = {{"igual ao centavo", 10.004, 10.00, 0, false},
                 {"alta de 9,09 % sobre a entrada", 11, 10, 10, false},
                 {"queda de 10 % sobre o estoque", 9, 10, 10, true},
                 {"limite 0 com diferenca", 10.01, 10, 0, true},
                 {"limite 0 sem diferenca", 10, 10, 0, false},
                 {"estoque sem custo", 5, 0, 10, true},
                 {"entrada sem custo", 0, 5, 10, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Only the two costs are filled in, so the expenses stay at their defaults and the flag
        // depends on the cost comparison alone.
        TDadosSugestaoPreco d;
        d.CustoEntrada = c.entrada;
        d.CustoEstoque = c.estoque;
        EXPECT_EQ(CalculaSugestaoPreco(d, c.limite).Destacar, c.destacar);
    }
    // No price row: commission, margin and prices 0; the ideal price is the zero-margin one.
    TDadosSugestaoPreco semPreco;
    // With 20 % of freight as the only expense the zero-margin price is 50 / 0.80 = 62.50. The
    // ideal price must equal it because no margin is added.
    semPreco.CustoEntrada = 50;
    semPreco.CustoEstoque = 50;
    semPreco.PercFrete = 20;
    const TSugestaoPrecoItem s = CalculaSugestaoPreco(semPreco, 10);
    EXPECT_DOUBLE_EQ(s.VlVendaIdeal, s.PMZ);
    EXPECT_DOUBLE_EQ(s.MargAtual, 0);
    EXPECT_DOUBLE_EQ(s.MargFuturo, 0);
    // Expenses of 100 % (or with the margin): no price, the row highlighted.
    for (const double margem : {0.0, 30.0}) {
        TDadosSugestaoPreco d = semPreco;
        // The two rounds reach the limit in different ways. Freight of 100 leaves nothing to
        // divide by, so both prices are 0. Freight of 80 still gives a PMZ of 50 / 0.20 = 250, but
        // with the margin of 30 the sum is 110 and only the ideal price becomes 0.
        d.PercFrete = margem == 0 ? 100 : 80;
        d.MargemIdeal = margem;
        const TSugestaoPrecoItem x = CalculaSugestaoPreco(d, 10);
        // A division by zero would give infinity here rather than stop the program, so the values
        // are checked for being finite before they are compared.
        EXPECT_TRUE(std::isfinite(x.PMZ) && std::isfinite(x.VlVendaIdeal));
        EXPECT_DOUBLE_EQ(x.VlVendaIdeal, 0);
        EXPECT_EQ(x.PMZ == 0, margem == 0);
        // Both costs are 50, so the highlight can only come from the expenses, not from a
        // difference in cost.
        EXPECT_TRUE(x.Destacar);
    }
    // The threshold typed.
    const std::pair<const char *, double> limites[] = {
        {"10", 10}, {"7,5", 7.5}, {"", 0}, {"abc", 0}, {" 3 ", 3}};
    for (const auto &[texto, valor] : limites)
        EXPECT_DOUBLE_EQ(LimiteDestaqueSugestao(QString::fromLatin1(texto)), valor) << texto;
}

// These codes are repeated as literals in the SQL of SetUpTestSuite and in the clean-up of SetUp,
// so a change here must be made there too. Livro belongs to company 5001 and LivroOutraEmpresa to
// company 7390.
constexpr int Fornecedor = 7301, OutroFornecedor = 7302, Usuario = 7303, Livro = 731,
              LivroOutraEmpresa = 732, Compra = 7320;

// The fixture splits its data in two. Registers, products, taxes and prices are inserted once for
// the suite and stay, while entries with their items, payables and freight documents are removed
// before each test and created by the test itself.
class FormSugestaoPrecoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The inserts skip rows that already exist, so the suite can run again on the same
        // database. The stock rows are the exception: they are overwritten on conflict, because
        // the costs of 10 and the tax data in them decide the expected figures. Rows that others
        // refer to come earlier in the list.
        for (const char *sql :
             {"insert into mun (muncod, mundes, munufsigla) values (7399, 'RIBEIRAO', 'SP') "
              "on conflict do nothing",
              "update par set parmuncod = 7399 where parcod = 5001",
              "insert into regtrib (regtribcod, regtribdes) values (7390, 'REGIME SUGESTAO') "
              "on conflict do nothing",
              "update emp set empregtribcod = 7390, emppercdespfixa = 5 where empparcod = 5001",
              "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
              "cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) values ('01', 7390, 1, 2) on "
              "conflict do nothing",
              "insert into par (parcod, pardes, parcnpjcpf) values (7301, 'FORNECEDOR "
              "SUGESTAO', '44555666000160'), (7302, 'TRANSPORTES LIGEIRO', "
              "'44555666000240'), (7303, 'COMPRADOR', '12345678909'), (7390, 'OUTRA "
              "EMPRESA', '11222333000262') on conflict do nothing",
              "insert into forn (forparcod) values (7301), (7302) on conflict do nothing",
              "insert into emp (empparcod) values (7390) on conflict do nothing",
              "insert into usu (usulogin, usufunparcod) select 'compras', 7303 where not "
              "exists (select 1 from usu where usufunparcod = 7303)",
              "insert into pro (procod, prodes, proref, proncm, proembmaster) values (7311, "
              "'ARROZ SUGESTAO', 'R7311', '10063021', 10), (7312, 'FEIJAO SUGESTAO', "
              "'R7312', '07133319', 20), (7313, 'MILHO SEM PRECO', 'R7313', '10059010', 1) on "
              "conflict do nothing",
              "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
              "uvedispentr) values (73111, 7311, 'P', 'FARDO', 'FD', 12, 'S'), (73121, 7312, "
              "'P', 'SACO', 'SC', 30, 'S'), (73131, 7313, 'P', 'SACO', 'SC', 20, 'S') on "
              "conflict do nothing",
              "insert into est (estempparcod, estprocod, estcstpiscofinscod, estcustoreal, "
              "estaliqipi) values (5001, 7311, '01', 10, 1), (5001, 7312, '01', 10, 0), "
              "(5001, 7313, '01', 10, 0) on conflict (estempparcod, estprocod) do update set "
              "estcstpiscofinscod = excluded.estcstpiscofinscod, estcustoreal = "
              "excluded.estcustoreal, estaliqipi = excluded.estaliqipi",
              "insert into lp (lpcod, lpdes, lpuf, lppercfrete, lpempparcod) values (731, "
              "'TABELA SP', 'SP', 2, 5001), (732, 'TABELA OUTRA', 'SP', 0, 7390) on conflict "
              "do nothing",
              "insert into gt (gtcod, gtaliqefet) values (7301, 12) on conflict do nothing",
              "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
              "values (7390, 'SP', 'SP', '10063021', 7301) on conflict do nothing",
              "insert into preco (precolpcod, precoprocod, precoperccom, precomargideal, "
              "precovlvendaatual, precovlvendafuturo) values (731, 7311, 3, 10, 15, 16), "
              "(731, 7312, 0, 20, 0, 0) on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('TR', "
              "'TRANSFERENCIA'), ('DC', 'DEVOLUCAO'), ('DF', 'DEVOLUCAO FORNECEDOR'), ('DO', "
              "'DOACAO'), ('AJ', 'AJUSTE') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
              "values (7320, 'COMPRA SUGESTAO', 'E', 'CO', 'G', 'A'), (7321, 'TRANSF "
              "SUGESTAO', 'E', 'TR', 'G', 'A'), (7322, 'DEVOL SUGESTAO', 'E', 'DC', 'G', 'A'), "
              "(7323, 'DEVFOR SUGESTAO', 'E', 'DF', 'G', 'A'), (7324, 'DOACAO SUGESTAO', 'E', "
              "'DO', 'G', 'A'), (7325, 'AJUSTE SUGESTAO', 'E', 'AJ', 'G', 'A'), (7326, 'VENDA "
              "SUGESTAO', 'S', 'CO', 'G', 'A'), (7327, 'COMPRA CANCELADA', 'E', 'CO', 'C', "
              "'A') on conflict do nothing",
              "insert into tc (tccod, tcdes) values (7301, 'BOLETO') on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The screen register is emptied and filled again so that it holds the receiving screens
        // when Abre looks up its opening function by name.
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        Sessao.CodigoUsuario = Usuario;
        // Children go before parents: instalments, payables, freight documents and items, and the
        // entries last. The payables are found by the code range 7300 to 7399, which is the range
        // NotaCompleta generates, and the rest by the two supplier codes.
        for (const char *sql :
             {"delete from cprpg where cprpgcprempparcod = 5001 and cprpgcprcod between 7300 and "
              "7399",
              "delete from cpr where cprempparcod = 5001 and cprcod between 7300 and 7399",
              "delete from nfod where nfodnfparcod in (7301, 7302)",
              "delete from nfi where nfinfparcod in (7301, 7302)",
              "delete from nf where nfparcod in (7301, 7302)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        // The form goes before the base class takes down its environment. A test that never opened
        // the form leaves a null pointer here, and deleting null does nothing.
        delete FormSugestao_Preco.data();
        ValidacaoTest::TearDown();
    }

    // An entry registered at `lancamento`; its code.
    static int Nota(int numero, int operacao, const char *status, const char *lancamento,
                    int fornecedor = Fornecedor, double valor = 250)
    {
        // The issue date is the same for all entries made here and only the registration time
        // varies, so a test that selects by period is measuring nfcadhorario. The generated nfcod
        // is returned because the items, payables and freight documents are attached by it.
        return RetornaValorSQL(
                   QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                                  "nfdtemi, nfopnfcod, nfcadhorario, nfvl, nftipoemissao) values "
                                  "(5001, :0, :1, '1', :2, '2026-04-09', :3, :4, :5, 'T') "
                                  "returning nfcod"),
                   VarArrayOf({fornecedor, numero, QString::fromLatin1(status), operacao,
                               QDateTime::fromString(QString::fromLatin1(lancamento),
                                                     QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                               valor}))
            .AsInteger();
    }

    static void Item(int nfcod, int seq, int produto, double custo)
    {
        // The entry's key columns are copied from nf by the select, so they cannot disagree with
        // the parent row. If nfcod does not exist, the select finds nothing and no item is
        // inserted.
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfinfempparcod, "
                                  "nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, "
                                  "nfiuvedes, nfiqtde, nfiuvemult, nfivl, nfivlunit, "
                                  "nficustoreal) select nfcod, :0, 5001, nfparcod, nfnum, "
                                  "nfserie, :1, :2, 'FARDO', 4, 12, 100, 25, :3 from nf where "
                                  "nfcod = :4"),
                   VarArrayOf({seq, produto, produto * 10 + 1, custo, nfcod}));
    }

    // The entry of the tests: three items (a rise under the threshold, a fall at it, a product
    // without a price row), two instalments and a freight document.
    static int NotaCompleta(int numero, const char *lancamento = "2026-04-10 10:00:00")
    {
        const int nfcod = Nota(numero, Compra, "NA", lancamento);
        // Against the stock cost of 10, these costs are a rise of 9.09 %, a fall of exactly 10 %,
        // and a difference that disappears when rounded to the cent.
        Item(nfcod, 1, 7311, 11);
        Item(nfcod, 2, 7312, 9);
        Item(nfcod, 3, 7313, 10.004);
        // The last two digits of the entry number choose the payable's code: 9301 gives 7301 and
        // 9302 gives 7302. Two entries in one test must therefore not end in the same two digits.
        const int cpr = 7300 + numero % 100;
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprnfcod) values (5001, :0, 'CPF', 7301, :1)"),
                   VarArrayOf({cpr, nfcod}));
        // One parameter serves both rows, since :0 appears twice in the statement. The two
        // instalments of 125 add up to the 250 that Nota uses as its default value.
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgdvenc, cprpgv, cprpgtccod) values (5001, :0, 1, "
                                  "'2026-05-10', 125, 7301), (5001, :0, 2, '2026-06-10', 125, "
                                  "7301)"),
                   cpr);
        // The carrier is the second supplier, 7302, so its name in a report can only come from the
        // freight document and not from the entry's own supplier.
        ExecutaSQL(QStringLiteral("insert into nfod (nfodnfcod, nfodseq, nfodnfempparcod, "
                                  "nfodnfparcod, nfodnfnum, nfodnfserie, nfodforparcod, "
                                  "nfodopnfcod, nfodtccod, nfodvc, nfoddvenc, nfodnum) select "
                                  "nfcod, 1, 5001, nfparcod, nfnum, nfserie, 7302, 7320, 7301, "
                                  "37.5, '2026-04-30', 555 from nf where nfcod = :0"),
                   nfcod);
        return nfcod;
    }

    TFormSugestao_Preco *Abre()
    {
        // AberturaTela returns the registered opening function and the second pair of parentheses
        // runs it. The form is then reached through the global FormSugestao_Preco, which TearDown
        // uses to delete it.
        AberturaTela(QStringLiteral("formsugestao_preco"))();
        TFormSugestao_Preco *f = FormSugestao_Preco.data();
        f->show();
        return f;
    }

    // This only fills in the filter fields. Nothing is queried until the test clicks tbSelecionar
    // or calls ValidaFiltros.
    static void Filtra(TFormSugestao_Preco *f, QDate inicio, QDate fim, const QString &fornecedor,
                       bool somente, const QString &livro = QString::number(Livro))
    {
        f->Dinicio->SetDate(inicio);
        f->Dfim->SetDate(fim);
        f->EditForCod->SetText(fornecedor);
        f->CheckSomente->SetChecked(somente);
        f->EditLPCod->SetText(livro);
        f->EditLPDes->SetText(QStringLiteral("TABELA SP"));
    }

    static QList<int> Numeros(TFormSugestao_Preco *f)
    {
        QList<int> r;
        // A query that is not open gives an empty list, so a caller that must tell "nothing found"
        // from "not run" has to check Active itself.
        if (!f->QueryNF->Active())
            return r;
        for (f->QueryNF->First(); !f->QueryNF->Eof(); f->QueryNF->Next())
            r << f->QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger();
        // The walk moves the form's own cursor, and the items shown belong to the current entry,
        // so the cursor is put back on the first one.
        f->QueryNF->First();
        return r;
    }

    // The mark is an X written into the check column of the open query. A number that is not
    // listed marks nothing and raises no error, and the cursor ends on the first entry.
    static void Marca(TFormSugestao_Preco *f, int numero)
    {
        for (f->QueryNF->First(); !f->QueryNF->Eof(); f->QueryNF->Next())
            if (f->QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger() == numero) {
                f->QueryNF->Edit();
                f->QueryNF->FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
                f->QueryNF->Post();
            }
        f->QueryNF->First();
    }

    // The answer is queued and used when the dialog opens, so this must be called before the click
    // on tbImprimir. Item 0 leads to the text print and item 1 to the page report.
    void RespondeTipo(int item)
    {
        dialogs.AnswerForm(QStringLiteral("TFormEscolheImpr"), [item](TForm &form) {
            dynamic_cast<TFormEscolheImpr &>(form).RadioGroup1->SetItemIndex(item);
            return mrOk;
        });
    }

    // An empty `porta` chooses printing to a file. Otherwise a printer is added to the combo box
    // and the text print is written to that path as if it were a port.
    void RespondeImpressora(const QString &porta, int copias)
    {
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"),
                           [porta, copias](TForm &form) -> TModalResult {
                               auto &f = dynamic_cast<TFormImpressoras &>(form);
                               if (porta.isEmpty()) {
                                   f.CheckArq->SetChecked(true);
                               } else {
                                   f.ComboBox1->addItem(QStringLiteral("Matricial teste"));
                                   const int i = f.ComboBox1->count() - 1;
                                   // ListPorta is read by the combo box index, so it is padded
                                   // until position i exists. With i = 2 and one port in the list,
                                   // two empty entries are added before the assignment.
                                   while (f.ListPorta.size() <= i)
                                       f.ListPorta << QString();
                                   f.ListPorta[i] = porta;
                                   f.ComboBox1->setCurrentIndex(i);
                               }
                               f.SpinEdit1->SetValue(copias);
                               // The dialog's own button is clicked so that its handler runs with
                               // the choices made above. The answer itself is mrNone and so
                               // imposes no result of its own.
                               f.Button2->Click();
                               return mrNone;
                           });
    }

    static QString Golden(const char *caso)
    {
        return ArquivoGoldenTexto(QStringLiteral("src/receiving/tests"), QStringLiteral("sugestao"),
                                  QString::fromLatin1(caso));
    }

    // A fresh folder for each test receives the port files and PDFs and is deleted with the
    // fixture, so no output of an earlier test can be read by mistake.
    QTemporaryDir pasta_;
    // The server's time is held at a moment later than the entries of the tests, so output that
    // depends on it does not change from one run to the next.
    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 4, 12), QTime(8, 30, 0))};
};

// Which entries a selection lists: types, nature and status of the operation, the entry's
// status with and without CheckSomente, the supplier (empty or 0: every one) and the period in
// whole days.
TEST_F(FormSugestaoPrecoTest, SelecaoDeEntradas)
{
    Nota(9101, Compra, "NA", "2026-04-10 10:00:00");
    Nota(9102, Compra, "SA", "2026-04-10 11:00:00");
    Nota(9103, Compra, "EX", "2026-04-10 12:00:00");
    // The seven operations take the numbers 9104 to 9110. None of them may appear in any expected
    // list: five have another operation type, 7326 is an outgoing operation and 7327 is a
    // cancelled one.
    int numero = 9104;
    for (const int operacao : {7321, 7322, 7323, 7324, 7325, 7326, 7327})
        Nota(numero++, operacao, "NA", "2026-04-10 13:00:00");
    Nota(9111, Compra, "NA", "2026-04-10 14:00:00", OutroFornecedor);
    // Registered thirty seconds before midnight, this entry is listed when the period ends on the
    // 11th. An end date compared as midnight at the start of that day would lose it.
    Nota(9112, Compra, "NA", "2026-04-11 23:59:30");
    TFormSugestao_Preco *f = Abre();
    // Printing is only offered after a selection has run, and the loop below checks that the
    // button is then enabled.
    EXPECT_FALSE(f->tbImprimir->Enabled());
    struct Caso
    {
        const char *fornecedor;
        bool somente;
        QDate fim;
        QList<int> esperado;
    } casos[] = {{"", true, QDate(2026, 4, 11), {9101, 9111, 9112}},
                 {"0", true, QDate(2026, 4, 11), {9101, 9111, 9112}},
                 {"7301", true, QDate(2026, 4, 11), {9101, 9112}},
                 {"7301", true, QDate(2026, 4, 10), {9101}},
                 {"", false, QDate(2026, 4, 10), {9101, 9102, 9111}}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.fornecedor) + (c.somente ? " somente" : " todas"));
        Filtra(f, QDate(2026, 4, 10), c.fim, QString::fromLatin1(c.fornecedor), c.somente);
        f->tbSelecionar->Click();
        // The lists are compared with their order, so the entries must also come out in the
        // expected sequence.
        EXPECT_EQ(Numeros(f), c.esperado);
        EXPECT_TRUE(f->tbImprimir->Enabled());
    }
}

// The items of an entry in the chosen book: the calculated columns from the book, the tax group
// and the company; a product without a price row shows zeros; another company's book lists
// nothing; the book's code is the one validated at the selection.
TEST_F(FormSugestaoPrecoTest, ItensCalculadosNoLivro)
{
    NotaCompleta(9201);
    TFormSugestao_Preco *f = Abre();
    Filtra(f, QDate(2026, 4, 10), QDate(2026, 4, 10), QString(), true);
    f->tbSelecionar->Click();
    TQuery *i = f->QueryNFI;
    ASSERT_EQ(i->RecordCount(), 3);
    // The results are keyed by product so that the checks do not depend on the order in which the
    // query returns the items.
    QHash<int, std::tuple<double, double, QString, double>> itens;
    for (i->First(); !i->Eof(); i->Next())
        itens.insert(i->FieldByName(QStringLiteral("nfiprocod")).AsInteger(),
                     {i->FieldByName(QStringLiteral("pmz")).AsFloat(),
                      i->FieldByName(QStringLiteral("vlvendaideal")).AsFloat(),
                      i->FieldByName(QStringLiteral("destacar")).AsString(),
                      i->FieldByName(QStringLiteral("margatual")).AsFloat()});
    // Arroz: commission 3, freight 2, ICMS 12, PIS 1 + COFINS 2 + IPI 1, fixed 5: S = 26.
    EXPECT_NEAR(std::get<0>(itens[7311]), 11 / 0.74, 1e-9);
    // The book's margin of 10 joins the 26 of expenses, leaving 64 %: 11 / 0.64 is about 17.19,
    // against a PMZ of about 14.86.
    EXPECT_NEAR(std::get<1>(itens[7311]), 11 / 0.64, 1e-9);
    // At the current price of 15 the cost is 73.33 % of the price. With the 26 of expenses only
    // about 0.67 % of margin remains.
    EXPECT_NEAR(std::get<3>(itens[7311]), 100 - (11 / 15.0 * 100 + 26), 1e-9);
    // The test does not touch the highlight threshold, so these flags depend on the value the form
    // opens with: the rise of 9.09 % must stay under it and the fall of 10 % must reach it.
    EXPECT_EQ(std::get<2>(itens[7311]), QStringLiteral("N"));
    EXPECT_EQ(std::get<2>(itens[7312]), QStringLiteral("S"));
    // Milho: no price row, no tax group: S = 2 + 3 + 5.
    EXPECT_NEAR(std::get<0>(itens[7313]), 10.004 / 0.9, 1e-9);
    // Without a price row there is no ideal margin, so both prices come from the same division,
    // 10.004 / 0.9, about 11.12.
    EXPECT_DOUBLE_EQ(std::get<1>(itens[7313]), std::get<0>(itens[7313]));
    EXPECT_DOUBLE_EQ(std::get<3>(itens[7313]), 0);
    EXPECT_EQ(std::get<2>(itens[7313]), QStringLiteral("N"));

    // A code typed afterwards that is not a number changes nothing until the next selection.
    f->EditLPCod->SetText(QStringLiteral("7X"));
    // The scroll handler is called directly to load the items again while the edit box holds an
    // invalid code. The rows stay because the handler works with the book kept from the last
    // selection, not with the text of the box.
    f->QueryNFAfterScroll();
    EXPECT_EQ(f->LivroPreco(), Livro);
    EXPECT_EQ(i->RecordCount(), 3);

    Filtra(f, QDate(2026, 4, 10), QDate(2026, 4, 10), QString(), true,
           QString::number(LivroOutraEmpresa));
    f->tbSelecionar->Click();
    EXPECT_EQ(Numeros(f), QList<int>{9201});
    // Both conditions matter: the query ran and found nothing. A query left closed would also show
    // no items, but would not prove that the other company's book was filtered out.
    EXPECT_TRUE(i->Active() && i->IsEmpty());

    // The refusals: dates inverted; a book empty, 0 or not a number.
    Filtra(f, QDate(2026, 4, 11), QDate(2026, 4, 10), QString(), true);
    // The expected message is queued before the call because it is answered while ValidaFiltros is
    // running.
    EsperaMensagem(QStringLiteral("A data de início deve ser igual ou anterior a data final."),
                   MENS_INFORMACAO);
    EXPECT_FALSE(f->ValidaFiltros());
    for (const char *livro : {"", "0", "A1"}) {
        // The dates are valid again here, so the date check passes and the refusal can only come
        // from the book.
        Filtra(f, QDate(2026, 4, 10), QDate(2026, 4, 10), QString(), true,
               QString::fromLatin1(livro));
        EsperaMensagem(QStringLiteral("Informe o livro para cálculo da sugestão de preço."),
                       MENS_INFORMACAO);
        EXPECT_FALSE(f->ValidaFiltros()) << livro;
    }
    // Nothing left in the queue means that all four refusals, one for the dates and three for the
    // book, really showed their message.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Printing: nothing marked is refused; two marked entries on a port, two copies: each copy
// from page 1 with its set-up codes, each entry on a new page with its instalments and freight
// document; the file choice writes neither set-up codes nor form feeds and opens the file.
TEST_F(FormSugestaoPrecoTest, ImpressaoMatricial)
{
    NotaCompleta(9301);
    NotaCompleta(9302, "2026-04-10 15:00:00");
    TFormSugestao_Preco *f = Abre();
    Filtra(f, QDate(2026, 4, 10), QDate(2026, 4, 10), QString(), true);
    f->tbSelecionar->Click();
    // No dialog answers are queued at this point besides the message, since the refusal has to
    // come before the printer kind is asked.
    EsperaMensagem(QStringLiteral("Marque as notas que serão impressas."), MENS_INFORMACAO);
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    Marca(f, 9301);
    Marca(f, 9302);
    const QString porta = pasta_.filePath(QStringLiteral("porta.prn"));
    // Both answers are queued before the click because the two dialogs open one after the other
    // inside it.
    RespondeTipo(0);
    RespondeImpressora(porta, 2);
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(f->TipoImpressora(), QStringLiteral("MATRICIAL"));
    EXPECT_TRUE(f->tbImprimir->Enabled());
    EXPECT_TRUE(f->tbSair->Enabled());
    // A filter left on QueryNF after the print would hide entries from the grid, so the query must
    // come back unfiltered, just as the buttons must come back enabled.
    EXPECT_FALSE(f->QueryNF->Filtered());
    QFile arquivo(porta);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray dados = arquivo.readAll();
    // With two copies in the file, the first half must equal the second. An odd size fails as
    // well: 2001 bytes would split into 1000 and 1001. Only one half is then compared with the
    // golden file.
    const qsizetype meio = dados.size() / 2;
    EXPECT_EQ(dados.left(meio), dados.mid(meio));
    EXPECT_EQ(ComparaComGoldenTexto(dados.left(meio), Golden("porta")), QString());
    const TLeitorSaidaTexto leitor(dados.left(meio));
    EXPECT_TRUE(leitor.Linha(1, 1).contains(QStringLiteral("Pagina: 0001")));
    // Page 2 within the first copy is the second entry, which shows that it starts on a new page
    // and that the numbering continues across entries.
    EXPECT_TRUE(leitor.Linha(2, 1).contains(QStringLiteral("Pagina: 0002")));
    EXPECT_NE(leitor.Procura(QStringLiteral("7301 - BOLETO")).Pagina, 0);
    EXPECT_NE(leitor.Procura(QStringLiteral("TRANSPORTES LIGEIRO")).Pagina, 0);

    // These two objects must exist before the click: the first supplies the folder where
    // sugestao.txt is looked for, the second records the files the form opens.
    TAreaDeTrabalhoTeste area;
    TAbridorGravado abridor;
    RespondeTipo(0);
    RespondeImpressora(QString(), 1);
    // The entries are not marked again. The marks of the first print are still set, so the same
    // two entries go to the file.
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const QString texto = area.Arquivo(QStringLiteral("sugestao.txt"));
    // Exactly one file must have been opened, and it must be the one just written.
    ASSERT_EQ(abridor.Abertos, QStringList{texto});
    QFile saida(texto);
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    const QByteArray conteudo = saida.readAll();
    EXPECT_EQ(ComparaComGoldenTexto(conteudo, Golden("arquivo")), QString());
    // The byte 1B is ESC, which starts printer commands, and 0C is the form feed.
    EXPECT_FALSE(conteudo.contains('\x1b'));
    EXPECT_FALSE(conteudo.contains('\x0c'));
}

// "Impressora Jato de Tinta": a landscape page report with the texts at their places (inches
// from the left edge), read back from the PDF; the item grid draws a highlighted row in red.
TEST_F(FormSugestaoPrecoTest, RelatorioGraficoEGradeDestacada)
{
    NotaCompleta(9401);
    TFormSugestao_Preco *f = Abre();
    Filtra(f, QDate(2026, 4, 10), QDate(2026, 4, 10), QString(), true);
    f->tbSelecionar->Click();
    Marca(f, 9401);
    const QString pdf = pasta_.filePath(QStringLiteral("sugestao.pdf"));
    // The report component is pointed at a file before the click, so the print leaves a PDF that
    // can be read back.
    f->RvSystemSugPre.DefaultDestination = TRvDestination::File;
    f->RvSystemSugPre.OutputFileName = pdf;
    RespondeTipo(1);
    f->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f->TipoImpressora(), QStringLiteral("JATO"));
    ASSERT_EQ(PdfProbe::PageCount(pdf), 1);
    // In points of 1/72 inch this is A4 lying on its side. Only the start is compared because the
    // text may go on after the numbers.
    EXPECT_TRUE(PdfProbe::PageSize(pdf).startsWith(QStringLiteral("842 x 595")))
        << PdfProbe::PageSize(pdf).toStdString();
    const QList<PdfProbe::Word> palavras = PdfProbe::Words(pdf, 1);
    // The first word with exactly this text wins, and its left edge is turned from points into
    // inches. A missing word gives -1, which is far from all the expected positions and so fails
    // the comparison.
    const auto x = [&](const QString &texto) {
        for (const PdfProbe::Word &w : palavras)
            if (w.Text == texto)
                return w.XMin / 72.0;
        return -1.0;
    };
    const std::pair<const char *, double> posicoes[] = {
        {"N.Fiscal", 0.3}, {"Dt.Lanc", 1.4},        {"Cod.Forn", 2.3},     {"Fornecedor", 3.0},
        {"Opnf", 5.7},     {"Transportadora", 0.3}, {"Conhecimento", 3.0}, {"Cod.Pro", 0.8},
        {"Produto", 1.4},  {"Master", 5.7},         {"Mult", 6.4},         {"Qtde", 6.9},
        {"C.Atual", 7.5},  {"C.Ent", 8.0},          {"Mg.Ideal", 8.5},     {"Pagina:", 5.7},
        {"Periodo:", 0.3}, {"R7311", 0.3},          {"FARDO", 4.5}};
    // The tolerance is half a millimetre in inches, about 0.0197.
    const double meioMm = 0.5 / 25.4;
    for (const auto &[texto, polegadas] : posicoes) {
        const double achado = x(QString::fromUtf8(texto));
        EXPECT_NEAR(achado, polegadas, meioMm) << texto;
    }
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("sugestao_preco"));
    // These texts contain spaces, apart from the date, so they are looked for in the whole text
    // rather than in the list of single words.
    const QString texto = PdfProbe::Text(pdf);
    for (const char *esperado : {"Total da Nota", "7301 - BOLETO", "10/06/2026",
                                 "TRANSPORTES LIGEIRO", "7320 - COMPRA SUGESTAO"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(esperado))) << esperado;

    // The grid: the fall of 10 % (Feijao) in red, the others in black.
    f->resize(1300, 700);
    // ItemDestacado answers for the current row, so the cursor is first moved to product 7312. If
    // the product were missing, the loop would stop at the end of the query.
    f->QueryNFI->First();
    while (!f->QueryNFI->Eof() &&
           f->QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger() != 7312)
        f->QueryNFI->Next();
    EXPECT_TRUE(f->ItemDestacado());
    // Going back to the first row checks an item that is not highlighted. It also means that the
    // red looked for in the picture belongs to a row that is not the current one.
    f->QueryNFI->First();
    EXPECT_FALSE(f->ItemDestacado());
    const QImage imagem = f->grab().toImage();
    // The picture is kept only when an artefact folder is set. The check below uses the image in
    // memory and does not need the file.
    if (!PdfProbe::ArtefactFolder().isEmpty())
        imagem.save(
            QDir(PdfProbe::ArtefactFolder()).filePath(QStringLiteral("sugestao_preco.png")));
    bool vermelho = false;
    for (int yy = 0; yy < imagem.height() && !vermelho; ++yy)
        for (int xx = 0; xx < imagem.width() && !vermelho; ++xx) {
            const QColor c = imagem.pixelColor(xx, yy);
            // Only a strong red counts. A pixel blended with a white background, such as 255, 128,
            // 128, is not enough, so at least one pixel must be close to the full colour. The
            // search stops at the first one found.
            vermelho = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(vermelho);
}

// A long entry: past 61 counted lines a form feed, the page header, the entry block and the
// item titles again; the page numbers go on; the entry total fits on the second page.
TEST_F(FormSugestaoPrecoTest, QuebraDePaginaDosItens)
{
    // NotaCompleta gives items 1 to 3 and the loop adds 57 more, 60 in all. That is enough to pass
    // the first page but not to fill a second.
    const int nfcod = NotaCompleta(9501);
    for (int seq = 4; seq <= 60; ++seq)
        Item(nfcod, seq, 7311, 11);
    TFormSugestao_Preco *f = Abre();
    Filtra(f, QDate(2026, 4, 10), QDate(2026, 4, 10), QString(), true);
    f->tbSelecionar->Click();
    Marca(f, 9501);
    const QString porta = pasta_.filePath(QStringLiteral("longa.prn"));
    RespondeTipo(0);
    RespondeImpressora(porta, 1);
    f->tbImprimir->Click();
    QFile arquivo(porta);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const TLeitorSaidaTexto leitor(arquivo.readAll());
    ASSERT_EQ(leitor.Paginas(), 2);
    const auto itens = [&](int pagina) {
        int n = 0;
        // The comparison counts as 1 or 0, so this adds up the lines that begin with a reference
        // of the test products, R7311 to R7313.
        for (const QString &l : leitor.Linhas(pagina))
            n += l.startsWith(QStringLiteral("R731"));
        return n;
    };
    // 4 + 6 + 2 instalments + 1 document counted: items until more than 61.
    EXPECT_EQ(itens(1), 49);
    EXPECT_EQ(itens(2), 11);
    EXPECT_TRUE(leitor.Linha(2, 1).contains(QStringLiteral("Pagina: 0002")));
    // The entry block and the item titles are checked at fixed lines of page 2, so a change in the
    // height of the page header or of the entry block moves these numbers.
    EXPECT_TRUE(leitor.Linha(2, 7).startsWith(QStringLiteral("9501-1")));
    EXPECT_TRUE(leitor.Linha(2, 10).startsWith(QStringLiteral("Ref")));
    // The total must come only once the last item is printed, so a break in the middle of the
    // entry must not put it on page 1.
    EXPECT_FALSE(
        leitor.Linhas(1).join(QLatin1Char('\n')).contains(QStringLiteral("Total da Nota")));
    EXPECT_TRUE(leitor.Linhas(2).join(QLatin1Char('\n')).contains(QStringLiteral("Total da Nota")));

    // The page report breaks the same entry with the page header, the entry block and the
    // item titles again.
    const QString pdf = pasta_.filePath(QStringLiteral("longa.pdf"));
    // The same open form and the mark set before the text print are used again. Only the printer
    // kind changes, so both outputs are checked on the same data.
    f->RvSystemSugPre.DefaultDestination = TRvDestination::File;
    f->RvSystemSugPre.OutputFileName = pdf;
    RespondeTipo(1);
    f->tbImprimir->Click();
    ASSERT_EQ(PdfProbe::PageCount(pdf), 2);
    const QString segunda = PdfProbe::PageText(pdf, 2);
    for (const char *esperado : {"Pagina: 0002", "N.Fiscal", "9501-1", "Cod.Pro", "Total da Nota"})
        EXPECT_TRUE(segunda.contains(QString::fromLatin1(esperado))) << esperado;
}

} // namespace sugestao_teste
