/*
 * Finds the address of a postal code in two stages on two threads. The worker's run makes the web
 * request through Buscar; when the thread finishes, Conclui runs on the thread that created the
 * worker, adds the municipality code and calls the completion. The search object carries the data
 * between the stages and belongs to one of them at a time. Failures stay in it as text, so the
 * completion is also called for a search that failed or found nothing, and must look at Encontrado
 * and Erro.
 */
#include "registrations/BuscadorEndereco.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/UrlText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Application.h"

TBuscadorEndereco::TBuscadorEndereco(int cep, const TServicosConsulta &servicos)
    : Cep(cep), servicos_(servicos), cliente_(std::make_unique<THttpClient>())
{
    servicos_.Configura(*cliente_);
}

TBuscadorEndereco::~TBuscadorEndereco() = default;

bool TBuscadorEndereco::Buscar()
{
    // Nothing derived from std::exception leaves this method: it is called from QThread::run,
    // where an escaping exception would end the program.
    try {
        if (servicos_.CEP.isEmpty())
            throw Exception(MensagemCEPIndisponivel);
        // Catches a cancel made before the request exists. The exception goes to the handler
        // below, which keeps its text, since Canceled is not one of the unreachable kinds.
        if (cancelado_)
            throw ENetError(QStringLiteral("Operação cancelada."), ENetError::TKind::Canceled);
        const THttpResponse resposta =
            cliente_->Get(JoinUrl(servicos_.CEP, QStringLiteral("/web_cep.php"),
                                  {{QStringLiteral("cep"), QString::number(Cep)},
                                   {QStringLiteral("formato"), QStringLiteral("query_string")}}));
        const TNameValueList valores = TNameValueList::FromUrlEncoded(resposta.Body);
        // Any other answer is not an error: Encontrado stays false and Erro empty, which tells an
        // unknown CEP from a failed request.
        if (valores.Value(QStringLiteral("resultado")) == QLatin1String("1")) {
            Encontrado = true;
            Logradouro = valores.Value(QStringLiteral("TIPO_LOGRADOURO")) + QLatin1Char(' ') +
                         valores.Value(QStringLiteral("LOGRADOURO"));
            Bairro = valores.Value(QStringLiteral("BAIRRO"));
            Cidade = valores.Value(QStringLiteral("CIDADE"));
            UF = valores.Value(QStringLiteral("UF"));
        }
    } catch (const ENetError &e) {
        Erro = ServicoInalcancavel(e) ? MensagemCEPIndisponivel : e.Message();
    } catch (const Exception &e) {
        Erro = e.Message();
    } catch (const std::exception &e) {
        Erro = QString::fromLocal8Bit(e.what());
    }
    return Encontrado;
}

void TBuscadorEndereco::BuscaMunicipio()
{
    if (!Encontrado)
        return;
    // No wildcard is added, so like compares whole names: "São Paulo" is sent as "SAO PAULO" and
    // matched against the register's name treated the same way.
    try {
        // Both sides without accents: the register may keep the names either way.
        CodigoMunicipio =
            RetornaValorSQL(QStringLiteral("select muncod from mun where upper(f_sem_acento("
                                           "mundes)) like :0 and munufsigla = :1 "),
                            VarArrayOf({RemoveAcentos(Cidade, false, false).toUpper(), UF}))
                .AsInteger();
    } catch (const Exception &e) {
        CodigoMunicipio = 0;
        // Encontrado stays true here, so the address remains usable although its municipality code
        // is 0.
        Erro = e.Message();
    }
}

void TBuscadorEndereco::Cancelar()
{
    // The flag goes up before the client is cancelled, so that a search which has not reached its
    // check yet still stops there.
    cancelado_ = true;
    cliente_->Cancel();
}

// ---------------------------------------------------------------------------------------------

TThreadBuscadorEndereco::TThreadBuscadorEndereco(bool suspenso, QObject *dono,
                                                 TConclusaoBuscaEndereco conclusao, QObject *edit,
                                                 int cep, const TServicosConsulta &servicos)
    : dono_(dono)
    , edit_(edit)
    , comEdit_(edit != nullptr)
    , conclusao_(std::move(conclusao))
    , cep_(cep)
    , buscador_(std::make_unique<TBuscadorEndereco>(cep, servicos))
{
    // Connected before start, so that a very short run cannot finish unheard. The receiver is this
    // object, which lives in the creating thread, so Conclui is queued there and does not run on
    // the worker.
    connect(this, &QThread::finished, this, &TThreadBuscadorEndereco::Conclui);
    if (!suspenso)
        start();
}

TThreadBuscadorEndereco::~TThreadBuscadorEndereco()
{
    // Destroying a QThread that still runs is fatal, and run uses buscador_, so the wait must end
    // before the members are destroyed.
    CancelarEEsperar();
}

void TThreadBuscadorEndereco::run()
{
    buscador_->Buscar();
}

void TThreadBuscadorEndereco::Cancelar()
{
    cancelado_ = true;
    // Null once Conclui has taken the search over; there is no request left to cancel then.
    if (buscador_)
        buscador_->Cancelar();
}

void TThreadBuscadorEndereco::CancelarEEsperar()
{
    Cancelar();
    // A cancel that came just before the request began is repeated until the thread ends.
    while (isRunning() && !wait(50))
        if (buscador_)
            buscador_->Cancelar();
}

void TThreadBuscadorEndereco::Conclui()
{
    // Taken out of the member so that a later Cancelar finds nothing, and so that the search is
    // freed on each way out of this method.
    std::unique_ptr<TBuscadorEndereco> resultado = std::move(buscador_);
    // Asked for before the early return, so a dropped result frees the thread too. The deletion
    // waits for the event loop, which keeps the members valid during the completion. In the test
    // below, comEdit_ separates a search started without an edit from one whose edit was
    // destroyed, as edit_ is null in both.
    deleteLater();
    // The screen or the edit may have gone while the request ran.
    if (cancelado_ || !dono_ || (comEdit_ && !edit_) || !conclusao_ || !resultado)
        return;
    SafeCall(dono_, [&] {
        resultado->BuscaMunicipio();
        conclusao_(*resultado, edit_.data());
    });
}
