/*
 * Builds a one-record registration form over regtrib and guards its save and delete. The
 * constructor prepares the query, its fields and its update statements, then the controls bound to
 * them, and last the events. The CCSA description is not a field of the query, so it is loaded
 * separately whenever the current record changes or an edit is cancelled. Saving first checks the
 * CCSA code being typed, and deleting first looks for companies that use the regime; the
 * registration object returned by Cadastro() does the actual write.
 */
#include "fiscal/registers/FormRegTrib.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormRegTrib> FormRegTrib;

// The order matters: the query and its fields come first, ConcluiQueryCadastro then yields
// DsRegTrib, and both Configura and MontaTela need that source.
TFormRegTrib::TFormRegTrib(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormRegTrib"));
    SetCaption(QStringLiteral("Regime de Tributação"));
    resize(600, 320);

    QueryRegTrib = new TQuery(&dbvux(), this);
    QueryRegTrib->setObjectName(QStringLiteral("QueryRegTrib"));
    // Loads a single regime by its key; searching by description is a separate statement,
    // SQLBusca, in the configuration below.
    QueryRegTrib->SQL().SetText(QStringLiteral("select * from regtrib where regtribcod = :0"));
    NovoCampo(QueryRegTrib, "regtribcod", ftInteger, 0, QStringLiteral("Código"));
    NovoCampo(QueryRegTrib, "regtribdes", ftString, 80, QStringLiteral("Descrição"));
    NovoCampo(QueryRegTrib, "regtribtipo", ftString, 20, QStringLiteral("Tipo"));
    NovoCampo(QueryRegTrib, "regtribccsacod", ftString, 2, QStringLiteral("CCSA"));
    NovoCampo(QueryRegTrib, "regtribaprovcredicms", ftString, 1,
              QStringLiteral("Aproveitamento de Crédito"));
    // The delete compares with OLD_regtribcod, the key as it was when the row was read, so a
    // change to the field in memory does not redirect it to another row.
    DsRegTrib = ConcluiQueryCadastro(
        this, QueryRegTrib, UsRegTrib, QStringLiteral("UsRegTrib"), QStringLiteral("DsRegTrib"),
        QStringLiteral("delete from regtrib where regtribcod = :OLD_regtribcod"));

    TConfiguracao c;
    c.Botoes = bcEdicao | bcSair;
    c.CampoChave = QStringLiteral("regtribcod");
    // The question names the regime by its code.
    c.CampoDescricao = QStringLiteral("regtribcod");
    c.ObjetoExclusao = QStringLiteral("Regime de Tributação");
    // The search matches a pattern against the description and sorts by it, while the record
    // itself is identified by regtribcod.
    c.SQLBusca =
        QStringLiteral("select * from  regtrib where regtribdes like :0 order by regtribdes");
    c.CampoFocoBusca = QStringLiteral("regtribcod");
    Configura(QueryRegTrib, DsRegTrib, c);

    // Every bound control receives DsRegTrib here, so this call cannot move above
    // ConcluiQueryCadastro.
    MontaTela();
    // The two buttons go through this class's handlers so that the CCSA check and the search for
    // companies run before Cadastro() writes anything.
    tbGravar->OnClick = {this, &TFormRegTrib::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormRegTrib::tbExcluirClick};

    // Describes the table to the shared event code: its key, the sequence that numbers it and the
    // first field to fill in, which is the description because the code is not typed on this form.
    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("regtrib");
    tabela.Chave = QStringLiteral("regtribcod");
    tabela.Sequencia = QStringLiteral("regtrib_regtribcod_seq");
    tabela.PrimeiroCampo = QStringLiteral("regtribdes");
    LigaEventosTabelaSimples(this, QueryRegTrib, DsRegTrib, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });
    EncadeiaEvento(this, QueryRegTrib->AfterScroll,
                   [this](TDataSet &d) { QueryRegTribAfterScroll(d); });
    // Cancelling can restore another CCSA code without moving to another record, so the
    // description is reloaded here as well as after a scroll.
    EncadeiaEvento(this, QueryRegTrib->AfterCancel,
                   [this](TDataSet &d) { QueryRegTribAfterScroll(d); });
    EncadeiaEvento(this, DsRegTrib->OnStateChange, [this](QObject *s) { DsRegTribStateChange(s); });
}

TFormRegTrib::~TFormRegTrib() = default;

// Lays the controls out in a two-column grid: the description takes one cell for its label and one
// for its input, and the groups below it span both columns.
void TFormRegTrib::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    auto *grade = new QGridLayout;
    coluna->addLayout(grade);

    LabelDescricao = new TLabel(QStringLiteral("Descrição"), Cliente());
    LabelDescricao->SetName(QStringLiteral("LabelDescricao"));
    DBEditDescricao = NovoDBEdit(Cliente(), "DBEditDescricao", DsRegTrib, "regtribdes", 80);
    DBEditDescricao->SetCharCase(ecUpperCase);
    grade->addWidget(LabelDescricao, 0, 0);
    grade->addWidget(DBEditDescricao, 0, 1);

    // Captions and stored values are paired by position, so both lists must keep the same order:
    // choosing the second caption, "Lucro Presumido", stores the second value, LP.
    DBRadioGroupTipo =
        NovoDBRadio(Cliente(), "DBRadioGroupTipo", QStringLiteral("Tipo"), DsRegTrib, "regtribtipo",
                    {QStringLiteral("Simples Nacional"), QStringLiteral("Lucro Presumido"),
                     QStringLiteral("Lucro Real")},
                    {QStringLiteral("SN"), QStringLiteral("LP"), QStringLiteral("LR")}, 3);
    grade->addWidget(DBRadioGroupTipo, 1, 0, 1, 2);

    GroupBoxSPED = new TGroupBox(QStringLiteral("SPED"), Cliente());
    GroupBoxSPED->SetName(QStringLiteral("GroupBoxSPED"));
    LabelCCSA = new TLabel(QStringLiteral("CCSA"), GroupBoxSPED);
    LabelCCSA->SetName(QStringLiteral("LabelCCSA"));
    DBEditCCSACod =
        NovoDBEdit(GroupBoxSPED, "DBEditCCSACod", DsRegTrib, "regtribccsacod", 2, 50, false);
    bbCCSA = NovoBotaoLista(GroupBoxSPED, "bbCCSA", QStringLiteral("Listagem de CCSA"));
    // Not bound to DsRegTrib: its text comes from QueryRegTribAfterScroll or from the lookup
    // created in FormCreate.
    EditCCSADes = NovaDescricao(GroupBoxSPED, "EditCCSADes");
    auto *linhaCCSA = new QHBoxLayout(GroupBoxSPED);
    linhaCCSA->addWidget(LabelCCSA);
    linhaCCSA->addWidget(DBEditCCSACod);
    linhaCCSA->addWidget(bbCCSA);
    // The stretch factor gives the description the width left over by the label, the code and the
    // button.
    linhaCCSA->addWidget(EditCCSADes, 1);
    grade->addWidget(GroupBoxSPED, 2, 0, 1, 2);

    GroupBoxCredito = new TGroupBox(QStringLiteral("Aproveitamento de Crédito"), Cliente());
    GroupBoxCredito->SetName(QStringLiteral("GroupBoxCredito"));
    DBCheckBoxCredito = NovoDBCheck(GroupBoxCredito, "DBCheckBoxCredito", DsRegTrib,
                                    "regtribaprovcredicms", QStringLiteral("Sim"));
    auto *linhaCredito = new QHBoxLayout(GroupBoxCredito);
    linhaCredito->addWidget(DBCheckBoxCredito);
    grade->addWidget(GroupBoxCredito, 3, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    // The trailing stretch absorbs spare height, keeping the rows together at the top when the
    // window grows.
    coluna->addStretch(1);
}

// Runs after the constructor, so the code input, the button and the description passed to the
// lookup already exist.
void TFormRegTrib::FormCreate(QObject *sender)
{
    TFormTabelaSimples::FormCreate(sender);
    TCriadorLookup::Create(
        DBEditCCSACod, {EditCCSADes}, bbCCSA,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQLLookup(s, tipo, sql); });
}

// The lookup and the check made in tbGravarClick both take their statements from here, so a change
// to them also affects which CCSA codes can be saved.
void TFormRegTrib::RetornaSQLLookup(QObject *controle, int tipo, QString &sql)
{
    // The input and its button are both accepted because either may be the control asking for the
    // statement.
    if (controle != DBEditCCSACod && controle != bbCCSA) {
        sql.clear();
        return;
    }
    // By code the description is what the display shows; the code is compared as text.
    if (tipo == 1)
        sql = QStringLiteral("select ccsades from ccsa where ccsacod=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select ccsacod as CST,ccsades as Descrição,ccsatipo as Tipo from "
                             "ccsa where ccsacod like :0 order by ccsades;");
    else
        sql.clear();
}

// Reads the description through the stored regime, not through the code on screen, so a CCSA code
// typed but not yet saved has no effect on this query. The inner join gives no row for a regime
// without a CCSA code.
void TFormRegTrib::QueryRegTribAfterScroll(TDataSet &dataSet)
{
    // With no record the key is passed as an empty Variant rather than read from a field of an
    // empty query.
    CarregaControlesSQL(
        QStringLiteral("select cast(ccsades as varchar(254)) from regtrib join "
                       "ccsa on ccsacod = regtribccsacod where regtribcod = :0"),
        dataSet.IsEmpty() ? Variant() : dataSet.FieldByName(QStringLiteral("regtribcod")).Value(),
        {EditCCSADes});
}

// The state is read from the query, so the sender is not needed. The CCSA list can be opened only
// while a record is being inserted or edited, since choosing from it changes the record.
void TFormRegTrib::DsRegTribStateChange(QObject *)
{
    const TDataSetState estado = QueryRegTrib->State();
    bbCCSA->SetEnabled(estado == dsInsert || estado == dsEdit);
}

void TFormRegTrib::tbGravarClick(QObject *)
{
    // Outside insert and edit there is nothing pending to save, so the click ends here without
    // validation.
    const TDataSetState estado = QueryRegTrib->State();
    if (estado != dsInsert && estado != dsEdit)
        return;
    // A CCSA code being typed must exist (its lookup statement finds it, compared as text).
    try {
        // Only the control holding the focus is checked. RetornaSQLLookup gives an empty statement
        // for a control other than the CCSA input and its button.
        ValidaCodigoExistente(
            QApplication::focusWidget(),
            [this](QObject *s, int tipo, QString &sql) { RetornaSQLLookup(s, tipo, sql); });
    } catch (const Exception &e) {
        // Returning before Grava leaves the record unsaved, so the user can correct the code and
        // save again.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    Cadastro()->Grava();
}

// Looks for the regime in emp before handing over to Exclui, so the user gets an explanation that
// names the company register.
void TFormRegTrib::tbExcluirClick(QObject *)
{
    // A closed or empty query has no current code to look up or delete.
    if (!QueryRegTrib->Active() || QueryRegTrib->IsEmpty())
        return;
    if (ExisteRegistroSQL(QStringLiteral("select * from emp where empregtribcod = :0"),
                          QueryRegTrib->FieldByName(QStringLiteral("regtribcod")).Value())) {
        MostraMensagem(QStringLiteral("Não é possivel excluir esse Regime de tributação pois já "
                                      "está sendo utilizado no Cadastro de Empresa"),
                       MENS_ADVERTENCIA);
        return;
    }
    Cadastro()->Exclui();
}
