/*
 * Lets a user list products with pending stock, type how much of each to take out, and carry out
 * the chosen destination. A load builds its SQL from the filter boxes and opens QueryEst; the grid
 * edits only the qtde column, held in a cache that serves as the input for the release. Each
 * posted row is checked against its pending amount, and a release walks the rows and hands the
 * movements to LiberaEstoquePendente. The flag ocioso_, set in DefineEstadoPendentes together with
 * the controls, decides what Esc does and whether a save counts as done.
 */
#include "stock/FormManEstPend.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/CriadorLookUpDepartamentalizacao.h"
#include "shell/MenuDispatcher.h"
#include "stock/BarraEstoque.h"
#include "stock/FiltrosContagem.h"
#include "stock/MovimentoEstoque.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormManEstPend> FormManEstPend;

namespace {

constexpr int ContextoAjudaEstPend = 108;

} // namespace

TFormManEstPend::TFormManEstPend(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormManEstPend"));
    SetCaption(QStringLiteral("Manutenção de estoque pendente"));
    // Key preview hands keys to the form before the focused control, which FormKeyDown needs to
    // catch F1 and Esc while the cursor is in a filter or the grid.
    SetKeyPreview(true);
    resize(980, 640);

    const TBarraEstoque barra =
        MontaBarraEstoque(this, Banner, QStringLiteral("Carrega os produtos com estoque pendente"),
                          QStringLiteral("Grava o lançamento"),
                          QStringLiteral("Relação de estoque pendente"), ContextoAjudaEstPend);
    ToolBar1 = barra.Barra;
    tbNovo = barra.Novo;
    tbGravar = barra.Gravar;
    tbImprimir = barra.Imprimir;
    tbSair = barra.Sair;
    PanelTitulo = barra.Titulo;
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    GroupFiltros = new TGroupBox(c);
    GroupFiltros->SetName(QStringLiteral("GroupFiltros"));
    GroupFiltros->SetCaption(QStringLiteral("Filtros"));
    auto *g = new QGridLayout(GroupFiltros);
    // Each of these calls fills in the member pointers passed last (code box, button, description
    // box), so they must run before the lookups and key handlers below use those members. The left
    // half of the grid starts at column 0, the right half at column 4.
    LinhaFiltroEstoque(GroupFiltros, g, 0, 0, QStringLiteral("Fornecedor"),
                       QStringLiteral("EditFpeCod"), QStringLiteral("Fpe"), EditFpeCod, bbFpe,
                       EditFpeDes);
    LinhaFiltroEstoque(GroupFiltros, g, 0, 4, QStringLiteral("Marca"),
                       QStringLiteral("EditMarcasCod"), QStringLiteral("Marcas"), EditMarcasCod,
                       bbMarcas, EditMarcasDes);
    LinhaFiltroEstoque(GroupFiltros, g, 1, 0, QStringLiteral("Departamento"),
                       QStringLiteral("EditDepCod"), QStringLiteral("Dep"), EditDepCod, bbDep,
                       EditDepDes);
    LinhaFiltroEstoque(GroupFiltros, g, 1, 4, QStringLiteral("Seção"), QStringLiteral("EditSecCod"),
                       QStringLiteral("Sec"), EditSecCod, bbSec, EditSecDes);
    LinhaFiltroEstoque(GroupFiltros, g, 2, 0, QStringLiteral("Categoria"),
                       QStringLiteral("EditCatCod"), QStringLiteral("Cat"), EditCatCod, bbCat,
                       EditCatDes);
    LinhaFiltroEstoque(GroupFiltros, g, 2, 4, QStringLiteral("Subcategoria"),
                       QStringLiteral("EditSCatCod"), QStringLiteral("SCat"), EditSCatCod, bbSCat,
                       EditSCatDes);
    LinhaFiltroEstoque(GroupFiltros, g, 3, 0, QStringLiteral("Família"), QStringLiteral("EditFam"),
                       QStringLiteral("Fam"), EditFam, bbFam, EditFamDes);
    cbDispVenda = new TCheckBox(GroupFiltros);
    cbDispVenda->SetName(QStringLiteral("cbDispVenda"));
    cbDispVenda->SetCaption(QStringLiteral("Somente os disponíveis para venda."));
    g->addWidget(cbDispVenda, 3, 4, 1, 4);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(7, 1);
    v->addWidget(GroupFiltros);

    auto *linhaEstoque = new QHBoxLayout;
    linhaEstoque->addWidget(new TLabel(QStringLiteral("Estoque"), c));
    cbEstFim = new TComboBox(c);
    cbEstFim->SetName(QStringLiteral("cbEstFim"));
    cbEstFim->SetStyle(csDropDownList);
    // The order of these texts is a contract with ExecutaDestino, which switches on the item
    // index: 0 release, 1 damaged-goods invoice, 2 outlet conversion, 3 release and return
    // invoice. Moving or inserting an entry means changing the cases too.
    for (const char *texto : {"Liberar para venda.", "Gerar nota fiscal de avaria.",
                              "Converter o estoque para produto outlet.",
                              "Liberar o estoque e fazer nota de devolução para o cliente"})
        cbEstFim->Items().Add(QString::fromUtf8(texto));
    cbEstFim->SetItemIndex(0);
    linhaEstoque->addWidget(cbEstFim, 1);
    v->addLayout(linhaEstoque);

    QueryEst = new TQuery(&dbvux(), this);
    QueryEst->setObjectName(QStringLiteral("QueryEst"));
    // The field names must match the column names in the select built by CarregaPendentes. uvecod,
    // uveun and uvemult get no grid column but are still needed: the multiplier by the check
    // before a post, and all three by the release.
    QueryEst->AddField(QStringLiteral("estprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cod"));
    QueryEst->AddField(QStringLiteral("uvecod"), ftInteger);
    QueryEst->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QueryEst->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QueryEst->AddField(QStringLiteral("proref"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Referência"));
    QueryEst->AddField(QStringLiteral("uvecodbar"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Cod.Barras"));
    QueryEst->AddField(QStringLiteral("uveun"), ftString, 10);
    QueryEst->AddField(QStringLiteral("uvemult"), ftFloat);
    QueryEst->AddField(QStringLiteral("qtde"), ftFloat).SetDisplayLabel(QStringLiteral("Qtde"));
    QueryEst->AddField(QStringLiteral("estqtdepend"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde Pend."));
    // Only qtde accepts input, so the pending amount and the multiplier used in the check cannot
    // be typed over. The loop has to come after the last AddField to cover all the fields.
    for (int i = 0; i < QueryEst->FieldCount(); ++i)
        if (QueryEst->Fields(i).FieldName() != QLatin1String("qtde"))
            QueryEst->Fields(i).SetReadOnly(true);
    // A cache of typed quantities, never applied.
    QueryEst->SetCachedUpdates(true);
    DsEst = new TDataSource(this);
    DsEst->setObjectName(QStringLiteral("DsEst"));
    DsEst->SetDataSet(QueryEst);

    DBGrid1 = new TDBGrid(c);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsEst);
    for (const auto &[campo, largura] :
         std::initializer_list<std::pair<const char *, int>>{{"estprocod", 60},
                                                             {"prodes", 300},
                                                             {"uvedes", 120},
                                                             {"proref", 100},
                                                             {"uvecodbar", 120},
                                                             {"qtde", 70},
                                                             {"estqtdepend", 80}}) {
        TColumn *coluna = AdicionaColuna(DBGrid1, campo);
        coluna->SetWidth(largura);
        if (qstrcmp(campo, "qtde") != 0)
            coluna->SetReadOnly(true);
    }
    v->addWidget(DBGrid1, 1);

    tbNovo->OnClick = {this, &TFormManEstPend::tbNovoClick};
    tbGravar->OnClick = {this, &TFormManEstPend::tbGravarClick};
    tbImprimir->OnClick = {this, &TFormManEstPend::tbImprimirClick};
    tbSair->OnClick = {this, &TFormManEstPend::tbSairClick};
    bbFpe->OnClick = {this, &TFormManEstPend::bbFpeClick};
    OnCloseQuery = {this, &TFormManEstPend::FormCloseQuery};
    DBGrid1->OnTitleClick = {this, &TFormManEstPend::DBGrid1TitleClick};
    DBGrid1->OnKeyPress = {this, &TFormManEstPend::DBGrid1KeyPress};
    QueryEst->BeforePost = {this, &TFormManEstPend::QueryEstBeforePost};

    // Kept in a member because bbFpeClick runs it. The SQL comes from SQLLookupEstPend, as a
    // supplier's name needs a join of par and forn, while brand and family are each read from one
    // table.
    lookupFpe_ = TCriadorLookup::Create(
        EditFpeCod, {EditFpeDes}, bbFpe,
        [this](QObject *s, int tipo, QString &sql) { SQLLookupEstPend(s, tipo, sql); });
    departamentos_ = new TCriadorLookUpDepartamentalizacao(
        EditDepCod, EditDepDes, bbDep, EditSecCod, EditSecDes, bbSec, EditCatCod, EditCatDes, bbCat,
        EditSCatCod, EditSCatDes, bbSCat);
    TCriadorLookup::Create(EditMarcasCod, {EditMarcasDes}, bbMarcas,
                           TCriadorSQL::Create(QStringLiteral("marcas"),
                                               QStringLiteral("marcascod"),
                                               QStringLiteral("marcasdes"), this)
                               ->Callback());
    TCriadorLookup::Create(EditFam, {EditFamDes}, bbFam,
                           TCriadorSQL::Create(QStringLiteral("fam"), QStringLiteral("famcod"),
                                               QStringLiteral("famdes"), this)
                               ->Callback());
    // A space bypasses the numeric filter. CodigoFiltro trims it at the ends, and a space between
    // digits makes the text count as no code.
    for (TEdit *e :
         {EditFpeCod, EditDepCod, EditSecCod, EditCatCod, EditSCatCod, EditMarcasCod, EditFam})
        e->OnKeyPress = {this, [](QObject *, QChar &key) {
                             if (key != QLatin1Char(' '))
                                 FiltraTeclaNumerica(key);
                         }};
    // Comes last because it touches the buttons, the combo box, the grid and its columns, which
    // must all exist by then.
    DefineEstadoPendentes(true);
}

TFormManEstPend::~TFormManEstPend() = default;

void TFormManEstPend::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
}

void TFormManEstPend::FormClose(QObject *sender, TCloseAction &action)
{
    QueryEst->Close();
    TFormBase::FormClose(sender, action);
}

void TFormManEstPend::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(ContextoAjudaEstPend);
        return;
    }
    // While a list is being worked on, Esc means giving up the list, not the window, so the key is
    // zeroed and kept from the base class. In the idle state it falls through to TFormBase.
    if (key == VK_ESCAPE && !ocioso_) {
        key = 0;
        if (QueryEst->EmEdicao())
            return;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes) {
            QueryEst->Close();
            DefineEstadoPendentes(true);
        }
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormManEstPend::FormKeyPress(QObject *sender, QChar &key)
{
    TFormBase::FormKeyPress(sender, key);
}

void TFormManEstPend::FormCloseQuery(QObject *, bool &canClose)
{
    // The save button is enabled exactly while a list is open for editing, so it stands for
    // unsaved work. When idle, and on a No answer, canClose keeps the value it came with; an
    // answer other than Yes or No keeps the window open.
    if (!tbGravar->Enabled())
        return;
    switch (
        MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO)) {
    case mrYes:
        tbGravarClick(tbGravar);
        // tbGravarClick returns nothing, so success is read from the state, which goes idle only
        // after the action went through. A declined confirmation or a failed save leaves ocioso_
        // false and the window open.
        canClose = ocioso_;
        break;
    case mrNo:
        break;
    default:
        canClose = false;
        break;
    }
}

// Reads a filter box as a positive code, with 0 standing for no filter. A box with 15 between
// spaces gives 15; an empty box, abc, -3 or a number too large for int gives 0. Both the list and
// the report use this result.
int TFormManEstPend::CodigoFiltro(TEdit *edit) const
{
    bool ok = false;
    const int codigo = edit->Text().trimmed().toInt(&ok);
    return ok && codigo > 0 ? codigo : 0;
}

void TFormManEstPend::SQLLookupEstPend(QObject *, int tipo, QString &sql) const
{
    // Kind 1 binds a code to :0 and kind 2 a name pattern; another kind leaves sql as received.
    // The join keeps both to rows of par that have a row in forn.
    if (tipo == 1)
        sql = QStringLiteral("Select pardes from par join forn on parcod = :0 and parcod = "
                             "forparcod Order By pardes");
    else if (tipo == 2)
        sql = QStringLiteral("Select parcod,pardes as Descrição,parcnpjcpf as CNPJ from par join "
                             "forn on pardes like :0 and parcod = forparcod Order By pardes");
}

void TFormManEstPend::tbNovoClick(QObject *)
{
    CarregaPendentes();
}

void TFormManEstPend::CarregaPendentes()
{
    // Every filter code is bound as a parameter after the company (:0).
    QList<Variant> valores{Variant(Sessao.CodigoEmpresa)};
    // Appends the code and returns its placeholder, numbered by its position in the list. With
    // supplier 15 and brand 7 the values become company, 15, 7 and the text gets :1, then :2.
    // Number and value are made together, so filters can be combined or left out freely.
    auto parametro = [&valores](int codigo) {
        valores << Variant(codigo);
        return QStringLiteral(":%1").arg(valores.size() - 1);
    };
    // qtde is a constant 0, so each row starts with nothing to release, and the cast gives it
    // decimals. distinct merges identical rows that the joins may produce.
    QString sql = QStringLiteral("select distinct estprocod, uvecod, prodes, uvedes, proref, "
                                 "uvecodbar, uveun, uvemult,cast(0 as numeric (14,4)) as qtde, "
                                 "estqtdepend from est join pro on estprocod = procod and "
                                 "estempparcod = :0 join uve on procod = uveprocod and uvetipo = "
                                 "'P' join marcas on marcascod=promarcascod ");
    // Joined only when a supplier is chosen, so products with no supplier link still appear in an
    // unfiltered list. It must be added before the where clause that follows.
    if (const int fornecedor = CodigoFiltro(EditFpeCod))
        sql += QStringLiteral("join fpe on estprocod= fpeprocod and fpeforparcod =") +
               parametro(fornecedor) + QLatin1Char(' ');
    // Left joins keep products that have no department, section, category or subcategory. The
    // where clause opens here, so the remaining filters are added as plain "and" terms.
    sql += QStringLiteral("left join scat on scatcod = proscatcod left join cat on catcod = "
                          "procatcod left join secp on secpcod = prosecpcod left join depp on "
                          "deppcod = prodeppcod where estempparcod = :0 and estqtdepend > 0 ");
    const std::pair<TEdit *, const char *> filtros[] = {
        {EditDepCod, "prodeppcod"},  {EditSecCod, "prosecpcod"},      {EditCatCod, "procatcod"},
        {EditSCatCod, "proscatcod"}, {EditMarcasCod, "promarcascod"}, {EditFam, "profamcod"}};
    for (const auto &[edit, coluna] : filtros)
        if (const int codigo = CodigoFiltro(edit))
            sql += QStringLiteral("and ") + QString::fromLatin1(coluna) + QStringLiteral(" =") +
                   parametro(codigo) + QLatin1Char(' ');
    sql += QStringLiteral("order by prodes  ");
    QueryEst->Close();
    QueryEst->SQL().SetText(sql);
    QueryEst->Params().SetValues(VarArrayOf(valores));
    QueryEst->Open();
    // Reached only if Open did not throw, so a failed load leaves the form idle. A list without
    // rows enters the editing state as well.
    DefineEstadoPendentes(false);
}

// Changes the flag and the controls together; FormCloseQuery relies on tbGravar being the opposite
// of ocioso_. The filters are locked while editing so that they keep describing the list on
// screen.
void TFormManEstPend::DefineEstadoPendentes(bool ocioso)
{
    ocioso_ = ocioso;
    tbNovo->SetEnabled(ocioso);
    tbImprimir->SetEnabled(ocioso);
    tbSair->SetEnabled(ocioso);
    tbGravar->SetEnabled(!ocioso);
    GroupFiltros->SetEnabled(ocioso);
    cbEstFim->SetEnabled(!ocioso);
    // The column is found by field name, so its position in the grid does not matter.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *coluna = DBGrid1->Columns()[i];
        if (coluna->FieldName() != QLatin1String("qtde"))
            continue;
        coluna->SetReadOnly(ocioso);
        coluna->SetColor(ocioso ? clBtnFace : clWindow);
    }
    DBGrid1->SetReadOnly(ocioso);
    // The options are read, changed and written back so that the other flags keep their values.
    TDBGridOptions opcoes = DBGrid1->Options();
    opcoes.setFlag(dgEditing, !ocioso);
    DBGrid1->SetOptions(opcoes);
}

void TFormManEstPend::QueryEstBeforePost(TDataSet &dataSet)
{
    // An empty quantity is accepted without a check.
    const TField &qtde = dataSet.FieldByName(QStringLiteral("qtde"));
    if (qtde.IsNull())
        return;
    const double pendente = dataSet.FieldByName(QStringLiteral("estqtdepend")).AsFloat();
    const double mult = dataSet.FieldByName(QStringLiteral("uvemult")).AsFloat();
    // Compared in base units, as the release takes quantity × multiplier out of pending.
    const double contagem = qtde.AsFloat() * (mult > 0 ? mult : 1);
    // With a multiplier of 12 and 30 pending, 2 packs count as 24 and pass, while 3 count as 36
    // and are refused. A multiplier of zero or less counts as 1. The small margin absorbs
    // floating-point rounding when both amounts are equal.
    if (contagem > pendente + 1e-9) {
        MostraMensagem(MensagemQuantidadePendente(pendente, contagem), MENS_ADVERTENCIA);
        DBGrid1->SetFocus();
        // Abort throws EAbort, which stops the post. The user has already seen the message, so
        // tbGravarClick catches that exception without showing another.
        Abort();
    }
}

void TFormManEstPend::DBGrid1KeyPress(QObject *, QChar &key)
{
    AvancaColunaGridSimples(DBGrid1, key);
}

void TFormManEstPend::DBGrid1TitleClick(TColumn *column)
{
    LocalizaPorColuna(column, QStringLiteral("Busca de Produto"),
                      QStringLiteral("Produto não encontrado."));
}

void TFormManEstPend::bbFpeClick(QObject *sender)
{
    lookupFpe_->Executar(sender);
}

// Collects one movement for each row with a quantity above 0, then hands over the whole set in a
// single call. The success message comes after that call, so an exception skips it.
void TFormManEstPend::LiberaPendentes()
{
    std::vector<TMovimentoEstoque> movimentos;
    if (QueryEst->Active()) {
        // The loop moves the cursor of the data set that the grid shows. Controls are disabled to
        // keep the grid from following, and the record number is saved to put the user back on the
        // same row.
        QueryEst->DisableControls();
        const int posicao = QueryEst->RecNo();
        for (QueryEst->First(); !QueryEst->Eof(); QueryEst->Next()) {
            const double qtde = QueryEst->FieldByName(QStringLiteral("qtde")).AsFloat();
            if (qtde <= 0)
                continue;
            TMovimentoEstoque m;
            m.Produto = QueryEst->FieldByName(QStringLiteral("estprocod")).AsInteger();
            m.Embalagem = QueryEst->FieldByName(QStringLiteral("uvecod")).AsInteger();
            m.Descricao = QueryEst->FieldByName(QStringLiteral("uvedes")).AsString();
            m.Unidade = QueryEst->FieldByName(QStringLiteral("uveun")).AsString();
            m.Multiplicador = QueryEst->FieldByName(QStringLiteral("uvemult")).AsFloat();
            m.Natureza = QStringLiteral("S");
            m.Status = QStringLiteral("GC");
            // The quantity goes over in packs, as typed, with the multiplier beside it; no
            // conversion to base units is done here.
            m.Quantidade = qtde;
            m.Origem = Banner;
            m.Historico = QStringLiteral("LANCAMENTO DE MANUTENÇÃO DE ESTOQUE PENDENTE");
            m.Documento = 0;
            m.Usuario = Sessao.CodigoUsuario;
            movimentos.push_back(m);
        }
        if (!QueryEst->IsEmpty())
            QueryEst->SetRecNo(posicao);
        QueryEst->EnableControls();
    }
    LiberaEstoquePendente(Sessao.CodigoEmpresa, movimentos);
    MostraMensagem(QStringLiteral("Produtos liberados com sucesso!"), MENS_INFORMACAO);
}

// A failure leaves as an exception, not as false, so the caller must catch it. Index 1 opens the
// invoice screen without a release, and index 0 is handled by the default branch.
bool TFormManEstPend::ExecutaDestino()
{
    switch (cbEstFim->ItemIndex()) {
    case 1:
        AbrirTelaPorMenuForm(QStringLiteral("formoutrasnfes"));
        break;
    case 2:
        // If the release throws, the conversion screen is not opened.
        LiberaPendentes();
        AbrirTelaPorMenuForm(QStringLiteral("formproconvert"));
        break;
    case 3:
        // The text promises a release: done first, as for the conversion.
        LiberaPendentes();
        AbrirTelaPorMenuForm(QStringLiteral("formoutrasnfes"));
        break;
    default:
        LiberaPendentes();
        break;
    }
    return true;
}

void TFormManEstPend::tbGravarClick(QObject *)
{
    if (!ConfirmaGravacaoEstoque(*QueryEst))
        return;
    try {
        ExecutaDestino();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        // Nothing was released: the typed quantities stay for a correction.
        MostraFalhaGravacao(e);
        return;
    }
    // The query is left open, so the list stays on screen, locked, until the next load replaces
    // it.
    DefineEstadoPendentes(true);
}

// The report receives the codes in the filter boxes, not the rows in the grid, so it can be
// printed without loading a list. A blank filter is sent as 0.
void TFormManEstPend::tbImprimirClick(QObject *)
{
    TRelatorioVisualizador relatorio(QStringLiteral("ov_relacao_estoque_pendente"));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_EMP"), Sessao.CodigoEmpresa);
    const std::pair<const char *, TEdit *> codigos[] = {
        {"P_FORN", EditFpeCod}, {"P_DEPP", EditDepCod},  {"P_SECP", EditSecCod},
        {"P_CAT", EditCatCod},  {"P_SCAT", EditSCatCod}, {"P_MARCA", EditMarcasCod},
        {"P_FAM", EditFam}};
    for (const auto &[nome, edit] : codigos)
        relatorio.AdicionarParametroInteiro(QString::fromLatin1(nome), CodigoFiltro(edit));
    relatorio.AdicionarParametro(QStringLiteral("P_DISPVENDA"), cbDispVenda->Checked()
                                                                    ? QStringLiteral("S")
                                                                    : QStringLiteral("N"));
    relatorio.Gerar(frVisualizar);
}

void TFormManEstPend::tbSairClick(QObject *)
{
    // Close goes through FormCloseQuery, which asks nothing in the idle state.
    Close();
}
