/*
 * Builds the filter forms of five financial reports and writes the chosen values into a report
 * request. Each constructor creates the fields and stores their pointers, and Parametros reads
 * them back when the request is put together, so the two have to be changed in step. The first two
 * statements and the titles' history send their dates through one local helper, while the other
 * two forms hand their whole date group to the request. Combo positions are sent as numbers whose
 * base, 0 or 1, varies from one parameter to the next.
 */
#include "reports/FormRelFinanceiro.h"

#include "core/listings/CriadorLookup.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"

// These become null on their own once the form they point to is destroyed, so a null here means
// that there is no live form to reuse.
QPointer<TFormRelDemonstrativoConta> FormRelDemonstrativoConta;
QPointer<TFormRelDemFluxoCaixa> FormRelDemFluxoCaixa;
QPointer<TFormRelDebCred> FormRelDebCred;
QPointer<TFormRelHistTitulos> FormRelHistTitulos;
QPointer<TFormRelFatXFinanceiro> FormRelFatXFinanceiro;

namespace {

// The period of the statements: "De" and "Até" without "Qualquer data".
void Periodo(TPedidoRelatorio &p, const TGrupoDataRel &g)
{
    // Sends both dates unconditionally, so a form with a "Qualquer data" flag must send that flag
    // itself. Inside the forms the member Periodo hides this function, which is why they call it
    // as ::Periodo; names of the unnamed namespace can be reached that way.
    p.Data(QStringLiteral("P_DTDE"), g.De->Date());
    p.Data(QStringLiteral("P_DTATE"), g.Ate->Date());
}

} // namespace

// --- account statement -----------------------------------------------------------------------

TFormRelDemonstrativoConta::TFormRelDemonstrativoConta(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelDemonstrativoConta"),
                   QStringLiteral("Relatório Demonstrativo de Conta"),
                   QStringLiteral("RELATÓRIO DEMONSTRATIVO DE CONTA"))
{
    // Created without the "Qualquer data" box, so the statement goes out with both ends of the
    // period and no flag to lift them.
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditGC =
        Codigo(QStringLiteral("Grupo de Conta"), QStringLiteral("EditGC"), TLookupRel::GrupoConta);
    EditConta = Codigo(QStringLiteral("Conta Gerencial"), QStringLiteral("EditConta"),
                       TLookupRel::ContaAtiva);
    cbApresentacao =
        Combo(QStringLiteral("Apresentação"), QStringLiteral("cbApresentacao"),
              {QStringLiteral("Grupo de Conta"), QStringLiteral("Classificação de Conta")});
}

TFormRelDemonstrativoConta::~TFormRelDemonstrativoConta() = default;

void TFormRelDemonstrativoConta::Parametros(TPedidoRelatorio &p) const
{
    ::Periodo(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_GRUPOCONTA"), EditGC);
    p.Edit(QStringLiteral("P_CONTA"), EditConta);
    // Sent as the plain position: "Grupo de Conta" is 0 and "Classificação de Conta" is 1.
    p.Indice(QStringLiteral("P_APR"), cbApresentacao->ItemIndex());
}

// --- cash flow -------------------------------------------------------------------------------

TFormRelDemFluxoCaixa::TFormRelDemFluxoCaixa(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelDemFluxoCaixa"),
                   QStringLiteral("Relatório Demonstrativo de Fluxo de Caixa"),
                   QStringLiteral("RELATÓRIO DEMONSTRATIVO DE FLUXO DE CAIXA"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    cbApresentacao =
        Combo(QStringLiteral("Apresentação"), QStringLiteral("cbApresentacao"),
              {QStringLiteral("Por Dia"), QStringLiteral("Por Mês"), QStringLiteral("Por Ano")});
}

TFormRelDemFluxoCaixa::~TFormRelDemFluxoCaixa() = default;

void TFormRelDemFluxoCaixa::Parametros(TPedidoRelatorio &p) const
{
    ::Periodo(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    // The same parameter name as in the account statement, but counted from 1 here: "Por Dia" is
    // 1, "Por Mês" 2 and "Por Ano" 3. Dropping the added one would turn a monthly request into a
    // daily one.
    p.Indice(QStringLiteral("P_APR"), cbApresentacao->ItemIndex(), 1);
}

// --- debit/credit ----------------------------------------------------------------------------

TFormRelDebCred::TFormRelDebCred(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelDebCred"),
                   QStringLiteral("Relatório de Débito/Crédito"),
                   QStringLiteral("RELATÓRIO DE DÉBITO/CRÉDITO"))
{
    Emissao = GrupoData(QStringLiteral("Dt.Emissão"), QString());
    // Applies to the group just created, so it has to follow GrupoData.
    NaoPreenche(Emissao);
    EditSup =
        Codigo(QStringLiteral("Supervisor"), QStringLiteral("EditSup"), TLookupRel::Supervisor);
    EditRCA =
        Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"), TLookupRel::Representante);
    cbOrdem =
        Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
              {QStringLiteral("Dt.Base"), QStringLiteral("Vendedor"), QStringLiteral("Saldo")});
}

TFormRelDebCred::~TFormRelDebCred() = default;

void TFormRelDebCred::Parametros(TPedidoRelatorio &p) const
{
    // Hands over the whole group rather than two separate dates, so the request can also take
    // account of its "Qualquer data" box, which ::Periodo would ignore.
    p.GrupoData(QString(), Emissao);
    p.Edit(QStringLiteral("P_SUP"), EditSup);
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
    // The order combo travels as P_CLASSIF, not P_ORDEM, and counts from 1: "Dt.Base" is 1 and
    // "Saldo" is 3.
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex(), 1);
}

// --- titles' history -------------------------------------------------------------------------

TFormRelHistTitulos::TFormRelHistTitulos(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelHistTitulos"),
                   QStringLiteral("Histórico de Títulos"), QStringLiteral("HISTÓRICO DE TÍTULOS"))
{
    // The default arguments give this group its "Qualquer data" box. Parametros dereferences
    // Periodo.Qualquer, so creating the group without it would break the request.
    Periodo = GrupoData(QStringLiteral("Período"), QString());
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditCli = Codigo(QStringLiteral("Parceiro"), QStringLiteral("EditCli"),
                     TLookupRel::ParceiroHistorico);
    EditTcCod =
        Codigo(QStringLiteral("Cobrança"), QStringLiteral("EditTcCod"), TLookupRel::TipoCobranca);
    EditDoc = Texto(QStringLiteral("Documento"), QStringLiteral("EditDoc"));
    EditNossoNum = Texto(QStringLiteral("Nosso Número"), QStringLiteral("EditNossoNum"));
    EditNumTitulo = Texto(QStringLiteral("Título"), QStringLiteral("EditNumTitulo"), 90);
    EditParc = Texto(QStringLiteral("Parcela"), QStringLiteral("EditParc"), 60);
}

TFormRelHistTitulos::~TFormRelHistTitulos() = default;

void TFormRelHistTitulos::Parametros(TPedidoRelatorio &p) const
{
    ::Periodo(p, Periodo);
    // The two dates have already been written above, ticked or not. This flag is what tells the
    // report that the period was meant to be open, so the dates alone do not describe the user's
    // choice.
    p.Texto(QStringLiteral("P_DTQD"),
            Periodo.Qualquer->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_TC"), EditTcCod);
    p.Edit(QStringLiteral("P_DOC"), EditDoc);
    p.Edit(QStringLiteral("P_NOSSONUM"), EditNossoNum);
    p.Edit(QStringLiteral("P_TITULO"), EditNumTitulo);
    p.Edit(QStringLiteral("P_PARC"), EditParc);
}

// --- billed versus financial -----------------------------------------------------------------

TFormRelFatXFinanceiro::TFormRelFatXFinanceiro(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelFatXFinanceiro"),
                   QStringLiteral("Relatório - Faturado X Financeiro"),
                   QStringLiteral("RELATÓRIO - FATURADO X FINANCEIRO"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {QStringLiteral("Dt. Emissão")},
                        QStringLiteral("ComboData"));
    // The box that came with the group gets this form's own object name and caption. Both calls
    // rely on the group having been created with the box.
    Periodo.Qualquer->setObjectName(QStringLiteral("CheckQData"));
    Periodo.Qualquer->SetCaption(QStringLiteral("Qualquer Data"));
    // The company can be a list, so the companion edit is kept too; Parametros passes the pair to
    // Lista. The fiscal operation below works the same way.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"),
                     TLookupRel::EmpresaUsuario, true, &EditEmpDes);
    EditFornCod =
        Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditFornCod"), TLookupRel::Fornecedor);
    EditGrupoCliCod = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCliCod"),
                             TLookupRel::GrupoCliente);
    EditOpnfCod = Codigo(QStringLiteral("Operação Fiscal"), QStringLiteral("EditOpnfCod"),
                         TLookupRel::OperacaoFiscal, true, &EditOpnfDes);
    // Keeps no companion edit, unlike the company and the fiscal operation, because its codes are
    // read from the lookup object instead. Both this constructor and Parametros find that object
    // as a child of the edit and use it without a null test, so the field must remain one created
    // with a lookup.
    EditTipoOpnfCod = Codigo(QStringLiteral("Tipo de Operação"), QStringLiteral("EditTipoOpnfCod"),
                             TLookupRel::TipoOperacao, true);
    // Operation types are letter codes.
    EditTipoOpnfCod->findChild<TCriadorLookup *>()->SetFiltrarNumeros(false);
    Editpar =
        Codigo(QStringLiteral("Parceiro"), QStringLiteral("Editpar"), TLookupRel::ParceiroAtivo);
    EditTCCod = Codigo(QStringLiteral("Cobrança"), QStringLiteral("EditTCCod"),
                       TLookupRel::TipoCobrancaBaixa);
    EditPPCod = Codigo(QStringLiteral("Plano de Pagamento"), QStringLiteral("EditPPCod"),
                       TLookupRel::PlanoPagamento);
    Editnfnum = Texto(QStringLiteral("Nota Fiscal"), QStringLiteral("Editnfnum"), 100);
    EditSerie = Texto(QStringLiteral("Série"), QStringLiteral("EditSerie"), 60);
    EditNFEspecie = Texto(QStringLiteral("Espécie"), QStringLiteral("EditNFEspecie"), 60);
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Data Emissão"), QStringLiteral("Parceiro"),
                     QStringLiteral("Carregamento")});
    // "Carregamento": a loading looked up by its code; the request does not send it.
    EditCarCod = Codigo(QStringLiteral("Carregamento"), QStringLiteral("EditCarCod"),
                        TLookupRel::Carregamento);
    // Sent as P_NFSTA by plain position: "Não Excluídas" is 0 and "Excluídas" is 1.
    RGEx = Radio(QStringLiteral("Mostrar"), QStringLiteral("RGEx"),
                 {QStringLiteral("Não Excluídas"), QStringLiteral("Excluídas")});
}

TFormRelFatXFinanceiro::~TFormRelFatXFinanceiro() = default;

void TFormRelFatXFinanceiro::Parametros(TPedidoRelatorio &p) const
{
    // Passes the group together with its date type combo, which here holds the single choice "Dt.
    // Emissão".
    p.GrupoDataTipo(QString(), Periodo, 0);
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    p.Edit(QStringLiteral("P_FORN"), EditFornCod);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCliCod);
    // Counts from 1, so "Data Emissão" goes as 1 and "Carregamento" as 3. That last one is only a
    // sort order and has nothing to do with the loading field of the same caption.
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
    p.Lista(QStringLiteral("P_OPNF"), EditOpnfCod, EditOpnfDes);
    // The operation types as a quoted list: "'0'" for none, "'0'," before a single code.
    const QString tipos = EditTipoOpnfCod->findChild<TCriadorLookup *>()->CodigosSQLIn();
    // Tells the report whether the type filter is open: "S" when no type was picked, "N" when the
    // list in P_TOPNF applies. The two parameters are derived from the same string and must stay
    // in agreement.
    p.Texto(QStringLiteral("P_TOPNFA"),
            tipos.isEmpty() ? QStringLiteral("S") : QStringLiteral("N"));
    // Three cases. No type gives '0', which keeps the list from being empty. One type, say 'A',
    // gives '0','A'. Several, say 'A' and 'B', go as the lookup returns them, with no '0' in
    // front. The last two are told apart by the text shown in the edit, so the comparison depends
    // on the exact word "VÁRIOS", accent and capitals included.
    p.Texto(QStringLiteral("P_TOPNF"), tipos.isEmpty() ? QStringLiteral("'0'")
                                       : EditTipoOpnfCod->Text() == QStringLiteral("VÁRIOS")
                                           ? tipos
                                           : QStringLiteral("'0',") + tipos);
    p.Edit(QStringLiteral("P_PAR"), Editpar);
    p.Edit(QStringLiteral("P_COB"), EditTCCod);
    p.Edit(QStringLiteral("P_PLPG"), EditPPCod);
    p.Indice(QStringLiteral("P_NFSTA"), RGEx->ItemIndex());
    p.Edit(QStringLiteral("P_NF"), Editnfnum);
    p.Edit(QStringLiteral("P_SERIE"), EditSerie);
    p.Edit(QStringLiteral("P_ESPECIE"), EditNFEspecie);
}
