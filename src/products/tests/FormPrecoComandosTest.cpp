// The price grid's dialogs and commands: the item pricing dialogs opened from a row and what
// they hand back, the simulation panel and dialog, the price-book copy, the export and the
// price book print.
#include "FormPrecoTestSupport.h"
#include "core/printing/FormExportaArq.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/RadioGroup.h"
#include "products/FormPrecoCopiaLivro.h"
#include "products/FormPrecoItem.h"
#include "products/FormPrecoItemAnterior.h"
#include "products/FormPrecoItemDRE.h"
#include "products/FormPrecoSimulacao.h"
#include "products/SimulacaoPreco.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Drives the price grid and the dialogs it opens as a user would, then checks the grid's fields,
// the database rows and the exported files. Dialogs run modally inside the key press or click that
// opens them, so a test queues its answer first, and the answer's handler does the work and the
// checks while the dialog is open. Fixtures layer their data on the shared one: this class adds
// the item dialog helpers, while the simulation and book copy classes derive from it and add their
// own rows. Where a test checks that the answers were consumed, a leftover one means that an
// expected dialog or message did not appear.
class FormPrecoComandosTest : public FormPrecoTest
{
protected:
    // Rice in book 101: a benefit reduction of 20 % on the entry credit of 12 % (so the
    // dialogs show 9,60), an ideal margin of 12.3456.
    void PreparaArroz()
    {
        // The 20 % reduction turns the 12 % credit into 12 × (1 − 0.20) = 9.60 on the dialog,
        // while the row keeps 12. The two differ so that a test can tell which of them was handed
        // back.
        ExecutaSQL(QStringLiteral("update gt set gtbenefredaliqentrada = 20 where gtcod = 9901"));
        ExecutaSQL(QStringLiteral("update est set estperccredicmsultentr = 12 where estprocod = "
                                  "900 and estempparcod = 1"));
        // The margin has more decimals than the dialog hands back, so a confirmed dialog shows in
        // the row as 12.35 even when the user types nothing.
        ExecutaSQL(QStringLiteral("update preco set precomargideal = 12.3456, "
                                  "precopercoutrasdespvenda = 1.5 where precolpcod = 101 and "
                                  "precoprocod = 900"));
    }

    // The dialog `nome` answered by `acao` (then closed by OK, when the action leaves it open).
    template <class T> void Dialogo(const char *nome, std::function<void(T &)> acao = {})
    {
        // The handler holds its own copy of the action because it runs later, when the key press
        // opens the dialog. The cast to a reference throws if the form registered under that name
        // is of another class, so a wrong dialog cannot pass unnoticed.
        dialogs.AnswerForm(QString::fromLatin1(nome), [acao](TForm &form) {
            auto &d = dynamic_cast<T &>(form);
            if (acao)
                acao(d);
            // An action that already closed the dialog has set a result, and OK is then not
            // clicked on top of it.
            if (form.ModalResult() == mrNone)
                d.bbOK->Click();
            // If OK left the dialog open, for instance because it is disabled, mrCancel ends it so
            // that the test does not hang. Otherwise mrNone is returned and the result set by the
            // form stands.
            return form.ModalResult() == mrNone ? mrCancel : mrNone;
        });
    }
};

// ---------------------------------------------------------------- item dialogs

TEST_F(FormPrecoComandosTest, ConfirmingWithoutChangeKeepsTheRowApartFromTheMasks)
{
    // The data must be in the database before the selection below reads it into the grid.
    PreparaArroz();
    TFormPreco &f = Tela();
    f.bbSel->Click();
    f.tbAlterar->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    // Read before any dialog opens, as the reference for a price that confirming must not
    // recalculate.
    const double futuro = Campo(f, "precovlvendafuturo").AsFloat();
    // Both dialogs run on the same row one after the other. The second therefore starts from the
    // margin already rounded to 12.35 and must leave it there, and it must still find the stored
    // credit of 12 behind the 9,60 it shows.
    for (const auto &[chave, dialogo] :
         {std::pair{Qt::Key_P, "FormPrecoItem"}, {Qt::Key_F2, "FormPrecoItemDRE"}}) {
        SCOPED_TRACE(dialogo);
        // This setting decides which dialog F2 opens: 2 gives FormPrecoItemDRE here, and 0 gives
        // FormPrecoItemold further down. Ctrl+P opens FormPrecoItem.
        ExecutaSQL(QStringLiteral("update conf set confformpreco = 2 where confempparcod = 1"));
        Dialogo<TFormPrecoItemBase>(dialogo, [](TFormPrecoItemBase &d) {
            EXPECT_EQ(d.EditPercCredICMS->Text(), QStringLiteral("9,60"));
            EXPECT_TRUE(d.bbOK->Enabled());
        });
        Tecla(f.DBGrid2, chave, chave == Qt::Key_P ? Qt::ControlModifier : Qt::NoModifier);
        // The margin does take the dialog's rounding, from 12.3456 to 12.35. The fields checked
        // below must come back with the values they had.
        EXPECT_DOUBLE_EQ(Campo(f, "precomargideal").AsFloat(), 12.35);
        EXPECT_DOUBLE_EQ(Campo(f, "precovlvendaatual").AsFloat(), 140);
        EXPECT_DOUBLE_EQ(Campo(f, "precovlvendafuturo").AsFloat(), futuro);
        EXPECT_DOUBLE_EQ(Campo(f, "precopercoutrasdespvenda").AsFloat(), 1.5);
        EXPECT_DOUBLE_EQ(Campo(f, "estvloutrosultentr").AsFloat(), 0.5);
        EXPECT_DOUBLE_EQ(Campo(f, "estperccredicmsultentr").AsFloat(), 12); // not 9,60
        // An untouched row reads S, as the next test shows. Confirming turns it to N even when the
        // user typed nothing.
        EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N"));
    }
    // A credit % the user changed is stored; the old dialog shows the stored one.
    Dialogo<TFormPrecoItem>("FormPrecoItem", [](TFormPrecoItem &d) {
        d.EditPercCredICMS->SetText(QStringLiteral("7,00"));
    });
    // The changed 7,00 goes into the row as typed, with no attempt to undo the 20 % reduction.
    Tecla(f.DBGrid2, Qt::Key_P, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Campo(f, "estperccredicmsultentr").AsFloat(), 7);
    ExecutaSQL(QStringLiteral("update conf set confformpreco = 0 where confempparcod = 1"));
    Dialogo<TFormPrecoItemAnterior>("FormPrecoItemold", [](TFormPrecoItemAnterior &d) {
        // The reduction would have made this 7 × 0.80 = 5,60, so 7,00 shows that this dialog
        // displays the stored percentage.
        EXPECT_EQ(d.EditPercCredICMS->Text(), QStringLiteral("7,00"));
        d.EditVlPrecoFuturo->SetText(QStringLiteral("155,5"));
    });
    Tecla(f.DBGrid2, Qt::Key_F2);
    EXPECT_DOUBLE_EQ(Campo(f, "precovlvendafuturo").AsFloat(), 155.5);
    // The save writes what came back.
    Grava(f);
    // Read from the table and not from the grid, so it proves that values handed back by two
    // different dialogs reached the database in one save.
    EXPECT_EQ(Preco(LivroSP, Arroz, "precomargideal, precovlvendafuturo"),
              QStringLiteral("12.35|155.5000"));
}

TEST_F(FormPrecoComandosTest, OnlyOKOnATaxedBookHandsValuesBack)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    // Consulting: OK disabled and the simulation label shown; closing applies nothing.
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroSP));
    // This uses AnswerForm directly because Dialogo would end with a click on OK, while here the
    // form has to be closed without it. The margin of 40 is typed and OK is clicked although
    // disabled, so a margin still at 20 afterwards shows that neither the click nor the closing
    // applied it.
    dialogs.AnswerForm(QStringLiteral("FormPrecoItem"), [](TForm &form) {
        auto &d = dynamic_cast<TFormPrecoItem &>(form);
        EXPECT_FALSE(d.bbOK->Enabled());
        EXPECT_TRUE(d.lbSimulacao->Visible());
        d.EditPercMargemIdeal->SetText(QStringLiteral("40"));
        d.bbOK->Click();
        form.close();
        return mrNone;
    });
    Tecla(f.DBGrid2, Qt::Key_P, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Campo(f, "precomargideal").AsFloat(), 20);
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));

    // An untaxed book refuses the values.
    f.tbAlterar->Click();
    ASSERT_TRUE(VaiParaLivro(f, Feijao, LivroSP));
    // Guards the premise: if the fixture gave beans a tax rule, the refusal below would not be put
    // to the test.
    ASSERT_EQ(Campo(f, "tem_trib").AsString(), QStringLiteral("N"));
    Dialogo<TFormPrecoItem>("FormPrecoItem", [](TFormPrecoItem &d) {
        d.EditPercMargemIdeal->SetText(QStringLiteral("40"));
    });
    // The refusal comes after OK, once the dialog has been filled in, so both answers are queued
    // before the key press that sets them off.
    Responde(QStringLiteral("Não é possível aplicar alterações à esse livro pois esse produto não "
                            "possui tributação"),
             mrOk);
    Tecla(f.DBGrid2, Qt::Key_P, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Campo(f, "precomargideal").AsFloat(), 25);
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));
    // Without this check the test would also pass if the values were dropped silently, with no
    // message to the user.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

TEST_F(FormPrecoComandosTest, TheDialogReadsTheLastEntryOfTheRowsCompany)
{
    // Only company 2 gets invoice 777, and book LivroRJ belongs to that company. A dialog that
    // read the product's entry from company 1 would show another number.
    ExecutaSQL(QStringLiteral("update est set estnfultentr = 777 where estprocod = 900 and "
                              "estempparcod = 2"));
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Arroz, LivroRJ));
    dialogs.AnswerForm(QStringLiteral("FormPrecoItem"), [](TForm &form) {
        auto &d = dynamic_cast<TFormPrecoItem &>(form);
        EXPECT_EQ(d.EditNFUltEntr->Text(), QStringLiteral("777"));
        EXPECT_EQ(d.EditDtUltEntr->Text(), QStringLiteral("05/01/2026"));
        return mrCancel;
    });
    Tecla(f.DBGrid2, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// ---------------------------------------------------------------- simulation

class SimulacaoTest : public FormPrecoComandosTest
{
protected:
    // A product of its own, so that the simulated prices depend only on the rows inserted in SetUp
    // and not on the shared fixture's products.
    static constexpr int Cesta = 904;

    void SetUp() override
    {
        FormPrecoComandosTest::SetUp();
        // The shared fixture's payment plans would compete for the same columns, so they are
        // cleared to let the five plans below decide every title and factor.
        ExecutaSQL(QStringLiteral("delete from plpg"));
        // The basket has stock only in company 1, a cost of 8, a current price of 10 and a future
        // price of 11. Its box of 12 carries a 5 % difference and its pack of 6 is not for sale.
        // Plans 11 and 12 share column 1 so that the choice between them is tested, and plan 15 is
        // the only derived one.
        for (const char *sql : {
                 "insert into pro (procod, prodes, proref, proncm, promarcascod) values (904, "
                 "'CESTA', 'R5', '10061000', 1)",
                 "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
                 "uvepercdifpreco, uvedivunit, uvedispven) values (9041, 904, 'P', 'UN', 'UN', 1, "
                 "0, 1, 'S'), (9042, 904, 'A', 'CX 12', 'CX', 12, 5, 12, 'S'), (9043, 904, 'A', "
                 "'FD 6', 'FD', 6, 0, 6, 'N')",
                 "insert into est (estempparcod, estprocod, estqtde, estforalinha, "
                 "estcstpiscofinscod, estdispven, estcustocompra) values (1, 904, 5, 'N', '01', "
                 "'S', 8)",
                 "insert into preco (precolpcod, precoprocod, precovlvendaatual, "
                 "precovlvendafuturo) values (101, 904, 10, 11)",
                 "insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgcol, plpgtipo, "
                 "plpgpercfin) values (11, 'SETE', 7, 1, 'P', 1.02), (12, 'SETE B', 14, 1, 'P', "
                 "1.5), (13, 'TRINTA', 30, 2, 'P', 0), (14, 'CENTO E VINTE', 120, 3, 'P', -1), "
                 "(15, 'DERIVADO', 45, 4, 'D', 1.1)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // Each row of the simulation as "uvedes|preco|precounit|markup|coldes1|preco1|…|preco4".
    static QStringList Simula(double base, int livro, int produto)
    {
        // Runs the simulation's own query without any screen. The text has to be set on the query
        // before the parameters can be given their values.
        TSQLParametrizado sql;
        MontaSQLSimulacao(sql, base, livro, produto, true);
        TQuery q(&dbvux());
        q.SQL().SetText(sql.Texto());
        sql.AtribuiParametros(q);
        q.Open();
        QStringList linhas;
        for (; !q.Eof(); q.Next()) {
            QStringList c;
            for (const char *campo :
                 {"uvedes", "preco", "precounit", "markup", "coldes1", "preco1", "coldes2",
                  "preco2", "coldes3", "preco3", "coldes4", "preco4"}) {
                const TField &fld = q.FieldByName(QString::fromLatin1(campo));
                // Null is written as a dash to keep a column without a plan apart from one whose
                // price is zero or whose title is empty.
                c << (fld.IsNull() ? QStringLiteral("-") : fld.AsString());
            }
            linhas << c.join(QLatin1Char('|'));
        }
        return linhas;
    }
};

// With base 10, the unit costs 10 and its markup over the cost of 8 is (10 / 8 − 1) × 100 = 25.
// The box is 10 × 12 × 1.05 = 126, or 126 / 12 = 10.5 a unit. The factor of column 1 then gives 10
// × 1.02 = 10.2 and 126 × 1.02 = 128.52.
TEST_F(SimulacaoTest, PackagingPricesPlanColumnsAndTitles)
{
    // Column 1: the first principal plan by code (factor 1.02, 7 days); column 2: factor 0
    // counts as 1; column 3: 120 days padded, not cut, factor −1 counts as 1; column 4 has
    // only a derived plan: no title, no price. The unsold packaging is left out.
    EXPECT_EQ(Simula(10, LivroSP, Cesta),
              (QStringList{"UN|10|10|25|C1 - 07|10,2|C2 - 30|10|C3 - 120|10|-|-",
                           "CX 12|126|10,5|1475|C1 - 07|128,52|C2 - 30|126|C3 - 120|126|-|-"}));
    // No stock in the book's company: no rows.
    EXPECT_TRUE(Simula(10, LivroRJ, Cesta).isEmpty());
    // A purchase cost of 0: markup 0.
    ExecutaSQL(QStringLiteral("update est set estcustocompra = 0 where estprocod = 904"));
    EXPECT_TRUE(Simula(10, LivroSP, Cesta).first().startsWith(QStringLiteral("UN|10|10|0|")));
}

TEST_F(SimulacaoTest, PanelAndDialogOfTheCurrentRow)
{
    TFormPreco &f = Tela();
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Cesta, LivroSP));
    // Visibility is asked relative to the form, so the answer reflects the panel's own state and
    // not whether the window is on display.
    EXPECT_FALSE(f.gbSimulacao->isVisibleTo(&f));
    f.bbSim->Click();
    EXPECT_TRUE(f.gbSimulacao->isVisibleTo(&f));
    EXPECT_EQ(f.bbSim->Caption(), QStringLiteral("Fechar Simulação (F1)"));
    // Two rows for three packagings, because the pack of 6 is not sold.
    ASSERT_EQ(f.QuerySim->RecordCount(), 2);
    // In the panel's grid the plan columns start at index 5, so index 8 is the fourth, which has
    // only the derived plan and hence an empty title. The dialog's grid is laid out differently:
    // its third plan column is at index 4.
    EXPECT_EQ(f.DBGridSim->Columns()[5]->Title().Caption(), QStringLiteral("C1 - 07"));
    EXPECT_EQ(f.DBGridSim->Columns()[8]->Title().Caption(), QString());
    EXPECT_DOUBLE_EQ(f.QuerySim->FieldByName(QStringLiteral("preco")).AsFloat(), 10);
    // Changing the base price is enough to run the simulation again; the panel needs no further
    // command.
    f.rgPrecoBase->SetItemIndex(1); // future price 11
    EXPECT_DOUBLE_EQ(f.QuerySim->FieldByName(QStringLiteral("preco")).AsFloat(), 11);
    f.QuerySim->Last();
    // The box at the future price: 11 × 12 × 1.05 = 138.6.
    EXPECT_DOUBLE_EQ(f.QuerySim->FieldByName(QStringLiteral("preco")).AsFloat(), 138.6);
    f.bbSim->Click();
    EXPECT_FALSE(f.gbSimulacao->isVisibleTo(&f));
    EXPECT_EQ(f.bbSim->Caption(), QStringLiteral("Abrir Simulação (F1)"));

    // F1: the dialog on the current price; Enter simulates a typed base.
    dialogs.AnswerForm(QStringLiteral("FormPrecoSimulacao"), [](TForm &form) {
        auto &d = dynamic_cast<TFormPrecoSimulacao &>(form);
        // The panel was left on the future price of 11, yet the dialog starts from the current 10,
        // so the panel's choice does not carry over.
        EXPECT_EQ(d.EditPrecoBase->Text(), QStringLiteral("10,00"));
        EXPECT_EQ(d.DBEditProDes->Text(), QStringLiteral("CESTA"));
        EXPECT_EQ(d.DBGridSim->Columns()[4]->Title().Caption(), QStringLiteral("C3 - 120"));
        // The window is made active and the edit focused so that the simulated keys reach it, and
        // the old text is selected so that 20 replaces 10,00 instead of being added to it.
        QApplication::setActiveWindow(&d);
        d.EditPrecoBase->SetFocus();
        d.EditPrecoBase->SelectAll();
        TypeText(d.EditPrecoBase, QStringLiteral("20"));
        // Typing alone does not simulate: the price is still 10 × 1.02. Enter makes it 20 × 1.02 =
        // 20.4.
        EXPECT_DOUBLE_EQ(d.QuerySim->FieldByName(QStringLiteral("preco1")).AsFloat(), 10.2);
        QTest::keyClick(d.EditPrecoBase, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(d.QuerySim->FieldByName(QStringLiteral("preco1")).AsFloat(), 20.4);
        // After Enter the whole text is selected again, so the next base can be typed straight
        // over it.
        EXPECT_EQ(d.EditPrecoBase->SelText(), d.EditPrecoBase->Text());
        QTest::keyClick(d.EditPrecoBase, Qt::Key_Escape);
        // Escape has already set the result here, so the handler returns mrNone and leaves it as
        // it is.
        EXPECT_EQ(form.ModalResult(), mrCancel);
        return mrNone;
    });
    Tecla(f.DBGrid2, Qt::Key_F1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // F1 on an empty selection does nothing.
    f.FrameFormPrecoFiltros1->EditProCod->SetText(QStringLiteral("99999"));
    f.bbSel->Click();
    Tecla(f.DBGrid2, Qt::Key_F1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// ---------------------------------------------------------------- book copy

class CopiaLivroTest : public FormPrecoComandosTest
{
protected:
    void SetUp() override
    {
        FormPrecoComandosTest::SetUp();
        // Base 101: rice and beans. Target 201: rice (with its own percentages) and salt,
        // which the base lacks.
        for (const char *sql :
             {"update preco set precoperccomercial = 4, precopercdespfixa = 6, "
              "precopercoutrasdespvenda = 2, precopercncontr = 1 where precolpcod = 201",
              "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, "
              "precovlvendafuturo, precomargideal) values (201, 903, 'S', 5, 6, 30)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The book's rows: product, availability, commission, ideal margin, current and future
    // prices, discount, commercial, fixed-expense, other-expense and non-contributor
    // percentages and acao ("" for null).
    static QString Linhas(int livro)
    {
        // Each column is cast to text and null becomes an empty string because concat_ws skips
        // nulls. Without that, a missing percentage would shift all later fields one place to the
        // left and two different rows could look alike.
        QStringList colunas;
        for (const char *c :
             {"precoprocod", "precodisp", "precoperccom", "precomargideal", "precovlvendaatual",
              "precovlvendafuturo", "precodesc", "precoperccomercial", "precopercdespfixa",
              "precopercoutrasdespvenda", "precopercncontr", "acao"})
            colunas << QStringLiteral("coalesce(cast(%1 as text), '')").arg(QLatin1String(c));
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select string_agg(concat_ws('|', %1), ' ; ' order by precoprocod) "
                           "from preco where precolpcod = :0")
                .arg(colunas.join(QStringLiteral(", "))),
            Variant(livro)));
    }
};

TEST_F(CopiaLivroTest, UpdatesAndInsertsTheTargetsKeepingWhatTheBaseLacks)
{
    // Taken before the copy, because the base book and the linked book, which is not a target,
    // must both come out exactly as they went in.
    const QString base = Linhas(LivroSP), vinculado = Linhas(LivroVinc);
    // The base is deliberately listed among the targets, and salt among the products although the
    // base has no row for it. The result of 2 matches what is written in book 201: rice updated
    // and beans inserted.
    EXPECT_EQ(CopiaLivroPreco(LivroSP, {LivroRJ, LivroSP}, {Arroz, Feijao, Sal}), 2);
    // Rice takes the base's prices, margin, commission and discount but keeps the target's own 4,
    // 6, 2 and 1. Beans are new to the target, so those four percentages stay null. Salt has no
    // copy text in its last field, which shows that it was not touched.
    EXPECT_EQ(Linhas(LivroRJ),
              QStringLiteral("900|S|3|20|140.0000|150.0000|1|4|6|2|1|PRECIFICAÇÃO - CÓPIA DE LIVRO"
                             " ; 901|N|2|25|45.0000|50.0000|0|||||PRECIFICAÇÃO - CÓPIA DE LIVRO"
                             " ; 903|S||30|5.0000|6.0000||||||"));
    EXPECT_EQ(Linhas(LivroSP), base); // never its own target
    EXPECT_EQ(Linhas(LivroVinc), vinculado);
    // Rice already existed in the target, so the copy stamps who changed it and when, and does not
    // fill in the user who created it.
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', precoaltusuparcod is not null, "
                                   "precoalthorario is not null, precocadusuparcod is null) from "
                                   "preco where precolpcod = 201 and precoprocod = 900")),
              QStringLiteral("t|t|t"));
}

// Rice alone could be updated without trouble and only the insert of beans is rejected, so finding
// book 201 as it was means that the copy is undone as a whole and not product by product.
TEST_F(CopiaLivroTest, AFailureChangesNothing)
{
    const QString antes = Linhas(LivroRJ);
    // The trigger fires for one book and one product, which makes the copy fail inside the
    // database, in the middle of its work, and not on a check made beforehand.
    ExecutaSQL(QStringLiteral(
        "create function f_teste_recusa() returns trigger language plpgsql as $$ begin if "
        "new.precolpcod = 201 and new.precoprocod = 901 then raise exception 'recusado no "
        "teste'; end if; return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger teste_recusa before insert on preco for each row "
                              "execute function f_teste_recusa()"));
    EXPECT_THROW(CopiaLivroPreco(LivroSP, {LivroRJ}, {Arroz, Feijao}), Exception);
    // The copy must also end the transaction it opened, or the statements that follow would run
    // inside one that has failed.
    EXPECT_FALSE(dbvux().InTransaction());
    ExecutaSQL(QStringLiteral("drop trigger teste_recusa on preco"));
    EXPECT_EQ(Linhas(LivroRJ), antes);
}

TEST_F(CopiaLivroTest, APriceSaveOnAnotherProductCommitsMeanwhile)
{
    // A second connection is needed because a session does not wait for its own locks.
    TDatabase outra;
    TestDatabase::Conecta(outra);
    {
        // The outer scope keeps the copy's row locks until Confirmar. The other connection
        // therefore works at a time when rice and beans of book 201 are still held.
        TEscopoTransacao transacao;
        CopiaLivroPreco(LivroSP, {LivroRJ}, {Arroz, Feijao}); // inside the open transaction
        // If the copy locked more than the rows it writes, the update below would wait for a
        // transaction that only this same thread can finish. The timeout turns that endless wait
        // into an error after two seconds.
        outra.Execute(QStringLiteral("set lock_timeout = '2s'"));
        outra.StartTransaction();
        // Salt belongs to the target book but not to the copied products, so its row must be free
        // even while the copy is pending.
        outra.Execute(QStringLiteral("update preco set precovlvendaatual = 7 where precolpcod = "
                                     "201 and precoprocod = 903"));
        outra.Commit();
        transacao.Confirmar();
    }
    // Both writes survive: the 7 saved meanwhile by the other connection and the 45 brought by the
    // copy.
    EXPECT_EQ(Preco(LivroRJ, Sal, "precovlvendaatual"), QStringLiteral("7.0000"));
    EXPECT_EQ(Preco(LivroRJ, Feijao, "precovlvendaatual"), QStringLiteral("45.0000"));
}

TEST_F(CopiaLivroTest, TheDialogAndTheScreensCommand)
{
    // The list text starts with a 0 that stands for no book. Parsing drops it, so the text gives
    // three codes and not four.
    EXPECT_EQ(TFormPrecoCopiaLivro::CodigosLivros(QStringLiteral("(0,3,7,12)")),
              (QList<int>{3, 7, 12}));
    // These three books start without any price rows, so whatever they hold at the end came from
    // the copy.
    ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (103, "
                              "'LIVRO TRES', 'SP', 1), (107, 'LIVRO SETE', 'SP', 1), (112, "
                              "'LIVRO DOZE', 'SP', 1)"));
    TFormPreco &f = Tela();
    f.bbSel->Click();
    // Messages raised by the dialog's own buttons are answered from inside this handler, each
    // queued just before the click that brings it up.
    dialogs.AnswerForm(QStringLiteral("FormPrecoCopiaLivro"), [this](TForm &form) {
        auto &d = dynamic_cast<TFormPrecoCopiaLivro &>(form);
        EXPECT_TRUE(d.lbQtdeProd->Caption().startsWith(QStringLiteral("Aplicar ao(s) ")));
        // Nothing chosen yet.
        Responde(QStringLiteral("Selecione o Livro Base."), mrOk);
        d.bbCopiar->Click();
        d.EditLPCod->SetText(QStringLiteral("101"));
        d.EditLPDes->SetText(QStringLiteral("LIVRO SP"));
        // Opened once the base is filled in, since the list of targets leaves the base out.
        d.AbreLivrosAlvo();
        // The base is now chosen but no target is marked, which leads to the second refusal.
        Responde(QStringLiteral("Selecione o(s) livro(s) onde deseja aplicar a cópia"), mrOk);
        d.bbCopiar->Click();
        QList<int> livros;
        for (d.QueryLP->First(); !d.QueryLP->Eof(); d.QueryLP->Next())
            livros << d.QueryLP->FieldByName(QStringLiteral("lpcod")).AsInteger();
        EXPECT_FALSE(livros.contains(LivroSP));
        // Esc with targets: asked; Yes closes the list, the base stays.
        d.DBGridLPTitleClick(d.DBGridLP->Columns()[0]);
        Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
        int esc = VK_ESCAPE;
        d.FormKeyDown(&d, esc, {});
        EXPECT_FALSE(d.QueryLP->Active());
        EXPECT_EQ(d.EditLPCod->Text(), QStringLiteral("101"));
        // Opening the list again starts with no marks. Had those made before Escape survived, book
        // 201 would appear in LivrosAlvo below.
        d.AbreLivrosAlvo();
        // Book 201 is visited but not double-clicked, to show that going through a row does not
        // mark it.
        for (int livro : {103, 107, 112, 201}) {
            d.QueryLP->Locate(QStringLiteral("lpcod"), Variant(livro));
            d.DBGridLP->SetSelectedIndex(0);
            if (livro != 201)
                d.DBGridLPDblClick(d.DBGridLP);
        }
        Responde(QStringLiteral("Tem certeza que deseja copiar o livro 101 - LIVRO SP para os "
                                "livros selecionados?"),
                 mrYes);
        d.bbCopiar->Click();
        EXPECT_TRUE(d.Confirmado);
        EXPECT_EQ(d.LivroBase, QStringLiteral("101"));
        EXPECT_EQ(d.LivrosAlvo, QStringLiteral("(0,103,107,112)"));
        // Queued after the dialog has confirmed, because the success message comes from the
        // screen, which does the copy with the values the dialog leaves in LivroBase and
        // LivrosAlvo.
        Responde(QStringLiteral("Livro Copiado com Sucesso."), mrOk);
        return mrNone;
    });
    QTest::mouseClick(f.bbCopiarLivro, Qt::LeftButton);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Preco(107, Arroz, "precovlvendaatual"), QStringLiteral("140.0000"));
    EXPECT_EQ(Preco(112, Feijao, "precovlvendaatual"), QStringLiteral("45.0000"));
    // An empty text means that there is no such row: the book left unmarked received no beans.
    EXPECT_EQ(Preco(LivroRJ, Feijao, "precovlvendaatual"), QString());
    EXPECT_TRUE(f.QueryPro->Active()); // a new selection
}

// ---------------------------------------------------------------- export and print

QJsonObject LeXLSX(const QString &arquivo)
{
    // The workbook is read with an independent library, so a file that only the exporter itself
    // could understand would fail. The script prints the first sheet as a JSON array of rows, with
    // every cell as text and empty cells as empty strings.
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([["" if c.value is None else str(c.value) for c in r] for r in ws.iter_rows()]))
)");
    QProcess python;
    const QString python3 = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                                ? QStringLiteral("/usr/bin/python3")
                                : QStringLiteral("python3");
    python.start(python3, {QStringLiteral("-c"), script, arquivo});
    // Only EXPECT can be used here, since the ASSERT macros return without a value. If the script
    // fails, the array comes back empty and the caller's check on the number of rows stops the
    // test.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonObject{{QStringLiteral("linhas"),
                        QJsonDocument::fromJson(python.readAllStandardOutput()).array()}};
}

TEST_F(FormPrecoComandosTest, ExportWritesEverySelectedProductsRows)
{
    QTemporaryDir casa;
    const QByteArray homeAntes = qgetenv("HOME");
    // The desktop folder the export writes to is looked up under HOME, so pointing it at a
    // temporary folder keeps the files out of the real one and lets the test count them.
    qputenv("HOME", casa.path().toUtf8());
    // Restores HOME in its destructor, so this also happens when an ASSERT leaves the test early.
    // Being declared after the temporary folder, it is destroyed first, and HOME does not point at
    // a deleted folder.
    struct TRestauraHome
    {
        QByteArray v;
        ~TRestauraHome() { qputenv("HOME", v); }
    } restaura{homeAntes};

    TFormPreco &f = Tela();
    f.bbSel->Click();
    int esperadas = 0;
    QStringList produtosEsperados;
    // The expected rows are collected product by product, because the grid shows only the current
    // product's books while the export must write those of all selected products.
    for (const int produto : Produtos(f))
        for (int i = 0; i < Livros(f, produto).size(); ++i) {
            ++esperadas;
            produtosEsperados << QString::number(produto);
        }
    ASSERT_GT(esperadas, 1);
    produtosEsperados.sort();
    ASSERT_TRUE(VaiParaLivro(f, Feijao, LivroSP));
    const QList<int> livrosFeijao = Livros(f, Feijao);
    // Positioned again after the books were read, so that the export starts from a known product
    // and book and the return to them can be checked.
    ASSERT_TRUE(VaiParaLivro(f, Feijao, LivroSP));
    // One pass for each file type, which together leave one .xlsx and one .txt file in the folder.
    for (const int tipo : {0, 1}) {
        dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [tipo](TForm &form) {
            auto &e = dynamic_cast<TFormExportaArq &>(form);
            EXPECT_TRUE(e.NomeArquivo().contains(QStringLiteral("/Listagem de Produtos ")));
            e.RadioGroup1->SetItemIndex(tipo);
            e.bbSelAbClick(&e);
            return mrOk;
        });
        dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk); // "Exportação Concluída!"
        f.ToolButton1->Click();
        // Back on the product and book it was on, its rows filtered again.
        EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), Feijao);
        EXPECT_EQ(Campo(f, "lpcod").AsInteger(), LivroSP);
        EXPECT_EQ(Livros(f, Feijao), livrosFeijao);
        QTest::qWait(1100); // the next file gets another second in its name
    }
    const QStringList arquivos = QDir(PastaDesktop()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(arquivos.size(), 2) << arquivos.join(u',').toStdString();
    const QJsonArray linhas =
        LeXLSX(QDir(PastaDesktop()).filePath(arquivos.filter(QStringLiteral(".xlsx")).first()))
            .value(QStringLiteral("linhas"))
            .toArray();
    // The labels, then every price row of the selection.
    ASSERT_EQ(linhas.size(), 1 + esperadas);
    const QString rotulo = f.QueryPreco->FieldByName(QStringLiteral("procod")).DisplayLabel();
    // The column is found by its label, so the check does not depend on the order of the columns.
    // The label row is at index 0 and the data starts at 1.
    const int coluna = int(linhas[0].toArray().toVariantList().indexOf(rotulo));
    ASSERT_GE(coluna, 0) << rotulo.toStdString();
    QStringList produtos;
    for (int i = 1; i < linhas.size(); ++i)
        produtos << linhas[i].toArray()[coluna].toString();
    // Both lists are sorted as text, so the comparison is about which products were written and
    // how often, not about their order.
    produtos.sort();
    EXPECT_EQ(produtos, produtosEsperados);
    QFile texto(QDir(PastaDesktop()).filePath(arquivos.filter(QStringLiteral(".txt")).first()));
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    // Every line ends in CRLF, the last one included, so the count equals the label line plus the
    // price rows.
    EXPECT_EQ(texto.readAll().count("\r\n"), 1 + esperadas);

    // An empty grid: the warning, no file.
    f.FrameFormPrecoFiltros1->EditProCod->SetText(QStringLiteral("99999"));
    f.bbSel->Click();
    Responde(QStringLiteral("Não há nada a ser exportado"), mrOk);
    f.ToolButton1->Click();
    // Still the two files from before: the warning replaces the export and does not leave an empty
    // file behind.
    EXPECT_EQ(QDir(PastaDesktop()).entryList(QDir::Files).size(), 2);
}

// The print screen of the reports subsystem, as a test screen under its key.
class TFormRelLivroPrecoTeste : public TForm
{
public:
    TFormRelLivroPrecoTeste()
    {
        // The price screen cannot know this local class, so it can reach the form's edits only by
        // name. The names set here must therefore stay as they are. The edits are children of the
        // form and are deleted with it.
        setObjectName(QStringLiteral("FormRelLivroPreco"));
        EditLivro = new TEdit(this);
        EditLivro->SetName(QStringLiteral("EditLivro"));
        EditLivroDes = new TEdit(this);
        EditLivroDes->SetName(QStringLiteral("EditLivroDes"));
    }
    TEdit *EditLivro;
    TEdit *EditLivroDes;
};
// A QPointer turns null when the form is deleted, which is how the test, by deleting it, makes the
// screen count as closed.
QPointer<TFormRelLivroPrecoTeste> FormRelLivroPrecoTeste;

TEST_F(FormPrecoComandosTest, PrintOpensTheBookScreenWithTheFramesBooks)
{
    TFormPreco &f = Tela();
    // This has to come before the registration: with no screen under the key, the command can only
    // show the message.
    Responde(QStringLiteral("Tela ainda não disponível nesta versão."), mrOk);
    f.tbImprimir->Click();

    RegistraTela(QStringLiteral("formrellivropreco"), FormRelLivroPrecoTeste);
    f.FrameFormPrecoFiltros1->EditLPCod->SetText(QStringLiteral("VÁRIOS"));
    f.FrameFormPrecoFiltros1->EditLPDes->SetText(QStringLiteral("101,201"));
    // Confirms that the frame kept the text as set, since the comparison after printing would
    // otherwise test the wrong input.
    ASSERT_EQ(f.FrameFormPrecoFiltros1->EditLPDes->Text(), QStringLiteral("101,201"));
    f.tbImprimir->Click();
    ASSERT_TRUE(FormRelLivroPrecoTeste);
    EXPECT_EQ(FormRelLivroPrecoTeste->EditLivro->Text(), QStringLiteral("VÁRIOS"));
    EXPECT_EQ(FormRelLivroPrecoTeste->EditLivroDes->Text(), QStringLiteral("101,201"));
    // Already open: brought to front, its edits left alone.
    f.FrameFormPrecoFiltros1->EditLPCod->SetText(QStringLiteral("201"));
    f.tbImprimir->Click();
    EXPECT_EQ(FormRelLivroPrecoTeste->EditLivro->Text(), QStringLiteral("VÁRIOS"));
    // With the old form gone, the next print creates a new one, which takes the current 201. The
    // open form had kept its old text.
    delete FormRelLivroPrecoTeste.data();
    f.tbImprimir->Click();
    EXPECT_EQ(FormRelLivroPrecoTeste->EditLivro->Text(), QStringLiteral("201"));
    delete FormRelLivroPrecoTeste.data();
}

// ---------------------------------------------------------------- pictures

TEST_F(SimulacaoTest, PicturesOfTheGridWithItsPanelAndTheTwoDialogs)
{
    // A fixed folder that is not removed afterwards, so the pictures can be looked at after the
    // run and the next run overwrites them.
    const QString pasta = QDir::temp().filePath(QStringLiteral("orvalek-preco-comandos"));
    QDir().mkpath(pasta);
    TFormPreco &f = Tela();
    f.resize(1400, 800);
    f.bbSel->Click();
    ASSERT_TRUE(VaiParaLivro(f, Cesta, LivroSP));
    f.bbSim->Click();
    EXPECT_TRUE(f.grab().toImage().save(QDir(pasta).filePath(QStringLiteral("FormPreco.png"))));
    dialogs.AnswerForm(QStringLiteral("FormPrecoSimulacao"), [&](TForm &form) {
        EXPECT_TRUE(form.grab().toImage().save(
            QDir(pasta).filePath(QStringLiteral("FormPrecoSimulacao.png"))));
        // The picture is taken while the dialog is open; cancelling then closes it without further
        // effect.
        return mrCancel;
    });
    Tecla(f.DBGrid2, Qt::Key_F1);
    dialogs.AnswerForm(QStringLiteral("FormPrecoCopiaLivro"), [&](TForm &form) {
        auto &d = dynamic_cast<TFormPrecoCopiaLivro &>(form);
        d.EditLPCod->SetText(QStringLiteral("101"));
        d.EditLPDes->SetText(QStringLiteral("LIVRO SP"));
        d.AbreLivrosAlvo();
        // Marks one target so that the picture shows a selected book. The dialog is cancelled
        // afterwards, so nothing is copied.
        d.DBGridLPDblClick(d.DBGridLP);
        d.resize(520, 420);
        EXPECT_TRUE(form.grab().toImage().save(
            QDir(pasta).filePath(QStringLiteral("FormPrecoCopiaLivro.png"))));
        return mrCancel;
    });
    QTest::mouseClick(f.bbCopiarLivro, Qt::LeftButton);
}

} // namespace
