// The quantity-discount policies on the sales fixture, driven through TFormDescQtde as a user
// does: the ranges, the one-active rule, the in-use rule, duplicates and two workstations.
#include "PromocoesTestSupport.h"
#include "core/data/ControleTransacao.h"
#include "core/listings/FormListagem.h"
#include "platform/db/TField.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "products/DMDescQtde.h"
#include "products/FormDescQtde.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using F = TFixtureVendas;

class DescQtdeTest : public PromocoesTest
{
protected:
    void SetUp() override
    {
        Inicia(
            {"delete from pvi", "delete from pv", "delete from descqtdei", "delete from descqtde"});
    }

    TFormDescQtde &Abre() { return PromocoesTest::Abre("formdescqtde", FormDescQtde); }

    // A range typed in the four edits and confirmed with Enter in "R$ Valor".
    static void Faixa(TFormDescQtde &f, const QString &de, const QString &ate,
                      const QString &taxa = QString(), const QString &valor = QString())
    {
        Escreve(f.EditQtDE, de);
        Escreve(f.EditQtAte, ate);
        Escreve(f.EditTaxa, taxa);
        Escreve(f.EditVl, valor);
        QTest::keyClick(f.EditVl, Qt::Key_Return);
    }

    // A new policy of a product's only packaging (102) or of the one chosen in the list.
    static void NovaPolitica(TFormDescQtde &f, const QString &descricao,
                             int produto = F::ProdutoIPI)
    {
        f.tbNovo->Click();
        Escreve(f.DBEdit1, descricao);
        Escreve(f.DBEditProcod, QString::number(produto));
        f.DBEdit1->setFocus();
    }

    static QString Faixas(int politica)
    {
        return Valor(QStringLiteral("select string_agg(dqiqtde || '-' || dqiqtate || ':' || "
                                    "dqitaxa || '/' || dqivl, ' ' order by dqiqtde) from "
                                    "descqtdei where dqidqcod = :0"),
                     Variant(politica));
    }

    static int Ultima()
    {
        return RetornaValorSQL(QStringLiteral("select coalesce(max(dqcod), 0) from descqtde"))
            .AsInteger();
    }

    // A policy written straight into the tables.
    static int Politica(int produto, int embalagem, const char *status, int livro = 0)
    {
        const int codigo =
            RetornaValorSQL(QStringLiteral("select nextval('descqtde_dqcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into descqtde (dqcod, dqdescricao, dqprocod, dquvecod, "
                                  "dqsta, dqtipo, dqfv, dqdtini, dqdtfim, dqlpcod) values (:0, "
                                  "'POLITICA', :1, :2, :3, 'A', 'S', current_date, current_date "
                                  "+ 30, nullif(:4, 0))"),
                   VarArrayOf({codigo, produto, embalagem, QString::fromLatin1(status), livro}));
        ExecutaSQL(QStringLiteral("insert into descqtdei (dqidqcod, dqiqtde, dqiqtate, dqitaxa, "
                                  "dqivl) values (:0, 1, 10, 5, 0), (:0, 11, 20, 8, 0)"),
                   Variant(codigo));
        return codigo;
    }

    // An order of company 1 with a line priced by the policy.
    static void PedidoCom(int politica, const char *status)
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod) values (1, 900, :0, 1, :1)"),
                   VarArrayOf({QString::fromLatin1(status), F::Cliente}));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pvivv, "
                                  "pvidescqtdecod) values (1, 900, 1, :0, 1021, 1, 5, 5, 7.9, :1)"),
                   VarArrayOf({F::ProdutoIPI, politica}));
    }

    static void Mostra(TFormDescQtde &f, int codigo)
    {
        TQuery *q = f.DMDescQtde()->QDescQtde;
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }
};

// The ranges as a table of cases: none refused at save; the same pair replaced after the
// question; an overlap refused, a gap accepted; both a percentage and a value refused, neither
// stored as 0 and 0; bounds out of order refused; a validity ending before it starts refused.
TEST_F(DescQtdeTest, FaixasEGravacao)
{
    TFormDescQtde &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Política de Desconto por Quantidade")));
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("POLÍTICA DE DESCONTO POR QUANTIDADE [v25.03.24.01]"));
    NovaPolitica(f, QStringLiteral("OLEO EM FAIXAS"));
    EXPECT_EQ(f.DMDescQtde()->QDescQtde->FieldByName(QStringLiteral("dquvecod")).AsInteger(), 1021);
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("OLEO DE SOJA 900ML"));

    Responde(QStringLiteral("Informe pelo menos um intervalo com sua respectiva taxa."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Ultima(), 0);

    struct Caso
    {
        const char *De, *Ate, *Taxa, *Valor;
        const char *Aviso; // nullptr: accepted
    } casos[] = {
        {"1", "10", "5", "", nullptr},
        {"5", "20", "3", "", "O intervalo informado se sobrepõe ao intervalo 1 a 10."},
        {"12", "20", "", "", nullptr}, // a gap: 11 is left out
        {"21", "30", "2", "1", "Informar o '% Desconto' ou 'R$ Valor' para o calculo do desconto."},
        {"40", "31", "1", "",
         "A quantidade final do intervalo deve ser maior ou igual à "
         "quantidade inicial."},
        {"", "30", "", "", "Informe a Quantidade Inicial do Intervalo."},
        {"31", "", "", "", "Informe a Quantidade Final do Intervalo."},
        {"31", "31", "", "2,5", nullptr}, // equal bounds, a value
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.De) + "-" + c.Ate);
        if (c.Aviso)
            Responde(QString::fromUtf8(c.Aviso), mrOk);
        Faixa(f, QString::fromLatin1(c.De), QString::fromLatin1(c.Ate), QString::fromLatin1(c.Taxa),
              QString::fromLatin1(c.Valor));
    }
    EXPECT_EQ(f.DMDescQtde()->QDescQtdei->RecordCount(), 3);
    // The same pair again: "Alterar" loads it back, Enter writes it in its place.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    Escreve(f.EditQtDE, QStringLiteral("1"));
    Escreve(f.EditQtAte, QStringLiteral("10"));
    f.EditTaxa->setFocus(); // leaving "até": the question
    EXPECT_EQ(f.EditTaxa->Text(), QStringLiteral("5"));
    Escreve(f.EditTaxa, QStringLiteral("7"));
    Escreve(f.EditVl, QString());
    QTest::keyClick(f.EditVl, Qt::Key_Return);
    EXPECT_EQ(f.DMDescQtde()->QDescQtdei->RecordCount(), 3);

    f.DTPini->SetDate(QDate(2026, 12, 10));
    f.DTPfim->SetDate(QDate(2026, 12, 9));
    Responde(QStringLiteral("A data final da vigência deve ser igual ou posterior à data inicial."),
             mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Ultima(), 0);
    f.DTPfim->SetDate(QDate(2026, 12, 31));
    f.tbGravar->Click();
    const int codigo = Ultima();
    ASSERT_GT(codigo, 0);
    EXPECT_EQ(Faixas(codigo), QStringLiteral("1-10:7/0 12-20:0/0 31-31:0/2.5"));
    EXPECT_EQ(Valor(QStringLiteral("select dqdescricao || ' ' || dqsta || dqtipo || dqfv || ' ' "
                                   "|| dquvecod || ' ' || dqdtini || ' ' || dqdtfim from "
                                   "descqtde where dqcod = :0"),
                    Variant(codigo)),
              QStringLiteral("OLEO EM FAIXAS AAS 1021 2026-12-10 2026-12-31"));
    EXPECT_EQ(f.tbAtivarDesativar->Caption(), QStringLiteral("Desativar"));
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => ") + QString::number(codigo));
    EXPECT_FALSE(f.Editando());
    QDir dir(QCoreApplication::applicationDirPath());
    f.grab().save(dir.filePath(QStringLiteral("FormDescQtde.png")));
}

// A product of several packagings lists them; the one chosen is the policy's.
TEST_F(DescQtdeTest, ProdutoDeVariasEmbalagensAbreALista)
{
    TFormDescQtde &f = Abre();
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormListagem &>(form);
        EXPECT_EQ(d.Consulta()->RecordCount(), 3);
        QApplication::setActiveWindow(&d);
        d.DBGridB->SetFocus();
        d.Consulta()->Locate(QStringLiteral("embalagem"), Variant(1003));
        QTest::keyClick(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    NovaPolitica(f, QStringLiteral("ARROZ CAIXA"), F::ProdutoST);
    EXPECT_EQ(f.DMDescQtde()->QDescQtde->FieldByName(QStringLiteral("dquvecod")).AsInteger(), 1003);
    EXPECT_EQ(f.EditUveDes->Text(), QStringLiteral("CAIXA 12"));
}

// One active policy per product, packaging and book: a duplicate of an active policy is refused
// while its source stays active (also when saved inactive), accepted after the source is
// deactivated or in another book.
TEST_F(DescQtdeTest, UmaPoliticaAtivaPorProdutoEmbalagemELivro)
{
    const int origem = Politica(F::ProdutoIPI, 1021, "A");
    TFormDescQtde &f = Abre();
    Mostra(f, origem);
    const QString recusa =
        QStringLiteral("Já existe um Desconto por QTDE cadastrado para esse produto, cód: ") +
        QString::number(origem);
    f.tbDuplicar->Click();
    EXPECT_EQ(f.DMDescQtde()->QDescQtde->FieldByName(QStringLiteral("dqdescricao")).AsString(),
              QStringLiteral("POLITICA - COPIA"));
    EXPECT_EQ(f.DMDescQtde()->QDescQtdei->RecordCount(), 2);
    Responde(recusa, mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Ultima(), origem);
    // Saved inactive: the same rule.
    f.DMDescQtde()
        ->QDescQtde->FieldByName(QStringLiteral("dqsta"))
        .SetAsString(QStringLiteral("I"));
    Responde(recusa, mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Ultima(), origem);
    // Another book: accepted.
    f.DMDescQtde()
        ->QDescQtde->FieldByName(QStringLiteral("dqsta"))
        .SetAsString(QStringLiteral("A"));
    f.DMDescQtde()->QDescQtde->FieldByName(QStringLiteral("dqlpcod")).SetAsInteger(F::Livro);
    f.tbGravar->Click();
    const int copia = Ultima();
    ASSERT_GT(copia, origem);
    EXPECT_EQ(Faixas(copia), Faixas(origem));

    // Activating a second one of the same product, packaging and book is refused; after the
    // source is deactivated a duplicate is accepted.
    Mostra(f, origem);
    f.tbDuplicar->Click();
    Responde(recusa, mrOk);
    f.tbGravar->Click();
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.Desistir();
    Mostra(f, origem);
    Responde(QStringLiteral("Política desativada."), mrOk);
    f.tbAtivarDesativar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select dqsta from descqtde where dqcod = :0"), Variant(origem)),
              QStringLiteral("I"));
    f.tbDuplicar->Click();
    f.tbGravar->Click();
    const int terceira = Ultima();
    ASSERT_GT(terceira, copia);
    // Activating the source again is refused now.
    Mostra(f, origem);
    Responde(QStringLiteral("Já existe um Desconto por QTDE cadastrado para esse produto, cód: ") +
                 QString::number(terceira),
             mrOk);
    f.tbAtivarDesativar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select dqsta from descqtde where dqcod = :0"), Variant(origem)),
              QStringLiteral("I"));
}

// A policy an order uses (any status but "EX") is neither altered nor deleted; it can still be
// deactivated, activated and duplicated. A deleted order frees it; the delete takes its ranges.
TEST_F(DescQtdeTest, PoliticaEmUsoNaoEhAlteradaNemExcluida)
{
    const int politica = Politica(F::ProdutoIPI, 1021, "A");
    PedidoCom(politica, "AB");
    TFormDescQtde &f = Abre();
    Mostra(f, politica);
    EXPECT_TRUE(f.EmUso());
    const QString uso = QStringLiteral("Essa Política já está sendo utilizada.\r\nPedido : 900\r\n"
                                       "Produto: 102 - OLEO DE SOJA 900ML");
    Responde(uso, mrOk);
    f.tbAlterar->Click();
    EXPECT_FALSE(f.Editando());
    Responde(QStringLiteral("tem certeza que deseja excluir Política de Desconto por "
                            "Quantidade\r\n\"102\"?"),
             mrYes);
    Responde(uso, mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Ultima(), politica);
    Responde(QStringLiteral("Política desativada."), mrOk);
    f.tbAtivarDesativar->Click();
    Responde(QStringLiteral("Política ativada."), mrOk);
    f.tbAtivarDesativar->Click();
    EXPECT_EQ(
        Valor(QStringLiteral("select dqsta from descqtde where dqcod = :0"), Variant(politica)),
        QStringLiteral("A"));

    ExecutaSQL(QStringLiteral("update pv set pvsta = 'EX' where pvcod = 900"));
    Mostra(f, politica);
    EXPECT_FALSE(f.EmUso());
    Responde(QStringLiteral("tem certeza que deseja excluir Política de Desconto por "
                            "Quantidade\r\n\"102\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Ultima(), 0);
    EXPECT_EQ(Faixas(politica), QString());
}

// An order saved on another workstation after the policy was opened for alteration: the save
// locks the policy, finds it in use and writes nothing.
TEST_F(DescQtdeTest, UsoDescobertoAoGravarAlteracao)
{
    const int politica = Politica(F::ProdutoIPI, 1021, "A");
    TFormDescQtde &f = Abre();
    Mostra(f, politica);
    f.tbAlterar->Click();
    ASSERT_TRUE(f.Editando());
    Escreve(f.DBEdit1, QStringLiteral("NOVO NOME"));
    PedidoCom(politica, "AA");
    Responde(QStringLiteral("Essa Política já está sendo utilizada.\r\nPedido : 900\r\n"
                            "Produto: 102 - OLEO DE SOJA 900ML"),
             mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select dqdescricao from descqtde where dqcod = :0"),
                    Variant(politica)),
              QStringLiteral("POLITICA"));
}

// Two workstations save an active policy of the same product, packaging and book at once: the
// database lets one through and the other gets the message with the first one's code.
TEST_F(DescQtdeTest, DuasEstacoesUmaSoAtiva)
{
    TFormDescQtde &f = Abre();
    NovaPolitica(f, QStringLiteral("PRIMEIRA"));
    Faixa(f, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("5"));
    // The other workstation writes its policy after this one's checks and before its write.
    TDatabase &outra = TestDatabase::OutraEstacao();
    int daOutra = 0;
    const auto antes = f.DMDescQtde()->QDescQtde->BeforePost;
    f.DMDescQtde()->QDescQtde->BeforePost = {
        &f, [&](TDataSet &d) {
            antes(d);
            outra.Execute(QStringLiteral("insert into descqtde (dqcod, dqprocod, "
                                         "dquvecod, dqsta) values (nextval('"
                                         "descqtde_dqcod_seq'), 102, 1021, 'A')"));
            daOutra = RetornaValorSQL(QStringLiteral("select max(dqcod) from "
                                                     "descqtde"))
                          .AsInteger();
        }};
    QString mensagem;
    dialogs.AnswerForm("TFormMens", [&mensagem](TForm &mens) {
        mensagem = mens.DialogText();
        return mrOk;
    });
    f.tbGravar->Click();
    ASSERT_GT(daOutra, 0);
    EXPECT_TRUE(mensagem.endsWith(
        QStringLiteral("Já existe um Desconto por QTDE cadastrado para esse produto, cód: ") +
        QString::number(daOutra)))
        << mensagem.toStdString();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from descqtde where dqsta = 'A'"))
                  .AsInteger(),
              1);
    EXPECT_TRUE(f.Editando());
}

} // namespace
