// The bulk cost tools on the sales fixture: the cost of a product in a period's sales
// ("f_atualizar_custo" and its screen).
#include "PrecosVendasTestSupport.h"

#include "core/forms/FormMens.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Memo.h"
#include "products/FormAtualCusto.h"
#include "shell/FormMensSenha.h"

namespace {

class CustosTest : public PrecosVendasTest
{
protected:
    void SetUp() override
    {
        PrecosVendasTest::SetUp();
        // No transaction around the test: the screen runs the function on the shared
        // connection as it stands, and a refusal must leave it usable.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5100, 'ANA')"));
        ExecutaSQL(QStringLiteral("insert into usu (usulogin, ususenha, usufunparcod) values "
                                  "('ana', md5('Segredo1'), 5100)"));
        Sessao.Login = QStringLiteral("ana");
        Sessao.CodigoUsuario = 5100;
    }

    void TearDown() override
    {
        for (const char *sql :
             {"delete from pvi", "delete from pv", "delete from nfi", "delete from nf",
              "delete from opnf where opnfcod = 2", "delete from usu where usulogin = 'ana'",
              "delete from par where parcod = 5100"})
            ExecutaSQL(QString::fromLatin1(sql));
        PrecosVendasTest::TearDown();
    }

    // An order of the company entered on the day, one line of the product.
    static void Pedido(int empresa, int codigo, const char *status, const char *dia, int produto)
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod, pvcadhorario) values (:0, :1, :2, :3, :4, "
                                  "cast(:5 as timestamp))"),
                   VarArrayOf({empresa, codigo, QString::fromLatin1(status), F::Operacao,
                               F::Cliente, QString::fromLatin1(dia)}));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pvicustoreal) values (:0, :1, "
                                  "1, :2, :3, 1, 1, 1)"),
                   VarArrayOf({empresa, codigo, produto, produto * 10 + 1}));
    }

    // An invoice of the company issued on the day under the operation, one line of the product.
    static void Nota(int codigo, int empresa, int operacao, const char *dia, int produto)
    {
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfdtemi) values (:0, :1, :2, :0, '9', :3, "
                                  "cast(:4 as timestamp))"),
                   VarArrayOf({codigo, empresa, F::Cliente, operacao, QString::fromLatin1(dia)}));
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                                  "nficustoreal) values (:0, 1, :1, 1, 1)"),
                   VarArrayOf({codigo, produto}));
    }

    void RespondeSenha(const char *senha)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [=](TForm &form) {
            auto &s = static_cast<TFormMensSenha &>(form);
            s.EditSenha->SetText(QString::fromLatin1(senha));
            s.Component<TBitBtn>(QStringLiteral("bbOk"))->Click();
            return mrNone;
        });
    }
};

// The screen's checks and the function's answers as a table of cases; only the company's lines
// of the product in the period change (orders "EX" and entry invoices never), the stock row
// never.
TEST_F(CustosTest, AtualizaCustoNoPeriodo)
{
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values "
                              "(2, 'COMPRA', 'E', 'CO')"));
    Pedido(1, 1, "AA", "2026-03-01 10:00", F::ProdutoST);         // inside
    Pedido(1, 2, "FT", "2026-03-31 23:30", F::ProdutoST);         // inside (last day)
    Pedido(1, 3, "EX", "2026-03-10 10:00", F::ProdutoST);         // cancelled
    Pedido(1, 4, "AA", "2026-04-01 00:00", F::ProdutoST);         // after
    Pedido(2, 6, "AA", "2026-03-05 10:00", F::ProdutoST);         // another company
    Pedido(1, 5, "AA", "2026-03-05 10:00", F::ProdutoIPI);        // another product
    Nota(9001, 1, F::Operacao, "2026-03-15 08:00", F::ProdutoST); // sale inside
    Nota(9002, 1, 2, "2026-03-15 08:00", F::ProdutoST);           // purchase
    Nota(9003, 1, F::Operacao, "2026-02-28 08:00", F::ProdutoST); // before
    const QString custoEstoque = Valor(QStringLiteral("select estcustoreal from est where "
                                                      "estprocod = :0"),
                                       F::ProdutoST);

    TFormAtualCusto &f = Abre(QStringLiteral("formatualcusto"), FormAtualCusto);
    EXPECT_EQ(f.Dtinicio->Date(), DataHoraServidor().date());
    struct Caso
    {
        const char *Nome;
        QString Produto, Custo;
        QDate Inicio, Fim;
        QString Aviso; // a warning before anything runs, or the function's refusal
        QString Memo;  // the memo afterwards
        bool Senha;    // asks the password
    } casos[] = {
        {"sem produto",
         {},
         QStringLiteral("5"),
         {},
         {},
         QStringLiteral("Informe o produto que será atualizado."),
         {},
         false},
        {"custo zero",
         QStringLiteral("100"),
         QStringLiteral("0,00"),
         {},
         {},
         QStringLiteral("Informe um custo válido."),
         {},
         false},
        {"sem dígitos",
         QStringLiteral("100"),
         QStringLiteral("abc"),
         {},
         {},
         QStringLiteral("Informe um custo válido."),
         {},
         false},
        {"início depois do fim",
         QStringLiteral("100"),
         QStringLiteral("5"),
         QDate(2026, 4, 1),
         QDate(2026, 3, 1),
         QStringLiteral("Período inválido: a data inicial é posterior à data final."),
         {},
         true},
        {"produto desconhecido",
         QStringLiteral("777"),
         QStringLiteral("5"),
         QDate(2026, 3, 1),
         QDate(2026, 3, 31),
         QStringLiteral("Produto não encontrado: 777"),
         {},
         true},
        {"custo com vírgula",
         QStringLiteral("100"),
         QStringLiteral("12,34567"),
         QDate(2026, 3, 1),
         QDate(2026, 3, 31),
         {},
         QStringLiteral("Itens de pedido atualizados: 2\nItens de nota fiscal atualizados: 1"),
         true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        f.EditProCod->SetText(c.Produto);
        f.EditCusto->SetText(c.Custo);
        if (c.Inicio.isValid()) {
            f.Dtinicio->SetDate(c.Inicio);
            f.Dtfim->SetDate(c.Fim);
        }
        if (c.Senha)
            RespondeSenha("Segredo1");
        if (!c.Aviso.isEmpty())
            dialogs.AnswerForm("TFormMens", [aviso = c.Aviso](TForm &mens) {
                EXPECT_TRUE(mens.DialogText().contains(aviso)) << mens.DialogText().toStdString();
                return mrOk;
            });
        else
            Responde(QStringLiteral("Custo Atualizado."), mrOk);
        f.tbCalcular->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(f.MemoRetorno->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  c.Memo);
    }
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(pvipvempparcod||'/'||pvipvcod||':'||"
                                   "pvicustoreal||'='||pvivcre, ' ' order by pvipvempparcod, "
                                   "pvipvcod) from pvi")),
              QStringLiteral("1/1:12.3457=12.3457 1/2:12.3457=12.3457 1/3:1.0000=1.0000 "
                             "1/4:1.0000=1.0000 1/5:1.0000=1.0000 2/6:1.0000=1.0000"));
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(nfinfcod||':'||nficustoreal||'='||nficre, "
                                   "' ' order by nfinfcod) from nfi")),
              QStringLiteral("9001:12.3457=12.3457 9002:1.0000=1.0000 9003:1.0000=1.0000"));
    EXPECT_EQ(
        Valor(QStringLiteral("select estcustoreal from est where estprocod = :0"), F::ProdutoST),
        custoEstoque);

    // A wrong password runs nothing.
    dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [](TForm &form) {
        auto &s = static_cast<TFormMensSenha &>(form);
        s.EditSenha->SetText(QStringLiteral("errada"));
        s.Component<TBitBtn>(QStringLiteral("bbOk"))->Click();
        return mrNone;
    });
    Responde(QStringLiteral("Senha Incorreta!"), mrOk);
    f.EditProCod->SetText(QStringLiteral("100"));
    f.EditCusto->SetText(QStringLiteral("99"));
    f.tbCalcular->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Valor(QStringLiteral("select pvicustoreal from pvi where pvipvcod = 1 and "
                                   "pvipvempparcod = 1")),
              QStringLiteral("12,3457"));
    Salva(f, QStringLiteral("FormAtualCusto.png"));
}

} // namespace
