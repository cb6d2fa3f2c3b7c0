/*
 * Lets the user narrow a list of slips by loading, payer, due date and printed state, then prints
 * the marked rows and records them as printed. The filter handlers lead to SelecionaDocumentos,
 * which rebuilds the query text, reopens QBolDoc and sets the grid and the print button by whether
 * rows came back. The flag montado_ holds that path shut until FormShow has filled in the dates.
 * tbImprimirClick reads the marks from the same dataset, prints from it, and then updates the
 * documents in one transaction. MontaTela has to run before any event, since the handlers use the
 * controls it creates.
 */
#include "finance/documents/FrmRelBol.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "finance/documents/ListagemBoletos.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TFrmRelBol> FrmRelBol;

namespace {

constexpr int AjudaRelBol = 38;

// The grid's columns in their order; the mark is the fifth.
const QList<TColunaGradeBaixa> &ColunasRelBol()
{
    // Built on the first call and shared by reference afterwards. Each first entry is a column or
    // alias of the select in SelecionaDocumentos, so renaming one there means renaming it here
    // too. The select also brings doccod and docempparcod, which have no column here.
    static const QList<TColunaGradeBaixa> colunas{
        {"docdvenc", "Vencimento", false},
        {"docnum", "Documento", false},
        {"docv", "Valor", false},
        {"parcod", "Devedor", false},
        {"check", "X", false},
        {"pardes", "Razão", false},
        {"parcnpjcpf", "CNPJ/CPF", false},
        {"cliruacob", "Rua", false},
        {"clibaicob", "Bairro", false},
        {"clicepcob", "CEP", false},
        {"mundes", "Município", false},
        {"munufsigla", "UF", false},
        {"tcdes", "Boleto", false},
        {"parierg", "Inscr. Est.", false},
        {"docdlan", "Data de Lançamento", false},
    };
    return colunas;
}

// Zero-based position of "check" in ColunasRelBol: docdvenc 0, docnum 1, docv 2, parcod 3, check
// 4. A column inserted before the mark has to raise this number, because the grid set-up and the
// title click receive it as the mark's place.
constexpr int ColunaMarcaRelBol = 4;

} // namespace

TFrmRelBol::TFrmRelBol(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FrmRelBol"));
    SetCaption(QStringLiteral("Imprimir Listagem de boletos"));
    SetKeyPreview(true);
    resize(1100, 690);
    MontaTela();
    OnCreate = {this, &TFrmRelBol::FormCreate};
    OnShow = {this, &TFrmRelBol::FormShow};
    OnKeyPress = {this, &TFrmRelBol::FormKeyPress};
    OnKeyDown = {this, &TFrmRelBol::FormKeyDown};
    OnClose = {this, &TFrmRelBol::FormClose};
    OnDestroy = {this, &TFrmRelBol::FormDestroy};
    OnPaint = {this, &TFrmRelBol::FormPaint};
}

TFrmRelBol::~TFrmRelBol() = default;

void TFrmRelBol::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    tbImprimir->OnClick = {this, &TFrmRelBol::tbImprimirClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(AjudaRelBol); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // There is nothing to print before the first selection; SelecionaDocumentos enables the button
    // once rows are found.
    tbImprimir->setEnabled(false);

    GroupBoxParametros = new TGroupBox(QStringLiteral("Parâmetros"), this);
    GroupBoxParametros->SetName(QStringLiteral("GroupBoxParametros"));
    auto *grade = new QGridLayout(GroupBoxParametros);
    TLayoutFiltros l(GroupBoxParametros, grade);
    EditCar = CodigoCarregamentoBoletos(GroupBoxParametros, grade, 0, 0, "Carregamento", bbCar);
    l.Codigo(0, 4, "Devedor", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    Dti = l.Data(1, 0, "Dti", "Vencimento");
    Dtf = l.Data(1, 2, "Dtf", "a");
    CheckQualquerData = l.Check(1, 4, "CheckQualquerData", "Qualquer Data");
    ComboImpresso = l.Combo(1, 6, "ComboImpresso", "",
                            {QStringLiteral("Impressos"), QStringLiteral("Não Impressos")});
    // Starts on "Não Impressos". SelecionaDocumentos compares the index with 0 alone, so any other
    // index selects the documents not yet printed.
    ComboImpresso->SetItemIndex(1);
    grade->setColumnStretch(8, 1);
    v->addWidget(GroupBoxParametros);

    CriaListaDocumentos(this, "QBolDoc", "DsBolDoc", QBolDoc, DsBolDoc);
    DsBolDoc->SetAutoEdit(false);
    // Runs at every reopening, so the count follows the selection; it counts the rows selected,
    // not the marked ones. StatusBar1 is read when the query opens, which lets this be assigned
    // before CriaGradeBoletos below is given that pointer.
    QBolDoc->AfterOpen = {this, [this](TDataSet &d) {
                              StatusBar1->Panels()[0].SetText(QStringLiteral("Qtde de Boletos: ") +
                                                              QString::number(d.RecordCount()));
                          }};
    GradeBolDoc = CriaGradeBoletos(this, v, DsBolDoc, ColunasRelBol(), ColunaMarcaRelBol, DBGrid1,
                                   StatusBar1);
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
}

void TFrmRelBol::FormCreate(QObject *)
{
    // One supplier of SQL serves both look-ups; RetornaSQL tells them apart by the control that
    // asks.
    const auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQL(s, tipo, texto); };
    // The screen's own exit and click handlers reselect; the look-ups run from them.
    EditCar->OnExit = {this, &TFrmRelBol::EditCarExit};
    bbCar->OnClick = {this, &TFrmRelBol::bbCarClick};
    EditDev->OnExit = {this, &TFrmRelBol::EditDevExit};
    bbDev->OnClick = {this, &TFrmRelBol::bbDevClick};
    lookupCar_ = TCriadorLookup::Create(EditCar, {}, bbCar, sql);
    lookupDev_ = TCriadorLookup::Create(EditDev, {EditDevDes}, bbDev, sql);
    // These three reselect directly, without a look-up. A change made before FormShow finishes is
    // stopped by montado_.
    CheckQualquerData->OnClick = {this, [this](QObject *) { SelecionaDocumentos(); }};
    Dti->OnChange = {this, [this](QObject *) { SelecionaDocumentos(); }};
    Dtf->OnChange = {this, [this](QObject *) { SelecionaDocumentos(); }};
}

void TFrmRelBol::FormShow(QObject *)
{
    IniciaFormulario(this);
    const QDate hoje = DataHoraServidor().date();
    // Setting a date can fire its OnChange, which calls SelecionaDocumentos. With the flag down,
    // neither call queries, and no query runs with one date new and the other old. Both dates take
    // the server's day, so the period starts as a single day whatever the workstation's clock
    // says.
    montado_ = false;
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
    montado_ = true;
}

void TFrmRelBol::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFrmRelBol::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsBolDoc, key, AjudaRelBol, nullptr, this);
}

void TFrmRelBol::FormClose(QObject *, TCloseAction &action)
{
    // The dataset is closed and the form leaves the list of open forms while it still exists;
    // caFree then asks for its destruction.
    QBolDoc->Close();
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

void TFrmRelBol::FormDestroy(QObject *)
{
    // The comparison protects a newer instance: if the global pointer already refers to another
    // form, destroying this one must not clear it.
    if (FrmRelBol == this)
        FrmRelBol = nullptr;
}

void TFrmRelBol::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

// Answers the look-ups: type 1 asks for the description of one payer code, any other type for the
// search list by name. The loading's questions are passed on to the shared supplier. With an
// unknown sender the text is left as it came.
void TFrmRelBol::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditCar || sender == bbCar)
        ConsultasCarregamentoBoletos()(sender, tipo, sql);
    else if (sender == EditDev || sender == bbDev)
        sql = tipo == 1 ? QStringLiteral("select pardes as Descrição from par where parcod=:0")
                        : QStringLiteral("select parcod as Código,pardes as Razão, parfan as "
                                         "Fantasia, parcnpjcpf as CNPJCPF from par where pardes "
                                         "like :0 order by Razão;");
}

// The look-up runs for a filled-in code that has changed, but the selection runs at every exit,
// also when the code was cleared.
void TFrmRelBol::EditCarExit(QObject *sender)
{
    if (!EditCar->Text().trimmed().isEmpty() && lookupCar_->CodigoAlterado())
        lookupCar_->Executar(sender);
    SelecionaDocumentos();
}

// Unlike the exit handler, the button reselects only when the look-up reports success, so a search
// given up keeps the current list.
void TFrmRelBol::bbCarClick(QObject *sender)
{
    if (lookupCar_->Executar(sender))
        SelecionaDocumentos();
}

void TFrmRelBol::EditDevExit(QObject *sender)
{
    if (!EditDev->Text().trimmed().isEmpty() && lookupDev_->CodigoAlterado())
        lookupDev_->Executar(sender);
    SelecionaDocumentos();
}

void TFrmRelBol::bbDevClick(QObject *sender)
{
    if (lookupDev_->Executar(sender))
        SelecionaDocumentos();
}

// Collects the conditions in filtro, which supplies both the text added to the where clause and
// the values for its parameters. The two must come from the same object, in this order: text
// first, values after.
void TFrmRelBol::SelecionaDocumentos()
{
    if (!montado_)
        return;
    TFiltroSelecao filtro;
    filtro.Codigo(QStringLiteral("d.docempparcod"), QString::number(Sessao.CodigoEmpresa));
    if (!CheckQualquerData->Checked())
        filtro.Periodo(QStringLiteral("d.docdvenc"), Dti->Date(), Dtf->Date());
    filtro.Codigo(QStringLiteral("d.docdevparcod"), EditDev->Text().trimmed());
    // The loading restricts the documents by their own loading code.
    filtro.Codigo(QStringLiteral("d.doccarcod"), EditCar->Text().trimmed());
    // A document never listed has no mark and counts as not printed.
    const QString impresso = ComboImpresso->ItemIndex() == 0
                                 ? QStringLiteral(" and d.docimpresso = 'S'")
                                 : QStringLiteral(" and coalesce(d.docimpresso, 'N') <> 'S'");
    QBolDoc->Close();
    // Every row arrives marked through the constant "check". The joins with tc and par drop a
    // document without a matching type or payer, while the left joins keep a payer without a
    // customer record or city, with those columns empty. Ordering ends in doccod so that rows with
    // equal name and due date keep a stable order.
    QBolDoc->SQL().SetText(
        QStringLiteral(
            "select cast('X' as varchar(1)) as \"check\", d.doccod, d.docempparcod, "
            "cast(d.docdvenc as date) as docdvenc, cast(d.docdlan as date) as docdlan, "
            "d.docnum, d.docv, p.parcod, p.pardes, p.parcnpjcpf, cli.cliruacob, cli.clibaicob, "
            "cli.clicepcob, mun.mundes, mun.munufsigla, tc.tcdes, p.parierg from doc d join tc "
            "on tc.tccod = d.doctccod and tc.tctdoc = 'BO' join par p on p.parcod = "
            "d.docdevparcod left join cli on cli.cliparcod = p.parcod left join mun on "
            "mun.muncod = cli.climuncodcob where d.docsta = 'LA'") +
        filtro.SQL() + impresso + QStringLiteral(" order by p.pardes, d.docdvenc, d.doccod"));
    // The parameters belong to the text just set, so their values can only be given here, before
    // the opening.
    filtro.AplicaParametros(*QBolDoc);
    AbreTabela(*QBolDoc);
    RotulaCamposBaixa(*QBolDoc, ColunasRelBol());
    QBolDoc->FieldByName(QStringLiteral("docv")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    QBolDoc->First();
    const bool comLinhas = !QBolDoc->IsEmpty();
    ConfiguraGradeBoletos(DBGrid1, ColunaMarcaRelBol, comLinhas);
    tbImprimir->setEnabled(comLinhas);
}

void TFrmRelBol::DBGrid1DblClick(QObject *)
{
    DuploCliqueGradeBoletos(GradeBolDoc);
}

void TFrmRelBol::DBGrid1TitleClick(TColumn *coluna)
{
    TituloGradeBoletos(GradeBolDoc, ColunaMarcaRelBol, coluna);
}

void TFrmRelBol::tbImprimirClick(QObject *)
{
    if (!QBolDoc->Active())
        return;
    tbImprimir->setEnabled(false);
    // Restores the button on every way out: the early return, the normal end and an exception. It
    // asks the dataset again instead of assuming rows. Being declared before the transaction
    // scope, it is destroyed after it.
    struct TReabilitaRelBol
    {
        TFrmRelBol *tela;
        ~TReabilitaRelBol()
        {
            tela->tbImprimir->setEnabled(tela->QBolDoc->Active() && !tela->QBolDoc->IsEmpty());
        }
    } reabilita{this};
    QList<int> documentos;
    {
        // Within this block the dataset is limited to the marked rows, so the codes collected, the
        // quantity printed and the rows of the listing agree. The printing has to stay inside the
        // block for that.
        TFiltroMarcados marcados(QBolDoc);
        for (QBolDoc->First(); !QBolDoc->Eof(); QBolDoc->Next())
            documentos << QBolDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
        if (documentos.isEmpty()) {
            MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                           MENS_INFORMACAO);
            return;
        }
        // The listing first: only a listing produced marks its documents printed.
        TDMImpressao impressao;
        impressao.ExecutarProjetoRave(
            ProjetoListBolDoc, {QStringLiteral("Data"), QStringLiteral("Qtde")},
            {DataExtensoEmpresaRave(), QString::number(documentos.size())},
            {{QStringLiteral("RvQBolDoc"), QBolDoc}});
    }
    // The grid is ordered by payer, so the codes may come as 90, 12, 45; sorted, they are updated
    // as 12, 45, 90. Two stations recording overlapping lists then lock the rows in the same order
    // and do not wait on each other in a circle.
    std::sort(documentos.begin(), documentos.end());
    // The marks are confirmed together after the loop; an exception in any update leaves before
    // Confirmar.
    TEscopoTransacao transacao(this);
    for (int doc : documentos)
        ExecutaSQL(QStringLiteral("update doc set docimpresso = 'S' where doccod = :0 and "
                                  "docempparcod = :1"),
                   VarArrayOf({Variant(doc), Variant(Sessao.CodigoEmpresa)}));
    transacao.Confirmar();
    // Moves the cursor only. The query is not run again, so the rows just recorded stay on screen
    // until the next selection.
    QBolDoc->First();
}
