/*
 * Builds and runs the common part of the reversal screens, leaving the texts, columns, base
 * statement, lookup statements and the reversal itself to the derived form. The constructor lays
 * out the widgets from textos_, FormCreate connects the lookups and applies the company's setting
 * for the reversal date, and FormShow sets the default period. SelecionaDocumentos turns the
 * filters into conditions, opens QueryDoc and resets the total. Marking rows then updates that
 * total through GradeDoc, and ConfiguraGrade allows the reversal only while the list has rows.
 */
#include "finance/documents/FormEstornoDocumentos.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "finance/documents/FormCustCheque.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The columns of the date kinds, in the combo's order.
const QStringList kColunasData{QStringLiteral("d.docdlan"), QStringLiteral("d.docdvenc"),
                               QStringLiteral("d.docdpag"), QStringLiteral("d.docdbai")};

} // namespace

// textos_ must be filled before MontaTela, which reads the panel title, date label, statement and
// columns from it. The handlers are lambdas that make the virtual calls when the event fires, so
// an override of FormCreate or FormShow in the derived form is the one that runs.
TFormEstornoDocumentos::TFormEstornoDocumentos(const TTextos &textos, QWidget *parent)
    : TForm(parent), textos_(textos)
{
    setObjectName(textos_.Nome);
    SetCaption(textos_.Titulo);
    resize(1100, 640);
    SetKeyPreview(true);
    MontaTela();
    OnCreate = [this](QObject *s) { FormCreate(s); };
    OnShow = [this](QObject *s) { FormShow(s); };
    OnKeyPress = [this](QObject *s, QChar &key) { FormKeyPress(s, key); };
    OnKeyDown = [this](QObject *s, int &key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnClose = [this](QObject *s, TCloseAction &action) { FormClose(s, action); };
    OnPaint = [this](QObject *s) { FormPaint(s); };
}

TFormEstornoDocumentos::~TFormEstornoDocumentos() = default;

void TFormEstornoDocumentos::MontaTela()
{
    ToolBar1 = NovaBarraCustodia(this, QStringLiteral("&Estornar"), tbGravar, ToolButton3, tbAjuda,
                                 tbSair);
    // tbGravarClick is pure virtual here, so it must not be called during this construction; the
    // lambda puts the call off until the user clicks.
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    ToolButton3->OnClick = [this](QObject *) { SelecionaDocumentos(); };
    tbSair->OnClick = [this](QObject *) { Close(); };

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->addWidget(ToolBar1);
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(textos_.Painel);
    PanelTitulo->setMinimumHeight(26);
    raiz->addWidget(PanelTitulo);

    auto *topo = new QHBoxLayout;
    raiz->addLayout(topo);
    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), this);
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    auto *filtros = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros f(GroupBoxFiltro, filtros);
    ComboData = f.Combo(0, 0, "ComboData", "Período",
                        {"Dt. Lançamento", "Dt. Vencimento", "Dt. Pagamento", "Dt. Baixa"});
    // The index is also the position in kColunasData, so 1 stands for "Dt. Vencimento" and filters
    // on d.docdvenc. Adding or moving an entry in the combo needs the same change in that list.
    ComboData->SetItemIndex(1);
    DTPVenc1 = f.Data(0, 2, "DTPVenc1", "De");
    DTPVenc2 = f.Data(0, 4, "DTPVenc2", "Até");
    CheckQData = f.Check(0, 6, "CheckQData", "Qualquer Data");
    EditDoc = f.Edit(1, 0, "EditDoc", "Documento");
    EditNF = f.Edit(1, 2, "EditNF", "Nota Fiscal");
    EditValor = f.Edit(1, 4, "EditValor", "Valor");
    f.Codigo(2, 0, "Tipo de cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    f.Codigo(3, 0, "Cliente", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    filtros->setColumnStretch(3, 1);
    topo->addWidget(GroupBoxFiltro, 3);
    // Ticking the box clears the date kind, and unticking it does not bring the kind back. Until
    // the user picks one again the index stays at -1, and SelecionaDocumentos adds no period.
    CheckQData->OnClick = [this](QObject *) {
        if (CheckQData->Checked())
            ComboData->SetItemIndex(-1);
    };

    GroupBoxDadosEstorno = new TGroupBox(QStringLiteral("Dados do Estorno"), this);
    GroupBoxDadosEstorno->SetName(QStringLiteral("GroupBoxDadosEstorno"));
    auto *dados = new QGridLayout(GroupBoxDadosEstorno);
    TLayoutFiltros d(GroupBoxDadosEstorno, dados);
    DTPcompetencia = d.Data(0, 0, "DTPcompetencia", textos_.RotuloData.toUtf8().constData());
    CBCompetencia = d.Check(1, 0, "CBCompetencia", "Mesma da Antecipação");
    CBCompetencia->OnClick = [this](QObject *s) { CBCompetenciaClick(s); };
    dados->setRowStretch(2, 1);
    topo->addWidget(GroupBoxDadosEstorno, 1);

    GroupBoxDocumentos = new TGroupBox(QStringLiteral("Documentos a Baixar"), this);
    GroupBoxDocumentos->SetName(QStringLiteral("GroupBoxDocumentos"));
    auto *docs = new QVBoxLayout(GroupBoxDocumentos);
    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    // The base statement must already contain a where clause, because this condition and the
    // filters' conditions are appended to it with "and".
    QueryDoc->SQL().SetText(textos_.SQLSelecao + QStringLiteral(" and 1 = 0"));
    DsDoc->SetAutoEdit(false);
    DBGrid1 = new TDBGrid(GroupBoxDocumentos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    DBGrid1->SetReadOnly(true);
    AdicionaColunasBaixa(DBGrid1, textos_.Colunas);
    // The debtor's name would otherwise take the grid's width.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (DBGrid1->Columns().Items(i)->FieldName() == QStringLiteral("pardes"))
            DBGrid1->Columns().Items(i)->SetWidth(200);
    GradeDoc = TGridCustomizado::Create(DBGrid1);
    // The first column is taken as the marking one here and again in SelecionaDocumentos, so the
    // derived form's Colunas must begin with it.
    GradeDoc->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    GradeDoc->DefinirBusca(QStringLiteral("Busca de Documentos"),
                           QStringLiteral("Documento não encontrado."));
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &) { AtualizaTotal(); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    docs->addWidget(DBGrid1, 1);
    StatusBar2 = new TStatusBar(GroupBoxDocumentos);
    StatusBar2->SetName(QStringLiteral("StatusBar2"));
    StatusBar2->Panels().Add().SetText(QStringLiteral("Total:"));
    // AtualizaTotal writes to panel 1 by index, so both panels have to exist, in this order.
    StatusBar2->Panels().Add().SetText(QStringLiteral("00,00"));
    docs->addWidget(StatusBar2);
    Prgss = new TProgressBar(GroupBoxDocumentos);
    Prgss->SetName(QStringLiteral("Prgss"));
    Prgss->setVisible(false);
    docs->addWidget(Prgss);
    raiz->addWidget(GroupBoxDocumentos, 1);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->Panels().Add();
    raiz->addWidget(StatusBar1);
}

void TFormEstornoDocumentos::FormCreate(QObject *)
{
    // The lookups ask for their statement through the virtual SQLPesquisa, with the table name
    // telling the two apart: "tc" for the collection type and "par" for the client.
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, [this](QObject *, int tipo, QString &sql) {
        sql = SQLPesquisa(QStringLiteral("tc"), tipo);
    });
    TCriadorLookup::Create(EditDev, {EditDevDes}, bbDev, [this](QObject *, int tipo, QString &sql) {
        sql = SQLPesquisa(QStringLiteral("par"), tipo);
    });
    TCompCtrl::Cria(EditTCCod)->AceitarNumeros();
    // Only an "S" in the company's setting lets the user choose the reversal date. Any other
    // content, blank included, ticks CBCompetencia and hides the whole group, so code that reads
    // the checkbox finds it ticked even though the user never saw it.
    const bool escolhe =
        RetornaValorSQL(QStringLiteral("select conf_alt_comp_est_ant from conf where "
                                       "confempparcod =:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString()
            .trimmed() == QStringLiteral("S");
    CBCompetencia->SetChecked(!escolhe);
    GroupBoxDadosEstorno->setVisible(escolhe);
    if (escolhe)
        DTPcompetencia->SetDateTime(DataHoraServidor());
    // Called directly so that the date picker's enabled state matches the checkbox from the start,
    // whether or not SetChecked fires the click event.
    CBCompetenciaClick(CBCompetencia);
}

void TFormEstornoDocumentos::FormShow(QObject *)
{
    // Both ends are the server's current day, not the workstation's. With the combo's initial
    // kind, the first selection therefore covers the documents due today.
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    IniciaFormulario(this, DsDoc);
    ConfiguraGrade();
}

void TFormEstornoDocumentos::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormEstornoDocumentos::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsDoc, key, 54, nullptr, this);
}

void TFormEstornoDocumentos::FormClose(QObject *, TCloseAction &action)
{
    // The query is closed and the form taken off the list of open forms before caFree lets the
    // form be destroyed, so nothing may use this object once closing is done.
    QueryDoc->Close();
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

void TFormEstornoDocumentos::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

void TFormEstornoDocumentos::CBCompetenciaClick(QObject *)
{
    DTPcompetencia->setEnabled(!CBCompetencia->Checked());
}

void TFormEstornoDocumentos::SelecionaDocumentos()
{
    // Puts the marking column's title back to blank, so that a title left by the former list does
    // not stay above the new one.
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    TFiltroSelecao filtro;
    // Both tests are needed: with no kind chosen the index is -1, and kColunasData.value(-1) would
    // give an empty column name to the condition.
    if (!CheckQData->Checked() && ComboData->ItemIndex() >= 0)
        filtro.Periodo(kColunasData.value(ComboData->ItemIndex()), DTPVenc1->Date(),
                       DTPVenc2->Date());
    filtro.CodigoOuZero(QStringLiteral("d.doctccod"), EditTCCod->Text().trimmed());
    filtro.CodigoOuZero(QStringLiteral("d.docdevparcod"), EditDev->Text().trimmed());
    filtro.Contem(QStringLiteral("d.docnum"), EditDoc->Text().trimmed());
    // The invoice number is cast to text so that it can go through the same Contem filter as the
    // document number.
    filtro.Contem(QStringLiteral("cast(d.doc_notafiscal as varchar(254))"),
                  EditNF->Text().trimmed());
    filtro.Valor(QStringLiteral("d.docv"), EditValor->Text().trimmed());
    // The query is closed before its text changes, and the parameters are applied after the text
    // because they belong to the conditions just added. The order by must come last, after the
    // filter's conditions.
    QueryDoc->Close();
    QueryDoc->SQL().SetText(textos_.SQLSelecao + filtro.SQL() +
                            QStringLiteral(" order by d.docdvenc, d.docnum, d.doccod"));
    filtro.AplicaParametros(*QueryDoc);
    // The former list is already closed at this point. If opening fails, ConfiguraGrade finds no
    // active rows and disables tbGravar, and the exception then goes on to the caller.
    try {
        AbreTabela(*QueryDoc);
    } catch (...) {
        ConfiguraGrade();
        throw;
    }
    RotulaCamposBaixa(*QueryDoc, textos_.Colunas);
    // The derived form's statement has to return all six of these columns. The two zeros before
    // the decimal point force at least two integer digits, so 5 is shown as 05 with two decimals,
    // in line with the "00,00" that the total starts with.
    for (const char *campo : {"docv", "docdescb", "docjurosb", "valor_pag", "docdesc", "docjuros"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,#00.00"));
    // The total is tied to valor_pag of the list just opened, then cleared, and only then written
    // to the status bar, so no amount from the former list remains.
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("valor_pag")), 0);
    GradeDoc->ZerarTotais();
    AtualizaTotal();
    QueryDoc->First();
    ConfiguraGrade();
}

void TFormEstornoDocumentos::ConfiguraGrade()
{
    // An inactive query counts as a list without rows, so this can also be called before the first
    // selection, as FormShow does.
    const bool comLinhas = QueryDoc->Active() && !QueryDoc->IsEmpty();
    ModoGradeLinhas(DBGrid1, comLinhas);
    // Set again after ModoGradeLinhas, so the grid stays read-only whichever mode that call has
    // chosen.
    DBGrid1->SetReadOnly(true);
    tbGravar->setEnabled(comLinhas);
}

// Finds the total by its field name among those GradeDoc keeps. Before the first selection
// valor_pag has not been registered here, and the result is 0.
double TFormEstornoDocumentos::TotalMarcados() const
{
    double total = 0;
    for (const auto &campo : GradeDoc->Totais().Campos())
        if (campo->Campo() == QStringLiteral("valor_pag"))
            total = campo->Valor();
    return total;
}

void TFormEstornoDocumentos::AtualizaTotal()
{
    StatusBar2->Panels()[1].SetText(FormatFloat(QStringLiteral("##,#00.00"), TotalMarcados()));
}

void TFormEstornoDocumentos::DBGrid1TitleClick(TColumn *coluna)
{
    // Prgss is created hidden in MontaTela and is handed over here together with the grid and the
    // query for the work that a title click starts.
    CliqueTituloComProgresso(*GradeDoc, *QueryDoc, Prgss, coluna);
}
