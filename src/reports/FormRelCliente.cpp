/*
 * Builds four report screens for clients, loan contracts, representatives and commissions. Each
 * constructor creates the filter controls, and Parametros later copies their state into a
 * TPedidoRelatorio under "P_" names, which form the contract with the report. The two client
 * screens share the location filters made by FiltrosLocal. The contracts screen ends its command
 * in Verifica with a message, and the commission screen has a second button that sends the same
 * filters to another report.
 */
#include "reports/FormRelCliente.h"

#include "core/forms/FormMens.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "reports/FormRelVenda.h"
#include "reports/LookupsEstoque.h"
#include "reports/LookupsVenda.h"

// QPointer turns null by itself when the form is destroyed, so test these before use.
QPointer<TFormRelListaCliente> FormRelListaCliente;
QPointer<TFormRelListaClienteComodato> FormRelListaClienteComodato;
QPointer<TFormRelRCA> FormRelRCA;
QPointer<TRelComissaoLiquidez> RelComissaoLiquidez;

namespace {

// What is sent is the position in the list, as P_CLIBLOQ, P_COMODSIT and P_RCABLOQ, so reordering
// or inserting a text changes the meaning of the value for three reports.
const QStringList kSituacoesCadastro = {QStringLiteral("Todos"), QStringLiteral("Ativos"),
                                        QStringLiteral("Inativos")};
// Sent by position too, as P_ORDEM, by the client list and the contracts.
const QStringList kOrdensCadastro = {QStringLiteral("Razão Social"), QStringLiteral("Fantasia")};

// A date group with its own names: "Qualquer Data" checked, the pickers named.
TCheckBox *NomeiaGrupo(const TGrupoDataRel &g, const QString &qualquer, const QString &de,
                       const QString &ate)
{
    // Replaces the names the controls got when the group was made. The check box returned is the
    // group's own, so cbCad and Cadastro.Qualquer are one control and a change through either
    // shows in both.
    g.Qualquer->setObjectName(qualquer);
    g.Qualquer->SetChecked(true);
    g.De->setObjectName(de);
    g.Ate->setObjectName(ate);
    return g.Qualquer;
}

// "S"/"N" for the group's check, then its two dates.
void GrupoNomeado(TPedidoRelatorio &p, const QString &prefixo, const TGrupoDataRel &g)
{
    // The prefix "P_DTCAD" gives three values: P_DTCAD, P_DTCADDE and P_DTCADATE. The dates are
    // sent even when "Qualquer Data" is checked, so the mark has to be read before them.
    p.Marca(prefixo, g.Qualquer, QStringLiteral("S"), QStringLiteral("N"));
    p.Data(prefixo + QStringLiteral("DE"), g.De->Date());
    p.Data(prefixo + QStringLiteral("ATE"), g.Ate->Date());
}

} // namespace

// Must be called in the constructor of each screen derived from this base: the seven pointers have
// no initial value, and Parametros reads them all. It is called among the other filters, at the
// point where these fields belong in the sequence.
void TFormRelClienteBase::FiltrosLocal()
{
    EditLoc =
        Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"), TLookupRel::Localidade);
    EditUF = Codigo(QStringLiteral("UF"), QStringLiteral("EditUF"), TLookupRel::Estado);
    EditMun = Codigo(QStringLiteral("Município"), QStringLiteral("EditMun"), TLookupRel::Municipio);
    EditRota = Codigo(QStringLiteral("Rota"), QStringLiteral("EditRota"), TLookupRel::Rota);
    EditRA = Codigo(QStringLiteral("Região"), QStringLiteral("EditRA"), TLookupRel::Regiao);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    EditAV =
        Codigo(QStringLiteral("Área de Venda"), QStringLiteral("EditAV"), TLookupRel::AreaVenda);
}

// --- client list -------------------------------------------------------------------------

TFormRelListaCliente::TFormRelListaCliente(QWidget *parent)
    : TFormRelClienteBase(parent, QStringLiteral("FormRelListaCliente"),
                          QStringLiteral("Relatório Lista de Clientes"),
                          QStringLiteral("RELATÓRIO LISTA DE CLIENTES"))
{
    // Looks up any representative, while the contracts screen offers RepresentanteAtivo.
    EditRCA =
        Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"), TLookupRel::Representante);
    FiltrosLocal();
    EditForn = Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"),
                      TLookupRel::FornecedorAtivo);
    EditPro = Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), TLookupRel::Produto);
    cbSTACli = Combo(QStringLiteral("Situação"), QStringLiteral("cbSTACli"), kSituacoesCadastro);
    cbGrupo = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbGrupo"),
                    {QStringLiteral("Geral"), QStringLiteral("Localidade"),
                     QStringLiteral("UF-Município"), QStringLiteral("Dia da semana")});
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"), kOrdensCadastro);
    Cadastro = GrupoData(QStringLiteral("Dt. Cadastro"), QStringLiteral("Cad"));
    cbCad = NomeiaGrupo(Cadastro, QStringLiteral("cbCad"), QStringLiteral("dtCadDe"),
                        QStringLiteral("dtCadAte"));
    Compra = GrupoData(QStringLiteral("Compra"), QStringLiteral("Comp"));
    cbComp = NomeiaGrupo(Compra, QStringLiteral("cbComp"), QStringLiteral("dtCompDe"),
                         QStringLiteral("dtCompAte"));
    // Only hidden, so the control still exists for code that reads it.
    rgFormato->hide();
}

TFormRelListaCliente::~TFormRelListaCliente() = default;

// Codes go through Inteiro, but the state goes through Edit because it is made of letters.
void TFormRelListaCliente::Parametros(TPedidoRelatorio &p) const
{
    p.Inteiro(QStringLiteral("P_RCA"), EditRCA);
    p.Inteiro(QStringLiteral("P_LOC"), EditLoc);
    p.Edit(QStringLiteral("P_UF"), EditUF);
    p.Inteiro(QStringLiteral("P_MUN"), EditMun);
    p.Inteiro(QStringLiteral("P_ROTA"), EditRota);
    p.Inteiro(QStringLiteral("P_RA"), EditRA);
    p.Inteiro(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Inteiro(QStringLiteral("P_AV"), EditAV);
    p.Indice(QStringLiteral("P_CLIBLOQ"), cbSTACli->ItemIndex());
    // Grouping and order pass an extra 1 that the situation does not. The other screens here keep
    // the same difference, so don't level the calls.
    p.Indice(QStringLiteral("P_AGRUP"), cbGrupo->ItemIndex(), 1);
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
    GrupoNomeado(p, QStringLiteral("P_DTCAD"), Cadastro);
    GrupoNomeado(p, QStringLiteral("P_DTCOMP"), Compra);
    p.Inteiro(QStringLiteral("P_FORN"), EditForn);
    p.Inteiro(QStringLiteral("P_PRO"), EditPro);
}

// --- loan contracts ----------------------------------------------------------------------

TFormRelListaClienteComodato::TFormRelListaClienteComodato(QWidget *parent)
    : TFormRelClienteBase(parent, QStringLiteral("FormRelListaClienteComodato"),
                          QStringLiteral("Relatório Relação de Contratos"),
                          QStringLiteral("RELATÓRIO RELAÇÃO  DE CONTRATOS"))
{
    Contrato = GrupoData(QStringLiteral("Dt.Contrato"), QString());
    // A free text, with no lookup behind it, unlike the code fields around it.
    EditComodCod = Texto(QStringLiteral("Contrato"), QStringLiteral("EditComodCod"));
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente);
    // Uses its own product query instead of TLookupRel::Produto, and its value travels as
    // P_PROCOMODCOD, not as the P_PRO of the client list.
    EditPro =
        Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), ConsultaProdutoReferencia());
    EditRCA = Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"),
                     TLookupRel::RepresentanteAtivo);
    FiltrosLocal();
    cbComodSit =
        Combo(QStringLiteral("Situação"), QStringLiteral("cbComodSit"), kSituacoesCadastro);
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"), kOrdensCadastro);
}

TFormRelListaClienteComodato::~TFormRelListaClienteComodato() = default;

// The codes go through Edit here, not through Inteiro as in the client list, though the names
// P_LOC to P_AV are the same.
void TFormRelListaClienteComodato::Parametros(TPedidoRelatorio &p) const
{
    p.GrupoData(QString(), Contrato);
    p.Edit(QStringLiteral("P_COMODCOD"), EditComodCod);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_PROCOMODCOD"), EditPro);
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
    p.Edit(QStringLiteral("P_LOC"), EditLoc);
    p.Edit(QStringLiteral("P_UF"), EditUF);
    p.Edit(QStringLiteral("P_MUN"), EditMun);
    p.Edit(QStringLiteral("P_ROTA"), EditRota);
    p.Edit(QStringLiteral("P_RA"), EditRA);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Edit(QStringLiteral("P_AV"), EditAV);
    p.Indice(QStringLiteral("P_COMODSIT"), cbComodSit->ItemIndex());
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
}

// Returns false in every case, so the command never goes on to a report. Pedido is called from
// inside this check and therefore must not call Verifica itself, or the two would call each other
// without end.
bool TFormRelListaClienteComodato::Verifica() const
{
    // The request is built as the other screens build theirs; no report of ours draws the
    // contracts yet.
    Pedido();
    MostraMensagem(QStringLiteral("Relatório ainda não disponível nesta versão: ") +
                       NomeRelatorio(),
                   MENS_INFORMACAO);
    return false;
}

// --- representatives ---------------------------------------------------------------------

TFormRelRCA::TFormRelRCA(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelRCA"), QStringLiteral("Relação de Vendedor"),
                   QStringLiteral("RELAÇÃO DE VENDEDOR"))
{
    // The description box is handed back through the last argument, because Parametros needs it
    // together with the code box.
    EditSup = Codigo(QStringLiteral("Supervisor"), QStringLiteral("EditSup"),
                     ConsultaSupervisorAtivo(), true, &EditSupDes);
    EditRca = Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRca"),
                     TLookupRel::Representante, true, &EditRcaDes);
    EditCR = Codigo(QStringLiteral("Categoria"), QStringLiteral("EditCR"),
                    TLookupRel::CategoriaRepresentante, true, &EditCRDes);
    // "Todas" comes first, followed by the 27 state codes, the Federal District included.
    QStringList ufs{QStringLiteral("Todas")};
    for (const char *uf :
         {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"})
        ufs << QString::fromLatin1(uf);
    cbUF = Combo(QStringLiteral("UF"), QStringLiteral("cbUF"), ufs);
    rgSituacao =
        Radio(QStringLiteral("Situação"), QStringLiteral("rgSituacao"), kSituacoesCadastro);
}

TFormRelRCA::~TFormRelRCA() = default;

void TFormRelRCA::Parametros(TPedidoRelatorio &p) const
{
    // Code and description boxes go together in these three calls, which is how a choice of
    // several records can be sent as codes.
    p.Inteiro(QStringLiteral("P_SUP"), EditSup, EditSupDes);
    p.Inteiro(QStringLiteral("P_RCA"), EditRca, EditRcaDes);
    p.Inteiro(QStringLiteral("P_CATRCA"), EditCR, EditCRDes);
    // Sends the text and not the position, so the list may be reordered freely, but the report
    // receives "SP" or the word "Todas" as shown.
    p.Texto(QStringLiteral("P_UF"), cbUF->Text());
    p.Indice(QStringLiteral("P_RCABLOQ"), rgSituacao->ItemIndex());
}

// --- commission by liquidity -------------------------------------------------------------

TRelComissaoLiquidez::TRelComissaoLiquidez(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("RelComissaoLiquidez"),
                   QStringLiteral("Relatório de Comissão por Liquidez"),
                   QStringLiteral("RELATÓRIO DE COMISSÃO POR LIQUIDEZ"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditRca =
        Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRca"), TLookupRel::Representante);
    // The second print button; it shares period, company and representative with the summary.
    bbImprimirDoc = Botao(QStringLiteral("bbImprimirDoc"), QStringLiteral("&Imprimir Det."));
    bbImprimirDoc->OnClick = {this, [this](QObject *s) { bbImprimirDocClick(s); }};
}

TRelComissaoLiquidez::~TRelComissaoLiquidez() = default;

// Serves both buttons, so a filter added here reaches the summary and the detailed report, and
// both must know its name.
void TRelComissaoLiquidez::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_RCA"), EditRca);
}

void TRelComissaoLiquidez::bbImprimirDocClick(QObject *)
{
    // Pedido collects the current filters, and ParaVisualizador then names the detailed report for
    // this one request. NomeRelatorio stays on the summary, so the main print button is not
    // affected. The output format is the one chosen on the screen.
    Pedido().ParaVisualizador(QStringLiteral("ov_comissao_vendedor_doc_quitado")).Gerar(Formato());
}
