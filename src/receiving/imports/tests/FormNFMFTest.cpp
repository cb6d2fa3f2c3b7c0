// The manifest invoice screen as the clerk uses it: the kind of sale chosen before the first
// line and locked after it, the lines typed in the panel (a product already on the invoice
// offered to alter or delete, the line checks), the dates' rules, the save through the sales
// data module (a duplicate refused, a failure shown with everything kept), the search and the
// deletion of the shown invoice alone, in one transaction.
#include "../../../invoicing/tests/TelasFaturamentoTestSupport.h"

#include "core/listings/FormL2.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "receiving/imports/FormNFMF.h"
#include "receiving/imports/RegistroTelasImportacao.h"
#include "registrations/DMVen.h"

#include <QKeyEvent>

using namespace faturamento_teste;

namespace {

constexpr int Marca = 7401;

class FormNFMFTest : public TelaFaturamentoTestBase<>
{
protected:
    void SetUp() override
    {
        TelaFaturamentoTestBase<>::SetUp();
        RegistrarTelasImportacao();
        for (const char *sql :
             {"insert into par (parcod, pardes) values (1, 'MANIFESTO ESTADUAL'), (2, "
              "'MANIFESTO INTERESTADUAL') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
              "values (212, 'MANIFESTO', 'S', 'VE', 'G', 'NF') on conflict do nothing",
              "insert into cfop (cfopcod, cfopnat, cfopdes) values (5104, 'S', 'VENDA'), (6104, "
              "'S', 'VENDA') on conflict do nothing",
              "insert into marcas (marcascod, marcasdes) values (7401, 'MARCA') on conflict do "
              "nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
        for (int p : {21, 22}) {
            embalagens_[p] = Produto(p, {12}).front();
            ExecutaSQL(QStringLiteral("update pro set promarcascod = :0 "
                                      "where procod = :1"),
                       VarArrayOf({Marca, p}));
        }
        for (TQuery *q : {ObtemDMVen()->QueryNFMF, ObtemDMVen()->QueryNFIMF})
            q->Close();
    }

    void TearDown() override
    {
        if (FormNFMF)
            FormNFMF->QueryNFMF->Cancel();
        delete FormNFMF.data();
        ExecutaSQL(QStringLiteral("drop trigger if exists nfi_falha_manifesto on nfi"));
        ExecutaSQL(QStringLiteral("drop trigger if exists nf_falha_manifesto on nf"));
        TelaFaturamentoTestBase<>::TearDown();
    }

    TFormNFMF &Tela() { return Abre(QStringLiteral("formnfmf"), FormNFMF); }

    // A new invoice of that number, emitted and dispatched today.
    TFormNFMF &Nova(int numero)
    {
        TFormNFMF &t = Tela();
        Clica(t.tbNovo);
        EXPECT_EQ(t.QueryNFMF->State(), dsInsert);
        t.QueryNFMF->FieldByName(QStringLiteral("nfnum")).SetAsInteger(numero);
        const QDate hoje = t.QueryNFMF->FieldByName(QStringLiteral("nfdlan")).AsDateTime().date();
        t.QueryNFMF->FieldByName(QStringLiteral("nfdemi")).SetAsDateTime(QDateTime(hoje, {}));
        t.QueryNFMF->FieldByName(QStringLiteral("nfdsai")).SetAsDateTime(QDateTime(hoje, {}));
        return t;
    }

    // The product typed and left, as the clerk does.
    static void DigitaProduto(TFormNFMF &t, int produto)
    {
        Digita(t.Edit1, QString::number(produto));
        t.Edit1Exit(t.Edit1);
    }

    // A line typed in the panel and added with Enter in the value.
    void Linha(TFormNFMF &t, int produto, const QString &qtde, const QString &valor)
    {
        DigitaProduto(t, produto);
        Digita(t.Edit2, qtde);
        Digita(t.Edit3, valor);
        Enter(t);
    }

    static void Enter(TFormNFMF &t)
    {
        t.Edit3->setFocus();
        QTest::keyClick(t.Edit3, Qt::Key_Return);
    }

    static QString NotaGravada(int numero)
    {
        return Texto(QStringLiteral(
                         "select nfparcod || '/' || nfsta || '/' || nfopnfcod || '/' || nfvc || "
                         "'/' || (select string_agg(nfipprocod || ':' || nfipuvessegcod || ':' "
                         "|| nfiqtde || ':' || nfivt || ':' || nfigtcfopcod || ':' || nfipuveun "
                         "|| ':' || nfipuvemult, ',' order by nfipprocod) from nfi where nfinfnum "
                         "= nfnum and nfinfserie = nfserie and nfinfparcod = nfparcod and "
                         "nfinfempparcod = nfempparcod) from nf where nfnum = :0 and nfsta = "
                         "'IM'"),
                     numero);
    }

    QHash<int, int> embalagens_;
};

// The kind of sale sets party and CFOP until the first line; after it a change is refused and
// the radio goes back. The lines are checked, typed through the panel and saved through the
// module; the invoice reads back in the first vocabulary with the chosen CFOP on its lines.
TEST_F(FormNFMFTest, TipoVendaTravadoAposPrimeiraLinhaELinhasValidadas)
{
    TFormNFMF &t = Nova(501);
    EXPECT_EQ(t.EditCFOP->Text(), QStringLiteral("5104"));
    EXPECT_EQ(t.QueryNFMF->FieldByName(QStringLiteral("nfparcod")).AsInteger(), 1);
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("MANIFESTO ESTADUAL"));
    EXPECT_TRUE(t.Edit1->isEnabled());
    EXPECT_EQ(t.QueryNFMF->FieldByName(QStringLiteral("nfserie")).AsString(), QStringLiteral("3"));

    t.RadioGroupTipoVenda->SetItemIndex(1);
    EXPECT_EQ(t.EditCFOP->Text(), QStringLiteral("6104"));
    EXPECT_EQ(t.QueryNFMF->FieldByName(QStringLiteral("nfparcod")).AsInteger(), 2);
    EXPECT_EQ(t.EditCliDes->Text(), QStringLiteral("MANIFESTO INTERESTADUAL"));

    // The line checks: each refusal names what is missing and adds nothing.
    struct TCaso
    {
        const char *produto, *qtde, *valor, *mensagem;
    };
    for (const TCaso &c :
         {TCaso{"", "1", "1", "Informe o Produto!"},
          TCaso{"21", "2,5", "1", "Informe a Quantidade!"},
          TCaso{"21", "0", "1", "Informe a Quantidade!"}, TCaso{"21", "3", "", "Informe o valor!"},
          TCaso{"21", "3", "0,00", "Informe o valor!"}}) {
        SCOPED_TRACE(c.mensagem);
        t.Edit1->SetText(QString::fromLatin1(c.produto));
        t.EditSubSeg->SetText(QString::number(embalagens_[21]));
        t.Edit2->SetText(QString::fromLatin1(c.qtde));
        t.Edit3->SetText(QString::fromLatin1(c.valor));
        Responde(QString::fromUtf8(c.mensagem));
        Enter(t);
        EXPECT_EQ(t.QueryNFIMF->RecordCount(), 0);
    }

    Linha(t, 21, QStringLiteral("10"), QStringLiteral("2,50"));
    ASSERT_EQ(t.QueryNFIMF->RecordCount(), 1);
    EXPECT_TRUE(t.Edit1->Text().isEmpty());
    EXPECT_EQ(t.QueryNFIMF->FieldByName(QStringLiteral("ProDes")).AsString(),
              QStringLiteral("PRODUTO 21 MARCA EMB 12"));

    // Locked: the radio returns, party and CFOP stay.
    t.RadioGroupTipoVenda->SetItemIndex(0);
    EXPECT_EQ(t.RadioGroupTipoVenda->ItemIndex(), 1);
    EXPECT_EQ(t.EditCFOP->Text(), QStringLiteral("6104"));
    EXPECT_EQ(t.QueryNFMF->FieldByName(QStringLiteral("nfparcod")).AsInteger(), 2);

    Linha(t, 22, QStringLiteral("1"), QStringLiteral("7"));
    Clica(t.tbGravar);
    EXPECT_EQ(t.QueryNFMF->State(), dsBrowse);
    t.resize(900, 600);
    Grava(t, QStringLiteral("FormNFMF.png"));
    EXPECT_EQ(NotaGravada(501),
              QStringLiteral("2/IM/212/32.00/21:%1:10:25.0000:6104:UN:12,22:%2:1:7.0000:6104:UN:12")
                  .arg(embalagens_[21])
                  .arg(embalagens_[22]));
    EXPECT_FALSE(t.Edit1->isEnabled());
    // Altering does nothing.
    Clica(t.tbAlterar);
    EXPECT_EQ(t.QueryNFMF->State(), dsBrowse);
}

// A product and sub-segment already on the invoice: "Alterar" loads the line (unit value from
// its total) and Enter replaces it; "Excluir" removes it after its own question; "Cancelar"
// only clears the panel.
TEST_F(FormNFMFTest, ProdutoJaNaNotaOfereceAlterarOuExcluir)
{
    TFormNFMF &t = Nova(502);
    Linha(t, 21, QStringLiteral("4"), QStringLiteral("2,5"));
    ASSERT_EQ(t.QueryNFIMF->RecordCount(), 1);

    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrCancel);
    DigitaProduto(t, 21);
    EXPECT_TRUE(t.Edit1->Text().isEmpty());
    EXPECT_EQ(t.QueryNFIMF->RecordCount(), 1);

    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    DigitaProduto(t, 21);
    EXPECT_EQ(t.Edit2->Text(), QStringLiteral("4"));
    EXPECT_EQ(t.Edit3->Text(), QStringLiteral("2,50"));
    Digita(t.Edit2, QStringLiteral("6"));
    Enter(t);
    ASSERT_EQ(t.QueryNFIMF->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(t.QueryNFIMF->FieldByName(QStringLiteral("nfivt")).AsFloat(), 15);

    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    DigitaProduto(t, 21);
    EXPECT_EQ(t.QueryNFIMF->RecordCount(), 0);
    EXPECT_TRUE(t.Edit1->Text().isEmpty());
}

// The dates: emission after the entry date refused while inserting; exit before emission or
// after the entry date refused; the focus goes back to the date refused.
TEST_F(FormNFMFTest, RegrasDasDatas)
{
    TFormNFMF &t = Nova(503);
    const QDate hoje = t.QueryNFMF->FieldByName(QStringLiteral("nfdlan")).AsDateTime().date();
    const auto data = [](const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    struct TCaso
    {
        QDate emissao, saida;
        const char *mensagem; // nullptr: accepted
        bool naEmissao;
    };
    const TCaso casos[] = {
        {hoje.addDays(1), {}, "A data de emissão não pode ser posterior à data atual.", true},
        {hoje.addDays(-2), hoje.addDays(-3),
         "A data de saída não pode ser anterior à data de "
         "emissão.",
         false},
        {hoje.addDays(-2), hoje.addDays(1), "A data de saída não pode ser posterior à data atual.",
         false},
        {hoje, hoje, nullptr, false},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE((data(c.emissao) + QStringLiteral(" ") + data(c.saida)).toStdString());
        t.DBEditDtEmi->setFocus();
        t.DBEditDtEmi->OnEnter(t.DBEditDtEmi);
        t.DBEditDtEmi->SetText(data(c.emissao));
        if (c.naEmissao)
            Responde(QString::fromUtf8(c.mensagem));
        t.DBEditDtEmiExit(t.DBEditDtEmi);
        if (c.naEmissao) {
            EXPECT_EQ(t.ActiveControl(), t.DBEditDtEmi);
            continue;
        }
        t.DBEditDtSai->setFocus();
        t.DBEditDtSai->SetText(data(c.saida));
        if (c.mensagem)
            Responde(QString::fromUtf8(c.mensagem));
        t.Edit2->setFocus(); // leaving the exit date runs its check
        if (c.mensagem) {
            EXPECT_EQ(t.ActiveControl(), t.DBEditDtSai);
            t.DBEditDtSai->SetText(QString()); // the clerk clears it before going on
        }
    }
}

// A second invoice of the same number, series, party and company is refused; a save the
// database refuses shows why, keeps header and lines to be saved again, and nothing is written.
TEST_F(FormNFMFTest, DuplicadaRecusadaEFalhaMostraMotivo)
{
    {
        TFormNFMF &t = Nova(504);
        Linha(t, 21, QStringLiteral("1"), QStringLiteral("5"));
        Clica(t.tbGravar);
        ASSERT_EQ(t.QueryNFMF->State(), dsBrowse);
    }
    TFormNFMF &t = Nova(504);
    Linha(t, 22, QStringLiteral("1"), QStringLiteral("5"));
    Responde(QStringLiteral("Nota já cadastrada."));
    Clica(t.tbGravar);
    EXPECT_EQ(t.QueryNFMF->State(), dsInsert);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfnum = 504")), 1);

    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_falha_manifesto() returns trigger language plpgsql "
        "as $$ begin raise exception 'item recusado pelo teste'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger nfi_falha_manifesto before insert on nfi for each "
                              "row execute function f_teste_falha_manifesto()"));
    t.QueryNFMF->FieldByName(QStringLiteral("nfnum")).SetAsInteger(505);
    Responde(QStringLiteral("item recusado pelo teste"));
    Clica(t.tbGravar);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfnum = 505")), 0);
    EXPECT_NE(t.QueryNFMF->State(), dsBrowse);
    EXPECT_EQ(t.QueryNFIMF->RecordCount(), 1);

    ExecutaSQL(QStringLiteral("drop trigger nfi_falha_manifesto on nfi"));
    Clica(t.tbGravar);
    EXPECT_EQ(t.QueryNFMF->State(), dsBrowse);
    EXPECT_EQ(NotaGravada(505),
              QStringLiteral("1/IM/212/5.00/22:%1:1:5.0000:5104:UN:12").arg(embalagens_[22]));
}

// The search offers the company's live manifest invoices by part of the number; the deletion
// removes lines, print state and header of the shown invoice only (an excluded invoice of the
// same number keeps its rows), all or nothing; an invoice another station deleted meanwhile
// is said so.
TEST_F(FormNFMFTest, BuscaEExclusaoDaNotaMostrada)
{
    {
        TFormNFMF &t = Nova(506);
        Linha(t, 21, QStringLiteral("2"), QStringLiteral("3"));
        Clica(t.tbGravar);
    }
    // An excluded invoice of the same key, with a line, stays as it is.
    const int excluida = Inteiro(QStringLiteral(
        "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi) "
        "values (7001, 1, 506, '3', 212, 'EX', now()) returning nfcod"));
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde) "
                              "values (:0, 1, 22, :1, 1)"),
               VarArrayOf({excluida, embalagens_[22]}));

    TFormNFMF &t = Tela();
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_EQ(d.Consulta()->RecordCount(), 1);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    t.tbBuscarClick(t.tbBuscar);
    ASSERT_EQ(t.QueryNFMF->FieldByName(QStringLiteral("nfnum")).AsInteger(), 506);
    EXPECT_EQ(t.QueryNFIMF->RecordCount(), 1);

    // A failure undoes all three deletes.
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_falha_manifesto() returns trigger language plpgsql "
        "as $$ begin raise exception 'nota recusada pelo teste'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger nf_falha_manifesto before delete on nf for each "
                              "row execute function f_teste_falha_manifesto()"));
    Responde(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), mrYes);
    Responde(QStringLiteral("Ocorreu erro ao tentar excluir nota."));
    Clica(t.tbExcluir);
    const QString restantes = QStringLiteral(
        "select (select count(*) from nf where nfnum = 506 and nfsta = 'IM') || '/' || (select "
        "count(*) from nfi join nf on nfcod = nfinfcod where nfnum = 506 and nfsta = 'IM') || "
        "'/' || (select count(*) from nfs where nfsnfnum = 506) || '/' || (select count(*) from "
        "nfi where nfinfcod = :0)");
    EXPECT_EQ(Texto(restantes, excluida), QStringLiteral("1/1/1/1"));

    ExecutaSQL(QStringLiteral("drop trigger nf_falha_manifesto on nf"));
    Responde(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), mrYes);
    Clica(t.tbExcluir);
    EXPECT_EQ(Texto(restantes, excluida), QStringLiteral("0/0/0/1"));
    EXPECT_TRUE(t.QueryNFMF->IsEmpty());
    EXPECT_EQ(t.QueryNFIMF->RecordCount(), 0);

    // Deleted by another station while shown here.
    {
        TFormNFMF &n = Nova(507);
        Linha(n, 21, QStringLiteral("1"), QStringLiteral("1"));
        Clica(n.tbGravar);
    }
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfnum = 507"));
    Responde(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"), mrYes);
    Responde(QStringLiteral("Esta nota fiscal já foi excluída."));
    Clica(t.tbExcluir);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfnum = 507")), 1);
    EXPECT_TRUE(t.QueryNFMF->IsEmpty());
}

} // namespace
