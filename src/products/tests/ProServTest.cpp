/*
 * Drives the service registration screen through its buttons and edits, then checks the outcome
 * with SQL against the tables as well as on the widgets. Each test starts from the same two
 * services, opens the screen, scripts the dialogs it expects and only then clicks, since the
 * message comes up during the click. The tests end by requiring that no scripted answer is left
 * over, which shows that each expected message really appeared.
 */
#include "CadastrosProdutosTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "products/FormProServ.h"

namespace {

class ProServTest : public CadastrosProdutosTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first; the rows below build on the state it leaves.
        CadastrosProdutosTest::SetUp();
        ExecutaSQL(QStringLiteral("insert into proserv (proservcod, proservdes, proservvl) values "
                                  "(1, 'FRETE', 10), (2, 'MONTAGEM', 50)"));
        // The rows above carry explicit codes, which do not advance the sequence. Setting it to 10
        // makes the next generated code 11, the one the save test looks up.
        ExecutaSQL(QStringLiteral("select setval('proserv_proservcod_seq', 10)"));
    }
};

// A value not above zero and a description another service has once trimmed are refused with
// nothing written; a good one is saved with its notes, its creator and its code from the
// sequence.
TEST_F(ProServTest, GravacaoComRecusasEObservacao)
{
    // The save stamps this user as the creator: 50 is expected in the row and its name in the
    // creator edit.
    Sessao.CodigoUsuario = 50;
    TFormProServ &f = Abre(QStringLiteral("formproserv"), FormProServ);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("SERVIÇOS [V20.03.13.01]"));
    f.tbNovo->Click();
    Digita(f.DBEditDes, QStringLiteral("instalacao"));
    Responde(QStringLiteral("O valor do serviço deve ser maior que zero."), mrOk);
    f.tbGravar->Click();
    // Two is the number of seeded rows, so a refused insert shows up as 3.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from proserv")), 2);

    struct Caso
    {
        const char *descricao;
        const char *mensagem;
    };
    // Both spellings must end as FRETE, the seeded description: the first needs trimming and
    // upper-casing, the second only upper-casing.
    const Caso casos[] = {
        {" frete ", "A Descrição: 'FRETE' já está sendo utilizada."},
        {"frete", "A Descrição: 'FRETE' já está sendo utilizada."},
    };
    // A valid value gets past the earlier refusal, so the description check is what stops the
    // saves in the loop. The decimal comma is read as 25.5 and comes back from the column as
    // 25.5000.
    Digita(f.DBEditVl, QStringLiteral("25,5"));
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        Digita(f.DBEditDes, QString::fromLatin1(caso.descricao));
        Responde(QString::fromUtf8(caso.mensagem), mrOk);
        f.tbGravar->Click();
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from proserv")), 2);
    }
    // The insertion is still open after the three refusals, so correcting the description is
    // enough; "Novo" is not clicked again.
    Digita(f.DBEditDes, QStringLiteral("instalacao"));
    f.MemoObs->SetText(QStringLiteral("por hora"));
    f.tbGravar->Click();
    EXPECT_EQ(f.QProServ->State(), dsBrowse);
    // Finding the row under 11 also shows that the refused saves used up no code from the
    // sequence.
    EXPECT_EQ(Valor(QStringLiteral("select proservdes || '|' || proservvl || '|' || proservobs || "
                                   "'|' || proservcadusuparcod from proserv where proservcod = "
                                   "11")),
              QStringLiteral("INSTALACAO|25.5000|por hora|50"));
    EXPECT_EQ(f.EditCadUsu->Text(), QStringLiteral("FORNECEDOR"));

    // The notes alone changed are written too.
    f.tbAlterar->Click();
    f.MemoObs->SetText(QStringLiteral("por visita"));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select proservobs from proserv where proservcod = 11")),
              QStringLiteral("por visita"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A save the database refuses keeps the change pending and says why; saved again once the cause
// is gone, it is written.
TEST_F(ProServTest, GravacaoRecusadaPeloBancoFicaPendente)
{
    // With false as the third argument the next value is 1 itself, not 2, so the insert collides
    // with the seeded FRETE. This overrides the 10 from the set-up.
    ExecutaSQL(QStringLiteral("select setval('proserv_proservcod_seq', 1, false)"));
    TFormProServ &f = Abre(QStringLiteral("formproserv"), FormProServ);
    f.tbNovo->Click();
    Digita(f.DBEditDes, QStringLiteral("pintura"));
    Digita(f.DBEditVl, QStringLiteral("30"));
    f.MemoObs->SetText(QStringLiteral("m2"));
    // Answered by form class, not by text, because the wording comes from the server.
    dialogs.AnswerForm("TFormMens", mrOk); // the key 1 is taken: the server refuses
    f.tbGravar->Click();
    EXPECT_NE(f.QProServ->State(), dsBrowse);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from proserv")), 2);
    // The notes must not land on the row that already owns key 1; "m2" here would mean FRETE had
    // been overwritten. The coalesce lets null notes count as empty.
    EXPECT_EQ(Valor(QStringLiteral("select coalesce(proservobs, '') from proserv where "
                                   "proservcod = 1")),
              QString());
    // Any value of the sequence plus 100 is above 100, clear of the seeded keys 1 and 2, so the
    // same pending row can be posted.
    f.QProServ->FieldByName(QStringLiteral("proservcod"))
        .SetValue(RetornaValorSQL(QStringLiteral("select nextval('proserv_proservcod_seq') + "
                                                 "100")));
    f.tbGravar->Click();
    EXPECT_EQ(f.QProServ->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select proservobs from proserv where proservdes = "
                                   "'PINTURA'")),
              QStringLiteral("m2"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A service on a service note stays; another goes after the question.
TEST_F(ProServTest, ServicoEmNotaNaoSai)
{
    ExecutaSQL(QStringLiteral("insert into serv (servcod, servempparcod) values (9200, 1)"));
    // The note line points at service 1 only, which leaves service 2 free to be deleted.
    ExecutaSQL(QStringLiteral("insert into servi (serviservempparcod, serviservcod, "
                              "serviproservcod) values (1, 9200, 1)"));
    TFormProServ &f = Abre(QStringLiteral("formproserv"), FormProServ);
    Mostra(f.QProServ, Variant(1));
    // Only the refusal is scripted, with no confirmation before it.
    Responde(QStringLiteral("Exclusão Rejeitada. Serviço está sendo utilizado Nota Fiscal de "
                            "Serviço!"),
             mrOk);
    f.tbExcluir->Click();
    Mostra(f.QProServ, Variant(2));
    Responde(QStringLiteral("tem certeza que deseja excluir o Produto\r\n\"MONTAGEM\"?"), mrYes);
    f.tbExcluir->Click();
    // The result would be both codes if the second delete had failed, and null if the first had
    // gone through.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(proservcod::text, ',') from proserv")),
              QStringLiteral("1"));
    ExecutaSQL(QStringLiteral("delete from serv where servcod = 9200"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Relação": the company's products with their classification; the print says the stored report
// is not available yet.
TEST_F(ProServTest, RelacaoDeProdutos)
{
    ExecutaSQL(QStringLiteral("insert into depp (deppcod, deppdes) values (901, 'MERCEARIA') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into marcas (marcascod, marcasdes) values (1, 'BOA')"));
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, promarcascod, prodeppcod) values "
                              "(900, 'ARROZ', 1, 901), (901, 'FEIJAO', 1, 901)"));
    ExecutaSQL(QStringLiteral("insert into uve (uvecod, uveprocod, uvetipo, uvedes) values "
                              "(9001, 900, 'P', 'FD'), (9011, 901, 'P', 'FD')"));
    ExecutaSQL(QStringLiteral("insert into ce (cecod, cedes, cesigla) values (1, 'NORMAL', 'N') "
                              "on conflict do nothing"));
    // Product 900 is stocked in company 1 and 901 in company 2, so the list for company 1 must
    // count 1 and show ARROZ alone.
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estcecod) values (1, "
                              "900, 1), (2, 901, 1)"));
    TFormProServ &f = Abre(QStringLiteral("formproserv"), FormProServ);
    // Printing before "Selecionar" has loaded anything gives the nothing-to-print notice.
    Responde(QStringLiteral("Nestas condições não há o que ser impresso."), mrOk);
    f.bbImprimir->Click();
    f.bbSelecionar->Click();
    EXPECT_EQ(f.PanelTotal->Caption(), QStringLiteral("Qtde Total: 1"));
    EXPECT_EQ(f.QRelServ->FieldByName(QStringLiteral("descricao")).AsString(),
              QStringLiteral("ARROZ"));
    try {
        // The handler is called directly so that its exception reaches this catch; returning
        // normally is a failure.
        f.bbImprimirClick(nullptr);
        ADD_FAILURE() << "impresso";
    } catch (const Exception &e) {
        // Only the end is compared, leaving the folder before /RAV/ open.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("/RAV/RelPro.RAV\" não está disponível "
                                                        "nesta versão.")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
