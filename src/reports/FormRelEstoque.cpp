/*
 * Builds the filter forms of the stock reports and turns what the user chose into named request
 * parameters. Each constructor creates its fields through inherited helpers and keeps the
 * pointers; Parametros later reads those same pointers, so a field has to be created before it can
 * be sent. Six of the forms share a block of product filters, built by FiltrosProduto and sent by
 * a static Parametros overload, while movement and conversion do without it. Choices in combos and
 * radio groups travel as positions, some raised by one, so the order of the captions is part of
 * what the report receives. The position form also has three buttons that build a request of their
 * own and generate it at once.
 */
#include "reports/FormRelEstoque.h"

#include "core/data/Sessao.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "reports/LookupsEstoque.h"

#include <QBoxLayout>

// QPointer goes back to null by itself when the form it points to is destroyed, so test these
// before use instead of assuming that a form once opened still exists.
QPointer<TFormRelPosicaoEstoque> FormRelPosicaoEstoque;
QPointer<TFormRelValorEstoque> FormRelValorEstoque;
QPointer<TFormRelGiroEstoque> FormRelGiroEstoque;
QPointer<TFormRelSaldoProdArmaz> FormRelSaldoProdArmaz;
QPointer<TFormRelControleArmaz> FormRelControleArmaz;
QPointer<TFormRelCorteProduto> FormRelCorteProduto;
QPointer<TFormRelMovProduto> FormRelMovProduto;
QPointer<TFormRelProConvert> FormRelProConvert;

namespace {

// The position in this list is the number sent as P_AGRUP: "Geral" is 0, "Fornecedor" 1, "Marca"
// 6. Forms that need more groupings append them, so inserting or reordering here would change the
// meaning of the numbers in four forms at once.
const QStringList kAgrupamentos = {QStringLiteral("Geral"),        QStringLiteral("Fornecedor"),
                                   QStringLiteral("Departamento"), QStringLiteral("Seção"),
                                   QStringLiteral("Categoria"),    QStringLiteral("Subcategoria"),
                                   QStringLiteral("Marca")};

} // namespace

// --- the shared filters ------------------------------------------------------------------

TFiltrosProdutoRel TFormRelEstoqueBase::FiltrosProduto(const TSQLLookupEvent &marca, bool comApp)
{
    // The struct starts with null pointers, and EditApp stays null when `comApp` is false. A
    // caller that passes false must either create the field itself, as the turnover form does, or
    // leave P_APP out of its request, as the product cuts form does.
    TFiltrosProdutoRel f;
    f.EditForn = Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"),
                        ConsultaFornecedorEstoque());
    f.Classif = ClassificacaoDepartamentalizada();
    // The brand lookup is the one filter query the caller chooses: the position form passes a
    // stock-specific one, the others the general brand lookup.
    f.EditMarca = Codigo(QStringLiteral("Marca"), QStringLiteral("EditMarca"), marca);
    f.EditFam = Codigo(QStringLiteral("Família"), QStringLiteral("EditFam"), TLookupRel::Familia);
    if (comApp)
        f.EditApp =
            Codigo(QStringLiteral("Aplicação"), QStringLiteral("EditApp"), TLookupRel::Aplicacao);
    return f;
}

// Leaves P_APP out because EditApp may be null here; forms that have the field send it themselves
// right after or a little later. It is static and works only on the filters it is given.
void TFormRelEstoqueBase::Parametros(TPedidoRelatorio &p, const TFiltrosProdutoRel &f)
{
    p.Edit(QStringLiteral("P_FORN"), f.EditForn);
    // The qualification is needed: the Parametros declared in this class hides the inherited
    // overloads, so an unqualified call would not find the one that takes a classification.
    TFormRelVendaBase::Parametros(p, f.Classif);
    p.Edit(QStringLiteral("P_MARCA"), f.EditMarca);
    p.Edit(QStringLiteral("P_FAM"), f.EditFam);
}

// --- stock position ----------------------------------------------------------------------

TFormRelPosicaoEstoque::TFormRelPosicaoEstoque(QWidget *parent)
    : TFormRelEstoqueBase(parent, QStringLiteral("FormRelPosicaoEstoque"),
                          QStringLiteral("Relatório Posição de Estoque"),
                          QStringLiteral("RELATÓRIO POSIÇÃO DE ESTOQUE"))
{
    // The report looks at a single day, so the date group is reduced to one picker, kept in Dti
    // and sent as P_DTDE with no matching end date.
    Dti = UmaData(GrupoData(QStringLiteral("Estoque do dia"), QString(), {}, QString(), false),
                  QStringLiteral("Dti"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    Filtros = FiltrosProduto(ConsultaMarcaEstoque());
    // Only this form renames the subcategory field after the shared builder has run, so a search
    // by object name must use "EditSCat" here. The line has to follow FiltrosProduto, which
    // creates the field.
    Filtros.Classif.EditScat->setObjectName(QStringLiteral("EditSCat"));
    EditPro =
        Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), ConsultaProdutoReferencia());
    // Goes only to the print manager, as P_UVE; the requests of the three report buttons do not
    // carry the packaging choice.
    ComboUve = Combo(
        QStringLiteral("Embalagem"), QStringLiteral("ComboUve"),
        {QStringLiteral("Todos"), QStringLiteral("Principal"), QStringLiteral("Alternativa")});
    // The two additions come after the seven shared groupings, so "CST" is position 7 and "NCM" is
    // position 8.
    cbAgrup = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"),
                    kAgrupamentos + QStringList{QStringLiteral("CST"), QStringLiteral("NCM")});
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Descrição Produto"), QStringLiteral("Cód. Produto")});
    cbTipoForn = Combo(
        QStringLiteral("Tipo Fornecedor"), QStringLiteral("cbTipoForn"),
        {QStringLiteral("Todos"), QStringLiteral("Principal"), QStringLiteral("Alternativo")});
    cbTipoForn->SetItemIndex(1);
    cbForaDeLinha = Combo(QStringLiteral("Fora de Linha"), QStringLiteral("cbForaDeLinha"),
                          {QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")});
    rgSitEstoque = Radio(QStringLiteral("Condição"), QStringLiteral("rgSitEstoque"),
                         {QStringLiteral("Todos"), QStringLiteral("Estoque Positivo"),
                          QStringLiteral("Estoque Zero/Negativo")});
    bbImprimirLote = Botao(QStringLiteral("bbImprimirLote"), QStringLiteral("&Lote"));
    // The lambda captures the form and hands the sender on to the member handler. The other two
    // buttons are wired the same way.
    bbImprimirLote->OnClick = {this, [this](QObject *s) { bbImprimirLoteClick(s); }};
    bbImprimirCont = Botao(QStringLiteral("bbImprimirCont"), QStringLiteral("&Contabil"));
    bbImprimirCont->OnClick = {this, [this](QObject *s) { bbImprimirContClick(s); }};
    bbImpBroker = Botao(QStringLiteral("bbImpBroker"), QStringLiteral("&Broker"));
    bbImpBroker->OnClick = {this, [this](QObject *s) { bbImpBrokerClick(s); }};
}

TFormRelPosicaoEstoque::~TFormRelPosicaoEstoque() = default;

void TFormRelPosicaoEstoque::FormCreate(QObject *sender)
{
    TFormRelEstoqueBase::FormCreate(sender);
    rgSitEstoque->SetItemIndex(0);
}

// Fills the request for the print manager. It is kept apart from PedidoRelatorio: it adds P_UVE,
// sends the grouping position unchanged and writes the filters one by one in its own order. A new
// filter on this form therefore has to be added in both methods to reach all four reports.
void TFormRelPosicaoEstoque::Parametros(TPedidoRelatorio &p) const
{
    p.Edit(QStringLiteral("P_FORN"), Filtros.EditForn);
    p.Data(QStringLiteral("P_DTDE"), Dti->Date());
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    TFormRelVendaBase::Parametros(p, Filtros.Classif);
    p.Edit(QStringLiteral("P_MARCA"), Filtros.EditMarca);
    p.Edit(QStringLiteral("P_FAM"), Filtros.EditFam);
    p.Edit(QStringLiteral("P_PRO"), EditPro);
    p.Edit(QStringLiteral("P_APP"), Filtros.EditApp);
    p.Indice(QStringLiteral("P_UVE"), ComboUve->ItemIndex());
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    // Order numbers start at 1 for the report: "Descrição Produto" is position 0 and goes as 1,
    // "Cód. Produto" goes as 2.
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
    p.Indice(QStringLiteral("P_TIPOFORN"), cbTipoForn->ItemIndex());
    p.Indice(QStringLiteral("P_FORADELINHA"), cbForaDeLinha->ItemIndex());
    p.Indice(QStringLiteral("P_SITEST"), rgSitEstoque->ItemIndex());
}

// Builds a fresh request from the current state of the fields at each call, so nothing carries
// over from one click to the next. `somaAgrupamento` is added to the grouping position: with
// "Fornecedor" selected, 0 sends P_AGRUP 1 and 1 sends P_AGRUP 2.
TPedidoRelatorio TFormRelPosicaoEstoque::PedidoRelatorio(int somaAgrupamento) const
{
    TPedidoRelatorio p;
    p.Data(QStringLiteral("P_DTDE"), Dti->Date());
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    // This overload has to be named through its class, since the member Parametros of this form
    // hides it. It does not send the application, hence the separate P_APP below.
    TFormRelEstoqueBase::Parametros(p, Filtros);
    p.Edit(QStringLiteral("P_APP"), Filtros.EditApp);
    p.Edit(QStringLiteral("P_PRO"), EditPro);
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex(), somaAgrupamento);
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
    p.Indice(QStringLiteral("P_TIPOFORN"), cbTipoForn->ItemIndex());
    p.Indice(QStringLiteral("P_FORADELINHA"), cbForaDeLinha->ItemIndex());
    p.Indice(QStringLiteral("P_SITEST"), rgSitEstoque->ItemIndex());
    return p;
}

void TFormRelPosicaoEstoque::bbImprimirLoteClick(QObject *)
{
    // The request is a temporary that lives until the end of this statement. Naming the report and
    // generating it must stay in one expression, unless the request is first stored in a variable.
    PedidoRelatorio(0).ParaVisualizador(QStringLiteral("ov_posicao_estoque_lote")).Gerar(Formato());
}

void TFormRelPosicaoEstoque::bbImprimirContClick(QObject *)
{
    // The one variant whose groupings count from 1: "Geral" goes as 1 and "NCM", position 8, as 9.
    // Passing 0 here would shift each grouping to its neighbour.
    PedidoRelatorio(1).ParaVisualizador(QStringLiteral("ov_posicao_estoque_cont")).Gerar(Formato());
}

void TFormRelPosicaoEstoque::bbImpBrokerClick(QObject *)
{
    // Uses the same zero-based groupings as the lot variant; only the report name differs.
    PedidoRelatorio(0)
        .ParaVisualizador(QStringLiteral("ov_posicao_estoque_broker"))
        .Gerar(Formato());
}

// --- stock value -------------------------------------------------------------------------

TFormRelValorEstoque::TFormRelValorEstoque(QWidget *parent)
    : TFormRelEstoqueBase(parent, QStringLiteral("FormRelValorEstoque"),
                          QStringLiteral("Relatório Valor de Estoque"),
                          QStringLiteral("RELATÓRIO VALOR DE ESTOQUE"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    // The group's own pickers are renamed, so a lookup by object name finds them as "Dti" and
    // "Dtf" while the code reaches them through Periodo.
    Periodo.De->setObjectName(QStringLiteral("Dti"));
    Periodo.Ate->setObjectName(QStringLiteral("Dtf"));
    // Takes the finished group, so it must come after GrupoData.
    NaoPreenche(Periodo);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    Filtros = FiltrosProduto(ConsultaLookupRel(TLookupRel::Marca));
    // mid(1) drops "Geral", since this report has no ungrouped form, and "Família" is added at the
    // end. "Fornecedor" thus sits at position 0, "Marca" at 5 and "Família" at 6.
    cbAgrup = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"),
                    kAgrupamentos.mid(1) + QStringList{QStringLiteral("Família")});
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Custo"),
                     QStringLiteral("Maior Participação")});
    // Preselects "Maior Participação", position 3, which Parametros sends as 4.
    cbOrdem->SetItemIndex(3);
}

TFormRelValorEstoque::~TFormRelValorEstoque() = default;

void TFormRelValorEstoque::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    TFormRelEstoqueBase::Parametros(p, Filtros);
    p.Edit(QStringLiteral("P_APP"), Filtros.EditApp);
    // Adding one makes up for the dropped "Geral": "Fornecedor" at position 0 goes as 1, the same
    // number the shared list gives it. "Família" goes as 7, a number that means "CST" in the
    // position report, so the codes cannot be exchanged between reports beyond 6.
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex(), 1);
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
}

// --- stock turnover ----------------------------------------------------------------------

TFormRelGiroEstoque::TFormRelGiroEstoque(QWidget *parent)
    : TFormRelEstoqueBase(parent, QStringLiteral("FormRelGiroEstoque"),
                          QStringLiteral("Relatório Giro de Estoque"),
                          QStringLiteral("RELATÓRIO GIRO DE ESTOQUE"))
{
    // The last argument receives a second edit next to the code. Both are kept because Parametros
    // sends the company as a list and needs the pair.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    // Built without the application field, which leaves Filtros.EditApp null until it is assigned
    // a few lines below. That lets the product field be created in between.
    Filtros = FiltrosProduto(ConsultaLookupRel(TLookupRel::Marca), false);
    EditPro =
        Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), ConsultaProdutoEmpresa());
    // Fills the pointer that FiltrosProduto left null. Parametros sends it as P_APP like any other
    // filter, so this assignment must stay.
    Filtros.EditApp =
        Codigo(QStringLiteral("Aplicação"), QStringLiteral("EditApp"), TLookupRel::Aplicacao);
    cbCondicao =
        Combo(QStringLiteral("Condição"), QStringLiteral("cbCondicao"),
              {QStringLiteral("Todos"), QStringLiteral("Somente produtos com sugestão de compra"),
               QStringLiteral("Somente protudos com excesso")});
    cbOrdem = Combo(
        QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
        {QStringLiteral("Descrição"), QStringLiteral("Código"), QStringLiteral("Quantidade")});
}

TFormRelGiroEstoque::~TFormRelGiroEstoque() = default;

void TFormRelGiroEstoque::FormCreate(QObject *sender)
{
    // The inherited step runs first, so the company set below is the last value written. The
    // session is read once, at this moment; a later change of the session's company does not reach
    // the field.
    TFormRelEstoqueBase::FormCreate(sender);
    // The current company; its name comes when the edit is left.
    EditEmp->SetText(QString::number(Sessao.CodigoEmpresa));
}

void TFormRelGiroEstoque::Parametros(TPedidoRelatorio &p) const
{
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    TFormRelEstoqueBase::Parametros(p, Filtros);
    p.Edit(QStringLiteral("P_PRO"), EditPro);
    p.Edit(QStringLiteral("P_APP"), Filtros.EditApp);
    p.Indice(QStringLiteral("P_CONDICAO"), cbCondicao->ItemIndex());
    // Unlike the other stock forms with an order combo, this one sends the position as it is:
    // "Descrição" 0, "Código" 1, "Quantidade" 2.
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex());
}

// --- warehouse balance -------------------------------------------------------------------

TFormRelSaldoProdArmaz::TFormRelSaldoProdArmaz(QWidget *parent)
    : TFormRelEstoqueBase(parent, QStringLiteral("FormRelSaldoProdArmaz"),
                          QStringLiteral("Relatório Saldo Armazenagem"),
                          QStringLiteral("RELATÓRIO SALDO ARMAZENAGEM"))
{
    // The group gets a combo that says which date the period applies to. It is reached as
    // Periodo.Tipo and has to be sent separately from the dates.
    Periodo = GrupoData(QStringLiteral("Período"), QString(),
                        {QStringLiteral("Entrada"), QStringLiteral("Saída")},
                        QStringLiteral("cbTipoData"), false);
    Periodo.De->setObjectName(QStringLiteral("Dti"));
    Periodo.Ate->setObjectName(QStringLiteral("Dtf"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    Filtros = FiltrosProduto(ConsultaLookupRel(TLookupRel::Marca));
    cbAgrup = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"), kAgrupamentos);
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Produto"), QStringLiteral("Qt. Entrada"),
                     QStringLiteral("Vl. Entrada"), QStringLiteral("Qt. Saída"),
                     QStringLiteral("Vl.Saída")});
    chkEstPositivo =
        Check(QStringLiteral("Somente com Saldo Positivo"), QStringLiteral("chkEstPositivo"), true);
}

TFormRelSaldoProdArmaz::~TFormRelSaldoProdArmaz() = default;

void TFormRelSaldoProdArmaz::Parametros(TPedidoRelatorio &p) const
{
    // "Entrada" goes as 1 and "Saída" as 2.
    p.Indice(QStringLiteral("P_TPDT"), Periodo.Tipo->ItemIndex(), 1);
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    TFormRelEstoqueBase::Parametros(p, Filtros);
    p.Edit(QStringLiteral("P_APP"), Filtros.EditApp);
    // The full shared list is used here, so no correction is added: "Geral" goes as 0. The order
    // on the next line does count from 1, so "Vl.Saída" at position 4 becomes 5.
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
    p.Marca(QStringLiteral("P_SALDOPOSITIVO"), chkEstPositivo, QStringLiteral("S"),
            QStringLiteral("N"));
}

// --- warehouse control -------------------------------------------------------------------

TFormRelControleArmaz::TFormRelControleArmaz(QWidget *parent)
    : TFormRelEstoqueBase(parent, QStringLiteral("FormRelControleArmaz"),
                          QStringLiteral("Relatório Controle de Armazenagem"),
                          QStringLiteral("RELATÓRIO CONTROLE DE ARMAZENAGEM"))
{
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditQtDias = Texto(QStringLiteral("Qt. Dias"), QStringLiteral("EditQtDias"), 60);
    EditNF = Texto(QStringLiteral("Nota Fiscal"), QStringLiteral("EditNF"));
    Filtros = FiltrosProduto(ConsultaLookupRel(TLookupRel::Marca));
    cbAgrup = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"), kAgrupamentos);
}

TFormRelControleArmaz::~TFormRelControleArmaz() = default;

// The number of days and the invoice are plain text fields, yet they go through the same Edit call
// as the code fields. The report has no period, so no dates are sent.
void TFormRelControleArmaz::Parametros(TPedidoRelatorio &p) const
{
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_QTDIAS"), EditQtDias);
    p.Edit(QStringLiteral("P_NF"), EditNF);
    TFormRelEstoqueBase::Parametros(p, Filtros);
    p.Edit(QStringLiteral("P_APP"), Filtros.EditApp);
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
}

// --- product cuts ------------------------------------------------------------------------

TFormRelCorteProduto::TFormRelCorteProduto(QWidget *parent)
    : TFormRelEstoqueBase(parent, QStringLiteral("FormRelCorteProduto"),
                          QStringLiteral("Relatório de Corte de Produto"),
                          QStringLiteral("RELATÓRIO DE CORTE DE PRODUTO"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditSup =
        Codigo(QStringLiteral("Supervisor"), QStringLiteral("EditSup"), TLookupRel::Supervisor);
    EditRCA = Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"),
                     TLookupRel::RepresentanteAtivo);
    // No application filter on this form: Filtros.EditApp remains null and Parametros sends no
    // P_APP. Adding the parameter means building the field first.
    Filtros = FiltrosProduto(ConsultaLookupRel(TLookupRel::Marca), false);
    cbOrdem = Combo(
        QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
        {QStringLiteral("Produto"), QStringLiteral("Vl. Falta"), QStringLiteral("Vl. Corte")});
}

TFormRelCorteProduto::~TFormRelCorteProduto() = default;

void TFormRelCorteProduto::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_SUP"), EditSup);
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
    TFormRelEstoqueBase::Parametros(p, Filtros);
    // "Produto" goes as 1, "Vl. Falta" as 2 and "Vl. Corte" as 3.
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
}

// --- product movement --------------------------------------------------------------------

TFormRelMovProduto::TFormRelMovProduto(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelMovProduto"),
                   QStringLiteral("Relatório Movimentação de Produto"),
                   QStringLiteral("RELATÓRIO MOVIMENTAÇÃO DE PRODUTO"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditPro = Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), TLookupRel::Produto);
}

TFormRelMovProduto::~TFormRelMovProduto() = default;

// The product travels as P_MOVPROCOD here, not as the P_PRO of the position and turnover forms, so
// the name cannot be copied between them.
void TFormRelMovProduto::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_MOVPROCOD"), EditPro);
}

// --- stock conversions -------------------------------------------------------------------

TFormRelProConvert::TFormRelProConvert(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelProConvert"),
                   QStringLiteral("Relatório de Conversão de Estoque"),
                   QStringLiteral("RELATÓRIO DE CONVERSÃO DE ESTOQUE"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString());
    // Another pointer to the group's own check box, not a second control: a change through either
    // name shows in both. The group is created with its default arguments because the flag has to
    // exist here.
    cbQualquerdata = Periodo.Qualquer;
    cbQualquerdata->setObjectName(QStringLiteral("cbQualquerdata"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditOp = Codigo(QStringLiteral("OP"), QStringLiteral("EditOp"), ConsultaOrdemProducao());
}

TFormRelProConvert::~TFormRelProConvert() = default;

void TFormRelProConvert::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    // The flag is sent explicitly under this report's own parameter name, "S" when ticked and "N"
    // otherwise.
    p.Marca(QStringLiteral("P_QDT"), cbQualquerdata, QStringLiteral("S"), QStringLiteral("N"));
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_OPCOD"), EditOp);
}
