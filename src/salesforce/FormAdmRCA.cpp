/*
 * Runs a screen that finds RCAs by filter, lets the user mark some and writes the same changes to
 * all the marked ones. The constructor builds the three pages through MontaTela(), and FormShow()
 * sets the starting dates and page. Selecting turns Filtro() into a statement, opens QueryRCA with
 * it and shows the grid, where a mark is an "X" in the `chk` field. Applying collects the marked
 * codes from QueryRCA and hands them with Alteracao() to AplicaAlteracoesRCA. QueryRCA is the
 * state both steps share: a new selection replaces its rows and their marks.
 */
#include "salesforce/FormAdmRCA.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "salesforce/AdmRCA.h"
#include "salesforce/LinhaCodigoTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so testing it tells whether the
// screen still exists.
QPointer<TFormAdmRCA> FormAdmRCA;

namespace {

constexpr int AjudaAdmRCA = 38;

// `itens` holds one option per line, and the position of a line is the index that Filtro() and
// Alteracao() later pass on. No option is chosen here; MontaTela() does that for the filter's
// groups.
TRadioGroup *Grupo(QWidget *pai, const char *nome, const QString &titulo, const char *itens)
{
    auto *g = new TRadioGroup(pai);
    g->setObjectName(QLatin1String(nome));
    g->SetCaption(titulo);
    g->Items().SetText(Txt(itens));
    g->SetColumns(3);
    return g;
}

// `largura` is a maximum in pixels; with 0 or less the layout decides the width.
TEdit *Edit(QWidget *pai, const char *nome, int largura)
{
    auto *e = new TEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

TDateTimePicker *Data(QWidget *pai, const char *nome)
{
    auto *d = new TDateTimePicker(pai);
    d->setObjectName(QLatin1String(nome));
    return d;
}

// A typed code (0 when empty or unreadable).
int Codigo(const TEdit *e)
{
    // " 15 " gives 15, while "12a" or a number too large for an int gives 0, so an unreadable code
    // looks the same as an empty field.
    return e->Text().trimmed().toInt();
}

} // namespace

TFormAdmRCA::TFormAdmRCA(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAdmRCA"));
    SetCaption(Txt("Administração de RCA"));
    // Lets the form receive keys before the focused control does, which FormKeyDown() needs to
    // handle its shortcuts from any field.
    SetKeyPreview(true);
    resize(1000, 640);
    MontaTela();
}

TFormAdmRCA::~TFormAdmRCA() = default;

// Runs once, from the constructor, and creates the controls that the other methods use without
// testing for null. The lookups are bound at the end because they need the fields of both the
// filter and the apply page.
void TFormAdmRCA::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"),
                      QStringLiteral("Seleciona os RCAs"), 4);
    tbExportar = AdicionaBotao(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"),
                               QStringLiteral("Exportar"), 5);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"),
                               QStringLiteral("Imprimir"), 6);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, Txt("ADMINISTRAÇÃO DE RCAS [v23.07.31.1]"));
    AdicionaBarraTopo(PanelTitulo);
    tbSelecionar->OnClick = {this, &TFormAdmRCA::tbSelecionarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    const auto pagina = [this](const char *nome, const QString &titulo) {
        auto *p = new TTabSheet(PageControl1);
        p->setObjectName(QLatin1String(nome));
        p->SetCaption(titulo);
        return p;
    };
    TabSheetFiltro = pagina("TabSheetFiltro", QStringLiteral("Filtro"));
    TabSheetRCAs = pagina("TabSheetRCAs", QStringLiteral("RCAs"));
    TabSheetAplicar = pagina("TabSheetAplicar", QStringLiteral("Aplicar"));

    // Filter page.
    auto *gf = new QGridLayout(TabSheetFiltro);
    // Each call builds one row of code, search button and description and fills the three members
    // passed to it, which the lookup loop at the end reads.
    LinhaCodigoTela(TabSheetFiltro, gf, 0, QStringLiteral("Supervisor"), EditFSUPCod, "EditFSUPCod",
                    bbFSup, "bbFSup", EditFSUPDes, "EditFSUPDes");
    LinhaCodigoTela(TabSheetFiltro, gf, 1, QStringLiteral("RCA"), EditFRCACod, "EditFRCACod",
                    bbFRCA, "bbFRCA", EditFRCADes, "EditFRCADes");
    gf->addWidget(new TLabel(QStringLiteral("UF"), TabSheetFiltro), 2, 0);
    EditFUF = Edit(TabSheetFiltro, "EditFUF", 40);
    // The length limit still lets a single letter through, so MontaSQLLookup() checks for two
    // letters before using the state.
    EditFUF->SetMaxLength(2);
    EditFUF->SetCharCase(ecUpperCase);
    gf->addWidget(EditFUF, 2, 1, Qt::AlignLeft);
    LinhaCodigoTela(TabSheetFiltro, gf, 3, Txt("Município"), EditFMunCod, "EditFMunCod", bbFMun,
                    "bbFMun", EditFMunDes, "EditFMunDes");
    LinhaCodigoTela(TabSheetFiltro, gf, 4, QStringLiteral("Empresa"), EditFEmp, "EditFEmp", bbFEmp,
                    "bbFEmp", EditFEmpDes, "EditFEmpDes");
    // The order of these lines is part of the data: the index goes unchanged into the filter. It
    // differs from the apply page's list: "Sim" is 1 here and 0 there, so the two lists cannot be
    // exchanged.
    const char *todosSimNao = "Todos\nSim\nNão";
    rgFUsaDebCred =
        Grupo(TabSheetFiltro, "rgFUsaDebCred", QStringLiteral("Usa Deb/Cred"), todosSimNao);
    rgFUsaFV = Grupo(TabSheetFiltro, "rgFUsaFV", Txt("Usa força de vendas"), todosSimNao);
    rgFUsaRoterizacao =
        Grupo(TabSheetFiltro, "rgFUsaRoterizacao", Txt("Usa roteirização"), todosSimNao);
    rgFUsaBonifTroca = Grupo(TabSheetFiltro, "rgFUsaBonifTroca",
                             Txt("Usa Bonif/Troca no Deb/Cred devolução"), todosSimNao);
    // Next free grid row, since rows 0 to 4 are taken above. The four groups fill 5 to 8, the
    // period 9 and the record limit 10, which leaves 11 as the stretching row.
    int l = 5;
    for (TRadioGroup *g : {rgFUsaDebCred, rgFUsaFV, rgFUsaRoterizacao, rgFUsaBonifTroca}) {
        g->SetItemIndex(ofrTodos);
        gf->addWidget(g, l++, 0, 1, 2);
    }
    auto *periodo = new TGroupBox(Txt("Data de inicio do calculo do Deb/Cred"), TabSheetFiltro);
    periodo->setObjectName(QStringLiteral("GroupBoxPeriodo"));
    Dti = Data(periodo, "Dti");
    Dtf = Data(periodo, "Dtf");
    CheckBoxQualquerData = new TCheckBox(periodo);
    CheckBoxQualquerData->setObjectName(QStringLiteral("CheckBoxQualquerData"));
    CheckBoxQualquerData->SetCaption(QStringLiteral("Qualquer Data"));
    // Ticked at the start, so the filter reports "any date" until the user clears it. The two
    // dates are sent along in both cases.
    CheckBoxQualquerData->SetChecked(true);
    auto *lp = new QHBoxLayout(periodo);
    lp->addWidget(Dti);
    lp->addWidget(new TLabel(Txt("até"), periodo));
    lp->addWidget(Dtf);
    lp->addWidget(CheckBoxQualquerData);
    lp->addStretch(1);
    gf->addWidget(periodo, l++, 0, 1, 2);
    // `l` is not advanced here because the label shares its row with the edit, whose own call
    // moves to the next one.
    gf->addWidget(new TLabel(Txt("Limitar Número de Registros"), TabSheetFiltro), l, 0);
    EditNumRegistros = Edit(TabSheetFiltro, "EditNumRegistros", 80);
    // Starting limit for the number of rows. Clearing the field does not bring 1000 back: Codigo()
    // then passes 0 to the filter.
    EditNumRegistros->SetText(QStringLiteral("1000"));
    gf->addWidget(EditNumRegistros, l++, 1, Qt::AlignLeft);
    gf->setRowStretch(l, 1);
    EditNumRegistros->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    EditFUF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaLetras(key); };

    // The representatives found.
    QueryRCA = new TQuery(&dbvux(), this);
    QueryRCA->setObjectName(QStringLiteral("QueryRCA"));
    // Only the marks change, in the cache; the selection is never applied.
    QueryRCA->SetCachedUpdates(true);
    DsRCA = new TDataSource(this);
    DsRCA->setObjectName(QStringLiteral("DsRCA"));
    DsRCA->SetDataSet(QueryRCA);
    auto *vr = new QVBoxLayout(TabSheetRCAs);
    // Each entry is field, title and width. The fields must be among those of the statement that
    // MontaSQLSelecaoAdmRCA builds, and `chk` must stay first because the next lines pick the mark
    // column by position.
    DBGridRCA = GradeColunas(TabSheetRCAs, "DBGridRCA", DsRCA,
                             {{"chk", " ", 24},
                              {"parcod", "Cod", 60},
                              {"parcnpjcpf", "CNPJ/CPF", 120},
                              {"pardes", "Razão social", 240},
                              {"parfan", "Fantasia", 160},
                              {"parsit", "Sit", 30},
                              {"rcadclimite", "Limite de créd.", 90},
                              {"rcausadebcred", "Deb/Cred", 60},
                              {"rca_d_debcred", "Dt.Deb/Cred", 110},
                              {"rcasupparcod", "Supervisor", 70},
                              {"rca_fv_empparcod", "Empresa", 70}});
    vr->addWidget(DBGridRCA);
    grade_ = TGridCustomizado::Create(DBGridRCA);
    // Column 0 is `chk`. A column inserted before it would become the mark column, while
    // bbAplicarClick() would go on reading `chk`.
    grade_->DefinirColunaMarcacao(DBGridRCA->Columns().Items(0));
    // The grid's title click, double click and key press are passed on to the helper that was
    // given the mark column; it receives them only through these three handlers.
    DBGridRCA->OnTitleClick = {this, [this](TColumn *c) { grade_->GridTitleClick(c); }};
    DBGridRCA->OnDblClick = {this, [this](QObject *s) { grade_->GridDblClick(s); }};
    DBGridRCA->OnKeyPress = {this, [this](QObject *s, QChar &k) { grade_->GridKeyPress(s, k); }};

    // Apply page.
    auto *ga = new QGridLayout(TabSheetAplicar);
    LinhaCodigoTela(TabSheetAplicar, ga, 0, QStringLiteral("Supervisor"), EditASupCod,
                    "EditASupCod", bbASup, "bbASup", EditASupDes, "EditASupDes");
    LinhaCodigoTela(TabSheetAplicar, ga, 1, QStringLiteral("Empresa"), EditAEmpCod, "EditAEmpCod",
                    bbAEmp, "bbAEmp", EditAEmpDes, "EditAEmpDes");
    // Here the third option, index 2, stands for "N/A", whereas index 2 in the filter's groups is
    // "Não". Alteracao() passes these indexes on as they are.
    const char *simNaoNA = "Sim\nNão\nN/A";
    rgAUsaFV = Grupo(TabSheetAplicar, "rgAUsaFV", Txt("Usa força de vendas"), simNaoNA);
    rgAUsaRoterizacao =
        Grupo(TabSheetAplicar, "rgAUsaRoterizacao", Txt("Usa roteirização"), simNaoNA);
    rgAUsaBonifTroca = Grupo(TabSheetAplicar, "rgAUsaBonifTroca",
                             Txt("Usa Bonif/Troca no Deb/Cred devolução"), simNaoNA);
    ga->addWidget(rgAUsaFV, 2, 0, 1, 2);
    ga->addWidget(rgAUsaRoterizacao, 3, 0, 1, 2);
    ga->addWidget(rgAUsaBonifTroca, 4, 0, 1, 2);
    // The debit/credit fields have a layout of their own inside the box, so their rows start again
    // at 0 and the whole box takes a single row, 5, of the page.
    GroupBoxDebCred = new TGroupBox(QStringLiteral("Deb/Cred"), TabSheetAplicar);
    GroupBoxDebCred->setObjectName(QStringLiteral("GroupBoxDebCred"));
    auto *gd = new QGridLayout(GroupBoxDebCred);
    rgAUsaDebCred =
        Grupo(GroupBoxDebCred, "rgAUsaDebCred", QStringLiteral("Usa Deb/Cred"), simNaoNA);
    gd->addWidget(rgAUsaDebCred, 0, 0, 1, 2);
    gd->addWidget(new TLabel(Txt("Dt.Definição"), GroupBoxDebCred), 1, 0);
    dtADebCred = Data(GroupBoxDebCred, "dtADebCred");
    gd->addWidget(dtADebCred, 1, 1, Qt::AlignLeft);
    gd->addWidget(new TLabel(QStringLiteral("Limite Especial"), GroupBoxDebCred), 2, 0);
    EditALimite = Edit(GroupBoxDebCred, "EditALimite", 120);
    gd->addWidget(EditALimite, 2, 1, Qt::AlignLeft);
    ga->addWidget(GroupBoxDebCred, 5, 0, 1, 2);
    Prgss = new TProgressBar(TabSheetAplicar);
    Prgss->setObjectName(QStringLiteral("Prgss"));
    // Hidden until bbAplicarClick() starts the update; each way out of that update must hide it
    // again.
    Prgss->setVisible(false);
    ga->addWidget(Prgss, 6, 0, 1, 2);
    bbAplicar = new TBitBtn(TabSheetAplicar);
    bbAplicar->setObjectName(QStringLiteral("bbAplicar"));
    bbAplicar->SetCaption(QStringLiteral("&Aplicar"));
    ga->addWidget(bbAplicar, 7, 1, Qt::AlignRight);
    ga->setRowStretch(8, 1);
    bbAplicar->OnClick = {this, &TFormAdmRCA::bbAplicarClick};
    EditALimite->OnKeyPress = [this](QObject *, QChar &key) {
        FiltraTeclaDecimal(key, EditALimite->Text(), false, false);
    };

    // One callback serves all the lookups, and MontaSQLLookup() tells them apart by the control
    // that asks. It captures the form, so it must not be called after the form is gone.
    const auto sqlLookup = [this](QObject *sender, int tipo, QString &sql) {
        MontaSQLLookup(sender, tipo, sql);
    };
    // The tuples copy the pointers as they are now, so this loop has to stay below all the
    // LinhaCodigoTela calls. A new code field needs an entry here and a branch in
    // MontaSQLLookup().
    for (const auto &[codigo, descricao, lista] :
         {std::tuple{EditFSUPCod, EditFSUPDes, bbFSup},
          std::tuple{EditFRCACod, EditFRCADes, bbFRCA},
          std::tuple{EditFMunCod, EditFMunDes, bbFMun}, std::tuple{EditFEmp, EditFEmpDes, bbFEmp},
          std::tuple{EditASupCod, EditASupDes, bbASup},
          std::tuple{EditAEmpCod, EditAEmpDes, bbAEmp}})
        TCriadorLookup::Create(codigo, {descricao}, lista, sqlLookup);
}

void TFormAdmRCA::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    bool incluir = false, alterar = false, excluir = false;
    LePrivilegiosTela(QStringLiteral("formadmrca"), incluir, alterar, excluir);
    // One reading of the server's clock serves all three pickers, so a wrong clock on the
    // workstation does not change the suggested dates.
    const QDateTime agora = DataHoraServidor();
    // Both ends get the same day, so once "Qualquer Data" is cleared the period starts as today
    // only.
    Dti->SetDate(agora.date());
    Dtf->SetDate(agora.date());
    dtADebCred->SetDateTime(agora);
    PageControl1->SetActivePage(TabSheetFiltro);
}

// The base class's handling is passed as a callback, leaving it to TrataTeclasCadastro when to run
// it. The lambda holds references to this call's arguments, `key` among them, so it is valid only
// until this method returns.
void TFormAdmRCA::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(nullptr, key, AjudaAdmRCA, PageControl1, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// The query is dealt with first, while the form is still whole; the base class then gets `action`,
// through which the fate of the form is decided.
void TFormAdmRCA::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryRCA);
    TFormBase::FormClose(sender, action);
}

// Writes the statement for the control that asks, which may be the code field or its search
// button. Supervisor and company share one branch between the filter and the apply page. For an
// unknown sender `sql` stays as it came, so a forgotten branch shows up as a lookup without its
// statement.
void TFormAdmRCA::MontaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // Type 1 looks a typed code up and returns only its description; any other type searches
    // descriptions with "like" and returns code and description. Both take their value as :0.
    const bool codigo = tipo == 1;
    if (sender == EditFSUPCod || sender == bbFSup || sender == EditASupCod || sender == bbASup)
        sql = codigo ? QStringLiteral("select pardes from supervisor join par on "
                                      "supparcod=parcod and parsit='A' where parcod=:0")
                     : QStringLiteral("select parcod,pardes from supervisor join par on "
                                      "supparcod=parcod and parsit='A' where pardes like :0 "
                                      "order by pardes");
    else if (sender == EditFRCACod || sender == bbFRCA)
        sql = codigo ? QStringLiteral("select pardes from rca join par on rcaparcod=parcod and "
                                      "parsit='A' where parcod=:0")
                     : QStringLiteral("select parcod,pardes from rca join par on rcaparcod=parcod "
                                      "and parsit='A' where pardes like :0 order by pardes");
    else if (sender == EditFEmp || sender == bbFEmp || sender == EditAEmpCod || sender == bbAEmp)
        sql = codigo ? QStringLiteral("select pardes from emp join par on empparcod=parcod and "
                                      "parsit='A' where parcod=:0")
                     : QStringLiteral("select parcod,pardes from emp join par on empparcod=parcod "
                                      "and parsit='A' where pardes like :0 order by pardes");
    else if (sender == EditFMunCod || sender == bbFMun) {
        // The typed state narrows both; it is two letters or nothing, so it goes as a literal.
        const QString uf = EditFUF->Text().trimmed().toUpper();
        // "sp" becomes the condition munufsigla='SP'. An empty field or a single letter adds no
        // condition, so the cities of every state are offered.
        const QString estado = QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(uf).hasMatch()
                                   ? QStringLiteral(" and munufsigla='") + uf + QLatin1Char('\'')
                                   : QString();
        // The state applies to the typed code too, so the code of a city in another state finds no
        // name. In the search it has to come before "order by" to remain part of the where clause.
        sql = codigo ? QStringLiteral("select mundes from mun where muncod=:0") + estado
                     : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like "
                                      ":0") +
                           estado + QStringLiteral(" order by mundes");
    }
}

TFiltroAdmRCA TFormAdmRCA::Filtro() const
{
    TFiltroAdmRCA f;
    f.Supervisor = Codigo(EditFSUPCod);
    f.RCA = Codigo(EditFRCACod);
    f.UF = EditFUF->Text().trimmed();
    f.Municipio = Codigo(EditFMunCod);
    f.Empresa = Codigo(EditFEmp);
    f.UsaDebCred = rgFUsaDebCred->ItemIndex();
    f.UsaForcaVendas = rgFUsaFV->ItemIndex();
    f.UsaRoterizacao = rgFUsaRoterizacao->ItemIndex();
    f.UsaBonifTroca = rgFUsaBonifTroca->ItemIndex();
    f.QualquerData = CheckBoxQualquerData->Checked();
    f.Inicio = Dti->Date();
    f.Fim = Dtf->Date();
    f.Limite = Codigo(EditNumRegistros);
    return f;
}

// Counterpart of Filtro() for the apply page. The groups' indexes follow that page's own list: 0
// "Sim", 1 "Não", 2 "N/A".
TAlteracaoAdmRCA TFormAdmRCA::Alteracao() const
{
    TAlteracaoAdmRCA a;
    a.Supervisor = Codigo(EditASupCod);
    a.Empresa = Codigo(EditAEmpCod);
    a.Limite = ExtraiValor(EditALimite->Text());
    a.UsaForcaVendas = rgAUsaFV->ItemIndex();
    a.UsaRoterizacao = rgAUsaRoterizacao->ItemIndex();
    a.UsaBonifTroca = rgAUsaBonifTroca->ItemIndex();
    a.UsaDebCred = rgAUsaDebCred->ItemIndex();
    a.DataDebCred = dtADebCred->DateTime();
    return a;
}

void TFormAdmRCA::tbSelecionarClick(QObject *)
{
    TSQLParametrizado sql;
    MontaSQLSelecaoAdmRCA(Filtro(), sql);
    // Closed before its text is replaced. This also drops the marks of the previous selection,
    // which lived only in the query's cache.
    QueryRCA->Close();
    QueryRCA->SQL().SetText(sql.Texto());
    // Must follow SetText, because the values belong to the parameters of the new statement.
    sql.AtribuiParametros(*QueryRCA);
    // When the query does not open, the user stays on the current page with the filter still
    // filled in.
    if (!AbreTabela(*QueryRCA))
        return;
    // Set after every opening, since the field can only be reached once the query has its columns.
    // The mask shows 1234.5 with a thousands separator and two decimals.
    QueryRCA->FieldByName(QStringLiteral("rcadclimite"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The helper outlives the selections, so totals kept from the previous rows are cleared before
    // the new ones are shown.
    grade_->ZerarTotais();
    PageControl1->SetActivePage(TabSheetRCAs);
}

// Collects the codes first, asks second and writes last, so that refusing the question or having
// no marks leaves the data untouched.
void TFormAdmRCA::bbAplicarClick(QObject *)
{
    QList<int> marcados;
    // Pressing the button before any selection is allowed: the list stays empty and the check
    // below gives the message.
    if (QueryRCA->Active() && !QueryRCA->IsEmpty()) {
        // A mark just changed may still be in the row's edit buffer. Posting it puts it in the
        // cache before the bookmark is taken and the loop moves the cursor.
        if (QueryRCA->State() == dsEdit)
            QueryRCA->Post();
        const TBookmark atual = QueryRCA->GetBookmark();
        // Keeps the grid from scrolling along with the loop. The bookmark is restored before the
        // controls are enabled again, so the user sees the same row as before.
        QueryRCA->DisableControls();
        for (QueryRCA->First(); !QueryRCA->Eof(); QueryRCA->Next())
            if (QueryRCA->FieldByName(QStringLiteral("chk")).AsString() == QLatin1String("X"))
                marcados << QueryRCA->FieldByName(QStringLiteral("parcod")).AsInteger();
        QueryRCA->GotoBookmark(atual);
        QueryRCA->EnableControls();
    }
    // Shows the page where marks are made before raising the message, so the user is already in
    // the right place after closing it.
    if (marcados.isEmpty()) {
        PageControl1->SetActivePage(TabSheetRCAs);
        throw Exception(Txt("Selecione os RCAs para alteração."));
    }
    if (MostraMensagem(Txt("Deseja realmente aplicar as alterações?"), MENS_CONFIRMACAO) != mrYes)
        return;
    Prgss->SetMin(0);
    // The bar's full length is the number of marked RCAs; its position is set to the number
    // changed once the call returns.
    Prgss->SetMax(int(marcados.size()));
    Prgss->SetPosition(0);
    Prgss->setVisible(true);
    int alterados = 0;
    try {
        // The apply page is read only now, after the confirmation, and one set of changes serves
        // all the codes. `alterados` is the count returned by the call, not the number of marks.
        alterados = AplicaAlteracoesRCA(marcados, Alteracao());
    } catch (const EAbort &) {
        // This handler must stand before the one for Exception, as the first matching handler
        // wins. An abort is passed on without a message of its own; any other exception ends below
        // as a warning, with the form still open.
        Prgss->setVisible(false);
        throw;
    } catch (const Exception &e) {
        Prgss->setVisible(false);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    Prgss->SetPosition(alterados);
    Prgss->setVisible(false);
    // The query is not reopened here, so the grid goes on showing the values and marks of the last
    // selection until the user selects again.
    MostraMensagem(Txt("Número de RCAs alterados: ") + QString::number(alterados), MENS_INFORMACAO);
}
