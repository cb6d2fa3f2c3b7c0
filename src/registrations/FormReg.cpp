/*
 * Edits the regionals in `reg`, each tied to one supervisor by `regfunparcod`, on top of the
 * generic sales registration form, which receives its texts and statements from a configuration
 * built here. Entering the code field registers the current code, typing clears the descriptions,
 * and leaving the field or pressing the button looks the supervisor up and derives the regional's
 * displayed name. Saving repeats the supervisor check against the database, because the field can
 * hold a code that no lookup has confirmed.
 */
#include "registrations/FormReg.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"

#include <QGridLayout>
#include <QHBoxLayout>

// A QPointer, so it reads as null once the form is destroyed.
QPointer<TFormReg> FormReg;

namespace {

// Returns a row only when the code holds function 'SP' and no `reg` row uses it, so an empty
// result means either unknown or already taken. The inner `regfunparcod=funparcod` also keeps null
// supervisors out of the `not in` list; one null there would make the test reject everybody.
const QString SQLSupervisorCodigo = QStringLiteral(
    "select pardes as Descrição from func join par join fun on (funparcod=parcod) and "
    "(funparcod = :0) and (funparcod not in (select regfunparcod from reg where "
    "regfunparcod=funparcod)) on funcsigla='SP' and funccod=funfunccod");
// Must keep the same conditions as the statement by code, or the list would offer supervisors that
// saving refuses.
const QString SQLSupervisorLista = QStringLiteral(
    "select funparcod,pardes as Descrição,parcnpjcpf as CPF from func join par join fun on "
    "(funparcod=parcod) and (pardes like :0) and (funparcod not in (select regfunparcod from "
    "reg where regfunparcod=funparcod)) on funcsigla='SP' and funccod=funfunccod order by "
    "pardes");

TFormCadastroVenda::TConfiguracao ConfiguracaoFormReg()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormReg");
    c.Caption = QStringLiteral("Manutenção de Regionais");
    c.DicaListagem = QStringLiteral("Listagem de Regionais");
    c.ContextoAjuda = 59;
    c.Campo = QStringLiteral("regfunparcod");
    c.Rotulo = QStringLiteral("Supervisor");
    c.TituloListagem = QStringLiteral("Regionais");
    c.SQLListagem = QStringLiteral(
        "select regcod,cast(('REGIONAL'||' '||pardes) as varchar(254)) as Descrição from "
        "reg,par where parcod=regfunparcod order by Descrição");
    // The concatenation is repeated in the `where` because the search runs on the composed name,
    // which is not a column of `reg`.
    c.SQLBusca = QStringLiteral(
        "select regcod,cast(('REGIONAL'||' '||pardes) as varchar(254)) as Descrição from "
        "reg,par where ('REGIONAL'||' '||pardes) like :0 and parcod=regfunparcod order by "
        "Descrição");
    c.CampoFocoBusca = QStringLiteral("regfunparcod");
    c.Maiusculas = false;
    return c;
}

// Makes typed codes comparable as text: "0012" gives "12", while "000" gives an empty string.
QString SemZerosEsquerda(const QString &texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i) == u'0')
        ++i;
    return texto.mid(i);
}

} // namespace

// The base constructor has already placed DBEdit1 in the grid, so it is taken out and put back in
// a row shared with the button and the supervisor's name.
TFormReg::TFormReg(QWidget *parent)
    : TFormCadastroVenda(ConfiguracaoFormReg(), ObtemDMVen()->QueryReg, ObtemDMVen()->DsReg, parent)
{
    QWidget *p = DBEdit1->parentWidget();
    Grade()->removeWidget(DBEdit1);
    DBEdit1->SetMaxLength(4);
    DBEdit1->setMaximumWidth(70);
    bbSup = new TSpeedButton(p);
    bbSup->SetName(QStringLiteral("bbSup"));
    bbSup->SetCaption(QStringLiteral("..."));
    bbSup->SetHint(QStringLiteral("Listagem de Supervisores"));
    bbSup->SetEnabled(false);
    EditSupDes = new TEdit(p);
    EditSupDes->SetName(QStringLiteral("EditSupDes"));
    EditSupDes->SetReadOnly(true);
    EditSupDes->SetTabStop(false);
    auto *linha = new QHBoxLayout;
    linha->addWidget(DBEdit1);
    linha->addWidget(bbSup);
    linha->addWidget(EditSupDes, 1);
    Grade()->addLayout(linha, 0, 1);

    LabelRegDes = new TLabel(QStringLiteral("Regional"), p);
    LabelRegDes->SetName(QStringLiteral("LabelRegDes"));
    EditRegDes = new TEdit(p);
    EditRegDes->SetName(QStringLiteral("EditRegDes"));
    EditRegDes->SetReadOnly(true);
    EditRegDes->SetTabStop(false);
    Grade()->addWidget(LabelRegDes, 1, 0);
    Grade()->addWidget(EditRegDes, 1, 1);

    DBEdit1->OnEnter = {this, [this](QObject *s) { DBEdit1Enter(s); }};
    DBEdit1->OnChange = {this, [this](QObject *s) { DBEdit1Change(s); }};
    DBEdit1->OnKeyPress = {this, [this](QObject *s, QChar &k) { DBEdit1KeyPress(s, k); }};
    DBEdit1->OnExit = {this, [this](QObject *s) { DBEdit1Exit(s); }};
    bbSup->OnClick = {this, &TFormReg::bbSupClick};
    tbGravar->OnClick = {this, &TFormReg::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormReg::tbExcluirClick};
}

TFormReg::~TFormReg() = default;

// Display only: the prefix matches the one the listing statements compose, and nothing here is
// written to the dataset.
void TFormReg::NomeiaRegional()
{
    EditRegDes->SetText(QStringLiteral("REGIONAL ") + EditSupDes->Text());
}

void TFormReg::DBEdit1Enter(QObject *sender)
{
    RegistraCodigoEntrada(sender, {EditSupDes});
    DestacaControle(sender);
}

void TFormReg::DBEdit1Change(QObject *sender)
{
    LimpaDescricoesCodigo(sender, {EditSupDes, EditRegDes});
}

void TFormReg::DBEdit1KeyPress(QObject *sender, QChar &key)
{
    EspacoAbreListagem(sender, key, Query(), bbSup);
}

void TFormReg::DBEdit1Exit(QObject *sender)
{
    // Comes before the state test so that the colour is restored even when the record is only
    // being browsed.
    RestauraCorControle(sender);
    if (Query()->State() != dsInsert && Query()->State() != dsEdit)
        return;
    // With 12 as the current code, typing "0012" counts as unchanged and skips the database
    // lookup.
    if (SemZerosEsquerda(DBEdit1->Text().trimmed()) != CodigoLookupAtual) {
        if (BuscaPorCodigo(Fonte(), DBEdit1, {EditSupDes}, true, true, bbSup, SQLSupervisorLista,
                           SQLSupervisorCodigo))
            NomeiaRegional();
    } else {
        MemorizaDescricoes({EditSupDes}, u'p');
        LookupConcluido = true;
        // Without this test an empty supervisor would leave a bare "REGIONAL " on screen.
        if (!EditSupDes->Text().isEmpty())
            NomeiaRegional();
    }
}

void TFormReg::bbSupClick(QObject *)
{
    if (MostraListagem(Fonte(), {DBEdit1}, true, true, true, SQLSupervisorLista, {EditSupDes}))
        NomeiaRegional();
}

void TFormReg::tbGravarClick(QObject *)
{
    // A code whose lookup was given up (the list closed without a choice) is still in the
    // field: only a free supervisor may be saved, checked whenever the code is new or changed.
    TQuery *q = Query();
    if (q->State() == dsInsert || q->State() == dsEdit) {
        // Brings text still pending in the edit controls into the record, so the checks below read
        // what the user typed.
        q->UpdateRecord();
        TField &campo = q->FieldByName(QStringLiteral("regfunparcod"));
        // An unchanged code must skip the check: a regional being edited already has its
        // supervisor in `reg`, so the statement would find nothing and refuse the record its own
        // supervisor. A null code also skips it and goes on to Grava().
        const bool mudou = q->State() == dsInsert || !(campo.Value() == campo.OldValue());
        if (!campo.IsNull() && mudou &&
            VarToStr(RetornaValorSQL(SQLSupervisorCodigo, campo.Value())).isEmpty()) {
            MostraMensagem(QStringLiteral("Supervisor não encontrado ou já responsável por "
                                          "outra Regional."),
                           MENS_ADVERTENCIA);
            DBEdit1->setFocus();
            return;
        }
    }
    Cadastro()->Grava();
}

void TFormReg::tbExcluirClick(QObject *)
{
    ExcluiComConfirmacao(Fonte(), EditRegDes->Text(), QStringLiteral("a Regional"));
}
