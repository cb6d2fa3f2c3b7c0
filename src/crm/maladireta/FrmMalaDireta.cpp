/*
 * The direct-mail screen: it selects clients by filters, shows them in a grid, exports them and
 * prints address labels. Filtros gathers the typed values, TConsultaMalaDireta turns them into a
 * statement, and the result in QMala feeds the grid, the export and the labels, so selecting comes
 * before the other two. For printing, tbNovoClick checks the layout and starting place and leaves
 * them in geometria_ and inicio_; RvSysEtiqPrint draws from those and reports the next free place
 * in proxima_. The code look-ups share one source of statements, RetornaSQL.
 */
#include "crm/maladireta/FrmMalaDireta.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/Exportacao.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "printing/labels/FrmConfGEtiq.h"
#include "registrations/DMVen.h"

#include <QDir>
#include <QGridLayout>
#include <QVBoxLayout>

// Refers to the open window, if there is one; the form clears it in OnDestroy.
QPointer<TFrmMalaDireta> FrmMalaDireta;

namespace {

constexpr int AjudaMalaDireta = 0;

const QString LayoutInvalido = QStringLiteral("Informe um layout de etiqueta válido.");

// The state typed for the municipality look-up: letters only, so it can stand in the statement.
QString CondicaoUFMalaDireta(const QString &uf)
{
    // "sp" gives " and munufsigla='SP'". With no letters the condition is left out and
    // municipalities of every state are listed.
    const QString letras = LetrasUF(uf);
    return letras.isEmpty() ? QString() : QStringLiteral(" and munufsigla='%1'").arg(letras);
}

// A place on the sheet as typed (from 1); 1 when not a number.
int PosicaoDigitada(const TEdit *edit)
{
    // Text such as "abc" or an empty field counts as 1, but "0" and "-2" are returned as they are
    // and refused by tbNovoClick.
    bool ok = false;
    const int valor = edit->Text().trimmed().toInt(&ok);
    return ok ? valor : 1;
}

// A grid column: field of the selection, title and width.
struct TColunaMala
{
    const char *campo;
    const char *titulo;
    int largura;
};

// The grid shows the columns in this order. Field names must match the columns and aliases of the
// select in ConsultaMalaDireta.cpp. The two untitled columns hold the names that belong to the
// code on their left.
const TColunaMala ColunasMala[] = {{"clidnasc", "Dt. Nascimento", 80},
                                   {"cliparcod", "Cliente", 60},
                                   {"pardes", "Descrição", 220},
                                   {"parfan", "Fantasia", 160},
                                   {"parrua", "Rua", 180},
                                   {"parbai", "Bairro", 120},
                                   {"mundes", "Município", 140},
                                   {"munufsigla", "UF", 30},
                                   {"parcep", "CEP", 70},
                                   {"cli_cabecas_gado", "Qtde de Animais", 80},
                                   {"valor", "Valor Ult Ped", 90},
                                   {"cliducomp", "Ult. Compra", 80},
                                   {"clircaparcod", "Vendedor", 60},
                                   {"vendedor", "", 160},
                                   {"cli_av_codigo", "Area de Venda", 60},
                                   {"area_venda_des", "", 140},
                                   {"visitas_obs", "Obs da Visita", 240}};

} // namespace

// Builds the controls, sets up the label report and then connects the form's events. FormCreate is
// connected last of all to existing controls, since it links look-ups to edits that MontaTela
// creates.
TFrmMalaDireta::TFrmMalaDireta(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FrmMalaDireta"));
    SetCaption(QStringLiteral("Mala Direta"));
    SetKeyPreview(true);
    resize(1100, 680);
    MontaTela();

    RvSysEtiq.AllowSetup = false;
    RvSysEtiq.DefaultDestination = TRvDestination::Preview;
    RvSysEtiq.Units = TReportUnits::Centimetre;
    RvSysEtiq.Orientation = QPageLayout::Portrait;
    RvSysEtiq.Title = QStringLiteral("Mala Direta");
    // Execute calls back here to draw, so what RvSysEtiqPrint needs must be in the members before
    // Execute is called.
    RvSysEtiq.OnPrint = [this](TReportCanvas &canvas) { RvSysEtiqPrint(canvas); };

    OnCreate = {this, &TFrmMalaDireta::FormCreate};
    OnShow = {this, &TFrmMalaDireta::FormShow};
    OnKeyPress = {this, &TFrmMalaDireta::FormKeyPress};
    OnKeyDown = {this, &TFrmMalaDireta::FormKeyDown};
    OnClose = {this, &TFrmMalaDireta::FormClose};
    OnPaint = {this, &TFrmMalaDireta::FormPaint};
    OnDestroy = {this, [](QObject *) { FrmMalaDireta = nullptr; }};
}

TFrmMalaDireta::~TFrmMalaDireta() = default;

// Creates the toolbar, the filter box, the printing box and the grid, from top to bottom. The
// starting item of each combo box is set here because Filtros passes item numbers on as they are.
void TFrmMalaDireta::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    ToolButton1 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton1"),
                                QStringLiteral("Selecionar"), QStringLiteral("Selecionar"), 5);
    ToolButton4 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("Exportar"),
                                QStringLiteral("Exportar"), 12);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Imprimir"),
                           QStringLiteral("Imprimir"), 6);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    ToolButton1->OnClick = {this, &TFrmMalaDireta::ToolButton1Click};
    ToolButton4->OnClick = {this, &TFrmMalaDireta::ToolButton4Click};
    tbNovo->OnClick = {this, &TFrmMalaDireta::tbNovoClick};
    tbAjuda->OnClick = {this, [](QObject *) {}}; // "A&juda" has no topic of its own
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    v->addWidget(ToolBar1);

    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), this);
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    auto *grade = new QGridLayout(filtros);
    // The box is laid out in two halves, starting at grid columns 0 and 4. Columns 3 and 7, which
    // hold the descriptions, take the spare width.
    TLayoutFiltros l(filtros, grade);
    l.Codigo(0, 0, "Vendedor", "EditFRCACod", EditFRCACod, "EditFRCADes", EditFRCADes, "bbFRCA",
             bbFRCA);
    l.Codigo(0, 4, "Vendedor (Alternativo)", "EditFRCAExtCod", EditFRCAExtCod, "EditFRCAExtDes",
             EditFRCAExtDes, "bbFRCAExt", bbFRCAExt);
    l.Codigo(1, 0, "Área de Venda", "EditFAVCod", EditFAVCod, "EditFAVDes", EditFAVDes, "bbFAV",
             bbFAV);
    l.Codigo(1, 4, "Grupo", "EditFCGCod", EditFCGCod, "EditFCGDes", EditFCGDes, "bbFCG", bbFCG);
    l.Codigo(2, 0, "Cliente", "EditFCliCod", EditFCliCod, "EditFCliDes", EditFCliDes, "bbFCli",
             bbFCli);
    l.Codigo(2, 4, "Localidade", "EditFLocCod", EditFLocCod, "EditFLocDes", EditFLocDes, "bbFLoc",
             bbFLoc);
    l.Codigo(3, 0, "Ramo de Atividade", "EditFRACod", EditFRACod, "EditFRADes", EditFRADes, "bbFRA",
             bbFRA);
    l.Codigo(3, 4, "Município", "EditFMunCod", EditFMunCod, "EditFMunDes", EditFMunDes, "bbFMun",
             bbFMun);
    EditFUF = l.Edit(4, 0, "EditFUF", "UF");
    EditFUF->SetCharCase(ecUpperCase);
    EditFUF->SetMaxLength(2);
    EditFUF->setMaximumWidth(40);
    // Filters keys as they are typed; LetrasUF cleans the text again when the statement is built.
    EditFUF->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaLetras(key); };
    ComboEnd =
        l.Combo(4, 4, "ComboEnd", "",
                {QStringLiteral("Endereço de Cadastro"), QStringLiteral("Endereço de Entrega")});
    // Item 0 is the registered address and item 1 the delivery address; Filtros tests for 1.
    ComboEnd->SetItemIndex(0);
    Edit1 = l.Edit(5, 0, "Edit1", "Aniversário: Dia");
    Edit1->setMaximumWidth(40);
    Edit1->OnEnter = [](QObject *s) { DestacaControle(s); };
    Edit1->OnExit = [](QObject *s) { RestauraCorControle(s); };
    // The list starts with a blank, so the item number is the month itself and 0 means no month.
    ComboMes = l.Combo(5, 2, "ComboMes", "Mês", TConsultaMalaDireta::Meses());
    ComboMes->SetItemIndex(0);
    auto *periodo =
        new TGroupBox(QStringLiteral("Período considerando Última Compra do Cliente"), filtros);
    periodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    auto *gp = new QGridLayout(periodo);
    TLayoutFiltros lp(periodo, gp);
    Dti = lp.Data(0, 0, "Dti", "De");
    Dtf = lp.Data(0, 2, "Dtf", "até");
    CheckQdata = lp.Check(0, 4, "CheckQdata", "Qualquer Data");
    // While this is ticked the two dates are ignored, so a first selection is not limited by
    // purchases.
    CheckQdata->SetChecked(true);
    gp->setColumnStretch(6, 1);
    grade->addWidget(periodo, 6, 0, 1, 8);
    ComboOrdem = l.Combo(7, 0, "ComboOrdem", "Ordenar por", TConsultaMalaDireta::ChavesOrdem());
    ComboOrdem->SetItemIndex(0);
    ComboCresc =
        l.Combo(7, 2, "ComboCresc", "", {QStringLiteral("Cresc."), QStringLiteral("Decre.")});
    ComboCresc->SetItemIndex(0);
    grade->setColumnStretch(3, 1);
    grade->setColumnStretch(7, 1);
    v->addWidget(filtros);

    GroupBoxImpressao = new TGroupBox(QStringLiteral("Impressão"), this);
    GroupBoxImpressao->SetName(QStringLiteral("GroupBoxImpressao"));
    auto *gi = new QGridLayout(GroupBoxImpressao);
    TLayoutFiltros li(GroupBoxImpressao, gi);
    li.Codigo(0, 0, "LayOut Etiqueta", "EditLayEtiqCod", EditLayEtiqCod, "EditLayEtiqDes",
              EditLayEtiqDes, "bbLay", bbLay);
    bbNovoLay = new TSpeedButton(GroupBoxImpressao);
    bbNovoLay->SetName(QStringLiteral("bbNovoLay"));
    bbNovoLay->setText(QStringLiteral("+"));
    bbNovoLay->OnClick = {this, &TFrmMalaDireta::bbNovoLayClick};
    gi->addWidget(bbNovoLay, 0, 4);
    auto *pos = new TLabel(QStringLiteral("Pos. Etiqueta"), GroupBoxImpressao);
    pos->setToolTip(QStringLiteral("Define em qual etiqueta a impressão iniciará"));
    gi->addWidget(pos, 0, 5);
    EditLinha = li.Edit(0, 6, "EditLinha", "Linha");
    EditColuna = li.Edit(0, 8, "EditColuna", "Coluna");
    // Line and column count from 1 on screen; tbNovoClick turns them into counts from 0.
    for (TEdit *e : {EditLinha, EditColuna}) {
        e->SetText(QStringLiteral("1"));
        e->setMaximumWidth(40);
        e->setToolTip(QStringLiteral("Define em qual etiqueta a impressão iniciará"));
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    }
    gi->setColumnStretch(3, 1);
    v->addWidget(GroupBoxImpressao);

    QMala = new TQuery(&dbvux(), this);
    QMala->setObjectName(QStringLiteral("QMala"));
    DsMala = new TDataSource(this);
    DsMala->setObjectName(QStringLiteral("DsMala"));
    DsMala->SetDataSet(QMala);
    // Keeps typing in the grid from putting the selection into edit mode; the columns and, after
    // opening, the fields are made read-only as well.
    DsMala->SetAutoEdit(false);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsMala);
    for (const TColunaMala &c : ColunasMala) {
        TColumn *coluna = DBGrid1->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        coluna->SetReadOnly(true);
    }
    v->addWidget(DBGrid1, 1);
}

// Links the code fields to their look-ups and fills in the starting values: today's dates and the
// label layout stored for the company.
void TFrmMalaDireta::FormCreate(QObject *)
{
    // Joins a code edit, its description and its button in one look-up that asks RetornaSQL for
    // its statements. A listing source is set only when one is given.
    const auto liga = [this](TEdit *codigo, TEdit *descricao, TSpeedButton *botao,
                             TDataSource *fonte) {
        TCriadorLookup *lookup = TCriadorLookup::Create(
            codigo, {descricao}, botao,
            [this](QObject *s, int tipo, QString &sql) { RetornaSQL(s, tipo, sql); });
        if (fonte)
            lookup->DefinirFonteListagem(fonte);
    };
    // The data module may not exist. The look-ups are then still created, just without a listing
    // source of their own.
    TDMVen *ven = DMVen;
    liga(EditFLocCod, EditFLocDes, bbFLoc, ven ? ven->DsLoc : nullptr);
    liga(EditFAVCod, EditFAVDes, bbFAV, ven ? ven->DsArea_Venda : nullptr);
    liga(EditFRCACod, EditFRCADes, bbFRCA, ven ? ven->DsRCA : nullptr);
    liga(EditFRCAExtCod, EditFRCAExtDes, bbFRCAExt, ven ? ven->DsRCA : nullptr);
    liga(EditFMunCod, EditFMunDes, bbFMun, nullptr);
    liga(EditFRACod, EditFRADes, bbFRA, ven ? ven->DsRA : nullptr);
    liga(EditFCGCod, EditFCGDes, bbFCG, nullptr);
    liga(EditFCliCod, EditFCliDes, bbFCli, ven ? ven->DsCli : nullptr);
    liga(EditLayEtiqCod, EditLayEtiqDes, bbLay, nullptr);

    // The server's clock is used, so the proposed period does not depend on the workstation's
    // date.
    const QDateTime agora = DataHoraServidor();
    Dti->SetDateTime(agora);
    Dtf->SetDateTime(agora);
    // The company's layout.
    const Variant layout =
        RetornaValorSQL(QStringLiteral("select conflay_etiq_maladireta from conf where "
                                       "confempparcod=:0"),
                        Variant(Sessao.CodigoEmpresa));
    // A company without a stored layout has null or 0 here; the layout fields then stay empty and
    // must be filled in before printing.
    if (!layout.IsNull() && layout.AsInteger() > 0) {
        EditLayEtiqCod->SetText(QString::number(layout.AsInteger()));
        // The description is read here explicitly to go with the code that was just set by the
        // program and not typed.
        EditLayEtiqDes->SetText(
            RetornaValorSQL(QStringLiteral("select confgetiqdes from confgetiq where "
                                           "confgetiqid =:0"),
                            layout)
                .AsString());
        LeLayout(layout.AsInteger());
    }
}

// Keeps the layout's number together with its geometry. tbNovoClick compares against the number to
// decide whether the company's choice has changed.
void TFrmMalaDireta::LeLayout(int layout)
{
    layoutAtual_ = layout;
    geometria_ = TGeometriaEtiqueta::Le(layout);
}

void TFrmMalaDireta::FormShow(QObject *)
{
    IniciaFormulario(this);
}

void TFrmMalaDireta::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFrmMalaDireta::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsMala, key, AjudaMalaDireta, nullptr, this);
}

void TFrmMalaDireta::FormClose(QObject *, TCloseAction &action)
{
    QMala->Close();
    // Closing destroys the form, which in turn clears FrmMalaDireta through OnDestroy.
    action = caFree;
}

void TFrmMalaDireta::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

// Copies the controls without checking anything; codes and the day are checked in MontaSQL, which
// raises on a bad one.
TFiltrosMalaDireta TFrmMalaDireta::Filtros() const
{
    TFiltrosMalaDireta f;
    f.Vendedor = EditFRCACod->Text();
    f.VendedorAlternativo = EditFRCAExtCod->Text();
    f.AreaVenda = EditFAVCod->Text();
    f.Grupo = EditFCGCod->Text();
    f.Cliente = EditFCliCod->Text();
    f.Localidade = EditFLocCod->Text();
    f.RamoAtividade = EditFRACod->Text();
    f.Municipio = EditFMunCod->Text();
    f.UF = EditFUF->Text();
    f.EnderecoEntrega = ComboEnd->ItemIndex() == 1;
    f.Dia = Edit1->Text();
    f.Mes = ComboMes->ItemIndex();
    f.QualquerData = CheckQdata->Checked();
    f.CompraInicial = Dti->Date();
    f.CompraFinal = Dtf->Date();
    f.Ordem = ComboOrdem->ItemIndex();
    f.Decrescente = ComboCresc->ItemIndex() == 1;
    return f;
}

// Runs the selection. The previous result is closed first, so after a refused filter the grid is
// empty and does not show clients that do not match what is on screen.
void TFrmMalaDireta::ToolButton1Click(QObject *)
{
    QMala->Close();
    TSQLParametrizado sql;
    try {
        TConsultaMalaDireta::MontaSQL(Filtros(), sql);
    } catch (const Exception &e) {
        // A day or code that cannot be a filter: said, nothing selected.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // The text goes in before the parameters, because the values are assigned to the names that
    // appear in it.
    QMala->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QMala);
    QMala->Open();
    // The select calls this column Valor; PostgreSQL folds unquoted names to lower case.
    if (TField *f = QMala->FindField(QStringLiteral("valor")))
        f->SetDisplayFormat(QStringLiteral("#,#0.00"));
    // Done after each Open, once the fields of the new result are there.
    for (int i = 0; i < QMala->FieldCount(); ++i)
        QMala->Fields(i).SetReadOnly(true);
}

void TFrmMalaDireta::ToolButton4Click(QObject *)
{
    // A selection that was never run and one that found nobody get the same message.
    if (!QMala->Active() || QMala->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há o que ser Exportado!"), MENS_ADVERTENCIA);
        return;
    }
    // The name carries the server's date and time to the second, so a later export does not take
    // the name of an earlier one. The time has no colons, which Windows does not accept in file
    // names.
    ExportaParaArquivo(
        *QMala, QDir(PastaDesktop())
                    .filePath(QStringLiteral("MalaDireta ") +
                              DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss"))));
}

// Prints the labels. Nothing is stored and no member changes until the layout and the starting
// place have passed their checks.
void TFrmMalaDireta::tbNovoClick(QObject *)
{
    if (!QMala->Active() || QMala->IsEmpty())
        return;
    // The layout and the starting place are checked before anything is stored or drawn.
    bool ok = false;
    const int layout = EditLayEtiqCod->Text().trimmed().toInt(&ok);
    // The geometry is read again from the typed code, as the layout may have been changed since
    // FormCreate. A code that is not a number leaves it empty and falls into the same refusal as
    // an unusable layout.
    const std::optional<TGeometriaEtiqueta> geometria =
        ok ? TGeometriaEtiqueta::Le(layout) : std::nullopt;
    if (!geometria || !geometria->Valida()) {
        MostraMensagem(LayoutInvalido, MENS_ADVERTENCIA);
        return;
    }
    const int linha = PosicaoDigitada(EditLinha);
    const int coluna = PosicaoDigitada(EditColuna);
    if (linha < 1 || linha > geometria->Linhas || coluna < 1 || coluna > geometria->Colunas) {
        MostraMensagem(QStringLiteral("Informe uma posição de etiqueta válida."), MENS_ADVERTENCIA);
        return;
    }
    // The chosen layout becomes the company's default, written only when it differs from the one
    // last read or stored.
    if (layout != layoutAtual_)
        ExecutaSQL(QStringLiteral("update conf set conflay_etiq_maladireta=:0 where "
                                  "confempparcod=:1"),
                   VarArrayOf({Variant(layout), Variant(Sessao.CodigoEmpresa)}));
    layoutAtual_ = layout;
    geometria_ = geometria;
    inicio_ = {linha - 1, coluna - 1};
    // Starts equal to inicio_, so the place shown afterwards stays the same if nothing is drawn.
    proxima_ = inicio_;

    RvSysEtiq.PaperName = geometria_->Pagina;
    // When Execute returns false the typed place is kept, since the sheet is taken as not used.
    if (!RvSysEtiq.Execute())
        return;
    // Shows the next free label, counted from 1 again, so the next printing can go on with the
    // same partly used sheet.
    EditLinha->SetText(QString::number(proxima_.Linha + 1));
    EditColuna->SetText(QString::number(proxima_.Coluna + 1));
}

// Draws one label for each selected client, called by RvSysEtiq.Execute. It requires a filled
// geometria_, which tbNovoClick guarantees. inicio_ is only read, so drawing the document again
// begins at the same label.
void TFrmMalaDireta::RvSysEtiqPrint(TReportCanvas &canvas)
{
    // Without page margins, places are measured from the edge of the paper.
    canvas.SetMargins(0, 0, 0, 0);
    TFolhaEtiquetas folha(canvas, *geometria_, inicio_);
    const auto texto = [this](const char *campo) {
        return QMala->FieldByName(QString::fromLatin1(campo)).AsString();
    };
    // The grid follows the list once, at the end.
    QMala->DisableControls();
    // Turns the grid's updates back on when the method ends, also when drawing raises an
    // exception; otherwise the grid would stay frozen.
    struct TReativa
    {
        TQuery *q;
        ~TReativa() { q->EnableControls(); }
    } reativa{QMala};
    // Printing covers the whole selection, whatever row is current in the grid.
    QMala->First();
    while (!QMala->Eof()) {
        // Five lines of text per label. The last joins three fields: CAMPINAS, SP and 13000000
        // give "CAMPINAS-SP 13000000".
        folha.Imprime({texto("pardes"), texto("parfan"), texto("parrua"), texto("parbai"),
                       texto("mundes") + QLatin1Char('-') + texto("munufsigla") + QLatin1Char(' ') +
                           texto("parcep")});
        QMala->Next();
    }
    // Takes the list back to its first client before the grid is updated again.
    QMala->First();
    proxima_ = folha.Proxima();
}

void TFrmMalaDireta::bbNovoLayClick(QObject *)
{
    // The layout registration, modal, released afterwards.
    QPointer<TFrmConfGEtiq> cadastro = CreateForm<TFrmConfGEtiq>();
    if (!cadastro)
        return;
    cadastro->ShowModal();
    // The guarded pointer is null if the form was already destroyed on closing, and deleting null
    // does nothing.
    delete cadastro.data();
}

// Supplies the statement a look-up needs, told apart by the control that asks. With tipo 1 it
// finds the description for a code; with other values it lists codes and descriptions matching a
// text. Both take their value as parameter :0. For a control not named here sql is left as it
// came.
void TFrmMalaDireta::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    const auto escolhe = [tipo, &sql](const char *porCodigo, const char *listagem) {
        sql = QString::fromUtf8(tipo == 1 ? porCodigo : listagem);
    };
    // Each branch answers for an edit and its button alike. The two representative fields share
    // one branch, as they search the same people. Representatives and clients are limited to
    // parties with parsit 'A', in the search by code as well as in the listing.
    if (sender == EditFLocCod || sender == bbFLoc)
        escolhe("select locdes from loc where loccod =:0",
                "select loccod,locdes from loc where locdes like :0 order by locdes");
    else if (sender == EditFAVCod || sender == bbFAV)
        escolhe("select av_descricao from area_venda where av_codigo=:0",
                "select av_codigo,av_descricao from area_venda where av_descricao like :0 order "
                "by av_descricao");
    else if (sender == EditFRCACod || sender == bbFRCA || sender == EditFRCAExtCod ||
             sender == bbFRCAExt)
        escolhe("select pardes from rca join par on rcaparcod=parcod and parsit='A' where "
                "parcod=:0",
                "select parcod,pardes from rca join par on rcaparcod=parcod and parsit='A' where "
                "pardes like :0 order by pardes");
    else if (sender == EditFMunCod || sender == bbFMun)
        sql = tipo == 1
                  ? QStringLiteral("select mundes from mun where muncod=:0")
                  : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes "
                                   "like :0") +
                        CondicaoUFMalaDireta(EditFUF->Text()) + QStringLiteral(" order by mundes;");
    else if (sender == EditFRACod || sender == bbFRA)
        escolhe("select rades from ra where racod=:0",
                "select racod,rades from ra where rades like :0 order by rades");
    else if (sender == EditFCGCod || sender == bbFCG)
        escolhe("select cg_descricao from cliente_grupo where cg_codigo=:0",
                "select cg_codigo,cg_descricao from cliente_grupo where cg_descricao like :0 "
                "order by cg_descricao");
    else if (sender == EditFCliCod || sender == bbFCli)
        escolhe("select pardes from cli join par on cliparcod=parcod and parsit='A' where "
                "parcod=:0",
                "select parcod,pardes from cli join par on cliparcod=parcod and parsit='A' where "
                "pardes like :0 order by pardes");
    else if (sender == EditLayEtiqCod || sender == bbLay)
        escolhe("select confgetiqdes as Descricao from confgetiq where confgetiqid=:0 ",
                "select confgetiqid,confgetiqdes as Descricao from confgetiq where confgetiqdes "
                "like :0 order by Descricao ");
}
