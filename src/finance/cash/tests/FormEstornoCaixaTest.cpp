// The bulk reversal of cash movements TFormEstornoCaixa, opened from its menu item and driven
// as a user drives it, offscreen against the test database: the list (current company, period,
// register), the marks and the title search, "&Gravar" through the program's one reversal in
// one transaction, and the refusals that leave every movement as it was.
#include "finance/cash/tests/CaixaTestSupport.h"
#include "finance/receivables/tests/FinancasTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/FormEstornoCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"

namespace {

class FormEstornoCaixaTest : public CaixaTest
{
protected:
    static void SetUpTestSuite()
    {
        CaixaTest::SetUpTestSuite();
        financas_teste::Executa(
            {"insert into par (parcod, pardes) values (5002, 'OUTRA EMPRESA') on conflict do "
             "nothing",
             "insert into emp (empparcod) values (5002) on conflict do nothing",
             "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9602, 'TRANSFERENCIA', "
             "'TR') on conflict do nothing"});
    }

    void SetUp() override
    {
        CaixaTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from doc where doccod between 7701 and 7799"));
        Sessao.CodigoUsuario = ClienteB;
    }

    void TearDown() override
    {
        delete FormEstornoCaixa.data();
        CaixaTest::TearDown();
    }

    TFormEstornoCaixa *Tela(const QDate &de, const QDate &ate, const QString &caixa = QString())
    {
        AcaoItemMenuClassico(QStringLiteral("finncxestorno"))();
        TFormEstornoCaixa *f = FormEstornoCaixa.data();
        EXPECT_TRUE(f);
        f->DTPLanc1->SetDate(de);
        f->DTPLanc2->SetDate(ate);
        f->EditCxCod->SetText(caixa);
        f->SelecionaMovimentos();
        return f;
    }

    static QStringList Listados(TFormEstornoCaixa *f)
    {
        QStringList linhas;
        for (f->QueryCxmv->First(); !f->QueryCxmv->Eof(); f->QueryCxmv->Next())
            linhas << QStringLiteral("%1:%2:%3")
                          .arg(f->QueryCxmv->FieldByName(QStringLiteral("cxmvcod")).AsInteger())
                          .arg(f->QueryCxmv->FieldByName(QStringLiteral("tipo")).AsString(),
                               f->QueryCxmv->FieldByName(QStringLiteral("historico")).AsString());
        f->QueryCxmv->First();
        return linhas;
    }

    static void Marca(TFormEstornoCaixa *f, std::initializer_list<int> codigos)
    {
        for (int c : codigos) {
            ASSERT_TRUE(f->QueryCxmv->Locate(QStringLiteral("cxmvcod"), Variant(c)));
            f->DBGrid1DblClick(f->DBGrid1);
        }
    }

    // "&Gravar" confirmed; an empty `erro` expects the count message.
    void Estorna(TFormEstornoCaixa *f, int quantidade, const QString &erro = QString())
    {
        EsperaMensagem(QStringLiteral("Tem certeza que deseja estornar?"), MENS_CONFIRMACAO, mrYes);
        if (erro.isEmpty()) {
            EsperaMensagem(QStringLiteral("Número de lançamentos estornados: ") +
                               QString::number(quantidade),
                           MENS_INFORMACAO);
            f->tbGravar->Click();
            return;
        }
        try {
            f->tbGravarClick(f->tbGravar);
            ADD_FAILURE() << "sem recusa";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), erro);
        }
    }

    // Each reversed movement as "code:history rows X:observation".
    static QString Estornados()
    {
        return RetornaValorSQL(
                   QStringLiteral(
                       "select string_agg(cxmvcod::text || ':' || (select count(*) || ':' || "
                       "min(cxmvsobs) from cxmvs where cxmvscxmvcod = cxmvcod and cxmvscxmvsta = "
                       "'X' and cxmvsparcod = 5602), ',' order by cxmvcod) from cxmv where "
                       "cxmvsta = 'X' and cxmvtmecod is null"))
            .AsString();
    }
};

} // namespace

// The list: posted movements of the current company launched in the period, of one register
// when a code above 0 is typed (0 or a text lists every register); type "C" for an income
// account; the history is the movement type and the document. Without rows the grid is
// read-only and "&Gravar" disabled.
TEST_F(FormEstornoCaixaTest, Listagem)
{
    Mov(10, Loja, 50, D5);
    Mov(11, Banco, -30, D5);
    Mov(12, Loja, 5, D6, ClienteA, D6);
    Mov(13, Loja, 7, D5, ClienteA, QDate(), false, "X");
    Mov(14, Loja, 9, D5);
    ExecutaSQL(QStringLiteral("update cxmv set cxmvempparcod = 5002 where cxmvcod = 14"));

    TFormEstornoCaixa *f = Tela(D5, D5);
    EXPECT_EQ(Listados(f), QStringList({"10:C:MANUAL D10", "11:D:MANUAL D11"}));
    EXPECT_TRUE(f->tbGravar->Enabled());
    EXPECT_FALSE(f->DBGrid1->ReadOnly());
    for (const char *caixa : {"0", "ABC"}) {
        f->EditCxCod->SetText(QString::fromLatin1(caixa));
        f->SelecionaMovimentos();
        EXPECT_EQ(f->QueryCxmv->RecordCount(), 2) << caixa;
    }
    f->EditCxCod->SetText(QString::number(Banco));
    f->SelecionaMovimentos();
    EXPECT_EQ(Listados(f), QStringList({"11:D:MANUAL D11"}));
    f->EditCxCod->Clear();
    f->DTPLanc2->SetDate(D6);
    f->SelecionaMovimentos();
    EXPECT_EQ(f->QueryCxmv->RecordCount(), 3);

    // Marks: double click, the mark column's title for all rows; the search by column.
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    int marcados = 0;
    for (f->QueryCxmv->First(); !f->QueryCxmv->Eof(); f->QueryCxmv->Next())
        marcados +=
            f->QueryCxmv->FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X");
    EXPECT_EQ(marcados, 3);
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    dialogs.AnswerInput(QStringLiteral("manual d12"));
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(3));
    EXPECT_EQ(f->QueryCxmv->FieldByName(QStringLiteral("cxmvcod")).AsInteger(), 12);
    dialogs.AnswerInput(QStringLiteral("XYZ"));
    EsperaMensagem(QStringLiteral("Documento não encontrado."), MENS_INFORMACAO);
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(3));
    EXPECT_EQ(dialogs.Records().at(dialogs.Records().size() - 2).Caption,
              QStringLiteral("Busca de Documentos"));

    EsperaMensagem(QStringLiteral("Nenhum título marcado para estornar."), MENS_INFORMACAO);
    f->tbGravar->Click();
    Marca(f, {10});
    EsperaMensagem(QStringLiteral("Tem certeza que deseja estornar?"), MENS_CONFIRMACAO, mrNo);
    f->tbGravar->Click();
    EXPECT_EQ(Estornados(), QString());

    f->DTPLanc1->SetDate(D7);
    f->DTPLanc2->SetDate(D7);
    f->SelecionaMovimentos();
    EXPECT_FALSE(f->tbGravar->Enabled());
    EXPECT_TRUE(f->DBGrid1->ReadOnly());
    f->resize(900, 500);
    f->DTPLanc1->SetDate(D5);
    f->SelecionaMovimentos();
    Marca(f, {11});
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormEstornoCaixa.png")).isEmpty());
}

// "&Gravar": two rows reversed, each with its "X" history row ("Estorno", the user) and no
// reason; a second reversal of a row still listed refuses the run by the movement's code; a
// transfer half takes the other half along, and both halves ticked count two.
TEST_F(FormEstornoCaixaTest, EstornoEmLote)
{
    Mov(10, Loja, 50, D5);
    Mov(11, Banco, -30, D5);
    Mov(20, Loja, -100, D5);
    Mov(21, Banco, 100, D5);
    Mov(22, Loja, -10, D5);
    Mov(23, Banco, 10, D5);
    ExecutaSQL(QStringLiteral("update cxmv set cxmvtcxmvcod = 9602, cxmvdoccod = case cxmvcod "
                              "when 20 then 21 when 21 then 20 when 22 then 23 else 22 end where "
                              "cxmvcod between 20 and 23"));
    TFormEstornoCaixa *f = Tela(D5, D5);
    Marca(f, {10, 11});
    Estorna(f, 2);
    EXPECT_EQ(Estornados(), QStringLiteral("10:1:Estorno,11:1:Estorno"));
    EXPECT_EQ(f->QueryCxmv->RecordCount(), 6);

    Estorna(f, 0, QStringLiteral("Movimento 10: Exclusão Rejeitada. Movimento já estornado."));
    EXPECT_EQ(Estornados(), QStringLiteral("10:1:Estorno,11:1:Estorno"));

    f->SelecionaMovimentos();
    Marca(f, {21});
    Estorna(f, 2);
    f->SelecionaMovimentos();
    EXPECT_EQ(f->QueryCxmv->RecordCount(), 2);
    Marca(f, {22, 23});
    Estorna(f, 2);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(cxmvcod::text, ',' order by "
                                             "cxmvcod) from cxmv where cxmvsta = 'X'"))
                  .AsString(),
              QStringLiteral("10,11,20,21,22,23"));
    EXPECT_FALSE(dbvux().InTransaction());
}

// A movement of a closed day or of a settled document stops the whole run: nothing reversed.
TEST_F(FormEstornoCaixaTest, RecusasNaoEstornamNada)
{
    Mov(10, Loja, 50, D5);
    Mov(11, Banco, 30, D5);
    Mov(12, Banco, 20, D5);
    ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                              "docnum, doccxmvcod) values (7701, 5001, 'CRC', 'BA', 30, 'D1', "
                              "11), (7702, 5001, 'CRC', 'BA', 20, 'D2', null)"));
    ExecutaSQL(QStringLiteral("update cxmv set cxmvdoccod = 7702 where cxmvcod = 12"));
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7601, :0)"),
               Variant(D5));
    TFormEstornoCaixa *f = Tela(D5, D5);
    Marca(f, {10});
    Estorna(f, 0, QStringLiteral("Movimento 10: Exclusão Rejeitada. Caixa fechado."));
    ExecutaSQL(QStringLiteral("delete from cxf"));
    Marca(f, {11});
    Estorna(f, 0,
            QStringLiteral("O movimento 11 pertence a um lançamento de contas a pagar/receber. "
                           "Se necessário faça o estorno de baixa."));
    Marca(f, {11, 12});
    Estorna(f, 0,
            QStringLiteral("O movimento 12 pertence a um lançamento de contas a pagar/receber. "
                           "Se necessário faça o estorno de baixa."));
    EXPECT_EQ(Estornados(), QString());
    // Once the document is no longer settled its movement may go.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'LA' where doccod = 7702"));
    f->SelecionaMovimentos();
    Marca(f, {10, 12});
    Estorna(f, 2);
    EXPECT_EQ(Estornados(), QStringLiteral("10:1:Estorno,12:1:Estorno"));
}
