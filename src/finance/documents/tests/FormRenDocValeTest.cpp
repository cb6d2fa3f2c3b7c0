// The vouchers paid back by new documents (TFormRenDocVale on the renegotiation base) offscreen
// against the test database: what it lists, the row checks, the save's cases (settled at once
// with or without the "RETORNO DE VALE" movement, the links to every instalment of every
// voucher, the history at the server's moment) and its refusals, each leaving everything as it
// was.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/documents/FormRenDocVale.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"

#include <functional>

namespace {

using namespace BaixaTeste;

constexpr int Devedor = 5451;
// These codes are written again as plain numbers in the SQL of SetUpTestSuite, SetUp and Vale, so
// a change here has to be made there too. The same 8451 serves as the key of a collection type, a
// cost centre, a wallet and an account, each in its own table.
constexpr int TipoVale = 8451;
constexpr int TipoAVista = 8452;     // settles at once and posts to cash
constexpr int TipoBonus = 8453;      // settles at once, no cash
constexpr int TipoChequeVale = 8454; // a cheque, kept open
constexpr int ContaRetorno = 8451;

class FormRenDocValeTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        // Rows shared by the whole suite; "on conflict do nothing" lets them be there already. The
        // columns tcbaidoc and tclancx tell the types apart: 8452 has S and S (settles and posts
        // to cash), 8453 has S and N (settles only), and 8451 and 8454 set neither. The "VL" in
        // tctdoc of 8451 is what puts a voucher on the screen's list.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan) values (5451, 'PAULO MOTORISTA', "
                 "'PAULO') on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (8451, 'VALE', 'VL'), (8454, "
                 "'CHEQUE', 'CH') on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx) values (8452, 'A "
                 "VISTA', 'DH', 'S', 'S'), (8453, 'BONUS', 'DH', 'S', 'N') on conflict do nothing",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (8451, "
                 "'FROTA', 1) on conflict do nothing",
                 "insert into carteiras (cart_codigo, cart_descricao) values (8451, 'VALES') on "
                 "conflict do nothing",
                 "insert into ban (bancod, bandes) values (1, 'BANCO UM') on conflict do nothing",
                 "create sequence if not exists seq_cpr5001",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Sessao.NivelMaximoCentroCusto = 1;
        Limpa();
        // The movement type "RN" and the account "RETORNO DE VALE" are inserted before each case
        // and not once for the suite, because two of the refusal cases delete them and the
        // following case needs them back.
        for (const char *sql : {
                 "delete from cprpg",
                 "delete from cpr",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9406, "
                 "'RENEGOCIACAO', 'RN')",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (8451, "
                 "'RETORNO DE VALE', 'E')",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        // SetUp runs several times inside one test, so the registry is emptied before the document
        // screens are registered again.
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        // The screen goes before the base class takes its own state down. Deleting a null pointer
        // does nothing, so this also holds when no screen is open.
        delete FormRenDocVale.data();
        ValidacaoTest::TearDown();
    }

    // An open voucher of the driver with its own title and instalment.
    static int Vale(double valor, int tipo = TipoVale, const char *doctipo = "CRV",
                    const char *status = "LA")
    {
        // The parameters tipo, doctipo and status reach only this doc row; the title and
        // instalment below are the same for each voucher. That lets a test vary one property of
        // the document at a time.
        const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
        // Parameter :0 is used twice, as the key and as the text of doc_notafiscal. The inner cast
        // keeps it an integer in both places before it is turned into text.
        ExecutaSQL(
            QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                           "doctccod, doc_conta_id, doc_cc_id, doc_cart_codigo, "
                           "doc_d_competencia, docdlan, docdemi, docdvenc, docdevparcod, "
                           "doc_notafiscal) values (:0, 5001, :1, :2, :3, :4, 844, 8451, "
                           "8451, current_date, now(), now(), current_date + 5, 5451, cast(cast(:0 "
                           "as integer) as varchar))"),
            VarArrayOf({Variant(doc), Variant(QString::fromLatin1(doctipo)),
                        Variant(QString::fromLatin1(status)), Variant(valor), Variant(tipo)}));
        // The title's number comes from a sequence of its own, created in SetUpTestSuite, so it
        // need not match the document's number.
        const int conta = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                                  "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                                  "cprdlan, cprvt) values (5001, :0, 'CRV', 'MA', 5451, 5451, 0, "
                                  "'0', now(), now(), :1)"),
                   VarArrayOf({Variant(conta), Variant(valor)}));
        // One instalment, number 1, carries the whole value and is already marked 'E'. With one
        // per voucher, the number of vouchers equals the number of instalments in the counts of
        // cde below.
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgtccod, cprpgsta) values (5001, :0, 1, :1, 8451, "
                                  "'E')"),
                   VarArrayOf({Variant(conta), Variant(valor)}));
        // This link is how a voucher leads to its instalment. A save ties each new document to the
        // instalments of the chosen vouchers, so two vouchers give cde=2 for each new document.
        ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                  "cdecprpgcod, cdedoccod) values (5001, :0, 1, :1)"),
                   VarArrayOf({Variant(conta), Variant(doc)}));
        return doc;
    }

    TFormRenDocVale *Tela()
    {
        TFormRenDocVale *f = MostrarForm(FormRenDocVale);
        f->CheckQData->SetChecked(true);
        f->EditCxCod->SetText(QString::number(CaixaBanco));
        // The list is read here, so the vouchers must be in the database before Tela is called.
        f->tbSelecionarClick(f->tbSelecionar);
        return f;
    }

    static void Marca(TFormRenDocVale *f, int doc)
    {
        // Locate makes the voucher the current row, and the double click then acts on that row. A
        // failed ASSERT returns from this helper only: the calling test goes on without the tick.
        ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f->DBGrid1->SetSelectedIndex(0);
        f->DBGrid1DblClick(f->DBGrid1);
    }

    // A new row of the value and collection type (the account and dates proposed by the voucher).
    static void Nova(TFormRenDocVale *f, double valor, int tipo)
    {
        // Append already proposes a value, the total ticked (140 in SelecaoChecagensEMarcacao), so
        // docv is overwritten here to build rows that do or don't match the vouchers. Post runs
        // the row checks.
        TQuery *q = f->QueryDocRen;
        q->Append();
        q->FieldByName(QStringLiteral("docv")).SetAsFloat(valor);
        q->FieldByName(QStringLiteral("doctccod")).SetAsInteger(tipo);
        q->Post();
    }

    // Everything the save may write: statuses, history rows, links and movements.
    static QString Tudo()
    {
        // Documents are compared by number, status and value, while docs, cde and cxmv are
        // compared by row count alone. The doc table must not be empty: string_agg over no rows is
        // null, and a null makes the whole concatenation null. Each refusal case creates at least
        // one voucher first.
        return Texto(QStringLiteral(
            "select (select string_agg(doccod || docsta || docv, ',' order by doccod) from doc) "
            "|| '/' || (select count(*) from docs) || '/' || (select count(*) from cde) || '/' || "
            "(select count(*) from cxmv)"));
    }
};

} // namespace

// The save's cases: each a fresh selection of the driver's vouchers, the ticks, the new rows and
// what was written: the vouchers "RN" with their history, each new document (status, value,
// history in order and at the save's moment, links, movement as sigla+nature:value:account).
TEST_F(FormRenDocValeTest, GravacaoCasos)
{
    // The new rows must add up to the vouchers: 100 + 50 against 150, or against 90 + 60. In the
    // last case 0.1 + 0.2 gives 0.30000000000000004 as doubles, which differs from 0.3 until both
    // sides are rounded to cents.
    const struct Caso
    {
        const char *nome;
        QList<double> vales;
        QList<QPair<double, int>> novos;
        // Reading the first case: one new document, settled (BA) at 150.00, with history LA then
        // BA, "true" for history rows carrying the document's own status moment, links to two
        // instalments, and a movement of sigla RN, nature C, 150.00 on account 8451. A "-" stands
        // for no movement, and " | " parts two documents.
        QString esperado;
    } casos[] = {
        {"à vista, com caixa",
         {100, 50},
         {{150, TipoAVista}},
         QStringLiteral("BA:150.00 h=LA,BA true cde=2 mv=RNC:150.00:8451")},
        {"baixa sem caixa",
         {100},
         {{100, TipoBonus}},
         QStringLiteral("BA:100.00 h=LA,BA true cde=1 mv=-")},
        {"dois vales novos",
         {100, 50},
         {{90, TipoVale}, {60, TipoVale}},
         QStringLiteral("LA:90.00 h=LA true cde=2 mv=- | LA:60.00 h=LA true cde=2 mv=-")},
        {"centavos que só fecham arredondados",
         {0.1, 0.2},
         {{0.3, TipoVale}},
         QStringLiteral("LA:0.30 h=LA true cde=2 mv=-")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from clean tables through an explicit SetUp and ends with the TearDown
        // at the foot of the loop, on top of the pair that the test framework runs around the
        // whole test.
        SetUp();
        QList<int> vales;
        for (const double v : c.vales)
            vales << Vale(v);
        TFormRenDocVale *f = Tela();
        for (const int v : vales)
            Marca(f, v);
        for (const auto &[valor, tipo] : c.novos)
            Nova(f, valor, tipo);
        // The answer is queued before the click that asks for it. The number in the question
        // counts the vouchers ticked, not the new rows: the first case says 2 although it creates
        // one document.
        EsperaMensagem(
            QStringLiteral("Número de documentos a renegociar: %1. Prosseguir renegociação?")
                .arg(vales.size()),
            MENS_CONFIRMACAO, mrYes);
        f->tbGravarClick(f->tbGravar);
        // The first RN is the voucher's status and the second its history. Vale writes no history
        // row, so the save's single row gives "RNRN"; a second one would show as "RNRN,RN".
        for (const int v : vales)
            EXPECT_EQ(Texto(QStringLiteral("select docsta || (select string_agg(docsdocsta, ',') "
                                           "from docs where docsdoccod = doccod) from doc where "
                                           "doccod = :0"),
                            Variant(v)),
                      QStringLiteral("RNRN"));
        // New documents are picked out by a number above the last voucher's. LA and BA share the
        // same moment, so the second sort key places LA first. Without the coalesce, a document
        // with no movement would turn null and string_agg would leave it out of the result.
        EXPECT_EQ(
            Texto(QStringLiteral(
                      "select string_agg(d.docsta || ':' || d.docv || ' h=' || (select "
                      "string_agg(docsdocsta, ',' order by docsd, docsdocsta = 'LA' desc) from "
                      "docs where docsdoccod = d.doccod) || ' ' || (select bool_and(docsd = "
                      "d.docdsta) from docs where docsdoccod = d.doccod) || ' cde=' || (select "
                      "count(*) from cde where cdedoccod = d.doccod) || ' mv=' || "
                      "coalesce((select t.tcxmvsigla || m.cxmvtipo || ':' || m.cxmvv || ':' || "
                      "m.cxmv_conta_id from cxmv m join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod "
                      "where m.cxmvcod = d.doccxmvcod), '-'), ' | ' order by d.doccod) from doc d "
                      "where d.doccod > :0"),
                  Variant(vales.last())),
            c.esperado);
        // The renegotiated vouchers left the list.
        for (const int v : vales)
            EXPECT_FALSE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(v)));
        // Zero pending answers means that the queued question was really asked.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        TearDown();
    }
    // Restores a prepared state for the framework's own TearDown, since the loop has just ended
    // with one.
    SetUp();
}

// Refusals: each shows its message and writes nothing.
TEST_F(FormRenDocValeTest, RecusasNaoGravamNada)
{
    const struct Caso
    {
        const char *nome;
        QList<double> vales;
        double novo;
        int tipo;
        // Runs after the ticks and the new row, so the change reaches the database while the
        // screen still holds what it read earlier. An empty function tests as false and is
        // skipped.
        std::function<void(const QList<int> &)> prepara;
        QString mensagem;
        int flag;
        // True when the confirmation comes before the refusal. The two refusals about totals come
        // before the question; the other three appear once it has been answered with Yes.
        bool pergunta;
    } casos[] = {
        {"um centavo a menos",
         {100},
         99.99,
         TipoVale,
         {},
         QStringLiteral("Soma total das parcelas não confere com a soma total dos documentos."),
         MENS_INFORMACAO,
         false},
        {"vales que somam zero",
         {10, -10},
         5,
         TipoVale,
         {},
         QStringLiteral("Selecione ao menos um documento."),
         MENS_INFORMACAO,
         false},
        {"sem a conta RETORNO DE VALE",
         {100},
         100,
         TipoAVista,
         [](const QList<int> &) {
             ExecutaSQL(QStringLiteral("delete from conta where conta_id = 8451"));
         },
         QStringLiteral("É necessário configurar uma conta 'RETORNO DE VALE' "),
         MENS_INFORMACAO,
         true},
        {"sem o tipo RN",
         {100},
         100,
         TipoAVista,
         [](const QList<int> &) {
             ExecutaSQL(QStringLiteral("delete from tcxmv where tcxmvcod = 9406"));
         },
         QStringLiteral("Não existe um tipo de movimentação com a sigla \"RN\"."),
         MENS_ADVERTENCIA,
         true},
        {"renegociado por outra estação",
         {100},
         100,
         TipoVale,
         [](const QList<int> &vales) {
             // The change is made on a second connection after this screen listed the voucher as
             // LA. The refusal therefore depends on the save reading the status again from the
             // database.
             TestDatabase::OutraEstacao().Execute(
                 QStringLiteral("update doc set docsta = 'RN' where doccod = :0"),
                 Variant(vales.first()));
         },
         QStringLiteral("O Documento: {1} está com a situação RN e não pode ser renegociado."),
         MENS_ADVERTENCIA,
         true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        QList<int> vales;
        for (const double v : c.vales)
            vales << Vale(v);
        TFormRenDocVale *f = Tela();
        for (const int v : vales)
            Marca(f, v);
        Nova(f, c.novo, c.tipo);
        if (c.prepara)
            c.prepara(vales);
        // Taken after prepara, so that a change made by the case itself, such as the other
        // station's RN, belongs to the state that must stay as it is.
        const QString antes = Tudo();
        if (c.pergunta)
            EsperaMensagem(QStringLiteral("Número de documentos a renegociar: %1. Prosseguir "
                                          "renegociação?")
                               .arg(vales.size()),
                           MENS_CONFIRMACAO, mrYes);
        // Only the message with the voucher's number holds the mark {1}; replace leaves the others
        // unchanged.
        EsperaMensagem(
            QString(c.mensagem).replace(QStringLiteral("{1}"), QString::number(vales.first())),
            c.flag);
        f->tbGravarClick(f->tbGravar);
        EXPECT_EQ(Tudo(), antes);
        EXPECT_FALSE(dbvux().InTransaction());
        // The typed row survives the refusal, so the user can correct it and save again.
        EXPECT_EQ(f->QueryDocRen->RecordCount(), 1);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        TearDown();
    }
    SetUp();
}

// The list, the row checks and the ticks: only the company's open vouchers of a "VL" type; a
// cheque row needs its number, bank, agency and account; ticking all changes the ticks and
// totals alone; the menu item opens the screen.
TEST_F(FormRenDocValeTest, SelecaoChecagensEMarcacao)
{
    // Only these two belong on the list. The three that follow each differ from them in one
    // property: collection type, document type or status.
    const int a = Vale(100);
    const int b = Vale(40);
    Vale(10, TipoAVista);      // not of a "VL" type
    Vale(10, TipoVale, "CRC"); // not a voucher
    Vale(10, TipoVale, "CRV", "RN");
    ASSERT_TRUE(AcaoItemMenuClassico(QStringLiteral("FinCRManValeRen")));
    TFormRenDocVale *f = Tela();
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Renegociação de Títulos")));
    QStringList listados;
    for (f->QueryDoc->First(); !f->QueryDoc->Eof(); f->QueryDoc->Next())
        listados << f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsString();
    listados.sort();
    EXPECT_EQ(listados, QStringList({QString::number(a), QString::number(b)}));
    // "Valor" looks for the text in the value.
    f->EditValorAb->SetText(QStringLiteral("40"));
    f->tbSelecionarClick(f->tbSelecionar);
    // Of 100 and 40, only the second contains "40". The filter is then cleared and the selection
    // run again, so that both vouchers can be ticked below.
    EXPECT_EQ(f->QueryDoc->RecordCount(), 1);
    f->EditValorAb->Clear();
    f->tbSelecionarClick(f->tbSelecionar);

    // Ticking all: the totals move, no new row.
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    EXPECT_EQ(f->QuantidadeSelecionados(), 2);
    EXPECT_DOUBLE_EQ(f->ValorSelecionados(), 140);
    EXPECT_EQ(f->QueryDocRen->RecordCount(), 0);

    // A cheque row: each missing field refused in turn.
    TQuery *q = f->QueryDocRen;
    q->Append();
    // A new row starts with the total of the ticked vouchers, 100 + 40.
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docv")).AsFloat(), 140);
    q->FieldByName(QStringLiteral("doctccod")).SetAsInteger(TipoChequeVale);
    // The order of the entries matters: Post stops at the first missing field, so each pass
    // expects one message and then fills in that field, and the next pass reaches the next check.
    const struct
    {
        const char *campo;
        const char *valor;
        const char *mensagem;
    } cheque[] = {{"docnum", "123456", "Informe o Documento."},
                  {"docbancod", "1", "Informe o Banco."},
                  {"docag", "0001", "Informe a Agência."},
                  {"doccc", "12345", "Informe a Conta Corrente."}};
    for (const auto &c : cheque) {
        EsperaMensagem(QString::fromUtf8(c.mensagem), MENS_ADVERTENCIA);
        EXPECT_THROW(q->Post(), EAbort) << c.mensagem;
        // The refused row stays in insert state, so the loop completes the same row instead of
        // appending another.
        EXPECT_EQ(q->State(), dsInsert);
        q->FieldByName(QString::fromLatin1(c.campo)).SetAsString(QString::fromLatin1(c.valor));
    }
    q->Post();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    f->resize(1100, 690);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormRenDocVale.png")).isEmpty());
}
