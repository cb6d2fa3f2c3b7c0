#pragma once

// Internal to platform/net: one libcurl transfer run the way TNetClient promises (time-outs,
// events processed while waiting, cancelation) and its failure turned into ENetError.

#include "platform/net/NetClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <curl/curl.h>

#include <atomic>
#include <vector>

class TCurlTransfer
{
public:
    // server: "host:port" (or the host alone) as the messages name it.
    TCurlTransfer(const TNetClient &client, const QString &server);
    ~TCurlTransfer();

    TCurlTransfer(const TCurlTransfer &) = delete;
    TCurlTransfer &operator=(const TCurlTransfer &) = delete;

    CURL *Handle() const { return easy_; }
    const QString &Server() const { return server_; }

    // Sets a string option; the text is kept alive by the transfer.
    void SetText(CURLoption option, const QByteArray &value);
    // A list option (headers, recipients); freed with the transfer.
    void SetList(CURLoption option, const QList<QByteArray> &items);

    // Runs the transfer. A failure raises ENetError with a Portuguese message; refusal is the
    // kind for failures where the server answered a command with an error status.
    void Perform();

    // The last reply code of the server (HTTP status, FTP or SMTP reply).
    long ResponseCode() const;

    // Raises the ENetError that a libcurl result means for this transfer.
    [[noreturn]] void Raise(CURLcode code) const;

private:
    CURLcode RunWithEvents();
    static int Progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    const TNetClient &client_;
    std::atomic_bool abandon_ = false;
    QString server_;
    CURL *easy_ = nullptr;
    std::vector<QByteArray> texts_;
    std::vector<curl_slist *> lists_;
    char error_[CURL_ERROR_SIZE] = {};
};

// "host:port" of a URL for messages (the port only when the URL names one).
QString CurlServerLabel(const QString &host, int port);
