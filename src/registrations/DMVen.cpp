/*
 * Builds the datasets of the sales registers, party roles, client lists and price books, and gives
 * them shared behaviour. Small factories make the queries, update objects and sources;
 * LigaRegistro and LigaPapel then attach the event handlers from a description of the table. In a
 * register, a post draws the code and writes the row at once, and a delete is written at once and
 * undone in the cache on failure. Handlers reach a screen through its global pointer or through
 * the subscription made with InscreveTela, and skip the screen work when there is none. A price
 * book is written together with its columns in one transaction.
 */
#include "registrations/DMVen.h"

#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Control.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMFin.h"
#include "registrations/DMLocalidade.h"
#include "registrations/DMRCA.h"
#include "registrations/FormPCred.h"
#include "registrations/FormPrac.h"
#include "registrations/FormRA.h"
#include "registrations/FormReg.h"
#include "registrations/FormRota.h"
#include "registrations/RegrasCliente_Grupo.h"
#include "shell/CadastroParceiro.h"
#include "shell/DMComp.h"
#include "shell/Inicializacao.h"

#include <QCoreApplication>
#include <QHash>
#include <QPair>

#include <memory>

// Set by the constructor and emptied by QPointer when the module is destroyed. Free functions such
// as CodigoClienteAtual reach the module through it.
QPointer<TDMVen> DMVen;

// The pcred register is wired by hand with named handlers; reg, rota, prac and ra are described
// and passed to LigaRegistro; the Cria methods then add the remaining groups. Everything created
// here has the module as parent, so it is destroyed with it.
TDMVen::TDMVen(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMVen"));
    // Done before anything is built. Each new instance takes the global pointer over, even when
    // another one exists.
    DMVen = this;

    // Built without CriaQuery and CriaFonte, so this query and its source are not entered in
    // queries_ and fontes_, and the loop at the end of the constructor does not change the source.
    QueryPCred = new TQuery(&dbvux(), this);
    QueryPCred->setObjectName(QStringLiteral("QueryPCred"));
    QueryPCred->SQL().SetText(QStringLiteral("select * from pcred where pcredcod = :0"));
    QueryPCred->AddField(QStringLiteral("pcredcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryPCred->AddField(QStringLiteral("pcreddes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryPCred->AddField(QStringLiteral("pcredorg"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Órgão"));
    // A post then changes only the cache; QueryPCredAfterPost is what sends the row to the
    // database.
    QueryPCred->SetCachedUpdates(true);

    UsPCred = new TUpdateSQL(this);
    UsPCred->setObjectName(QStringLiteral("UsPCred"));
    // The where uses the code as it was read, while the set list carries the current one.
    UsPCred->ModifySQL().SetText(QStringLiteral(
        "update pcred set pcredcod = :pcredcod, pcreddes = :pcreddes, pcredorg = :pcredorg "
        "where pcredcod = :OLD_pcredcod"));
    UsPCred->InsertSQL().SetText(QStringLiteral("insert into pcred (pcredcod, pcreddes, pcredorg) "
                                                "values (:pcredcod, :pcreddes, :pcredorg)"));
    UsPCred->DeleteSQL().SetText(
        QStringLiteral("delete from pcred where pcredcod = :OLD_pcredcod"));
    QueryPCred->SetUpdateObject(UsPCred);

    DsPCred = new TDataSource(this);
    DsPCred->setObjectName(QStringLiteral("DsPCred"));
    DsPCred->SetDataSet(QueryPCred);

    QueryPCred->OnNewRecord = {this, [this](TDataSet &d) { QueryPCredNewRecord(d); }};
    QueryPCred->BeforePost = {this, [this](TDataSet &d) { QueryPCredBeforePost(d); }};
    QueryPCred->AfterPost = {this, [this](TDataSet &d) { QueryPCredAfterPost(d); }};
    QueryPCred->AfterDelete = {this, [this](TDataSet &d) { QueryPCredAfterDelete(d); }};
    QueryPCred->AfterCancel = {this, [this](TDataSet &d) { QueryPCredAfterCancel(d); }};
    QueryPCred->AfterScroll = {this, [this](TDataSet &d) { QueryPCredAfterScroll(d); }};
    DsPCred->OnStateChange = {this, [this](QObject *s) { DsPCredStateChange(s); }};

    QueryReg = CriaQuery(QStringLiteral("QueryReg"),
                         QStringLiteral("select * from reg where regcod = :0"));
    // The format pads the code for display only: 7 is shown as 0007, and the stored value stays 7.
    QueryReg->AddField(QStringLiteral("regcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("0000"));
    QueryReg->AddField(QStringLiteral("regfunparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Supervisor"))
        .SetRequired(true);
    // CriaUpdate puts the key in front of the list given, so the statements cover regcod and
    // regfunparcod, and it attaches the result to the query.
    UsReg = CriaUpdate(QStringLiteral("UsReg"), QueryReg, QStringLiteral("reg"),
                       QStringLiteral("regcod"), {QStringLiteral("regfunparcod")});
    DsReg = CriaFonte(QStringLiteral("DsReg"), QueryReg);

    QueryRota = CriaQuery(QStringLiteral("QueryRota"),
                          QStringLiteral("select * from rota where rotacod = :0"));
    QueryRota->AddField(QStringLiteral("rotacod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("000000"));
    QueryRota->AddField(QStringLiteral("rotades"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    UsRota = CriaUpdate(QStringLiteral("UsRota"), QueryRota, QStringLiteral("rota"),
                        QStringLiteral("rotacod"), {QStringLiteral("rotades")});
    DsRota = CriaFonte(QStringLiteral("DsRota"), QueryRota);

    QueryPrac = CriaQuery(QStringLiteral("QueryPrac"),
                          QStringLiteral("select * from prac where praccod = :0"));
    QueryPrac->AddField(QStringLiteral("praccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("000000"));
    QueryPrac->AddField(QStringLiteral("pracdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    UsPrac = CriaUpdate(QStringLiteral("UsPrac"), QueryPrac, QStringLiteral("prac"),
                        QStringLiteral("praccod"), {QStringLiteral("pracdes")});
    dsPrac = CriaFonte(QStringLiteral("dsPrac"), QueryPrac);

    QueryRA =
        CriaQuery(QStringLiteral("QueryRA"), QStringLiteral("select * from ra where racod = :0"));
    QueryRA->AddField(QStringLiteral("racod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000"));
    QueryRA->AddField(QStringLiteral("rades"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    UsRA = CriaUpdate(QStringLiteral("UsRA"), QueryRA, QStringLiteral("ra"),
                      QStringLiteral("racod"), {QStringLiteral("rades")});
    DsRA = CriaFonte(QStringLiteral("DsRA"), QueryRA);

    // Collects what a register with a global form needs. The form comes as a function and not as a
    // pointer because the form may be created or closed after this point: the handlers ask for the
    // current one each time they run.
    const auto liga = [this](TQuery *query, TDataSource *fonte, const char *tabela,
                             const char *chave, const char *foco,
                             std::function<TFormCadastroVenda *()> tela) {
        TRegistro r;
        r.Query = query;
        r.Fonte = fonte;
        r.Tabela = QString::fromLatin1(tabela);
        r.Chave = QString::fromLatin1(chave);
        r.CampoFoco = QString::fromLatin1(foco);
        r.Tela = std::move(tela);
        return r;
    };
    TRegistro reg = liga(QueryReg, DsReg, "reg", "regcod", "regfunparcod",
                         []() -> TFormCadastroVenda * { return FormReg.data(); });
    // The extra hooks must be in place before LigaRegistro, which copies the description into its
    // handlers; a change made to reg afterwards would not reach them.
    reg.AposRolar = [this](TDataSet &d) { QueryRegAfterScroll(d); };
    reg.AposMudarEstado = [this] { DsRegStateChange(); };
    LigaRegistro(reg);
    TRegistro rota = liga(QueryRota, DsRota, "rota", "rotacod", "rotades",
                          []() -> TFormCadastroVenda * { return FormRota.data(); });
    // After a delete or a cancel the buttons are refreshed without the screen's own rights. A
    // change of state still uses them.
    rota.ToolbarDireitosGlobais = true;
    LigaRegistro(rota);
    LigaRegistro(liga(QueryPrac, dsPrac, "prac", "praccod", "pracdes",
                      []() -> TFormCadastroVenda * { return FormPrac.data(); }));
    LigaRegistro(liga(QueryRA, DsRA, "ra", "racod", "racod",
                      []() -> TFormCadastroVenda * { return FormRA.data(); }));

    // Marks where the sources of reg, rota, prac and ra end. The loop below starts here, so those
    // four keep their auto-edit setting and only the sources added by the Cria methods are
    // changed.
    const qsizetype fontesAntigas = fontes_.size();
    // These calls have to stay above the loop: a source created later would miss its auto-edit
    // setting, and DsPP, which the loop compares with, is created by CriaLivros.
    CriaRegistros();
    CriaPapeis();
    CriaConsultas();
    CriaListasCliente();
    CriaLivros();
    CriaCarregamento();
    CriaNotas();
    CriaManifesto();
    // Typing starts no edit by itself, except in the payment plans.
    for (qsizetype i = fontesAntigas; i < fontes_.size(); ++i)
        fontes_[i]->SetAutoEdit(fontes_[i] == DsPP);
}

// Common start of the module's datasets: a query on the main connection with cached updates on,
// owned by the module and listed in queries_. Parameters are positional (:0, :1), and the caller
// declares the fields.
TQuery *TDMVen::CriaQuery(const QString &nome, const QString &sql)
{
    auto *query = new TQuery(&dbvux(), this);
    query->setObjectName(nome);
    query->SQL().SetText(sql);
    query->SetCachedUpdates(true);
    queries_ << query;
    return query;
}

// Generates the insert, update and delete of a table with a single key column and attaches them to
// the query. For rota with rotades, the update reads "update rota set rotacod = :rotacod, rotades
// = :rotades where rotacod = :OLD_rotacod". Each name in colunas must be a column of the table and
// have a field in the dataset, as the parameters take their values by that name.
TUpdateSQL *TDMVen::CriaUpdate(const QString &nome, TQuery *query, const QString &tabela,
                               const QString &chave, const QStringList &colunas)
{
    auto *us = new TUpdateSQL(this);
    us->setObjectName(nome);
    // The key is written like any other column: the insert needs it to store the drawn code, and
    // the update needs it when a typed key, such as a bank's, is changed.
    const QStringList todas = QStringList{chave} + colunas;
    QStringList atribuicoes;
    QStringList parametros;
    // Both lists are filled in the order of todas, so the columns and the values of the insert
    // stay matched.
    for (const QString &coluna : todas) {
        atribuicoes << coluna + QStringLiteral(" = :") + coluna;
        parametros << u':' + coluna;
    }
    us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                            chave + QStringLiteral(" = :OLD_") + chave);
    us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                            todas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            parametros.join(QStringLiteral(", ")) + u')');
    us->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") +
                            chave + QStringLiteral(" = :OLD_") + chave);
    query->SetUpdateObject(us);
    return us;
}

// The same statements as CriaUpdate for a table whose key has several columns. With the keys
// tmavavcod and tmavtmcod the condition is "where tmavavcod = :OLD_tmavavcod and tmavtmcod =
// :OLD_tmavtmcod". The list of keys must not be empty, or the where would have no condition; the
// list of other columns may be.
TUpdateSQL *TDMVen::CriaUpdateChaves(const QString &nome, TQuery *query, const QString &tabela,
                                     const QStringList &chaves, const QStringList &colunas)
{
    auto *us = new TUpdateSQL(this);
    us->setObjectName(nome);
    const QStringList todas = chaves + colunas;
    QStringList atribuicoes;
    QStringList parametros;
    for (const QString &coluna : todas) {
        atribuicoes << coluna + QStringLiteral(" = :") + coluna;
        parametros << u':' + coluna;
    }
    // Every key column takes part in the condition. With one left out, an update or a delete would
    // also hit sibling rows, such as the other goals of the same sales area.
    QStringList localiza;
    for (const QString &chave : chaves)
        localiza << chave + QStringLiteral(" = :OLD_") + chave;
    // One text serves the update and the delete, so both find the same row.
    const QString onde = QStringLiteral(" where ") + localiza.join(QStringLiteral(" and "));
    us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            atribuicoes.join(QStringLiteral(", ")) + onde);
    us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                            todas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            parametros.join(QStringLiteral(", ")) + u')');
    us->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + onde);
    query->SetUpdateObject(us);
    return us;
}

// Joins a source to its query and appends it to fontes_. The order of creation counts, because the
// constructor picks the sources to adjust by their position in that list.
TDataSource *TDMVen::CriaFonte(const QString &nome, TQuery *query)
{
    auto *fonte = new TDataSource(this);
    fonte->setObjectName(nome);
    fonte->SetDataSet(query);
    fontes_ << fonte;
    return fonte;
}

// Finds the screen that shows a register, with its rights. The register's own Tela function comes
// first; without one, the subscription stored under the query is used. The three flags are written
// only when a screen is found, so the caller has to set them to false beforehand.
TForm *TDMVen::TelaRegistro(const TRegistro &registro, bool *incluir, bool *excluir,
                            bool *alterar) const
{
    // With a Tela function the subscriptions are not consulted, even when the function returns no
    // form.
    if (registro.Tela) {
        TFormCadastroVenda *tela = registro.Tela();
        if (tela) {
            *incluir = tela->DireitoIncluirTela();
            *excluir = tela->DireitoExcluirTela();
            *alterar = tela->DireitoAlterarTela();
        }
        return tela;
    }
    // A subscription whose screen pointer is empty counts as no screen at all.
    const auto inscricao = inscricoes_.constFind(registro.Query);
    if (inscricao == inscricoes_.cend() || !inscricao->Tela)
        return nullptr;
    *incluir = inscricao->Incluir;
    *excluir = inscricao->Excluir;
    *alterar = inscricao->Alterar;
    return inscricao->Tela.data();
}

// Refreshes the toolbar of the screen that shows the register. The flag chooses between the
// general update and the one limited by the screen's insert, delete and edit rights; when no
// screen is found nothing happens.
void TDMVen::AtualizaBotoesRegistro(const TRegistro &registro, bool direitosGlobais) const
{
    bool incluir = false;
    bool excluir = false;
    bool alterar = false;
    TForm *tela = TelaRegistro(registro, &incluir, &excluir, &alterar);
    // Registers marked SemToolbar, such as loc, manage their buttons in their own AposMudarEstado.
    if (!tela || registro.SemToolbar)
        return;
    if (direitosGlobais)
        AtualizaBotoesToolbar(registro.Fonte, tela);
    else
        AtualizaBotoesToolbarPermissoes(registro.Fonte, tela, incluir, excluir, alterar);
}

// Registers the screen that a dataset's handlers should update, with its rights as they are at
// this moment; a later change of rights needs a new call. A dataset has one screen at a time: a
// second subscription replaces the first.
void TDMVen::InscreveTela(TDataSet *dataSet, TForm *tela, bool incluir, bool excluir, bool alterar)
{
    inscricoes_.insert(dataSet, TInscricao{tela, incluir, excluir, alterar});
}

void TDMVen::CancelaInscricaoTela(TDataSet *dataSet, TForm *tela)
{
    const auto inscricao = inscricoes_.constFind(dataSet);
    // The screen is compared because another one may have subscribed to the same dataset
    // meanwhile. If screen A subscribes, then B, and A closes, B's subscription has to stay.
    if (inscricao != inscricoes_.cend() && inscricao->Tela == tela)
        inscricoes_.remove(dataSet);
}

// Returns null both when nothing is subscribed and when the subscribed screen pointer is empty, so
// callers need a single test.
TForm *TDMVen::TelaInscrita(TDataSet *dataSet) const
{
    const auto inscricao = inscricoes_.constFind(dataSet);
    return inscricao == inscricoes_.cend() ? nullptr : inscricao->Tela.data();
}

// Gives a register its life cycle by assigning six dataset events and the source's state event.
// The handlers copy the description, so the caller's TRegistro may go out of scope afterwards. An
// event assigned here replaces an earlier handler, so a register that needs its own version must
// set it after this call, as loc does with AfterCancel. BeforeDelete is not used here and stays
// free for the register.
void TDMVen::LigaRegistro(const TRegistro &r)
{
    r.Query->OnNewRecord = {this, [r](TDataSet &d) {
                                // With no focus field given, as in cliente_grupo, the focus is
                                // left where it is.
                                if (!r.CampoFoco.isEmpty())
                                    FocaCampoCodigo(d.FindField(r.CampoFoco));
                                // 0 marks a code still to be drawn. A typed key is not preset, so
                                // the user has to fill it.
                                if (!r.ChaveDigitada)
                                    d.FieldByName(r.Chave).SetAsInteger(0);
                                // Comes last, so a register's own defaults prevail over the ones
                                // above.
                                if (r.NovoRegistro)
                                    r.NovoRegistro(d);
                            }};
    // The order carries the rules. AntesGravar may refuse the row or fill fields, so it runs
    // before the checks and the building of the statements. The code is drawn after these, so a
    // refused post uses up no number. AposChaveNova closes the sequence because it needs the final
    // code.
    r.Query->BeforePost = {this, [r](TDataSet &d) {
                               if (r.AntesGravar)
                                   r.AntesGravar(d);
                               // With SoCamposObrigatorios the row is only checked for required
                               // fields, and the statements made by CriaUpdate stay in use.
                               if (r.SoCamposObrigatorios)
                                   VerificaCamposObrigatorios(*r.Fonte);
                               else
                                   MontaSQLGravacao(r.Fonte, r.Tabela, Variant(r.Chave));
                               // The sequence name is made from the table name: rota draws from
                               // seq_rota. A table registered without ChaveDigitada therefore
                               // needs a sequence named in this way. A row posted from an edit is
                               // not in dsInsert and keeps its code.
                               if (!r.ChaveDigitada && d.State() == dsInsert)
                                   d.FieldByName(r.Chave).SetValue(
                                       RetornaValorSQL(QStringLiteral("select nextval ('seq_") +
                                                       r.Tabela + QStringLiteral("')")));
                               if (r.AposChaveNova && d.State() == dsInsert)
                                   r.AposChaveNova(d);
                           }};
    // The row goes to the database right after the post, so a register holds no unsaved posts in
    // normal use.
    r.Query->AfterPost = {this, [r](TDataSet &) { AplicaAtualizacoesPendentes(*r.Fonte, true); }};
    r.Query->AfterDelete = {this, [this, r](TDataSet &d) {
                                try {
                                    AplicaAtualizacoesTransacao(*r.Fonte);
                                } catch (...) {
                                    // The refused delete never reached the database: the row comes
                                    // back.
                                    if (d.UpdatesPending())
                                        d.CancelUpdates();
                                    // Leaves before the toolbar refresh below, which therefore
                                    // runs only after a delete that was written.
                                    throw;
                                }
                                // Either flag selects the refresh without the screen's rights.
                                // rota has the flag that also covers a cancel; ban has the one for
                                // deletes alone.
                                AtualizaBotoesRegistro(r, r.ToolbarDireitosGlobais ||
                                                              r.ToolbarGlobalAposExcluir);
                            }};
    r.Query->AfterCancel = {this, [this, r](TDataSet &d) {
                                // Every post is written at once: what is still pending after a
                                // cancel is a row whose write failed, which never reached the
                                // database.
                                if (d.UpdatesPending())
                                    d.CancelUpdates();
                                AtualizaBotoesRegistro(r, r.ToolbarDireitosGlobais);
                            }};
    r.Query->AfterScroll = {this, [this, r](TDataSet &d) {
                                // The three rights are needed only to call TelaRegistro; this
                                // handler uses just the screen it returns.
                                bool incluir = false;
                                bool excluir = false;
                                bool alterar = false;
                                if (TForm *tela = TelaRegistro(r, &incluir, &excluir, &alterar))
                                    MostraCodigoPainel(tela, &d);
                                // Called even when no screen was found, so the hook has to look
                                // for its screen itself, as QueryRegAfterScroll does.
                                if (r.AposRolar)
                                    r.AposRolar(d);
                            }};
    r.Fonte->OnStateChange = {this, [this, r](QObject *) {
                                  // A change of state uses the screen's rights whatever the two
                                  // global flags say.
                                  AtualizaBotoesRegistro(r, false);
                                  if (r.AposMudarEstado)
                                      r.AposMudarEstado();
                              }};
}

// Shows the names that belong to the current region. The select returns two columns in the order
// of the two edits: a supervisor stored as SUL gives "REGIONAL SUL" for the region's description
// and "SUL" for the supervisor. The names are looked up from the stored reg row, not from an edit
// in progress.
void TDMVen::QueryRegAfterScroll(TDataSet &)
{
    if (!FormReg)
        return;
    CarregaControlesSQL(
        QStringLiteral("select (select cast(('REGIONAL'||' '||pardes) as varchar(254)) as "
                       "Descrição from par where parcod=regfunparcod), (select pardes from par "
                       "where parcod=regfunparcod) from reg where regcod = :0"),
        QueryReg->FieldByName(QStringLiteral("regcod")).Value(),
        {FormReg->EditRegDes, FormReg->EditSupDes});
}

void TDMVen::DsRegStateChange()
{
    // The supervisor can be chosen only while the row is being inserted or edited; in any other
    // state the button is off.
    if (FormReg)
        FormReg->bbSup->SetEnabled(QueryReg->State() == dsInsert || QueryReg->State() == dsEdit);
}

TDMVen::~TDMVen() = default;

// The pcred counterpart of AtualizaBotoesRegistro: it reads the rights from the form at each call
// and does nothing while the form does not exist.
void TDMVen::AtualizaBotoesPCred()
{
    if (FormPCred)
        AtualizaBotoesToolbarPermissoes(DsPCred, FormPCred, FormPCred->DireitoIncluirTela(),
                                        FormPCred->DireitoExcluirTela(),
                                        FormPCred->DireitoAlterarTela());
}

void TDMVen::QueryPCredNewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("pcreddes")));
    // Placeholder until QueryPCredBeforePost draws the code from seq_pcred.
    dataSet.FieldByName(QStringLiteral("pcredcod")).SetAsInteger(0);
}

void TDMVen::QueryPCredBeforePost(TDataSet &dataSet)
{
    // Placed before the draw, so a row refused at this step takes no number from the sequence.
    MontaSQLGravacao(DsPCred, QStringLiteral("pcred"), Variant("pcredcod"));
    // Tested on the state, so a post that comes from an edit keeps the code it has.
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("pcredcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_pcred')")));
}

void TDMVen::QueryPCredAfterPost(TDataSet &)
{
    // Sends the posted row on at once. If the write fails the row stays pending, which is the case
    // QueryPCredAfterCancel clears.
    AplicaAtualizacoesPendentes(*DsPCred, true);
}

void TDMVen::QueryPCredAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsPCred);
    } catch (...) {
        // Undoes the cached delete, so the row is shown again; without this it would be gone from
        // the screen while still in the table.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
    // Reached only when the delete was written, since the failure path has thrown by then.
    AtualizaBotoesPCred();
}

void TDMVen::QueryPCredAfterCancel(TDataSet &dataSet)
{
    // Every post is written at once: what is still pending after a cancel is a row whose
    // write failed, which never reached the database.
    if (dataSet.UpdatesPending())
        dataSet.CancelUpdates();
    AtualizaBotoesPCred();
}

void TDMVen::QueryPCredAfterScroll(TDataSet &dataSet)
{
    // The module lives longer than the form, so a scroll can happen with no form to show the code
    // on.
    if (FormPCred)
        MostraCodigoPainel(FormPCred, &dataSet);
}

void TDMVen::DsPCredStateChange(QObject *)
{
    AtualizaBotoesPCred();
}

namespace {

// Declares a field and sets only the options that were given: an empty label or format is not
// applied, and required is only ever switched on. The field is returned so that the caller can go
// on with a mask, a read-only flag or a percentage limit.
TField &Campo(TQuery *query, const QString &nome, TFieldType tipo, int tamanho = 0,
              const QString &rotulo = QString(), const QString &formato = QString(),
              bool obrigatorio = false)
{
    TField &campo = query->AddField(nome, tipo, tamanho);
    if (!rotulo.isEmpty())
        campo.SetDisplayLabel(rotulo);
    if (!formato.isEmpty())
        campo.SetDisplayFormat(formato);
    if (obrigatorio)
        campo.SetRequired(true);
    return campo;
}

// The client code a new row of a client's list takes: that of the client shown, 0 while the
// client is not saved yet.
int CodigoClienteAtual()
{
    // The closed dataset is handled before its field is read, so a list used without an open
    // client starts with 0 instead of failing here.
    if (!DMVen || !DMVen->QueryCli->Active())
        return 0;
    return DMVen->QueryCli->FieldByName(QStringLiteral("cliparcod")).AsInteger();
}

} // namespace

// Declares the registers whose screens are known only by subscription: no description here sets
// Tela, so TelaRegistro falls back to InscreveTela's entries. Each block makes the query, fields,
// statements and source, fills a local TRegistro and hands it to LigaRegistro, which copies it.
void TDMVen::CriaRegistros()
{
    QueryLoc = CriaQuery(QStringLiteral("QueryLoc"),
                         QStringLiteral("select * from loc where loccod = :0"));
    Campo(QueryLoc, QStringLiteral("loccod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("000000"));
    Campo(QueryLoc, QStringLiteral("locdes"), ftString, 40, QStringLiteral("Descrição"), {}, true);
    Campo(QueryLoc, QStringLiteral("locpraccod"), ftInteger, 0, QStringLiteral("Praça"), {}, true);
    Campo(QueryLoc, QStringLiteral("locmuncod"), ftInteger, 0, QStringLiteral("Município"), {},
          true);
    Campo(QueryLoc, QStringLiteral("locrotacod"), ftInteger, 0, QStringLiteral("Rota"), {}, true);
    Campo(QueryLoc, QStringLiteral("loclpcod"), ftInteger, 0, QStringLiteral("Livro de Preços"), {},
          true);
    Campo(QueryLoc, QStringLiteral("locseq"), ftInteger, 0, {}, QStringLiteral("000"));
    Campo(QueryLoc, QStringLiteral("locdist"), ftInteger, 0, {}, QStringLiteral("00000"));
    // The seven columns here and the key match the eight fields declared above. A new column has
    // to be added in both places, otherwise it is either not written or lacks a field for its
    // parameter.
    UsLoc = CriaUpdate(
        QStringLiteral("UsLoc"), QueryLoc, QStringLiteral("loc"), QStringLiteral("loccod"),
        {QStringLiteral("locdes"), QStringLiteral("locpraccod"), QStringLiteral("locmuncod"),
         QStringLiteral("locrotacod"), QStringLiteral("loclpcod"), QStringLiteral("locseq"),
         QStringLiteral("locdist")});
    DsLoc = CriaFonte(QStringLiteral("DsLoc"), QueryLoc);
    {
        TRegistro r;
        r.Query = QueryLoc;
        r.Fonte = DsLoc;
        r.Tabela = QStringLiteral("loc");
        r.Chave = QStringLiteral("loccod");
        r.CampoFoco = QStringLiteral("locdes");
        // Makes AtualizaBotoesRegistro return early for this register; the buttons are handled by
        // AposMudarEstado below.
        r.SemToolbar = true;
        // Refuses a locality whose sequence is already taken. Abort ends the post after the
        // message, and since this hook is the first step, no code has been drawn yet.
        r.AntesGravar = [](TDataSet &d) {
            if (SequenciaLocalidadeOcupada(d)) {
                MostraMensagem(QStringLiteral("Sequência já existente."), MENS_ADVERTENCIA);
                Abort();
            }
        };
        r.AposRolar = [this](TDataSet &d) {
            TForm *tela = TelaInscrita(QueryLoc);
            if (!tela)
                return;
            // The edits are found by name and kept in the order of the columns selected below:
            // praça, city, state, price book, route. That order is what ties a result to its
            // control.
            QList<QWidget *> edits;
            for (const char *nome :
                 {"EditPracDes", "EditMunDes", "EditMunUf", "EditLPDes", "EditRotaDes"})
                edits << tela->findChild<QWidget *>(QString::fromLatin1(nome));
            // One missing edit would leave a null in the list, so the whole load is skipped and
            // not just that column.
            if (edits.contains(nullptr))
                return;
            CarregaControlesSQL(
                QStringLiteral(
                    "Select (select pracdes from prac where praccod=locpraccod) as pracdes,"
                    "(select mundes from mun where muncod=locmuncod) as mundes,"
                    "(select munufsigla from mun where muncod=locmuncod) as munufsigla,"
                    "(select lpdes from lp where lpcod=loclpcod) as lpdes,"
                    "(select rotades from rota where rotacod=locrotacod) From loc where "
                    "loccod = :0"),
                d.FieldByName(QStringLiteral("loccod")).Value(), edits);
        };
        // The copy button and the lookup buttons are opposites: copying needs a stored row that is
        // not being edited, while the lookups work only during an edit.
        r.AposMudarEstado = [this] {
            TForm *tela = TelaInscrita(QueryLoc);
            if (!tela)
                return;
            if (auto *copiar = tela->findChild<QWidget *>(QStringLiteral("tbCopiar")))
                copiar->setEnabled(!QueryLoc->EmEdicao() && !QueryLoc->IsEmpty());
            HabilitaBotoesInscrita(QueryLoc, {QStringLiteral("bbPrac"), QStringLiteral("bbCidade"),
                                              QStringLiteral("bbLP"), QStringLiteral("bbRota")});
        };
        // Has to come before the AfterCancel assignment below, which replaces the handler set by
        // this call. The hooks above must already be in r, because it is copied here.
        LigaRegistro(r);
        // No toolbar: after a cancel only the copy button follows.
        QueryLoc->AfterCancel = {this, [this, r](TDataSet &d) {
                                     if (d.UpdatesPending())
                                         d.CancelUpdates();
                                     // Called directly because the handler replaced here was the
                                     // one that refreshed the screen after a cancel.
                                     r.AposMudarEstado();
                                 }};
    }

    QueryBan = CriaQuery(QStringLiteral("QueryBan"),
                         QStringLiteral("select * from ban where bancod = :0"));
    // Required, unlike the drawn codes of the other registers, because the user types the bank's
    // number.
    Campo(QueryBan, QStringLiteral("bancod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("000"), true);
    Campo(QueryBan, QStringLiteral("bandes"), ftString, 40, QStringLiteral("Descrição"), {}, true);
    UsBan = CriaUpdate(QStringLiteral("UsBan"), QueryBan, QStringLiteral("ban"),
                       QStringLiteral("bancod"), {QStringLiteral("bandes")});
    DsBan = CriaFonte(QStringLiteral("DsBan"), QueryBan);
    {
        TRegistro r;
        r.Query = QueryBan;
        r.Fonte = DsBan;
        r.Tabela = QStringLiteral("ban");
        r.Chave = QStringLiteral("bancod");
        r.CampoFoco = QStringLiteral("bancod");
        // Turns off the preset 0 and the draw from a sequence. The number typed is the key, so a
        // duplicate has to be caught by AntesGravar below.
        r.ChaveDigitada = true;
        r.ToolbarGlobalAposExcluir = true;
        // The code is compared with the one the row had when its edit began (its value as
        // read), never with a program-wide value another save may have changed since.
        r.AntesGravar = [](TDataSet &d) {
            const TField &codigo = d.FieldByName(QStringLiteral("bancod"));
            // A bank whose first write failed is posted again from an edit, but it is still not in
            // the table. Its update status says so, and it is checked like a new one.
            const bool novo = d.State() == dsInsert || d.UpdateStatus() == usInserted;
            // An unchanged code must not be looked up, because the query would find the row
            // itself. Editing the description of bank 1 stops here; changing 1 to 2 goes on and
            // asks whether 2 exists.
            if (!novo && SameFieldValue(codigo.Value(), codigo.OldValue()))
                return;
            if (ExisteRegistroSQL(QStringLiteral("select bancod from ban where bancod=:0"),
                                  codigo.Value())) {
                MostraMensagem(QStringLiteral("Código do Banco já cadastrado."), MENS_ADVERTENCIA);
                // Ends the post before anything is written; the row stays in edit, so the number
                // can be corrected.
                Abort();
            }
        };
        LigaRegistro(r);
    }

    QueryCR =
        CriaQuery(QStringLiteral("QueryCR"), QStringLiteral("select * from cr where crcod = :0"));
    Campo(QueryCR, QStringLiteral("crcod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("0000"));
    Campo(QueryCR, QStringLiteral("crdes"), ftString, 40, QStringLiteral("Descrição"), {}, true);
    Campo(QueryCR, QStringLiteral("crdesc"), ftFloat, 0, QStringLiteral("Desconto"));
    Campo(QueryCR, QStringLiteral("crsigla"), ftString, 2, QStringLiteral("Sigla"));
    UsCR =
        CriaUpdate(QStringLiteral("UsCR"), QueryCR, QStringLiteral("cr"), QStringLiteral("crcod"),
                   {QStringLiteral("crdes"), QStringLiteral("crdesc"), QStringLiteral("crsigla")});
    DsCR = CriaFonte(QStringLiteral("DsCR"), QueryCR);
    {
        // Uses just the common behaviour: code from seq_cr, focus on the description, buttons by
        // the subscribed screen's rights.
        TRegistro r;
        r.Query = QueryCR;
        r.Fonte = DsCR;
        r.Tabela = QStringLiteral("cr");
        r.Chave = QStringLiteral("crcod");
        r.CampoFoco = QStringLiteral("crdes");
        LigaRegistro(r);
    }

    QueryCE =
        CriaQuery(QStringLiteral("QueryCE"), QStringLiteral("select * from ce where cecod = :0"));
    Campo(QueryCE, QStringLiteral("cecod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("0000"));
    Campo(QueryCE, QStringLiteral("cedes"), ftString, 40, QStringLiteral("Descrição"), {}, true);
    // One character, and required in addition to the description, so a post without it does not
    // pass the check.
    Campo(QueryCE, QStringLiteral("cesigla"), ftString, 1, QStringLiteral("Sigla"), {}, true);
    UsCE =
        CriaUpdate(QStringLiteral("UsCE"), QueryCE, QStringLiteral("ce"), QStringLiteral("cecod"),
                   {QStringLiteral("cedes"), QStringLiteral("cesigla")});
    DsCE = CriaFonte(QStringLiteral("DsCE"), QueryCE);
    {
        TRegistro r;
        r.Query = QueryCE;
        r.Fonte = DsCE;
        r.Tabela = QStringLiteral("ce");
        r.Chave = QStringLiteral("cecod");
        r.CampoFoco = QStringLiteral("cedes");
        LigaRegistro(r);
    }

    QueryCamp = CriaQuery(QStringLiteral("QueryCamp"),
                          QStringLiteral("select * from camp where campcod = :0"));
    Campo(QueryCamp, QStringLiteral("campcod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("0000"));
    Campo(QueryCamp, QStringLiteral("campdes"), ftString, 40, QStringLiteral("Descrição"), {},
          true);
    Campo(QueryCamp, QStringLiteral("campsigla"), ftString, 1, QStringLiteral("Sigla"), {}, true);
    Campo(QueryCamp, QStringLiteral("campdlanc"), ftDateTime, 0, QStringLiteral("DLanc"));
    Campo(QueryCamp, QStringLiteral("campfunparcod"), ftInteger, 0, QStringLiteral("Funcionário"));
    // Campo returns the field, which lets the date mask be added in the same statement.
    Campo(QueryCamp, QStringLiteral("campdini"), ftDate, 0, QStringLiteral("Data Início"))
        .SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    Campo(QueryCamp, QStringLiteral("campdfim"), ftDate, 0, QStringLiteral("Data Fim"))
        .SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    USCamp = CriaUpdate(
        QStringLiteral("USCamp"), QueryCamp, QStringLiteral("camp"), QStringLiteral("campcod"),
        {QStringLiteral("campdes"), QStringLiteral("campsigla"), QStringLiteral("campdlanc"),
         QStringLiteral("campfunparcod"), QStringLiteral("campdini"), QStringLiteral("campdfim")});
    DsCamp = CriaFonte(QStringLiteral("DsCamp"), QueryCamp);
    {
        TRegistro r;
        r.Query = QueryCamp;
        r.Fonte = DsCamp;
        r.Tabela = QStringLiteral("camp");
        r.Chave = QStringLiteral("campcod");
        r.CampoFoco = QStringLiteral("campdes");
        // A new campaign is stamped before its insert is built, so that the stamps are written
        // with it; an edit keeps them.
        r.AntesGravar = [](TDataSet &d) {
            // Only the first post stamps the row; a later edit leaves launch time and user as they
            // were.
            if (d.State() != dsInsert)
                return;
            // The time is taken from the database server, so campaigns entered at different
            // workstations are stamped by one clock.
            d.FieldByName(QStringLiteral("campdlanc"))
                .SetValue(RetornaValorSQL(QStringLiteral("select now()")));
            d.FieldByName(QStringLiteral("campfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
        };
        LigaRegistro(r);
    }

    QCanal_Atendimento =
        CriaQuery(QStringLiteral("QCanal_Atendimento"),
                  QStringLiteral("select * from canal_atendimento where ca_cod = :0"));
    Campo(QCanal_Atendimento, QStringLiteral("ca_cod"), ftInteger, 0, QStringLiteral("Código"));
    Campo(QCanal_Atendimento, QStringLiteral("ca_des"), ftString, 40, QStringLiteral("Descrição"),
          {}, true);
    Campo(QCanal_Atendimento, QStringLiteral("ca_dt_vinc_inicio"), ftDate, 0,
          QStringLiteral("Data inicial do vínculo"), QStringLiteral("dd/mm/yyyy"), true);
    // Unlike the start date, the end of the link is not required, so a channel can be saved
    // without one.
    Campo(QCanal_Atendimento, QStringLiteral("ca_dt_vinc_final"), ftDate, 0,
          QStringLiteral("Data final do vínculo"), QStringLiteral("dd/mm/yyyy"));
    Campo(QCanal_Atendimento, QStringLiteral("ca_ativo"), ftString, 1, QStringLiteral("Situação"));
    USCanal_Atendimento =
        CriaUpdate(QStringLiteral("USCanal_Atendimento"), QCanal_Atendimento,
                   QStringLiteral("canal_atendimento"), QStringLiteral("ca_cod"),
                   {QStringLiteral("ca_des"), QStringLiteral("ca_dt_vinc_inicio"),
                    QStringLiteral("ca_dt_vinc_final"), QStringLiteral("ca_ativo")});
    DSCanal_Atendimento = CriaFonte(QStringLiteral("DSCanal_Atendimento"), QCanal_Atendimento);
    {
        TRegistro r;
        r.Query = QCanal_Atendimento;
        r.Fonte = DSCanal_Atendimento;
        r.Tabela = QStringLiteral("canal_atendimento");
        r.Chave = QStringLiteral("ca_cod");
        r.CampoFoco = QStringLiteral("ca_des");
        // A new channel starts as active; the hook runs after the common defaults and before the
        // user types.
        r.NovoRegistro = [](TDataSet &d) {
            d.FieldByName(QStringLiteral("ca_ativo")).SetAsString(QStringLiteral("S"));
        };
        LigaRegistro(r);
    }

    QueryArea_Venda = CriaQuery(QStringLiteral("QueryArea_Venda"),
                                QStringLiteral("select * from area_venda where av_codigo = :0"));
    Campo(QueryArea_Venda, QStringLiteral("av_codigo"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("0000"));
    Campo(QueryArea_Venda, QStringLiteral("av_descricao"), ftString, 80,
          QStringLiteral("Descrição"));
    UsArea_Venda =
        CriaUpdate(QStringLiteral("UsArea_Venda"), QueryArea_Venda, QStringLiteral("area_venda"),
                   QStringLiteral("av_codigo"), {QStringLiteral("av_descricao")});
    DsArea_Venda = CriaFonte(QStringLiteral("DsArea_Venda"), QueryArea_Venda);
    {
        TRegistro r;
        r.Query = QueryArea_Venda;
        r.Fonte = DsArea_Venda;
        // The sequence is therefore seq_area_venda.
        r.Tabela = QStringLiteral("area_venda");
        r.Chave = QStringLiteral("av_codigo");
        r.CampoFoco = QStringLiteral("av_descricao");
        LigaRegistro(r);
    }

    QueryCliente_Grupo =
        CriaQuery(QStringLiteral("QueryCliente_Grupo"),
                  QStringLiteral("select * from cliente_grupo where cg_codigo = :0"));
    // The fields come from the shared rules of this register instead of Campo calls. They have to
    // include the key and the two columns named in the statements below.
    DeclaraCamposCliente_Grupo(*QueryCliente_Grupo);
    UsCliente_Grupo = CriaUpdate(QStringLiteral("UsCliente_Grupo"), QueryCliente_Grupo,
                                 QStringLiteral("cliente_grupo"), QStringLiteral("cg_codigo"),
                                 {QStringLiteral("cg_descricao"), QStringLiteral("cg_sigla")});
    DsCliente_Grupo = CriaFonte(QStringLiteral("DsCliente_Grupo"), QueryCliente_Grupo);
    {
        TRegistro r;
        r.Query = QueryCliente_Grupo;
        r.Fonte = DsCliente_Grupo;
        r.Tabela = QStringLiteral("cliente_grupo");
        r.Chave = QStringLiteral("cg_codigo");
        // Keeps the statements of CriaUpdate and only checks the required fields before the post.
        // With no focus field set, a new row does not move the focus either.
        r.SoCamposObrigatorios = true;
        LigaRegistro(r);
        // LigaRegistro leaves this event alone, so the check adds to its handlers. It runs before
        // the row is removed, and so before AfterDelete writes anything.
        QueryCliente_Grupo->BeforeDelete = {this, &VerificaExclusaoCliente_Grupo};
    }
}

// Switches the named buttons of the subscribed screen on while the dataset is in edit and off
// otherwise. A button the screen does not have is passed over, so one list can serve screens that
// differ.
void TDMVen::HabilitaBotoesInscrita(TDataSet *dataSet, const QStringList &botoes) const
{
    TForm *tela = TelaInscrita(dataSet);
    if (!tela)
        return;
    const bool editando = dataSet->EmEdicao();
    for (const QString &nome : botoes)
        if (auto *botao = tela->findChild<QWidget *>(nome))
            botao->setEnabled(editando);
}

// Wires a role of a party, such as driver or promoter, whose key is the party's own code. The key
// has to be the first field declared, because the handlers read it as Fields(0). No code is drawn
// and no post is written here: the row stays in the cache until it is applied from outside. A
// delete, by contrast, is written at once.
void TDMVen::LigaPapel(TQuery *query, TDataSource *fonte, const QString &sqlDescricoes,
                       const QStringList &editsDescricao, const QStringList &botoes)
{
    query->OnNewRecord = {
        this, [](TDataSet &d) {
            // The role's row takes the code of the party open in the main data module. When that
            // dataset is closed the key is left unset.
            if (DMComp && DMComp->QueryPar->Active())
                d.Fields(0).SetValue(
                    DMComp->QueryPar->FieldByName(QStringLiteral("parcod")).Value());
        }};
    query->AfterDelete = {this, [fonte](TDataSet &d) {
                              try {
                                  AplicaAtualizacoesTransacao(*fonte);
                              } catch (...) {
                                  // Brings back the row whose delete could not be written, before
                                  // the error goes on to the caller.
                                  if (d.UpdatesPending())
                                      d.CancelUpdates();
                                  throw;
                              }
                          }};
    // Looks the subscription up at each call, because the screen may change or close between
    // events. It is a lambda so that the state and the cancel handlers can share it, each with its
    // own copy.
    const auto atualizaBotoes = [this, query, fonte] {
        const auto inscricao = inscricoes_.constFind(query);
        if (inscricao != inscricoes_.cend() && inscricao->Tela)
            AtualizaBotoesToolbarPermissoes(fonte, inscricao->Tela, inscricao->Incluir,
                                            inscricao->Excluir, inscricao->Alterar);
    };
    fonte->OnStateChange = {this, [this, query, botoes, atualizaBotoes](QObject *) {
                                atualizaBotoes();
                                HabilitaBotoesInscrita(query, botoes);
                            }};
    query->AfterCancel = {this, [atualizaBotoes](TDataSet &d) {
                              atualizaBotoes();
                              // A cancel returns to a row without necessarily scrolling, so the
                              // scroll handler is run by hand to bring the code panel and the
                              // descriptions back to that row.
                              if (d.AfterScroll)
                                  d.AfterScroll(d);
                          }};
    // Refreshes the screen for the current row: code panel, then descriptions, then the party.
    // With no screen subscribed it ends at once, so the party is not synchronised either.
    query->AfterScroll = {this, [this, query, sqlDescricoes, editsDescricao](TDataSet &d) {
                              TForm *tela = TelaInscrita(query);
                              if (!tela)
                                  return;
                              MostraCodigoPainel(tela, &d);
                              // A role without descriptions passes an empty statement, as the
                              // supervisor does, and skips this block.
                              if (!sqlDescricoes.isEmpty()) {
                                  QList<QWidget *> edits;
                                  for (const QString &nome : editsDescricao)
                                      edits << tela->findChild<QWidget *>(nome);
                                  // The edits are matched to the columns by position, so nothing
                                  // is loaded unless every one was found.
                                  if (!edits.contains(nullptr))
                                      CarregaControlesSQL(sqlDescricoes, d.Fields(0).Value(),
                                                          edits);
                              }
                              if (DMComp)
                                  SincronizaParceiro(d.Fields(0).AsLargeInt());
                          }};
}

// Declares the roles of a party. Driver, promoter and supervisor get their events from LigaPapel;
// the representative gets its fields, statements and source here. In each of them the first field
// is the party's code, as LigaPapel requires for the ones it wires.
void TDMVen::CriaPapeis()
{
    QueryMot = CriaQuery(QStringLiteral("QueryMot"),
                         QStringLiteral("select * from mot where motparcod = :0"));
    Campo(QueryMot, QStringLiteral("motparcod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("00000000"));
    Campo(QueryMot, QStringLiteral("motcrcod"), ftInteger, 0, QStringLiteral("Categoria"));
    Campo(QueryMot, QStringLiteral("motcnhcat"), ftString, 2, QStringLiteral("Categoria CNH"));
    Campo(QueryMot, QStringLiteral("motcnhreg"), ftString, 20, QStringLiteral("Registro CNH"));
    USMot = CriaUpdate(
        QStringLiteral("USMot"), QueryMot, QStringLiteral("mot"), QStringLiteral("motparcod"),
        {QStringLiteral("motcrcod"), QStringLiteral("motcnhcat"), QStringLiteral("motcnhreg")});
    DsMot = CriaFonte(QStringLiteral("DsMot"), QueryMot);
    // The three columns selected (category, city, state) follow the order of the three edits. City
    // and state are reached through par, because mot itself does not hold them.
    LigaPapel(
        QueryMot, DsMot,
        QStringLiteral("Select (select crdes from cr where crcod=motcrcod),(select mundes "
                       "from mun where muncod=parmuncod),(select munufsigla from mun where "
                       "muncod=parmuncod) from mot join par on parcod = motparcod and "
                       "motparcod=:0"),
        {QStringLiteral("EditCRDes"), QStringLiteral("EditMunDes"), QStringLiteral("EditMunUf")},
        {QStringLiteral("bbCidade"), QStringLiteral("bbCR")});

    QueryProm = CriaQuery(QStringLiteral("QueryProm"),
                          QStringLiteral("select * from prom where promparcod = :0"));
    Campo(QueryProm, QStringLiteral("promparcod"), ftInteger, 0, QStringLiteral("Código"));
    Campo(QueryProm, QStringLiteral("promcrcod"), ftInteger);
    USProm = CriaUpdate(QStringLiteral("USProm"), QueryProm, QStringLiteral("prom"),
                        QStringLiteral("promparcod"), {QStringLiteral("promcrcod")});
    DsProm = CriaFonte(QStringLiteral("DsProm"), QueryProm);
    // Shows one description, the category; the two buttons listed follow the edit state.
    LigaPapel(QueryProm, DsProm,
              QStringLiteral("Select (select crdes from cr where crcod=promcrcod) from prom "
                             "where promparcod=:0"),
              {QStringLiteral("EditCRDes")}, {QStringLiteral("bbCidade"), QStringLiteral("bbCR")});

    QuerySupervisor = CriaQuery(QStringLiteral("QuerySupervisor"),
                                QStringLiteral("select * from supervisor where sup_parcod = :0"));
    Campo(QuerySupervisor, QStringLiteral("sup_parcod"), ftInteger, 0,
          QStringLiteral("Cód. Supervisor"));
    // The table has just its key here, so the column list is empty and the statements handle
    // sup_parcod alone.
    USSup = CriaUpdate(QStringLiteral("USSup"), QuerySupervisor, QStringLiteral("supervisor"),
                       QStringLiteral("sup_parcod"), {});
    DSSup = CriaFonte(QStringLiteral("DSSup"), QuerySupervisor);
    // An empty statement and no edits: scrolling shows the code and synchronises the party, with
    // no descriptions to load.
    LigaPapel(QuerySupervisor, DSSup, QString(), {}, {QStringLiteral("bbCidade")});

    QueryRCA = CriaQuery(QStringLiteral("QueryRCA"),
                         QStringLiteral("select * from rca where rcaparcod = :0"));
    Campo(QueryRCA, QStringLiteral("rcaparcod"), ftInteger, 0, QStringLiteral("Código"));
    Campo(QueryRCA, QStringLiteral("rcacrcod"), ftInteger, 0, QStringLiteral("Categoria"), {},
          true);
    Campo(QueryRCA, QStringLiteral("rcafili"), ftString, 80, QStringLiteral("Filiação"));
    Campo(QueryRCA, QStringLiteral("rcadnasc"), ftDate, 0, QStringLiteral("Data de Nascimento"));
    Campo(QueryRCA, QStringLiteral("rcabancod"), ftInteger, 0, QStringLiteral("Banco"));
    Campo(QueryRCA, QStringLiteral("rcaag"), ftString, 10, QStringLiteral("Agência"));
    Campo(QueryRCA, QStringLiteral("rcacc"), ftString, 10, QStringLiteral("Conta Corrente"));
    Campo(QueryRCA, QStringLiteral("rcapis"), ftString, 20, QStringLiteral("PIS"));
    Campo(QueryRCA, QStringLiteral("rcalim"), ftFloat, 0, QStringLiteral("Limite"));
    Campo(QueryRCA, QStringLiteral("rcaav"), ftString, 1, QStringLiteral("Área de Venda"));
    Campo(QueryRCA, QStringLiteral("rca_cva_id"), ftInteger, 0,
          QStringLiteral("Classificação do Vendedor"));
    Campo(QueryRCA, QStringLiteral("rca_d_debcred"), ftDate, 0, QStringLiteral("Data Definição"));
    Campo(QueryRCA, QStringLiteral("rca_cv_id"), ftInteger);
    Campo(QueryRCA, QStringLiteral("rca_tipo_comissao"), ftString, 1, {}, {}, true);
    Campo(QueryRCA, QStringLiteral("rcasupparcod"), ftInteger, 0, QStringLiteral("Supervisor"), {},
          true);
    Campo(QueryRCA, QStringLiteral("rca_debcred"), ftFloat, 0, QStringLiteral("Déb/Créd"));
    Campo(QueryRCA, QStringLiteral("rcamargempedido"), ftFloat);
    // These three are calculated fields with no column behind them, which is why they do not
    // appear in the statements below.
    QueryRCA->AddCalcField(QStringLiteral("debcredfat"), ftFloat);
    QueryRCA->AddCalcField(QStringLiteral("ccdebcredfat"), ftFloat);
    QueryRCA->AddCalcField(QStringLiteral("debcredpend"), ftFloat);
    // Lists the stored columns of rca besides the key. A name without a column in the table would
    // make the generated insert and update fail.
    UsRCA = CriaUpdate(
        QStringLiteral("UsRCA"), QueryRCA, QStringLiteral("rca"), QStringLiteral("rcaparcod"),
        {QStringLiteral("rcacrcod"), QStringLiteral("rcafili"), QStringLiteral("rcadnasc"),
         QStringLiteral("rcabancod"), QStringLiteral("rcaag"), QStringLiteral("rcacc"),
         QStringLiteral("rcapis"), QStringLiteral("rcalim"), QStringLiteral("rcaav"),
         QStringLiteral("rca_cva_id"), QStringLiteral("rca_d_debcred"), QStringLiteral("rca_cv_id"),
         QStringLiteral("rca_tipo_comissao"), QStringLiteral("rcasupparcod"),
         QStringLiteral("rca_debcred"), QStringLiteral("rcamargempedido")});
    DsRCA = CriaFonte(QStringLiteral("DsRCA"), QueryRCA);
}

// Makes a calculated field show the description of a code, by running the given select with the
// code as :0 for each row calculated. It takes the query's single OnCalcFields, so a second call
// for the same query would replace the first; a dataset with several calculated fields needs its
// own handler. The strings are captured by value because the handler outlives this call.
void TDMVen::CalculaDescricao(TQuery *query, const QString &campo, const QString &sql,
                              const QString &campoCodigo)
{
    query->OnCalcFields = {
        this, [campo, sql, campoCodigo](TDataSet &d) {
            d.FieldByName(campo).SetAsString(
                RetornaValorSQL(sql, d.FieldByName(campoCodigo).Value()).AsString());
        }};
}

// Declares datasets that are not wired through LigaRegistro or LigaPapel: no code is drawn and no
// post is written by handlers set here. The detail tables use CriaUpdateChaves, since their rows
// are identified by several columns, and show the name behind a code through a calculated field.
void TDMVen::CriaConsultas()
{
    QueryVei = CriaQuery(QStringLiteral("QueryVei"),
                         QStringLiteral("select * from vei where veicod = :0"));
    Campo(QueryVei, QStringLiteral("veicod"), ftInteger, 0, QStringLiteral("Codigo"));
    Campo(QueryVei, QStringLiteral("veides"), ftString, 40, QStringLiteral("Descrição Veiculo"), {},
          true);
    Campo(QueryVei, QStringLiteral("veiplaca"), ftString, 10, QStringLiteral("Placa"), {}, true);
    Campo(QueryVei, QStringLiteral("veimotcod"), ftInteger, 0, QStringLiteral("Motorista"));
    Campo(QueryVei, QStringLiteral("vei_capacidade"), ftFloat, 0, QStringLiteral("Capacidade"));
    Campo(QueryVei, QStringLiteral("vei_volume"), ftFloat, 0, QStringLiteral("Volume"));
    Campo(QueryVei, QStringLiteral("veiufplaca"), ftString, 2, QStringLiteral("UF-Placa"));
    Campo(QueryVei, QStringLiteral("vei_rntc"), ftString, 50, QStringLiteral("RNTRC"));
    // The seven names match the fields declared above, apart from the key, which CriaUpdate adds.
    UsVei = CriaUpdate(
        QStringLiteral("UsVei"), QueryVei, QStringLiteral("vei"), QStringLiteral("veicod"),
        {QStringLiteral("veides"), QStringLiteral("veiplaca"), QStringLiteral("veimotcod"),
         QStringLiteral("vei_capacidade"), QStringLiteral("vei_volume"),
         QStringLiteral("veiufplaca"), QStringLiteral("vei_rntc")});
    DsVei = CriaFonte(QStringLiteral("DsVei"), QueryVei);

    // Read for lookups only: the exclusion reasons are edited through the finance module.
    QueryTME = CriaQuery(QStringLiteral("QueryTME"), QStringLiteral("select * from tme"));
    Campo(QueryTME, QStringLiteral("tmecod"), ftInteger, 0, QStringLiteral("Código"));
    Campo(QueryTME, QStringLiteral("tmedes"), ftString, 40, QStringLiteral("Descrição"));
    Campo(QueryTME, QStringLiteral("tmettme"), ftString, 1);
    // The query above has no parameter: opening it brings the whole table.
    UsTME =
        CriaUpdate(QStringLiteral("UsTME"), QueryTME, QStringLiteral("tme"),
                   QStringLiteral("tmecod"), {QStringLiteral("tmedes"), QStringLiteral("tmettme")});
    DsTME = CriaFonte(QStringLiteral("DsTME"), QueryTME);

    // Each of these 22 columns also has a Campo call below. The two have to be kept together: the
    // generated statements take the parameters from the fields of the same name.
    const QStringList colunasGT = {
        QStringLiteral("gtdes"),
        QStringLiteral("gtcfopcod"),
        QStringLiteral("gtisento"),
        QStringLiteral("gtpauta"),
        QStringLiteral("gtpautaret"),
        QStringLiteral("gtpercrbcicms"),
        QStringLiteral("gtpercrbcicmsret"),
        QStringLiteral("gtaliqicms"),
        QStringLiteral("gtaliqicmsret"),
        QStringLiteral("gtaliqiva"),
        QStringLiteral("gtcst"),
        QStringLiteral("gtlegenda"),
        QStringLiteral("gtisentoncontricms"),
        QStringLiteral("gtpautancontricms"),
        QStringLiteral("gtpautaretncontr"),
        QStringLiteral("gtpercrbcicmsncontricms"),
        QStringLiteral("gtpercrbcicmsretncontr"),
        QStringLiteral("gtaliqicmsncontricms"),
        QStringLiteral("gtaliqicmsretncontr"),
        QStringLiteral("gtaliqivancontr"),
        QStringLiteral("gtcstncontricms"),
        QStringLiteral("gtcfopncontricms"),
    };
    QueryGT =
        CriaQuery(QStringLiteral("QueryGT"), QStringLiteral("select * from gt where gtcod = :0"));
    Campo(QueryGT, QStringLiteral("gtcod"), ftInteger, 0, QStringLiteral("Código"));
    Campo(QueryGT, QStringLiteral("gtdes"), ftString, 40, QStringLiteral("Descrição"), {}, true);
    Campo(QueryGT, QStringLiteral("gtcfopcod"), ftInteger, 0, QStringLiteral("CFOP"));
    Campo(QueryGT, QStringLiteral("gtisento"), ftString, 1);
    // Seven numeric columns with the same declaration and no label; the second loop below does the
    // same for their "ncontr" counterparts.
    for (const char *nome : {"gtpauta", "gtpautaret", "gtpercrbcicms", "gtpercrbcicmsret",
                             "gtaliqicms", "gtaliqicmsret", "gtaliqiva"})
        Campo(QueryGT, QString::fromLatin1(nome), ftFloat);
    Campo(QueryGT, QStringLiteral("gtcst"), ftString, 4, QStringLiteral("CST"), {}, true);
    Campo(QueryGT, QStringLiteral("gtlegenda"), ftString, 10, QStringLiteral("Legenda"));
    Campo(QueryGT, QStringLiteral("gtisentoncontricms"), ftString, 1);
    for (const char *nome : {"gtpautancontricms", "gtpautaretncontr", "gtpercrbcicmsncontricms",
                             "gtpercrbcicmsretncontr", "gtaliqicmsncontricms",
                             "gtaliqicmsretncontr", "gtaliqivancontr"})
        Campo(QueryGT, QString::fromLatin1(nome), ftFloat);
    Campo(QueryGT, QStringLiteral("gtcstncontricms"), ftString, 4);
    Campo(QueryGT, QStringLiteral("gtcfopncontricms"), ftInteger);
    UsGT = CriaUpdate(QStringLiteral("UsGT"), QueryGT, QStringLiteral("gt"),
                      QStringLiteral("gtcod"), colunasGT);
    DsGT = CriaFonte(QStringLiteral("DsGT"), QueryGT);

    // Two parameters, by position: the company first, then the product. The rows are the origin
    // and destination states of that product.
    QueryEstGT = CriaQuery(QStringLiteral("QueryEstGT"),
                           QStringLiteral("select * from estgt where estgtestempparcod=:0 and "
                                          "estgtestprocod=:1"));
    Campo(QueryEstGT, QStringLiteral("estgtestempparcod"), ftInteger);
    Campo(QueryEstGT, QStringLiteral("estgtestprocod"), ftInteger);
    Campo(QueryEstGT, QStringLiteral("estgtufsiglaorig"), ftString, 2);
    Campo(QueryEstGT, QStringLiteral("estgtufsigladest"), ftString, 2);
    Campo(QueryEstGT, QStringLiteral("estgtgtcod"), ftInteger);
    QueryEstGT->AddCalcField(QStringLiteral("GTDes"), ftString, 40);
    // Company, product, origin and destination together identify a row. Leaving the states out of
    // the key would make an update of one pair change the product's other pairs too.
    UsEstGT =
        CriaUpdateChaves(QStringLiteral("UsEstGT"), QueryEstGT, QStringLiteral("estgt"),
                         {QStringLiteral("estgtestempparcod"), QStringLiteral("estgtestprocod"),
                          QStringLiteral("estgtufsiglaorig"), QStringLiteral("estgtufsigladest")},
                         {QStringLiteral("estgtgtcod")});
    DsEstGT = CriaFonte(QStringLiteral("DsEstGT"), QueryEstGT);
    // GTDes is read from gt by the code in estgtgtcod and is not part of the statements.
    CalculaDescricao(QueryEstGT, QStringLiteral("GTDes"),
                     QStringLiteral("select gtdes from gt where gtcod=:0"),
                     QStringLiteral("estgtgtcod"));
    QueryEstGT->OnNewRecord = {
        this, [](TDataSet &d) {
            // Only the company is preset, from the session; the product and the two states have to
            // be supplied by whoever adds the row.
            d.FieldByName(QStringLiteral("estgtestempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
        }};

    QueryTMAV = CriaQuery(QStringLiteral("QueryTMAV"),
                          QStringLiteral("select * from tmav where tmavavcod=:0"));
    Campo(QueryTMAV, QStringLiteral("tmavavcod"), ftInteger, 0, QStringLiteral("Área de Venda"));
    Campo(QueryTMAV, QStringLiteral("tmavtmcod"), ftInteger, 0, QStringLiteral("Tipo de Meta"));
    Campo(QueryTMAV, QStringLiteral("tmavdi"), ftDate, 0, QStringLiteral("Data Inicial"));
    Campo(QueryTMAV, QStringLiteral("tmavdf"), ftDate, 0, QStringLiteral("Data Final"));
    Campo(QueryTMAV, QStringLiteral("tmavmetav"), ftFloat, 0, QStringLiteral("Valor"));
    Campo(QueryTMAV, QStringLiteral("tmavmetaperc"), ftFloat, 0, QStringLiteral("% a Atingir"));
    Campo(QueryTMAV, QStringLiteral("tmavpontos"), ftInteger, 0, QStringLiteral("Pontos"));
    QueryTMAV->AddCalcField(QStringLiteral("TMDes"), ftString, 40);
    // A goal is identified by sales area and goal type, so an area has at most one row per type as
    // far as these statements can tell them apart.
    UsTMAV = CriaUpdateChaves(QStringLiteral("UsTMAV"), QueryTMAV, QStringLiteral("tmav"),
                              {QStringLiteral("tmavavcod"), QStringLiteral("tmavtmcod")},
                              {QStringLiteral("tmavdi"), QStringLiteral("tmavdf"),
                               QStringLiteral("tmavmetav"), QStringLiteral("tmavmetaperc"),
                               QStringLiteral("tmavpontos")});
    DsTMAV = CriaFonte(QStringLiteral("DsTMAV"), QueryTMAV);
    CalculaDescricao(QueryTMAV, QStringLiteral("TMDes"),
                     QStringLiteral("select tmdes from tm where tmcod=:0"),
                     QStringLiteral("tmavtmcod"));

    // The parameters are the category first and the company second, which is not the order of the
    // key columns in the statements below. Whoever opens the query has to follow the order in this
    // text.
    QueryCRCE = CriaQuery(QStringLiteral("QueryCRCE"),
                          QStringLiteral("select * from crce where crcecrcod=:0 and "
                                         "crceempparcod=:1 order by crcecrcod,crcececod"));
    for (const char *nome : {"crceempparcod", "crcecrcod", "crcececod"})
        Campo(QueryCRCE, QString::fromLatin1(nome), ftInteger);
    for (const char *nome :
         {"crceperccom", "crcepercded", "crcepercinter", "crcepercmin", "crcepercdesc"})
        Campo(QueryCRCE, QString::fromLatin1(nome), ftFloat);
    // Of the five percentages, only the discount one gets this limit.
    LimitaPercentualDesconto(QueryCRCE->FieldByName(QStringLiteral("crcepercdesc")));
    QueryCRCE->AddCalcField(QStringLiteral("CRCECEDes"), ftString, 40);
    // The company, the category and the crcececod code form the key; the five percentages are what
    // an update normally changes.
    UsCRCE = CriaUpdateChaves(
        QStringLiteral("UsCRCE"), QueryCRCE, QStringLiteral("crce"),
        {QStringLiteral("crceempparcod"), QStringLiteral("crcecrcod"), QStringLiteral("crcececod")},
        {QStringLiteral("crceperccom"), QStringLiteral("crcepercded"),
         QStringLiteral("crcepercinter"), QStringLiteral("crcepercmin"),
         QStringLiteral("crcepercdesc")});
    DsCRCE = CriaFonte(QStringLiteral("DsCRCE"), QueryCRCE);
    // Goes from the code in crcececod to the name in ce, for display in the list.
    CalculaDescricao(QueryCRCE, QStringLiteral("CRCECEDes"),
                     QStringLiteral("select cedes from ce where cecod=:0"),
                     QStringLiteral("crcececod"));

    // As in QueryCRCE, :0 is the category and :1 the company.
    QueryCRTC = CriaQuery(QStringLiteral("QueryCRTC"),
                          QStringLiteral("select * from crtc where crtccrcod=:0 and "
                                         "crtcempparcod =:1 order by crtccrcod,crtctccod"));
    Campo(QueryCRTC, QStringLiteral("crtcempparcod"), ftInteger);
    Campo(QueryCRTC, QStringLiteral("crtctccod"), ftInteger, 0, QStringLiteral("Tipo Cob."));
    Campo(QueryCRTC, QStringLiteral("crtccrcod"), ftInteger);
    Campo(QueryCRTC, QStringLiteral("crtcperccom"), ftFloat, 0, QStringLiteral("% Comissão"));
    // The field returned by Campo goes straight to the limit, so declaration and rule stay in one
    // place.
    LimitaPercentualDesconto(
        Campo(QueryCRTC, QStringLiteral("crtcpercdesc"), ftFloat, 0, QStringLiteral("% Desconto")));
    Campo(QueryCRTC, QStringLiteral("crtcpercded"), ftFloat, 0, QStringLiteral("% Dedução"));
    // Filled from tc by CalculaDescricao below, and for that reason absent from the statements.
    QueryCRTC->AddCalcField(QStringLiteral("CrtctcDes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    USCRTC = CriaUpdateChaves(
        QStringLiteral("USCRTC"), QueryCRTC, QStringLiteral("crtc"),
        {QStringLiteral("crtcempparcod"), QStringLiteral("crtccrcod"), QStringLiteral("crtctccod")},
        {QStringLiteral("crtcperccom"), QStringLiteral("crtcpercdesc"),
         QStringLiteral("crtcpercded")});
    DsCRTC = CriaFonte(QStringLiteral("DsCRTC"), QueryCRTC);
    CalculaDescricao(QueryCRTC, QStringLiteral("CrtctcDes"),
                     QStringLiteral("select tcdes from tc where tccod=:0"),
                     QStringLiteral("crtctccod"));
}

// Declares the client's row and its detail lists, each opened with the client's code as :0. Where
// a list has an OnNewRecord handler, it fills in the code of the client shown. The handlers here
// write nothing: rows stay in the caches until they are applied from outside.
void TDMVen::CriaListasCliente()
{
    // The client's own row (the party's columns come along, read only: the party is saved by
    // the main data module).
    QueryCli = CriaQuery(QStringLiteral("QueryCli"),
                         QStringLiteral("select * from cli join par on parcod=cliparcod where "
                                        "cliparcod = :0"));
    Campo(QueryCli, QStringLiteral("cliparcod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("00000000"));
    Campo(QueryCli, QStringLiteral("clista"), ftString, 1, QStringLiteral("Status"));
    Campo(QueryCli, QStringLiteral("clibloq"), ftString, 1, QStringLiteral("Bloqueio"), {}, true);
    Campo(QueryCli, QStringLiteral("cliracod"), ftInteger, 0, QStringLiteral("Ramo de Atividade"),
          {}, true);
    Campo(QueryCli, QStringLiteral("clipz"), ftInteger, 0, QStringLiteral("Prazo"), {}, true);
    Campo(QueryCli, QStringLiteral("cliloccod"), ftInteger, 0, QStringLiteral("Localidade"), {},
          true);
    // The backslash makes the hyphen a literal of the mask: 01234567 is shown as 01234-567.
    Campo(QueryCli, QStringLiteral("clicepent"), ftString, 10)
        .SetEditMask(QStringLiteral("99999\\-999;1;_"));
    Campo(QueryCli, QStringLiteral("clicepcob"), ftString, 10)
        .SetEditMask(QStringLiteral("99999\\-999;1;_"));
    // Columns of cli only. The party's columns also come with the join, but they are left out so
    // that saving the client does not try to write them into cli.
    const QStringList colunasCli = {
        QStringLiteral("clista"),
        QStringLiteral("clibloq"),
        QStringLiteral("clilim"),
        QStringLiteral("clilimd"),
        QStringLiteral("cli_plano_pagamento"),
        QStringLiteral("cliducomp"),
        QStringLiteral("clircaparcod"),
        QStringLiteral("climuncodent"),
        QStringLiteral("cliloccod"),
        QStringLiteral("clilpcod"),
        QStringLiteral("cli_ie_ent"),
        QStringLiteral("cliparcodm"),
        QStringLiteral("cliracod"),
        QStringLiteral("clipz"),
        QStringLiteral("clitccod"),
        QStringLiteral("clicontricms"),
        QStringLiteral("cliodesp"),
        QStringLiteral("clidespbol"),
        QStringLiteral("clipromparcod"),
        QStringLiteral("cli_av_codigo"),
        QStringLiteral("cli_cg_codigo"),
        QStringLiteral("clilimdvenc"),
        QStringLiteral("clicontato"),
        QStringLiteral("clicontent"),
        QStringLiteral("clicontcob"),
        QStringLiteral("cliruaent"),
        QStringLiteral("clinroent"),
        QStringLiteral("clibaient"),
        QStringLiteral("clicepent"),
        QStringLiteral("clifoneent"),
        QStringLiteral("clifaxent"),
        QStringLiteral("cliruacob"),
        QStringLiteral("clinrocob"),
        QStringLiteral("clibaicob"),
        QStringLiteral("climuncodcob"),
        QStringLiteral("clicepcob"),
        QStringLiteral("clifonecob"),
        QStringLiteral("clifaxcob"),
        QStringLiteral("cliemailcob"),
        QStringLiteral("clidnasc"),
        QStringLiteral("clihoraent"),
        QStringLiteral("clientsab"),
        QStringLiteral("cliobs"),
        QStringLiteral("cliobsnf"),
        QStringLiteral("clirefent"),
        QStringLiteral("clirefcob"),
        QStringLiteral("clibloqobs"),
        QStringLiteral("clidpcomp"),
    };
    // The key is added in front, so the insert stores the party's code in cliparcod and the update
    // finds the client by the code read.
    UsCli = CriaUpdate(QStringLiteral("UsCli"), QueryCli, QStringLiteral("cli"),
                       QStringLiteral("cliparcod"), colunasCli);
    DsCli = CriaFonte(QStringLiteral("DsCli"), QueryCli);
    // As the other roles, a new client starts with the party's code (0 for a new party), so
    // that its insert carries the key the party save gives it.
    QueryCli->OnNewRecord = {
        this, [](TDataSet &d) {
            if (DMComp && DMComp->QueryPar->Active())
                d.FieldByName(QStringLiteral("cliparcod"))
                    .SetValue(DMComp->QueryPar->FieldByName(QStringLiteral("parcod")).Value());
        }};
    // The party's columns have no Campo call above, so they are found by walking the opened
    // dataset. The name prefix tells the tables apart: parfone is locked, while clifoneent stays
    // editable.
    QueryCli->AfterOpen = {this, [](TDataSet &d) {
                               for (int i = 0; i < d.FieldCount(); ++i)
                                   if (d.Fields(i).FieldName().startsWith(QLatin1String("par")))
                                       d.Fields(i).SetReadOnly(true);
                           }};

    QueryCliPCred =
        CriaQuery(QStringLiteral("QueryCliPCred"),
                  QStringLiteral("select * from clipcred where clipcredcliparcod = :0"));
    Campo(QueryCliPCred, QStringLiteral("clipcredcliparcod"), ftInteger, 0, {},
          QStringLiteral("00000000"));
    Campo(QueryCliPCred, QStringLiteral("clipcredpcredcod"), ftInteger);
    Campo(QueryCliPCred, QStringLiteral("clipcredobs"), ftString, 254,
          QStringLiteral("Observação"));
    // The list stores only the code; this calculated field gives its description from pcred.
    QueryCliPCred->AddCalcField(QStringLiteral("CliPCredDes"), ftString, 40);
    // Client and code form the key, so the statements reach one entry of one client and the remark
    // is the only other column.
    UsCliPCred =
        CriaUpdateChaves(QStringLiteral("UsCliPCred"), QueryCliPCred, QStringLiteral("clipcred"),
                         {QStringLiteral("clipcredcliparcod"), QStringLiteral("clipcredpcredcod")},
                         {QStringLiteral("clipcredobs")});
    DsCliPCred = CriaFonte(QStringLiteral("DsCliPCred"), QueryCliPCred);
    CalculaDescricao(QueryCliPCred, QStringLiteral("CliPCredDes"),
                     QStringLiteral("select pcreddes from pcred where pcredcod=:0"),
                     QStringLiteral("clipcredpcredcod"));
    // Ties the new row to the client shown. For a client not saved yet this is 0, and the row
    // needs the real code before it can be written.
    QueryCliPCred->OnNewRecord = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("clipcredcliparcod")).SetAsInteger(CodigoClienteAtual());
        }};

    QueryCliR = CriaQuery(QStringLiteral("QueryCliR"),
                          QStringLiteral("select * from clir where clircliparcod = :0"));
    Campo(QueryCliR, QStringLiteral("clircliparcod"), ftInteger, 0, QStringLiteral("Cliente"));
    Campo(QueryCliR, QStringLiteral("clircod"), ftInteger, 0, QStringLiteral("Cod"));
    Campo(QueryCliR, QStringLiteral("clirtipo"), ftString, 1, QStringLiteral("Tipo"));
    Campo(QueryCliR, QStringLiteral("clircontato"), ftString, 40, QStringLiteral("Contato"));
    Campo(QueryCliR, QStringLiteral("clirfone"), ftString, 15, QStringLiteral("Fone"));
    Campo(QueryCliR, QStringLiteral("clircel"), ftString, 15, QStringLiteral("Celular"));
    Campo(QueryCliR, QStringLiteral("cliremail"), ftString, 50, QStringLiteral("e-mail"));
    Campo(QueryCliR, QStringLiteral("clirlocal"), ftString, 254, QStringLiteral("Local"));
    Campo(QueryCliR, QStringLiteral("clir_cli_desde"), ftDate, 0, QStringLiteral("Cliente Desde"));
    Campo(QueryCliR, QStringLiteral("clir_maior_compra"), ftFloat, 0,
          QStringLiteral("Maior Compra"));
    Campo(QueryCliR, QStringLiteral("clir_ult_compra"), ftDate, 0, QStringLiteral("Última Compra"));
    Campo(QueryCliR, QStringLiteral("clir_forma_pag"), ftString, 254,
          QStringLiteral("Forma de Pagamento"));
    Campo(QueryCliR, QStringLiteral("clir_limite_credito"), ftFloat, 0,
          QStringLiteral("Limite de Crédito"));
    Campo(QueryCliR, QStringLiteral("clir_media_atraso"), ftFloat, 0,
          QStringLiteral("Média de Atraso"));
    Campo(QueryCliR, QStringLiteral("clir_obs"), ftString, 254, QStringLiteral("Observação"));
    // A client may have many references, so the client's code alone would match several rows;
    // clircod tells them apart.
    UsCliR = CriaUpdateChaves(
        QStringLiteral("UsCliR"), QueryCliR, QStringLiteral("clir"),
        {QStringLiteral("clircliparcod"), QStringLiteral("clircod")},
        {QStringLiteral("clirtipo"), QStringLiteral("clircontato"), QStringLiteral("clirfone"),
         QStringLiteral("clircel"), QStringLiteral("cliremail"), QStringLiteral("clirlocal"),
         QStringLiteral("clir_cli_desde"), QStringLiteral("clir_maior_compra"),
         QStringLiteral("clir_ult_compra"), QStringLiteral("clir_forma_pag"),
         QStringLiteral("clir_limite_credito"), QStringLiteral("clir_media_atraso"),
         QStringLiteral("clir_obs")});
    DsCliR = CriaFonte(QStringLiteral("DsCliR"), QueryCliR);
    QueryCliR->OnNewRecord = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("clircliparcod")).SetAsInteger(CodigoClienteAtual());
            // Second half of the key. It starts at 0, and no code is drawn in this handler.
            d.FieldByName(QStringLiteral("clircod")).SetAsInteger(0);
        }};

    QueryCliBan = CriaQuery(QStringLiteral("QueryCliBan"),
                            QStringLiteral("select * from cliban where clibancliparcod = :0"));
    Campo(QueryCliBan, QStringLiteral("clibancliparcod"), ftInteger, 0, {},
          QStringLiteral("00000000"));
    Campo(QueryCliBan, QStringLiteral("clibanbancod"), ftInteger, 0, QStringLiteral("Banco"));
    Campo(QueryCliBan, QStringLiteral("clibanag"), ftString, 10);
    Campo(QueryCliBan, QStringLiteral("clibancc"), ftString, 10);
    Campo(QueryCliBan, QStringLiteral("clibanfone"), ftString, 15);
    Campo(QueryCliBan, QStringLiteral("clibancontato"), ftString, 40);
    Campo(QueryCliBan, QStringLiteral("clibanobs"), ftMemo);
    Campo(QueryCliBan, QStringLiteral("clibanid"), ftInteger, 0, QStringLiteral("ID"));
    QueryCliBan->AddCalcField(QStringLiteral("CliBanDes"), ftString, 40);
    // This list has an id of its own as key, and the client's code is an ordinary column. Two
    // accounts of one client at the same bank are therefore still separate rows for the update and
    // the delete.
    UsCliBan = CriaUpdate(QStringLiteral("UsCliBan"), QueryCliBan, QStringLiteral("cliban"),
                          QStringLiteral("clibanid"),
                          {QStringLiteral("clibancliparcod"), QStringLiteral("clibanbancod"),
                           QStringLiteral("clibanag"), QStringLiteral("clibancc"),
                           QStringLiteral("clibanfone"), QStringLiteral("clibancontato"),
                           QStringLiteral("clibanobs")});
    DsCliBan = CriaFonte(QStringLiteral("DsCliBan"), QueryCliBan);
    // The bank's name is read from ban by the number stored in the row.
    CalculaDescricao(QueryCliBan, QStringLiteral("CliBanDes"),
                     QStringLiteral("select bandes from ban where bancod=:0"),
                     QStringLiteral("clibanbancod"));
    QueryCliBan->OnNewRecord = {
        this, [](TDataSet &d) {
            // 0 stands for an id not given yet; the client's code is set separately, as it is no
            // part of the key here.
            d.FieldByName(QStringLiteral("clibanid")).SetAsInteger(0);
            d.FieldByName(QStringLiteral("clibancliparcod")).SetAsInteger(CodigoClienteAtual());
        }};

    QueryCliSoc = CriaQuery(QStringLiteral("QueryCliSoc"),
                            QStringLiteral("select * from clisoc where clisoccliparcod = :0"));
    Campo(QueryCliSoc, QStringLiteral("clisoccliparcod"), ftInteger, 0, {},
          QStringLiteral("00000000"));
    Campo(QueryCliSoc, QStringLiteral("clisoccpf"), ftString, 11);
    Campo(QueryCliSoc, QStringLiteral("clisocdes"), ftString, 40);
    Campo(QueryCliSoc, QStringLiteral("clisocdnasc"), ftDate)
        .SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    // The partner's document is part of the key and is also written, so correcting it works: the
    // row is found by the old number and stored with the new one.
    UsCliSoc = CriaUpdateChaves(QStringLiteral("UsCliSoc"), QueryCliSoc, QStringLiteral("clisoc"),
                                {QStringLiteral("clisoccliparcod"), QStringLiteral("clisoccpf")},
                                {QStringLiteral("clisocdes"), QStringLiteral("clisocdnasc")});
    DsCliSoc = CriaFonte(QStringLiteral("DsCliSoc"), QueryCliSoc);
    QueryCliSoc->OnNewRecord = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("clisoccliparcod")).SetAsInteger(CodigoClienteAtual());
        }};

    QueryCliPP = CriaQuery(QStringLiteral("QueryCliPP"),
                           QStringLiteral("select * from clipp where clippcliparcod=:0"));
    Campo(QueryCliPP, QStringLiteral("clippcliparcod"), ftInteger);
    Campo(QueryCliPP, QStringLiteral("clippppcod"), ftInteger);
    Campo(QueryCliPP, QStringLiteral("clippclpcod"), ftInteger);
    Campo(QueryCliPP, QStringLiteral("clipppercfin"), ftFloat);
    Campo(QueryCliPP, QStringLiteral("clippdesc"), ftFloat);
    Campo(QueryCliPP, QStringLiteral("clippprorrog"), ftInteger);
    Campo(QueryCliPP, QStringLiteral("clipptipo"), ftString, 1);
    Campo(QueryCliPP, QStringLiteral("clippparc"), ftString, 40);
    Campo(QueryCliPP, QStringLiteral("clipp_pp_pz_medio"), ftInteger);
    // Three calculated fields filled together by the handler below. CalculaDescricao fills one
    // field and takes the event for itself, so it is not used for this list.
    QueryCliPP->AddCalcField(QStringLiteral("CliPPCLPDes"), ftString, 40);
    QueryCliPP->AddCalcField(QStringLiteral("CliPPPPDes"), ftString, 40);
    QueryCliPP->AddCalcField(QStringLiteral("CliPPCLPQtdeDias"), ftString, 40);
    UsCliPP = CriaUpdateChaves(QStringLiteral("UsCliPP"), QueryCliPP, QStringLiteral("clipp"),
                               {QStringLiteral("clippcliparcod"), QStringLiteral("clippppcod")},
                               {QStringLiteral("clippclpcod"), QStringLiteral("clipppercfin"),
                                QStringLiteral("clippdesc"), QStringLiteral("clippprorrog"),
                                QStringLiteral("clipptipo"), QStringLiteral("clippparc"),
                                QStringLiteral("clipp_pp_pz_medio")});
    DsCliPP = CriaFonte(QStringLiteral("DsCliPP"), QueryCliPP);
    // The names of the client's plans and of every column are read once per open, in one
    // statement, rather than once per row; a plan or column that is not among them (a row added
    // after the open) is read on its own, once.
    struct TNomesCliPP
    {
        // Tells whether the bulk read was already made for the current open.
        bool Lidos = false;
        // Plan code to plan description.
        QHash<int, QString> Planos;
        QHash<int, QPair<QString, QString>> Colunas; // name, days
    };
    // Both handlers below hold a copy of this pointer, so the names outlive this method and the
    // two see the same data.
    auto nomes = std::make_shared<TNomesCliPP>();
    // Every open starts with empty names, so another client, or a description changed meanwhile,
    // is read afresh.
    QueryCliPP->BeforeOpen = [nomes](TDataSet &) { *nomes = TNomesCliPP(); };
    QueryCliPP->OnCalcFields = {
        this, [this, nomes](TDataSet &d) {
            if (!nomes->Lidos) {
                // Set before the query runs. If the bulk read throws, it is not repeated for each
                // row; the read of single codes below takes over.
                nomes->Lidos = true;
                // One statement brings both kinds of name, told apart by its first column: 0 for a
                // plan, 1 for a price column. Plans are limited to those the client uses, the
                // columns come complete. The days are cast to text so that the last column has one
                // type in both halves.
                std::unique_ptr<TQuery> todos = AbreConsultaSQL(
                    QStringLiteral("select 0, ppcod, ppdes, null from pp where ppcod in (select "
                                   "clippppcod from clipp where clippcliparcod = :0) union all "
                                   "select 1, clpcod, clpdes, cast(clpqtdedias as text) from clp"),
                    VarArrayOf({QueryCliPP->Params()[0].Value()}));
                for (; !todos->Eof(); todos->Next()) {
                    const int codigo = todos->Fields(1).AsInteger();
                    // A row (0, 7, "30/60", null) is stored as plan 7; a row (1, 3, "A PRAZO",
                    // "30") is stored as column 3 with its name and its days.
                    if (todos->Fields(0).AsInteger() == 0)
                        nomes->Planos.insert(codigo, todos->Fields(2).AsString());
                    else
                        nomes->Colunas.insert(
                            codigo, {todos->Fields(2).AsString(), todos->Fields(3).AsString()});
                }
            }
            const TField &campoColuna = d.FieldByName(QStringLiteral("clippclpcod"));
            const TField &campoPlano = d.FieldByName(QStringLiteral("clippppcod"));
            const int coluna = campoColuna.AsInteger();
            const int plano = campoPlano.AsInteger();
            // Covers codes that came after the open. When either code is unknown, both are read in
            // a single statement and both entries are stored.
            if (!nomes->Colunas.contains(coluna) || !nomes->Planos.contains(plano)) {
                // The field values are passed, not the integers, so a null code goes to the query
                // as null. The column's code appears twice because the parameters are positional.
                std::unique_ptr<TQuery> descricoes = AbreConsultaSQL(
                    QStringLiteral("Select (select clpdes from clp where clpcod=:0),(select ppdes "
                                   "from pp where ppcod=:1),(select clpqtdedias from clp where "
                                   "clpcod=:2)"),
                    VarArrayOf({campoColuna.Value(), campoPlano.Value(), campoColuna.Value()}));
                // Stored under the code whatever was read, so the same code is not asked for again
                // on the next row.
                nomes->Colunas.insert(
                    coluna, {descricoes->Fields(0).AsString(), descricoes->Fields(2).AsString()});
                nomes->Planos.insert(plano, descricoes->Fields(1).AsString());
            }
            // Both entries exist at this point, from the bulk read or from the single one, so the
            // lookups do not add empty ones.
            const QPair<QString, QString> &c = nomes->Colunas[coluna];
            d.FieldByName(QStringLiteral("CliPPCLPDes")).SetAsString(c.first);
            d.FieldByName(QStringLiteral("CliPPPPDes")).SetAsString(nomes->Planos[plano]);
            d.FieldByName(QStringLiteral("CliPPCLPQtdeDias")).SetAsString(c.second);
        }};

    QueryCliTC = CriaQuery(QStringLiteral("QueryCliTC"),
                           QStringLiteral("select * from clitc where clitccliparcod=:0"));
    Campo(QueryCliTC, QStringLiteral("clitccliparcod"), ftInteger);
    Campo(QueryCliTC, QStringLiteral("clitctccod"), ftInteger, 0, QStringLiteral("Código"));
    Campo(QueryCliTC, QStringLiteral("clitcseq"), ftInteger, 0, QStringLiteral("seq."));
    QueryCliTC->AddCalcField(QStringLiteral("CliTCTCDes"), ftString, 40);
    // The sequence number is the only column besides the key; changing it reorders the client's
    // collection types without touching their codes.
    UsCliTC = CriaUpdateChaves(QStringLiteral("UsCliTC"), QueryCliTC, QStringLiteral("clitc"),
                               {QStringLiteral("clitccliparcod"), QStringLiteral("clitctccod")},
                               {QStringLiteral("clitcseq")});
    DsCliTC = CriaFonte(QStringLiteral("DsCliTC"), QueryCliTC);
    CalculaDescricao(QueryCliTC, QStringLiteral("CliTCTCDes"),
                     QStringLiteral("select tcdes from tc where tccod=:0"),
                     QStringLiteral("clitctccod"));
    QueryCliTC->OnNewRecord = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("clitccliparcod")).SetAsInteger(CodigoClienteAtual());
        }};

    QueryCliRCA = CriaQuery(QStringLiteral("QueryCliRCA"),
                            QStringLiteral("select * from clirca where clircacliparcod=:0"));
    Campo(QueryCliRCA, QStringLiteral("clircacliparcod"), ftInteger);
    Campo(QueryCliRCA, QStringLiteral("clircarcaparcod"), ftInteger, 0, QStringLiteral("Código"));
    QueryCliRCA->AddCalcField(QStringLiteral("CliRCAParDes"), ftString, 40);
    // The table holds nothing but the pair of codes, hence the empty column list. Exchanging one
    // representative for another rewrites the key, and the row is found by the old pair.
    UsCliRCA = CriaUpdateChaves(
        QStringLiteral("UsCliRCA"), QueryCliRCA, QStringLiteral("clirca"),
        {QStringLiteral("clircacliparcod"), QStringLiteral("clircarcaparcod")}, {});
    DsCliRCA = CriaFonte(QStringLiteral("DsCliRCA"), QueryCliRCA);
    // A representative is a party, so the name comes from par.
    CalculaDescricao(QueryCliRCA, QStringLiteral("CliRCAParDes"),
                     QStringLiteral("select pardes from par where parcod=:0"),
                     QStringLiteral("clircarcaparcod"));
    QueryCliRCA->OnNewRecord = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("clircacliparcod")).SetAsInteger(CodigoClienteAtual());
        }};
}

// Declares the price columns (clp), the price books (lp) with the columns each book uses (lpclp),
// and the payment plans (pp). clp is a common register. A book is wired by hand, because its
// screen, its scrolling and its save involve the second dataset, QueryLPCLP, as well.
void TDMVen::CriaLivros()
{
    QueryCLP = CriaQuery(QStringLiteral("QueryCLP"),
                         QStringLiteral("Select * from CLP where clpcod = :0"));
    Campo(QueryCLP, QStringLiteral("clpcod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("00000"));
    Campo(QueryCLP, QStringLiteral("clpdes"), ftString, 40, QStringLiteral("Descrição"), {}, true);
    // Padded for display: 30 days are shown as 030.
    Campo(QueryCLP, QStringLiteral("clpqtdedias"), ftInteger, 0, QStringLiteral("Qtde. de Dias"),
          QStringLiteral("000"), true);
    Campo(QueryCLP, QStringLiteral("clp_impr_lp"), ftString, 1, QStringLiteral("Impr.Livro.Preço"));
    Campo(QueryCLP, QStringLiteral("clpcom"), ftString, 1);
    Campo(QueryCLP, QStringLiteral("clpcomav"), ftString, 1);
    USCLP = CriaUpdate(
        QStringLiteral("USCLP"), QueryCLP, QStringLiteral("clp"), QStringLiteral("clpcod"),
        {QStringLiteral("clpdes"), QStringLiteral("clpqtdedias"), QStringLiteral("clp_impr_lp"),
         QStringLiteral("clpcom"), QStringLiteral("clpcomav")});
    DSCLP = CriaFonte(QStringLiteral("DSCLP"), QueryCLP);
    {
        TRegistro r;
        r.Query = QueryCLP;
        r.Fonte = DSCLP;
        r.Tabela = QStringLiteral("clp");
        r.Chave = QStringLiteral("clpcod");
        r.CampoFoco = QStringLiteral("clpdes");
        // A new column starts as printed in the price book.
        r.NovoRegistro = [](TDataSet &d) {
            d.FieldByName(QStringLiteral("clp_impr_lp")).SetAsString(QStringLiteral("S"));
        };
        LigaRegistro(r);
    }

    QueryLP =
        CriaQuery(QStringLiteral("QueryLP"), QStringLiteral("Select * from lp where lpcod = :0"));
    Campo(QueryLP, QStringLiteral("lpcod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("00000"));
    Campo(QueryLP, QStringLiteral("lpdes"), ftString, 40, QStringLiteral("Descrição"), {}, true);
    Campo(QueryLP, QStringLiteral("lppercfin"), ftFloat, 0, QStringLiteral("% Maj."), {}, true);
    USLP =
        CriaUpdate(QStringLiteral("USLP"), QueryLP, QStringLiteral("lp"), QStringLiteral("lpcod"),
                   {QStringLiteral("lpdes"), QStringLiteral("lppercfin")});
    DSLP = CriaFonte(QStringLiteral("DSLP"), QueryLP);

    // The columns of a book, in the order of their days. The column's days come with the row
    // (clpqtdedias, read only); its description is calculated.
    QueryLPCLP = CriaQuery(
        QStringLiteral("QueryLPCLP"),
        QStringLiteral("select lpclplpcod,lpclpclpcod,lpclppercfin,lpclpdesc,lpclpprorrog,"
                       "clpqtdedias from lpclp,clp where lpclplpcod = :0 and lpclpclpcod=clpcod "
                       "order by clpqtdedias"));
    Campo(QueryLPCLP, QStringLiteral("lpclplpcod"), ftInteger, 0, {}, QStringLiteral("00000"));
    Campo(QueryLPCLP, QStringLiteral("lpclpclpcod"), ftInteger, 0, {}, QStringLiteral("00000"),
          true);
    Campo(QueryLPCLP, QStringLiteral("lpclppercfin"), ftFloat);
    // The discount of a column in a book gets the same limit as the discount percentages of the
    // categories.
    LimitaPercentualDesconto(Campo(QueryLPCLP, QStringLiteral("lpclpdesc"), ftFloat));
    Campo(QueryLPCLP, QStringLiteral("lpclpprorrog"), ftInteger);
    // Belongs to clp and comes through the join. It is locked here and left out of USLPCLP, whose
    // statements write to lpclp alone.
    Campo(QueryLPCLP, QStringLiteral("clpqtdedias"), ftInteger).SetReadOnly(true);
    QueryLPCLP->AddCalcField(QStringLiteral("CLPDes"), ftString, 40);
    // Book and column identify the row. The book's code in a new row may still be provisional;
    // QueryLPAfterPost replaces it before the rows are applied.
    USLPCLP = CriaUpdateChaves(QStringLiteral("USLPCLP"), QueryLPCLP, QStringLiteral("lpclp"),
                               {QStringLiteral("lpclplpcod"), QStringLiteral("lpclpclpcod")},
                               {QStringLiteral("lpclppercfin"), QStringLiteral("lpclpdesc"),
                                QStringLiteral("lpclpprorrog")});
    DSLPCLP = CriaFonte(QStringLiteral("DSLPCLP"), QueryLPCLP);
    // Takes the code of the current book. For a book not saved yet that is 0.
    QueryLPCLP->OnNewRecord = {this, [this](TDataSet &d) {
                                   d.FieldByName(QStringLiteral("lpclplpcod"))
                                       .SetValue(
                                           QueryLP->FieldByName(QStringLiteral("lpcod")).Value());
                               }};
    QueryLPCLP->OnCalcFields = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("CLPDes"))
                .SetAsString(
                    RetornaValorSQL(QStringLiteral("select clpdes from clp where clpcod=:0"),
                                    d.FieldByName(QStringLiteral("lpclpclpcod")).Value())
                        .AsString());
        }};

    // Assigned directly instead of through LigaRegistro, whose AfterPost would write the book
    // without its columns.
    QueryLP->OnNewRecord = {this, [](TDataSet &d) {
                                FocaCampoCodigo(d.FindField(QStringLiteral("lpdes")));
                                d.FieldByName(QStringLiteral("lpcod")).SetAsInteger(0);
                                d.FieldByName(QStringLiteral("lppercfin")).SetAsFloat(0);
                            }};
    QueryLP->BeforePost = {this, [this](TDataSet &d) { QueryLPBeforePost(d); }};
    QueryLP->AfterPost = {this, [this](TDataSet &d) { QueryLPAfterPost(d); }};
    QueryLP->AfterScroll = {this, [this](TDataSet &d) {
                                TForm *tela = TelaInscrita(QueryLP);
                                // Without a subscribed screen the columns are not reloaded, so
                                // QueryLPCLP keeps its previous content.
                                if (!tela)
                                    return;
                                MostraCodigoPainel(tela, &d);
                                // The columns follow the book by being read again: the query is
                                // closed, given the new code and opened. This also happens for a
                                // new book, whose code 0 is used as the parameter.
                                QueryLPCLP->Close();
                                QueryLPCLP->Params()[0].SetValue(
                                    d.FieldByName(QStringLiteral("lpcod")).Value());
                                QueryLPCLP->Open();
                            }};
    QueryLP->AfterDelete = {this, [this](TDataSet &d) {
                                try {
                                    AplicaAtualizacoesTransacao(*DSLP);
                                } catch (...) {
                                    // The book returns to the dataset when its delete could not be
                                    // written.
                                    if (d.UpdatesPending())
                                        d.CancelUpdates();
                                    throw;
                                }
                                const auto inscricao = inscricoes_.constFind(QueryLP);
                                if (inscricao != inscricoes_.cend() && inscricao->Tela)
                                    AtualizaBotoesToolbarPermissoes(
                                        DSLP, inscricao->Tela, inscricao->Incluir,
                                        inscricao->Excluir, inscricao->Alterar);
                            }};
    // Brings the screen in line with the book's state. It is shared by the state change and the
    // cancel, and does nothing without a subscribed screen.
    const auto estadoLivro = [this] {
        TForm *tela = TelaInscrita(QueryLP);
        if (!tela)
            return;
        // The result is used without a test for the end: TelaInscrita found a screen under the
        // same key just above, so the entry exists.
        const auto inscricao = inscricoes_.constFind(QueryLP);
        AtualizaBotoesToolbarPermissoes(DSLP, tela, inscricao->Incluir, inscricao->Excluir,
                                        inscricao->Alterar);
        const bool editando = QueryLP->EmEdicao();
        // The edits are found by name, and a missing one is passed over. The background follows
        // the state too, so a locked edit looks locked.
        for (const char *nome : {"Edit1", "Edit2", "Edit3", "Edit4"})
            if (auto *edit = tela->findChild<QWidget *>(QString::fromLatin1(nome))) {
                // findChild returns a plain widget, while the colour is set through TControl. A
                // widget that is not a TControl is still enabled or disabled below.
                if (auto *controle = dynamic_cast<TControl *>(edit))
                    controle->SetColor(editando ? clWindow : clBtnFace);
                edit->setEnabled(editando);
            }
        for (const char *nome : {"Label1", "Label2", "Label3", "Label4", "Label5"})
            if (auto *rotulo = tela->findChild<QWidget *>(QString::fromLatin1(nome)))
                rotulo->setEnabled(editando);
    };
    DSLP->OnStateChange = {this, [estadoLivro](QObject *) { estadoLivro(); }};
    QueryLP->AfterCancel = {this, [estadoLivro](TDataSet &) { estadoLivro(); }};

    // Read for lookups and descriptions only.
    QueryPP =
        CriaQuery(QStringLiteral("QueryPP"), QStringLiteral("select * from pp where ppcod=:0"));
    Campo(QueryPP, QStringLiteral("ppcod"), ftInteger, 0, QStringLiteral("Código"),
          QStringLiteral("00000"));
    Campo(QueryPP, QStringLiteral("ppdes"), ftString, 254, QStringLiteral("Descrição"), {}, true);
    Campo(QueryPP, QStringLiteral("pptipo"), ftInteger, 0, QStringLiteral("tipo"), {}, true);
    Campo(QueryPP, QStringLiteral("ppparc"), ftString, 254, {}, {}, true);
    Campo(QueryPP, QStringLiteral("ppclpcod"), ftInteger, 0, QStringLiteral("Coluna"), {}, true);
    Campo(QueryPP, QStringLiteral("ppcom"), ftString, 1, QStringLiteral("Comercializa"));
    Campo(QueryPP, QStringLiteral("ppcomav"), ftString, 1,
          QStringLiteral("Comercializa no Força de Vendas"));
    Campo(QueryPP, QStringLiteral("ppdispcompra"), ftString, 1);
    Campo(QueryPP, QStringLiteral("ppnumparc"), ftInteger);
    UsPP = CriaUpdate(
        QStringLiteral("UsPP"), QueryPP, QStringLiteral("pp"), QStringLiteral("ppcod"),
        {QStringLiteral("ppdes"), QStringLiteral("ppparc"), QStringLiteral("ppclpcod"),
         QStringLiteral("ppcom"), QStringLiteral("ppcomav"), QStringLiteral("ppnumparc")});
    DsPP = CriaFonte(QStringLiteral("DsPP"), QueryPP);
}

// Prepares a book for the joint save in QueryLPAfterPost: it insists on at least one column, draws
// the code when there is none yet, and records whether the book is new. The last point decides
// there whether the columns must take over the code.
void TDMVen::QueryLPBeforePost(TDataSet &dataSet)
{
    // Comes first, so a book without columns is refused before a number is drawn.
    if (QueryLPCLP->IsEmpty()) {
        MostraMensagem(QStringLiteral("Informe as colunas do livro de preços."), MENS_ADVERTENCIA);
        Abort();
    }
    MontaSQLGravacao(DSLP, QStringLiteral("lp"), Variant(QStringLiteral("lpcod")));
    TField &codigo = dataSet.FieldByName(QStringLiteral("lpcod"));
    // A new book whose save was refused keeps the code it drew.
    const bool novo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    // A first save finds the 0 set by OnNewRecord and draws. If that save fails after drawing 15,
    // the next attempt finds 15 and keeps it.
    if (novo && (codigo.IsNull() || codigo.AsInteger() <= 0))
        codigo.SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_lp')")));
    if (novo)
        CodigoRegistroAtual = codigo.AsLargeInt();
    // A new book saved again after a failure is in edit, not in insert. It is still recorded as an
    // insert, so its columns get the code in this attempt too.
    EstadoAnteriorGravacao = novo ? dsInsert : dataSet.State();
}

// Writes the book and its columns as one unit. Inside the transaction the book is applied, then
// the columns, with a new book's code copied into them first. Only after the transaction is
// confirmed are the two caches marked as saved, the state reset and the columns read again.
void TDMVen::QueryLPAfterPost(TDataSet &dataSet)
{
    {
        // The book and its columns are written together; a failure undoes both, keeps both
        // caches as they are (so nothing typed is lost and the save can be tried again) and
        // goes on to the caller.
        TEscopoTransacao transacao(this);
        // The book goes first, so that its row is there when the columns that refer to it are
        // written.
        dataSet.ApplyUpdates();
        if (QueryLPCLP->UpdatesPending()) {
            if (EstadoAnteriorGravacao == dsInsert) {
                // A new book's columns take its code (the one it was saved with, never a
                // program-wide value).
                const Variant livro = dataSet.FieldByName(QStringLiteral("lpcod")).Value();
                // Keeps the grid from following the cursor through the loop.
                QueryLPCLP->DisableControls();
                try {
                    QueryLPCLP->First();
                    // The columns of a new book carry its provisional code. With 15 drawn, an
                    // lpclplpcod of 0 becomes 15 in each row. The edits stay in the cache until
                    // ApplyUpdates below.
                    while (!QueryLPCLP->Eof()) {
                        QueryLPCLP->Edit();
                        QueryLPCLP->FieldByName(QStringLiteral("lpclplpcod")).SetValue(livro);
                        QueryLPCLP->Post();
                        QueryLPCLP->Next();
                    }
                } catch (...) {
                    // The controls must be switched on again on this path too, or the grid would
                    // stay frozen after a failure.
                    QueryLPCLP->EnableControls();
                    throw;
                }
                QueryLPCLP->EnableControls();
            }
            QueryLPCLP->ApplyUpdates();
        }
        // Reached only when both writes succeeded; anything thrown above leaves the scope
        // unconfirmed.
        transacao.Confirmar();
    }
    // Both caches are cleared after the confirmation and not before, because until then a failure
    // still needs their pending rows for another attempt.
    dataSet.CommitUpdates();
    QueryLPCLP->CommitUpdates();
    // Drops the "new" mark, so the next save of this book does not treat it as an insert.
    EstadoAnteriorGravacao = dataSet.State();
    // Run by hand because a post does not move the cursor: it refreshes the code panel and reads
    // the columns again under the saved code. It closes QueryLPCLP, so it has to follow
    // CommitUpdates.
    if (dataSet.AfterScroll)
        dataSet.AfterScroll(dataSet);
}

TDMVen *ObtemDMVen()
{
    // The constructor stores the new module in DMVen, so the pointer returned below is valid on
    // this path as well. The application object becomes its owner.
    if (!DMVen)
        new TDMVen(QCoreApplication::instance());
    return DMVen;
}

// Registers a factory for each of the three data modules under its class name. Nothing is created
// here: a module comes into being when its factory is called, with the owner passed as dono.
void RegistrarDataModulesCadastros()
{
    RegistrarDataModuleInicial(QStringLiteral("TDMVen"),
                               [](QObject *dono) -> QObject * { return new TDMVen(dono); });
    RegistrarDataModuleInicial(QStringLiteral("TDMFin"),
                               [](QObject *dono) -> QObject * { return new TDMFin(dono); });
    RegistrarDataModuleInicial(QStringLiteral("TDMRCA"),
                               [](QObject *dono) -> QObject * { return new TDMRCA(dono); });
}
