/*
 * Builds the two cached datasets of a blind check, header and lines, and fills them from an
 * invoice's items. TServicoLancarEntradaCega::Executar() drives a local TDMEntrCega: it posts a
 * header, reads the code which that post assigned, appends one line per product and packaging, and
 * then writes both. The dataset events supply the defaults, the code, the audit columns and the
 * lines of the current header. Updates are cached, so a posted row stays in memory until
 * ApplyUpdates(), and the header must be posted before its code can go into the lines.
 */
#include "receiving/ServicoEntradaCega.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/EstadoLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

namespace {

// The columns written by the header's insert and update. entrcegaacao is not among them, which is
// why Executar() sets it with a statement of its own.
const QStringList ColunasCabecalho =
    QStringLiteral("entrcegacodigo entrceganfcod entrcegasta entrcegacadusuparcod "
                   "entrcegacadhorario entrcegaaltusuparcod entrcegaalthorario")
        .split(QLatin1Char(' '));
// The lines' select also brings prodes, uvedes and uvecodbar, which belong to the joined tables.
// They stay out of this list because each name here goes into the insert and update of entrcegai.
const QStringList ColunasLinha =
    QStringLiteral("entrcegaientrcegacodigo entrcegaiprocod entrcegaiuvecod entrcegaiqtdenf "
                   "entrcegaiqtdeconfer entrcegaiqtdedevol entrcegaiobs entrcegaicadusuparcod "
                   "entrcegaicadhorario entrcegaialtusuparcod entrcegaialthorario")
        .split(QLatin1Char(' '));

// insert of every column; update and delete by the key's old values.
void DefineGravacao(TUpdateSQL *us, const QString &tabela, const QStringList &colunas,
                    const QStringList &chave)
{
    // Each column gives a parameter of its own name and an assignment: "entrcegasta" becomes
    // ":entrcegasta" and "entrcegasta = :entrcegasta".
    QStringList parametros, atribuicoes, condicoes;
    for (const QString &c : colunas) {
        parametros << QLatin1Char(':') + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    // The key columns are assigned by the update too, so the condition needs their values from
    // before the edit. With the new values, a line whose packaging was changed would not find its
    // row.
    for (const QString &k : chave)
        condicoes << k + QStringLiteral(" = :OLD_") + k;
    us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                            colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
    us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                            condicoes.join(QStringLiteral(" and ")));
    us->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") +
                            condicoes.join(QStringLiteral(" and ")));
}

} // namespace

TDMEntrCega::TDMEntrCega(QObject *parent) : QObject(parent)
{
    DataModuleCreate();
}

void TDMEntrCega::DataModuleCreate()
{
    setObjectName(QString());
    QEntrCega = new TQuery(&dbvux(), this);
    QEntrCega->setObjectName(QStringLiteral("QEntrCega"));
    QEntrCega->SQL().SetText(QStringLiteral("select * from entrcega where entrcegacodigo = :0"));
    QEntrCega->SetCachedUpdates(true);
    UsEntrCega = new TUpdateSQL(this);
    UsEntrCega->setObjectName(QStringLiteral("UsEntrCega"));
    DefineGravacao(UsEntrCega, QStringLiteral("entrcega"), ColunasCabecalho,
                   {QStringLiteral("entrcegacodigo")});
    QEntrCega->SetUpdateObject(UsEntrCega);
    DsEntrCega = new TDataSource(this);
    DsEntrCega->SetDataSet(QEntrCega);
    DsEntrCega->SetAutoEdit(false);

    QEntrCegaI = new TQuery(&dbvux(), this);
    QEntrCegaI->setObjectName(QStringLiteral("QEntrCegaI"));
    QEntrCegaI->SQL().SetText(QStringLiteral(
        "select entrcegai.*,prodes,uvedes,uvecodbar from entrcegai join pro on procod = "
        "entrcegaiprocod join uve on uveprocod = entrcegaiprocod and uvecod = entrcegaiuvecod "
        "where entrcegaientrcegacodigo = :0"));
    QEntrCegaI->SetCachedUpdates(true);
    UsEntrCegaI = new TUpdateSQL(this);
    UsEntrCegaI->setObjectName(QStringLiteral("UsEntrCegaI"));
    // Keyed by check, product and packaging: one product may come in two packagings.
    DefineGravacao(UsEntrCegaI, QStringLiteral("entrcegai"), ColunasLinha,
                   {QStringLiteral("entrcegaientrcegacodigo"), QStringLiteral("entrcegaiprocod"),
                    QStringLiteral("entrcegaiuvecod")});
    QEntrCegaI->SetUpdateObject(UsEntrCegaI);
    DsEntrCegaI = new TDataSource(this);
    DsEntrCegaI->SetDataSet(QEntrCegaI);
    DsEntrCegaI->SetAutoEdit(false);

    // Neither query is opened here. Whoever uses the module sets parameter 0 and opens the header,
    // and from then on these handlers keep the lines in step.
    QEntrCega->OnNewRecord = [this](TDataSet &) { QEntrCegaNewRecord(); };
    QEntrCega->BeforePost = [this](TDataSet &) { QEntrCegaBeforePost(); };
    QEntrCega->AfterScroll = [this](TDataSet &) { QEntrCegaAfterScroll(); };
    QEntrCega->AfterDelete = [this](TDataSet &) { QEntrCegaAfterDelete(); };
    QEntrCegaI->OnNewRecord = [this](TDataSet &) { QEntrCegaINewRecord(); };
}

void TDMEntrCega::QEntrCegaNewRecord()
{
    // A provisional code: QEntrCegaBeforePost() replaces it with the sequence's value when the new
    // row is posted.
    QEntrCega->FieldByName(QStringLiteral("entrcegacodigo")).SetAsInteger(0);
    QEntrCega->FieldByName(QStringLiteral("entrcegasta")).SetAsString(QStringLiteral("P"));
    FocaCampoCodigo(&QEntrCega->FieldByName(QStringLiteral("entrcegasta")));
}

void TDMEntrCega::QEntrCegaBeforePost()
{
    // The checks come before the code is drawn, so a post refused here uses up no sequence number.
    VerificaCamposObrigatorios(*DsEntrCega);
    Validar::CampoPreenchidoMaiorQueZero(QEntrCega->FieldByName(QStringLiteral("entrceganfcod")),
                                         QStringLiteral("Informe a Nota de Entrada"));
    auto campo = [this](const char *nome) -> TField & {
        return QEntrCega->FieldByName(QString::fromLatin1(nome));
    };
    // An insert fills the creation columns and an edit the change columns, so editing a check
    // keeps its creator, creation time and code.
    if (QEntrCega->State() == dsInsert) {
        campo("entrcegacadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        campo("entrcegacadhorario").SetAsDateTime(DataHoraServidor());
        // PostgreSQL does not give a sequence value back on rollback, so a check that is posted
        // and then not saved leaves a gap in the codes.
        campo("entrcegacodigo")
            .SetValue(
                RetornaValorSQL(QStringLiteral("select nextval ('entrcega_entrcegacodigo_seq')")));
    } else if (QEntrCega->State() == dsEdit) {
        campo("entrcegaaltusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        campo("entrcegaalthorario").SetAsDateTime(DataHoraServidor());
    }
}

void TDMEntrCega::QEntrCegaAfterScroll()
{
    // Controls stay disabled while the lines are closed and reopened for the new header code, so
    // that bound controls do not show the moment in between.
    QEntrCegaI->DisableControls();
    QEntrCegaI->Close();
    QEntrCegaI->Params()[0].SetValue(
        QEntrCega->FieldByName(QStringLiteral("entrcegacodigo")).Value());
    QEntrCegaI->Open();
    QEntrCegaI->EnableControls();
}

void TDMEntrCega::QEntrCegaAfterDelete()
{
    // A deleted header goes to the database at once, whereas inserts and edits wait for the
    // caller's ApplyUpdates().
    QEntrCega->ApplyUpdates();
    QEntrCega->CommitUpdates();
}

void TDMEntrCega::QEntrCegaINewRecord()
{
    for (const char *c : {"entrcegaiqtdenf", "entrcegaiqtdeconfer", "entrcegaiqtdedevol"})
        QEntrCegaI->FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
}

// Both datasets are prepared in memory first, and the transaction is opened just for the writes at
// the end.
void TServicoLancarEntradaCega::Executar()
{
    TDMEntrCega dm;
    // Code 0 serves to open the query with its fields ready for the new row, not to load an
    // existing check.
    dm.QEntrCega->Params()[0].SetAsInteger(0);
    dm.QEntrCega->Open();
    dm.QEntrCega->Insert();
    dm.QEntrCega->FieldByName(QStringLiteral("entrceganfcod")).SetAsInteger(nfcod_);
    dm.QEntrCega->Post();
    // Readable only after Post(), since the sequence value is assigned in QEntrCegaBeforePost().
    const int codigo = dm.QEntrCega->FieldByName(QStringLiteral("entrcegacodigo")).AsInteger();
    dm.QEntrCegaI->Params()[0].SetAsInteger(0);
    dm.QEntrCegaI->Open();
    auto itens = AbreConsultaSQL(
        // Lines of one product and packaging are counted together: one line with their sum.
        QStringLiteral("select nfiprocod,nfiuvecod,sum(nfiqtde) from nfi where nfinfcod = :0 "
                       "group by nfiprocod,nfiuvecod order by min(nfiseq)"),
        nfcod_);
    // Read once, so the lines of one check share the same creation time.
    const QDateTime agora = DataHoraServidor();
    for (; !itens->Eof(); itens->Next()) {
        dm.QEntrCegaI->Append();
        auto linha = [&dm](const char *nome) -> TField & {
            return dm.QEntrCegaI->FieldByName(QString::fromLatin1(nome));
        };
        linha("entrcegaientrcegacodigo").SetAsInteger(codigo);
        linha("entrcegaicadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        linha("entrcegaicadhorario").SetAsDateTime(agora);
        linha("entrcegaiprocod").SetValue(itens->Fields(0).Value());
        linha("entrcegaiuvecod").SetValue(itens->Fields(1).Value());
        // The summed quantity: two invoice lines of the same product and packaging with 5 and 7
        // give one line of 12, placed by the lower nfiseq. Two separate lines would share the key
        // that updates and deletes go by.
        linha("entrcegaiqtdenf").SetValue(itens->Fields(2).Value());
        linha("entrcegaiqtdeconfer").SetAsFloat(0);
        dm.QEntrCegaI->Post();
    }
    TEscopoTransacao transacao(this);
    // The header is written before the lines, which carry its code.
    dm.QEntrCega->ApplyUpdates();
    dm.QEntrCegaI->ApplyUpdates();
    // This needs the header row to be in the database already, so it follows the ApplyUpdates()
    // calls, inside the same transaction.
    ExecutaSQL(QStringLiteral("update entrcega set entrcegaacao = :0 where entrcegacodigo = :1"),
               VarArrayOf({AcaoCriacao, codigo}));
    transacao.Confirmar();
}
