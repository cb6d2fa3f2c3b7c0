/*
 * Builds the register of sales order discounts on top of the generic single-table form. The
 * constructor does nearly all the work: it describes the table, searches and deletion check to the
 * base class, lays out the fields, attaches the code lookups and then wraps the dataset events
 * with the rules of the data module. After that the form only reacts: moving to another row
 * refreshes the three descriptions, and a change of dataset state switches the lookup buttons. The
 * query and data source of the data module are shared by the base class, the edits and the event
 * handlers, so they must exist before anything else is set up.
 */
#include "sales/FormDescPV.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "sales/DMDescPV.h"

#include <QGridLayout>

// A QPointer turns null by itself when the form is destroyed, so testing it tells whether the
// instance still exists.
QPointer<TFormDescPV> FormDescPV;

TFormDescPV::TFormDescPV(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormDescPV"));
    SetCaption(QStringLiteral("Desconto de Pedido de Venda"));
    resize(640, 260);

    DMDescPV = new TDMDescPV(this);
    TQuery *q = DMDescPV->QueryDescPV;
    TDataSource *ds = DMDescPV->DsDescPV;

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("DESCONTO DE PEDIDO DE VENDA [v25.09.17.01]");
    configuracao.DicaListagem = QStringLiteral("Listagem de Descontos de Pedido de Venda");
    configuracao.CampoChave = QStringLiteral("descpvcod");
    configuracao.CampoDescricao = QStringLiteral("descpvcliparcod");
    configuracao.ObjetoExclusao = QStringLiteral("o Desconto do Pedido");
    // The query returns a row only when the discount is no longer 'D'. A null status becomes an
    // empty text and therefore counts as used, matching the "Utilizado" branch of the search
    // below.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select descpvcod from descontopv where descpvcod = :0 and "
                        "coalesce(descpvsta, '') <> 'D'"),
         QStringLiteral("Exclusão Rejeitada. Este Desconto já foi utilizado em pedido de venda!")}};
    // The code is cast to text because the search compares it with like. Left joins keep a
    // discount in the list even when its client, representative or plan has no matching row; the
    // description then comes out null.
    configuracao.SQLBusca = QStringLiteral(
        "select d.descpvcod as Código, d.descpvperc as \"% Desconto\", case when d.descpvsta = "
        "'D' then 'Disponível' else 'Utilizado' end as Situação, d.descpvcliparcod as "
        "\"Cód.Cliente\", cli.pardes as Cliente, d.descpvrcaparcod as \"Cód.RCA\", rca.pardes as "
        "RCA, d.descpvplpgcod as \"Cód.Plano\", plpg.plpgdes as Plano from descontopv d left join "
        "par cli on cli.parcod = d.descpvcliparcod left join par rca on rca.parcod = "
        "d.descpvrcaparcod left join plpg on plpg.plpgcod = d.descpvplpgcod where "
        "cast(d.descpvcod as varchar(20)) like :0 order by d.descpvcod");
    configuracao.CampoFocoBusca = QStringLiteral("descpvrcaparcod");
    configuracao.TituloListagem = QStringLiteral("Descontos de Pedido de Venda");
    configuracao.SQLListagem = QStringLiteral(
        "select d.descpvcod, d.descpvperc, cli.pardes from descontopv d left join par cli on "
        "cli.parcod = d.descpvcliparcod order by d.descpvcod");
    Configura(q, ds, configuracao);

    auto *grade = new QGridLayout(Cliente());
    int linha = 0;
    // Adds one row to the grid and moves linha on, so the order of the calls is the order on
    // screen. The control names derive from nome: "RCA" gives LabelRCA, DBEditRCA, bbRCA and
    // EditRCADes. A null botao means a plain field without lookup; descricao is dereferenced only
    // along with botao, so both must be given or both left null.
    auto campo = [&](const QString &rotulo, const QString &nome, const QString &campoDados,
                     TLabel *&label, TDBEdit *&edit, TEdit **descricao, TSpeedButton **botao) {
        label = new TLabel(rotulo, Cliente());
        label->SetName(QStringLiteral("Label") + nome);
        grade->addWidget(label, linha, 0);
        edit = new TDBEdit(Cliente());
        edit->SetName(QStringLiteral("DBEdit") + nome);
        edit->SetDataSource(ds);
        edit->SetDataField(campoDados);
        edit->setMaximumWidth(90);
        grade->addWidget(edit, linha, 1);
        if (botao) {
            *botao = new TSpeedButton(Cliente());
            (*botao)->SetName(QStringLiteral("bb") + nome);
            (*botao)->setText(QStringLiteral("..."));
            grade->addWidget(*botao, linha, 2);
            *descricao = new TEdit(Cliente());
            (*descricao)->SetName(QStringLiteral("Edit") + nome + QStringLiteral("Des"));
            (*descricao)->SetReadOnly(true);
            (*descricao)->SetTabStop(false);
            grade->addWidget(*descricao, linha, 3);
        }
        edit->OnEnter = [](QObject *s) { DestacaControle(s); };
        ++linha;
    };
    campo(QStringLiteral("RCA"), QStringLiteral("RCA"), QStringLiteral("descpvrcaparcod"), LabelRCA,
          DBEditRCA, &EditRCADes, &bbRCA);
    campo(QStringLiteral("Cliente"), QStringLiteral("Cliente"), QStringLiteral("descpvcliparcod"),
          LabelCliente, DBEditCliente, &EditClienteDes, &bbCliente);
    campo(QStringLiteral("Plano"), QStringLiteral("Plano"), QStringLiteral("descpvplpgcod"),
          LabelPlano, DBEditPlano, &EditPlanoDes, &bbPlano);
    campo(QStringLiteral("% Desconto"), QStringLiteral("Perc"), QStringLiteral("descpvperc"),
          LabelPerc, DBEditPerc, nullptr, nullptr);
    TDBEdit *perc = DBEditPerc;
    // The decimal filter is skipped when RecusaSinalNegativo returns true for the key. The edit is
    // captured through a local copy because the filter needs the text already typed.
    DBEditPerc->OnKeyPress = [perc](QObject *, QChar &k) {
        if (!RecusaSinalNegativo(k))
            FiltraTeclaDecimal(k, perc->Text(), false, false);
    };
    grade->setColumnStretch(3, 1);
    // After the four fields linha is 4, the first empty row, which takes the spare height and
    // keeps the fields at the top.
    grade->setRowStretch(linha, 1);

    // One handler serves the three lookups; MontaSQLLookup tells them apart by the sender.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(DBEditRCA, {EditRCADes}, bbRCA, sql);
    TCriadorLookup::Create(DBEditCliente, {EditClienteDes}, bbCliente, sql);
    TCriadorLookup::Create(DBEditPlano, {EditPlanoDes}, bbPlano, sql);

    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("descontopv");
    tabela.Chave = QStringLiteral("descpvcod");
    tabela.Sequencia = QStringLiteral("descontopv_descpvcod_seq");
    tabela.PrimeiroCampo = QStringLiteral("descpvrcaparcod");
    // Must come before the wrapping below, which saves the handlers found on the query and data
    // source and calls them from the new ones. Called afterwards, it could replace the wrappers
    // and lose the rules of the data module.
    LigaEventosTabelaSimples(this, q, ds, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });

    // The register's own rules run before the common ones.
    TDMDescPV *dm = DMDescPV;
    // For a new record the order is the reverse of the other events: the common handler runs
    // first, so where both set a field, the value from the data module is the one that stays.
    auto novo = q->OnNewRecord;
    q->OnNewRecord = {this, [dm, novo](TDataSet &d) {
                          if (novo)
                              novo(d);
                          dm->QueryDescPVNewRecord(d);
                      }};
    // The previous handler is copied before the assignment; calling q->BeforeEdit from inside the
    // new one would recurse. An exception from the data module's rule keeps the common handler
    // from running, and the same holds for posting and deleting below.
    auto antesEditar = q->BeforeEdit;
    q->BeforeEdit = {this, [dm, antesEditar](TDataSet &d) {
                         dm->QueryDescPVBeforeEdit(d);
                         if (antesEditar)
                             antesEditar(d);
                     }};
    auto antesGravar = q->BeforePost;
    q->BeforePost = {this, [dm, antesGravar](TDataSet &d) {
                         dm->QueryDescPVBeforePost(d);
                         if (antesGravar)
                             antesGravar(d);
                     }};
    auto antesExcluir = q->BeforeDelete;
    q->BeforeDelete = {this, [dm, antesExcluir](TDataSet &d) {
                           dm->QueryDescPVBeforeDelete(d);
                           if (antesExcluir)
                               antesExcluir(d);
                       }};
    // The descriptions are not dataset fields, so they have to be read again each time the current
    // row changes.
    auto aposRolar = q->AfterScroll;
    q->AfterScroll = {this, [this, aposRolar](TDataSet &d) {
                          if (aposRolar)
                              aposRolar(d);
                          AtualizaDescricoes();
                      }};
    auto estado = ds->OnStateChange;
    ds->OnStateChange = {this, [this, estado](QObject *s) {
                             if (estado)
                                 estado(s);
                             AtualizaBotoes();
                         }};
    // No state change may have happened yet, so the buttons are set once by hand to match the
    // initial state.
    AtualizaBotoes();
}

TFormDescPV::~TFormDescPV() = default;

// With tipo 1 the query takes an exact code and returns just the description; with another value
// it lists code and description for a like pattern on the description. The edit and its button are
// treated alike, and an unknown sender leaves sql untouched. Representatives and clients must be
// active ('A') and present in their own table besides par; plans have no such filter.
void TFormDescPV::MontaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    if (sender == DBEditRCA || sender == bbRCA)
        sql = codigo ? QStringLiteral("select pardes from par join rca on rcaparcod = parcod "
                                      "where parcod = :0 and parsit = 'A'")
                     : QStringLiteral("select parcod as Código, pardes as Descrição from par "
                                      "join rca on rcaparcod = parcod where pardes like :0 and "
                                      "parsit = 'A' order by pardes");
    else if (sender == DBEditCliente || sender == bbCliente)
        sql = codigo ? QStringLiteral("select pardes from par join cli on cliparcod = parcod "
                                      "where parcod = :0 and parsit = 'A'")
                     : QStringLiteral("select parcod as Código, pardes as Descrição from par "
                                      "join cli on cliparcod = parcod where pardes like :0 and "
                                      "parsit = 'A' order by pardes");
    else if (sender == DBEditPlano || sender == bbPlano)
        sql = codigo ? QStringLiteral("select plpgdes from plpg where plpgcod = :0")
                     : QStringLiteral("select plpgcod as Código, plpgdes as Descrição from plpg "
                                      "where plpgdes like :0 order by plpgdes");
}

// Unlike the lookups, these queries do not ask for an active partner, so an old discount still
// shows the name of a client or representative deactivated since.
void TFormDescPV::AtualizaDescricoes()
{
    TDataSet *d = DMDescPV->QueryDescPV;
    // With no rows there is no code to look up: the description is blank and no query runs.
    auto descricao = [d](const QString &campo, const QString &sql) {
        return d->IsEmpty() ? QString()
                            : RetornaValorSQL(sql, d->FieldByName(campo).Value()).AsString();
    };
    EditRCADes->SetText(descricao(QStringLiteral("descpvrcaparcod"),
                                  QStringLiteral("select pardes from par where parcod = :0")));
    EditClienteDes->SetText(descricao(QStringLiteral("descpvcliparcod"),
                                      QStringLiteral("select pardes from par where parcod = :0")));
    EditPlanoDes->SetText(descricao(QStringLiteral("descpvplpgcod"),
                                    QStringLiteral("select plpgdes from plpg where plpgcod = :0")));
}

void TFormDescPV::AtualizaBotoes()
{
    const TDataSetState s = DMDescPV->QueryDescPV->State();
    // Only the buttons are switched here; the edits are left alone.
    const bool editando = s == dsInsert || s == dsEdit;
    bbRCA->SetEnabled(editando);
    bbCliente->SetEnabled(editando);
    bbPlano->SetEnabled(editando);
}
