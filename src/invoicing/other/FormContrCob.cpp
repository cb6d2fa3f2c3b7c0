/*
 * Lists invoices by the filters on the screen and writes one contract code into those the user
 * marks. MontaSQLSelecao turns the filters into a statement, tbSelecionarClick opens it, and the
 * marks are kept in the fetched rows' "check" column, which has no counterpart in the database.
 * Title clicks and double clicks change the marks and pass count and sum to MostraFiguras for the
 * status bar. tbGravarClick then filters on the marks, updates those invoices in one transaction
 * and runs the selection again, which brings the rows back unmarked.
 */
#include "invoicing/other/FormContrCob.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ArraySQL.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/FrameFormPrecoFiltros.h"
#include "sales_queries/AjudaEmpresa.h"
#include "sales_queries/FiltrosConsultaPV.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null when its object is destroyed, which suits a form that frees itself on
// closing (see FormClose).
QPointer<TFormContrCob> FormContrCob;

namespace {

// The save reads nfcod, nfempparcod, nfnum, nfserie, nfparcod and nf_numcontrato from this list,
// the sum of the marked invoices reads nfvc, and the grid shows several others. A column removed
// here breaks those places when they run, not when the program is built.
const char *const ColunasSelecao =
    "nfcod, nfempparcod, nfnum, nfserie, nfparcod, pardes, nfsta, nfdemi, nfdsai, nfdlan, nfhlan, "
    "nfopnfcod, opnftopnfcod, nfvc, nfbcicms, nfvicms, nfbcicmssub, nfvicmssub, nfvp, nfvf, nfvs, "
    "nfvodesp, nfvipi, nfvisento, nfvoutros, nftf, nfpesob, nfpesol, nfvol, nffunparcod, "
    "nfqtdediasp, nfvodesc, nfpvcarcod, nf_numcontrato ";

// Takes two grid rows, the label in `linha` and the box below it in `linha` + 1, so filters
// stacked in one column must start two rows apart. A width of 0 leaves the box free to grow.
TEdit *EditFiltro(QWidget *pai, QGridLayout *g, int linha, int coluna, const QString &rotulo,
                  const char *nome, int largura)
{
    g->addWidget(new TLabel(rotulo, pai), linha, coluna);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    if (largura > 0)
        e->setMaximumWidth(largura);
    g->addWidget(e, linha + 1, coluna);
    return e;
}

// The first item is selected at once, so the index read later is valid even if the user never
// touches the box. The code works with the index and not the text, which makes the order of
// `itens` part of the logic.
TComboBox *Combo(QWidget *pai, const char *nome, std::initializer_list<const char *> itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    for (const char *i : itens)
        c->Items().Add(QString::fromUtf8(i));
    c->SetItemIndex(0);
    return c;
}

TSpeedButton *BotaoLista(QWidget *pai, const char *nome, const QString &dica)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QStringLiteral("..."));
    b->setToolTip(dica);
    return b;
}

// Characters below 32 are let through so that Backspace (8) and Enter (13) keep working; any other
// character that is not a digit is replaced by a null one, which drops the key.
void SoDigitos(TEdit *e)
{
    e->OnKeyPress = [](QObject *, QChar &key) {
        if (key.unicode() >= 32 && !key.isDigit())
            key = QChar();
    };
}

} // namespace

// The query and its source are built first because the grid is bound to them, and handlers are
// attached once the controls they use exist.
TFormContrCob::TFormContrCob(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormContrCob"));
    setWindowFlag(Qt::Window);
    SetCaption(QStringLiteral("Consultar Nota Fiscal"));
    // With the preview on, the form's own key handlers see a key before the focused control does;
    // Escape, F1 and Enter are handled there for the whole window.
    SetKeyPreview(true);
    resize(1100, 690);

    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    QueryNF->SetCachedUpdates(true);
    UsNF = new TUpdateSQL(this);
    UsNF->setObjectName(QStringLiteral("UsNF"));
    UsNF->ModifySQL().SetText(QStringLiteral(
        "update nf set nf_numcontrato = :nf_numcontrato where nfempparcod = :OLD_nfempparcod and "
        "nfnum = :OLD_nfnum and nfserie = :OLD_nfserie and nfparcod = :OLD_nfparcod"));
    QueryNF->SetUpdateObject(UsNF);
    DsNF = CriaFonteCadastro(this, QStringLiteral("DsNF"), QueryNF);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"),
                      QStringLiteral("Seleciona as notas"), 4);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava o contrato nas notas marcadas"), 1);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    // Nothing can be saved before a selection; tbSelecionarClick enables the button when it finds
    // invoices.
    tbGravar->SetEnabled(false);
    v->addWidget(ToolBar1);

    GroupFiltros = new TGroupBox(this);
    GroupFiltros->SetName(QStringLiteral("GroupFiltros"));
    GroupFiltros->SetCaption(QStringLiteral("Filtros"));
    auto *g = new QGridLayout(GroupFiltros);
    g->setVerticalSpacing(1);
    rdNatureza = new TRadioGroup(GroupFiltros);
    rdNatureza->SetName(QStringLiteral("rdNatureza"));
    rdNatureza->SetCaption(QStringLiteral("Natureza"));
    // Natureza() reads the position, so "Entrada" must stay first and "Saída" second.
    rdNatureza->Items().Add(QStringLiteral("Entrada"));
    rdNatureza->Items().Add(QStringLiteral("Saída"));
    rdNatureza->SetColumns(2);
    rdNatureza->SetItemIndex(0);
    g->addWidget(rdNatureza, 0, 0, 2, 1);
    Editnfnum = EditFiltro(GroupFiltros, g, 0, 1, QStringLiteral("Número"), "Editnfnum", 90);
    SoDigitos(Editnfnum);
    EditSerie = EditFiltro(GroupFiltros, g, 0, 2, QStringLiteral("Série"), "EditSerie", 50);
    Edit2 = EditFiltro(GroupFiltros, g, 0, 3, QStringLiteral("Espécie"), "Edit2", 50);
    Edit2->SetText(QStringLiteral("NF"));
    g->addWidget(new TLabel(QStringLiteral("Parceiro"), GroupFiltros), 0, 4);
    auto *lp = new QHBoxLayout;
    Editpar = new TEdit(GroupFiltros);
    Editpar->SetName(QStringLiteral("Editpar"));
    Editpar->setMaximumWidth(70);
    lp->addWidget(Editpar);
    bbpar = BotaoLista(GroupFiltros, "bbpar", QStringLiteral("Listagem de Produtos"));
    lp->addWidget(bbpar);
    EditparDes = CriaEditDescricao(GroupFiltros, QStringLiteral("EditparDes"));
    lp->addWidget(EditparDes, 1);
    g->addLayout(lp, 1, 4, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Operação de NF"), GroupFiltros), 2, 0);
    auto *lo = new QHBoxLayout;
    EditOpnfCod = new TEdit(GroupFiltros);
    EditOpnfCod->SetName(QStringLiteral("EditOpnfCod"));
    EditOpnfCod->setMaximumWidth(70);
    lo->addWidget(EditOpnfCod);
    bbOPNF = BotaoLista(GroupFiltros, "bbOPNF", QStringLiteral("Listagem de Operações"));
    lo->addWidget(bbOPNF);
    EditOPNFDes = CriaEditDescricao(GroupFiltros, QStringLiteral("EditOPNFDes"));
    lo->addWidget(EditOPNFDes, 1);
    g->addLayout(lo, 3, 0, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Carregamento"), GroupFiltros), 2, 3);
    auto *lc = new QHBoxLayout;
    EditCarCod = new TEdit(GroupFiltros);
    EditCarCod->SetName(QStringLiteral("EditCarCod"));
    EditCarCod->setMaximumWidth(70);
    lc->addWidget(EditCarCod);
    bbCar = BotaoLista(GroupFiltros, "bbCar", QStringLiteral("Listagem de Regionais"));
    lc->addWidget(bbCar);
    g->addLayout(lc, 3, 3);
    g->addWidget(new TLabel(QStringLiteral("Data"), GroupFiltros), 2, 4);
    auto *ld = new QHBoxLayout;
    // The order of these three must match the column table in MontaSQLSelecao: launch, emission,
    // exit.
    ComboData = Combo(GroupFiltros, "ComboData", {"Dt. Lançamento", "Dt. Emissão", "Dt. Saída"});
    ld->addWidget(ComboData);
    Dti = new TDateTimePicker(GroupFiltros);
    Dti->SetName(QStringLiteral("Dti"));
    ld->addWidget(Dti);
    Dtf = new TDateTimePicker(GroupFiltros);
    Dtf->SetName(QStringLiteral("Dtf"));
    ld->addWidget(Dtf);
    CheckQData = new TCheckBox(GroupFiltros);
    CheckQData->SetName(QStringLiteral("CheckQData"));
    CheckQData->SetCaption(QStringLiteral("Qualquer Data"));
    ld->addWidget(CheckQData);
    g->addLayout(ld, 3, 4, 1, 3);
    RGEx = new TRadioGroup(GroupFiltros);
    RGEx->SetName(QStringLiteral("RGEx"));
    RGEx->SetCaption(QStringLiteral("Mostrar"));
    // Position 1 selects the excluded invoices in MontaSQLSelecao; the other position selects all
    // the rest.
    RGEx->Items().Add(QStringLiteral("Não Excluídas"));
    RGEx->Items().Add(QStringLiteral("Excluídas"));
    RGEx->SetColumns(2);
    RGEx->SetItemIndex(0);
    g->addWidget(RGEx, 4, 0, 2, 1);
    g->addWidget(new TLabel(QStringLiteral("Valor da Nota Fiscal"), GroupFiltros), 4, 1);
    auto *lv = new QHBoxLayout;
    // Position 2, "Entre", is the one that uses the second value box; mostraEntre and the value
    // filter both depend on that position.
    ComboFlagV =
        Combo(GroupFiltros, "ComboFlagV", {"Maior ou igual a :", "Inferior a   :", "Entre :"});
    lv->addWidget(ComboFlagV);
    Edit1 = new TEdit(GroupFiltros);
    Edit1->SetName(QStringLiteral("Edit1"));
    lv->addWidget(Edit1);
    LabelE = new TLabel(QStringLiteral("e"), GroupFiltros);
    lv->addWidget(LabelE);
    Edit3 = new TEdit(GroupFiltros);
    Edit3->SetName(QStringLiteral("Edit3"));
    lv->addWidget(Edit3);
    g->addLayout(lv, 5, 1, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Situação de Contrato"), GroupFiltros), 4, 4);
    ComboSit = Combo(GroupFiltros, "ComboSit", {"Todas", "Tem Contrato", "Não tem Contrato"});
    g->addWidget(ComboSit, 5, 4);
    g->addWidget(new TLabel(QStringLiteral("Ordenar por"), GroupFiltros), 4, 5);
    auto *lor = new QHBoxLayout;
    // These five follow the order of the `ordens` table in MontaSQLSelecao, so an entry added or
    // moved here must be added or moved there.
    ComboBox1 = Combo(GroupFiltros, "ComboBox1",
                      {"Dt. Lançamento", "Dt. Emissão", "Dt. Saída", "Parceiro", "Carregamento"});
    lor->addWidget(ComboBox1);
    // Left unchecked, the list comes in descending order, for the dates the latest first.
    CheckBox1 = new TCheckBox(GroupFiltros);
    CheckBox1->SetName(QStringLiteral("CheckBox1"));
    CheckBox1->SetCaption(QStringLiteral("Crescente"));
    lor->addWidget(CheckBox1);
    g->addLayout(lor, 5, 5, 1, 2);
    v->addWidget(GroupFiltros);
    const auto mostraEntre = [this] {
        const bool entre = ComboFlagV->ItemIndex() == 2;
        Edit3->SetVisible(entre);
        LabelE->SetVisible(entre);
    };
    // Called once by hand because the combo's change event has not happened yet and the second box
    // would otherwise start visible.
    mostraEntre();
    // The lambda is a local of the constructor, so the handler holds its own copy, which stays
    // valid after the constructor has returned.
    ComboFlagV->OnChange = {this, [mostraEntre](QObject *) { mostraEntre(); }};
    // The pointer is captured by value, which gives each of the two handlers its own box; the text
    // typed so far goes along so that the filter can judge the key in its context.
    for (TEdit *e : {Edit1, Edit3})
        e->OnKeyPress = [e](QObject *, QChar &key) {
            FiltraTeclaDecimal(key, e->Text(), false, false);
        };
    // The partner code is looked up among suppliers for entries and among customers for exits, so
    // a code chosen under the other nature is cleared.
    rdNatureza->OnClick = {this, [this](QObject *) {
                               Editpar->Clear();
                               EditparDes->Clear();
                           }};

    GroupNotas = new TGroupBox(this);
    GroupNotas->SetName(QStringLiteral("GroupNotas"));
    GroupNotas->SetCaption(QStringLiteral("Notas"));
    auto *gn = new QVBoxLayout(GroupNotas);
    DBGrid2 = new TDBGrid(GroupNotas);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsNF);
    // Marks are not typed into the grid: DBGrid2DblClick and DBGrid2TitleClick set them in the
    // fetched rows.
    DBGrid2->SetReadOnly(true);
    // The blank title of the "check" column is more than decoration: DBGrid2TitleClick switches it
    // between " " and "X" and reads it to know whether the next click marks or unmarks.
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"check", " ", 24},
             {"nfnum", "Número", 80},
             {"nfserie", "Série", 50},
             {"nfparcod", "Parceiro", 70},
             {"pardes", "Razão", 260},
             {"nfsta", "Status", 50},
             {"nfdemi", "Emissão", 130},
             {"nfopnfcod", "Operação", 70},
             {"opnftopnfcod", "Tipo de Operação", 110},
             {"nfvc", "Valor", 100}})
        AdicionaColuna(DBGrid2, campo, QString::fromUtf8(titulo))->SetWidth(largura);
    gn->addWidget(DBGrid2);
    v->addWidget(GroupNotas, 1);

    GroupContrato = new TGroupBox(this);
    GroupContrato->SetName(QStringLiteral("GroupContrato"));
    GroupContrato->SetCaption(QStringLiteral("Dados do Contrato"));
    auto *gco = new QHBoxLayout(GroupContrato);
    gco->addWidget(new TLabel(QStringLiteral("Código do Contrato:"), GroupContrato));
    EditContrato = new TEdit(GroupContrato);
    EditContrato->SetName(QStringLiteral("EditContrato"));
    EditContrato->SetMaxLength(30);
    gco->addWidget(EditContrato);
    gco->addStretch(1);
    v->addWidget(GroupContrato);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    // Panels 1 and 3 hold the fixed captions, and MostraFiguras writes the count into panel 2 and
    // the sum into panel 4, so panels must not be inserted before these.
    for (int w : {200, 100, 150, 150, 200})
        StatusBar1->Panels().Add().SetWidth(w);
    StatusBar1->Panels()[1].SetText(QStringLiteral("Marcadas:"));
    StatusBar1->Panels()[3].SetText(QStringLiteral("Valor marcado:"));
    v->addWidget(StatusBar1);

    tbSelecionar->OnClick = {this, &TFormContrCob::tbSelecionarClick};
    tbGravar->OnClick = {this, &TFormContrCob::tbGravarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    DBGrid2->OnTitleClick = {this, &TFormContrCob::DBGrid2TitleClick};
    DBGrid2->OnDblClick = {this, &TFormContrCob::DBGrid2DblClick};
    // Partner and operation: the program's code edits (highlight, the code looked up on leaving,
    // the listing by its button, a space or a code not found; digits only). The loading has
    // its listing only.
    const auto sqlLookup = [this](QObject *sender, int tipo, QString &sql) {
        SqlLookup(sender, tipo, sql);
    };
    TCriadorLookup::Create(Editpar, {EditparDes}, bbpar, sqlLookup);
    TCriadorLookup::Create(EditOpnfCod, {EditOPNFDes}, bbOPNF, sqlLookup);
    bbCar->OnClick = {this, &TFormContrCob::bbCarClick};
    EditCarCod->OnEnter = {this, [](QObject *s) { DestacaControle(s); }};
    EditCarCod->OnExit = {this, [](QObject *s) { RestauraCorControle(s); }};
    // The space is offered to the listing first. If that call consumed the key, it is null and the
    // digit filter is skipped; otherwise the filter decides whether the key may enter the box.
    EditCarCod->OnKeyPress = {this, [this](QObject *s, QChar &key) {
                                  EspacoAbreListagem(s, key, nullptr, bbCar);
                                  if (!key.isNull())
                                      FiltraTeclaNumerica(key);
                              }};
    OnShow = {this, &TFormContrCob::FormShow};
    OnClose = {this, &TFormContrCob::FormClose};
    OnKeyDown = {this, &TFormContrCob::FormKeyDown};
    OnKeyPress = {this, &TFormContrCob::FormKeyPress};
    OnPaint = {this, [this](QObject *) { TrazFormsAuxiliaresFrente(this); }};
    DefineAjudaEmpresa();
    // Stands at the end because it writes into the status bar panels, and it gives the count and
    // the sum their starting value of 0.
    MostraFiguras(0, 0, QStringLiteral("#,#0.00"));
}

TFormContrCob::~TFormContrCob() = default;

// Anything but the second option counts as an entry, including the case that no option is
// selected.
QString TFormContrCob::Natureza() const
{
    return rdNatureza->ItemIndex() == 1 ? QStringLiteral("S") : QStringLiteral("E");
}

// Both pickers start on the server's current day, so the default period is that single day
// whatever the station's clock says.
void TFormContrCob::FormShow(QObject *)
{
    IniciaFormulario(this);
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
    SetCaption(Caption() + (Natureza() == QLatin1String("E") ? QStringLiteral(" - Entrada")
                                                             : QStringLiteral(" - Saida")));
}

// The form leaves the list of open forms before it goes away, and caFree has it destroyed instead
// of hidden, so the next opening starts with fresh filters.
void TFormContrCob::FormClose(QObject *, TCloseAction &action)
{
    QueryNF->Close();
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

// The key is copied and then set to 0, so it is consumed here and does not reach the focused
// control as well. Keys other than Escape and F1 pass untouched.
void TFormContrCob::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE || key == VK_F1) {
        const int tecla = key;
        key = 0;
        TrataTeclasFormulario(DsNF, tecla, 54, nullptr, this);
    }
}

void TFormContrCob::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

// The filters have no where clause: they are further conditions of the join with opnf, which for
// an inner join selects the same rows. A new filter must therefore be added before the join with
// par and cannot use a column of par there. Values typed by the user go through Parametro; the
// column names come from fixed tables.
void TFormContrCob::MontaSQLSelecao(TSQLParametrizado &sql) const
{
    sql.Limpa();
    // The query supplies a blank mark in each row, so a new selection starts with no invoice
    // marked.
    sql.Add(QStringLiteral("select cast(' ' as char(1)) as check, ") +
            QString::fromLatin1(ColunasSelecao));
    // The nature is matched on the operation, not on the invoice. Operations of type 'AJ' and
    // invoices with a code of 0 or below stay out whatever the filters say.
    sql.Add(QStringLiteral("from nf join opnf on opnfnat=") +
            sql.Parametro(QStringLiteral("natureza"), Natureza()) +
            QStringLiteral(" and nfopnfcod=opnfcod and (opnftopnfcod <> 'AJ') and nf.nfcod > 0"));
    if (!Edit2->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and opnfesp = 'NF'"));
    if (!Editnfnum->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and nfnum = ") +
                sql.Parametro(QStringLiteral("numero"), Editnfnum->Text().trimmed().toLongLong()));
    if (!EditSerie->Text().isEmpty())
        sql.Add(QStringLiteral(" and nfserie = ") +
                sql.Parametro(QStringLiteral("serie"), EditSerie->Text()));
    if (!Editpar->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and nfparcod = ") +
                sql.Parametro(QStringLiteral("parceiro"), Editpar->Text().trimmed().toLongLong()));
    sql.Add(RGEx->ItemIndex() == 1 ? QStringLiteral(" and nfsta = 'EX'")
                                   : QStringLiteral(" and nfsta <> 'EX'"));
    // With both pickers on the 10th, the period runs from the 10th at 00:00:00 to the 10th at
    // 23:59:59, so the last day is included in full. A first date after the last one finds
    // nothing, as between needs its lower limit first.
    if (!CheckQData->Checked()) {
        static const char *const colunas[] = {"nfdlan", "nfdemi", "nfdsai"};
        // The limits keep the index inside the table even when the combo has no selection, where
        // -1 becomes 0 and the launch date is used.
        const int i = qBound(0, ComboData->ItemIndex(), 2);
        sql.Add(QStringLiteral(" and ") + QString::fromLatin1(colunas[i]) +
                QStringLiteral(" between ") +
                sql.Parametro(QStringLiteral("dti"), QDateTime(Dti->Date(), QTime(0, 0, 0))) +
                QStringLiteral(" and ") +
                sql.Parametro(QStringLiteral("dtf"), QDateTime(Dtf->Date(), QTime(23, 59, 59))));
    }
    if (!EditCarCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and nfpvcarcod = ") +
                sql.Parametro(QStringLiteral("carregamento"),
                              EditCarCod->Text().trimmed().toLongLong()));
    if (!EditOpnfCod->Text().trimmed().isEmpty())
        sql.Add(
            QStringLiteral(" and nfopnfcod = ") +
            sql.Parametro(QStringLiteral("operacao"), EditOpnfCod->Text().trimmed().toLongLong()));
    FiltroValorConsulta(sql, QStringLiteral("nfvc"), ComboFlagV->ItemIndex(), Edit1->Text(),
                        Edit3->Text());
    // Having a contract is judged by null alone. Position 0, "Todas", adds no condition.
    if (ComboSit->ItemIndex() == 1)
        sql.Add(QStringLiteral(" and nf_numcontrato is not null"));
    else if (ComboSit->ItemIndex() == 2)
        sql.Add(QStringLiteral(" and nf_numcontrato is null"));
    sql.Add(QStringLiteral(" join par on parcod = nfparcod"));
    static const char *const ordens[] = {"nfdlan", "nfdemi", "nfdsai", "nfparcod", "nfpvcarcod"};
    // The direction applies to the chosen column only; nfcod follows in ascending order and
    // settles ties, so invoices of the same day keep the same sequence from one selection to the
    // next. "Parceiro" sorts by the partner's code, not by the name.
    sql.Add(QStringLiteral("order by ") +
            QString::fromLatin1(ordens[qBound(0, ComboBox1->ItemIndex(), 4)]) +
            (CheckBox1->Checked() ? QString() : QStringLiteral(" desc")) +
            QStringLiteral(", nfcod"));
}

// The text is changed while the query is closed, and the parameters are assigned after it because
// they belong to the new text. The value's format is set after the open, when the field is there.
// The save also calls this method to reload the list.
void TFormContrCob::tbSelecionarClick(QObject *)
{
    TSQLParametrizado sql;
    MontaSQLSelecao(sql);
    QueryNF->Close();
    QueryNF->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QueryNF);
    QueryNF->Open();
    QueryNF->FieldByName(QStringLiteral("nfvc")).SetDisplayFormat(QStringLiteral("#,#0.00"));
    tbGravar->SetEnabled(!QueryNF->IsEmpty());
}

// Count and sum are kept in members as well as shown, so that a double click can adjust them by
// one invoice without walking through all the rows.
void TFormContrCob::MostraFiguras(int quantidade, double soma, const QString &formatoSoma)
{
    quantidade_ = quantidade;
    soma_ = soma;
    StatusBar1->Panels()[2].SetText(QString::number(quantidade));
    StatusBar1->Panels()[4].SetText(FormatFloat(formatoSoma, soma));
}

// On the "check" title the click marks or unmarks all listed invoices; on another title it asks
// for a text and searches that column. Nothing happens while the query is closed or when the
// column has no field.
void TFormContrCob::DBGrid2TitleClick(TColumn *column)
{
    if (!QueryNF->Active() || !column)
        return;
    TField *campo = column->Field();
    if (!campo)
        return;
    if (campo->FieldName() == QLatin1String("check")) {
        MostraFiguras(0, 0, QStringLiteral("#,#0.00"));
        // The title's caption remembers the last action: on " " all rows are marked and it becomes
        // "X", on "X" they are unmarked and it becomes " ".
        const bool marcar = column->Title().Caption() != QLatin1String("X");
        column->Title().SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
        int quantidade = 0;
        double soma = 0;
        // The controls are detached so that the grid does not follow the cursor through each row,
        // and the bookmark brings the user back to the row where the click was made.
        QueryNF->DisableControls();
        const TBookmark atual = QueryNF->GetBookmark();
        for (QueryNF->First(); !QueryNF->Eof(); QueryNF->Next()) {
            QueryNF->SetFetchedValue(*campo, marcar ? QStringLiteral("X") : QStringLiteral(" "));
            // Count and sum start at 0 and grow only when marking: invoices of 100.00, 50.00 and
            // 25.00 give 3 and 175.00, and the next click brings both back to 0.
            if (marcar) {
                ++quantidade;
                soma += QueryNF->FieldByName(QStringLiteral("nfvc")).AsFloat();
            }
        }
        QueryNF->GotoBookmark(atual);
        QueryNF->EnableControls();
        MostraFiguras(quantidade, soma, QStringLiteral("#,#0.00"));
        return;
    }
    QString resposta;
    if (!InputQuery(QStringLiteral("Busca de Documentos"),
                    QStringLiteral("Informe (o/a) ") + column->Title().Caption() +
                        QStringLiteral("."),
                    resposta))
        return;
    const QString procurado = resposta.toUpper();
    const TBookmark atual = QueryNF->GetBookmark();
    // The search starts at the first row and compares beginnings without regard to case: "12"
    // stops at 12, 120 or 1234, whichever comes first in the list. Leaving the method on a hit
    // keeps the cursor there; without a hit it returns to the former row and says so.
    for (QueryNF->First(); !QueryNF->Eof(); QueryNF->Next()) {
        if (campo->AsString().startsWith(procurado, Qt::CaseInsensitive))
            return;
    }
    QueryNF->GotoBookmark(atual);
    MostraMensagem(QStringLiteral("Documento não encontrado."), MENS_INFORMACAO);
}

void TFormContrCob::DBGrid2DblClick(QObject *)
{
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    TField &marca = QueryNF->FieldByName(QStringLiteral("check"));
    // The old state is kept before the mark is flipped because the figures need it: with 2
    // invoices and 150.00 marked, unmarking one of 50.00 leaves 1 and 100.00.
    const bool marcada = marca.AsString() == QLatin1String("X");
    QueryNF->SetFetchedValue(marca, marcada ? QStringLiteral(" ") : QStringLiteral("X"));
    const double valor = QueryNF->FieldByName(QStringLiteral("nfvc")).AsFloat();
    MostraFiguras(quantidade_ + (marcada ? -1 : 1), soma_ + (marcada ? -valor : valor),
                  QStringLiteral("#,##0.00"));
}

// Works on the marked rows by filtering the open query, asks for confirmation with their number,
// and writes them all or none. A database refusal or an invoice changed meanwhile reaches the
// caller as an exception, and the list is then not reloaded.
void TFormContrCob::tbGravarClick(QObject *)
{
    QueryNF->SetFilter(QStringLiteral("check= 'X'"));
    QueryNF->SetFiltered(true);
    bool gravou = false;
    // The destructor removes the filter on each way out, early returns and exceptions included, so
    // the grid does not stay reduced to the marked rows.
    struct TFim
    {
        TQuery *q;
        ~TFim() { q->SetFiltered(false); }
    } fim{QueryNF};
    // Counted under the filter, so this is the number of marked invoices. The same number is later
    // compared with the rows written.
    const int quantidade = QueryNF->RecordCount();
    if (quantidade == 0) {
        MostraMensagem(QStringLiteral("Selecione ao menos uma Nota Fiscal."), MENS_INFORMACAO);
        return;
    }
    const QString contrato = EditContrato->Text().trimmed();
    // An empty code is turned away, so this window can set or replace a contract but not remove
    // one.
    if (contrato.isEmpty()) {
        MostraMensagem(QStringLiteral("Insira o código do contrato."), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Número de notas fiscais a contratar: ") +
                           QString::number(quantidade) + QStringLiteral(". Deseja Prosseguir?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // One guarded statement over the marked invoices: each is written only where its contract
    // still holds what was read (the changed-column guard of the cached updates, set-based);
    // any invoice changed meanwhile refuses the whole write.
    QList<Variant> codigos, empresas, numeros, series, parceiros, antigos;
    // The six lists are parallel: unnest joins them again by position, so each row must add
    // exactly one entry to each list, a null contract included. For that null the statement uses
    // "is not distinct from", since an equals sign would not match null with null.
    for (QueryNF->First(); !QueryNF->Eof(); QueryNF->Next()) {
        codigos << QueryNF->FieldByName(QStringLiteral("nfcod")).Value();
        empresas << QueryNF->FieldByName(QStringLiteral("nfempparcod")).Value();
        numeros << QueryNF->FieldByName(QStringLiteral("nfnum")).Value();
        series << QueryNF->FieldByName(QStringLiteral("nfserie")).Value();
        parceiros << QueryNF->FieldByName(QStringLiteral("nfparcod")).Value();
        antigos << QueryNF->FieldByName(QStringLiteral("nf_numcontrato")).Value();
    }
    try {
        TEscopoTransacao transacao(this);
        // the rows reached by their keys (the primary key's index), each still the invoice
        // read: company, partner, number and series, and the contract as it was
        const int gravadas =
            RetornaValorSQL(
                QStringLiteral(
                    "with g as (update nf n set nf_numcontrato = :0 from unnest(cast(:1 as "
                    "integer[]), cast(:2 as integer[]), cast(:3 as integer[]), cast(:4 as "
                    "text[]), cast(:5 as integer[]), cast(:6 as text[])) as k(cod, emp, num, "
                    "serie, par, antigo) where n.nfcod = any(cast(:1 as integer[])) and n.nfcod = "
                    "k.cod and n.nfempparcod = k.emp and n.nfnum = k.num and n.nfserie = k.serie "
                    "and n.nfparcod = k.par and n.nf_numcontrato is not distinct from k.antigo "
                    "returning 1) select count(*) from g"),
                VarArrayOf({contrato, ArrayValoresSQL(codigos), ArrayValoresSQL(empresas),
                            ArrayValoresSQL(numeros), ArrayValoresSQL(series),
                            ArrayValoresSQL(parceiros), ArrayValoresSQL(antigos)}))
                .AsInteger();
        // With 5 invoices marked and the contract of one changed by another station, the update
        // reaches 4 rows. As 4 differs from 5, the exception leaves the block before Confirmar,
        // and the other four are not confirmed either.
        if (gravadas != quantidade)
            throw Exception(TUpdateSQL::RecordChangedMessage());
        transacao.Confirmar();
        gravou = true;
    } catch (const Exception &e) {
        QueryNF->SetFiltered(false);
        // An empty text means that there is no wording for this error, so the original exception
        // is passed on unchanged with its own type. Otherwise a new one carries the text to the
        // user.
        const QString texto = TextoRecusaBanco(e);
        if (texto.isEmpty())
            throw;
        throw Exception(texto);
    }
    // The filter has to be off before the reload, without waiting for the destructor of `fim`. The
    // new rows come with a blank mark, so under the filter on 'X' the list would look empty and
    // the save button would be disabled.
    QueryNF->SetFiltered(false);
    // The reload uses the filters as they stand on the screen, so with "Não tem Contrato" chosen
    // the invoices just written leave the list.
    if (gravou)
        tbSelecionarClick(tbSelecionar);
}

// The edit and its button get the same statements. With tipo 1, :0 is the code and the result is
// the description alone; otherwise :0 is a pattern for like and the code comes first, followed by
// the description. For another sender `sql` is left as it came.
void TFormContrCob::SqlLookup(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    if (sender == Editpar || sender == bbpar) {
        // For entries the partner must have a record in fpe, for exits one in cli and a status
        // other than 'I'. The distinct lists a supplier once even if fpe holds several records for
        // it.
        if (Natureza() == QLatin1String("E"))
            sql = codigo ? QStringLiteral("select pardes as fornecedor from par join fpe on "
                                          "fpeforparcod = parcod and fpeforparcod =:0 ")
                         : QStringLiteral("select distinct fpeforparcod,pardes as fornecedor from "
                                          "par join fpe on  fpeforparcod = parcod and pardes like "
                                          ":0 order by fornecedor ");
        else
            sql = codigo ? QStringLiteral("select pardes from par join cli on cliparcod=:0 and "
                                          "parsit<>'I' and cliparcod=parcod")
                         : QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CPF "
                                          "from par join cli on pardes like :0 and parsit<>'I' "
                                          "and cliparcod=parcod order by pardes;");
    } else if (sender == EditOpnfCod || sender == bbOPNF) {
        // The description joins name and opnfsta, so "VENDA" with "1" reads "VENDA - 1". The
        // listing compares the pattern with that same joined text, so what the user sees is also
        // what can be searched. Operations with the situation 'I' appear in neither statement.
        sql = codigo ? QStringLiteral("select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                      "varchar(2)) as varchar(254)) as Descrição from opnf where "
                                      "opnfcod=:0 and opnfsit <> 'I' ")
                     : QStringLiteral("select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta "
                                      "as varchar(2)) as varchar(254)) as Descrição from opnf "
                                      "where Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                      "varchar(2)) as varchar(254)) like :0 and opnfsit <> 'I' "
                                      "order by Descrição");
    }
}

// The join with nf limits the listing to loadings that have an invoice, and the grouping reduces
// the many invoices of one loading to a single line. The left join keeps a loading whose driver is
// not found in par. The code is cast to text because like compares texts, while the order by uses
// the number, the highest first.
void TFormContrCob::bbCarClick(QObject *)
{
    MostraListagem(nullptr, {EditCarCod}, true, true, false,
                   QStringLiteral("select nfpvcarcod as Carregamento, pardes as Motorista from nf "
                                  "join car on nfpvcarcod=carcod left join par on carparcod=parcod "
                                  "where cast(carcod as varchar(254)) like :0  group by "
                                  "carcod,nfpvcarcod,pardes order by carcod desc"),
                   {});
}
