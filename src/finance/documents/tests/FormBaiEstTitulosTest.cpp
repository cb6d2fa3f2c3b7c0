// The settlement reversals of the financial documents, TFormBaiEstCP and TFormBaiEstCR, driven
// as a user drives them offscreen against the test database: the movement set "X" through the
// program's one reversal, the status before the settlement, the closed register, the grouped
// movement, the receivable twin's other movements, and a second workstation.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "finance/documents/FormBaiEstTitulos.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "finance/documents/ServicoDocumento.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"

namespace {

using namespace BaixaTeste;

class FormBaiEstTitulosTest : public ValidacaoTest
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
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        delete FormBaiEstCR.data();
        delete FormBaiEstCP.data();
        ValidacaoTest::TearDown();
    }

    // A document of the kind settled through the documents' settlement into the register
    // (payment on 2026-03-20), grouped with the others given together.
    static QList<int> Baixados(const char *doctipo, const QList<double> &valores,
                               int caixa = CaixaBanco, bool agrupa = false,
                               const QStringList &historico = {}, int cobranca = TipoLancaCaixa,
                               const char *status = "LA")
    {
        QList<int> docs;
        QList<TServicoDocumento::TBaixa> baixas;
        for (const double valor : valores) {
            const int doc = Documento(status, valor, cobranca, historico, doctipo);
            ExecutaSQL(QStringLiteral("update doc set docdvenc = '2026-03-10', docdevparcod = "
                                      "5401 where doccod = :0"),
                       Variant(doc));
            docs << doc;
            baixas.append({doc, QDateTime(QDate(2026, 3, 20), QTime(10, 0)), 0, 0});
        }
        TServicoDocumento::BaixarDocumentos(baixas, caixa, agrupa);
        return docs;
    }

    template <class T> static T *Tela(QPointer<T> &variavel)
    {
        MostrarForm(variavel);
        variavel->CheckQData->SetChecked(true);
        variavel->SelecionaDocumentos();
        return variavel;
    }

    static void Marca(TFormBaiEstTitulos *f, int doc)
    {
        ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f->GradeDoc->InverterMarcacao();
    }

    // Status, payment and settlement dates, interest and discount of the document.
    static QString Situacao(int doc)
    {
        return Texto(QStringLiteral("select docsta || ' ' || coalesce(docdpag::text, '-') || ' ' "
                                    "|| coalesce(docdbai::text, '-') || ' ' || docjurosb || ' ' "
                                    "|| docdescb from doc where doccod = :0"),
                     Variant(doc));
    }

    // The document's movements by cxmvdoccod or doccxmvcod: sigla, status and the count of "X"
    // history rows noting the reversal.
    static QString Movimentos(int doc)
    {
        return Texto(
            QStringLiteral("select coalesce(string_agg(t.tcxmvsigla || m.cxmvsta || (select "
                           "count(*) from cxmvs s where s.cxmvscxmvcod = m.cxmvcod and "
                           "s.cxmvscxmvsta = 'X' and s.cxmvsobs = 'Movimento referente a Estorno "
                           "no Caixa.'), ',' order by m.cxmvcod), '-') from cxmv m join tcxmv t on "
                           "t.tcxmvcod = m.cxmvtcxmvcod where m.cxmvdoccod = :0 or m.cxmvcod = "
                           "(select doccxmvcod from doc where doccod = :0)"),
            Variant(doc));
    }

    void Confirma(int resultado = mrYes)
    {
        EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos "
                                      "documentos marcados?"),
                       MENS_CONFIRMACAO, resultado);
    }
};

} // namespace

// The payable twin: without movement, anticipated then settled, no usable history, a settled
// one with its movement; each reversed in its own transaction with its message; nothing marked
// says so first and selects again.
TEST_F(FormBaiEstTitulosTest, PagarPorDocumento)
{
    const int semMovimento = Baixados("CPF", {10}, CaixaBanco, false, {}, TipoSemCaixa).first();
    const int antecipado =
        Baixados("CPF", {20}, CaixaBanco, false, {"LA", "AN"}, TipoLancaCaixa, "AN").first();
    const int mvAntecipacao = Inteiro("select nextval('seq_cxmv')");
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, cxmvsta, "
                              "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvdoccod) "
                              "values (:0, 5001, 9405, 'B', 'D', 7402, '2026-03-18', "
                              "'2026-03-18', 20, :1)"),
               VarArrayOf({Variant(mvAntecipacao), Variant(antecipado)}));
    const int soBaixa = Baixados("CPO", {30}).first();
    const int comHistorico = Baixados("CPO", {40}, CaixaBanco, false, {"LA", "PT"}).first();
    ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, docsta, docv, doctipo, "
                              "docdbai) values (nextval('seq_doc'), 5001, 'BA', 5, 'CRC', now())"));

    TFormBaiEstCP *f = Tela(FormBaiEstCP);
    EXPECT_EQ(f->QueryDoc->RecordCount(), 4);
    EXPECT_TRUE(f->Editnn->isVisibleTo(f));

    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);

    for (const int doc : {semMovimento, antecipado, soBaixa, comHistorico})
        Marca(f, doc);
    EXPECT_EQ(f->StatusBar2->Panels()[1].Text(), QStringLiteral("100,00"));
    Confirma();
    for (int i = 0; i < 4; ++i)
        EsperaMensagem(QStringLiteral("Documento estornado com sucesso."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Situacao(semMovimento), QStringLiteral("LA - - 0.00 0.00"));
    EXPECT_EQ(Situacao(antecipado), QStringLiteral("AN - - 0.00 0.00"));
    EXPECT_EQ(Movimentos(antecipado), QStringLiteral("EFB0"));
    EXPECT_EQ(Situacao(soBaixa), QStringLiteral("LA - - 0.00 0.00"));
    EXPECT_EQ(Movimentos(soBaixa), QStringLiteral("BPX1"));
    EXPECT_EQ(Situacao(comHistorico), QStringLiteral("PT - - 0.00 0.00"));
    EXPECT_EQ(Inteiro("select count(*) from docs where docsdoccod = :0 and docsdocsta = 'PT'",
                      Variant(comHistorico)),
              2);
    // Selected again: nothing settled is left.
    EXPECT_TRUE(f->QueryDoc->IsEmpty());

    // "Qualquer Data" clears the date kind on this twin.
    f->CheckQData->SetChecked(false);
    f->ComboData->SetItemIndex(1);
    f->CheckQData->SetChecked(true);
    EXPECT_EQ(f->ComboData->ItemIndex(), -1);
}

// The receivable twin: the question comes first; the other movements of the document are
// reversed with their history rows (never a transfer half); a register closed on the day of
// the settlement stops the run at that document, the earlier ones stay reversed.
TEST_F(FormBaiEstTitulosTest, ReceberOutrosMovimentosECaixaFechado)
{
    const int aberto = Baixados("CRC", {60}).first();
    const int efetivacao = Inteiro("select nextval('seq_cxmv')");
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, cxmvsta, "
                              "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvdoccod) "
                              "values (:0, 5001, 9405, 'B', 'C', 7402, '2026-03-18', "
                              "'2026-03-18', 60, :1), (nextval('seq_cxmv'), 5001, 9404, 'B', "
                              "'C', 7402, '2026-03-18', '2026-03-18', 999, :1)"),
               VarArrayOf({Variant(efetivacao), Variant(aberto)}));
    const int fechado = Baixados("CRO", {70}, CaixaLoja).first();
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7401, current_date)"));

    TFormBaiEstCR *f = Tela(FormBaiEstCR);
    EXPECT_FALSE(f->Editnn->isVisibleTo(f));
    Confirma();
    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."));
    f->tbGravarClick(f->tbGravar);

    Marca(f, aberto);
    Marca(f, fechado);
    // No: the marks stay.
    Confirma(mrNo);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(f->StatusBar2->Panels()[1].Text(), QStringLiteral("130,00"));

    Confirma();
    EsperaMensagem(QStringLiteral("Documento estornado com sucesso."), MENS_INFORMACAO);
    EsperaMensagem(QStringLiteral("A baixa do documento: ") + QString::number(fechado) +
                   QStringLiteral("  não pode ser estornada, o caixa deste movimento já está "
                                  "fechado."));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Situacao(aberto), QStringLiteral("LA - - 0.00 0.00"));
    EXPECT_EQ(Movimentos(aberto), QStringLiteral("BRX1,EFX1,TRB0"));
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(fechado)),
              QStringLiteral("BA"));
    EXPECT_EQ(Movimentos(fechado), QStringLiteral("BRB0"));
}

// A grouped movement goes back only with all its documents: one alone is refused, both set it
// "X" once. Marking all then unmarking all brings the total back to zero.
TEST_F(FormBaiEstTitulosTest, MovimentoAgrupado)
{
    const QList<int> grupo = Baixados("CPF", {25, 35}, CaixaBanco, true);
    const int movimento =
        Inteiro("select doccxmvcod from doc where doccod = :0", Variant(grupo.first()));
    TFormBaiEstCP *f = Tela(FormBaiEstCP);
    TColumn *marca = f->DBGrid1->Columns().Items(0);
    f->DBGrid1TitleClick(marca);
    EXPECT_EQ(f->StatusBar2->Panels()[1].Text(), QStringLiteral("60,00"));
    f->DBGrid1TitleClick(marca);
    EXPECT_EQ(f->StatusBar2->Panels()[1].Text(), QStringLiteral("00,00"));

    Marca(f, grupo.last());
    Confirma();
    EXPECT_THROW(f->tbGravarClick(f->tbGravar), Exception);
    EXPECT_EQ(Texto("select string_agg(docsta, ',') from doc"), QStringLiteral("BA,BA"));

    Marca(f, grupo.first());
    Confirma();
    EsperaMensagem(QStringLiteral("Documento estornado com sucesso."), MENS_INFORMACAO);
    EsperaMensagem(QStringLiteral("Documento estornado com sucesso."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Texto("select string_agg(docsta, ',') from doc"), QStringLiteral("LA,LA"));
    EXPECT_EQ(Texto("select cxmvsta from cxmv where cxmvcod = :0", Variant(movimento)),
              QStringLiteral("X"));
    EXPECT_EQ(Inteiro("select count(*) from cxmvs where cxmvscxmvcod = :0 and cxmvscxmvsta = 'X'",
                      Variant(movimento)),
              1);
}

// Another workstation reverses the second document after the list was read: ours refuses it by
// name (the payable twin's error goes to the application's handler), the first stays reversed,
// and the movement changed once.
TEST_F(FormBaiEstTitulosTest, DuasEstacoes)
{
    const QList<int> docs = Baixados("CPF", {11, 22});
    TFormBaiEstCP *f = Tela(FormBaiEstCP);
    Marca(f, docs.at(0));
    Marca(f, docs.at(1));
    const int movimento =
        Inteiro("select doccxmvcod from doc where doccod = :0", Variant(docs.at(1)));
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update doc set docsta = 'LA', docdbai = null where doccod = %1")
            .arg(docs.at(1)));
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update cxmv set cxmvsta = 'X' where cxmvcod = %1").arg(movimento));
    Confirma();
    EsperaMensagem(QStringLiteral("Documento estornado com sucesso."), MENS_INFORMACAO);
    try {
        f->tbGravarClick(f->tbGravar);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("O Documento: N") + QString::number(docs.at(1)) +
                                   QStringLiteral(" está com a situação LA e não pode ser "
                                                  "estornado."));
    }
    EXPECT_EQ(Situacao(docs.at(0)), QStringLiteral("LA - - 0.00 0.00"));
    EXPECT_EQ(Inteiro("select count(*) from cxmvs where cxmvscxmvcod = :0", Variant(movimento)),
              Inteiro("select count(*) from cxmvs where cxmvscxmvcod = :0 and cxmvscxmvsta <> "
                      "'X'",
                      Variant(movimento)));
}

// The keys open the twins (the settlement screen's "Estornar" uses them); a picture with rows.
TEST_F(FormBaiEstTitulosTest, ChavesEImagem)
{
    Baixados("CRC", {100, 250.5, 80});
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formbaiestpag")));
    ASSERT_TRUE(FormBaiEstCP);
    EXPECT_TRUE(FormBaiEstCP->Caption().startsWith(QStringLiteral("Estorno de baixas a pagar")));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formbaiestrec")));
    ASSERT_TRUE(FormBaiEstCR);
    TFormBaiEstCR *f = FormBaiEstCR;
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Estorno de baixas a receber")));
    f->CheckQData->SetChecked(true);
    f->SelecionaDocumentos();
    EXPECT_EQ(f->QueryDoc->RecordCount(), 3);
    f->QueryDoc->First();
    f->GradeDoc->InverterMarcacao();
    f->resize(1200, 600);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormBaiEstCR.png")).isEmpty());
}
