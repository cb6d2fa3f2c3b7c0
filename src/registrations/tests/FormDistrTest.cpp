/*
 * Checks the distribution screen: its listing, its search, new and changed rows, and deletion. The
 * common work of opening the screen, loading a row and queueing dialog answers comes from the base
 * fixture, while SetUp here supplies three distributions and one supplier tied to the second.
 * Answers are queued before the click that needs them, and most tests end by checking that none is
 * left over. Results are read back from the distri table by code.
 */
#include "registrations/FormDistr.h"
#include "TabelaSimplesTestSupport.h"

namespace {

class FormDistrTest : public TabelaSimplesTest
{
protected:
    void SetUp() override
    {
        // The base fixture is prepared first; the rows below are added on top of it.
        TabelaSimplesTest::SetUp();
        // Suppliers go before distributions because forn holds a distribution code in
        // forn_distri_cod.
        ExecutaSQL(QStringLiteral("delete from forn"));
        ExecutaSQL(QStringLiteral("delete from distri"));
        ExecutaSQL(QStringLiteral("insert into distri (distri_cod, distri_des) values "
                                  "(1, 'NORTE'), (2, 'CENTRO'), (3, 'SUL')"));
        ExecutaSQL(QStringLiteral("select setval('seq_distri', 10)"));
        // Nothing here deletes this party, so it may still be there from an earlier test; the
        // insert then does nothing.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (99521, "
                                  "'FORNECEDOR') on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into forn (forparcod, forn_distri_cod) values (99521, 2)"));
    }

    TFormDistr &Abre() { return AbreTela(QStringLiteral("formdistr"), FormDistr); }

    static QString Descricao(int codigo)
    {
        // When the inner select finds no row its value is null and "(nenhum)" comes back, which
        // lets a test tell a deleted distribution from a kept one in a single comparison.
        return Valor(QStringLiteral("select coalesce((select distri_des from distri where "
                                    "distri_cod = :0), '(nenhum)')"),
                     Variant(codigo));
    }
};

TEST_F(FormDistrTest, TelaListagemEBusca)
{
    TFormDistr &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de distribuições")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("DISTRIBUIÇÕES"));
    EXPECT_TRUE(f.QueryDistri->IsEmpty());

    // The rows are expected by description, not by code: CENTRO (2), NORTE (1), SUL (3).
    EsperaListagem(
        QStringLiteral("Listagem de Distribuições"),
        {QStringLiteral("2 CENTRO"), QStringLiteral("1 NORTE"), QStringLiteral("3 SUL")});
    f.tbListagem->Click();

    EscolheNaBusca(QStringLiteral("distri_cod"), Variant(3), 3);
    f.tbBuscar->Click();
    EXPECT_EQ(f.QueryDistri->FieldByName(QStringLiteral("distri_des")).AsString(),
              QStringLiteral("SUL"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// New distributions start at 0 with the description focused; each save draws the next code of
// seq_distri, shown in the code panel.
TEST_F(FormDistrTest, InclusoesTomamCodigosDaSequencia)
{
    TFormDistr &f = Abre();
    TQuery *q = f.QueryDistri;
    QList<int> codigos;
    // Two rounds are needed to show that each save draws a code of its own.
    for (const QString &descricao : {QStringLiteral("leste"), QStringLiteral("oeste")}) {
        f.tbNovo->Click();
        EXPECT_EQ(q->State(), dsInsert);
        EXPECT_EQ(q->FieldByName(QStringLiteral("distri_cod")).AsInteger(), 0);
        EXPECT_EQ(QApplication::focusWidget(), f.DBEditDistriDes);
        EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));
        Digita(f.DBEditDistriDes, descricao);
        // Reads what the next code will be without drawing it, as nextval would. After setval to
        // 10, is_called is true and the result is 10 + 1 = 11; on a sequence not yet called it
        // would be last_value itself.
        const int proximo =
            RetornaValorSQL(QStringLiteral("select last_value + (case when is_called then 1 "
                                           "else 0 end) from seq_distri"))
                .AsInteger();
        f.tbGravar->Click();
        EXPECT_EQ(q->State(), dsBrowse);
        EXPECT_FALSE(q->UpdatesPending());
        const int codigo = q->FieldByName(QStringLiteral("distri_cod")).AsInteger();
        EXPECT_EQ(codigo, proximo);
        // Typed in small letters and stored in capitals: "leste" becomes "LESTE".
        EXPECT_EQ(Descricao(codigo), descricao.toUpper());
        EXPECT_TRUE(f.PanelCodigo->Caption().startsWith(QStringLiteral(" Código => ")));
        EXPECT_TRUE(f.PanelCodigo->Caption().endsWith(QString::number(codigo)));
        codigos << codigo;
    }
    EXPECT_NE(codigos[0], codigos[1]);

    // The row of the second round is still on the screen, so it is the one changed, under the same
    // code.
    f.tbAlterar->Click();
    Digita(f.DBEditDistriDes, QStringLiteral("OESTE PAULISTA"));
    f.tbGravar->Click();
    EXPECT_EQ(Descricao(codigos[1]), QStringLiteral("OESTE PAULISTA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A distribution a supplier has is refused; another goes after the confirmation.
TEST_F(FormDistrTest, ExclusaoRecusadaQuandoUsadaEmFornecedor)
{
    TFormDistr &f = Abre();
    Busca(f, Variant(2));
    // Distribution 2 is in use, and the rejection comes without a question first; the single
    // answer queued is the OK to that message.
    Responde(QStringLiteral("Exclusão Rejeitada. Distribuição está sendo utilizada em Fornecedor!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(2), QStringLiteral("CENTRO"));
    EXPECT_FALSE(f.QueryDistri->IsEmpty());

    // No supplier has distribution 3, so this time the question appears and a Yes deletes the row.
    Busca(f, Variant(3));
    Responde(QStringLiteral("tem certeza que deseja excluir a Distribuição\r\n\"SUL\"?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(3), QStringLiteral("(nenhum)"));
    EXPECT_TRUE(f.QueryDistri->IsEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
