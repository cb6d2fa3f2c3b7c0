/*
 * Searches invoices by the filters on screen, lets the user mark them in a grid and hands the
 * marked ones to the loading assembly screen. The filter controls are packed into a filter record,
 * which ConsultaBuscaNotasCarregamento turns into SQL and parameters for QBusca. The marks live in
 * the query's own "check" field, while marcadas_ is a separate running count that each search,
 * double click and title click must keep in step with them. SetDestino has to be called before
 * "&Incluir" is pressed, because rows are passed to that screen alone.
 */
#include "transport/loadings/FormBuscaNotasCar.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "transport/loadings/FormCarNf.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/loadings/NotasCarregamento.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Builds the screen in code: toolbar, filters, grid, footer button and then the two lookups. The
// lookups come last because they take edits and buttons made earlier. Objects are created under a
// Qt parent that owns them, so the destructor has nothing to delete.
TFormBuscaNotasCar::TFormBuscaNotasCar(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormBuscaNotasCar"));
    SetCaption(QStringLiteral("Busca de Documentos"));
    SetKeyPreview(true);
    resize(1000, 600);

    ToolBarBusca = new TToolBar(this);
    ToolBarBusca->setObjectName(QStringLiteral("ToolBarBusca"));
    tbSelecionar =
        ToolBarBusca->AddButton(QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbAjuda = ToolBarBusca->AddButton(QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = ToolBarBusca->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBarBusca);
    tbSelecionar->OnClick = {this, &TFormBuscaNotasCar::tbSelecionarClick};
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(92); };
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    QWidget *p = Cliente();
    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(4, 4, 4, 4);
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), p);
    auto *g = new QGridLayout(filtros);
    const auto edit = [&](const QString &nome, bool ativo = true) {
        auto *e = new TEdit(filtros);
        e->SetName(nome);
        e->setEnabled(ativo);
        return e;
    };
    const auto rotulo = [&](const QString &texto, int linha, int coluna) {
        g->addWidget(new TLabel(texto, filtros), linha, coluna);
    };
    // Filters keys as they are typed: digits for whole numbers, or a decimal judged against the
    // text already in the edit. The handler copies the pointer and the flag because it runs after
    // this constructor's locals are gone.
    const auto numerico = [](TEdit *e, bool decimal) {
        e->OnKeyPress = [e, decimal](QObject *, QChar &key) {
            if (decimal)
                FiltraTeclaDecimal(key, e->Text(), false, false);
            else
                FiltraTeclaNumerica(key);
        };
    };
    EditNF = edit(QStringLiteral("EditNF"));
    numerico(EditNF, false);
    EditValor = edit(QStringLiteral("EditValor"));
    numerico(EditValor, true);
    rotulo(QStringLiteral("N.Fiscal"), 0, 0);
    g->addWidget(EditNF, 0, 1);
    rotulo(QStringLiteral("Valor"), 0, 2);
    g->addWidget(EditValor, 0, 3);
    EditCli = edit(QStringLiteral("EditCli"));
    EditCliDes = edit(QStringLiteral("EditCliDes"));
    // The description is output of the client lookup set up below, so it takes neither typing nor
    // the Tab key.
    EditCliDes->SetReadOnly(true);
    EditCliDes->SetTabStop(false);
    bbCli = new TSpeedButton(filtros);
    bbCli->SetName(QStringLiteral("bbCli"));
    bbCli->SetCaption(QStringLiteral("..."));
    rotulo(QStringLiteral("Cliente"), 1, 0);
    g->addWidget(EditCli, 1, 1);
    g->addWidget(bbCli, 1, 2);
    g->addWidget(EditCliDes, 1, 3, 1, 4);
    Dti = new TDateTimePicker(filtros);
    Dti->SetName(QStringLiteral("Dti"));
    Dtf = new TDateTimePicker(filtros);
    Dtf->SetName(QStringLiteral("Dtf"));
    RadioData = new TRadioGroup(filtros);
    RadioData->SetName(QStringLiteral("RadioData"));
    RadioData->SetColumns(2);
    // The order of these items matters: tbSelecionarClick reads index 1 as the second kind of
    // date, and index 0 is the starting choice.
    RadioData->Items().Add(QStringLiteral("D.Lanc"));
    RadioData->Items().Add(QStringLiteral("D.Venc"));
    RadioData->SetItemIndex(0);
    CheckQualquerData = new TCheckBox(QStringLiteral("Qualquer Data"), filtros);
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    rotulo(QStringLiteral("Data"), 2, 0);
    g->addWidget(Dti, 2, 1);
    g->addWidget(Dtf, 2, 3);
    g->addWidget(RadioData, 2, 4);
    g->addWidget(CheckQualquerData, 2, 5);
    EditCar = edit(QStringLiteral("EditCar"));
    numerico(EditCar, false);
    bbCar = new TSpeedButton(filtros);
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetCaption(QStringLiteral("..."));
    rotulo(QStringLiteral("Carregamento"), 3, 0);
    g->addWidget(EditCar, 3, 1);
    g->addWidget(bbCar, 3, 2);
    // Shown as the other search screens show them; this search does not use them.
    EditDoc = edit(QStringLiteral("EditDoc"), false);
    EditNNumero = edit(QStringLiteral("EditNNumero"), false);
    EditTc = edit(QStringLiteral("EditTc"), false);
    EditTcDes = edit(QStringLiteral("EditTcDes"), false);
    rotulo(QStringLiteral("Doc/Cheque"), 4, 0);
    g->addWidget(EditDoc, 4, 1);
    rotulo(QStringLiteral("N.Número"), 4, 2);
    g->addWidget(EditNNumero, 4, 3);
    rotulo(QStringLiteral("Cobrança"), 4, 4);
    g->addWidget(EditTc, 4, 5);
    g->addWidget(EditTcDes, 4, 6);
    g->setColumnStretch(6, 1);
    v->addWidget(filtros);

    QBusca = CriaConsultaEdicao(this, QStringLiteral("QBusca"));
    DsBusca = new TDataSource(this);
    DsBusca->SetDataSet(QBusca);
    // With automatic editing off, typing in the grid does not start an edit; marks change through
    // the calls made on Grade.
    DsBusca->SetAutoEdit(false);
    // "check" must stay the first column: the marking set-up, the caption reset after a search and
    // the title click all reach it as Items(0).
    DBGridBusca = CriaGradeColunas(p, QStringLiteral("DBGridBusca"), DsBusca,
                                   {{"check", " ", 20},
                                    {"nfnum", "número", 65},
                                    {"nfserie", "série", 40},
                                    {"nfparcod", "cliente", 60},
                                    {"pardes", "descrição", 220},
                                    {"parfan", "Fantasia", 150},
                                    {"end", "Endereço", 220},
                                    {"nfdemi", "Dt. Emi", 80},
                                    {"nfvc", "Valor", 85},
                                    {"nfpvcarcod", "Carregamento", 85}});
    v->addWidget(DBGridBusca, 1);
    Grade = TGridCustomizado::Create(DBGridBusca);
    Grade->DefinirColunaMarcacao(DBGridBusca->Columns().Items(0));
    Grade->DefinirBusca(QStringLiteral("Busca de Documentos"),
                        QStringLiteral("Documento não encontrado."));
    DBGridBusca->OnDblClick = [this](QObject *s) { DBGridBuscaDblClick(s); };
    DBGridBusca->OnTitleClick = [this](TColumn *c) { DBGridBuscaTitleClick(c); };
    bbIncluir = new TSpeedButton(p);
    bbIncluir->SetName(QStringLiteral("bbIncluir"));
    bbIncluir->SetCaption(QStringLiteral("&Incluir"));
    bbIncluir->OnClick = {this, &TFormBuscaNotasCar::bbIncluirClick};
    auto *rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(bbIncluir);
    v->addLayout(rodape);

    // Makes the event that a lookup asks for its SQL: type 1 gets the statement that finds one
    // code, any other type gets the listing. Both texts are copied into the returned lambda, which
    // outlives this call.
    const auto sql = [](const char *porCodigo, const char *listagem) -> TSQLLookupEvent {
        const QString a = QString::fromUtf8(porCodigo);
        const QString b = QString::fromUtf8(listagem);
        return [a, b](QObject *, int tipo, QString &s) { s = tipo == 1 ? a : b; };
    };
    TCriadorLookup::Create(
        EditCli, {EditCliDes}, bbCli,
        sql("select pardes,parfan from par join cli on cliparcod = parcod and parcod=:0 ",
            "select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF from par join "
            "cli on cliparcod = parcod where pardes like :0 order by pardes"));
    // The empty list means there is no description edit to fill for a loading. The listing groups
    // by loading and driver, so a loading with 30 invoices gives one row and not 30.
    TCriadorLookup::Create(
        EditCar, {}, bbCar,
        sql("select carcod from car where carcod = :0",
            "select nfpvcarcod as Carregamento, pardes as Motorista from nf join car on "
            "nfpvcarcod=carcod left join par on carparcod=parcod where cast(carcod as "
            "varchar(254)) like :0 group by nfpvcarcod, pardes order by nfpvcarcod, pardes"));
}

TFormBuscaNotasCar::~TFormBuscaNotasCar() = default;

// Each showing puts both dates at the day given by DataHoraServidor, not by the local clock, and
// sets the marked count back to zero.
void TFormBuscaNotasCar::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
    DefineMarcadas(0);
}

// Every later change of marcadas_ passes through here, so the number and the panel cannot drift
// apart. Panels are added until there are three because index 2 is written next; later calls find
// them in place.
void TFormBuscaNotasCar::DefineMarcadas(int quantidade)
{
    marcadas_ = quantidade;
    while (StatusBar1->Panels().Count() < 3)
        StatusBar1->Panels().Add();
    StatusBar1->Panels()[2].SetText(QString::number(quantidade));
}

void TFormBuscaNotasCar::tbSelecionarClick(QObject *)
{
    TFiltroBuscaNotasCarregamento f;
    f.Numero = EditNF->Text();
    // The decimal comma becomes a point for the query: 150,75 goes as 150.75.
    f.Valor = EditValor->Text().replace(QLatin1Char(','), QLatin1Char('.'));
    // Blank or non-numeric text converts to 0, so that is what the query builder receives when no
    // client was entered.
    f.Cliente = EditCli->Text().trimmed().toInt();
    f.Carregamento = EditCar->Text();
    f.QualquerData = CheckQualquerData->Checked();
    f.PorSaida = RadioData->ItemIndex() == 1;
    f.Dti = Dti->Date();
    f.Dtf = Dtf->Date();
    const TConsultaNotasCarregamento c = ConsultaBuscaNotasCarregamento(Sessao.CodigoEmpresa, f);
    // The old result is closed before its statement is replaced, and the values are set after the
    // text they belong to. The field settings come after Open, when the fields of the new result
    // can be found by name.
    QBusca->Close();
    QBusca->SQL().SetText(c.Sql);
    QBusca->Params().SetValues(c.Parametros);
    QBusca->Open();
    SomenteCampoEditavel(*QBusca, QStringLiteral("check"));
    QBusca->FieldByName(QStringLiteral("nfvc")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The caption doubles as the mark-all state that DBGridBuscaTitleClick reads, so an "X" left
    // from the previous list is removed together with its count.
    DBGridBusca->Columns().Items(0)->Title().SetCaption(QString());
    DefineMarcadas(0);
}

// Flips the mark of the current row and then reads the field back to learn which way it went. With
// 3 marked, a row that turns to "X" makes 4 and one that loses it makes 2. The guard keeps the
// count still when there is no row.
void TFormBuscaNotasCar::DBGridBuscaDblClick(QObject *)
{
    if (!QBusca->Active() || QBusca->IsEmpty())
        return;
    Grade->InverterMarcacao();
    const bool marcada =
        QBusca->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X");
    DefineMarcadas(marcadas_ + (marcada ? 1 : -1));
}

void TFormBuscaNotasCar::DBGridBuscaTitleClick(TColumn *coluna)
{
    if (!QBusca->Active())
        return;
    // Grade handles the click for whichever column it was, and the caption is read only after that
    // call. On the mark column "X" counts the whole list, for example 12 rows as 12 marked, and
    // any other caption counts none.
    Grade->GridTitleClick(coluna);
    if (coluna != DBGridBusca->Columns().Items(0))
        return;
    DefineMarcadas(coluna->Title().Caption() == QLatin1String("X") ? QBusca->RecordCount() : 0);
}

void TFormBuscaNotasCar::bbIncluirClick(QObject *)
{
    if (!QBusca->Active() || QBusca->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos uma nota."), MENS_INFORMACAO);
        return;
    }
    // The last mark changed may still sit in an unposted edit; posting stores it before the loop
    // below moves through the rows.
    if (QBusca->State() == dsEdit)
        QBusca->Post();
    // destino_ is a guarded pointer that turns null if the assembly screen is destroyed, and then
    // nothing is passed on. Otherwise IncluirDaBusca gets the query itself, standing on the marked
    // row, so it must not move the cursor or this loop would lose its place.
    if (destino_)
        for (QBusca->First(); !QBusca->Eof(); QBusca->Next())
            if (QBusca->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X"))
                destino_->IncluirDaBusca(*QBusca);
    // Set before closing, so that a caller showing the form modally can tell an inclusion from
    // leaving by the exit button.
    SetModalResult(mrOk);
    Close();
}
