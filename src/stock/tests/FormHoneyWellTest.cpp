/*
 * Plays the part of a person counting stock with a barcode reader and checks what reaches the
 * tables contagem and contagemi. One test starts a count, scans, is refused twice and finishes;
 * the other cancels an empty count and reopens the screen to see whose count it resumes. Answers
 * to dialogs are queued with Responde before the call that raises them, in the order they will
 * appear.
 */
#include "TelasEstoqueTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "shell/MenuClassico.h"
#include "stock/FormHoneyWell.h"

using namespace estoque_teste;

namespace {

class FormHoneyWellTest : public TelasEstoqueTest
{
protected:
    void SetUp() override
    {
        TelasEstoqueTest::SetUp();
        // The second argument is the packaging's multiplier: 12 comes back as the last number of
        // each scan in "10:3:12". The returned packaging code then receives the barcode.
        const int uve = ProdutoMarca(10, 12);
        ExecutaSQL(QStringLiteral("update uve_base set uvecodbar = '7890000000010' where uvecod = "
                                  ":0"),
                   uve);
    }

    TFormHoneyWell &Abre() { return AbreTelaAtiva(QStringLiteral("formhoneywell"), FormHoneyWell); }

    // A scan: barcode left, quantity typed, Enter.
    static bool Le(TFormHoneyWell &f, const QString &codigo, const QString &qtde)
    {
        // The order matters: the exit handler looks up the barcode before the quantity is stored.
        // The result is that of GravaLeitura, false when the scan is refused.
        f.EditCodBar->SetText(codigo);
        f.EditCodBarExit(f.EditCodBar);
        f.EditQtde->SetText(qtde);
        return f.GravaLeitura();
    }

    // This counts the rows of all counts together, not just the current one.
    static int Leituras() { return Inteiro(QStringLiteral("select count(*) from contagemi")); }
};

} // namespace

// Every scan of a principal packaging with its quantity is one row, written at once; an unknown
// barcode or a quantity that is not whole stores nothing; finishing with scans marks the count
// "FE" and offers a new one.
TEST_F(FormHoneyWellTest, LeiturasEFinalizacao)
{
    TFormHoneyWell &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("HoneyWell - [v15.01.19.01]")));
    EXPECT_TRUE(f.bbIniciar->isVisibleTo(&f));
    f.bbIniciarClick(f.bbIniciar);
    ASSERT_GT(f.Contagem(), 0);
    EXPECT_FALSE(f.bbIniciar->isVisibleTo(&f));
    EXPECT_TRUE(Le(f, QStringLiteral("7890000000010"), QStringLiteral("3")));
    EXPECT_TRUE(Le(f, QStringLiteral("7890000000010"), QStringLiteral("1")));
    EXPECT_EQ(Leituras(), 2);
    // The typed quantity is stored as it is, 3 and not 36, with the multiplier beside it.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(contagiprocod || ':' || contagiqtde || ':' "
                                   "|| contagiuvemult, ',' order by contagicod) from contagemi")),
              QStringLiteral("10:3:12,10:1:12"));
    EXPECT_EQ(f.LabelItens->Caption(), QStringLiteral("Nº Itens: 2"));

    // No dialog answer is queued here, since an unknown barcode is reported in the two description
    // fields.
    EXPECT_FALSE(Le(f, QStringLiteral("999"), QStringLiteral("1")));
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("PRODUTO NAO LOCALIZADO"));
    EXPECT_EQ(f.EditProDes2->Text(), QStringLiteral("CONTAGEM NAO PERMITIDA"));
    SalvaImagemEstoque(f, QStringLiteral("FormHoneyWell.png"));
    Responde(QStringLiteral("Informe uma quantidade inteira."), mrOk);
    EXPECT_FALSE(Le(f, QStringLiteral("7890000000010"), QStringLiteral("2,5")));
    EXPECT_EQ(Leituras(), 2);

    // The code is kept now because Contagem() goes back to 0 once the count is finished.
    const int contagem = f.Contagem();
    Responde(QStringLiteral("Deseja finalizar contagem?"), mrYes);
    Responde(QStringLiteral("Contagem finalizada com sucesso."), mrOk);
    f.bbFinalizarClick(f.bbFinalizar);
    EXPECT_EQ(
        Texto(QStringLiteral("select contagsta from contagem where contagcod = :0"), contagem),
        QStringLiteral("FE"));
    EXPECT_EQ(f.Contagem(), 0);
    EXPECT_TRUE(f.bbIniciar->isVisibleTo(&f));
}

// A count without scans is cancelled on Yes (No keeps it); each counter resumes only his own
// open count.
TEST_F(FormHoneyWellTest, CancelamentoERetomada)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (7399, 'OUTRO CONTADOR') on "
                              "conflict do nothing"));
    // This open count belongs to another user, so the screen must open with Contagem() at 0 and
    // leave the row alone to the end.
    const int outra = Inteiro(QStringLiteral("insert into contagem (contagempparcod, "
                                             "contagusuparcod, contagsta) values (:0, 7399, 'AB') "
                                             "returning contagcod"),
                              Empresa);
    TFormHoneyWell &f = Abre();
    EXPECT_EQ(f.Contagem(), 0);
    f.bbIniciarClick(f.bbIniciar);
    const int minha = f.Contagem();
    // Yes to finishing leads to a second question because nothing was scanned; No there keeps the
    // same count open.
    Responde(QStringLiteral("Deseja finalizar contagem?"), mrYes);
    Responde(QStringLiteral("Deseja CANCELAR contagem?"), mrNo);
    f.bbFinalizarClick(f.bbFinalizar);
    EXPECT_EQ(f.Contagem(), minha);
    // Closing the screen makes the next Abre build a new one, so `f` must not be used after this.
    FechaTelasEstoque();
    TFormHoneyWell &g = Abre();
    EXPECT_EQ(g.Contagem(), minha);
    Responde(QStringLiteral("Deseja finalizar contagem?"), mrYes);
    Responde(QStringLiteral("Deseja CANCELAR contagem?"), mrYes);
    Responde(QStringLiteral("Contagem cancelada com sucesso."), mrOk);
    g.bbFinalizarClick(g.bbFinalizar);
    EXPECT_FALSE(
        ExisteRegistroSQL(QStringLiteral("select 1 from contagem where contagcod = :0"), minha));
    EXPECT_TRUE(
        ExisteRegistroSQL(QStringLiteral("select 1 from contagem where contagcod = :0"), outra));
}
