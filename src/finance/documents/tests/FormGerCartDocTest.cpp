// The document wallet management TFormGerCartDoc of both sides, driven offscreen against the
// test database: the move with its history rows, the missing wallet, the filters and the
// situations, the amount to pay, and the payables entry.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "finance/documents/FormGerCartDoc.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

namespace {

using namespace BaixaTeste;

class FormGerCartDocTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        ExecutaSQL(QStringLiteral("delete from carteiras"));
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        delete FormGerCartDoc.data();
        ValidacaoTest::TearDown();
    }

    static void Carteiras()
    {
        ExecutaSQL(QStringLiteral("insert into carteiras (cart_codigo, cart_descricao) values "
                                  "(1, 'CARTEIRA'), (2, 'BANCO'), (3, 'JURIDICO')"));
    }

    // A document of the kind and status in the wallet, with a settlement discount.
    static int Doc(const char *doctipo, const char *status, double valor, int carteira = 1,
                   double desconto = 0)
    {
        const int doc = Documento(status, valor, TipoLancaCaixa, {}, doctipo);
        ExecutaSQL(QStringLiteral("update doc set docdevparcod = 5401, docdlan = '2026-03-01', "
                                  "docdvenc = '2026-03-10', docdpag = null, doc_cart_codigo = "
                                  ":0, docdescb = :1, docjuros = 3 where doccod = :2"),
                   VarArrayOf({Variant(carteira), Variant(desconto), Variant(doc)}));
        return doc;
    }

    TFormGerCartDoc *Tela(const char *item)
    {
        auto acao = AcaoItemMenuClassico(QString::fromLatin1(item));
        EXPECT_TRUE(bool(acao));
        acao();
        TFormGerCartDoc *f = FormGerCartDoc.data();
        f->CheckQData->SetChecked(true);
        f->Seleciona();
        return f;
    }

    static QList<int> Codigos(TFormGerCartDoc *f)
    {
        QList<int> codigos;
        for (f->QueryDoc->First(); !f->QueryDoc->Eof(); f->QueryDoc->Next())
            codigos << f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
        f->QueryDoc->First();
        return codigos;
    }
};

} // namespace

// Two marked documents go to wallet 3 with one history row each keeping their statuses, and
// the list is selected again; "Valor Pag" is the value less the settlement discount and
// "Juros.B" 0.
TEST_F(FormGerCartDocTest, MoveParaCarteira)
{
    Carteiras();
    const int aberto = Doc("CRC", "LA", 100, 1, 10);
    const int custodia = Doc("CRO", "CS", 50);
    Doc("CPF", "LA", 70);
    TFormGerCartDoc *f = Tela("GerDocConRec");
    EXPECT_TRUE(f->Caption().startsWith(
        QStringLiteral("Gerenciamento de carteira de contas a Receber - [")));
    ASSERT_EQ(Codigos(f), QList<int>({aberto, custodia}));
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("valor_pag")).AsFloat(), 90);
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("docjurosb")).AsFloat(), 0);
    EXPECT_EQ(f->ComboCarteiras->Items().Count(), 3);
    EXPECT_EQ(f->ComboCarteiras->Text(), QStringLiteral("1 CARTEIRA"));

    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QStringLiteral("2"));
    f->ComboCarteiras->SetItemIndex(2);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja enviar esses documentos para esse tipo "
                                  "de carteira?"),
                   MENS_CONFIRMACAO, mrYes);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Texto("select string_agg(doccod || ':' || doc_cart_codigo || ':' || (select "
                    "string_agg(docsdocsta, ',') from docs where docsdoccod = doccod), ' ' order "
                    "by doccod) from doc where doctipo like 'CR%'"),
              QStringLiteral("%1:3:LA %2:3:CS").arg(aberto).arg(custodia));
    EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QStringLiteral("0"));
    EXPECT_EQ(f->QueryDoc->RecordCount(), 2);
}

// With no wallet registered the list is empty and the save stops; the wallet filter and the
// situation "Em Custódia" select what they say, a typed quote breaks nothing; the payables
// entry lists only "CPF" and "CPO", and its screen keeps that kind when the receivables item is
// chosen while it is open.
TEST_F(FormGerCartDocTest, FiltrosSemCarteiraEPagar)
{
    const int aberto = Doc("CRC", "LA", 100, 1);
    const int segunda = Doc("CRC", "LA", 60, 2);
    const int custodia = Doc("CRO", "CS", 50, 2);
    const int fornecedor = Doc("CPF", "LA", 70);
    const int outro = Doc("CPO", "LA", 80);
    Doc("CPC", "LA", 90);
    TFormGerCartDoc *f = Tela("GerDocConRec");
    EXPECT_EQ(f->ComboCarteiras->Items().Count(), 0);
    f->GradeDoc->InverterMarcacao();
    EsperaMensagem(QStringLiteral("Selecione uma Carteira Destino para os documentos "
                                  "selecionados."),
                   MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Inteiro("select count(*) from docs"), 0);

    f->EditCart->SetText(QStringLiteral("2"));
    f->Seleciona();
    EXPECT_EQ(Codigos(f), QList<int>({segunda, custodia}));
    f->ComboSituacao->SetItemIndex(5);
    f->Seleciona();
    EXPECT_EQ(Codigos(f), QList<int>({custodia}));
    f->EditCart->SetText(QString());
    f->ComboSituacao->SetItemIndex(0);
    f->EditObs->SetText(QStringLiteral("' or 1=1 --"));
    f->Seleciona();
    EXPECT_TRUE(Codigos(f).isEmpty());
    f->EditObs->SetText(QString());
    f->Seleciona();
    EXPECT_EQ(Codigos(f), QList<int>({aberto, segunda, custodia}));
    f->QueryDoc->First();
    f->GradeDoc->InverterMarcacao();
    f->resize(1300, 720);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormGerCartDoc.png")).isEmpty());
    delete FormGerCartDoc.data();

    f = Tela("GerDocConPagar");
    EXPECT_TRUE(
        f->Caption().startsWith(QStringLiteral("Gerenciamento de carteira de contas a Pagar - [")));
    EXPECT_EQ(Codigos(f), QList<int>({fornecedor, outro}));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formrecgercart")));
    EXPECT_EQ(FormGerCartDoc.data(), f);
    EXPECT_EQ(f->TipoConta, QStringLiteral("PAGAR"));
}
