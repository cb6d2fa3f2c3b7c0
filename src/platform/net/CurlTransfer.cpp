/*
 * Runs one libcurl transfer with the time-outs and cancelation of a TNetClient, and turns a failed
 * result into an ENetError. The caller sets its options through SetText, SetList or the raw
 * handle, then calls Perform, which blocks directly or, on the application thread, hands the work
 * to a worker while events go on. Progress is the one way to stop a running transfer: it reads the
 * client's cancel request and the abandon flag. The client is held by reference and must outlive
 * the transfer.
 */
#include "platform/net/CurlTransfer.h"

#include "platform/net/NetError.h"

#include <QEventLoop>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// call_once makes the first transfer initialise libcurl while others that start at the same moment
// on other threads wait for it.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// A port of zero or less leaves the host alone, which covers the -1 QUrl::port() gives for a URL
// without a port. Host "srv" with 8080 gives "srv:8080", with -1 just "srv".
QString CurlServerLabel(const QString &host, int port)
{
    return port > 0 ? QStringLiteral("%1:%2").arg(host).arg(port) : host;
}

TCurlTransfer::TCurlTransfer(const TNetClient &client, const QString &server)
    : client_(client), server_(server)
{
    GlobalInit();
    easy_ = curl_easy_init();
    if (!easy_) {
        throw ENetError(QStringLiteral("Não foi possível iniciar a comunicação de rede."),
                        ENetError::TKind::Other);
    }
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
    // Keeps libcurl from using signals for its time-outs, which would not suit transfers that run
    // on several threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(client.ConnectTimeout()));
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, long(client.Timeout()));
    // Seconds allowed to each reply of an FTP or SMTP server, the closing ones included.
    curl_easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((client.Timeout() + 999) / 1000));
    // One connection per transfer, closed inside it (never later, outside the wait).
    curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    // libcurl calls the progress function only while NOPROGRESS is off; without this line
    // cancelation would have no effect during a transfer.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &TCurlTransfer::Progress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
}

TCurlTransfer::~TCurlTransfer()
{
    // The handle goes first because it still points to the lists freed below.
    if (easy_)
        curl_easy_cleanup(easy_);
    for (curl_slist *list : lists_)
        curl_slist_free_all(list);
}

void TCurlTransfer::SetText(CURLoption option, const QByteArray &value)
{
    // A growing vector moves the QByteArray objects but not the bytes they point to, so pointers
    // given to libcurl earlier stay valid. Setting an option again keeps the older text until the
    // transfer is destroyed.
    texts_.push_back(value);
    curl_easy_setopt(easy_, option, texts_.back().constData());
}

void TCurlTransfer::SetList(CURLoption option, const QList<QByteArray> &items)
{
    curl_slist *list = nullptr;
    for (const QByteArray &item : items) {
        // The append returns null on failure and leaves the old list intact, so the result goes
        // into a second variable and the old list can still be freed.
        curl_slist *grown = curl_slist_append(list, item.constData());
        if (!grown) {
            curl_slist_free_all(list);
            throw std::bad_alloc();
        }
        list = grown;
    }
    // A list set again for the same option replaces the former on the handle, while both stay
    // owned here until the destructor. No items gives a null list, which clears the option.
    lists_.push_back(list);
    curl_easy_setopt(easy_, option, list);
}

// Runs on the thread that performs the transfer, so on the worker when the wait is on the
// application thread. A nonzero result makes libcurl end with CURLE_ABORTED_BY_CALLBACK, which
// Raise reports as a cancelation.
int TCurlTransfer::Progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *transfer = static_cast<TCurlTransfer *>(self);
    return transfer->client_.CancelRequested() || transfer->abandon_ ? 1 : 0;
}

void TCurlTransfer::Perform()
{
    // Raise prefers the text in this buffer, so a message from an earlier run must not survive
    // into this one.
    error_[0] = '\0';
    abandon_ = false; // a transfer may run again (the HTTP client follows redirects itself)
    // A cancel requested before the start raises at once, without opening a connection.
    if (client_.CancelRequested())
        Raise(CURLE_ABORTED_BY_CALLBACK);
    const CURLcode code =
        TNetClient::OnApplicationThread() ? RunWithEvents() : curl_easy_perform(easy_);
    if (code != CURLE_OK)
        Raise(code);
}

// libcurl blocks inside some steps of a transfer (the end of an SMTP message, the QUIT of a
// closing connection), so on the GUI thread the transfer runs on a worker of its own while this
// thread keeps its event loop going; the worker ends the wait.
CURLcode TCurlTransfer::RunWithEvents()
{
    CURLcode code = CURLE_OK;
    // The worker sets this after storing code, so once the loop below sees true, the result can be
    // read.
    std::atomic_bool done = false;
    QEventLoop loop;
    std::thread worker([this, &code, &done, &loop] {
        code = curl_easy_perform(easy_);
        // Must come before the quit is posted: a loop woken while done was still false would start
        // waiting again with nothing left to wake it.
        done = true;
        // Queued, so the quit runs on the thread that owns the loop, even when it is posted before
        // exec begins.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Declared after loop, done and code, so it is destroyed first and the worker has ended before
    // the variables it uses disappear. It also joins when an event handler throws out of exec,
    // since destroying a joinable std::thread ends the program.
    struct TJoin
    {
        std::thread &worker;
        std::atomic_bool &abandon;
        ~TJoin()
        {
            abandon = true; // only matters when the wait ended by an exception
            worker.join();
        }
    } join{worker, abandon_};
    // Repeated because something other than the worker may end the event loop early.
    while (!done)
        loop.exec(client_.WaitFlags());
    return code;
}

long TCurlTransfer::ResponseCode() const
{
    long code = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

// Chooses message and kind by result code, then adds libcurl's own detail. Cancelation is thrown
// at once, without detail. Codes not listed fall to a general message of kind Other.
void TCurlTransfer::Raise(CURLcode code) const
{
    using K = ENetError::TKind;
    QString message;
    K kind = K::Other;
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        throw ENetError(QStringLiteral("Operação cancelada."), K::Canceled, code);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        message = QStringLiteral("Endereço inválido: %1.").arg(server_);
        kind = K::Invalid;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        message = QStringLiteral("Servidor não encontrado: %1.").arg(server_);
        kind = K::Connection;
        break;
    case CURLE_COULDNT_CONNECT:
        message = QStringLiteral("Não foi possível conectar ao servidor %1.").arg(server_);
        kind = K::Connection;
        break;
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        // The connect time stays zero until a connection is made, which tells the two time-outs
        // apart: zero names the connect limit, anything else the total one.
        curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connected);
        kind = K::Timeout;
        message = connected == 0
                      ? QStringLiteral("O servidor %1 não aceitou a conexão em %2 segundos.")
                            .arg(server_, NetSeconds(client_.ConnectTimeout()))
                      : QStringLiteral("O servidor %1 não respondeu em %2 segundos.")
                            .arg(server_, NetSeconds(client_.Timeout()));
        break;
    }
    case CURLE_PEER_FAILED_VERIFICATION:
        message = QStringLiteral("O certificado do servidor %1 não é confiável.").arg(server_);
        kind = K::Tls;
        break;
    case CURLE_SSL_CERTPROBLEM:
        message = QStringLiteral("O certificado do cliente não pôde ser usado.");
        kind = K::Tls;
        break;
    case CURLE_SSL_CACERT_BADFILE:
        message = QStringLiteral("Não foi possível ler o arquivo de certificados confiáveis.");
        kind = K::Tls;
        break;
    case CURLE_USE_SSL_FAILED:
        message = QStringLiteral("O servidor %1 não oferece conexão segura.").arg(server_);
        kind = K::Tls;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        message = QStringLiteral("Falha na conexão segura com o servidor %1.").arg(server_);
        kind = K::Tls;
        break;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        message = QStringLiteral("Usuário ou senha recusados pelo servidor %1.").arg(server_);
        kind = K::Authentication;
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        message = QStringLiteral("Acesso negado pelo servidor %1.").arg(server_);
        kind = K::Refused;
        break;
    case CURLE_UPLOAD_FAILED:
        message = QStringLiteral("O servidor %1 recusou o envio.").arg(server_);
        kind = K::Refused;
        break;
    case CURLE_READ_ERROR:
        message = QStringLiteral("Não foi possível ler os dados a enviar.");
        kind = K::File;
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        // A server may answer with an error and then drop the connection. With a last reply of 413
        // or 550 the failure is reported as a refusal; with 0 or 226 it is an interrupted
        // connection.
        if (ResponseCode() >= 400) {
            message = QStringLiteral("O servidor %1 recusou o pedido (resposta %2).")
                          .arg(server_)
                          .arg(ResponseCode());
            kind = K::Refused;
        } else {
            message = QStringLiteral("A conexão com o servidor %1 foi interrompida.").arg(server_);
            kind = K::Connection;
        }
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_WEIRD_PASS_REPLY:
        message = QStringLiteral("Resposta inesperada do servidor %1.").arg(server_);
        break;
    case CURLE_FILESIZE_EXCEEDED:
        message =
            QStringLiteral("A resposta do servidor %1 passa do tamanho permitido.").arg(server_);
        break;
    default:
        message = QStringLiteral("Falha na comunicação com o servidor %1.").arg(server_);
        break;
    }
    // The error buffer is more specific than the fixed text of the code, which serves only when
    // the buffer is empty.
    const QString detail = error_[0] ? QString::fromUtf8(error_).trimmed()
                                     : QString::fromUtf8(curl_easy_strerror(code));
    if (!detail.isEmpty())
        message += QStringLiteral("\nDetalhe: ") + detail;
    throw ENetError(message, kind, code);
}
