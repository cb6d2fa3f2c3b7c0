/*
 * Keeps a supplier as two rows edited as one: the party (QueryPar on par) and the supplier
 * (QueryForn on forn), with cached detail sets for tax codes and representatives. Loading runs
 * from QueryForn's after-scroll, which reopens the party and then the details by the supplier's
 * code. Saving starts in tbGravarClick: posting the party posts the supplier row, and the details
 * then get the final code and are applied in the same transaction. Until the supplier has a code
 * its detail rows carry 0. TPaginaParametroTributacao edits one code-to-code set, asking the form
 * for edit state and supplier code. Queries must exist before the pages bound to them.
 */
#include "registrations/FormForn.h"
#include "registrations/CodigoParceiro.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Arquivos.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/InscricaoEstadual.h"
#include "core/validation/ValidacaoParceiro.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "registrations/ConsultasExternas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <tuple>

// QPointer returns to null by itself when the form is destroyed, so a test of FormForn cannot
// reach a window that is gone.
QPointer<TFormForn> FormForn;

namespace {

constexpr int AjudaFornecedor = 34;

// The negotiation conditions as last loaded or saved, for the whole program run.
QString CondicoesLidas;

// The rows that keep a supplier in use, checked in this order before its row is deleted. The
// product-supplier rows are looked for in every company.
const QList<TVerificacaoExclusao> &VerificacoesExclusaoFornecedor()
{
    // Built once, on the first call, and handed out by reference afterwards. Finding one row is
    // enough to answer the question, hence the limit 1 in each statement. In the first check a
    // null fpetipo counts as 'P', so such a row also keeps the supplier; a row marked 'A' does
    // not.
    static const QList<TVerificacaoExclusao> verificacoes{
        {QStringLiteral(
             "select fpeforparcod from fpe where fpeforparcod = :0 and coalesce(fpetipo, "
             "'P') <> 'A' limit 1"),
         QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em Fornecedores "
                        "Principais!")},
        {QStringLiteral("select faeforparcod from fae where faeforparcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em Fornecedores "
                        "Alternativos!")},
        {QStringLiteral("select pcforparcod from pc where pcforparcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em Pedidos de "
                        "Compra!")},
        {QStringLiteral("select nfparcod from nf where nfparcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em Notas Fiscais!")},
        {QStringLiteral("select nfodforparcod from nfod where nfodforparcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em Outras Despesas "
                        "da Nota!")},
        {QStringLiteral("select cprparcod from cpr where cprparcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Fornecedor está sendo utilizado em Contas a Pagar e "
                        "a Receber!")},
    };
    return verificacoes;
}

TLabel *Rotulo(QWidget *pai, const QString &texto)
{
    return new TLabel(texto, pai);
}

// Builds an option group whose choices lie side by side: the number of columns is the number of
// items, so three items give three columns. The items go in before the index is set, because the
// index refers to one of them. Callers read the choice back by position, which makes the order of
// itens part of the meaning.
TRadioGroup *NovoRadio(QWidget *pai, const char *nome, const QString &titulo,
                       const QStringList &itens, int indice)
{
    auto *r = new TRadioGroup(pai);
    r->SetName(QString::fromLatin1(nome));
    r->SetCaption(titulo);
    for (const QString &i : itens)
        r->Items().Add(i);
    r->SetColumns(int(itens.size()));
    r->SetItemIndex(indice);
    return r;
}

// Grids start read-only. DBGridRep is the one that is opened for typing afterwards, and
// AtualizaBotoes then switches it with the edit state.
TDBGrid *NovaGrade(QWidget *pai, const char *nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    return g;
}

TButton *NovoBotao(QWidget *pai, const char *nome, const QString &titulo)
{
    auto *b = new TButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(titulo);
    return b;
}

// A cached detail query whose rows are written by explicit statements.
TQuery *NovaQueryDetalhe(QObject *dono, const char *nome, const QString &sql, TUpdateSQL *&us,
                         const QString &insere, const QString &altera, const QString &exclui)
{
    // Edits stay in the query's cache until ApplyUpdates sends them through the three statements
    // given here; the form does that inside the save's transaction. The update object goes back to
    // the caller through us, and both objects belong to dono. In the statements, :OLD_ parameters
    // carry the values a row had when it was read, so a row whose key was edited is still found.
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    q->SetCachedUpdates(true);
    us = new TUpdateSQL(dono);
    // The name drops the first five characters of the query's name, so QueryFTP gives USFTP.
    us->setObjectName(QStringLiteral("US") + QString::fromLatin1(nome).mid(5));
    us->InsertSQL().SetText(insere);
    us->ModifySQL().SetText(altera);
    us->DeleteSQL().SetText(exclui);
    q->SetUpdateObject(us);
    return q;
}

// Every row of the cached set whose supplier column is 0 or less gets the supplier's code.
void DaCodigoFornecedor(TDataSet &dataSet, const QString &campo, qint64 codigo)
{
    // A closed or empty set has nothing to number and is left as it is.
    if (!dataSet.Active() || dataSet.IsEmpty())
        return;
    // Rows typed for a supplier not yet saved carry 0, written by qMax(..., 0) when they were
    // created. With the new code 1520, a row holding 0 or null becomes 1520, while a row already
    // holding a code is not edited and so gains no pending update from here.
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        TField &f = dataSet.FieldByName(campo);
        if (f.IsNull() || f.AsLargeInt() <= 0) {
            dataSet.Edit();
            f.SetAsLargeInt(codigo);
            dataSet.Post();
        }
    }
}

// Gives the text for a code, or an empty string without a query when the code is null or blank.
// The calculated fields call it for each row they work out, so that shortcut also spares a query
// for a row still being typed.
QString Descricao(const QString &sql, const Variant &codigo)
{
    if (codigo.IsNull() || codigo.AsString().trimmed().isEmpty())
        return QString();
    return RetornaValorSQL(sql, codigo).AsString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TPaginaParametroTributacao

TPaginaParametroTributacao::TPaginaParametroTributacao(
    QWidget *parent, const TConfiguracao &configuracao,
    std::function<void(QObject *, int, QString &)> sql, std::function<bool()> editando,
    std::function<qint64()> fornecedor)
    : QWidget(parent)
    , c_(configuracao)
    , editando_(std::move(editando))
    , fornecedor_(std::move(fornecedor))
{
    // The page owns its controls but not the data: the set comes in the configuration, and the
    // edit state and supplier code are asked for through functions at the moment they are needed.
    // Nothing has to be passed in again when another supplier is loaded.
    auto *g = new QGridLayout(this);
    EditCodigo = new TEdit(this);
    EditCodigo->SetName(QStringLiteral("EditCodigo"));
    EditCodigo->setMaximumWidth(80);
    EditCodigoDes = CriaEditDescricao(this, QStringLiteral("EditCodigoDes"));
    bbCodigo = NovoBotaoLista(this, "bbCodigo", QStringLiteral("Listagem"));
    EditReverso = new TEdit(this);
    EditReverso->SetName(QStringLiteral("EditReverso"));
    EditReverso->setMaximumWidth(80);
    EditReversoDes = CriaEditDescricao(this, QStringLiteral("EditReversoDes"));
    bbReverso = NovoBotaoLista(this, "bbReverso", QStringLiteral("Listagem"));
    g->addWidget(Rotulo(this, c_.RotuloCodigo), 0, 0);
    g->addLayout(LinhaControles({EditCodigo, bbCodigo, EditCodigoDes}), 0, 1);
    g->addWidget(Rotulo(this, c_.RotuloReverso), 1, 0);
    g->addLayout(LinhaControles({EditReverso, bbReverso, EditReversoDes}), 1, 1);
    // Two ways of inserting exist. With the button, a click runs Insere; without it, Enter in
    // EditReverso does, as wired further down. AtualizaEstado tests bbInserir before using it,
    // because pages without the button have none.
    if (c_.BotaoInserir) {
        bbInserir = NovoBotao(this, "bbInserir", QStringLiteral("Inserir"));
        g->addWidget(bbInserir, 1, 2);
        bbInserir->OnClick = {this, [this](QObject *) { Insere(); }};
    }
    Fonte = new TDataSource(this);
    Fonte->SetDataSet(c_.DataSet);
    Grade = NovaGrade(this, "Grade", Fonte);
    g->addWidget(Grade, 2, 0, 1, 3);
    g->setRowStretch(2, 1);
    g->setColumnStretch(1, 1);

    // Both lookups are created before the handlers below are saved and wrapped, so that whatever
    // they placed on the edits and buttons is what the wrappers call. Wrapping first would let the
    // lookup's own assignments replace the wrappers.
    auto *lookupCodigo = TCriadorLookup::Create(EditCodigo, {EditCodigoDes}, bbCodigo, sql);
    TCriadorLookup::Create(EditReverso, {EditReversoDes}, bbReverso, sql);
    // The key code needs a saved supplier; the lookup runs otherwise as usual.
    auto exigeGravado = [this](QObject *) {
        if (!FornecedorGravado())
            MostraMensagem(QStringLiteral("É necessário primeiro gravar o fornecedor."),
                           MENS_ADVERTENCIA);
    };
    const TNotifyEvent cliqueCodigo = bbCodigo->OnClick;
    // Three steps in order: refuse when the supplier must be saved first, run the listing, then
    // look for the chosen code among the rows already entered. The listing runs through the saved
    // handler if there is one, otherwise directly through the lookup object.
    bbCodigo->OnClick = {this, [this, exigeGravado, cliqueCodigo, lookupCodigo](QObject *s) {
                             if (!FornecedorGravado()) {
                                 exigeGravado(s);
                                 return;
                             }
                             if (cliqueCodigo)
                                 cliqueCodigo(s);
                             else
                                 lookupCodigo->Executar(bbCodigo);
                             // A filled description means that a code was resolved. With an empty
                             // one there is nothing to search for, and the question about an
                             // existing row is not asked.
                             if (!EditCodigoDes->Text().isEmpty())
                                 CodigoEncontrado();
                         }};
    const TNotifyEvent saidaCodigo = EditCodigo->OnExit;
    // Typing a code and leaving the edit ends in the same search as picking it from the listing.
    // The earlier handler runs first because the test below relies on the description being up to
    // date.
    EditCodigo->OnExit = {this, [this, saidaCodigo](QObject *s) {
                              if (saidaCodigo)
                                  saidaCodigo(s);
                              if (!EditCodigo->Text().isEmpty() && !EditCodigoDes->Text().isEmpty())
                                  CodigoEncontrado();
                          }};
    const TKeyPressEvent teclaCodigo = EditCodigo->OnKeyPress;
    // Setting key to a null character drops the keystroke, so no code can be typed while a saved
    // supplier is still required. Otherwise the key goes on to the lookup's own handler.
    EditCodigo->OnKeyPress = [this, teclaCodigo](QObject *s, QChar &key) {
        if (!FornecedorGravado()) {
            key = QChar();
            MostraMensagem(QStringLiteral("É necessário primeiro gravar o fornecedor."),
                           MENS_ADVERTENCIA);
            return;
        }
        if (teclaCodigo)
            teclaCodigo(s, key);
    };
    if (!c_.BotaoInserir) {
        const TKeyPressEvent teclaReverso = EditReverso->OnKeyPress;
        // Enter closes the entry whether or not it was complete. With a described second code the
        // pair is inserted; with an unknown one nothing is written, and in both cases the fields
        // are cleared and the cursor returns to the first code for the next pair.
        EditReverso->OnKeyPress = [this, teclaReverso](QObject *s, QChar &key) {
            if (key == QChar(u'\r')) {
                key = QChar();
                if (!EditReversoDes->Text().isEmpty())
                    Insere();
                Limpa();
                EditCodigo->SetFocus();
                return;
            }
            if (teclaReverso)
                teclaReverso(s, key);
        };
    }
    // Brings the row under the cursor back into the fields. The data set is not touched here: a
    // later Insere finds the row by its code and overwrites it, so correcting the second code
    // needs no separate edit mode.
    Grade->OnDblClick = {
        this, [this](QObject *) {
            if (!c_.DataSet->Active() || c_.DataSet->IsEmpty())
                return;
            EditCodigo->SetText(c_.DataSet->FieldByName(c_.CampoCodigo).AsString().trimmed());
            EditReverso->SetText(c_.DataSet->FieldByName(c_.CampoReverso).AsString().trimmed());
        }};
    // The first call of editando_ happens here, inside the constructor, so the form's QueryForn
    // must exist before a page is created.
    AtualizaEstado();
}

// True when the page does not ask for a saved supplier, or when the supplier's code is above 0. A
// supplier being inserted reports 0 and so counts as not saved.
bool TPaginaParametroTributacao::FornecedorGravado() const
{
    return !c_.ExigeFornecedorGravado || fornecedor_() > 0;
}

// Makes the page follow the form: codes can be typed, listed and inserted while the supplier is
// edited, and only read otherwise. The form's AtualizaBotoes calls it, so a change of state needs
// no handler in the page. The description edits are not handled here.
void TPaginaParametroTributacao::AtualizaEstado()
{
    const bool editando = editando_();
    for (TEdit *e : {EditCodigo, EditReverso})
        e->SetReadOnly(!editando);
    for (TSpeedButton *b : {bbCodigo, bbReverso})
        b->SetEnabled(editando);
    if (bbInserir)
        bbInserir->SetEnabled(editando);
}

void TPaginaParametroTributacao::Limpa()
{
    for (TEdit *e : {EditCodigo, EditCodigoDes, EditReverso, EditReversoDes})
        e->SetText(QString());
}

void TPaginaParametroTributacao::CodigoEncontrado()
{
    // A code already entered is not silently taken twice. The search leaves the cursor on the
    // matching row, and the answer then acts on that row: change loads its second code into the
    // edit, delete removes it, and any other answer just clears the fields. With no match the
    // fields stay filled, ready for Insere.
    TDataSet &d = *c_.DataSet;
    if (!d.Active() || d.IsEmpty())
        return;
    const QString codigo = EditCodigo->Text().trimmed();
    bool achou = false;
    // Both sides are trimmed, so a code stored with trailing blanks still matches: "50 " in the
    // row equals "50" in the edit.
    for (d.First(); !d.Eof(); d.Next())
        if (d.FieldByName(c_.CampoCodigo).AsString().trimmed() == codigo) {
            achou = true;
            break;
        }
    if (!achou)
        return;
    // Asked with the cursor standing on the found row. Moving the cursor between the search and
    // the branches below would change or delete a different one.
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        EditReverso->SetText(d.FieldByName(c_.CampoReverso).AsString().trimmed());
        EditCodigo->SetFocus();
    } else if (resposta == QLatin1String("mrExcluir")) {
        // Removes the row from the cached set; the database follows when the form's save applies
        // the updates, and cancelling those updates brings it back.
        d.Delete();
        Limpa();
    } else {
        Limpa();
    }
}

// Writes the typed pair into the cached set, with one row for each code: an existing row with that
// code is edited, otherwise one is appended. Returns false with nothing written when a field is
// blank or the supplier is not being edited. Success clears the fields and puts the cursor back on
// the first code, so pairs can be entered one after another.
bool TPaginaParametroTributacao::Insere()
{
    // The warnings depend on the configuration. A page without MensagemCodigo skips this block,
    // and a blank field then ends quietly in the test below.
    if (!c_.MensagemCodigo.isEmpty()) {
        if (EditCodigo->Text().trimmed().isEmpty()) {
            MostraMensagem(c_.MensagemCodigo, MENS_ADVERTENCIA);
            EditCodigo->SetFocus();
            return false;
        }
        if (EditReverso->Text().trimmed().isEmpty()) {
            MostraMensagem(c_.MensagemReverso, MENS_ADVERTENCIA);
            EditReverso->SetFocus();
            return false;
        }
    }
    // Repeats the blank test for pages without messages, and adds the edit state, since a row must
    // not enter the set while the supplier is only being viewed.
    if (!editando_() || EditCodigo->Text().trimmed().isEmpty() ||
        EditReverso->Text().trimmed().isEmpty())
        return false;
    TDataSet &d = *c_.DataSet;
    const QString codigo = EditCodigo->Text().trimmed();
    bool achou = false;
    // When a match is found the loop stops on it, and Edit below works on that current row.
    // Without the break, the cursor would run on to the end and the wrong row would be changed.
    if (!d.IsEmpty())
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(c_.CampoCodigo).AsString().trimmed() == codigo) {
                achou = true;
                break;
            }
    if (achou)
        d.Edit();
    else
        d.Append();
    // The product page has no company column, so CampoEmpresa is empty there. The reverse-code
    // tables are kept by company, and their rows take the company of the session.
    if (!c_.CampoEmpresa.isEmpty())
        d.FieldByName(c_.CampoEmpresa).SetAsInteger(Sessao.CodigoEmpresa);
    // A supplier not yet saved gives 0 here. The save replaces it through DaCodigoFornecedor,
    // which looks for exactly such rows, so no other placeholder above 0 may be used.
    d.FieldByName(c_.CampoFornecedor).SetAsLargeInt(qMax<qint64>(fornecedor_(), 0));
    // Text codes keep their leading zeros: "01" stays "01", while the numeric branch would store
    // 1. The flag has to agree with the type the columns were created with in CriaDetalhes. In the
    // numeric branch, text that is not a number is converted to 0.
    if (c_.CodigosTexto) {
        d.FieldByName(c_.CampoCodigo).SetAsString(codigo);
        d.FieldByName(c_.CampoReverso).SetAsString(EditReverso->Text().trimmed());
    } else {
        d.FieldByName(c_.CampoCodigo).SetAsLargeInt(codigo.toLongLong());
        d.FieldByName(c_.CampoReverso).SetAsLargeInt(EditReverso->Text().trimmed().toLongLong());
    }
    d.Post();
    Limpa();
    EditCodigo->SetFocus();
    return true;
}

// ---------------------------------------------------------------------------------------------
// TFormForn

TFormForn::TFormForn(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormForn"));
    SetCaption(QStringLiteral("Manutenção de Fornecedores"));
    SetKeyPreview(true);
    resize(900, 640);

    // The queries and data sources come first. The controller needs DsForn, and the edits, grids
    // and tax pages built by MontaTela bind to objects made in these two calls.
    CriaCampos();
    CriaDetalhes();

    TConfiguracaoCadastro c;
    c.Fonte = DsForn;
    c.Titulo = QStringLiteral("FORNECEDOR [v26.08.06.01]");
    c.ContextoAjuda = AjudaFornecedor;
    c.LigaCodigo = false; // the party's after-scroll shows the code
    c.CampoChave = QStringLiteral("forparcod");
    c.ObjetoExclusao = QStringLiteral("o Fornecedor");
    // The controller receives the checks in the order they are listed, so the first table that
    // uses the supplier decides which message is shown.
    c.VerificacoesExclusao = VerificacoesExclusaoFornecedor();
    c.TituloListagem = QStringLiteral("Fornecedores");
    c.SQLListagem = QStringLiteral("select forparcod,pardes as Descrição from forn,par where "
                                   "forparcod=parcod order by pardes");
    new TControladorCadastro(this, c);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"),
                               QString(), 8);

    MontaTela();
    // PageControl1 is created by MontaTela, so the pages cannot be handed over any earlier.
    Cadastro()->DefinePaginas(PageControl1);

    // One function serves the form's lookups. MontaSQLLookup tells them apart by the sending
    // control, so a new lookup needs an entry there as well as a line here.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(DBEditParMunCod, {EditMunDes, EditMunUF}, bbMun, sql);
    TCriadorLookup::Create(DBEditParPaisCod, {EditPaisDes}, bbPais, sql);
    TCriadorLookup::Create(DBEditForZona, {EditZonaDes}, bbZona, sql);
    TCriadorLookup::Create(DBEditForDistri, {EditDistriDes}, bbDistri, sql);
    TCriadorLookup::Create(DBEditForTcCod, {EditTcDes}, bbTc, sql);
    // Supplier types are letters such as RE, SE, CO and TR, so the digits-only filter has to be
    // off for this edit.
    TCriadorLookup::Create(DBEditForTipo, {EditTipoDes}, bbTipo, sql)->SetFiltrarNumeros(false);
    TCriadorLookup::Create(DBEditForBanco, {EditBancoDes}, bbBanco, sql);
    TCriadorLookup::Create(DBEditForConta, {EditContaDes}, bbConta, sql);
    TCriadorLookup::Create(DBEditForCC, {EditCCDes}, bbCC, sql);
    TCriadorLookup::Create(EditRelTipo, {EditRelTipoDes}, bbRelTipo, sql);
    TCriadorLookup::Create(EditHistOpnf, {EditHistOpnfDes}, bbHistOpnf, sql);

    for (TDBEdit *e : {DBEditForPze, DBEditForMargSegEst})
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    DBEditForVlMinPed->OnKeyPress = [this](QObject *, QChar &key) {
        FiltraTeclaDecimal(key, DBEditForVlMinPed->Text(), false, false);
    };
    // Lets through digits, the semicolon that separates the terms, backspace and Enter. An entry
    // such as 30;60;90 can be typed, while blanks and commas are dropped.
    DBEditForCpg->OnKeyPress = [](QObject *, QChar &key) {
        if (!key.isDigit() && key != QChar(u';') && key != QChar(u'\b') && key != QChar(u'\r'))
            key = QChar();
    };
    const TNotifyEvent saidaCpg = DBEditForCpg->OnExit;
    // Puts the payment terms in order as the field is left. The field is touched only while the
    // supplier row is in an edit state, since a value cannot be set on a row that is just being
    // viewed.
    DBEditForCpg->OnExit = {this, [this, saidaCpg](QObject *s) {
                                if (saidaCpg)
                                    saidaCpg(s);
                                TField &f = QueryForn->FieldByName(QStringLiteral("forcpg"));
                                if (EditandoOuInserindo(QueryForn) && !f.AsString().isEmpty()) {
                                    // A list that cannot be read must not hold the user in the
                                    // field, so the error is swallowed and the text stays as
                                    // typed. QueryParBeforePost runs the same ordering again
                                    // without a catch, which is where such a list comes to light.
                                    try {
                                        f.SetAsString(OrdenaListaInteiros(f.AsString()));
                                    } catch (const Exception &) {
                                    }
                                }
                            }};
    const TNotifyEvent saidaCNPJ = DBEditParCNPJCPF->OnExit;
    // The handler already on the edit runs first, and then SaidaCNPJ, which reads the document
    // from the data set's field.
    DBEditParCNPJCPF->OnExit = {this, [this, saidaCNPJ](QObject *s) {
                                    if (saidaCNPJ)
                                        saidaCNPJ(s);
                                    SaidaCNPJ();
                                }};
    // Remembers the digits at entry. SaidaCNPJ compares them on leaving, so passing through the
    // field without changing it does not start another external query.
    DBEditParCNPJCPF->OnEnter = {
        this, [this](QObject *) { digitosCNPJ_ = ExtraiDigitos(DBEditParCNPJCPF->Text()); }};
    const TNotifyEvent saidaCEP = DBEditParCEP->OnExit;
    DBEditParCEP->OnExit = {this, [this, saidaCEP](QObject *s) {
                                if (saidaCEP)
                                    saidaCEP(s);
                                // Tells the postal-code search which columns of the party to fill
                                // and which edits show the city and state. Upper case is asked for
                                // because the street and district edits are upper case too.
                                TEnderecoCEP endereco;
                                endereco.DataSet = QueryPar;
                                endereco.CampoCep = QStringLiteral("parcep");
                                endereco.CampoRua = QStringLiteral("parrua");
                                endereco.CampoBairro = QStringLiteral("parbai");
                                endereco.CampoMunicipio = QStringLiteral("parmuncod");
                                endereco.EditMunicipio = DBEditParMunCod;
                                endereco.DescricoesMunicipio = {EditMunDes, EditMunUF};
                                endereco.Maiusculas = true;
                                PreencheEnderecoCEP(endereco);
                            }};
    DBEditParCEP->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };

    // Assigned after the controller has been created, so these handlers are the ones in force on
    // the toolbar buttons.
    tbNovo->OnClick = {this, &TFormForn::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormForn::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormForn::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormForn::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormForn::tbBuscarClick};
    tbImprimir->OnClick = {this, &TFormForn::tbImprimirClick};
    bbConsultar->OnClick = {this, &TFormForn::bbConsultarClick};
    bbSelecionarRel->OnClick = {this, [this](QObject *) { SelecionaRelacao(); }};
    bbImprimirRel->OnClick = {this, [this](QObject *) { ImprimeRelacao(); }};
    bbExportarRel->OnClick = {this, [this](QObject *) { ExportaRelacao(); }};
    bbSelecionarHist->OnClick = {this, [this](QObject *) { SelecionaHistorico(); }};

    QueryPar->BeforePost = {this, [this](TDataSet &d) { QueryParBeforePost(d); }};
    QueryPar->AfterScroll = {this, [this](TDataSet &d) { QueryParAfterScroll(d); }};
    // Party and supplier must leave the edit state together. Cancelling the party cancels the
    // supplier row here, and the supplier's own after-cancel handler takes care of the party
    // through AposCancelarPapel.
    QueryPar->AfterCancel = {this, [this](TDataSet &) { CancelaEdicao(QueryForn); }};
    // Editing the party pulls the supplier row into edit as well, so that one save covers both. A
    // closed or empty supplier set is left alone, and so is one already being edited or inserted.
    QueryPar->AfterEdit = {this, [this](TDataSet &) {
                               if (QueryForn->Active() && !EditandoOuInserindo(QueryForn) &&
                                   !QueryForn->IsEmpty())
                                   QueryForn->Edit();
                           }};
    LigaDocumentoParceiro(this, QueryPar, DsPar, QueryForn, DBEditParCNPJCPF, true);
    // Copies the party's code into the new supplier row, which is why the party has to be inserted
    // first. Freight starts as 'F', the FOB choice of DBRadioGroupFrete.
    QueryForn->OnNewRecord = {
        this, [this](TDataSet &d) {
            d.FieldByName(QStringLiteral("forparcod"))
                .SetValue(QueryPar->FieldByName(QStringLiteral("parcod")).Value());
            d.FieldByName(QStringLiteral("fortf")).SetAsString(QStringLiteral("F"));
        }};
    QueryForn->BeforePost = {this, [this](TDataSet &d) { QueryFornBeforePost(d); }};
    QueryForn->AfterScroll = {this, [this](TDataSet &d) { QueryFornAfterScroll(d); }};
    // Cancelling leaves more than the row to undo: the charge mode, the conditions memo and the
    // detail sets are not bound to it, so QueryFornAfterScroll reloads them before the buttons are
    // refreshed.
    QueryForn->AfterCancel = {this, [this](TDataSet &d) {
                                  AposCancelarPapel(this, d, QueryPar);
                                  QueryFornAfterScroll(d);
                                  AtualizaBotoes();
                              }};
    // Once the row is deleted it is no longer the current one, so the code has to be kept
    // beforehand for the statement in the after-delete handler.
    QueryForn->BeforeDelete = {this, [this](TDataSet &d) {
                                   codigoExcluido_ =
                                       d.FieldByName(QStringLiteral("forparcod")).AsLargeInt();
                               }};
    // The representatives and the supplier row go together or not at all.
    QueryForn->AfterDelete = {this, [this](TDataSet &d) {
                                  try {
                                      // Both deletions run under one transaction: the
                                      // representatives by statement, the supplier row by applying
                                      // the cached deletion. Confirmar is reached only if neither
                                      // fails. On an exception the pending deletion is cancelled,
                                      // so the row returns to the screen, and the error goes on to
                                      // the caller.
                                      TEscopoTransacao transacao(this);
                                      ExecutaSQL(QStringLiteral("delete from fornrep where "
                                                                "fornrep_forparcod=:0"),
                                                 Variant(codigoExcluido_));
                                      d.ApplyUpdates();
                                      transacao.Confirmar();
                                  } catch (...) {
                                      if (d.UpdatesPending())
                                          d.CancelUpdates();
                                      AtualizaBotoes();
                                      throw;
                                  }
                                  // The cache forgets the deletion only after the transaction has
                                  // been confirmed. Done earlier, a failed commit would leave no
                                  // pending deletion to cancel, and the screen would have lost a
                                  // row that the database still has.
                                  d.CommitUpdates();
                                  AtualizaBotoes();
                              }};
    DsForn->OnStateChange = {this, [this](QObject *) { AtualizaBotoes(); }};

    // Representatives: rows only while the supplier is inserted or edited.
    QFornRep->BeforeInsert = {this, [this](TDataSet &) {
                                  if (!Editando())
                                      Abort();
                              }};
    // A supplier being inserted gives 0 here, and DaCodigoFornecedor replaces it during the save.
    QFornRep->OnNewRecord = {this, [this](TDataSet &d) {
                                 d.FieldByName(QStringLiteral("fornrep_forparcod"))
                                     .SetAsLargeInt(qMax<qint64>(CodigoFornecedor(), 0));
                             }};
    // Stops a row without a representative from entering the cache. Null, 0 and negative codes are
    // refused with a warning, and Abort ends the post without a second message.
    QFornRep->BeforePost = {this, [this](TDataSet &d) {
                                TField &rep = d.FieldByName(QStringLiteral("fornrep_repparcod"));
                                if (rep.IsNull() || rep.AsLargeInt() <= 0) {
                                    MostraMensagem(QStringLiteral("O código do representante não "
                                                                  "pode ser menor ou igual a "
                                                                  "zero."),
                                                   MENS_ADVERTENCIA);
                                    Abort();
                                }
                            }};
    // Outside an edit the deletion is refused silently; during one the user confirms it by the
    // representative's name. The row leaves the cached set at once, and the database when the
    // supplier is saved.
    QFornRep->BeforeDelete = {
        this, [this](TDataSet &d) {
            if (!Editando())
                Abort();
            if (MostraMensagem(QStringLiteral("Tem certeza que deseja retirar \r\no "
                                              "Representante :") +
                                   d.FieldByName(QStringLiteral("rep_des")).AsString() +
                                   QStringLiteral(" deste fornecedor?"),
                               MENS_CONFIRMACAO) != mrYes)
                Abort();
        }};
    // Fills the joined columns as soon as a code is set, whether typed or chosen in the listing.
    // The fields are read-only for the user, so each is unlocked, written and locked again. A code
    // that is no representative finds no row, and the columns become null. The names in the loop
    // must match the aliases produced by MontaSQLRepresentante.
    QFornRep->FieldByName(QStringLiteral("fornrep_repparcod")).OnChange = {
        this, [this](TField &f) {
            QString sql;
            MontaSQLRepresentante(1, sql);
            TQuery q(&dbvux());
            q.SQL().SetText(sql);
            q.Params()[0].SetAsLargeInt(f.IsNull() ? 0 : f.AsLargeInt());
            q.Open();
            for (const char *c :
                 {"rep_des", "rep_fan", "rep_cel", "rep_fone", "rep_fax", "rep_email"}) {
                const QString nome = QString::fromLatin1(c);
                TField &campo = QFornRep->FieldByName(nome);
                campo.SetReadOnly(false);
                campo.SetValue(q.IsEmpty() ? Variant() : q.FieldByName(nome).Value());
                campo.SetReadOnly(true);
            }
        }};
    // Leaving the representative column: a typed code that is no representative opens the
    // listing; giving it up keeps the cursor in the cell.
    DBGridRep->OnColExit = {this, [this](QObject *) { SaidaColunaRepresentante(); }};
    // A blank in the representative column opens the representatives' listing.
    DBGridRep->OnKeyPress = [this](QObject *, QChar &key) {
        // Any other key, or a blank outside an edit, goes on to the grid unchanged.
        if (key != QChar(u' ') || !Editando())
            return;
        key = QChar();
        QString sql;
        MontaSQLRepresentante(2, sql);
        // A hidden edit receives the code chosen in the listing. It lives for this one call and is
        // never seen.
        TEdit codigo(this);
        codigo.setVisible(false);
        if (!MostraListagemSemDataSource({&codigo}, true, true, false, sql, {}))
            return;
        // If the row is already being typed, it takes the code directly. Otherwise an empty grid
        // gets a new row, and a filled one has its current row put into edit. Setting the code
        // then fires the field's OnChange, which fills the name and contact columns.
        if (!EditandoOuInserindo(QFornRep)) {
            if (QFornRep->IsEmpty())
                QFornRep->Append();
            else
                QFornRep->Edit();
        }
        QFornRep->FieldByName(QStringLiteral("fornrep_repparcod"))
            .SetAsLargeInt(codigo.Text().toLongLong());
    };
    // The items follow the invoice under the cursor. With no invoices the code 0 is used, which
    // empties the item grid instead of leaving the items of an invoice no longer listed.
    QueryNF->AfterScroll = {this, [this](TDataSet &d) {
                                QueryNFI->Close();
                                QueryNFI->Params()[0].SetValue(
                                    d.IsEmpty() ? Variant(0)
                                                : d.FieldByName(QStringLiteral("nfcod")).Value());
                                QueryNFI->Open();
                            }};

    LigaLinksParceiro(this, DBEditParEmail, DBEditParWWW);

    // Opening: no supplier yet; the import code only where the company uses it.
    const bool usaCodImport =
        RetornaValorSQL(QStringLiteral("select conf_usa_forncodfornimpor from conf where "
                                       "confempparcod = :0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString() == QLatin1String("S");
    LabelCodFornImpor->SetVisible(usaCodImport);
    DBEditCodFornImpor->SetVisible(usaCodImport);
    // The history period starts as the server's current day at both ends, so the workstation's
    // clock has no influence on it.
    const QDate hoje = DataHoraServidor().date();
    DataHistIni->SetDate(hoje);
    DataHistFim->SetDate(hoje);
    // Opened last, when the handlers are connected and the controls they fill exist.
    QueryPar->Params()[0].SetAsInteger(0);
    QueryPar->Open();
    QueryForn->Params()[0].SetAsInteger(0);
    QueryForn->Open();
    // The report takes no supplier code, so it can be printed with no supplier loaded.
    tbImprimir->SetEnabled(true);
}

TFormForn::~TFormForn() = default;

bool TFormForn::Editando() const
{
    return EditandoOuInserindo(QueryForn);
}

// Returns 0 for a closed set, an empty one or a null code. The form treats 0 as "no saved
// supplier": the details are given 0 as a placeholder, the tax pages can refuse entry, and the
// conditions memo is cleared instead of loaded.
qint64 TFormForn::CodigoFornecedor() const
{
    if (!QueryForn->Active() || QueryForn->IsEmpty())
        return 0;
    const TField &f = QueryForn->FieldByName(QStringLiteral("forparcod"));
    return f.IsNull() ? 0 : f.AsLargeInt();
}

// Declares the columns of both rows explicitly, with label, size and whether they must be filled.
// The edits made later bind to these names. A column of par or forn that is missing here is not
// offered as a field with these settings, even though the select brings every column.
void TFormForn::CriaCampos()
{
    QueryPar = NovaQueryCadastro(this, QStringLiteral("QueryPar"),
                                 QStringLiteral("select * from par where parcod = :0"));
    auto par = [this](const char *nome, TFieldType tipo, int tamanho,
                      const QString &rotulo) -> TField & {
        return NovoCampo(QueryPar, nome, tipo, tamanho, rotulo);
    };
    // Shows the code with eight digits, so 123 appears as 00000123; the stored value stays 123.
    par("parcod", ftInteger, 0, QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000000"));
    par("pardes", ftString, 80, QStringLiteral("Razão / Nome")).SetRequired(true);
    par("parfan", ftString, 80, QStringLiteral("Nome Fantasia")).SetRequired(true);
    par("parcnpjcpf", ftString, 18, QStringLiteral("C.N.P.J./C.P.F.")).SetRequired(true);
    par("parierg", ftString, 20, QStringLiteral("I.E./R.G."));
    par("parrua", ftString, 60, QStringLiteral("Rua")).SetRequired(true);
    par("parnro", ftString, 10, QStringLiteral("Número"));
    par("parbai", ftString, 60, QStringLiteral("Bairro")).SetRequired(true);
    par("parmuncod", ftInteger, 0, QStringLiteral("Município")).SetRequired(true);
    par("parcep", ftString, 10, QStringLiteral("CEP")).SetRequired(true);
    par("pardddfone", ftString, 10, QStringLiteral("DDD")).SetRequired(true);
    par("parfone", ftString, 15, QStringLiteral("Fone")).SetRequired(true);
    par("pardddfax", ftString, 10, QStringLiteral("DDD Fax"));
    par("parfax", ftString, 15, QStringLiteral("Fax"));
    par("pardddcel", ftString, 10, QStringLiteral("DDD Celular"));
    par("parcel", ftString, 15, QStringLiteral("Celular"));
    par("paremail", ftString, 50, QStringLiteral("e-mail"));
    par("parwww", ftString, 50, QStringLiteral("www"));
    par("pardcad", ftDate, 0, QStringLiteral("Data de cadastro"));
    par("pardua", ftDate, 0, QStringLiteral("Data da Ultima Alteração"));
    par("parsit", ftString, 1, QStringLiteral("Situação"));
    par("parpaiscod", ftInteger, 0, QStringLiteral("País")).SetRequired(true);
    par("parcontricms", ftString, 1, QStringLiteral("Contribuinte ICMS"));
    par("parconsfinal", ftString, 1, QStringLiteral("Consumidor Final"));
    par("parusaexportsorvani", ftString, 1, QStringLiteral("Usa Export. Sorvani"));
    par("parrg", ftString, 254, QStringLiteral("RG"));
    par("parrgorg", ftString, 254, QStringLiteral("Órg.Emissão"));
    par("parrguf", ftString, 254, QStringLiteral("UF de Emissão"));
    par("parrgdemi", ftDate, 0, QStringLiteral("Dt. Emissão"));
    par("par_inscr_produtor", ftString, 50, QStringLiteral("Inscr. Produtor"));
    par("pardianasc", ftInteger, 0, QStringLiteral("Dia"));
    par("parmesnasc", ftInteger, 0, QStringLiteral("Mês"));
    par("paranonasc", ftInteger, 0, QStringLiteral("Ano"));
    par("parim", ftString, 254, QStringLiteral("Inscrição Municipal"));
    DsPar = ConcluiQueryCadastro(this, QueryPar, USPar, QStringLiteral("USPar"),
                                 QStringLiteral("DsPar"));

    QueryForn = NovaQueryCadastro(this, QStringLiteral("QueryForn"),
                                  QStringLiteral("select * from forn where forparcod = :0"));
    auto forn = [this](const char *nome, TFieldType tipo, int tamanho,
                       const QString &rotulo) -> TField & {
        return NovoCampo(QueryForn, nome, tipo, tamanho, rotulo);
    };
    forn("forparcod", ftInteger, 0, QStringLiteral("Código"));
    forn("fortforcod", ftString, 2, QStringLiteral("Tipo")).SetRequired(true);
    forn("forn_distri_cod", ftInteger, 0, QStringLiteral("Distribuição"));
    forn("forpze", ftInteger, 0, QStringLiteral("Pz Entrega"))
        .SetDisplayFormat(QStringLiteral("0000"));
    forn("formargsegest", ftInteger, 0, QStringLiteral("Margem Segurança"));
    forn("forcpg", ftString, 40, QStringLiteral("Condições de Pagamento")).SetRequired(true);
    forn("fornvlminpedcompra", ftFloat, 0, QStringLiteral("Valor Mínimo Pedido"));
    forn("fortccod", ftInteger, 0, QStringLiteral("Cobrança"));
    forn("fortf", ftString, 1, QStringLiteral("Tipo de Frete")).SetRequired(true);
    forn("forn_mod_cob_armaz", ftInteger, 0, QStringLiteral("Mod. de Cobrança"));
    forn("forncodfornimpor", ftInteger, 0, QStringLiteral("Cód.Forn (Importação)"));
    forn("fornzonacod", ftInteger, 0, QStringLiteral("Zona de Frete"));
    forn("forn_simplesnacional", ftString, 1, QStringLiteral("Simples Nacional"));
    // The negotiation conditions are a field of the row, but the screen edits them in a separate
    // memo, and GravarCondicoesNegociacao writes them with its own statement.
    forn("forcn", ftMemo, 0, QStringLiteral("Condições de Negociação"));
    forn("forcodcont", ftString, 20, QStringLiteral("Cód.Contábil"));
    forn("forcodhistcont", ftInteger, 0, QStringLiteral("Cód.Histórico Contábil"));
    forn("forseqcont", ftInteger, 0, QStringLiteral("Seq.Contábil"));
    forn("forconta_id", ftInteger, 0, QStringLiteral("Conta"));
    forn("forcc_id", ftInteger, 0, QStringLiteral("Centro de Custo"));
    forn("forbolagced", ftString, 10, QStringLiteral("Agência do Cedente"));
    forn("forboldvag", ftInteger, 0, QStringLiteral("DV Agência"));
    forn("forbolccced", ftString, 10, QStringLiteral("Conta do Cedente"));
    forn("forboldvcc", ftInteger, 0, QStringLiteral("DV Conta"));
    forn("forboldesced", ftString, 80, QStringLiteral("Descrição do Cedente"));
    forn("fornbolagceddes", ftString, 254, QStringLiteral("Descrição da Agência"));
    forn("forbollocalpag", ftString, 80, QStringLiteral("Local de Pagamento"));
    forn("fortitularconta", ftString, 120, QStringLiteral("Titular da Conta"));
    forn("forbancod", ftInteger, 0, QStringLiteral("Banco"));
    forn("foragencia", ftString, 10, QStringLiteral("Agência"));
    forn("forcontacorrente", ftString, 20, QStringLiteral("Conta Corrente"));
    forn("foroperacao", ftString, 10, QStringLiteral("Operação"));
    forn("fornpix", ftString, 50, QStringLiteral("Pix"));
    forn("forperccom", ftFloat, 0, QStringLiteral("% Comissão"));
    forn("forvcom", ftFloat, 0, QStringLiteral("Valor Comissão"));
    // The explicit delete statement names forn alone, matched by the code the row had when read.
    // Removing a supplier through it leaves the party row, which other roles may share.
    DsForn = ConcluiQueryCadastro(
        this, QueryForn, UsForn, QStringLiteral("UsForn"), QStringLiteral("DsForn"),
        QStringLiteral("delete from forn where forparcod = :OLD_forparcod"));
}

// Creates the cached sets edited inside the supplier (product tax groups, representatives and
// three reverse-code tables) and the plain queries used for viewing: the supplier list, the
// invoices and their items. Each edited set has its own statements, because the form applies them
// one by one within the save.
void TFormForn::CriaDetalhes()
{
    // The select joins the party for names and phones, but the statements write just the two
    // columns of fornrep. The coalesce around area code and number matters: in SQL, null joined to
    // text gives null, so a missing area code would otherwise hide the number. The key is the pair
    // of supplier and representative.
    QFornRep = NovaQueryDetalhe(
        this, "QFornRep",
        QStringLiteral("select fornrep_forparcod, fornrep_repparcod, pardes as rep_des, parfan "
                       "as rep_fan, coalesce(pardddcel,'') || ' ' || coalesce(parcel,'') as "
                       "rep_cel, coalesce(pardddfone,'') || ' ' || coalesce(parfone,'') as "
                       "rep_fone, coalesce(pardddfax,'') || ' ' || coalesce(parfax,'') as "
                       "rep_fax, paremail as rep_email from fornrep join par on parcod = "
                       "fornrep_repparcod where fornrep_forparcod = :0 order by pardes"),
        USFornRep,
        QStringLiteral("insert into fornrep (fornrep_forparcod, fornrep_repparcod) values "
                       "(:fornrep_forparcod, :fornrep_repparcod)"),
        QStringLiteral("update fornrep set fornrep_forparcod = :fornrep_forparcod, "
                       "fornrep_repparcod = :fornrep_repparcod where fornrep_forparcod = "
                       ":OLD_fornrep_forparcod and fornrep_repparcod = :OLD_fornrep_repparcod"),
        QStringLiteral("delete from fornrep where fornrep_forparcod = :OLD_fornrep_forparcod and "
                       "fornrep_repparcod = :OLD_fornrep_repparcod"));
    QFornRep->AddField(QStringLiteral("fornrep_forparcod"), ftInteger).SetVisible(false);
    QFornRep->AddField(QStringLiteral("fornrep_repparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    // Joined columns, shown but not typed. The OnChange of the representative's code unlocks them
    // for a moment to fill them, so a column added here also belongs in that loop and in
    // MontaSQLRepresentante.
    const struct
    {
        const char *nome;
        const char *rotulo;
    } colunas[] = {{"rep_des", "Razao"}, {"rep_fan", "Fantasia"}, {"rep_cel", "Celular"},
                   {"rep_fone", "Fone"}, {"rep_fax", "Fax"},      {"rep_email", "Email"}};
    for (const auto &c : colunas)
        QFornRep->AddField(QString::fromLatin1(c.nome), ftString, 254)
            .SetDisplayLabel(QString::fromLatin1(c.rotulo))
            .SetDisplayWidth(25)
            .SetReadOnly(true);
    DSFornRep = new TDataSource(this);
    DSFornRep->setObjectName(QStringLiteral("DSFornRep"));
    DSFornRep->SetDataSet(QFornRep);

    // Links a product of the supplier to an entry tax group. The group is part of the key in the
    // where clause, so the statement finds the row by the group it had when read, even after it
    // was changed on screen. There is no company column here, unlike in the reverse-code tables.
    QueryFTP = NovaQueryDetalhe(
        this, "QueryFTP",
        QStringLiteral("select * from fpt where fptforparcod = :0 order by fptprocod"), USFTP,
        QStringLiteral("insert into fpt (fptforparcod, fptprocod, fptgtentrcod) values "
                       "(:fptforparcod, :fptprocod, :fptgtentrcod)"),
        QStringLiteral("update fpt set fptforparcod = :fptforparcod, fptprocod = :fptprocod, "
                       "fptgtentrcod = :fptgtentrcod where fptforparcod = :OLD_fptforparcod and "
                       "fptprocod = :OLD_fptprocod and fptgtentrcod = :OLD_fptgtentrcod"),
        QStringLiteral("delete from fpt where fptforparcod = :OLD_fptforparcod and fptprocod = "
                       ":OLD_fptprocod and fptgtentrcod = :OLD_fptgtentrcod"));
    QueryFTP->AddField(QStringLiteral("fptforparcod"), ftInteger).SetVisible(false);
    QueryFTP->AddField(QStringLiteral("fptprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QueryFTP->AddCalcField(QStringLiteral("prodes"), ftString, 120)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetDisplayWidth(40);
    QueryFTP->AddField(QStringLiteral("fptgtentrcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Grupo Trib."));
    QueryFTP->AddCalcField(QStringLiteral("gtentr_des"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetDisplayWidth(40);
    // The descriptions are not stored: they are looked up from the product and the tax group
    // whenever a row is calculated, so they follow a code as soon as it changes.
    QueryFTP->OnCalcFields = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("prodes"))
                .SetAsString(Descricao(QStringLiteral("select prodes from vw_produto where "
                                                      "prossegcod=ssegcod and procod=:0 "),
                                       d.FieldByName(QStringLiteral("fptprocod")).Value()));
            d.FieldByName(QStringLiteral("gtentr_des"))
                .SetAsString(Descricao(QStringLiteral("select gtentr_des from gtentr where "
                                                      "gtentrcod=:0"),
                                       d.FieldByName(QStringLiteral("fptgtentrcod")).Value()));
        }};

    // Builds one reverse-code set from a prefix and suffixes, since the three tables differ in
    // names and types but not in shape. For example, "cfoprev" with "empparcod" gives
    // cfoprevempparcod. MontaPaginasDetalhes passes the full names as literals to the page of each
    // set, so a name changed here must be changed there too.
    auto reverso = [this](const char *nome, const char *tabela, const char *prefixo,
                          const char *sufEmp, const char *sufFor, const char *sufCod,
                          const char *sufRev, TFieldType tipo, int tamanho, TUpdateSQL *&us,
                          const char *rotCod, const char *rotRev, const char *desCod,
                          const char *desRev, const QString &sqlDes) {
        const QString p = QString::fromLatin1(prefixo);
        const QString emp = p + QString::fromLatin1(sufEmp);
        const QString forn = p + QString::fromLatin1(sufFor);
        const QString cod = p + QString::fromLatin1(sufCod);
        const QString rev = p + QString::fromLatin1(sufRev);
        const QString t = QString::fromLatin1(tabela);
        // The key is company, supplier and outgoing code; the incoming code is left out. Changing
        // only the incoming code therefore updates the same row. The :OLD_ values find the row as
        // it was read, for instance one stored with supplier 0 in the cache and numbered before it
        // is applied.
        const QString chaveAntiga = emp + QStringLiteral(" = :OLD_") + emp +
                                    QStringLiteral(" and ") + forn + QStringLiteral(" = :OLD_") +
                                    forn + QStringLiteral(" and ") + cod +
                                    QStringLiteral(" = :OLD_") + cod;
        TQuery *q = NovaQueryDetalhe(
            this, nome,
            QStringLiteral("select * from ") + t + QStringLiteral(" where ") + emp +
                QStringLiteral(" = :0 and ") + forn + QStringLiteral(" = :1 order by ") + emp +
                QStringLiteral(",") + forn + QStringLiteral(",") + cod,
            us,
            QStringLiteral("insert into ") + t + QStringLiteral(" (") + emp + QStringLiteral(",") +
                forn + QStringLiteral(",") + cod + QStringLiteral(",") + rev +
                QStringLiteral(") values (:") + emp + QStringLiteral(",:") + forn +
                QStringLiteral(",:") + cod + QStringLiteral(",:") + rev + QStringLiteral(")"),
            QStringLiteral("update ") + t + QStringLiteral(" set ") + emp + QStringLiteral(" = :") +
                emp + QStringLiteral(", ") + forn + QStringLiteral(" = :") + forn +
                QStringLiteral(", ") + cod + QStringLiteral(" = :") + cod + QStringLiteral(", ") +
                rev + QStringLiteral(" = :") + rev + QStringLiteral(" where ") + chaveAntiga,
            QStringLiteral("delete from ") + t + QStringLiteral(" where ") + chaveAntiga);
        q->AddField(emp, ftInteger).SetVisible(false);
        q->AddField(forn, ftInteger).SetVisible(false);
        // The code and its reverse share type and size, so a page needs a single CodigosTexto flag
        // for both.
        q->AddField(cod, tipo, tamanho).SetDisplayLabel(QString::fromUtf8(rotCod));
        q->AddCalcField(QString::fromLatin1(desCod), ftString, 254)
            .SetDisplayLabel(QStringLiteral("Descrição"))
            .SetDisplayWidth(40);
        q->AddField(rev, tipo, tamanho).SetDisplayLabel(QString::fromUtf8(rotRev));
        q->AddCalcField(QString::fromLatin1(desRev), ftString, 254)
            .SetDisplayLabel(QStringLiteral("Descrição"))
            .SetDisplayWidth(40);
        const QString dc = QString::fromLatin1(desCod);
        const QString dr = QString::fromLatin1(desRev);
        // The names and the description statement are captured by value: the handler runs long
        // after this function has returned and its locals are gone. One statement serves both
        // columns, because both codes come from the same table.
        q->OnCalcFields = {
            this, [cod, rev, dc, dr, sqlDes](TDataSet &d) {
                d.FieldByName(dc).SetAsString(Descricao(sqlDes, d.FieldByName(cod).Value()));
                d.FieldByName(dr).SetAsString(Descricao(sqlDes, d.FieldByName(rev).Value()));
            }};
        return q;
    };
    // CFOP codes are integers, while the two CST sets below hold text of three and two characters.
    // The pages repeat this choice in their texto argument.
    QueryCFOP_Reverso =
        reverso("QueryCFOP_Reverso", "cfop_reverso", "cfoprev", "empparcod", "forparcod", "cfopcod",
                "cfopcodreverso", ftInteger, 0, USCFOP_Reverso, "CFOP", "CFOP Entr", "cfopdes",
                "cfop_reverso_des", QStringLiteral("select cfopdes from cfop where cfopcod =:0"));
    QueryCST_Reverso = reverso(
        "QueryCST_Reverso", "cst_reverso", "cstrev", "empparcod", "forparcod", "cstcod",
        "cstreverso", ftString, 3, USCST_Reverso, "CST", "CST Entrada", "cstdes", "cst_reverso_des",
        QStringLiteral("select cstpiscofins_descricao from cstpiscofins where cstpiscofinscod "
                       "=:0"));
    QueryCSTIPI_Reverso =
        reverso("QueryCSTIPI_Reverso", "cst_ipi_reverso", "cst_ipi_rev_", "empparcod", "forparcod",
                "cstcod", "cstreverso", ftString, 2, USCSTIPI_Reverso, "CST", "CST Entrada",
                "cst_ipi_cst_des", "cst_ipi_cst_reverso_des",
                QStringLiteral("select cst_ipides from cst_ipi where cst_ipicod =:0"));

    // These two sets get no statement here. SelecionaRelacao and SelecionaHistorico compose it
    // from the filters each time.
    QRelFor = new TQuery(&dbvux(), this);
    QRelFor->setObjectName(QStringLiteral("QRelFor"));
    DsRelFor = new TDataSource(this);
    DsRelFor->SetDataSet(QRelFor);
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    DsNF = new TDataSource(this);
    DsNF->SetDataSet(QueryNF);
    QueryNFI = new TQuery(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    // A left join to the product keeps an invoice item in the list when its product is not found;
    // the description is then null.
    QueryNFI->SQL().SetText(
        QStringLiteral("select nfiprocod, nfiuvecod, prodes, nfiuvedes, nfiuveun, nfiqtde, "
                       "nfivlunit, nfivl from nfi left join pro on procod = nfiprocod where "
                       "nfinfcod = :0 order by nfiseq"));
    DsNFI = new TDataSource(this);
    DsNFI->SetDataSet(QueryNFI);
}

// Creates the pages in the order in which their tabs appear and then fills them. The active pages
// are chosen last, because PageControlParametros exists only after MontaPaginasDetalhes has run.
void TFormForn::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    coluna->addWidget(PanelCodigo);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    coluna->addWidget(PageControl1, 1);
    TabSheetFornecedor = PageControl1->AddPage(QStringLiteral("Fornecedor"));
    TabSheetFornecedor->SetName(QStringLiteral("TabSheetFornecedor"));
    TabSheetTributacao = PageControl1->AddPage(QStringLiteral("Tributação"));
    TabSheetTributacao->SetName(QStringLiteral("TabSheetTributacao"));
    TabSheetRepresentantes = PageControl1->AddPage(QStringLiteral("Representantes"));
    TabSheetRepresentantes->SetName(QStringLiteral("TabSheetRepresentantes"));
    TabSheetHistorico = PageControl1->AddPage(QStringLiteral("Histórico de Notas"));
    TabSheetHistorico->SetName(QStringLiteral("TabSheetHistorico"));
    TabSheetRelacao = PageControl1->AddPage(QStringLiteral("Relação"));
    TabSheetRelacao->SetName(QStringLiteral("TabSheetRelacao"));
    TabSheetParametros = PageControl1->AddPage(QStringLiteral("Parâmetros de Tributação"));
    TabSheetParametros->SetName(QStringLiteral("TabSheetParametros"));
    TabSheetBoleto = PageControl1->AddPage(QStringLiteral("Dados Boleto (Duplicata Mercantil)"));
    TabSheetBoleto->SetName(QStringLiteral("TabSheetBoleto"));
    TabSheetBancarios = PageControl1->AddPage(QStringLiteral("Dados Bancários"));
    TabSheetBancarios->SetName(QStringLiteral("TabSheetBancarios"));
    // The tab is hidden, yet its controls are still built: ReabreDetalhes calls
    // SelecionaHistorico, which reads the filters of this page every time a supplier is loaded.
    TabSheetHistorico->SetTabVisible(false);

    MontaPaginaFornecedor();
    MontaPaginasDetalhes();
    PageControl1->SetActivePageIndex(0);
    PageControlParametros->SetActivePageIndex(0);
}

void TFormForn::MontaPaginaFornecedor()
{
    QWidget *p = TabSheetFornecedor;
    auto *g = new QGridLayout(p);
    // Current grid row. The last control placed on a row advances it with l++, so a control added
    // after that one would fall on the next row.
    int l = 0;
    DBEditParDes = NovoDBEdit(p, "DBEditParDes", DsPar, "pardes", 80);
    DBEditParDes->SetCharCase(ecUpperCase);
    g->addWidget(Rotulo(p, QStringLiteral("Razão / Nome")), l, 0);
    g->addWidget(DBEditParDes, l++, 1, 1, 3);
    DBEditParFan = NovoDBEdit(p, "DBEditParFan", DsPar, "parfan", 80);
    DBEditParFan->SetCharCase(ecUpperCase);
    g->addWidget(Rotulo(p, QStringLiteral("Nome Fantasia")), l, 0);
    g->addWidget(DBEditParFan, l++, 1, 1, 3);
    DBEditParCNPJCPF = NovoDBEdit(p, "DBEditParCNPJCPF", DsPar, "parcnpjcpf", 18, 160);
    bbConsultar = NovoBotao(p, "bbConsultar", QStringLiteral("Consultar"));
    // Stays off until AtualizaBotoes finds the supplier being edited, since the query writes into
    // the party row.
    bbConsultar->SetEnabled(false);
    DBEditParIERG = NovoDBEdit(p, "DBEditParIERG", DsPar, "parierg", 20, 160);
    g->addWidget(Rotulo(p, QStringLiteral("C.N.P.J./C.P.F.")), l, 0);
    g->addLayout(LinhaControles({DBEditParCNPJCPF, bbConsultar}), l, 1);
    g->addWidget(Rotulo(p, QStringLiteral("I.E./R.G.")), l, 2);
    g->addWidget(DBEditParIERG, l++, 3);
    DBEditParRua = NovoDBEdit(p, "DBEditParRua", DsPar, "parrua", 60);
    DBEditParRua->SetCharCase(ecUpperCase);
    DBEditParNro = NovoDBEdit(p, "DBEditParNro", DsPar, "parnro", 10, 90);
    DBEditParNro->SetCharCase(ecUpperCase);
    DBEditParBai = NovoDBEdit(p, "DBEditParBai", DsPar, "parbai", 60);
    DBEditParBai->SetCharCase(ecUpperCase);
    g->addWidget(Rotulo(p, QStringLiteral("Rua")), l, 0);
    g->addWidget(DBEditParRua, l, 1);
    g->addWidget(Rotulo(p, QStringLiteral("Número")), l, 2);
    g->addWidget(DBEditParNro, l++, 3);
    DBEditParCEP = NovoDBEdit(p, "DBEditParCEP", DsPar, "parcep", 10, 110);
    g->addWidget(Rotulo(p, QStringLiteral("Bairro")), l, 0);
    g->addWidget(DBEditParBai, l, 1);
    g->addWidget(Rotulo(p, QStringLiteral("CEP")), l, 2);
    g->addWidget(DBEditParCEP, l++, 3);
    DBEditParMunCod = NovoDBEdit(p, "DBEditParMunCod", DsPar, "parmuncod", 7, 80, false);
    bbMun = NovoBotaoLista(p, "bbMun", QStringLiteral("Listagem de Municípios"));
    EditMunDes = CriaEditDescricao(p, QStringLiteral("EditMunDes"));
    EditMunUF = CriaEditDescricao(p, QStringLiteral("EditMunUF"));
    EditMunUF->setMaximumWidth(40);
    g->addWidget(Rotulo(p, QStringLiteral("Município")), l, 0);
    g->addLayout(LinhaControles({DBEditParMunCod, bbMun, EditMunDes, EditMunUF}), l++, 1, 1, 3);
    DBEditParPaisCod = NovoDBEdit(p, "DBEditParPaisCod", DsPar, "parpaiscod", 5, 80, false);
    bbPais = NovoBotaoLista(p, "bbPais", QStringLiteral("Listagem de Países"));
    EditPaisDes = CriaEditDescricao(p, QStringLiteral("EditPaisDes"));
    g->addWidget(Rotulo(p, QStringLiteral("País")), l, 0);
    g->addLayout(LinhaControles({DBEditParPaisCod, bbPais, EditPaisDes}), l++, 1, 1, 3);
    DBEditParDDDFone = NovoDBEdit(p, "DBEditParDDDFone", DsPar, "pardddfone", 10, 40);
    DBEditParFone = NovoDBEdit(p, "DBEditParFone", DsPar, "parfone", 15, 140);
    g->addWidget(Rotulo(p, QStringLiteral("Fone")), l, 0);
    g->addLayout(LinhaControles({DBEditParDDDFone, DBEditParFone}), l, 1);
    g->addWidget(Rotulo(p, QStringLiteral("Fax")), l, 2);
    g->addLayout(LinhaControles({NovoDBEdit(p, "DBEditParDDDFax", DsPar, "pardddfax", 10, 40),
                                 NovoDBEdit(p, "DBEditParFax", DsPar, "parfax", 15, 140)}),
                 l++, 3);
    DBEditParEmail = NovoDBEdit(p, "DBEditParEmail", DsPar, "paremail", 50);
    DBEditParEmail->SetCharCase(ecLowerCase);
    DBEditParWWW = NovoDBEdit(p, "DBEditParWWW", DsPar, "parwww", 50);
    DBEditParWWW->SetCharCase(ecLowerCase);
    DBEditParDDDCel = NovoDBEdit(p, "DBEditParDDDCel", DsPar, "pardddcel", 10, 40);
    DBEditParCel = NovoDBEdit(p, "DBEditParCel", DsPar, "parcel", 15, 140);
    g->addWidget(Rotulo(p, QStringLiteral("Celular")), l, 0);
    g->addLayout(LinhaControles({DBEditParDDDCel, DBEditParCel}), l++, 1);
    g->addWidget(Rotulo(p, QStringLiteral("e-mail")), l, 0);
    g->addWidget(DBEditParEmail, l, 1);
    g->addWidget(Rotulo(p, QStringLiteral("www")), l, 2);
    g->addWidget(DBEditParWWW, l++, 3);
    DBRadioGroupSituacao = NovaSituacaoParceiro(p, DsPar);
    DBRadioGroupFrete = NovoDBRadio(p, "DBRadioGroupFrete", QStringLiteral("Tipo de Frete"), DsForn,
                                    "fortf", {QStringLiteral("CIF"), QStringLiteral("FOB")},
                                    {QStringLiteral("C"), QStringLiteral("F")}, 2);
    g->addWidget(DBRadioGroupSituacao, l, 0, 1, 2);
    g->addWidget(DBRadioGroupFrete, l++, 2, 1, 2);
    DBRadioGroupContrICMS = NovoDBRadio(
        p, "DBRadioGroupContrICMS", QStringLiteral("Contribuinte ICMS"), DsPar, "parcontricms",
        {QStringLiteral("Contrib"), QStringLiteral("Não contrib"), QStringLiteral("Isento")},
        {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("I")}, 3);
    DBCheckBoxConsFinal = NovoDBCheck(p, "DBCheckBoxConsFinal", DsPar, "parconsfinal",
                                      QStringLiteral("Consumidor Final"));
    DBCheckBoxSimplesNacional =
        NovoDBCheck(p, "DBCheckBoxSimplesNacional", DsForn, "forn_simplesnacional",
                    QStringLiteral("Simples Nacional"));
    g->addWidget(DBRadioGroupContrICMS, l, 0, 1, 2);
    g->addLayout(LinhaControles({DBCheckBoxConsFinal, DBCheckBoxSimplesNacional}), l++, 2, 1, 2);

    // "Dados RG ".
    GroupBoxRG = new TGroupBox(p);
    GroupBoxRG->SetName(QStringLiteral("GroupBoxRG"));
    GroupBoxRG->SetCaption(QStringLiteral("Dados RG "));
    auto *grg = new QGridLayout(GroupBoxRG);
    // Each entry takes two columns, label and edit, so the four entries fill columns 0 to 7 of a
    // single row.
    int colunaRG = 0;
    for (const auto &[nome, campo, rotulo, largura] :
         {std::tuple{"DBEditParRG", "parrg", "RG", 0},
          std::tuple{"DBEditParRGOrg", "parrgorg", "Órg.Emissão", 90},
          std::tuple{"DBEditParRGUF", "parrguf", "UF de Emissão", 40},
          std::tuple{"DBEditParRGDEmi", "parrgdemi", "Dt. Emissão", 100}}) {
        grg->addWidget(Rotulo(GroupBoxRG, QString::fromUtf8(rotulo)), 0, colunaRG++);
        grg->addWidget(NovoDBEdit(GroupBoxRG, nome, DsPar, campo, 0, largura), 0, colunaRG++);
    }
    g->addWidget(GroupBoxRG, l++, 0, 1, 4);

    // "Parâmetros de Pedido".
    auto *pedido = new TGroupBox(p);
    pedido->SetName(QStringLiteral("GroupBoxPedido"));
    pedido->SetCaption(QStringLiteral("Parâmetros de Pedido"));
    auto *gp = new QGridLayout(pedido);
    int lp = 0;
    DBEditForPze = NovoDBEdit(pedido, "DBEditForPze", DsForn, "forpze", 4, 60);
    DBEditForMargSegEst = NovoDBEdit(pedido, "DBEditForMargSegEst", DsForn, "formargsegest", 4, 60);
    DBEditForCpg = NovoDBEdit(pedido, "DBEditForCpg", DsForn, "forcpg", 40, 200);
    DBEditForVlMinPed =
        NovoDBEdit(pedido, "DBEditForVlMinPed", DsForn, "fornvlminpedcompra", 0, 100);
    gp->addWidget(Rotulo(pedido, QStringLiteral("Pz Entrega")), lp, 0);
    gp->addWidget(DBEditForPze, lp, 1);
    gp->addWidget(Rotulo(pedido, QStringLiteral("Margem Segurança")), lp, 2);
    gp->addWidget(DBEditForMargSegEst, lp++, 3);
    gp->addWidget(Rotulo(pedido, QStringLiteral("Condições de Pagamento")), lp, 0);
    gp->addWidget(DBEditForCpg, lp, 1);
    gp->addWidget(Rotulo(pedido, QStringLiteral("Valor Mínimo Pedido")), lp, 2);
    gp->addWidget(DBEditForVlMinPed, lp++, 3);
    // Creates a code edit with its listing button and description, and hands all three back
    // through references so that the members can be used for the lookups. The row counter lp is
    // captured by reference, so each call takes the next row of the group.
    auto codigo = [&](const char *nome, const char *campo, const char *botao, const QString &dica,
                      TDBEdit *&edit, TSpeedButton *&lista, TEdit *&des, const char *nomeDes,
                      const QString &rotulo) {
        edit = NovoDBEdit(pedido, nome, DsForn, campo, 10, 70, false);
        lista = NovoBotaoLista(pedido, botao, dica);
        des = CriaEditDescricao(pedido, QString::fromLatin1(nomeDes));
        gp->addWidget(Rotulo(pedido, rotulo), lp, 0);
        gp->addLayout(LinhaControles({edit, lista, des}), lp++, 1, 1, 3);
    };
    codigo("DBEditForTipo", "fortforcod", "bbTipo", QStringLiteral("Listagem de Tipos"),
           DBEditForTipo, bbTipo, EditTipoDes, "EditTipoDes", QStringLiteral("Tipo"));
    // The rules in tbGravarClick compare the type with RE, SE and CO in capitals, so the edit has
    // to produce capitals.
    DBEditForTipo->SetCharCase(ecUpperCase);
    codigo("DBEditForTcCod", "fortccod", "bbTc", QStringLiteral("Listagem de Tipos de Cobrança"),
           DBEditForTcCod, bbTc, EditTcDes, "EditTcDes", QStringLiteral("Cobrança"));
    codigo("DBEditForDistri", "forn_distri_cod", "bbDistri",
           QStringLiteral("Listagem de Distribuições"), DBEditForDistri, bbDistri, EditDistriDes,
           "EditDistriDes", QStringLiteral("Distribuição"));
    codigo("DBEditForZona", "fornzonacod", "bbZona", QStringLiteral("Listagem de Zonas"),
           DBEditForZona, bbZona, EditZonaDes, "EditZonaDes", QStringLiteral("Zona de Frete"));
    ComboBoxModCobArmaz = new TComboBox(pedido);
    ComboBoxModCobArmaz->SetName(QStringLiteral("ComboBoxModCobArmaz"));
    // The position in this list is the stored value: Palet is 0, Peso 1, Volume 2 and % Nota
    // Fiscal 3. QueryFornBeforePost saves the index and QueryFornAfterScroll sets it back, so new
    // choices belong at the end; reordering would change what saved rows mean.
    for (const char *i : {"Palet", "Peso", "Volume", "% Nota Fiscal"})
        ComboBoxModCobArmaz->Items().Add(QString::fromUtf8(i));
    ComboBoxModCobArmaz->SetEnabled(false);
    gp->addWidget(Rotulo(pedido, QStringLiteral("Mod. de Cobrança")), lp, 0);
    gp->addWidget(ComboBoxModCobArmaz, lp, 1);
    // Label and edit are kept as members because the constructor shows or hides both according to
    // the company's configuration.
    LabelCodFornImpor = Rotulo(pedido, QStringLiteral("Cód.Forn (Importação)"));
    DBEditCodFornImpor =
        NovoDBEdit(pedido, "DBEditCodFornImpor", DsForn, "forncodfornimpor", 10, 80);
    gp->addWidget(LabelCodFornImpor, lp, 2);
    gp->addWidget(DBEditCodFornImpor, lp++, 3);
    g->addWidget(pedido, l++, 0, 1, 4);

    // "Dados Contabeis" and "Integração Sorvani".
    GroupBoxContabeis = new TGroupBox(p);
    GroupBoxContabeis->SetName(QStringLiteral("GroupBoxContabeis"));
    GroupBoxContabeis->SetCaption(QStringLiteral("Dados Contabeis"));
    auto *gcont = new QGridLayout(GroupBoxContabeis);
    auto contabil = [&](int linha, const char *nome, const char *campo, const char *botao,
                        const QString &dica, TDBEdit *&edit, TSpeedButton *&lista, TEdit *&des,
                        const char *nomeDes, const QString &rotulo) {
        edit = NovoDBEdit(GroupBoxContabeis, nome, DsForn, campo, 10, 70, false);
        lista = NovoBotaoLista(GroupBoxContabeis, botao, dica);
        des = CriaEditDescricao(GroupBoxContabeis, QString::fromLatin1(nomeDes));
        gcont->addWidget(Rotulo(GroupBoxContabeis, rotulo), linha, 0);
        gcont->addLayout(LinhaControles({edit, lista, des}), linha, 1);
    };
    contabil(0, "DBEditForConta", "forconta_id", "bbConta", QStringLiteral("Listagem de Contas"),
             DBEditForConta, bbConta, EditContaDes, "EditContaDes", QStringLiteral("Conta"));
    contabil(1, "DBEditForCC", "forcc_id", "bbCC", QStringLiteral("Listagem de Centros de Custo"),
             DBEditForCC, bbCC, EditCCDes, "EditCCDes", QStringLiteral("Centro de Custo"));
    GroupBoxSorvani = new TGroupBox(p);
    GroupBoxSorvani->SetName(QStringLiteral("GroupBoxSorvani"));
    GroupBoxSorvani->SetCaption(QStringLiteral("Integração Sorvani"));
    auto *gs = new QGridLayout(GroupBoxSorvani);
    // The three edits take rows 0 to 2, and the counter then places the check box on row 3.
    int linhaSorvani = 0;
    for (const auto &[nome, campo, rotulo, maximo] :
         {std::tuple{"DBEditForCodCont", "forcodcont", "Cód.Contábil", 20},
          std::tuple{"DBEditForCodHistCont", "forcodhistcont", "Cód.Histórico Contábil", 9},
          std::tuple{"DBEditForSeqCont", "forseqcont", "Seq.Contábil", 9}}) {
        gs->addWidget(Rotulo(GroupBoxSorvani, QString::fromUtf8(rotulo)), linhaSorvani, 0);
        gs->addWidget(NovoDBEdit(GroupBoxSorvani, nome, DsForn, campo, maximo, 160), linhaSorvani++,
                      1);
    }
    gs->addWidget(NovoDBCheck(GroupBoxSorvani, "DBCheckBoxUsaExportSorvani", DsPar,
                              "parusaexportsorvani", QStringLiteral("Usa Export. Sorvani")),
                  linhaSorvani, 0, 1, 2);
    g->addWidget(GroupBoxContabeis, l, 0, 1, 2);
    g->addWidget(GroupBoxSorvani, l++, 2, 1, 2);

    auto *condicoes = new TGroupBox(p);
    condicoes->SetName(QStringLiteral("GroupBoxCondicoes"));
    condicoes->SetCaption(QStringLiteral("Condições de Negociação"));
    auto *gc = new QVBoxLayout(condicoes);
    // Not bound to the data set: CarregaCondicoesNegociacao fills it and GravarCondicoesNegociacao
    // saves it. It begins read-only, and AtualizaBotoes opens it during an edit.
    MemoCondicoes = new TMemo(condicoes);
    MemoCondicoes->SetName(QStringLiteral("MemoCondicoes"));
    MemoCondicoes->SetReadOnly(true);
    MemoCondicoes->setMaximumHeight(70);
    gc->addWidget(MemoCondicoes);
    g->addWidget(condicoes, l++, 0, 1, 4);
    // The empty row after the last group takes the spare height, which keeps the fields together
    // at the top.
    g->setRowStretch(l, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

// Builds the remaining pages. The three functions below are shared by the tax pages and capture
// the form itself, so they give the state at the time of each call: the same page serves whichever
// supplier is loaded.
void TFormForn::MontaPaginasDetalhes()
{
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    const auto editando = [this] { return Editando(); };
    const auto fornecedor = [this] { return CodigoFornecedor(); };

    // "Tributação": the entry tax group of the supplier's products.
    {
        auto *v = new QVBoxLayout(TabSheetTributacao);
        auto *grupo = new TGroupBox(TabSheetTributacao);
        grupo->SetCaption(QStringLiteral("Produtos do Fornecedor"));
        auto *gv = new QVBoxLayout(grupo);
        TPaginaParametroTributacao::TConfiguracao c;
        c.DataSet = QueryFTP;
        c.CampoFornecedor = QStringLiteral("fptforparcod");
        c.CampoCodigo = QStringLiteral("fptprocod");
        c.CampoReverso = QStringLiteral("fptgtentrcod");
        c.RotuloCodigo = QStringLiteral("Produto");
        c.RotuloReverso = QStringLiteral("Grupo Trib.");
        // No button, no company column and no messages: on this page Enter in the tax group
        // inserts the pair, and an incomplete one is dropped without a warning.
        c.BotaoInserir = false;
        PaginaFPT = new TPaginaParametroTributacao(grupo, c, sql, editando, fornecedor);
        PaginaFPT->setObjectName(QStringLiteral("PaginaFPT"));
        gv->addWidget(PaginaFPT);
        v->addWidget(grupo);
    }

    // "Representantes".
    {
        auto *v = new QVBoxLayout(TabSheetRepresentantes);
        DBGridRep = NovaGrade(TabSheetRepresentantes, "DBGridRep", DSFornRep);
        // Undoes the read-only default of NovaGrade, because representatives are typed directly in
        // the grid.
        DBGridRep->SetReadOnly(false);
        v->addWidget(DBGridRep);
    }

    // "Histórico de Notas".
    {
        QWidget *p = TabSheetHistorico;
        auto *g = new QGridLayout(p);
        EditHistNumero = new TEdit(p);
        EditHistNumero->SetName(QStringLiteral("EditHistNumero"));
        EditHistSerie = new TEdit(p);
        EditHistSerie->SetName(QStringLiteral("EditHistSerie"));
        EditHistOpnf = new TEdit(p);
        EditHistOpnf->SetName(QStringLiteral("EditHistOpnf"));
        EditHistOpnfDes = CriaEditDescricao(p, QStringLiteral("EditHistOpnfDes"));
        bbHistOpnf = NovoBotaoLista(p, "bbHistOpnf", QStringLiteral("Listagem de Operações"));
        // The filter works without editing a supplier, so its button is enabled here and
        // AtualizaBotoes leaves it alone.
        bbHistOpnf->SetEnabled(true);
        g->addWidget(Rotulo(p, QStringLiteral("Número")), 0, 0);
        g->addWidget(EditHistNumero, 0, 1);
        g->addWidget(Rotulo(p, QStringLiteral("Série")), 0, 2);
        g->addWidget(EditHistSerie, 0, 3);
        g->addWidget(Rotulo(p, QStringLiteral("Operação de NF")), 1, 0);
        g->addLayout(LinhaControles({EditHistOpnf, bbHistOpnf, EditHistOpnfDes}), 1, 1, 1, 3);
        // The order of the choices here, and in RadioGroupHistData below, must match colunasData
        // in SelecionaHistorico: entry, issue and departure date as 0, 1 and 2.
        RadioGroupHistOrdem =
            NovoRadio(p, "RadioGroupHistOrdem", QStringLiteral("Ordenar por"),
                      {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                       QStringLiteral("Dt. Saída")},
                      0);
        CheckBoxCrescente = new TCheckBox(p);
        CheckBoxCrescente->SetCaption(QStringLiteral("Crescente"));
        CheckBoxCrescente->SetChecked(true);
        g->addWidget(RadioGroupHistOrdem, 2, 0, 1, 3);
        g->addWidget(CheckBoxCrescente, 2, 3);
        DataHistIni = new TDateTimePicker(p);
        DataHistIni->SetName(QStringLiteral("DataHistIni"));
        DataHistFim = new TDateTimePicker(p);
        DataHistFim->SetName(QStringLiteral("DataHistFim"));
        CheckBoxQualquerData = new TCheckBox(p);
        CheckBoxQualquerData->SetCaption(QStringLiteral("Qualquer Data"));
        RadioGroupHistData = NovoRadio(
            p, "RadioGroupHistData", QString(),
            {QStringLiteral("Dt. Lanc"), QStringLiteral("Dt. Emi"), QStringLiteral("Dt. Sai")}, 0);
        g->addWidget(Rotulo(p, QStringLiteral("Data")), 3, 0);
        g->addLayout(LinhaControles({DataHistIni, DataHistFim, CheckBoxQualquerData}), 3, 1);
        g->addWidget(RadioGroupHistData, 3, 2, 1, 2);
        // Position 0 lists incoming invoices and position 1 outgoing ones; SelecionaHistorico
        // reads the position, not the text.
        RadioGroupNatureza = NovoRadio(p, "RadioGroupNatureza", QStringLiteral("Natureza"),
                                       {QStringLiteral("Entrada"), QStringLiteral("Saída")}, 0);
        RadioGroupHistSituacao =
            NovoRadio(p, "RadioGroupHistSituacao", QStringLiteral("Situação"),
                      {QStringLiteral("Não Excluídas"), QStringLiteral("Excluídas")}, 0);
        bbSelecionarHist = NovoBotao(p, "bbSelecionarHist", QStringLiteral("&Selecionar"));
        g->addWidget(RadioGroupNatureza, 4, 0, 1, 2);
        g->addWidget(RadioGroupHistSituacao, 4, 2);
        g->addWidget(bbSelecionarHist, 4, 3);
        DBGridNF = NovaGrade(p, "DBGridNF", DsNF);
        DBGridNFI = NovaGrade(p, "DBGridNFI", DsNFI);
        g->addWidget(DBGridNF, 5, 0, 1, 4);
        g->addWidget(DBGridNFI, 6, 0, 1, 4);
        g->setRowStretch(5, 2);
        g->setRowStretch(6, 1);
    }

    // "Relação".
    {
        QWidget *p = TabSheetRelacao;
        auto *g = new QGridLayout(p);
        EditRelTipo = new TEdit(p);
        EditRelTipo->SetName(QStringLiteral("EditRelTipo"));
        EditRelTipo->setMaximumWidth(60);
        bbRelTipo = NovoBotaoLista(p, "bbRelTipo", QStringLiteral("Listagem de Tipos"));
        bbRelTipo->SetEnabled(true);
        EditRelTipoDes = CriaEditDescricao(p, QStringLiteral("EditRelTipoDes"));
        g->addWidget(Rotulo(p, QStringLiteral("Tipo")), 0, 0);
        g->addLayout(LinhaControles({EditRelTipo, bbRelTipo, EditRelTipoDes}), 0, 1, 1, 2);
        RadioGroupOrdem = NovoRadio(p, "RadioGroupOrdem", QStringLiteral("Ordenar"),
                                    {QStringLiteral("Código"), QStringLiteral("Descrição")}, 1);
        // SelecionaRelacao filters on positions 0 and 1. The third choice adds no condition, so
        // both active and inactive suppliers are listed.
        RadioGroupSituacao = NovoRadio(
            p, "RadioGroupSituacao", QStringLiteral("Situação"),
            {QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Todos")}, 0);
        bbSelecionarRel = NovoBotao(p, "bbSelecionarRel", QStringLiteral("&Selecionar"));
        g->addWidget(RadioGroupOrdem, 1, 0);
        g->addWidget(RadioGroupSituacao, 1, 1);
        g->addWidget(bbSelecionarRel, 1, 2);
        DBGridRel = NovaGrade(p, "DBGridRel", DsRelFor);
        g->addWidget(DBGridRel, 2, 0, 1, 3);
        PanelQtde = new TPanel(p);
        PanelQtde->SetName(QStringLiteral("PanelQtde"));
        PanelQtde->SetCaption(QString());
        RadioGroupModelo = NovoRadio(p, "RadioGroupModelo", QString(),
                                     {QStringLiteral("Sintético"), QStringLiteral("Analítico")}, 0);
        bbImprimirRel = NovoBotao(p, "bbImprimirRel", QStringLiteral("Imprimir"));
        bbExportarRel = NovoBotao(p, "bbExportarRel", QStringLiteral("Exportar"));
        g->addLayout(LinhaControles({PanelQtde, RadioGroupModelo, bbImprimirRel, bbExportarRel}), 3,
                     0, 1, 3);
        g->setRowStretch(2, 1);
        g->setColumnStretch(2, 1);
    }

    // "Parâmetros de Tributação".
    {
        auto *v = new QVBoxLayout(TabSheetParametros);
        PageControlParametros = new TPageControl(TabSheetParametros);
        PageControlParametros->SetName(QStringLiteral("PageControlParametros"));
        v->addWidget(PageControlParametros);
        // Makes one tab with a tax page for a reverse-code set. The column names must be those
        // that CriaDetalhes formed from prefix and suffix, and texto must agree with their type:
        // false for the integer CFOP, true for the CST codes. Filled messages make Insere warn
        // about a blank field instead of giving up silently.
        auto pagina = [&](const QString &titulo, const char *nome, TQuery *q, const char *emp,
                          const char *forn, const char *cod, const char *rev, bool texto,
                          const QString &rotCod, const QString &rotRev, const QString &msgCod,
                          const QString &msgRev) {
            TTabSheet *aba = PageControlParametros->AddPage(titulo);
            auto *l = new QVBoxLayout(aba);
            TPaginaParametroTributacao::TConfiguracao c;
            c.DataSet = q;
            c.CampoEmpresa = QString::fromLatin1(emp);
            c.CampoFornecedor = QString::fromLatin1(forn);
            c.CampoCodigo = QString::fromLatin1(cod);
            c.CampoReverso = QString::fromLatin1(rev);
            c.CodigosTexto = texto;
            c.RotuloCodigo = rotCod;
            c.RotuloReverso = rotRev;
            c.MensagemCodigo = msgCod;
            c.MensagemReverso = msgRev;
            auto *pg = new TPaginaParametroTributacao(aba, c, sql, editando, fornecedor);
            pg->setObjectName(QString::fromLatin1(nome));
            l->addWidget(pg);
            return pg;
        };
        PaginaCFOP = pagina(
            QStringLiteral("CFOP Reverso"), "PaginaCFOP", QueryCFOP_Reverso, "cfoprevempparcod",
            "cfoprevforparcod", "cfoprevcfopcod", "cfoprevcfopcodreverso", false,
            QStringLiteral("CFOP"), QStringLiteral("CFOP Entr"),
            QStringLiteral("Preencha o CFOP de saída ( informado no XML da nota )."),
            QStringLiteral("Preencha o CFOP de Entrada."));
        PaginaCST =
            pagina(QStringLiteral("CST PIS/COFINS Reverso"), "PaginaCST", QueryCST_Reverso,
                   "cstrevempparcod", "cstrevforparcod", "cstrevcstcod", "cstrevcstreverso", true,
                   QStringLiteral("CST"), QStringLiteral("CST Entrada"),
                   QStringLiteral("Preencha o CST ICMS de saída ( informado no XML da nota )."),
                   QStringLiteral("Preencha o CST ICMS de Entrada."));
        PaginaCSTIPI = pagina(
            QStringLiteral("CST IPI Reverso"), "PaginaCSTIPI", QueryCSTIPI_Reverso,
            "cst_ipi_rev_empparcod", "cst_ipi_rev_forparcod", "cst_ipi_rev_cstcod",
            "cst_ipi_rev_cstreverso", true, QStringLiteral("CST"), QStringLiteral("CST Entrada"),
            QStringLiteral("Preencha o CST IPI de saída ( informado no XML da nota )."),
            QStringLiteral("Preencha o CST IPI de Entrada."));
    }

    // "Dados Boleto (Duplicata Mercantil)" and "Dados Bancários".
    {
        // Lays out one labelled edit for each column, bound to the supplier row and named "DBEdit"
        // plus the column name. The column foragencia becomes DBEditforagencia, the name by which
        // the loop further down finds it again.
        auto campos = [this](QWidget *p,
                             const QList<std::pair<const char *, const char *>> &lista) {
            auto *g = new QGridLayout(p);
            int l = 0;
            for (const auto &[campo, rotulo] : lista) {
                g->addWidget(Rotulo(p, QString::fromUtf8(rotulo)), l, 0);
                g->addWidget(
                    NovoDBEdit(p, (QByteArray("DBEdit") + campo).constData(), DsForn, campo), l++,
                    1);
            }
            g->setRowStretch(l, 1);
            return g;
        };
        campos(TabSheetBoleto, {{"forbolagced", "Agência"},
                                {"forboldvag", "DV Agência"},
                                {"forbolccced", "Conta"},
                                {"forboldvcc", "DV Conta"},
                                {"forboldesced", "Descrição do Cedente"},
                                {"fornbolagceddes", "Descrição da Agência"},
                                {"forbollocalpag", "Local de Pagamento"}});
        QGridLayout *g = campos(TabSheetBancarios, {{"fortitularconta", "Titular da Conta"},
                                                    {"foragencia", "Agência"},
                                                    {"forcontacorrente", "Conta Corrente"},
                                                    {"foroperacao", "Operação"},
                                                    {"fornpix", "Pix"}});
        DBEditForBanco =
            NovoDBEdit(TabSheetBancarios, "DBEditForBanco", DsForn, "forbancod", 5, 70, false);
        bbBanco =
            NovoBotaoLista(TabSheetBancarios, "bbBanco", QStringLiteral("Listagem de Bancos"));
        EditBancoDes = CriaEditDescricao(TabSheetBancarios, QStringLiteral("EditBancoDes"));
        // The five fields above take rows 0 to 4 and the stretch lies on row 5, so row 10 is free
        // for the bank. An eleventh field in the list would land on it.
        g->addWidget(Rotulo(TabSheetBancarios, QStringLiteral("Banco")), 10, 0);
        g->addLayout(LinhaControles({DBEditForBanco, bbBanco, EditBancoDes}), 10, 1);
        // Branch, account and operation accept digits only. The edits have no members, so they are
        // found by the names campos gave them; the account holder and Pix stay free text.
        for (const char *n : {"DBEditforagencia", "DBEditforcontacorrente", "DBEditforoperacao"})
            if (auto *e = TabSheetBancarios->findChild<TDBEdit *>(QString::fromLatin1(n)))
                e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    }
}

// Chooses the statement by the control that asks: kind 1 fetches the description of a code, kind 2
// the listing. A control that is not in the table leaves sql as it came. The table reads the edits
// of the four tax pages, so all of them must exist before the first call.
void TFormForn::MontaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    struct Lookup
    {
        // The control that identifies the entry; it is compared by address with the sender.
        QObject *edit;
        const char *tabela;
        const char *descricoes;
        const char *listagem; // extra columns of the listing
        const char *chave;
        const char *ordem;
        // Extra filter for the table; an empty text means that no filter applies.
        const char *condicao;
    };
    // The company's tax regime, 0 when it has none, narrows the PIS/COFINS codes. It is read at
    // every call, so a change in the company's registration takes effect without reopening the
    // screen.
    const QString regime = QString::number(
        RetornaValorSQL(QStringLiteral("select coalesce(empregtribcod, 0) from emp where "
                                       "empparcod = :0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsLargeInt());
    // Kept in a named variable because the table below stores only a pointer to its characters. A
    // temporary would be gone by the time the statement is built. Codes of nature S or A are
    // offered for the outgoing side, and E or A for the incoming side in the next one.
    const QByteArray condicaoCST = QByteArray("cstpiscofins_regtribcod = ") + regime.toLatin1() +
                                   " and cstpiscofins_nat in ('S','A')";
    const QByteArray condicaoCSTEnt = QByteArray("cstpiscofins_regtribcod = ") + regime.toLatin1() +
                                      " and cstpiscofins_nat in ('E','A')";
    // The same table can serve two edits with different filters: CFOP shows nature S for the
    // outgoing code and E for the incoming one. IPI codes are split by number, so 50 and above are
    // offered as outgoing and 49 and below as incoming; the pattern limits the choice to codes
    // made of digits, since the comparison needs a number. Both supplier-type edits, in the
    // registration and in the list filter, use the same rows.
    const Lookup lookups[] = {
        {DBEditParMunCod, "mun", "mundes,munufsigla as UF", "", "muncod", "mundes", ""},
        {DBEditParPaisCod, "pais", "paisdes", "", "paiscod", "paisdes", ""},
        {DBEditForZona, "zona", "zonades", "", "zonacod", "zonades", ""},
        {DBEditForDistri, "distri", "distri_des", "", "distri_cod", "distri_des", ""},
        {DBEditForTcCod, "tc", "tcdes", "", "tccod", "tcdes", "tcdispcompra = 'S'"},
        {DBEditForTipo, "tforn", "tfordes", "", "tforcod", "tfordes", ""},
        {EditRelTipo, "tforn", "tfordes", "", "tforcod", "tfordes", ""},
        {DBEditForBanco, "ban", "bandes as Banco", "", "bancod", "bandes", ""},
        {DBEditForConta, "conta", "conta_descricao", "", "conta_id", "conta_descricao", ""},
        {DBEditForCC, "centro_custo", "cc_descricao", ",cc_codigo as CodInterno", "cc_id",
         "cc_descricao", "cc_nivel in (2,3)"},
        {EditHistOpnf, "opnf", "opnfdes || ' - ' || coalesce(opnfsta,'') as opnfdes", "", "opnfcod",
         "opnfdes", "coalesce(opnfsit,'A') <> 'I'"},
        {PaginaFPT->EditReverso, "gtentr", "gtentr_des", "", "gtentrcod", "gtentr_des", ""},
        {PaginaCFOP->EditCodigo, "cfop", "cfopdes", "", "cfopcod", "cfopdes", "cfopnat = 'S'"},
        {PaginaCFOP->EditReverso, "cfop", "cfopdes", "", "cfopcod", "cfopdes", "cfopnat = 'E'"},
        {PaginaCST->EditCodigo, "cstpiscofins", "cstpiscofins_descricao", "", "cstpiscofinscod",
         "cstpiscofins_descricao", condicaoCST.constData()},
        {PaginaCST->EditReverso, "cstpiscofins", "cstpiscofins_descricao", "", "cstpiscofinscod",
         "cstpiscofins_descricao", condicaoCSTEnt.constData()},
        {PaginaCSTIPI->EditCodigo, "cst_ipi", "cst_ipides", "", "cst_ipicod", "cst_ipides",
         "cst_ipicod ~ '^[0-9]+$' and cast(cst_ipicod as integer) >= 50"},
        {PaginaCSTIPI->EditReverso, "cst_ipi", "cst_ipides", "", "cst_ipicod", "cst_ipides",
         "cst_ipicod ~ '^[0-9]+$' and cast(cst_ipicod as integer) < 50"},
    };
    // Handled apart from the table because it needs a join and two values that change: the listing
    // shows only products linked in fpe to this supplier in the session's company. Both values
    // come from integers, so they can be placed directly in the text, leaving :0 for the code or
    // the typed name.
    if (sender == PaginaFPT->EditCodigo) {
        // Products of this supplier for the current company.
        const QString fornecedor = QString::number(CodigoFornecedor());
        const QString empresa = QString::number(Sessao.CodigoEmpresa);
        if (tipo == 1)
            sql = QStringLiteral("select prodes from pro join fpe on fpeprocod = procod and "
                                 "fpeempparcod = ") +
                  empresa + QStringLiteral(" and fpeforparcod = ") + fornecedor +
                  QStringLiteral(" where procod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select procod as Código, prodes as Descrição, proref as "
                                 "Referência from pro join fpe on fpeprocod = procod and "
                                 "fpeempparcod = ") +
                  empresa + QStringLiteral(" and fpeforparcod = ") + fornecedor +
                  QStringLiteral(" where prodes like :0 order by prodes");
        return;
    }
    for (const Lookup &l : lookups) {
        if (sender != l.edit)
            continue;
        const QString tabela = QString::fromLatin1(l.tabela);
        // The text codes are compared as text.
        const QString chaveTexto = l.edit == DBEditForTipo || l.edit == EditRelTipo ||
                                           tabela == QLatin1String("cstpiscofins") ||
                                           tabela == QLatin1String("cst_ipi")
                                       ? QStringLiteral("cast(:0 as varchar)")
                                       : QStringLiteral(":0");
        SQLLookupTabela(tipo, sql, tabela, QString::fromLatin1(l.descricoes),
                        QString::fromLatin1(l.chave), QString::fromLatin1(l.ordem),
                        QString::fromLatin1(l.condicao), QString::fromLatin1(l.listagem),
                        chaveTexto);
        return;
    }
}

// Kind 1 fetches one representative by code, kind 2 lists them by name. Both go through rep, so a
// party that is not a representative is not found. The aliases are the column names of QFornRep,
// which lets the code's OnChange copy the values by name.
void TFormForn::MontaSQLRepresentante(int tipo, QString &sql)
{
    const QString colunas = QStringLiteral(
        "pardes as rep_des, parfan as rep_fan, coalesce(pardddcel,'') || ' ' || "
        "coalesce(parcel,'') as rep_cel, coalesce(pardddfone,'') || ' ' || coalesce(parfone,'') "
        "as rep_fone, coalesce(pardddfax,'') || ' ' || coalesce(parfax,'') as rep_fax, paremail "
        "as rep_email");
    if (tipo == 1)
        sql = QStringLiteral("select ") + colunas +
              QStringLiteral(" from rep join par on parcod = repparcod where repparcod = :0");
    else if (tipo == 2)
        sql = QStringLiteral("select repparcod as Codigo, ") + colunas +
              QStringLiteral(" from rep join par on parcod = repparcod where pardes like :0 "
                             "order by pardes");
}

void TFormForn::SaidaColunaRepresentante()
{
    // Acts only while the supplier and the representative row are both being edited and the column
    // is the representative's code. Leaving another column, or moving about a grid that is only
    // being viewed, does nothing.
    TField *codigo = DBGridRep->SelectedField();
    if (!Editando() || !EditandoOuInserindo(QFornRep) || !codigo ||
        codigo->FieldName() != QLatin1String("fornrep_repparcod"))
        return;
    QString sqlCodigo;
    QString sqlLista;
    MontaSQLRepresentante(1, sqlCodigo);
    MontaSQLRepresentante(2, sqlLista);
    // The code's own change fills the representative's columns (read-only in the grid).
    BuscaCodigoGrid(DBGridRep, {}, true, sqlLista, sqlCodigo);
}

// Loads the conditions by a separate query, because the memo is not bound to the row. With no
// saved supplier it is simply cleared.
void TFormForn::CarregaCondicoesNegociacao()
{
    const qint64 codigo = CodigoFornecedor();
    if (codigo != 0)
        MemoCondicoes->SetText(
            RetornaValorSQL(QStringLiteral("Select forcn from forn where forparcod = :0"),
                            Variant(codigo))
                .AsString());
    else
        MemoCondicoes->Clear();
    // The baseline is read back from the memo instead of being taken from the database, so a
    // change the memo itself makes to the text on loading does not count as an edit.
    CondicoesLidas = MemoCondicoes->Text();
}

void TFormForn::GravarCondicoesNegociacao()
{
    // An unchanged text needs no statement. The comparison is with what was last loaded or saved.
    if (MemoCondicoes->Text() == CondicoesLidas)
        return;
    ExecutaSQL(
        QStringLiteral("update forn set forcn = :0 where forparcod = :1"),
        Variant(QList<Variant>{Variant(MemoCondicoes->Text()), Variant(CodigoFornecedor())}));
    // Remembered once the save's transaction commits.
    const QString texto = MemoCondicoes->Text();
    // The text is captured by value and becomes the new baseline after the commit. If the
    // transaction is undone, CondicoesLidas keeps the old text, the memo still differs from it,
    // and the next save writes the conditions again.
    TControleTransacao::AposConfirmar([texto] { CondicoesLidas = texto; });
}

// Brings the screen into line with the edit state: toolbar, listing buttons, the unbound combo and
// memo, the tax pages and the representatives' grid. It runs on each state change of DsForn and
// again after a save, a cancellation or a deletion. A new control that may be used only during an
// edit belongs here.
void TFormForn::AtualizaBotoes()
{
    Cadastro()->AtualizaToolbar();
    const bool editando = Editando();
    for (TSpeedButton *b : {bbMun, bbPais, bbTipo, bbTc, bbDistri, bbZona, bbConta, bbCC, bbBanco})
        b->SetEnabled(editando);
    bbConsultar->SetEnabled(editando);
    ComboBoxModCobArmaz->SetEnabled(editando);
    MemoCondicoes->SetReadOnly(!editando);
    for (TPaginaParametroTributacao *p : {PaginaFPT, PaginaCFOP, PaginaCST, PaginaCSTIPI})
        p->AtualizaEstado();
    DBGridRep->SetReadOnly(!editando);
}

// Runs the detail queries again for a supplier; 0 is passed when there is none. Each one is closed
// first so that opening it uses the new parameters, which also drops what its cache held.
void TFormForn::ReabreDetalhes(qint64 fornecedor)
{
    for (TQuery *q : {QueryFTP, QFornRep}) {
        q->Close();
        q->Params()[0].SetAsLargeInt(fornecedor);
        q->Open();
    }
    // The parameters differ from the loop above: here :0 is the company and :1 the supplier, so
    // the two groups cannot share one loop.
    for (TQuery *q : {QueryCFOP_Reverso, QueryCST_Reverso, QueryCSTIPI_Reverso}) {
        q->Close();
        q->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
        q->Params()[1].SetAsLargeInt(fornecedor);
        q->Open();
    }
    // The history takes the supplier from CodigoFornecedor, not from the argument, so QueryForn
    // must already stand on the same supplier.
    SelecionaHistorico();
}

void TFormForn::tbNovoClick(QObject *)
{
    if (!QueryForn->Active())
        QueryForn->Open();
    QueryFornAfterScroll(*QueryForn);
    // The mask left by the previous supplier fits either a CPF or a CNPJ. Clearing it lets the new
    // document be typed in either length.
    QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).SetEditMask(QString());
    // The party goes first: QueryForn's OnNewRecord copies parcod from the party's current row. In
    // the reverse order the new supplier would take the code of the party shown before.
    QueryPar->Insert();
    QueryForn->Insert();
    // Code 0 marks the party as new, and situation 'A' makes it active from the start.
    QueryPar->FieldByName(QStringLiteral("parcod")).SetAsInteger(0);
    QueryPar->FieldByName(QStringLiteral("parsit")).SetAsString(QStringLiteral("A"));
    // The combo, the memo and the remembered digits are not bound to the row, so inserting does
    // not empty them; without this they would show values of the previous supplier. Empty digits
    // also make the first complete CNPJ count as changed.
    ComboBoxModCobArmaz->SetItemIndex(-1);
    MemoCondicoes->Clear();
    digitosCNPJ_.clear();
    tbImprimir->SetEnabled(false);
    PageControl1->SetActivePage(TabSheetFornecedor);
    DBEditParCNPJCPF->SetFocus();
}

// Printing is switched off only if the edit really began; when AlteraParceiroEPapel returns false
// the button stays as it was.
void TFormForn::tbAlterarClick(QObject *)
{
    if (AlteraParceiroEPapel(QueryPar, QueryForn))
        tbImprimir->SetEnabled(false);
}

// Describes the save and hands it to GravaParceiroComPapel: which rows form the party and its
// role, what is checked beforehand, and what is written with them. Statements that must succeed or
// fail together with the supplier belong in GravaDetalhes, and screen updates in AposGravar.
void TFormForn::tbGravarClick(QObject *)
{
    // One list serves both applying and committing, so a detail set added here takes part in both
    // steps. A set that was applied but not committed would keep its rows pending after the save.
    const auto detalhes = [this] {
        return QList<TQuery *>{QueryFTP, QFornRep, QueryCFOP_Reverso, QueryCST_Reverso,
                               QueryCSTIPI_Reverso};
    };
    TGravacaoParceiro g;
    g.Parceiro = QueryPar;
    g.Papel = QueryForn;
    g.CampoCodigoPapel = QStringLiteral("forparcod");
    g.SQLLookup = [this](QObject *s, int tipo, QString &texto) { MontaSQLLookup(s, tipo, texto); };
    g.AntesDeGravar = [this] {
        TField &documento = QueryPar->FieldByName(QStringLiteral("parcnpjcpf"));
        const QString tipo =
            QueryForn->FieldByName(QStringLiteral("fortforcod")).AsString().trimmed();
        // An asterisk stands for "no document". It is refused for type RE, with the cursor moved
        // to the field and the save stopped by returning false.
        if (documento.AsString() == QLatin1String("*") && tipo == QLatin1String("RE")) {
            MostraMensagem(QStringLiteral("É obrigatório o campo C.N.P.J./C.P.F. quando "
                                          "fornecedor for do tipo Revenda."),
                           MENS_ADVERTENCIA);
            DBEditParCNPJCPF->SetFocus();
            return false;
        }
        // For types SE and CO a blank document becomes "*", which satisfies the required field. A
        // service supplier saved with an empty document is thus stored with "*", while other types
        // still have to supply one. The party is put into edit first if it is not there yet.
        if ((tipo == QLatin1String("SE") || tipo == QLatin1String("CO")) &&
            documento.AsString().trimmed().isEmpty()) {
            if (!EditandoOuInserindo(QueryPar))
                QueryPar->Edit();
            documento.SetAsString(QStringLiteral("*"));
        }
        return true;
    };
    // The negotiation conditions and the detail rows (a new supplier's given its code) go in
    // the same transaction; failing, the detail rows stay pending.
    g.GravaDetalhes = [this, detalhes](qint64 codigo) {
        GravarCondicoesNegociacao();
        // Must come before the updates are applied: the insert statements take the supplier column
        // from the row itself, so an unnumbered row would be written with 0. For a supplier that
        // already has a code, the rows carry it and pass through unchanged.
        DaCodigoFornecedor(*QueryFTP, QStringLiteral("fptforparcod"), codigo);
        DaCodigoFornecedor(*QFornRep, QStringLiteral("fornrep_forparcod"), codigo);
        DaCodigoFornecedor(*QueryCFOP_Reverso, QStringLiteral("cfoprevforparcod"), codigo);
        DaCodigoFornecedor(*QueryCST_Reverso, QStringLiteral("cstrevforparcod"), codigo);
        DaCodigoFornecedor(*QueryCSTIPI_Reverso, QStringLiteral("cst_ipi_rev_forparcod"), codigo);
        // Sends the pending rows but keeps them in the cache. That is what allows a failed save to
        // be tried again without typing the details a second time.
        for (TQuery *q : detalhes())
            if (q->Active() && q->UpdatesPending())
                q->ApplyUpdates();
    };
    // Empties the caches of rows already written. It is a separate step from applying them,
    // because the cache may be given up only once the save is certain.
    g.ConfirmaDetalhes = [detalhes] {
        for (TQuery *q : detalhes())
            if (q->Active())
                q->CommitUpdates();
    };
    g.AposGravar = [this] {
        tbImprimir->SetEnabled(true);
        AtualizaBotoes();
    };
    g.Paginas = PageControl1;
    GravaParceiroComPapel(this, g);
}

void TFormForn::tbExcluirClick(QObject *)
{
    ExcluiPapelParceiro(this, QueryPar);
}

void TFormForn::tbBuscarClick(QObject *)
{
    PesquisaRegistroCores(
        QStringLiteral("select forparcod, pardes as Descricao, parcnpjcpf as CNPJ, parfan as "
                       "Fantasia, case fortforcod when 'TR' then 'Transportadora' when 'RE' then "
                       "'Revenda' when 'SE' then 'Servico' when 'CO' then 'Consumo' else "
                       "fortforcod end as TipoFornecedor, parsit as Status from forn join par on "
                       "parcod = forparcod where pardes like :0 order by pardes"),
        DsForn, QStringLiteral("Status"), false, true,
        &QueryPar->FieldByName(QStringLiteral("parcnpjcpf")), {clRed}, {QStringLiteral("I")});
}

void TFormForn::tbImprimirClick(QObject *)
{
    TRelatorioVisualizador(QStringLiteral("ov_relacao_fornecedor")).Gerar(frVisualizar);
}

void TFormForn::bbConsultarClick(QObject *)
{
    TImportacaoReceita opcoes;
    opcoes.DescricoesMunicipio = {EditMunDes, EditMunUF};
    // When the query brings nothing back the party is left as it is, and the steps below, which
    // rely on the imported data, are skipped.
    if (!ConsultaReceitaParceiro(*QueryPar, opcoes))
        return;
    // The import makes the party Brazilian: the country's name as the lookup shows it.
    QString sqlPais;
    MontaSQLLookup(DBEditParPaisCod, 1, sqlPais);
    CarregaControlesSQL(sqlPais, QueryPar->FieldByName(QStringLiteral("parpaiscod")).Value(),
                        {EditPaisDes});
    // The imported document becomes the remembered one. The focus goes back to that edit, and
    // without this the next exit could take the same digits for a change and query again.
    digitosCNPJ_ = ExtraiDigitos(QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).AsString());
    DBEditParCNPJCPF->SetFocus();
}

// Starts the external query by itself when a new, complete CNPJ has been typed. It needs 14 digits
// and a difference from the remembered ones: an 11-digit CPF, an unfinished number or an unchanged
// document does nothing. Punctuation does not count, since only the digits are compared.
void TFormForn::SaidaCNPJ()
{
    if (!EditandoOuInserindo(QueryPar))
        return;
    const QString digitos =
        ExtraiDigitos(QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).AsString());
    if (digitos != digitosCNPJ_ && digitos.size() == 14) {
        // Remembered before the query runs, so a query that fails or is given up is not started
        // again by the same number.
        digitosCNPJ_ = digitos;
        bbConsultarClick(bbConsultar);
    }
}

void TFormForn::SelecionaRelacao()
{
    // The "where true" lets each filter below begin with "and", whichever of them apply. The inner
    // join to the city leaves out suppliers whose city code is not in mun.
    QString sql = QStringLiteral(
        "select parcod, pardes, parfan, parcnpjcpf, parierg, par_inscr_produtor, "
        "substr(coalesce(parrua,'') || ' ' || coalesce(parbai,''), 1, 254) as \"end\", mundes, "
        "munufsigla, parcep, parfone, parfax, fortforcod from forn join par on forparcod = "
        "parcod join mun on parmuncod = muncod where true");
    QList<Variant> params;
    const QString tipo = EditRelTipo->Text().trimmed();
    if (!tipo.isEmpty()) {
        // The parameter's number is the size of the list before the value is added, so the first
        // one is :0. Keeping these two lines in this order keeps the numbers and values in step.
        sql += QStringLiteral(" and fortforcod = :") + QString::number(params.size());
        params << Variant(tipo);
    }
    if (RadioGroupSituacao->ItemIndex() == 0)
        sql += QStringLiteral(" and parsit = 'A'");
    else if (RadioGroupSituacao->ItemIndex() == 1)
        sql += QStringLiteral(" and parsit = 'I'");
    sql += RadioGroupOrdem->ItemIndex() == 0 ? QStringLiteral(" order by parcod")
                                             : QStringLiteral(" order by pardes");
    QRelFor->Close();
    QRelFor->SQL().SetText(sql);
    for (int i = 0; i < params.size(); ++i)
        QRelFor->Params()[i].SetValue(params[i]);
    QRelFor->Open();
    const struct
    {
        const char *campo;
        const char *rotulo;
    } rotulos[] = {
        {"parcod", "Fornecedor"},   {"pardes", "Descrição"}, {"parfan", "Fantasia"},
        {"parcnpjcpf", "CNPJ/CPF"}, {"parierg", "I.E."},     {"par_inscr_produtor", "I.P."},
        {"end", "Endereço"},        {"mundes", "Município"}, {"munufsigla", "UF"},
        {"parcep", "CEP"},          {"parfone", "Fone"},     {"parfax", "Fax"},
        {"fortforcod", "Tipo"}};
    // Labels are set after opening, because the fields come from the statement just run. A column
    // that is not in the result is skipped.
    for (const auto &r : rotulos)
        if (TField *f = QRelFor->FindField(QString::fromLatin1(r.campo)))
            f->SetDisplayLabel(QString::fromUtf8(r.rotulo));
    PanelQtde->SetCaption(QStringLiteral(" Qtde de Fornecedores: ") +
                          QString::number(QRelFor->RecordCount()));
    QRelFor->First();
}

void TFormForn::ImprimeRelacao()
{
    // Prints what was last selected and does not run the selection itself, unlike the export, so
    // an unopened or empty list ends here with a warning.
    if (!QRelFor->Active() || QRelFor->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há nada a ser impresso."), MENS_ADVERTENCIA);
        return;
    }
    const QString projeto = RadioGroupModelo->ItemIndex() == 0
                                ? QStringLiteral("ListaForSintetico.RAV")
                                : QStringLiteral("ListaFor.RAV");
    // The city printed beside the date is that of the session's company, found through its party
    // row.
    const QString municipio =
        RetornaValorSQL(QStringLiteral("select mundes from par join mun on muncod = parmuncod "
                                       "where parcod = :0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString();
    const QDate hoje = DataHoraServidor().date();
    // Month names for the date line, indexed from 0 while QDate counts months from 1: month 3
    // takes entry 2, "março". The day is written with two digits.
    static const char *const meses[] = {"janeiro",  "fevereiro", "março",    "abril",
                                        "maio",     "junho",     "julho",    "agosto",
                                        "setembro", "outubro",   "novembro", "dezembro"};
    const QString data = municipio + QStringLiteral(", ") + hoje.toString(QStringLiteral("dd")) +
                         QStringLiteral(" de ") + QString::fromUtf8(meses[hoje.month() - 1]) +
                         QStringLiteral(" de ") + QString::number(hoje.year());
    // A failure in the report is shown to the user and goes no further, so the list and its
    // filters stay usable.
    try {
        TDMImpressao impressao;
        impressao.ExecutarProjetoRave(projeto, {QStringLiteral("Data"), QStringLiteral("QtdeForn")},
                                      {data, QString::number(QRelFor->RecordCount())});
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormForn::ExportaRelacao()
{
    // If no list has been selected yet, one is made with the current filters; an open list is
    // exported as it stands, even if the filters were changed since. The time in the file name
    // goes down to the second, so a later export gets a new name, and it has no colons because
    // Windows does not accept them there.
    if (!QRelFor->Active())
        SelecionaRelacao();
    ExportaParaArquivo(*QRelFor,
                       PastaDesktop() + QStringLiteral("/Relacao_de_fornecedores ") +
                           DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss")));
}

// Lists the supplier's invoices in the session's company, one line for each, with freight and
// insurance summed over the items. Invoices without items stay in the list with 0, thanks to the
// left join and the coalesce; an invoice whose operation is not found is left out by the inner
// join.
void TFormForn::SelecionaHistorico()
{
    // Invoices without a representative are listed too.
    QString sql = QStringLiteral(
        "select nfcod, nfempparcod, nfparcod, nfdtemi, nfnum, nfserie, nfvl, nfsta, nfopnfcod, "
        "opnfdes, opnftopnfcod, nftranspcod, rca.pardes as vendedor, sum(coalesce(nfivlfrete,0)) "
        "as frete, sum(coalesce(nfivlseguro,0)) as seguro, nfcarcod, nfcadhorario, nfdtsai from "
        "nf left join par rca on rca.parcod = nfrcaparcod left join nfi on nfinfcod = nfcod "
        "join opnf on opnfcod = nfopnfcod where nfparcod = :0 and nfempparcod = :1");
    QList<Variant> params{Variant(CodigoFornecedor()), Variant(Sessao.CodigoEmpresa)};
    // Adds a value and returns the placeholder that goes with it. Supplier and company already
    // hold :0 and :1, so with a number filter and a period the number is :2 and the two dates are
    // :3 and :4. Calling it in the order in which the text is built keeps statement and values
    // together.
    auto parametro = [&](const Variant &v) {
        params << v;
        return QStringLiteral(":") + QString::number(params.size() - 1);
    };
    if (!EditHistNumero->Text().trimmed().isEmpty())
        sql += QStringLiteral(" and nfnum = ") +
               parametro(Variant(EditHistNumero->Text().trimmed().toLongLong()));
    if (!EditHistSerie->Text().trimmed().isEmpty())
        sql +=
            QStringLiteral(" and nfserie = ") + parametro(Variant(EditHistSerie->Text().trimmed()));
    if (!EditHistOpnf->Text().trimmed().isEmpty())
        sql += QStringLiteral(" and nfopnfcod = ") +
               parametro(Variant(EditHistOpnf->Text().trimmed().toLongLong()));
    static const char *const colunasData[] = {"nfcadhorario", "nfdtemi", "nfdtsai"};
    // Without "Qualquer Data" the period applies to the column chosen in RadioGroupHistData; the
    // bound turns a missing choice, -1, into 0, the entry date. The last day runs to 23:59:59, so
    // an invoice entered that afternoon is included, which a plain date would cut off at midnight.
    if (!CheckBoxQualquerData->Checked()) {
        const QString coluna =
            QString::fromLatin1(colunasData[qBound(0, RadioGroupHistData->ItemIndex(), 2)]);
        const QString inicio = parametro(Variant(QDateTime(DataHistIni->Date(), QTime(0, 0, 0))));
        const QString fim = parametro(Variant(QDateTime(DataHistFim->Date(), QTime(23, 59, 59))));
        sql += QStringLiteral(" and ") + coluna + QStringLiteral(" between ") + inicio +
               QStringLiteral(" and ") + fim;
    }
    // The coalesce keeps invoices with a null status in the normal list: in SQL, null compared
    // with 'EX' is not true, and they would disappear.
    sql += RadioGroupHistSituacao->ItemIndex() == 1
               ? QStringLiteral(" and nfsta = 'EX'")
               : QStringLiteral(" and coalesce(nfsta,'') <> 'EX'");
    sql += RadioGroupNatureza->ItemIndex() == 1 ? QStringLiteral(" and opnfnat = 'S'")
                                                : QStringLiteral(" and opnfnat = 'E'");
    // The group by repeats each selected column that is not a sum, as SQL requires, so a column
    // added to the select must be added here too. The ordering column comes from the fixed list,
    // never from typed text.
    sql += QStringLiteral(" group by nfcod, nfempparcod, nfparcod, nfdtemi, nfnum, nfserie, nfvl, "
                          "nfsta, nfopnfcod, opnfdes, opnftopnfcod, nftranspcod, rca.pardes, "
                          "nfcarcod, nfcadhorario, nfdtsai order by ") +
           QString::fromLatin1(colunasData[qBound(0, RadioGroupHistOrdem->ItemIndex(), 2)]) +
           (CheckBoxCrescente->Checked() ? QString() : QStringLiteral(" desc"));
    QueryNF->Close();
    QueryNF->SQL().SetText(sql);
    for (int i = 0; i < params.size(); ++i)
        QueryNF->Params()[i].SetValue(params[i]);
    QueryNF->Open();
    // Calls the handler by hand for an empty result, so that the items of the last invoice do not
    // remain on screen.
    if (QueryNF->IsEmpty())
        QueryNF->AfterScroll(*QueryNF);
}

// One post of the party carries the supplier row with it. The function passed on sorts the payment
// terms and posts QueryForn, which in turn runs QueryFornBeforePost; an exception in any of these
// steps stops the party's post as well.
void TFormForn::QueryParBeforePost(TDataSet &dataSet)
{
    PreparaGravacaoParceiro(dataSet, DsPar, [this] {
        if (!EditandoOuInserindo(QueryForn))
            return;
        // What the edits still hold, so that terms saved without leaving their edit are sorted.
        RegistraDigitado(QueryForn);
        TField &cpg = QueryForn->FieldByName(QStringLiteral("forcpg"));
        if (!cpg.AsString().isEmpty())
            cpg.SetAsString(OrdenaListaInteiros(cpg.AsString()));
        QueryForn->Post();
    });
    // The city code is checked against mun even when it was typed without using the listing. The
    // exception carries the field, which lets the handler point to the one at fault.
    if (!ExisteRegistroSQL(QStringLiteral("select muncod from mun where muncod = :0"),
                           dataSet.FieldByName(QStringLiteral("parmuncod")).Value()))
        throw TExcecaoDataSet(
            QStringLiteral("Não foi encontrado um município com o código informado."), true,
            &dataSet.FieldByName(QStringLiteral("parmuncod")));
}

// Checks the supplier row, copies what the screen holds outside it, and closes the open detail
// rows, all before the save statements are prepared. Abort stops the post after a warning already
// given, while the exceptions carry their own message.
void TFormForn::QueryFornBeforePost(TDataSet &dataSet)
{
    TField &pze = dataSet.FieldByName(QStringLiteral("forpze"));
    // Empty is refused, but 0 is a valid delivery time. The page is brought to the front before
    // the focus is set, since an edit on a hidden page cannot take it.
    if (pze.IsNull() || pze.AsString().isEmpty()) {
        MostraMensagem(QStringLiteral("Preencha o campo Prazo de Entrega."), MENS_ADVERTENCIA);
        PageControl1->SetActivePage(TabSheetFornecedor);
        DBEditForPze->SetFocus();
        Abort();
    }
    if (dataSet.FieldByName(QStringLiteral("fortforcod")).AsString().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Preencha o campo Tipo."), MENS_ADVERTENCIA);
        PageControl1->SetActivePage(TabSheetFornecedor);
        DBEditForTipo->SetFocus();
        Abort();
    }
    TField &modo = dataSet.FieldByName(QStringLiteral("forn_mod_cob_armaz"));
    // The combo is not bound to the field, so its choice is copied here. Position -1, nothing
    // chosen, leaves the field as it is, and an equal value is not written again.
    if (ComboBoxModCobArmaz->ItemIndex() >= 0 &&
        (modo.IsNull() || modo.AsInteger() != ComboBoxModCobArmaz->ItemIndex()))
        modo.SetAsInteger(ComboBoxModCobArmaz->ItemIndex());
    const QString documento = QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).AsString();
    // The state registration is checked only for documents of more than 11 characters: a CPF of 11
    // digits is skipped and a CNPJ of 14 is checked. The rules depend on the state, so the state
    // is read from the party's city, and with no state found the check is left out. Dots, slashes
    // and hyphens are removed first, so 12.345-6 is checked as 123456.
    if (documento.size() > 11) {
        const QString uf =
            RetornaValorSQL(QStringLiteral("select munufsigla from mun where "
                                           "muncod = :0"),
                            QueryPar->FieldByName(QStringLiteral("parmuncod")).Value())
                .AsString();
        TField &ie = QueryPar->FieldByName(QStringLiteral("parierg"));
        QString inscricao = ie.AsString();
        inscricao.remove(QRegularExpression(QStringLiteral("[./-]")));
        if (!uf.isEmpty() && InscricaoEstadualInvalida(inscricao, uf))
            throw TExcecaoDataSet(QStringLiteral("Inscrição Estadual para Entrega está Inválida "
                                                 "para o estado ") +
                                      uf + QStringLiteral("."),
                                  true, &ie);
    }
    // A detail row still being typed is not yet in the cache. Posting it here puts it there in
    // time for the save to number and apply it, and runs the row's own checks.
    if (EditandoOuInserindo(QueryFTP))
        QueryFTP->Post();
    if (EditandoOuInserindo(QFornRep))
        QFornRep->Post();
    // Comes last, when the fields changed above already have their final values.
    MontaComandosGravacao(DsForn, QStringLiteral("forn"), Variant(QStringLiteral("forparcod")));
}

void TFormForn::QueryParAfterScroll(TDataSet &dataSet)
{
    AplicaMascaraCPFCNPJ(dataSet.FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigoPainel(this, &dataSet);
    // A single query fetches the ten descriptions for the saved row, and they are placed by
    // position: the order of the columns must be the order of the edits in the list. With no party
    // the code 0 is used. Since it reads the database, it shows the saved codes, not ones being
    // typed.
    CarregaControlesSQL(
        QStringLiteral(
            "select (select mundes from mun where muncod = parmuncod), (select munufsigla from "
            "mun where muncod = parmuncod), (select paisdes from pais where paiscod = "
            "parpaiscod), (select tfordes from tforn where tforcod = fortforcod), (select "
            "distri_des from distri where distri_cod = forn_distri_cod), (select tcdes from tc "
            "where tccod = fortccod), (select zonades from zona where zonacod = fornzonacod), "
            "(select cc_descricao from centro_custo where cc_id = forcc_id), (select "
            "conta_descricao from conta where conta_id = forconta_id), (select bandes from ban "
            "where bancod = forbancod) from forn join par on parcod = forparcod where forparcod "
            "= :0"),
        dataSet.IsEmpty() ? Variant(0) : dataSet.FieldByName(QStringLiteral("parcod")).Value(),
        {EditMunDes, EditMunUF, EditPaisDes, EditTipoDes, EditDistriDes, EditTcDes, EditZonaDes,
         EditCCDes, EditContaDes, EditBancoDes});
    // Digits only, so that a later comparison in SaidaCNPJ is not disturbed by the mask.
    digitosCNPJ_ = ExtraiDigitos(dataSet.FieldByName(QStringLiteral("parcnpjcpf")).AsString());
}

// Start of the loading chain. The supplier row decides everything else: the combo and memo are
// filled, the party is reopened by the same code, which brings its descriptions, and the details
// follow.
void TFormForn::QueryFornAfterScroll(TDataSet &dataSet)
{
    const TField &modo = dataSet.FieldByName(QStringLiteral("forn_mod_cob_armaz"));
    // No row or a null mode shows nothing selected; otherwise the stored number is the position in
    // the list.
    ComboBoxModCobArmaz->SetItemIndex(dataSet.IsEmpty() || modo.IsNull() ? -1 : modo.AsInteger());
    CarregaCondicoesNegociacao();
    const qint64 codigo = CodigoFornecedor();
    ReabreParceiro(QueryPar, Variant(codigo));
    ReabreDetalhes(codigo);
}
