/*
 * Lists the pending basket proposals of the logged-in user with their items and approves the
 * marked ones. SelecionaPropostas loads the upper grid, and each move in it fires AfterScroll,
 * which makes AbreItens reload the lower one. Marks and quantities to produce are edited in the
 * rows of QueryCBProp itself, and GuardaLinha then settles them in the query's cache.
 * tbAplicarClick reads those rows back, hands each marked proposal to TServicoCestaProposta and
 * reloads the list, so whatever was marked before a reload is gone after it.
 */
#include "sales_queries/basket/FormCestaPropAprov.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/basket/ServicoCestaProposta.h"
#include "shell/Login.h"

#include <QVBoxLayout>

#include <vector>

// Being a QPointer, it turns null by itself when the form is destroyed, so code that reaches the
// screen through it must test it first.
QPointer<TFormCestaPropAprov> FormCestaPropAprov;

const QString TFormCestaPropAprov::Titulo =
    QStringLiteral("APROVAÇÃO PROPOSTA CESTA BÁSICA [V13.7.11.1]");

namespace {

// Goes both to the help button and to the key handling in FormKeyDown, so the two stay on the same
// topic.
constexpr int AjudaAprovacaoCesta = 47;
// tbAplicarClick takes a row as marked only when its "check" field equals this text exactly, so it
// has to agree with what GridMarcacao writes there.
const QString MarcaAprovacao = QStringLiteral("X");

} // namespace

TFormCestaPropAprov::TFormCestaPropAprov(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCestaPropAprov"));
    SetCaption(QStringLiteral("Aprovação de Proposta Cesta Básica"));
    SetKeyPreview(true);
    resize(1000, 620);

    QueryCBProp = new TQuery(&dbvux(), this);
    QueryCBProp->setObjectName(QStringLiteral("QueryCBProp"));
    // With cached updates a Post stays in memory. The mark and quantity columns are constants of
    // the select, not columns of cbprop, and the cache is what lets them be edited at all.
    QueryCBProp->SetCachedUpdates(true);
    // Proposals are approved, never added here.
    QueryCBProp->BeforeInsert = {this, [](TDataSet &) { Abort(); }};
    // This event is the only link between the two grids: the items query has no master source, so
    // without it the lower grid would stay on the proposal it first showed.
    QueryCBProp->AfterScroll = {this, [this](TDataSet &) { AbreItens(); }};
    DsCBProp = new TDataSource(this);
    DsCBProp->setObjectName(QStringLiteral("DsCBProp"));
    DsCBProp->SetDataSet(QueryCBProp);

    QueryCBPropI = new TQuery(&dbvux(), this);
    QueryCBPropI->setObjectName(QStringLiteral("QueryCBPropI"));
    // The description comes from a subselect with limit 1 because the join with uve can give
    // several rows for one product; joined directly, an item could appear more than once. An item
    // whose product has no unit of type 'P' still shows, with an empty description.
    QueryCBPropI->SQL().SetText(QStringLiteral(
        "select cbpropicbpropcod, cbpropiprocod, (select prodes from pro join uve on "
        "procod=uveprocod and uvetipo='P' where procod=cbpropiprocod limit 1) as prodes, "
        "cbpropivl, cbpropipercdesc, cbpropivlven, cbpropiqtde from cbpropi where "
        "cbpropicbpropcod=:0 order by cbpropiprocod"));
    DsCBPropI = new TDataSource(this);
    DsCBPropI->setObjectName(QStringLiteral("DsCBPropI"));
    DsCBPropI->SetDataSet(QueryCBPropI);

    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Se&lecionar"),
                      QStringLiteral("Selecionar propostas"), 4);
    tbAplicar = AdicionaBotao(ToolBar1, QStringLiteral("tbAplicar"), QStringLiteral("&Aplicar"),
                              QStringLiteral("Aprovar propostas marcadas"), 1);
    ToolBar1->AddSeparator();
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    PanelTitulo = CriaPainelTitulo(this, Titulo);
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    v->addWidget(new TLabel(QStringLiteral("Propostas pendentes"), Cliente()));
    DBGridCBProp = new TDBGrid(Cliente());
    DBGridCBProp->SetName(QStringLiteral("DBGridCBProp"));
    DBGridCBProp->SetDataSource(DsCBProp);
    DBGridCBProp->SetReadOnly(true);
    // The order of this list matters: the code below and SelecionaPropostas address columns by
    // position, "check" as 0 and "total" as 7. A column inserted before "total" would move the
    // bold style to a neighbour.
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"check", " ", 20},
             {"cbpropcod", "Código", 60},
             {"dtlan", "Dt.Lan", 70},
             {"cbpropdes", "Proposta", 250},
             {"qtproduz", "Qt.Produz", 70},
             {"cbpropvl", "Valor", 80},
             {"percdesc", "%Desc", 60},
             {"total", "Vl.Ven", 80},
             {"plpgdes", "Pl.Pag", 120},
             {"clides", "Cliente", 180},
             {"rcades", "Vendedor", 140}})
        AdicionaColuna(DBGridCBProp, campo, QString::fromUtf8(titulo))->SetWidth(largura);
    DBGridCBProp->Columns()[7]->Font().SetStyle(fsBold);
    DBGridCBProp->OnDblClick = {this, &TFormCestaPropAprov::DBGridCBPropDblClick};
    DBGridCBProp->OnTitleClick = {this, &TFormCestaPropAprov::DBGridCBPropTitleClick};
    DBGridCBProp->OnCellClick = {this, &TFormCestaPropAprov::DBGridCBPropCellClick};
    GridMarcacao = TGridCustomizado::Create(DBGridCBProp);
    GridMarcacao->DefinirColunaMarcacao(DBGridCBProp->Columns()[0]);
    v->addWidget(DBGridCBProp, 3);

    v->addWidget(new TLabel(QStringLiteral("Itens da proposta"), Cliente()));
    DBGridCBPropI = new TDBGrid(Cliente());
    DBGridCBPropI->SetName(QStringLiteral("DBGridCBPropI"));
    DBGridCBPropI->SetDataSource(DsCBPropI);
    DBGridCBPropI->SetReadOnly(true);
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"cbpropiprocod", "Cód.Produto", 80},
             {"prodes", "Produto", 300},
             {"cbpropivl", "Valor", 80},
             {"cbpropipercdesc", "%Desc", 60},
             {"cbpropivlven", "Vl.Ven", 80},
             {"cbpropiqtde", "Qtde", 60}})
        AdicionaColuna(DBGridCBPropI, campo, QString::fromUtf8(titulo))->SetWidth(largura);
    v->addWidget(DBGridCBPropI, 2);

    tbSelecionar->OnClick = {this, &TFormCestaPropAprov::tbSelecionarClick};
    tbAplicar->OnClick = {this, &TFormCestaPropAprov::tbAplicarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(AjudaAprovacaoCesta); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    // The rights change nothing on this screen.
    bool incluir = false, alterar = false, excluir = false;
    LePrivilegiosTela(incluir, alterar, excluir);
}

TFormCestaPropAprov::~TFormCestaPropAprov() = default;

// The list is read at every show, not in the constructor, so reopening the screen brings fresh
// rows with no marks.
void TFormCestaPropAprov::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    SelecionaPropostas();
}

void TFormCestaPropAprov::FormClose(QObject *sender, TCloseAction &action)
{
    QueryCBProp->Close();
    QueryCBPropI->Close();
    TFormBase::FormClose(sender, action);
}

void TFormCestaPropAprov::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handling is passed as a callback and not called here, leaving it to
    // TrataTeclasCadastro when it runs. The lambda captures this method's parameters by reference,
    // so it is valid only during this call.
    TrataTeclasCadastro(DsCBProp, key, AjudaAprovacaoCesta, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// Reloads the upper grid from the database. It runs on show, on the select button and after an
// approval run, and each time it discards marks and quantities not yet applied.
void TFormCestaPropAprov::SelecionaPropostas()
{
    MostraAguarde(2);
    // The destructor closes the wait window on every way out, including an exception raised while
    // the query opens.
    struct Fecha
    {
        ~Fecha() { FechaAguarde(); }
    } fecha;
    QueryCBProp->Close();
    // percdesc is worked out from the two totals: with cbpropvl 200 and cbpropvlven 180 it gives
    // 100 - 180/200*100 = 10.00. A zero cbpropvl becomes null through nullif, so the discount is
    // blank instead of a division error. The client is a left join, which keeps proposals without
    // a registered client, while the payment plan and the creating user are inner joins and must
    // exist for the proposal to be listed.
    QueryCBProp->SQL().SetText(QStringLiteral(
        "select cast('' as char(1)) as check, cbpropaltusuparcod, cbpropalthorario, cbpropacao, "
        "cbpropcod, cast(to_char(cbpropcadhorario,'dd/mm/yy') as varchar(10)) as dtlan, "
        "cbpropdes, 0 as qtproduz, cbpropsta, cbpropcadcli, cbpropcadpro, cbpropcbprocod, "
        "cbproplpcod, cbpropvl, round(100-cbpropvlven/nullif(cbpropvl,0)*100,2) as percdesc, "
        "cbpropvlven as total, plpgdes, c.parfan as clides, v.parfan as rcades from cbprop join "
        "par v on cbpropcadusuparcod=v.parcod join plpg on cbpropplpgcod=plpgcod left join par "
        "c on cbpropcliparcod=c.parcod where cbpropsta='P' and (cbpropcadusuparcod=:0 or "
        "cbpropaltusuparcod=:0) order by cbpropcod"));
    // One value serves both uses of :0, the user who entered the proposal and the one who last
    // changed it.
    QueryCBProp->Params()[0].SetValue(RetornaFuncionarioUsuario());
    QueryCBProp->Open();
    // Only the mark and the quantity accept changes; the fields that come from the proposal are
    // locked, so an edit of the row cannot alter them. A new editable column has to be added to
    // this test.
    for (int i = 0; i < QueryCBProp->FieldCount(); ++i) {
        TField &f = QueryCBProp->Fields(i);
        f.SetReadOnly(f.FieldName() != QLatin1String("check") &&
                      f.FieldName() != QLatin1String("qtproduz"));
    }
    for (const char *campo : {"cbpropvl", "total"})
        QueryCBProp->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The title of the mark column goes back to blank together with the marks.
    DBGridCBProp->Columns()[0]->Title().SetCaption(QString());
    // An empty result is not left to AfterScroll: the items are reopened here so that the lower
    // grid does not keep those of a proposal no longer listed.
    if (QueryCBProp->IsEmpty())
        AbreItens();
}

// The query is closed before its parameter changes and opened again afterwards. With no current
// proposal it is opened with code 0, so the grid still has an open query behind it.
void TFormCestaPropAprov::AbreItens()
{
    QueryCBPropI->Close();
    QueryCBPropI->Params()[0].SetAsInteger(
        QueryCBProp->Active() && !QueryCBProp->IsEmpty()
            ? QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger()
            : 0);
    QueryCBPropI->Open();
}

// Callers change the current row first and then call this. Post moves the edit into the cache, and
// CommitUpdates marks the cached changes as done without sending any SQL.
void TFormCestaPropAprov::GuardaLinha()
{
    if (QueryCBProp->EmEdicao())
        QueryCBProp->Post();
    // Marks and quantities are the screen's own: nothing of them goes to the database, so a
    // mark never writes back a proposal another station changed meanwhile.
    QueryCBProp->CommitUpdates();
}

void TFormCestaPropAprov::tbSelecionarClick(QObject *)
{
    SelecionaPropostas();
}

void TFormCestaPropAprov::DBGridCBPropDblClick(QObject *)
{
    if (!QueryCBProp->Active() || QueryCBProp->IsEmpty())
        return;
    // The mark is inverted whichever column was double-clicked.
    GridMarcacao->InverterMarcacao();
    GuardaLinha();
}

void TFormCestaPropAprov::DBGridCBPropTitleClick(TColumn *coluna)
{
    if (!coluna || !QueryCBProp->Active())
        return;
    if (coluna->FieldName().compare(QStringLiteral("check"), Qt::CaseInsensitive) == 0) {
        // Marking by the title can change many rows, so the cache is settled once at the end
        // instead of row by row through GuardaLinha.
        MostraAguarde(2);
        GridMarcacao->GridTitleClick(coluna);
        QueryCBProp->CommitUpdates();
        FechaAguarde();
        return;
    }
    LocalizaPorColuna(coluna, QStringLiteral("Busca"), QStringLiteral("Documento não encontrado."));
}

void TFormCestaPropAprov::DBGridCBPropCellClick(TColumn *coluna)
{
    if (!coluna || coluna->FieldName() != QLatin1String("qtproduz") || !QueryCBProp->Active() ||
        QueryCBProp->IsEmpty())
        return;
    TField &campo = QueryCBProp->FieldByName(QStringLiteral("qtproduz"));
    const QString resposta =
        InputBox(QStringLiteral("Produção"), QStringLiteral("Informe a qtde a ser produzida:"),
                 campo.AsString());
    // Blank text, letters, a decimal such as "2,5", zero and negatives are all ignored and the
    // former quantity stays. Cancelling is covered too, as InputBox then returns the value it was
    // given: on an untouched row that is 0, which is refused here. A quantity therefore returns to
    // 0 only when the list is reloaded.
    bool inteiro = false;
    const int quantidade = resposta.trimmed().toInt(&inteiro);
    if (!inteiro || quantidade <= 0)
        return;
    QueryCBProp->Edit();
    campo.SetAsInteger(quantidade);
    GuardaLinha();
}

void TFormCestaPropAprov::tbAplicarClick(QObject *)
{
    if (!QueryCBProp->Active())
        return;
    struct TMarcada
    {
        int Codigo;
        int Produzir;
    };
    // The marked proposals are copied out before any approval, since the loop moves the cursor and
    // the later reload replaces the rows. Each step of the scan also fires AfterScroll and reopens
    // the items. A marked row whose quantity was never entered goes in with 0 to produce.
    std::vector<TMarcada> marcadas;
    for (QueryCBProp->First(); !QueryCBProp->Eof(); QueryCBProp->Next())
        if (QueryCBProp->FieldByName(QStringLiteral("check")).AsString() == MarcaAprovacao)
            marcadas.push_back({QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger(),
                                QueryCBProp->FieldByName(QStringLiteral("qtproduz")).AsInteger()});
    QueryCBProp->First();
    if (marcadas.empty()) {
        MostraMensagem(QStringLiteral("Marque as propostas."), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja aprovar a(s) proposta(s)?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Counts only calls that returned without an exception. With three proposals marked and the
    // second failing, its message is shown, the third is still tried and the final count is 2.
    int aprovadas = 0;
    for (const TMarcada &m : marcadas) {
        // Each proposal whole or not at all; a failure is said and the run goes on.
        try {
            TServicoCestaProposta::AprovarProposta(m.Codigo, Sessao.CodigoEmpresa, m.Produzir,
                                                   QStringLiteral("UPDATE-APROVACAO PROPOSTA"));
            ++aprovadas;
        } catch (const Exception &e) {
            MostraMensagem(QStringLiteral("Proposta ") + QString::number(m.Codigo) +
                               QStringLiteral(": ") + TextoExcecao(e),
                           MENS_ADVERTENCIA);
        }
    }
    // Reloading before the final message takes the approved proposals off the list, as it selects
    // only status 'P'. Those that failed come back unmarked and with quantity 0, to be marked
    // again for another try.
    SelecionaPropostas();
    MostraMensagem(QStringLiteral("Número de propostas aprovadas: ") + QString::number(aprovadas),
                   MENS_INFORMACAO);
}
