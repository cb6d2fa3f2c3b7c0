/*
 * Runs the prospect administration window: a filter page, a page with the clients found and the
 * visits of the current one, and the deletion of marked clients. Selecting takes the controls
 * through FiltrosDaTela and TConsultaProspects::MontaSQL into QueryCli. Moving in QueryCli reopens
 * QVisitas through AbreVisitas, and moving in QVisitas rewrites the memo through MostraVisita. The
 * flags excluindo_ and marcandoTodos_ interrupt that chain during bulk work, and have to be
 * cleared before the visits can be shown again. The constructor creates the controls first;
 * FormCreate then attaches the lookups to them.
 */
#include "crm/prospects/FormAdmProspect.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
#include "crm/visitas/FiltrosVisitas.h"
#include "crm/visitas/FormVisitasBase.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/ControlesPV.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

using namespace FiltrosVisitas;

QPointer<TFormAdmProspect> FormAdmProspect;

namespace {

constexpr int AjudaProspects = 0;

// A null date gives an empty text, so a visit not yet made shows its label with nothing after it.
// In the format, capital MM is the month and small mm the minutes; hh counts to 23 because no
// AM/PM mark is asked for.
QString Data(const TField &f)
{
    return f.IsNull() ? QString() : f.AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace

TFormAdmProspect::TFormAdmProspect(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormAdmProspect"));
    SetCaption(QStringLiteral("Administração de Prospects"));
    // Lets the form see keys typed in its child controls, which the OnKeyPress and OnKeyDown
    // handlers below depend on.
    SetKeyPreview(true);
    resize(1100, 660);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *cabecalho = new TLabel(QStringLiteral("ADMINISTRAÇÃO DE PROSPECTS"), this);
    cabecalho->SetName(QStringLiteral("PanelTitulo"));
    cabecalho->setAlignment(Qt::AlignCenter);
    v->addWidget(cabecalho);
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecionar"), QStringLiteral("Selecionar"), 5);
    tbExcluir = AdicionaBotao(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("Excluir"),
                              QStringLiteral("Excluir os prospects marcados"), 3);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    v->addWidget(ToolBar1);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    // The two calls add their pages in this order, so the filter page is the first tab. Both must
    // run before the handlers below can fire, since those use the pages and queries created here.
    MontaFiltro();
    MontaClientes();
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    for (int largura : {200, 300, 300})
        StatusBar1->Panels().Add().SetWidth(largura);
    v->addWidget(StatusBar1);

    tbSelecionar->OnClick = {this, &TFormAdmProspect::tbSelecionarClick};
    tbExcluir->OnClick = {this, &TFormAdmProspect::tbExcluirClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(AjudaProspects); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    OnCreate = {this, &TFormAdmProspect::FormCreate};
    // Each time the form is shown it returns to the filter page, whatever page was active before.
    OnShow = {this, [this](QObject *) {
                  IniciaFormulario(this);
                  PageControl1->SetActivePage(TabSheetFiltro);
              }};
    OnKeyPress = {this, [this](QObject *, QChar &key) { EnterComoTab(this, key); }};
    OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                     TrataTeclasFormulario(nullptr, key, AjudaProspects, nullptr, this);
                 }};
    OnPaint = {this, [](QObject *) { TrazFormsAuxiliaresFrente(nullptr); }};
    // The visits are closed before the client list they depend on. caFree makes closing destroy
    // the form, after which OnDestroy has cleared the global pointer, so a later opening starts
    // from a new form.
    OnClose = {this, [this](QObject *, TCloseAction &action) {
                   QVisitas->Close();
                   FechaFormularioDataSet(this, QueryCli);
                   action = caFree;
               }};
    OnDestroy = {this, [](QObject *) { FormAdmProspect = nullptr; }};
}

TFormAdmProspect::~TFormAdmProspect() = default;

// Creates the filter controls on a grid, each placed by row and column. The order of the items in
// the combos is significant: FiltrosDaTela passes on positions, not captions, so inserting or
// moving an item changes the filter that MontaSQL applies.
void TFormAdmProspect::MontaFiltro()
{
    TabSheetFiltro = PageControl1->AddPage(QStringLiteral("Filtro"));
    TabSheetFiltro->SetName(QStringLiteral("TabSheetFiltro"));
    auto *filtro = new QVBoxLayout(TabSheetFiltro);
    QGridLayout *grade = nullptr;
    TGroupBox *caixa = Caixa(TabSheetFiltro, "Cliente", "GroupBoxCliente", grade);
    filtro->addWidget(caixa);
    filtro->addStretch(1);
    TLayoutFiltros l(caixa, grade);
    l.Codigo(0, 0, "Cliente", "EditCli", EditCli, "EditCliDes", EditCliDes, "bbCli", bbCli);
    l.Codigo(0, 4, "Vendedor (Alternativo)", "EditRCAExt", EditRCAExt, "EditRCAExtDes",
             EditRCAExtDes, "bbRCAExt", bbRCAExt);
    l.Codigo(1, 0, "Localidade", "EditLoc", EditLoc, "EditLocDes", EditLocDes, "bbLoc", bbLoc);
    EditUF = l.Edit(1, 4, "EditUF", "UF");
    EditUF->SetCharCase(ecUpperCase);
    EditUF->SetMaxLength(2);
    EditUF->setMaximumWidth(40);
    // This covers typed keys only; MontaSQL passes the text through LetrasUF again before binding
    // it.
    EditUF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaLetras(key); };
    l.Codigo(2, 0, "Município", "EditMun", EditMun, "EditMunDes", EditMunDes, "bbMun", bbMun);
    ComboEnd =
        l.Combo(2, 4, "ComboEnd", "",
                {QStringLiteral("Endereço de Cadastro"), QStringLiteral("Endereço de Entrega")});
    l.Codigo(3, 0, "Ramo de Atividade", "EditRA", EditRA, "EditRADes", EditRADes, "bbRA", bbRA);
    l.Codigo(3, 4, "Grupo", "EditCGCod", EditCGCod, "EditCGDes", EditCGDes, "bbCG", bbCG);
    l.Codigo(4, 0, "Vendedor", "EditRCA", EditRCA, "EditRCADes", EditRCADes, "bbRCA", bbRCA);
    EditBusca = l.Edit(5, 0, "EditBusca", "Busca Avançada");
    // The items of this combo and of the sort combo come from TConsultaProspects itself, which
    // keeps their positions in step with the columns it picks by index.
    ComboCampo = l.Combo(5, 4, "ComboCampo", "Campo", TConsultaProspects::CamposBusca());
    ComboOrdem = l.Combo(6, 0, "ComboOrdem", "Ordenar por", TConsultaProspects::ChavesOrdem());
    ComboCresc = Sentido(l, 6, 2, "ComboCresc");
    EditNumRegistros = l.Edit(6, 4, "EditNumRegistros", "Limitar Número de Registros");
    // FiltrosDaTela always copies this text over the default of TFiltrosProspects::Limite, so the
    // value set here is the one that takes effect. Clearing the edit lifts the limit.
    EditNumRegistros->SetText(QStringLiteral("1000"));
    CheckQdata = Periodo(l, 7, 0, "Data de Cadastro", "Dti", "Dtf", "CheckQdata", Dti, Dtf);
    CampoComparacao(l, caixa, grade, 8, 0, "Qtde de Animais", "ComboFlagQtde", "EditQtdeAnimais",
                    "EditQtdeAnimais2", ComboFlagQtde, EditQtdeAnimais, EditQtdeAnimais2,
                    LabelEAnimais);
    // The blank first item is position 0, meaning no restriction; CPF and CNPJ are then 1 and 2,
    // as MontaSQL tests them.
    ComboDoc = l.Combo(9, 0, "ComboDoc", "CNPJ/CPF",
                       {QStringLiteral(" "), QStringLiteral("CPF"), QStringLiteral("CNPJ")});
    for (TEdit *e : {EditQtdeAnimais, EditQtdeAnimais2, EditNumRegistros})
        SoDigitos(e);
}

// Creates the client list, its visits and the events that tie them together. The scroll handlers
// are set last, when the memo and both queries they use exist.
void TFormAdmProspect::MontaClientes()
{
    TabSheetClientes = PageControl1->AddPage(QStringLiteral("Clientes"));
    TabSheetClientes->SetName(QStringLiteral("TabSheetClientes"));
    CriaListaDocumentos(this, "QueryCli", "DsCli", QueryCli, DsCli);
    // Keeps typing in the grid from putting the query into edit mode; marks change through
    // GradeCli instead.
    DsCli->SetAutoEdit(false);
    // The seller is left-joined so that a visit nobody has made yet still appears. PostgreSQL puts
    // nulls first in a descending order, so visits without a realisation date lead the list. A
    // null in visitas_nat reads as "Externa" and a null in visitas_tentativa as "Não", because
    // both fall to the else branch.
    QVisitas = CriaLeituraPV(
        this, "QVisitas", "DsVisitas",
        QStringLiteral("select visitas_cod,visitas_data_agendamento,visitas_data_realizacao,"
                       "visitas_cod_vendedor_realizou,pardes as vend_realizou,case when "
                       "visitas_nat='I' then 'Interna' else 'Externa' end as natureza,case when "
                       "visitas_tentativa='S' then 'Sim' else 'Não' end as tentativa,visitas_obs "
                       "from visitas left join par on parcod=visitas_cod_vendedor_realizou where "
                       "visitas_cliparcod=:0 order by visitas_data_realizacao desc"),
        DsVisitas);
    auto *v = new QVBoxLayout(TabSheetClientes);
    DBGridCli = new TDBGrid(TabSheetClientes);
    DBGridCli->SetName(QStringLiteral("DBGridCli"));
    DBGridCli->SetDataSource(DsCli);
    // The marking column has to stay first: the title handler below recognises it as Items(0). The
    // field "ramo" matches the alias written `Ramo` in MontaSQL because PostgreSQL folds unquoted
    // names to lower case.
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"check", " ", 20},
             {"cliparcod", "Cliente", 70},
             {"pardes", "Razão", 240},
             {"vendedor", "Vendedor", 180},
             {"locdes", "Localidade", 140},
             {"mundes", "Município", 140},
             {"munufsigla", "UF", 30},
             {"ramo", "Ramo de Atividade", 140},
             {"cli_cabecas_gado", "Qtde Animais", 80}}) {
        TColumn *c = DBGridCli->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
        c->SetReadOnly(true);
    }
    GradeCli = TFormVisitasBase::CriaMarcacao(DBGridCli, QStringLiteral("Busca de Cliente"),
                                              QStringLiteral("Cliente não encontrado."));
    // The visits are not followed while every row is marked; afterwards those of the first row.
    DBGridCli->OnTitleClick = [this](TColumn *coluna) {
        // The destructor clears the flag on every way out, including an exception from
        // TituloGradeMarcada; a flag left set would stop the visits from following the list for
        // good.
        struct TRetoma
        {
            TFormAdmProspect *f;
            ~TRetoma() { f->marcandoTodos_ = false; }
        } retoma{this};
        // Only the title of the marking column raises the flag. With 300 clients listed, walking
        // them all to set marks would otherwise reopen the visits at each row.
        marcandoTodos_ = coluna == DBGridCli->Columns().Items(0);
        TFormVisitasBase::TituloGradeMarcada(GradeCli, coluna);
        if (marcandoTodos_) {
            // Cleared here and not left to the destructor, because MostraVisita, called from
            // AbreVisitas, shows nothing while Processando() is true.
            marcandoTodos_ = false;
            AbreVisitas();
        }
    };
    DBGridCli->OnDblClick = [this](QObject *) {
        if (QueryCli->Active() && !QueryCli->IsEmpty())
            GradeCli->InverterMarcacao();
    };
    v->addWidget(DBGridCli, 3);
    auto *h = new QHBoxLayout;
    // Each tuple carries the address of a member pointer, so the loop can store the new button in
    // the member itself. The click handlers further down need those members filled.
    for (auto [botao, nome, legenda] :
         {std::tuple{&BtnPrimeiro, "BtnPrimeiro", "|<"},
          std::tuple{&BtnAnterior, "BtnAnterior", "<"}, std::tuple{&BtnProximo, "BtnProximo", ">"},
          std::tuple{&BtnUltimo, "BtnUltimo", ">|"}}) {
        *botao = new TButton(QString::fromLatin1(legenda), TabSheetClientes);
        (*botao)->SetName(QString::fromLatin1(nome));
        h->addWidget(*botao);
    }
    h->addStretch(1);
    v->addWidget(new TLabel(QStringLiteral("Visitas"), TabSheetClientes));
    v->addLayout(h);
    MemoVisita = new TMemo(TabSheetClientes);
    MemoVisita->SetName(QStringLiteral("MemoVisita"));
    MemoVisita->SetReadOnly(true);
    v->addWidget(MemoVisita, 2);
    // The buttons only move the query; its AfterScroll then rewrites the memo.
    BtnPrimeiro->OnClick = [this](QObject *) { QVisitas->First(); };
    BtnAnterior->OnClick = [this](QObject *) { QVisitas->Prior(); };
    BtnProximo->OnClick = [this](QObject *) { QVisitas->Next(); };
    BtnUltimo->OnClick = [this](QObject *) { QVisitas->Last(); };
    // Skipped during bulk work, so whoever raises a flag has to refresh or clear the visits
    // afterwards: the title handler calls AbreVisitas, and tbExcluirClick closes the query.
    QueryCli->AfterScroll = [this](TDataSet &) {
        if (!Processando())
            AbreVisitas();
    };
    QVisitas->AfterScroll = [this](TDataSet &) { MostraVisita(); };
}

// True while marked clients are being deleted or all rows are being marked. AfterScroll of
// QueryCli and MostraVisita both test it.
bool TFormAdmProspect::Processando() const
{
    return excluindo_ || marcandoTodos_;
}

// Loads the visits of the current client. The old ones are closed and the memo emptied before the
// test, so an empty or closed list leaves no visits of an earlier client on screen. The query is
// closed while its parameter changes and reopened to read with the new code.
void TFormAdmProspect::AbreVisitas()
{
    QVisitas->Close();
    MemoVisita->Lines().Clear();
    if (!QueryCli->Active() || QueryCli->IsEmpty())
        return;
    QVisitas->Params().Items(0).SetValue(
        QueryCli->FieldByName(QStringLiteral("cliparcod")).Value());
    QVisitas->Open();
    MostraVisita();
}

// Writes the current visit as seven labelled lines. The memo is emptied before the test, so a
// client without visits, or a call during bulk work, leaves it blank.
void TFormAdmProspect::MostraVisita()
{
    MemoVisita->Lines().Clear();
    if (Processando() || !QVisitas->Active() || QVisitas->IsEmpty())
        return;
    auto campo = [this](const char *nome) -> const TField & {
        return QVisitas->FieldByName(QString::fromLatin1(nome));
    };
    MemoVisita->Lines().SetText(QStringList{
        QStringLiteral("Cod :") + campo("visitas_cod").AsString(),
        QStringLiteral("Data de Agendamento :") + Data(campo("visitas_data_agendamento")),
        QStringLiteral("Data de Realização :") + Data(campo("visitas_data_realizacao")),
        QStringLiteral("Vendedor que Realizou :") +
            campo("visitas_cod_vendedor_realizou").AsString() + QStringLiteral(" - ") +
            campo("vend_realizou").AsString(),
        QStringLiteral("Natureza :") + campo("natureza").AsString(),
        QStringLiteral("Tentativa :") + campo("tentativa").AsString(),
        QStringLiteral("Observação :") + campo("visitas_obs").AsString()}
                                    .join(QLatin1Char('\n')));
}

// Attaches one lookup to each code, description and button trio, all with the same callback, which
// RetornaSQL answers by looking at the sender. The pointers are copied into the tuples, so the
// controls must already exist.
void TFormAdmProspect::FormCreate(QObject *)
{
    const auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQL(s, tipo, texto); };
    for (auto [codigo, descricao, botao] :
         {std::tuple{EditCli, EditCliDes, bbCli}, std::tuple{EditRCAExt, EditRCAExtDes, bbRCAExt},
          std::tuple{EditLoc, EditLocDes, bbLoc}, std::tuple{EditMun, EditMunDes, bbMun},
          std::tuple{EditRA, EditRADes, bbRA}, std::tuple{EditCGCod, EditCGDes, bbCG},
          std::tuple{EditRCA, EditRCADes, bbRCA}})
        LookupFiltro(codigo, descricao, botao, false, false, sql);
    DestacaEditsFiltro(TabSheetFiltro);
    // Both ends of the registration period start on the server's current day, independent of the
    // station's clock. They restrict the list only when CheckQdata is unticked.
    const QDateTime agora = DataHoraServidor();
    Dti->SetDateTime(agora);
    Dtf->SetDateTime(agora);
}

// Supplies the lookup's statement: with tipo 1 the description for a code, otherwise a listing of
// codes and descriptions matching a pattern. The sender may be the edit or its button, so each
// branch tests both; a sender that matches none leaves the text unchanged. A new lookup in
// FormCreate needs its own branch here.
void TFormAdmProspect::RetornaSQL(QObject *s, int tipo, QString &sql) const
{
    const auto escolhe = [tipo, &sql](const char *porCodigo, const char *listagem) {
        sql = QString::fromUtf8(tipo == 1 ? porCodigo : listagem);
    };
    if (s == EditLoc || s == bbLoc)
        escolhe("select locdes from loc where loccod =:0",
                "select loccod,locdes from loc where locdes like :0 order by locdes");
    else if (s == EditRCA || s == bbRCA || s == EditRCAExt || s == bbRCAExt)
        escolhe("select pardes from rca join par on rcaparcod=parcod and parsit='A' where "
                "parcod=:0",
                "select parcod,pardes from rca join par on rcaparcod=parcod and parsit='A' where "
                "pardes like :0 order by pardes");
    else if (s == EditMun || s == bbMun)
        sql = SQLMunicipio(tipo, EditUF->Text());
    else if (s == EditRA || s == bbRA)
        escolhe("select rades from ra where racod=:0",
                "select racod,rades from ra where rades like :0 order by rades");
    else if (s == EditCGCod || s == bbCG)
        escolhe("select cg_descricao from cliente_grupo where cg_codigo=:0",
                "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 "
                "order by cg_descricao");
    else if (s == EditCli || s == bbCli)
        escolhe("select pardes from cli join par on cliparcod=parcod and parsit='A' where "
                "parcod=:0",
                "select parcod,pardes from cli join par on cliparcod=parcod and parsit='A' where "
                "pardes like :0 order by pardes");
}

// Copies the controls without checking them; a code that is not a whole number is reported later,
// by MontaSQL.
TFiltrosProspects TFormAdmProspect::FiltrosDaTela() const
{
    TFiltrosProspects f;
    f.Cliente = EditCli->Text();
    f.VendedorAlternativo = EditRCAExt->Text();
    f.Localidade = EditLoc->Text();
    f.UF = EditUF->Text();
    f.Municipio = EditMun->Text();
    f.EnderecoEntrega = ComboEnd->ItemIndex() == 1;
    f.RamoAtividade = EditRA->Text();
    f.Grupo = EditCGCod->Text();
    f.Vendedor = EditRCA->Text();
    f.Busca = EditBusca->Text();
    f.CampoBusca = ComboCampo->ItemIndex();
    f.Ordem = ComboOrdem->ItemIndex();
    // Only position 1 means descending, so a combo with nothing selected (-1) sorts ascending.
    f.Crescente = ComboCresc->ItemIndex() != 1;
    f.Limite = EditNumRegistros->Text();
    f.QualquerData = CheckQdata->Checked();
    f.CadastroInicial = Dti->Date();
    f.CadastroFinal = Dtf->Date();
    f.ItemAnimais = ComboFlagQtde->ItemIndex();
    f.Animais1 = EditQtdeAnimais->Text();
    // The second number counts only for "between". Text left in that edit from an earlier search
    // is dropped, so choosing ">=" with 50 and a leftover 80 passes 50 and an empty text.
    f.Animais2 = f.ItemAnimais == 2 ? EditQtdeAnimais2->Text() : QString();
    f.Documento = ComboDoc->ItemIndex();
    return f;
}

void TFormAdmProspect::tbSelecionarClick(QObject *)
{
    TSQLParametrizado sql;
    // Built before the open list is touched: if a code is invalid, the exception leaves the
    // current list and its marks as they were.
    TConsultaProspects::MontaSQL(FiltrosDaTela(), sql);
    QueryCli->Close();
    QueryCli->SQL().SetText(sql.Texto());
    // Values are assigned after the text is set, since the parameters belong to the statement just
    // given.
    sql.AtribuiParametros(*QueryCli);
    QueryCli->Open();
    // Repeated after each Open, as the fields belong to the result just read. "check" stays
    // writable because the marks are kept in that column.
    for (int i = 0; i < QueryCli->FieldCount(); ++i)
        if (QueryCli->Fields(i).FieldName() != QLatin1String("check"))
            QueryCli->Fields(i).SetReadOnly(true);
    // A new result arrives with no marks, so the title must stop showing an earlier "all marked"
    // state.
    TFormVisitasBase::TituloDesmarcado(DBGridCli);
    QueryCli->First();
    AbreVisitas();
    // The count is taken after the limit: with 1000 in the edit and 1500 clients matching, 1000 is
    // shown.
    StatusBar1->Panels()[0].SetText(FormatFloat(QStringLiteral("0"), QueryCli->RecordCount()));
    PageControl1->SetActivePage(TabSheetClientes);
}

void TFormAdmProspect::tbExcluirClick(QObject *)
{
    if (!QueryCli->Active() || QueryCli->IsEmpty())
        return;
    // The codes are collected before the question is asked, so the deletion works on this fixed
    // list and not on the grid.
    const QList<int> marcados = TFormVisitasBase::CodigosMarcados(
        *QueryCli, QStringLiteral("check"), QStringLiteral("cliparcod"));
    if (marcados.isEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir os prospects marcados?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // From here until the flag is cleared, scrolling in the list neither reopens the visits nor
    // writes the memo.
    excluindo_ = true;
    QList<int> ignorados;
    // GravaMostrandoFalha can return normally after showing a failure, so its return proves
    // nothing. This is set as the last step inside the call and stays false if ExcluiProspects
    // throws.
    bool feito = false;
    try {
        GravaMostrandoFalha([&] {
            ignorados = TConsultaProspects::ExcluiProspects(marcados);
            feito = true;
        });
    } catch (...) {
        // An exception that does get through must not leave the flag set, or the visits would stay
        // switched off while the form is open.
        excluindo_ = false;
        throw;
    }
    excluindo_ = false;
    if (!feito)
        return; // nothing written: the list stays with its marks
    // The list may still hold deleted clients, so it is closed instead of refreshed; the user
    // selects again to see what remains.
    QueryCli->Close();
    QVisitas->Close();
    MemoVisita->Lines().Clear();
    StatusBar1->Panels()[0].SetText(QString());
    // The other clients have already been processed by now; this only reports those left alone.
    // Codes 12 and 40 give "Não são mais prospects: 12, 40".
    if (!ignorados.isEmpty()) {
        QStringList codigos;
        for (int c : ignorados)
            codigos << QString::number(c);
        MostraMensagem(QStringLiteral("Não são mais prospects: ") +
                           codigos.join(QStringLiteral(", ")),
                       MENS_INFORMACAO);
    }
}
