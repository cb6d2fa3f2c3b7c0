/*
 * Tests the supplier screen, where a supplier is a party (QueryPar) plus supplier data (QueryForn)
 * with details for representatives and reverse tax codes. SetUp writes companies, parties and
 * suppliers and makes 8100 the current company. The tests enter, change and delete suppliers and
 * check the tables with SQL. Several act through keys and focus changes, because the screen looks
 * things up when a field is left. Web lookups are answered by a local test service, and dialogs by
 * answers queued beforehand in `dialogs`. New codes come from seq_par, which a test sets just
 * below the code it expects.
 */
#include "registrations/FormForn.h"
#include "CadastrosTestSupport.h"
#include "ConsultasTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/FormL.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormExportaArq.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "registrations/FormConsultaCNPJReceita2.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Company 8100 (tax regime 1) and 8101 (regime 2); municipality 9900001 in SP; supplier 8200
// ("RE") with representative 8300; representative 8301 unused; supplier types RE, SE, CO.
class FormFornTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // Rows are written in the order of their references: municipality and tax regimes,
        // parties, companies, suppliers, representatives. The update gives the parties an address,
        // phone and country, so that a later save is not stopped by an empty required field.
        // Supplier 8200 is stored with type 'SE' and is active; 8201 is the inactive one. Types
        // and CFOP codes are not removed by TearDown, hence their "on conflict do nothing".
        for (const char *sql : {
                 "insert into mun values (9900001, 'CAMPINAS', 'SP')",
                 "insert into regtrib (regtribcod, regtribdes) values (9901, 'NORMAL'), "
                 "(9902, 'SIMPLES')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod, "
                 "parsit) values (8100, 'EMPRESA A', 'A', '*', 'ISENTO', 9900001, 'A'), "
                 "(8101, 'EMPRESA B', 'B', '*', 'ISENTO', 9900001, 'A'), "
                 "(8200, 'FORNECEDOR UM', 'UM', '*', 'ISENTO', 9900001, 'A'), "
                 "(8201, 'FORNECEDOR INATIVO', 'INATIVO', '*', 'ISENTO', 9900001, 'I'), "
                 "(8300, 'REPRESENTANTE UM', 'REP', '*', 'ISENTO', 9900001, 'A'), "
                 "(8301, 'REPRESENTANTE DOIS', 'REP2', '*', 'ISENTO', 9900001, 'A')",
                 "update par set parrua = 'RUA A', parbai = 'CENTRO', parcep = '13000000', "
                 "pardddfone = '19', parfone = '33334444', parpaiscod = 1 where parcod "
                 "between 8100 and 8399",
                 "insert into emp (empparcod, empsta, empregtribcod) values (8100, 'M', 9901), "
                 "(8101, 'M', 9902)",
                 "insert into tforn values ('RE', 'REVENDA'), ('SE', 'SERVICO'), ('CO', "
                 "'CONSUMO') on conflict do nothing",
                 "insert into forn (forparcod, fortforcod, forpze, forcpg, fortf) values "
                 "(8200, 'SE', 5, '30', 'F'), (8201, 'SE', 5, '30', 'F')",
                 "insert into rep values (8300), (8301)",
                 "insert into fornrep values (8200, 8300)",
                 "insert into cfop (cfopcod, cfopdes, cfopnat) values (5102, 'VENDA', 'S'), "
                 "(1102, 'COMPRA', 'E'), (1403, 'COMPRA ST', 'E') on conflict do nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        // The current company decides which reverse codes and which tax regime the screen works
        // with: here 8100, with regime 9901.
        Sessao.CodigoEmpresa = 8100;
    }

    void TearDown() override
    {
        // A test that closed the screen itself leaves the pointer null, and nothing is deleted.
        if (FormForn)
            delete FormForn.data();
        EncerraTelasTeste();
        // Details go before the rows they point to: reverse codes, representatives, purchase
        // orders and invoice items first, then invoices, suppliers and companies, and last
        // parties, municipalities and the country. The ranges are open upwards, so they also take
        // the suppliers that tests save with codes from 8400 on.
        for (const char *sql :
             {"delete from cfop_reverso where cfoprevforparcod >= 8200",
              "delete from cst_reverso where cstrevforparcod >= 8200",
              "delete from fornrep where fornrep_forparcod >= 8200",
              "delete from pc where pcforparcod >= 8200",
              "delete from nfi where nfinfcod in "
              "(select nfcod from nf where nfparcod "
              ">= 8200)",
              "delete from nf where nfparcod >= 8200", "delete from forn where forparcod >= 8200",
              "delete from rep where repparcod >= 8300", "delete from emp where empparcod >= 8100",
              "delete from cstpiscofins where cstpiscofins_regtribcod >= 9901",
              "delete from regtrib where regtribcod >= 9901",
              "delete from par where parcod >= 8100",
              "delete from mun where muncod between 9900001 and 9900009",
              "delete from pais where paiscod = 9901"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    static int Conta(const QString &sql) { return RetornaValorSQL(sql).AsInteger(); }

    TFormForn &AbreTela() { return AbreTelaAtiva(QStringLiteral("formforn"), FormForn); }

    // Shows one supplier by running the supplier query again with its code. The tests then find
    // the matching party in QueryPar and the details in their own queries.
    static void Mostra(TFormForn &f, int codigo)
    {
        f.QueryForn->Close();
        f.QueryForn->Params()[0].SetValue(Variant(codigo));
        f.QueryForn->Open();
    }

    // A new supplier with every required field filled, of the type given.
    static void NovoFornecedor(TFormForn &f, const QString &tipo, const QString &documento)
    {
        // The button has to come first, since it puts the party and the supplier in insert state
        // and fields cannot be set before that.
        Clica(f.tbNovo);
        // Most values go straight into the fields and so pass by what the screen does when an edit
        // is left, such as the lookups by document or CEP; tests about those type into the edits
        // instead.
        TDataSet &p = *f.QueryPar;
        p.FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(documento);
        Digita(f.DBEditParDes, QStringLiteral("NOVO FORNECEDOR"));
        Digita(f.DBEditParFan, QStringLiteral("NOVO"));
        p.FieldByName(QStringLiteral("parierg")).SetAsString(QStringLiteral("ISENTO"));
        p.FieldByName(QStringLiteral("parrua")).SetAsString(QStringLiteral("RUA A"));
        p.FieldByName(QStringLiteral("parbai")).SetAsString(QStringLiteral("CENTRO"));
        p.FieldByName(QStringLiteral("parcep")).SetAsString(QStringLiteral("13000000"));
        p.FieldByName(QStringLiteral("pardddfone")).SetAsString(QStringLiteral("19"));
        p.FieldByName(QStringLiteral("parfone")).SetAsString(QStringLiteral("33334444"));
        p.FieldByName(QStringLiteral("parmuncod")).SetAsInteger(9900001);
        p.FieldByName(QStringLiteral("parpaiscod")).SetAsInteger(1);
        TDataSet &fo = *f.QueryForn;
        fo.FieldByName(QStringLiteral("fortforcod")).SetAsString(tipo);
        fo.FieldByName(QStringLiteral("forpze")).SetAsInteger(10);
        // Out of order on purpose: the save is expected to sort the days.
        fo.FieldByName(QStringLiteral("forcpg")).SetAsString(QStringLiteral("30;7;14"));
    }

    TScriptedDialogs dialogs;
};

TEST_F(FormFornTest, TipoDoFornecedorDecideODocumentoEPrazosSaoOrdenados)
{
    TFormForn &f = AbreTela();
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("FORNECEDOR [v26.08.06.01]"));

    // Resale without a document: refused, nothing written, the typed data kept.
    ExecutaSQL(QStringLiteral("select setval('seq_par', 8399)"));
    NovoFornecedor(f, QStringLiteral("RE"), QStringLiteral("*"));
    RespondeMensagem(dialogs,
                     QStringLiteral("É obrigatório o campo C.N.P.J./C.P.F. quando fornecedor "
                                    "for do tipo Revenda."),
                     mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The refusal must leave the new supplier in insert state; the second half of the test goes on
    // with that same entry.
    EXPECT_EQ(f.QueryPar->State(), dsInsert);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where pardes = 'NOVO FORNECEDOR'")),
              0);

    // A service supplier without a document is saved with "*"; the days come sorted.
    f.QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).Clear();
    f.QueryForn->FieldByName(QStringLiteral("fortforcod")).SetAsString(QStringLiteral("SE"));
    Clica(f.tbGravar);
    // The days are sorted as numbers: "30;7;14" becomes "7;14;30", where a sort as text would give
    // "14;30;7". The test never sets fortf, so its 'F' does not come from the entry.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from forn join par on parcod = forparcod "
                                   "where forparcod = 8400 and parcnpjcpf = '*' and forcpg = "
                                   "'7;14;30' and fortforcod = 'SE' and fortf = 'F'")),
              1);
    EXPECT_EQ(f.QueryForn->State(), dsBrowse);
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 00008400"));
}

TEST_F(FormFornTest, ValidacoesDoFornecedorParamAntesDeGravar)
{
    TFormForn &f = AbreTela();
    // Each case empties one field of an otherwise complete supplier, so the message can come from
    // that field alone. `fornecedor` tells which of the two datasets holds the field.
    const struct
    {
        const char *campo;
        bool fornecedor;
        const char *mensagem;
    } casos[] = {
        {"forpze", true, "Preencha o campo Prazo de Entrega."},
        {"fortforcod", true, "Preencha o campo Tipo."},
    };
    for (const auto &c : casos) {
        NovoFornecedor(f, QStringLiteral("SE"), QStringLiteral("*"));
        (c.fornecedor ? f.QueryForn : f.QueryPar)
            ->FieldByName(QString::fromLatin1(c.campo))
            .Clear();
        RespondeMensagem(dialogs, QString::fromUtf8(c.mensagem), mrOk);
        Clica(f.tbGravar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << c.campo;
        // Gives up the refused entry, so that the next round begins a new one from a screen that
        // is not editing.
        f.QueryPar->Cancel();
    }
    // A municipality that does not exist.
    NovoFornecedor(f, QStringLiteral("SE"), QStringLiteral("*"));
    // No municipality has this code, and the save must say so instead of writing the party.
    f.QueryPar->FieldByName(QStringLiteral("parmuncod")).SetAsInteger(9999999);
    RespondeMensagem(
        dialogs, QStringLiteral("Não foi encontrado um município com o código informado."), mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // An invalid state registration of a company.
    f.QueryPar->FieldByName(QStringLiteral("parmuncod")).SetAsInteger(9900001);
    f.QueryPar->FieldByName(QStringLiteral("parcnpjcpf"))
        .SetAsString(QStringLiteral("11222333000181"));
    f.QueryPar->FieldByName(QStringLiteral("parierg")).SetAsString(QStringLiteral("123"));
    RespondeMensagem(dialogs,
                     QStringLiteral("Inscrição Estadual para Entrega está Inválida para o "
                                    "estado SP."),
                     mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where pardes = 'NOVO FORNECEDOR'")),
              0);
}

TEST_F(FormFornTest, NovoFornecedorGravaDetalhesComONovoCodigoNumaTransacao)
{
    TFormForn &f = AbreTela();
    // The new supplier will be 8410.
    ExecutaSQL(QStringLiteral("select setval('seq_par', 8409)"));
    NovoFornecedor(f, QStringLiteral("SE"), QStringLiteral("*"));
    f.QFornRep->Append();
    // Setting the code is enough to fill in the name, before the row is posted.
    f.QFornRep->FieldByName(QStringLiteral("fornrep_repparcod")).SetAsInteger(8300);
    EXPECT_EQ(f.QFornRep->FieldByName(QStringLiteral("rep_des")).AsString(),
              QStringLiteral("REPRESENTANTE UM"));
    f.QFornRep->Post();
    f.QueryCFOP_Reverso->Append();
    f.QueryCFOP_Reverso->FieldByName(QStringLiteral("cfoprevempparcod")).SetAsInteger(8100);
    // The supplier has no code yet, so the row carries 0. The save must replace it, as the check
    // for 8410 at the end shows.
    f.QueryCFOP_Reverso->FieldByName(QStringLiteral("cfoprevforparcod")).SetAsInteger(0);
    f.QueryCFOP_Reverso->FieldByName(QStringLiteral("cfoprevcfopcod")).SetAsInteger(5102);
    f.QueryCFOP_Reverso->FieldByName(QStringLiteral("cfoprevcfopcodreverso")).SetAsInteger(1102);
    f.QueryCFOP_Reverso->Post();
    f.MemoCondicoes->SetText(QStringLiteral("10% à vista"));

    // A representative that is no representative: the whole save is refused, nothing written,
    // the screen keeps what was typed.
    f.QFornRep->Append();
    // 8100 is a party and a company but has no row in rep. The screen takes it in the grid, and
    // the failure comes with the save.
    f.QFornRep->FieldByName(QStringLiteral("fornrep_repparcod")).SetAsInteger(8100);
    f.QFornRep->Post();
    RespondeMensagem(dialogs, QString(), mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The party and the tax codes must be gone together with the representatives, which shows that
    // the save is one transaction.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 8410")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from cfop_reverso where cfoprevcfopcod = "
                                   "5102")),
              0);
    // Either state will do here; what counts is that the screen is still editing and the typed
    // name is still there.
    EXPECT_TRUE(f.QueryPar->State() == dsEdit || f.QueryPar->State() == dsInsert);
    EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("NOVO FORNECEDOR"));

    // Without it, everything goes with the new code.
    f.QFornRep->Locate(QStringLiteral("fornrep_repparcod"), Variant(8100));
    RespondeMensagem(dialogs, QString(), mrYes);
    f.QFornRep->Delete();
    Clica(f.tbGravar);
    // Still 8410 after the failed attempt. A number once drawn from a sequence is not given back,
    // so a second draw would show up here as 8411. The memo text ends up in forcn.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from forn where forparcod = 8410 and forcn "
                                   "= '10% à vista'")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from fornrep where fornrep_forparcod = 8410 "
                                   "and fornrep_repparcod = 8300")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from cfop_reverso where cfoprevforparcod = "
                                   "8410 and cfoprevcfopcodreverso = 1102")),
              1);
}

TEST_F(FormFornTest, ExclusaoVerificaUsoEmOrdemEMantemRepresentantesQuandoRecusada)
{
    TFormForn &f = AbreTela();
    // Two uses at once: a purchase order of company 8101 and an invoice of company 8100. The
    // message expected names the purchase orders, so they are checked first, and also for a
    // company other than the current one.
    ExecutaSQL(QStringLiteral("insert into pc (pcempparcod, pcforparcod) values (8101, 8200)"));
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum) values (8100, 8200, "
                              "1)"));
    Mostra(f, 8200);
    RespondeMensagem(dialogs,
                     QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em "
                                    "Pedidos de Compra!"),
                     mrOk);
    Clica(f.tbExcluir);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The refusal must come before the representatives are touched.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from fornrep where fornrep_forparcod = 8200")),
              1);

    // Both uses are removed, otherwise the invoice would be the next reason to refuse.
    ExecutaSQL(QStringLiteral("delete from pc where pcforparcod = 8200"));
    ExecutaSQL(QStringLiteral("delete from nf where nfparcod = 8200"));
    Mostra(f, 8200);
    RespondeMensagem(dialogs, QString(), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from forn where forparcod = 8200")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from fornrep where fornrep_forparcod = 8200")),
              0);
    // Deleting the supplier removes its representatives but not the party, which can have other
    // roles.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 8200")), 1);
}

TEST_F(FormFornTest, CFOPReversoPorEmpresaESubstituidoAoAlterar)
{
    TFormForn &f = AbreTela();
    // A row of the other company, 8101, for the same supplier and the same outgoing code. It must
    // come through the save unchanged.
    ExecutaSQL(QStringLiteral("insert into cfop_reverso values (8101, 8200, 5102, 1403)"));
    Mostra(f, 8200);
    Clica(f.tbAlterar);
    f.PageControl1->SetActivePage(f.TabSheetParametros);
    TPaginaParametroTributacao &p = *f.PaginaCFOP;

    // Empty codes: the messages, nothing added.
    RespondeMensagem(
        dialogs, QStringLiteral("Preencha o CFOP de saída ( informado no XML da nota )."), mrOk);
    EXPECT_FALSE(p.Insere());
    p.EditCodigo->SetText(QStringLiteral("5102"));
    RespondeMensagem(dialogs, QStringLiteral("Preencha o CFOP de Entrada."), mrOk);
    EXPECT_FALSE(p.Insere());

    p.EditReverso->SetText(QStringLiteral("1102"));
    EXPECT_TRUE(p.Insere());
    // Entered again and answered "alter": the same row gets the new entry code.
    p.EditCodigo->SetText(QStringLiteral("5102"));
    RespondeMensagem(dialogs, QStringLiteral("O que deseja fazer?"), mrYes);
    // Called directly, in place of leaving the field. Code 5102 is already in the list, and the
    // Yes loads its entry code, 1102, into the second edit so that it can be changed.
    p.CodigoEncontrado();
    EXPECT_EQ(p.EditReverso->Text(), QStringLiteral("1102"));
    p.EditReverso->SetText(QStringLiteral("1403"));
    EXPECT_TRUE(p.Insere());
    // One row: the second Insere changed the entry code from 1102 to 1403 instead of adding a row,
    // and the row of company 8101 is not part of this list.
    EXPECT_EQ(f.QueryCFOP_Reverso->RecordCount(), 1);
    Clica(f.tbGravar);
    SalvaImagem(f, QStringLiteral("FormFornParametros.png"));
    // Expects one row for each company, both now with 1403: the changed one of 8100 and the
    // untouched one of 8101.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from cfop_reverso where cfoprevforparcod = "
                                   "8200 and cfoprevcfopcod = 5102 and ((cfoprevempparcod = 8100 "
                                   "and cfoprevcfopcodreverso = 1403) or (cfoprevempparcod = 8101 "
                                   "and cfoprevcfopcodreverso = 1403))")),
              2);
    // Counting without conditions makes sure that no further row is left, such as the earlier one
    // with 1102.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from cfop_reverso where cfoprevforparcod = "
                                   "8200")),
              2);
}

TEST_F(FormFornTest, ListagensDeCSTSeguemORegimeDaEmpresaEIPIDivideEm50)
{
    // Three codes that differ in one respect each: 901 is outgoing in regime 9901, 902 outgoing in
    // regime 9902, and 903 entry in regime 9901.
    ExecutaSQL(QStringLiteral("insert into cstpiscofins (cstpiscofinscod, "
                              "cstpiscofins_descricao, cstpiscofins_regtribcod, "
                              "cstpiscofins_nat) values ('901', 'A', 9901, 'S'), ('902', 'B', "
                              "9902, 'S'), ('903', 'C', 9901, 'E')"));
    TFormForn &f = AbreTela();
    // Runs the statement the screen would list for the given edit, with "%" as the search text so
    // that nothing is filtered out, and returns the first column. The codes are trimmed so that
    // padding does not affect the comparison.
    auto codigos = [&f](QObject *edit) {
        QString sql;
        f.MontaSQLLookup(edit, 2, sql);
        TQuery q(&dbvux());
        q.SQL().SetText(sql);
        q.Params()[0].SetAsString(QStringLiteral("%"));
        q.Open();
        QStringList r;
        for (; !q.Eof(); q.Next())
            r << q.Fields(0).AsString().trimmed();
        return r;
    };
    // The current company has regime 9901, so 902 is left out. The first edit lists outgoing codes
    // and the second entry codes, hence 901 against 903.
    EXPECT_EQ(codigos(f.PaginaCST->EditCodigo), QStringList{QStringLiteral("901")});
    EXPECT_EQ(codigos(f.PaginaCST->EditReverso), QStringList{QStringLiteral("903")});
    // For IPI it is the code itself that divides the lists: 50 and above for the outgoing edit,
    // below 50 for the entry edit.
    for (const QString &c : codigos(f.PaginaCSTIPI->EditCodigo))
        EXPECT_GE(c.toInt(), 50);
    for (const QString &c : codigos(f.PaginaCSTIPI->EditReverso))
        EXPECT_LT(c.toInt(), 50);
}

TEST_F(FormFornTest, RelacaoContaTodosEImprimeComParametros)
{
    TFormForn &f = AbreTela();
    // Item 2 takes suppliers whatever their situation. At least the two of SetUp are counted, with
    // no exact number since the table may hold others.
    f.RadioGroupSituacao->SetItemIndex(2);
    f.SelecionaRelacao();
    const int todos = f.QRelFor->RecordCount();
    EXPECT_GE(todos, 2);
    EXPECT_EQ(f.PanelQtde->Caption(),
              QStringLiteral(" Qtde de Fornecedores: ") + QString::number(todos));
    // Item 1 lists the inactive ones: 8201 is there and the active 8200 is not.
    f.RadioGroupSituacao->SetItemIndex(1);
    f.SelecionaRelacao();
    EXPECT_TRUE(f.QRelFor->Locate(QStringLiteral("parcod"), Variant(8201)));
    EXPECT_FALSE(f.QRelFor->Locate(QStringLiteral("parcod"), Variant(8200)));

    TParametrosRave recebidos;
    TDMImpressao::RegistrarProjetoRave(
        QStringLiteral("ListaForSintetico.RAV"),
        [&](TReportCanvas &, const TParametrosRave &p) { recebidos = p; });
    // The function that shows a finished report is static, shared by the whole program. It is
    // replaced by one that does nothing during the print, then put back for the tests that follow.
    const auto mostra = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [](const TReportDocument &) {};
    f.ImprimeRelacao();
    TDMImpressao::MostraRelatorio = mostra;
    EXPECT_EQ(recebidos.Parametro(QStringLiteral("QtdeForn")),
              QString::number(f.QRelFor->RecordCount()));
    // Looks for the " de " of a date written out in Portuguese, so that the check does not depend
    // on the day the test runs.
    EXPECT_TRUE(recebidos.Parametro(QStringLiteral("Data")).contains(QStringLiteral(" de ")));

    // No supplier of the test has type "XX", so the list is empty and printing must stop at the
    // message.
    f.EditRelTipo->SetText(QStringLiteral("XX"));
    f.SelecionaRelacao();
    RespondeMensagem(dialogs, QStringLiteral("Não há nada a ser impresso."), mrOk);
    f.ImprimeRelacao();
}

TEST_F(FormFornTest, HistoricoListaNotaUmaVezSomandoFreteESeguro)
{
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) "
                              "values (9901, 'COMPRA', 'E', 'CO') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (8800, 'PRODUTO')"));
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfopnfcod, nfsta, "
                              "nfcadhorario) values (8100, 8200, 77, 9901, 'NA', now())"));
    // The invoice's code is given by the database, so it is read back in order to write the items.
    const qint64 nf =
        RetornaValorSQL(QStringLiteral("select nfcod from nf where nfparcod = 8200")).AsLargeInt();
    ASSERT_GT(nf, 0);
    // Two items, each with freight 10 and insurance 1. The list of values fills :0 and :1.
    for (int seq : {1, 2})
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfivlfrete, "
                                  "nfivlseguro) values (:0, :1, 8800, 10, 1)"),
                   Variant(QList<Variant>{Variant(nf), Variant(seq)}));
    TFormForn &f = AbreTela();
    Mostra(f, 8200);
    // One invoice with two items must give one row. A plain join would give two; the sums 10 + 10
    // = 20 and 1 + 1 = 2 show that the items were added up.
    ASSERT_EQ(f.QueryNF->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(f.QueryNF->FieldByName(QStringLiteral("frete")).AsFloat(), 20.0);
    EXPECT_DOUBLE_EQ(f.QueryNF->FieldByName(QStringLiteral("seguro")).AsFloat(), 2.0);
    EXPECT_EQ(f.QueryNFI->RecordCount(), 2);
    // The query is closed before its rows are deleted. Items go first, then the invoice, then the
    // product and the operation; these last two are not covered by TearDown.
    f.QueryNF->Close();
    ExecutaSQL(QStringLiteral("delete from nfi where nfiprocod = 8800"));
    ExecutaSQL(QStringLiteral("delete from nf where nfparcod = 8200"));
    ExecutaSQL(QStringLiteral("delete from pro where procod = 8800"));
    ExecutaSQL(QStringLiteral("delete from opnf where opnfcod = 9901"));
}

// The company register's answer for the CNPJ 11.222.333/0001-81, in the given municipality.
void RespondeCNPJ(TServicosConsultaTeste &servicos, const char *municipio)
{
    // CEP and phone come with punctuation, as the service sends them, so that the import has to
    // split and strip them. The municipality is sent by name, not by code, and its name takes the
    // place of %1.
    servicos.RespondeJson(
        "/v1/cnpj/11222333000181",
        QStringLiteral(R"({"cnpj":"11.222.333/0001-81","nome":"FORNECEDOR DA RECEITA LTDA",
        "fantasia":"DA RECEITA","logradouro":"AV BRASIL","numero":"500","complemento":"",
        "cep":"13.000-100","telefone":"(19) 3333-5555","email":"vendas@receita.com.br",
        "bairro":"CENTRO","municipio":"%1","uf":"SP"})")
            .arg(QString::fromUtf8(municipio))
            .toUtf8());
}

// As a user: "&Novo", a 14-digit CNPJ typed opens the company-register dialog on leaving the
// field; its data are imported (Brazil's key as the country), the type and terms typed, saved.
TEST_F(FormFornTest, UsuarioCadastraFornecedorETelaFornecedor)
{
    TServicosConsultaTeste servicos;
    RespondeCNPJ(servicos, "CIDADE DO FORNECEDOR");
    // The import has to find the municipality by the name and state in the answer, so a row with
    // that name is needed; its code 9900005 is what must reach the party.
    ExecutaSQL(QStringLiteral("insert into mun values (9900005, 'CIDADE DO FORNECEDOR', 'SP')"));
    TFormForn &f = AbreTela();
    ExecutaSQL(QStringLiteral("select setval('seq_par', 8419)"));
    Clica(f.tbNovo);
    // Queued before the typing, since the dialog opens when the field loses focus. Inside it the
    // search runs first and fills the edits, then the import button hands the data to the screen.
    dialogs.AnswerForm("TFormConsultaCNPJReceita2", [](TForm &form) {
        auto &dialogo = static_cast<TFormConsultaCNPJReceita2 &>(form);
        EXPECT_EQ(dialogo.Edit_CNPJ->Text(), QStringLiteral("11222333000181"));
        dialogo.bbComsultar->Click();
        EXPECT_EQ(dialogo.Edit_Nome->Text(), QStringLiteral("FORNECEDOR DA RECEITA LTDA"));
        dialogo.bbImportar->Click();
        return mrNone;
    });
    Digita(f.DBEditParCNPJCPF, QStringLiteral("11222333000181"));
    // Moving the focus away is what sets off the lookup.
    f.DBEditParDes->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    TDataSet &p = *f.QueryPar;
    EXPECT_EQ(p.FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("FORNECEDOR DA RECEITA LTDA"));
    // Street and number arrive apart and are joined: "AV BRASIL" and "500" give "AV BRASIL 500".
    // The phone "(19) 3333-5555" is split into area code 19 and number 33335555.
    EXPECT_EQ(p.FieldByName(QStringLiteral("parrua")).AsString(), QStringLiteral("AV BRASIL 500"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("pardddfone")).AsString(), QStringLiteral("19"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("parfone")).AsString(), QStringLiteral("33335555"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("parcep")).AsString(), QStringLiteral("13000100"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("parmuncod")).AsInteger(), 9900005);
    EXPECT_EQ(f.EditMunDes->Text(), QStringLiteral("CIDADE DO FORNECEDOR"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("parpaiscod")).AsInteger(), CodigoPaisBrasil());

    QApplication::setActiveWindow(&f); // after the dialog
    p.FieldByName(QStringLiteral("parierg")).SetAsString(QStringLiteral("ISENTO"));
    Digita(f.DBEditParNro, QStringLiteral("500"));
    // Type RE requires a document, which the CNPJ typed above provides.
    Digita(f.DBEditForTipo, QStringLiteral("RE"));
    Digita(f.DBEditForPze, QStringLiteral("15"));
    Digita(f.DBEditForCpg, QStringLiteral("28;14"));
    f.DBRadioGroupContrICMS->SetItemIndex(0);
    // Saved from the toolbar with the terms still in their edit: they are sorted too.
    QTest::mouseClick(f.DBCheckBoxSimplesNacional, Qt::LeftButton);
    // The focus goes back to the payment terms, so the save starts while that edit still has it:
    // "28;14" must be stored as "14;28" although the field was not left by hand.
    f.DBEditForCpg->SetFocus();
    SalvaImagem(f, QStringLiteral("FormFornFornecedor.png"));
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryForn->State(), dsBrowse);
    // Compares the typed, imported and clicked values in one query. Code 8420 follows from the
    // sequence set to 8419, and the two 'S' values come from the radio group's item 0 and the
    // check box.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from forn join par on parcod = forparcod "
                                   "where forparcod = 8420 and fortforcod = 'RE' and parcnpjcpf "
                                   "= '11222333000181' and forcpg = '14;28' and parpaiscod = 1 "
                                   "and parmuncod = 9900005 and parnro = '500' and parcontricms "
                                   "= 'S' and forn_simplesnacional = 'S'")),
              1);
}

// Leaving the CEP: the address of a new supplier's CEP in capitals, never over a typed street.
TEST_F(FormFornTest, ConsultaCEPPreencheEnderecoSemSobrescreverRua)
{
    TServicosConsultaTeste servicos;
    // One CEP has an answer, and it names the municipality by code 9900001, which SetUp wrote as
    // CAMPINAS.
    servicos.RespondeXml("/ws/13000100/xml/", TServicosConsultaTeste::RespostaXml("9900001"));
    TFormForn &f = AbreTela();
    Clica(f.tbNovo);
    Digita(f.DBEditParCEP, QStringLiteral("13000100"));
    f.DBEditParDes->SetFocus();
    TDataSet &p = *f.QueryPar;
    EXPECT_EQ(p.FieldByName(QStringLiteral("parrua")).AsString(), QStringLiteral("PRAÇA DA SÉ"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("parbai")).AsString(), QStringLiteral("SÉ"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("parmuncod")).AsInteger(), 9900001);
    EXPECT_EQ(f.EditMunDes->Text(), QStringLiteral("CAMPINAS"));

    QApplication::setActiveWindow(&f); // after the wait window
    // With a street already filled in, leaving a different CEP must keep it.
    p.FieldByName(QStringLiteral("parrua")).SetAsString(QStringLiteral("RUA DIGITADA"));
    Digita(f.DBEditParCEP, QStringLiteral("13000101"));
    f.DBEditParDes->SetFocus();
    EXPECT_EQ(p.FieldByName(QStringLiteral("parrua")).AsString(), QStringLiteral("RUA DIGITADA"));
    // One request in total: for the second CEP the service was not even asked.
    EXPECT_EQ(servicos.Pedidos().size(), 1);
}

// As a user on "Parâmetros de Tributação": a new supplier cannot take reverse codes; a saved one
// gets an invoice CFOP typed with its entry CFOP, both described, added by "Inserir" and saved.
TEST_F(FormFornTest, UsuarioDigitaCFOPReverso)
{
    TFormForn &f = AbreTela();
    f.PageControl1->SetActivePage(f.TabSheetParametros);
    TPaginaParametroTributacao &p = *f.PaginaCFOP;
    NovoFornecedor(f, QStringLiteral("SE"), QStringLiteral("*"));
    RespondeMensagem(dialogs, QStringLiteral("É necessário primeiro gravar o fornecedor."), mrOk);
    p.EditCodigo->SetFocus();
    // The key must bring up the message and leave the edit empty, since a supplier that is not
    // saved yet has no code to tie the row to.
    QTest::keyClick(p.EditCodigo, Qt::Key_5);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(p.EditCodigo->Text().isEmpty());
    // The unsaved supplier is given up before an existing one is loaded for the second half.
    f.QueryPar->Cancel();

    Mostra(f, 8200);
    Clica(f.tbAlterar);
    p.EditCodigo->SetFocus();
    QTest::keyClicks(p.EditCodigo, QStringLiteral("5102"));
    p.EditReverso->SetFocus();
    // The description is read from the table and not written here, because SetUp leaves a CFOP
    // that is already there as it is, and its text may then differ.
    auto descricao = [](int cfop) {
        return RetornaValorSQL(QStringLiteral("select cfopdes from cfop where cfopcod = :0"),
                               Variant(cfop))
            .AsString();
    };
    EXPECT_EQ(p.EditCodigoDes->Text(), descricao(5102));
    QTest::keyClicks(p.EditReverso, QStringLiteral("1102"));
    // Clicking from code does not move the focus, so it is moved by hand first; leaving the edit
    // is what fills in the description.
    p.bbInserir->setFocus();
    EXPECT_EQ(p.EditReversoDes->Text(), descricao(1102));
    p.bbInserir->Click();
    // After a successful insertion the edits are emptied for the next pair.
    EXPECT_TRUE(p.EditCodigo->Text().isEmpty());
    EXPECT_EQ(f.QueryCFOP_Reverso->RecordCount(), 1);
    Clica(f.tbGravar);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from cfop_reverso where cfoprevempparcod = "
                                   "8100 and cfoprevforparcod = 8200 and cfoprevcfopcod = 5102 "
                                   "and cfoprevcfopcodreverso = 1102")),
              1);
}

// A blank in the representatives grid lists the representatives; the chosen one is added with
// its name and phones.
TEST_F(FormFornTest, ListagemDeRepresentantesNaGrade)
{
    TFormForn &f = AbreTela();
    Mostra(f, 8200);
    Clica(f.tbAlterar);
    f.PageControl1->SetActivePage(f.TabSheetRepresentantes);
    // The listing is answered by locating 8301, the representative this supplier does not have
    // yet, and calling the grid's double-click handler, which makes the choice.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        EXPECT_TRUE(d.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(8301)));
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    f.DBGridRep->setFocus();
    // Insert starts a new row; the blank typed in it then opens the listing.
    QTest::keyClick(f.DBGridRep, Qt::Key_Insert);
    QTest::keyClick(f.DBGridRep, Qt::Key_Space);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.QFornRep->FieldByName(QStringLiteral("fornrep_repparcod")).AsInteger(), 8301);
    EXPECT_EQ(f.QFornRep->FieldByName(QStringLiteral("rep_des")).AsString(),
              QStringLiteral("REPRESENTANTE DOIS"));
    Clica(f.tbGravar);
    // 8300 from SetUp and the 8301 just added.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from fornrep where fornrep_forparcod = 8200")),
              2);
}

// As a user in the representatives grid: a code typed and its column left is described; one
// that is no representative opens the listing, whose choice takes its place, and giving the
// listing up keeps the cursor in the code cell.
TEST_F(FormFornTest, CodigoDeRepresentanteDigitadoNaGrade)
{
    TFormForn &f = AbreTela();
    Mostra(f, 8200);
    Clica(f.tbAlterar);
    f.PageControl1->SetActivePage(f.TabSheetRepresentantes);
    TDBGrid *grid = f.DBGridRep;
    TDataSet &rep = *f.QFornRep;
    int colunaCodigo = -1;
    // The column is looked up by its field name, so the test does not depend on the order of the
    // grid's columns.
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns()[i]->FieldName() == QLatin1String("fornrep_repparcod"))
            colunaCodigo = i;
    // Stops the test here when the column is missing; with -1 the steps below would select no
    // valid column.
    ASSERT_GE(colunaCodigo, 0);

    enum Listagem { Nenhuma, Escolhe8301, Desiste };
    const struct
    {
        const char *digitado;
        Listagem listagem;
        int codigo;
        const char *nome;
        bool saiDaColuna;
    } casos[] = {
        {"8301", Nenhuma, 8301, "REPRESENTANTE DOIS", true},
        {"9999", Escolhe8301, 8301, "REPRESENTANTE DOIS", true},
        {"9999", Desiste, 9999, "", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + ", listagem " + std::to_string(c.listagem));
        // An answer is queued just for the cases that should open the listing; the known code 8301
        // has to pass without one.
        if (c.listagem == Escolhe8301)
            dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
                auto &d = dynamic_cast<TFormL &>(form);
                // Finding 8300 as well shows that the listing is not narrowed to the code typed;
                // the second Locate leaves 8301 as the row to choose.
                EXPECT_TRUE(d.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(8300)));
                EXPECT_TRUE(d.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(8301)));
                d.DBGridBDblClick(d.DBGridB);
                return mrNone;
            });
        else if (c.listagem == Desiste)
            dialogs.AnswerForm("TFormL", mrCancel);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        grid->SetSelectedIndex(colunaCodigo);
        const QString digitado = QString::fromLatin1(c.digitado);
        TypeText(grid, digitado.left(1)); // the first key opens the cell's editor
        // Once open, the cell's editor has the focus, so the rest of the code goes to it and not
        // to the grid.
        TypeText(QApplication::focusWidget(), digitado.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(rep.FieldByName(QStringLiteral("fornrep_repparcod")).AsInteger(), c.codigo);
        EXPECT_EQ(rep.FieldByName(QStringLiteral("rep_des")).AsString(),
                  QString::fromLatin1(c.nome));
        EXPECT_EQ(grid->SelectedIndex() != colunaCodigo, c.saiDaColuna);
        // The editor is closed and the row dropped without being posted, so the next round starts
        // from the same list.
        grid->SetEditorMode(false);
        rep.Cancel();
    }
}

// "Consultar" on a supplier of another country: the import makes it Brazilian and the country's
// name follows; the dialog closed without importing leaves both as they were.
TEST_F(FormFornTest, ImportacaoDaReceitaAtualizaONomeDoPais)
{
    TServicosConsultaTeste servicos;
    RespondeCNPJ(servicos, "CAMPINAS");
    ExecutaSQL(QStringLiteral("insert into pais (paiscod, paisdes) values (9901, 'PAIS DE FORA')"));
    ExecutaSQL(QStringLiteral("update par set parpaiscod = 9901, parcnpjcpf = '11222333000181' "
                              "where parcod = 8200"));
    // Read from the table so that the test does not fix the spelling. It must not be empty, or the
    // comparison of names below would prove nothing.
    const QString brasil =
        RetornaValorSQL(QStringLiteral("select paisdes from pais where paiscod = :0"),
                        Variant(CodigoPaisBrasil()))
            .AsString();
    ASSERT_FALSE(brasil.isEmpty());
    TFormForn &f = AbreTela();
    const struct
    {
        bool importa;
        int pais;
        QString nome;
    } casos[] = {{false, 9901, QStringLiteral("PAIS DE FORA")}, {true, CodigoPaisBrasil(), brasil}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.importa);
        Mostra(f, 8200);
        Clica(f.tbAlterar);
        EXPECT_EQ(f.EditPaisDes->Text(), QStringLiteral("PAIS DE FORA"));
        dialogs.AnswerForm("TFormConsultaCNPJReceita2", [&c](TForm &form) -> TModalResult {
            if (!c.importa)
                return mrCancel;
            auto &dialogo = static_cast<TFormConsultaCNPJReceita2 &>(form);
            dialogo.bbComsultar->Click();
            dialogo.bbImportar->Click();
            return mrNone;
        });
        f.bbConsultar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("parpaiscod")).AsInteger(), c.pais);
        EXPECT_EQ(f.EditPaisDes->Text(), c.nome);
        // The municipality is the same in both rounds, since the service's answer also names
        // CAMPINAS in SP.
        EXPECT_EQ(f.EditMunDes->Text(), QStringLiteral("CAMPINAS"));
        f.QueryPar->Cancel();
    }
}

// Esc while editing asks; "Não" keeps the edit, "Sim" gives it up; Esc while browsing closes.
TEST_F(FormFornTest, EscDesisteDaEdicaoOuFechaATela)
{
    TFormForn &f = AbreTela();
    Mostra(f, 8200);
    Clica(f.tbAlterar);
    Digita(f.DBEditParFan, QStringLiteral("OUTRO NOME"));
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    QTest::keyClick(f.DBEditParFan, Qt::Key_Escape);
    // After "Não" both the state and the text not yet saved must be as they were.
    EXPECT_EQ(f.QueryPar->State(), dsEdit);
    EXPECT_EQ(f.DBEditParFan->Text(), QStringLiteral("OUTRO NOME"));
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(f.DBEditParFan, Qt::Key_Escape);
    EXPECT_EQ(f.QueryPar->State(), dsBrowse);
    EXPECT_EQ(f.QueryForn->State(), dsBrowse);
    // "UM" is the stored name: giving up restores the values of the party, and both datasets are
    // back to browsing.
    EXPECT_EQ(f.DBEditParFan->Text(), QStringLiteral("UM"));
    EXPECT_TRUE(f.tbImprimir->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    QTest::keyClick(f.DBEditParFan, Qt::Key_Escape);
    // The closed screen is destroyed by a deferred delete, which normally waits for the event
    // loop. Sending those events here makes it happen now, and the pointer to the screen must then
    // be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormForn.isNull());
}

// "Exportar" hands the list to the export dialog, named after the list and the server's time.
TEST_F(FormFornTest, ExportaRelacaoComNomeEData)
{
    TFormForn &f = AbreTela();
    f.RadioGroupSituacao->SetItemIndex(2);
    f.SelecionaRelacao();
    dialogs.AnswerForm("TFormExportaArq", [&f](TForm &form) -> TModalResult {
        auto &exporta = dynamic_cast<TFormExportaArq &>(form);
        // The dialog must be given the very dataset of the list on the screen, not another query.
        EXPECT_EQ(exporta.DataSet(), f.QRelFor);
        // The folder is cut off, since it can differ from one machine to another. The name must be
        // the list's name, a blank, a day-month-year date with hyphens, another blank and six
        // digits for the time.
        const QString nome = QFileInfo(exporta.NomeArquivo()).fileName();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Relacao_de_fornecedores "
                                                      "\\d\\d-\\d\\d-\\d{4} \\d{6}$"))
                        .match(nome)
                        .hasMatch())
            << nome.toStdString();
        // Cancelled, because the test is about what the dialog is handed and not about the export
        // itself.
        return mrCancel;
    });
    f.bbExportarRel->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
