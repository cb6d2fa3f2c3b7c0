/*
 * Drives the screen that maintains table tme, whose query belongs to the module DMFin and not to
 * the form, and checks listing, search, insertion and deletion against the test database. SetUp
 * removes what refers to tme and inserts four rows with fixed codes; Linha reads a row back by SQL
 * to compare with what the screen did. The deletion test fills the tables that use a code and
 * looks at which refusal comes up. Message answers are queued ahead of the click that needs them.
 */
#include "registrations/FormTmex.h"
#include "TabelaSimplesTestSupport.h"
#include "registrations/DMFin.h"

#include "platform/ui/DBRadioGroup.h"

namespace {

class FormTmexTest : public TabelaSimplesTest
{
protected:
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        // References to tme are removed before tme is emptied. Orders of other companies are kept
        // and just lose their code, while those of company 99541 are deleted further down.
        ExecutaSQL(QStringLiteral("update pv set pvtmecod = null"));
        ExecutaSQL(QStringLiteral("delete from car where carempparcod = 99541"));
        ExecutaSQL(QStringLiteral("delete from cxmv"));
        ExecutaSQL(QStringLiteral("delete from pv where pvempparcod = 99541"));
        ExecutaSQL(QStringLiteral("delete from tme"));
        ExecutaSQL(QStringLiteral(
            "insert into tme (tmecod, tmedes, tmettme) values (1, 'DESISTENCIA', 'P'), "
            "(2, 'SEM ESTOQUE', 'C'), (3, 'ERRO DE CAIXA', 'L'), (4, 'DUPLICADO', 'P')"));
        // The next value drawn from the sequence is 11, so a code given on insertion cannot
        // collide with the fixed codes 1 to 4.
        ExecutaSQL(QStringLiteral("select setval('seq_tme', 10)"));
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (99541, 'EMPRESA') "
                                  "on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into emp (empparcod) values (99541) on conflict do nothing"));
    }

    TFormTmex &Abre() { return AbreTela(QStringLiteral("formtmex"), FormTmex); }

    // Joins description and use letter, as in "DESISTENCIA P". In SQL a null on either side makes
    // the whole text null, so an incomplete row also reads "(nenhum)".
    static QString Linha(int codigo)
    {
        return Valor(QStringLiteral("select coalesce((select tmedes || ' ' || tmettme from tme "
                                    "where tmecod = :0), '(nenhum)')"),
                     Variant(codigo));
    }
};

TEST_F(FormTmexTest, TelaSobreOModuloFinanceiroListagemEBusca)
{
    TFormTmex &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Tipos de Motivos de Exclusão ")));
    EXPECT_EQ(f.TabSheet1->Caption(), QStringLiteral("Motivo"));
    // The screen works on the module's own query, which is why the tests can follow its state
    // through DMFin->QTmex.
    EXPECT_EQ(f.Dados(), DMFin->QTmex);

    // The expected rows are in order of description, giving codes 1, 4, 3, 2; an order by code
    // would look different.
    EsperaListagem(QStringLiteral("Listagem de Motivos de Exclusão"),
                   {QStringLiteral("1 DESISTENCIA"), QStringLiteral("4 DUPLICADO"),
                    QStringLiteral("3 ERRO DE CAIXA"), QStringLiteral("2 SEM ESTOQUE")});
    f.tbListagem->Click();

    EscolheNaBusca(QStringLiteral("tmecod"), Variant(2), 4);
    f.tbBuscar->Click();
    EXPECT_EQ(DMFin->QTmex->FieldByName(QStringLiteral("tmedes")).AsString(),
              QStringLiteral("SEM ESTOQUE"));
    // Code 2 is stored with the letter C, which is item 1 of the radio group. The insertion test
    // goes the other way: item 1 is stored as C.
    EXPECT_EQ(f.DBRadioGroupUtilidade->ItemIndex(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Description and use are required, in that order; then the code comes from seq_tme.
TEST_F(FormTmexTest, InclusaoExigeDescricaoEUtilidade)
{
    TFormTmex &f = Abre();
    TQuery *q = DMFin->QTmex;
    f.tbNovo->Click();
    // The code is still 0 during the insertion; a real one appears after a successful save.
    EXPECT_EQ(q->FieldByName(QStringLiteral("tmecod")).AsInteger(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditTmeDes);
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    Digita(f.DBEditTmeDes, QStringLiteral("cliente fechado"));
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Utilidade\""), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from tme")), QStringLiteral("4"));

    f.DBRadioGroupUtilidade->SetItemIndex(1);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    const int codigo = q->FieldByName(QStringLiteral("tmecod")).AsInteger();
    EXPECT_GT(codigo, 0);
    EXPECT_EQ(Linha(codigo), QStringLiteral("CLIENTE FECHADO C"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The checks run in order (orders, loadings, cash movements) and the first hit alone speaks.
TEST_F(FormTmexTest, ExclusaoRecusadaPeloPrimeiroUsoEncontrado)
{
    // Code 1 is used by an order and by a loading, 2 by a loading, 3 by a cash movement, and 4 by
    // nothing. The double use of code 1 is what proves the order of the checks.
    ExecutaSQL(
        QStringLiteral("insert into pv (pvempparcod, pvcod, pvtmecod) values (99541, 1, 1)"));
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, cartmecod) values "
                              "(1, 99541, 1), (2, 99541, 2)"));
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvtmecod) values (3)"));
    TFormTmex &f = Abre();
    const QString inicio =
        QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em ");
    struct Caso
    {
        int codigo;
        const char *onde;
    };
    for (const Caso &c :
         std::vector<Caso>{{1, "pedido!"}, {2, "carregamento!"}, {3, "Movimento de Caixa!"}}) {
        SCOPED_TRACE(c.codigo);
        Busca(f, Variant(c.codigo));
        // No confirmation is queued for these three, as the use check comes before the question.
        // Code 4 passes the checks and is therefore the one that gets asked about.
        Responde(inicio + QString::fromUtf8(c.onde), mrOk);
        f.tbExcluir->Click();
        EXPECT_NE(Linha(c.codigo), QStringLiteral("(nenhum)"));
        // Checked within the loop so that an unused answer is reported under its own code and not
        // taken by the next one.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    Busca(f, Variant(4));
    Responde(QStringLiteral("tem certeza que deseja excluir o Tipo de Devolução\r\n\"DUPLICADO\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Linha(4), QStringLiteral("(nenhum)"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
