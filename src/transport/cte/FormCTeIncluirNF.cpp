/*
 * Lets the user filter a client's invoices and mark the ones to include in a CT-e. The caller
 * hands over the context through Definir before showing the form; FormShow then loads the client's
 * data and runs the first search. Each search gathers the context and the filter controls into a
 * TFiltroNotasCTe, from which SelecaoNotasCTe builds the statement and parameters that fill
 * QNotas. Marks are made on the rows of QNotas through Grade, and the outcome is left in
 * confirmado_ and the modal result; nothing here stores the invoices in the CT-e.
 */
#include "transport/cte/FormCTeIncluirNF.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "transport/cte/NotasCTe.h"
#include "transport/loadings/GradesCarregamento.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFormCTeIncluirNF::TFormCTeIncluirNF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCTeIncluirNF"));
    SetCaption(QStringLiteral("Incluir Notas no Conhecimento de Frete"));
    SetKeyPreview(true);
    resize(1000, 600);

    ToolBarNotas = new TToolBar(this);
    ToolBarNotas->setObjectName(QStringLiteral("ToolBarNotas"));
    tbSelecionar =
        ToolBarNotas->AddButton(QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    AdicionaBarraTopo(ToolBarNotas);
    tbSelecionar->OnClick = {this, &TFormCTeIncluirNF::tbSelecionarClick};

    QWidget *p = Cliente();
    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(4, 4, 4, 4);
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), p);
    auto *g = new QGridLayout(filtros);
    // Read-only edits also lose their tab stop, so Tab moves through the filters the user can
    // really change.
    const auto edit = [&](const QString &nome, bool somenteLeitura) {
        auto *e = new TEdit(filtros);
        e->SetName(nome);
        e->SetReadOnly(somenteLeitura);
        e->SetTabStop(!somenteLeitura);
        return e;
    };
    const auto rotulo = [&](const QString &texto, int linha, int coluna) {
        g->addWidget(new TLabel(texto, filtros), linha, coluna);
    };
    // These three show the client given to Definir and are filled in FormShow. The search uses
    // cliente_, not their text.
    EditCli = edit(QStringLiteral("EditCli"), true);
    EditCliDes = edit(QStringLiteral("EditCliDes"), true);
    EditCliFan = edit(QStringLiteral("EditCliFan"), true);
    rotulo(QStringLiteral("Cliente"), 0, 0);
    g->addWidget(EditCli, 0, 1);
    g->addWidget(EditCliDes, 0, 2, 1, 2);
    g->addWidget(EditCliFan, 0, 4, 1, 2);
    Dti = new TDateTimePicker(filtros);
    Dti->SetName(QStringLiteral("Dti"));
    Dtf = new TDateTimePicker(filtros);
    Dtf->SetName(QStringLiteral("Dtf"));
    // The date is read once so that both pickers start on the same day even if midnight passes in
    // between. The first search therefore covers today alone, unless the period is disregarded.
    const QDate hoje = QDate::currentDate();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
    RadioData = new TRadioGroup(filtros);
    RadioData->SetName(QStringLiteral("RadioData"));
    RadioData->SetColumns(3);
    // The position of each caption is what tbSelecionarClick sends as ColunaData: 0 emission, 1
    // entry, 2 departure. Reordering the captions would change which date the search is told to
    // use.
    for (const char *t : {"Dt.Emissão", "Dt.Lançamento", "Dt.Saída"})
        RadioData->Items().Add(QString::fromUtf8(t));
    RadioData->SetItemIndex(0);
    CheckQualquerData = new TCheckBox(QStringLiteral("Qualquer Data"), filtros);
    CheckQualquerData->SetName(QStringLiteral("CheckQualquerData"));
    rotulo(QStringLiteral("Data"), 1, 0);
    g->addWidget(Dti, 1, 1);
    g->addWidget(Dtf, 1, 2);
    g->addWidget(RadioData, 1, 3, 1, 2);
    g->addWidget(CheckQualquerData, 1, 5);
    EditNumIni = edit(QStringLiteral("EditNumIni"), false);
    EditNumFim = edit(QStringLiteral("EditNumFim"), false);
    EditCar = edit(QStringLiteral("EditCar"), false);
    // Filtering the keys keeps letters out of fields whose contents are used as numbers or codes
    // in the search.
    for (TEdit *e : {EditNumIni, EditNumFim, EditCar})
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    bbCar = new TSpeedButton(filtros);
    bbCar->SetName(QStringLiteral("bbCar"));
    bbCar->SetCaption(QStringLiteral("..."));
    rotulo(QStringLiteral("Nota Inicial"), 2, 0);
    g->addWidget(EditNumIni, 2, 1);
    rotulo(QStringLiteral("Nota Final"), 2, 2);
    g->addWidget(EditNumFim, 2, 3);
    rotulo(QStringLiteral("Carregamento"), 3, 0);
    g->addWidget(EditCar, 3, 1);
    g->addWidget(bbCar, 3, 2);
    g->setColumnStretch(5, 1);
    v->addWidget(filtros);

    QNotas = CriaConsultaEdicao(this, QStringLiteral("QNotas"));
    DsNotas = new TDataSource(this);
    DsNotas->SetDataSet(QNotas);
    // With AutoEdit off, touching a bound control does not by itself put the row in editing;
    // marking goes through Grade.
    DsNotas->SetAutoEdit(false);
    // The "check" column must stay first, because the marking column is taken below by its index,
    // 0.
    DBGridNotas = CriaGradeColunas(p, QStringLiteral("DBGridNotas"), DsNotas,
                                   {{"check", " ", 20},
                                    {"nfcod", "Código", 60},
                                    {"nfnum", "Número", 65},
                                    {"nfserie", "Série", 40},
                                    {"nfparcod", "Cliente", 60},
                                    {"pardes", "Nome", 220},
                                    {"nfdtemi", "Emissão", 80},
                                    {"nfvl", "Valor", 85},
                                    {"nfe_infprot_nprot", "Protocolo", 120},
                                    {"nfechave", "Chave", 300}});
    v->addWidget(DBGridNotas, 1);
    Grade = TGridCustomizado::Create(DBGridNotas);
    Grade->DefinirColunaMarcacao(DBGridNotas->Columns().Items(0));
    // A double click anywhere in the grid toggles the mark. The guard skips it when there is no
    // current row to mark, as when the search found nothing.
    DBGridNotas->OnDblClick = [this](QObject *) {
        if (QNotas->Active() && !QNotas->IsEmpty())
            Grade->InverterMarcacao();
    };
    DBGridNotas->OnTitleClick = [this](TColumn *c) {
        if (QNotas->Active())
            Grade->GridTitleClick(c);
    };
    // Rows whose "jaselecionada" is "S" are drawn in green and the others in black. The statement
    // from SelecaoNotasCTe must therefore return that column, although the grid does not list it.
    DBGridNotas->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &r, int, TColumn *c, TGridDrawState estado) {
            const bool anexada = QNotas->FieldByName(QStringLiteral("jaselecionada")).AsString() ==
                                 QLatin1String("S");
            DesenhaCelulaGrid(DBGridNotas, anexada ? clGreen : clBlack, r, this, estado, c);
        }};

    BtnIncluir = new TSpeedButton(p);
    BtnIncluir->SetName(QStringLiteral("BtnIncluir"));
    BtnIncluir->SetCaption(QStringLiteral("&Incluir"));
    // A mark just made may still be in the edit buffer of the current row; posting it first puts
    // it in QNotas together with the others before the form reports success.
    BtnIncluir->OnClick = {this, [this](QObject *) {
                               if (QNotas->State() == dsEdit)
                                   QNotas->Post();
                               confirmado_ = true;
                               // A modal form ends with its result (a Close there would turn
                               // it into mrCancel).
                               SetModalResult(mrOk);
                               if (!IsModal())
                                   Close();
                           }};
    BtnCancelar = new TSpeedButton(p);
    BtnCancelar->SetName(QStringLiteral("BtnCancelar"));
    BtnCancelar->SetCaption(QStringLiteral("&Cancelar"));
    // Leaves at once, without the question that Esc asks in FormKeyDown.
    BtnCancelar->OnClick = {this, [this](QObject *) {
                                confirmado_ = false;
                                SetModalResult(mrCancel);
                                Close();
                            }};
    auto *rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(BtnIncluir);
    rodape->addWidget(BtnCancelar);
    v->addLayout(rodape);

    // Kind 1 checks the typed code, and one invoice with that loading is enough, hence the limit.
    // The listing compares the code as text so that LIKE works on a number. The left join keeps
    // loadings whose driver has no match, and the grouping turns a loading with three invoices
    // into one line instead of three.
    TCriadorLookup::Create(EditCar, {}, bbCar, [](QObject *, int tipo, QString &s) {
        s = tipo == 1
                ? QStringLiteral("select nfcarcod from nf where nfcarcod = :0 limit 1")
                : QStringLiteral("select nfcarcod as Carregamento, pardes as Motorista from nf "
                                 "join car on carcod = nfcarcod left join par on parcod = "
                                 "carparcod where cast(nfcarcod as varchar(254)) like :0 group by "
                                 "nfcarcod, pardes order by nfcarcod desc");
    });
}

TFormCTeIncluirNF::~TFormCTeIncluirNF() = default;

// Keeps the context for later and runs no query, so it has to be called before the form is shown:
// FormShow reads cliente_ and the search reads all four values.
void TFormCTeIncluirNF::Definir(int ctecod, const QString &statusOperacao,
                                const QList<int> &anexadas, int cliente)
{
    cte_ = ctecod;
    statusOperacao_ = statusOperacao;
    anexadas_ = anexadas;
    cliente_ = cliente;
}

void TFormCTeIncluirNF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Cleared at every showing, so a confirmation from an earlier use of the same form does not
    // count for this one.
    confirmado_ = false;
    // The fields are read by position below, so the column order of this select has to stay code,
    // name, trade name.
    auto c =
        AbreConsultaSQL(QStringLiteral("select parcod, pardes, parfan from par where parcod = :0"),
                        Variant(cliente_));
    EditCli->SetText(c->Fields(0).AsString());
    EditCliDes->SetText(c->Fields(1).AsString());
    EditCliFan->SetText(c->Fields(2).AsString());
    tbSelecionarClick(this);
}

// Answer 6 is "Yes" and closes as cancelled; with any other answer the form stays open with its
// marks. Esc is consumed in both cases and does not reach the base class, which handles the
// remaining keys.
void TFormCTeIncluirNF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == 6) {
            confirmado_ = false;
            SetModalResult(mrCancel);
            Close();
        }
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Runs from the toolbar button and from FormShow, so the first listing and later ones follow the
// same path.
void TFormCTeIncluirNF::tbSelecionarClick(QObject *)
{
    TFiltroNotasCTe f;
    f.CTe = cte_;
    f.Cliente = cliente_;
    f.StatusOperacao = statusOperacao_;
    f.Anexadas = anexadas_;
    f.QualquerData = CheckQualquerData->Checked();
    f.ColunaData = RadioData->ItemIndex();
    f.De = Dti->Date();
    f.Ate = Dtf->Date();
    // Blank or non-numeric text converts to 0, so an unfilled limit reaches the filter as 0; " 120
    // " becomes 120. The loading, in contrast, is passed on as the text typed.
    f.NumeroDe = EditNumIni->Text().trimmed().toInt();
    f.NumeroAte = EditNumFim->Text().trimmed().toInt();
    f.Carregamento = EditCar->Text();
    const TSelecaoNotasCTe s = SelecaoNotasCTe(f);
    // The query is closed before its statement is replaced, and the parameter values come after
    // the text because they belong to the new statement.
    QNotas->Close();
    QNotas->SQL().SetText(s.Sql);
    QNotas->Params().SetValues(s.Parametros);
    QNotas->Open();
    // Applied after each Open, when the fields of the new result exist. Leaving "check" as the one
    // editable field lets the user mark invoices without altering their data.
    SomenteCampoEditavel(*QNotas, QStringLiteral("check"));
    // The cells are drawn by the edit format (the green rows).
    QNotas->FieldByName(QStringLiteral("nfvl"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#,##0.00"));
    // The search also runs while the form is being shown, when the grid may not be visible yet;
    // focus is moved to it only once it is.
    if (DBGridNotas->isVisible())
        DBGridNotas->setFocus();
}
