#pragma once

#include <QList>
#include <QString>

// A recipient of an internal message: a user's party code.
struct TDestinatario
{
    int Codigo = 0;
};

// An internal message (mensagem) with its subject, up to five texts and its recipients
// (mens_para), written by one routine for every sender. Enviar draws the key from
// "mensagem_mens_cod_seq", stamps the server's moment and the sender, and writes one mens_para
// row per recipient (a recipient added twice gets one); it joins a transaction already open on
// the shared connection, else runs in one of its own.
class TMensagem
{
public:
    explicit TMensagem(const QString &assunto = QString(), int remetente = 0);

    void SetAssunto(const QString &assunto) { assunto_ = assunto; }
    QString Assunto() const { return assunto_; }
    void SetRemetente(int remetente) { remetente_ = remetente; }
    // Texto 1 to 5.
    void SetTexto(int numero, const QString &texto);
    QString Texto(int numero) const;

    void AdicionarDestinatario(const TDestinatario &destinatario);
    void AdicionarDestinatario(int codigo) { AdicionarDestinatario(TDestinatario{codigo}); }
    const QList<TDestinatario> &Destinatarios() const { return destinatarios_; }

    // The message's code.
    int Enviar();

private:
    QString assunto_;
    int remetente_;
    QString textos_[5];
    QList<TDestinatario> destinatarios_;
};
