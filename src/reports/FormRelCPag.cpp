/*
 * Builds four payables request screens, each of which lays out its filters in the constructor and
 * writes them as named parameters in Parametros. Three of them derive from TFormRelCPagBase, whose
 * constructor arguments set what differs between them, and they start Parametros with
 * ParametrosComuns before adding their own. The summary screen stands apart on TFormRelBase and
 * writes its whole request itself. Combos and radio groups travel as positions, so the order of
 * their items is part of what the report receives.
 */
#include "reports/FormRelCPag.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"

// A QPointer turns null when its form is destroyed, so test it before use instead of assuming the
// last form still exists.
QPointer<TFormRelCPagQuitado> FormRelCPagQuitado;
QPointer<TFormRelCPagResumo> FormRelCPagResumo;
QPointer<TFormRelCPagCentroCusto> FormRelCPagCentroCusto;
QPointer<TFormRelCPagGrupoConta> FormRelCPagGrupoConta;

namespace {

// "Contas a Pagar": every payable, approved ones or pending ones.
const QStringList kSituacoesConta = {QStringLiteral("Todas"), QStringLiteral("Aprovadas"),
                                     QStringLiteral("Pendentes")};

} // namespace

// --- the shared filters ----------------------------------------------------------------------

TFormRelCPagBase::TFormRelCPagBase(QWidget *parent, const QString &nomeObjeto,
                                   const QString &titulo, bool parceiroMulti,
                                   TLookupRel centroCusto, const QString &funcionario,
                                   const QStringList &agrupamentos)
    : TFormRelBase(parent, nomeObjeto, titulo, titulo.toUpper())
{
    // The position in this list travels as P_TPDT1, so new date types belong at the end and the
    // existing ones must keep their places.
    Data1 = GrupoData(QStringLiteral("Período"), QStringLiteral("1"),
                      {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Vencimento"),
                       QStringLiteral("Dt.Lançamento")},
                      QStringLiteral("cbTipoDt1"));
    // The empty label leaves this row as a continuation of "Período"; its suffix "2" keeps its
    // parameters apart from those of the first group.
    Data2 = GrupoData(QString(), QStringLiteral("2"),
                      {QStringLiteral("Dt.Pagamento"), QStringLiteral("Dt.Baixa")},
                      QStringLiteral("cbTipoDt2"));
    // The description edit is kept because Lista needs it later: "VÁRIOS" shown there is what
    // tells several chosen companies from one code.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    // The description edit is kept even when parceiroMulti is false, since ParametrosComuns passes
    // it to Lista for all three screens.
    EditPar = Codigo(QStringLiteral("Parceiro"), QStringLiteral("EditPar"),
                     TLookupRel::ParceiroPagar, parceiroMulti, &EditParDes);
    EditCob =
        Codigo(QStringLiteral("Cobrança"), QStringLiteral("EditCob"), TLookupRel::TipoCobranca);
    // The caption changes with the screen (write-off or entry employee), while the object name and
    // the parameter P_FUNCBAI stay the same.
    EditFuncB = Codigo(funcionario, QStringLiteral("EditFuncB"), TLookupRel::Funcionario);
    EditCXB = Codigo(QStringLiteral("Caixa da Baixa"), QStringLiteral("EditCXB"), TLookupRel::Caixa,
                     true, &EditCXBDes);
    EditConta = Codigo(QStringLiteral("Conta Gerencial"), QStringLiteral("EditConta"),
                       TLookupRel::Conta, true, &EditContaDes);
    EditCentroCustoCod = Codigo(QStringLiteral("Centro de Custo"),
                                QStringLiteral("EditCentroCustoCod"), centroCusto);
    EditNF = Texto(QStringLiteral("Nota Fiscal"), QStringLiteral("EditNF"), 100);
    EditDocCheque = Texto(QStringLiteral("Doc/Cheque"), QStringLiteral("EditDocCheque"));
    // Leaving the field turns "12,5" into "12.5", the form in which ParametrosComuns then wraps it
    // as a pattern.
    EditValor = Valor(QStringLiteral("Valor"), QStringLiteral("EditValor"));
    EditObs = Texto(QStringLiteral("Observação"), QStringLiteral("EditObs"), 200);
    EditNfIni = Texto(QStringLiteral("Notas Entre:"), QStringLiteral("EditNfIni"), 90);
    EditNfFim = Texto(QStringLiteral("e"), QStringLiteral("EditNfFim"), 90);
    // With an empty list cbAgrup keeps the null of its declaration, which ParametrosComuns tests
    // before reading it.
    if (!agrupamentos.isEmpty())
        cbAgrup = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"), agrupamentos);
    // P_CLASSIF carries the bare position: "N.Fiscal" is 0 and "Cliente" is 5.
    cbOrdem =
        Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
              {QStringLiteral("N.Fiscal"), QStringLiteral("Dt.Emi"), QStringLiteral("Dt.Venc"),
               QStringLiteral("Dt.Pag"), QStringLiteral("Dt.Bai"), QStringLiteral("Cliente")});
    cbClassifOrdem = Check(QStringLiteral("Crescente"), QStringLiteral("cbClassifOrdem"), true);
}

// Parameters keep the order in which they are added, and that order differs from the one on
// screen: the cost centre, for instance, comes after the sorting. The derived screens append
// theirs after P_NOTAFIM.
void TFormRelCPagBase::ParametrosComuns(TPedidoRelatorio &p) const
{
    // Nothing is added to the index here, so "Dt.Emissão" travels as 0, "Dt.Vencimento" as 1 and
    // "Dt.Lançamento" as 2.
    p.GrupoDataTipo(QStringLiteral("1"), Data1, 0);
    // One is added here, unlike the first group: "Dt.Pagamento" travels as 1 and "Dt.Baixa" as 2.
    p.GrupoDataTipo(QStringLiteral("2"), Data2, 1);
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    p.Lista(QStringLiteral("P_PAR"), EditPar, EditParDes);
    p.Edit(QStringLiteral("P_TC"), EditCob);
    p.Edit(QStringLiteral("P_FUNCBAI"), EditFuncB);
    p.Lista(QStringLiteral("P_CXB"), EditCXB, EditCXBDes);
    // The cost-centre screen has no grouping combo; without this test its request would read
    // through a null pointer.
    if (cbAgrup)
        p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    p.Lista(QStringLiteral("P_CONTA"), EditConta, EditContaDes);
    p.Edit(QStringLiteral("P_NF"), EditNF);
    p.Edit(QStringLiteral("P_DOCNUM"), EditDocCheque);
    // Sent as a "contains" pattern, not as an equality: 12.5 travels as "%12.5%" and so also finds
    // 112.50. An empty field sends "0".
    p.Padrao(QStringLiteral("P_VL"), EditValor);
    p.Padrao(QStringLiteral("P_OBS"), EditObs);
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
    // The box starts checked, so an untouched screen asks for "A"; clearing it sends "D".
    p.Marca(QStringLiteral("P_CLASSIFORDEM"), cbClassifOrdem, QStringLiteral("A"),
            QStringLiteral("D"));
    p.Edit(QStringLiteral("P_CC"), EditCentroCustoCod);
    p.Edit(QStringLiteral("P_NOTAINI"), EditNfIni);
    p.Edit(QStringLiteral("P_NOTAFIM"), EditNfFim);
}

// --- paid ------------------------------------------------------------------------------------

TFormRelCPagQuitado::TFormRelCPagQuitado(QWidget *parent)
    : TFormRelCPagBase(parent, QStringLiteral("FormRelCPagQuitado"),
                       QStringLiteral("Relatório de Contas a Pagar Quitado"), true,
                       TLookupRel::CentroCustoAtivo, QStringLiteral("Funcionário da Baixa"),
                       {QStringLiteral("Geral"), QStringLiteral("Dt.Pagamento"),
                        QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Emissão"),
                        QStringLiteral("Cobrança"), QStringLiteral("Fornecedor"),
                        QStringLiteral("Conta Gerencial"), QStringLiteral("Grupo Conta"),
                        QStringLiteral("Centro de Custo")})
{
    // These two rows follow the shared ones, because the base constructor has already run.
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    EditGC = Codigo(QStringLiteral("Grupo de Conta"), QStringLiteral("EditGC"),
                    TLookupRel::GrupoConta, true, &EditGCDes);
}

TFormRelCPagQuitado::~TFormRelCPagQuitado() = default;

void TFormRelCPagQuitado::Parametros(TPedidoRelatorio &p) const
{
    // The shared parameters come first, so the two added below close the request.
    ParametrosComuns(p);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Lista(QStringLiteral("P_GRUPOCONTA"), EditGC, EditGCDes);
}

// --- by cost centre --------------------------------------------------------------------------

TFormRelCPagCentroCusto::TFormRelCPagCentroCusto(QWidget *parent)
    : TFormRelCPagBase(parent, QStringLiteral("FormRelCPagCentroCusto"),
                       QStringLiteral("Relatório de Contas a Pagar por Centro de Custo"), false,
                       TLookupRel::CentroCusto, QStringLiteral("Funcionário do Lançamento"), {})
{
    // "Centro de Custo do Rateio": the first and last split centre.
    EditCCRIni =
        Texto(QStringLiteral("Centro de Custo do Rateio"), QStringLiteral("EditCCRIni"), 90);
    // The split range is a filter of its own, sent as P_CCRINI and P_CCRFIM beside the single
    // centre of P_CC.
    EditCCRFim = Texto(QStringLiteral("até"), QStringLiteral("EditCCRFim"), 90);
    rgSitConta =
        Radio(QStringLiteral("Contas a Pagar"), QStringLiteral("rgSitConta"), kSituacoesConta);
}

TFormRelCPagCentroCusto::~TFormRelCPagCentroCusto() = default;

void TFormRelCPagCentroCusto::Parametros(TPedidoRelatorio &p) const
{
    ParametrosComuns(p);
    // Position in kSituacoesConta: 0 for all, 1 for approved, 2 for pending. The account-group
    // screen uses the same list, so a reordering changes both requests.
    p.Indice(QStringLiteral("P_SITCONTA"), rgSitConta->ItemIndex());
    p.Edit(QStringLiteral("P_CCRINI"), EditCCRIni);
    p.Edit(QStringLiteral("P_CCRFIM"), EditCCRFim);
}

// --- by account group ------------------------------------------------------------------------

TFormRelCPagGrupoConta::TFormRelCPagGrupoConta(QWidget *parent)
    : TFormRelCPagBase(parent, QStringLiteral("FormRelCPagGrupoConta"),
                       QStringLiteral("Relatório de Contas a Pagar por Grupo de Contas"), false,
                       TLookupRel::CentroCusto, QStringLiteral("Funcionário do Lançamento"),
                       {QStringLiteral("Centro Custo"), QStringLiteral("Centro Custo nv1"),
                        QStringLiteral("Centro Custo nv2")})
{
    rgSitConta =
        Radio(QStringLiteral("Contas a Pagar"), QStringLiteral("rgSitConta"), kSituacoesConta);
}

TFormRelCPagGrupoConta::~TFormRelCPagGrupoConta() = default;

void TFormRelCPagGrupoConta::Parametros(TPedidoRelatorio &p) const
{
    ParametrosComuns(p);
    p.Indice(QStringLiteral("P_SITCONTA"), rgSitConta->ItemIndex());
}

// --- summary ---------------------------------------------------------------------------------

TFormRelCPagResumo::TFormRelCPagResumo(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelCPagResumo"),
                   QStringLiteral("RELATÓRIO DE CONTAS A PAGAR RESUMO"),
                   QStringLiteral("RELATÓRIO DE CONTAS A PAGAR RESUMO"))
{
    // One group covers all five date types, and its empty suffix gives plain names such as P_TPDT
    // and P_DTDE.
    Periodo = GrupoData(QStringLiteral("Período"), QString(),
                        {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Vencimento"),
                         QStringLiteral("Dt.Lançamento"), QStringLiteral("Dt.Pagamento"),
                         QStringLiteral("Dt.Baixa")},
                        QStringLiteral("cbTipoDt"));
    // A single company here, sent by Edit; the shared screens accept several.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    // Captioned "Parceiro", but the lookup lists suppliers with their CNPJ; several may be chosen,
    // hence the kept description edit.
    EditForn = Codigo(QStringLiteral("Parceiro"), QStringLiteral("EditForn"),
                      TLookupRel::FornecedorCNPJ, true, &EditFornDes);
    EditGConta = Codigo(QStringLiteral("Grupo de Conta"), QStringLiteral("EditGConta"),
                        TLookupRel::GrupoConta);
    EditConta = Codigo(QStringLiteral("Conta Gerencial"), QStringLiteral("EditConta"),
                       TLookupRel::ContaAtiva);
    cbApresentacao =
        Combo(QStringLiteral("Apresentação"), QStringLiteral("cbApresentacao"),
              {QStringLiteral("Dt.Venc"), QStringLiteral("Mês/Semana"), QStringLiteral("Mês"),
               QStringLiteral("Fornecedor"), QStringLiteral("Conta"),
               QStringLiteral("Grupo de Conta"), QStringLiteral("Centro de Custo")});
    rgTipoconta =
        Radio(QStringLiteral("Situação"), QStringLiteral("rgTipoconta"),
              {QStringLiteral("Todas"), QStringLiteral("Vencidas"), QStringLiteral("A Vencer")});
}

TFormRelCPagResumo::~TFormRelCPagResumo() = default;

// ParametrosComuns belongs to the other branch of the hierarchy, so the full set is written here.
void TFormRelCPagResumo::Parametros(TPedidoRelatorio &p) const
{
    // With no offset "Dt.Baixa" travels as 4 here, whereas the shared screens send it as 2 in
    // P_TPDT2.
    p.GrupoDataTipo(QString(), Periodo, 0);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Indice(QStringLiteral("P_SIT"), rgTipoconta->ItemIndex());
    p.Lista(QStringLiteral("P_FORN"), EditForn, EditFornDes);
    p.Edit(QStringLiteral("P_GCONTA"), EditGConta);
    p.Edit(QStringLiteral("P_CONTA"), EditConta);
    // Presentations count from one: "Dt.Venc" is position 0 and travels as 1, "Centro de Custo" is
    // position 6 and travels as 7.
    p.Indice(QStringLiteral("P_APR"), cbApresentacao->ItemIndex(), 1);
}
