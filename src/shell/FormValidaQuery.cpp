/*
 * Runs a typed SQL statement on the shared connection and shows the result in a read-only grid,
 * with a transaction wrapped around each run. The Selecionar button hands the memo text to
 * ExecutaInstrucao, which opens it through QConsulta; the grid follows that query through
 * DsConsulta, and the export button uses the same query. After a run the server itself is asked
 * whether the transaction wrote anything, so the SQL text is never parsed to find out. Access is
 * checked twice, when the form is shown and again before each statement.
 */
#include "shell/FormValidaQuery.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/PgLink.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormValidaQuery> FormValidaQuery;

namespace {

// True when the open transaction of the connection has written anything: the server assigns
// a transaction id at the first write (rows, tables, sequences created), never for reads.
// A transaction that failed (or a connection that is gone) has nothing to keep.
bool TransacaoGravouDados(TDatabase &banco)
{
    // The handle is tested first because the status call needs a connection. Only an idle, healthy
    // transaction block passes: in a failed one the server would refuse the query below as well.
    if (!banco.Handle() || PQtransactionStatus(banco.Handle()) != PQTRANS_INTRANS)
        return false;
    TQuery consulta(&banco);
    // This function returns null while no id is assigned and does not assign one itself, so asking
    // does not make a read-only transaction look like a writing one.
    consulta.SQL().SetText(QStringLiteral("select txid_current_if_assigned() is not null"));
    consulta.Open();
    return consulta.Fields(0).AsBoolean();
}

// Whether the user keeps what the statement wrote.
bool ConfirmaGravacao(bool retornouRegistros)
{
    // The wording depends on how the caller got here: true after Open succeeded, false after it
    // raised an exception although data had been written.
    const QString texto =
        retornouRegistros
            ? QStringLiteral("A instrução alterou dados do banco de dados.\r\n"
                             "Deseja gravar as alterações?")
            : QStringLiteral("A instrução não retornou registros e alterou dados do banco "
                             "de dados.\r\nDeseja gravar as alterações?");
    // Any answer other than Yes, such as closing the message, counts as a refusal and leads to a
    // rollback.
    return MostraMensagem(texto, MENS_CONFIRMACAO) == mrYes;
}

} // namespace

TFormValidaQuery::TFormValidaQuery(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormValidaQuery"));
    SetCaption(QStringLiteral("Valida Query"));
    resize(760, 520);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("VALIDA QUERY [v20.08.26.01]"));
    AdicionaBarraTopo(PanelTitulo);

    // The query is bound to the shared connection here; ExecutaInstrucao later takes the database
    // from the query, so its transaction checks look at the connection the statement will use.
    QConsulta = new TQuery(&dbvux(), this);
    QConsulta->setObjectName(QStringLiteral("QConsulta"));
    QConsulta->SetCachedUpdates(true);
    DsConsulta = new TDataSource(this);
    DsConsulta->setObjectName(QStringLiteral("DsConsulta"));
    DsConsulta->SetDataSet(QConsulta);

    auto *layout = new QVBoxLayout(Cliente());
    MemoSQL = new TMemo(Cliente());
    MemoSQL->SetName(QStringLiteral("MemoSQL"));
    MemoSQL->SetScrollBars(ssBoth);
    MemoSQL->SetWordWrap(false);
    QFont fonteSQL(QStringLiteral("Courier New"));
    fonteSQL.setStyleHint(QFont::Monospace);
    MemoSQL->setFont(fonteSQL);
    // The stretch factors 2 here and 3 for the grid share the height about two to three; the
    // button row between them has none.
    layout->addWidget(MemoSQL, 2);

    auto *botoes = new QHBoxLayout;
    bbSelecionar = new TBitBtn(QStringLiteral("&Selecionar"), Cliente());
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbExportar = new TBitBtn(QStringLiteral("&Exportar"), Cliente());
    bbExportar->SetName(QStringLiteral("bbExportar"));
    botoes->addWidget(bbSelecionar);
    botoes->addWidget(bbExportar);
    botoes->addStretch(1);
    layout->addLayout(botoes);

    DBGridConsulta = new TDBGrid(Cliente());
    DBGridConsulta->SetName(QStringLiteral("DBGridConsulta"));
    DBGridConsulta->SetDataSource(DsConsulta);
    DBGridConsulta->SetReadOnly(true);
    layout->addWidget(DBGridConsulta, 3);

    bbSelecionar->OnClick = [this](QObject *s) { bbSelecionarClick(s); };
    bbExportar->OnClick = [this](QObject *s) { bbExportarClick(s); };
}

TFormValidaQuery::~TFormValidaQuery() = default;

// 5 March 2024 at 14:07:09 gives "Valida Query 05-03-2024 140709" in the desktop folder. The time
// has no colons, which Windows does not accept in file names.
QString TFormValidaQuery::NomeArquivoExportacao(const QDateTime &momento)
{
    return QDir(PastaDesktop())
        .filePath(QStringLiteral("Valida Query ") +
                  momento.toString(QStringLiteral("dd-MM-yyyy hhmmss")));
}

bool TFormValidaQuery::AcessoPermitido()
{
    // The support login passes without its rights being looked up. For other logins one of the
    // three flags is enough.
    if (UsuarioSuporte())
        return true;
    const TPrivilegiosTela direitos = PrivilegiosTela(QStringLiteral("formvalidaquery"));
    return direitos.Incluir || direitos.Alterar || direitos.Excluir;
}

namespace {
// Shared by the message in FormShow and the exception in ExecutaInstrucao. The accented text is
// held as UTF-8 bytes, so both convert it with fromUtf8.
const char *const SemPermissao = "Usuário sem permissão para acessar a tela Valida Query.";
}

void TFormValidaQuery::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    if (AcessoPermitido())
        return;
    bbSelecionar->SetEnabled(false);
    bbExportar->SetEnabled(false);
    MemoSQL->SetReadOnly(true);
    MostraMensagem(QString::fromUtf8(SemPermissao), MENS_ADVERTENCIA);
    // Close is posted to the event loop instead of being called here, because the form is still in
    // the middle of being shown. The guarded pointer turns null if the form is destroyed before
    // the posted call runs.
    QPointer<TFormValidaQuery> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->Close();
        },
        Qt::QueuedConnection);
}

void TFormValidaQuery::ExecutaInstrucao(const QString &sql)
{
    // Checked again here because the method is public and can be called without the form having
    // been shown.
    if (!AcessoPermitido())
        throw Exception(QString::fromUtf8(SemPermissao));
    // The previous result is closed before the text is replaced, so after a refused run the grid
    // does not go on showing rows of an earlier statement.
    QConsulta->Close();
    QConsulta->SQL().SetText(sql);
    TDatabase &banco = *QConsulta->Database();
    if (banco.InTransaction()) {
        // Inside somebody else's transaction the statement could be neither undone alone nor
        // kept alone.
        throw Exception(QStringLiteral("Há uma transação em andamento nesta conexão; a "
                                       "instrução não foi executada."));
    }
    TEscopoTransacao transacao(this);
    // The scope must have started a transaction, and on the same database as the query. One opened
    // on another connection would not cover the statement, and rolling it back would undo nothing.
    if (!transacao.Iniciou() || TControleTransacao::Banco() != &banco)
        throw Exception(QStringLiteral("Não foi possível iniciar a transação da instrução."));
    try {
        // The hourglass lives only inside the try block, so it is gone before either confirmation
        // question appears.
        THourglass ampulheta;
        QConsulta->Open();
    } catch (const Exception &) {
        // A statement the server refused leaves nothing to keep (the scope rolls back); one
        // that ran without returning rows may have written.
        if (!TransacaoGravouDados(banco))
            throw;
        if (ConfirmaGravacao(false))
            transacao.Confirmar();
        else
            transacao.Cancelar();
        // The exception is swallowed on purpose: the statement ran and the user has decided about
        // its changes, so there is no error left to report.
        return;
    }
    // The question is asked only when something was written. A plain select goes straight to
    // Cancelar, which ends the transaction with nothing lost.
    if (TransacaoGravouDados(banco) && ConfirmaGravacao(true))
        transacao.Confirmar();
    else
        transacao.Cancelar();
}

void TFormValidaQuery::bbSelecionarClick(QObject *)
{
    ExecutaInstrucao(MemoSQL->Text());
}

void TFormValidaQuery::bbExportarClick(QObject *)
{
    // Passes on the query as the last run left it; text typed into the memo since then is not
    // used. The name takes its time from the server, not from the workstation.
    ExportaParaArquivo(*QConsulta, NomeArquivoExportacao(DataHoraServidor()));
}
