// The complement screen as a clerk uses it: the direction, the operation, the base invoice
// chosen in the picker, rates typed in the grid and the save; and its refusals.
#include "invoicing/complement/FormComplICMS.h"
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "ComplementoICMSTeste.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"

#include <QTableWidget>

namespace {

using namespace complemento_teste;

// Combines the screen helpers of TelaFaturamentoTestBase with the rows of ComplementoICMSTest, so
// a test can drive the form and then check in the database what was written or refused.
class FormComplICMSTest : public TelaFaturamentoTestBase<ComplementoICMSTest>
{
protected:
    TFormComplICMS &Tela() { return Abre(QStringLiteral("formcomplicms"), FormComplICMS); }

    // Saída, Novo and the operation typed as a clerk does (the lookup on leaving the field).
    TFormComplICMS &NovoSaida()
    {
        TFormComplICMS &tela = Tela();
        SafeCall(tela.bbSaida, [&tela] { tela.bbSaida->Click(); });
        EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TSNotaFiscal);
        Clica(tela.tbNovo);
        Digita(tela.DBEdit1, QString::number(ComplSaidaOp));
        // Moving the focus away from DBEdit1 is what fires the lookup. The later steps depend on
        // it, because the base invoice is refused while no operation is chosen.
        tela.Mnfobs->setFocus();
        return tela;
    }

    // The base invoice `numero` picked; the picker's numbers are given back.
    QList<int> EscolheBase(TFormComplICMS &tela, int numero)
    {
        QList<int> listadas;
        // The answer is registered before the click because the picker opens during Click and the
        // lambda runs then. That is why `listadas` is already filled when it is returned.
        dialogs.AnswerForm("TFormComplICMSListaNF", [numero, &listadas](TForm &f) {
            auto &d = static_cast<TFormComplICMSListaNF &>(f);
            EXPECT_EQ(d.Caption(),
                      QStringLiteral("Lançamento de Complemento de ICMS [v18.01.04.01]"));
            // The whole query is read first, which keeps the numbers in the order the picker shows
            // them. Locate then moves the cursor back to the wanted row, the one current when mrOk
            // closes the picker.
            for (d.QueryNF->First(); !d.QueryNF->Eof(); d.QueryNF->Next())
                listadas << d.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger();
            EXPECT_TRUE(d.QueryNF->Locate(QStringLiteral("nfnum"), numero));
            return mrOk;
        });
        SafeCall(tela.bbLnf, [&tela] { tela.bbLnf->Click(); });
        return listadas;
    }

    void SetUp() override
    {
        TelaFaturamentoTestBase<ComplementoICMSTest>::SetUp();
        // Runs after the inherited SetUp, which creates these operations; before it the update
        // would match no row.
        ExecutaSQL(QStringLiteral("update opnf set opnfsit = 'A' where opnfcod in (:0, :1, :2)"),
                   VarArrayOf({ComplSaidaOp, ComplEntradaOp, Ajuste}));
    }

    static double Real(const char *sql, int nfcod)
    {
        return Valor(dbvux(), QString::fromLatin1(sql), nfcod).AsFloat();
    }

    // Edits through QTableWidgetItem::setText, which makes the table emit its change signal, so
    // the form reacts as to typing. In these tests columns 5, 6 and 7 are ICMS base, rate and
    // value, and 8, 9 and 10 the same for ST. The cell must already have an item, since item()
    // returns null otherwise.
    static void Celula(TFormComplICMS &tela, int linha, int coluna, const QString &texto)
    {
        tela.DBGridNFEntr->item(linha, coluna)->setText(texto);
    }
};

TEST_F(FormComplICMSTest, EscolheNotaBaseDigitaAliquotaEGrava)
{
    const int outroTipo = Nota(56, Ajuste); // adjustment: never offered
    const int terceiros = Nota(57);         // not of own issue
    ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'T' where nfcod = :0"), terceiros);
    const int nova = Nota(58); // newest first
    ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'P', nfcadhorario = now() + "
                              "interval '1 hour' where nfcod = :0"),
               nova);
    // Note 58 is stamped an hour later than the base, so the expected order 58, 55 does not depend
    // on how fast the rows were inserted.
    ExecutaSQL(QStringLiteral("update nf set nfcadhorario = now() where nfcod = :0"), base);
    (void)outroTipo;

    TFormComplICMS &tela = NovoSaida();
    EXPECT_EQ(tela.Caption(), QStringLiteral("Complemento de Nota Fiscal de Saída"));
    EXPECT_EQ(tela.EditOpNFDes->Text(), QStringLiteral("OPERACAO - GC"));
    // Of the four notes, 56 is missing because its operation is of type AJ, and 57 because its
    // emission type is 'T'.
    EXPECT_EQ(EscolheBase(tela, 55), (QList<int>{58, 55}));
    EXPECT_EQ(tela.DBEdit22->Text(), QStringLiteral("55"));
    EXPECT_TRUE(tela.Mnfobs->Text().startsWith(
        QStringLiteral("Nota de Complemento de ICMS referente à Nota: 55  Serie:1  De: ")));
    ASSERT_EQ(tela.DBGridNFEntr->rowCount(), 3);
    EXPECT_EQ(tela.DBGridNFEntr->item(1, 0)->text(), QString::number(ProdB));

    // base 1000 at 18 on the second item: 180,00; a later base change recomputes nothing
    Celula(tela, 1, 5, QStringLiteral("1000"));
    // The cell already shows 18, copied from the base item, and Qt signals no change when the same
    // text is set again. Going through 17 makes 18 a real edit: 1000 x 18% = 180,00.
    Celula(tela, 1, 6, QStringLiteral("17"));
    Celula(tela, 1, 6, QStringLiteral("18"));
    EXPECT_EQ(tela.DBGridNFEntr->item(1, 7)->text(), QStringLiteral("180,00"));
    // The value stays at 180,00 and not 360,00, because only typing the rate computes it. The
    // saved nfvlicms below is therefore 180 too.
    Celula(tela, 1, 5, QStringLiteral("2.000,00"));
    EXPECT_EQ(tela.DBGridNFEntr->item(1, 7)->text(), QStringLiteral("180,00"));
    EXPECT_EQ(tela.DBGridNFEntr->item(1, 5)->text(), QStringLiteral("2.000,00"));
    // ST on the third
    Celula(tela, 2, 8, QStringLiteral("100"));
    Celula(tela, 2, 9, QStringLiteral("7"));
    EXPECT_EQ(tela.DBGridNFEntr->item(2, 10)->text(), QStringLiteral("7,00"));
    Grava(tela, QStringLiteral("FormComplICMS.png"));

    Responde(QStringLiteral("gravar esse Complemento de Nota Fiscal?"), mrYes);
    Clica(tela.tbGravar);
    EXPECT_FALSE(tela.Inserindo());
    // The new note is found through nfdevolnfcod, which links a complement to its base invoice.
    const int nfcod = Inteiro(QStringLiteral("select nfcod from nf where nfdevolnfcod = :0"), base);
    // The fixture set this operation's sequence to 100, so the first complement takes 101.
    EXPECT_EQ(Inteiro(QStringLiteral("select nfnum from nf where nfcod = :0"), nfcod), 101);
    // The note's total is the ST value alone, 100 x 7% = 7; the 180 of ICMS goes to nfvlicms
    // without adding to nfvl.
    EXPECT_DOUBLE_EQ(Real("select nfvl from nf where nfcod = :0", nfcod), 7.0);
    EXPECT_DOUBLE_EQ(Real("select nfvlicms from nf where nfcod = :0", nfcod), 180.0);
    // Only the edited items are saved, and they are numbered again from 1: ProdB, second in the
    // base invoice, becomes nfiseq 1.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfi where nfinfcod = :0"), nfcod), 2);
    EXPECT_EQ(Inteiro(QStringLiteral("select nfiprocod from nfi where nfinfcod = :0 and nfiseq = "
                                     "1"),
                      nfcod),
              ProdB);
    // the stored complement is shown as saved, read only
    EXPECT_EQ(tela.DBEditNFComplNum->Text(), QStringLiteral("101"));
    EXPECT_EQ(tela.DBGridNFEntr->rowCount(), 2);
    EXPECT_FALSE(tela.tbGravar->Enabled());
}

TEST_F(FormComplICMSTest, Recusas)
{
    TFormComplICMS &tela = Tela();
    SafeCall(tela.bbEntrada, [&tela] { tela.bbEntrada->Click(); });
    EXPECT_EQ(tela.Caption(), QStringLiteral("Complemento de Nota Fiscal de Entrada"));
    Grava(tela, QStringLiteral("FormComplICMSEntrada.png"));
    Clica(tela.tbNovo);
    EXPECT_TRUE(tela.tbImportarXML->Enabled());
    // no operation: neither the base invoice nor the import
    Responde(QStringLiteral("Selecione a operação de nota fiscal."));
    SafeCall(tela.bbLnf, [&tela] { tela.bbLnf->Click(); });
    Responde(QStringLiteral("antes de importar o arquivo XML."));
    Clica(tela.tbImportarXML);
    tela.close();

    TFormComplICMS &saida = NovoSaida();
    EscolheBase(saida, 55);
    // nothing edited
    Responde(QStringLiteral("gravar esse Complemento de Nota Fiscal?"), mrYes);
    Responde(MensagemSemItensComplICMS);
    Clica(saida.tbGravar);
    // A refused save leaves the screen in insertion with its items, and the next refusals rely on
    // that.
    EXPECT_TRUE(saida.Inserindo());
    // another operation after the copy: refused, the former code back
    Responde(
        QStringLiteral("A operação da nota não pode ser alterada quando se tem item lançado!"));
    // The three items copied from the base invoice count as launched, so the change is refused
    // once the focus leaves the field.
    Digita(saida.DBEdit1, QString::number(Ajuste));
    saida.Mnfobs->setFocus();
    EXPECT_EQ(saida.DBEdit1->Text(), QString::number(ComplSaidaOp));
    // a rate that is no number leaves the item as it was
    Responde(QStringLiteral("Valor inválido: abc"));
    saida.DBGridNFEntr->item(0, 6)->setText(QStringLiteral("abc"));
    EXPECT_EQ(saida.DBGridNFEntr->item(0, 6)->text(), QStringLiteral("18"));
    EXPECT_FALSE(saida.Itens()[0].Alterado);
    // Checked last so that it covers every refusal above: none of them left a complement linked to
    // the base invoice.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdevolnfcod = :0"), base), 0);
}

} // namespace
