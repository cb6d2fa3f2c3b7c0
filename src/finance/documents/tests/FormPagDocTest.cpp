// The screen of the payment with customers' cheques driven as a user drives it, offscreen against
// the test database: the searches of both lists, marking, the row's recalculation, the totals and
// the difference, the checks before saving and the save.
#include "finance/documents/tests/PagDocTestSupport.h"

#include "finance/documents/FormPagDoc.h"
#include "finance/receivables/GradeBaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"

namespace {

using namespace PagDocTeste;

class FormPagDocTest : public PagDocTest
{
protected:
    void SetUp() override
    {
        PagDocTest::SetUp();
        ExecutaSQL(QStringLiteral("update conf set conf_sug_dtpag_venc = 'N' where confempparcod "
                                  "= 5001"));
        LimpaRegistroTelas();
    }

    void TearDown() override
    {
        delete FormPagDoc.data();
        ValidacaoTest::TearDown();
    }

    // The screen after "Novo", with the two registers.
    TFormPagDoc *Tela()
    {
        TFormPagDoc *f = MostrarForm(FormPagDoc);
        f->tbNovoClick(f->tbNovo);
        f->EditPagCxCod->SetText(QString::number(CaixaLoja));
        f->EditRecCxCod->SetText(QString::number(CaixaBanco));
        return f;
    }

    // One search of the list: any date, the party given; `ajuste` changes the dialog first.
    void Busca(TFormPagDoc *f, TQuery *lista, const QString &parte,
               const std::function<void(TFormBuscaDoc &)> &ajuste = {})
    {
        dialogs.AnswerForm(QStringLiteral("TFormBuscaDoc"), [parte, ajuste](TForm &janela) {
            auto &b = static_cast<TFormBuscaDoc &>(janela);
            b.FormShow();
            b.CheckQData->SetChecked(true);
            b.EditParCod->SetText(parte);
            if (ajuste)
                ajuste(b);
            b.tbSelecionarClick(b.tbSelecionar);
            return b.ModalResult();
        });
        f->AbreBuscaDocumentos(lista);
    }

    // Both lists searched, every row of each marked.
    void MarcaTudo(TFormPagDoc *f)
    {
        Busca(f, f->QDocPag, QString::number(Fornecedor));
        Busca(f, f->QDocRec, QString());
        for (TQuery *lista : {f->QDocPag, f->QDocRec})
            for (lista->First(); !lista->Eof(); lista->Next())
                f->MarcaDocumento(lista);
    }

    static bool Localiza(TQuery *lista, int doc)
    {
        for (lista->First(); !lista->Eof(); lista->Next())
            if (lista->FieldByName(QStringLiteral("doccod")).AsInteger() == doc)
                return true;
        return false;
    }
};

} // namespace

// Marking a payable proposes its due date as payment date with the company's flag "S", today
// otherwise; a cheque always today. Unmarking empties it.
TEST_F(FormPagDocTest, MarcarPropoeDataDePagamento)
{
    const QDate hoje = DataHoraServidor().date();
    for (const char *flag : {"S", "N"}) {
        SCOPED_TRACE(flag);
        ExecutaSQL(QStringLiteral("update conf set conf_sug_dtpag_venc = :0 where confempparcod "
                                  "= 5001"),
                   Variant(QString::fromLatin1(flag)));
        LimpaPagDoc();
        Pagar(100, QDate(2026, 4, 10));
        Cheque(80);
        TFormPagDoc *f = Tela();
        MarcaTudo(f);
        EXPECT_EQ(f->QDocPag->FieldByName(QStringLiteral("docdpag")).AsDateTime().date(),
                  flag[0] == 'S' ? QDate(2026, 4, 10) : hoje);
        EXPECT_EQ(f->QDocRec->FieldByName(QStringLiteral("docdpag")).AsDateTime().date(), hoje);
        f->MarcaDocumento(f->QDocRec);
        EXPECT_TRUE(f->QDocRec->FieldByName(QStringLiteral("docdpag")).IsNull());
        delete FormPagDoc.data();
    }
}

// The searches: the payables' one needs a supplier; the cheques' one always takes the first
// collection type of kind "CH", whatever was typed; a typed value is looked for in the value as
// text.
TEST_F(FormPagDocTest, BuscasDasDuasListas)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (8461, 'CHEQUE "
                              "PRE', 'CH') on conflict do nothing"));
    const int p = Pagar(150);
    Pagar(275);
    const int ch = Cheque(90);
    Cheque(60, "LA", TipoLancaCaixa);
    Cheque(70, "LA", 8461);
    TFormPagDoc *f = Tela();

    dialogs.AnswerForm(QStringLiteral("TFormBuscaDoc"), [](TForm &janela) {
        auto &b = static_cast<TFormBuscaDoc &>(janela);
        b.FormShow();
        b.tbSelecionarClick(b.tbSelecionar);
        return mrCancel;
    });
    EsperaMensagem(QStringLiteral("Selecione um fornecedor para esse tipo de busca!"),
                   MENS_INFORMACAO);
    f->AbreBuscaDocumentos(f->QDocPag);
    EXPECT_FALSE(f->QDocPag->Active() && !f->QDocPag->IsEmpty());

    Busca(f, f->QDocPag, QString::number(Fornecedor),
          [](TFormBuscaDoc &b) { b.EditValor->SetText(QStringLiteral("15")); });
    ASSERT_EQ(f->QDocPag->RecordCount(), 1);
    EXPECT_EQ(f->QDocPag->FieldByName(QStringLiteral("doccod")).AsInteger(), p);
    EXPECT_TRUE(f->tbGravar->isEnabled());

    Busca(f, f->QDocRec, QString(), [](TFormBuscaDoc &b) {
        EXPECT_TRUE(b.EditTCCod->isReadOnly());
        b.EditTCCod->SetText(QString::number(TipoLancaCaixa));
    });
    ASSERT_EQ(f->QDocRec->RecordCount(), 1);
    EXPECT_EQ(f->QDocRec->FieldByName(QStringLiteral("doccod")).AsInteger(), ch);
}

// Marked totals and the difference: payables of 500,00 against cheques of 350,00 ask for a new
// payable of 150,00, cheques of 600,00 for a receivable of 100,00, equal totals for nothing.
// Typing 90,00 as the amount paid of a marked 100,00 makes a discount of 10,00 and lowers the
// paid total; typing 100,00 again clears both.
TEST_F(FormPagDocTest, TotaisDiferencaERecalculo)
{
    struct Caso
    {
        QList<double> cheques;
        const char *titulo;
        const char *valor;
    };
    for (const Caso &c : {
             Caso{{200, 150}, "Diferença - Novo Documento a Pagar", "150,00"},
             Caso{{600}, "Diferença - Novo Documento a Receber", "100,00"},
             Caso{{500}, nullptr, ""},
         }) {
        SCOPED_TRACE(c.valor);
        LimpaPagDoc();
        Pagar(300);
        Pagar(200);
        for (const double v : c.cheques)
            Cheque(v);
        TFormPagDoc *f = Tela();
        MarcaTudo(f);
        EXPECT_EQ(f->LabelDocPagDocValorPago->Caption(), QStringLiteral("500,00"));
        if (c.titulo) {
            EXPECT_EQ(f->GBDiferenca->Caption(), QString::fromUtf8(c.titulo));
        }
        EXPECT_EQ(f->Editvalor->Text(), QString::fromLatin1(c.valor));
        EXPECT_EQ(f->GBDiferenca->isEnabled(), c.titulo != nullptr);
        delete FormPagDoc.data();
    }

    LimpaPagDoc();
    Pagar(100);
    Cheque(100);
    TFormPagDoc *f = Tela();
    MarcaTudo(f);
    EXPECT_EQ(f->Editvalor->Text(), QString());
    TQuery *q = f->QDocPag;
    for (const auto &[digitado, desconto, total, diferenca] : {
             std::tuple{90.0, 10.0, "90,00", "10,00"},
             std::tuple{100.0, 0.0, "100,00", ""},
         }) {
        q->Edit();
        q->FieldByName(QStringLiteral("valor_pag")).SetAsFloat(digitado);
        f->GradePag->RecalculaValores(QStringLiteral("valor_pag"));
        q->Post();
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docdescb")).AsFloat(), desconto);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docjurosb")).AsFloat(), 0);
        EXPECT_EQ(f->LabelDocPagDocValorPago->Caption(), QString::fromLatin1(total));
        EXPECT_EQ(f->Editvalor->Text(), QString::fromLatin1(diferenca));
    }
}

// The checks before saving: a discount above 10 % of the value asks (and No stops), 10 % does
// not; grouping cheques of two collection types is refused with both descriptions; a document
// without payment date is refused. Nothing is written.
TEST_F(FormPagDocTest, ValidacoesAntesDeGravar)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc, tclancx) values (8462, "
                              "'CHEQUE TERCEIRO', 'CH', 'S') on conflict do nothing"));
    const int p = Pagar(100);
    const int c1 = Cheque(60);
    const int c2 = Cheque(40);
    TFormPagDoc *f = Tela();
    MarcaTudo(f);
    // the second cheque's collection type changed in the grid
    ASSERT_TRUE(Localiza(f->QDocRec, c2));
    f->QDocRec->Edit();
    f->QDocRec->FieldByName(QStringLiteral("doctccod")).SetAsInteger(8462);
    f->QDocRec->Post();
    const auto desconto = [f](double valor) {
        TQuery *q = f->QDocPag;
        q->Edit();
        q->FieldByName(QStringLiteral("docdescb")).SetAsFloat(valor);
        f->GradePag->RecalculaValores(QStringLiteral("docdescb"));
        q->Post();
    };
    desconto(11);
    EsperaMensagem(QStringLiteral("Valor de descontos informado no documento %1 - FORNECEDOR "
                                  "PAPEL excede a 10%. Deseja continuar?")
                       .arg(p),
                   MENS_CONFIRMACAO, mrNo);
    f->tbGravarClick(f->tbGravar);

    desconto(10);
    f->CheckRecAgrupLanc->SetChecked(true);
    EsperaMensagem(QStringLiteral("Para se Agrupar o lançamento os documentos selecionados devem "
                                  "ser do mesmo Tipo de Cobrança.\r\nCHEQUE\r\nCHEQUE TERCEIRO"));
    f->tbGravarClick(f->tbGravar);

    f->CheckRecAgrupLanc->SetChecked(false);
    ASSERT_TRUE(Localiza(f->QDocRec, c2));
    f->QDocRec->Edit();
    f->QDocRec->FieldByName(QStringLiteral("docdpag")).Clear();
    f->QDocRec->Post();
    EsperaMensagem(QStringLiteral("Informe a data de pagamento do documento N%1.").arg(c2),
                   MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Inteiro("select count(*) from pagdoc"), 0);
    EXPECT_EQ(Texto("select string_agg(docsta, ',') from doc where doccod in (:0, :1)",
                    VarArrayOf({Variant(p), Variant(c1)})),
              QStringLiteral("LA,LA"));
}

// Mark all, unmark one, save with the difference's data: the batch written, the unmarked
// document left open with no payment date in the database, the screen cleared. A cheque settled
// on another workstation after the search refuses the save by its number and the marks stay.
TEST_F(FormPagDocTest, MarcarTodosDesmarcarUmEGravar)
{
    const int p = Pagar(100);
    const int fora = Pagar(50);
    const int c1 = Cheque(120);
    TFormPagDoc *f = Tela();
    Busca(f, f->QDocPag, QString::number(Fornecedor));
    Busca(f, f->QDocRec, QString());
    f->MarcaTodosOuLocaliza(f->QDocPag, f->DBGrid1->Columns().Items(0));
    f->MarcaTodosOuLocaliza(f->QDocRec, f->DBGrid2->Columns().Items(0));
    ASSERT_TRUE(Localiza(f->QDocPag, fora));
    f->MarcaDocumento(f->QDocPag);
    EXPECT_TRUE(f->QDocPag->FieldByName(QStringLiteral("docdpag")).IsNull());
    EXPECT_EQ(f->GBDiferenca->Caption(), QStringLiteral("Diferença - Novo Documento a Receber"));
    EXPECT_EQ(f->Editvalor->Text(), QStringLiteral("20,00"));
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormPagDoc.png")).isEmpty());

    EsperaMensagem(QStringLiteral("Selecione o Tipo de Cobrança para o documento de diferença "
                                  "que será lançado."),
                   MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    f->EditTCCod->SetText(QString::number(TipoLancaCaixa));
    f->EditConta->SetText(QStringLiteral("844"));
    f->EditCC_id->SetText(QStringLiteral("1"));
    f->EditDifCxCod->SetText(QString::number(CaixaBanco));

    TQuery outra(&TestDatabase::OutraEstacao());
    outra.SQL().SetText(
        QStringLiteral("update doc set docsta = 'BA', docdbai = now() where doccod = %1").arg(c1));
    outra.ExecSQL();
    EXPECT_THROW(f->tbGravarClick(f->tbGravar), Exception);
    EXPECT_EQ(Inteiro("select count(*) from pagdoc"), 0);
    EXPECT_EQ(f->LabelDocRecDocValorPago->Caption(), QStringLiteral("120,00"));

    outra.SQL().SetText(
        QStringLiteral("update doc set docsta = 'LA', docdbai = null where doccod = %1").arg(c1));
    outra.ExecSQL();
    ExecutaSQL(QStringLiteral("insert into centro_custo (cc_id, cc_descricao, cc_nivel) values "
                              "(1, 'GERAL', 0) on conflict do nothing"));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Inteiro("select count(*) from pagdoc"), 1);
    EXPECT_EQ(
        Texto("select string_agg(docsta || ':' || coalesce(docdpag::date::text, '-'), ',' "
              "order by doccod) from doc where doccod in (:0, :1, :2)",
              VarArrayOf({Variant(p), Variant(fora), Variant(c1)})),
        QStringLiteral("BA:%1,LA:-,BA:%1").arg(DataHoraServidor().date().toString(Qt::ISODate)));
    EXPECT_EQ(Texto("select doctipo || ':' || docv || ':' || doc_cc_id from doc where doccod > "
                    ":0",
                    Variant(c1)),
              QStringLiteral("CRO:20.00:1"));
    EXPECT_FALSE(f->QDocPag->Active());
    EXPECT_TRUE(f->tbNovo->isEnabled());
    EXPECT_EQ(f->LabelDocPagDocValorPago->Caption(), QStringLiteral("0,00"));
}

// The search dialog as the user sees it.
TEST_F(FormPagDocTest, ImagemDaBusca)
{
    TFormPagDoc *f = Tela();
    TFormBuscaDoc busca(f, f->QDocRec, QStringLiteral("CLIENTE"));
    busca.FormShow();
    EXPECT_EQ(busca.Caption(), QStringLiteral("Busca de Documentos"));
    EXPECT_FALSE(SalvaImagem(busca, QStringLiteral("FormBuscaDoc.png")).isEmpty());
}
