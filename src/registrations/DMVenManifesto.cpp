// Manifest invoices of the sales data module: invoices typed by hand (series "3", status "IM",
// numbers given by the user, so not of our own issue). A new invoice gets its defaults; the
// before-post refuses a duplicate number and recomputes taxes and totals from every item and
// the products' tax groups; the after-post writes the invoice, its items and its status row in
// one transaction.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"
#include "registrations/DMVen.h"
#include "registrations/InsercaoLinhas.h"

#include <memory>

namespace {

double ValorManifesto(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

// Adds to what the field already holds, so a total must be zeroed before the first item.
// TotalizaNotaManifesto does that for the header fields summed through here.
void SomaManifesto(TDataSet &d, const char *nome, double valor)
{
    TField &f = d.FieldByName(QString::fromLatin1(nome));
    f.SetAsFloat(f.AsFloat() + valor);
}

// Overwrites the field, where SomaManifesto accumulates. Item fields go through here because each
// belongs to a single row.
void DefineManifesto(TDataSet &d, const char *nome, double valor)
{
    d.FieldByName(QString::fromLatin1(nome)).SetAsFloat(valor);
}

// The tax group row of the item's product in the header's company: within the state or
// between states. The query stays open on the last code read; no row means no group.
void AbreGrupoTributacaoItem(TQuery &gt, TDataSet &item, int empresa, bool interEstadual)
{
    // The product's stock row in the given company holds two group codes: estgtcodi is taken
    // between states, estgtcode within the state.
    const int codigo =
        RetornaValorSQL(
            interEstadual ? QStringLiteral("Select estgtcodi from est where "
                                           "estprocod = :0 and estempparcod = :1")
                          : QStringLiteral("Select estgtcode from est where "
                                           "estprocod = :0 and estempparcod = :1"),
            VarArrayOf({item.FieldByName(QStringLiteral("nfipprocod")).Value(), empresa}))
            .AsInteger();
    // Consecutive items of the same group reuse the open row without another query. This relies on
    // callers only reading gt: moving its cursor would leave Eof true for the next item and make
    // its group look missing.
    if (gt.Active() && gt.Params().Items(0).AsInteger() == codigo)
        return;
    gt.Close();
    gt.Params().Items(0).SetAsInteger(codigo);
    gt.Open();
}

// Rate 0 or less: the value goes to the other values.
void CalculaICMSOutros(TDataSet &nf, TDataSet &item, double v)
{
    SomaManifesto(nf, "nfvoutros", v);
    DefineManifesto(item, "nfivoutros", v);
}

// Books the taxed part: header base and tax grow, and the item keeps its own base and rate but not
// the tax amount. A base of 1000 at rate 18 adds 1000 to nfbcicms and 180 to nfvicms.
void CalculaICMSBase(TDataSet &nf, TDataSet &item, double base, double r)
{
    SomaManifesto(nf, "nfbcicms", base);
    SomaManifesto(nf, "nfvicms", r / 100 * base);
    DefineManifesto(item, "nfivbcicms", base);
    DefineManifesto(item, "nfialiqicms", r);
}

// Plain case, with the item's whole nfivt as the base. It also serves items without a tax group,
// whose rate arrives as 0 and so sends the value to nfvoutros.
void CalculaICMSItemAliquota(TDataSet &nf, TDataSet &item, double r)
{
    const double v = ValorManifesto(item, "nfivt");
    if (r > 0)
        CalculaICMSBase(nf, item, v, r);
    else
        CalculaICMSOutros(nf, item, v);
}

// The base is a fixed amount per unit times the quantity, whatever the item was sold for. With
// pauta 5, quantity 10 and rate 18 the base is 50 and the tax 9, even if nfivt is 80. Without a
// positive rate, nfivt is what gets booked, not the pauta amount.
void CalculaICMSItemPauta(TDataSet &nf, TDataSet &item, double r, double pauta)
{
    if (r > 0)
        CalculaICMSBase(nf, item, pauta * ValorManifesto(item, "nfiqtde"), r);
    else
        CalculaICMSOutros(nf, item, ValorManifesto(item, "nfivt"));
}

// The percentage is the share of the value that stays in the base, not the share taken off. For
// nfivt 200, reducao 60 and rate 18, the base is 120, the tax 21.6, and the remaining 80 goes to
// the other values. Base and remainder add up to nfivt.
void CalculaICMSItemReducao(TDataSet &nf, TDataSet &item, double r, double reducao)
{
    const double v = ValorManifesto(item, "nfivt");
    if (r > 0) {
        const double base = reducao / 100 * v;
        CalculaICMSBase(nf, item, base, r);
        SomaManifesto(nf, "nfvoutros", v - base);
        DefineManifesto(item, "nfivoutros", v - base);
    } else {
        CalculaICMSOutros(nf, item, v);
    }
}

// A manifest invoice is found by its company, party, number and series, among the invoices not
// excluded: an excluded one ("EX") frees its number, as the invoices' unique number does.
QStringList ChavesNotaManifesto()
{
    return {QStringLiteral("nfempparcod"), QStringLiteral("nfparcod"), QStringLiteral("nfnum"),
            QStringLiteral("nfserie")};
}

// Starts with "and", so it can only be appended to a statement that already has a where clause.
// "is distinct from" also keeps rows whose nfsta is null, which a plain <> would drop.
const QString NotaNaoExcluida = QStringLiteral(" and nfsta is distinct from 'EX'");

} // namespace

// Builds the header and item queries with their update objects, data sources and events. No query
// is opened here. Of the write statements only the items' delete is fixed here; QueryNFMFAfterPost
// builds the inserts and updates at each save.
void TDMVen::CriaManifesto()
{
    QueryNFMF = CriaQuery(QStringLiteral("QueryNFMF"),
                          QStringLiteral("select * from nf where nfnum = :0 and nfserie = :1 and "
                                         "nfempparcod = :2 and nfparcod = :3") +
                              NotaNaoExcluida);
    USNFMF = new TUpdateSQL(this);
    USNFMF->setObjectName(QStringLiteral("USNFMF"));
    QueryNFMF->SetUpdateObject(USNFMF);
    DSNFMF = CriaFonte(QStringLiteral("DSNFMF"), QueryNFMF);

    // Items are matched by number, series, company and party. An excluded invoice may share all
    // four with a live one, so the not exists clause drops items whose own invoice, found by
    // nfinfcod, is excluded. The parameter order must match the SetValues calls that reopen this
    // query.
    QueryNFIMF = CriaQuery(QStringLiteral("QueryNFIMF"),
                           QStringLiteral("select * from nfi where (nfinfnum=:0) and "
                                          "(nfinfserie=:1) and (nfinfempparcod=:2) and "
                                          "(nfinfparcod=:3) and not exists (select 1 from nf "
                                          "where nfcod = nfinfcod and nfsta = 'EX') order by "
                                          "nfiseq"));
    // Display columns outside the nfi table, filled by OnCalcFields below.
    QueryNFIMF->AddCalcField(QStringLiteral("ProDes"), ftString, 40);
    QueryNFIMF->AddCalcField(QStringLiteral("ProUn"), ftString, 40);
    USNFIMF = new TUpdateSQL(this);
    USNFIMF->setObjectName(QStringLiteral("USNFIMF"));
    // Deletes by the invoice code and sequence as they were read, not by number and series, so
    // items of an excluded invoice with the same number are left alone.
    USNFIMF->DeleteSQL().SetText(
        QStringLiteral("delete from nfi where nfinfcod = :OLD_nfinfcod and nfiseq = :OLD_nfiseq"));
    QueryNFIMF->SetUpdateObject(USNFIMF);
    DSNFIMF = CriaFonte(QStringLiteral("DSNFIMF"), QueryNFIMF);

    QueryNFMF->OnNewRecord = {
        this, [](TDataSet &d) {
            // One reading of the server's clock feeds both the date and the time, so the two
            // fields cannot disagree.
            const QDateTime agora = DataHoraServidor();
            d.FieldByName(QStringLiteral("nfdlan")).SetAsDateTime(agora);
            d.FieldByName(QStringLiteral("nfhlan"))
                .SetAsString(agora.time().toString(QStringLiteral("hh:mm:ss")));
            d.FieldByName(QStringLiteral("nfserie")).SetAsString(QStringLiteral("3"));
            d.FieldByName(QStringLiteral("nfempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
            d.FieldByName(QStringLiteral("nffunparcod")).SetAsInteger(Sessao.CodigoUsuario);
            d.FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(212);
            d.FieldByName(QStringLiteral("nfsta")).SetAsString(QStringLiteral("IM"));
            d.FieldByName(QStringLiteral("nftf")).SetAsString(QStringLiteral("C"));
            // A typed number: not one of the company's own issue.
            d.FieldByName(QStringLiteral("nftipoemissao")).SetAsString(QStringLiteral("T"));
        }};
    // An item takes company and party from the header at the moment it is created, so both must be
    // filled in the header first. Number and series are copied later, by TotalizaNotaManifesto,
    // since the user may still be typing them.
    QueryNFIMF->OnNewRecord = {
        this, [this](TDataSet &d) {
            d.FieldByName(QStringLiteral("nfinfempparcod"))
                .SetValue(QueryNFMF->FieldByName(QStringLiteral("nfempparcod")).Value());
            d.FieldByName(QStringLiteral("nfinfparcod"))
                .SetValue(QueryNFMF->FieldByName(QStringLiteral("nfparcod")).Value());
        }};
    QueryNFIMF->OnCalcFields = {
        this, [](TDataSet &d) {
            // A row with no product chosen yet has nothing to look up, so the query is skipped.
            if (d.FieldByName(QStringLiteral("nfipprocod")).IsNull())
                return;
            // Two columns come back, read by position below: the description, joined from segment,
            // brand and subsegment, and the unit. The joins are inner, so a product missing one of
            // these records gives no row at all.
            const Variant linha = RetornaValorSQL(
                QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
                               "as prodes,uveun from pro join uve on procod=:0 and "
                               "uveestprocod=procod and uvessegcod=:1 and uveestempparcod=:2 join "
                               "seg on segcod=prosegcod join marcas on marcascod=promarcascod "
                               "join sseg on ssegcod=uvessegcod"),
                VarArrayOf({d.FieldByName(QStringLiteral("nfipprocod")).Value(),
                            d.FieldByName(QStringLiteral("nfipuvessegcod")).Value(),
                            d.FieldByName(QStringLiteral("nfinfempparcod")).Value()}));
            d.FieldByName(QStringLiteral("ProDes")).SetValue(linha[0]);
            d.FieldByName(QStringLiteral("ProUn")).SetValue(linha[1]);
        }};
    // The two events split the save: the first can still refuse the post and fills the totals
    // while the header is being edited, the second sends the cached rows to the database.
    QueryNFMF->BeforePost = {this, [this](TDataSet &d) { QueryNFMFBeforePost(d); }};
    QueryNFMF->AfterPost = {this, [this](TDataSet &d) { QueryNFMFAfterPost(d); }};
    // The manifest screen, subscribed to the header: its toolbar by its rights, the invoice key
    // edits and the product button only while inserting, the client's name on scroll.
    DSNFMF->OnStateChange = {
        this, [this](QObject *) {
            // The subscription is looked up at each state change, because the screen may not be
            // open. Without one there is nothing to update.
            const auto inscricao = inscricoes_.constFind(QueryNFMF);
            if (inscricao == inscricoes_.cend() || !inscricao->Tela)
                return;
            TForm *tela = inscricao->Tela.data();
            AtualizaBotoesToolbarPermissoes(DSNFMF, tela, inscricao->Incluir, inscricao->Excluir,
                                            inscricao->Alterar);
            // Items are tied to the header by its key fields, so the key is open for typing only
            // in a new invoice; while an existing one is edited it stays locked.
            const bool inserindo = QueryNFMF->State() == dsInsert;
            for (const char *nome :
                 {"Edit1", "Edit2", "Edit3", "Label1", "Label2", "Label3", "bbPro"})
                if (auto *controle = tela->findChild<QWidget *>(QString::fromLatin1(nome)))
                    controle->setEnabled(inserindo);
            // Colour is set in a second pass because only edits are cast to a type with SetColor;
            // the labels and the button just get enabled or disabled.
            for (const char *nome : {"Edit1", "Edit2", "Edit3"})
                if (auto *edit = tela->findChild<TCustomEdit *>(QString::fromLatin1(nome)))
                    edit->SetColor(inserindo ? clWindow : clBtnFace);
            if (auto *descricao = tela->findChild<TCustomEdit *>(QStringLiteral("EditProDes")))
                descricao->SetColor(inserindo ? clInfoBk : clBtnFace);
        }};
    // Moving to another header refreshes the client's name and then loads that invoice's items.
    QueryNFMF->AfterScroll = {
        this, [this](TDataSet &d) {
            if (TForm *tela = TelaInscrita(QueryNFMF))
                if (auto *cliente = tela->findChild<TCustomEdit *>(QStringLiteral("EditCliDes")))
                    cliente->SetText(
                        RetornaValorSQL(QStringLiteral("select pardes from par where "
                                                       "parcod=:0"),
                                        d.FieldByName(QStringLiteral("nfparcod")).Value())
                            .AsString());
            // Reopening the items would throw away rows not yet saved, so pending changes keep the
            // current set. An empty header has no key to search by.
            if (QueryNFIMF->UpdatesPending() || d.IsEmpty())
                return;
            // New parameter values need a fresh open, hence close, set, open. The order is number,
            // series, company, party, as in the query text.
            QueryNFIMF->Close();
            QueryNFIMF->Params().SetValues(
                VarArrayOf({d.FieldByName(QStringLiteral("nfnum")).Value(),
                            d.FieldByName(QStringLiteral("nfserie")).Value(),
                            d.FieldByName(QStringLiteral("nfempparcod")).Value(),
                            d.FieldByName(QStringLiteral("nfparcod")).Value()}));
            QueryNFIMF->Open();
        }};
}

void TDMVen::QueryNFMFBeforePost(TDataSet &dataSet)
{
    // Checked only on insert: an invoice being edited would find its own row and be refused. An
    // excluded invoice with the same key does not count as a duplicate.
    if (dataSet.State() == dsInsert &&
        ExisteRegistroSQL(
            QStringLiteral("Select nfnum from nf where nfnum=:0 and nfserie=:1 and "
                           "nfparcod=:2 and nfempparcod=:3") +
                NotaNaoExcluida + QStringLiteral(" limit 1"),
            VarArrayOf({dataSet.FieldByName(QStringLiteral("nfnum")).Value(),
                        dataSet.FieldByName(QStringLiteral("nfserie")).Value(),
                        dataSet.FieldByName(QStringLiteral("nfparcod")).Value(),
                        dataSet.FieldByName(QStringLiteral("nfempparcod")).Value()}))) {
        MostraMensagem(QStringLiteral("Nota já cadastrada."), MENS_ADVERTENCIA);
        // Abort raises a silent exception, so the post stops here, before any total is computed,
        // and the user sees only the message above.
        Abort();
    }
    TotalizaNotaManifesto();
}

// Rebuilds the header totals from zero, so saving the same invoice twice gives the same figures.
// It writes to header fields and therefore has to run before the post completes, which is why the
// before-post calls it.
void TDMVen::TotalizaNotaManifesto()
{
    TDataSet &nf = *QueryNFMF;
    // Cleared because SomaManifesto adds to them below. The discount, nfvodesc, is not in the
    // list: it keeps its value and is subtracted at the end.
    for (const char *c :
         {"nfvc", "nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp", "nfvf", "nfvs",
          "nfvodesp", "nfvipi", "nfvisento", "nfvoutros", "nfpesob", "nfpesol", "nfvol"})
        DefineManifesto(nf, c, 0);
    if (QueryNFIMF->Active()) {
        // Every item counts, pending or saved: a header edited alone keeps its totals.
        TQuery gt(&dbvux());
        gt.SQL().SetText(QStringLiteral("Select * from gt where gtcod=:0"));
        const int empresa = nf.FieldByName(QStringLiteral("nfempparcod")).AsInteger();
        // Keeps bound controls from following the cursor through the loop. Both exits, normal and
        // by exception, must enable them again.
        QueryNFIMF->DisableControls();
        try {
            for (QueryNFIMF->First(); !QueryNFIMF->Eof(); QueryNFIMF->Next()) {
                TDataSet &item = *QueryNFIMF;
                // The row must be in edit state before its fields are set; the Post below closes
                // that edit before Next moves on.
                item.Edit();
                item.FieldByName(QStringLiteral("nfinfnum"))
                    .SetValue(nf.FieldByName(QStringLiteral("nfnum")).Value());
                item.FieldByName(QStringLiteral("nfinfserie"))
                    .SetValue(nf.FieldByName(QStringLiteral("nfserie")).Value());
                // Each tax branch fills only some of these fields. Without the reset, an item
                // whose group changed from exempt to taxed would keep its old nfivisento beside
                // the new base.
                for (const char *c : {"nfivbcicms", "nfialiqicms", "nfivisento", "nfivoutros"})
                    DefineManifesto(item, c, 0);
                AbreGrupoTributacaoItem(gt, item, empresa, InterEstadual);
                const double v = ValorManifesto(item, "nfivt");
                // A product without a group counts as rate 0. It fails the three group tests below
                // and ends in CalculaICMSItemAliquota, which books its value under nfvoutros.
                const double r =
                    gt.Eof() ? 0 : gt.FieldByName(QStringLiteral("gtaliqicms")).AsFloat();
                // The order of the tests is the precedence: exempt, reduced base, pauta, plain
                // rate. A group with both gtpercrbcicms 60 and gtpauta 5 uses the reduction and
                // ignores the pauta; an exempt group ignores its rate as well.
                if (!gt.Eof() &&
                    gt.FieldByName(QStringLiteral("gtisento")).AsString() == QLatin1String("S")) {
                    SomaManifesto(nf, "nfvisento", v);
                    DefineManifesto(item, "nfivisento", v);
                } else if (!gt.Eof() &&
                           gt.FieldByName(QStringLiteral("gtpercrbcicms")).AsFloat() > 0) {
                    CalculaICMSItemReducao(
                        nf, item, r, gt.FieldByName(QStringLiteral("gtpercrbcicms")).AsFloat());
                } else if (!gt.Eof() && gt.FieldByName(QStringLiteral("gtpauta")).AsFloat() > 0) {
                    CalculaICMSItemPauta(nf, item, r,
                                         gt.FieldByName(QStringLiteral("gtpauta")).AsFloat());
                } else {
                    CalculaICMSItemAliquota(nf, item, r);
                }
                // The tax code is rewritten on each pass and set to null without a group, so a
                // code from an earlier group does not linger.
                item.FieldByName(QStringLiteral("nfigtcst"))
                    .SetValue(gt.Eof() ? Variant::Null()
                                       : gt.FieldByName(QStringLiteral("gtcst")).Value());
                item.Post();
                const Variant uve = RetornaValorSQL(
                    QStringLiteral("Select uvepesob,uvepesol,uvevol from uve where "
                                   "uveestprocod=:0 and uvessegcod=:1 and uveestempparcod=:2"),
                    VarArrayOf({item.FieldByName(QStringLiteral("nfipprocod")).Value(),
                                item.FieldByName(QStringLiteral("nfipuvessegcod")).Value(),
                                item.FieldByName(QStringLiteral("nfinfempparcod")).Value()}));
                SomaManifesto(nf, "nfvp", v);
                SomaManifesto(nf, "nfpesob", uve[0].AsFloat());
                SomaManifesto(nf, "nfpesol", uve[1].AsFloat());
                SomaManifesto(nf, "nfvol", uve[2].AsFloat());
            }
        } catch (...) {
            // The controls are enabled again before the error travels on; otherwise the item grid
            // would stay frozen after a failed save.
            QueryNFIMF->EnableControls();
            throw;
        }
        QueryNFIMF->EnableControls();
    }
    // Must come after the loop, which fills nfvp. Items of 100 and 250 with a discount of 20 give
    // 350 - 20 = 330, the other parts being zero after the reset above.
    DefineManifesto(nf, "nfvc",
                    ValorManifesto(nf, "nfvp") + ValorManifesto(nf, "nfvipi") +
                        ValorManifesto(nf, "nfvf") + ValorManifesto(nf, "nfvs") +
                        ValorManifesto(nf, "nfvodesp") + ValorManifesto(nf, "nfvicmssub") -
                        ValorManifesto(nf, "nfvodesc"));
}

// The post has only put the header in the cache; here header, status row and items reach the
// database together. On failure the caches are left as they were, and they are cleared only by the
// callback registered at the end.
void TDMVen::QueryNFMFAfterPost(TDataSet &dataSet)
{
    try {
        // Covers everything down to Confirmar. An exception before that point leaves the scope
        // unconfirmed, and none of the writes are kept.
        TEscopoTransacao transacao(this);
        MontaInsercaoLinhas(*QueryNFMF, *USNFMF, QStringLiteral("nf"));
        MontaAlteracaoLinhas(*QueryNFMF, *USNFMF, QStringLiteral("nf"), ChavesNotaManifesto());
        // Comes after the statements are built because it extends their text. It keeps an update
        // or delete from also hitting an excluded invoice with the same company, party, number and
        // series.
        for (TSQLStrings *sql : {&USNFMF->ModifySQL(), &USNFMF->DeleteSQL()})
            sql->SetText(sql->Text() + NotaNaoExcluida);
        dataSet.ApplyUpdates();
        // Runs on each successful save, edits included, so nfs gains a row each time. The time is
        // the database's own now().
        ExecutaSQL(QStringLiteral("Insert into nfs (nfsnfempparcod,nfsnfparcod,nfsnfnum,"
                                  "nfsnfserie,nfsnfsta,nfsdhi,nfsparcod) values "
                                  "(:0,:1,:2,:3,'IM',now(),:4)"),
                   VarArrayOf({dataSet.FieldByName(QStringLiteral("nfempparcod")).Value(),
                               dataSet.FieldByName(QStringLiteral("nfparcod")).Value(),
                               dataSet.FieldByName(QStringLiteral("nfnum")).Value(),
                               dataSet.FieldByName(QStringLiteral("nfserie")).Value(),
                               dataSet.FieldByName(QStringLiteral("nffunparcod")).Value()}));
        // Items may be closed or unchanged, in which case there is nothing to build or send.
        if (QueryNFIMF->Active() && QueryNFIMF->UpdatesPending()) {
            MontaInsercaoLinhas(*QueryNFIMF, *USNFIMF, QStringLiteral("nfi"));
            // A saved item is rewritten by its key, with the columns it changed.
            MontaAlteracaoLinhas(*QueryNFIMF, *USNFIMF, QStringLiteral("nfi"),
                                 {QStringLiteral("nfinfcod"), QStringLiteral("nfiseq")});
            QueryNFIMF->ApplyUpdates();
        }
        // Last step of the block: the items must have been written without error before the header
        // and status row are made permanent.
        transacao.Confirmar();
    } catch (const EAbort &) {
        // An abort has no text for the user, so it passes through without a message. This handler
        // has to stand before the general one, which would otherwise catch it and show it.
        throw;
    } catch (const Exception &e) {
        // Nothing is kept in the database; both caches stay pending so the save can be tried
        // again, and the user reads why.
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        // The reason has been shown, so the failure goes on as a silent abort. It also skips the
        // callback below, which would clear the pending rows.
        Abort();
    }
    // Clearing the caches waits for the confirmation: done earlier, a failed transaction would
    // leave the rows marked as saved when the database does not have them.
    TControleTransacao::AposConfirmar([this] {
        QueryNFMF->CommitUpdates();
        if (QueryNFIMF->Active()) {
            // Read again, so that saved items carry the keys the server gave them.
            QueryNFIMF->CommitUpdates();
            // The reopening uses the header's current key, in the same parameter order as
            // AfterScroll.
            QueryNFIMF->Close();
            QueryNFIMF->Params().SetValues(
                VarArrayOf({QueryNFMF->FieldByName(QStringLiteral("nfnum")).Value(),
                            QueryNFMF->FieldByName(QStringLiteral("nfserie")).Value(),
                            QueryNFMF->FieldByName(QStringLiteral("nfempparcod")).Value(),
                            QueryNFMF->FieldByName(QStringLiteral("nfparcod")).Value()}));
            QueryNFIMF->Open();
        }
    });
}
