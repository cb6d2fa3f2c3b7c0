/*
 * Lets the user mark products in a grid for one or more representatives and save the changed
 * marks. Selecionar turns the representatives and filters into a query and opens it with cached
 * updates; Alterar unlocks the marks; Gravar collects the rows flagged as changed and passes them
 * to GravaRestricoesRCAPro. DefineEstado switches the screen between consultation and editing, and
 * has to run again after each opening of the query, because the buttons and the lock on the mark
 * depend on the loaded rows.
 */
#include "salesforce/FormRCAPro.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/CriadorLookUpDepartamentalizacao.h"
#include "registrations/MontagemTela.h"
#include "salesforce/LinhaCodigoTela.h"
#include "salesforce/RCAPro.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormRCAPro> FormRCAPro;

namespace {

// The form's help context.
constexpr int AjudaRCAPro = 38;

// A blank edit, or one with only spaces, gives 0; other text is converted by CodigoFiltroConsulta.
int CodigoFiltroRCAPro(const TEdit *e)
{
    return e->Text().trimmed().isEmpty() ? 0 : CodigoFiltroConsulta(e->Text());
}

} // namespace

TFormRCAPro::TFormRCAPro(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormRCAPro"));
    SetCaption(Txt("Restrição de Produtos"));
    SetKeyPreview(true);
    resize(960, 640);
    // The screen is built first because DefineEstado reads the query and sets the buttons, edits
    // and grid.
    MontaTela();
    DefineEstado(erConsultando);
}

TFormRCAPro::~TFormRCAPro() = default;

void TFormRCAPro::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbAlterar = AdicionaBotao(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("Alterar"),
                              QStringLiteral("Alterar"), 1);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("Gravar"),
                             QStringLiteral("Gravar"), 2);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecionar"), QStringLiteral("Selecionar"), 4);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, Txt("RESTRIÇÃO DE PRODUTOS [v25.10.01.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbAlterar->OnClick = {this, &TFormRCAPro::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormRCAPro::tbGravarClick};
    tbSelecionar->OnClick = {this, &TFormRCAPro::tbSelecionarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(AjudaRCAPro); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    auto *topo = new QGridLayout;
    // LinhaCodigoTela stores the controls it creates in the members passed to it, so the lookups,
    // which need those pointers, are set up only after these rows.
    LinhaCodigoTela(Cliente(), topo, 0, QStringLiteral("Rca"), EditRcaCod, "EditRcaCod", bbRca,
                    "bbRca", EditRcaDes, "EditRcaDes");
    v->addLayout(topo);

    GroupBoxFiltros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    GroupBoxFiltros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    auto *g = new QGridLayout(GroupBoxFiltros);
    LinhaCodigoTela(GroupBoxFiltros, g, 0, QStringLiteral("Fornecedor"), EditFornCod, "EditFornCod",
                    bbForn, "bbForn", EditFornDes, "EditFornDes");
    LinhaCodigoTela(GroupBoxFiltros, g, 1, QStringLiteral("Departamento"), EditDepCod, "EditDepCod",
                    bbDep, "bbDep", EditDepDes, "EditDepDes");
    LinhaCodigoTela(GroupBoxFiltros, g, 2, Txt("Seção"), EditSecCod, "EditSecCod", bbSec, "bbSec",
                    EditSecDes, "EditSecDes");
    LinhaCodigoTela(GroupBoxFiltros, g, 3, QStringLiteral("Categoria"), EditCatCod, "EditCatCod",
                    bbCat, "bbCat", EditCatDes, "EditCatDes");
    LinhaCodigoTela(GroupBoxFiltros, g, 4, QStringLiteral("Subcategoria"), EditSCatCod,
                    "EditSCatCod", bbSCat, "bbSCat", EditSCatDes, "EditSCatDes");
    LinhaCodigoTela(GroupBoxFiltros, g, 5, Txt("Família"), EditFamCod, "EditFamCod", bbFam, "bbFam",
                    EditFamDes, "EditFamDes");
    LinhaCodigoTela(GroupBoxFiltros, g, 6, QStringLiteral("Marca"), EditMarcaCod, "EditMarcaCod",
                    bbMarca, "bbMarca", EditMarcaDes, "EditMarcaDes");
    v->addWidget(GroupBoxFiltros);

    // The product grid: cached, its marks never applied by the dataset itself.
    QRcaPro = new TQuery(&dbvux(), this);
    QRcaPro->setObjectName(QStringLiteral("QRcaPro"));
    // With cached updates a Post stays in memory. The marks reach the database through
    // tbGravarClick, which reads them back from the rows.
    QRcaPro->SetCachedUpdates(true);
    DsRcaPro = new TDataSource(this);
    DsRcaPro->setObjectName(QStringLiteral("DsRcaPro"));
    DsRcaPro->SetDataSet(QRcaPro);
    // The mark has to stay the first column: index 0 is used just below to name the marking
    // column, and again in tbSelecionarClick to reset its title.
    DBGrid1 = GradeColunas(Cliente(), "DBGrid1", DsRcaPro,
                           {{"chk", " ", 24},
                            {"estprocod", "Produto", 70},
                            {"prodes", "Descrição", 360},
                            {"proref", "Referência", 120},
                            {"uvedes", "Embalagem", 180}});
    v->addWidget(DBGrid1, 1);
    grade_ = TGridCustomizado::Create(DBGrid1);
    grade_->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    DBGrid1->OnTitleClick = {this, [this](TColumn *c) { grade_->GridTitleClick(c); }};
    DBGrid1->OnDblClick = {this, [this](QObject *s) { grade_->GridDblClick(s); }};
    DBGrid1->OnKeyPress = {this, [this](QObject *s, QChar &k) { grade_->GridKeyPress(s, k); }};
    // Every change of a row on the screen flags it for the save.
    QRcaPro->BeforePost = {
        this, [](TDataSet &d) {
            // Set before the post, so the flag is stored together with the change. It says that
            // the row was touched, not that it differs: a product marked and then unmarked again
            // still carries "S" and is sent on saving with its final mark.
            d.FieldByName(QStringLiteral("modificado")).SetAsString(QStringLiteral("S"));
        }};

    const auto sqlLookup = [this](QObject *sender, int tipo, QString &sql) {
        MontaSQLLookup(sender, tipo, sql);
    };
    lookupRca_ = TCriadorLookup::Create(EditRcaCod, {EditRcaDes}, bbRca, sqlLookup);
    // The edit may stand for several representatives, so its content is not to be read as one
    // number; Representantes does the reading.
    lookupRca_->SetSelecaoMultipla(true);
    TCriadorLookup::Create(EditFornCod, {EditFornDes}, bbForn, sqlLookup);
    // The four product levels are wired by one object, passed from the broadest to the narrowest:
    // department, section, category, subcategory.
    departamentos_ = new TCriadorLookUpDepartamentalizacao(
        EditDepCod, EditDepDes, bbDep, EditSecCod, EditSecDes, bbSec, EditCatCod, EditCatDes, bbCat,
        EditSCatCod, EditSCatDes, bbSCat);
    // Family and brand need just a table, a key and a description, so their statements come from
    // the generic creator and not from MontaSQLLookup.
    TCriadorLookup::Create(EditFamCod, {EditFamDes}, bbFam,
                           TCriadorSQL::Create(QStringLiteral("fam"), QStringLiteral("famcod"),
                                               QStringLiteral("famdes as Descricao"), this)
                               ->Callback());
    TCriadorLookup::Create(EditMarcaCod, {EditMarcaDes}, bbMarca,
                           TCriadorSQL::Create(QStringLiteral("marcas"),
                                               QStringLiteral("marcascod"),
                                               QStringLiteral("marcasdes as Descricao"), this)
                               ->Callback());
}

void TFormRCAPro::MontaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // Type 1 looks up one code, any other type lists by name. The representative's code is
    // compared as text, the supplier's as it is. The conditions sit in the join itself, which
    // filters like a where only because the join is an inner one; as an outer join it would let
    // other parties through.
    if (sender == EditRcaCod || sender == bbRca)
        sql = tipo == 1 ? QStringLiteral("select pardes as Fornecedor from par      join rca on "
                                         "cast(parcod as varchar) =:0 and rcaparcod=parcod")
                        : QStringLiteral("select parcod as Código,pardes as Vendedor from par      "
                                         "join rca on  pardes like :0 and rcaparcod=parcod order "
                                         "by pardes");
    else if (sender == EditFornCod || sender == bbForn)
        sql = tipo == 1 ? QStringLiteral("select pardes as Fornecedor from forn join par on "
                                         "parcod =:0 and forparcod=parcod")
                        : QStringLiteral("select parcod as Código,pardes as Fornecedor from forn "
                                         "join par on  pardes like :0 and forparcod=parcod order "
                                         "by Fornecedor");
}

QList<TSpeedButton *> TFormRCAPro::BotoesFiltro() const
{
    // Same order as EditsFiltro, so that a position in one list is the same filter in the other:
    // position 0 is the supplier, position 6 the brand.
    return {bbForn, bbDep, bbSec, bbCat, bbSCat, bbFam, bbMarca};
}

QList<TEdit *> TFormRCAPro::EditsFiltro() const
{
    return {EditFornCod, EditDepCod, EditSecCod, EditCatCod, EditSCatCod, EditFamCod, EditMarcaCod};
}

void TFormRCAPro::DefineEstado(TEstadoRCAPro estado)
{
    estado_ = estado;
    const bool consultando = estado == erConsultando;
    // Read from the dataset at the moment of the call, so a call made before the query is opened
    // leaves Alterar disabled.
    const bool comLinhas = QRcaPro->Active() && !QRcaPro->IsEmpty();
    tbSelecionar->SetEnabled(consultando);
    tbSair->SetEnabled(consultando);
    tbAjuda->SetEnabled(consultando);
    bbRca->SetEnabled(consultando);
    // Disabling the group covers the filter edits and buttons inside it in one step.
    GroupBoxFiltros->SetEnabled(consultando);
    tbGravar->SetEnabled(!consultando);
    tbAlterar->SetEnabled(consultando && comLinhas);
    // Together with the disabled lookup button, this keeps the representatives fixed while marks
    // are being edited, so Gravar writes for those on the screen when Alterar was pressed.
    EditRcaCod->SetReadOnly(!consultando);
    DBGrid1->SetReadOnly(consultando);
    // The mark's field is locked as well as the grid, which also covers changes that reach the
    // dataset without the grid's own editor. The fields are looked up only while the query is
    // open.
    if (QRcaPro->Active())
        QRcaPro->FieldByName(QStringLiteral("chk")).SetReadOnly(consultando);
}

QList<int> TFormRCAPro::Representantes() const
{
    // Both texts are passed because, with multiple selection, the code edit alone may not tell
    // which representatives were chosen.
    return RepresentantesSelecao(EditRcaCod->Text(), EditRcaDes->Text());
}

TFiltroRCAPro TFormRCAPro::Filtro() const
{
    TFiltroRCAPro f;
    f.Representantes = Representantes();
    f.Empresa = Sessao.CodigoEmpresa;
    // The family goes as typed text, while the other filters go as numbers, with 0 for a blank
    // edit.
    f.Familia = EditFamCod->Text();
    f.SubCategoria = CodigoFiltroRCAPro(EditSCatCod);
    f.Categoria = CodigoFiltroRCAPro(EditCatCod);
    f.Secao = CodigoFiltroRCAPro(EditSecCod);
    f.Departamento = CodigoFiltroRCAPro(EditDepCod);
    f.Marca = CodigoFiltroRCAPro(EditMarcaCod);
    f.Fornecedor = CodigoFiltroRCAPro(EditFornCod);
    return f;
}

void TFormRCAPro::tbSelecionarClick(QObject *)
{
    // Stops before the current rows are touched, so an earlier selection stays in the grid. The
    // focus is set first, to be on the representative when the message closes.
    if (Representantes().isEmpty()) {
        EditRcaCod->SetFocus();
        MostraMensagem(QStringLiteral("Informe o Rca."), MENS_ADVERTENCIA);
        return;
    }
    TSQLParametrizado sql;
    MontaSQLSelecaoRCAPro(Filtro(), sql);
    // The order matters: the query is closed before its statement changes, and the parameters are
    // assigned once the new text has defined them and before opening.
    QRcaPro->Close();
    QRcaPro->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QRcaPro);
    AbreTabela(*QRcaPro);
    // Needed after the opening: it enables Alterar if rows came back and locks the mark's field in
    // the new result.
    DefineEstado(erConsultando);
    // The totals and the mark column's title belong to the previous rows, so both start afresh.
    grade_->ZerarTotais();
    DBGrid1->Columns().Items(0)->Title().SetCaption(QStringLiteral(" "));
    DBGrid1->SetFocus();
}

void TFormRCAPro::tbAlterarClick(QObject *)
{
    // Checked here too, so that a call not made through the enabled button cannot start editing
    // without rows.
    if (QRcaPro->Active() && !QRcaPro->IsEmpty())
        DefineEstado(erAlterando);
}

void TFormRCAPro::tbGravarClick(QObject *)
{
    // Any answer but yes returns with the screen still in editing and the marks kept.
    if (MostraMensagem(Txt("Tem certeza que deseja aplicar as alterações?"), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    // The current row may still be open with its last mark. Posting it runs BeforePost, which sets
    // the flag; without this the loop would pass over that change.
    if (QRcaPro->EmEdicao())
        QRcaPro->Post();
    TAguardeEscopo aguarde;
    QList<TLinhaRCAPro> linhas;
    // The loop moves the dataset's own cursor, so the position is kept to be restored, and the
    // controls are detached to spare the grid from following each step.
    const TBookmark atual = QRcaPro->GetBookmark();
    QRcaPro->DisableControls();
    try {
        // Collects the touched rows only, with "X" as marked and anything else as unmarked. If
        // product 10 was marked, 20 unmarked and 30 left alone, the list is {10, true}, {20,
        // false}.
        for (QRcaPro->First(); !QRcaPro->Eof(); QRcaPro->Next())
            if (QRcaPro->FieldByName(QStringLiteral("modificado")).AsString() == QLatin1String("S"))
                linhas << TLinhaRCAPro{
                    QRcaPro->FieldByName(QStringLiteral("estprocod")).AsInteger(),
                    QRcaPro->FieldByName(QStringLiteral("chk")).AsString() == QLatin1String("X")};
        GravaRestricoesRCAPro(Representantes(), linhas, Sessao.CodigoUsuario, this);
    } catch (...) {
        // On failure the position and the controls are restored before the exception goes on; a
        // DisableControls without its EnableControls would leave the grid frozen. DefineEstado is
        // not reached, so the screen stays in editing with its marks and the save can be tried
        // again.
        QRcaPro->GotoBookmark(atual);
        QRcaPro->EnableControls();
        throw;
    }
    QRcaPro->GotoBookmark(atual);
    QRcaPro->EnableControls();
    // Reached only when the save did not throw.
    DefineEstado(erConsultando);
}

void TFormRCAPro::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // Each showing starts in consultation, whatever state the form was left in.
    DefineEstado(erConsultando);
}

void TFormRCAPro::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler is passed as a callback instead of being called directly, which leaves
    // TrataTeclasCadastro to decide when it runs. It captures by reference, so it is valid only
    // during this call.
    TrataTeclasCadastro(DsRcaPro, key, AjudaRCAPro, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFormRCAPro::FormClose(QObject *sender, TCloseAction &action)
{
    // The query is dealt with before the base handler settles how the form closes.
    FechaFormularioDataSet(this, QRcaPro);
    TFormBase::FormClose(sender, action);
}
