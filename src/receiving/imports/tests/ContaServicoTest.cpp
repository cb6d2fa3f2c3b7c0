// Utility bills on the project's database: the checks before a bill is stored, the save of bill,
// lines and payable title in one transaction (with or without the payables' authorisation), a
// failure that stores nothing and can be saved again, and the deletion with its checks repeated
// under the locks. Then the screen: the model's lists, a service typed twice, the amounts read
// and written back, the due date against the emission, the CFOP origin by the supplier's state.
#include "../../../invoicing/tests/TelasFaturamentoTestSupport.h"

#include "core/controls/UtilTela.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "receiving/imports/DMServ.h"
#include "receiving/imports/FormNFEntradaAguaEnergiaGas.h"
#include "receiving/imports/RegistroTelasImportacao.h"

using namespace faturamento_teste;

namespace {

class ContaServicoTest : public FaturamentoTest
{
protected:
    static constexpr int Fornecedor = 7501; // a party that is a supplier, not a client
    static constexpr int Operacao = 7502;   // an entry operation of type "SE"
    static constexpr int Cobranca = 7503;
    static constexpr int Energia = 7504; // proserv
    static constexpr int Demanda = 7505; // proserv

    static void SetUpTestSuite()
    {
        FaturamentoTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into par (parcod, pardes) values (7501, 'COMPANHIA DE ENERGIA') on "
              "conflict do nothing",
              "insert into forn (forparcod) values (7501) on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
              "values (7502, 'ENERGIA', 'E', 'SE', 'N', 'NF') on conflict do nothing",
              "insert into tc (tccod, tcdes, tctdoc, tccom) values (7503, 'BOLETO', 'BO', 'S') "
              "on conflict do nothing",
              "insert into proserv (proservcod, proservdes) values (7504, 'ENERGIA'), (7505, "
              "'DEMANDA') on conflict do nothing",
              "insert into cfop (cfopcod, cfopnat, cfopdes, cfoporig) values (1253, 'E', "
              "'ENERGIA', 'E'), (2253, 'E', 'ENERGIA', 'I'), (3253, 'E', 'ENERGIA', 'F') on "
              "conflict do nothing",
              "insert into cst (cstcod, csttributacao) values ('040', 'ISENTA') on conflict do "
              "nothing",
              "insert into uf (ufsigla, ufcodibge, ufdes, ufpaiscod, uftufregcod) values ('EX', "
              "99, 'EXTERIOR', 1, 1) on conflict do nothing",
              "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', 'GO'), "
              "(3550308, 'SAO PAULO', 'SP'), (9999999, 'EXTERIOR', 'EX') on conflict do nothing",
              "update par set parmuncod = 5208707 where parcod in (7001, 7501)"})
            ExecutaSQL(QString::fromLatin1(sql));
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from pg_class where relname = "
                                              "'seq_cpr7001'")))
            ExecutaSQL(QStringLiteral("select f_criar_series_empresa(7001)"));
    }

    void SetUp() override
    {
        FaturamentoTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from serv"));
        ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = 'N' where "
                                  "confempparcod = :0"),
                   Empresa);
        dm_ = std::make_unique<TDMServ>();
        dm_->AbreConta(0);
    }

    void TearDown() override
    {
        dm_.reset();
        ExecutaSQL(QStringLiteral("drop trigger if exists cpr_falha_conta on cpr"));
        FaturamentoTest::TearDown();
    }

public:
    TField &C(const char *nome) { return dm_->QServ->FieldByName(QString::fromLatin1(nome)); }

    // A new electricity bill of the supplier, number `numero`, emitted on 2026-03-02.
    void Nova(int numero, const char *modelo = "28")
    {
        dm_->AbreConta(0);
        dm_->QServ->Append();
        C("servcliparcod").SetAsInteger(Fornecedor);
        C("servopnfcod").SetAsInteger(Operacao);
        C("servtccod").SetAsInteger(Cobranca);
        C("servnfnum").SetAsInteger(numero);
        C("servnfserie").SetAsString(QStringLiteral("1"));
        C("servmodelo").SetAsString(QString::fromLatin1(modelo));
        C("servdtemi").SetAsDateTime(QDateTime(QDate(2026, 3, 2), {}));
    }

    void Linha(int servico, double valor, const char *cst = "040", double icms = 0)
    {
        TDataSet &i = *dm_->QServI;
        i.Append();
        i.FieldByName(QStringLiteral("serviproservcod")).SetAsInteger(servico);
        i.FieldByName(QStringLiteral("servivltotal")).SetAsFloat(valor);
        i.FieldByName(QStringLiteral("servicfopcod")).SetAsInteger(1253);
        i.FieldByName(QStringLiteral("servicstcod")).SetAsString(QString::fromLatin1(cst));
        i.FieldByName(QStringLiteral("servibcicms")).SetAsFloat(valor);
        i.FieldByName(QStringLiteral("servivlicms")).SetAsFloat(icms);
        i.Post();
    }

    QString Grava(const QDate &vencimento = QDate(2026, 3, 20))
    {
        TGravacaoContaServico g;
        g.Vencimento = vencimento;
        g.Observacao = QStringLiteral("CONTA DE MARCO");
        return MensagemDe([&] { GravaContaServico(*dm_, g); });
    }

    int Gravada(int numero)
    {
        Nova(numero);
        Linha(Energia, 100);
        EXPECT_EQ(Grava(), QString());
        return dm_->QServ->FieldByName(QStringLiteral("servcod")).AsInteger();
    }

    // Bill / title / instalments / documents and their last history row.
    static QString Financeiro(int servcod)
    {
        return Texto(QStringLiteral(
                         "select servsta || '/' || coalesce((select string_agg(cprsta || ':' "
                         "|| (select string_agg(cprpgsta || ':' || cprpgdvenc || ':' || "
                         "cprpgdvenco || ':' || cprpgv, ',') from cprpg where cprpgcprcod = "
                         "cprcod and cprpgcprempparcod = cprempparcod) || ':' || coalesce((select "
                         "string_agg(docsta || ':' || docdvenco::date || ':' || (select docsdocsta "
                         "from docs where docsdoccod = doccod order by docsd desc, docsdocsta "
                         "limit 1), ',') from cde join doc on doccod = cdedoccod where "
                         "cdecprpgcprcod = cprcod), 'sem documento'), ';') from cpr where "
                         "cprservcod = servcod), 'sem titulo') from serv where servcod = :0"),
                     servcod);
    }

    std::unique_ptr<TDMServ> dm_;
};

// Every refusal before the bill is stored, each leaving nothing written.
TEST_F(ContaServicoTest, RecusasAntesDeGravar)
{
    struct TCaso
    {
        const char *nome;
        std::function<void(ContaServicoTest &)> prepara;
        const char *mensagem;
    };
    const TCaso casos[] = {
        {"sem itens", [](ContaServicoTest &) {}, "Informe os itens da nota fiscal."},
        {"sem fornecedor",
         [](ContaServicoTest &t) {
             t.Linha(Energia, 10);
             t.C("servcliparcod").Clear();
         },
         "Informe o fornecedor."},
        {"sem cobrança",
         [](ContaServicoTest &t) {
             t.Linha(Energia, 10);
             t.C("servtccod").Clear();
         },
         "É obrigatório o preenchimento do campo \"Cobrança\""},
        {"energia sem tipo de ligação",
         [](ContaServicoTest &t) {
             t.Linha(Energia, 10);
             t.C("servmodelo").SetAsString(QStringLiteral("06"));
             t.C("servcodgrupotensao").SetAsString(QStringLiteral("07"));
         },
         "Informe o Tipo de Ligação"},
        {"energia sem grupo de tensão",
         [](ContaServicoTest &t) {
             t.Linha(Energia, 10);
             t.C("servmodelo").SetAsString(QStringLiteral("06"));
             t.C("servcodtipoligacao").SetAsInteger(1);
         },
         "Informe o Grupo de Tensão"},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        Nova(900);
        c.prepara(*this);
        EXPECT_EQ(Grava(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dm_->QServ->State(), dsInsert);
        dm_->QServ->Cancel();
        dm_->QServI->CancelUpdates();
    }
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr")), 0);
}

// Saved: bill "FT" with the lines' sums, lines as typed (the ICMS CST with its leading zero,
// amounts to the cent), the observation, and the title "A" with one instalment "E" and its
// document "LA", both first due on the chosen date. A supplier that is no client is accepted.
// Electricity with its two classes saves; gas ignores them.
TEST_F(ContaServicoTest, GravaContaItensETitulo)
{
    Nova(901, "06");
    C("servcodtipoligacao").SetAsInteger(3);
    C("servcodgrupotensao").SetAsString(QStringLiteral("14"));
    C("servcodconsumo").SetAsString(QStringLiteral("01"));
    Linha(Energia, 1500, "040", 1234.56);
    Linha(Demanda, 0.1, "090", 0);
    ASSERT_EQ(Grava(), QString());
    EXPECT_EQ(dm_->QServ->State(), dsBrowse);
    const int servcod = C("servcod").AsInteger();
    ASSERT_GT(servcod, 0);
    EXPECT_EQ(dm_->QServI->RecordCount(), 2);
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select servsta || '/' || servcliparcod || '/' || servmodelo || '/' || "
                  "servcodtipoligacao || '/' || servcodgrupotensao || '/' || servvltotal || '/' "
                  "|| servbcicms || '/' || servvlicms || '/' || servobs || '/' || (select "
                  "string_agg(serviproservcod || ':' || servicstcod || ':' || servivltotal || "
                  "':' || servivlicms || ':' || serviqtde, ',' order by serviproservcod) from "
                  "servi where serviservcod = servcod) from serv where servcod = :0"),
              servcod),
        QStringLiteral("FT/7501/06/3/14/1500.10/1500.10/1234.56/CONTA DE MARCO/"
                       "7504:040:1500:1234.56:1,7505:090:0.1:0:1"));
    EXPECT_EQ(Financeiro(servcod),
              QStringLiteral("FT/A:E:2026-03-20:2026-03-20:1500.10:LA:2026-03-20:LA"));

    // Gas: no connection type or voltage group needed.
    Nova(902, "28");
    Linha(Energia, 10);
    EXPECT_EQ(Grava(), QString());
}

// The same supplier, model, number and series twice is refused while the first lives; once it
// is deleted the number is free. Another model of the same number is another bill.
TEST_F(ContaServicoTest, ContaDuplicadaRecusada)
{
    const int primeira = Gravada(903);
    Nova(903);
    Linha(Energia, 5);
    EXPECT_EQ(Grava(), QStringLiteral("Nota Fiscal já cadastrada."));
    dm_->QServ->Cancel();
    dm_->QServI->CancelUpdates();
    Nova(903, "29");
    Linha(Energia, 5);
    EXPECT_EQ(Grava(), QString());
    ExcluiContaServico(primeira);
    Nova(903);
    Linha(Energia, 5);
    EXPECT_EQ(Grava(), QString());
    // The index holds even when the read misses a concurrent save.
    EXPECT_NE(MensagemDe([] {
                  ExecutaSQL(QStringLiteral("insert into serv (servempparcod, servcliparcod, "
                                            "servmodelo, servnfnum, servnfserie, servsta) values "
                                            "(7001, 7501, '28', 903, '1', 'FT')"));
              }),
              QString());
}

// A failure inside the transaction stores nothing (bill, lines, observation, title); the bill
// waits in editing and saves on the next try.
TEST_F(ContaServicoTest, FalhaNaTransacaoNadaGravaEPermiteNovaTentativa)
{
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_falha_conta() returns trigger language plpgsql as "
        "$$ begin raise exception 'titulo recusado pelo teste'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger cpr_falha_conta before insert on cpr for each row "
                              "execute function f_teste_falha_conta()"));
    Nova(904);
    Linha(Energia, 50);
    EXPECT_TRUE(Grava().contains(QStringLiteral("titulo recusado pelo teste")));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from serv")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from servi")), 0);
    EXPECT_EQ(dm_->QServ->State(), dsEdit);
    EXPECT_EQ(dm_->QServI->RecordCount(), 1);
    ExecutaSQL(QStringLiteral("drop trigger cpr_falha_conta on cpr"));
    EXPECT_EQ(Grava(), QString());
    const int servcod = C("servcod").AsInteger();
    EXPECT_EQ(Financeiro(servcod), QStringLiteral("FT/A:E:2026-03-20:2026-03-20:50.00:LA:2026-03-"
                                                  "20:LA"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from servi")), 1);
}

// With the payables' authorisation: title and instalment "P", no document; deleting marks the
// bill and the instalments and writes nothing for documents. Without it: the document goes
// "EX" with its history row. A deleted bill is no longer shown.
TEST_F(ContaServicoTest, ExclusaoComESemAutorizacao)
{
    const int comDocumento = Gravada(905);
    ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = 'S' where confempparcod "
                              "= :0"),
               Empresa);
    const int semDocumento = Gravada(906);
    EXPECT_EQ(Financeiro(semDocumento), QStringLiteral("FT/P:P:2026-03-20:2026-03-20:100.00:sem "
                                                       "documento"));

    for (int servcod : {comDocumento, semDocumento})
        EXPECT_EQ(MensagemDe([servcod] { VerificaExclusaoContaServico(servcod); }), QString());
    ExcluiContaServico(semDocumento);
    EXPECT_EQ(Financeiro(semDocumento),
              QStringLiteral("EX/P:X:2026-03-20:2026-03-20:100.00:sem documento"));
    ExcluiContaServico(comDocumento);
    EXPECT_EQ(Financeiro(comDocumento),
              QStringLiteral("EX/A:X:2026-03-20:2026-03-20:100.00:EX:2026-03-20:EX"));
    EXPECT_EQ(MensagemDe([comDocumento] { VerificaExclusaoContaServico(comDocumento); }),
              QStringLiteral("Esse nota de serviço já está excluída."));
    EXPECT_EQ(MensagemDe([comDocumento] { ExcluiContaServico(comDocumento); }),
              QStringLiteral("Esse nota de serviço já está excluída."));
    dm_->AbreConta(comDocumento);
    EXPECT_TRUE(dm_->QServ->IsEmpty());
}

// A settled document blocks the deletion, before the question and again inside the
// transaction (another station may settle it in between); nothing is marked.
TEST_F(ContaServicoTest, DocumentoBaixadoImpedeExclusao)
{
    const int servcod = Gravada(907);
    EXPECT_EQ(MensagemDe([servcod] { VerificaExclusaoContaServico(servcod); }), QString());
    // Settled after the question was answered.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BX'"));
    EXPECT_EQ(MensagemDe([servcod] { ExcluiContaServico(servcod); }),
              QStringLiteral("Não é possível excluir essa nota de serviço pois o financeiro já "
                             "foi alterado."));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(MensagemDe([servcod] { VerificaExclusaoContaServico(servcod); }),
              QStringLiteral("Não é possível excluir essa nota de serviço pois o financeiro já "
                             "foi alterado."));
    EXPECT_EQ(Financeiro(servcod),
              QStringLiteral("FT/A:E:2026-03-20:2026-03-20:100.00:BX:2026-03-20:LA"));
}

// --- The screen ------------------------------------------------------------------------------

class ContaServicoTelaTest : public TelaFaturamentoTestBase<ContaServicoTest>
{
protected:
    void SetUp() override
    {
        TelaFaturamentoTestBase<ContaServicoTest>::SetUp();
        RegistrarTelasImportacao();
    }

    void TearDown() override
    {
        if (FormNFEntradaAguaEnergiaGas)
            FormNFEntradaAguaEnergiaGas->DM()->QServ->Cancel();
        delete FormNFEntradaAguaEnergiaGas.data();
        TelaFaturamentoTestBase<ContaServicoTest>::TearDown();
    }

    // The screen with a new gas bill typed in its header, emitted and due on `emissao`.
    TFormNFEntradaAguaEnergiaGas &Nova(int numero, const QDate &emissao = QDate(2026, 3, 2))
    {
        auto &t = Abre(QStringLiteral("formnfentradaaguaenergiagas"), FormNFEntradaAguaEnergiaGas);
        Clica(t.tbNovo);
        EXPECT_EQ(t.DM()->QServ->State(), dsInsert);
        TDataSet &c = *t.DM()->QServ;
        c.FieldByName(QStringLiteral("servcliparcod")).SetAsInteger(Fornecedor);
        c.FieldByName(QStringLiteral("servopnfcod")).SetAsInteger(Operacao);
        c.FieldByName(QStringLiteral("servtccod")).SetAsInteger(Cobranca);
        c.FieldByName(QStringLiteral("servnfnum")).SetAsInteger(numero);
        c.FieldByName(QStringLiteral("servnfserie")).SetAsString(QStringLiteral("1"));
        c.FieldByName(QStringLiteral("servdtemi")).SetAsDateTime(QDateTime(emissao, {}));
        t.DTPVenc->SetDate(emissao);
        Modelo(t, "28");
        t.PageControl1->SetActivePageIndex(1);
        return t;
    }

    static void Modelo(TFormNFEntradaAguaEnergiaGas &t, const char *codigo)
    {
        const int i = LocalizaCodigoCombo(t.cbServModelo, QString::fromLatin1(codigo));
        t.cbServModelo->SetItemIndex(i < 0 ? 0 : i);
        t.cbServModeloChange(t.cbServModelo);
    }

    // A line typed in the edits and added with Enter in its observation.
    static void Linha(TFormNFEntradaAguaEnergiaGas &t, int servico, const QString &valor)
    {
        Digita(t.EditProServCod, QString::number(servico));
        Digita(t.EditVlVenda, valor);
        Digita(t.EditCFOP, QStringLiteral("1253"));
        Digita(t.EditCST, QStringLiteral("040"));
        Digita(t.EditBCICMS, QStringLiteral("10288"));
        Digita(t.EditAliqICMS, QStringLiteral("12"));
        Digita(t.EditServIObs, QStringLiteral("LEITURA"));
        QTest::keyClick(t.EditServIObs, Qt::Key_Return);
    }

    void GravaTela(TFormNFEntradaAguaEnergiaGas &t)
    {
        Responde(QStringLiteral("Tem certeza que deseja gravar essa entrada de serviço?"), mrYes);
        Responde(QStringLiteral("Entrada gravada com sucesso."));
        Clica(t.tbGravar);
    }
};

// The model decides the lists: electricity enables connection type and voltage group, the
// others leave both blank and disabled; the consumption classes follow the model.
TEST_F(ContaServicoTelaTest, ModeloDecideAsListas)
{
    auto &t = Nova(950);
    struct TCaso
    {
        const char *modelo;
        bool energia;
        int classes;
    };
    for (const TCaso &c : {TCaso{"06", true, 9}, TCaso{"28", false, 9}, TCaso{"29", false, 27},
                           TCaso{"99", false, 1}, TCaso{"", false, 1}}) {
        SCOPED_TRACE(c.modelo);
        t.cbTipoLigacao->SetItemIndex(2);
        Modelo(t, c.modelo);
        EXPECT_EQ(t.cbTipoLigacao->isEnabled(), c.energia);
        EXPECT_EQ(t.cbGrupoTensao->isEnabled(), c.energia);
        EXPECT_EQ(t.cbTipoLigacao->ItemIndex(), 0);
        EXPECT_EQ(t.cbCodConsumo->Items().Count(), c.classes);
    }
    Modelo(t, "29");
    EXPECT_EQ(t.cbCodConsumo->Items()[26],
              QStringLiteral("99 - 01 registro por documento fiscal emitido"));
}

// A service typed twice offers to alter its line; altered without retyping, 1.500,00 stays
// 1500.00 and replaces its value in the total. The ICMS computed as 1.234,56 is stored as
// 1234.56, the CST "040" as typed; the bill saves through the screen with its title, and is
// deleted from it.
TEST_F(ContaServicoTelaTest, ServicoRepetidoAlteraSemSomarDeNovo)
{
    auto &t = Nova(951);
    Linha(t, Energia, QStringLiteral("1500,00"));
    ASSERT_EQ(t.DM()->QServI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(t.DM()->QServ->FieldByName(QStringLiteral("servvltotal")).AsFloat(), 1500);

    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    Digita(t.EditProServCod, QString::number(Energia));
    t.EditVlVenda->setFocus();
    EXPECT_EQ(t.EditVlVenda->Text(), QStringLiteral("1.500,00"));
    EXPECT_EQ(t.EditVLICMS->Text(), QStringLiteral("1.234,56"));
    t.EditServIObs->setFocus();
    QTest::keyClick(t.EditServIObs, Qt::Key_Return);
    EXPECT_EQ(t.DM()->QServI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(t.DM()->QServ->FieldByName(QStringLiteral("servvltotal")).AsFloat(), 1500);

    // Leaving the line's editors for the grid gives up what was typed in them.
    Digita(t.EditServIObs, QStringLiteral("METADE"));
    t.DBGrid2->setFocus();
    EXPECT_TRUE(t.EditServIObs->Text().isEmpty());
    EXPECT_EQ(t.DM()->QServI->RecordCount(), 1);

    t.MemoObsServ->SetText(QStringLiteral("CONTA DE GAS"));
    GravaTela(t);
    EXPECT_EQ(t.DM()->QServ->State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select servvltotal || '/' || servmodelo || '/' || servobs || "
                                   "'/' || servivltotal || '/' || servivlicms || '/' || "
                                   "servicstcod || '/' || servicfopcod from serv join servi on "
                                   "serviservcod = servcod where servnfnum = 951")),
              QStringLiteral("1500.00/28/CONTA DE GAS/1500/1234.56/040/1253"));
    const int servcod = t.DM()->QServ->FieldByName(QStringLiteral("servcod")).AsInteger();
    EXPECT_EQ(Financeiro(servcod),
              QStringLiteral("FT/A:E:2026-03-02:2026-03-02:1500.00:LA:2026-03-02:LA"));
    t.resize(960, 640);
    t.PageControl1->SetActivePageIndex(1);
    Grava(t, QStringLiteral("FormNFEntradaAguaEnergiaGas.png"));
    t.PageControl1->SetActivePageIndex(0);
    Grava(t, QStringLiteral("FormNFEntradaAguaEnergiaGasCabecalho.png"));

    // Deleted from the screen: the bill goes from it and its title is marked.
    Responde(QStringLiteral("Tem certeza que deseja excluir esssa entrada?"), mrYes);
    Responde(QStringLiteral("Entrada excluída com sucesso"));
    Clica(t.tbExcluir);
    EXPECT_TRUE(t.DM()->QServ->IsEmpty());
    EXPECT_EQ(Financeiro(servcod),
              QStringLiteral("EX/A:X:2026-03-02:2026-03-02:1500.00:EX:2026-03-02:EX"));
}

// Emission on the due date is accepted; one day later is refused naming both dates.
TEST_F(ContaServicoTelaTest, VencimentoNaoAntesDaEmissao)
{
    auto &t = Nova(952, QDate(2026, 3, 21));
    Linha(t, Energia, QStringLiteral("10"));
    t.DTPVenc->SetDate(QDate(2026, 3, 20));
    Responde(QStringLiteral("A data de vencimento deve ser igual ou maior que a data de "
                            "emissãoDt. Venc.: 20/03/2026\r\nDt. Emi. : 21/03/2026"));
    Clica(t.tbGravar);
    EXPECT_EQ(t.DM()->QServ->State(), dsInsert);
    t.DTPVenc->SetDate(QDate(2026, 3, 21));
    GravaTela(t);
    EXPECT_EQ(t.DM()->QServ->State(), dsBrowse);
}

// The CFOPs offered follow the supplier's state against the company's: the same state "E",
// another "I", none or abroad "F".
TEST_F(ContaServicoTelaTest, OrigemCFOPPeloEstadoDoFornecedor)
{
    auto &t = Nova(953);
    struct TCaso
    {
        const char *municipio; // nullptr: none
        int cfop;
    };
    for (const TCaso &c : {TCaso{"5208707", 1253}, TCaso{"3550308", 2253}, TCaso{nullptr, 3253},
                           TCaso{"9999999", 3253}}) {
        SCOPED_TRACE(c.cfop);
        ExecutaSQL(QStringLiteral("update par set parmuncod = cast(:0 as integer) where parcod = "
                                  "7501"),
                   c.municipio ? Variant(QString::fromLatin1(c.municipio)) : Variant::Null());
        QString sql;
        t.RetornaSQLLookup(t.EditCFOP, 1, sql);
        for (int cfop : {1253, 2253, 3253})
            EXPECT_EQ(ExisteRegistroSQL(sql, cfop), cfop == c.cfop) << cfop;
    }
}

} // namespace
