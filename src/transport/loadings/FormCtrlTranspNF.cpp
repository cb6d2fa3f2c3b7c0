/*
 * Lists invoices by a set of filters, lets the user mark some of them and gives the marked ones
 * another driver. bbSelQuiClick copies the filter controls into a TFiltroControleTransporte, and
 * ConsultaControleTransporte turns it into the SQL and parameters that QNF opens. The marks live
 * in the "check" field of the rows, while selecionadas_ is a running count for the status bar.
 * BitBtn2Click reads the marks from the rows, passes the invoice keys to AlterarMotoristaNotas and
 * closes the list, so a further change starts with a new selection.
 */
#include "transport/loadings/FormCtrlTranspNF.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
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
#include "platform/ui/StatusBar.h"
#include "sales_queries/AjudaEmpresa.h"
#include "transport/loadings/ControleTransporteNotas.h"
#include "transport/loadings/GradesCarregamento.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer returns to null when the form is destroyed, so it can be tested before use.
QPointer<TFormCtrlTranspNF> FormCtrlTranspNF;

namespace {

// :0 is the exact code. The join limits the partners to those that are also clients, and parsit
// 'I' is left out, so such a code finds no name.
const QString SqlClienteCodigo = QStringLiteral(
    "select pardes from par join cli on cliparcod=:0 and parsit<>'I' and cliparcod=parcod");
// Here :0 is a pattern for the name, matched with "like". The joins and the parsit condition equal
// those of the lookup by code, so both ways of choosing accept the same clients.
const QString SqlClienteLista =
    QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CPF from par join cli on "
                   "pardes like :0 and parsit<>'I' and cliparcod=parcod order by pardes");
// The driver pair follows the client pair with mot in place of cli; it serves both the filter and
// the new driver.
const QString SqlMotoristaCodigo = QStringLiteral(
    "select pardes from par join mot on motparcod=:0 and parsit<>'I' and motparcod=parcod");
const QString SqlMotoristaLista =
    QStringLiteral("select motparcod,pardes as Descrição,parcnpjcpf as CPF from par join mot on "
                   "pardes like :0 and parsit<>'I' and motparcod=parcod order by pardes");

} // namespace

TFormCtrlTranspNF::TFormCtrlTranspNF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCtrlTranspNF"));
    SetCaption(QStringLiteral("Controle do Transporte de Notas Fiscais"));
    SetKeyPreview(true);
    resize(900, 600);

    QNF = CriaConsultaEdicao(this, QStringLiteral("QNF"));
    DsNF = new TDataSource(this);
    DsNF->SetDataSet(QNF);
    // Typing in the grid must not put the query into editing by itself; marks are changed through
    // Grade.
    DsNF->SetAutoEdit(false);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    auto *g = new QGridLayout(filtros);
    // Current row of the filter grid. The last widget of each row advances it with linha++, and
    // rotulo captures it by reference, so a row's labels have to be added before that widget. The
    // number and series share row 0, and the client then starts on row 1.
    int linha = 0;
    const auto edit = [&](const QString &nome, bool descricao = false) {
        auto *e = new TEdit(filtros);
        e->SetName(nome);
        // Name edits are filled by the lookups, so they refuse typing and are skipped by Tab.
        if (descricao) {
            e->SetReadOnly(true);
            e->SetTabStop(false);
        }
        return e;
    };
    const auto botao = [&](const QString &nome, const QString &texto) {
        auto *b = new TSpeedButton(filtros);
        b->SetName(nome);
        b->SetCaption(texto);
        return b;
    };
    const auto rotulo = [&](const QString &texto, int coluna = 0) {
        g->addWidget(new TLabel(texto, filtros), linha, coluna);
    };
    const auto numerico = [](TEdit *e) {
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    };
    Editnfnum = edit(QStringLiteral("Editnfnum"));
    numerico(Editnfnum);
    EditSerie = edit(QStringLiteral("EditSerie"));
    EditSerie->SetMaxLength(4);
    rotulo(QStringLiteral("Número"));
    g->addWidget(Editnfnum, linha, 1);
    rotulo(QStringLiteral("Série"), 2);
    g->addWidget(EditSerie, linha++, 3);
    Editpar = edit(QStringLiteral("Editpar"));
    EditparDes = edit(QStringLiteral("EditparDes"), true);
    bbpar = botao(QStringLiteral("bbpar"), QStringLiteral("..."));
    rotulo(QStringLiteral("Cliente"));
    g->addWidget(Editpar, linha, 1);
    g->addWidget(bbpar, linha, 2);
    g->addWidget(EditparDes, linha++, 3, 1, 3);
    EditCarCod = edit(QStringLiteral("EditCarCod"));
    numerico(EditCarCod);
    bbCar = botao(QStringLiteral("bbCar"), QStringLiteral("..."));
    rotulo(QStringLiteral("Carregamento"));
    g->addWidget(EditCarCod, linha, 1);
    g->addWidget(bbCar, linha++, 2);
    EditMot = edit(QStringLiteral("EditMot"));
    EditMotDes = edit(QStringLiteral("EditMotDes"), true);
    bbMot = botao(QStringLiteral("bbMot"), QStringLiteral("..."));
    rotulo(QStringLiteral("Motorista"));
    g->addWidget(EditMot, linha, 1);
    g->addWidget(bbMot, linha, 2);
    g->addWidget(EditMotDes, linha++, 3, 1, 3);
    ComboFlagV = new TComboBox(filtros);
    ComboFlagV->SetName(QStringLiteral("ComboFlagV"));
    // bbSelQuiClick casts the item index straight to TValor, so the order of these texts must
    // match that enumeration.
    for (const char *item : {"Maior ou igual a :", "Inferior a   :", "Entre :"})
        ComboFlagV->Items().Add(QString::fromUtf8(item));
    ComboFlagV->SetItemIndex(0);
    ComboFlagV->OnChange = [this](QObject *s) { ComboFlagVChange(s); };
    Edit1 = edit(QStringLiteral("Edit1"));
    Edit3 = edit(QStringLiteral("Edit3"));
    auto *e = new TLabel(QStringLiteral("e"), filtros);
    // ComboFlagVChange finds this label by its name, as no member keeps it; the name must be the
    // same in both places.
    e->SetName(QStringLiteral("LabelE"));
    rotulo(QStringLiteral("Valor da Nota Fiscal"));
    g->addWidget(ComboFlagV, linha, 1);
    g->addWidget(Edit1, linha, 2);
    g->addWidget(e, linha, 3);
    g->addWidget(Edit3, linha++, 4);
    ComboData = new TComboBox(filtros);
    ComboData->SetName(QStringLiteral("ComboData"));
    // As with the value combo, the index is cast, here to TData: the order of the texts carries
    // the meaning.
    for (const char *item : {"Dt. Lançamento", "Dt. Emissão", "Dt. Saída"})
        ComboData->Items().Add(QString::fromUtf8(item));
    ComboData->SetItemIndex(0);
    Dti = new TDateTimePicker(filtros);
    Dti->SetName(QStringLiteral("Dti"));
    Dtf = new TDateTimePicker(filtros);
    Dtf->SetName(QStringLiteral("Dtf"));
    CheckQualquerData = new TCheckBox(QStringLiteral("Qualquer Data"), filtros);
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    rotulo(QStringLiteral("Data"));
    g->addWidget(ComboData, linha, 1);
    g->addWidget(Dti, linha, 2);
    g->addWidget(Dtf, linha, 3);
    g->addWidget(CheckQualquerData, linha++, 4);
    ComboBox1 = new TComboBox(filtros);
    ComboBox1->SetName(QStringLiteral("ComboBox1"));
    // Five entries for TOrdem, matching the limits 0 to 4 used in bbSelQuiClick; a new entry needs
    // the upper limit raised too.
    for (const char *item :
         {"Dt. Lançamento", "Dt. Emissão", "Dt. Saída", "Parceiro", "Carregamento"})
        ComboBox1->Items().Add(QString::fromUtf8(item));
    ComboBox1->SetItemIndex(0);
    CheckCrescente = new TCheckBox(QStringLiteral("Crescente"), filtros);
    CheckCrescente->SetName(QStringLiteral("CheckCrescente"));
    CheckCrescente->SetChecked(true);
    bbSelQui = botao(QStringLiteral("bbSelQui"), QStringLiteral("&Selecionar"));
    rotulo(QStringLiteral("Ordenar por"));
    g->addWidget(ComboBox1, linha, 1);
    g->addWidget(CheckCrescente, linha, 2);
    g->addWidget(bbSelQui, linha++, 4);
    v->addWidget(filtros);

    auto *notas = new TGroupBox(QStringLiteral("Notas Fiscais"), Cliente());
    auto *vn = new QVBoxLayout(notas);
    // The "check" column must stay first: the marking set-up, the title click and the caption
    // reset all address it as column 0.
    DBGrid2 = CriaGradeColunas(notas, QStringLiteral("DBGrid2"), DsNF,
                               {{"check", " ", 20},
                                {"nfnum", "Número", 70},
                                {"nfserie", "Série", 45},
                                {"nfparcod", "Cliente", 70},
                                {"cliente", "Descrição", 250},
                                {"nfdemi", "Dt de Emissão", 90},
                                {"nfvc", "Valor", 90},
                                {"nfpvcarcod", "Carregamento", 90},
                                {"mot", "Motorista", 200}});
    vn->addWidget(DBGrid2);
    StatusBar1 = new TStatusBar(notas);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    // Panel 0 shows the number of invoices listed, panel 1 a fixed label and panel 2 the number of
    // marked ones.
    for (int largura : {150, 130, 60})
        StatusBar1->Panels().Add().SetWidth(largura);
    StatusBar1->Panels()[1].SetText(QStringLiteral("Notas Selecionadas:"));
    vn->addWidget(StatusBar1);
    v->addWidget(notas, 1);
    Grade = TGridCustomizado::Create(DBGrid2);
    Grade->DefinirColunaMarcacao(DBGrid2->Columns().Items(0));
    Grade->DefinirBusca(QStringLiteral("Busca de Documentos"),
                        QStringLiteral("Documento não encontrado."));
    // These handlers call Grade themselves for the marking and then correct the count. Without
    // them the count would no longer follow the marks.
    DBGrid2->OnDblClick = [this](QObject *s) { DBGrid2DblClick(s); };
    DBGrid2->OnTitleClick = [this](TColumn *c) { DBGrid2TitleClick(c); };

    auto *alteracoes = new TGroupBox(QStringLiteral("Alterações"), Cliente());
    auto *ga = new QGridLayout(alteracoes);
    ga->addWidget(new TLabel(QStringLiteral("Motorista"), alteracoes), 0, 0);
    EditAltMot = new TEdit(alteracoes);
    EditAltMot->SetName(QStringLiteral("EditAltMot"));
    numerico(EditAltMot);
    EditAltMotDes = new TEdit(alteracoes);
    EditAltMotDes->SetName(QStringLiteral("EditAltMotDes"));
    EditAltMotDes->SetReadOnly(true);
    bbAltMot = new TSpeedButton(alteracoes);
    bbAltMot->SetName(QStringLiteral("bbAltMot"));
    bbAltMot->SetCaption(QStringLiteral("..."));
    BitBtn2 = new TSpeedButton(alteracoes);
    BitBtn2->SetName(QStringLiteral("BitBtn2"));
    BitBtn2->SetCaption(QStringLiteral("&aplicar"));
    ga->addWidget(EditAltMot, 0, 1);
    ga->addWidget(bbAltMot, 0, 2);
    ga->addWidget(EditAltMotDes, 0, 3);
    ga->addWidget(BitBtn2, 0, 4);
    ga->setColumnStretch(3, 1);
    v->addWidget(alteracoes);

    // The code edits: digits only, the name looked up on leaving, the list on the button.
    const struct
    {
        TEdit *codigo;
        TEdit *descricao;
        TSpeedButton *lista;
        const QString &sqlCodigo;
        const QString &sqlLista;
    } codigos[] = {
        {Editpar, EditparDes, bbpar, SqlClienteCodigo, SqlClienteLista},
        {EditMot, EditMotDes, bbMot, SqlMotoristaCodigo, SqlMotoristaLista},
        {EditAltMot, EditAltMotDes, bbAltMot, SqlMotoristaCodigo, SqlMotoristaLista},
    };
    for (const auto &c : codigos) {
        // The handlers run long after the constructor has returned, so each one captures copies of
        // these pointers and texts instead of the local table.
        TEdit *codigo = c.codigo;
        TEdit *descricao = c.descricao;
        TSpeedButton *lista = c.lista;
        const QString sqlCodigo = c.sqlCodigo;
        const QString sqlLista = c.sqlLista;
        numerico(codigo);
        // A changed code clears its name, so an old name never stays beside a new code. The empty
        // name is also what tells OnExit to look it up: with 15 already resolved, leaving the edit
        // searches nothing, while typing 16 clears the name and leaving then searches for 16.
        codigo->OnChange = [descricao](QObject *) { descricao->Clear(); };
        codigo->OnExit = {this, [=](QObject *) {
                              if (!codigo->Text().isEmpty() && descricao->Text().isEmpty())
                                  BuscaPorCodigo(nullptr, codigo, {descricao}, true, true, lista,
                                                 sqlLista, sqlCodigo);
                          }};
        lista->OnClick = {this, [=](QObject *) {
                              MostraListagem(nullptr, {codigo}, true, true, false, sqlLista,
                                             {descricao});
                          }};
    }
    // The loading: no name shown; the list button (or a space) lists the loadings with open
    // instalments and writes the chosen code.
    bbCar->OnClick = {this, [this](QObject *s) { bbCarClick(s); }};
    // Replaces the handler that numerico gave this edit, which is why the digit filter is called
    // again at the end. A space opens the list and is cleared first, so it isn't typed into the
    // code.
    EditCarCod->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            key = QChar();
            bbCarClick(bbCar);
            return;
        }
        FiltraTeclaNumerica(key);
    };
    bbSelQui->OnClick = {this, [this](QObject *s) { bbSelQuiClick(s); }};
    BitBtn2->OnClick = {this, [this](QObject *s) { BitBtn2Click(s); }};
    // Sets the second value's visibility for the initial choice, without waiting for the user to
    // change the combo.
    ComboFlagVChange(ComboFlagV);
    // F1 opens the pages kept beside the company's installation.
    DefineAjudaEmpresa();
}

TFormCtrlTranspNF::~TFormCtrlTranspNF() = default;

// Each showing sets the period back to a single day. The date is read once, so both ends agree;
// the other filters are left as they were.
void TFormCtrlTranspNF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

// The last list is empty because this filter has no name edit; the choice fills the code alone.
void TFormCtrlTranspNF::bbCarClick(QObject *)
{
    MostraListagem(nullptr, {EditCarCod}, true, true, false,
                   SqlListaCarregamentosControleTransporte(), {});
}

// The second value and its "e" label matter only for a range, so they are hidden for the other two
// comparisons. Hiding doesn't clear Edit3, and its text still goes into the filter.
void TFormCtrlTranspNF::ComboFlagVChange(QObject *)
{
    const bool entre = ComboFlagV->ItemIndex() == TFiltroControleTransporte::Entre;
    Edit3->setVisible(entre);
    if (auto *e = findChild<QWidget *>(QStringLiteral("LabelE")))
        e->setVisible(entre);
}

// Keeps the field and the status bar in step; changing selecionadas_ directly would leave an old
// number on screen.
void TFormCtrlTranspNF::DefineSelecionadas(int quantidade)
{
    selecionadas_ = quantidade;
    StatusBar1->Panels()[2].SetText(QString::number(quantidade));
}

// Builds the list again from the controls as they stand. The query is closed first, because its
// SQL and parameters are about to be replaced.
void TFormCtrlTranspNF::bbSelQuiClick(QObject *)
{
    QNF->Close();
    TFiltroControleTransporte f;
    f.Numero = Editnfnum->Text();
    f.Serie = EditSerie->Text();
    // toInt() gives 0 for an empty edit, so a client or driver left blank reaches the filter as 0.
    // The number, series and loading go as typed text.
    f.Cliente = Editpar->Text().toInt();
    f.Motorista = EditMot->Text().toInt();
    f.Carregamento = EditCarCod->Text();
    // qBound keeps the index inside the enumeration before the cast: with nothing selected, -1
    // becomes 0, the first option.
    f.FlagValor = TFiltroControleTransporte::TValor(qBound(0, ComboFlagV->ItemIndex(), 2));
    f.Valor1 = Edit1->Text();
    f.Valor2 = Edit3->Text();
    f.Data = TFiltroControleTransporte::TData(qBound(0, ComboData->ItemIndex(), 2));
    f.Dti = Dti->Date();
    f.Dtf = Dtf->Date();
    f.QualquerData = CheckQualquerData->Checked();
    f.Ordem = TFiltroControleTransporte::TOrdem(qBound(0, ComboBox1->ItemIndex(), 4));
    f.Crescente = CheckCrescente->Checked();
    // The text and its values come from the same call and must be used as a pair, since the
    // parameters depend on the filters filled in.
    const TConsultaControleTransporte c = ConsultaControleTransporte(f);
    QNF->SQL().SetText(c.Sql);
    QNF->Params().SetValues(c.Parametros);
    AbreTabela(*QNF);
    // The query has to be open for its fields to be reached. Only the mark can be changed; the
    // invoice data stays read-only in the grid.
    SomenteCampoEditavel(*QNF, QStringLiteral("check"));
    QNF->FieldByName(QStringLiteral("nfvc")).SetDisplayFormat(QStringLiteral("#,#0.00"));
    StatusBar1->Panels()[0].SetText(QStringLiteral("Qtde de Notas: ") +
                                    QString::number(QNF->RecordCount()));
    // The count starts again with the new list. The title of the mark column is cleared with it,
    // because DBGrid2TitleClick takes an "X" there to mean that all rows are marked.
    DefineSelecionadas(0);
    DBGrid2->Columns().Items(0)->Title().SetCaption(QString());
}

// A double click on any column flips the mark of the current row. The field is read after the flip
// to know its direction: from 3 marked, a new mark gives 4 and a removed one gives 2.
void TFormCtrlTranspNF::DBGrid2DblClick(QObject *)
{
    if (!QNF->Active() || QNF->IsEmpty())
        return;
    Grade->InverterMarcacao();
    const bool marcada = QNF->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X");
    DefineSelecionadas(selecionadas_ + (marcada ? 1 : -1));
}

void TFormCtrlTranspNF::DBGrid2TitleClick(TColumn *coluna)
{
    // Grade handles the click on every column first; what follows concerns only the mark column.
    Grade->GridTitleClick(coluna);
    if (coluna != DBGrid2->Columns().Items(0) || !QNF->Active())
        return;
    // Read after Grade has acted, since the caption then tells which way the rows went. With 40
    // invoices listed the count becomes 40 or 0, with no need to go through them.
    const bool marcou = coluna->Title().Caption() == QLatin1String("X");
    DefineSelecionadas(marcou ? QNF->RecordCount() : 0);
    QNF->First();
}

// Needs an open list, a new driver and the user's consent, checked in that order, before anything
// is changed.
void TFormCtrlTranspNF::BitBtn2Click(QObject *)
{
    if (!QNF->Active() || QNF->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há notas para serem alteradas"), MENS_INFORMACAO);
        return;
    }
    if (EditAltMot->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o novo motorista para as notas"),
                       MENS_ADVERTENCIA);
        return;
    }
    // Any answer other than 6 leaves the invoices and their marks as they are.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja alterar o motorista da(s) nota(s) "
                                      "selecionada(s)?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    // The latest mark may still be in the row's edit buffer; it is posted before the rows are
    // read.
    if (QNF->State() == dsEdit)
        QNF->Post();
    // The rows decide what is changed, not selecionadas_, which is only for display. Each marked
    // invoice is identified by number, company, series and partner together.
    QList<TNotaControleTransporte> notas;
    for (QNF->First(); !QNF->Eof(); QNF->Next())
        if (QNF->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X"))
            notas << TNotaControleTransporte{
                QNF->FieldByName(QStringLiteral("nfnum")).AsInteger(),
                QNF->FieldByName(QStringLiteral("nfempparcod")).AsInteger(),
                QNF->FieldByName(QStringLiteral("nfserie")).AsString(),
                QNF->FieldByName(QStringLiteral("nfparcod")).AsInteger()};
    // On an exception the message is shown and the list stays open with its marks, so the change
    // can be tried again.
    try {
        AlterarMotoristaNotas(notas, EditAltMot->Text().toInt());
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // The drivers shown are out of date after the change, so the list is closed; the first check
    // of this method then asks for a new selection.
    QNF->Close();
    MostraMensagem(QStringLiteral("Notas alteradas com sucesso"), MENS_INFORMACAO);
}
