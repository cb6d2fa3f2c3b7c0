/*
 * Shows the pending invoices in a grid, runs the sending cycle on a timer and offers the manual
 * commands on a toolbar. The timer and the command buttons share dm_ and its component, so
 * emExecucao_ lets only one of them work at a time, with the timer off meanwhile. Both end by
 * calling AtualizarLista, which rereads the grid from the database. While they work, dm_ reports
 * back through the IObserverNFE methods at the end, which mostly write to MemoLog. Commands show
 * their errors in a message, whereas the timer's errors go to the log so that an unattended window
 * keeps cycling.
 */
#include "invoicing/nfe/FormEnvioNFe.h"
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/EnvioNFe.h"
#include "invoicing/nfe/RotinasNFe.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "documents/nfe/component/FisNFe.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolBar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Must stay equal to the 'X' that TextoSQLPendentes writes in the "check" column.
const QString MarcaEnvioNFe = QStringLiteral("X");

// Folder names on disk, indexed by month minus one: March is entry 2, "Março". Changing a spelling
// would stop tbImprimirDANFEClick from finding the stored files.
const QStringList kMesesEnvio = {
    QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
    QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
    QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
    QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};

// The comparison is exact, including case, and a status not listed here falls through to red, so
// an unknown answer stands out as a failure.
QString CorDoStatusEnvio(const QString &status)
{
    if (status == u"confirmada" || status == u"confirmada no DPEC")
        return QStringLiteral("#1b7f2a");
    if (status == u"cancelada")
        return QStringLiteral("#b36b00");
    return QStringLiteral("#c0392b");
}

} // namespace

TFormEnvioNFe::TFormEnvioNFe(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormEnvioNFe"));
    SetCaption(QStringLiteral("Envio de NF-e"));
    resize(1000, 640);

    dm_ = std::make_unique<TDMNFe>();
    // From here on dm_ calls this window back with its messages and results.
    dm_->DefinirTela(this);
    // TEnvioNFe keeps a reference to dm_, so it is created after it and destroyed before it.
    envio_ = std::make_unique<TEnvioNFe>(*dm_);

    TIniFile ini(TDMNFe::ArquivoIni());
    bool ok = false;
    const int segundos =
        ini.ReadString(QStringLiteral("Envio"), QStringLiteral("Intervalo"), QStringLiteral("30"))
            .trimmed()
            .toInt(&ok);
    // Text that is not a number, zero and negative values all fall back to 30 seconds: "45" gives
    // 45, while "abc" and "0" give 30.
    intervalo_ = ok && segundos > 0 ? segundos : 30;

    QNotas = new TQuery(&dbvux(), this);
    QNotas->setObjectName(QStringLiteral("QNotas"));
    QNotas->SetCachedUpdates(true); // the marks live in the cache only
    // The same SQL the sender uses, so the grid and the cycle agree on what is pending. Its
    // parameters are set in AtualizarLista, which is why the query is not opened yet.
    QNotas->SQL().SetText(TEnvioNFe::TextoSQLPendentes());
    // Abort cancels the insertion, so no blank row can enter a list that only mirrors the
    // database.
    QNotas->BeforeInsert = [](TDataSet &) { Abort(); };
    DsNotas = new TDataSource(this);
    DsNotas->setObjectName(QStringLiteral("DsNotas"));
    DsNotas->SetDataSet(QNotas);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(140);
    ToolBar1->SetButtonHeight(36);
    tbEnviar = ToolBar1->AddButton(QStringLiteral("tbEnviar"), QStringLiteral("Enviar"));
    tbConsultar = ToolBar1->AddButton(QStringLiteral("tbConsultar"), QStringLiteral("Consultar"));
    tbImprimirDANFE =
        ToolBar1->AddButton(QStringLiteral("tbImprimirDANFE"), QStringLiteral("Imprimir DANFE"));
    tbInutilizar =
        ToolBar1->AddButton(QStringLiteral("tbInutilizar"), QStringLiteral("Inutilizar"));
    tbCancelarReceita = ToolBar1->AddButton(QStringLiteral("tbCancelarReceita"),
                                            QStringLiteral("Cancelar na receita"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);

    auto *coluna = new QVBoxLayout(Cliente());
    DBGrid1 = new TDBGrid(Cliente());
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsNotas);
    // Cells cannot be typed in; DBGrid1DblClick changes the mark through the dataset instead.
    DBGrid1->SetReadOnly(true);
    AdicionaColuna(DBGrid1, "check", QStringLiteral(" "))->SetWidth(24);
    AdicionaColuna(DBGrid1, "nfnum", QStringLiteral("Nota"))->SetWidth(80);
    AdicionaColuna(DBGrid1, "modelo", QStringLiteral("Modelo"))->SetWidth(50);
    AdicionaColuna(DBGrid1, "nfdtemi", QStringLiteral("Emissão"));
    AdicionaColuna(DBGrid1, "pardes", QStringLiteral("Cliente"));
    AdicionaColuna(DBGrid1, "nfvl", QStringLiteral("Valor"));
    AdicionaColuna(DBGrid1, "nfe_infprot_cstat", QStringLiteral("Status"))->SetWidth(50);
    AdicionaColuna(DBGrid1, "nfe_infprot_msg", QStringLiteral("Motivo"));
    AdicionaColuna(DBGrid1, "nfechave", QStringLiteral("Chave"));
    coluna->addWidget(DBGrid1, 3);
    MemoLog = new QTextEdit(Cliente());
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    coluna->addWidget(MemoLog, 2);

    StatusBar1->SetSimplePanel(true);

    Timer1 = new TTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Starts switched off. The first run, queued by FormShow, turns it on when it finishes.
    Timer1->SetEnabled(false);
    // The timer counts in milliseconds: 30 seconds become 30000.
    Timer1->SetInterval(intervalo_ * 1000);
    Timer1->OnTimer = {this, &TFormEnvioNFe::Timer1Timer};

    tbEnviar->OnClick = {this, &TFormEnvioNFe::tbEnviarClick};
    tbConsultar->OnClick = {this, &TFormEnvioNFe::tbConsultarClick};
    tbImprimirDANFE->OnClick = {this, &TFormEnvioNFe::tbImprimirDANFEClick};
    tbInutilizar->OnClick = {this, &TFormEnvioNFe::tbInutilizarClick};
    tbCancelarReceita->OnClick = {this, &TFormEnvioNFe::tbCancelarReceitaClick};
    tbSair->OnClick = [this](QObject *) { Close(); };
    DBGrid1->OnDblClick = {this, &TFormEnvioNFe::DBGrid1DblClick};

    // Comes last because it needs the query, the grid and the status bar already in place.
    AtualizarLista();
}

// The order matters: the timer stops first so no cycle starts during teardown, the grid lets go of
// the query, and envio_ goes before the dm_ it refers to.
TFormEnvioNFe::~TFormEnvioNFe()
{
    Timer1->SetEnabled(false);
    DsNotas->SetDataSet(nullptr);
    envio_.reset();
    dm_.reset();
}

void TFormEnvioNFe::FormShow(QObject *sender)
{
    // A zero delay queues the cycle for the event loop, so FormShow returns before the work
    // begins. Passing `this` as context cancels the call if the window is destroyed first.
    TFormBase::FormShow(sender);
    // The first cycle once the window is up; the next ones by the timer.
    QTimer::singleShot(0, this, [this] { Timer1Timer(this); });
}

// Rereads the pending list and the status line. Reopening with an empty first array brings the
// rows back unmarked, so marks last only until the next refresh.
void TFormEnvioNFe::AtualizarLista()
{
    QNotas->Close();
    // The two "{}" mean no row marked and no row filtered out, in the order :0, :1, :2.
    QNotas->Params().SetValues(
        VarArrayOf({QStringLiteral("{}"), Sessao.CodigoEmpresa, QStringLiteral("{}")}));
    QNotas->Open();
    QString texto = QStringLiteral("Notas pendentes: %1 — atualizado às %2")
                        .arg(QNotas->RecordCount())
                        .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    // Appended after the arg() calls, so a percent sign in the failure text cannot be taken for a
    // placeholder.
    if (!falhaConfiguracao_.isEmpty())
        texto += QStringLiteral(" — ENVIO PARADO: ") + falhaConfiguracao_;
    StatusBar1->SetSimpleText(texto);
}

// Tells whether sending may proceed, and logs only when the answer changes: a failure that
// persists over ten cycles gives one line, and its end gives another.
bool TFormEnvioNFe::ConfiguracaoPronta()
{
    // The configuration is loaded again only after a failure, so a corrected setting is picked up
    // without restarting the window.
    if (!falhaConfiguracao_.isEmpty())
        dm_->CarregarConfiguracao();
    const QString falha = dm_->FalhaConfiguracao();
    if (falha != falhaConfiguracao_) {
        if (!falha.isEmpty())
            AdicionarLog(QStringLiteral("ENVIO PARADO: ") + falha);
        else
            AdicionarLog(QStringLiteral("Configuração da NF-e completa: o envio recomeça."));
        falhaConfiguracao_ = falha;
    }
    return falha.isEmpty();
}

// Common frame of the toolbar commands. An exception thrown inside `comando` is the usual way to
// stop it with a warning to the user; a command requested while other work is running is ignored.
void TFormEnvioNFe::ExecutarComando(const std::function<void()> &comando)
{
    if (emExecucao_)
        return;
    emExecucao_ = true;
    // The timer's state is remembered and restored, not forced on. It stays off during the command
    // because dialogs run their own event loop, in which a cycle could otherwise start.
    const bool ligado = Timer1->Enabled();
    Timer1->SetEnabled(false);
    try {
        comando();
    } catch (const std::exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
    }
    emExecucao_ = false;
    // Guarded separately, so a failed refresh is logged and the timer still gets its state back.
    try {
        AtualizarLista();
    } catch (const std::exception &e) {
        AdicionarLog(MensagemExcecao(e));
    }
    Timer1->SetEnabled(ligado);
}

// Runs one automatic cycle and then refreshes the list. The timer is off during the work and on
// again at the end, so the interval counts from the end of one cycle and slow cycles do not pile
// up.
void TFormEnvioNFe::Timer1Timer(QObject *)
{
    if (emExecucao_)
        return;
    emExecucao_ = true;
    Timer1->SetEnabled(false);
    try {
        // The cycle is not even tried while the configuration is failing, and ConfiguracaoPronta
        // has already logged why.
        if (ConfiguracaoPronta() && !envio_->ExecutarCiclo())
            AdicionarLog(QStringLiteral("Ciclo de envio não concluído."));
    } catch (const std::exception &e) {
        // The cycle comes again at the next interval; the window never stops for a message.
        AdicionarLog(QStringLiteral("ERRO: ") + MensagemExcecao(e));
    }
    emExecucao_ = false;
    try {
        AtualizarLista();
    } catch (const std::exception &e) {
        AdicionarLog(QStringLiteral("ERRO: ") + MensagemExcecao(e));
    }
    Timer1->SetEnabled(true);
}

// Toggles the mark of the current row. Edit and Post change only the query's cache, so nothing is
// written to the database.
void TFormEnvioNFe::DBGrid1DblClick(QObject *)
{
    if (!QNotas->Active() || QNotas->IsEmpty())
        return;
    TField &marca = QNotas->FieldByName(QStringLiteral("check"));
    QNotas->Edit();
    marca.SetAsString(marca.AsString() == MarcaEnvioNFe ? QString() : MarcaEnvioNFe);
    QNotas->Post();
}

// Returns the marked notes or, when none is marked, the one under the cursor. With 12 and 15
// marked the result is 12, 15; with no marks and the cursor on 20 it is 20. It is empty only when
// the list has no rows.
QList<int> TFormEnvioNFe::NotasEscolhidas()
{
    QList<int> codigos;
    if (!QNotas->Active() || QNotas->IsEmpty())
        return codigos;
    // Saved before the scan, which moves the cursor to the end; Locate puts it back afterwards.
    const int atual = QNotas->FieldByName(QStringLiteral("nfcod")).AsInteger();
    for (QNotas->First(); !QNotas->Eof(); QNotas->Next())
        if (QNotas->FieldByName(QStringLiteral("check")).AsString() == MarcaEnvioNFe)
            codigos << QNotas->FieldByName(QStringLiteral("nfcod")).AsInteger();
    QNotas->Locate(QStringLiteral("nfcod"), atual);
    if (codigos.isEmpty())
        codigos << atual;
    return codigos;
}

void TFormEnvioNFe::tbEnviarClick(QObject *)
{
    ExecutarComando([this] {
        const QList<int> notas = NotasEscolhidas();
        if (notas.isEmpty()) {
            MostraMensagem(QStringLiteral("Não há notas para enviar."), MENS_INFORMACAO);
            return;
        }
        // ConfiguracaoPronta has just refreshed falhaConfiguracao_, so the exception carries the
        // current reason and ExecutarComando shows it.
        if (!ConfiguracaoPronta())
            throw Exception(falhaConfiguracao_);
        // The returned flag is not used: the outcome of each note reaches the user through
        // ResultadoEnvio and the log.
        envio_->Enviar(notas);
    });
}

void TFormEnvioNFe::tbConsultarClick(QObject *)
{
    ExecutarComando([this] {
        const QList<int> notas = NotasEscolhidas();
        if (notas.isEmpty()) {
            MostraMensagem(QStringLiteral("Não há notas para consultar."), MENS_INFORMACAO);
            return;
        }
        envio_->Consultar(notas);
    });
}

// Asks for a note and returns its code, or 0 when the user cancels. Bad input and an unknown note
// raise an exception, so callers only need to test for 0.
int TFormEnvioNFe::PerguntarNota(const QString &titulo)
{
    QString texto;
    if (!InputQuery(titulo, QStringLiteral("Número e série da nota (número-série):"), texto))
        return 0;
    // "123-1" gives number 123 and series 1, and "123" alone assumes series 1. "123-1-2", "abc"
    // and "0" are refused just below.
    const QStringList partes = texto.trimmed().split(u'-');
    bool ok = false;
    const int numero = partes.value(0).trimmed().toInt(&ok);
    if (!ok || numero <= 0 || partes.size() > 2)
        throw Exception(QStringLiteral("Informe o número e a série da nota, por exemplo 123-1."));
    const QString serie = partes.size() > 1 ? partes.at(1).trimmed() : QStringLiteral("1");
    const int nfcod = TDMNFe::NfcodDaNota(numero, serie);
    if (nfcod <= 0)
        throw Exception(QStringLiteral("Nota fiscal não encontrada nesta empresa: ") +
                        QString::number(numero) + u'-' + serie);
    return nfcod;
}

// False means the user cancelled; a text that is too short raises an exception instead. Spaces at
// either end do not count towards the minimum, though the text is handed back as typed.
bool TFormEnvioNFe::PerguntarJustificativa(const QString &titulo, QString &justificativa)
{
    justificativa.clear();
    if (!InputQuery(titulo,
                    QStringLiteral("Justificativa (mínimo de %1 caracteres):")
                        .arg(TDMNFe::MinimoJustificativa),
                    justificativa))
        return false;
    if (justificativa.trimmed().size() < TDMNFe::MinimoJustificativa)
        throw Exception(QStringLiteral("A justificativa deve ter no mínimo %1 caracteres.")
                            .arg(TDMNFe::MinimoJustificativa));
    return true;
}

// Asks for the number instead of using the grid, because an authorised note has a protocol and has
// therefore left the pending list.
void TFormEnvioNFe::tbImprimirDANFEClick(QObject *)
{
    ExecutarComando([this] {
        const int nfcod = PerguntarNota(QStringLiteral("Imprimir DANFE"));
        if (nfcod <= 0)
            return;
        const auto nota = AbreConsultaSQL(
            QStringLiteral("select coalesce(nfe.nfechave, '') as nfechave, "
                           "coalesce(nfe.nfe_infprot_nprot, '') as nprot, nf.nfdtemi "
                           "from nf left join nfe on nfe.nfenfcod = nf.nfcod where nf.nfcod = :0"),
            nfcod);
        const QString id = nota->FieldByName(QStringLiteral("nfechave")).AsString().trimmed();
        // Both are needed: the protocol shows the note was authorised, and the key forms the file
        // name.
        if (nota->FieldByName(QStringLiteral("nprot")).AsString().isEmpty() || id.isEmpty())
            throw Exception(QStringLiteral("A nota fiscal não está autorizada na receita."));
        // The file names are built from the digits of the key; the second path puts "NFe" back in
        // front of them.
        const QString chave = SomenteNumeros(id);
        // The issue date selects the folder: a note issued in March by company 3 is looked for
        // under XML_AUTOMATICO/3, then the year, then "Março".
        const QDate emissao = nota->FieldByName(QStringLiteral("nfdtemi")).AsDateTime().date();
        const auto conf = AbreConsultaSQL(QStringLiteral("select confdirinst, conf_dir_arq_xml "
                                                         "from conf where confempparcod = :0"),
                                          Sessao.CodigoEmpresa);
        // The authorised note (nfeProc) in the XML folder first, else the note the generation
        // kept in the installation's month folder.
        const QStringList candidatos = {
            conf->FieldByName(QStringLiteral("conf_dir_arq_xml")).AsString() + u'/' + chave +
                QStringLiteral("-nfe.xml"),
            conf->FieldByName(QStringLiteral("confdirinst")).AsString() +
                QStringLiteral("/XML_AUTOMATICO/") + QString::number(Sessao.CodigoEmpresa) + u'/' +
                QString::number(emissao.year()) + u'/' + kMesesEnvio.value(emissao.month() - 1) +
                QStringLiteral("/NFe") + chave + QStringLiteral("-nfe.xml")};
        // If neither file exists, the first path stays selected and is the one passed to the
        // printing routine.
        QString arquivo = candidatos.first();
        for (const QString &c : candidatos)
            if (QFileInfo::exists(c)) {
                arquivo = c;
                break;
            }
        Progresso(QStringLiteral("Imprimindo nota: ") + chave);
        // Uses the component that the cycle also fills with notes, so it must run inside
        // ExecutarComando, where no cycle can start.
        ImprimeDANFEArquivo(*dm_->FisNFe1, arquivo);
        SalvaPDFArquivo(*dm_->FisNFe1, arquivo);
    });
}

// Acts on the row under the cursor and ignores the marks, so one call voids one number.
void TFormEnvioNFe::tbInutilizarClick(QObject *)
{
    ExecutarComando([this] {
        if (!QNotas->Active() || QNotas->IsEmpty()) {
            MostraMensagem(QStringLiteral("Não há notas pendentes para inutilizar."),
                           MENS_INFORMACAO);
            return;
        }
        // Code and number are read before the dialog opens, so the request concerns the row the
        // user started from.
        const int nfcod = QNotas->FieldByName(QStringLiteral("nfcod")).AsInteger();
        const QString numero = QNotas->FieldByName(QStringLiteral("nfnum")).AsString();
        QString justificativa;
        if (!PerguntarJustificativa(QStringLiteral("Inutilizar a nota ") + numero, justificativa))
            return;
        const TResultadoReceita r = dm_->InutilizarNumeroNota(nfcod, justificativa);
        // A refusal by the authority is a normal result, shown with its code and reason, not an
        // exception.
        if (r.Registrado)
            MostraMensagem(QStringLiteral("Número da nota ") + numero +
                               QStringLiteral(" inutilizado.\r\nProtocolo: ") + r.Protocolo,
                           MENS_INFORMACAO);
        else
            MostraMensagem(QStringLiteral("A receita não inutilizou o número: ") +
                               QString::number(r.cStat) + QStringLiteral(" - ") + r.Motivo,
                           MENS_ADVERTENCIA);
    });
}

// Like the DANFE command, it asks for the note by number, since authorised notes are not in the
// grid. Cancelling either of the two questions leaves the note untouched.
void TFormEnvioNFe::tbCancelarReceitaClick(QObject *)
{
    ExecutarComando([this] {
        const int nfcod = PerguntarNota(QStringLiteral("Cancelar na receita"));
        if (nfcod <= 0)
            return;
        QString justificativa;
        if (!PerguntarJustificativa(QStringLiteral("Cancelar na receita"), justificativa))
            return;
        const TResultadoReceita r = dm_->CancelarNaReceita(nfcod, justificativa);
        if (r.Registrado)
            MostraMensagem(QStringLiteral("Nota cancelada na receita.\r\nProtocolo: ") +
                               r.Protocolo,
                           MENS_INFORMACAO);
        else
            MostraMensagem(QStringLiteral("A receita não cancelou a nota: ") +
                               QString::number(r.cStat) + QStringLiteral(" - ") + r.Motivo,
                           MENS_ADVERTENCIA);
    });
}

// IObserverNFE --------------------------------------------------------------------------------

int TFormEnvioNFe::Mensagem(const QString &texto, int botoes, int situacao)
{
    // Situations 6 and 7 are answered without a dialog: the first returns 6 at once, the second
    // logs the text and returns 0. Any other situation opens a message box and returns its answer,
    // so a cycle that raises one waits for the user.
    if (situacao == 6)
        return 6;
    if (situacao == 7) {
        AdicionarLog(texto.trimmed());
        return 0;
    }
    return MostraMensagem(texto, botoes);
}

void TFormEnvioNFe::Informar(const QString &texto)
{
    AdicionarLog(texto);
}

// The grid cursor does not follow the note being processed; the list is reread when the work ends.
void TFormEnvioNFe::SelecionarNota(const QString &) {}

void TFormEnvioNFe::Progresso(const QString &texto)
{
    AdicionarLog(texto);
}

void TFormEnvioNFe::ResultadoDPEC(const QString &, const QString &, const QString &,
                                  const QString &)
{
}

// Puts the status code before the reason, so cStat 204 with reason "x" reads "204 - x".
// ResultadoConsulta receives no code and passes the reason alone.
void TFormEnvioNFe::ResultadoEnvio(const QString &numero, const QString &, const QString &status,
                                   const QString &motivo, int cStat)
{
    AdicionarResultado(numero, status, QString::number(cStat) + QStringLiteral(" - ") + motivo);
}

void TFormEnvioNFe::RegistrarLog(const QString &texto)
{
    AdicionarLog(texto);
}

void TFormEnvioNFe::ResultadoConsulta(const QString &numero, const QString &, const QString &status,
                                      const QString &motivo, const QString &, const QString &,
                                      const QString &)
{
    AdicionarResultado(numero, status, motivo);
}

// Escaping comes before the line breaks are inserted; the other way round, the breaks themselves
// would be escaped and shown as text.
void TFormEnvioNFe::AdicionarLog(const QString &texto)
{
    // Always as rich text: a line without a tag would be taken as plain text and show its
    // escaped quotes and ampersands as entities.
    MemoLog->append(QStringLiteral("<span>%1</span>")
                        .arg(texto.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    // The work runs on the window's own thread, so this lets the log repaint meanwhile. User input
    // is left out, so no button can be clicked halfway; timers may still fire, and emExecucao_
    // turns those calls away.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormEnvioNFe::AdicionarResultado(const QString &numero, const QString &status,
                                       const QString &motivo)
{
    // The four texts are replaced in a single arg() call, so a "%1" inside a reason from the
    // authority is not expanded again. They are escaped because they come from outside; the colour
    // is one of the constants of CorDoStatusEnvio.
    MemoLog->append(QStringLiteral("<span style=\"color:%1\"><b>Nota %2: %3</b> — %4</span>")
                        .arg(CorDoStatusEnvio(status), numero.toHtmlEscaped(),
                             status.toHtmlEscaped(), motivo.toHtmlEscaped()));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
