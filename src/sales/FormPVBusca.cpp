/*
 * Lets the user find a sales order through filters and a column search, and hands back its number
 * and company. Escolhe is the way in: it creates the dialog, sets the channel and shows it, and
 * showing runs the first selection. A changed filter goes through Selecionar and a column search
 * through AbrePorColuna; both end in Abre, which rebuilds the whole SQL from the controls. The
 * Colunas table ties grid, search and ordering together by index, and the static ColunaBusca holds
 * the index in use.
 */
#include "sales/FormPVBusca.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QDate>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

// Static, so the last searched column is still in force the next time the dialog is opened in the
// same run. It is an index into Colunas.
int TFormPVBusca::ColunaBusca = 0;

namespace {

struct TColunaBusca
{
    const char *nome;
    const char *titulo;
    // What Abre puts in the where and order by clauses. A select alias cannot be used in where, so
    // codcli needs par2.parcod here, and pvsit is searched by the stored pvsta code instead of the
    // word shown.
    const char *expressao;
    bool texto;
};

// The position is the column's identity: the grid is built in this order, and ColunaBusca and the
// grid's selected index count along it. Moving an entry changes what an index means everywhere,
// and each nome has to match a column of the select in Abre.
const TColunaBusca Colunas[] = {
    {"pvcod", "Número", "pvcod", false},
    {"pvempparcod", "Filial", "pvempparcod", false},
    {"pvcadhorario", "Dt.Lan", "pvcadhorario", false},
    {"codcli", "Cód.Cli", "par2.parcod", false},
    {"cliente", "Cliente", "par2.pardes", true},
    {"pvvltotal", "Total", "pvvltotal", false},
    {"pvvltotalate", "Vl.Atendido",
     "(select sum(pviqtdeatecar*pvivlven) from pvi where pvipvempparcod=pvempparcod and "
     "pvipvcod=pvcod)",
     false},
    {"cob", "Cob", "tctdoc", true},
    {"plpg", "Pl.Pg", "plpgdes", true},
    {"pvsit", "pvsit", "pvsta", true},
    {"opnf", "Oper", "cast(opnftopnfcod||'-'||opnfcod||'-'||opnfesp as varchar)", true},
    {"fantasia", "Fantasia", "par2.parfan", true},
    {"rca", "Vendedor", "par1.pardes", true},
    {"localidade", "Localidade", "locdes", true},
    {"cidade", "Cidade", "mundes", true},
    {"uf", "UF", "munufsigla", true},
    {"pvcadusuparcod", "pvcadusuparcod", "pvcadusuparcod", false},
};
// Derived from the table, so the index limits below follow when a column is added.
constexpr int NumeroColunasPV = int(sizeof(Colunas) / sizeof(Colunas[0]));

} // namespace

TFormPVBusca::TFormPVBusca(QWidget *parent)
    : TFormBuscaPedido(parent, QStringLiteral("FormPVBusca"),
                       QStringLiteral("Busca - [v23.09.26.01]"))
{

    auto *v = new QVBoxLayout(this);
    auto *filtro = new QWidget(this);
    filtro->setObjectName(QStringLiteral("gbFiltro"));
    auto *g = new QGridLayout(filtro);
    CheckQData = CaixaFiltro(filtro, "CheckQData", "Qualquer Data", false);
    DTPVenc1 = new TDateTimePicker(filtro);
    DTPVenc1->SetName(QStringLiteral("DTPVenc1"));
    DTPVenc2 = new TDateTimePicker(filtro);
    DTPVenc2->SetName(QStringLiteral("DTPVenc2"));
    DTPVenc2->SetDate(QDate::currentDate());
    // Seven days back to today, both ends included: opened on the 15th, it covers the 8th to the
    // 15th.
    DTPVenc1->SetDate(QDate::currentDate().addDays(-7));
    g->addWidget(new TLabel(QStringLiteral("Período"), filtro), 0, 0);
    g->addWidget(CheckQData, 0, 1);
    g->addWidget(DTPVenc1, 0, 2);
    g->addWidget(DTPVenc2, 0, 3);
    cbAP = CaixaFiltro(filtro, "cbAP", "Orçamento", true);
    cbAB = CaixaFiltro(filtro, "cbAB", "Bloqueado", true);
    cbAA = CaixaFiltro(filtro, "cbAA", "Aprovado", true);
    cbMP = CaixaFiltro(filtro, "cbMP", "Separando", true);
    cbMT = CaixaFiltro(filtro, "cbMT", "Montado", true);
    cbFT = CaixaFiltro(filtro, "cbFT", "Faturado", false);
    int col = 0;
    for (TCheckBox *c : {cbAP, cbAB, cbAA, cbMP, cbMT, cbFT})
        g->addWidget(c, 1, col++);
    cbBloq = CaixaFiltro(filtro, "cbBloq", "Somente Bloqueado Auto.", false);
    chkObservacao = CaixaFiltro(filtro, "chkObservacao", "Somente Com Observação", false);
    g->addWidget(cbBloq, 2, 0, 1, 2);
    g->addWidget(chkObservacao, 2, 2, 1, 2);
    // Code edits, each on a row: label, code, list button, descriptions.
    int linhaFiltro = 3;
    // Takes the next grid row at each call, starting at 3. The six calls below use rows 3 to 8,
    // and the channel and operation controls are fixed on row 9, so another filter row means
    // moving those too.
    auto linha = [&](const char *rotulo, std::initializer_list<QWidget *> controles) {
        LinhaFiltro(g, linhaFiltro++, rotulo, controles);
    };
    auto descricao = [filtro](const char *nome) { return DescricaoFiltro(filtro, nome); };
    auto botao = [filtro](const char *nome) { return ListaFiltro(filtro, nome); };
    EditDev = CodigoFiltro(filtro, "EditDev");
    bbDev = botao("bbDev");
    EditDevDes = descricao("EditDevDes");
    EditDevFan = descricao("EditDevFan");
    linha("Cliente", {EditDev, bbDev, EditDevDes, EditDevFan});
    EditRca = CodigoFiltro(filtro, "EditRca");
    bbRca = botao("bbRca");
    EditRcaDes = descricao("EditRcaDes");
    linha("Vendedor", {EditRca, bbRca, EditRcaDes});
    EditCarCod = CodigoFiltro(filtro, "EditCarCod");
    bbCar = botao("bbCar");
    EditCarDes = descricao("EditCarDes");
    linha("Carregamento", {EditCarCod, bbCar, EditCarDes});
    EditEmpCod = CodigoFiltro(filtro, "EditEmpCod");
    bbEmp = botao("bbEmp");
    EditEmpDes = descricao("EditEmpDes");
    linha("Empresa", {EditEmpCod, bbEmp, EditEmpDes});
    EditNota = CodigoFiltro(filtro, "EditNota");
    linha("Nota", {EditNota});
    EditLoccod = CodigoFiltro(filtro, "EditLoccod");
    bbLoc = botao("bbLoc");
    EditLocDes = descricao("EditLocDes");
    linha("Localidade", {EditLoccod, bbLoc, EditLocDes});
    // Nota is missing here because it has no lookup: its number is filtered directly and its
    // handlers are set below.
    LigaCodigo(EditDev, {EditDevDes, EditDevFan}, bbDev);
    LigaCodigo(EditRca, {EditRcaDes}, bbRca);
    LigaCodigo(EditCarCod, {EditCarDes}, bbCar);
    LigaCodigo(EditEmpCod, {EditEmpDes}, bbEmp);
    LigaCodigo(EditLoccod, {EditLocDes}, bbLoc);
    // The invoice number: digits only, the selection again when it is left.
    EditNota->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    EditNota->OnExit = [this](QObject *) { Selecionar(); };
    cbCanalVenda = new TComboBox(filtro);
    cbCanalVenda->SetName(QStringLiteral("cbCanalVenda"));
    cbCanalVenda->Items().Add(QStringLiteral("Todos"));
    cbCanalVenda->Items().Add(QStringLiteral("Pedido de Venda"));
    cbCanalVenda->Items().Add(QStringLiteral("Força de Vendas"));
    cbCanalVenda->SetItemIndex(0);
    g->addWidget(new TLabel(QStringLiteral("Canal de Venda"), filtro), 9, 0);
    g->addWidget(cbCanalVenda, 9, 1);
    CBG = CaixaFiltro(filtro, "CBG", "G", true);
    CBGC = CaixaFiltro(filtro, "CBGC", "GC", true);
    CBC = CaixaFiltro(filtro, "CBC", "C", true);
    g->addWidget(new TLabel(QStringLiteral("Operação"), filtro), 9, 2);
    g->addWidget(CBG, 9, 3);
    g->addWidget(CBGC, 9, 4);
    g->addWidget(CBC, 9, 5);
    btSelecionar = new TButton(filtro);
    btSelecionar->SetName(QStringLiteral("btSelecionar"));
    btSelecionar->SetCaption(QStringLiteral("Selecionar"));
    g->addWidget(btSelecionar, 9, 6);
    v->addWidget(filtro);
    // Attached after the boxes got their initial state, so that building the screen does not run a
    // selection.
    for (TCheckBox *c :
         {CheckQData, cbAP, cbAB, cbAA, cbMP, cbMT, cbFT, cbBloq, chkObservacao, CBG, CBGC, CBC})
        c->OnClick = [this](QObject *) { Selecionar(); };
    cbCanalVenda->OnChange = [this](QObject *) { Selecionar(); };
    btSelecionar->OnClick = [this](QObject *) { Selecionar(); };

    std::vector<std::pair<const char *, const char *>> colunas;
    for (const TColunaBusca &c : Colunas)
        colunas.emplace_back(c.nome, c.titulo);
    MontaGrade(v, colunas);

    // Comes after LigaCodigo, since the lookup that fills in the seller's name is created there as
    // a child of the edit. Abre reads the edit's text even when it is disabled, so the locked code
    // stays in force as a filter.
    if (!ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoVisualizarVendaDeTerceiros)) {
        // Only the user's own sales: his code, looked up, and locked.
        EditRca->SetText(QString::number(Sessao.CodigoUsuario));
        if (auto *lookup = EditRca->findChild<TCriadorLookup *>())
            lookup->Executar(EditRca);
        EditRca->SetEnabled(false);
        // The list button has to be locked with the edit, or another seller could be picked
        // through it.
        bbRca->SetEnabled(false);
    }
    // The first selection waits until the dialog is shown because Escolhe sets Canal only after
    // construction, and both this caption and the SQL depend on it.
    OnShow = [this](QObject *) {
        Application().FlashTaskbar(this);
        if (Canal == QLatin1String("BL"))
            cbMT->SetCaption(QStringLiteral("Caixa"));
        Selecionar();
    };
}

TFormPVBusca::~TFormPVBusca() = default;

// An index outside the table is clamped, not refused: -1 gives the first column and 17 gives the
// last one, at 16. ColunaTexto and TituloColuna do the same.
QString TFormPVBusca::ExpressaoColuna(int coluna) const
{
    return QString::fromLatin1(Colunas[qBound(0, coluna, NumeroColunasPV - 1)].expressao);
}

bool TFormPVBusca::ColunaTexto(int coluna) const
{
    return Colunas[qBound(0, coluna, NumeroColunasPV - 1)].texto;
}

int TFormPVBusca::NumeroColunas() const
{
    return NumeroColunasPV;
}

QString TFormPVBusca::TituloColuna(int coluna) const
{
    // Titles hold accented letters and need UTF-8; the SQL expressions are plain ASCII.
    return QString::fromUtf8(Colunas[qBound(0, coluna, NumeroColunasPV - 1)].titulo);
}

void TFormPVBusca::AbrePorColuna(int coluna, const QString &padrao)
{
    // Set before Abre, which takes the searched expression and the ordering from it.
    ColunaBusca = coluna;
    Abre(padrao);
}

// Letters and digits count only within ASCII, so an accented letter is refused, as is a typed
// percent sign.
bool TFormPVBusca::AceitaLetra(QChar key) const
{
    static const QString aceitos = QStringLiteral(" \"&,-./\\_");
    return key.unicode() < 128 && (key.isLetterOrNumber() || aceitos.contains(key));
}

// Each space becomes a wildcard and one more is added at the end: "ANA SILVA" turns into
// "ANA%SILVA%", which finds names starting with ANA and holding SILVA further on. Letter case is
// left as typed.
QString TFormPVBusca::PadraoDigitado(const QString &digitado) const
{
    QString padrao = digitado + QStringLiteral("%");
    padrao.replace(QLatin1Char(' '), QLatin1Char('%'));
    return padrao;
}

// Drops the typed search by using a pattern that matches any text, but keeps the current column,
// so the ordering does not change.
void TFormPVBusca::Selecionar()
{
    StatusBar1->Panels()[1].SetText(QString());
    Abre(QStringLiteral("%"));
}

// Builds the statement from the state of all filters and opens it. The pattern is compared with
// upper-cased text, so its letters must arrive in upper case to match.
void TFormPVBusca::Abre(const QString &padrao)
{
    // A value's position in this list is its parameter number, and the pattern is number 0. With
    // the period on, the dates become :1 and :2 and the first code filter :3; with any date
    // accepted, that code filter is :1. Adding values only through parametro keeps text and
    // numbers in step.
    QList<Variant> valores{Variant(padrao)};
    auto parametro = [&valores](const Variant &v) {
        valores << v;
        return QStringLiteral(":%1").arg(valores.size() - 1);
    };
    QStringList linhas;
    linhas << QStringLiteral(
        "select pvcod, pvempparcod, par2.parcod as codcli, par2.pardes as Cliente, par2.parfan as "
        "Fantasia, par1.pardes as RCA, pvvltotal,");
    linhas << QStringLiteral("(select sum(pviqtdeatecar*pvivlven) from pvi where "
                             "pvipvempparcod=pvempparcod and pvipvcod=pvcod) as pvvltotalate,");
    // These words are also the keys of CorLinha, so a status renamed here needs the same change
    // there.
    linhas << QStringLiteral("case when pvsta='OR' then 'ORÇAMENTO' when pvsta='AP' then "
                             "'PENDENTE' when pvsta='AB' then 'BLOQUEADO' when pvsta='AA' then "
                             "'APROVADO' when pvsta='MP' then 'SEPARANDO' when pvsta='MT' then "
                             "'%1' when pvsta='FT' then 'FATURADO' else pvsta end as pvsit,")
                  .arg(Canal == QLatin1String("BL") ? QStringLiteral("CAIXA")
                                                    : QStringLiteral("MONTADO"));
    linhas << QStringLiteral("pvcadhorario, locdes as Localidade, mundes as Cidade, munufsigla "
                             "as uf, tctdoc as Cob, plpgdes as PlPg, cast(opnftopnfcod||'-'||"
                             "opnfcod||'-'||opnfesp as varchar) as opnf, pvcadusuparcod");
    linhas << QStringLiteral(
        "from pv left join par par1 on pvrcaparcod=par1.parcod left join par par2 on "
        "pvcliparcod=par2.parcod left join cli on cliparcod=pvcliparcod left join mun on muncod "
        "= climuncodent left join loc on loccod = cliloccod left join opnf on opnfcod=pvopnfcod "
        "left join tc on tccod=pvtccod left join plpg on plpgcod=pvplpgcod left join nf on "
        "nfpvcod = pvcod");
    const QString expressao = ExpressaoColuna(ColunaBusca);
    // The cast lets numbers and dates be searched as text too: 12% on the order number finds 12,
    // 120 and 1234.
    linhas << QStringLiteral("where UPPER(cast(%1 as varchar(254))) like :0 and").arg(expressao);
    // The widest set of channels on offer. The channel combo further down can only narrow it, and
    // its first entry adds no condition.
    linhas << QStringLiteral("pvcliparcod > 0 and pvcanal in ('TL','FV')");
    // Both sides are compared as dates, so an order entered at 17:00 on the last day is still
    // inside the period.
    if (!CheckQData->Checked()) {
        const QString inicio = parametro(Variant(DTPVenc1->Date()));
        const QString fim = parametro(Variant(DTPVenc2->Date()));
        linhas
            << QStringLiteral(
                   "and (Cast(pvcadhorario as date) between cast(%1 as date) and cast(%2 as date))")
                   .arg(inicio, fim);
    }
    // The first entry keeps the list from being empty: with no box ticked the condition is still
    // valid SQL instead of "in ()". The operations list below does the same.
    QStringList status{QStringLiteral("'00'")};
    const std::pair<TCheckBox *, const char *> caixas[] = {{cbAP, "'AP'"}, {cbAB, "'AB'"},
                                                           {cbAA, "'AA'"}, {cbMP, "'MP'"},
                                                           {cbMT, "'MT'"}, {cbFT, "'FT'"}};
    for (const auto &[c, sta] : caixas)
        if (c->Checked())
            status << QString::fromLatin1(sta);
    linhas << QStringLiteral("and pvsta in (%1)").arg(status.join(QLatin1Char(',')));
    if (cbBloq->Checked())
        linhas << QStringLiteral("and pvbloq = 'S'");
    if (chkObservacao->Checked())
        linhas << QStringLiteral("and coalesce(trim(pvobsped),'')<>''");
    const std::pair<TEdit *, const char *> codigos[] = {
        {EditDev, "pvcliparcod"},    {EditRca, "pvrcaparcod"}, {EditCarCod, "pvcarcod"},
        {EditEmpCod, "pvempparcod"}, {EditNota, "nfnum"},      {EditLoccod, "loccod"}};
    for (const auto &[e, coluna] : codigos) {
        // Remembers the code this selection ran with. The exit handler in LigaCodigo compares
        // against it to decide whether a new selection is due.
        e->setProperty("codigoSelecionado", e->Text().trimmed());
        bool ok = false;
        const int codigo = e->Text().trimmed().toInt(&ok);
        // An empty or non-numeric code adds no condition, so clearing an edit removes its filter.
        if (ok)
            linhas << QStringLiteral("and %1 = %2")
                          .arg(QString::fromLatin1(coluna), parametro(Variant(codigo)));
    }
    if (cbCanalVenda->ItemIndex() == 1)
        linhas << QStringLiteral("and pvcanal in ('TL')");
    else if (cbCanalVenda->ItemIndex() == 2)
        linhas << QStringLiteral("and pvcanal in ('FV')");
    QStringList operacoes{QStringLiteral("'00'")};
    if (CBG->Checked())
        operacoes << QStringLiteral("'G'");
    if (CBGC->Checked())
        operacoes << QStringLiteral("'GC'");
    if (CBC->Checked())
        operacoes << QStringLiteral("'C'");
    // An order whose operation was not found by the left join has no opnfsta, so it drops out
    // whichever boxes are ticked.
    linhas << QStringLiteral("and opnfsta in (%1)").arg(operacoes.join(QLatin1Char(',')));
    linhas << QStringLiteral("order by %1 desc")
                  .arg(ColunaBusca == 0 ? QStringLiteral("pvcod") : expressao);
    // Applied after the ordering: by order number it keeps the 200 highest. Older orders beyond
    // that appear only when the filters are narrowed.
    linhas << QStringLiteral("limit 200");
    QueryLoc->Close();
    QueryLoc->SQL().SetText(linhas.join(QLatin1Char('\n')));
    // The values go in after the text, because the parameters come from the placeholders in it.
    for (int i = 0; i < valores.size(); ++i)
        QueryLoc->Params()[i].SetValue(valores[i]);
    QueryLoc->Open();
    // Brings the grid to the searched column, which after a reopened dialog may not be the one it
    // starts on.
    if (QueryLoc->FieldCount() > 0 && DBGridB->SelectedIndex() != ColunaBusca)
        DBGridB->SetSelectedIndex(ColunaBusca);
    MostraColuna();
}

// Connects a code edit, its descriptions and its list button to one lookup. The handlers look for
// the lookup when they run, not when they are assigned, which is why they can be set before Create
// makes it.
void TFormPVBusca::LigaCodigo(TEdit *codigo, const QList<QWidget *> &descricoes, TBitBtn *botao)
{
    auto sql = [this](QObject *s, int t, QString &q) { MontarSQLLookup(s, t, q); };
    // The screen's own exit and button handlers: the lookup, then the selection again.
    codigo->OnExit = [this, codigo](QObject *) {
        RestauraCorControle(codigo);
        auto *lookup = codigo->findChild<TCriadorLookup *>();
        // Leaving the edit while a listing is open does nothing; otherwise the exit would run its
        // own lookup and selection in the middle of the user's choice.
        if (!lookup || ListagemAberta)
            return;
        // An empty code has nothing to look up, but the comparison below still runs: going from 15
        // to empty starts a new selection without that filter.
        if (!codigo->Text().isEmpty())
            lookup->Executar(codigo);
        // The selection again only when the filter's code is not the one it ran with.
        if (codigo->Text().trimmed() != codigo->property("codigoSelecionado").toString())
            Selecionar();
    };
    botao->OnClick = [this, codigo, botao](QObject *) {
        // A selection follows only when the lookup reports success, so a listing closed without a
        // choice leaves the grid as it is.
        if (auto *lookup = codigo->findChild<TCriadorLookup *>(); lookup && lookup->Executar(botao))
            Selecionar();
    };
    TCriadorLookup::Create(codigo, descricoes, botao, sql);
}

// Each entry is keyed by the name the constructor gives the edit and holds two statements: one
// finds a record by its code, the other lists records by name. Renaming an edit means renaming its
// entry here.
void TFormPVBusca::MontarSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    SQLLookupFiltro(
        sender, tipo, sql,
        {
            {"EditDev",
             "select pardes, parfan from par join cli on cliparcod = parcod where parcod = :0 "
             "order "
             "by pardes",
             "Select cliparcod as Cód, pardes as Descrição ,parfan as Fantasia ,parcnpjcpf as "
             "CNPJCPF ,mundes as Municipio ,clibaient as Bairro ,cliruaent as Logradouro ,parfone "
             "as Fone1 ,parcel as Fone2 from par join cli on cliparcod = parcod left join mun on "
             "muncod = parmuncod where pardes like :0 order by pardes"},
            {"EditRca",
             "select pardes, parfan from par join rca on rcaparcod = parcod where parcod = :0",
             "select parcod, pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ from par "
             "join rca on rcaparcod = parcod where pardes like :0 and parsit = 'A' order by "
             "pardes"},
            // The loading by its code, with its driver's name.
            {"EditCarCod",
             "select pardes, parfan from car left join par on parcod = carmotparcod where carcod = "
             ":0 order by pardes",
             "select carcod, pardes, parfan, parcnpjcpf from car left join par on parcod = "
             "carmotparcod where pardes like :0 order by pardes"},
            {"EditEmpCod",
             "select pardes, parfan from emp join par on parcod = empparcod where empparcod = :0",
             "select empparcod, pardes as Descrição, parfan as Fantasia from emp join par on "
             "parcod "
             "= empparcod where pardes like :0 order by pardes"},
            {"EditLoccod", "select locdes as descricao from loc where loccod = :0",
             "select loccod, locdes as descricao from loc where locdes like :0 order by locdes"},
        });
}

// Reads the query's current record, and is black when there is none. MONTADO and CAIXA share a
// colour because they are two wordings of the same status, MT.
TColor TFormPVBusca::CorLinha() const
{
    if (!QueryLoc->Active() || QueryLoc->IsEmpty())
        return clBlack;
    return CorDoTexto(QueryLoc->FieldByName(QStringLiteral("pvsit")).AsString(),
                      {{"ORÇAMENTO", RGB(0, 64, 64)},
                       {"PENDENTE", RGB(128, 0, 0)},
                       {"APROVADO", RGB(0, 128, 192)},
                       {"SEPARANDO", RGB(255, 128, 0)},
                       {"MONTADO", RGB(0, 128, 0)},
                       {"CAIXA", RGB(0, 128, 0)},
                       {"FATURADO", RGB(128, 128, 128)},
                       {"BLOQUEADO", RGB(128, 0, 128)}});
}

// Order number and company are taken together, as the items are joined to an order by both.
// Without a current row the dialog stays open.
void TFormPVBusca::Escolher()
{
    if (!QueryLoc->Active() || QueryLoc->IsEmpty())
        return;
    pedido_ = QueryLoc->FieldByName(QStringLiteral("pvcod")).AsInteger();
    empresa_ = QueryLoc->FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    SetModalResult(mrOk);
}

// The channel has to be set before ShowModal, since the show handler reads it, and the choice has
// to be read before the dialog is deleted. Both output arguments are written even when the user
// cancels, so the caller must go by the return value.
bool TFormPVBusca::Escolhe(int &pvcod, int &empresa, const QString &canal)
{
    auto *busca = CreateForm<TFormPVBusca>();
    busca->Canal = canal;
    const bool escolheu = busca->ShowModal() == mrOk && busca->PedidoEscolhido() > 0;
    pvcod = busca->PedidoEscolhido();
    empresa = busca->EmpresaEscolhida();
    delete busca;
    return escolheu;
}
