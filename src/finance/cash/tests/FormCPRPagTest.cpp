// The payable title screen TFormCPRPag offscreen against the test database: the approval
// status by company setting and privileges, the header's search modes, the instalments
// (generated from the total or typed in the panel), the split typed in its panel, the save's
// checks, the save with one document per instalment of an approved title (none for a pending
// one) in one transaction, the alter and delete guards and the printout.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/FinancasTestSupport.h"
#include "testsupport/PdfProbe.h"

#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "finance/cash/FormCPRPag.h"
#include "finance/cash/FrameFormCPRPagResumo.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "finance/receivables/DMCPRRel.h"
#include "finance/receivables/FormDivParc.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ValoresLidos.h"

#include <QTemporaryDir>

namespace {

constexpr int UsuarioTitulo = 6400;
constexpr int Fornecedor = 6401;
constexpr int TipoCobranca = 641;
constexpr int ContaDespesa = 8641;
constexpr int NivelCentro = 2;
constexpr int CentroLoja = 641;
constexpr int CentroFabrica = 642;

const char *const Lancar = "PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE";
const char *const Autorizar = "PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE";

// The values read back, the reports caught and the instalment helpers of the title screens.
using namespace financas_teste;

class FormCPRPagTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parsit) values (6400, 'USUARIO PAGAR', 'A') "
                 "on conflict do nothing",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parsit) values (6401, "
                 "'FORNECEDOR PAGAR', 'FORN', '11444777000161', 'A') on conflict do nothing",
                 "insert into forn (forparcod) values (6401) on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (641, 'BOLETO') on conflict do nothing",
                 "insert into grupo_conta (gc_id, gc_descricao) values (8640, 'DESPESAS "
                 "GERAIS') on conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id, "
                 "conta_conta_contabil) values (8641, 'ALUGUEL', 'D', 8640, '3.1.01') on "
                 "conflict do nothing",
                 "insert into carteiras (cart_codigo, cart_descricao) values (1, 'CARTEIRA "
                 "PROPRIA') on conflict do nothing",
                 "insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel) values "
                 "(641, 'T64.01', 'LOJA', 2), (642, 'T64.02', 'FABRICA', 2) on conflict do "
                 "nothing",
                 "insert into mun (muncod, mundes, munufsigla) values (9990641, 'VILA DAS "
                 "CONTAS', 'SP') on conflict do nothing",
                 "update par set parmuncod = 9990641 where parcod = 5001",
                 "insert into par (parcod, pardes) values (5002, 'OUTRA EMPRESA') on conflict "
                 "do nothing",
                 "insert into emp (empparcod) values (5002) on conflict do nothing",
                 "create sequence if not exists seq_cpr5001",
                 "create sequence if not exists seq_cpr5002",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.NivelMaximoCentroCusto = NivelCentro;
        Sessao.CodigoUsuario = UsuarioTitulo;
        for (const char *sql :
             {"delete from privesp", "delete from priv", "delete from rateio_conta",
              "delete from cde", "delete from docs", "delete from doc", "delete from cprpg",
              "delete from cpr", "update conf set confusaautorizacaocpag = 'N'"})
            ExecutaSQL(QString::fromLatin1(sql));
        LimpaRegistroTelas();
        RegistrarTelasCaixa();
    }

    void TearDown() override
    {
        delete FormCPRPag.data();
        ValidacaoTest::TearDown();
    }

    // The company's authorisation of payables and the user's special privileges.
    static void Autorizacao(bool usa, const QList<const char *> &privilegios)
    {
        ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = :0 where "
                                  "confempparcod = 5001"),
                   Variant(usa ? QStringLiteral("S") : QStringLiteral("N")));
        ExecutaSQL(QStringLiteral("delete from privesp"));
        for (const char *p : privilegios)
            ExecutaSQL(QStringLiteral("insert into privesp values (:0, :1)"),
                       VarArrayOf({Variant(UsuarioTitulo), Variant(QString::fromLatin1(p))}));
    }

    TFormCPRPag *Tela() { return TelaTitulo(FormCPRPag); }

    TField &Campo(const char *nome) { return CampoTitulo(*FormCPRPag, nome); }

    // A new title with its header filled.
    TFormCPRPag *NovoTitulo(double total, int documento = 0)
    {
        TFormCPRPag *f = Tela();
        f->tbNovo->Click();
        Campo("cprparcod").SetAsInteger(Fornecedor);
        Campo("cprdocnum").SetAsInteger(documento ? documento : 7000 + (++titulos_));
        Campo("cprdocserie").SetAsString(QStringLiteral("1"));
        Campo("cpr_conta_id").SetAsInteger(ContaDespesa);
        Campo("cpr_cc_id").SetAsInteger(CentroLoja);
        Campo("cprvt").SetAsFloat(total);
        return f;
    }

    // "Qt.Parcelas" entered, changed and Enter: the division dialog answered.
    void Gera(TFormCPRPag *f, const QString &quantidade, const QDate &primeiro, int intervalo = 30,
              bool mesmoDia = false)
    {
        f->EditQtdePar->OnEnter(f->EditQtdePar);
        GeraParcelas(dialogs, *f, TipoCobranca, quantidade, primeiro, intervalo, mesmoDia);
    }

    static QString Parcelas(TFormCPRPag *f) { return financas_teste::Parcelas(*f); }

    static void Lanca(TFormCPRPag *f, const QString &numero, const QString &valor,
                      const QDate &venc)
    {
        LancaParcela(*f, TipoCobranca, numero, valor, venc);
    }

    // The split panel's row, recorded with Enter in the observation.
    static void Rateia(TFormCPRPag *f, int centro, const QString &valor, const QString &obs = {})
    {
        f->EditRatCCCod->SetText(centro ? QString::number(centro) : QString());
        f->EditRatVl->SetText(valor);
        f->MemoRcObs->SetText(obs);
        f->LancaRateio();
    }

    // "&Gravar"; `mensagem`, when given, is the message that follows.
    void Grava(TFormCPRPag *f, const QString &mensagem = QString(), int flag = MENS_ADVERTENCIA)
    {
        if (!mensagem.isEmpty())
            EsperaMensagem(mensagem, flag);
        f->tbGravar->Click();
    }

    // The stored instalments of the title with their documents: "1E:LA,2E:LA".
    static QString Situacao(int conta, int empresa = EmpresaTeste)
    {
        return Texto(QStringLiteral("select string_agg(cprpgcod || cprpgsta || ':' || "
                                    "coalesce(docsta, '-'), ',' order by cprpgcod, doccod) from "
                                    "cprpg left join cde on cdecprpgcprempparcod = "
                                    "cprpgcprempparcod and cdecprpgcprcod = cprpgcprcod and "
                                    "cdecprpgcod = cprpgcod left join doc on doccod = cdedoccod "
                                    "where cprpgcprcod = :0 and cprpgcprempparcod = :1"),
                     VarArrayOf({Variant(conta), Variant(empresa)}));
    }

    // A stored title of one instalment of 10,00 per document status given.
    static int TituloGravado(const QStringList &status)
    {
        const int conta = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
        ExecutaSQL(
            QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                           "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                           "cprdlan, cprvt, cprsta, cpr_conta_id, cpr_cc_id, "
                           "cpr_cart_codigo, cpr_notafiscal) values (5001, :0, 'CPO', "
                           "'MA', 6401, 6401, :1, '1', now(), now(), :2, 'A', 8641, 641, "
                           "1, 'NF')"),
            VarArrayOf({Variant(conta), Variant(9000 + conta), Variant(10.0 * status.size())}));
        for (int i = 0; i < status.size(); ++i) {
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgdvenc) values "
                                      "(5001, :0, :1, 10, 641, 'E', current_date + 30)"),
                       VarArrayOf({Variant(conta), Variant(i + 1)}));
            if (status[i].isEmpty())
                continue;
            const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
            ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, "
                                      "docv, doctccod, docdvenc, docdevparcod) values (5001, :0, "
                                      "'CPO', :1, 10, 641, current_date + 30, 6401)"),
                       VarArrayOf({Variant(doc), Variant(status[i])}));
            ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                      "cdecprpgcod, cdedoccod) values (5001, :0, :1, :2)"),
                       VarArrayOf({Variant(conta), Variant(i + 1), Variant(doc)}));
        }
        return conta;
    }

    int titulos_ = 0;
};

// The company setting and the two privileges on "&Novo", the new title's status, the status
// group's reach and its refusal; the approval button hidden while editing.
TEST_F(FormCPRPagTest, NovoTituloPorAutorizacao)
{
    const struct
    {
        bool usa;
        QList<const char *> privilegios;
        bool lanca;
        const char *situacao;
        bool visivel;
        bool somenteLeitura;
    } casos[] = {
        {false, {}, true, "A", false, true},
        {true, {}, false, "", true, true},
        {true, {Lancar}, true, "P", true, true},
        {true, {Autorizar}, true, "A", true, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.usa).arg(c.privilegios.size()).toStdString());
        Autorizacao(c.usa, c.privilegios);
        TFormCPRPag *f = Tela();
        EXPECT_EQ(f->DBRGCprSta->isVisibleTo(f), c.visivel);
        if (!c.lanca)
            EsperaMensagem(QStringLiteral("Você não possui autorização para lançar contas a "
                                          "pagar"));
        f->tbNovo->Click();
        EXPECT_EQ(f->QueryCPR->State() == dsInsert, c.lanca);
        if (c.lanca) {
            EXPECT_EQ(Campo("cprsta").AsString(), QString::fromLatin1(c.situacao));
            EXPECT_EQ(Campo("cprtipo").AsString(), QStringLiteral("CPO"));
            EXPECT_EQ(Campo("cprprovisionado").AsString(), QStringLiteral("N"));
            EXPECT_EQ(f->DBRGCprSta->ReadOnly(), c.somenteLeitura);
        }
        if (!c.somenteLeitura) {
            // The remembered status of a new row is 'A': "Pendente" is refused.
            EsperaMensagem(QStringLiteral("Uma conta a pagar não pode ter seu status alterado "
                                          "depois de autorizada"));
            f->DBRGCprSta->SetValue(QStringLiteral("P"));
            f->DBRGCprStaClick(f->DBRGCprSta);
            EXPECT_EQ(f->DBRGCprSta->Value(), QStringLiteral("A"));
            EXPECT_EQ(Campo("cprsta").AsString(), QStringLiteral("A"));
        }
        delete FormCPRPag.data();
    }

    // The approval button: a priv row of the login, hidden while a title is edited.
    ExecutaSQL(QStringLiteral("insert into priv (privusulogin, privmenuform) values ('maria', "
                              "'formcpagaprov')"));
    Autorizacao(false, {});
    TFormCPRPag *f = Tela();
    EXPECT_TRUE(f->tbAprovacaoContasAPagar->isVisibleTo(f));
    f->tbNovo->Click();
    EXPECT_FALSE(f->tbAprovacaoContasAPagar->isVisibleTo(f));
    f->QueryCPR->Cancel();
    EXPECT_TRUE(f->tbAprovacaoContasAPagar->isVisibleTo(f));
    ExecutaSQL(QStringLiteral("delete from priv"));
    delete FormCPRPag.data();
    EXPECT_FALSE(Tela()->tbAprovacaoContasAPagar->isVisibleTo(FormCPRPag));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The header's search modes: the partner by CNPJ, the account by its accounting code, the cost
// centre by its code; the arrow switches the mode; a code not found clears the edit and keeps
// the title's value.
TEST_F(FormCPRPagTest, ModosDePesquisaDoCabecalho)
{
    TFormCPRPag *f = Tela();
    f->tbNovo->Click();
    f->bbSetaParClick(f->bbSetaPar);
    EXPECT_EQ(f->bbPar->Caption(), QStringLiteral("CNPJ/CPF"));
    f->EditParCod->SetText(QStringLiteral("11444777000161"));
    f->bbParClick(f->EditParCod);
    EXPECT_EQ(f->EditParCod->Text(), QStringLiteral("6401"));
    EXPECT_EQ(f->EditParDes->Text(), QStringLiteral("FORNECEDOR PAGAR"));
    EXPECT_EQ(Campo("cprparcod").AsInteger(), Fornecedor);

    f->bbSetaContaClick(f->bbSetaConta);
    EXPECT_EQ(f->bbConta->Caption(), QStringLiteral("Cont."));
    f->EditContaCod->SetText(QStringLiteral("3.1.01"));
    f->bbContaClick(f->EditContaCod);
    EXPECT_EQ(Campo("cpr_conta_id").AsInteger(), ContaDespesa);
    EXPECT_EQ(f->EditContaDes->Text(), QStringLiteral("ALUGUEL (DESPESAS GERAIS) - Debito"));
    f->bbSetaContaClick(f->bbSetaConta);
    EXPECT_EQ(f->bbConta->Caption(), QStringLiteral("Sist."));

    f->bbSetaCCClick(f->bbSetaCC);
    f->EditCCCod->SetText(QStringLiteral("T64.02"));
    f->bbCCClick(f->EditCCCod);
    EXPECT_EQ(Campo("cpr_cc_id").AsInteger(), CentroFabrica);
    EXPECT_EQ(f->EditCCDes->Text(), QStringLiteral("FABRICA"));

    // A CNPJ nobody has: the listing, nothing chosen: the edit is cleared, the partner kept.
    f->EditParCod->SetText(QStringLiteral("99999999000199"));
    dialogs.AnswerForm(QStringLiteral("TFormL"), [](TForm &) { return mrCancel; });
    f->bbParClick(f->EditParCod);
    EXPECT_TRUE(f->EditParCod->Text().isEmpty());
    EXPECT_EQ(Campo("cprparcod").AsInteger(), Fornecedor);
    f->QueryCPR->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Generating from the total: values in cents with the remainder on the first, dates at the
// interval or on the same day of the months (a short month's last day, never a partial set);
// generating again replaces all, 0 removes all; no client term is asked.
TEST_F(FormCPRPagTest, GeracaoDeParcelas)
{
    TFormCPRPag *f = NovoTitulo(100);
    const QDate jan10(2027, 1, 10);
    Gera(f, QStringLiteral("3"), jan10, 30);
    EXPECT_EQ(Parcelas(f),
              QStringLiteral("1 33.34 10/01/2027, 2 33.33 09/02/2027, 3 33.33 11/03/2027"));
    EXPECT_EQ(f->EditQtdePar->Text(), QStringLiteral("3"));
    Gera(f, QStringLiteral("03"), jan10, 30, true);
    EXPECT_EQ(Parcelas(f),
              QStringLiteral("1 33.34 10/01/2027, 2 33.33 10/02/2027, 3 33.33 10/03/2027"));
    Gera(f, QStringLiteral("0"), jan10);
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 0);
    Gera(f, QStringLiteral("3"), QDate(2027, 1, 31), 30, true);
    EXPECT_EQ(Parcelas(f),
              QStringLiteral("1 33.34 31/01/2027, 2 33.33 28/02/2027, 3 33.33 31/03/2027"));
    f->QueryCPRPg->First();
    EXPECT_TRUE(f->QueryCPRPg->FieldByName(QStringLiteral("cprpgdvenco")).IsNull());
    Gera(f, QStringLiteral("00"), jan10);
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 0);

    // Without a total nothing is generated.
    Campo("cprvt").Clear();
    EsperaMensagem(QStringLiteral("Valor deve ser maior que zero."));
    f->EditQtdePar->OnEnter(f->EditQtdePar);
    f->EditQtdePar->SetText(QStringLiteral("2"));
    int tecla = VK_RETURN;
    f->EditQtdeParKeyDown(f->EditQtdePar, tecla, {});
    EXPECT_TRUE(f->EditQtdePar->Text().isEmpty());
    EXPECT_EQ(Campo("cprvt").AsFloat(), 0);
    f->QueryCPR->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The panel: rows renumbered by due date while inserting (1 on 10/03 then 2 on 10/02); Alterar
// reloads a row and recording it again resets its original due date; a settled row is neither
// altered nor deleted.
TEST_F(FormCPRPagTest, PainelDeParcelas)
{
    const int ano = QDate::currentDate().year() + 1;
    TFormCPRPag *f = NovoTitulo(30);
    Lanca(f, QStringLiteral("1"), QStringLiteral("10,00"), QDate(ano, 3, 10));
    Lanca(f, QStringLiteral("2"), QStringLiteral("20,00"), QDate(ano, 2, 10));
    EXPECT_EQ(Parcelas(f), QStringLiteral("1 20.00 10/02/%1, 2 10.00 10/03/%1").arg(ano));
    EXPECT_EQ(f->EditQtdePar->Text(), QStringLiteral("2"));

    f->EditParcela->SetText(QStringLiteral("2"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return TModalResult(6); });
    f->Parcelas->SaiNumero();
    EXPECT_EQ(f->Edit2->Text(), QStringLiteral("10,00"));
    f->MEditVenc->SetText(DataBR(QDate(ano, 4, 15)));
    f->MkEditComp->SetText(DataBR(QDate(ano, 4, 15)));
    f->LancaParcela();
    ASSERT_TRUE(f->Parcelas->LocalizaParcela(2));
    EXPECT_EQ(f->QueryCPRPg->FieldByName(QStringLiteral("cprpgdvenco")).AsDateTime().date(),
              QDate(ano, 4, 15));
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 2);

    f->QueryCPRPg->First();
    f->QueryCPRPg->Edit();
    f->QueryCPRPg->FieldByName(QStringLiteral("cprpgsta")).SetAsString(QStringLiteral("B"));
    f->QueryCPRPg->Post();
    f->EditParcela->SetText(QStringLiteral("1"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return TModalResult(6); });
    EsperaMensagem(QStringLiteral("Esta parcela já foi baixada. Não poderá ser alterada."));
    f->Parcelas->SaiNumero();
    f->EditParcela->SetText(QStringLiteral("1"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return TModalResult(7); });
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir?"), MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Esta parcela já foi baixada. Não poderá ser excluída."));
    f->Parcelas->SaiNumero();
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 2);
    f->QueryCPR->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The split panel: its two checks, one row per cost centre (a second recording updates it),
// the observation kept, no percentage; an existing cost centre offers alter, delete or cancel.
TEST_F(FormCPRPagTest, RateioPeloPainel)
{
    TFormCPRPag *f = NovoTitulo(100);
    EsperaMensagem(QStringLiteral("Informe o Centro de Custo."));
    Rateia(f, 0, QStringLiteral("10,00"));
    EsperaMensagem(QStringLiteral("Informe o valor."));
    Rateia(f, CentroLoja, QString());
    EXPECT_EQ(f->QueryRateio->RecordCount(), 0);

    Rateia(f, CentroLoja, QStringLiteral("40,00"), QStringLiteral("PRIMEIRA"));
    Rateia(f, CentroFabrica, QStringLiteral("60,00"));
    Rateia(f, CentroLoja, QStringLiteral("45,00"), QStringLiteral("SEGUNDA"));
    TQuery &r = *f->QueryRateio;
    ASSERT_EQ(r.RecordCount(), 2);
    r.First();
    EXPECT_EQ(r.FieldByName(QStringLiteral("rc_cc_id")).AsInteger(), CentroLoja);
    EXPECT_EQ(r.FieldByName(QStringLiteral("rc_vl")).AsFloat(), 45);
    EXPECT_EQ(r.FieldByName(QStringLiteral("rc_obs")).AsString(), QStringLiteral("SEGUNDA"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("cc_descricao")).AsString(), QStringLiteral("LOJA"));
    EXPECT_TRUE(r.FieldByName(QStringLiteral("rc_perc")).IsNull());
    EXPECT_EQ(f->LblRateio->Caption(), QStringLiteral("0,00"));
    EXPECT_EQ(f->LblValor->Caption(), QStringLiteral("105,00"));

    // Leaving the cost centre on an existing row: Alterar loads it, Excluir deletes it.
    f->EditRatCCCod->SetText(QString::number(CentroFabrica));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return TModalResult(6); });
    f->EditRatCCCodExit(f->EditRatCCCod);
    EXPECT_EQ(f->EditRatVl->Text(), QStringLiteral("60,00"));
    f->Panel1Exit(f->Panel3);
    EXPECT_TRUE(f->EditRatVl->Text().isEmpty());
    f->EditRatCCCod->SetText(QString::number(CentroFabrica));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return TModalResult(7); });
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir?"), MENS_CONFIRMACAO, mrYes);
    f->EditRatCCCodExit(f->EditRatCCCod);
    EXPECT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(f->LblValor->Caption(), QStringLiteral("45,00"));
    f->QueryCPR->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The save's checks in their order, each refusing with its message and leaving the title in
// edit; a first split row of 0 is not checked against the total.
TEST_F(FormCPRPagTest, VerificacoesDaGravacao)
{
    const QDate venc(QDate::currentDate().year() + 1, 5, 10);
    const struct
    {
        QList<double> parcelas;
        QList<double> rateio; // values of the split rows
        QList<double> percentuais;
        const char *mensagem;
    } casos[] = {
        {{}, {}, {}, "Uma conta deve ter ao menos uma parcela."},
        {{33.33, 33.33, 33.33},
         {},
         {},
         "Valor total da conta não confere com o valor total "
         "das parcelas."},
        {{33.34, 33.33, 33.33},
         {60, 30},
         {},
         "Valor total do rateio não confere com o valor "
         "total das parcelas."},
        {{100}, {50, 50}, {45, 45}, "O Rateio não está totalizando 100%"},
        {{100}, {0, 30}, {}, nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem ? c.mensagem : "sem mensagem");
        TFormCPRPag *f = NovoTitulo(100);
        for (int i = 0; i < c.parcelas.size(); ++i)
            Lanca(f, QString::number(i + 1), FormatFloat(QStringLiteral("#0.00"), c.parcelas[i]),
                  venc.addMonths(i));
        for (int i = 0; i < c.rateio.size(); ++i) {
            TQuery &r = *f->QueryRateio;
            r.Append();
            r.FieldByName(QStringLiteral("rc_id")).SetAsInteger(0);
            r.FieldByName(QStringLiteral("rc_cprcod")).SetAsInteger(0);
            r.FieldByName(QStringLiteral("rc_cc_id")).SetAsInteger(i ? CentroFabrica : CentroLoja);
            r.FieldByName(QStringLiteral("rc_vl")).SetAsFloat(c.rateio[i]);
            if (i < c.percentuais.size())
                r.FieldByName(QStringLiteral("rc_perc")).SetAsFloat(c.percentuais[i]);
            r.Post();
        }
        Grava(f, c.mensagem ? QString::fromUtf8(c.mensagem) : QString());
        if (c.mensagem) {
            EXPECT_EQ(f->QueryCPR->State(), dsInsert);
            f->QueryCPR->Cancel();
        } else {
            EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
        }
    }
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr")), 1);

    // A required field: the first empty one is named.
    TFormCPRPag *f = NovoTitulo(10);
    Campo("cprdocserie").Clear();
    Lanca(f, QStringLiteral("1"), QStringLiteral("10,00"), venc);
    Grava(f, QStringLiteral("É obrigatório o preenchimento do campo \"Série\""));
    EXPECT_EQ(f->QueryCPR->State(), dsInsert);
    f->QueryCPR->Cancel();

    // Instalments 1 and 3 while altering a title without documents.
    const int conta = TituloGravado({QString(), QString()});
    f->AbreTitulo(conta, EmpresaTeste);
    f->tbAlterar->Click();
    ASSERT_EQ(f->QueryCPR->State(), dsEdit);
    ASSERT_TRUE(f->Parcelas->LocalizaParcela(2));
    f->QueryCPRPg->Edit();
    f->QueryCPRPg->FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(3);
    f->QueryCPRPg->Post();
    Grava(f, QStringLiteral("As parcelas não estão lançadas em ordem. Observe a coluna Parc da "
                            "tabela de parcelas.\r\nElas devem começar com 1 e ir aumentando de "
                            "uma em uma."));
    EXPECT_EQ(f->QueryCPR->State(), dsEdit);
    f->QueryCPR->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A pending title is stored with 'P' instalments and no document; altered to "Aprovado" and
// saved, it gets one "LA" document per instalment ("n / 2" and the provision flag carried) and
// every split row points to the last one.
TEST_F(FormCPRPagTest, PendenteDepoisAprovado)
{
    Autorizacao(true, {Lancar, Autorizar});
    TFormCPRPag *f = NovoTitulo(100, 4411);
    EXPECT_EQ(Campo("cprsta").AsString(), QStringLiteral("P"));
    Campo("cprprovisionado").SetAsString(QStringLiteral("S"));
    Gera(f, QStringLiteral("2"), QDate(QDate::currentDate().year() + 1, 1, 10));
    Rateia(f, CentroLoja, QStringLiteral("70,00"));
    Rateia(f, CentroFabrica, QStringLiteral("30,00"));
    Grava(f);
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    const int conta = Campo("cprcod").AsInteger();
    EXPECT_GT(conta, 0);
    EXPECT_EQ(Situacao(conta), QStringLiteral("1P:-,2P:-"));
    EXPECT_EQ(Campo("status").AsString(), QStringLiteral("PENDENTE"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgparc, ',' order by cprpgcod) from "
                                   "cprpg where cprpgcprcod = :0"),
                    Variant(conta)),
              QStringLiteral("1 / 2,2 / 2"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from rateio_conta where rc_cprcod = :0 and "
                                     "rc_doccod is null and rc_id > 0"),
                      Variant(conta)),
              2);
    EXPECT_EQ(f->EditQtdePar->Text(), QStringLiteral("2"));

    f->tbAlterar->Click();
    ASSERT_EQ(f->QueryCPR->State(), dsEdit);
    f->DBRGCprSta->SetValue(QStringLiteral("A"));
    f->DBRGCprStaClick(f->DBRGCprSta);
    Campo("cprsta").SetAsString(QStringLiteral("A"));
    Grava(f);
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    EXPECT_EQ(Situacao(conta), QStringLiteral("1P:LA,2P:LA"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docparc || ':' || docprovisionado || ':' "
                                   "|| docnum, ',' order by doccod) from doc")),
              QStringLiteral("1 / 2:S:4411,2 / 2:S:4411"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from docs where docsdocsta = 'LA'")), 2);
    const int ultimo = Inteiro(QStringLiteral("select max(doccod) from doc"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(distinct rc_doccod::text, ',') from "
                                   "rateio_conta where rc_cprcod = :0"),
                    Variant(conta)),
              QString::number(ultimo));
    EXPECT_EQ(Campo("status").AsString(), QStringLiteral("AUTORIZADO"));

    // Now it has open documents: "Alterar" offers the renegotiation.
    QList<int> abertos;
    AbreRenegociacaoPagarPreajustada = [&](int parceiro, const QString &doc, const QDate &) {
        abertos << parceiro << doc.toInt();
    };
    EsperaMensagem(QStringLiteral("Esta conta não pode ser alterada na rotina de Lançamento.\r\n"
                                  "Deseja abrir a rotina Renegociação de Contas a Pagar para "
                                  "realizar a alteração?"),
                   MENS_CONFIRMACAO, mrYes);
    f->tbAlterar->Click();
    AbreRenegociacaoPagarPreajustada = nullptr;
    EXPECT_EQ(abertos, (QList<int>{Fornecedor, 4411}));
    EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "f_tratar_cpr" refusing the second instalment's document rolls the whole save back: no
// title, instalment, split row, document or link is left, and the title is back in edit.
TEST_F(FormCPRPagTest, RecusaDoServidorDesfazTudo)
{
    ExecutaSQL(QStringLiteral(
        "create or replace function f_tratar_cpr(p_doccod integer) returns void language plpgsql "
        "as $$ begin if (select docparc from doc where doccod = p_doccod) like '2 /%' then raise "
        "exception 'Segunda parcela recusada'; end if; end $$"));
    TFormCPRPag *f = NovoTitulo(100);
    Gera(f, QStringLiteral("2"), QDate(QDate::currentDate().year() + 1, 1, 10));
    Rateia(f, CentroLoja, QStringLiteral("100,00"));
    EsperaMensagem(QStringLiteral("Segunda parcela recusada"));
    f->tbGravar->Click();
    EXPECT_NE(f->QueryCPR->State(), dsBrowse);
    for (const char *tabela : {"cpr", "cprpg", "rateio_conta", "doc", "docs", "cde"})
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from ") + QString::fromLatin1(tabela)), 0)
            << tabela;
    ExecutaSQL(QStringLiteral("create or replace function f_tratar_cpr(p_doccod integer) returns "
                              "void language plpgsql as $$ begin end $$"));
    // Saved again once the server accepts it.
    Grava(f);
    EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
    EXPECT_EQ(Situacao(Campo("cprcod").AsInteger()), QStringLiteral("1E:LA,2E:LA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Each company numbers its titles from its own sequence; a title repeating document, series,
// partner and total asks first, unless the other's instalments are all excluded.
TEST_F(FormCPRPagTest, NumeracaoPorEmpresaEDuplicidade)
{
    ExecutaSQL(QStringLiteral("select setval('seq_cpr5001', 500), setval('seq_cpr5002', 500)"));
    const QDate venc(QDate::currentDate().year() + 1, 6, 1);
    TFormCPRPag *f = NovoTitulo(10, 5151);
    Lanca(f, QStringLiteral("1"), QStringLiteral("10,00"), venc);
    Grava(f);
    f = NovoTitulo(10, 5151);
    Campo("cprempparcod").SetAsInteger(5002);
    Lanca(f, QStringLiteral("1"), QStringLiteral("10,00"), venc);
    Grava(f);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprempparcod || ':' || cprcod, ',' order "
                                   "by cprempparcod) from cpr")),
              QStringLiteral("5001:501,5002:501"));

    const QString pergunta = QStringLiteral("Gostaria de lançar mesmo assim?");
    f = NovoTitulo(10, 5151);
    Lanca(f, QStringLiteral("1"), QStringLiteral("10,00"), venc);
    EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrNo);
    f->tbGravar->Click();
    EXPECT_EQ(f->QueryCPR->State(), dsInsert);
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X'"));
    Grava(f);
    EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The guards of "Alterar", "Excluir" and "Baixar" by the documents' statuses; a title whose
// documents are all excluded is altered and saved with new documents; a goods-receipt title
// keeps its defining values while altered.
TEST_F(FormCPRPagTest, AlterarExcluirEBaixar)
{
    TFormCPRPag *f = Tela();
    const int misto = TituloGravado({QStringLiteral("BA"), QStringLiteral("LA")});
    f->AbreTitulo(misto, EmpresaTeste);
    EsperaMensagem(QStringLiteral("Deseja abrir a rotina Renegociação de Contas a Pagar para "
                                  "realizar a alteração?"),
                   MENS_CONFIRMACAO, mrNo);
    f->tbAlterar->Click();
    EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
    EsperaMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Esse Conta a pagar possui parcelas que já foram baixadas.\r\n"
                                  "Primeiro, deve-se estornar a baixa destas parcelas!"),
                   MENS_INFORMACAO);
    f->tbExcluir->Click();
    EXPECT_EQ(Situacao(misto), QStringLiteral("1E:BA,2E:LA"));

    const int baixado = TituloGravado({QStringLiteral("BA")});
    f->AbreTitulo(baixado, EmpresaTeste);
    EsperaMensagem(QStringLiteral("Documento já baixado!"));
    f->tbAlterar->Click();
    EsperaMensagem(QStringLiteral("Documento já baixado!"));
    f->tbBaixar->Click();

    // Open documents: deleted (excluded) in one go, instalments "X", then the title is gone
    // from the grid; a title with every document excluded is altered and saved anew.
    const int aberto = TituloGravado({QStringLiteral("LA"), QStringLiteral("LA")});
    f->AbreTitulo(aberto, EmpresaTeste);
    EXPECT_EQ(f->EditParDes->Text(), QStringLiteral("FORNECEDOR PAGAR"));
    EXPECT_EQ(f->EditContaDes->Text(), QStringLiteral("ALUGUEL (DESPESAS GERAIS)"));
    EXPECT_EQ(f->EditCCDes->Text(), QStringLiteral("LOJA"));
    EsperaMensagem(QStringLiteral("Deseja realmente excluir esta conta?"), MENS_CONFIRMACAO, mrYes);
    f->tbExcluir->Click();
    EXPECT_EQ(Situacao(aberto), QStringLiteral("1X:EX,2X:EX"));
    EXPECT_EQ(f->QueryCPRPg->RecordCount(), 0);
    EXPECT_EQ(f->EditQtdePar->Text(), QStringLiteral("2"));

    const int excluido = TituloGravado({QStringLiteral("EX"), QStringLiteral("EX")});
    f->AbreTitulo(excluido, EmpresaTeste);
    f->tbAlterar->Click();
    ASSERT_EQ(f->QueryCPR->State(), dsEdit);
    Grava(f);
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    EXPECT_EQ(Situacao(excluido), QStringLiteral("1E:EX,1E:LA,2E:EX,2E:LA"));

    // A goods-receipt title: its defining values are fixed while altering.
    const int daNota = TituloGravado({QString()});
    ExecutaSQL(QStringLiteral("update cpr set cprnfcod = 77 where cprcod = :0"), Variant(daNota));
    f->AbreTitulo(daNota, EmpresaTeste);
    f->tbAlterar->Click();
    ASSERT_EQ(f->QueryCPR->State(), dsEdit);
    for (QWidget *w : QList<QWidget *>{f->DBEdit8, f->DBEdit4, f->DBEditEmpCod})
        EXPECT_TRUE(static_cast<TDBEdit *>(w)->ReadOnly()) << w->objectName().toStdString();
    for (TEdit *e : {f->EditParCod, f->EditContaCod, f->EditCCCod})
        EXPECT_TRUE(e->ReadOnly()) << e->objectName().toStdString();
    EXPECT_FALSE(f->bbPar->isEnabled());
    f->QueryCPR->Cancel();
    f->tbNovo->Click();
    for (TEdit *e : {f->EditParCod, f->EditContaCod, f->EditCCCod})
        EXPECT_FALSE(e->ReadOnly()) << e->objectName().toStdString();
    f->QueryCPR->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "ContaPagar.RAV": a real PDF with the title, its instalments, its split and "Data"; nothing
// without a title. A PNG of a pending title. The menu's key opens the screen.
TEST_F(FormCPRPagTest, ImpressaoImagemEChave)
{
    TRelatoriosMostrados relatorios;
    TAberturaTela abrir = AberturaTela(QStringLiteral("formcprpag"));
    ASSERT_TRUE(abrir);
    abrir();
    ASSERT_TRUE(FormCPRPag);
    FormCPRPag->Cadastro()->DefinePrivilegios(true, true, true);
    TFormCPRPag *f = FormCPRPag;
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    f->tbImprimirClick(f->tbImprimir);
    delete FormCPRPag.data();

    Autorizacao(true, {Lancar});
    f = NovoTitulo(150, 6161);
    Campo("cprobs").SetAsString(QStringLiteral("ALUGUEL DO GALPAO"));
    Gera(f, QStringLiteral("2"), QDate::currentDate().addDays(20), 20);
    Rateia(f, CentroFabrica, QStringLiteral("150,00"), QStringLiteral("GALPAO"));
    Grava(f);
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    f->resize(1000, 660);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormCPRPag.png")).isEmpty());
    f->PageControl2->SetActivePage(f->TabRateio);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormCPRPagRateio.png")).isEmpty());

    f->tbImprimirClick(f->tbImprimir);
    const QString texto = relatorios.TextoUnico(QStringLiteral("contapagar.pdf"));
    ASSERT_FALSE(texto.isEmpty());
    EsperaTextos(texto,
                 {"CONTA A PAGAR", "EMPRESA TESTE", "FORNECEDOR PAGAR", "6161", "ALUGUEL DO GALPAO",
                  "PENDENTE", "75,00", "150,00", "BOLETO", "FABRICA", "GALPAO"});
    EXPECT_TRUE(texto.contains(QStringLiteral("VILA DAS CONTAS, "))) << texto.toStdString();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The page "Resumo de Títulos": the payables' summary frame counts the payable kinds only
// (a receivable due the same day is left out), of every company; closing the screen closes the
// summary.
TEST_F(FormCPRPagTest, ResumoDeTitulosDosPagaveis)
{
    TFormCPRPag *f = Tela();
    auto *resumo = dynamic_cast<TFrameFormCPRPagResumo *>(f->Resumo);
    ASSERT_NE(resumo, nullptr);
    EXPECT_TRUE(f->TabResumo->isAncestorOf(resumo));
    EXPECT_EQ(resumo->Tipos(), QStringList({"CPF", "CPO", "CPV"}));
    const QDate dia(2031, 5, 6);
    int codigo = 640900;
    for (const auto &[tipo, sta, empresa, valor] :
         {std::tuple{"CPF", "LA", 5001, 100.0}, std::tuple{"CPV", "BA", 5002, 40.0},
          std::tuple{"CPO", "AN", 5001, 10.0}, std::tuple{"CRC", "LA", 5001, 999.0}})
        ExecutaSQL(
            QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, "
                           "docdvenc, docdbai, docv, doctccod, docdevparcod) values (:0, "
                           ":1, :2, :3, :4, :4, :5, 641, 6401)"),
            VarArrayOf({Variant(++codigo), Variant(empresa), Variant(QString::fromLatin1(tipo)),
                        Variant(QString::fromLatin1(sta)), Variant(QDateTime(dia, QTime(9, 0))),
                        Variant(valor)}));
    resumo->DtiResI->SetDate(dia);
    resumo->DtiResF->SetDate(dia);
    resumo->ComboResAgrupar->SetItemIndex(1);
    resumo->bbResSel->Click();
    TQuery *res = DMCPRRel->QRes;
    ASSERT_EQ(res->RecordCount(), 1);
    EXPECT_EQ(res->FieldByName(QStringLiteral("valor_aberto")).AsFloat(), 110);
    EXPECT_EQ(res->FieldByName(QStringLiteral("valor_recebido")).AsFloat(), 40);
    EXPECT_EQ(resumo->DBChart1->Labels(), QStringList({"ABERTOS", "QUITADOS"}));
    EXPECT_EQ(resumo->Label30->Caption(),
              QStringLiteral("Total de Resgistros: 1         Total em Aberto: 110,00        "
                             "Total Pago: 40,00"));
    f->PageControl1->SetActivePage(f->TabResumo);
    f->resize(1000, 660);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormCPRPag_resumo.png")).isEmpty());
    f->Close();
    ProcessaLiberacoes();
    EXPECT_FALSE(DMCPRRel->QRes->Active());
}

} // namespace
