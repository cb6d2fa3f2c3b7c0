/*
 * Builds a visit-search form that turns typed criteria into a visit list, its totals and a popup
 * menu, with the parts that differ left to derived screens. The constructor creates the toolbar,
 * filter page and list page, then wires the form events; FormCreate later attaches the code
 * look-ups and sets the dates. A click on Selecionar copies the controls into one filter record,
 * lets the derived screen write the statement, opens QVisitas, totals it and shows the list page.
 * The helpers in FiltrosVisitas build filter controls and look-ups without depending on the form,
 * and the marking helpers work on whatever list and grid they are given.
 */
#include "crm/visitas/FormVisitasBase.h"
#include "crm/maladireta/ConsultaMalaDireta.h"
#include "crm/visitas/FiltrosVisitas.h"
#include "crm/visitas/FrmManVisitasVisu.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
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
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Used by both the help button and the key handler, so the two ways of asking for help open the
// same topic.
constexpr int AjudaVisitas = 0;

// The order is relied on by index: LigaComparacao and FiltrosDaTela both take item 2 as the range,
// and the index itself goes into the filter record. A new item belongs at the end.
const QStringList Comparacoes = {QStringLiteral("Maior ou igual a :"),
                                 QStringLiteral("Inferior a   :"), QStringLiteral("Entre :")};

// The statements of the visit's seller among sellers and employees.
const char *const VendedoresEFuncionarios =
    "(select distinct rcaparcod from (select rcaparcod from rca union select funparcod from fun) "
    "as a) as f join par on ";

} // namespace

namespace FiltrosVisitas {

// The state typed for the municipality look-up: letters only, so it can stand in the statement.
QString CondicaoUF(const QString &uf)
{
    const QString letras = LetrasUF(uf);
    // The text starts with a space because it is appended straight after a where clause: SP gives
    // " and munufsigla='SP'". With no letters nothing is added and municipalities of every state
    // are found.
    return letras.isEmpty() ? QString() : QStringLiteral(" and munufsigla='%1'").arg(letras);
}

// The second value's edit and its label "e" only for "Entre :".
void LigaComparacao(TComboBox *combo, TEdit *segundo, TLabel *rotulo)
{
    // Captures the pointers by value, since the handler outlives this function. The sender is
    // ignored, which lets the same lambda be called directly below.
    const auto mostra = [combo, segundo, rotulo](QObject *) {
        const bool entre = combo->ItemIndex() == 2;
        segundo->setVisible(entre);
        rotulo->setVisible(entre);
    };
    combo->OnChange = mostra;
    // Run once by hand so that the second value starts in the state the combo asks for, without
    // waiting for a first change.
    mostra(nullptr);
}

void SoDigitos(TEdit *edit)
{
    edit->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
}

void SoDecimal(TEdit *edit)
{
    // The text already in the edit goes along with the key, because whether a decimal key is
    // acceptable depends on what was typed before it.
    edit->OnKeyPress = [edit](QObject *, QChar &key) {
        FiltraTeclaDecimal(key, edit->Text(), false, false);
    };
}

// "Cresc." / "Decre." beside an order combo.
TComboBox *Sentido(TLayoutFiltros &l, int linha, int coluna, const char *nome)
{
    return l.Combo(linha, coluna, nome, "", {QStringLiteral("Cresc."), QStringLiteral("Decre.")});
}

// A comparison: the combo (">=", "<", "Entre :") and the first value, then the second value
// with its label "e", both shown only for "Entre :".
void CampoComparacao(TLayoutFiltros &l, QWidget *pai, QGridLayout *grade, int linha, int coluna,
                     const char *rotulo, const char *nomeCombo, const char *nome1,
                     const char *nome2, TComboBox *&combo, TEdit *&valor1, TEdit *&valor2,
                     TLabel *&e)
{
    // The field takes grid columns up to coluna + 4. Starting at column 4, as for the number of
    // animals, the first value is in column 6, the "e" in 7 and the second value in 8, so nothing
    // else may use those cells in that row.
    combo = l.Combo(linha, coluna, nomeCombo, rotulo, Comparacoes);
    valor1 = new TEdit(pai);
    valor1->SetName(QString::fromLatin1(nome1));
    grade->addWidget(valor1, linha, coluna + 2);
    e = new TLabel(QStringLiteral("e"), pai);
    valor2 = new TEdit(pai);
    valor2->SetName(QString::fromLatin1(nome2));
    // The buddy link is also what EscondeFiltro searches for, so hiding the second value through
    // it hides this "e" too.
    e->setBuddy(valor2);
    grade->addWidget(e, linha, coluna + 3);
    grade->addWidget(valor2, linha, coluna + 4);
    // Comes last because it sets the visibility of the second value and its label at once, and so
    // needs both to exist.
    LigaComparacao(combo, valor2, e);
}

// A period: its two dates ("até" before the second) and "Qualquer Data", checked.
TCheckBox *Periodo(TLayoutFiltros &l, int linha, int coluna, const char *rotulo,
                   const char *nomeInicio, const char *nomeFim, const char *nomeCheck,
                   TDateTimePicker *&inicio, TDateTimePicker *&fim)
{
    // Controls are placed two columns apart: a period starting at column 2 has its dates at 2 and
    // 4 and the check box at 6. The dates go out through the reference parameters and the check
    // box is the return value.
    inicio = l.Data(linha, coluna, nomeInicio, rotulo);
    fim = l.Data(linha, coluna + 2, nomeFim, "até");
    TCheckBox *qualquer = l.Check(linha, coluna + 4, nomeCheck, "Qualquer Data");
    // Starting checked means a new form reports any date as accepted, even though the pickers
    // already hold a date.
    qualquer->SetChecked(true);
    return qualquer;
}

// A box of the "Filtro" page with its grid.
TGroupBox *Caixa(QWidget *pai, const char *titulo, const char *nome, QGridLayout *&grade)
{
    // Captions carry accents and are read as UTF-8, while component names are plain ASCII. The box
    // is only created here; the caller still has to add it to the page's layout.
    auto *caixa = new TGroupBox(QString::fromUtf8(titulo), pai);
    caixa->SetName(QString::fromLatin1(nome));
    grade = new QGridLayout(caixa);
    return caixa;
}

QString SQLMunicipio(int tipo, const QString &uf)
{
    // Type 1 finds the description of one code; any other type lists by description. The state
    // condition is in both, so with SP typed a code from another state finds nothing: "select
    // mundes from mun where muncod=:0 and munufsigla='SP'". It must precede the order by, hence
    // the separate pieces.
    return tipo == 1 ? QStringLiteral("select mundes from mun where muncod=:0") + CondicaoUF(uf)
                     : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like "
                                      ":0") +
                           CondicaoUF(uf) + QStringLiteral(" order by mundes;");
}

// The search for edits is recursive, so it reaches those inside the group boxes. Read-only edits,
// which take no typing, are left out.
void DestacaEditsFiltro(QWidget *pagina)
{
    for (TEdit *edit : pagina->findChildren<TEdit *>()) {
        if (edit->isReadOnly())
            continue;
        // Only empty handlers are filled. Call this after the look-ups are attached: their exit
        // handler must survive, and it restores the colour itself.
        if (!edit->OnEnter)
            edit->OnEnter = [](QObject *s) { DestacaControle(s); };
        if (!edit->OnExit)
            edit->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }
}

// Ties a code edit, its description and its list button to one look-up, and decides on leaving the
// edit whether the statement has to run. The sql callback is moved into the look-up, which asks it
// for the statement by sender and type.
TCriadorLookup *LookupFiltro(TEdit *codigo, TEdit *descricao, TSpeedButton *botao, bool sempre,
                             bool semZero, std::function<void(QObject *, int, QString &)> sql)
{
    auto *lookup = TCriadorLookup::Create(codigo, {descricao}, botao, std::move(sql));
    // Assigned after Create, so this is the exit handler that stays on the edit. It restores the
    // colour first, before any of the early returns below.
    codigo->OnExit = [codigo, lookup, sempre, semZero](QObject *sender) {
        RestauraCorControle(codigo);
        const QString texto = codigo->Text().trimmed();
        // A blank code means no criterion, so nothing is searched. With semZero the code 0 is
        // treated the same way; without it, 0 is looked up like any other code.
        if (texto.isEmpty() || (semZero && texto == QLatin1String("0")))
            return;
        if (!sempre && !lookup->CodigoAlterado())
            return; // the descriptions found on entering stay
        // A failed look-up empties the code before the error goes on to the caller, so a code that
        // could not be resolved does not remain as a filter.
        try {
            lookup->Executar(sender);
        } catch (...) {
            codigo->SetText(QString());
            throw;
        }
    };
    return lookup;
}

} // namespace FiltrosVisitas

using namespace FiltrosVisitas;

TFormVisitasBase::TFormVisitasBase(bool marcaVisitas, QWidget *parent) : TForm(parent)
{
    SetKeyPreview(true);
    resize(1180, 680);
    // Must come before MontaPaginaVisitas, which adds its page to the PageControl1 created here.
    // This also fixes the page order, filter first and visits second.
    MontaTela();
    MontaPaginaVisitas(marcaVisitas);
    OnCreate = {this, &TFormVisitasBase::FormCreate};
    OnShow = {this, &TFormVisitasBase::FormShow};
    OnKeyPress = {this, &TFormVisitasBase::FormKeyPress};
    OnKeyDown = {this, &TFormVisitasBase::FormKeyDown};
    OnClose = {this, &TFormVisitasBase::FormClose};
    OnPaint = {this, &TFormVisitasBase::FormPaint};
    // EsqueceInstancia is pure virtual and cannot be called while this constructor runs; the
    // lambda puts the call off until the form is destroyed.
    OnDestroy = {this, [this](QObject *) { EsqueceInstancia(); }};
}

TFormVisitasBase::~TFormVisitasBase() = default;

void TFormVisitasBase::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecionar"), QStringLiteral("Selecionar"), 5);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    tbSelecionar->OnClick = {this, &TFormVisitasBase::tbSelecionarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(AjudaVisitas); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    v->addWidget(ToolBar1);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    // The stretch of 1 gives the pages all the height the toolbar leaves.
    v->addWidget(PageControl1, 1);
    TabSheetFiltro = PageControl1->AddPage(QStringLiteral("Filtro"));
    TabSheetFiltro->SetName(QStringLiteral("TabSheetFiltro"));
    auto *filtro = new QVBoxLayout(TabSheetFiltro);
    // Each Monta method creates the group box that the following line adds, so the pairs cannot be
    // swapped round.
    MontaFiltroCliente(TabSheetFiltro);
    filtro->addWidget(GroupBoxCliente);
    MontaFiltroCompras(TabSheetFiltro);
    filtro->addWidget(GroupBoxCompras);
    MontaFiltroVisita(TabSheetFiltro);
    filtro->addWidget(GroupBoxVisita);
    // Takes up the spare height below, keeping the three boxes together at the top.
    filtro->addStretch(1);
}

// Lays the criteria out in two halves, starting at grid columns 0 and 4. The code fields get only
// their controls here; their look-ups are attached in FormCreate.
void TFormVisitasBase::MontaFiltroCliente(QWidget *pai)
{
    QGridLayout *grade = nullptr;
    GroupBoxCliente = Caixa(pai, "Cliente", "GroupBoxCliente", grade);
    TLayoutFiltros l(GroupBoxCliente, grade);
    l.Codigo(0, 0, "Localidade", "EditLoc", EditLoc, "EditLocDes", EditLocDes, "bbLoc", bbLoc);
    l.Codigo(0, 4, "Área de Venda", "EditAV", EditAV, "EditAVDes", EditAVDes, "bbAV", bbAV);
    l.Codigo(1, 0, "Vendedor", "EditRCA", EditRCA, "EditRCADes", EditRCADes, "bbRCA", bbRCA);
    l.Codigo(1, 4, "Vendedor (Alternativo)", "EditRCAExt", EditRCAExt, "EditRCAExtDes",
             EditRCAExtDes, "bbRCAExt", bbRCAExt);
    EditUF = l.Edit(2, 0, "EditUF", "UF");
    // Upper case, two characters and letters only: the text becomes both a filter and, through
    // SQLMunicipio, part of the municipality look-up.
    EditUF->SetCharCase(ecUpperCase);
    EditUF->SetMaxLength(2);
    EditUF->setMaximumWidth(40);
    EditUF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaLetras(key); };
    l.Codigo(2, 4, "Município", "EditMun", EditMun, "EditMunDes", EditMunDes, "bbMun", bbMun);
    // The position matters: FiltrosDaTela reads item 1 as the delivery address and anything else
    // as the registered one.
    ComboEnd =
        l.Combo(3, 0, "ComboEnd", "",
                {QStringLiteral("Endereço de Cadastro"), QStringLiteral("Endereço de Entrega")});
    l.Codigo(3, 4, "Ramo de Atividade", "EditRA", EditRA, "EditRADes", EditRADes, "bbRA", bbRA);
    l.Codigo(4, 0, "Grupo", "EditCGCod", EditCGCod, "EditCGDes", EditCGDes, "bbCG", bbCG);
    l.Codigo(4, 4, "Cliente", "EditCli", EditCli, "EditCliDes", EditCliDes, "bbCli", bbCli);
    CheckCliSemVisita = l.Check(5, 0, "CheckCliSemVisita", "Clientes sem visita em aberto");
    CampoComparacao(l, GroupBoxCliente, grade, 5, 4, "Qtde de Animais", "ComboFlagQtde",
                    "EditQtdeAnimais", "EditQtdeAnimais2", ComboFlagQtde, EditQtdeAnimais,
                    EditQtdeAnimais2, LabelEAnimais);
    // The items come from TConsultaVisitas, and the chosen index goes back to the query in
    // OrdemClientes. Reordering that list also changes which key the default index below selects.
    ComboOrdem = l.Combo(6, 0, "ComboOrdem", "Ordenar", TConsultaVisitas::ChavesOrdemClientes());
    ComboOrdem->SetItemIndex(2); // "Razão"
    ComboCresc = Sentido(l, 6, 2, "ComboCresc");
    EditNumRegistros = l.Edit(6, 4, "EditNumRegistros", "Limitar número de registros:");
    SoDigitos(EditQtdeAnimais);
    SoDigitos(EditQtdeAnimais2);
    SoDigitos(EditNumRegistros);
}

void TFormVisitasBase::MontaFiltroCompras(QWidget *pai)
{
    QGridLayout *grade = nullptr;
    GroupBoxCompras = Caixa(pai, "Acumulado de Compras", "GroupBoxCompras", grade);
    TLayoutFiltros l(GroupBoxCompras, grade);
    CheckQdataUC =
        Periodo(l, 0, 0, "Data da última Compra", "DtiUC", "DtfUC", "CheckQdataUC", DtiUC, DtfUC);
    CampoComparacao(l, GroupBoxCompras, grade, 1, 0, "Valor Acumulado", "ComboFlagV", "Edit1",
                    "Edit2", ComboFlagV, Edit1, Edit2, LabelEValor);
    // Column 6 lies beyond the controls of this box and takes the spare width, so the fields stay
    // to the left.
    grade->setColumnStretch(6, 1);
    // Purchase values accept decimals, unlike the animal and visit counts, which take digits only.
    SoDecimal(Edit1);
    SoDecimal(Edit2);
}

void TFormVisitasBase::MontaFiltroVisita(QWidget *pai)
{
    QGridLayout *grade = nullptr;
    GroupBoxVisita = Caixa(pai, "Visita", "GroupBoxVisita", grade);
    TLayoutFiltros l(GroupBoxVisita, grade);
    // Its index is handed on as ItemDataVisita and decides which date the period applies to, so
    // the order of these items is part of the filter's meaning.
    ComboData = l.Combo(0, 0, "ComboData", "",
                        {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Agendamento"),
                         QStringLiteral("Dt. Realização")});
    CheckQdataVisita = Periodo(l, 0, 2, "Período", "DtiV", "DtfV", "CheckQdataVisita", DtiV, DtfV);
    ComboSit = l.Combo(
        1, 0, "ComboSit", "Situação",
        {QStringLiteral("Pendentes"), QStringLiteral("Realizadas"), QStringLiteral("Todas")});
    // Item 2 is "Todas", so a new form does not narrow the list by situation.
    ComboSit->SetItemIndex(2);
    ComboTipo = l.Combo(1, 2, "ComboTipo", "Tipo",
                        {QStringLiteral("Todos"), QStringLiteral("Normal"),
                         QStringLiteral("Retorno"), QStringLiteral("Pós Venda")});
    EditVisita = l.Edit(1, 4, "EditVisita", "Qtde de Visitas Realizadas");
    SoDigitos(EditVisita);
    l.Codigo(2, 0, "Vendedor", "EditVend", EditVend, "EditVendDes", EditVendDes, "bbVend", bbVend);
    ComboOrdemV = l.Combo(3, 0, "ComboOrdemV", "Ordenar", TConsultaVisitas::ChavesOrdemVisitas());
    ComboOrdemV->SetItemIndex(5); // "Razão"
    ComboCrescV = Sentido(l, 3, 2, "ComboCrescV");
    grade->setColumnStretch(8, 1);
}

// Creates the list's query and data source, then the grid, the totals panel and the popup. The
// query stays closed until Selecionar opens it.
void TFormVisitasBase::MontaPaginaVisitas(bool marcaVisitas)
{
    TabSheetVisitas = PageControl1->AddPage(QStringLiteral("Visitas"));
    TabSheetVisitas->SetName(QStringLiteral("TabSheetVisitas"));
    CriaListaDocumentos(this, "QVisitas", "DsVisitas", QVisitas, DsVisitas);
    // Keeps the grid from putting the list into edit mode by itself when the user types in it.
    DsVisitas->SetAutoEdit(false);

    auto *layout = new QVBoxLayout(TabSheetVisitas);
    QList<TColunaVisitas> colunas;
    if (marcaVisitas)
        colunas << TColunaVisitas{"check", "X", 20};
    // The marking column, when wanted, has already gone in ahead of these. CriaMarcacao and
    // TituloDesmarcado take column 0 as the marking column, so nothing may be placed before it.
    colunas << QList<TColunaVisitas>{{"visitas_cod", "Código", 60},
                                     {"visitas_data_agendamento", "Dt. Agendamento", 90},
                                     {"visitas_nat", "Natureza", 55},
                                     {"tipo", "Tipo", 70},
                                     {"cliparcod", "Cliente", 60},
                                     {"razao", "Razão", 220},
                                     {"tipocli", "Ativo/Prospect", 80},
                                     {"vt", "Acumulado de compras", 110},
                                     {"cli_cabecas_gado", "Qtde. de Animais", 80},
                                     {"cliducomp", "Data últ. Compra", 90},
                                     {"qtdev", "Qtde Visitas", 70},
                                     {"dtultvisita", "Dt. últ. Visita", 90},
                                     {"ramo", "Ramo de Atividade", 140},
                                     {"diasatraso", "Dias de Atraso", 70},
                                     {"mundes", "Município", 140},
                                     {"munufsigla", "UF", 30},
                                     {"locdes", "Localidade", 140},
                                     {"visitas_dlan", "Dt. Lançamento", 120},
                                     {"vendedorlancou", "Vendedor Lançou", 160},
                                     {"visitas_cod_pedido", "Pedido", 60},
                                     {"pvvt", "Valor", 90},
                                     {"pvsta", "Status", 45},
                                     {"visitas_data_realizacao", "Dt. Realização", 120},
                                     {"vendedorrealizou", "Vendedor Realizou", 160}};
    DBGridVisitas = CriaGrade(TabSheetVisitas, QStringLiteral("DBGridVisitas"), DsVisitas, colunas);
    layout->addWidget(DBGridVisitas, 1);

    PanelTotais = new TPanel(TabSheetVisitas);
    PanelTotais->SetName(QStringLiteral("PanelTotais"));
    auto *totais = new QGridLayout(PanelTotais);
    // Captions, names and the figures in MostraTotais are matched purely by position. A change of
    // order in one must be made in all three.
    static const char *const titulos[] = {
        "Visitas Selecionadas",  "Visitas Pendentes", "Visitas realizadas",
        "Clientes Selecionados", "Prospects",         "Clientes que compraram",
        "Pedidos de venda",      "Valor dos Pedidos"};
    static const char *const nomes[] = {"LabelSelecionadas", "LabelPendentes",   "LabelRealizadas",
                                        "LabelClientes",     "LabelProspects",   "LabelCompraram",
                                        "LabelPedidos",      "LabelValorPedidos"};
    for (int i = 0; i < 8; ++i) {
        auto *rotulo = new TLabel(QString::fromUtf8(titulos[i]), PanelTotais);
        auto *valor = new TLabel(QStringLiteral("0"), PanelTotais);
        valor->SetName(QString::fromLatin1(nomes[i]));
        valor->Font().SetStyle(fsBold);
        // Four totals per band, each caption above its figure. For i = 5, 5 / 4 * 2 is 2 and 5 % 4
        // is 1, so the caption is at row 2, column 1 and the figure at row 3, column 1.
        totais->addWidget(rotulo, i / 4 * 2, i % 4);
        totais->addWidget(valor, i / 4 * 2 + 1, i % 4);
        LabelsTotais << valor;
    }
    layout->addWidget(PanelTotais);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Visualizar1 = new TMenuItem(QStringLiteral("Visualizar"), PopupMenu1);
    Visualizar1->setObjectName(QStringLiteral("Visualizar1"));
    PopupMenu1->Items()->Add(Visualizar1);
    // What purging a prospect or listing a client as a bad payer does is not settled: the item
    // is shown, captioned by the row, and stays disabled.
    Expurgar1 = new TMenuItem(QStringLiteral("Expurgar"), PopupMenu1);
    Expurgar1->setObjectName(QStringLiteral("Expurgar1"));
    Expurgar1->SetEnabled(false);
    PopupMenu1->Items()->Add(Expurgar1);
    // The items depend on the current row, so their state is worked out each time the menu opens
    // rather than when the list does.
    PopupMenu1->OnPopup = {this, &TFormVisitasBase::PopupMenu1Popup};
    Visualizar1->OnClick = {this, &TFormVisitasBase::Visualizar1Click};
    DBGridVisitas->SetPopupMenu(PopupMenu1);
}

TDBGrid *TFormVisitasBase::CriaGrade(QWidget *pai, const QString &nome, TDataSource *fonte,
                                     const QList<TColunaVisitas> &colunas)
{
    auto *grade = new TDBGrid(pai);
    grade->SetName(nome);
    grade->SetDataSource(fonte);
    // The columns are added in the order of the list, so the caller decides which one is column 0.
    for (const TColunaVisitas &c : colunas) {
        TColumn *coluna = grade->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        // The marking column is read-only here as well; its marks are handled by TGridCustomizado
        // and not by typing in the cell.
        coluna->SetReadOnly(true);
    }
    return grade;
}

TGridCustomizado *TFormVisitasBase::CriaMarcacao(TDBGrid *grade, const QString &tituloBusca,
                                                 const QString &naoEncontrado)
{
    auto *marcacao = TGridCustomizado::Create(grade);
    // The grid must already have its columns, with the marking column first, as CriaGrade leaves
    // them when the list starts with it.
    marcacao->DefinirColunaMarcacao(grade->Columns().Items(0));
    marcacao->DefinirBusca(tituloBusca, naoEncontrado);
    // Title clicks pass through TituloGradeMarcada, which adds the empty-list check and the wait
    // window before handing over to the marking object.
    grade->OnTitleClick = [marcacao](TColumn *c) { TituloGradeMarcada(marcacao, c); };
    return marcacao;
}

void TFormVisitasBase::TituloGradeMarcada(TGridCustomizado *marcacao, TColumn *coluna)
{
    // The grid needs a data source by now; a data source without a data set is accepted and ends
    // in the return below.
    TDataSet *dados = marcacao->Grid()->DataSource()->DataSet();
    if (!coluna || !dados || !dados->Active() || dados->IsEmpty())
        return;
    if (coluna != marcacao->Grid()->Columns().Items(0)) {
        marcacao->GridTitleClick(coluna);
        return;
    }
    // The wait window belongs to this object and lasts until the method ends, also when marking
    // fails. It is declared before the click so that it covers the whole pass over the rows.
    TAguardeEscopo aguarde;
    marcacao->GridTitleClick(coluna);
    // Brings the user back to the top of the list after every row has been marked or unmarked.
    dados->First();
}

// Walks the whole list and so moves its cursor: afterwards the first row is current, not the one
// the user was on. Codes are not made unique, so a client on two marked rows appears twice.
QList<int> TFormVisitasBase::CodigosMarcados(TQuery &lista, const QString &marca,
                                             const QString &campo)
{
    QList<int> codigos;
    // A list never opened counts as having no marks, and the caller needs no check of its own.
    if (!lista.Active())
        return codigos;
    // Detaches the grid during the walk so that it does not scroll and redraw for each row. It
    // must be matched by EnableControls, after the cursor is back on the first row.
    lista.DisableControls();
    for (lista.First(); !lista.Eof(); lista.Next())
        if (lista.FieldByName(marca).AsString().trimmed() == QLatin1String("X"))
            codigos << lista.FieldByName(campo).AsInteger();
    lista.First();
    lista.EnableControls();
    return codigos;
}

bool TFormVisitasBase::GravaMarcados(TQuery &lista, const QString &marca, const QString &campo,
                                     TButton *botao,
                                     const std::function<void(const QList<int> &)> &grava)
{
    // The codes are collected before anything is written, so grava works on a fixed list and may
    // reopen the query.
    const QList<int> codigos = CodigosMarcados(lista, marca, campo);
    if (codigos.isEmpty()) {
        MostraMensagem(QStringLiteral("Marque algum cliente."), MENS_ADVERTENCIA);
        return false;
    }
    // Disabled before the repaint, so the button is seen greyed while the write runs. It is not
    // enabled again here, whatever the result; that is left to the calling screen.
    botao->SetEnabled(false);
    repaint();
    bool gravou = false;
    GravaMostrandoFalha([&] {
        grava(codigos);
        // Reached only if grava returns normally. When it throws, gravou stays false and the
        // caller learns that nothing should be refreshed as written.
        gravou = true;
    });
    return gravou;
}

void TFormVisitasBase::TituloDesmarcado(TDBGrid *grade)
{
    grade->Columns().Items(0)->Title().SetCaption(QStringLiteral(" "));
}

QGridLayout *TFormVisitasBase::CriaPainelAgendamento(QWidget *pai, const QString &nomeBotao,
                                                     const QString &captionBotao, TButton *&botao)
{
    auto *grade = new QGridLayout;
    TLayoutFiltros l(pai, grade);
    // Fills the shared DtVisita member, so a form has one such panel. FormCreate gives it the
    // server date if it exists by then.
    DtVisita = l.Data(0, 0, "DtVisita", "Data de Agendamento");
    DtVisita->SetFormat(QStringLiteral("dddd  dd/MM/yyyy"));
    DtVisita->setMinimumWidth(200);
    botao = new TButton(captionBotao, pai);
    botao->SetName(nomeBotao);
    botao->SetHint(QStringLiteral("Se já possuir visita em aberto o sistema reagendará"));
    // Starts disabled; the screen enables it once there is a list to act on.
    botao->SetEnabled(false);
    grade->addWidget(botao, 0, 9);
    // Column 8 absorbs the spare width and pushes the button in column 9 to the right edge,
    // leaving the columns between the date and there for the screen's own controls.
    grade->setColumnStretch(8, 1);
    return grade;
}

// Hides one control and the labels that have it as buddy. A code filter also has a description
// edit and a button, and these need calls of their own. The control must have a parent, since the
// labels are searched for there.
void TFormVisitasBase::EscondeFiltro(QWidget *controle)
{
    controle->setVisible(false);
    for (QLabel *rotulo : controle->parentWidget()->findChildren<QLabel *>())
        if (rotulo->buddy() == controle)
            rotulo->setVisible(false);
}

void TFormVisitasBase::AbreLista(TQuery &lista, const TSQLParametrizado &sql)
{
    // The order matters: close, replace the text, give the parameters their values, then open. The
    // parameters belong to the new text and cannot be set before it.
    lista.Close();
    lista.SQL().SetText(sql.Texto());
    sql.AtribuiParametros(lista);
    lista.Open();
    // FindField gives null for a column the statement does not return, so the same method serves
    // lists with and without these fields.
    for (const char *campo : {"vt", "pvvt"})
        if (TField *f = lista.FindField(QString::fromLatin1(campo)))
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // In these format strings nn stands for minutes, as mm is already the month.
    for (const char *campo : {"visitas_dlan", "visitas_data_realizacao"})
        if (TField *f = lista.FindField(QString::fromLatin1(campo)))
            f->SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    // Every field is locked except check and chk, which must stay writable for rows to be marked.
    for (int i = 0; i < lista.FieldCount(); ++i)
        if (lista.Fields(i).FieldName() != QLatin1String("check") &&
            lista.Fields(i).FieldName() != QLatin1String("chk"))
            lista.Fields(i).SetReadOnly(true);
    lista.First();
}

TCriadorLookup *TFormVisitasBase::Lookup(TEdit *codigo, TEdit *descricao, TSpeedButton *botao,
                                         bool sempre, bool semZero)
{
    // The callback holds this form, and RetornaSQL tells the look-ups apart by sender, so a new
    // code field needs a branch there too.
    return LookupFiltro(codigo, descricao, botao, sempre, semZero,
                        [this](QObject *s, int tipo, QString &sql) { RetornaSQL(s, tipo, sql); });
}

void TFormVisitasBase::FormCreate(QObject *)
{
    // The last two arguments differ by field: seller and group skip the code 0, while sales area,
    // alternative seller and the visit's seller are looked up on every exit, even with the code
    // unchanged.
    Lookup(EditCli, EditCliDes, bbCli, false);
    Lookup(EditLoc, EditLocDes, bbLoc, false);
    Lookup(EditMun, EditMunDes, bbMun, false);
    Lookup(EditRA, EditRADes, bbRA, false);
    Lookup(EditRCA, EditRCADes, bbRCA, false, true);
    Lookup(EditCGCod, EditCGDes, bbCG, false, true);
    Lookup(EditAV, EditAVDes, bbAV, true);
    Lookup(EditRCAExt, EditRCAExtDes, bbRCAExt, true);
    Lookup(EditVend, EditVendDes, bbVend, true);
    // The focused filter edit stands out (the code edits' look-ups do it for theirs).
    DestacaEditsFiltro(TabSheetFiltro);
    // Read once, from the server rather than the workstation, so all the pickers start from
    // exactly the same moment.
    const QDateTime agora = DataHoraServidor();
    // DtVisita is null on a screen that did not build the scheduling panel, hence the check inside
    // the loop.
    for (TDateTimePicker *data : {DtiUC, DtfUC, DtiV, DtfV, DtVisita})
        if (data)
            data->SetDateTime(agora);
}

void TFormVisitasBase::FormShow(QObject *)
{
    IniciaFormulario(this);
}

void TFormVisitasBase::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormVisitasBase::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, AjudaVisitas, nullptr, this);
}

void TFormVisitasBase::FormClose(QObject *, TCloseAction &action)
{
    // The derived screen closes its own datasets first, then the base closes the visit list.
    FechaConsultas();
    QVisitas->Close();
    FechaFormularioDataSet(this, QVisitas);
    // The form is destroyed after closing, so pointers to it must not be used from then on;
    // OnDestroy calls EsqueceInstancia for the screen's variable.
    action = caFree;
}

void TFormVisitasBase::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

// Chooses the look-up statement by who asked, the code edit or its button, and by type: 1 searches
// by code, anything else lists by description. Both forms take the typed value as parameter :0. A
// sender not in the chain leaves sql as it came in.
void TFormVisitasBase::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    // Read as UTF-8 because some column aliases, such as Descrição, carry accents.
    const auto escolhe = [tipo, &sql](const char *porCodigo, const char *listagem) {
        sql = QString::fromUtf8(tipo == 1 ? porCodigo : listagem);
    };
    if (sender == EditAV || sender == bbAV)
        escolhe("select av_descricao as Descrição from area_venda where av_codigo =:0",
                "select av_codigo as codigo,av_descricao as Descrição from area_venda where "
                "av_descricao like :0 order by Descrição");
    else if (sender == EditCGCod || sender == bbCG)
        escolhe("select cg_descricao from cliente_grupo where cg_codigo=:0",
                "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 "
                "order by cg_descricao");
    else if (sender == EditCli || sender == bbCli)
        escolhe("select pardes from par join cli on cliparcod=:0 and parsit<>'I' and "
                "cliparcod=parcod",
                "select cliparcod,pardes as Descrição,parcnpjcpf as CPF from par join cli on "
                "pardes like :0 and parsit<>'I' and cliparcod=parcod order by pardes;");
    else if (sender == EditMun || sender == bbMun)
        sql = SQLMunicipio(tipo, EditUF->Text());
    else if (sender == EditRCA || sender == bbRCA || sender == EditRCAExt || sender == bbRCAExt)
        escolhe("select pardes from par join rca on rcaparcod=:0 and parsit<>'I' and "
                "rcaparcod=parcod",
                "select rcaparcod,pardes as Descrição from par join rca on pardes like :0 and "
                "parsit<>'I' and rcaparcod=parcod order by pardes;");
    else if (sender == EditLoc || sender == bbLoc)
        escolhe("select locdes from loc where loccod =:0",
                "select loccod,locdes from loc where locdes like :0 order by locdes");
    else if (sender == EditRA || sender == bbRA)
        escolhe("select rades from ra where racod =:0",
                "select racod,rades from ra where rades like :0 order by rades");
    else if (sender == EditVend || sender == bbVend)
        SQLVendedorVisita(tipo, sql);
}

void TFormVisitasBase::SQLVendedorVisita(int tipo, QString &sql) const
{
    // The shared fragment ends in "join par on ", so each continuation must begin directly with a
    // condition. Type 1 becomes "select pardes from (...) as f join par on parcod =:0 and ...".
    // The union keeps someone who is both seller and employee from being listed twice.
    sql = tipo == 1 ? QStringLiteral("select pardes from ") +
                          QString::fromLatin1(VendedoresEFuncionarios) +
                          QStringLiteral("parcod =:0 and rcaparcod=parcod and parsit<>'I'")
                    : QStringLiteral("select parcod as Codigo,pardes as Nome from ") +
                          QString::fromLatin1(VendedoresEFuncionarios) +
                          QStringLiteral("pardes like :0 and rcaparcod=parcod and parsit<>'I' "
                                         "order by Nome");
}

// Copies the controls as they are: texts are neither trimmed nor converted, and combos give their
// index. Whoever builds the statement interprets them.
TFiltrosVisitas TFormVisitasBase::FiltrosDaTela() const
{
    TFiltrosVisitas f;
    f.Localidade = EditLoc->Text();
    f.AreaVenda = EditAV->Text();
    f.Vendedor = EditRCA->Text();
    f.VendedorAlternativo = EditRCAExt->Text();
    f.UF = EditUF->Text();
    f.Municipio = EditMun->Text();
    f.EnderecoEntrega = ComboEnd->ItemIndex() == 1;
    f.RamoAtividade = EditRA->Text();
    f.Grupo = EditCGCod->Text();
    f.Cliente = EditCli->Text();
    f.SemVisitaEmAberto = CheckCliSemVisita->Checked();
    f.ItemAnimais = ComboFlagQtde->ItemIndex();
    f.Animais1 = EditQtdeAnimais->Text();
    // The hidden edit keeps its old text, so it is read only for a range. With 10 and 50 typed
    // under "Entre :" and the combo then set to "Maior ou igual a :", Animais1 is 10 and Animais2
    // is empty.
    f.Animais2 = f.ItemAnimais == 2 ? EditQtdeAnimais2->Text() : QString();
    f.OrdemClientes = ComboOrdem->ItemIndex();
    // Only item 1, "Decre.", reverses the order; a combo with nothing chosen (-1) therefore sorts
    // ascending.
    f.CrescenteClientes = ComboCresc->ItemIndex() != 1;
    f.Limite = EditNumRegistros->Text();
    f.QualquerDataCompra = CheckQdataUC->Checked();
    // The dates are passed on even when any date is accepted, so QualquerDataCompra has to be
    // tested before they are used. The visit period below follows the same rule.
    f.CompraInicial = DtiUC->Date();
    f.CompraFinal = DtfUC->Date();
    f.ItemValor = ComboFlagV->ItemIndex();
    f.Valor1 = Edit1->Text();
    f.Valor2 = f.ItemValor == 2 ? Edit2->Text() : QString();
    f.ItemDataVisita = ComboData->ItemIndex();
    f.QualquerDataVisita = CheckQdataVisita->Checked();
    f.VisitaInicial = DtiV->Date();
    f.VisitaFinal = DtfV->Date();
    f.Situacao = ComboSit->ItemIndex();
    f.Tipo = ComboTipo->ItemIndex();
    f.QtdeVisitas = EditVisita->Text();
    f.VendedorVisita = EditVend->Text();
    f.OrdemVisitas = ComboOrdemV->ItemIndex();
    f.CrescenteVisitas = ComboCrescV->ItemIndex() != 1;
    return f;
}

void TFormVisitasBase::tbSelecionarClick(QObject *)
{
    // Taken once and used for both the visit list and AposSelecionar, so what follows works on the
    // same criteria as the list.
    const TFiltrosVisitas f = FiltrosDaTela();
    MontaSQLVisitas(f, sqlVisitas_);
    AbreLista(*QVisitas, sqlVisitas_);
    // Needs the list open. The totals come from the rows just read, not from a second query, and
    // the First after it puts the list at the top again wherever the count ended.
    totais_ = TConsultaVisitas::Totaliza(*QVisitas);
    QVisitas->First();
    MostraTotais();
    // Runs before the page changes, with the list open and the totals shown. If opening the list
    // throws, neither this nor the page change happens and the user remains on the current page.
    AposSelecionar(f);
    PageControl1->SetActivePage(TabSheetVisitas);
}

void TFormVisitasBase::MostraTotais()
{
    // The order follows LabelsTotais. These seven are whole counts; the eighth figure is money and
    // is formatted separately below.
    const int contagens[] = {totais_.Selecionadas, totais_.Pendentes, totais_.Realizadas,
                             totais_.Clientes,     totais_.Prospects, totais_.ClientesCompraram,
                             totais_.Pedidos};
    for (int i = 0; i < 7; ++i)
        LabelsTotais[i]->SetCaption(FormatFloat(QStringLiteral("#,##0"), contagens[i]));
    LabelsTotais[7]->SetCaption(FormatFloat(QStringLiteral("R$ #,##0.00"), totais_.ValorPedidos));
}

void TFormVisitasBase::PopupMenu1Popup(QObject *)
{
    // No row: nothing to offer.
    const bool linha = QVisitas->Active() && !QVisitas->IsEmpty() &&
                       QVisitas->FieldByName(QStringLiteral("visitas_cod")).AsInteger() >= 1;
    // Without a usable row, Visualizar stays in the menu but greyed, while the second item
    // disappears altogether.
    Visualizar1->SetEnabled(linha);
    Expurgar1->SetVisible(linha);
    // The caption is read from the row only when there is one. A row whose tipocli is exactly
    // Prospect shows "Expurgar"; any other value shows "Lista Marrom".
    if (linha)
        Expurgar1->SetCaption(QVisitas->FieldByName(QStringLiteral("tipocli")).AsString() ==
                                      QLatin1String("Prospect")
                                  ? QStringLiteral("Expurgar")
                                  : QStringLiteral("Lista Marrom"));
}

void TFormVisitasBase::Visualizar1Click(QObject *)
{
    // The menu already disables the item when there is no row, but this method is public and can
    // be called directly, so it checks again before reading the field.
    if (!QVisitas->Active() || QVisitas->IsEmpty())
        return;
    TFrmManVisitasVisu::AbreVisita(QVisitas->FieldByName(QStringLiteral("visitas_cod")).AsInteger(),
                                   QStringLiteral("G"), objectName().toLower());
}
