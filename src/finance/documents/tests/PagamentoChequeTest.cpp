// Payables paid with one company cheque (TFrmPagCheque over TServicoPagamentoCheque) and the
// payment's cancellation (TFrmCanCheque), offscreen against the test database: the interest
// shares in cents, the proposed and reserved number, the refusals that write nothing, the issued
// cheque found again, two workstations drawing the same number, and the cancellation restoring
// each document.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/listings/FormL2.h"
#include "finance/documents/FrmCanCheque.h"
#include "finance/documents/FrmPagCheque.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "finance/documents/ServicoPagamentoCheque.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

using teste::Inteiro;
using teste::Texto;

constexpr int UsuarioCheque = 5461;
constexpr int FornecedorCheque = 5462;
constexpr int CaixaCheque = 7461;
constexpr int TipoBoletoCheque = 8461;
constexpr int TipoChequePagamento = 8462;
constexpr int BarreiraCheque = 74161;

void CadastrosCheque()
{
    for (const char *sql : {
             "insert into par (parcod, pardes) values (5461, 'ANA FINANCEIRO'), (5462, "
             "'FORNECEDOR CHEQUE') on conflict do nothing",
             "insert into ban (bancod, bandes) values (1, 'BANCO UM') on conflict do nothing",
             "insert into tc (tccod, tcdes, tctdoc) values (8461, 'BOLETO', 'BL'), (8462, "
             "'CHEQUE', 'CH') on conflict do nothing",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxbancod, cxag, cxcc) values "
             "(7461, 5001, 'BANCO UM CONTA', 'A', 1, '1234', '56789') on conflict do nothing",
         })
        ExecutaSQL(QString::fromLatin1(sql));
}

void LimpaCheque()
{
    for (const char *sql :
         {"delete from docs", "delete from cde", "delete from doc", "delete from cheque",
          "update cx set cxcheque = 1050 where cxcod = "
          "7461"})
        ExecutaSQL(QString::fromLatin1(sql));
}

// An open payable of the supplier (due in five days) with its "LA" history row, unless
// `semHistorico`.
int DocumentoCheque(double valor, const char *status = "LA", int tipo = TipoBoletoCheque,
                    const char *numero = nullptr, bool semHistorico = false)
{
    const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
    ExecutaSQL(
        QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                       "docjuros, doctccod, docdlan, docdsta, docdemi, docdvenc, "
                       "docdevparcod, docnum, docbancod, docag, doccc) values (:0, 5001, "
                       "'CPF', :1, :2, 0, :3, '2026-03-01 08:00', '2026-03-01 08:00', "
                       "now(), current_date + 5, 5462, :4, :5, :6, :7)"),
        VarArrayOf({Variant(doc), Variant(QString::fromLatin1(status)), Variant(valor),
                    Variant(tipo), numero ? Variant(QString::fromLatin1(numero)) : Variant::Null(),
                    numero ? Variant(1) : Variant::Null(),
                    numero ? Variant(QStringLiteral("1234")) : Variant::Null(),
                    numero ? Variant(QStringLiteral("56789")) : Variant::Null()}));
    if (!semHistorico)
        ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, :1, '2026-03-01 08:00', "
                                  "5461)"),
                   VarArrayOf({Variant(doc), Variant(QString::fromLatin1(status))}));
    return doc;
}

// The document as "status:value:interest:number:bank/branch/account:history".
QString EstadoCheque(int doc)
{
    return Texto(
        QStringLiteral("select docsta || ':' || docv || ':' || coalesce(docjuros, 0) || ':' || "
                       "coalesce(docnum, '-') || ':' || coalesce(docbancod || '/' || docag || '/' "
                       "|| doccc, '-') || ':' || (select string_agg(docsdocsta, ',' order by "
                       "docsd, docsdocsta) from docs where docsdoccod = doccod) from doc where "
                       "doccod = :0"),
        Variant(doc));
}

QString Cheques()
{
    return Texto(QStringLiteral("select coalesce(string_agg(concat_ws(':', cheq_numero, "
                                "cheq_valor, cheq_juros, cheq_ban_id, cheq_agencia, cheq_ccorr, "
                                "cheq_emitente, cheq_nominal), ',' order by cheq_id), '-') || "
                                "'/' || (select cxcheque from cx where cxcod = 7461) from "
                                "cheque"));
}

class PagamentoChequeTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        CadastrosCheque();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = UsuarioCheque;
        LimpaCheque();
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        delete FrmPagCheque.data();
        delete FrmCanCheque.data();
        ValidacaoTest::TearDown();
    }

    // The screen with every open payable listed and a new cheque started.
    TFrmPagCheque *Tela()
    {
        TFrmPagCheque *f = MostrarForm(FrmPagCheque);
        f->ChkQdata->SetChecked(true);
        f->tbSelecionarClick(f->tbSelecionar);
        return f;
    }

    static void Marca(TFrmPagCheque *f, int doc)
    {
        ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f->DBGrid1->SetSelectedIndex(0);
        f->DBGrid1DblClick(f->DBGrid1);
    }

    // The register chosen (its lookup proposing the cheque) and the value typed.
    static void Cheque(TFrmPagCheque *f, const QString &valor, const QString &numero = QString())
    {
        f->EditCxCod->SetText(QString::number(CaixaCheque));
        f->EditCxCod->OnExit(f->EditCxCod);
        if (!numero.isNull())
            f->EditNCheque->SetText(numero);
        f->EditNominal->SetText(QStringLiteral("FORNECEDOR CHEQUE LTDA"));
        f->EditValor->SetText(valor);
        f->EditValorExit();
    }

    // "&Buscar" of either screen answered with the cheque of that number.
    void EscolheCheque(const QString &numero)
    {
        dialogs.AnswerForm("TFormL2", [numero](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("cheq_numero"), Variant(numero)));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
    }

    // Pays the documents with a cheque of `valor` through the screen.
    void Paga(const QList<int> &docs, const QString &valor)
    {
        TFrmPagCheque *f = Tela();
        for (const int d : docs)
            Marca(f, d);
        Cheque(f, valor);
        Grava(f, docs.size());
    }

    // "&Gravar" confirmed for `documentos` documents, succeeding.
    void Grava(TFrmPagCheque *f, qsizetype documentos)
    {
        EsperaMensagem(QStringLiteral("Número de documentos a serem pagos: %1. Prosseguir o "
                                      "pagamento?")
                           .arg(documentos),
                       MENS_CONFIRMACAO, mrYes);
        EsperaMensagem(QStringLiteral("Pagamento efetuado com sucesso."), MENS_INFORMACAO);
        f->tbGravarClick(f->tbGravar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    }
};

} // namespace

// The payment's cases: the register proposing the next number, the interest shares in cents
// adding up to the cheque's interest, every document "AC" with the cheque's number and account
// and one "AC" history row, the register holding the number used.
TEST_F(PagamentoChequeTest, PagamentoCasos)
{
    const struct Caso
    {
        const char *nome;
        QList<double> documentos;
        QString valor;
        QString numero; // null: the proposed one
        QString juros;
        QStringList esperado;
        QString cheques;
    } casos[] = {
        {"juros de 3,00 em 150,00",
         {100, 50},
         QStringLiteral("153,00"),
         QString(),
         QStringLiteral("3,00"),
         {QStringLiteral("AC:102.00:2.00:1051:1/1234/56789:LA,AC"),
          QStringLiteral("AC:51.00:1.00:1051:1/1234/56789:LA,AC")},
         QStringLiteral("1051:153.00:3.00:1:1234:56789:EMPRESA TESTE:FORNECEDOR CHEQUE "
                        "LTDA/1051")},
        {"um real em três partes iguais",
         {100, 100, 100},
         QStringLiteral("301"),
         QString(),
         QStringLiteral("1,00"),
         {QStringLiteral("AC:100.33:0.33:1051:1/1234/56789:LA,AC"),
          QStringLiteral("AC:100.33:0.33:1051:1/1234/56789:LA,AC"),
          QStringLiteral("AC:100.34:0.34:1051:1/1234/56789:LA,AC")},
         QStringLiteral("1051:301.00:1.00:1:1234:56789:EMPRESA TESTE:FORNECEDOR CHEQUE "
                        "LTDA/1051")},
        {"número digitado",
         {80},
         QStringLiteral("80"),
         QStringLiteral(" 002077 "),
         QStringLiteral("0,00"),
         {QStringLiteral("AC:80.00:0.00:2077:1/1234/56789:LA,AC")},
         QStringLiteral("2077:80.00:0.00:1:1234:56789:EMPRESA TESTE:FORNECEDOR CHEQUE LTDA/2077")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        QList<int> docs;
        for (const double v : c.documentos)
            docs << DocumentoCheque(v);
        TFrmPagCheque *f = Tela();
        for (const int d : docs)
            Marca(f, d);
        Cheque(f, c.valor, c.numero);
        EXPECT_EQ(f->EditJuros->Text(), c.juros);
        if (c.numero.isNull()) {
            EXPECT_EQ(f->EditNCheque->Text(), QStringLiteral("1051"));
        }
        EXPECT_EQ(f->EditEmitente->Text(), QStringLiteral("EMPRESA TESTE"));
        Grava(f, docs.size());
        QStringList estados;
        for (const int d : docs)
            estados << EstadoCheque(d);
        EXPECT_EQ(estados, c.esperado);
        EXPECT_EQ(Cheques(), c.cheques);
        EXPECT_FALSE(f->tbGravar->isEnabled());
        EXPECT_TRUE(f->EditCxCod->Text().isEmpty());
        delete f;
    }
}

// Refusals before and inside the save write nothing: no mark, a value below the total (the
// interest stays zero), a number that is not all digits or none, a number already issued on the
// account, a document settled by another workstation after the listing (named by its number).
// After the inner refusals the cheque and the marks stay on the screen.
TEST_F(PagamentoChequeTest, RecusasNaoGravamNada)
{
    const int a = DocumentoCheque(100);
    const int b = DocumentoCheque(50);
    TFrmPagCheque *f = Tela();
    Cheque(f, QStringLiteral("150"));
    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);

    Marca(f, a);
    Marca(f, b);
    EXPECT_EQ(f->StatusBar2->Panels()[1].Text(), QStringLiteral("150,00"));
    Cheque(f, QStringLiteral("140"));
    EXPECT_EQ(f->EditJuros->Text(), QStringLiteral("0,00"));
    EsperaMensagem(QStringLiteral("Soma total das parcelas não confere com o valor do cheque."),
                   MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);

    // A number with anything but digits is refused before the question, never stored as 0;
    // none at all asks for it.
    for (const char *numero : {"12a", "-1051", "1.051", "10 51", "+1051", "99999999999"}) {
        SCOPED_TRACE(numero);
        Cheque(f, QStringLiteral("150"), QString::fromLatin1(numero));
        EsperaMensagem(QStringLiteral("O número do cheque deve ter somente dígitos."));
        f->tbGravarClick(f->tbGravar);
    }
    Cheque(f, QStringLiteral("150"), QStringLiteral(" "));
    EsperaMensagem(QStringLiteral("Número de documentos a serem pagos: 2. Prosseguir o "
                                  "pagamento?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Informe o número do cheque"));
    f->tbGravarClick(f->tbGravar);
    // The edit takes digits only.
    f->EditNCheque->SetText(QString());
    for (const QChar c : QStringLiteral("1a0-5.1")) {
        QChar tecla = c;
        f->EditNCheque->OnKeyPress(f->EditNCheque, tecla);
        if (!tecla.isNull())
            f->EditNCheque->SetText(f->EditNCheque->Text() + tecla);
    }
    EXPECT_EQ(f->EditNCheque->Text(), QStringLiteral("1051"));

    ExecutaSQL(QStringLiteral("insert into cheque (cheq_numero, cheq_ban_id, cheq_agencia, "
                              "cheq_ccorr) values ('1051', 1, '1234', '56789')"));
    Cheque(f, QStringLiteral("150"));
    EsperaMensagem(QStringLiteral("Número de documentos a serem pagos: 2. Prosseguir o "
                                  "pagamento?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Erro ao gravar o cheque.\r\nCheque número 1051 já emitido "
                                  "para esta conta."));
    f->tbGravarClick(f->tbGravar);
    ExecutaSQL(QStringLiteral("delete from cheque"));

    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA', docdbai = now(), docnum = 'NF77' "
                              "where doccod = :0"),
               Variant(b));
    EsperaMensagem(QStringLiteral("Número de documentos a serem pagos: 2. Prosseguir o "
                                  "pagamento?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Erro ao gravar o cheque.\r\nO Documento: NF77 está com a "
                                  "situação BA e não pode ser baixado."));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(EstadoCheque(a), QStringLiteral("LA:100.00:0.00:-:-:LA"));
    EXPECT_EQ(Cheques(), QStringLiteral("-/1050"));
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_EQ(f->EditNCheque->Text(), QStringLiteral("1051"));
    EXPECT_EQ(f->StatusBar2->Panels()[1].Text(), QStringLiteral("150,00"));
}

// "&Buscar" shows the issued cheque with its documents marked; marking and saving are not
// possible, printing is.
TEST_F(PagamentoChequeTest, BuscarMostraChequeEmitido)
{
    const int a = DocumentoCheque(100);
    const int b = DocumentoCheque(50);
    DocumentoCheque(70); // not paid
    Paga({a, b}, QStringLiteral("153,00"));
    TFrmPagCheque *f = FrmPagCheque.data();
    ASSERT_TRUE(f);
    EscolheCheque(QStringLiteral("1051"));
    f->tbBuscarClick(f->tbBuscar);
    EXPECT_EQ(f->QueryDoc->RecordCount(), 2);
    for (f->QueryDoc->First(); !f->QueryDoc->Eof(); f->QueryDoc->Next())
        EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("check")).AsString(),
                  QStringLiteral("X"));
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_TRUE(f->sbImprimirCheque->isEnabled());
    EXPECT_TRUE(f->sbCopia->isEnabled());
    f->QueryDoc->First();
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("check")).AsString(), QStringLiteral("X"));
    EXPECT_EQ(f->EditCxCod->Text(), QString::number(CaixaCheque));
    EXPECT_EQ(f->EditCxDes->Text(), QStringLiteral("BANCO UM CONTA"));
    EXPECT_EQ(f->EditNCheque->Text(), QStringLiteral("1051"));
    EXPECT_EQ(f->EditValor->Text(), QStringLiteral("153,00"));
    EXPECT_EQ(f->EditJuros->Text(), QStringLiteral("3,00"));
    EXPECT_EQ(f->EditNominal->Text(), QStringLiteral("FORNECEDOR CHEQUE LTDA"));
    f->resize(1100, 700);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FrmPagCheque.png")).isEmpty());
}

// One workstation of the concurrency test, run by it as a child process: lists every open
// payable, marks them all, takes the proposed number of the register, waits at the barrier and
// saves; prints the closing message.
TEST(PagamentoChequeEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, UsuarioCheque);
    QString resultado;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return mrYes; });
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&resultado](TForm &mens) {
        resultado = mens.DialogText();
        return mrOk;
    });
    try {
        TFrmPagCheque *f = MostrarForm(FrmPagCheque);
        f->ChkQdata->SetChecked(true);
        f->tbSelecionarClick(f->tbSelecionar);
        f->DBGrid1TitleClick(f->DBGrid1->Columns()[0]);
        f->EditCxCod->SetText(QString::number(CaixaCheque));
        f->EditCxCod->OnExit(f->EditCxCod);
        f->EditValor->SetText(f->StatusBar2->Panels()[1].Text());
        f->EditValorExit();
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraCheque);
        f->tbGravarClick(f->tbGravar);
        delete f;
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations paying from one register with the proposed 1051 at once: one pays, the other
// is refused by the number and writes nothing.
TEST_F(PagamentoChequeTest, DuasEstacoesMesmoNumero)
{
    const int a = DocumentoCheque(100);
    const int b = DocumentoCheque(50);
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("PagamentoChequeEstacao.Estacao"), BarreiraCheque, {{}, {}});
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados.filter(QStringLiteral("Pagamento efetuado com sucesso.")).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(resultados.filter(QStringLiteral("Erro ao gravar o cheque.")).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cheque")), 1);
    EXPECT_EQ(EstadoCheque(a), QStringLiteral("AC:100.00:0.00:1051:1/1234/56789:LA,AC"));
    EXPECT_EQ(EstadoCheque(b), QStringLiteral("AC:50.00:0.00:1051:1/1234/56789:LA,AC"));
    EXPECT_EQ(Inteiro(QStringLiteral("select cxcheque from cx where cxcod = 7461")), 1051);
}

// The cancellation: the search offers only cheques none of whose documents was settled; the
// payment of 100,00 and 50,00 with 153,00 undone (each back to its earlier status and moment
// with its value less its interest, no "AC" history, no cheque data), a document without earlier
// status back to "LA" at its launch, another cheque-type document ending in the same digits
// untouched; the register keeps its last number.
TEST_F(PagamentoChequeTest, CancelamentoRestauraDocumentos)
{
    const int a = DocumentoCheque(100);
    const int b = DocumentoCheque(50);
    const int semHistorico = DocumentoCheque(20, "LA", TipoBoletoCheque, nullptr, true);
    const int outro = DocumentoCheque(40, "LA", TipoChequePagamento, "91051");
    Paga({a, b, semHistorico}, QStringLiteral("173,00"));
    ExecutaSQL(QStringLiteral("update doc set docsta = 'PT', docdsta = '2026-03-02 09:00' where "
                              "doccod = :0"),
               Variant(a));
    ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, 'PT', '2026-03-02 09:00', "
                              "5461)"),
               Variant(a));
    ExecutaSQL(QStringLiteral("update doc set docsta = 'AC' where doccod = :0"), Variant(a));
    // A settled cheque of the same account: not offered.
    const int liquidado = DocumentoCheque(10, "BA", TipoChequePagamento, "2000");
    ExecutaSQL(QStringLiteral("insert into cheque (cheq_numero, cheq_ban_id, cheq_agencia, "
                              "cheq_ccorr) values ('2000', 1, '1234', '56789')"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cheq_numero, ',') from (") +
                        TFrmCanCheque::SQLBuscaCheque() + QStringLiteral(") c"),
                    Variant(QStringLiteral("%"))),
              QStringLiteral("1051"));
    (void)liquidado;

    TFrmCanCheque *f = MostrarForm(FrmCanCheque);
    EscolheCheque(QStringLiteral("1051"));
    f->tbBuscarClick(f->tbBuscar);
    EXPECT_EQ(f->QueryDoc->RecordCount(), 3);
    EXPECT_EQ(f->EditNCheque->Text(), QStringLiteral("001051"));
    EXPECT_EQ(f->EditCxDes->Text(), QStringLiteral("BANCO UM CONTA"));
    EXPECT_EQ(f->StatusBar2->Panels()[1].Text(), QStringLiteral("173,00"));
    f->resize(1100, 600);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FrmCanCheque.png")).isEmpty());
    EsperaMensagem(QStringLiteral("Deseja Realmente Cancelar esse Cheque?"), MENS_CONFIRMACAO,
                   mrYes);
    EsperaMensagem(QStringLiteral("Cheque Cancelado com Sucesso"), MENS_INFORMACAO);
    f->tbCancelarClick(f->tbCancelar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(EstadoCheque(a), QStringLiteral("PT:100.00:0.00:-:-:LA,PT"));
    EXPECT_EQ(EstadoCheque(b), QStringLiteral("LA:50.00:0.00:-:-:LA"));
    EXPECT_EQ(Texto(QStringLiteral("select docsta || ':' || docv || ':' || docdsta from doc "
                                   "where doccod = :0"),
                    Variant(semHistorico)),
              QStringLiteral("LA:20.00:2026-03-01 08:00:00"));
    EXPECT_EQ(Texto(QStringLiteral("select docdsta::text from doc where doccod = :0"), Variant(a)),
              QStringLiteral("2026-03-02 09:00:00"));
    EXPECT_EQ(EstadoCheque(outro), QStringLiteral("LA:40.00:0.00:91051:1/1234/56789:LA"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cheque where cheq_numero = '1051'")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select cxcheque from cx where cxcod = 7461")), 1051);
    EXPECT_TRUE(f->EditNCheque->Text().isEmpty());
}

// A document no longer "AC" when the cancellation runs (settled meanwhile) refuses it: the
// cheque and every document stay as they were. A cheque no longer there is refused.
TEST_F(PagamentoChequeTest, CancelamentoRecusaDocumentoAlterado)
{
    const int a = DocumentoCheque(100);
    const int b = DocumentoCheque(50);
    Paga({a, b}, QStringLiteral("150"));
    const int cheque = Inteiro(QStringLiteral("select cheq_id from cheque"));
    const QList<int> docs = TServicoPagamentoCheque::DocumentosDoCheque(cheque);
    ASSERT_EQ(docs, (QList<int>{a, b}));
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA', docdbai = now() where doccod = :0"),
               Variant(b));
    try {
        TServicoPagamentoCheque::Cancelar(cheque, docs);
        ADD_FAILURE() << "cancelled";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("O Documento: 1051 está com a situação BA e não pode ser baixado."));
    }
    EXPECT_EQ(EstadoCheque(a), QStringLiteral("AC:100.00:0.00:1051:1/1234/56789:LA,AC"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cheque")), 1);
    // A cheque no longer there (cancelled by another station) is told, never done again.
    try {
        TServicoPagamentoCheque::Cancelar(cheque + 1000, {});
        ADD_FAILURE() << "cancelled a cheque that does not exist";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cheque não encontrado."));
    }
}

// The shares: in cents, proportional, the remainder on the last one.
TEST(RateioJurosCheque, CentavosSomamOsJuros)
{
    const struct
    {
        QList<double> valores;
        double juros;
        QList<double> partes;
    } casos[] = {
        {{100, 50}, 3, {2, 1}},
        {{100, 100, 100}, 1, {0.33, 0.33, 0.34}},
        {{0.01, 0.01, 0.01}, 0.02, {0.01, 0.01, 0}},
        {{10}, 0, {0}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TServicoPagamentoCheque::RateiaJuros(c.valores, c.juros), c.partes);
}
