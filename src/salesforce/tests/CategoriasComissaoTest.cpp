// The category screens against the database: the guards with their messages, the rules deleted
// with their category, and another company's rows refused by the keys.
#include "ComissaoTestSupport.h"
#include "salesforce/FormCE.h"
#include "salesforce/FormCR.h"

#include <QStringList>

namespace {

using CategoriasComissaoTest = ComissaoTest;

// One scenario: the rows in Linhas are written, the category is deleted through its screen, and
// Recusa decides which dialogs are answered and whether the category must survive.
struct TCasoExclusao
{
    const char *Nome;
    bool Produto; // the product commission categories' screen (else the representatives')
    int Codigo;
    std::vector<const char *> Linhas; // rows that use the category
    const char *Recusa;               // the message; nullptr: deleted; "" the key's refusal
};

// The cases share one database and run in order, so each has a category code of its own, 51 to 57,
// and rows left by a refused case don't touch the next.
TEST_F(CategoriasComissaoTest, ExclusaoDeCategorias)
{
    ExecutaSQL(QStringLiteral("insert into cr (crcod, crdes) values (51, 'CR REPRESENTANTE'), "
                              "(52, 'CR CRCE'), (53, 'CR REGRAS')"));
    ExecutaSQL(QStringLiteral("insert into ce (cecod, cedes, cesigla) values (54, 'CE PRODUTO', "
                              "'P'), (55, 'CE CRCE', 'C'), (56, 'CE OUTRA EMPRESA', 'O'), "
                              "(57, 'CE REGRAS', 'R')"));
    // The guards' common beginning; a case holds only the ending, so "R.C.A.!" expects "... no
    // cadastro de R.C.A.!".
    const QString usada =
        QStringLiteral("Exclusão Rejeitada. Esta categoria está sendo utilizada no cadastro de ");
    // The company in the rows matters: the session is in company 1, yet a crce row of company 2
    // still refuses category 52. For products, a stock row of company 1 meets the guard's message,
    // while one of company 2 is stopped only by the key.
    const std::vector<TCasoExclusao> casos = {
        {"representante",
         false,
         51,
         {"insert into par (parcod, pardes, parsit) values (61, 'REP 51', 'A')",
          "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (61, 51, 'N')"},
         "R.C.A.!"},
        {"só em crce",
         false,
         52,
         {"insert into crce (crceempparcod, crcecrcod, crcececod) values (2, 52, 1)"},
         "Comissões!"},
        {"só em regras",
         false,
         53,
         {"insert into comissao (comisssta, comisscatcomcod, comisscecod, comissempparcod) "
          "values ('I', 53, 1, 1), ('I', 53, 1, 2)"},
         nullptr},
        {"produto da empresa",
         true,
         54,
         {"update est set estcecod = 54 where estprocod = 101"},
         "Produtos!"},
        {"crce da empresa",
         true,
         55,
         {"insert into crce (crceempparcod, crcecrcod, crcececod) values (1, 1, 55)"},
         "Produtos!"},
        {"produto de outra empresa",
         true,
         56,
         {"insert into est (estempparcod, estprocod, estcecod) values (2, 101, 56)"},
         ""},
        {"só em regras de produto",
         true,
         57,
         {"insert into comissao (comisssta, comisscatcomcod, comisscecod, comissempparcod) "
          "values ('I', 1, 57, 2)"},
         nullptr},
    };
    for (const TCasoExclusao &c : casos) {
        SCOPED_TRACE(c.Nome);
        for (const char *sql : c.Linhas)
            ExecutaSQL(QString::fromUtf8(sql));
        // The casts give both branches one type, the common base, which the conditional needs to
        // yield a single reference.
        TFormCategoria &tela =
            c.Produto
                ? static_cast<TFormCategoria &>(AbreTelaAtiva(QStringLiteral("formce"), FormCE))
                : static_cast<TFormCategoria &>(AbreTelaAtiva(QStringLiteral("formcr"), FormCR));
        // The table's name is also its column prefix: "ce" gives "cecod" here and in the count
        // below.
        const QString tabela = QString::fromLatin1(c.Produto ? "ce" : "cr");
        // Registered before the click that opens the search. The handler returns mrNone, so it is
        // the Enter sent to the grid that has to choose the row.
        dialogs.AnswerForm("TFormL2", [&tabela, &c](TForm &form) {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_TRUE(d.Consulta()->Locate(tabela + QStringLiteral("cod"), Variant(c.Codigo)));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        tela.tbBuscar->Click();
        // Stops the test here, since going on would delete some other category.
        ASSERT_EQ(tela.DBEdit1->DataSource()->DataSet()->Fields(0).AsInteger(), c.Codigo);
        GuardaImagemTela(tela, tela.objectName());

        QStringList mostradas;
        // The result is captured by value because the handler runs after anota has returned; the
        // list is shared, so its last entry is the final dialog.
        const auto anota = [&mostradas](TModalResult r) {
            return [&mostradas, r](TForm &mens) {
                mostradas << mens.DialogText();
                return r;
            };
        };
        // A guard refuses before any question, so a single OK is expected.
        if (c.Recusa && *c.Recusa) {
            dialogs.AnswerForm("TFormMens", anota(mrOk));
        } else {
            // Otherwise the delete is confirmed first; with "" a second dialog brings the key's
            // refusal.
            dialogs.AnswerForm("TFormMens", anota(mrYes));
            if (c.Recusa)
                dialogs.AnswerForm("TFormMens", anota(mrOk));
        }
        tela.tbExcluir->Click();
        // Both %1 are replaced: "cr" gives "from cr where crcod = :0".
        const int restantes =
            Valor(QStringLiteral("select count(*) from %1 where %1cod = :0").arg(tabela), c.Codigo)
                .toInt();
        // Counted without regard to status or company, so the inactive rules of both companies
        // must go with category 53.
        const int regras =
            Valor(QStringLiteral("select count(*) from comissao where %1 = :0")
                      .arg(QString::fromLatin1(c.Produto ? "comisscecod" : "comisscatcomcod")),
                  c.Codigo)
                .toInt();
        if (!c.Recusa) {
            EXPECT_EQ(restantes, 0);
            EXPECT_EQ(regras, 0);
        } else {
            EXPECT_EQ(restantes, 1);
            // Needed before last(), which must not be called on an empty list.
            ASSERT_FALSE(mostradas.isEmpty());
            if (*c.Recusa)
                EXPECT_TRUE(mostradas.last().endsWith(usada + QString::fromUtf8(c.Recusa)))
                    << mostradas.last().toStdString();
            else
                EXPECT_TRUE(mostradas.last().contains(QStringLiteral("est_estcecod_fkey")) ||
                            !mostradas.last().contains(QStringLiteral("Tem certeza")))
                    << mostradas.last().toStdString();
        }
        // An answer left over means an expected dialog never appeared, and it could be taken by
        // the next case.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_FALSE(dbvux().InTransaction());
        tela.Close();
        // Carries out pending deferred deletions now, as the loop doesn't return to an event loop
        // before the next case opens its screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
