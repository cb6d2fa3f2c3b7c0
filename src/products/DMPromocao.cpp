/*
 * Keeps one promotion and its items in two cached-update queries and enforces the rules for saving
 * and deleting them. The constructor builds both queries with their fields, update statements and
 * data sources, then connects the events. When QPro moves to another row, the items query is
 * closed and reopened with that row's code, so the items follow the header. The posting rules look
 * at both queries, so the items of a by-product promotion must be entered before its header is
 * posted. Posted changes stay in the cache; the deletion of a promotion is the one change applied
 * here.
 */
#include "products/DMPromocao.h"

#include "products/AtualizacaoColunas.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QStringList>

#include <initializer_list>
#include <tuple>

namespace {

// The promotion's columns in the order of its fields and of its update statements.
const QStringList &ColunasPromocao()
{
    // The same names, in the same order, are declared as fields in the constructor. A column added
    // to only one of the two lists would either be read and never written, or be written without a
    // field to take its value from.
    static const QStringList colunas = {"promcod",
                                        "promdes",
                                        "promsta",
                                        "promusuparcod",
                                        "promhorario",
                                        "promdtini",
                                        "promdtfim",
                                        "promtipo",
                                        "promempparcod",
                                        "promlivrocod",
                                        "promloccod",
                                        "promsupparcod",
                                        "promrcaparcod",
                                        "promracod",
                                        "promcliparcod",
                                        "promplpgcod",
                                        "promplpgcondicao",
                                        "promtccod",
                                        "promdeppcod",
                                        "promsecpcod",
                                        "promcatcod",
                                        "promscatcod",
                                        "promtipovalor",
                                        "promvalor",
                                        "promprocod",
                                        "promgrupoclicod",
                                        "promautorizdescespusuparcod",
                                        "promautorizdescesphorario",
                                        "prompvcod"};
    return colunas;
}

const QStringList &ColunasItemPromocao()
{
    // The calculated fields prodes and uvedes are left out on purpose: they are not columns of
    // promocaoi, and an insert or update that named them would fail.
    static const QStringList colunas = {"promipromcod", "promiprocod",   "promivalor",
                                        "promiuvecod",  "promivalortab", "promivalorfinal"};
    return colunas;
}

// Gives 0 when the dataset has no promcod field or its value is null. QProNewRecord uses the same
// 0 for a promotion that has no code yet, so callers can treat both cases alike.
int CodigoPromocao(const TDataSet &d)
{
    const TField *f = d.FindField(QStringLiteral("promcod"));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

TDMPromocao::TDMPromocao(QObject *owner) : QObject(owner)
{
    // Any number of instances at once.
    setObjectName(QString());

    QPro = new TQuery(&dbvux(), this);
    QPro->setObjectName(QStringLiteral("QPro"));
    QPro->SQL().SetText(QStringLiteral("select *\nfrom promocao\nwhere promcod=:0 "));
    // The fields are declared by hand although the query selects every column, because labels,
    // sizes and required flags must be set before the query is opened. A null label leaves the
    // field's caption untouched, and the size matters just for the text fields.
    for (auto [nome, tipo, tamanho, rotulo] :
         std::initializer_list<std::tuple<const char *, TFieldType, int, const char *>>{
             {"promcod", ftInteger, 0, "Código"},
             {"promdes", ftString, 100, "Descrição"},
             {"promsta", ftString, 10, "Status"},
             {"promusuparcod", ftInteger, 0, nullptr},
             {"promhorario", ftDateTime, 0, nullptr},
             {"promdtini", ftDate, 0, "Dt. Ini."},
             {"promdtfim", ftDate, 0, "Dt. Fim"},
             {"promtipo", ftString, 1, nullptr},
             {"promempparcod", ftInteger, 0, nullptr},
             {"promlivrocod", ftInteger, 0, nullptr},
             {"promloccod", ftInteger, 0, nullptr},
             {"promsupparcod", ftInteger, 0, nullptr},
             {"promrcaparcod", ftInteger, 0, nullptr},
             {"promracod", ftInteger, 0, nullptr},
             {"promcliparcod", ftInteger, 0, nullptr},
             {"promplpgcod", ftInteger, 0, nullptr},
             {"promplpgcondicao", ftString, 1, nullptr},
             {"promtccod", ftInteger, 0, nullptr},
             {"promdeppcod", ftInteger, 0, nullptr},
             {"promsecpcod", ftInteger, 0, nullptr},
             {"promcatcod", ftInteger, 0, nullptr},
             {"promscatcod", ftInteger, 0, nullptr},
             {"promtipovalor", ftString, 1, nullptr},
             {"promvalor", ftFloat, 0, nullptr},
             {"promprocod", ftInteger, 0, nullptr},
             {"promgrupoclicod", ftInteger, 0, nullptr},
             {"promautorizdescespusuparcod", ftInteger, 0, nullptr},
             {"promautorizdescesphorario", ftDateTime, 0, nullptr},
             {"prompvcod", ftInteger, 0, nullptr}}) {
        TField &campo = QPro->AddField(QString::fromLatin1(nome), tipo, tamanho);
        // Labels contain accented letters and are decoded as UTF-8; the field names are plain
        // ASCII, for which Latin-1 is enough.
        if (rotulo)
            campo.SetDisplayLabel(QString::fromUtf8(rotulo));
    }
    // What a user must give: the description and the period.
    for (const char *obrigatorio : {"promdes", "promdtini", "promdtfim"})
        QPro->FieldByName(QString::fromLatin1(obrigatorio)).SetRequired(true);
    QPro->SetCachedUpdates(true);
    UsPro = new TUpdateSQL(this);
    UsPro->setObjectName(QStringLiteral("UsPro"));
    // The row is located by OLD_promcod, the code as it was loaded, so the statement still finds
    // it if promcod was changed in the cache.
    MontaAtualizacaoColunas(*UsPro, QStringLiteral("promocao"), ColunasPromocao(),
                            QStringLiteral("promcod = :OLD_promcod"));
    QPro->SetUpdateObject(UsPro);
    DsPro = CriaFonteCadastro(this, QStringLiteral("DsPro"), QPro);

    QIPromocao = new TQuery(&dbvux(), this);
    QIPromocao->setObjectName(QStringLiteral("QIPromocao"));
    QIPromocao->SQL().SetText(QStringLiteral("select *\nfrom promocaoi\nwhere promipromcod = :0 "));
    QIPromocao->AddField(QStringLiteral("promipromcod"), ftInteger);
    QIPromocao->AddField(QStringLiteral("promiprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QIPromocao->AddCalcField(QStringLiteral("prodes"), ftString, 100);
    QIPromocao->AddField(QStringLiteral("promiuvecod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QIPromocao->AddCalcField(QStringLiteral("uvedes"), ftString, 100);
    QIPromocao->AddField(QStringLiteral("promivalor"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"));
    QIPromocao->AddField(QStringLiteral("promivalortab"), ftFloat);
    QIPromocao->AddField(QStringLiteral("promivalorfinal"), ftFloat);
    QIPromocao->SetCachedUpdates(true);
    UsIPromocao = new TUpdateSQL(this);
    UsIPromocao->setObjectName(QStringLiteral("UsIPromocao"));
    // An item is located by its promotion and product as they were loaded. The packaging is not
    // part of the key, so changing promiuvecod updates the same row instead of making another.
    MontaAtualizacaoColunas(
        *UsIPromocao, QStringLiteral("promocaoi"), ColunasItemPromocao(),
        QStringLiteral("promipromcod = :OLD_promipromcod and promiprocod = :OLD_promiprocod"));
    QIPromocao->SetUpdateObject(UsIPromocao);
    DsIPromocao = new TDataSource(this);
    DsIPromocao->setObjectName(QStringLiteral("DsIPromocao"));
    DsIPromocao->SetDataSet(QIPromocao);

    // The events are connected last because the handlers of QPro also use QIPromocao, which must
    // exist by the time the first one fires.
    QPro->OnNewRecord = {this, [this](TDataSet &d) { QProNewRecord(d); }};
    QPro->BeforePost = {this, [this](TDataSet &d) { QProBeforePost(d); }};
    QPro->BeforeDelete = {this, [this](TDataSet &d) { QProBeforeDelete(d); }};
    QPro->AfterDelete = {this, [this](TDataSet &d) { QProAfterDelete(d); }};
    QPro->AfterScroll = {this, [this](TDataSet &d) { QProAfterScroll(d); }};
    QIPromocao->OnCalcFields = {this, [this](TDataSet &d) { QIPromocaoCalcFields(d); }};
}

// The objects were created with this module as their owner, so Qt's parent-child ownership
// destroys them; changes still in the cache are not applied here.
TDMPromocao::~TDMPromocao() = default;

// One matching order item is enough to answer, hence the limit of 1. An order whose pvsta is null
// is not counted, since in SQL a comparison with null does not hold.
bool TDMPromocao::PedidoUsaPromocao(int codigo)
{
    return ExisteRegistroSQL(QStringLiteral("select pvipvcod from pv join pvi on pvcod = pvipvcod "
                                            "and pvsta <> 'EX' where pvipromcod = :0 limit 1"),
                             codigo);
}

// The status is tested first, so a promotion with status "P" costs no query. It is read from the
// current row of QPro and therefore includes an edit that has not been applied yet.
bool TDMPromocao::PromocaoEmUso() const
{
    if (QPro->FieldByName(QStringLiteral("promsta")).AsString() == QLatin1String("P"))
        return false;
    return PedidoUsaPromocao(CodigoPromocao(*QPro));
}

// The focus goes to the description because the user does not type the code: promcod stays at the
// placeholder 0 until QProBeforePost replaces it.
void TDMPromocao::QProNewRecord(TDataSet &d)
{
    FocaCampoCodigo(d.FindField(QStringLiteral("promdes")));
    d.FieldByName(QStringLiteral("promcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("promtipo")).SetAsString(QStringLiteral("P"));
    d.FieldByName(QStringLiteral("promsta")).SetAsString(QStringLiteral("A"));
    d.FieldByName(QStringLiteral("promtipovalor")).SetAsString(QStringLiteral("P"));
    // The server's date is read once and used for both ends, so a new row is a one-day period that
    // passes the date check even if midnight falls in between.
    const QDate hoje = DataHoraServidor().date();
    d.FieldByName(QStringLiteral("promdtini")).SetAsDate(hoje);
    d.FieldByName(QStringLiteral("promdtfim")).SetAsDate(hoje);
}

// Each check throws, which stops the post and leaves the row open for correction. The sequence is
// used after the last check, so a refused post does not consume a code.
void TDMPromocao::QProBeforePost(TDataSet &d)
{
    VerificaCamposObrigatorios(*DsPro);
    TField &inicio = d.FieldByName(QStringLiteral("promdtini"));
    // Equal dates pass: a promotion from 10 May to 10 May is accepted, one from 10 May to 9 May is
    // refused. The start field goes with the exception as the field concerned.
    if (d.FieldByName(QStringLiteral("promdtfim")).AsDate() < inicio.AsDate())
        throw TExcecaoDataSet(
            QStringLiteral("A data de Início deve ser anterior à data de Fim da promoção."), true,
            &inicio);
    TField &valor = d.FieldByName(QStringLiteral("promvalor"));
    const QString tipo = d.FieldByName(QStringLiteral("promtipo")).AsString();
    // Every type other than "G" takes this branch, an empty type included. A closed items query
    // counts as having no items, and items posted to the cache count even though they are not in
    // the database yet.
    if (tipo != QLatin1String("G")) {
        if (!QIPromocao->Active() || QIPromocao->IsEmpty())
            throw Exception(
                QStringLiteral("No tipo 'Por Produto' deve-se lançar pelo menos um item."));
    } else if (valor.AsFloat() <= 0) {
        throw TExcecaoDataSet(
            QStringLiteral("No tipo 'Geral' campo 'Valor' deve ser maior do que zero."), true,
            &valor);
    }
    // In a by-product promotion the values belong to the items, so a value left in the header, for
    // example 15 typed while the type was still "G", is reset to 0.
    if (tipo == QLatin1String("P"))
        valor.SetAsFloat(0);
    // Just a row being inserted gets a code, user and time, so later edits keep the original ones.
    // PostgreSQL does not give back a sequence number, so an insert abandoned after this point
    // leaves a gap in the codes.
    if (d.State() == dsInsert) {
        d.FieldByName(QStringLiteral("promcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('promocao_promcod_seq')")));
        d.FieldByName(QStringLiteral("promusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("promhorario")).SetAsDateTime(DataHoraServidor());
    }
}

// The check must run before the deletion, while the promotion is still the current row that
// PromocaoEmUso reads. Throwing here keeps the row in the dataset.
void TDMPromocao::QProBeforeDelete(TDataSet &)
{
    if (PromocaoEmUso())
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. Promoção já foi utilizada em pedido de venda!"));
}

// At this point the row is deleted only in the cache of QPro; ApplyUpdates sends the delete
// statement. If that throws, Confirmar is not reached and the cached deletion is not cleared.
void TDMPromocao::QProAfterDelete(TDataSet &)
{
    {
        // Joins a transaction the caller holds (its commit makes the deletion durable).
        TEscopoTransacao transacao(this);
        QPro->ApplyUpdates();
        transacao.Confirmar();
    }
    // The cache is cleared only once the transaction is committed, because a caller's outer
    // transaction may still be rolled back and the deletion must then remain pending. The callback
    // can therefore run after this module is gone; the QPointer turns null in that case and the
    // call is skipped.
    QPointer<TQuery> query(QPro);
    TControleTransacao::AposConfirmar([query] {
        if (query)
            query->CommitUpdates();
    });
}

// The items query is closed first because a new parameter value takes effect when the query is
// opened. A promotion without a code asks for the items of code 0.
void TDMPromocao::QProAfterScroll(TDataSet &d)
{
    QIPromocao->Close();
    QIPromocao->Params()[0].SetValue(Variant(CodigoPromocao(d)));
    QIPromocao->Open();
}

// Each calculated item runs two single-value queries, so calculating 50 items costs 100 lookups.
// The names are for display and are not saved with the item.
void TDMPromocao::QIPromocaoCalcFields(TDataSet &d)
{
    d.FieldByName(QStringLiteral("prodes"))
        .SetValue(RetornaValorSQL(QStringLiteral(" select prodes from pro where procod =:0"),
                                  d.FieldByName(QStringLiteral("promiprocod")).Value()));
    d.FieldByName(QStringLiteral("uvedes"))
        .SetValue(RetornaValorSQL(QStringLiteral(" select uvedes from uve where uvecod =:0"),
                                  d.FieldByName(QStringLiteral("promiuvecod")).Value()));
}
