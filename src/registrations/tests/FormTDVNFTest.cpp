/*
 * Tests the screen for the reasons of invoice returns, whose rows live in a query of the DMFin
 * module. SetUp empties the table and inserts three known reasons, one of them used by an invoice,
 * so listings and refusals can be compared exactly. The tests then list, search, insert, change
 * and delete through the toolbar and read the stored row back with Linha.
 */
#include "registrations/FormTDVNF.h"
#include "TabelaSimplesTestSupport.h"
#include "registrations/DMFin.h"

#include "platform/ui/DBCheckBox.h"

namespace {

class FormTDVNFTest : public TabelaSimplesTest
{
protected:
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        // Invoices that carry a reason go first, since they refer to the table emptied next.
        ExecutaSQL(QStringLiteral("delete from nf where nfmotivdevolnfcod is not null"));
        ExecutaSQL(QStringLiteral("delete from tdvnf"));
        ExecutaSQL(QStringLiteral(
            "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade, tdvnf_trataavaria) "
            "values (1, 'AVARIA', 0, 'S'), (2, 'PRECO ERRADO', 2.5, 'N'), (3, 'ATRASO', 1, 'N')"));
        // New ids start at 11, clear of the three inserted by hand.
        ExecutaSQL(QStringLiteral("select setval('seq_tdvnf', 10)"));
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (99531, 'EMPRESA') "
                                  "on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into emp (empparcod) values (99531) on conflict do nothing"));
        // This invoice uses reason 1, which is what makes its deletion be refused later; reason 3
        // stays unused.
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfmotivdevolnfcod) "
                                  "values (99531, 99531, 1)"));
    }

    TFormTDVNF &Abre() { return AbreTela(QStringLiteral("formtdvnf"), FormTDVNF); }

    // Joins the stored columns into one text, such as "AVARIA 0 S", read from the table and not
    // from the screen. A missing row makes the inner select null, and coalesce turns that into
    // "(nenhum)".
    static QString Linha(int id)
    {
        return Valor(QStringLiteral("select coalesce((select tdvnf_descricao || ' ' || "
                                    "tdvnf_penalidade || ' ' || tdvnf_trataavaria from tdvnf "
                                    "where tdvnf_id = :0), '(nenhum)')"),
                     Variant(id));
    }
};

TEST_F(FormTDVNFTest, TelaSobreOModuloFinanceiroListagemEBusca)
{
    TFormTDVNF &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Motivos de Devolução de Nota Fiscal")));
    EXPECT_EQ(f.TabSheet1->Caption(), QStringLiteral("Motivos de Devolução"));
    EXPECT_EQ(f.Dados(), DMFin->QueryTDVNF);
    EXPECT_EQ(DMFin->QueryTDVNF->FieldByName(QStringLiteral("tdvnf_penalidade")).DisplayLabel(),
              QStringLiteral("% Penalidade"));

    // The order is by description, not by id: ATRASO, AVARIA, PRECO ERRADO.
    EsperaListagem(
        QStringLiteral("Listagem de Tipos de Devolução"),
        {QStringLiteral("3 ATRASO"), QStringLiteral("1 AVARIA"), QStringLiteral("2 PRECO ERRADO")});
    f.tbListagem->Click();

    EscolheNaBusca(QStringLiteral("tdvnf_id"), Variant(2), 3);
    f.tbBuscar->Click();
    EXPECT_EQ(DMFin->QueryTDVNF->FieldByName(QStringLiteral("tdvnf_descricao")).AsString(),
              QStringLiteral("PRECO ERRADO"));
    EXPECT_FALSE(f.DBCheckBoxTrataAvaria->isChecked());
    EXPECT_EQ(f.PanelCodigo->Caption().left(11), QStringLiteral(" Código => "));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A new reason takes its id from seq_tdvnf: description, a decimal penalty and the damages
// flag as S or N.
TEST_F(FormTDVNFTest, InclusaoComPenalidadeETrataAvaria)
{
    TFormTDVNF &f = Abre();
    TQuery *q = DMFin->QueryTDVNF;
    f.tbNovo->Click();
    // The id stays 0 while the row is being typed and gets its value on saving.
    EXPECT_EQ(q->FieldByName(QStringLiteral("tdvnf_id")).AsInteger(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditDescricao);
    // Typed in lower case and stored in capitals, as the check after the save shows.
    Digita(f.DBEditDescricao, QStringLiteral("produto vencido"));
    // Only digits and one decimal separator reach the penalty.
    Digita(f.DBEditPenalidade, QStringLiteral("-1x2,5,0"));
    EXPECT_EQ(f.DBEditPenalidade->Text(), QStringLiteral("12,50"));
    f.DBCheckBoxTrataAvaria->click();
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    const int id = q->FieldByName(QStringLiteral("tdvnf_id")).AsInteger();
    EXPECT_GT(id, 0);
    EXPECT_EQ(Linha(id), QStringLiteral("PRODUTO VENCIDO 12.5 S"));

    // Edits the row just saved: the same id must now show N, with description and penalty
    // unchanged.
    f.tbAlterar->Click();
    f.DBCheckBoxTrataAvaria->click();
    f.tbGravar->Click();
    EXPECT_EQ(Linha(id), QStringLiteral("PRODUTO VENCIDO 12.5 N"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

TEST_F(FormTDVNFTest, ExclusaoRecusadaQuandoUsadoEmNotaFiscal)
{
    TFormTDVNF &f = Abre();
    Busca(f, Variant(1));
    // Only this answer is queued, because the refusal comes in place of the question and not after
    // it.
    Responde(QStringLiteral("Exclusão Rejeitada. Este Tipo de Devolução está sendo utilizado em "
                            "Nota Fiscal!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Linha(1), QStringLiteral("AVARIA 0 S"));

    Busca(f, Variant(3));
    Responde(QStringLiteral("tem certeza que deseja excluir o Tipo de Devolução\r\n\"ATRASO\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Linha(3), QStringLiteral("(nenhum)"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
