/*
 * Builds the filter screens of several sales reports and turns what the user chose into named
 * report parameters. Each constructor creates its controls through the base class helpers and
 * keeps the pointers in fields; Parametros later reads those fields and writes them into a
 * TPedidoRelatorio. The fields are used without null checks, so a control must be created in the
 * constructor before any other method refers to it. Combo boxes mostly travel as positions, which
 * ties the order of their items to what the report expects. The four product levels, from
 * department to subcategory, are built and sent by shared code of TFormRelVendaBase.
 */
#include "reports/FormRelVenda.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "products/CriadorLookUpDepartamentalizacao.h"

#include <memory>

// A QPointer turns null by itself when its form is deleted, so code that uses one of these globals
// has to test it first.
QPointer<TFormRelVenAcum> FormRelVenAcum;
QPointer<TFormRelMapaVenda> FormRelMapaVenda;
QPointer<TFormRelMapaVendaFilial> FormRelMapaVendaFilial;
QPointer<TFormRelListaVendaEndereco> FormRelListaVendaEndereco;
QPointer<TFormRelEvolPrVenda> FormRelEvolPrVenda;
QPointer<TFormRelProdutoSemVenda> FormRelProdutoSemVenda;
QPointer<TFormRelDesc> FormRelDesc;
QPointer<TFormRelEntrFut> FormRelEntrFut;

namespace {

// The lookup of a code edit.
TCriadorLookup *Lookup(TEdit *codigo)
{
    // Searches the direct children only, by type and without a name. The result is null when the
    // edit has no lookup as its child, and the callers here dereference it at once, so pass only
    // edits that Codigo has given a lookup.
    return codigo->findChild<TCriadorLookup *>(QString(), Qt::FindDirectChildrenOnly);
}

// The screens send the position of the chosen date type, not its text, so the order of these two
// items must stay as it is.
const QStringList kTiposData = {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Saída")};
// Also sent by position. The sales map preselects index 2, "Todas", so moving the items changes
// both that default and the meaning of P_STA.
const QStringList kSituacoes = {QStringLiteral("Faturadas"), QStringLiteral("Canceladas"),
                                QStringLiteral("Todas")};

} // namespace

// --- the product classification ----------------------------------------------------------

void DeAte(TPedidoRelatorio &p, const TGrupoDataRel &g)
{
    // Both limits are sent as they stand in the pickers; nothing here checks that the first is not
    // after the second.
    p.Data(QStringLiteral("P_DTDE"), g.De->Date());
    p.Data(QStringLiteral("P_DTATE"), g.Ate->Date());
}

// Reduces a from/to group to a single date. The second picker is only hidden and still exists, as
// does its label when one is found; the first picker gets the given object name and is returned,
// so the caller can keep it as its only date field.
TDateTimePicker *UmaData(const TGrupoDataRel &g, const QString &nome)
{
    g.Ate->hide();
    if (auto *ate = g.Ate->parentWidget()->findChild<TLabel *>(QStringLiteral("LabelAte")))
        ate->hide();
    // Renamed so that a search by object name finds the picker under the name of the field that
    // holds it.
    g.De->setObjectName(nome);
    return g.De;
}

// Creates the four level edits with their statements. The array arrives as a plain pointer, so the
// caller must supply four entries in the order department, section, category, subcategory. The
// object names set here are also what ClassificacaoDepartamentalizada uses to find the matching
// buttons and description edits.
TClassificacaoRel TFormRelVendaBase::Niveis(const TSQLLookupEvent sql[4])
{
    TClassificacaoRel c;
    c.EditDepp = Codigo(QStringLiteral("Departamento"), QStringLiteral("EditDepp"), sql[0]);
    c.EditSecp = Codigo(QStringLiteral("Seção"), QStringLiteral("EditSecp"), sql[1]);
    c.EditCat = Codigo(QStringLiteral("Categoria"), QStringLiteral("EditCat"), sql[2]);
    c.EditScat = Codigo(QStringLiteral("SubCategoria"), QStringLiteral("EditScat"), sql[3]);
    return c;
}

// Builds the four levels so that each lookup can narrow its list by the levels above it. The
// statements need the edits, while creating the edits needs the statements; a shared structure
// breaks the circle, as it is empty when the lambdas are made and filled once Niveis returns.
TClassificacaoRel TFormRelVendaBase::Classificacao(TFormaCascata forma)
{
    // The statements read the upper edits when asked; the edits exist by then.
    const auto c = std::make_shared<TClassificacaoRel>();
    // Captures the shared pointer by value, so the structure lives on as long as one of the lookup
    // events does, well after this method has ended. A capture by reference would dangle.
    const auto nivel = [c, forma](TNivelProduto n) -> TSQLLookupEvent {
        return [c, n, forma](QObject *s, int tipo, QString &sql) {
            // The real statement is built anew at each request, because only then do the pointers
            // in the structure hold the created edits. Copying them while the lambda is being made
            // would take them before they are set.
            ConsultaNivelProduto(n, {c->EditDepp, c->EditSecp, c->EditCat}, forma)(s, tipo, sql);
        };
    };
    // The order must match the indexes that Niveis reads: 0 department, 1 section, 2 category, 3
    // subcategory.
    const TSQLLookupEvent sql[4] = {nivel(TNivelProduto::Departamento), nivel(TNivelProduto::Secao),
                                    nivel(TNivelProduto::Categoria),
                                    nivel(TNivelProduto::SubCategoria)};
    *c = Niveis(sql);
    // A plain copy of the pointers for the caller; the shared structure stays with the lambdas.
    const TClassificacaoRel r = *c;
    // Each level names just the next one as its dependant, which forms the chain department,
    // section, category, subcategory. A new level would have to be linked in on both sides.
    Lookup(r.EditDepp)->DefinirDependentes({r.EditSecp});
    Lookup(r.EditSecp)->DefinirDependentes({r.EditCat});
    Lookup(r.EditCat)->DefinirDependentes({r.EditScat});
    return r;
}

// Builds the same four edits, but leaves their lookups to TCriadorLookUpDepartamentalizacao
// instead of the cascade of Classificacao. The edits have to exist first, because their buttons
// and description edits are then found by object name.
TClassificacaoRel TFormRelVendaBase::ClassificacaoDepartamentalizada()
{
    // Four empty events: the levels get no statement of their own from here.
    const TSQLLookupEvent nenhum[4] = {};
    const TClassificacaoRel c = Niveis(nenhum);
    const auto botao = [this](TEdit *e) {
        // Drops the four letters "Edit" and puts "bb" in front, so "EditDepp" leads to the button
        // "bbDepp". An edit whose name does not begin with "Edit" would yield a wrong name and a
        // null button.
        return findChild<TSpeedButton *>(QStringLiteral("bb") + e->objectName().mid(4));
    };
    const auto des = [this](TEdit *e) {
        // "EditDepp" leads to the description edit "EditDeppDes"; renaming either one breaks the
        // pair without a compile error.
        return findChild<TEdit *>(e->objectName() + QStringLiteral("Des"));
    };
    // The arguments come in threes, code edit, description edit and button, from the highest level
    // to the lowest.
    new TCriadorLookUpDepartamentalizacao(c.EditDepp, des(c.EditDepp), botao(c.EditDepp),
                                          c.EditSecp, des(c.EditSecp), botao(c.EditSecp), c.EditCat,
                                          des(c.EditCat), botao(c.EditCat), c.EditScat,
                                          des(c.EditScat), botao(c.EditScat));
    return c;
}

// Sends the four levels under the names shared by the screens that have them. Those screens call
// it with the class name in front, because their own Parametros with one argument hides this
// overload.
void TFormRelVendaBase::Parametros(TPedidoRelatorio &p, const TClassificacaoRel &c)
{
    p.Edit(QStringLiteral("P_DEPP"), c.EditDepp);
    p.Edit(QStringLiteral("P_SECP"), c.EditSecp);
    p.Edit(QStringLiteral("P_CAT"), c.EditCat);
    p.Edit(QStringLiteral("P_SCAT"), c.EditScat);
}

// --- accumulated sales -------------------------------------------------------------------

TFormRelVenAcum::TFormRelVenAcum(QWidget *parent)
    : TFormRelVendaBase(parent, QStringLiteral("FormRelVenAcum"),
                        QStringLiteral("Relatório de Vendas Acumuladas"),
                        QStringLiteral("RELATÓRIO DE VENDAS ACUMULADAS"))
{
    // This period has no choice of date type, so Parametros sends only the two dates and must not
    // read Periodo.Tipo.
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditSup =
        Codigo(QStringLiteral("Supervisor"), QStringLiteral("EditSup"), TLookupRel::Supervisor);
    EditCatRCA = Codigo(QStringLiteral("Categoria RCA"), QStringLiteral("EditCatRCA"),
                        TLookupRel::CategoriaRepresentante);
    // The description edit is kept as well, since P_RCA is sent as a list that takes both the code
    // and the description edit.
    EditRCA = Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"),
                     TLookupRel::Representante, true, &EditRCADes);
    EditForn = Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"),
                      TLookupRel::FornecedorProduto);
    EditPromotor =
        Codigo(QStringLiteral("Promotor"), QStringLiteral("EditPromotor"), TLookupRel::Promotor);
    EditCli =
        Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::ClienteFantasia);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    EditAV =
        Codigo(QStringLiteral("Área de Venda"), QStringLiteral("EditAV"), TLookupRel::AreaVenda);
    EditLoc =
        Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"), TLookupRel::Localidade);
    Classif = Classificacao(TFormaCascata::Pai);
    EditMarca = Codigo(QStringLiteral("Marca"), QStringLiteral("EditMarca"), TLookupRel::Marca);
    EditFam =
        Codigo(QStringLiteral("Família"), QStringLiteral("EditFam"), ConsultaFamiliaProduto());
    EditPro =
        Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), ConsultaProdutoEmbalagem());
    EditApp = Codigo(QStringLiteral("Aplicação"), QStringLiteral("EditApp"), TLookupRel::Aplicacao);
    EditPDV = Codigo(QStringLiteral("PDV"), QStringLiteral("EditPDV"), TLookupRel::PontoVenda);
    // P_APR is taken from the position in this list, so the order is part of the agreement with
    // the report: "Categoria" is index 0 and "Produto" index 13. Inserting an item in the middle
    // would shift the meaning of those after it; add new ones at the end.
    cbApresentacao = Combo(QStringLiteral("Apresentação"), QStringLiteral("cbApresentacao"),
                           {QStringLiteral("Categoria"),     QStringLiteral("Cliente"),
                            QStringLiteral("Cobrança"),      QStringLiteral("Data"),
                            QStringLiteral("Departamento"),  QStringLiteral("Família"),
                            QStringLiteral("Fornecedor"),    QStringLiteral("Grupo de Cliente"),
                            QStringLiteral("Localidade"),    QStringLiteral("Marca"),
                            QStringLiteral("Mês"),           QStringLiteral("Operação de Venda"),
                            QStringLiteral("Pl.Pagamento"),  QStringLiteral("Produto"),
                            QStringLiteral("Seção"),         QStringLiteral("SubCategoria"),
                            QStringLiteral("Supervisor"),    QStringLiteral("Vendedor"),
                            QStringLiteral("Área de Venda"), QStringLiteral("Ramo de Atividade"),
                            QStringLiteral("PDV"),           QStringLiteral("UF"),
                            QStringLiteral("OPNF"),          QStringLiteral("Hora")});
    cbOrdem = Combo(
        QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
        {QStringLiteral("Data"), QStringLiteral("Valor Bruto"), QStringLiteral("Valor Líquido")});
    // The print manager chooses the layout and its output.
    rgFormato->hide();
}

TFormRelVenAcum::~TFormRelVenAcum() = default;

// The base class runs first. Then the seller edit is handed over together with the name of its
// button, which follows the "bb" pattern and so has to change along with "EditRCA".
void TFormRelVenAcum::FormCreate(QObject *sender)
{
    TFormRelVendaBase::FormCreate(sender);
    FixaVendedorSemDireito(EditRCA, QStringLiteral("bbRCA"));
}

// Writes the filters under the names the report knows. P_CLASSIF holds the chosen sort order, not
// the product classification, which goes out as P_DEPP, P_SECP, P_CAT and P_SCAT.
void TFormRelVenAcum::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_SUP"), EditSup);
    p.Edit(QStringLiteral("P_CATRCA"), EditCatRCA);
    p.Lista(QStringLiteral("P_RCA"), EditRCA, EditRCADes);
    p.Edit(QStringLiteral("P_FORN"), EditForn);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Edit(QStringLiteral("P_AV"), EditAV);
    p.Edit(QStringLiteral("P_LOC"), EditLoc);
    TFormRelVendaBase::Parametros(p, Classif);
    p.Edit(QStringLiteral("P_MARCA"), EditMarca);
    p.Edit(QStringLiteral("P_FAM"), EditFam);
    p.Edit(QStringLiteral("P_PRO"), EditPro);
    p.Edit(QStringLiteral("P_APP"), EditApp);
    p.Indice(QStringLiteral("P_APR"), cbApresentacao->ItemIndex(), 1);
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex(), 1);
    p.Edit(QStringLiteral("P_PDV"), EditPDV);
    p.Edit(QStringLiteral("P_PROMOTOR"), EditPromotor);
}

// --- sales maps --------------------------------------------------------------------------

TFormRelMapaVenda::TFormRelMapaVenda(QWidget *parent)
    : TFormRelMapaVenda(parent, QStringLiteral("FormRelMapaVenda"),
                        QStringLiteral("Relatório Mapa de Vendas"),
                        QStringLiteral("RELATÓRIO MAPA DE VENDAS"))
{
}

// Shared by the sales map and its version by branch, which differ here only in object name and
// titles. A filter added in this constructor and in Parametros therefore appears in both.
TFormRelMapaVenda::TFormRelMapaVenda(QWidget *parent, const QString &nomeObjeto,
                                     const QString &titulo, const QString &tituloPainel)
    : TFormRelBase(parent, nomeObjeto, titulo, tituloPainel)
{
    // The combo of date types becomes Periodo.Tipo, which Parametros reads without a check;
    // leaving out the list here would break it.
    Periodo = GrupoData(QStringLiteral("Período"), QString(), kTiposData,
                        QStringLiteral("cbTipoDt"), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente);
    EditLoc =
        Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"), TLookupRel::Localidade);
    EditRCA =
        Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"), TLookupRel::Representante);
    EditMot = Codigo(QStringLiteral("Motorista"), QStringLiteral("EditMot"), TLookupRel::Motorista);
    EditVei = Codigo(QStringLiteral("Veículo"), QStringLiteral("EditVei"), TLookupRel::Veiculo);
    // The edit is sent as P_PLACA, and a vehicle plate contains letters, so the lookup must not
    // keep to numbers.
    Lookup(EditVei)->SetFiltrarNumeros(false);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    // The department is the top level, so the set of upper edits is empty. Its description edit is
    // kept because P_DEPP goes out as a list.
    EditDepp = Codigo(QStringLiteral("Departamento"), QStringLiteral("EditDepp"),
                      ConsultaNivelProduto(TNivelProduto::Departamento, {}, TFormaCascata::Pai),
                      true, &EditDeppDes);
    cbSituacao = Combo(QStringLiteral("Situação"), QStringLiteral("cbSituacao"), kSituacoes);
    // Index 2 is "Todas", so the map starts without a restriction by status.
    cbSituacao->SetItemIndex(2);
    cbTipoFrota = Combo(
        QStringLiteral("Tipo de Frota"), QStringLiteral("cbTipoFrota"),
        {QStringLiteral("Todas"), QStringLiteral("Particular"), QStringLiteral("Terceirizada")});
    cbOrdem = Combo(
        QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
        {QStringLiteral("Descrição do Departamento"), QStringLiteral("Código do Departamento")});
}

TFormRelMapaVenda::~TFormRelMapaVenda() = default;

// Company and department go out as lists built from the code and description edits, the other
// lookups as single edits. P_CLASSIF leaves out the third argument that P_TPDT and P_STA pass;
// keep that difference, since it decides how the position is sent.
void TFormRelMapaVenda::Parametros(TPedidoRelatorio &p) const
{
    p.Indice(QStringLiteral("P_TPDT"), Periodo.Tipo->ItemIndex(), 1);
    DeAte(p, Periodo);
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_LOC"), EditLoc);
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
    p.Edit(QStringLiteral("P_MOT"), EditMot);
    p.Edit(QStringLiteral("P_PLACA"), EditVei);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Indice(QStringLiteral("P_STA"), cbSituacao->ItemIndex(), 1);
    p.Lista(QStringLiteral("P_DEPP"), EditDepp, EditDeppDes);
    const QString frotas[] = {QStringLiteral("0"), QStringLiteral("P"), QStringLiteral("T")};
    // The fleet travels as a letter instead of a position: "Particular" at index 1 gives "P" and
    // "Terceirizada" at index 2 gives "T". The bound turns -1, no selection, into index 0 and so
    // into "0", and keeps the array access in range.
    p.Texto(QStringLiteral("P_TIPOFROTA"), frotas[qBound(0, cbTipoFrota->ItemIndex(), 2)]);
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
}

// Supplies just its own name and titles; the controls come from the shared constructor of the
// sales map.
TFormRelMapaVendaFilial::TFormRelMapaVendaFilial(QWidget *parent)
    : TFormRelMapaVenda(parent, QStringLiteral("FormRelMapaVendaFilial"),
                        QStringLiteral("Relatório Mapa de Vendas Por Filial"),
                        QStringLiteral("RELATÓRIO MAPA DE VENDAS POR FILIAL"))
{
}

TFormRelMapaVendaFilial::~TFormRelMapaVendaFilial() = default;

// --- sales by address --------------------------------------------------------------------

TFormRelListaVendaEndereco::TFormRelListaVendaEndereco(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelListaVendaEndereco"),
                   QStringLiteral("Lista de Vendas"),
                   QStringLiteral("LISTA DE VENDAS POR ENDEREÇO"))
{
    // This choice selects the report itself through NomeRelatorio and is not sent as a parameter,
    // so its items must stay in step with the cases there.
    cbVisao = Combo(QStringLiteral("Tipo de Relatório"), QStringLiteral("cbVisao"),
                    {QStringLiteral("Por Nota Fiscal"), QStringLiteral("Analítico"),
                     QStringLiteral("Por Produto")});
    Periodo = GrupoData(QStringLiteral("Período"), QString(), kTiposData,
                        QStringLiteral("cbTipoDt"), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditNF = Texto(QStringLiteral("Nota Fiscal"), QStringLiteral("EditNF"));
    EditCarreg = Texto(QStringLiteral("Carregamento"), QStringLiteral("EditCarreg"));
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente);
    EditLoc =
        Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"), TLookupRel::Localidade);
    EditPro =
        Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), ConsultaProdutoEmbalagem());
    EditRCA =
        Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"), TLookupRel::Representante);
    EditMot = Codigo(QStringLiteral("Motorista"), QStringLiteral("EditMot"), TLookupRel::Motorista);
    EditVei = Codigo(QStringLiteral("Veículo"), QStringLiteral("EditVei"), TLookupRel::Veiculo);
    Lookup(EditVei)->SetFiltrarNumeros(false);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    cbSituacao = Combo(QStringLiteral("Situação"), QStringLiteral("cbSituacao"), kSituacoes);
    // This combo and the next start empty; FormCreate fills them from the customer addresses.
    cbInvestidor = Combo(QStringLiteral("Investidor"), QStringLiteral("cbInvestidor"), {});
    cbInstituicao = Combo(QStringLiteral("Instituição"), QStringLiteral("cbInstituicao"), {});
    cbAgrup = Combo(
        QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"),
        {QStringLiteral("Geral"), QStringLiteral("Instituição"), QStringLiteral("Investidor")});
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Cód.Produto"), QStringLiteral("Descrição Produto"),
                     QStringLiteral("Investidor"), QStringLiteral("Instituição"),
                     QStringLiteral("Cliente")});
    // The boxes are picked by position below, so the names here and the indexes 0 to 3 must keep
    // the same order. A swap would compile and quietly send the wrong operation code.
    const QList<TCheckBox *> ops =
        MarcasOperacao({QStringLiteral("chkVenda"), QStringLiteral("chkBonificacao"),
                        QStringLiteral("chkTroca"), QStringLiteral("chkDevolucao")});
    chkVenda = ops.at(0);
    chkBonificacao = ops.at(1);
    chkTroca = ops.at(2);
    chkDevolucao = ops.at(3);
}

TFormRelListaVendaEndereco::~TFormRelListaVendaEndereco() = default;

// Fills the institution and investor combos with the distinct values stored in cliend. This
// happens once the form is created, so values added later do not show up in a form that is already
// open.
void TFormRelListaVendaEndereco::FormCreate(QObject *sender)
{
    TFormRelBase::FormCreate(sender);
    const auto carrega = [](TComboBox *c, const QString &coluna) {
        // Emptied first, so that a second run does not repeat the items.
        c->Items().Clear();
        // A fixed first entry for no restriction; Parametros compares against this very text, so
        // both places must change together.
        c->Items().Add(QStringLiteral("Todos"));
        // A column name cannot be bound as a value, so it is put into the text, and one argument
        // replaces both places marked %1. Pass only constant column names, as the two calls below
        // do.
        const auto q = AbreConsultaSQL(QStringLiteral("select distinct %1 from cliend where %1 is "
                                                      "not null order by 1")
                                           .arg(coluna));
        for (q->First(); !q->Eof(); q->Next())
            c->Items().Add(q->Fields(0).AsString());
        c->SetItemIndex(0);
    };
    carrega(cbInstituicao, QStringLiteral("cliendinstituicao"));
    carrega(cbInvestidor, QStringLiteral("cliendinvestidor"));
}

// Index 1 is the analytic report and index 2 the one by product. The default covers index 0 and
// also -1, so there is a valid name even without a selection.
QString TFormRelListaVendaEndereco::NomeRelatorio() const
{
    switch (cbVisao->ItemIndex()) {
    case 1:
        return QStringLiteral("ov_lista_venda_endereco_analitico");
    case 2:
        return QStringLiteral("ov_lista_venda_endereco_produto");
    default:
        return QStringLiteral("ov_lista_venda_endereco");
    }
}

// Joins the codes of the checked operations, each already within its quotes: sale and exchange
// checked give 'VE','TR'. With no box checked the result is "0" and not an empty text.
QString TFormRelListaVendaEndereco::Operacoes() const
{
    QStringList ops;
    const std::pair<const TCheckBox *, const char *> marcas[] = {
        {chkVenda, "'VE'"}, {chkBonificacao, "'BO'"}, {chkTroca, "'TR'"}, {chkDevolucao, "'DC'"}};
    for (const auto &[marca, codigo] : marcas)
        if (marca->Checked())
            ops << QString::fromLatin1(codigo);
    return ops.isEmpty() ? QStringLiteral("0") : ops.join(QLatin1Char(','));
}

void TFormRelListaVendaEndereco::Parametros(TPedidoRelatorio &p) const
{
    // Blanks of a name travel as "_"; the report turns them back.
    const auto sublinhado = [](const TComboBox *c) {
        const QString texto = c->Text();
        if (texto.isEmpty() || texto == QLatin1String("Todos"))
            return texto;
        // The name is bound and the database does the replacement: "Casa Nova" becomes
        // "Casa_Nova". It costs one statement for each combo that has a name chosen.
        return RetornaValorSQL(QStringLiteral("select translate(:0,' ','_')"), texto).AsString();
    };
    p.Indice(QStringLiteral("P_TPDT"), Periodo.Tipo->ItemIndex(), 1);
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_NFNUM"), EditNF);
    p.Edit(QStringLiteral("P_CARREG"), EditCarreg);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_LOC"), EditLoc);
    p.Edit(QStringLiteral("P_PRO"), EditPro);
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
    p.Edit(QStringLiteral("P_MOT"), EditMot);
    p.Edit(QStringLiteral("P_PLACA"), EditVei);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Indice(QStringLiteral("P_STA"), cbSituacao->ItemIndex(), 1);
    // The operations go out as one text, in the fixed order of Operacoes and not in the order of
    // clicking.
    p.Texto(QStringLiteral("P_OPNF"), Operacoes());
    p.Texto(QStringLiteral("P_INVESTIDOR"), sublinhado(cbInvestidor));
    p.Texto(QStringLiteral("P_INSTITUICAO"), sublinhado(cbInstituicao));
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex(), 1);
}

// --- price evolution ---------------------------------------------------------------------

TFormRelEvolPrVenda::TFormRelEvolPrVenda(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelEvolPrVenda"),
                   QStringLiteral("Relatório Evolução de Preço de Venda"),
                   QStringLiteral("RELATÓRIO EVOLUÇÃO DE PREÇO DE VENDA"))
{
    Dti = UmaData(GrupoData(QStringLiteral("Ano"), QString(), {}, QString(), false),
                  QStringLiteral("Dti"));
    // Only the display is cut down to the year; the picker still holds a whole date, from which
    // Parametros takes the year.
    Dti->SetFormat(QStringLiteral("yyyy"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditPro = Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), TLookupRel::Produto);
    EditSup =
        Codigo(QStringLiteral("Supervisor"), QStringLiteral("EditSup"), ConsultaSupervisorAtivo());
    EditRCA =
        Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"), TLookupRel::Representante);
    EditAV =
        Codigo(QStringLiteral("Área de Venda"), QStringLiteral("EditAV"), TLookupRel::AreaVenda);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente);
    EditLoc =
        Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"), TLookupRel::Localidade);
    EditRA =
        Codigo(QStringLiteral("Ramo de Atividade"), QStringLiteral("EditRA"), TLookupRel::Regiao);
    cbVisao = Combo(QStringLiteral("Visão"), QStringLiteral("cbVisao"),
                    {QStringLiteral("Preço Unitário"), QStringLiteral("Quantidade")});
    cbApresentacao = Combo(QStringLiteral("Apresentação"), QStringLiteral("cbApresentacao"),
                           {QStringLiteral("Área de Venda"), QStringLiteral("Cliente"),
                            QStringLiteral("Grupo de Cliente"), QStringLiteral("Localidade"),
                            QStringLiteral("Supervisor"), QStringLiteral("Vendedor"),
                            QStringLiteral("Dia"), QStringLiteral("Ramo de Atividade")});
    // Index 1 is "Cliente", so the report starts grouped by customer and not by the first item.
    cbApresentacao->SetItemIndex(1);
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Descrição"), QStringLiteral("Vl.Total")});
}

TFormRelEvolPrVenda::~TFormRelEvolPrVenda() = default;

// Lets the report run only for one product code above zero. Blanks around the number are accepted,
// so " 101 " passes, while an empty text, "0", "12,15" or a number too large for 64 bits shows the
// message and returns false.
bool TFormRelEvolPrVenda::Verifica() const
{
    bool ok = false;
    if (EditPro->Text().trimmed().toLongLong(&ok) > 0 && ok)
        return true;
    MostraMensagem(QStringLiteral("É necessário informar o produto para emissão do relatório."),
                   MENS_INFORMACAO);
    return false;
}

void TFormRelEvolPrVenda::Parametros(TPedidoRelatorio &p) const
{
    // Day and month are dropped: a picker standing on 15/03/2023 sends "2023".
    p.Texto(QStringLiteral("P_ANO"), QString::number(Dti->Date().year()));
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_PRO"), EditPro);
    p.Edit(QStringLiteral("P_SUP"), EditSup);
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
    p.Edit(QStringLiteral("P_AV"), EditAV);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_LOC"), EditLoc);
    p.Edit(QStringLiteral("P_RA"), EditRA);
    p.Indice(QStringLiteral("P_VISAO"), cbVisao->ItemIndex(), 1);
    p.Indice(QStringLiteral("P_APR"), cbApresentacao->ItemIndex(), 1);
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
}

// --- products without sales --------------------------------------------------------------

TFormRelProdutoSemVenda::TFormRelProdutoSemVenda(QWidget *parent)
    : TFormRelVendaBase(parent, QStringLiteral("FormRelProdutoSemVenda"),
                        QStringLiteral("Relatório Produto Sem Venda"),
                        QStringLiteral("RELATÓRIO PRODUTO SEM VENDA"))
{
    // The remaining date is the first picker of the group, renamed, although it serves as an upper
    // limit. That is why Parametros sends it as P_DTATE and there is no P_DTDE.
    DtAte =
        UmaData(GrupoData(QStringLiteral("Ultima entrada até:"), QString(), {}, QString(), false),
                QStringLiteral("DtAte"));
    EditDia = Texto(QStringLiteral("Dias Sem Venda:"), QStringLiteral("EditDia"), 60);
    // Parâmetros para seleção de Cliente
    EditRCA = Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"),
                     TLookupRel::RepresentanteAtivo);
    EditAV =
        Codigo(QStringLiteral("Área de Venda"), QStringLiteral("EditAV"), TLookupRel::AreaVenda);
    EditGrupoCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente);
    EditLoc =
        Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"), TLookupRel::Localidade);
    // Parâmetros para seleção de Venda
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditForn =
        Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"), TLookupRel::Fornecedor);
    // The levels use the departmental lookup here, but the fields are the same four, so the shared
    // Parametros sends them as for the other screens.
    Classif = ClassificacaoDepartamentalizada();
    cbAgrup = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"),
                    {QStringLiteral("Clientes"), QStringLiteral("Grupo de Clientes"),
                     QStringLiteral("Produtos")});
    // No grouping is selected until the form is shown; FormShow then picks the first item.
    cbAgrup->SetItemIndex(-1);
    cbEstoque = Check(QStringLiteral("Produtos s/ Estoque"), QStringLiteral("cbEstoque"));
}

TFormRelProdutoSemVenda::~TFormRelProdutoSemVenda() = default;

// Runs after the base class and sets the grouping to "Clientes" each time the form is shown, so an
// earlier choice does not survive hiding and showing it again.
void TFormRelProdutoSemVenda::FormShow(QObject *sender)
{
    TFormRelVendaBase::FormShow(sender);
    cbAgrup->SetItemIndex(0);
}

void TFormRelProdutoSemVenda::Parametros(TPedidoRelatorio &p) const
{
    p.Data(QStringLiteral("P_DTATE"), DtAte->Date());
    p.Edit(QStringLiteral("P_RCA"), EditRCA);
    p.Edit(QStringLiteral("P_AV"), EditAV);
    p.Edit(QStringLiteral("P_GRUPOCLI"), EditGrupoCli);
    p.Edit(QStringLiteral("P_LOC"), EditLoc);
    p.Edit(QStringLiteral("P_DIA"), EditDia);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_FORN"), EditForn);
    TFormRelVendaBase::Parametros(p, Classif);
    p.Indice(QStringLiteral("P_AGRUP"), cbAgrup->ItemIndex());
    // The value is the reverse of the box: checked, which asks for products without stock, sends
    // "0", and unchecked sends "1".
    p.Texto(QStringLiteral("P_EST"),
            cbEstoque->Checked() ? QStringLiteral("0") : QStringLiteral("1"));
}

// --- discounts ---------------------------------------------------------------------------

TFormRelDesc::TFormRelDesc(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelDesc"),
                   QStringLiteral("Relatório de Apuração de Desconto"),
                   QStringLiteral("RELATÓRIO DE APURAÇÃO DE DESCONTO"))
{
    // The last argument is left out here, unlike in the other period groups of these screens, and
    // this is also the one screen that reads Periodo.Qualquer.
    Periodo = GrupoData(QStringLiteral("Período"), QString(),
                        {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Lançamento")},
                        QStringLiteral("cbTipoDt"));
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), TLookupRel::Cliente);
    EditGCli = Codigo(QStringLiteral("Grupo de Cliente"), QStringLiteral("EditGCli"),
                      TLookupRel::GrupoCliente);
    EditNota = Texto(QStringLiteral("Nota Fiscal"), QStringLiteral("EditNota"));
    cbOrdem =
        Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
              {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Lançamento"),
               QStringLiteral("Cliente"), QStringLiteral("Filial"), QStringLiteral("Nota Fiscal")});
    // The format group is hidden, not removed, so base class code can still reach it.
    rgFormato->hide();
}

TFormRelDesc::~TFormRelDesc() = default;

void TFormRelDesc::Parametros(TPedidoRelatorio &p) const
{
    p.Indice(QStringLiteral("P_TDT"), Periodo.Tipo->ItemIndex(), 1);
    DeAte(p, Periodo);
    // The two dates are sent even when the box for any date is checked; "S" or "N" in this
    // parameter tells the report which case applies.
    p.Texto(QStringLiteral("P_DTQD"),
            Periodo.Qualquer->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    // As typed: the report refuses a text that is not a code.
    p.TextoVazio(QStringLiteral("P_EMP"), EditEmp->Text());
    p.TextoVazio(QStringLiteral("P_CLI"), EditCli->Text());
    p.TextoVazio(QStringLiteral("P_GRUPOCLI"), EditGCli->Text());
    p.TextoVazio(QStringLiteral("P_NF"), EditNota->Text());
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex(), 1);
}

// --- future deliveries -------------------------------------------------------------------

TFormRelEntrFut::TFormRelEntrFut(QWidget *parent)
    : TFormRelVendaBase(parent, QStringLiteral("FormRelEntrFut"),
                        QStringLiteral("Relatório de Entrega Futura"),
                        QStringLiteral("RELATÓRIO DE ENTREGA FUTURA"))
{
    EditCli = Codigo(QStringLiteral("Cliente"), QStringLiteral("EditCli"), ConsultaClienteCNPJ());
    EditPro = Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"),
                     ConsultaProdutoEstoqueEmpresa());
    // Passes the tree form of the cascade to the level statements, whereas the accumulated sales
    // screen uses the parent form; the edits and their parameters are the same in both.
    Classif = Classificacao(TFormaCascata::Arvore);
    EditFam = Codigo(QStringLiteral("Família"), QStringLiteral("EditFam"), TLookupRel::Familia);
    EditMarca = Codigo(QStringLiteral("Marca"), QStringLiteral("EditMarca"), TLookupRel::Marca);
}

TFormRelEntrFut::~TFormRelEntrFut() = default;

// This screen has no period and no sort order, so customer and product filters are all that it
// sends. Blank edits are handed over too, without a check here.
void TFormRelEntrFut::Parametros(TPedidoRelatorio &p) const
{
    p.Edit(QStringLiteral("P_CLI"), EditCli);
    p.Edit(QStringLiteral("P_PRO"), EditPro);
    TFormRelVendaBase::Parametros(p, Classif);
    p.Edit(QStringLiteral("P_FAM"), EditFam);
    p.Edit(QStringLiteral("P_MARCA"), EditMarca);
}
