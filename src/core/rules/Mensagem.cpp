/*
 * Collects a message in memory and writes it out in one go: the setters only fill fields, and
 * Enviar turns them into one mensagem row and its mens_para rows. Callers number the texts 1 to 5,
 * while the array holds them at 0 to 4. Nothing marks the object as sent, so a second Enviar draws
 * a new code and writes another message.
 */
#include "core/rules/Mensagem.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/rtl/Variant.h"

TMensagem::TMensagem(const QString &assunto, int remetente)
    : assunto_(assunto), remetente_(remetente)
{
}

void TMensagem::SetTexto(int numero, const QString &texto)
{
    // A number outside 1 to 5 is ignored without an error; Texto answers the same numbers with an
    // empty text.
    if (numero >= 1 && numero <= 5)
        textos_[numero - 1] = texto;
}

QString TMensagem::Texto(int numero) const
{
    return numero >= 1 && numero <= 5 ? textos_[numero - 1] : QString();
}

void TMensagem::AdicionarDestinatario(const TDestinatario &destinatario)
{
    for (const TDestinatario &d : destinatarios_)
        if (d.Codigo == destinatario.Codigo)
            return;
    destinatarios_ << destinatario;
}

int TMensagem::Enviar()
{
    TEscopoTransacao transacao(this);
    const int codigo =
        RetornaValorSQL(QStringLiteral("SELECT nextval('mensagem_mens_cod_seq') AS mens_cod"))
            .AsInteger();
    TCommandBatch lote(dbvux());
    lote.Add(QStringLiteral("INSERT INTO mensagem (mens_cod, mens_dtlan, mens_de, mens_assunto, "
                            "mens_texto1, mens_texto2, mens_texto3, mens_texto4, mens_texto5) "
                            "VALUES (:0, now(), :1, :2, :3, :4, :5, :6, :7)"),
             VarArrayOf({codigo, remetente_, assunto_, textos_[0], textos_[1], textos_[2],
                         textos_[3], textos_[4]}));
    for (const TDestinatario &d : destinatarios_)
        lote.Add(QStringLiteral("INSERT INTO mens_para (menspara_mens_cod, menspara_para, "
                                "menspara_dtreceb, menspara_dtexc) VALUES (:0, :1, NULL, NULL)"),
                 VarArrayOf({codigo, d.Codigo}));
    lote.Execute();
    // An exception from Execute skips this line, so the scope ends unconfirmed.
    transacao.Confirmar();
    return codigo;
}
