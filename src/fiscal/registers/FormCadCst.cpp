/*
 * Edits one row of cst, with the description kept apart from the bound fields: it sits in a plain
 * memo that a TMemoCRUD loads and saves by cstcod. Scrolling and cancelling reload the memo, and a
 * change of state locks or unlocks it. A post first completes the row in QueryCSTBeforePost and
 * then runs the register's own handler; the memo's text is saved through AoGravar. The order in
 * the constructor matters: the widgets must exist before the TMemoCRUD, and the register's events
 * must be linked before the handlers that build on them.
 */
#include "fiscal/registers/FormCadCst.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/MemoCRUD.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormCadCst> FormCadCst;

TFormCadCst::TFormCadCst(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormCadCst"));
    SetCaption(QStringLiteral("Manutenção de C.S.T - Código de Substituição Tributária"));
    resize(600, 360);

    QueryCST = new TQuery(&dbvux(), this);
    QueryCST->setObjectName(QStringLiteral("QueryCST"));
    QueryCST->SQL().SetText(QStringLiteral("select * from cst where cstid = :0"));
    QueryCST->AddField(QStringLiteral("cstid"), ftInteger);
    QueryCST->AddField(QStringLiteral("cstcod"), ftString, 3)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetRequired(true);
    QueryCST->AddField(QStringLiteral("csttributacao"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryCST->AddField(QStringLiteral("cstorigem"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Origem"));
    QueryCST->SetCachedUpdates(true);

    // The insert and update statements are rebuilt from the changed fields before each post.
    UsCST = new TUpdateSQL(this);
    UsCST->setObjectName(QStringLiteral("UsCST"));
    UsCST->InsertSQL().SetText(
        QStringLiteral("insert into cst (cstid, cstcod, csttributacao, cstorigem) values "
                       "(:cstid, :cstcod, :csttributacao, :cstorigem)"));
    // The row is opened by cstid but written by the code it was read with, so an edited cstcod
    // still finds its row.
    UsCST->ModifySQL().SetText(QStringLiteral(
        "update cst set cstcod = :cstcod, csttributacao = :csttributacao, cstorigem = "
        ":cstorigem where cstcod = :OLD_cstcod"));
    UsCST->DeleteSQL().SetText(QStringLiteral("delete from cst where cstcod = :OLD_cstcod"));
    QueryCST->SetUpdateObject(UsCST);

    DsCST = CriaFonteCadastro(this, QStringLiteral("DsCST"), QueryCST);

    TConfiguracao c;
    c.Titulo = QStringLiteral("Cadastro de CST");
    c.PainelCodigo = pcNenhum;
    c.ContextoAjuda = 29;
    c.CampoChave = QStringLiteral("cstid");
    c.CampoDescricao = QStringLiteral("csttributacao");
    c.ObjetoExclusao = QStringLiteral("o Código de Substituição Tributária");
    // The cast cuts the description to 200 characters for the filter as well as for the display,
    // so a word that stands further on is not found by the search.
    c.SQLBusca = QStringLiteral(
        "select cstid, cstcod as Cod, Cast(csttributacao as varchar(200)) as Descrição from cst "
        "where Cast(csttributacao as varchar(200)) like :0 order by cstid");
    c.CampoFocoBusca = QStringLiteral("cstid");
    c.TituloListagem = QStringLiteral("Códigos de Substituição tributária");
    c.SQLListagem = QStringLiteral("select cstcod,csttributacao from cst order by csttributacao");
    Configura(QueryCST, DsCST, c);

    MontaTela();
    // Has to follow MontaTela, which creates the memo. The code field is passed by address, so the
    // field must outlive this object; its value identifies the row, as :1 in the update and :0 in
    // the select.
    descricao_ = std::make_unique<TMemoCRUD>(
        MemoDescricao, QStringLiteral("update cst set csttributacao = :0 where cstcod = :1"),
        QStringLiteral("Select csttributacao from cst where cstcod = :0"),
        &QueryCST->FieldByName(QStringLiteral("cstcod")));

    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("cst");
    // The key here is the typed code, not the cstid of the settings above, and the message for a
    // repeated key speaks of that code. No sequence is named, because the code is typed and cstid
    // gets its number in QueryCSTBeforePost.
    tabela.Chave = QStringLiteral("cstcod");
    tabela.PrimeiroCampo = QStringLiteral("cstcod");
    tabela.MensagemChaveRepetida =
        QStringLiteral("Código de Substituição tributária já cadastrado.");
    tabela.AoGravar = [this](TDataSet &, bool) { GravaDescricao(); };
    LigaEventosTabelaSimples(this, QueryCST, DsCST, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });

    // Ahead of the register's checks and statements: the row takes what the save needs.
    const TDataSetNotifyEvent gravacao = QueryCST->BeforePost;
    QueryCST->BeforePost = {this, [this, gravacao](TDataSet &d) {
                                QueryCSTBeforePost(d);
                                gravacao(d);
                            }};
    EncadeiaEvento(this, QueryCST->AfterScroll, [this](TDataSet &) { CarregaDescricao(); });
    // A cancel restores the fields of the row, but the memo is not bound to them and would go on
    // showing the discarded text.
    EncadeiaEvento(this, QueryCST->AfterCancel, [this](TDataSet &) { CarregaDescricao(); });
    EncadeiaEvento(this, DsCST->OnStateChange, [this](QObject *s) { DsCSTStateChange(s); });
    // Called once by hand, because the handler has only just been linked and the memo needs its
    // read-only setting before the first change of state.
    DsCSTStateChange(DsCST);
}

// The unique_ptr needs the full type of TMemoCRUD to delete it, and that type is included here.
TFormCadCst::~TFormCadCst() = default;

void TFormCadCst::MontaTela()
{
    auto *grade = new QGridLayout(Cliente());
    GroupBoxCodigo = new TGroupBox(QStringLiteral("Código"), Cliente());
    GroupBoxCodigo->SetName(QStringLiteral("GroupBoxCodigo"));
    auto *layoutCodigo = new QVBoxLayout(GroupBoxCodigo);
    DBEditCstCod = new TDBEdit(GroupBoxCodigo);
    DBEditCstCod->SetName(QStringLiteral("DBEditCstCod"));
    DBEditCstCod->SetDataSource(DsCST);
    DBEditCstCod->SetDataField(QStringLiteral("cstcod"));
    DBEditCstCod->SetMaxLength(3);
    DBEditCstCod->setMaximumWidth(60);
    layoutCodigo->addWidget(DBEditCstCod);
    grade->addWidget(GroupBoxCodigo, 0, 0, Qt::AlignLeft);

    GroupBoxDescricao = new TGroupBox(QStringLiteral("Descrição"), Cliente());
    GroupBoxDescricao->SetName(QStringLiteral("GroupBoxDescricao"));
    auto *layoutDescricao = new QVBoxLayout(GroupBoxDescricao);
    // A plain memo without a data source: typing in it changes no field and does not put the
    // dataset in edit.
    MemoDescricao = new TMemo(GroupBoxDescricao);
    MemoDescricao->SetName(QStringLiteral("MemoDescricao"));
    MemoDescricao->SetScrollBars(ssVertical);
    layoutDescricao->addWidget(MemoDescricao);
    grade->addWidget(GroupBoxDescricao, 1, 0);
    grade->setRowStretch(1, 1);

    TCompCtrl::Cria(DBEditCstCod);
    TCompCtrl::Cria(MemoDescricao);
}

void TFormCadCst::CarregaDescricao()
{
    const TField &codigo = QueryCST->FieldByName(QStringLiteral("cstcod"));
    bool numero = false;
    const int valor = codigo.AsString().trimmed().toInt(&numero);
    // A code that reads as zero counts as no code, so "0" and "000" clear the memo. "060" reads as
    // 60 and loads, and so does a code with letters, for which the conversion fails and numero
    // stays false.
    if (QueryCST->Active() && !codigo.IsNull() && !(numero && valor == 0))
        descricao_->Carregar();
    else
        descricao_->Limpar();
}

void TFormCadCst::GravaDescricao()
{
    // The update finds its row by code, so a new row has to be in the table before this runs;
    // otherwise it would change nothing.
    descricao_->Gravar();
}

QString TFormCadCst::TextoDescricao() const
{
    return descricao_->TextoCarregado();
}

void TFormCadCst::QueryCSTBeforePost(TDataSet &dataSet)
{
    TField &origem = dataSet.FieldByName(QStringLiteral("cstorigem"));
    if (origem.IsNull())
        origem.SetAsString(QString());
    TField &tributacao = dataSet.FieldByName(QStringLiteral("csttributacao"));
    // Only an empty field takes the memo's text, as on a new row. A description already in the row
    // is left alone here, and changes typed in the memo are saved by GravaDescricao.
    if (tributacao.AsString().isEmpty())
        tributacao.SetAsString(MemoDescricao->Text());
    // The row's number is drawn from the table's own series, so the screen keeps it (a retried
    // save keeps the number it drew).
    TField &id = dataSet.FieldByName(QStringLiteral("cstid"));
    // pg_get_serial_sequence finds the sequence from the table and column, so its name is not
    // fixed here. PostgreSQL does not take nextval back on a rollback, so an abandoned save leaves
    // a gap in the numbers.
    if (id.IsNull())
        id.SetValue(RetornaValorSQL(
            QStringLiteral("select nextval(pg_get_serial_sequence('cst', 'cstid'))")));
}

void TFormCadCst::DsCSTStateChange(QObject *)
{
    const TDataSetState estado = QueryCST->State();
    // The memo does not follow the dataset by itself, so it is opened for typing only in insert
    // and edit. Otherwise text could be typed while there is no pending row to save it with.
    MemoDescricao->SetReadOnly(estado != dsInsert && estado != dsEdit);
}
