/*
 * Records an exit or entry at the gate, or undoes the whole trip, in one transaction. Construction
 * opens the gate record concerned; the caller then fills the public event fields and calls
 * Executar. That checks without locks, opens the transaction, locks, reads and checks again, and
 * only then lets Sair, Entrar or Desfazer write. They share the QPortaria dataset of dm_, so what
 * AbrirRegistro last read is what they check and change. A loading's car row is updated in the
 * same transaction as its gate record.
 */
#include "transport/gate/ServicoPortaria.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "transport/gate/DMPortaria.h"

#include <QPointer>

namespace {

QString CampoPortaria(const char *nome)
{
    return QString::fromLatin1(nome);
}

QString Momento(const QDateTime &momento)
{
    return FormatDateTime(QStringLiteral("dd/MM/yyyy hh:mm:ss"), momento);
}

} // namespace

// The event fields still hold their defaults here, KM being 0, so an entry or exit is refused
// until the caller sets a reading.
TServicoPortaria::TServicoPortaria(int origem, int codigo, int modo)
    : origem_(origem), codigo_(codigo), modo_(modo), dm_(std::make_unique<TDMPortaria>())
{
    AbrirRegistro();
}

TServicoPortaria::~TServicoPortaria() = default;

// For an exit the origin's gate record (none yet for a loading or occurrence that never left);
// for an entry or an undo the record by its code.
void TServicoPortaria::AbrirRegistro()
{
    int portcod = codigo_;
    if (modo_ == mdSaida)
        portcod = RetornaValorSQL(origem_ == orCarregamento
                                      ? QStringLiteral("select portcod from portaria where "
                                                       "portcarcod = :0")
                                      : QStringLiteral("select portcod from portaria where "
                                                       "portportocorrcod = :0"),
                                  codigo_)
                      .AsInteger();
    dm_->Abrir(portcod);
}

void TServicoPortaria::Validar()
{
    if (modo_ != mdEntrada && modo_ != mdSaida)
        return;
    if (KM <= 0)
        throw Exception(QStringLiteral("Informe um valor válido para KM (maior que zero)."));
    const TQuery &q = *dm_->QPortaria;
    // A recorded event is recognised by a user code above zero. An empty dataset counts as not
    // having left, so an entry without a gate record stops at that check, before the later field
    // reads.
    const bool saiu =
        !q.IsEmpty() && q.FieldByName(CampoPortaria("portsaidausuparcod")).AsInteger() > 0;
    const bool entrou =
        !q.IsEmpty() && q.FieldByName(CampoPortaria("portentradausuparcod")).AsInteger() > 0;
    if (modo_ == mdSaida) {
        if (saiu)
            throw Exception(QStringLiteral("Este carregamento já saiu."));
        return;
    }
    if (!saiu)
        throw Exception(QStringLiteral("Este carregamento não saiu."));
    if (entrou)
        throw Exception(QStringLiteral("Este carregamento já entrou."));
    // The entry must be strictly later: an exit at 10:00:00 refuses an entry at 10:00:00. The
    // reading follows the same rule below, so after 1500 at the exit, 1500 is refused and 1501
    // passes.
    const QDateTime saida = q.FieldByName(CampoPortaria("portsaidahorario")).AsDateTime();
    if (saida >= DataHoraEvento)
        throw Exception(QStringLiteral("A Data da Entrada deve ser Posterior à Data da Saída.\r\n"
                                       "Data da Entrada: ") +
                        Momento(DataHoraEvento) + QStringLiteral("\r\nData da Saída  : ") +
                        Momento(saida));
    const double kmSaida = q.FieldByName(CampoPortaria("portsaidakm")).AsFloat();
    if (kmSaida >= KM)
        throw Exception(
            QStringLiteral("O KM da Entrada deve ser maior do que o KM da Saída.\r\nKM Entrada: ") +
            FloatToStr(KM) + QStringLiteral("\r\nKM Saída  : ") + FloatToStr(kmSaida));
}

void TServicoPortaria::Executar()
{
    Validar();
    TQuery &q = *dm_->QPortaria;
    try {
        TEscopoTransacao transacao(this);
        TravarOrigem();
        switch (modo_) {
        case mdSaida:
            Sair();
            break;
        case mdEntrada:
            Entrar();
            break;
        case mdDesfazer:
            Desfazer();
            break;
        default:
            break;
        }
        transacao.Confirmar();
    } catch (...) {
        // Unwinding has already ended the unconfirmed transaction scope. The dataset buffers its
        // changes separately, so the pending ones are dropped before the exception goes on.
        q.CancelUpdates();
        throw;
    }
}

// The program's lock order: a loading's row before the gate record. Under the locks the record
// is read again and checked again, so two stations never record one event twice.
void TServicoPortaria::TravarOrigem()
{
    // An exit has no gate record to lock yet, so the row of its origin makes concurrent exits wait
    // for one another until the transaction ends.
    if (modo_ == mdSaida) {
        if (origem_ == orCarregamento)
            ExisteRegistroSQL(QStringLiteral("select carcod from car where carcod = :0 and "
                                             "carempparcod = :1 for update"),
                              VarArrayOf({codigo_, Sessao.CodigoEmpresa}));
        else
            ExisteRegistroSQL(QStringLiteral("select portocorrcod from portariaocorr where "
                                             "portocorrcod = :0 for update"),
                              codigo_);
    } else {
        // The loading is known from the record read before the locks. A service trip has no
        // loading, so only its gate record is locked.
        const TQuery &q = *dm_->QPortaria;
        if (!q.IsEmpty() &&
            q.FieldByName(CampoPortaria("porttipooper")).AsString() == QLatin1String("C"))
            ExisteRegistroSQL(QStringLiteral("select carcod from car where carcod = :0 and "
                                             "carempparcod = :1 for update"),
                              VarArrayOf({q.FieldByName(CampoPortaria("portcarcod")).Value(),
                                          q.FieldByName(CampoPortaria("portempparcod")).Value()}));
        ExisteRegistroSQL(QStringLiteral("select portcod from portaria where portcod = :0 for "
                                         "update"),
                          codigo_);
    }
    // While this station waited for a lock another may have finished, so the earlier reading can
    // be stale. For an undo Validar returns at once, which is why Desfazer tests for an empty
    // record itself.
    AbrirRegistro();
    Validar();
}

void TServicoPortaria::Sair()
{
    TQuery &q = *dm_->QPortaria;
    // The server's clock gives the moment of recording, apart from the stated DataHoraEvento; one
    // value serves both gate record and loading.
    const QDateTime agora = DataHoraServidor();
    q.Append();
    q.FieldByName(CampoPortaria("portsaidahorariolan")).SetAsDateTime(agora);
    q.FieldByName(CampoPortaria("portsaidahorario")).SetAsDateTime(DataHoraEvento);
    q.FieldByName(CampoPortaria("portsaidausuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    q.FieldByName(CampoPortaria("portsaidakm")).SetAsFloat(KM);
    q.FieldByName(CampoPortaria("portveicod")).SetAsInteger(Veiculo);
    q.FieldByName(CampoPortaria("portmotparcod")).SetAsInteger(Motorista);
    q.FieldByName(CampoPortaria("portdes")).SetAsString(Descricao);
    // The letter stored here later decides, in TravarOrigem, Entrar and Desfazer, whether a car
    // row is involved, so it must agree with the origin column filled beside it.
    if (origem_ == orCarregamento) {
        q.FieldByName(CampoPortaria("portcarcod")).SetAsInteger(codigo_);
        q.FieldByName(CampoPortaria("porttipooper")).SetAsString(QStringLiteral("C"));
    } else {
        q.FieldByName(CampoPortaria("portportocorrcod")).SetAsInteger(codigo_);
        q.FieldByName(CampoPortaria("porttipooper")).SetAsString(QStringLiteral("S"));
    }
    q.Post();
    q.ApplyUpdates();
    dm_->GravarObservacao(QStringLiteral("portsaidaobs"), Observacao);
    if (origem_ == orCarregamento)
        MarcarCarregamento(QStringLiteral("carportariasaidahorariolan"), agora);
    // The buffered change is settled only after the commit, so a later failure can still cancel
    // it. The QPointer turns null if the query is destroyed first, and the callback then does
    // nothing.
    QPointer<TQuery> guardada(&q);
    TControleTransacao::AposConfirmar([guardada] {
        if (guardada)
            guardada->CommitUpdates();
    });
}

void TServicoPortaria::Entrar()
{
    TQuery &q = *dm_->QPortaria;
    const QDateTime agora = DataHoraServidor();
    q.Edit();
    q.FieldByName(CampoPortaria("portentradahorariolan")).SetAsDateTime(agora);
    q.FieldByName(CampoPortaria("portentradahorario")).SetAsDateTime(DataHoraEvento);
    q.FieldByName(CampoPortaria("portentradausuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    q.FieldByName(CampoPortaria("portentradakm")).SetAsFloat(KM);
    q.Post();
    q.ApplyUpdates();
    dm_->GravarObservacao(QStringLiteral("portentradaobs"), Observacao);
    // The kind comes from the record, not from origem_, which only an exit consults; here codigo_
    // is a gate record code.
    if (q.FieldByName(CampoPortaria("porttipooper")).AsString() == QLatin1String("C"))
        MarcarCarregamento(QStringLiteral("carportariaentradahorariolan"), agora);
    QPointer<TQuery> guardada(&q);
    TControleTransacao::AposConfirmar([guardada] {
        if (guardada)
            guardada->CommitUpdates();
    });
}

void TServicoPortaria::Desfazer()
{
    TQuery &q = *dm_->QPortaria;
    // Another station's undo may have removed it meanwhile: the trip is undone either way.
    if (codigo_ <= 0 || q.IsEmpty())
        return;
    // Copied out first, because the fields no longer describe this trip once the record is
    // deleted.
    const bool carregamento =
        q.FieldByName(CampoPortaria("porttipooper")).AsString() == QLatin1String("C");
    const Variant carcod = q.FieldByName(CampoPortaria("portcarcod")).Value();
    const Variant empresa = q.FieldByName(CampoPortaria("portempparcod")).Value();
    q.Delete();
    if (carregamento)
        ExecutaSQL(QStringLiteral("update car set carportariasaidahorariolan = null, "
                                  "carportariaentradahorariolan = null where carcod = :0 and "
                                  "carempparcod = :1"),
                   VarArrayOf({carcod, empresa}));
}

// `coluna` is one of the loading's two gate moments, named by this class only.
void TServicoPortaria::MarcarCarregamento(const QString &coluna, const QDateTime &momento)
{
    // A column name cannot be a bound parameter, so it is joined into the text. The key comes from
    // the current gate record, so Sair must fill portcarcod before this call.
    const TQuery &q = *dm_->QPortaria;
    ExecutaSQL(QStringLiteral("update car set ") + coluna +
                   QStringLiteral(" = :0 where carcod = :1 and carempparcod = :2"),
               VarArrayOf({momento, q.FieldByName(CampoPortaria("portcarcod")).Value(),
                           q.FieldByName(CampoPortaria("portempparcod")).Value()}));
}
