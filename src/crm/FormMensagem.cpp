/*
 * Shows the user's received and sent messages on two list pages and composes new ones on a third.
 * Each list is a query whose scroll handler copies the current row into read-only memos; on the
 * received page it also records the reading date and reloads. The flag recarregando_ silences that
 * handler during a reload, so cursor moves made by the code do not count as reading. Deleting a
 * received message sets a date on the user's own mens_para row, which the list query filters out.
 * A new message is checked, confirmed and then handed to TMensagem.
 */
#include "crm/FormMensagem.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/rules/Mensagem.h"
#include "crm/FormMensagemPara.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "shell/FormPrincipal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TFormMensagem> FormMensagem;

namespace {

// The five lines joined by single blanks, an empty line as empty text.
const char *const TextoMensagem =
    "concat_ws(' ', coalesce(m.mens_texto1, ''), coalesce(m.mens_texto2, ''), "
    "coalesce(m.mens_texto3, ''), coalesce(m.mens_texto4, ''), coalesce(m.mens_texto5, '')) "
    "as mens_texto";

// The lower-case names of every recipient of the message, joined by "; ".
const char *const Destinatarios =
    "array_to_string(array(select lower(d.parfan) from mens_para x join par d on d.parcod = "
    "x.menspara_para where x.menspara_mens_cod = m.mens_cod order by d.parfan), '; ')";

// One grid column. The pointers are not owned and are meant for string literals; the width is
// passed on to the grid column unchanged.
struct TColunaGrade
{
    const char *Campo;
    const char *Titulo;
    int Largura;
};

// Builds a read-only grid whose columns follow the order of the list. The data source may still be
// closed, since only field names are stored here.
TDBGrid *Grade(QWidget *pai, const QString &nome, TDataSource *fonte,
               const std::vector<TColunaGrade> &colunas)
{
    auto *grade = new TDBGrid(pai);
    grade->SetName(nome);
    grade->SetDataSource(fonte);
    grade->SetReadOnly(true);
    for (const TColunaGrade &c : colunas) {
        TColumn *coluna = grade->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.Campo));
        // Titles are decoded as UTF-8 so they can carry accents, while field names are read as
        // plain Latin-1.
        coluna->Title().SetCaption(QString::fromUtf8(c.Titulo));
        coluna->SetWidth(c.Largura);
    }
    return grade;
}

TMemo *MemoLeitura(QWidget *pai, const QString &nome)
{
    auto *memo = new TMemo(pai);
    memo->SetName(nome);
    memo->SetReadOnly(true);
    return memo;
}

// One list page: the grid over the "Para:" memo and the text, "&Excluir" at the foot.
void MontaPagina(TTabSheet *pagina, QWidget *topo, TDBGrid *grade, TMemo *para, TMemo *texto,
                 TButton *excluir)
{
    // A null topo simply leaves out the top row, as the received page does. The grid and the text
    // share the spare height 3 to 2, so of 300 spare pixels about 180 go to the grid and 120 to
    // the text, while the recipient memo is capped.
    auto *layout = new QVBoxLayout(pagina);
    if (topo)
        layout->addWidget(topo);
    layout->addWidget(grade, 3);
    auto *rotulo = new TLabel(QStringLiteral("Para:"), pagina);
    layout->addWidget(rotulo);
    para->setMaximumHeight(44);
    layout->addWidget(para);
    layout->addWidget(texto, 2);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(excluir);
    layout->addLayout(rodape);
}

} // namespace

TFormMensagem::TFormMensagem(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormMensagem"));
    SetCaption(QStringLiteral("Mensagem"));
    resize(760, 560);

    auto *layout = new QVBoxLayout(Cliente());
    layout->setContentsMargins(0, 0, 0, 0);
    PanelTitulo = new TPanel(Cliente());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("MENSAGEM [v21.05.24.1]"));
    PanelTitulo->Font().SetStyle(fsBold);
    PanelTitulo->Font().SetSize(12);
    PanelTitulo->setFixedHeight(30);
    layout->addWidget(PanelTitulo);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // Received.
    QueryRecebida = new TQuery(&dbvux(), this);
    QueryRecebida->setObjectName(QStringLiteral("QueryRecebida"));
    // Starts from mens_para, so a message shows up through the user's own recipient row, and a
    // filled menspara_dtexc hides it for that user alone. The left join keeps messages whose
    // sender has no par row; their name is then null. The message code settles the order of
    // messages with equal dates.
    QueryRecebida->SQL().SetText(
        QStringLiteral("select m.mens_cod, m.mens_de, p.parfan as de, m.mens_assunto, "
                       "m.mens_dtlan, ") +
        QString::fromLatin1(Destinatarios) + QStringLiteral(" as despara, ") +
        QString::fromLatin1(TextoMensagem) +
        QStringLiteral(", mp.menspara_dtreceb, mp.menspara_dtexc from mens_para mp join "
                       "mensagem m on m.mens_cod = mp.menspara_mens_cod left join par p on "
                       "p.parcod = m.mens_de where mp.menspara_dtexc is null and "
                       "mp.menspara_para = :0 order by m.mens_dtlan desc, m.mens_cod desc"));
    DsRecebida = new TDataSource(this);
    DsRecebida->setObjectName(QStringLiteral("DsRecebida"));
    DsRecebida->SetDataSet(QueryRecebida);
    TabSheetRecebidas = PageControl1->AddPage(QStringLiteral("Recebidas"));
    TabSheetRecebidas->SetName(QStringLiteral("TabSheetRecebidas"));
    DBGridRecebidas = Grade(TabSheetRecebidas, QStringLiteral("DBGridRecebidas"), DsRecebida,
                            {{"de", "De", 150},
                             {"mens_assunto", "Assunto", 290},
                             {"mens_dtlan", "Dt.Envio", 130},
                             {"menspara_dtreceb", "Dt.Recebida", 130}});
    // Runs for each cell. Returning early keeps the drawing already made for a read message;
    // otherwise the cell is drawn again with the bold font.
    DBGridRecebidas->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int coluna, TColumn *c, TGridDrawState estado) {
            // Unread rows in bold.
            if (!QueryRecebida->FieldByName(QStringLiteral("menspara_dtreceb")).IsNull())
                return;
            DBGridRecebidas->Canvas().Font().SetStyle(fsBold);
            DBGridRecebidas->DefaultDrawColumnCell(rect, coluna, c, estado);
        }};
    MemoRecebidaPara = MemoLeitura(TabSheetRecebidas, QStringLiteral("MemoRecebidaPara"));
    MemoRecebidaTexto = MemoLeitura(TabSheetRecebidas, QStringLiteral("MemoRecebidaTexto"));
    BtnExcluirRecebida = new TButton(QStringLiteral("&Excluir"), TabSheetRecebidas);
    BtnExcluirRecebida->SetName(QStringLiteral("BtnExcluirRecebida"));
    MontaPagina(TabSheetRecebidas, nullptr, DBGridRecebidas, MemoRecebidaPara, MemoRecebidaTexto,
                BtnExcluirRecebida);

    // Sent.
    QueryEnviadas = new TQuery(&dbvux(), this);
    QueryEnviadas->setObjectName(QStringLiteral("QueryEnviadas"));
    // Gives one row per recipient, so a message to three people takes three rows, each with its
    // own reading date but the same full list in parades. The limit counts these rows. There is no
    // filter on menspara_dtexc, so a message stays listed here after a recipient deletes it.
    QueryEnviadas->SQL().SetText(
        QStringLiteral("select m.mens_cod, mp.menspara_para, p.parfan as para, m.mens_assunto, "
                       "m.mens_dtlan, ") +
        QString::fromLatin1(Destinatarios) + QStringLiteral(" as parades, ") +
        QString::fromLatin1(TextoMensagem) +
        QStringLiteral(", mp.menspara_dtreceb, mp.menspara_dtexc from mens_para mp join "
                       "mensagem m on m.mens_cod = mp.menspara_mens_cod left join par p on "
                       "p.parcod = mp.menspara_para where m.mens_de = :0 "
                       "order by m.mens_dtlan desc, m.mens_cod desc, p.parfan limit 20"));
    DsEnviadas = new TDataSource(this);
    DsEnviadas->setObjectName(QStringLiteral("DsEnviadas"));
    DsEnviadas->SetDataSet(QueryEnviadas);
    TabSheetEnviadas = PageControl1->AddPage(QStringLiteral("Enviadas"));
    TabSheetEnviadas->SetName(QStringLiteral("TabSheetEnviadas"));
    LabelEnviadas =
        new TLabel(QStringLiteral("Exibindo as ultimas 20 mensagens"), TabSheetEnviadas);
    LabelEnviadas->SetName(QStringLiteral("LabelEnviadas"));
    DBGridEnviadas = Grade(TabSheetEnviadas, QStringLiteral("DBGridEnviadas"), DsEnviadas,
                           {{"para", "Para:", 150},
                            {"mens_assunto", "Assunto", 290},
                            {"mens_dtlan", "Dt.Envio", 130},
                            {"menspara_dtreceb", "Dt.Recebida", 130}});
    MemoEnviadaPara = MemoLeitura(TabSheetEnviadas, QStringLiteral("MemoEnviadaPara"));
    MemoEnviadaTexto = MemoLeitura(TabSheetEnviadas, QStringLiteral("MemoEnviadaTexto"));
    // What deleting a sent message should do is not settled: the button stays disabled.
    BtnExcluirEnviada = new TButton(QStringLiteral("&Excluir"), TabSheetEnviadas);
    BtnExcluirEnviada->SetName(QStringLiteral("BtnExcluirEnviada"));
    BtnExcluirEnviada->SetEnabled(false);
    MontaPagina(TabSheetEnviadas, LabelEnviadas, DBGridEnviadas, MemoEnviadaPara, MemoEnviadaTexto,
                BtnExcluirEnviada);

    // New message.
    TabSheetNova = PageControl1->AddPage(QStringLiteral("Nova Mensagem"));
    TabSheetNova->SetName(QStringLiteral("TabSheetNova"));
    auto *grade = new QGridLayout(TabSheetNova);
    BtnPara = new TButton(QStringLiteral("Para:"), TabSheetNova);
    BtnPara->SetName(QStringLiteral("BtnPara"));
    grade->addWidget(BtnPara, 0, 0, Qt::AlignTop);
    MemoPara = MemoLeitura(TabSheetNova, QStringLiteral("MemoPara"));
    MemoPara->setMaximumHeight(60);
    grade->addWidget(MemoPara, 0, 1);
    // Carries the recipient codes, one per line, that BtnEnviarClick reads, while MemoPara shows
    // text to the user. It is hidden and in no layout, but sending depends on its content.
    MemoParaCod = new TMemo(TabSheetNova);
    MemoParaCod->SetName(QStringLiteral("MemoParaCod"));
    MemoParaCod->SetVisible(false);
    auto *labelAssunto = new TLabel(QStringLiteral("Assunto"), TabSheetNova);
    grade->addWidget(labelAssunto, 1, 0);
    EditAssunto = new TEdit(TabSheetNova);
    EditAssunto->SetName(QStringLiteral("EditAssunto"));
    EditAssunto->SetMaxLength(100);
    grade->addWidget(EditAssunto, 1, 1);
    auto *labelTexto = new TLabel(QStringLiteral("Texto"), TabSheetNova);
    grade->addWidget(labelTexto, 2, 0);
    // Pointers to the five members let the loop create and assign them in order: i = 0 makes
    // EditTexto1 in grid row 2 and i = 4 makes EditTexto5 in row 6, just above the send button in
    // row 7.
    TEdit **linhas[] = {&EditTexto1, &EditTexto2, &EditTexto3, &EditTexto4, &EditTexto5};
    for (int i = 0; i < 5; ++i) {
        auto *edit = new TEdit(TabSheetNova);
        edit->SetName(QStringLiteral("EditTexto") + QString::number(i + 1));
        edit->SetMaxLength(254);
        grade->addWidget(edit, 2 + i, 1);
        *linhas[i] = edit;
    }
    BtnEnviar = new TButton(QStringLiteral("&Enviar"), TabSheetNova);
    BtnEnviar->SetName(QStringLiteral("BtnEnviar"));
    grade->addWidget(BtnEnviar, 7, 1, Qt::AlignRight);
    grade->setRowStretch(8, 1);

    // The handlers are attached last, once the memos and pages they use have been created.
    QueryRecebida->AfterScroll = {this, [this](TDataSet &d) { QueryRecebidaAfterScroll(d); }};
    QueryEnviadas->AfterScroll = {this, [this](TDataSet &d) { QueryEnviadasAfterScroll(d); }};
    PageControl1->OnChange = [this](QObject *s) { PageControl1Change(s); };
    BtnExcluirRecebida->OnClick = [this](QObject *s) { BtnExcluirRecebidaClick(s); };
    BtnPara->OnClick = [this](QObject *s) { BtnParaClick(s); };
    BtnEnviar->OnClick = [this](QObject *s) { BtnEnviarClick(s); };
}

TFormMensagem::~TFormMensagem() = default;

// Each showing starts on the received page with a fresh query, whichever page was active before.
void TFormMensagem::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    PageControl1->SetActivePage(TabSheetRecebidas);
    AbreRecebidas();
}

// Calls the main form's timer handler directly instead of waiting for its next tick, as messages
// may have been read or deleted here. The pointer test covers a main form that is already gone.
void TFormMensagem::FormClose(QObject *sender, TCloseAction &action)
{
    TFormBase::FormClose(sender, action);
    if (FormPrincipal)
        FormPrincipal->TimerCorreioTimer(this);
}

// Reloads the received list and tries to stay on the same message. When that message is no longer
// listed, as after a deletion, Locate finds nothing and the cursor stays on the first row, which
// the closing call then treats as the one being read.
void TFormMensagem::AbreRecebidas()
{
    // Has to be taken before Close, while the row is still readable. On the first load or with an
    // empty list it stays null, and no search is made.
    const Variant atual = QueryRecebida->Active() && !QueryRecebida->IsEmpty()
                              ? QueryRecebida->FieldByName(QStringLiteral("mens_cod")).Value()
                              : Variant();
    {
        // The reload itself marks nothing: only the row the user is on.
        const QScopedValueRollback<bool> recarregando(recarregando_, true);
        QueryRecebida->Close();
        QueryRecebida->Params()[0].SetValue(Variant(Sessao.CodigoUsuario));
        QueryRecebida->Open();
        if (!atual.IsNull())
            QueryRecebida->Locate(QStringLiteral("mens_cod"), atual);
    }
    // Scroll events were ignored during the reload, so the handler is called once by hand for the
    // final row. The rollback object has already restored the flag at the end of the block; inside
    // it this call would return at once.
    QueryRecebidaAfterScroll(*QueryRecebida);
}

// No position is kept and no guard is needed, since the scroll handler of this list only fills
// memos and writes nothing to the database.
void TFormMensagem::AbreEnviadas()
{
    QueryEnviadas->Close();
    QueryEnviadas->Params()[0].SetValue(Variant(Sessao.CodigoUsuario));
    QueryEnviadas->Open();
}

// Fills the memos from the current row and, if it is unread, stores the reading date and reloads.
// The reload calls this method again: for an unread message 12 the first pass updates the row, and
// the second finds 12 with a date and returns after filling the memos. Without that test on the
// date the two methods would call each other endlessly.
void TFormMensagem::QueryRecebidaAfterScroll(TDataSet &dataSet)
{
    if (recarregando_)
        return;
    const bool vazia = dataSet.IsEmpty();
    // An empty list clears both memos, so the text of a message just deleted does not stay on
    // display.
    MemoRecebidaPara->SetText(vazia ? QString()
                                    : dataSet.FieldByName(QStringLiteral("despara")).AsString());
    MemoRecebidaTexto->SetText(
        vazia ? QString() : dataSet.FieldByName(QStringLiteral("mens_texto")).AsString());
    if (vazia || !dataSet.FieldByName(QStringLiteral("menspara_dtreceb")).IsNull())
        return;
    {
        TEscopoTransacao transacao(this);
        // Both keys are needed: the message code alone would mark the message as received for its
        // other recipients too.
        ExecutaSQL(QStringLiteral("update mens_para set menspara_dtreceb=now() where "
                                  "menspara_mens_cod=:0 and menspara_para=:1"),
                   VarArrayOf({dataSet.FieldByName(QStringLiteral("mens_cod")).Value(),
                               Variant(Sessao.CodigoUsuario)}));
        transacao.Confirmar();
    }
    // Comes after the transaction block, so the query reads the confirmed date, and the row loses
    // its bold type and shows when it was received.
    AbreRecebidas();
}

void TFormMensagem::QueryEnviadasAfterScroll(TDataSet &dataSet)
{
    const bool vazia = dataSet.IsEmpty();
    MemoEnviadaPara->SetText(vazia ? QString()
                                   : dataSet.FieldByName(QStringLiteral("parades")).AsString());
    MemoEnviadaTexto->SetText(vazia ? QString()
                                    : dataSet.FieldByName(QStringLiteral("mens_texto")).AsString());
}

// Both list pages are queried again at each visit. The page for a new message is left alone, so a
// half-written draft survives a look at the lists.
void TFormMensagem::PageControl1Change(QObject *)
{
    if (PageControl1->ActivePage() == TabSheetRecebidas)
        AbreRecebidas();
    else if (PageControl1->ActivePage() == TabSheetEnviadas)
        AbreEnviadas();
}

// Deletes by date only: the message and the rows of other recipients stay, and the sender still
// sees it among the sent ones. Without an open query or a current row there is no code to use, so
// it returns before asking.
void TFormMensagem::BtnExcluirRecebidaClick(QObject *)
{
    if (!QueryRecebida->Active() || QueryRecebida->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Deseja realmente excluir esta mensagem?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    {
        TEscopoTransacao transacao(this);
        ExecutaSQL(QStringLiteral("update mens_para set menspara_dtexc=now() where "
                                  "menspara_mens_cod=:0 and menspara_para=:1"),
                   VarArrayOf({QueryRecebida->FieldByName(QStringLiteral("mens_cod")).Value(),
                               Variant(Sessao.CodigoUsuario)}));
        transacao.Confirmar();
    }
    // The deleted message no longer passes the query's filter, so the list comes back without it
    // and the cursor goes to the first row, if there is one.
    AbreRecebidas();
}

// Empties names and codes together before the dialog opens, so the two memos cannot mix an old
// choice with a new one. A second click therefore starts from no recipients instead of adding to
// the earlier ones.
void TFormMensagem::BtnParaClick(QObject *)
{
    MemoPara->Clear();
    MemoParaCod->Clear();
    // The guarded pointer turns null if the dialog is destroyed while it is open, and deleting
    // null does nothing.
    QPointer<TFormMensagemPara> dialogo = new TFormMensagemPara(this);
    dialogo->ShowModal();
    delete dialogo.data();
}

// Checks recipients, subject and text in that order and stops at the first one missing, leaving
// what was typed in place. Only after the confirmation is the message built and sent.
void TFormMensagem::BtnEnviarClick(QObject *)
{
    // The recipients: the lines of MemoParaCod that are positive codes.
    QList<int> destinatarios;
    const QStringList linhas =
        MemoParaCod->Text().split(QRegularExpression(QStringLiteral("[\r\n]+")));
    for (const QString &linha : linhas) {
        bool ok = false;
        const int codigo = linha.trimmed().toInt(&ok);
        if (ok && codigo > 0)
            destinatarios << codigo;
    }
    if (destinatarios.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o destinário!"), MENS_INFORMACAO);
        return;
    }
    if (EditAssunto->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o assunto!"), MENS_INFORMACAO);
        EditAssunto->SetFocus();
        return;
    }
    TEdit *const textos[] = {EditTexto1, EditTexto2, EditTexto3, EditTexto4, EditTexto5};
    // One line with visible text is enough, and it may be any of the five; the blank ones are
    // still passed on in their positions.
    if (std::all_of(std::begin(textos), std::end(textos),
                    [](TEdit *e) { return e->Text().trimmed().isEmpty(); })) {
        MostraMensagem(QStringLiteral("Informe o texto da mensagem!"), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente Enviar esta mensagem?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;

    // Trimming was only for the checks; the subject and the lines are passed on exactly as typed.
    TMensagem mensagem(EditAssunto->Text(), Sessao.CodigoUsuario);
    // Text positions count from 1, so the first edit at i = 0 goes to position 1 and the last to
    // position 5.
    for (int i = 0; i < 5; ++i)
        mensagem.SetTexto(i + 1, textos[i]->Text());
    for (int codigo : std::as_const(destinatarios))
        mensagem.AdicionarDestinatario(codigo);
    // Sender, texts and recipients must all be set by now. An exception from here skips the
    // clearing below, so the draft stays on screen for another try.
    mensagem.Enviar();

    // The hidden codes are cleared along with the visible names; otherwise the next message would
    // still go to the previous recipients.
    MemoPara->Clear();
    MemoParaCod->Clear();
    EditAssunto->SetText(QString());
    for (TEdit *e : textos)
        e->SetText(QString());
}
