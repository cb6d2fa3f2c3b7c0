// The client registration pages of the customer-service screen ("Cadastro", "Endereços",
// "Referências"): the client shown, new and altered, the document field and its dialog, the
// references and the client's save.
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/apoio/FrmApoioControles.h"
#include "crm/apoio/FrmApoioViewCad.h"
#include "crm/visitas/PainelHistoricoCliente.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/ControlesPV.h"
#include "sales/RotinasPedido.h"
#include "shell/RegistroTelas.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// ---- The client ----

bool TFrmApoio::ClienteEditando() const
{
    // QueryPar's state alone stands for the whole client: its AfterInsert, AfterEdit and
    // AfterCancel handlers bring QueryCli along, so callers need not test both datasets.
    return QueryPar->EmEdicao();
}

// A party without a cli row counts as no client: QueryPar may hold a parcod above 0 while this
// still gives 0.
int TFrmApoio::ClienteAtual() const
{
    return QueryCli->Active() && !QueryCli->IsEmpty()
               ? QueryCli->FieldByName(QStringLiteral("cliparcod")).AsInteger()
               : 0;
}

// Opening QueryPar on an existing party runs QueryParAfterScroll, which fills the rest of the
// screen. An empty result has no row to scroll to, so the handler is called by hand.
void TFrmApoio::AbreCliente(int parcod)
{
    QueryPar->Close();
    QueryPar->Params()[0].SetAsInteger(parcod);
    QueryPar->Open();
    // No client: what was shown of the previous one goes too.
    if (QueryPar->IsEmpty())
        QueryParAfterScroll(*QueryPar);
}

void TFrmApoio::LigaCliente()
{
    tbclinovo->OnClick = {this, &TFrmApoio::tbclinovoClick};
    tbclialterar->OnClick = {this, &TFrmApoio::tbclialterarClick};
    tbclibuscar->OnClick = {this, &TFrmApoio::tbclibuscarClick};
    bbCopiaEntrega->OnClick = {this, &TFrmApoio::bbCopiaEntregaClick};
    bbCopiaCadastro->OnClick = {this, &TFrmApoio::bbCopiaCadastroClick};
    QueryPar->AfterScroll = {this, [this](TDataSet &d) { QueryParAfterScroll(d); }};
    QueryPar->OnNewRecord = {this, [this](TDataSet &d) { QueryParNewRecord(d); }};
    QueryPar->AfterInsert = {this, [this](TDataSet &d) { QueryParAfterInsert(d); }};
    QueryPar->AfterEdit = {this, [this](TDataSet &d) { QueryParAfterEdit(d); }};
    QueryPar->BeforePost = {this, [this](TDataSet &d) { QueryParBeforePost(d); }};
    QueryPar->AfterCancel = {this, [this](TDataSet &d) { QueryParAfterCancel(d); }};
    // QueryParAfterInsert inserts the cli row right after the par one, before QueryParBeforePost
    // has given a new party its code, so the parcod handed over here is not yet the final one.
    QueryCli->OnNewRecord = {
        this, [this](TDataSet &d) {
            NovoClienteApoio(d, QueryPar->FieldByName(QStringLiteral("parcod")).AsInteger());
        }};
    QueryCli->BeforePost = {this, [this](TDataSet &d) { QueryCliBeforePost(d); }};
    // The controls follow each state change of QueryPar through this event, so insert, edit, post
    // and cancel need no call of their own to refresh them.
    DsPar->OnStateChange = {this, [this](QObject *) { AtualizaEstadoCliente(); }};
    QueryCliR->OnNewRecord = {
        this, [this](TDataSet &d) {
            d.FieldByName(QStringLiteral("clircliparcod")).SetAsInteger(ClienteAtual());
            d.FieldByName(QStringLiteral("clircod")).SetAsInteger(0);
        }};
    QueryCliBan->OnNewRecord = {
        this, [this](TDataSet &d) {
            d.FieldByName(QStringLiteral("clibanid")).SetAsInteger(0);
            d.FieldByName(QStringLiteral("clibancliparcod")).SetAsInteger(ClienteAtual());
        }};
    // Rows are added and deleted only while the client is edited.
    for (TQuery *q : {QueryCliR, QueryCliBan}) {
        // Abort raises the silent exception, so an insert tried from the grid outside an edit
        // simply does not happen and no message appears.
        q->BeforeInsert = {this, [this](TDataSet &) {
                               if (!ClienteEditando())
                                   Abort();
                           }};
    }
    // The edit state is tested first, so the question is not asked when the deletion would be
    // refused anyway. An answer other than mrYes keeps the row.
    QueryCliR->BeforeDelete = {
        this, [this](TDataSet &) {
            if (!ClienteEditando() ||
                MostraMensagem(apoio::L("Tem certeza que deseja excluir?\r\nA "
                                        "Referência Comercial selecionada."),
                               MENS_CONFIRMACAO) != mrYes)
                Abort();
        }};
    QueryCliBan->BeforeDelete = {
        this, [this](TDataSet &) {
            if (!ClienteEditando() ||
                MostraMensagem(apoio::L("Tem certeza que deseja excluir?\r\nA "
                                        "Referência Bancária selecionada."),
                               MENS_CONFIRMACAO) != mrYes)
                Abort();
        }};
    // The columns are checked in this order and the first empty one stops the post; a text of
    // blanks counts as empty. The check also runs when QueryParBeforePost posts a row still in
    // edit, so an incomplete reference stops the client's save as well.
    QueryCliR->BeforePost = {
        this, [](TDataSet &d) {
            for (const auto &[campo, texto] :
                 std::initializer_list<std::pair<const char *, const char *>>{
                     {"clirtipo", "Informe o tipo da referência comercial."},
                     {"clircontato", "Informe o contato da referência comercial."},
                     {"clirfone", "Informe o telefone da referência comercial."}})
                if (d.FieldByName(apoio::L(campo)).AsString().trimmed().isEmpty()) {
                    MostraMensagem(apoio::L(texto), MENS_ADVERTENCIA);
                    Abort();
                }
        }};
    QueryCliBan->BeforePost = {
        this, [](TDataSet &d) {
            if (d.FieldByName(QStringLiteral("clibanbancod")).AsInteger() <= 0) {
                MostraMensagem(apoio::L("Informe o código do banco."), MENS_ADVERTENCIA);
                Abort();
            }
        }};
    // The bank's name is not stored in the row: it is read by code each time the calculated fields
    // are worked out. A row without a code skips the query and shows an empty name.
    QueryCliBan->OnCalcFields = {
        this, [](TDataSet &d) {
            const int banco = d.FieldByName(QStringLiteral("clibanbancod")).AsInteger();
            d.FieldByName(QStringLiteral("CliBanDes"))
                .SetAsString(banco > 0 ? RetornaValorSQL(apoio::L("select bandes from ban "
                                                                  "where bancod=:0"),
                                                         banco)
                                             .AsString()
                                       : QString());
        }};
    DBEditCNPJCPF->OnEnter = {this, &TFrmApoio::DBEditCNPJCPFEnter};
    DBEditCNPJCPF->OnExit = {this, &TFrmApoio::DBEditCNPJCPFExit};
    for (TMemo *m : {MemoCliObs, MemoRefEnt, MemoRefCob, MemoObsVisita, MemoObsPed})
        m->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaMaiuscula(k); };
}

// Brings everything shown beside the party into line with the row QueryPar stands on. It runs on a
// scroll, from AbreCliente when nothing was found and after a cancel, so it must also cope with an
// empty dataset.
void TFrmApoio::QueryParAfterScroll(TDataSet &par)
{
    AplicaMascaraCPFCNPJ(par.FieldByName(QStringLiteral("parcnpjcpf")));
    // From here on 0 means that no party is shown: the detail datasets are opened with it and the
    // texts read by query are emptied.
    const int parcod = par.IsEmpty() ? 0 : par.FieldByName(QStringLiteral("parcod")).AsInteger();
    // The code is padded with zeros to eight digits: 1234 is shown as 00001234.
    PanelCodCli->SetCaption(
        apoio::L(" Código => ") +
        (parcod > 0 ? QStringLiteral("%1").arg(parcod, 8, 10, QLatin1Char('0')) : QString()));
    // A cli row in edit holds typed values that the reload below would throw away, so in that case
    // only the mask and the code panel are refreshed.
    if (QueryCli->EmEdicao())
        return;
    QueryCli->Close();
    QueryCli->Params()[0].SetAsInteger(parcod);
    QueryCli->Open();
    CarregaMemosCliente(parcod);
    // The ten columns and the ten edits run in the same order, name then state for each of the
    // three municipalities. A column added, removed or moved needs the same change in the list of
    // edits.
    CarregaControlesSQL(
        apoio::L(
            "Select (Select mundes from mun where muncod=parmuncod),(Select munufsigla from mun "
            "where muncod=parmuncod),(select mundes from mun where muncod=climuncodent),(select "
            "munufsigla from mun where muncod=climuncodent),(select mundes from mun where "
            "muncod=climuncodcob),(select munufsigla from mun where muncod=climuncodcob),(select "
            "rades from ra where racod=cliracod),(select locdes from loc where loccod=cliloccod),"
            "(select av_descricao from area_venda where av_codigo=cli_av_codigo),(select "
            "cg_descricao from cliente_grupo where cg_codigo=cli_cg_codigo) From par join cli on "
            "cliparcod = :0 and cliparcod=parcod"),
        parcod > 0 ? Variant(parcod) : Variant(QString()),
        {EditMunDes, EditMunUF, EditMunEntDes, EditMunEntUF, EditMunCobDes, EditMunCobUF, EditRADes,
         EditLocDes, EditAreaDes, EditGrupoDes});
    for (TQuery *q : {QueryCliBan, QueryCliR}) {
        q->Close();
        q->Params()[0].SetAsInteger(parcod);
        q->Open();
    }
    const int empresa = Sessao.CodigoEmpresa;
    EditLimDisp->SetText(
        parcod > 0 ? FormatFloat(QStringLiteral("#,##0.00"),
                                 RetornaValorSQL(apoio::L("select f_calc_clilimdisp(:0,:1)"),
                                                 VarArrayOf({empresa, parcod}))
                                     .AsFloat())
                   : QString());
    // This function takes the client first and the company second, the reverse of
    // f_calc_clilimdisp just above.
    LivroCliente = parcod > 0 ? RetornaValorSQL(apoio::L("select f_livro_do_cliente(:0,:1)"),
                                                VarArrayOf({parcod, empresa}))
                                    .AsInteger()
                              : 0;
    // Asked of the cli row and not of parcod, because a party may exist without being a client.
    // The history is then loaded for 0 and the combos stay unselected.
    const bool temCliente = ClienteAtual() > 0;
    Historico->Carrega(temCliente ? parcod : 0, empresa);
    // The blank item for a client without a benefit; none without a client.
    if (temCliente)
        apoio::PosicionaCodigo(ComboBen,
                               QueryCli->FieldByName(QStringLiteral("clibeneficio")).AsInteger());
    else
        ComboBen->SetItemIndex(-1);
    // The stored value is itself the index in the combo, so reordering its items would change the
    // meaning of saved rows. A null shows no selection, which differs from 0, the first item.
    Combosatis->SetItemIndex(
        temCliente && !QueryCli->FieldByName(QStringLiteral("cli_satisfacao")).IsNull()
            ? QueryCli->FieldByName(QStringLiteral("cli_satisfacao")).AsInteger()
            : -1);
    MostraDiasSemComprar(parcod);
    RCAAutomatico();
}

// Fills the memos and keeps a copy of each text as loaded; MemosCliente later hands the current
// text and that copy to the save together.
void TFrmApoio::CarregaMemosCliente(int parcod)
{
    const Variant memos = RetornaValorSQL(
        apoio::L("Select clirefent,clirefcob,clibloqobs,cliobs from cli where cliparcod "
                 "= :0"),
        parcod);
    // The query gives an array only when it finds the client; otherwise each text is empty, which
    // also clears the memos for code 0. The indexes follow the order of the selected columns.
    auto texto = [&](int i) { return memos.IsArray() ? memos[i].AsString() : QString(); };
    CliRefEntCarregada = texto(0);
    CliRefCobCarregada = texto(1);
    CliBloqObsCarregada = texto(2);
    CliObsCarregada = texto(3);
    MemoRefEnt->SetText(CliRefEntCarregada);
    MemoRefCob->SetText(CliRefCobCarregada);
    MemoBloqObs->SetText(CliBloqObsCarregada);
    MemoCliObs->SetText(CliObsCarregada);
}

void TFrmApoio::MostraDiasSemComprar(int parcod)
{
    // The last purchase among the same live orders that decide whether there is one: a deleted
    // order, a quotation or a rejected one is no purchase.
    const QDateTime ultima =
        parcod > 0 ? RetornaValorSQL(apoio::L("select max(pvdlanc) from pv where pvcliparcod=:0 "
                                              "and pvempparcod=:1 and (pvsta not in "
                                              "('EX','NC','RJ'))"),
                                     VarArrayOf({parcod, Sessao.CodigoEmpresa}))
                         .AsDateTime()
                   : QDateTime();
    // With no matching order max() gives null, and a date not after the null date is treated the
    // same way: the field is left blank, not 0, since 0 means a purchase made today.
    if (!ultima.isValid() || ultima.date() <= DataNula().date()) {
        EditDiasSemCompra->Clear();
        return;
    }
    // The server's clock is used, not the workstation's, and only the dates count: an order of the
    // 10th at 23:00 seen on the 11th at 08:00 shows 1, and one seen on the 25th shows 15.
    EditDiasSemCompra->SetText(QString::number(ultima.date().daysTo(DataHoraServidor().date())));
}

void TFrmApoio::tbclinovoClick(QObject *)
{
    // The rest of the preparation hangs on the dataset's events: QueryParNewRecord fills the
    // party's starting values, then QueryParAfterInsert prepares the client row and the controls.
    QueryPar->Insert();
}

void TFrmApoio::QueryParNewRecord(TDataSet &d)
{
    NovoParceiroApoio(d);
}

void TFrmApoio::QueryParAfterInsert(TDataSet &d)
{
    // Remembered here because GravaCliente needs it after the post, when the dataset is no longer
    // inserting and parcod already has its number.
    parInserido_ = true;
    // The mask depends on how many digits are typed, so the field starts without one and
    // DBEditCNPJCPFExit sets it.
    d.FieldByName(QStringLiteral("parcnpjcpf")).SetEditMask(QString());
    DocumentoAnterior.clear();
    // The cli dataset must be open before a row can be inserted into it. Code 0 replaces the
    // parameter of the client shown before, and the reference grids below get the same treatment.
    QueryCli->Close();
    QueryCli->Params()[0].SetAsInteger(0);
    QueryCli->Open();
    QueryCli->Insert();
    for (TQuery *q : {QueryCliR, QueryCliBan}) {
        q->Close();
        q->Params()[0].SetAsInteger(0);
        q->Open();
    }
    CarregaMemosCliente(0);
    // Nothing of the client shown before stays beside the new one.
    for (TEdit *e :
         {EditMunDes, EditMunUF, EditMunEntDes, EditMunEntUF, EditMunCobDes, EditMunCobUF,
          EditRADes, EditLocDes, EditAreaDes, EditGrupoDes, EditLimDisp, EditDiasSemCompra})
        e->Clear();
    // The first item is selected here, whereas -1 is what QueryParAfterScroll sets when there is
    // no client at all.
    ComboBen->SetItemIndex(0);
    Combosatis->SetItemIndex(-1);
    LivroCliente = 0;
    PageControlCLI->SetActivePage(TabSheetCadastro);
    FocaControle(DBEditCNPJCPF);
}

void TFrmApoio::tbclialterarClick(QObject *)
{
    const int cliente = ClienteAtual();
    if (cliente <= 0)
        return;
    const int usuario = Sessao.CodigoUsuario;
    // The check comes before the mark, but another user may take the client between the two, so
    // the mark has the last word. When it is refused, ClienteEmEdicao is called again for its
    // effect alone and its result is ignored. The edit starts only once the mark is held.
    if (ClienteEmEdicao(cliente))
        return;
    if (!MarcaRegistroEmEdicao(true, QStringLiteral("cliente"), cliente, usuario)) {
        ClienteEmEdicao(cliente);
        return;
    }
    QueryPar->Edit();
}

void TFrmApoio::QueryParAfterEdit(TDataSet &d)
{
    parInserido_ = false;
    // The document as it was before the edit: DBEditCNPJCPFExit skips its search when the text
    // still equals it, and VerificaClienteApoio receives it at the post.
    DocumentoAnterior = d.FieldByName(QStringLiteral("parcnpjcpf")).AsString();
    if (QueryCli->Active() && !QueryCli->IsEmpty())
        QueryCli->Edit();
    // A valid document stays as it is while the client is altered.
    DBEditCNPJCPF->SetReadOnly(ValidaCPFCNPJ(DocumentoAnterior, QLatin1Char('A')));
}

void TFrmApoio::QueryParAfterCancel(TDataSet &d)
{
    if (QueryCli->EmEdicao())
        QueryCli->Cancel();
    // Cancel undoes only the row being typed. Reference rows already posted during this edit are
    // still pending in the dataset, and CancelUpdates is what drops them.
    for (TQuery *q : {QueryCliR, QueryCliBan}) {
        if (q->EmEdicao())
            q->Cancel();
        if (q->Active())
            q->CancelUpdates();
    }
    QueryCli->CancelUpdates();
    QueryPar->CancelUpdates();
    const int parcod = d.IsEmpty() ? 0 : d.FieldByName(QStringLiteral("parcod")).AsInteger();
    // Releases the mark taken by tbclialterarClick, so that the client can be altered again, by
    // this user or another.
    if (parcod > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("cliente"), parcod, Sessao.CodigoUsuario);
    DBEditCNPJCPF->SetReadOnly(false);
    // Comes last because it needs QueryCli out of edit: otherwise QueryParAfterScroll would stop
    // early and leave the cancelled values in the edits and memos.
    QueryParAfterScroll(d);
}

void TFrmApoio::QueryCliBeforePost(TDataSet &)
{
    // The benefit and satisfaction combos are not bound to the dataset, so their values are handed
    // over here. The party of the order shown and the agent's user code go as 0 when there is no
    // order or the agent is no representative.
    PreparaClienteApoio(DsCli, QueryPar->FieldByName(QStringLiteral("parmuncod")).AsInteger(),
                        apoio::CodigoItem(ComboBen), Combosatis->ItemIndex(),
                        QueryPV->Active() && !QueryPV->IsEmpty()
                            ? QueryPV->FieldByName(QStringLiteral("pvparcod")).AsInteger()
                            : 0,
                        AgenteRepresentante ? Sessao.CodigoUsuario : 0);
}

// Runs inside QueryPar's post and takes the whole client with it: the checks first, then the rows
// still in edit, then the party's own dates and code. An exception at any step keeps the party
// from being posted.
void TFrmApoio::QueryParBeforePost(TDataSet &par)
{
    try {
        VerificaClienteApoio(par, *QueryCli, DocumentoAnterior, Sessao.CodigoEmpresa);
        // Each post runs that dataset's own BeforePost, so the reference checks and
        // PreparaClienteApoio take effect here. The references go before the client row.
        for (TQuery *q : {QueryCliR, QueryCliBan, QueryCli})
            if (q->EmEdicao())
                q->Post();
        const QDateTime agora = DataHoraServidor();
        par.FieldByName(QStringLiteral("pardua")).SetAsDateTime(agora);
        // A code of 0 or less marks a party not yet numbered. The number is asked for only after
        // the checks and the other posts have passed, so a refusal up to there uses none. A party
        // that got its code in a save that then failed keeps it on the next try.
        if (par.FieldByName(QStringLiteral("parcod")).AsInteger() <= 0) {
            par.FieldByName(QStringLiteral("pardcad")).SetAsDateTime(agora);
            par.FieldByName(QStringLiteral("parcod")).SetAsInteger(CodigoNovoParceiroApoio());
        }
        MontaSQLGravacao(DsPar, QStringLiteral("par"), QStringLiteral("parcod"));
    } catch (const TExcecaoDataSet &e) {
        // The message is shown here and the exception replaced by the silent one, so GravaCliente
        // can simply return false without a second message.
        MostraFalhaGravacao(e, PageControlCLI);
        Abort();
    }
}

std::vector<TMemoClienteApoio> TFrmApoio::MemosCliente()
{
    // Each entry carries the column, the text now in the memo and a pointer to the copy kept at
    // loading. The pointers lead to members of this form, so the list must not outlive it.
    // MemoBloqObs is loaded with the others but is not among the texts handed to the save.
    return {{"cliobs", MemoCliObs->Text(), &CliObsCarregada},
            {"clirefent", MemoRefEnt->Text(), &CliRefEntCarregada},
            {"clirefcob", MemoRefCob->Text(), &CliRefCobCarregada}};
}

bool TFrmApoio::GravaCliente()
{
    try {
        // The post runs the checks of QueryParBeforePost. An EAbort means that one of them
        // refused, and the client is still in edit with what was typed.
        QueryPar->Post();
    } catch (const EAbort &) {
        return false;
    }
    // Copied now because a return to edit in the catch below runs QueryParAfterEdit, which sets
    // the member to false.
    const bool inserido = parInserido_;
    try {
        // An exception from the save leaves this block before Confirmar is reached, and the catch
        // below counts on nothing having been written.
        TEscopoTransacao transacao(this);
        GravaClienteApoio(DadosCliente(), inserido, Sessao.CodigoUsuario, MemosCliente());
        transacao.Confirmar();
    } catch (const Exception &e) {
        // Nothing written: the client goes back into edit with what was typed (still new when
        // he was).
        QueryPar->Edit();
        // Without this a new client whose save failed would be taken for an existing one on the
        // next try.
        parInserido_ = inserido;
        if (QueryCli->Active() && !QueryCli->IsEmpty() && !QueryCli->EmEdicao())
            QueryCli->Edit();
        MostraFalhaGravacao(e, PageControlCLI);
        return false;
    }
    ConfirmaClienteApoio(DadosCliente());
    parInserido_ = false;
    // Read before AbreCliente, which closes QueryPar. Reopening then shows the client as the
    // database now holds him.
    const int parcod = QueryPar->FieldByName(QStringLiteral("parcod")).AsInteger();
    AbreCliente(parcod);
    return true;
}

void TFrmApoio::tbclibuscarClick(QObject *)
{
    // Only parties with a cli row whose parsit is not 'I' are listed. The municipality shown is
    // that of the delivery address (climuncodent), not the registration's, and the left join keeps
    // clients who have none.
    if (!PesquisaRegistro(
            apoio::L(
                "select parcod,parcnpjcpf, pardes as Razao, parfan as Fantasia, parfone,mundes as "
                "Municipio, munufsigla as UF from cli join par on cliparcod=parcod and parsit<>'I' "
                "left join mun on climuncodent=muncod WHERE pardes like :0 order by pardes"),
            DsPar, &QueryPar->FieldByName(QStringLiteral("parcnpjcpf")), true))
        return;
    const int cliente = ClienteAtual();
    if (cliente <= 0)
        return;
    // Only a warning: the client found stays on the screen and can be worked with.
    if (ClienteComPendenciaApoio(cliente))
        MostraMensagem(apoio::L("Este cliente possui pendência financeira."), MENS_ADVERTENCIA);
}

void TFrmApoio::bbCopiaEntregaClick(QObject *)
{
    if (!ClienteEditando())
        return;
    // The field names are built from the parts: "muncod" copies climuncodent into climuncodcob.
    // The contact and the reference memo are not in the list and stay as they were.
    for (const char *s : {"rua", "bai", "cep", "muncod", "fone", "fax"})
        QueryCli->FieldByName(apoio::L("cli") + apoio::L(s) + apoio::L("cob"))
            .SetValue(
                QueryCli->FieldByName(apoio::L("cli") + apoio::L(s) + apoio::L("ent")).Value());
    // The municipality's name and state are plain edits outside the dataset, so they must be
    // copied by hand to match the new code.
    EditMunCobDes->SetText(EditMunEntDes->Text());
    EditMunCobUF->SetText(EditMunEntUF->Text());
}

void TFrmApoio::bbCopiaCadastroClick(QObject *)
{
    if (!ClienteEditando())
        return;
    // The registration's columns carry no suffix: "cep" copies parcep into clicepent.
    for (const char *s : {"rua", "bai", "cep", "muncod", "fone", "fax"})
        QueryCli->FieldByName(apoio::L("cli") + apoio::L(s) + apoio::L("ent"))
            .SetValue(QueryPar->FieldByName(apoio::L("par") + apoio::L(s)).Value());
    EditMunEntDes->SetText(EditMunDes->Text());
    EditMunEntUF->SetText(EditMunUF->Text());
}

void TFrmApoio::DBEditCNPJCPFEnter(QObject *)
{
    if (ClienteEditando())
        QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).SetEditMask(QString());
}

void TFrmApoio::DBEditCNPJCPFExit(QObject *)
{
    if (!ClienteEditando())
        return;
    TField &documento = QueryPar->FieldByName(QStringLiteral("parcnpjcpf"));
    // The text typed, whether or not the edit has written it to the field yet.
    const QString texto = DBEditCNPJCPF->Text().trimmed();
    const QString doc = SomenteNumeros(texto);
    // Nothing is searched for an empty field, for an asterisk, which is accepted in place of a
    // document, or for a document left as it was.
    if (texto.isEmpty() || texto == QLatin1String("*") || texto == DocumentoAnterior)
        return;
    // True means that the party being typed was cancelled and another one opened, which already
    // has its own mask, so the field must not be touched any more.
    if (VerificaDocumentoExistente(doc))
        return;
    // The count of digits decides: 11 or fewer get the CPF mask, 12 or more the CNPJ one.
    documento.SetEditMask(doc.size() <= 11 ? MascaraCPF : MascaraCNPJ);
}

bool TFrmApoio::VerificaDocumentoExistente(const QString &documento)
{
    Qcpf->Close();
    Qcpf->Params()[0].SetAsString(documento);
    Qcpf->Open();
    int escolhido = 0;
    // The dialog opens only when the document belongs to some party already. Closing it without a
    // choice gives 0 or less, and the typing goes on.
    if (!Qcpf->IsEmpty())
        escolhido = TFrmApoioViewCad::Escolha(DsQcpf);
    Qcpf->Close();
    if (escolhido <= 0)
        return false;
    // The order matters: the cancel discards the typed party and ends the edit, then the chosen
    // party is given its client row if it lacks one, so that AbreCliente finds it.
    QueryPar->Cancel();
    CriaClienteDoParceiroApoio(escolhido);
    AbreCliente(escolhido);
    return true;
}
