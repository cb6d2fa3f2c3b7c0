// The promotion screen on the sales fixture, driven as a user drives it: items priced through
// "f_preco", the checks, the notices, copies and new versions of a promotion in use, and a
// second workstation ordering or retiring the promotion meanwhile.
#include "PromocoesTestSupport.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "products/DMPromocao.h"
#include "products/FormPromocao.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using F = TFixtureVendas;

class PromocaoTest : public PromocoesTest
{
protected:
    void SetUp() override
    {
        Inicia({"delete from pvi", "delete from pv", "delete from mens_para",
                "delete from mensagem", "delete from promocaoi", "delete from promocao"});
        Sessao.CodigoUsuario = F::Vendedor;
        ExecutaSQL(QStringLiteral("update conf set conflpcod = :0 where confempparcod = :1"),
                   VarArrayOf({F::Livro, F::Empresa}));
    }

    TFormPromocao &Abre() { return PromocoesTest::Abre("formpromocao", FormPromocao); }

    static TField &Campo(TFormPromocao &f, const char *nome)
    {
        return f.DMPromocao()->QPro->FieldByName(QString::fromLatin1(nome));
    }

    static void Mostra(TFormPromocao &f, int codigo)
    {
        TQuery *q = f.DMPromocao()->QPro;
        q->Close();
        q->Params()[0].SetValue(Variant(codigo));
        q->Open();
    }

    // Product and packaging typed, the value edit entered (table value loaded), the value typed
    // and confirmed with Enter.
    static void Item(TFormPromocao &f, int produto, int embalagem, const QString &valor)
    {
        Escreve(f.EditProCod, QString::number(produto));
        Escreve(f.EditUveCod, embalagem ? QString::number(embalagem) : QString());
        Escreve(f.EditValor, valor);
        QTest::keyClick(f.EditValor, Qt::Key_Return);
    }

    static int Ultima()
    {
        return RetornaValorSQL(QStringLiteral("select coalesce(max(promcod), 0) from promocao"))
            .AsInteger();
    }

    static QString Itens(int promocao)
    {
        return Valor(QStringLiteral("select string_agg(promiprocod || '/' || promiuvecod || ':' || "
                                    "promivalor || ':' || coalesce(promivalortab::text, '-') || "
                                    "':' || coalesce(promivalorfinal::text, '-'), ' ' order by "
                                    "promiprocod) from promocaoi where promipromcod = :0"),
                     Variant(promocao));
    }

    static QString Status(int promocao)
    {
        return Valor(QStringLiteral("select promsta from promocao where promcod = :0"),
                     Variant(promocao));
    }

    // A promotion written straight into the tables, with one item.
    static int Promocao(const char *status, const char *tipo = "P")
    {
        const int codigo =
            RetornaValorSQL(QStringLiteral("select nextval('promocao_promcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into promocao (promcod, promdes, promsta, promtipo, "
                                  "promtipovalor, promdtini, promdtfim, promvalor, "
                                  "promempparcod) values (:0, 'GRAVADA', :1, :2, 'P', "
                                  "current_date, current_date + 10, 5, 1)"),
                   VarArrayOf({codigo, QString::fromLatin1(status), QString::fromLatin1(tipo)}));
        ExecutaSQL(QStringLiteral("insert into promocaoi (promipromcod, promiprocod, promiuvecod, "
                                  "promivalor, promivalortab, promivalorfinal) values (:0, 102, "
                                  "1021, 5, 7.9, 7.5)"),
                   Variant(codigo));
        return codigo;
    }

    // An order of company 1 (status given) with a line of the promotion, on a connection.
    static void Pedido(TDatabase &db, int promocao, const char *status, int codigo = 900)
    {
        db.Execute(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod) values (1, %1, '%2', 1, %3)")
                       .arg(codigo)
                       .arg(QString::fromLatin1(status))
                       .arg(F::Cliente));
        db.Execute(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pvivv, pvipromcod) "
                                  "values (1, %1, 1, 102, 1021, 1, 5, 5, 7.9, %2)")
                       .arg(codigo)
                       .arg(promocao));
    }
};

// A per-product promotion typed as a user types it: the checks before any item, items priced by
// "f_preco" with the final value previewed (percentage, then fixed price), a product entered
// twice asks, a fixed price needs its packaging; the save writes the header, the items and one
// notice with one addressee per active representative of the company or of every company.
TEST_F(PromocaoTest, PromocaoPorProdutoComItensEAviso)
{
    ExecutaSQL(QStringLiteral("update rca set rcaav = 'S', rca_fv_empparcod = null"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parsit) values (11, 'VENDEDOR "
                              "DOIS', 'A'), (12, 'VENDEDOR TRES', 'A'), (13, 'VENDEDOR QUATRO', "
                              "'I')"));
    ExecutaSQL(QStringLiteral("insert into rca (rcaparcod, rcacrcod, rcausadebcred, rcaav, "
                              "rca_fv_empparcod) values (11, 1, 'N', 'S', 1), (12, 1, 'N', 'S', "
                              "2), (13, 1, 'N', 'S', 1)"));
    TFormPromocao &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Administração de Promoção")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("ADMINISTRAÇÃO DE PROMOÇÃO [v26.08.03.01]"));
    EXPECT_FALSE(f.tbCopiar->Enabled());
    f.tbNovo->Click();
    EXPECT_TRUE(f.EditProCod->isEnabled());
    EXPECT_TRUE(f.TabProduto->TabVisible());
    EXPECT_FALSE(f.DBEditValor->isVisible());
    Escreve(f.DBEdit1, QStringLiteral("OFERTA"));
    Escreve(f.DBEditEmp, QString::number(F::Empresa));
    f.DBEditLP->setFocus();
    EXPECT_EQ(f.findChild<TEdit *>(QStringLiteral("EditEmpDes"))->Text(),
              QStringLiteral("EMPRESA UM"));
    Escreve(f.DBEditCli, QString::number(F::Cliente));
    Escreve(f.DBEditPlpg, QString::number(F::PlanoColuna3)); // "f_preco" prices by a plan
    f.DBEditLP->setFocus();

    // Refused before any item, nothing written: the period, then the empty list.
    const QDate hoje = DataHoraServidor().date();
    f.DTPini->SetDate(hoje.addDays(1));
    f.DTPfim->SetDate(hoje);
    Responde(QStringLiteral("A data de Início deve ser anterior à data de Fim da promoção."), mrOk);
    f.tbGravar->Click();
    f.DTPfim->SetDate(hoje.addDays(1)); // equal dates are accepted
    Responde(QStringLiteral("No tipo 'Por Produto' deve-se lançar pelo menos um item."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Ultima(), 0);
    EXPECT_TRUE(f.Editando());

    const QString precoSQL = QStringLiteral(
        "from f_preco(f_livro_do_cliente(:0, :1), 0, :0, :2, 0, '100', null) where fprprocod = "
        "100 and fprembcod = 1003");
    const Variant parametros = VarArrayOf({F::Cliente, F::Empresa, F::PlanoColuna3});
    const double tabela =
        RetornaValorSQL(QStringLiteral("select round(fprvlven,2) ") + precoSQL, parametros)
            .AsFloat();
    ASSERT_GT(tabela, 0);
    Escreve(f.EditProCod, QStringLiteral("100"));
    Escreve(f.EditUveCod, QStringLiteral("1003"));
    f.EditValor->setFocus();
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("ARROZ AGULHINHA 5KG"));
    EXPECT_EQ(f.EditUveDes->Text(), QStringLiteral("CAIXA 12"));
    EXPECT_EQ(f.EditValorTabela->Text(), FormatFloat(QStringLiteral("#0.00"), tabela));
    Escreve(f.EditValor, QStringLiteral("10"));
    EXPECT_EQ(f.EditValorFinal->Text(), FormatFloat(QStringLiteral("#0.00"), tabela * 0.9));
    QTest::keyClick(f.EditValor, Qt::Key_Return);
    EXPECT_EQ(f.DMPromocao()->QIPromocao->RecordCount(), 1);
    EXPECT_TRUE(f.EditProCod->Text().isEmpty());

    // Re-entering the product asks; any answer but "Alterar"/"Excluir" clears the panel.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrCancel);
    Escreve(f.EditProCod, QStringLiteral("100"));
    Escreve(f.EditUveCod, QStringLiteral("1001"));
    f.EditValor->setFocus();
    EXPECT_TRUE(f.EditProCod->Text().isEmpty());

    // A fixed price: refused without packaging, previewed as typed.
    Campo(f, "promtipovalor").SetAsString(QStringLiteral("F"));
    Responde(QStringLiteral("Produto sem valor de venda."), mrOk);
    Responde(QStringLiteral("Informe a embalagem do produto."), mrOk);
    Item(f, F::ProdutoIPI, 0, QStringLiteral("7,5"));
    EXPECT_EQ(f.DMPromocao()->QIPromocao->RecordCount(), 1);
    Escreve(f.EditProCod, QString::number(F::ProdutoIPI));
    Escreve(f.EditUveCod, QStringLiteral("1021"));
    Escreve(f.EditValor, QStringLiteral("7,5"));
    EXPECT_EQ(f.EditValorFinal->Text(), QStringLiteral("7,50"));
    QTest::keyClick(f.EditValor, Qt::Key_Return);
    EXPECT_EQ(f.DMPromocao()->QIPromocao->RecordCount(), 2);
    Campo(f, "promvalor").SetAsFloat(3); // a per-product promotion stores 0

    f.PageControl1->SetActivePage(f.TabProduto);
    QDir dir(QCoreApplication::applicationDirPath());
    f.grab().save(dir.filePath(QStringLiteral("FormPromocao-produtos.png")));
    f.tbGravar->Click();
    const int codigo = Ultima();
    ASSERT_GT(codigo, 0);
    EXPECT_FALSE(f.Editando());
    EXPECT_EQ(Valor(QStringLiteral("select promdes || ' ' || promsta || promtipo || promtipovalor "
                                   "|| ' ' || promvalor || ' ' || promempparcod || ' ' || "
                                   "promcliparcod || ' ' || promplpgcod || ' ' || promusuparcod || "
                                   "' ' || promdtini || "
                                   "' ' || promdtfim from promocao where promcod = :0"),
                    Variant(codigo)),
              QStringLiteral("OFERTA APF 0 1 20 2 10 ") + hoje.addDays(1).toString(Qt::ISODate) +
                  u' ' + hoje.addDays(1).toString(Qt::ISODate));
    EXPECT_EQ(Itens(codigo).toStdString(),
              Valor(QStringLiteral("select '100/1003:10:' || round(fprvlven,2)::float8 || ':' || "
                                   "round(round(fprvlven,2) * 0.9, 2)::float8 || ' "
                                   "102/1021:7.5:8.18:7.5' ") + // 7,90 in column 3

                        precoSQL,
                    parametros)
                  .toStdString());
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => ") + QString::number(codigo));
    EXPECT_EQ(f.tbAtivarDesativar->Caption(), QStringLiteral("Desativar"));
    EXPECT_TRUE(f.tbCopiar->Enabled());
    // The notice: company 1's and every company's active representatives.
    const QString data = hoje.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Valor(QStringLiteral("select mens_assunto || '|' || mens_texto1 || '|' || mens_de "
                                   "|| '|' || (mens_dtlan > now() - interval '1 minute') from "
                                   "mensagem")),
              QStringLiteral("OFERTA|Promoção valida de ") + data + QStringLiteral(" até ") + data +
                  QStringLiteral("|10|true"));
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(menspara_para::text, ',' order by "
                                   "menspara_para) from mens_para")),
              QStringLiteral("10,11"));
    f.PageControl1->SetActivePage(f.TabCondicoes);
    f.grab().save(dir.filePath(QStringLiteral("FormPromocao-condicoes.png")));
}

// A general promotion: value 0 refused, its old items deleted at save (an alteration of a
// promotion not in use changes it in place); "Ativar"/"Desativar"; status "P" and orders "EX"
// never make it in use, so it is altered and deleted; the delete takes its items.
TEST_F(PromocaoTest, GeralAtivacaoEStatusP)
{
    const int geral = Promocao("A", "G");
    TFormPromocao &f = Abre();
    Mostra(f, geral);
    EXPECT_TRUE(f.DBEditValor->isVisible());
    EXPECT_FALSE(f.TabProduto->TabVisible());
    f.tbAlterar->Click();
    ASSERT_EQ(f.EstadoAtual(), tetAlteracao);
    EXPECT_FALSE(f.DTPini->isEnabled());
    EXPECT_TRUE(f.DTPfim->isEnabled());
    EXPECT_TRUE(f.DBEditEmp->ReadOnly());
    Escreve(f.DBEditValor, QStringLiteral("0"));
    Responde(QStringLiteral("No tipo 'Geral' campo 'Valor' deve ser maior do que zero."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(
        Valor(QStringLiteral("select promvalor from promocao where promcod = :0"), Variant(geral)),
        QStringLiteral("5"));
    Escreve(f.DBEditValor, QStringLiteral("7,5"));
    Escreve(f.DBEdit1, QStringLiteral("GERAL NOVA"));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select promdes || ' ' || promvalor from promocao where "
                                   "promcod = :0"),
                    Variant(geral)),
              QStringLiteral("GERAL NOVA 7.5"));
    EXPECT_EQ(Itens(geral), QString());

    Responde(QStringLiteral("Promoção Desativada com sucesso"), mrOk);
    f.tbAtivarDesativar->Click();
    EXPECT_EQ(Status(geral), QStringLiteral("I"));
    EXPECT_EQ(f.tbAtivarDesativar->Caption(), QStringLiteral("Ativar"));
    Responde(QStringLiteral("Promoção Ativada com sucesso"), mrOk);
    f.tbAtivarDesativar->Click();
    EXPECT_EQ(Status(geral), QStringLiteral("A"));

    // Status "P" with an open order, and an "A" one whose only order is deleted ("EX").
    const int pendente = Promocao("P");
    Pedido(dbvux(), pendente, "AB", 900);
    const int excluido = Promocao("A");
    Pedido(dbvux(), excluido, "EX", 901);
    for (int codigo : {pendente, excluido}) {
        SCOPED_TRACE(codigo);
        Mostra(f, codigo);
        f.tbAlterar->Click();
        ASSERT_EQ(f.EstadoAtual(), tetAlteracao);
        Escreve(f.DBEdit1, QStringLiteral("ALTERADA"));
        f.tbGravar->Click();
        EXPECT_EQ(Valor(QStringLiteral("select promdes from promocao where promcod = :0"),
                        Variant(codigo)),
                  QStringLiteral("ALTERADA"));
        Responde(QStringLiteral("tem certeza que deseja excluir a Política de Promoção\r\n"
                                "\"ALTERADA\"?"),
                 mrYes);
        f.tbExcluir->Click();
        EXPECT_EQ(Status(codigo), QString());
        EXPECT_EQ(Itens(codigo), QString());
    }
}

// "&Copiar" makes " - CÓPIA" with the items (no table or final values) and keeps the source
// active; "Alterar" on a promotion an open order uses offers a new version: a cancel leaves both
// untouched, a save gives the same description and retires the source; the delete is refused
// while in use.
TEST_F(PromocaoTest, CopiaENovaVersao)
{
    const int origem = Promocao("A");
    TFormPromocao &f = Abre();
    Mostra(f, origem);
    f.tbCopiar->Click();
    EXPECT_EQ(f.ModoCopia(), TFormPromocao::mcCopia);
    EXPECT_EQ(Campo(f, "promdes").AsString(), QStringLiteral("GRAVADA - CÓPIA"));
    f.tbGravar->Click();
    const int copia = Ultima();
    ASSERT_GT(copia, origem);
    EXPECT_EQ(f.ModoCopia(), TFormPromocao::mcNenhum);
    EXPECT_EQ(Itens(copia), QStringLiteral("102/1021:5:-:-"));
    EXPECT_EQ(Status(origem), QStringLiteral("A"));
    EXPECT_EQ(Valor(QStringLiteral("select promdtfim - promdtini from promocao where promcod = "
                                   ":0"),
                    Variant(copia)),
              QStringLiteral("10"));

    Pedido(dbvux(), origem, "AB");
    Mostra(f, origem);
    const QString pergunta = QStringLiteral(
        "Essa promoção já foi utilizada em pedidos de venda e não pode ser alterada.\r\nDeseja "
        "criar uma cópia da promoção?");
    Responde(pergunta, mrNo);
    f.tbAlterar->Click();
    EXPECT_FALSE(f.Editando());
    Responde(pergunta, mrYes);
    f.tbAlterar->Click();
    EXPECT_EQ(f.EstadoAtual(), tetInsercao);
    EXPECT_EQ(f.ModoCopia(), TFormPromocao::mcNovaVersao);
    EXPECT_EQ(Campo(f, "promdes").AsString(), QStringLiteral("GRAVADA"));
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.Desistir();
    EXPECT_EQ(f.ModoCopia(), TFormPromocao::mcNenhum);
    EXPECT_EQ(Ultima(), copia);
    EXPECT_EQ(Status(origem), QStringLiteral("A"));
    // "&Novo" ends the copy too: the new promotion retires nothing.
    Mostra(f, origem);
    Responde(pergunta, mrYes);
    f.tbAlterar->Click();
    f.tbNovo->Click();
    EXPECT_EQ(f.ModoCopia(), TFormPromocao::mcNenhum);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.Desistir();
    Mostra(f, origem);
    Responde(pergunta, mrYes);
    f.tbAlterar->Click();
    f.tbGravar->Click();
    const int versao = Ultima();
    ASSERT_GT(versao, copia);
    EXPECT_EQ(Status(origem), QStringLiteral("I"));
    EXPECT_EQ(Valor(QStringLiteral("select promdes || promsta from promocao where promcod = :0"),
                    Variant(versao)),
              QStringLiteral("GRAVADAA"));
    EXPECT_EQ(Itens(versao), QStringLiteral("102/1021:5:-:-"));
    // The used source cannot be deleted.
    Mostra(f, origem);
    Responde(QStringLiteral("tem certeza que deseja excluir a Política de Promoção\r\n"
                            "\"GRAVADA\"?"),
             mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Promoção já foi utilizada em pedido de venda!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Status(origem), QStringLiteral("I"));
}

// A second workstation: an order committed after "Alterar" refuses the save (kept in edit,
// nothing changed); a source retired by another new version refuses this one (nothing
// written); an order line committed, or still open, before the delete refuses it; a line after
// the delete is refused.
TEST_F(PromocaoTest, OutraEstacao)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    const int promocao = Promocao("A");
    TFormPromocao &f = Abre();
    Mostra(f, promocao);
    f.tbAlterar->Click();
    ASSERT_EQ(f.EstadoAtual(), tetAlteracao);
    Escreve(f.DBEdit1, QStringLiteral("NOVO NOME"));
    Pedido(outra, promocao, "AB");
    Responde(QStringLiteral("Essa promoção já foi utilizada em pedidos de venda e não pode ser "
                            "alterada."),
             mrOk);
    f.tbGravar->Click();
    EXPECT_TRUE(f.Editando());
    EXPECT_EQ(
        Valor(QStringLiteral("select promdes from promocao where promcod = :0"), Variant(promocao)),
        QStringLiteral("GRAVADA"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from mensagem")), QStringLiteral("0"));
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.Desistir();

    Mostra(f, promocao);
    Responde(QStringLiteral("Essa promoção já foi utilizada em pedidos de venda e não pode ser "
                            "alterada.\r\nDeseja criar uma cópia da promoção?"),
             mrYes);
    f.tbAlterar->Click();
    // The other workstation's new version retires the source first.
    outra.Execute(
        QStringLiteral("update promocao set promsta = 'I' where promcod = %1").arg(promocao));
    Responde(QStringLiteral("A promoção de origem já foi alterada por outro usuário."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Ultima(), promocao);
    EXPECT_TRUE(f.Editando());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    f.Desistir();

    const int livre = Promocao("A");
    Mostra(f, livre);
    Pedido(outra, livre, "AA", 901);
    Responde(QStringLiteral("tem certeza que deseja excluir a Política de Promoção\r\n"
                            "\"GRAVADA\"?"),
             mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Promoção já foi utilizada em pedido de venda!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Status(livre), QStringLiteral("A"));

    // An order line not yet committed holds the promotion: the delete waits, and gives up
    // (the database's refusal shown) with the promotion kept.
    const int pendente = Promocao("A");
    Mostra(f, pendente);
    outra.Execute(QStringLiteral("begin"));
    Pedido(outra, pendente, "AA", 902);
    ExecutaSQL(QStringLiteral("set lock_timeout = '300ms'"));
    Responde(QStringLiteral("tem certeza que deseja excluir a Política de Promoção\r\n"
                            "\"GRAVADA\"?"),
             mrYes);
    QString recusa;
    dialogs.AnswerForm("TFormMens", [&recusa](TForm &mens) {
        recusa = mens.DialogText();
        return mrOk;
    });
    f.tbExcluir->Click();
    outra.Execute(QStringLiteral("commit"));
    ExecutaSQL(QStringLiteral("set lock_timeout = '5s'"));
    EXPECT_FALSE(recusa.isEmpty());
    EXPECT_EQ(Status(pendente), QStringLiteral("A"));
    // A promotion deleted first refuses the other workstation's line.
    const int apagada = Promocao("A");
    Mostra(f, apagada);
    Responde(QStringLiteral("tem certeza que deseja excluir a Política de Promoção\r\n"
                            "\"GRAVADA\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Status(apagada), QString());
    EXPECT_THROW(Pedido(outra, apagada, "AA", 903), Exception);
}

} // namespace
