// The three item pricing dialogs filled from a price-grid row as the grid fills them, on the
// sales fixture (its ST tax group, two companies), without the grid around them.
#include "products/FormPrecoItem.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "products/FormPrecoItemAnterior.h"
#include "products/FormPrecoItemDRE.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"
#include "products/RegistroProdutos.h"
#include "products/SimulacaoPreco.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace {

using F = TFixtureVendas;
using TTipo = TFormPrecoItemBase::TTipo;

// Formats a money value as the dialogs' value edits show it: four decimals, with the grouping and
// decimal signs of the running locale. The expected literals show the Brazilian form, so 1050
// becomes "1.050,0000". Tests compare texts, so a difference beyond the fourth decimal does not
// count.
QString V4(double v)
{
    return FormatFloat(QStringLiteral("#,##0.0000"), v);
}
// The same for rates and markups, with two decimals: -100 becomes "-100,00". A rate read back from
// such a text has lost its further decimals, which matters wherever a value is worked out from the
// rate on screen.
QString P2(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

// The columns of a price-grid row the dialogs read, with the values of the tests' row.
const std::map<QString, Variant> &ValoresPadrao()
{
    // Built once, on the first call, and shared by all tests, so a test changes a value through
    // `mudancas` and not here. The type of each Variant also decides the column type in Linha():
    // amounts are written 100.0 and not 100, because an integer would create an integer column.
    // The purchase value is 100, so each entry amount is also its own percentage, which keeps
    // expected results easy to follow.
    static const std::map<QString, Variant> v{
        {"procod", Variant(F::ProdutoSemGrupo)},
        {"prodes", Variant(QStringLiteral("FEIJÃO CARIOCA 1KG"))},
        {"lpcod", Variant(F::Livro)},
        {"lpdes", Variant(QStringLiteral("LIVRO SP"))},
        {"lpuf", Variant(QStringLiteral("SP"))},
        {"estempparcod", Variant(F::Empresa)},
        {"estvlnfultentr", Variant(100.0)},
        {"estvlfreteultentr", Variant(5.0)},
        {"estvlipiultentr", Variant(2.0)},
        {"estvlstultentr", Variant(1.0)},
        {"estvloutrosultentr", Variant(0.5)},
        {"estvloutrosdespfornultentr", Variant(0.0)},
        {"estvldescultentr", Variant(3.0)},
        {"estcustocompra", Variant(0.0)},
        {"estaprovcredicms", Variant(QStringLiteral("S"))},
        {"estvlcredicmsultentr", Variant(12.0)},
        {"estperccredicmsultentr", Variant(12.0)},
        {"vlcredicmsefet", Variant(12.0)},
        {"perccredicmsefet", Variant(12.0)},
        {"gtperccredicmsbenef", Variant(0.0)},
        {"estvlcredpiscofinsultentr", Variant(9.25)},
        {"estperccredpiscofinsultentr", Variant(9.25)},
        {"estaprovcredipi", Variant(QStringLiteral("N"))},
        {"estvlcredipiultentr", Variant(0.0)},
        {"estperccredipiultentr", Variant(0.0)},
        {"empaprovcredpiscofins", Variant(QStringLiteral("S"))},
        {"estcustoreal", Variant(0.0)},
        {"precoperccom", Variant(3.0)},
        {"lppercfrete", Variant(2.0)},
        {"precoperccomercial", Variant(1.0)},
        {"precopercoutrasdespvenda", Variant(0.5)},
        {"gtaliqefet", Variant(18.0)},
        {"gtaliqefetorig", Variant(18.0)},
        {"estaliqipi", Variant(0.0)},
        {"cstpiscofins_aliq_pis", Variant(1.65)},
        {"cstpiscofins_aliq_cofins", Variant(7.6)},
        {"gtibsaliqmun", Variant(0.1)},
        {"gtibspercredmun", Variant(0.0)},
        {"gtibsaliquf", Variant(0.0)},
        {"gtibspercreduf", Variant(0.0)},
        {"gtcbsaliq", Variant(0.9)},
        {"gtcbspercred", Variant(0.0)},
        {"emppercirpj", Variant(1.2)},
        {"empperccsll", Variant(1.08)},
        {"precopercdespfixa", Variant(3.0)},
        {"precomargideal", Variant(20.0)},
        {"vlvendaideal", Variant(0.0)},
        {"precovlvendafuturo", Variant(150.0)},
        {"precovlvendaatual", Variant(140.0)},
        {"precodesc", Variant(1.0)},
        {"precoaum", Variant(2.0)},
        {"estvlsiscomexultentr", Variant(0.0)},
        {"estvlmarmercultentr", Variant(0.0)},
        {"estvliiultentr", Variant(0.0)},
        {"estvlcredpisultentr", Variant(0.0)},
        {"estvlcredcofinsultentr", Variant(0.0)},
        {"estvlicmsultentr", Variant(0.0)},
        {"chkGravaPercFrete", Variant(QStringLiteral("N"))},
        {"chkGravaPercIPI", Variant(QStringLiteral("N"))},
        {"chkGravaPercST", Variant(QStringLiteral("N"))},
        {"chkGravaPercOutrasDesp", Variant(QStringLiteral("N"))},
        {"chkGravaPercOutrasDespForn", Variant(QStringLiteral("S"))},
    };
    return v;
}

// Fixture in which each test works on one dialog at a time. Abre() builds the dialog and fills it
// from the row made by Linha(); T() and E() then look up edits by component name in whichever
// dialog was opened last. Custos() and Politica() work out the expected figures from the same
// numbers without any dialog. Database changes live in a transaction that TearDown() rolls back,
// so tests may alter the sales data freely.
class FormPrecoItemTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite: the connection, the database used for transaction control and
    // the column pairs are process-wide, and SetUp() already needs the connection to start its
    // transaction.
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        RegistrarParesColunasProdutos();
    }

    void SetUp() override
    {
        // A failure reported by the scripted dialogs becomes a failure of the running test, where
        // otherwise it would have no link to gtest.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        // Opened before the fixture data is written, so that the rollback in TearDown() removes
        // both that data and whatever the test adds.
        dbvux().StartTransaction();
        TFixtureVendas(dbvux()).Monta();
        Sessao.CodigoEmpresa = F::Empresa;
        // The company's rates must equal emppercirpj and empperccsll of the default row and the
        // first two figures of Previsao() in Politica(). If one of the three places changes, the
        // others have to follow.
        ExecutaSQL(QStringLiteral("update emp set emppercirpj = 1.2, empperccsll = 1.08"));
    }

    void TearDown() override
    {
        // The dialog is destroyed first, while the transaction and the table it was filled from
        // still exist.
        dialogo_.reset();
        // A transaction that has already ended must not be rolled back a second time, hence the
        // check.
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    // The grid's row with the test's values and `mudancas` over them.
    TMemTable &Linha(const std::map<QString, Variant> &mudancas = {})
    {
        // Replaces the table of an earlier call, so a reference returned before is no longer
        // valid. Abre() has already replaced the old dialog by then, which means no dialog
        // outlives the table it was filled from.
        linha_ = std::make_unique<TMemTable>();
        for (const auto &[campo, valor] : ValoresPadrao()) {
            // Integers are tested before the general numeric case so that codes such as procod get
            // an integer column; other numbers get a float column and the rest text of up to 80
            // characters. Columns come from the defaults alone, so `mudancas` can change a listed
            // column but cannot add a new one.
            if (valor.Type() == VarType::Integer)
                linha_->AddField(campo, ftInteger);
            else if (valor.IsNumeric())
                linha_->AddField(campo, ftFloat);
            else
                linha_->AddField(campo, ftString, 80);
        }
        linha_->Open();
        linha_->Append();
        for (const auto &[campo, valor] : ValoresPadrao())
            linha_->FieldByName(campo).SetValue(valor);
        // Written after the defaults, so the test's value is the one that stays.
        for (const auto &[campo, valor] : mudancas)
            linha_->FieldByName(campo).SetValue(valor);
        // Ends the append; until then the values belong to a row still being edited.
        linha_->Post();
        return *linha_;
    }

    // A dialog of `tipo` created and filled from the row, OK enabled.
    TFormPrecoItemBase &Abre(TTipo tipo, const std::map<QString, Variant> &mudancas = {},
                             bool podeGravar = true)
    {
        // Assigning to dialogo_ destroys the dialog of an earlier Abre(), along with any reference
        // a test still holds to it. The new dialog is constructed before the old one goes, so for
        // a moment both exist.
        switch (tipo) {
        case TTipo::Item:
            dialogo_ = std::make_unique<TFormPrecoItem>();
            break;
        case TTipo::Anterior:
            dialogo_ = std::make_unique<TFormPrecoItemAnterior>();
            break;
        case TTipo::DRE:
            dialogo_ = std::make_unique<TFormPrecoItemDRE>();
            break;
        case TTipo::Livro: // filled from a price-book row: tried with its screen
            throw std::invalid_argument("TFormPrecoItemLivro is not filled from a grid row");
        }
        // The order matters: DoCreate() runs the creation step on the new form, then the
        // permission to save is set, and only then is the row loaded, so that filling already
        // finds both in place.
        dialogo_->DoCreate();
        dialogo_->SetPodeGravar(podeGravar);
        dialogo_->PreencheDaLinha(Linha(mudancas), QStringLiteral("UNIDADE"));
        return *dialogo_;
    }

    // Text of an edit in the current dialog. The name is resolved at run time, so a renamed
    // component shows up when the test runs and not when it is compiled.
    QString T(const char *edit) const
    {
        return dialogo_->Component<TEdit>(QString::fromLatin1(edit))->Text();
    }
    TEdit *E(const char *edit) const
    {
        return dialogo_->Component<TEdit>(QString::fromLatin1(edit));
    }

    // The costs of the row as the dialogs compute them (credit: the final ICMS credit of the
    // item dialog, the stored one of the other two; both 12 here).
    static void Custos(double &compra, double &contabil)
    {
        // Repeats the entry amounts of ValoresPadrao() by hand; a changed default there must be
        // changed here too. Only the ICMS and PIS/COFINS credits are switched on, as in the row,
        // where estaprovcredipi is "N".
        TPoliticaCusto c(0, 0);
        c.VlMercadoria = 100;
        c.VlFrete = 5;
        c.VlIPI = 2;
        c.VlST = 1;
        c.VlOutrasDesp = 0.5;
        c.VlDesconto = 3;
        c.SetVlCredICMS(12);
        c.SetVlCredPisCofins(9.25);
        c.SetAproveitaCredICMS(true);
        c.SetAproveitaCredPisCofins(true);
        compra = c.CustoCompra();
        contabil = c.CustoContabil();
    }

    // The price policy of the row (IBS/CBS of the item dialog's checked boxes when `ibs`).
    static TPoliticaPreco Politica(bool ibs, double ipiVenda = 0)
    {
        double compra = 0, contabil = 0;
        Custos(compra, contabil);
        TPoliticaPreco p;
        p.VlCustoCompra = compra;
        p.VlCustoContabil = contabil;
        // Positional, in the order commission 3, freight 2, commercial 1 and other selling
        // expenses 0.5, matching precoperccom, lppercfrete, precoperccomercial and
        // precopercoutrasdespvenda of the row.
        p.DespesasVenda() = {3, 2, 1, 0.5};
        p.Impostos().PercICMS = 18;
        p.Impostos().PercPis = 1.65;
        p.Impostos().PercCofins = 7.6;
        p.Impostos().PercIPIVenda = ipiVenda;
        // Only these two are set because the row's remaining IBS and CBS figures, the UF rate and
        // the reductions, are all 0.
        if (ibs) {
            p.Impostos().PercIBSMun = 0.1;
            p.Impostos().PercCBS = 0.9;
        }
        // IRPJ, CSLL and fixed expense, again by position.
        p.Previsao() = {1.2, 1.08, 3};
        p.PercMargemIdeal = 20;
        p.VlPrecoFuturo = 150;
        p.VlPrecoAtual = 140;
        return p;
    }

    // The dialog shown and active, so that focus and typing behave as with a user.
    static void Mostra(TFormPrecoItemBase &d)
    {
        d.Show();
        QApplication::setActiveWindow(&d);
        // Reported without stopping the test, so focus or typing checks that fail afterwards may
        // simply be a consequence of this one.
        if (!QTest::qWaitForWindowActive(&d))
            ADD_FAILURE() << "the dialog did not become active";
    }

    // A key pressed on the focused widget of the dialog (the dialog previews it).
    static void Tecla(QWidget *w, Qt::Key tecla, const QString &texto = QString())
    {
        // Both events are sent synchronously and stay owned by this function, so they can live on
        // the stack. The press may already close the dialog; the release still goes to `w`, which
        // therefore has to survive closing, as the widgets of dialogo_ do.
        QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &release);
    }

    // Answers are queued here before the action that opens a message or modal form, because that
    // action does not return until the form is closed. Where a test then finds PendingAnswers() at
    // 0, the expected message really did appear.
    TScriptedDialogs dialogs;
    std::unique_ptr<TMemTable> linha_;
    // Declared after linha_, so it is also destroyed before it when the fixture goes away.
    std::unique_ptr<TFormPrecoItemBase> dialogo_;
};

// ---------------------------------------------------------------- calculation

TEST_F(FormPrecoItemTest, RecalculaFollowsThePoliciesOnEachPresentationBase)
{
    double compra = 0, contabil = 0;
    Custos(compra, contabil);
    struct Caso
    {
        TTipo tipo;
        int base; // rgAprValores
        bool ibs; // IBS/CBS in the policy
    };
    // The old dialog has three bases (ideal, future, current), the other two only ideal and
    // current. IBS/CBS is expected in the item dialog alone: the old dialog is compared without
    // it, and the DRE dialog opens with both boxes unchecked.
    const Caso casos[] = {{TTipo::Item, 0, true},      {TTipo::Item, 1, true},
                          {TTipo::Anterior, 0, false}, {TTipo::Anterior, 1, false},
                          {TTipo::Anterior, 2, false}, {TTipo::DRE, 0, false},
                          {TTipo::DRE, 1, false}};
    for (const Caso &c : casos) {
        // The type is in the tens and the base in the units, so a failure names its combination in
        // one number.
        SCOPED_TRACE(int(c.tipo) * 10 + c.base);
        TFormPrecoItemBase &d = Abre(c.tipo);
        // Nothing else asks for a recalculation, so the change of index itself has to bring the
        // values onto the new base.
        d.rgAprValores->SetItemIndex(c.base);
        TPoliticaPreco p = Politica(c.ibs);
        // The item dialog computes from the text of the cost edit. Rounding the expected cost to
        // the same four decimals keeps the ideal price from differing in its last digit.
        if (c.tipo == TTipo::Item)
            p.VlCustoContabil = ExtraiValor(V4(contabil)); // as the edit shows it
        // The DRE side is compared without a future price, and its future margin is not checked
        // below.
        if (c.tipo == TTipo::DRE)
            p.VlPrecoFuturo = 0;
        const double ideal = p.VlPrecoIdealMG();
        EXPECT_EQ(T("EditCustoCompra"), V4(compra));
        EXPECT_EQ(T("EditCustoContabil"), V4(contabil));
        EXPECT_EQ(T("EditPercSTP"), P2(p.PercSTP()));
        // The ideal price is compared through a different edit in the DRE dialog; the current
        // markup a few lines down follows the same split.
        EXPECT_EQ(T(c.tipo == TTipo::DRE ? "EditPIVl" : "EditVlPrecoIdealMG"), V4(ideal));
        EXPECT_EQ(T("EditPercMarkupIdeal"), P2(p.PercMarkupIdeal()));
        if (c.tipo != TTipo::DRE) {
            EXPECT_EQ(T("EditPercMargemFuturo"), P2(p.PercMargemFuturo()));
            EXPECT_EQ(T("EditPercMarkupAtual"), P2(p.PercMarkupAtual()));
        } else {
            EXPECT_EQ(T("EditPAPercMark"), P2(p.PercMarkupAtual()));
        }
        // The price the values are taken on: the ideal price on base 0, 150 on base 1 of the old
        // dialog, otherwise 140. On 140 the 3 % commission is 4,2000 and the 18 % ICMS 25,2000; on
        // 150 they are 4,5000 and 27,0000.
        const double b =
            c.base == 0 ? ideal : (c.tipo == TTipo::Anterior && c.base == 1 ? 150 : 140);
        EXPECT_EQ(T("EditVlComissao"), V4(b * 3 / 100));
        EXPECT_EQ(T("EditVlICMS"), V4(b * 18 / 100));
        // The total is applied with the two decimals its edit shows; the unrounded rate could give
        // other final digits.
        EXPECT_EQ(T("EditVlSTP"), V4(b * ExtraiValor(P2(p.PercSTP())) / 100));
        // The discount stays on the current price whatever the base: 1 % of 140 is 1,4000 in all
        // cases.
        EXPECT_EQ(T("EditVlDesc"), V4(140 * 1 / 100.0));
        if (c.tipo == TTipo::Item) {
            EXPECT_EQ(T("EditPIVlPrecoFinal"), V4(p.VlPrecoFinalIdeal())); // no ST group
            EXPECT_EQ(T("EditPAVlPrecoFinal"), V4(p.VlPrecoFinalAtual()));
            // This edit follows the chosen base, whereas EditVlPMZ of the old dialog, checked
            // below, shows the same figure on all three.
            EXPECT_EQ(T("EditPIPMZ"), V4(c.base == 0 ? p.VlPMZ() : p.VlPMZAtual()));
        }
        if (c.tipo == TTipo::Anterior) {
            EXPECT_EQ(T("EditVlPMZ"), V4(p.VlPMZ()));
        }
    }
}

TEST_F(FormPrecoItemTest, IRPJAndCSLLFollowTheRegime)
{
    for (const int regime : {1, 3}) {
        SCOPED_TRACE(regime);
        // The regime row has to be there before the company refers to it. The loop runs this
        // twice, and the conflict clause makes the second insert harmless.
        ExecutaSQL(QStringLiteral("insert into regtrib (regtribcod, regtribdes) values (3, "
                                  "'PRESUMIDO') on conflict do nothing"));
        // Done before Abre(), so that the dialog opens with the regime already in place.
        ExecutaSQL(QStringLiteral("update emp set empregtribcod = :0 where empparcod = 1"),
                   Variant(regime));
        Abre(TTipo::Item);
        // Regime 1 takes both taxes on the margin, regime 3 on the price. With regime 3 the
        // current price of 140 gives an IRPJ of 1,6800 (1.2 %) and a CSLL of 1,5120 (1.08 %).
        const double baseIdeal = regime == 1 ? ExtraiValor(T("EditVlMargemIdeal"))
                                             : ExtraiValor(T("EditVlPrecoIdealMG"));
        const double baseAtual = regime == 1 ? ExtraiValor(T("EditPAVlMargem")) : 140;
        EXPECT_EQ(T("EditVlIRPJ"), V4(baseIdeal * 1.2 / 100));
        EXPECT_EQ(T("EditVlCSLL"), V4(baseIdeal * 1.08 / 100));
        EXPECT_EQ(T("EditVlIRPJAtual"), V4(baseAtual * 1.2 / 100));
        EXPECT_EQ(T("EditVlCSLLAtual"), V4(baseAtual * 1.08 / 100));
        // The final margin is the margin less both taxes, worked out from the displayed figures
        // and therefore from values already rounded to four decimals.
        const double liquido = ExtraiValor(T("EditVlMargemIdeal")) - ExtraiValor(T("EditVlIRPJ")) -
                               ExtraiValor(T("EditVlCSLL"));
        EXPECT_EQ(T("EditVlMargemFinalIdeal"), V4(liquido));
    }
}

TEST_F(FormPrecoItemTest, IBSValuesOnTheCurrentPriceFollowTheBoxOnTheIdealPriceAlwaysShow)
{
    TFormPrecoItemBase &d = Abre(TTipo::Item);
    // With the box off, base 0 must still show a value; only the current-price base below obeys
    // the box.
    d.cbCalcIBS->SetChecked(false);
    EXPECT_NE(T("EditVlIBSMun"), QStringLiteral("0,0000")); // "Preço Ideal"
    d.rgAprValores->SetItemIndex(1);
    for (const char *e : {"EditVlIBSMun", "EditVlCredIBSMun", "EditVlIBSUF", "EditVlCredIBSUF"})
        EXPECT_EQ(T(e), QStringLiteral("0,0000")) << e;
    // IBS and CBS have separate boxes, so clearing one leaves the other's value: 0.9 % of 140 is
    // 1,2600.
    EXPECT_EQ(T("EditVlCBS"), V4(140 * 0.9 / 100)); // its box is still checked
    // The current-price column keeps its 0,1400 although the box is off; the cleared box only
    // disables the edit.
    EXPECT_EQ(T("EditPAVlIBSMun"), V4(140 * 0.1 / 100));
    EXPECT_FALSE(d.Component<TEdit>(QStringLiteral("EditPAVlIBSMun"))->Enabled());
}

TEST_F(FormPrecoItemTest, APurchaseValueChangeRescalesTheEntryValuesAndCredits)
{
    for (const TTipo tipo : {TTipo::Item, TTipo::DRE}) {
        SCOPED_TRACE(int(tipo));
        // A benefit rate of 4 replaces the default 0, so that its value has something to rescale.
        TFormPrecoItemBase &d = Abre(tipo, {{"gtperccredicmsbenef", Variant(4.0)}});
        const QString frete = T("EditVlFreteNFEntrada");
        const QString idealAntes = T("EditPIVl");
        // The handlers are called directly because the dialog is never shown and receives no focus
        // events. Enter comes before Exit, as it would for a user passing through the edit.
        d.EditVlCompraEnter(d.EditVlCompra);
        d.EditVlCompraExit(d.EditVlCompra); // unchanged: only recalculates
        EXPECT_EQ(T("EditVlFreteNFEntrada"), frete);
        EXPECT_EQ(T("EditPIVl"), idealAntes);

        // Enter runs again before the text is replaced, so the change from 100 to 200 falls
        // between the two handlers.
        d.EditVlCompraEnter(d.EditVlCompra);
        d.EditVlCompra->SetText(QStringLiteral("200,0000"));
        d.EditVlCompraExit(d.EditVlCompra);
        // Rates stay and values follow the purchase value: on 200 each value is rate * 200 / 100,
        // twice the rate. The benefit of 4 % thus becomes 8,0000.
        for (const auto &[perc, valor] :
             {std::pair{"EditPercFreteNFEntrada", "EditVlFreteNFEntrada"},
              {"EditPercIPIEntrada", "EditVlIPIEntrada"},
              {"EditPercST", "EditVlST"},
              {"EditPercOutrasDespEntrada", "EditVlOutrasDespEntrada"},
              {"EditPercNFDesc", "EditVlNFDesc"},
              {"EditPercCredICMS", "EditVlCredICMS"},
              {"EditPercBenefICMS", "EditVlBenefICMS"},
              {"EditPercCredPisCofins", "EditVlCredPisCofins"}})
            EXPECT_EQ(T(valor), V4(ExtraiValor(T(perc)) * 2)) << valor;
        EXPECT_EQ(T("EditVlBenefICMS"), QStringLiteral("8,0000"));
        EXPECT_NE(T("EditPIVl"), idealAntes);
    }
}

TEST_F(FormPrecoItemTest, ACurrentPriceOfZeroHasNoMarginAndMinusAHundredMarkup)
{
    // A margin is a share of the price, so a price of 0 has none to show and the edits must hold
    // zeros. Markup is measured against the cost: (0 - cost) / cost is -100 %, whatever the
    // positive cost.
    Abre(TTipo::Item, {{"precovlvendaatual", Variant(0.0)}});
    EXPECT_EQ(T("EditPAPercMargem"), QStringLiteral("0,00"));
    EXPECT_EQ(T("EditPAVlMargem"), QStringLiteral("0,0000"));
    EXPECT_EQ(T("EditPAVlMargemFinal"), QStringLiteral("0,0000"));
    EXPECT_EQ(T("EditPAPercMark"), QStringLiteral("-100,00"));
}

TEST_F(FormPrecoItemTest, OldDialogFutureBaseAndIRPJOutsideTheTotal)
{
    TFormPrecoItemBase &d = Abre(TTipo::Anterior, {{"precovlvendafuturo", Variant(0.0)}});
    // The dialog must be active because TypeAndLeave() further down depends on focus.
    Mostra(d);
    // Both are read on the ideal base and kept, to prove later that typing a new IRPJ rate moves
    // neither.
    const QString stp = T("EditPercSTP");
    const QString ideal = T("EditVlPrecoIdealMG");
    EXPECT_EQ(stp, P2(Politica(false).PercSTP()));
    // Every value on this base is a percentage of a price of 0, so all of them, the margin
    // included, must be zero.
    d.rgAprValores->SetItemIndex(1); // "Preço Futuro" with none
    for (const char *e : {"EditVlComissao", "EditVlFreteSaida", "EditVlICMS", "EditVlIRPJ",
                          "EditVlCSLL", "EditVlDespFixa", "EditVlSTP", "EditVlMargemIdeal"})
        EXPECT_EQ(T(e), QStringLiteral("0,0000")) << e;

    // IRPJ and CSLL: values on the base, no part of the total or of the ideal price.
    d.rgAprValores->SetItemIndex(0);
    // Only the IRPJ value may react: it becomes 15 % of the unchanged ideal price.
    TypeAndLeave(E("EditPercIRPJ"), QStringLiteral("15"));
    EXPECT_EQ(T("EditPercSTP"), stp);
    EXPECT_EQ(T("EditVlPrecoIdealMG"), ideal);
    EXPECT_EQ(T("EditVlIRPJ"), V4(ExtraiValor(ideal) * 15 / 100));
}

TEST_F(FormPrecoItemTest, OldDialogChartSplitsThePrice)
{
    // The cast holds because Abre() creates exactly this class for TTipo::Anterior. A margin of 70
    // leaves the cost share below zero as soon as the total rate passes 30.
    auto &d = static_cast<TFormPrecoItemAnterior &>(
        Abre(TTipo::Anterior, {{"precomargideal", Variant(70.0)}}));
    const double stp = Politica(false).PercSTP();
    TMemTable &q = *d.QueryDistribuicao;
    // Fatal, because the field reads below need the single row.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("stp")).AsFloat(), stp);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("margem")).AsFloat(), 70);
    // The three shares always add up to 100, so the cost is what the other two leave and is not
    // cut off at zero.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("custo")).AsFloat(), 100 - stp - 70);
    EXPECT_LT(q.FieldByName(QStringLiteral("custo")).AsFloat(), 0);
    const auto barras = d.DBChart1->Bars(QSize(300, 200));
    // Also fatal: it guards the index into the list on the next line.
    ASSERT_EQ(barras.size(), 3);
    EXPECT_LT(barras[0].Value, 0); // the cost bar hangs below the axis
}

TEST_F(FormPrecoItemTest, DRECustomsValueImportBaseAndIBSBoxes)
{
    // Round figures for the import base: 1000 of goods, no freight or IPI, and an ICMS rate of 18
    // %.
    TFormPrecoItemBase &d = Abre(TTipo::DRE, {{"estperccredicmsultentr", Variant(18.0)},
                                              {"estvlfreteultentr", Variant(0.0)},
                                              {"estvlipiultentr", Variant(0.0)},
                                              {"estvlnfultentr", Variant(1000.0)}});
    auto &dre = static_cast<TFormPrecoItemDRE &>(d);
    Mostra(d);
    EXPECT_EQ(T("EditVlAduaneiro"), QStringLiteral("1.000,0000"));
    // The ICMS is contained in its own base, so the customs value is divided by 1 - 0.18: 1000 /
    // 0.82 = 1219,51. This edit shows two decimals and no thousands separator, unlike the value
    // edits.
    EXPECT_EQ(T("EditBCICMS"), QStringLiteral("1219,51"));
    // The row has IBS and CBS rates above zero, yet both boxes start cleared here, so the values
    // and the rates checked below must all read zero.
    EXPECT_FALSE(d.cbCalcIBS->Checked());
    EXPECT_FALSE(d.cbCalcCBS->Checked());
    for (const char *e :
         {"EditVlIBSMun", "EditVlCredIBSMun", "EditVlIBSUF", "EditVlCredIBSUF", "EditVlCBS",
          "EditVlCredCBS", "EditPIVlIBSMun", "EditPAVlIBSMun", "EditPIVlCBS", "EditPAVlCBS"})
        EXPECT_EQ(T(e), QStringLiteral("0,0000")) << e;
    EXPECT_EQ(T("EditPIPercIBSMun"), QStringLiteral("0,00"));
    EXPECT_EQ(T("EditPAPercCBS"), QStringLiteral("0,00"));

    // Freight moves the customs value; the pairs on it keep their values.
    const QString st = T("EditVlST");
    // The customs value is purchase value plus freight here, 1000 + 50, while the ST value typed
    // in terms of the purchase stays put.
    TypeAndLeave(E("EditVlFreteNFEntrada"), QStringLiteral("50"));
    EXPECT_EQ(T("EditVlAduaneiro"), QStringLiteral("1.050,0000"));
    EXPECT_EQ(T("EditVlST"), st);
    EXPECT_EQ(T("EditBCICMS"), QStringLiteral("1280,49")); // 1050 / 0,82
    // A changed customs value re-derives them from the purchase value.
    TypeAndLeave(E("EditPercST"), QStringLiteral("10"));
    // Same Enter, change, Exit sequence as for the purchase value, called directly on the derived
    // class that owns these handlers.
    dre.EditVlAduaneiroEnter(dre.EditVlAduaneiro);
    dre.EditVlAduaneiro->SetText(QStringLiteral("999,0000"));
    dre.EditVlAduaneiroExit(dre.EditVlAduaneiro);
    // 10 % of the purchase value of 1000; taken on the customs value it would be 105, on the typed
    // figure 99,90.
    EXPECT_EQ(T("EditVlST"), QStringLiteral("100,0000"));
    // The typed 999 does not remain: the edit returns to the sum of 1000 and 50.
    EXPECT_EQ(T("EditVlAduaneiro"), QStringLiteral("1.050,0000"));

    // Checking the IBS box alone fills the IBS rate and value on the ideal price, while CBS stays
    // at zero behind its own box.
    d.cbCalcIBS->SetChecked(true);
    EXPECT_EQ(T("EditPIPercIBSMun"), T("EditPercIBSMun"));
    EXPECT_EQ(T("EditPIVlIBSMun"), V4(ExtraiValor(T("EditPIVl")) * 0.1 / 100));
    EXPECT_EQ(T("EditVlCBS"), QStringLiteral("0,0000"));
}

TEST_F(FormPrecoItemTest, AHundredPercentTotalKeepsTheEditsAndShowsTheDivisorMessage)
{
    for (const TTipo tipo : {TTipo::Item, TTipo::Anterior, TTipo::DRE}) {
        SCOPED_TRACE(int(tipo));
        TFormPrecoItemBase &d = Abre(tipo);
        Mostra(d);
        const char *ideal = tipo == TTipo::DRE ? "EditPIVl" : "EditVlPrecoIdealMG";
        // Kept from before the rejected margin, because a failed calculation must leave these
        // three texts untouched.
        const QString antes = T(ideal), custo = T("EditCustoContabil"), stp = T("EditPercSTP");
        // Taken from the rate as displayed, so that the typed margin and the total come to 100 and
        // leave a divisor of zero for the ideal price.
        const double margem = 100 - ExtraiValor(stp);
        // Queued before typing, since the message comes up while the edit is being left.
        dialogs.Answer(mrOk, MensagemDivisaoPorZeroPreco);
        TypeAndLeave(E("EditPercMargemIdeal"), P2(margem));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(T(ideal), antes);
        EXPECT_EQ(T("EditCustoContabil"), custo);
        EXPECT_EQ(T("EditPercSTP"), stp);
        // Sweeps every edit of the dialog, so a division result that slipped into a field not
        // compared above is found as well.
        for (QObject *o : d.findChildren<TEdit *>())
            EXPECT_FALSE(static_cast<TEdit *>(o)->Text().contains(QStringLiteral("inf")) ||
                         static_cast<TEdit *>(o)->Text().contains(QStringLiteral("NaN")));
        // Removes the shown dialog before the next pass; otherwise Abre() would construct the next
        // one while this is still active.
        dialogo_.reset();
    }
}

// ---------------------------------------------------------------- ST and the last entry

TEST_F(FormPrecoItemTest, STOfTheSaleComesFromTheServerAndEntersTheFinalPrices)
{
    TFormPrecoItemBase &d = Abre(TTipo::Item, {{"procod", Variant(F::ProdutoST)}});
    const double ideal = ExtraiValor(T("EditVlPrecoIdealMG"));
    // The tax depends on the price it is asked for, so the ideal and the current price each need
    // their own call.
    const TSTVenda stIdeal = RetornaSTVenda(F::Livro, F::ProdutoST, ideal);
    const TSTVenda stAtual = RetornaSTVenda(F::Livro, F::ProdutoST, 140);
    // With a tax of 0 the comparisons below would hold even if the dialog ignored ST, so the test
    // stops here in that case.
    ASSERT_GT(stIdeal.Valor, 0);
    // Calls the server function directly for book 1, product 100 and price 140, to check
    // RetornaSTVenda() itself and not only the dialog against it.
    const Variant direto = RetornaValorSQL(
        QStringLiteral("select frrstvlst, frrstpercst from f_retornar_st(1, 1, 100, 140, 1)"));
    EXPECT_DOUBLE_EQ(stAtual.Valor, direto[0].AsFloat());
    EXPECT_DOUBLE_EQ(stAtual.Perc, direto[1].AsFloat());
    EXPECT_EQ(T("EditPIVlSTVenda"), V4(stIdeal.Valor));
    EXPECT_EQ(T("EditPIPercSTVenda"), V4(stIdeal.Perc));
    EXPECT_EQ(T("EditPAVlSTVenda"), V4(stAtual.Valor));
    EXPECT_EQ(T("EditPAPercSTVenda"), V4(stAtual.Perc));
    TPoliticaPreco p = Politica(true);
    double compra = 0, contabil = 0;
    Custos(compra, contabil);
    p.VlCustoContabil = ExtraiValor(V4(contabil));
    // The policy knows nothing of ST, so the tax is added on top of its final price.
    EXPECT_EQ(T("EditPIVlPrecoFinal"), V4(p.VlPrecoFinalIdeal() + stIdeal.Valor));
    EXPECT_EQ(T("EditPAVlPrecoFinal"), V4(p.VlPrecoFinalAtual() + stAtual.Valor));
    (void)d;

    // Replaces the dialog, so `d` must not be used from here on.
    Abre(TTipo::Item); // the product without a tax group
    for (const char *e : {"EditPIVlSTVenda", "EditPAVlSTVenda", "EditPIPercSTVenda"})
        EXPECT_EQ(T(e), QStringLiteral("0,0000")) << e;
}

TEST_F(FormPrecoItemTest, TheLastEntryBoxReadsTheStockRowOfTheRowsCompany)
{
    // The suppliers come first because the stock rows below refer to them by code and the box
    // shows their names.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (60, 'DISTRIBUIDORA RJ'), "
                              "(61, 'FORNECEDOR SP') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update est set estdtultentr = '2026-03-10', estnfultentr = 111, "
                              "estserieultentr = '1', estforparcodultentr = 61 where "
                              "estprocod = 100 and estempparcod = 1"));
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estdtultentr, "
                              "estnfultentr, estserieultentr, estforparcodultentr) values "
                              "(2, 100, 0, '2026-01-05', 222, '2', 60)"));
    // The same product has a different last entry in each company, so reading by product alone
    // would show the wrong one for one of the two. Dates appear day first: 2026-03-10 becomes
    // 10/03/2026.
    for (const auto &[empresa, esperado] :
         {std::pair{F::Empresa, QStringList{"10/03/2026", "111", "1", "61", "FORNECEDOR SP"}},
          {F::Empresa2, QStringList{"05/01/2026", "222", "2", "60", "DISTRIBUIDORA RJ"}}}) {
        Abre(TTipo::Item, {{"procod", Variant(F::ProdutoST)}, {"estempparcod", Variant(empresa)}});
        EXPECT_EQ((QStringList{T("EditDtUltEntr"), T("EditNFUltEntr"), T("EditSerieUltEntr"),
                               T("EditForParCodUltEntr"), T("EditForDesUltEntr")}),
                  esperado);
    }
    Abre(TTipo::Item, {{"procod", Variant(999)}}); // no stock row: empty, no date of day 0
    EXPECT_EQ(T("EditDtUltEntr"), QString());
    EXPECT_EQ(T("EditNFUltEntr"), QString());
}

TEST_F(FormPrecoItemTest, ExpenseOriginShowsTheTenLinesInThePriceMask)
{
    // The amounts all differ, so two swapped lines would be noticed, and 1234.5 and 1000000
    // exercise the decimals and the thousands separators.
    ExecutaSQL(QStringLiteral(
        "update est set estvlfreteportoultentr = 1234.5, estvlfreteclienteultentr = 10, "
        "estvlseguroultentr = 0.25, estvlarmazenagemultentr = 4, estvlassessoriaultentr = 5, "
        "estvltaxadestbrultentr = 6, estvltaxadestusdultentr = 7, estvltaxabancultentr = 8, "
        "estvltaxanimmbtriultentr = 9, estvltaxanimmbmenultentr = 1000000 where estprocod = 100 "
        "and estempparcod = 1"));
    auto &d = static_cast<TFormPrecoItemDRE &>(Abre(TTipo::DRE, {{"procod", Variant(100)}}));
    // Must be queued before the click, which does not return until the message is answered.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("1) Frete Porto: 1.234,50")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    d.Button7->Click();
    // The text is the title and one numbered line per expense, each with two decimals, so eleven
    // lines are expected in this order.
    const QStringList linhas = d.OrigemDespesas().split(QLatin1Char('\n'));
    EXPECT_EQ(linhas, (QStringList{".: ORIGEM DAS DESPESAS :.", "1) Frete Porto: 1.234,50",
                                   "2) Frete Cliente: 10,00", "3) Seguro Internacional: 0,25",
                                   "4) Armazenagem: 4,00", "5) Assessoria Técnica: 5,00",
                                   "6) Taxas Dest. (BRL): 6,00", "7) Taxas Dest. (USD): 7,00",
                                   "8) Taxa Bancária: 8,00", "9) Tx. Subscrição: 9,00",
                                   "10) Tx. Transação: 1.000.000,00"}));
    // The product code is read from the edit at each call. A product without a stock row leaves
    // only the title.
    d.EditProcod->SetText(QStringLiteral("999"));
    EXPECT_EQ(d.OrigemDespesas(), QStringLiteral(".: ORIGEM DAS DESPESAS :."));
}

// The simulation of the current price: the prices of columns 1 and 3 are those "f_preco"
// gives with the plans of those columns.
TEST_F(FormPrecoItemTest, SimulationColumnsAreTheTablePricesOfFPreco)
{
    const double base = RetornaValorSQL(QStringLiteral("select precovlvendaatual from preco "
                                                       "where precolpcod = 1 and precoprocod = "
                                                       "100"))
                            .AsFloat();
    TSQLParametrizado sql;
    MontaSQLSimulacao(sql, base, F::Livro, F::ProdutoST, false);
    TQuery q(&dbvux());
    // The text goes in before the parameters, because the query only has parameters to assign once
    // it knows its SQL.
    q.SQL().SetText(sql.Texto());
    sql.AtribuiParametros(q);
    q.Open();
    // One row per packaging; fatal, as the loop would otherwise pass without comparing anything.
    ASSERT_EQ(q.RecordCount(), 3);
    for (; !q.Eof(); q.Next()) {
        const int embalagem = q.FieldByName(QStringLiteral("uvecod")).AsInteger();
        // Each column belongs to a payment plan, and the column number is put into the field name,
        // giving preco1 and preco3.
        for (const auto &[coluna, plano] : {std::pair{1, F::PlanoColuna1}, {3, F::PlanoColuna3}}) {
            const double tabela =
                RetornaValorSQL(
                    QStringLiteral("select fprvltab from f_preco(:0, :1, :2, :3, :4, "
                                   "null, null) where fprembcod = :5"),
                    VarArrayOf({Variant(F::Livro), Variant(F::Vendedor), Variant(F::Cliente),
                                Variant(plano), Variant(F::TipoCobranca), Variant(embalagem)}))
                    .AsFloat();
            // Two zero prices would agree with each other, so the table price must be a real one.
            EXPECT_GT(tabela, 0);
            // Half a unit of the fourth decimal: prices equal to four places pass, a difference of
            // 0.0001 does not.
            EXPECT_NEAR(q.FieldByName(QStringLiteral("preco%1").arg(coluna)).AsFloat(), tabela,
                        0.00005)
                << embalagem << " column " << coluna;
        }
    }
}

// ---------------------------------------------------------------- keys and closing

TEST_F(FormPrecoItemTest, ValuesComeBackOnlyThroughOK)
{
    struct Caso
    {
        const char *nome;
        bool podeGravar;
        bool digita;
        int fecha; // 0 Esc, 1 close button, 2 OK, 3 Cancelar
        bool confirmado;
    };
    // Only the OK button may confirm; Esc, the close button and Cancelar must not, typed values or
    // not. Esc after typing with OK disabled is left out because it asks a question first and has
    // its own test below.
    const Caso casos[] = {
        {"OK enabled, Esc", true, false, 0, false},
        {"OK enabled, typed, Esc", true, true, 0, false},
        {"OK enabled, typed, close button", true, true, 1, false},
        {"OK disabled, typed, close button", false, true, 1, false},
        {"OK enabled, typed, Cancelar", true, true, 3, false},
        {"OK enabled, typed, OK", true, true, 2, true},
        {"OK disabled, untyped, Esc", false, false, 0, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFormPrecoItemBase &d = Abre(TTipo::Item, {}, c.podeGravar);
        // The simulation label is the counterpart of the permission to save: visible exactly when
        // OK is disabled.
        EXPECT_EQ(d.lbSimulacao->Visible(), !c.podeGravar);
        // The handler runs inside ShowModal(), so its references to `c` and `d` are still valid
        // when it is called.
        dialogs.AnswerForm(QStringLiteral("FormPrecoItem"), [&](TForm &f) {
            QApplication::setActiveWindow(&f);
            if (c.digita) {
                E("EditPercComissao")->SetFocus();
                TypeText(E("EditPercComissao"), QStringLiteral("4"));
            }
            // The key goes to the focused widget as a user's would, or to the form itself when
            // nothing has the focus.
            if (c.fecha == 0)
                Tecla(QApplication::focusWidget() ? QApplication::focusWidget() : &f,
                      Qt::Key_Escape);
            else if (c.fecha == 1)
                f.close();
            else if (c.fecha == 2)
                d.bbOK->Click();
            else
                d.BitBtn1->Click();
            // Returns no result of its own, because the key or click above has already decided how
            // the form closes.
            return mrNone;
        });
        d.ShowModal();
        EXPECT_EQ(d.Confirmado, c.confirmado);
    }
}

TEST_F(FormPrecoItemTest, EscInSimulationModeAfterTypingAsksAndNoStays)
{
    TFormPrecoItemBase &d = Abre(TTipo::Item, {}, false);
    EXPECT_FALSE(d.bbOK->Enabled());
    dialogs.AnswerForm(QStringLiteral("FormPrecoItem"), [&](TForm &f) {
        QApplication::setActiveWindow(&f);
        E("EditPercComissao")->SetFocus();
        TypeText(E("EditPercComissao"), QStringLiteral("4"));
        // Nested scripting: the question appears while the outer handler is still running, so its
        // answer is queued here, just before the key that triggers it.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(
                QStringLiteral("Deseja realmente desistir da operação?")));
            return mrNo;
        });
        Tecla(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(f.ModalResult(), mrNone); // still open
        // A click on the disabled button must not close the form either, and the result stays
        // mrNone.
        d.bbOK->Click();                    // disabled: nothing
        EXPECT_EQ(f.ModalResult(), mrNone);
        // The second question is answered with yes, and only then does Esc set mrCancel.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrYes);
        Tecla(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(f.ModalResult(), mrCancel);
        return mrNone;
    });
    d.ShowModal();
    EXPECT_FALSE(d.Confirmado);
}

TEST_F(FormPrecoItemTest, ValueButtonsToggleAndEnableTheCreditPairsByTheirBoxes)
{
    // IPI credit is allowed here, unlike in the default row, so that its pair can be seen enabled
    // beside a disabled PIS/COFINS pair.
    TFormPrecoItemBase &d = Abre(TTipo::Item, {{"estaprovcredipi", Variant(QStringLiteral("S"))}});
    // The two buttons start in different states: the row has "N" for chkGravaPercFrete and "S" for
    // chkGravaPercOutrasDespForn.
    EXPECT_EQ(d.bbValorFPEFrete->Caption(), QStringLiteral("$"));
    EXPECT_EQ(d.bbValorFPEOutrasDespCompra->Caption(), QStringLiteral("%"));
    d.cbAproveitaCredPisCofins->SetChecked(false);
    // Switching between value and percentage sets the enabled state of the credit edits again. It
    // must respect the boxes: PIS/COFINS stays disabled while ICMS and IPI are open for input.
    d.bbValorFPEFrete->Click();
    EXPECT_EQ(d.bbValorFPEFrete->Caption(), QStringLiteral("%"));
    EXPECT_TRUE(E("EditPercBenefICMS")->Enabled());
    EXPECT_FALSE(E("EditPercCredPisCofins")->Enabled());
    EXPECT_TRUE(E("EditVlCredIPI")->Enabled());
    d.cbAproveitaCredPisCofins->SetChecked(true);
    // The opposite combination, ICMS off and PIS/COFINS on, checked after switching back. The ICMS
    // box also governs the benefit and the final credit.
    d.cbAproveitaCred->SetChecked(false);
    d.bbValorFPEFrete->Click();
    EXPECT_EQ(d.bbValorFPEFrete->Caption(), QStringLiteral("$"));
    EXPECT_FALSE(E("EditPercBenefICMS")->Enabled());
    EXPECT_FALSE(E("EditVlCredICMS")->Enabled());
    EXPECT_TRUE(E("EditVlCredPisCofins")->Enabled());
    EXPECT_FALSE(E("EditFinalVlCredICMS")->Enabled());
}

TEST_F(FormPrecoItemTest, InformationButtonsShowTheirPairsRateAndValue)
{
    TFormPrecoItemBase &d = Abre(TTipo::Item);
    // Each row ties a button to its message title and to the two edits whose texts the message has
    // to repeat.
    const struct
    {
        TBitBtn *botao;
        QString titulo;
        const char *perc, *valor;
    } botoes[] = {
        {d.bbInfoCredICMSEfet, QStringLiteral("** Valor referente ao Cred. de ICMS:"),
         "EditFinalPercCredICMSEfet", "EditFinalVlCredICMSEfet"},
        {d.bbInfoICMSEfet,
         QStringLiteral("** Valores efetivos considerando beneficios e descontando o crédito de "
                        "ICMS"),
         "EditPercICMSEfet", "EditVlICMSEfet"},
        {d.bbInfoICMSOrig, QStringLiteral("** Valor referente ao ICMS de:"), "EditPercICMSOrig",
         "EditVlICMSOrig"}};
    for (const auto &b : botoes) {
        SCOPED_TRACE(b.perc);
        const QString esperado = b.titulo + QStringLiteral("\n - Aliq.: ") + T(b.perc) +
                                 QStringLiteral("\n - Vl.: ") + T(b.valor);
        // An empty edit would make the message match without showing any value.
        EXPECT_NE(T(b.valor), QString());
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&](TForm &mens) {
            // Both texts are reduced to single spaces, so line breaks and indentation in the
            // message box do not affect the comparison.
            EXPECT_EQ(mens.DialogText().simplified(), esperado.simplified());
            return mrOk;
        });
        b.botao->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// ---------------------------------------------------------------- pictures

TEST_F(FormPrecoItemTest, PicturesOfTheThreeDialogs)
{
    // The folder is kept between runs and its pictures are overwritten; they are meant to be
    // looked at, as the test checks only their width and that they could be saved.
    const QString pasta = QDir::temp().filePath(QStringLiteral("orvalek-preco-item"));
    QDir().mkpath(pasta);
    const std::pair<TTipo, const char *> dialogos[] = {{TTipo::Item, "FormPrecoItem.png"},
                                                       {TTipo::Anterior, "FormPrecoItemold.png"},
                                                       {TTipo::DRE, "FormPrecoItemDRE.png"}};
    // Gives the last-entry box something to show, for the product and company used in the
    // pictures.
    ExecutaSQL(QStringLiteral("update est set estdtultentr = '2026-03-10', estnfultentr = 4512, "
                              "estserieultentr = '1', estforparcodultentr = 10 where "
                              "estprocod = 100 and estempparcod = 1"));
    for (const auto &[tipo, arquivo] : dialogos) {
        // The old dialog's margin takes the total past 100 %: its cost bar goes below zero.
        TFormPrecoItemBase &d =
            Abre(tipo,
                 {{"procod", Variant(F::ProdutoST)},
                  {"prodes", Variant(QStringLiteral("ARROZ AGULHINHA 5KG"))},
                  {"precomargideal", Variant(tipo == TTipo::Anterior ? 65.0 : 20.0)}},
                 tipo != TTipo::Anterior);
        // Shown before it is grabbed, so that the layout has its final size in the picture.
        d.Show();
        const QImage imagem = d.grab().toImage();
        EXPECT_GT(imagem.width(), 600);
        EXPECT_TRUE(imagem.save(QDir(pasta).filePath(QString::fromLatin1(arquivo))));
        dialogo_.reset();
    }
}

} // namespace
