// The card and factoring reconciliation TFormConcCartao driven as the clerk drives it,
// offscreen against the test database: the fee arithmetic, what each collection type posts,
// the kinds and companies listed, the refusals, a document settled by another workstation, the
// reversal of a reconciled document by both reversal screens, the report requests and the
// screen's date-error handler.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "finance/cash/ConciliacaoCartao.h"
#include "finance/cash/FormConcCartao.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "finance/documents/FormBaiEstTitulos.h"
#include "finance/receivables/FormBaiEst.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"

#include <cmath>

namespace {

using namespace BaixaTeste;

constexpr int BancoCartao = 7702; // a bank account
constexpr int Liquido = 8701;     // card, 2,5 %, posts the net value
constexpr int Bruto = 8702;       // card, 2,5 %, posts the value and the fee apart
constexpr int SemTaxa = 8703;     // card (TEF), no fee
constexpr int Factoring = 8704;   // kind "FACTORY", a document code of its own
constexpr int ContaTaxa = 8711;   // the card-fee account
constexpr int OutraEmpresaCartao = 5002;

class FormConcCartaoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (5002, 'FILIAL') on conflict do "
                 "nothing",
                 "insert into emp (empparcod) values (5002) on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) values (7702, 5001, "
                 "'BANCO CARTOES', 'A', 'BANCO') on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc, tctaxacartao, tclancvlliquido, tctipo) "
                 "values (8701, 'VISA', 'POSC', 2.5, 'S', 'CARTAO'), (8702, 'MASTER', 'POSD', "
                 "2.5, 'N', 'CARTAO'), (8703, 'ELO', 'TEFC', 0, 'N', 'CARTAO'), (8704, "
                 "'FACTORING', 'DH', 0, 'N', 'FACTORY') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        ExecutaSQL(QStringLiteral("delete from confconta"));
        Limpa();
        ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo) "
                                  "values (8711, 'TAXA DE CARTAO', 'S')"));
        ExecutaSQL(QStringLiteral("insert into confconta (confcontacod, confcontataxacartao) "
                                  "values (1, 8711)"));
        LimpaRegistroTelas();
        RegistrarTelasCaixa();
    }

    void TearDown() override
    {
        delete FormConcCartao.data();
        delete FormBaiEst.data();
        delete FormBaiEstCR.data();
        ValidacaoTest::TearDown();
    }

    // A receivable document of the collection type, due on 2026-03-10, of client 5401.
    static int Doc(int tc, double valor, int empresa = EmpresaTeste, const char *status = "LA")
    {
        const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
        ExecutaSQL(
            QStringLiteral("insert into doc (doccod, docempparcod, docsta, docv, docnum, "
                           "doctccod, doctipo, doc_notafiscal, docparc, docdevparcod, "
                           "docdemi, docdvenc, docdlan, doc_conta_id) values (:0, :1, :2, "
                           ":3, :4, :5, 'CRC', '4455', '2', 5401, '2026-03-01', "
                           "'2026-03-10', '2026-03-01', 844)"),
            VarArrayOf({Variant(doc), Variant(empresa), Variant(QString::fromLatin1(status)),
                        Variant(valor), Variant(QStringLiteral("N%1").arg(doc)), Variant(tc)}));
        return doc;
    }

    TFormConcCartao *Tela()
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formconccartao")));
        TFormConcCartao *f = FormConcCartao.data();
        f->Filtro.CheckQData->SetChecked(true);
        f->FiltroConc.CheckQData->SetChecked(true);
        f->EditCxCod->SetText(QString::number(BancoCartao));
        f->SelecionaDocumentos();
        return f;
    }

    static void Marca(TFormConcCartao *f, int doc)
    {
        ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f->GradeDoc->InverterMarcacao();
    }

    // Types a value into a column of the current row and leaves it.
    static void Digita(TFormConcCartao *f, const char *campo, double valor)
    {
        f->QueryDoc->Edit();
        f->QueryDoc->FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
        f->CalculaTaxa(QString::fromLatin1(campo));
        f->QueryDoc->Post();
    }

    static QString Campo(TFormConcCartao *f, const char *campo)
    {
        return QString::number(f->QueryDoc->FieldByName(QString::fromLatin1(campo)).AsFloat(), 'f',
                               2);
    }

    // The document's movements (sigla, nature, value, account), its status and settlement
    // holder, whether doccxmvcod is its credit, and its "BA" history rows.
    static QString Resultado(int doc)
    {
        return Texto(
            QStringLiteral(
                "select coalesce((select string_agg(t.tcxmvsigla || m.cxmvtipo || ':' || "
                "m.cxmvv::numeric(15,2) || ':' || m.cxmv_conta_id, ',' order by m.cxmvcod) from "
                "cxmv m join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod where m.cxmvdoccod = "
                "d.doccod), '-') || ' ' || d.docsta || ' ' || coalesce(d.docdonocxcod, 0) || ' ' "
                "|| coalesce(d.doctaxacartao, 0) || ' ' || coalesce((select cxmvtipo from cxmv "
                "where cxmvcod = d.doccxmvcod), '-') || ' ' || (select count(*) from docs where "
                "docsdoccod = d.doccod and docsdocsta = 'BA') from doc d where d.doccod = :0"),
            Variant(doc));
    }

    // The bank account's balance: its live movements, credits less debits.
    static QString SaldoBanco()
    {
        return Texto(
            QStringLiteral("select coalesce(sum(case when cxmvtipo = 'C' then cxmvv "
                           "else -cxmvv end), 0)::numeric(15,2)::text from cxmv where cxmvcxcod "
                           "= 7702 and cxmvsta <> 'X'"));
    }

    void Concilia(TFormConcCartao *f)
    {
        EsperaMensagem(QStringLiteral("Deseja Conciliar os documentos selecionados?"),
                       MENS_CONFIRMACAO, mrYes);
        f->bbConciliarClick(f->bbConciliar);
    }
};

} // namespace

// The fee worked out from each column the clerk leaves: rounded to cents, the net the value
// less the fee, a value of 0 keeping its percent at 0.
TEST(TaxaCartao, CalculoPelasTresColunas)
{
    struct Caso
    {
        TTaxaCartao taxa;
        double percentual, valor, liquido;
    };
    for (const Caso &c : {
             Caso{TaxaPeloPercentual(100, 2.5), 2.5, 2.5, 97.5},
             Caso{TaxaPeloPercentual(100, 100.0 / 3 / 100), 1.0 / 3, 0.33, 99.67},
             Caso{TaxaPeloLiquido(100, 95), 5, 5, 95},
             Caso{TaxaPeloValor(200, 3), 1.5, 3, 197},
             Caso{TaxaPeloValor(0, 5), 0, 5, -5},
             Caso{TaxaPeloPercentual(0, 2.5), 0, 0, 0},
             Caso{TaxaPeloLiquido(0, 0), 0, 0, 0},
         }) {
        EXPECT_NEAR(c.taxa.Percentual, c.percentual, 1e-9);
        EXPECT_DOUBLE_EQ(c.taxa.Taxa, c.valor);
        EXPECT_DOUBLE_EQ(c.taxa.Liquido, c.liquido);
        EXPECT_FALSE(std::isnan(c.taxa.Percentual));
    }
}

// What each document posts: the net alone, the value and the fee apart on the fee account (both
// "BR", doccxmvcod the credit), the full value without a fee, the fee from a typed net or a
// third of a percent; the panels follow the marks and the corrections.
TEST_F(FormConcCartaoTest, ConciliacaoPorTipoDeCobranca)
{
    const int liquido = Doc(Liquido, 100);
    const int bruto = Doc(Bruto, 100);
    const int semTaxa = Doc(SemTaxa, 100);
    const int digitadoLiquido = Doc(Bruto, 100);
    const int terco = Doc(Bruto, 100);
    TFormConcCartao *f = Tela();
    ASSERT_EQ(f->QueryDoc->RecordCount(), 5);
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(bruto)));
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doc_notafiscal")).AsString(),
              QStringLiteral("4455-2"));
    EXPECT_EQ(Campo(f, "vltaxa") + u' ' + Campo(f, "vlliq"), QStringLiteral("2.50 97.50"));

    for (const int doc : {liquido, bruto, semTaxa, digitadoLiquido, terco})
        Marca(f, doc);
    EXPECT_EQ(f->StatusDoc->Panels()[1].Text(), QStringLiteral("5"));
    EXPECT_EQ(f->StatusDoc->Panels()[3].Text(), QStringLiteral("500,00"));
    EXPECT_EQ(f->StatusDoc->Panels()[5].Text(), QStringLiteral("490,00"));
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("docdpag")).AsDate(),
              DataHoraServidor().date());

    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(digitadoLiquido)));
    Digita(f, "vlliq", 95);
    EXPECT_EQ(Campo(f, "vltaxa") + u' ' + Campo(f, "doctaxacartao"), QStringLiteral("5.00 5.00"));
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(terco)));
    Digita(f, "doctaxacartao", 1.0 / 3);
    EXPECT_EQ(Campo(f, "vltaxa") + u' ' + Campo(f, "vlliq"), QStringLiteral("0.33 99.67"));
    f->GradeDoc->RecalcularTotais();
    EXPECT_EQ(f->StatusDoc->Panels()[5].Text(), QStringLiteral("489,67"));

    Concilia(f);
    const QString caixa = QString::number(BancoCartao);
    EXPECT_EQ(Resultado(liquido), "BRC:97.50:844 BA " + caixa + " 2.50 C 1");
    EXPECT_EQ(Resultado(bruto), "BRC:100.00:844,BRD:2.50:8711 BA " + caixa + " 2.50 C 1");
    EXPECT_EQ(Resultado(semTaxa), "BRC:100.00:844 BA " + caixa + " 0.00 C 1");
    EXPECT_EQ(Resultado(digitadoLiquido), "BRC:100.00:844,BRD:5.00:8711 BA " + caixa + " 5.00 C 1");
    EXPECT_EQ(Resultado(terco), "BRC:100.00:844,BRD:0.33:8711 BA " + caixa + " 0.33 C 1");
    EXPECT_EQ(Inteiro("select count(*) from cxmvs where cxmvsobs = 'Movimento referente a "
                      "Conciliação de Títulos.'"),
              3);
    EXPECT_EQ(SaldoBanco(), QStringLiteral("489.67"));
    // Reconciled, they leave the pending list for the other page.
    EXPECT_EQ(f->QueryDoc->RecordCount(), 0);
    f->SelecionaConciliados();
    EXPECT_EQ(f->QueryDocConc->RecordCount(), 5);
    ASSERT_TRUE(f->QueryDocConc->Locate(QStringLiteral("doccod"), Variant(terco)));
    EXPECT_EQ(f->QueryDocConc->FieldByName(QStringLiteral("vlpag")).AsFloat(), 99.67);
}

// "Cartão" lists the card documents of the company, "Factory" those of the kind "FACTORY"
// whatever their code; another company's are never pending; the reconciled page shows every
// company's.
TEST_F(FormConcCartaoTest, TiposEEmpresas)
{
    const int cartao = Doc(SemTaxa, 10);
    const int factoring = Doc(Factoring, 20);
    Doc(SemTaxa, 30, OutraEmpresaCartao);
    const int outraBaixada = Doc(SemTaxa, 40, OutraEmpresaCartao, "BA");
    ExecutaSQL(QStringLiteral("update doc set docdbai = now(), docdpag = now() where doccod = :0"),
               Variant(outraBaixada));
    Doc(SemTaxa, 50, EmpresaTeste, "EX");
    TFormConcCartao *f = Tela();
    ASSERT_EQ(f->QueryDoc->RecordCount(), 1);
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger(), cartao);
    f->ComboTipo->SetItemIndex(1);
    f->SelecionaDocumentos();
    ASSERT_EQ(f->QueryDoc->RecordCount(), 1);
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger(), factoring);
    f->SelecionaConciliados();
    ASSERT_EQ(f->QueryDocConc->RecordCount(), 1);
    EXPECT_EQ(f->QueryDocConc->FieldByName(QStringLiteral("doccod")).AsInteger(), outraBaixada);
    // The filters are bound: a quote in the document box finds nothing and breaks nothing.
    f->Filtro.EditDoc->SetText(QStringLiteral("N' or '1'='1"));
    f->SelecionaDocumentos();
    EXPECT_EQ(f->QueryDoc->RecordCount(), 0);
}

// Without an account, without a mark, or answered No: nothing is written (No also discards the
// marks); a document another workstation settled after the list was read refuses the whole
// run by its number.
TEST_F(FormConcCartaoTest, RecusasEOutraEstacao)
{
    const int a = Doc(Bruto, 100);
    const int b = Doc(Bruto, 60);
    TFormConcCartao *f = Tela();
    f->EditCxCod->SetText(QString());
    EsperaMensagem(QStringLiteral("Informe o Caixa."));
    f->bbConciliarClick(f->bbConciliar);
    f->EditCxCod->SetText(QString::number(BancoCartao));
    EsperaMensagem(QStringLiteral("Selecione ao menos um Título."), MENS_INFORMACAO);
    f->bbConciliarClick(f->bbConciliar);

    Marca(f, a);
    EsperaMensagem(QStringLiteral("Deseja Conciliar os documentos selecionados?"), MENS_CONFIRMACAO,
                   mrNo);
    f->bbConciliarClick(f->bbConciliar);
    EXPECT_EQ(f->StatusDoc->Panels()[1].Text(), QStringLiteral("0"));
    EXPECT_EQ(Inteiro("select count(*) from cxmv") + Inteiro("select count(*) from docs"), 0);

    Marca(f, a);
    Marca(f, b);
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update doc set docsta = 'BA', docdbai = now() where doccod = %1").arg(b));
    EsperaMensagem(QStringLiteral("Deseja Conciliar os documentos selecionados?"), MENS_CONFIRMACAO,
                   mrYes);
    EsperaMensagem(QStringLiteral("O Documento: N") + QString::number(b) +
                   QStringLiteral(" já foi baixado anteriormente"));
    f->bbConciliarClick(f->bbConciliar);
    EXPECT_EQ(Inteiro("select count(*) from cxmv") + Inteiro("select count(*) from docs"), 0);
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(a)), QStringLiteral("LA"));

    // A day closed on the bank account refuses before anything is written.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7702, current_date)"));
    f->SelecionaDocumentos();
    Marca(f, a);
    EsperaMensagem(QStringLiteral("Deseja Conciliar os documentos selecionados?"), MENS_CONFIRMACAO,
                   mrYes);
    EsperaMensagem(QStringLiteral("Data de Lançamento não permitida. Caixa fechado."));
    f->bbConciliarClick(f->bbConciliar);
    EXPECT_EQ(Inteiro("select count(*) from cxmv"), 0);
}

// A document reconciled with its fee apart goes back through either reversal screen and the
// bank account ends where it started.
TEST_F(FormConcCartaoTest, EstornoDevolveOSaldoDoBanco)
{
    const int doc = Doc(Bruto, 100);
    TFormConcCartao *f = Tela();
    Marca(f, doc);
    Concilia(f);
    EXPECT_EQ(SaldoBanco(), QStringLiteral("97.50"));

    TFormBaiEst *estorno = AbreEstornoBaixa(QStringLiteral("RECEBER"));
    estorno->CheckQData->SetChecked(true);
    estorno->SelecionaDocumentos();
    ASSERT_TRUE(estorno->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
    estorno->GradeDoc->InverterMarcacao();
    EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos documentos "
                                  "marcados?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Contas estornadas com sucesso."), MENS_INFORMACAO);
    estorno->tbGravarClick(estorno->tbGravar);
    EXPECT_EQ(SaldoBanco(), QStringLiteral("0.00"));
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(doc)),
              QStringLiteral("LA"));

    // Reconciled again, then reversed by the documents' receivable twin.
    f->SelecionaDocumentos();
    Marca(f, doc);
    Concilia(f);
    EXPECT_EQ(SaldoBanco(), QStringLiteral("97.50"));
    MostrarForm(FormBaiEstCR);
    FormBaiEstCR->CheckQData->SetChecked(true);
    FormBaiEstCR->SelecionaDocumentos();
    ASSERT_TRUE(FormBaiEstCR->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
    FormBaiEstCR->GradeDoc->InverterMarcacao();
    EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos documentos "
                                  "marcados?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Documento estornado com sucesso."), MENS_INFORMACAO);
    FormBaiEstCR->tbGravarClick(FormBaiEstCR->tbGravar);
    EXPECT_EQ(SaldoBanco(), QStringLiteral("0.00"));
}

// The two report requests with their parameters in order, empty filters as "0"; F5 asks both
// dates until they are valid; a bad date typed on the screen is "Data inválida." while other
// errors, and the application's handler once the screen is gone, stay as they were.
TEST_F(FormConcCartaoTest, RelatoriosDatasETratadorDeErros)
{
    QStringList vistos;
    Application().OnException = [&vistos](QObject *, const Exception &e) { vistos << e.Message(); };
    const int doc = Doc(Liquido, 100);
    TFormConcCartao *f = Tela();
    f->Filtro.CheckQData->SetChecked(false);
    f->Filtro.DTP1->SetDate(QDate(2026, 3, 1));
    f->Filtro.DTP2->SetDate(QDate(2026, 3, 31));
    f->Filtro.EditNF->SetText(QStringLiteral("4455"));
    f->ComboOrdem->SetItemIndex(4);
    const TRelatorioVisualizador pendentes = f->Relatorio(false);
    EXPECT_EQ(pendentes.Relatorio(), QStringLiteral("ov_ext_conc_cartao_nao_conciliado"));
    EXPECT_EQ(pendentes.Parametros(),
              QStringList({"P_USU=" + QString::number(Usuario), "P_DTQD=N", "P_TPDT=1",
                           "P_DTDE=2026-03-01", "P_DTATE=2026-03-31", "P_EMP=5001", "P_NFNUM=4455",
                           "P_DOCNUM=0", "P_COB=0", "P_CLI=0", "P_GRUPOCLI=0", "P_CLASSIF=4",
                           "P_TIPO=0"}));
    // The kind goes with the pending page's request only (the reconciled page has none).
    f->ComboTipo->SetItemIndex(1);
    EXPECT_EQ(f->Relatorio(false).Parametros().last(), QStringLiteral("P_TIPO=1"));
    f->ComboTipo->SetItemIndex(0);
    f->EditCxBaixaCod->SetText(QString::number(BancoCartao));
    const TRelatorioVisualizador conciliados = f->Relatorio(true);
    EXPECT_EQ(conciliados.Relatorio(), QStringLiteral("ov_ext_conc_cartao_conciliado"));
    const QString hoje = DataHoraServidor().date().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(
        conciliados.Parametros(),
        QStringList({"P_USU=" + QString::number(Usuario), "P_DTQD=S", "P_TPDT=2", "P_DTDE=" + hoje,
                     "P_DTATE=" + hoje, "P_EMP=5001", "P_NFNUM=0", "P_DOCNUM=0", "P_COB=0",
                     "P_CLI=0", "P_GRUPOCLI=0", "P_FUNBAIXA=0", "P_CXBAIXA=7702", "P_CLASSIF=0"}));

    f->Filtro.CheckQData->SetChecked(true);
    f->SelecionaDocumentos();
    Marca(f, doc);
    dialogs.AnswerInput(QStringLiteral("31/02/2026"));
    EsperaMensagem(QStringLiteral("Data no formato inválido."), MENS_INFORMACAO);
    dialogs.AnswerInput(QStringLiteral("15/03/2026"));
    dialogs.AnswerInput(QStringLiteral("16/03/2026"));
    f->AplicaDatas();
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("docdpag")).AsDate(), QDate(2026, 3, 15));
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("docdbai")).AsDate(), QDate(2026, 3, 16));

    EsperaMensagem(QStringLiteral("Data inválida."), MENS_INFORMACAO);
    Application().OnException(f->DBGrid1, EConvertError(QStringLiteral("'31/02/2026' is not a "
                                                                       "valid date")));
    Application().OnException(f->DBGrid1, Exception(QStringLiteral("outro erro")));
    Application().OnException(nullptr, EConvertError(QStringLiteral("'x' is not a valid date")));
    EXPECT_EQ(vistos, QStringList({"outro erro", "'x' is not a valid date"}));
    delete FormConcCartao.data();
    Application().OnException(nullptr, Exception(QStringLiteral("depois")));
    EXPECT_EQ(vistos.last(), QStringLiteral("depois"));
}

// A picture of the screen with marked rows.
TEST_F(FormConcCartaoTest, Imagem)
{
    for (const double valor : {100.0, 250.5, 80.0})
        Doc(Bruto, valor);
    Doc(Liquido, 42.1);
    TFormConcCartao *f = Tela();
    f->QueryDoc->First();
    f->GradeDoc->InverterMarcacao();
    f->QueryDoc->Next();
    f->GradeDoc->InverterMarcacao();
    EXPECT_EQ(f->StatusDoc->Panels()[1].Text(), QStringLiteral("2"));
    f->resize(1300, 760);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormConcCartao.png")).isEmpty());
}
