/*
 * Holds the data side of a blind check: a header row in `confcega` (QConfCega) and its counted
 * items in `cci` (QCCI), both edited as cached updates. Moving to a header reloads its items, so
 * the two queries stay in step. Novo stores the header first; LancarItem then checks and writes
 * one item at a time, and Gravar closes the work by adding the requested items nobody counted and
 * writing header and items in one transaction. The flag `gravando_` links these paths: while it is
 * set, AplicarItens leaves the writing to Gravar.
 */
#include "transport/blind_check/DMConfCega.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "transport/ComandosTabela.h"
#include "transport/blind_check/ServicoConfCega.h"

#include <cmath>

namespace {

// Each piece of the literal but the last ends in a space; without it two column names would fuse.
// A double space would give an empty name, since split keeps empty parts.
const QStringList ColunasConfCega =
    QStringLiteral("cccod ccempparcod cccadusuparcod cccadhorario ccaltusuparcod ccalthorario "
                   "ccfunparcod cccarcod ccpvcod ccsta ccdata cc_tipo_conf_cega cc_modo_produto")
        .split(QLatin1Char(' '));
// The prodes, uvedes and uvecodbar shown with an item come from the joined tables, so they stay
// out of this list and out of the insert and update on `cci`.
const QStringList ColunasCCI =
    QStringLiteral("ccicccod cciccempparcod cciprocod cciuvecod cciqtde ccicadusuparcod "
                   "ccicadhorario ccialtusuparcod ccialthorario")
        .split(QLatin1Char(' '));

} // namespace

TDMConfCega::TDMConfCega(QObject *parent) : QObject(parent)
{
    DataModuleCreate();
}

void TDMConfCega::DataModuleCreate()
{
    QConfCega = new TQuery(&dbvux(), this);
    QConfCega->setObjectName(QStringLiteral("QConfCega"));
    QConfCega->SQL().SetText(QStringLiteral("select * from confcega where cccod = :0"));
    // With cached updates Post changes memory alone: ApplyUpdates sends the rows to the database
    // and CommitUpdates then forgets them as pending.
    QConfCega->SetCachedUpdates(true);
    UsConfCega = new TUpdateSQL(this);
    UsConfCega->setObjectName(QStringLiteral("UsConfCega"));
    DefineComandosTabela(*UsConfCega, QStringLiteral("confcega"), ColunasConfCega,
                         QStringLiteral("cccod"));
    QConfCega->SetUpdateObject(UsConfCega);
    DsConfCega = new TDataSource(this);
    DsConfCega->SetDataSet(QConfCega);
    DsConfCega->SetAutoEdit(false);

    QCCI = new TQuery(&dbvux(), this);
    QCCI->setObjectName(QStringLiteral("QCCI"));
    QCCI->SQL().SetText(QStringLiteral(
        "select cci.*,prodes,uvedes,uvecodbar from cci join pro on procod = cciprocod join "
        "uve_base on uveprocod = cciprocod and uvecod = cciuvecod where ccicccod = :0 order by "
        "ccicadhorario, cciprocod, cciuvecod"));
    QCCI->SetCachedUpdates(true);
    UsCCI = new TUpdateSQL(this);
    UsCCI->setObjectName(QStringLiteral("UsCCI"));
    // An item is identified by check, product and packing together; with fewer keys an update or
    // delete could hit several rows of the same check.
    DefineComandosTabela(*UsCCI, QStringLiteral("cci"), ColunasCCI,
                         QStringList{QStringLiteral("ccicccod"), QStringLiteral("cciprocod"),
                                     QStringLiteral("cciuvecod")});
    QCCI->SetUpdateObject(UsCCI);
    DsCCI = new TDataSource(this);
    DsCCI->SetDataSet(QCCI);
    DsCCI->SetAutoEdit(false);

    // Read once, when the module is created, and copied into each new header by
    // QConfCegaNewRecord; a later change of company does not alter them.
    Tipo = TServicoConfCega::PorCarregamento(Sessao.CodigoEmpresa) ? 1 : 0;
    Modo = TServicoConfCega::LeituraUnitaria(Sessao.CodigoEmpresa) ? 1 : 0;

    QConfCega->OnNewRecord = [this](TDataSet &) { QConfCegaNewRecord(); };
    QConfCega->BeforePost = [this](TDataSet &) { QConfCegaBeforePost(); };
    QConfCega->AfterScroll = [this](TDataSet &) { QConfCegaAfterScroll(); };
    QCCI->OnNewRecord = [this](TDataSet &) { QCCINewRecord(); };
}

void TDMConfCega::QConfCegaNewRecord()
{
    auto campo = [this](const char *nome) -> TField & {
        return QConfCega->FieldByName(QString::fromLatin1(nome));
    };
    campo("ccempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    // The checker is the user's party; a user without one is stored as 0 (nobody).
    const bool parceiro = Sessao.CodigoUsuario > 0 &&
                          ExisteRegistroSQL(QStringLiteral("select parcod from par where parcod = "
                                                           ":0"),
                                            Sessao.CodigoUsuario);
    campo("ccfunparcod").SetAsInteger(parceiro ? Sessao.CodigoUsuario : 0);
    campo("cccarcod").SetAsInteger(0);
    campo("ccpvcod").SetAsInteger(0);
    campo("ccdata").SetAsDateTime(DataHoraServidor());
    campo("ccsta").SetAsString(QStringLiteral("AA"));
    campo("cc_tipo_conf_cega").SetAsInteger(Tipo);
    campo("cc_modo_produto").SetAsInteger(Modo);
}

void TDMConfCega::QConfCegaBeforePost()
{
    auto campo = [this](const char *nome) -> TField & {
        return QConfCega->FieldByName(QString::fromLatin1(nome));
    };
    if (QConfCega->State() == dsInsert) {
        // The code is drawn at Post and not left to the insert, so Novo already knows it when it
        // reopens the row it has just stored.
        campo("cccod").SetValue(RetornaValorSQL(QStringLiteral("Select "
                                                               "nextval('confcega_cccod_seq')")));
        campo("cccadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        campo("cccadhorario").SetAsDateTime(DataHoraServidor());
    } else if (QConfCega->State() == dsEdit) {
        campo("ccaltusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        campo("ccalthorario").SetAsDateTime(DataHoraServidor());
    }
}

void TDMConfCega::QConfCegaAfterScroll()
{
    // The items are closed and reopened with the controls detached, so bound widgets do not follow
    // the empty state in between.
    QCCI->DisableControls();
    QCCI->Close();
    QCCI->Params()[0].SetValue(QConfCega->FieldByName(QStringLiteral("cccod")).Value());
    QCCI->Open();
    QCCI->EnableControls();
}

void TDMConfCega::QCCINewRecord()
{
    QCCI->FieldByName(QStringLiteral("cciccempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
}

void TDMConfCega::Abrir(int cccod)
{
    QConfCega->Close();
    QConfCega->Params()[0].SetAsInteger(cccod);
    QConfCega->Open();
    // With no header row there may be no scroll to trigger the reload, so it is called by hand;
    // otherwise the items of the previous check would stay in view.
    if (QConfCega->IsEmpty())
        QConfCegaAfterScroll();
}

void TDMConfCega::Novo()
{
    if (!QConfCega->Active())
        Abrir(0);
    // The header is written before any item exists because LancarItem sends items to the database
    // at once and they carry its cccod. A check given up after this point therefore remains
    // stored.
    QConfCega->Insert();
    QConfCega->Post();
    QConfCega->ApplyUpdates();
    QConfCega->CommitUpdates();
    // Read back as stored: no loading or order is NULL there.
    Abrir(QConfCega->FieldByName(QStringLiteral("cccod")).AsInteger());
    // Left in edit so that the loading or order can be filled in; Gravar posts it.
    QConfCega->Edit();
}

int TDMConfCega::CodigoConferido() const
{
    return QConfCega
        ->FieldByName(PorCarregamento() ? QStringLiteral("cccarcod") : QStringLiteral("ccpvcod"))
        .AsInteger();
}

// Besides answering, a hit moves the cursor to the item. LancarItem relies on that when it reads
// the stored quantity and calls Edit.
bool TDMConfCega::LocalizaItem(int produto, int embalagem)
{
    return QCCI->Active() && QCCI->Locate(QStringLiteral("cciprocod;cciuvecod"),
                                          VarArrayOf({Variant(produto), Variant(embalagem)}));
}

// Returns nothing on success, else the refusal with its text and, for most cases, the field to
// focus. The checks come before Edit or Append, so a refusal leaves the items unchanged.
std::optional<TRecusaConfCega> TDMConfCega::LancarItem(int produto, int embalagem,
                                                       double quantidade, const TItemLido &lido,
                                                       bool naoConferido)
{
    const TField &conferido = QConfCega->FieldByName(PorCarregamento() ? QStringLiteral("cccarcod")
                                                                       : QStringLiteral("ccpvcod"));
    if (conferido.IsNull() || conferido.AsInteger() <= 0)
        return PorCarregamento()
                   ? TRecusaConfCega{QStringLiteral("Informe o Carregamento da conferência."),
                                     TFocoConfCega::Carregamento}
                   : TRecusaConfCega{QStringLiteral("Informe o Pedido da conferência."),
                                     TFocoConfCega::Pedido};
    if (produto == 0)
        return TRecusaConfCega{QStringLiteral("Informe o produto."), TFocoConfCega::Produto};
    if (embalagem == 0)
        return TRecusaConfCega{QStringLiteral("Informe a embalagem de venda.")};
    // Written as a negated comparison, this also refuses NaN. Zero passes just for the items that
    // LancarItensNaoConferidos adds.
    if (!(quantidade > 0) && !naoConferido)
        return TRecusaConfCega{QStringLiteral("A quantidade deve ser maior que zero!"),
                               TFocoConfCega::Quantidade};
    const bool existe = LocalizaItem(produto, embalagem);
    const double requisitada = TServicoConfCega::QtdeRequisitada(
        PorCarregamento(), Sessao.CodigoEmpresa, conferido.AsInteger(), produto, embalagem);
    double contada = quantidade;
    // In unit reading the new reading adds to the stored count: 3 stored and 1 read are compared
    // as 4. Otherwise the quantity replaces the old one and is compared by itself.
    if (LeituraUnitaria() && existe)
        contada += QCCI->FieldByName(QStringLiteral("cciqtde")).AsFloat();
    // The margin absorbs floating-point residue: three readings of 0.1 sum to slightly more than
    // 0.3 and still pass a request for 0.3, while 0.301 is refused.
    if (requisitada < contada - 1e-9)
        return TRecusaConfCega{
            QStringLiteral("A quantidade informada é SUPERIOR à quantidade requisitada!"),
            TFocoConfCega::Produto, true};

    auto item = [this](const char *nome) -> TField & {
        return QCCI->FieldByName(QString::fromLatin1(nome));
    };
    if (existe) {
        QCCI->Edit();
        item("ccialtusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        item("ccialthorario").SetAsDateTime(DataHoraServidor());
    } else {
        QCCI->Append();
        // A new item starts at zero so that the sum further down also works for its first unit
        // reading.
        item("cciqtde").SetAsFloat(0);
        item("ccicadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
        item("ccicadhorario").SetAsDateTime(DataHoraServidor());
    }
    item("ccicccod").SetValue(QConfCega->FieldByName(QStringLiteral("cccod")).Value());
    // An existing item entered without a bar code keeps the texts it already shows; a new one
    // takes whatever was read, even if blank.
    if (!lido.CodigoBarras.isEmpty() || !existe) {
        item("uvecodbar").SetAsString(lido.CodigoBarras);
        item("uvedes").SetAsString(lido.Embalagem);
        item("prodes").SetAsString(lido.Produto);
    }
    item("cciprocod").SetAsInteger(produto);
    item("cciuvecod").SetAsInteger(embalagem);
    item("cciqtde").SetAsFloat(LeituraUnitaria() ? item("cciqtde").AsFloat() + quantidade
                                                 : quantidade);
    QCCI->Post();
    AplicarItens();
    return std::nullopt;
}

void TDMConfCega::AplicarItens()
{
    // During the save the items are written with its transaction and forgotten only after the
    // commit, so a save that fails keeps them pending for the next attempt.
    if (gravando_)
        return;
    QCCI->ApplyUpdates();
    QCCI->CommitUpdates();
}

void TDMConfCega::LancarItensNaoConferidos()
{
    const auto pares = TServicoConfCega::ProdutosPedidos(PorCarregamento(), Sessao.CodigoEmpresa,
                                                         CodigoConferido());
    for (const auto &[produto, embalagem] : pares) {
        // Counted items keep their quantity. Zero items left pending by a failed save are found
        // here too, so a second attempt does not add them twice.
        if (LocalizaItem(produto, embalagem))
            continue;
        const Variant d = RetornaValorSQL(
            TServicoConfCega::SqlDescricaoItem(PorCarregamento()),
            VarArrayOf({Variant(produto), Variant(embalagem), Variant(Sessao.CodigoEmpresa),
                        Variant(CodigoConferido())}));
        // The query's third column goes first: the struct's order is not that of the select.
        const TItemLido lido{d[2].AsString(), d[0].AsString(), d[1].AsString()};
        // Thrown so that Gravar leaves its transaction before Confirmar instead of saving an
        // incomplete list.
        if (auto recusa = LancarItem(produto, embalagem, 0, lido, true))
            throw Exception(recusa->Texto);
    }
}

void TDMConfCega::ExcluirItem()
{
    QCCI->Delete();
    AplicarItens();
}

void TDMConfCega::Gravar()
{
    // Tested before the uncounted items are added; afterwards those zero rows could hide that
    // nothing was counted.
    if (!QCCI->Active() || QCCI->IsEmpty())
        throw Exception(TextoSemItens());
    TField &conferido = QConfCega->FieldByName(PorCarregamento() ? QStringLiteral("cccarcod")
                                                                 : QStringLiteral("ccpvcod"));
    // Set before Post, which then refuses a header whose loading or order is null.
    conferido.SetRequired(true);
    if (QConfCega->State() == dsEdit || QConfCega->State() == dsInsert)
        QConfCega->Post();
    try {
        TEscopoTransacao transacao(this);
        QConfCega->ApplyUpdates();
        // Set around this call alone, so the zero items stay cached until the ApplyUpdates below
        // sends them inside the transaction.
        gravando_ = true;
        LancarItensNaoConferidos();
        gravando_ = false;
        QCCI->ApplyUpdates();
        transacao.Confirmar();
    } catch (...) {
        // The exception may come while the flag is still set; left so, later items would no longer
        // be written. Edit reopens the header for another attempt.
        gravando_ = false;
        QConfCega->Edit();
        throw;
    }
    // Pending changes are forgotten after Confirmar, not before, so that a failed commit can be
    // tried again. The reload then shows the items as stored.
    QConfCega->CommitUpdates();
    QCCI->CommitUpdates();
    QConfCegaAfterScroll();
}

void TDMConfCega::Excluir()
{
    const int cccod = QConfCega->FieldByName(QStringLiteral("cccod")).AsInteger();
    TServicoConfCega::ExcluirConferencia(
        cccod, QConfCega->FieldByName(QStringLiteral("ccempparcod")).AsInteger());
    QConfCega->Close();
    // The items are reopened under code 0, leaving QCCI active without the deleted rows, while the
    // closed header makes Novo open it again.
    QCCI->Close();
    QCCI->Params()[0].SetAsInteger(0);
    QCCI->Open();
}

QString TDMConfCega::TextoSemItens()
{
    return QStringLiteral("É necessário lançar pelo menos um item na conferência.");
}
